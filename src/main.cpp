#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "host/host.hpp"

extern char** environ;

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  orvo::Environment env;
  for (char** e = environ; e && *e; ++e) {
    std::string kv(*e);
    auto eq = kv.find('=');
    if (eq != std::string::npos) env.emplace(kv.substr(0, eq), kv.substr(eq + 1));
  }
  orvo::Io io{std::cout, std::cerr, std::cin, isatty(1) == 1, isatty(2) == 1};
  int status = orvo::run(args, env, io);
  std::cout.flush();
  std::cerr.flush();
  return status;
}
