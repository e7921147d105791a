// product-feed: list, get, create, update and delete.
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

// The "fields" value for list, get and the read after update; delete reads only "name,id".
const std::string FEED_FIELDS =
    "id,name,country,created_time,default_currency,encoding,file_name,product_count,schedule,"
    "feed_type,item_sub_type";

// Every test gets a fresh Harness holding only catalog 123456, which the feeds are attached to.
struct Feeds : ::testing::Test {
  Harness h;

  void SetUp() override { h.platform().put_object("123456", {{"name", "Catalog"}}); }

  // `orvo --output F ads product-feed <args...>`
  Result run(std::vector<std::string> args, const std::string& input = "",
             const std::string& format = "plain") {
    // Inserts the top-level --output before the group name; the default is plain, so output is
    // tab-separated unless a test passes another format. input is passed to h.run and answers the
    // delete prompt.
    args.insert(args.begin(), {"--output", format, "ads", "product-feed"});
    return h.run(args, input);
  }
};

// --- list and get -----------------------------------------------------------------------------

TEST_F(Feeds, ListReadsEveryPageAndShowsTheColumns) {
  // add_child stores a feed under an id chosen by the fake; edge_ids returns those ids in
  // insertion order, and the expected output is built from them.
  h.platform().add_child("123456", "product_feeds",
                         {{"product_count", 12}, {"name", "Daily"}, {"feed_type", "PRODUCTS"},
                          {"country", "US"}, {"default_currency", "USD"}, {"encoding", "UTF8"}});
  h.platform().add_child("123456", "product_feeds", {{"name", "Hotels"}, {"feed_type", "HOTEL"}});
  auto ids = h.platform().edge_ids("123456", "product_feeds");
  h.platform().set_max_page(1);

  auto r = run({"list", "--catalog-id", "123456", "--limit", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Plain columns are name, id, feed_type, country, default_currency, product_count (not the
  // FEED_FIELDS order), and missing fields are empty cells.
  EXPECT_EQ(r.out, "Daily\t" + ids[0] + "\tPRODUCTS\tUS\tUSD\t12\n" +
                   "Hotels\t" + ids[1] + "\tHOTEL\t\t\t\n");
  auto reqs = h.take_requests();
  // Two feeds at one per page take two requests; only the first request's limit is pinned.
  ASSERT_EQ(reqs.size(), 2u);
  expect_read(reqs[0], "/123456/product_feeds", FEED_FIELDS, {{"limit", "5"}});

  // After set_max_page(0), both feeds come back in a single request, and the default limit "25" is
  // sent.
  h.platform().set_max_page(0);
  r = run({"list", "--catalog-id", "123456"});
  reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  expect_read(reqs[0], "/123456/product_feeds", FEED_FIELDS, {{"limit", "25"}});
}

TEST_F(Feeds, ListFailingOnALaterPagePrintsNothing) {
  h.platform().add_child("123456", "product_feeds", {{"name", "A"}});
  h.platform().add_child("123456", "product_feeds", {{"name", "B"}});
  // after=1 lets the first page succeed and fails the second request.
  h.platform().fail_next("GET", "/123456/product_feeds", 500, fake::error_body(2, "Service down"),
                         /*after=*/1);
  h.platform().set_max_page(1);
  auto r = run({"list", "--catalog-id", "123456"}, "", "table");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (2): Service down\n");
  // The rows already read from page one are not printed: on a failure, the output is all or
  // nothing.
  EXPECT_EQ(r.out, "");
}

TEST_F(Feeds, GetShowsOneRow) {
  h.platform().put_object("789", {{"feed_type", "HOTEL"}, {"name", "Hotels"}});
  auto r = run({"get", "789"}, "", "json");
  ASSERT_EQ(r.status, 0) << r.err;
  // Every field the platform returned, in its order.
  EXPECT_EQ(Json::parse(r.out).dump(), R"([{"id":"789","name":"Hotels","feed_type":"HOTEL"}])");
  auto reqs = h.take_requests();
  ASSERT_EQ(reqs.size(), 1u);
  // get sends only "fields".
  expect_read(reqs[0], "/789", FEED_FIELDS);
}

// --- create -----------------------------------------------------------------------------------

TEST_F(Feeds, CreateSendsTheParametersInOrder) {
  struct Case {
    std::vector<std::string> extra;
    Json params;
  };
  // Each case's extra arguments follow the required ones, and the parameters come out in a fixed
  // order (name, feed_type, default_currency, country, encoding, file_name) whatever the order on
  // the command line. feed_type is always sent, defaulting to PRODUCTS, while other options that
  // are not given are left out. In the third case, the later --name "" overrides "Daily".
  const std::vector<Case> cases = {
      {{}, {{"name", "Daily"}, {"feed_type", "PRODUCTS"}}},
      {{"--file-name", "f.csv", "--encoding", "UTF16LE", "--country", "US", "--default-currency",
        "USD", "--feed-type", "HOTEL"},
       {{"name", "Daily"}, {"feed_type", "HOTEL"}, {"default_currency", "USD"}, {"country", "US"},
        {"encoding", "UTF16LE"}, {"file_name", "f.csv"}}},
      // Given empty is sent empty.
      {{"--default-currency", "", "--country", "", "--file-name", "", "--name", ""},
       {{"name", ""}, {"feed_type", "PRODUCTS"}, {"default_currency", ""}, {"country", ""},
        {"file_name", ""}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"create", "--catalog-id", "123456", "--name", "Daily"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 1u);
    expect_post(reqs[0], "/123456/product_feeds", c.params);
    // The new feed is the last id on the edge.
    const std::string id = h.platform().edge_ids("123456", "product_feeds").back();
    // stderr names the feed by the name that was sent, while stdout carries only the new id.
    EXPECT_EQ(r.err, "Created product feed '" + c.params["name"].get<std::string>() + "' (ID: " +
                         id + ")\n");
    EXPECT_EQ(r.out, id + "\n");
  }
}

TEST_F(Feeds, CreateChoicesMatchTheirExactCase) {
  // Choice options match case exactly and reject an empty value; the error names the option, the
  // status is 2, and no request is sent.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--feed-type", "hotel"},
                                                {"--feed-type", ""},
                                                {"--encoding", "utf8"},
                                                {"--encoding", ""}}) {
    std::vector<std::string> args = {"create", "--catalog-id", "123456", "--name", "N"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr(extra[0]));
    EXPECT_TRUE(h.take_requests().empty());
  }
}

TEST_F(Feeds, CreateRefusedShowsTheUserMessage) {
  h.platform().fail_next("POST", "/123456/product_feeds", 400,
                         fake::error_body(100, "Invalid parameter", "Name already in use."));
  auto r = run({"create", "--catalog-id", "123456", "--name", "Daily"});
  EXPECT_EQ(r.status, 4);
  // Unlike the vaultra listing, the platform's user message is printed on its own line after the
  // error.
  EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\nName already in use.\n");
  EXPECT_EQ(r.out, "");
}

// --- update -----------------------------------------------------------------------------------

TEST_F(Feeds, UpdateSendsOnlyGivenOptions) {
  struct Case {
    std::vector<std::string> args;
    Json params;
  };
  // update sends only the options given, including empty ones, in the fixed order name,
  // default_currency, country, encoding, file_name.
  const std::vector<Case> cases = {
      {{"--name", ""}, {{"name", ""}}},
      {{"--encoding", "LATIN1"}, {{"encoding", "LATIN1"}}},
      {{"--file-name", "g.csv", "--encoding", "UTF8", "--country", "", "--default-currency", "EUR",
        "--name", "N"},
       {{"name", "N"}, {"default_currency", "EUR"}, {"country", ""}, {"encoding", "UTF8"},
        {"file_name", "g.csv"}}},
  };
  for (const auto& c : cases) {
    // The fake applies posted fields to the stored record, so it is reset each time to start from
    // Old/HOTEL.
    h.platform().put_object("789", {{"name", "Old"}, {"feed_type", "HOTEL"}});
    std::vector<std::string> args = {"update", "789"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated product feed '789'.\n");
    auto reqs = h.take_requests();
    // A POST of the changes, then a GET whose result is what gets printed.
    ASSERT_EQ(reqs.size(), 2u);
    expect_post(reqs[0], "/789", c.params);
    expect_read(reqs[1], "/789", FEED_FIELDS);
  }
  // The record still holds the third case's values; this update changes only the country, so the
  // read-back shows N and EUR from before, DE, and HOTEL from the original record.
  auto r = run({"update", "789", "--country", "DE"});
  EXPECT_EQ(r.out, "N\t789\tHOTEL\tDE\tEUR\t\n");
}

TEST_F(Feeds, UpdateRefusals) {
  // With no update option given, this is a usage error listing every accepted option.
  auto r = run({"update", "789"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "Error: No fields to update. Provide one of --name, --default-currency, --country, "
            "--encoding, --file-name.\n");
  r = run({"update", "789", "--encoding", "utf8"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("--encoding"));
  // Covers both refused runs above, since nothing drained the log between them.
  EXPECT_TRUE(h.take_requests().empty());

  // A rejected POST gives status 4 with the user message on its own line and nothing on stdout.
  h.platform().fail_next("POST", "/789", 400,
                         fake::error_body(100, "Invalid parameter", "Unknown country."));
  r = run({"update", "789", "--country", "ZZ"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\nUnknown country.\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(Feeds, UpdateWhoseReadBackFailsShowsWhatWasSent) {
  h.platform().put_object("789", {{"name", "Old"}});
  h.platform().fail_next("GET", "/789", 500, fake::error_body(2, "Service down"));
  auto r = run({"update", "789", "--file-name", "f.csv", "--country", "US", "--name", "N"}, "",
               "table");
  // A failed read-back does not fail the update: the status is 0 and the success message is still
  // printed.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Updated product feed '789'.\n");
  // The row comes from the sent parameters alone, so ID and the unsent columns are empty; with
  // empty cells, the ID column is just two wide, and file_name is not a column.
  EXPECT_EQ(r.out,
            "NAME  ID  FEED_TYPE  COUNTRY  DEFAULT_CURRENCY  PRODUCT_COUNT\n"
            "----  --  ---------  -------  ----------------  -------------\n"
            "N                    US                                      \n");
}

// --- delete -----------------------------------------------------------------------------------

TEST_F(Feeds, DeleteLabelIsTheNameWheneverTheRecordHasOne) {
  struct Case {
    Json record;
    std::string label;
  };
  // The label is the name whenever the record has a "name" key, even an empty one; a null name
  // prints as "None", and a record with no name falls back to the id.
  const std::vector<Case> cases = {
      {{{"name", "Daily"}}, "Daily"},
      {{{"name", ""}}, ""},
      {{{"name", nullptr}}, "None"},
      {Json::object(), "789"},
  };
  for (const auto& c : cases) {
    h.platform().put_object("789", c.record);
    // "yes" on stdin confirms. The prompt goes to stderr with no newline, so the result message
    // follows it on the same line.
    auto r = run({"delete", "789"}, "yes\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string what = "product feed '" + c.label + "' (789)";
    EXPECT_EQ(r.err, "Delete " + what + "? [y/N]: Deleted " + what + ".\n");
    auto reqs = h.take_requests();
    ASSERT_EQ(reqs.size(), 2u);
    // The label comes from a read of only "name,id", made before the DELETE.
    expect_read(reqs[0], "/789", "name,id");
    EXPECT_EQ(reqs[1].method, "DELETE");
  }

  h.platform().put_object("789", {{"name", "Daily"}});
  // Any answer other than yes aborts with status 1 after the read, and no DELETE is sent.
  auto r = run({"delete", "789"}, "n\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Delete product feed 'Daily' (789)? [y/N]: Aborted!\n");
  EXPECT_EQ(h.take_requests().size(), 1u);

  // --force skips the prompt but not the label read, and a failed read stops before any DELETE.
  h.platform().fail_next("GET", "/789", 400, fake::error_body(100, "Unsupported get request"));
  r = run({"delete", "789", "--force"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Error: API error (100): Unsupported get request\n");
  EXPECT_EQ(h.take_requests().size(), 1u);
}

// --- help -------------------------------------------------------------------------------------

TEST_F(Feeds, HelpTexts) {
  // Calls h.run directly, since help needs no --output. The full text is compared, so any change
  // to wording, wrapping or widths fails the test.
  auto r = h.run({"ads", "product-feed", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, R"(Usage: orvo ads product-feed [OPTIONS] COMMAND [ARGS]...

  Manage product feeds within a catalog.

  Examples:
      orvo ads product-feed list --catalog-id 123456
      orvo ads product-feed get 789
      orvo ads product-feed create --catalog-id 123456 --name "Daily Feed"
      orvo ads product-feed update 789 --name "Renamed Feed"
      orvo ads product-feed delete 789

Options:
  --help  Show this message and exit.

Commands:
  create  Create a product feed inside a catalog.
  delete  Delete a product feed.
  get     Get details for a specific product feed.
  list    List product feeds for a catalog.
  update  Update a product feed.
)");

  r = h.run({"ads", "product-feed", "create", "--help"});
  EXPECT_EQ(r.status, 0);
  // The choice lists and their order, PRODUCTS as the default, and the column wrapping are all
  // pinned exactly.
  EXPECT_EQ(r.out, R"(Usage: orvo ads product-feed create [OPTIONS]

  Create a product feed inside a catalog.

  Examples:
      orvo ads product-feed create --catalog-id 123456 --name "Daily Feed"
      orvo ads product-feed create --catalog-id 123456 --name "Hotels Feed" \
          --feed-type HOTEL --default-currency USD

Options:
  --catalog-id TEXT               Product catalog ID under which to create the
                                  feed.  [required]
  --name TEXT                     Name for the product feed.  [required]
  --feed-type [PRODUCTS|AUTOMOTIVE_MODEL|DESTINATION|FLIGHT|HOME_LISTING|HOTEL|HOTEL_ROOM|LOCAL_INVENTORY|MEDIA_TITLE|OFFER|TRANSACTABLE_ITEMS|VEHICLES|VEHICLE_OFFER]
                                  Feed type.  [default: PRODUCTS]
  --default-currency TEXT         Default ISO currency code (e.g. USD).
  --country TEXT                  Two-letter country code for the feed (e.g.
                                  US).
  --encoding [AUTODETECT|UTF8|LATIN1|UTF16BE|UTF16LE|UTF32BE|UTF32LE]
                                  Feed file encoding.
  --file-name TEXT                Source file name to ingest.
  --help                          Show this message and exit.
)");
}

}  // namespace
}  // namespace orvo
