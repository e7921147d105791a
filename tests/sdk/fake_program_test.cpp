// The orvo-fake-platform program: seeds from a file, prints its address, serves until stopped.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sdk/sdk.hpp"

// environ is declared here so that the child process starts with this process's environment.
extern char** environ;

namespace orvo::sdk {
namespace {

namespace fs = std::filesystem;

TEST(FakePlatformProgram, ServesTheSeedUntilInterrupted) {
  // The program is looked for next to the test binary, found through /proc/self/exe, and the test
  // is skipped when it is not there.
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "orvo-fake-platform";
  if (!fs::exists(program)) GTEST_SKIP() << "orvo-fake-platform is not built";
  // The pid in the file name keeps concurrent runs from sharing a seed file.
  fs::path seed = fs::temp_directory_path() / ("orvo-seed-" + std::to_string(getpid()) + ".json");
  // The edge lists "6" before "5", which is why the campaigns are expected back as six, then five.
  std::ofstream(seed) << R"({"objects": {"act_1": {"name": "Seeded"}, "5": {"name": "five"},
                                         "6": {"name": "six"}},
                             "edges": {"act_1/campaigns": ["6", "5"]}})";

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The child gets the pipe's write end as its stdout and closes the read end it inherited.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string path = program.string(), seed_path = seed.string();
  char* argv[] = {path.data(),
                  const_cast<char*>("--seed"),
                  seed_path.data(),
                  const_cast<char*>("--token"),
                  const_cast<char*>("tk"),
                  const_cast<char*>("--max-page"),
                  const_cast<char*>("1"),
                  nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its copy of the write end, so the read loop sees end of file if the child
  // exits without printing.
  close(out[1]);

  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  EXPECT_EQ(line.rfind("http://127.0.0.1:", 0), 0u) << line;
  // The guard skips the reads when no address came back, since an empty URL would not give a
  // usable Api.
  if (!line.empty()) {
    Api api{ApiConfig{line, "tk"}};
    EXPECT_EQ(Vaultra("act_1", api).api_get({"name"})["name"], "Seeded");
    std::vector<std::string> names;
    // The iteration follows the next links, so with pages of one it takes two requests to get both
    // names.
    for (const Json& record : Vaultra("act_1", api).get_campaigns({"name"}))
      names.push_back(record["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"six", "five"}));
    // Pages of one, whatever the limit asks.
    Json page = Json::parse(api.call("GET", {"act_1", "campaigns"}, {{"limit", 10}}).body());
    EXPECT_EQ(page["data"].size(), 1u);
    EXPECT_TRUE(page["paging"].contains("next"));
  }
  // SIGINT is what stops the program, and a clean stop must exit with status 0.
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::remove(seed);
}

}  // namespace
}  // namespace orvo::sdk
