// The exporter on the movies it is asked to bring to the web: a 200-frame
// SWFMoving and a chart of 1,000 rows, each read, played and written as an
// animated SVG and as an HTML page. `swfgen render --frames all` of the
// same movies takes seconds a frame in a browser; these take milliseconds.
// Then how its work grows: a shape of 80,000 and of 160,000 one-twip edges
// (twice the edges, twice the time), and the largest movie swfgen writes,
// 1,000 characters moving through 65,535 frames, as a still SVG (what
// `swfgen export` makes by default) and animated.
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
#include "swf/define_shape.h"
#include "swf/display_list.h"
#include "swf/movie_file.h"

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

// As `swfgen moving --text-file FILE --length 65535` writes it, FILE a line
// of 1,000 characters.
const std::vector<uint8_t>& MovingLongest() {
  static const std::vector<uint8_t> movie = MovieOf(
      "var s = '';\n"
      "while (s.length < 1000) s += 'Le vif renard brun saute par-dessus le "
      "chien paresseux. ';\n"
      "SWFMoving(path, s.substring(0, 1000), 'DejaVu Sans', 32, '#000000', "
      "'#FFFFFF', [65535, 6, 300, 100, 90, 0, 0, true, true, true, 12, 1252, "
      "1]);",
      "moving-longest.swf");
  return movie;
}

// One DefineShape of edges one twip long, up and across by turns, placed
// on the stage of one frame.
std::vector<uint8_t> EdgesMovie(int64_t edges) {
  auto shape = std::make_unique<SWFDefineShape>();
  shape->SetId(1);
  shape->ShapeBounds = {0, static_cast<int32_t>(edges), 0,
                        static_cast<int32_t>(edges)};
  shape->Shapes.AddFillStyle({SWFRGB{0, 0, 0}});
  SWFShapeRecords& records = shape->Shapes.ShapeRecords;
  records.push_back(
      SWFStyleChangeRecord{.MoveTo = SWFMoveTo{0, 0}, .FillStyle1 = 1});
  for (int64_t i = 0; i < edges; ++i)
    records.push_back(i % 2 ? SWFStraightEdgeRecord{0, 1}
                            : SWFStraightEdgeRecord{1, 0});
  records.push_back(SWFEndShapeRecord{});
  SWFMovieFile file;
  file.Header.Version = 4;
  file.Header.FrameSize = {0, 20000, 0, 20000};
  file.Header.FrameCount = 1;
  file.Tags.push_back(std::move(shape));
  file.Tags.push_back(PlaceCharacter(1, 1, {}));
  file.Tags.push_back(std::make_unique<SWFShowFrame>());
  SWFStream stream;
  WriteMovieFile(stream, file);
  return stream.Bytes();
}

// Read, play and write: what `swfgen export` does but for the files.
void Export(benchmark::State& state, const std::vector<uint8_t>& movie,
            bool html, bool animate = true) {
  if (movie.empty()) {
    state.SkipWithError("the module could not write the movie");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    const pb::Movie read = pb::ReadMovie(movie);
    const pb::Playback playback = pb::Play(read);
    pb::ExportOptions options;
    options.animate = animate;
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

void BM_ExportEdges(benchmark::State& state) {
  Export(state, EdgesMovie(state.range(0)), false, false);
  state.counters["edges"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ExportEdges)
    ->Arg(80000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond);

void BM_ExportMovingLongestStill(benchmark::State& state) {
  Export(state, MovingLongest(), false, false);
}
void BM_ExportMovingLongestAnimated(benchmark::State& state) {
  Export(state, MovingLongest(), false);
}
BENCHMARK(BM_ExportMovingLongestStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportMovingLongestAnimated)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace swfgen
