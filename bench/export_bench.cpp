// The exporter on the movies it is asked to bring to the web: a 200-frame
// SWFMoving and a chart of 1,000 rows, each read, played and written as an
// animated SVG and as an HTML page. `swfgen render --frames all` of the
// same movies takes seconds a frame in a browser; these take milliseconds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "playback/export.h"
#include "playback/read_movie.h"
#include "playback/timeline.h"
#include "script_host.h"

namespace swfgen {
namespace {

namespace pb = playback;

// The movie a script call writes, as bytes; empty when it failed.
std::vector<uint8_t> MovieOf(const std::string& call, const std::string& name) {
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string path = bench::TmpfsDir() + "/" + name;
  std::string error;
  auto scriptHost = host::ScriptHost::Create(bench::ModulePath(), error);
  if (!scriptHost) return {};
  const std::string source = "var path = '" + path + "';\n" + call;
  if (!scriptHost->Evaluate(source, name).ok) return {};
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::vector<uint8_t>& Moving200() {
  static const std::vector<uint8_t> movie = MovieOf(
      "SWFMoving(path, 'Moving text \\u52d5\\u304f', 'IPAGothic', 36, '#B3261E', "
      "'#FFFFFF', [200, 6, 300, 100, 90, 0, 0, true, true]);",
      "moving-200.swf");
  return movie;
}

const std::vector<uint8_t>& Chart1000() {
  static const std::vector<uint8_t> movie = MovieOf(
      "var table = [['label', 'v0', 'v1', 'v2', 'v3', 'v4']];\n"
      "for (var r = 0; r < 1000; r++) {\n"
      "  var row = ['Row ' + r];\n"
      "  for (var v = 0; v < 5; v++) row.push(String((r * 7 + v * 13) % 100));\n"
      "  table.push(row);\n"
      "}\n"
      "SWFGraph(table, 640, 480, path, 'Sales', 0);",
      "chart-1000.swf");
  return movie;
}

// Read, play and write: what `swfgen export` does but for the files.
void Export(benchmark::State& state, const std::vector<uint8_t>& movie,
            bool html) {
  if (movie.empty()) {
    state.SkipWithError("the module could not write the movie");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    const pb::Movie read = pb::ReadMovie(movie);
    const pb::Playback playback = pb::Play(read);
    pb::ExportOptions options;
    options.animate = true;
    const std::string out = html ? pb::WriteHtml(read, playback, options)
                                 : pb::WriteSvg(read, playback, options);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["movie_bytes"] = static_cast<double>(movie.size());
  state.counters["output_bytes"] = static_cast<double>(bytes);
}

void BM_ExportMoving200Svg(benchmark::State& state) {
  Export(state, Moving200(), false);
}
void BM_ExportMoving200Html(benchmark::State& state) {
  Export(state, Moving200(), true);
}
void BM_ExportChart1000Svg(benchmark::State& state) {
  Export(state, Chart1000(), false);
}
void BM_ExportChart1000Html(benchmark::State& state) {
  Export(state, Chart1000(), true);
}
BENCHMARK(BM_ExportMoving200Svg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportMoving200Html)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportChart1000Svg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportChart1000Html)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swfgen
