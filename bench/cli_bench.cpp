// The command line as people run it, each run a whole process with its
// movie on tmpfs:
// - `swfgen text Hi`, whose time is mostly the start: the module loaded,
//   the fonts found, the script engine made;
// - `swfgen graph` of a CSV of 10,000 rows whose numbers have decimals and
//   minus signs, made, and with --print-call (the table read and checked,
//   no module call).
// The counter process_ms is the median run. SWFGEN_BENCH_CLI names another
// swfgen to run instead of the build's, so that two builds can be compared
// with the same rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace swfgen {
namespace {

// rows data rows of a label and two values with two decimals, about half of
// them below zero.
std::string DecimalCsv(int64_t rows) {
  std::string csv = "label,value,delta\n";
  char line[64];
  for (int64_t r = 0; r < rows; ++r) {
    std::snprintf(line, sizeof line, "row%lld,%.2f,%.1f\n",
                  static_cast<long long>(r),
                  static_cast<double>((r * 7919) % 100000 - 50000) / 100,
                  static_cast<double>((r * 104729) % 1000 - 500) / 10);
    csv += line;
  }
  return csv;
}

// Runs swfgen with arguments once per iteration.
void RunCli(benchmark::State& state,
            const std::vector<std::string>& arguments) {
  const char* other = std::getenv("SWFGEN_BENCH_CLI");
  std::vector<std::string> words = {
      other != nullptr && *other != '\0' ? other : SWFGEN_CLI_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<double> runs;
  for (auto _ : state) {
    const double seconds = bench::ProcessSeconds(words);
    if (seconds < 0) {
      state.SkipWithError("swfgen failed");
      return;
    }
    runs.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["process_ms"] = bench::Median(runs) * 1e3;
}

void BM_CliText(benchmark::State& state) {
  std::filesystem::create_directories(bench::TmpfsDir());
  RunCli(state, {"text", "Hi", "-o", bench::TmpfsDir() + "/cli-hi.swf"});
}

// The CSV of state.range(0) rows, made once per row count.
std::string CsvOf(benchmark::State& state) {
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string path =
      bench::TmpfsDir() + "/rows-" + std::to_string(state.range(0)) + ".csv";
  if (!std::filesystem::exists(path))
    std::ofstream(path) << DecimalCsv(state.range(0));
  return path;
}

void BM_CliGraph(benchmark::State& state) {
  RunCli(state, {"graph", "-i", CsvOf(state), "-o",
                 bench::TmpfsDir() + "/cli-graph.swf"});
}

void BM_CliGraphPrintCall(benchmark::State& state) {
  RunCli(state, {"graph", "-i", CsvOf(state), "--print-call"});
}

BENCHMARK(BM_CliText)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliGraph)
    ->Arg(10000)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliGraphPrintCall)
    ->Arg(10000)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swfgen
