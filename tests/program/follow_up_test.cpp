// A change the platform confirmed, whose follow-up request is lost on the way: the command
// reports what a refused follow-up reports, never an unreachable platform (status 1), after
// which a script would make the change again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "sdk/scripted_server.hpp"
#include "support/harness.hpp"

namespace orvo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Answers the first `confirmed` requests (across connections) with `answer`, then resets the
// connection of every later one before any answer.
class LostFollowUp {
 public:
  LostFollowUp(std::size_t confirmed, std::string answer)
      : confirmed_(confirmed), answer_(std::move(answer)) {}

  std::string base_url() const { return server_.base_url(); }
  std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }

  // "METHOD /path" of every request received, in order.
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void serve(ScriptedConnection& connection) {
    for (std::string request; !(request = connection.read_request()).empty();) {
      bool answered;
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(request.substr(0, request.find_first_of("? ", request.find(' ') + 1)));
        answered = seen_.size() <= confirmed_;
      }
      if (!answered) return connection.reset();
      connection.answer(answer_);
    }
  }

  const std::size_t confirmed_;
  const std::string answer_;
  std::mutex mutex_;
  std::vector<std::string> seen_;
  ScriptedServer server_{[this](ScriptedConnection& connection) { serve(connection); }};
};

TEST(FollowUp, LostAfterAConfirmedChangeIsReportedAsARefusalThere) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string answer;  // of the change
    std::vector<std::string> requests;
    int status;
    std::string err_before;  // stderr up to the transport error's text ("" when none shows)
    std::string err_after;   // what follows that text
    std::string out;         // a part of stdout ("" for none at all)
  };
  const Case cases[] = {
      {"update, read-back shows nothing",
       {"ads", "campaign", "update", "c1", "--name", "Z"},
       R"({"success":true})",
       {"POST /v1/c1", "GET /v1/c1"},
       0,
       "Updated campaign c1.\n",
       "",
       ""},
      {"update, read-back shows what was sent",
       {"--output", "plain", "ads", "product-item", "update", "i1", "--name", "Z"},
       R"({"success":true})",
       {"POST /v1/i1", "GET /v1/i1"},
       0,
       "Updated product item 'i1'.\n",
       "",
       "Z"},
      // The error says the object stands, so that nobody makes it a second time.
      {"campaign create --fields read-back",
       {"ads", "campaign", "create", "--name", "Z", "--objective", "OUTCOME_SALES", "--fields",
        "name,id"},
       R"({"id":"c9"})",
       {"POST /v1/act_1/campaigns", "GET /v1/c9"},
       4,
       "Created campaign 'Z' (ID: c9)\n"
       "Error: campaign c9 was created, but reading it back failed: "
       "cannot reach the platform at ",
       "\n",
       ""},
      {"ad set create --fields read-back",
       {"ads", "tranzo", "create", "55", "--name", "Z", "--optimization-goal", "LINK_CLICKS",
        "--billing-event", "IMPRESSIONS", "--fields", "name"},
       R"({"id":"s9"})",
       {"POST /v1/act_1/adsets", "GET /v1/s9"},
       4,
       "Created ad set 'Z' (ID: s9)\n"
       "Error: ad set s9 was created, but reading it back failed: "
       "cannot reach the platform at ",
       "\n",
       ""},
      // The id as messages show it: escaped, on the message's one line.
      {"ad create --fields read-back",
       {"ads", "ad", "create", "55", "--name", "Z", "--creative-id", "9", "--fields", "name"},
       R"({"id":"a\n9"})",
       {"POST /v1/act_1/ads", "GET /v1/a%0A9"},
       4,
       "Created ad 'Z' (ID: a\\n9)\n"
       "Error: ad a\\n9 was created, but reading it back failed: "
       "cannot reach the platform at ",
       "\n",
       ""},
      {"dataset create, creator assignment",
       {"ads", "--business-id", "b1", "dataset", "create", "--name", "D"},
       R"({"id":"p1"})",
       {"POST /v1/b1/adspixels", "GET /v1/me"},
       0,
       "Created dataset 'D' (ID: p1)\n"
       "Warning: Could not assign user to dataset: cannot reach the platform at ",
       "\n",
       "p1"},
      {"dataset connect, catalog after the account",
       {"ads", "--business-id", "b1", "dataset", "connect", "p1", "--ad-account-id", "act_2",
        "--catalog-id", "77"},
       R"({"success":true})",
       {"POST /v1/p1/shared_accounts", "POST /v1/77/external_event_sources"},
       4,
       "Connected dataset 'p1' to ad account 'act_2'.\n"
       "Error: the connection to the platform at ",
       "\nThe change (POST /77/external_event_sources) may or may not have been made; check "
       "before trying again.\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LostFollowUp platform(1, c.answer);
    Harness h;
    h.env["ORVO_API_URL"] = platform.base_url();
    h.env["AD_ACCOUNT_ID"] = "act_1";
    auto r = h.run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(platform.requests(), c.requests);
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_THAT(r.out, HasSubstr(c.out));
    }
    if (c.err_after.empty()) {
      EXPECT_EQ(r.err, c.err_before);
      continue;
    }
    // The transport error's own text, on the line where the platform's refusal would stand:
    // the platform's address and why the connection failed.
    EXPECT_THAT(r.err, StartsWith(c.err_before + platform.host()));
    ASSERT_GT(r.err.size(), c.err_before.size() + c.err_after.size());
    EXPECT_EQ(r.err.substr(r.err.size() - c.err_after.size()), c.err_after);
    const std::string text = r.err.substr(
        c.err_before.size(), r.err.size() - c.err_before.size() - c.err_after.size());
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace orvo::testing
