// The module as extension scripts use it: calls through swfgen-host's script
// engine and the service table, movies on tmpfs.
//
// - warm SWFText calls, next to the same build called directly, so that the
//   host's share of a call shows;
// - SWFGraph of 1,000 and 10,000 rows of 5 values, per graph and per row;
// - the first call in a fresh process (fontconfig start, face open), as the
//   run time of a host process with one call less that of one without.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "builders/text_movie.h"
#include "script_host.h"

extern char** environ;

namespace swfgen {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

using bench::kJapanese;
using bench::kLatin;
using bench::TextCase;

host::ScriptHost* Host() {
  static std::unique_ptr<host::ScriptHost> scriptHost = [] {
    std::string error;
    return host::ScriptHost::Create(host::ModulePath(""), error);
  }();
  return scriptHost.get();
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string TextCall(const TextCase& text, const std::string& path) {
  return "SWFText(" + Quoted(path) + ", " + Quoted(text.utf8) + ", " + Quoted(text.face) +
         ", '32', '#000000', '#FFFFFF')";
}

void BM_HostTextCall(benchmark::State& state, const TextCase& text) {
  host::ScriptHost* scriptHost = Host();
  if (scriptHost == nullptr) {
    state.SkipWithError("no module");
    return;
  }
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string path = bench::TmpfsDir() + "/host-text.swf";
  constexpr int kCalls = 100;
  const std::string loop =
      "for (var i = 0; i < " + std::to_string(kCalls) + "; i++) " + TextCall(text, path) + ";";
  if (!scriptHost->Evaluate(loop, "warm").ok) {
    state.SkipWithError("SWFText failed");
    return;
  }
  const auto start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(scriptHost->Evaluate(loop, "bench"));
  const double hostCall = Seconds(start) / (state.iterations() * kCalls);

  // The same movie built in this process without the host.
  const std::string sjis = bench::ShiftJisOf(text.utf8);
  const auto direct = [&] {
    return BuildTextMovie(path.c_str(), sjis, text.face, 32, 0x000000, 0xFFFFFF);
  };
  direct();
  constexpr int kDirect = 2000;
  const auto directStart = Clock::now();
  for (int i = 0; i < kDirect; ++i) benchmark::DoNotOptimize(direct());
  const double directCall = Seconds(directStart) / kDirect;

  state.counters["host_call_ms"] = hostCall * 1e3;
  state.counters["direct_call_ms"] = directCall * 1e3;
  state.counters["host_share"] = hostCall > 0 ? 1 - directCall / hostCall : 0;
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(BM_HostTextCall, IPAGothic, kJapanese)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostTextCall, DejaVuSans, kLatin)->Unit(benchmark::kMillisecond);

// A table of range(0) records of 5 values each (and the header), made once
// in the script, then charted per iteration.
void BM_HostGraph(benchmark::State& state) {
  host::ScriptHost* scriptHost = Host();
  if (scriptHost == nullptr) {
    state.SkipWithError("no module");
    return;
  }
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string path = bench::TmpfsDir() + "/host-graph.swf";
  const auto rows = state.range(0);
  const std::string table =
      "var table = [['label', 'v0', 'v1', 'v2', 'v3', 'v4']];"
      "for (var r = 0; r < " + std::to_string(rows) + "; r++) {"
      "  var row = ['Row ' + r];"
      "  for (var v = 0; v < 5; v++) row.push(String((r * 7 + v * 13) % 100));"
      "  table.push(row);"
      "}";
  const std::string call = "SWFGraph(table, 640, 480, " + Quoted(path) + ", 'Sales', 0);";
  if (!scriptHost->Evaluate(table, "table").ok || !scriptHost->Evaluate(call, "warm").ok) {
    state.SkipWithError("SWFGraph failed");
    return;
  }
  const auto start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(scriptHost->Evaluate(call, "bench"));
  const double perGraph = Seconds(start) / state.iterations();
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["us_per_row"] = perGraph / static_cast<double>(rows) * 1e6;
  std::filesystem::remove(path);
}

BENCHMARK(BM_HostGraph)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Runs swfgen-host on script; its wall time in seconds, or a negative value
// when it could not run or failed.
double HostProcessSeconds(const std::string& script) {
  const std::string program = SWFGEN_HOST_PROGRAM;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                             const_cast<char*>(script.c_str()), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Seconds(start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// One SWFText in a fresh host process, less a host process that calls
// nothing; the two kinds of run alternate.
void BM_FirstCall(benchmark::State& state, const TextCase& text) {
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string dir = bench::TmpfsDir();
  const std::string withCall = dir + "/first-call.js";
  const std::string without = dir + "/no-call.js";
  std::ofstream(withCall) << TextCall(text, dir + "/first.swf") << ";\n";
  std::ofstream(without) << "var nothing = 0;\n";
  std::vector<double> called, idle;
  for (auto _ : state) {
    const double a = HostProcessSeconds(withCall);
    const double b = HostProcessSeconds(without);
    if (a < 0 || b < 0) {
      state.SkipWithError("swfgen-host failed");
      return;
    }
    called.push_back(a);
    idle.push_back(b);
  }
  state.counters["process_ms"] = Median(idle) * 1e3;
  state.counters["first_call_ms"] = (Median(called) - Median(idle)) * 1e3;
}

BENCHMARK_CAPTURE(BM_FirstCall, IPAGothic, kJapanese)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstCall, DejaVuSans, kLatin)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swfgen
