// orvo-fake-platform: serves the fake platform until interrupted, for trying orvo by hand.
//   orvo-fake-platform [--seed FILE.json] [--port N] [--token TOKEN] [--max-page N]
// The seed file: {"objects": {"<id>": {...}}, "edges": {"<parent>/<edge>": ["<id>", ...]}}
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "fake_platform/fake_platform.hpp"

namespace {

// Prints the problem and the usage text to stderr and returns 2, so each parse error can end main
// with `return usage(...)` and exit status 2; --help reuses the text but exits 0.
int usage(const std::string& problem) {
  std::cerr << "orvo-fake-platform: " << problem << "\n"
            << "Usage: orvo-fake-platform [--seed FILE.json] [--port N] [--token TOKEN]"
               " [--max-page N]\n"
            << "  --max-page N  serve at most N records a page, whatever the limit (0: no cap)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string seed_file, token = "test-token";
  int port = 0;
  std::size_t max_page = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage("serves a fake of the platform's web API on 127.0.0.1");
      return 0;
    }
    // Every option here takes a value, so an option in the last position, such as a trailing
    // "--port", is a usage error rather than a read past argv.
    if (i + 1 >= argc) return usage("missing value for " + arg);
    std::string value = argv[++i];
    if (arg == "--seed") {
      seed_file = value;
    } else if (arg == "--token") {
      token = value;
    } else if (arg == "--port") {
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      // The end pointer must reach the terminator, so "80x" or "" is refused; the range check
      // keeps the value a TCP port, and 0 asks for any free one.
      if (value.empty() || *end || n < 0 || n > 65535) return usage("bad port: " + value);
      port = static_cast<int>(n);
    } else if (arg == "--max-page") {
      char* end = nullptr;
      // strtoull reports overflow only through errno, so it is reset first; a leading '-' is
      // refused by hand because strtoull accepts "-1" and returns a huge value.
      errno = 0;
      unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || value[0] == '-' || *end || errno == ERANGE)
        return usage("bad page size: " + value);
      max_page = static_cast<std::size_t>(n);
    } else {
      return usage("unknown option " + arg);
    }
  }

  // Block the stop signals before the server's threads start, then wait for one.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Threads inherit the signal mask of the thread that starts them, so blocking here, before the
  // FakePlatform constructor runs, leaves SIGINT and SIGTERM pending for sigwait instead of ending
  // the process in another thread.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  try {
    orvo::fake::FakePlatform platform(token, port);
    platform.set_max_page(max_page);
    if (!seed_file.empty()) {
      std::ifstream in(seed_file);
      if (!in) throw std::runtime_error("cannot read " + seed_file);
      platform.seed(orvo::fake::Json::parse(in));
    }
    // std::endl flushes, so a script reading stdout gets the URL while the server is already
    // listening.
    std::cout << platform.base_url() << std::endl;
    int signal = 0;
    // Returns on the first stop signal; leaving the try block then destroys the platform before
    // main returns 0.
    sigwait(&stop, &signal);
  } catch (const std::exception& e) {
    std::cerr << "orvo-fake-platform: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
