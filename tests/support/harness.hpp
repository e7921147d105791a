#pragma once
// Runs orvo in-process against a fresh fake platform.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/context.hpp"
#include "core/io.hpp"
#include "fake_platform/fake_platform.hpp"

namespace orvo::testing {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class Harness {
 public:
  // Starts a fake platform that accepts `access_token`; env gets ACCESS_TOKEN and ORVO_API_URL
  // for it.
  explicit Harness(const std::string& access_token = "test-token");
  fake::FakePlatform& platform() { return platform_; }

  // The environment of every run; tests may add AD_ACCOUNT_ID, BUSINESS_ID, TZ or remove keys.
  Environment env;

  // Runs `orvo <args...>` with `input` as stdin; streams are not terminals.
  Result run(const std::vector<std::string>& args, const std::string& input = "");

  // Requests logged by the fake so far, then clears the log.
  std::vector<fake::LoggedRequest> take_requests();

 private:
  fake::FakePlatform platform_;
};

// A context over string streams, for the pieces below the host; no session.
struct Streams {
  explicit Streams(const std::string& input = "") : in(input) {}
  std::ostringstream out, err;
  std::istringstream in;
  Io io{out, err, in};
  Context ctx{io, std::nullopt, std::nullopt, std::nullopt};
};

// The status a body ends the invocation with (0 when it returns).
int status_of(const std::function<void()>& body);

// Writes `content` to a new file in a fresh temporary directory and returns its path. The
// directories go away when the test process ends.
std::string temp_file(const std::string& name, const std::string& content);

// Runs the built orvo binary; `input` is its stdin (none when empty). With `stdout_path`, its
// stdout goes there (e.g. /dev/full) instead of into the result. The descriptors in `closed`
// (0, 1, 2) are closed when it starts; what it would have written there is not in the result.
Result run_binary(const std::vector<std::string>& args, const Environment& env,
                  const std::string& input = "", const std::string& stdout_path = "",
                  const std::vector<int>& closed = {});

}  // namespace orvo::testing
