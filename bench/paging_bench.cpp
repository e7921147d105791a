// Reading 10,000 records at 100 a page over one reused connection, against the same 100 pages
// fetched by the curl command in one invocation (which also reuses its connection).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "fake_platform/fake_platform.hpp"
#include "sdk/sdk.hpp"

namespace {

constexpr int kRecords = 10000;
constexpr int kPage = 100;
const char* const kFields = "name,status,objective";

orvo::fake::FakePlatform& platform() {
  static orvo::fake::FakePlatform* fake = [] {
    auto* p = new orvo::fake::FakePlatform("bench-token");
    p->put_object("act_1", orvo::fake::Json::object());
    for (int i = 0; i < kRecords; ++i)
      p->add_child("act_1", "campaigns",
                   {{"name", "Campaign " + std::to_string(i)},
                    {"status", i % 2 ? "ACTIVE" : "PAUSED"},
                    {"objective", "OUTCOME_SALES"}});
    return p;
  }();
  return *fake;
}

void BM_SdkEdgeRead(benchmark::State& state) {
  auto& fake = platform();
  for (auto _ : state) {
    orvo::sdk::Api api{{fake.base_url(), fake.access_token()}};
    auto records = orvo::sdk::Vaultra("act_1", &api)
                       .get_campaigns({"name", "status", "objective"}, {{"limit", kPage}})
                       .all();
    if (records.size() != kRecords) state.SkipWithError("wrong record count");
    benchmark::DoNotOptimize(records);
  }
  fake.clear_log();
}

void BM_CurlCommand(benchmark::State& state) {
  auto& fake = platform();
  std::string command = "curl -s --noproxy '*' -H 'Authorization: Bearer " +
                        fake.access_token() + "'";
  for (int start = 0; start < kRecords; start += kPage) {
    std::string url = fake.base_url() + "/act_1/campaigns?fields=" + kFields +
                      "&limit=" + std::to_string(kPage);
    if (start > 0) url += "&after=c" + std::to_string(start);
    command += " '" + url + "'";
  }
  command += " >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
  fake.clear_log();
}

BENCHMARK(BM_SdkEdgeRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
