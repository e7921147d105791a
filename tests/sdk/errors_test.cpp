// Error answers of every shape, transport failures and the base-URL policy.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "fake_platform/fake_platform.hpp"
#include "sdk/libcurl.hpp"
#include "sdk/scripted_server.hpp"
#include "sdk/sdk.hpp"

namespace orvo::sdk {
namespace {

// `code` and `message` are the values expected from the error's accessors. `body_is_empty_object`
// says whether body() should be an empty object, which it is when the raw body is not a JSON
// object.
struct ErrorCase {
  const char* name;
  int status;
  std::string body;
  std::string code;
  std::string message;
  std::string user_message;
  bool body_is_empty_object;
};

TEST(SdkErrors, EveryBodyShapeGivesCodeMessageAndUserMessage) {
  fake::FakePlatform platform;
  Api api{ApiConfig{platform.base_url(), platform.access_token()}};
  platform.put_object("c1", {{"name", "x"}});
  // This is a single line of 300 characters, so the fallback message keeps only its first 200.
  const std::string long_line(300, 'z');
  // With no usable code or message in "error", the code falls back to the HTTP status and the
  // message to "HTTP <status>", adding ": " and the body's first line when there is one. In "user
  // message not text" the text code "17" is still taken, while the number given as error_user_msg
  // leaves the user message empty. In "redirect with an error body" the JSON members win over the
  // 302 status.
  const ErrorCase cases[] = {
      {"full error", 400,
       R"({"error":{"message":"Invalid parameter","type":"OAuthException","code":100,)"
       R"("error_subcode":1487,"error_user_title":"T","error_user_msg":"Budget too low"}})",
       "100", "Invalid parameter", "Budget too low", false},
      {"error without members", 403, R"({"error":{}})", "403", R"(HTTP 403: {"error":{}})", "",
       false},
      {"error not an object", 400, R"({"error":"boom"})", "400", R"(HTTP 400: {"error":"boom"})",
       "", false},
      {"user message not text", 400, R"({"error":{"code":"17","error_user_msg":5}})", "17",
       R"(HTTP 400: {"error":{"code":"17","error_user_msg":5}})", "", false},
      {"html gateway page", 502, "<html><body>Bad Gateway</body></html>\nsecond line", "502",
       "HTTP 502: <html><body>Bad Gateway</body></html>", "", true},
      {"empty body", 503, "", "503", "HTTP 503", "", true},
      {"JSON list", 500, "[1,2]", "500", "HTTP 500: [1,2]", "", true},
      {"long first line", 500, long_line, "500", "HTTP 500: " + long_line.substr(0, 200), "",
       true},
      {"redirect with an error body", 302, R"({"error":{"message":"Moved away","code":17}})",
       "17", "Moved away", "", false},
      {"runaway nesting", 500, std::string(100000, '[') + std::string(100000, ']'), "500",
       "HTTP 500: " + std::string(200, '['), "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case answers only the next GET of /c1. The content type is text/html even for JSON
    // bodies, so the full-error case shows that parsing does not depend on it.
    platform.fail_next_raw("GET", "/c1", c.status, c.body, "text/html");
    try {
      Campaign("c1", api).api_get({"name"});
      ADD_FAILURE() << "no error";
    } catch (const TessalyRequestError& e) {
      EXPECT_EQ(e.http_status(), c.status);
      EXPECT_EQ(e.api_error_code(), c.code);
      EXPECT_EQ(e.api_error_message(), c.message);
      EXPECT_EQ(e.user_message(), c.user_message);
      // body() is an object in every case, while raw_body() keeps the bytes exactly as received.
      EXPECT_TRUE(e.body().is_object());
      EXPECT_EQ(e.body().empty(), c.body_is_empty_object);
      EXPECT_EQ(e.raw_body(), c.body);
    }
  }
}

TEST(SdkErrors, SuccessfulStatusWithAnUnusableBodyIsARequestError) {
  fake::FakePlatform platform;
  Api api{ApiConfig{platform.base_url(), platform.access_token()}};
  platform.put_object("act_1", Json::object());
  // Every body arrives with status 200 and a JSON content type, yet none is a usable record or
  // page.
  const std::pair<std::string, std::string> cases[] = {
      {"/act_1", "<html>oops</html>"},
      {"/act_1", "[1,2,3]"},
      {"/act_1", ""},
      {"/act_1/campaigns", R"({"data":"not a list"})"},
      // Nesting that would exhaust the stack when the record is copied or printed.
      {"/act_1", R"({"a":)" + std::string(100000, '[') + std::string(100000, ']') + "}"},
  };
  for (const auto& [path, body] : cases) {
    SCOPED_TRACE(path + " " + body);
    platform.fail_next_raw("GET", path, 200, body, "application/json");
    try {
      // Object paths are read with api_get. The edge path reads the campaigns edge, where "data"
      // is not an array.
      if (path == "/act_1")
        Vaultra("act_1", api).api_get({"name"});
      else
        Vaultra("act_1", api).get_campaigns({"name"}).all();
      ADD_FAILURE() << "taken for a success";
    } catch (const TessalyRequestError& e) {
      // A 200 answer that cannot be used reports the code "200" and says the answer was "not
      // understood".
      EXPECT_EQ(e.api_error_code(), "200");
      EXPECT_NE(e.api_error_message().find("not understood"), std::string::npos);
    }
  }
}

TEST(SdkErrors, OversizedAnswerIsARequestError) {
  fake::FakePlatform platform;
  ApiConfig config{platform.base_url(), platform.access_token()};
  // With a bound of 4096 bytes, a 4000-character name still fits together with the JSON around it,
  // and a 5000-character one does not.
  config.max_answer_bytes = 4096;
  Api api{config};
  platform.put_object("c1", {{"name", std::string(4000, 'x')}});
  EXPECT_NO_THROW(Campaign("c1", api).api_get({"name"}));
  platform.put_object("c1", {{"name", std::string(5000, 'x')}});
  try {
    Campaign("c1", api).api_get({"name"});
    FAIL() << "a too large answer was taken";
  } catch (const TessalyRequestError& e) {
    EXPECT_EQ(e.api_error_code(), "200");
    EXPECT_EQ(e.api_error_message(), "the platform's answer is too large (more than 4096 bytes)");
  }
}

// A redirect is an error with its status and nothing more goes out: followed, a write answered
// 307 would be sent twice. It points to a path of the same server that answers 200, so that
// following it would show as a success.
TEST(SdkErrors, RedirectIsARequestErrorAndNotFollowed) {
  // The list covers every redirect status for reads and 302, 307 and 308 for writes.
  const std::pair<const char*, int> cases[] = {
      {"GET", 301}, {"GET", 302}, {"GET", 303}, {"GET", 307},
      {"GET", 308}, {"POST", 302}, {"POST", 307}, {"DELETE", 308},
  };
  for (const auto& [method, status] : cases) {
    SCOPED_TRACE(std::string(method) + " " + std::to_string(status));
    std::mutex mutex;
    // The list is guarded by the mutex because the script runs on the server's own thread.
    std::vector<std::string> targets;  // the request line of every request received
    testing::ScriptedServer server([&, status = status](testing::ScriptedConnection& connection) {
      // read_request returns empty once the client closes the connection, which ends the loop.
      for (std::string request; !(request = connection.read_request()).empty();) {
        std::string line = request.substr(0, request.find("\r\n"));
        {
          std::lock_guard lock(mutex);
          targets.push_back(line);
        }
        // The redirect target answers 200 with a plausible success. Had the redirect been
        // followed, the call would have returned without an error.
        if (line.find(" /v1/c2") != std::string::npos) {
          connection.answer(R"({"id":"c2","name":"elsewhere","success":true})");
        } else {
          connection.send("HTTP/1.1 " + std::to_string(status) +
                          " Moved\r\nLocation: /v1/c2\r\nContent-Length: 0\r\n\r\n");
        }
      }
    });
    Api api{ApiConfig{server.base_url(), "tok"}};
    try {
      api.call(method, {"c1"});
      ADD_FAILURE() << "the redirect was taken for an answer";
    } catch (const TessalyRequestError& e) {
      EXPECT_EQ(e.http_status(), status);
      EXPECT_EQ(e.api_error_code(), std::to_string(status));
    }
    std::lock_guard lock(mutex);
    // Exactly one request line was received, so the Location header was never followed.
    ASSERT_EQ(targets.size(), 1u);
    // The check is rfind(..., 0) == 0, so the single request must begin with the method and the
    // original path.
    EXPECT_EQ(targets[0].rfind(std::string(method) + " /v1/c1", 0), 0u) << targets[0];
  }
}

TEST(SdkErrors, WrongTokenIsRefusedWithCode190) {
  fake::FakePlatform platform;
  platform.put_object("c1", Json::object());
  // Any token other than the fake's own is answered with HTTP 401 and code 190.
  Api api{ApiConfig{platform.base_url(), "wrong"}};
  try {
    Campaign("c1", api).api_get({"name"});
    FAIL();
  } catch (const TessalyRequestError& e) {
    EXPECT_EQ(e.api_error_code(), "190");
    EXPECT_EQ(e.http_status(), 401);
  }
}

TEST(SdkTransport, RefusedConnectionIsATransportError) {
  int port;
  {
    // The server is destroyed when this block ends, so the port it held is one that was just in
    // use and no longer has this listener.
    testing::ScriptedServer closed_again;
    port = closed_again.port();
  }
  Api api{ApiConfig{"http://127.0.0.1:" + std::to_string(port) + "/v1", "tok"}};
  // A change that never left is not one of unknown outcome.
  for (const char* method : {"GET", "POST"}) {
    SCOPED_TRACE(method);
    try {
      api.call(method, {"c1"});
      FAIL();
    } catch (const TransportError& e) {
      // The type must be exactly TransportError, not any class derived from it.
      EXPECT_EQ(typeid(e), typeid(TransportError));
      EXPECT_EQ(std::string(e.what()).rfind("cannot reach the platform at 127.0.0.1:", 0), 0u);
      EXPECT_EQ(e.host(), "127.0.0.1:" + std::to_string(port));
      EXPECT_FALSE(e.reason().empty());
      // The token never appears in the message.
      EXPECT_EQ(std::string(e.what()).find("tok"), std::string::npos);
    }
  }
}

TEST(SdkApi, BaseUrlMustBeHttpsOrLoopbackHttp) {
  // Each accepted URL is paired with the host it reports. A trailing slash is accepted, any
  // 127.x.x.x address is loopback, "localhost" is lowercased, and IPv6 loopback keeps its
  // brackets.
  const std::pair<std::string, std::string> accepted[] = {
      {"https://api.orvo.com/v1", "api.orvo.com"},
      {"https://api.orvo.com/v1/", "api.orvo.com"},
      {"http://127.0.0.1:8080/v1", "127.0.0.1:8080"},
      {"http://127.45.6.7/v1", "127.45.6.7"},
      {"http://localhost:9/v1", "localhost:9"},
      {"http://LOCALHOST:9/v1", "localhost:9"},
      {"http://[::1]:9/v1", "[::1]:9"},
  };
  for (const auto& [url, host] : accepted) {
    SCOPED_TRACE(url);
    Api api{ApiConfig{url, "tok"}};
    EXPECT_EQ(api.host(), host);
  }
  // Refused: hosts that only begin with a loopback name, addresses outside 127/8, other schemes, a
  // URL with no scheme, the empty string, and any query.
  const std::string refused[] = {
      "http://api.orvo.com/v1",      "http://127.0.0.1.evil.example/v1",
      "http://localhost.evil.example/v1", "http://10.0.0.1/v1",
      "http://128.0.0.1/v1",         "ftp://127.0.0.1/v1",
      "file:///tmp/v1",              "api.orvo.com/v1",
      "",                            "https://api.orvo.com/v1?x=1",
  };
  for (const auto& url : refused) {
    SCOPED_TRACE(url);
    // The refusal is thrown by the constructor itself.
    EXPECT_THROW(Api(ApiConfig{url, "tok"}), std::invalid_argument);
  }
}

TEST(SdkApi, LoopbackRequestsBypassTheEnvironmentsProxy) {
  fake::FakePlatform platform;
  platform.put_object("c1", {{"name", "direct"}});
  int dead_port;
  {
    testing::ScriptedServer closed_again;
    dead_port = closed_again.port();
  }
  // This proxy points at a port with no listener. A request sent through it would fail, so the
  // read succeeding shows the proxy was skipped.
  const std::string proxy = "http://127.0.0.1:" + std::to_string(dead_port);
  const char* names[] = {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"};
  // The variables are set for the whole process and are removed again once the read has run.
  for (const char* name : names) setenv(name, proxy.c_str(), 1);
  Api api{ApiConfig{platform.base_url(), platform.access_token()}};
  std::string name;
  // EXPECT_NO_THROW keeps the test going to the unsetenv loop even if the read throws, so the
  // proxy settings never leak into later tests.
  EXPECT_NO_THROW(name = Campaign("c1", api).api_get({"name"}).value("name", ""));
  for (const char* n : names) unsetenv(n);
  EXPECT_EQ(name, "direct");
}

TEST(SdkApi, RefusedAddressIsShownWithoutTheToken) {
  // The secret is masked both in a query and in the user part of the URL. The second URL is
  // refused for using plain http with a host that is not loopback, and its message is still
  // masked.
  const std::pair<std::string, std::string> cases[] = {
      {"https://api.orvo.com/v1?access_token=s3cret-t0ken",
       "refused platform address 'https://api.orvo.com/v1?access_token=***': "
       "it must not hold a query or a fragment"},
      {"http://s3cret-t0ken@api.orvo.com/v1",
       "refused platform address 'http://***@api.orvo.com/v1': "
       "use https:// (plain http:// only for a loopback host)"},
  };
  for (const auto& [url, message] : cases) {
    try {
      Api api{ApiConfig{url, "s3cret-t0ken"}};
      ADD_FAILURE() << url;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(SdkApi, TokenWithALineBreakIsRefusedWithoutShowingIt) {
  try {
    // A CR LF in the token would put extra header lines into the request. It is refused when the
    // Api is built, and the message leaves out the token.
    Api api{ApiConfig{"https://api.orvo.com/v1", "abc\r\nX-Injected: 1"}};
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()).find("abc"), std::string::npos);
  }
}

TEST(SdkTransport, MissingHttpLibraryIsAReadableError) {
  try {
    // The library name does not exist. The error starts by naming the library, and a reason
    // follows the colon.
    detail::load_libcurl("libcurl-absent.so.4");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("cannot load the HTTP library libcurl-absent.so.4: ", 0),
              0u)
        << e.what();
  }
}

}  // namespace
}  // namespace orvo::sdk
