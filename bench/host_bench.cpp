// The module as extension scripts use it: calls through swfgen-host's script
// engine and the service table, movies on tmpfs.
//
// - warm SWFText calls, next to the same calls through a host that costs
//   nothing, so that the host's share of a call shows;
// - SWFGraph of 1,000 and 10,000 rows of 5 values, per graph and per row,
//   in this process and in swfgen-host processes;
// - the first call in a fresh process (fontconfig start, face open), as the
//   run time of a host process with one call less that of one without.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "host/host_environment.h"
#include "script_host.h"

namespace swfgen {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

using bench::kJapanese;
using bench::kLatin;
using bench::Median;
using bench::TextCase;

host::ScriptHost* Host() {
  static std::unique_ptr<host::ScriptHost> scriptHost = [] {
    std::string error;
    return host::ScriptHost::Create(bench::ModulePath(), error);
  }();
  return scriptHost.get();
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string TextCall(const TextCase& text, const std::string& path) {
  return "SWFText(" + Quoted(path) + ", " + Quoted(text.utf8) + ", " +
         Quoted(text.face) + ", '32', '#000000', '#FFFFFF')";
}

// A host that costs nothing: the module's own copy of the shared library
// (a second instance, so that its service table is its own), registered
// with slots that hand out prepared values. A call made through it is the
// module's whole work for that call, binding included.
class BareHost {
 public:
  BareHost() {
    const std::string copy = bench::TmpfsDir() + "/bare-module.so";
    std::filesystem::copy_file(
        bench::ModulePath(), copy,
        std::filesystem::copy_options::overwrite_existing);
    module_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) return;
    auto init = reinterpret_cast<int (*)(void*, uint32_t)>(
        dlsym(module_, "QX_InitWrapper"));
    void* table[kHostSlotCount] = {};
    table[host_slot::kHostLibrary] = this;
    table[host_slot::kRegisterNative] = reinterpret_cast<void*>(&Register);
    table[host_slot::kToText] = reinterpret_cast<void*>(&Text);
    table[host_slot::kMakeArray] = reinterpret_cast<void*>(&Array);
    table[host_slot::kWriteItem] = reinterpret_cast<void*>(&Write);
    if (init != nullptr) init(table, sizeof table);
  }
  ~BareHost() {
    if (module_ != nullptr) dlclose(module_);
  }

  // Calls name with these texts as its arguments; true when it succeeded.
  bool Call(const char* name, const std::vector<std::string>& texts) {
    if (functions_.count(name) == 0) return false;
    std::vector<ScriptValue> arguments;
    for (size_t i = 0; i < texts.size(); ++i) arguments.push_back(2 * (i + 1));
    texts_ = &texts;
    ScriptValue result = 0;
    return functions_[name](this, 0, static_cast<int>(arguments.size()),
                            arguments.data(), &result) != 0;
  }

 private:
  static int Register(void* library, const char* name, NativeFunction function,
                      int) {
    static_cast<BareHost*>(library)->functions_[name] = function;
    return 1;
  }
  static const char* Text(ScriptContext context, ScriptValue value,
                          int32_t* length) {
    const std::string& text =
        (*static_cast<BareHost*>(context)->texts_)[value / 2 - 1];
    if (length != nullptr) *length = static_cast<int32_t>(text.size());
    return text.c_str();
  }
  static ScriptObject Array(ScriptContext context, uint32_t,
                            const ScriptValue*) {
    return context;
  }
  static int Write(ScriptContext, ScriptObject, uint32_t, const ScriptValue*) {
    return 1;
  }

  void* module_ = nullptr;
  std::map<std::string, NativeFunction> functions_;
  const std::vector<std::string>* texts_ = nullptr;
};

// Each iteration times a batch of calls through the host (the bench's time,
// per batch) and then the same batch through a host that costs nothing, so
// that both are taken under the same conditions; the counters are medians
// per call, and the host's share is what the script engine and the service
// table add to a call.
void BM_HostTextCall(benchmark::State& state, const TextCase& text) {
  host::ScriptHost* scriptHost = Host();
  if (scriptHost == nullptr) {
    state.SkipWithError("no module");
    return;
  }
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string path = bench::TmpfsDir() + "/host-text.swf";
  // The calls run in a script function defined once, so that compiling the
  // script is not part of any call.
  constexpr int kCalls = 20;
  const std::string define = "function textCalls() { for (var i = 0; i < " +
                             std::to_string(kCalls) + "; i++) " +
                             TextCall(text, path) + "; }";
  const std::string loop = "textCalls();";
  BareHost bare;
  const std::vector<std::string> arguments = {
      path,     bench::ShiftJisOf(text.utf8), text.face, "32", "#000000",
      "#FFFFFF"};
  if (!scriptHost->Evaluate(define, "define").ok ||
      !scriptHost->Evaluate(loop, "warm").ok ||
      !bare.Call("SWFText", arguments)) {
    state.SkipWithError("SWFText failed");
    return;
  }
  std::vector<double> hostCalls, bareCalls;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(scriptHost->Evaluate(loop, "bench"));
    const double hostBatch = Seconds(start);
    state.SetIterationTime(hostBatch);
    const auto bareStart = Clock::now();
    for (int i = 0; i < kCalls; ++i)
      benchmark::DoNotOptimize(bare.Call("SWFText", arguments));
    hostCalls.push_back(hostBatch / kCalls);
    bareCalls.push_back(Seconds(bareStart) / kCalls);
  }
  const double hostCall = Median(hostCalls);
  const double bareCall = Median(bareCalls);
  state.counters["host_call_ms"] = hostCall * 1e3;
  state.counters["bare_call_ms"] = bareCall * 1e3;
  state.counters["host_share"] = hostCall > 0 ? 1 - bareCall / hostCall : 0;
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(BM_HostTextCall, IPAGothic, kJapanese)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostTextCall, DejaVuSans, kLatin)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
      "for (var r = 0; r < " +
      std::to_string(rows) +
      "; r++) {"
      "  var row = ['Row ' + r];"
      "  for (var v = 0; v < 5; v++) row.push(String((r * 7 + v * 13) % 100));"
      "  table.push(row);"
      "}";
  const std::string call =
      "SWFGraph(table, 640, 480, " + Quoted(path) + ", 'Sales', 0);";
  if (!scriptHost->Evaluate(table, "table").ok ||
      !scriptHost->Evaluate(call, "warm").ok) {
    state.SkipWithError("SWFGraph failed");
    return;
  }
  const auto start = Clock::now();
  for (auto _ : state)
    benchmark::DoNotOptimize(scriptHost->Evaluate(call, "bench"));
  const double perGraph = Seconds(start) / state.iterations();
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["us_per_row"] = perGraph / static_cast<double>(rows) * 1e6;
  std::filesystem::remove(path);
}

BENCHMARK(BM_HostGraph)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The table of BM_HostGraph charted calls times in one script.
std::string GraphScript(int64_t rows, int calls, const std::string& path) {
  std::string script =
      "var table = [['label', 'v0', 'v1', 'v2', 'v3', 'v4']];\n"
      "for (var r = 0; r < " +
      std::to_string(rows) +
      "; r++) {\n"
      "  var row = ['Row ' + r];\n"
      "  for (var v = 0; v < 5; v++) row.push(String((r * 7 + v * 13) % 100));\n"
      "  table.push(row);\n"
      "}\n";
  for (int i = 0; i < calls; ++i) {
    script += "SWFGraph(table, 640, 480, " + Quoted(path) + ", 'Sales', 0);\n";
  }
  return script;
}

// Runs swfgen-host on script; its wall time in seconds, or a negative value
// when it could not run or failed.
double HostProcessSeconds(const std::string& script) {
  return bench::ProcessSeconds({SWFGEN_HOST_PROGRAM, script});
}

// Runs swfgen-host on scripts a and b by turns, once each per iteration;
// the medians of their run times in seconds, or nothing when one failed.
std::optional<std::pair<double, double>> AlternatingRuns(
    benchmark::State& state, const std::string& a, const std::string& b) {
  std::vector<double> as, bs;
  for (auto _ : state) {
    const double timeA = HostProcessSeconds(a);
    const double timeB = HostProcessSeconds(b);
    if (timeA < 0 || timeB < 0) {
      state.SkipWithError("swfgen-host failed");
      return std::nullopt;
    }
    as.push_back(timeA);
    bs.push_back(timeB);
  }
  return std::pair(Median(as), Median(bs));
}

// One SWFText in a fresh host process, less a host process that calls
// nothing.
void BM_FirstCall(benchmark::State& state, const TextCase& text) {
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string dir = bench::TmpfsDir();
  const std::string withCall = dir + "/first-call.js";
  const std::string without = dir + "/no-call.js";
  std::ofstream(withCall) << TextCall(text, dir + "/first.swf") << ";\n";
  std::ofstream(without) << "var nothing = 0;\n";
  const auto runs = AlternatingRuns(state, withCall, without);
  if (!runs) return;
  state.counters["process_ms"] = runs->second * 1e3;
  state.counters["first_call_ms"] = (runs->first - runs->second) * 1e3;
}

// BM_HostGraph in swfgen-host processes, whose allocator is left as a host
// leaves it (this bench's own process keeps freed memory, as the stream
// benches need): a run with one chart less a run with six, per chart.
void BM_HostGraphProcess(benchmark::State& state) {
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string dir = bench::TmpfsDir();
  const auto rows = state.range(0);
  constexpr int kMore = 5;
  const std::string one = dir + "/graph-1.js";
  const std::string six = dir + "/graph-6.js";
  std::ofstream(one) << GraphScript(rows, 1, dir + "/process-graph.swf");
  std::ofstream(six) << GraphScript(rows, 1 + kMore,
                                    dir + "/process-graph.swf");
  const auto runs = AlternatingRuns(state, six, one);
  if (!runs) return;
  const double perGraph = (runs->first - runs->second) / kMore;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["graph_ms"] = perGraph * 1e3;
  state.counters["us_per_row"] = perGraph / static_cast<double>(rows) * 1e6;
}

BENCHMARK(BM_HostGraphProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_FirstCall, IPAGothic, kJapanese)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstCall, DejaVuSans, kLatin)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swfgen
