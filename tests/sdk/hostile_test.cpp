// Misbehaving servers: connections that reset after a change went out, silence, drips, and
// files that change while they are uploaded.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "sdk/scripted_server.hpp"
#include "sdk/sdk.hpp"

namespace orvo::sdk {
namespace {

using testing::ScriptedConnection;
using testing::ScriptedServer;
using namespace std::chrono_literals;

// Small limits, so that a stalled transfer is given up within a second or two.
ApiConfig quick(const ScriptedServer& server) {
  ApiConfig config{server.base_url(), "tok"};
  config.connect_timeout_seconds = 2;
  config.stall_timeout_seconds = 1;
  config.min_bytes_per_second = 100;
  config.deadline_seconds = 5;
  return config;
}

std::string method_of(const std::string& request) { return request.substr(0, request.find(' ')); }

// Reads the whole request, then sends `bytes` of an answer that never ends `every` so often,
// until the client goes away (or 15 s have passed).
ScriptedServer::Script drip(std::chrono::milliseconds every, std::size_t bytes) {
  return [every, bytes](ScriptedConnection& connection) {
    connection.read_request();
    connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n{\"a\":\"");
    for (auto until = std::chrono::steady_clock::now() + 15s;
         std::chrono::steady_clock::now() < until && !connection.more_arrives(every) &&
         connection.send(std::string(bytes, 'x'));) {
    }
  };
}

TEST(SdkHostile, ChangeWhoseConnectionDropsIsSentOnceAndReportedAsUnknown) {
  const std::string file = ::testing::TempDir() + "orvo-hostile-image.png";
  std::ofstream(file) << std::string(20000, 'p');
  struct Case {
    const char* name;
    std::function<void(Api&)> change;
  };
  const Case cases[] = {
      {"update", [](Api& api) { Campaign("c1", api).api_update({{"name", "x"}}); }},
      {"create", [](Api& api) { Vaultra("act_1", api).create_campaign({{"name", "x"}}); }},
      {"delete", [](Api& api) { Campaign("c1", api).api_delete(); }},
      {"upload", [&file](Api& api) { api.upload({"act_1", "adimages"}, "filename", file); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> seen;  // method, connection
    // Reads are answered on a kept-alive connection; a change read on any connection gets a
    // reset instead of an answer.
    ScriptedServer server([&](ScriptedConnection& connection) {
      for (std::string request; !(request = connection.read_request()).empty();) {
        {
          std::lock_guard lock(mutex);
          seen.emplace_back(method_of(request), connection.number());
        }
        if (method_of(request) != "GET") return connection.reset();
        connection.answer(R"({"id":"c1","name":"n"})");
      }
    });
    Api api{quick(server)};
    Campaign("c1", api).api_get({"name"});
    try {
      c.change(api);
      ADD_FAILURE() << "no error";
    } catch (const OutcomeUnknown& e) {
      EXPECT_NE(std::string(e.what()).find("may or may not have been made"), std::string::npos)
          << e.what();
      EXPECT_EQ(e.host(), "127.0.0.1:" + std::to_string(server.port()));
    }
    Campaign("c1", api).api_get({"name"});

    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, "GET");
    EXPECT_NE(seen[1].first, "GET");
    // Reads keep their connection; the change had one of its own.
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_NE(seen[1].second, seen[0].second);
  }
}

TEST(SdkHostile, PlatformThatDoesNotAnswerInTimeIsNamedAsSuch) {
  // Accepts, then: nothing; or an answer dripping far below a useful rate; or a useful rate
  // that never ends.
  struct Case {
    const char* name;
    std::function<void(ScriptedConnection&)> script;
  };
  const Case cases[] = {
      {"silent", nullptr},
      {"drip", drip(50ms, 1)},
      {"endless", drip(10ms, 50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    ApiConfig config = quick(server);
    config.deadline_seconds = 2;
    Api api{config};
    try {
      Campaign("c1", api).api_get({"name"});
      ADD_FAILURE() << "no error";
    } catch (const TransportTimeout& e) {
      EXPECT_EQ(std::string(e.what()).rfind("the platform at 127.0.0.1:" +
                                                std::to_string(server.port()) +
                                                " did not answer in time: ",
                                            0),
                0u)
          << e.what();
    }
    if (!c.script) {
      // A change that goes unanswered may have been made all the same.
      EXPECT_THROW(Campaign("c1", api).api_update({{"name", "x"}}), OutcomeUnknown);
    }
  }
}

// An upload may take as long as it keeps a useful rate; its answer then has the time any answer
// has, counted from the upload's last byte.
TEST(SdkHostile, UploadAnswerHasADeadlineFromTheUploadsEnd) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(::testing::TempDir()) / "orvo-hostile-banner.png";
  std::ofstream(file, std::ios::trunc).close();
  fs::resize_file(file, 40u << 20);  // more than the sockets hold: sent at the reader's pace

  {
    // Read at about 25 MB/s: the upload takes longer than the deadline.
    ScriptedServer server([](ScriptedConnection& connection) {
      std::string head = connection.read_head();
      std::size_t left = std::stoul(head.substr(head.find("Content-Length: ") + 16));
      while (left > 0) {
        std::size_t got = connection.read_body(std::min<std::size_t>(left, 256 << 10)).size();
        if (got == 0) return;
        left -= got;
        std::this_thread::sleep_for(10ms);
      }
      connection.answer(R"({"images":{"banner.png":{"hash":"h1"}}})");
    });
    ApiConfig config = quick(server);
    config.deadline_seconds = 1;
    Api api{config};
    EXPECT_NO_THROW(api.upload({"act_1", "adimages"}, "filename", file.string()));
  }

  fs::resize_file(file, 20000);
  ScriptedServer server(drip(10ms, 50));  // well above the rate, never complete
  ApiConfig config = quick(server);
  config.deadline_seconds = 1;
  Api api{config};
  try {
    api.upload({"act_1", "adimages"}, "filename", file.string());
    ADD_FAILURE() << "no error";
  } catch (const OutcomeUnknown& e) {
    EXPECT_EQ(e.reason(), "no complete answer within the time allowed");
    EXPECT_NE(std::string(e.what()).find("did not answer in time"), std::string::npos) << e.what();
  }
  fs::remove(file);
}

// Answers small in bytes but large in memory, and paging without end: each bound of ApiConfig
// ends the read with a request error that says which, before another page is requested.
TEST(SdkHostile, ReadsEndAtTheirBounds) {
  struct Case {
    const char* name;
    std::string record;   // each page holds `records` of these and links a new page
    std::size_t records;
    std::function<void(ApiConfig&)> bound;
    std::size_t requests;
    std::string message;
  };
  const std::string advice = "; use --limit to read fewer records";
  const Case cases[] = {
      {"memory of one answer", "{}", 60, [](ApiConfig& c) { c.max_answer_memory = 1000; }, 1,
       "the platform's answer is too large (more than 1000 bytes of memory)" + advice},
      {"records of the read", "{}", 30, [](ApiConfig& c) { c.max_read_records = 50; }, 2,
       "too many records to hold (more than 50 records in one read)" + advice},
      {"pages of the read", "{}", 0, [](ApiConfig& c) { c.max_read_pages = 5; }, 5,
       "the platform's pages do not end (more than 5 pages in one read)" + advice},
      {"time of the read", "{}", 1, [](ApiConfig& c) { c.max_read_seconds = 0; }, 1,
       "reading the platform's pages took too long (more than 0 s)" + advice},
      // No matter of how many records are read: no advice.
      {"members of one object", R"({"a":1,"b":2,"c":3})", 1,
       [](ApiConfig& c) { c.max_object_members = 2; }, 1,
       "the platform's answer is too large (an object of more than 2 members)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<std::size_t> requests = 0;
    std::string base;  // set before any request can arrive
    ScriptedServer server([&](ScriptedConnection& connection) {
      while (!connection.read_request().empty()) {
        std::string data;
        for (std::size_t i = 0; i < c.records; ++i) data += (i ? "," : "") + c.record;
        connection.answer(R"({"data":[)" + data + R"(],"paging":{"next":")" + base +
                          "/act_1/campaigns?after=" + std::to_string(++requests) + R"("}})");
      }
    });
    base = server.base_url();
    ApiConfig config = quick(server);
    c.bound(config);
    Api api{config};
    try {
      Vaultra("act_1", api).get_campaigns({"name"}, {{"limit", 0}}).all();
      ADD_FAILURE() << "no error";
    } catch (const TessalyRequestError& e) {
      EXPECT_EQ(e.api_error_message(), c.message);
    }
    EXPECT_EQ(requests, c.requests);
  }
}

// A read that reaches a bound exactly is read whole; one record or one page more is refused.
TEST(SdkHostile, ReadsAtExactlyTheirBoundsPass) {
  struct Case {
    const char* name;
    int pages, records;  // served: `pages` pages of `records` each, the last linking no other
    std::function<void(ApiConfig&, int more)> bound;  // `more`: 0 at the bound, -1 below it
    std::string refusal;
  };
  const Case cases[] = {
      {"records", 2, 30, [](ApiConfig& c, int more) { c.max_read_records = 60 + more; },
       "too many records to hold (more than 59 records in one read)"},
      {"pages", 3, 1, [](ApiConfig& c, int more) { c.max_read_pages = 3 + more; },
       "the platform's pages do not end (more than 2 pages in one read)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string base;  // set before any request can arrive
    ScriptedServer server([&](ScriptedConnection& connection) {
      for (std::string request; !(request = connection.read_request()).empty();) {
        auto at = request.find("after=");
        int page = at == std::string::npos ? 1 : std::stoi(request.substr(at + 6)) + 1;
        std::string data;
        for (int i = 0; i < c.records; ++i) data += i ? ",{}" : "{}";
        std::string paging = page < c.pages ? R"(,"paging":{"next":")" + base +
                                                  "/act_1/campaigns?after=" +
                                                  std::to_string(page) + R"("})"
                                            : "";
        connection.answer(R"({"data":[)" + data + "]" + paging + "}");
      }
    });
    base = server.base_url();
    for (int more : {0, -1}) {
      ApiConfig config = quick(server);
      c.bound(config, more);
      Api api{config};
      auto read = [&] {
        return Vaultra("act_1", api).get_campaigns({"name"}, {{"limit", 0}}).all();
      };
      if (more == 0) {
        EXPECT_EQ(read().size(), static_cast<std::size_t>(c.pages * c.records));
        continue;
      }
      try {
        read();
        ADD_FAILURE() << "no error";
      } catch (const TessalyRequestError& e) {
        EXPECT_EQ(e.api_error_message(), c.refusal + "; use --limit to read fewer records");
      }
    }
  }
}

// The records of a session's reads are bounded together by the memory they take: a read whose
// records take exactly the bound passes, one byte less refuses its last page, and a second read
// on the same connection (page list reads two edges) has only what the first left.
TEST(SdkHostile, ReadsOfASessionShareTheirMemoryBound) {
  ScriptedServer server([](ScriptedConnection& connection) {
    for (std::string request; !(request = connection.read_request()).empty();) {
      std::string data;
      for (int i = 0; i < 20; ++i) data += (i ? "," : "") + std::string(R"({"id":"1"})");
      bool first = request.find("after=") == std::string::npos;
      connection.answer(R"({"data":[)" + data + "]" +
                        (first ? R"(,"paging":{"cursors":{"after":"2"},"next":"https://x/y"})"
                               : "") +
                        "}");
    }
  });
  auto read = [](Api& api, const char* edge) {
    return Node("act_1", api).edge(edge, {"id"}, {{"limit", 0}}).all().size();
  };
  std::size_t whole = 0;  // what two pages of 20 records take
  {
    Api api{quick(server)};
    EXPECT_EQ(read(api, "campaigns"), 40u);
    whole = api.read_totals().memory;
    EXPECT_EQ(api.read_totals().records, 40u);
  }
  ASSERT_GT(whole, 40u * 32);

  ApiConfig config = quick(server);
  config.max_read_memory = whole;
  {
    Api api{config};
    EXPECT_EQ(read(api, "campaigns"), 40u);
  }
  config.max_read_memory = whole - 1;
  const std::string lead = "too many records to hold: the 20 records read so far take about ";
  const std::string tail = " KiB of memory, and the next page would pass " +
                           std::to_string(whole - 1) +
                           " bytes; use --limit to read fewer records";
  {
    Api api{config};
    try {
      read(api, "campaigns");
      ADD_FAILURE() << "no error";
    } catch (const TessalyRequestError& e) {
      std::string message = e.api_error_message();
      EXPECT_EQ(message.rfind(lead, 0), 0u) << message;
      EXPECT_EQ(message.substr(message.size() - std::min(message.size(), tail.size())), tail);
    }
  }
  config.max_read_memory = whole + whole / 2;
  {
    Api api{config};
    EXPECT_EQ(read(api, "campaigns"), 40u);
    EXPECT_THROW(read(api, "adsets"), TessalyRequestError);
  }
}

// An answer past its bound outside an edge read: too large, with no advice about --limit.
TEST(SdkHostile, AnObjectReadEndsAtItsBound) {
  ScriptedServer server([](ScriptedConnection& connection) {
    connection.read_request();
    std::string zeros = "0";
    for (int i = 0; i < 40; ++i) zeros += ",0";
    connection.answer(R"({"id":"c1","labels":[)" + zeros + "]}");
  });
  ApiConfig config = quick(server);
  config.max_answer_memory = 200;
  Api api{config};
  try {
    Campaign("c1", api).api_get({"labels"});
    ADD_FAILURE() << "no error";
  } catch (const TessalyRequestError& e) {
    EXPECT_EQ(e.api_error_message(),
              "the platform's answer is too large (more than 200 bytes of memory)");
  }
}

TEST(SdkHostile, UploadSendsExactlyTheSizeItDeclared) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(::testing::TempDir()) / "orvo-hostile-clip.mp4";
  const std::uintmax_t size = 16u << 20;  // more than the sockets can hold before the change
  struct Case {
    const char* name;
    std::function<void()> change;
    bool completes;
  };
  const Case cases[] = {
      {"shrinks", [&] { fs::resize_file(file, 1000); }, false},
      {"grows", [&] { std::ofstream(file, std::ios::app) << std::string(54000, 'g'); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::trunc).close();
    fs::resize_file(file, size);
    bool body_whole = false, more_after = true;
    {
      ScriptedServer server([&](ScriptedConnection& connection) {
        std::string head = connection.read_head();
        c.change();
        std::size_t at = head.find("Content-Length: ");
        std::string body = connection.read_body(std::stoul(head.substr(at + 16)));
        body_whole = body.size() > size && body.ends_with("--\r\n");
        if (!body_whole) return connection.drain();
        connection.answer(R"({"id":"v1"})");
        more_after = connection.more_arrives(300ms);
      });
      Api api{quick(server)};
      AdVideo video("act_1", api);
      video[AdVideo::Field::filepath] = file.string();
      if (c.completes) {
        EXPECT_NO_THROW(video.remote_create());
      } else {
        try {
          video.remote_create();
          ADD_FAILURE() << "no error";
        } catch (const TransportError& e) {
          ADD_FAILURE() << "blamed on the platform: " << e.what();
        } catch (const std::runtime_error& e) {
          EXPECT_EQ(std::string(e.what()).rfind("cannot upload '" + file.string() + "': ", 0),
                    0u)
              << e.what();
        }
      }
    }  // the server's script has ended
    EXPECT_EQ(body_whole, c.completes);
    if (c.completes) {
      EXPECT_FALSE(more_after) << "bytes past the declared length";
    }
  }
  fs::remove(file);
}

// The read's time counts from its first request: pages that each come well within the bound
// still end a read that has gone on longer than it. A platform that links ten pages lets a
// deadline measured from the latest page pass for a read that completes.
TEST(SdkHostile, ReadTimeCountsFromTheReadsStart) {
  std::atomic<int> requests = 0;
  std::string base;  // set before any request can arrive
  ScriptedServer server([&](ScriptedConnection& connection) {
    while (!connection.read_request().empty()) {
      std::this_thread::sleep_for(400ms);
      int page = ++requests;
      std::string paging =
          page < 10 ? R"(,"paging":{"next":")" + base + "/act_1/campaigns?after=" +
                          std::to_string(page) + R"("})"
                    : "";
      connection.answer(R"({"data":[{}])" + paging + "}");
    }
  });
  base = server.base_url();
  ApiConfig config = quick(server);
  config.max_read_seconds = 1;
  Api api{config};
  try {
    Vaultra("act_1", api).get_campaigns({"name"}, {{"limit", 0}}).all();
    ADD_FAILURE() << "no error after " << requests << " requests";
  } catch (const TessalyRequestError& e) {
    EXPECT_EQ(e.api_error_message(),
              "reading the platform's pages took too long (more than 1 s); use --limit to read "
              "fewer records");
  }
  EXPECT_GE(requests, 3);
  EXPECT_LE(requests, 4);
}

}  // namespace
}  // namespace orvo::sdk
