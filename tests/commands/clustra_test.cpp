// product-set: list, get, create, update and delete.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/requests.hpp"

namespace orvo {
namespace {

using fake::Json;
using testing::expect_post;
using testing::expect_read;
using testing::Harness;
using testing::Result;

// Fields requested by list, by get and by the read-back after an update.
const std::string SET_FIELDS =
    "id,name,filter,product_catalog,product_count,retailer_id,auto_creation_url";
// Exact refusal when update is given no non-empty value.
const std::string NOTHING_TO_UPDATE =
    "Error: No fields to update. Provide --name, --filter, or --retailer-id.\n";

// Each test gets catalog 123456 in a fresh Harness. run() defaults to plain output.
struct Sets : ::testing::Test {
  Harness h;

  void SetUp() override { h.platform().put_object("123456", {{"name", "Catalog"}}); }

  // `orvo --output F ads product-set <args...>`
  Result run(std::vector<std::string> args, const std::string& input = "",
             const std::string& format = "plain") {
    // The global --output comes first, then the command path, then the arguments.
    args.insert(args.begin(), {"--output", format, "ads", "product-set"});
    return h.run(args, input);
  }
};

// --- list and get -----------------------------------------------------------------------------

TEST_F(Sets, ListReadsEveryPageAndShowsTheColumns) {
  // The first set has a count and a retailer id; the second has only a name.
  h.platform().add_child("123456", "product_sets",
                         {{"retailer_id", "r1"}, {"product_count", 7}, {"name", "Sale"}});
  h.platform().add_child("123456", "product_sets", {{"name", "All"}});
  auto ids = h.platform().edge_ids("123456", "product_sets");
  // One item per page, so listing the two sets takes two GETs.
  h.platform().set_max_page(1);

  auto r = run({"list", "--catalog-id", "123456", "-l", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Plain columns are name, id, product_count and retailer_id. The second row has empty count and
  // retailer cells.
  EXPECT_EQ(r.out, "Sale\t" + ids[0] + "\t7\tr1\n" + "All\t" + ids[1] + "\t\t\n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 2u);
  // Only the first request is checked; it carries the typed limit of 5.
  expect_read(reqs[0], "/123456/product_sets", SET_FIELDS, {{"limit", "5"}});

  // A limit of 0 is forwarded as typed. The outcome of this run is not checked.
  r = run({"list", "--catalog-id", "123456", "--limit", "0"});
  reqs = h.take_requests();
  ASSERT_FALSE(reqs.empty());
  expect_read(reqs[0], "/123456/product_sets", SET_FIELDS, {{"limit", "0"}});
}

TEST_F(Sets, ListFailingOnALaterPagePrintsNothing) {
  h.platform().add_child("123456", "product_sets", {{"name", "A"}});
  h.platform().add_child("123456", "product_sets", {{"name", "B"}});
  // With after=1 the first page is served and the second GET fails.
  h.platform().fail_next("GET", "/123456/product_sets", 500, fake::error_body(2, "Service down"),
                         /*after=*/1);
  h.platform().set_max_page(1);
  auto r = run({"list", "--catalog-id", "123456"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (2): Service down\n");
  // The first page that did arrive is discarded: nothing is printed.
  EXPECT_EQ(r.out, "");
}

TEST_F(Sets, GetShowsOneRowAndEmptyMeansNoResults) {
  h.platform().put_object("789", {{"name", "Sale"}, {"product_count", 3}});
  auto r = run({"get", "789"});
  ASSERT_EQ(r.status, 0) << r.err;
  // One plain row: name, id, count 3 and an empty retailer cell.
  EXPECT_EQ(r.out, "Sale\t789\t3\t\n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  expect_read(reqs[0], "/789", SET_FIELDS);

  // No sets were added to the catalog here, so the JSON list is empty. "No results." goes to
  // stderr with status 0.
  r = run({"list", "--catalog-id", "123456"}, "", "json");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No results.\n");
}

// --- create -----------------------------------------------------------------------------------

TEST_F(Sets, CreateSendsTheParametersInOrder) {
  struct Case {
    std::vector<std::string> extra;
    Json params;
  };
  // name comes first, then filter, then retailer_id, whatever order the flags were typed in.
  const std::vector<Case> cases = {
      {{}, {{"name", "Sale"}}},
      // The filter is not ours to read: sent as typed, JSON or not.
      {{"--retailer-id", "r1", "--filter", "not json"},
       {{"name", "Sale"}, {"filter", "not json"}, {"retailer_id", "r1"}}},
      {{"--filter", R"({"availability":{"eq":"in stock"}})"},
       {{"name", "Sale"}, {"filter", R"({"availability":{"eq":"in stock"}})"}}},
      // Given empty is sent empty.
      {{"--filter", "", "--retailer-id", "", "--name", ""},
       {{"name", ""}, {"filter", ""}, {"retailer_id", ""}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"create", "--catalog-id", "123456", "--name", "Sale"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // Table format, so stdout holds the created record as a table.
    auto r = run(args, "", "table");
    ASSERT_EQ(r.status, 0) << r.err;
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    expect_post(reqs[0], "/123456/product_sets", c.params);
    // The newest child of the catalog is the set just created.
    const std::string id = h.platform().edge_ids("123456", "product_sets").back();
    // The message uses the last --name given. In the empty-value case this overrides the earlier
    // --name Sale and yields ''.
    EXPECT_EQ(r.err, "Created product set '" + c.params["name"].get<std::string>() + "' (ID: " +
                         id + ")\n");
    // The created record alone, as a one-column table.
    EXPECT_EQ(r.out, "ID       \n---------\n" + id + "\n");
  }

  // A rejected create prints the user message on a second line, unlike campaign reads and updates.
  h.platform().fail_next("POST", "/123456/product_sets", 400,
                         fake::error_body(100, "Invalid filter", "The filter is not valid JSON."));
  auto r = run({"create", "--catalog-id", "123456", "--name", "S", "--filter", "{"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid filter\nThe filter is not valid JSON.\n");
  EXPECT_EQ(r.out, "");
}

// --- update -----------------------------------------------------------------------------------

TEST_F(Sets, UpdateNeedsOneNonEmptyValueAndNeverSendsAnEmptyName) {
  struct Case {
    std::vector<std::string> args;
    Json params;  // null: refused
  };
  // Refused: nothing given, only an empty name, only an empty filter, or only empty values. An
  // empty name is dropped even beside another value. An empty retailer id or filter is sent when a
  // non-empty value accompanies it.
  const std::vector<Case> cases = {
      {{}, nullptr},
      {{"--name", ""}, nullptr},
      {{"--filter", ""}, nullptr},
      {{"--name", "", "--retailer-id", ""}, nullptr},
      {{"--name", "", "--retailer-id", "r2"}, {{"retailer_id", "r2"}}},
      {{"--retailer-id", "", "--name", "New"}, {{"name", "New"}, {"retailer_id", ""}}},
      {{"--filter", "{}", "--retailer-id", ""}, {{"filter", "{}"}, {"retailer_id", ""}}},
      {{"--retailer-id", "r3", "--filter", "f", "--name", "N"},
       {{"name", "N"}, {"filter", "f"}, {"retailer_id", "r3"}}},
  };
  for (const auto& c : cases) {
    // Resets the record so every accepted case updates the same starting state.
    h.platform().put_object("789", {{"name", "Old"}});
    std::vector<std::string> args = {"update", "789"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    auto reqs = h.take_requests();
    // A null params entry marks a refusal: status 2, the exact message and no request.
    if (c.params.is_null()) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, NOTHING_TO_UPDATE);
      EXPECT_TRUE(reqs.empty());
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated product set '789'.\n");
    ASSERT_EQ(reqs.size(), 2u);
    // One POST with exactly these parameters, then a read-back GET of the set fields.
    expect_post(reqs[0], "/789", c.params);
    expect_read(reqs[1], "/789", SET_FIELDS);
  }
  // The record still holds the last case's values, named N. Only the retailer changes to r4, and
  // the read-back row shows name, id, an empty count and r4.
  auto r = run({"update", "789", "--retailer-id", "r4"});
  EXPECT_EQ(r.out, "N\t789\t\tr4\n");
}

TEST_F(Sets, UpdateRejectedShowsTheUserMessage) {
  // Update failures show the user message on a second line.
  h.platform().fail_next("POST", "/789", 400,
                         fake::error_body(100, "Invalid parameter", "Name is too long."));
  auto r = run({"update", "789", "--name", "N"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\nName is too long.\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(Sets, UpdateWhoseReadBackFailsShowsWhatWasSent) {
  h.platform().put_object("789", {{"name", "Old"}});
  h.platform().fail_next("GET", "/789", 500, fake::error_body(2, "Service down"));
  // The read-back fails, so JSON output shows what was sent, in send order. The filter stays a
  // string and is not parsed.
  auto r = run({"update", "789", "--filter", R"({"brand":{"eq":"Acme"}})", "--name", "N"}, "",
               "json");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Updated product set '789'.\n");
  EXPECT_EQ(Json::parse(r.out).dump(),
            R"([{"name":"N","filter":"{\"brand\":{\"eq\":\"Acme\"}}"}])");
}

// --- delete -----------------------------------------------------------------------------------

TEST_F(Sets, DeleteLabelIsTheNameWheneverTheRecordHasOne) {
  struct Case {
    Json record;
    std::string label;
  };
  // A name key wins even when empty. A null name shows as None. A record without the key shows its
  // id.
  const std::vector<Case> cases = {
      {{{"name", "Sale"}}, "Sale"},
      {{{"name", ""}}, ""},
      {{{"name", nullptr}}, "None"},
      {Json::object(), "789"},
  };
  for (const auto& c : cases) {
    // The record is replaced each round because the previous round deleted it.
    h.platform().put_object("789", c.record);
    auto r = run({"delete", "789", "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Deleted product set '" + c.label + "' (789).\n");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 2u);
    // The lookup of name,id comes first and the DELETE second.
    expect_read(reqs[0], "/789", "name,id");
    EXPECT_EQ(reqs[1].method, "DELETE");
  }

  h.platform().put_object("789", {{"name", "Sale"}});
  // Empty stdin declines with status 1. Nothing was typed, so the prompt and "Aborted!" share one
  // line. Only the lookup was sent.
  auto r = run({"delete", "789"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Delete product set 'Sale' (789)? [y/N]: Aborted!\n");
  EXPECT_EQ(h.take_requests().size(), 1u);

  // The record still exists because the previous run aborted. The user message "Hidden" is not
  // printed, and the error follows the prompt on the same line.
  h.platform().fail_next("DELETE", "/789", 400, fake::error_body(1487, "Cannot delete", "Hidden"));
  r = run({"delete", "789"}, "y\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err,
            "Delete product set 'Sale' (789)? [y/N]: Error: API error (1487): Cannot delete\n");
}

// --- help -------------------------------------------------------------------------------------

TEST_F(Sets, HelpTexts) {
  // The group help is compared in full, including the indented description and the sorted command
  // list.
  auto r = h.run({"ads", "product-set", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, R"(Usage: orvo ads product-set [OPTIONS] COMMAND [ARGS]...

  Manage product sets within a catalog.

  Examples:
      orvo ads product-set list --catalog-id 123456
      orvo ads product-set get 789
      orvo ads product-set create --catalog-id 123456 --name "Sale Items"
      orvo ads product-set update 789 --name "Renamed Set"
      orvo ads product-set delete 789

Options:
  --help  Show this message and exit.

Commands:
  create  Create a product set inside a catalog.
  delete  Delete a product set.
  get     Get details for a specific product set.
  list    List product sets for a catalog.
  update  Update a product set.
)");

  // The create help shows --catalog-id and --name as required, and the option help wrapped at a
  // fixed column.
  r = h.run({"ads", "product-set", "create", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, R"(Usage: orvo ads product-set create [OPTIONS]

  Create a product set inside a catalog.

  Examples:
      orvo ads product-set create --catalog-id 123456 --name "Sale Items"
      orvo ads product-set create --catalog-id 123456 --name "In Stock" \
          --filter '{"availability":{"eq":"in stock"}}'

Options:
  --catalog-id TEXT   Product catalog ID under which to create the set.
                      [required]
  --name TEXT         Name for the product set.  [required]
  --filter TEXT       JSON-encoded filter expression (e.g.
                      '{"availability":{"eq":"in stock"}}').
  --retailer-id TEXT  Optional retailer-defined ID for the product set.
  --help              Show this message and exit.
)");
}

}  // namespace
}  // namespace orvo
