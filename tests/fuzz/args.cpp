// The whole program with arbitrary arguments (the input split on NUL bytes), an empty stdin,
// and a platform address on loopback where nothing listens: every invocation ends with a
// documented status, and the access token never shows in what it prints.
#include <sstream>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/text.hpp"
#include "host/host.hpp"

namespace {

const std::string kToken = "fz7Tk2Qw9RmXv4LpB8nC3dHs";

// True when the arguments themselves carry a piece of the token, which orvo may then rightly
// echo back (in a usage error, say, possibly upper-cased).
bool arguments_hold_token(const std::string& input) {
  const std::string text = orvo::text::lower(input), token = orvo::text::lower(kToken);
  for (std::size_t i = 0; i + 6 <= token.size(); ++i)
    if (text.find(token.substr(i, 6)) != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input = orvo::fuzz::as_text(data, size);
  std::vector<std::string> args;
  if (!input.empty()) {
    std::size_t start = 0;
    for (std::size_t nul; (nul = input.find('\0', start)) != std::string::npos; start = nul + 1)
      args.push_back(input.substr(start, nul - start));
    args.push_back(input.substr(start));
  }

  // Port 1 on loopback: nothing listens there, and only root could start something that does.
  const orvo::Environment env{{"ACCESS_TOKEN", kToken},
                              {"ORVO_API_URL", "http://127.0.0.1:1/v1"},
                              {"AD_ACCOUNT_ID", "act_1"}};
  std::ostringstream out, err;
  std::istringstream in;
  orvo::Io io{out, err, in};
  int status = orvo::run(args, env, io);
  if (status != 0 && status != 1 && status != 2 && status != 4) {
    std::fprintf(stderr, "status %d\n", status);
    FUZZ_CHECK(false);
  }
  if (!arguments_hold_token(input)) {
    const std::string printed = orvo::text::lower(out.str() + err.str());
    FUZZ_CHECK(printed.find(orvo::text::lower(kToken)) == std::string::npos);
  }
  return 0;
}
