// A name or id from the command line goes into a message escaped: one message, one line, and
// nothing in it that drives the terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace orvo::testing {
namespace {

const std::string NAME = "A\tB\nC\x1b[31mD";
const std::string SHOWN = "A\\tB\\nC\\x1b[31mD";

// Whether some line of `text`, with its line break, starts with `prefix`.
bool has_line_starting(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if ((line + '\n').rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(Messages, InsertedTextsKeepTheirMessageOnOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string line;  // the start of a line stderr must hold
    std::string input = "";
  };
  const std::vector<std::string> item = {"ads", "product-item", "create", "--catalog-id", "123456",
                                         "--retailer-id", "sku_1", "--name", NAME, "--url",
                                         "https://x/p", "--image-url", "https://x/p.jpg",
                                         "--price", "2999", "--currency", "USD"};
  const std::vector<std::string> ad_set = {"ads", "tranzo", "create", "55", "--name", NAME,
                                           "--optimization-goal", "LINK_CLICKS",
                                           "--billing-event", "IMPRESSIONS"};
  const std::string image = temp_file("a\nb.png", "png");
  std::vector<std::string> targeting = ad_set;
  targeting.insert(targeting.end(), {"--targeting", "@/nonexistent/a\nb.json"});
  const Case cases[] = {
      // Names as typed.
      {{"ads", "campaign", "create", "--name", NAME, "--objective", "OUTCOME_SALES"},
       "Created campaign '" + SHOWN + "' (ID: "},
      {ad_set, "Created ad set '" + SHOWN + "' (ID: "},
      {{"ads", "ad", "create", "55", "--name", NAME, "--creative-id", "9"},
       "Created ad '" + SHOWN + "' (ID: "},
      {{"ads", "creative", "create", "--name", NAME, "--page-id", "1", "--body", "B"},
       "Created creative '" + SHOWN + "' (ID: "},
      {item, "Created product item '" + SHOWN + "' (ID: "},
      {{"ads", "product-feed", "create", "--catalog-id", "123456", "--name", NAME},
       "Created product feed '" + SHOWN + "' (ID: "},
      {{"ads", "product-set", "create", "--catalog-id", "123456", "--name", NAME},
       "Created product set '" + SHOWN + "' (ID: "},
      {{"ads", "--business-id", "b1", "dataset", "create", "--name", NAME},
       "Created dataset '" + SHOWN + "' (ID: "},
      // Ids as typed; the name as the platform gives it back.
      {{"ads", "campaign", "update", "c\t1", "--name", NAME}, "Updated campaign c\\t1."},
      // An id holding a line break: only the message's own escaping keeps it off its line.
      {{"ads", "campaign", "update", "u\n1", "--name", NAME}, "Updated campaign u\\n1.\n"},
      {{"ads", "tranzo", "update", "u\n1", "--name", NAME}, "Updated ad set u\\n1.\n"},
      {{"ads", "ad", "update", "u\n1", "--name", NAME}, "Updated ad u\\n1.\n"},
      {{"ads", "creative", "update", "u\n1", "--name", NAME}, "Updated creative 'u\\n1'.\n"},
      {{"ads", "product-item", "update", "u\n1", "--name", NAME},
       "Updated product item 'u\\n1'.\n"},
      {{"ads", "product-feed", "update", "u\n1", "--name", NAME},
       "Updated product feed 'u\\n1'.\n"},
      {{"ads", "product-set", "update", "u\n1", "--name", NAME},
       "Updated product set 'u\\n1'.\n"},
      {{"ads", "--business-id", "b1", "dataset", "connect", "u\n1", "--ad-account-id",
        "act_\n2"},
       "Connected dataset 'u\\n1' to ad account 'act_\\n2'.\n"},
      {{"ads", "dataset", "connect", "u\n1", "--catalog-id", "cat\n1"},
       "Connected dataset 'u\\n1' to catalog 'cat\\n1'.\n"},
      {{"ads", "campaign", "delete", "c\t1"},
       "Delete campaign '" + SHOWN + "' (c\\t1)? This will also delete its ad sets and ads. "
       "[y/N]: Aborted!",
       "n\n"},
      {{"ads", "--business-id", "b1", "dataset", "disconnect", "p\n1", "--ad-account-id",
        "act_\x1b[2J"},
       "Disconnected dataset 'p\\n1' from ad account '\\x1b[2J'? [y/N]: Aborted!",
       "n\n"},
      // Values refused, and files named, in error messages and notes.
      {{"ads", "campaign", "create", "--name", "N", "--objective", "OUTCOME_SALES",
        "--special-ad-categories", "HOUSING,x\ny"},
       "Error: Invalid special ad category 'X\\nY'.\n"},
      {{"ads", "study", "list", "--study-types", "a\nb"},
       "Error: Invalid --study-types value(s): a\\nb. Valid: "},
      {targeting, "Error: --targeting: file not found: /nonexistent/a\\nb.json\n"},
      {{"ads", "creative", "create", "--name", "N", "--page-id", "1", "--image", image},
       "Uploading image a\\nb.png...\n"},
  };
  Harness h;
  h.env["AD_ACCOUNT_ID"] = "act_1";
  h.platform().put_object("act_1", {{"name", "Main"}});
  h.platform().put_object("c\t1", {{"name", "Spring"}});
  h.platform().put_object("123456", {{"name", "Catalog"}});
  h.platform().put_object("u\n1", {{"name", "Spring"}});
  h.platform().put_object("cat\n1", {{"name", "Catalog"}});
  h.platform().put_object("b1", {{"name", "Business"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto r = h.run(c.args, c.input);
    EXPECT_TRUE(has_line_starting(r.err, c.line)) << r.err;
    EXPECT_EQ(r.err.find_first_of("\t\x1b"), std::string::npos) << r.err;
  }

  // A platform's refusal of an upload, quoted in the report.
  h.platform().fail_next("POST", "/act_1/adimages", 400, fake::error_body(100, "bad\nimage"));
  auto refused = h.run({"ads", "creative", "create", "--name", "N", "--page-id", "1", "--image",
                        temp_file("banner.png", "png")});
  EXPECT_EQ(refused.status, 4);
  EXPECT_EQ(refused.err,
            "Uploading image banner.png...\nError: Image upload failed (100): bad\\nimage\n");
}

// An answer that cannot be read says why, with its excerpt escaped: nesting beyond the limit
// and bytes that are not UTF-8 are named; anything else was not the JSON object expected.
TEST(Messages, AnAnswerNotUnderstoodNamesItsReason) {
  struct Case {
    std::vector<std::string> args;
    std::string path, body, err;
  };
  const std::string refused = "Error: API error (200): the platform's answer was not understood (";
  const std::vector<std::string> get = {"ads", "vaultra", "get"};
  const std::vector<std::string> list = {"ads", "campaign", "list"};
  const Case cases[] = {
      {get, "/act_1", "{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}",
       refused + "nesting deeper than 512 levels): {\"a\":" + std::string(195, '[') + "\n"},
      {list, "/act_1/campaigns", "{\"data\":[{\"id\":\"1\",\"name\":\"bad \xc0\x9b\"}]}",
       refused + R"(not valid UTF-8): {"data":[{"id":"1","name":"bad \xc0\x9b"}]})" "\n"},
      {get, "/act_1", "[1,2]", refused + "expected a JSON object): [1,2]\n"},
      {list, "/act_1/campaigns", "{\"data\":[", refused + "expected a JSON object): {\"data\":[\n"},
      // Valid JSON the reader refuses is no more than not understood.
      {get, "/act_1", R"({"name":"\ud83d","n":1e400})",
       refused + R"(expected a JSON object): {"name":"\ud83d","n":1e400})" "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    Harness h;
    h.env["AD_ACCOUNT_ID"] = "act_1";
    h.platform().fail_next_raw("GET", c.path, 200, c.body, "application/json");
    auto r = h.run(c.args);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace orvo::testing
