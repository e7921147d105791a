// Rendering cost per format for large result sets; should grow linearly with the rows.
#include <benchmark/benchmark.h>

#include <sstream>

#include "host/redact.hpp"
#include "output/output.hpp"

namespace {

orvo::output::Rows make_rows(std::size_t n) {
  orvo::output::Rows rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    rows.push_back({{"name", "Campaign " + std::to_string(i)},
                    {"id", std::to_string(1200000000 + i)},
                    {"effective_status", i % 2 ? "ACTIVE" : "PAUSED"},
                    {"objective", "OUTCOME_SALES"},
                    {"daily_budget", static_cast<std::int64_t>(i * 10)},
                    {"lifetime_budget", nullptr},
                    {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"},
                    {"start_time", "2026-01-01T00:00:00+0000"}});
  }
  return rows;
}

// Counts what it is given, like a pipe whose reader keeps up.
struct CountingBuf : std::streambuf {
  std::size_t bytes = 0;
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += static_cast<std::size_t>(n);
    return n;
  }
  int overflow(int c) override {
    ++bytes;
    return c;
  }
};

void BM_Render(benchmark::State& state, const char* format) {
  auto rows = make_rows(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    CountingBuf sink;
    std::ostream out(&sink);
    std::ostringstream err;
    std::istringstream in;
    orvo::Io io{out, err, in, false, false};
    orvo::output::render(io, rows, format);
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetComplexityN(state.range(0));
}

// The same through the token filter the host puts before stdout. A token whose start is frequent
// in the output (e.g. "Campaign 9x…") costs most: about half again, still linear.
void BM_RenderRedacted(benchmark::State& state, const char* format) {
  auto rows = make_rows(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    CountingBuf sink;
    std::ostream target(&sink);
    orvo::RedactedStream out(target, "EAAB7q2ZC");
    std::ostringstream err;
    std::istringstream in;
    orvo::Io io{out.stream(), err, in, false, false};
    orvo::output::render(io, rows, format);
    out.finish();
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK_CAPTURE(BM_RenderRedacted, table, "table")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_Render, table, "table")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_Render, plain, "plain")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_Render, json, "json")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
