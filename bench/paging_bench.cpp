// Reading 10,000 records at 100 a page over one reused connection, against the same 100 pages
// fetched by the curl command in one invocation (which also reuses its connection). The limit
// asks for every record; the platform serves pages of 100. And the first 10 records of the
// 10,000: one page.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fake_platform/fake_platform.hpp"
#include "sdk/sdk.hpp"

namespace {

constexpr int kRecords = 10000;
constexpr int kPage = 100;
const char* const kFields = "name,status,objective";

// The fake platform serves from a child process, so that its work and allocations do not
// compete with the client being measured (the curl command runs in a process of its own too).
struct Server {
  std::string base_url;
  std::string token = "bench-token";
};

const Server& server() {
  static Server* s = [] {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      orvo::fake::FakePlatform fake("bench-token");
      fake.set_max_page(kPage);
      fake.put_object("act_1", orvo::fake::Json::object());
      for (int i = 0; i < kRecords; ++i)
        fake.add_child("act_1", "campaigns",
                       {{"name", "Campaign " + std::to_string(i)},
                        {"status", i % 2 ? "ACTIVE" : "PAUSED"},
                        {"objective", "OUTCOME_SALES"}});
      std::string url = fake.base_url() + "\n";
      if (write(fds[1], url.data(), url.size()) < 0) _exit(1);
      close(fds[1]);
      // Serve until the parent goes away.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      for (;;) pause();
    }
    close(fds[1]);
    auto* result = new Server;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') result->base_url += c;
    close(fds[0]);
    if (result->base_url.empty()) std::abort();
    return result;
  }();
  return *s;
}

void BM_SdkEdgeRead(benchmark::State& state) {
  const auto& fake = server();
  for (auto _ : state) {
    orvo::sdk::Api api{{fake.base_url, fake.token}};
    auto records = orvo::sdk::Vaultra("act_1", api)
                       .get_campaigns({"name", "status", "objective"}, {{"limit", kRecords}})
                       .all();
    if (records.size() != kRecords) state.SkipWithError("wrong record count");
    benchmark::DoNotOptimize(records);
  }
}

void BM_SdkLimitedRead(benchmark::State& state) {
  const auto& fake = server();
  for (auto _ : state) {
    orvo::sdk::Api api{{fake.base_url, fake.token}};
    auto records = orvo::sdk::Vaultra("act_1", api)
                       .get_campaigns({"name", "status", "objective"}, {{"limit", 10}})
                       .all();
    if (records.size() != 10) state.SkipWithError("wrong record count");
    benchmark::DoNotOptimize(records);
  }
}

void BM_CurlCommand(benchmark::State& state) {
  const auto& fake = server();
  std::string command = "curl -s --noproxy '*' -H 'Authorization: Bearer " + fake.token + "'";
  for (int start = 0; start < kRecords; start += kPage) {
    std::string url = fake.base_url + "/act_1/campaigns?fields=" + kFields +
                      "&limit=" + std::to_string(kRecords);
    if (start > 0) url += "&after=c" + std::to_string(start);
    command += " '" + url + "'";
  }
  command += " >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
}

BENCHMARK(BM_SdkEdgeRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SdkLimitedRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
