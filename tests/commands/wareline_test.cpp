// product-item: list, get, create, update and delete.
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
using ::testing::HasSubstr;
using ::testing::Not;

// Exercises the `ads product-item` command group (list, get, create, update, delete and help) end
// to end, running the command line through a test harness against the fake platform and checking
// exit status, stdout, stderr and the exact requests sent. Each test arranges platform state or
// canned failures first, runs a command, then drains the request log with take_requests so the
// next run starts from an empty log. ITEM_FIELDS is the fields list every item read must send, and
// REQUIRED supplies the seven mandatory create options, so a test passes only the options it
// varies.
const std::string ITEM_FIELDS =
    "id,retailer_id,name,description,url,image_url,brand,category,availability,condition,price,"
    "currency";

// The seven required options of create.
const std::vector<std::string> REQUIRED = {
    "--catalog-id", "123456", "--retailer-id", "sku_1", "--name", "Sneaker", "--url", "https://x/p",
    "--image-url", "https://x/p.jpg", "--price", "2999", "--currency", "USD"};

// Fixture shared by every test: a fresh harness, with catalog 123456 already stored on the
// platform.
struct Items : ::testing::Test {
  // Owns the fake platform and records requests; each test gets its own, so state never leaks
  // between tests.
  Harness h;

  // The catalog object must exist before any POST to its products edge, or the fake answers that
  // the id is unsupported; list tests also rely on it as the parent of added children.
  void SetUp() override { h.platform().put_object("123456", {{"name", "Catalog"}}); }

  // `orvo [--output F] ads product-item <args...>`
  Result run(std::vector<std::string> args, const std::string& input = "",
             const std::string& format = "plain") {
    // The global --output option must come before the command path, so it and the group words are
    // prepended ahead of the caller's subcommand arguments.
    args.insert(args.begin(), {"--output", format, "ads", "product-item"});
    // The input string feeds stdin, which the delete prompt reads.
    return h.run(args, input);
  }

  // Builds `create` with every required option first and the extra options after them, so an extra
  // repeat of a required option is the last one given.
  Result create(const std::vector<std::string>& extra, const std::string& format = "plain") {
    std::vector<std::string> args = {"create"};
    args.insert(args.end(), REQUIRED.begin(), REQUIRED.end());
    args.insert(args.end(), extra.begin(), extra.end());
    // No stdin is needed: create never prompts.
    return run(args, "", format);
  }
};

// --- list and get -----------------------------------------------------------------------------

TEST_F(Items, ListReadsEveryPageAndShowsTheColumns) {
  // Three children with different missing fields, to show that absent columns print as empty
  // cells.
  h.platform().add_child("123456", "products",
                         {{"price", 2999}, {"name", "Sneaker"}, {"currency", "USD"},
                          {"retailer_id", "sku_1"}, {"availability", "in stock"}, {"brand", "B"}});
  h.platform().add_child("123456", "products", {{"name", "Boot"}});
  h.platform().add_child("123456", "products", {{"retailer_id", "sku_3"}});
  // Taken after the adds so the expected rows can name the generated ids in creation order.
  auto ids = h.platform().edge_ids("123456", "products");
  // With at most two records per page, three items take two GET requests: the first page holds two
  // items and a next link, the second holds the last item.
  h.platform().set_max_page(2);

  // The limit of 5 is sent as asked, but the fake caps each page at 2, which forces the second
  // page.
  auto r = run({"list", "--catalog-id", "123456", "-l", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Plain output is one tab-separated row per item in the columns name, id, retailer_id,
  // availability, price, currency; brand is read but not shown.
  EXPECT_EQ(r.out, "Sneaker\t" + ids[0] + "\tsku_1\tin stock\t2999\tUSD\n" +
                   "Boot\t" + ids[1] + "\t\t\t\t\n" +
                   "\t" + ids[2] + "\tsku_3\t\t\t\n");
  auto reqs = h.take_requests();
  // Two requests prove the next link was followed.
  ASSERT_EQ(reqs.size(), 2u);
  // Only the first request is checked for the limit; the follow-up uses the next link the fake
  // built.
  expect_read(reqs[0], "/123456/products", ITEM_FIELDS, {{"limit", "5"}});

  // The limit is sent as given; the default is 25.
  for (const auto& [args, limit] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{}, "25"}, {{"--limit", "0"}, "0"}, {{"-l", "-5"}, "-5"}}) {
    // Each case prints output but only the first request's limit parameter is checked.
    std::vector<std::string> list = {"list", "--catalog-id", "123456"};
    list.insert(list.end(), args.begin(), args.end());
    run(list);
    reqs = h.take_requests();
    // Guards the reqs[0] access below.
    ASSERT_FALSE(reqs.empty());
    expect_read(reqs[0], "/123456/products", ITEM_FIELDS, {{"limit", limit}});
  }
}

// With one record per page, the first GET succeeds and the second, held back by after=1, fails
// with 500.
TEST_F(Items, ListFailingOnALaterPagePrintsNothing) {
  h.platform().add_child("123456", "products", {{"name", "A"}});
  h.platform().add_child("123456", "products", {{"name", "B"}});
  h.platform().fail_next("GET", "/123456/products", 500,
                         fake::error_body(2, "Service down", "Not shown for reads"), /*after=*/1);
  h.platform().set_max_page(1);
  // JSON output is used because an array printed before the whole list was read would show partial
  // output; the test demands none.
  auto r = run({"list", "--catalog-id", "123456"}, "", "json");
  // Status 4 is the exit code this command line uses for platform errors throughout these tests.
  EXPECT_EQ(r.status, 4);
  // The user message in the error body is left out of the output for reads.
  EXPECT_EQ(r.err, "Error: API error (2): Service down\n");
  EXPECT_EQ(r.out, "");
  // Both page requests were sent: the failure came on the second.
  EXPECT_EQ(h.take_requests().size(), 2u);
}

TEST_F(Items, GetShowsOneRow) {
  // A price of 0 must still print as 0, not as an empty cell.
  h.platform().put_object("789", {{"currency", "USD"}, {"name", "Sneaker"}, {"price", 0}});
  auto r = run({"get", "789"}, "", "table");
  ASSERT_EQ(r.status, 0) << r.err;
  // Table columns are padded to the wider of header and values: NAME is widened to 7 for
  // "Sneaker", and the last cell "USD" is padded to the 8 of CURRENCY.
  EXPECT_EQ(r.out,
            "NAME     ID   RETAILER_ID  AVAILABILITY  PRICE  CURRENCY\n"
            "-------  ---  -----------  ------------  -----  --------\n"
            "Sneaker  789                             0      USD     \n");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  // A single get sends the same field list as list, with no limit.
  expect_read(reqs[0], "/789", ITEM_FIELDS);

  // A read failure after a success: stderr gets the code and message only, and stdout stays empty.
  h.platform().fail_next("GET", "/789", 400,
                         fake::error_body(100, "Unsupported get request", "Not shown for reads"));
  r = run({"get", "789"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Unsupported get request\n");
  EXPECT_EQ(r.out, "");
}

// --- create -----------------------------------------------------------------------------------

TEST_F(Items, CreateSendsTheParametersInOrder) {
  // Parameters of a create with only the required options; availability and condition carry their
  // defaults "in stock" and "new".
  const Json base = {{"retailer_id", "sku_1"}, {"name", "Sneaker"},  {"url", "https://x/p"},
                     {"image_url", "https://x/p.jpg"}, {"availability", "in stock"},
                     {"condition", "new"}, {"price", "2999"}, {"currency", "USD"}};
  // Copies base and overwrites or adds the changed keys, so each case states only what differs.
  auto with = [&](const Json& changes) {
    Json params = base;
    for (auto it = changes.begin(); it != changes.end(); ++it) params[it.key()] = it.value();
    return params;
  };
  struct Case {
    std::vector<std::string> extra;
    Json params;
  };
  // Each case pairs extra command-line options with the exact form parameters the POST must carry.
  const std::vector<Case> cases = {
      {{}, base},
      // The optional texts go last, whatever their place on the command line.
      {{"--category", "Shoes", "--description", "Light", "--brand", "Acme"},
       with({{"description", "Light"}, {"brand", "Acme"}, {"category", "Shoes"}})},
      // Given empty is sent empty.
      {{"--description", "", "--brand", "", "--category", ""},
       with({{"description", ""}, {"brand", ""}, {"category", ""}})},
      // Any case is accepted and the list's own spelling sent.
      {{"--availability", "OUT OF STOCK", "--condition", "Used_Like_New"},
       with({{"availability", "out of stock"}, {"condition", "used_like_new"}})},
      // The last of a repeated option counts; the price goes unchanged.
      {{"--price", "0", "--name", "", "--currency", ""},
       with({{"name", ""}, {"price", "0"}, {"currency", ""}})},
      {{"--price", "-100"}, with({{"price", "-100"}})},
      {{"--price", "9223372036854775807"}, with({{"price", "9223372036854775807"}})},
  };
  // Every case creates a new item under the same catalog; take_requests empties the log each round
  // so one request per case is expected.
  for (const auto& c : cases) {
    auto r = create(c.extra, "json");
    ASSERT_EQ(r.status, 0) << r.err;
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    expect_post(reqs[0], "/123456/products", c.params);
    // create appends each new id to the edge, so the last id is the one just made.
    const std::string id = h.platform().edge_ids("123456", "products").back();
    // The confirmation goes to stderr and names the item by the name that was sent, even an empty
    // one.
    EXPECT_EQ(r.err, "Created product item '" + c.params["name"].get<std::string>() + "' (ID: " +
                         id + ")\n");
    // JSON output shows only the platform's answer, here an object with the new id.
    EXPECT_EQ(r.out, "[\n  {\n    \"id\": \"" + id + "\"\n  }\n]\n");
  }
}

// Each refusal must exit with status 2, name the offending option in stderr, print nothing and
// send no request.
TEST_F(Items, CreateRefusesBadValuesBeforeAnyRequest) {
  struct Case {
    std::vector<std::string> extra;
    std::string err;
  };
  // 9.99 is not an integer, and 9223372036854775808 is one more than the largest signed 64-bit
  // value, which the create test shows is accepted.
  const std::vector<Case> cases = {
      {{"--price", "9.99"}, "--price"},
      {{"--price", "9223372036854775808"}, "--price"},
      {{"--availability", "sold out"}, "--availability"},
      {{"--availability", ""}, "--availability"},
      {{"--condition", ""}, "--condition"},
  };
  for (const auto& c : cases) {
    auto r = create(c.extra);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_THAT(r.err, HasSubstr(c.err));
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
  // Without REQUIRED: all required options but --currency, so the missing one is named in the
  // error.
  auto r = run({"create", "--catalog-id", "1", "--retailer-id", "s", "--name", "n", "--url", "u",
                "--image-url", "i", "--price", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("--currency"));
}

TEST_F(Items, CreateAnswersAndRefusals) {
  // An answer without an id is still a success, shown as received.
  h.platform().serve_raw("POST", "/123456/products", 200, R"({"success":true})");
  auto r = create({}, "table");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Created product item 'Sneaker' (ID: None)\n");
  // Table output of the answer as received: a single SUCCESS column, widened to 7, holding True.
  EXPECT_EQ(r.out, "SUCCESS\n-------\nTrue   \n");
  // Clears the canned answer so the next case is not served it.
  h.platform().clear_canned();

  // One that says the create did not happen is a refusal, never a success.
  h.platform().serve_raw("POST", "/123456/products", 200, R"({"success":false})");
  r = create({});
  EXPECT_EQ(r.status, 4);
  // The refusal wording must not be mistaken for the success confirmation.
  EXPECT_THAT(r.err, HasSubstr("did not confirm the change"));
  EXPECT_THAT(r.err, Not(HasSubstr("Created")));
  EXPECT_EQ(r.out, "");
  h.platform().clear_canned();

  // Write errors also show the platform's user message, on a second line.
  h.platform().fail_next("POST", "/123456/products", 400,
                         fake::error_body(100, "Invalid parameter", "The price is too low."));
  r = create({});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\nThe price is too low.\n");
  EXPECT_EQ(r.out, "");

  // Without a user message only the first line is shown.
  h.platform().fail_next("POST", "/123456/products", 400, fake::error_body(100, "Invalid"));
  r = create({});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid\n");
}

// --- update -----------------------------------------------------------------------------------

TEST_F(Items, UpdateSendsOnlyGivenOptions) {
  // Each case lists update options and the exact parameters the POST must carry, and nothing else.
  struct Case {
    std::vector<std::string> args;
    Json params;
  };
  const std::vector<Case> cases = {
      {{"--name", ""}, {{"name", ""}}},
      {{"--price", "0", "--currency", ""}, {{"price", "0"}, {"currency", ""}}},
      {{"--condition", "REFURBISHED", "--name", "Renamed"},
       {{"name", "Renamed"}, {"condition", "refurbished"}}},
      {{"--currency", "EUR", "--price", "1999", "--condition", "cpo", "--availability",
        "Available For Order", "--category", "C", "--brand", "B", "--image-url", "I", "--url", "U",
        "--description", "D", "--name", "N"},
       {{"name", "N"}, {"description", "D"}, {"url", "U"}, {"image_url", "I"}, {"brand", "B"},
        {"category", "C"}, {"availability", "available for order"}, {"condition", "cpo"},
        {"price", "1999"}, {"currency", "EUR"}}},
  };
  // The object is reset each round because the POST before it merged the previous case's fields
  // into it.
  for (const auto& c : cases) {
    h.platform().put_object("789", {{"name", "Old"}, {"retailer_id", "sku_1"}});
    std::vector<std::string> args = {"update", "789"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Update confirms by id, not by name.
    EXPECT_EQ(r.err, "Updated product item '789'.\n");
    auto reqs = h.take_requests();
    // The update is a POST followed by a GET read-back of the same item.
    ASSERT_EQ(reqs.size(), 2u);
    expect_post(reqs[0], "/789", c.params);
    expect_read(reqs[1], "/789", ITEM_FIELDS);
  }
  // The read-back is shown with the columns.
  auto r = run({"update", "789", "--price", "5", "--currency", "GBP"});
  // This run keeps the fields the last loop case stored (name N, availability available for
  // order), sku_1 from put_object, and the new price 5 and currency GBP, which the read-back
  // shows.
  EXPECT_EQ(r.out, "N\t789\tsku_1\tavailable for order\t5\tGBP\n");
}

TEST_F(Items, UpdateRefusalsComeBeforeAnyRequest) {
  // Message when only one of --price and --currency is given.
  const std::string pairing = "Error: --price and --currency must be provided together.\n";
  // Message when no field to change is given at all.
  const std::string nothing =
      "Error: No fields to update. Provide one of --name, --description, --url, --image-url, "
      "--brand, --category, --availability, --condition, --price/--currency.\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The pairing error wins over every other check: "--name N --price 0" has a field to update but
  // still fails pairing.
  const std::vector<Case> cases = {
      {{}, nothing},
      // The pairing is checked first.
      {{"--price", "100"}, pairing},
      {{"--currency", ""}, pairing},
      {{"--name", "N", "--price", "0"}, pairing},
  };
  // Refusals happen before any request, so item 789 need not exist.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"update", "789"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

// The failing POST ends the command: no read-back follows, so one request is logged.
TEST_F(Items, UpdateRejectedShowsTheUserMessageOnly) {
  h.platform().fail_next("POST", "/789", 400,
                         fake::error_body(100, "Invalid parameter", "Unknown currency."));
  auto r = run({"update", "789", "--price", "1", "--currency", "XXX"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\nUnknown currency.\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(h.take_requests().size(), 1u);
}

TEST_F(Items, UpdateWhoseReadBackFailsShowsWhatWasSent) {
  // Both output formats must fall back to showing what was sent.
  for (const std::string format : {"plain", "json"}) {
    // Reset each round so the POST stores its fields on a known object.
    h.platform().put_object("789", {{"name", "Old"}});
    // The update goes through; the read after it fails.
    h.platform().fail_next("GET", "/789", 500, fake::error_body(2, "Service down"));
    auto r = run({"update", "789", "--currency", "USD", "--price", "0", "--brand", ""}, "",
                 format);
    // A failed read-back is not an error for the command: the update already happened.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Updated product item '789'.\n");
    // Plain output shows the six columns with only price and currency filled, the brand being sent
    // but not shown; JSON shows the sent fields, the price as a number.
    EXPECT_EQ(r.out, format == "plain"
                         ? "\t\t\t\t0\tUSD\n"
                         : "[\n  {\n    \"brand\": \"\",\n    \"price\": 0,\n"
                           "    \"currency\": \"USD\"\n  }\n]\n");
    // Confirms the POST really reached the platform despite the failed read.
    EXPECT_EQ(h.platform().object("789")->value("currency", ""), "USD");
  }
}

// --- delete -----------------------------------------------------------------------------------

TEST_F(Items, DeleteLabelIsTheFirstOfNameRetailerIdAndId) {
  // Each case is a stored record and the label the prompt and confirmation must show.
  struct Case {
    Json record;
    std::string label;
  };
  // Empty or null values are skipped: an empty name falls to retailer_id, and an empty retailer_id
  // falls to the id.
  const std::vector<Case> cases = {
      {{{"name", "Sneaker"}, {"retailer_id", "sku_1"}}, "Sneaker"},
      {{{"name", ""}, {"retailer_id", "sku_1"}}, "sku_1"},
      {{{"retailer_id", "sku_1"}}, "sku_1"},
      {{{"name", nullptr}, {"retailer_id", ""}}, "789"},
      {Json::object(), "789"},
  };
  for (const auto& c : cases) {
    h.platform().put_object("789", c.record);
    // "y" on stdin accepts the prompt.
    auto r = run({"delete", "789"}, "y\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string what = "product item '" + c.label + "' (789)";
    // The prompt and the confirmation both go to stderr, back to back, since the answer comes from
    // stdin and is not echoed.
    EXPECT_EQ(r.err, "Delete " + what + "? [y/N]: Deleted " + what + ".\n");
    EXPECT_EQ(r.out, "");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 2u);
    // The label read asks only for the three fields the label can come from.
    expect_read(reqs[0], "/789", "name,id,retailer_id");
    EXPECT_EQ(reqs[1].method, "DELETE");
    EXPECT_EQ(reqs[1].path, "/789");
  }
}

// A bare newline takes the prompt's default of No.
TEST_F(Items, DeleteDeclinedOrFailing) {
  h.platform().put_object("789", {{"name", "Sneaker"}});
  auto r = run({"delete", "789"}, "\n");
  // Declining exits with status 1 and sends only the label read, no DELETE.
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("Aborted!\n"));
  EXPECT_THAT(r.err, Not(HasSubstr("Deleted")));
  EXPECT_EQ(h.take_requests().size(), 1u);

  // --force still reads the label first: an unreadable item is never deleted.
  h.platform().fail_next("GET", "/789", 400, fake::error_body(100, "Unsupported get request"));
  // --force skips the prompt, but a failing label read still stops before the DELETE, so one
  // request is logged.
  r = run({"delete", "789", "--force"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Unsupported get request\n");
  EXPECT_EQ(h.take_requests().size(), 1u);

  // Delete errors, like reads, leave out the user message.
  h.platform().fail_next("DELETE", "/789", 400,
                         fake::error_body(1487, "Cannot delete", "Not shown for deletes"));
  // -f is the short form of --force.
  r = run({"delete", "789", "-f"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (1487): Cannot delete\n");
}

// An empty id is refused with status 2 before any request, for get, delete and a list's catalog id
// alike.
TEST_F(Items, AnEmptyIdAddressesNothing) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"get", ""},
        {"delete", "", "--force"},
        {"list", "--catalog-id", ""}}) {
    auto r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Error: an empty identifier cannot address a platform object.\n");
    EXPECT_TRUE(h.take_requests().empty());
  }
}

// --- help -------------------------------------------------------------------------------------

TEST_F(Items, HelpTexts) {
  // Help is run without the fixture's --output prefix.
  auto r = h.run({"ads", "product-item", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, R"(Usage: orvo ads product-item [OPTIONS] COMMAND [ARGS]...

  Manage product items within a catalog.

  Examples:
      orvo ads product-item list --catalog-id 123456
      orvo ads product-item get 789
      orvo ads product-item create --catalog-id 123456 \
          --retailer-id sku_1 --name "Sneaker" --url https://example.com/p/sku_1 \
          --image-url https://example.com/p/sku_1.jpg --price "2999" --currency "USD"
      orvo ads product-item update 789 --name "New Name"
      orvo ads product-item delete 789

Options:
  --help  Show this message and exit.

Commands:
  create  Create a product item inside a catalog.
  delete  Delete a product item.
  get     Get details for a specific product item.
  list    List product items in a catalog.
  update  Update a product item.
)");

  // The create help shows the choice lists with their defaults and the price as an integer in
  // minor units.
  r = h.run({"ads", "product-item", "create", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, R"(Usage: orvo ads product-item create [OPTIONS]

  Create a product item inside a catalog.

  Examples:
      orvo ads product-item create --catalog-id 123456 \
          --retailer-id sku_1 --name "Sneaker" \
          --url https://example.com/p/sku_1 --image-url https://example.com/p/sku_1.jpg \
          --price 2999 --currency "USD"

Options:
  --catalog-id TEXT               Product catalog ID under which to create the
                                  product item.  [required]
  --retailer-id TEXT              Retailer-defined unique product ID (SKU).
                                  [required]
  --name TEXT                     Product name.  [required]
  --description TEXT              Product description.
  --url TEXT                      Landing page URL for the product.
                                  [required]
  --image-url TEXT                Primary image URL for the product.
                                  [required]
  --brand TEXT                    Brand name.
  --category TEXT                 Product category string.
  --availability [in stock|out of stock|preorder|available for order|discontinued|pending|mark_as_sold]
                                  Availability state.  [default: in stock]
  --condition [new|refurbished|used|used_like_new|used_good|used_fair|cpo|open_box_new]
                                  Product condition.  [default: new]
  --price INTEGER                 Price in minor units (e.g. cents), e.g. 999
                                  for $9.99.  [required]
  --currency TEXT                 ISO 4217 currency code, e.g. 'USD'.
                                  [required]
  --help                          Show this message and exit.
)");
  // Help never contacts the platform.
  EXPECT_TRUE(h.take_requests().empty());
}

}  // namespace
}  // namespace orvo
