// Whole builds with the platform rasteriser and a warm font cache, and the
// share of each build spent inside the rasteriser's calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "builders/graph_movie.h"
#include "builders/moving_text_movie.h"
#include "builders/text_movie.h"
#include "font/rasteriser.h"

namespace swfgen {
namespace {

using Clock = std::chrono::steady_clock;

// Forwards every call to the platform rasteriser and adds up the time spent
// in it.
class TimedRasteriser final : public FontRasteriser {
 public:
  // Only a reference to inner is kept, so the wrapped rasteriser must outlive this object;
  // RunBuild wraps the default one for the length of one bench.
  explicit TimedRasteriser(FontRasteriser& inner) : inner_(inner) {}
  // Running total over all calls since it was last set to 0. It is a plain double with no lock, so
  // the calls must come from one thread at a time.
  double seconds = 0;

  // Runs call between two clock readings and hands its result on unchanged. The result is held in
  // a local while the clock is read, so call must return a value, not void. The callers' lambdas
  // capture by reference, which holds because call has finished before Timed returns.
  template <class F>
  auto Timed(F&& call) {
    const auto start = Clock::now();
    auto result = call();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    return result;
  }

  HDC CreateDCA(const char* a, const char* b, const char* c,
                const void* d) override {
    return Timed([&] { return inner_.CreateDCA(a, b, c, d); });
  }
  HFONT CreateFontIndirectA(const LOGFONTA* f) override {
    return Timed([&] { return inner_.CreateFontIndirectA(f); });
  }
  HGDIOBJ SelectObject(HDC dc, HGDIOBJ o) override {
    return Timed([&] { return inner_.SelectObject(dc, o); });
  }
  int DeleteObject(HGDIOBJ o) override {
    return Timed([&] { return inner_.DeleteObject(o); });
  }
  int DeleteDC(HDC dc) override {
    return Timed([&] { return inner_.DeleteDC(dc); });
  }
  // A caller that asks for the size first and then for the outline comes through here twice, and
  // both calls are added to the total.
  uint32_t GetGlyphOutlineA(HDC dc, uint32_t c, uint32_t f, GLYPHMETRICS* m,
                            uint32_t n, void* b, const MAT2* x) override {
    return Timed([&] { return inner_.GetGlyphOutlineA(dc, c, f, m, n, b, x); });
  }
  int GetCharABCWidthsA(HDC dc, uint32_t a, uint32_t b, ABC* w) override {
    return Timed([&] { return inner_.GetCharABCWidthsA(dc, a, b, w); });
  }
  uint32_t GetGlyphOutlineW(HDC dc, uint32_t c, uint32_t f, GLYPHMETRICS* m,
                            uint32_t n, void* b, const MAT2* x) override {
    return Timed([&] { return inner_.GetGlyphOutlineW(dc, c, f, m, n, b, x); });
  }
  int GetCharABCWidthsW(HDC dc, uint32_t a, uint32_t b, ABC* w) override {
    return Timed([&] { return inner_.GetCharABCWidthsW(dc, a, b, w); });
  }
  uint32_t GetGlyphIndicesA(HDC dc, const char* t, int n, uint16_t* i,
                            uint32_t f) override {
    return Timed([&] { return inner_.GetGlyphIndicesA(dc, t, n, i, f); });
  }
  uint32_t GetGlyphIndicesW(HDC dc, const uint16_t* t, int n, uint16_t* i,
                            uint32_t f) override {
    return Timed([&] { return inner_.GetGlyphIndicesW(dc, t, n, i, f); });
  }
  uint32_t GetOutlineTextMetricsA(HDC dc, uint32_t n,
                                  OUTLINETEXTMETRICA* m) override {
    return Timed([&] { return inner_.GetOutlineTextMetricsA(dc, n, m); });
  }
  // The global memory calls are timed like the glyph calls, so the rasteriser's share includes
  // handling the outline buffers.
  HGLOBAL GlobalAlloc(uint32_t f, size_t n) override {
    return Timed([&] { return inner_.GlobalAlloc(f, n); });
  }
  void* GlobalLock(HGLOBAL m) override {
    return Timed([&] { return inner_.GlobalLock(m); });
  }
  int GlobalUnlock(HGLOBAL m) override {
    return Timed([&] { return inner_.GlobalUnlock(m); });
  }
  HGLOBAL GlobalFree(HGLOBAL m) override {
    return Timed([&] { return inner_.GlobalFree(m); });
  }

 private:
  FontRasteriser& inner_;
};

// Each build in these benches writes this same file over the last one, and RunBuild removes it at
// the end.
const std::string kPath = "/tmp/swfgen-builders-bench.swf";

// Runs build once to warm the font cache, then times it; reports the share
// of the time spent in the rasteriser.
template <class Build>
void RunBuild(benchmark::State& state, Build&& build) {
  TimedRasteriser timed(DefaultRasteriser());
  // From here the builders' font calls go through timed. The previous rasteriser is kept so that
  // it can be put back.
  FontRasteriser* previous = SetRasteriser(&timed);
  static_cast<void>(build());  // warms the caches; the timed runs check it
  // Drops what the warming build added; otherwise the share would count calls made before the
  // clocks below start.
  timed.seconds = 0;
  // Both clocks and timed.seconds run over the whole loop, so their ratios need no division by the
  // number of iterations.
  const auto start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  for (auto _ : state) {
    const BuildResult result = build();
    benchmark::DoNotOptimize(result);
    if (!result) state.SkipWithError("build failed");
  }
  const double total =
      std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu =
      static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // The save syncs the file to disk, which costs wall time but no CPU: the
  // share of the CPU time is the one the builders can act on.
  state.counters["rasteriser_share_wall"] =
      total > 0 ? timed.seconds / total : 0;
  // Both shares divide the same wall time spent in the calls: 3 s of calls in 6 s of wall time and
  // 4 s of CPU time give 0.5 and 0.75. The test for 0 covers a run too short for the CPU clock to
  // tick.
  state.counters["rasteriser_share_cpu"] = cpu > 0 ? timed.seconds / cpu : 0;
  // Must happen before timed goes out of scope, or the installed pointer would be left dangling.
  SetRasteriser(previous);
  std::remove(kPath.c_str());
}

// Builds Shift-JIS bytes, two per character. For the 50 characters asked for here, the lead byte
// stays 0x88 and the trail byte runs from 0x9F to 0xD0.
std::string DistinctKanji(int count) {
  std::string text;
  // Level-1 kanji from 0x889F on, all distinct.
  for (int i = 0; i < count; ++i) {
    text.push_back('\x88' + static_cast<char>((0x9F + i) / 0xFD));
    text.push_back(static_cast<char>(0x9F + i));
  }
  return text;
}

// Makes a header row and then rows data rows, each a label followed by values cells: Table(100,
// 10) has 101 rows of 11 cells.
GraphTable Table(int rows, int values) {
  GraphTable table(1, GraphRow{"label"});
  // append, not operator+: g++ 12 -O2 warns (-Wrestrict) on "literal" + string.
  for (int v = 0; v < values; ++v)
    table[0].push_back(std::string("v").append(std::to_string(v)));
  for (int r = 0; r < rows; ++r) {
    GraphRow row{std::string("Row ").append(std::to_string(r))};
    // Whole numbers from 0 to 99, the same on every run: row 3, column 2 gives (21 + 26) % 100 =
    // 47. BM_GraphMovieWrittenNumbers relies on their having at most two digits.
    for (int v = 0; v < values; ++v)
      row.push_back(std::to_string((r * 7 + v * 13) % 100));
    table.push_back(std::move(row));
  }
  return table;
}

void BM_TextMovieAscii(benchmark::State& state) {
  RunBuild(state, [] {
    return BuildTextMovie(kPath.c_str(), "The quick brown fox.", "DejaVu Sans",
                          32, 0, 0xFFFFFF);
  });
}
BENCHMARK(BM_TextMovieAscii)->Unit(benchmark::kMicrosecond);

void BM_TextMovieKanji(benchmark::State& state) {
  // Made outside the lambda, so that building the text is not timed.
  const std::string text = DistinctKanji(50);
  RunBuild(state, [&] {
    return BuildTextMovie(kPath.c_str(), text, "IPAGothic", 32, 0, 0xFFFFFF);
  });
}
BENCHMARK(BM_TextMovieKanji)->Unit(benchmark::kMicrosecond);

void BM_MovingTextMovie(benchmark::State& state) {
  MovingTextOptions options;
  options.totalFrame = 120;
  options.textdelayFrame = 4;
  options.textScale = 200;
  options.textAlpha = 100;
  options.textRotate = 30;
  options.dx = 10;
  options.dy = 10;
  RunBuild(state, [&] {
    // The text is 30 characters long, counting its spaces and the two dots; another length would
    // change the work measured.
    return BuildMovingTextMovie(kPath.c_str(), "Thirty characters move along..",
                                "DejaVu Sans", 32, 0, 0xFFFFFF, options);
  });
}
BENCHMARK(BM_MovingTextMovie)->Unit(benchmark::kMicrosecond);

void BM_GraphMovie(benchmark::State& state) {
  // range(0) is the number of data rows and range(1) the values in each. The table is made once,
  // before any timing.
  const GraphTable table =
      Table(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  RunBuild(state, [&] {
    return BuildGraphMovie(table, 640, 480, kPath.c_str(), "Sales");
  });
  state.counters["rows"] = static_cast<double>(state.range(0));
}
// The value cells come to 1,000, 25,000 and 30,000, so the last two differ more in rows than in
// cells.
BENCHMARK(BM_GraphMovie)
    ->Args({100, 10})
    ->Args({5000, 5})
    ->Args({10000, 3})
    ->Unit(benchmark::kMillisecond);

// The same table with its numbers as people write them ("$1,234.50"), read
// with the notation.
void BM_GraphMovieWrittenNumbers(benchmark::State& state) {
  GraphTable table =
      Table(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Starts at 1 in both loops to leave the header row and the label column as they are.
  for (size_t r = 1; r < table.size(); ++r) {
    for (size_t i = 1; i < table[r].size(); ++i) {
      std::string& cell = table[r][i];
      // Pads to three digits, so that the digits after the comma form a full group: "7" becomes
      // "007" and then "$1,007.50". A cell longer than three characters would make the unsigned
      // count wrap around.
      cell.insert(0, 3 - cell.size(), '0');
      cell = std::string("$1,").append(cell).append(".50");
    }
  }
  GraphOptions options;
  options.numbers = NumberNotation::Point;
  RunBuild(state, [&] {
    return BuildGraphMovie(table, 640, 480, kPath.c_str(), "Sales", options);
  });
  state.counters["rows"] = static_cast<double>(state.range(0));
}
// The same size as the largest run of BM_GraphMovie, so that the two times can be set side by
// side.
BENCHMARK(BM_GraphMovieWrittenNumbers)
    ->Args({10000, 3})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swfgen
