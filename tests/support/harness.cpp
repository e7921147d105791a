/*
 * Runs orvo in-process through Harness, with string streams and an environment that points at the
 * fake platform, or runs the built binary through a shell in run_binary. temp_file hands out new
 * files, each in its own numbered subdirectory of one process-wide scratch directory. run_binary
 * takes one of those subdirectories for its stdin, stdout and stderr files and removes it
 * afterwards. status_of turns an Exit thrown by a body into its status.
 */
#include "support/harness.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/host.hpp"

namespace orvo::testing {

Harness::Harness(const std::string& access_token) : platform_(access_token) {
  env["ACCESS_TOKEN"] = platform_.access_token();
  env["ORVO_API_URL"] = platform_.base_url();
}

Result Harness::run(const std::vector<std::string>& args, const std::string& input) {
  std::ostringstream out, err;
  std::istringstream in(input);
  Io io{out, err, in, false, false};
  Result result;
  result.status = orvo::run(args, env, io);
  result.out = out.str();
  result.err = err.str();
  return result;
}

std::vector<fake::LoggedRequest> Harness::take_requests() {
  auto log = platform_.requests();
  // Clearing makes each call return only the requests made since the previous one.
  platform_.clear_log();
  return log;
}

namespace {

// One scratch directory per test process, removed when the process ends normally. A forked
// child that exits leaves it to its parent.
class ScratchDir {
 public:
  ScratchDir() : owner_(getpid()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvo-test-XXXXXX").string();
    // mkdtemp replaces the X's in place in the string's buffer, so pattern then names the created
    // directory.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (getpid() == owner_) std::filesystem::remove_all(path_, ignored);
  }
  // A fresh, empty directory inside it.
  std::filesystem::path fresh() {
    // Numbered subdirectories let two files with the same name coexist; the first call gives 1,
    // the next 2.
    std::filesystem::path dir = path_ / std::to_string(++count_);
    std::filesystem::create_directory(dir);
    return dir;
  }

 private:
  pid_t owner_;
  std::filesystem::path path_;
  unsigned count_ = 0;
};

}  // namespace

std::string temp_file(const std::string& name, const std::string& content) {
  // Created on first use and destroyed at normal process exit.
  static ScratchDir scratch;
  std::filesystem::path path = scratch.fresh() / name;
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

Result run_binary(const std::vector<std::string>& args, const Environment& env,
                  const std::string& input, const std::string& stdout_path,
                  const std::vector<int>& closed) {
  namespace fs = std::filesystem;
  // dir is the stdin file's path; its parent is a fresh directory that also receives out and err.
  std::string dir = temp_file("stdin", input);
  fs::path base = fs::path(dir).parent_path();
  // env -i starts the binary with an empty environment, so only the entries of env reach it.
  std::string cmd = "env -i";
  auto quote = [](const std::string& s) {
    std::string q = "'";
    // Each quote becomes '\'' so the shell reads it literally; it's becomes 'it'\''s'.
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  for (auto& [k, v] : env) cmd += " " + quote(k + "=" + v);
  cmd += " " + quote(ORVO_BINARY);
  for (auto& a : args) cmd += " " + quote(a);
  cmd += " <" + quote(dir) + " >" +
         quote(stdout_path.empty() ? (base / "out").string() : stdout_path) + " 2>" +
         quote((base / "err").string());
  // The shell applies redirections left to right, so closing 1 here undoes the earlier redirect to
  // out.
  for (int fd : closed) cmd += " " + std::to_string(fd) + ">&-";
  int rc = std::system(cmd.c_str());
  Result r;
  // A signal death is reported as 128 plus the signal, as shells do: SIGKILL (9) gives 137.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
  auto slurp = [](const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  };
  // When stdout went to stdout_path or was closed, out was never written and reads as empty.
  r.out = slurp(base / "out");
  r.err = slurp(base / "err");
  fs::remove_all(base);
  return r;
}

int status_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const Exit& exit) {
    // Only Exit is caught; any other exception leaves status_of.
    return exit.status;
  }
  return 0;
}

}  // namespace orvo::testing
