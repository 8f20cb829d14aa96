// A warm BuildTextMovie (the platform rasteriser, every cache warm) written
// to a file on tmpfs, in milliseconds per movie. In the same run, so that
// the ratios hold on any machine: the CPU time of the save alone (the same
// bytes through the same AtomicFile calls), the movie's CPU time without
// it, and FreeType's own load and decompose of the text's distinct glyphs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "builders/text_movie.h"
#include "font/char_codes.h"
#include "font/rasteriser.h"
#include "font/rasteriser_freetype.h"
#include "font/setup_font.h"
#include "io/atomic_file.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

using bench::kJapanese;
using bench::kLatin;
using bench::Median;
using bench::TextCase;
constexpr int32_t kHeight = 32;

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// One save of bytes to path as SWFMovie::Save does it after serialising:
// open the temporary, write, commit. False when any step failed.
bool SaveOnly(const std::string& path, const std::vector<char>& bytes) {
  AtomicFile file;
  return file.Open(path.c_str()) &&
         file.Write(reinterpret_cast<const uint8_t*>(bytes.data()),
                    bytes.size()) &&
         file.Commit();
}

// The face that font setup selects for codes: its file, and whether it was
// selected under the Shift-JIS character set (the code page the codes are
// read in).
struct SelectedFace {
  std::string file;
  bool shiftJis = false;
};

SelectedFace FaceFor(const char* face, const CodeList& codes) {
  auto* freetype = dynamic_cast<FreeTypeRasteriser*>(&DefaultRasteriser());
  if (freetype == nullptr) return {};
  const SelectedFont font(face, codes.codes());
  return SelectedFace{freetype->FaceFile(font.font()),
                      font.logFont().lfCharSet == SHIFTJIS_CHARSET};
}

// FreeType alone on the glyphs of codes, in the face and code page that
// font setup selects for them; null, with the bench skipped, when the face
// cannot be opened.
std::unique_ptr<bench::FreeTypeReference> ReferenceFor(benchmark::State& state,
                                                       const char* face,
                                                       const CodeList& codes) {
  const SelectedFace selected = FaceFor(face, codes);
  auto reference = std::make_unique<bench::FreeTypeReference>(
      selected.file, selected.shiftJis, codes.codes());
  if (reference->ok()) return reference;
  state.SkipWithError("font not available");
  return nullptr;
}

// Each iteration builds the movie (timed: the bench's time per movie), then
// saves its bytes again alone and runs FreeType's load and decompose of its
// glyphs, so that the three CPU times are taken side by side under the
// same conditions; the counters are their medians.
void BM_WarmTextMovie(benchmark::State& state, const TextCase& text) {
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string path = bench::TmpfsDir() + "/text.swf";
  const std::string sjis = bench::ShiftJisOf(text.utf8);
  const auto build = [&] {
    return BuildTextMovie(path.c_str(), sjis, text.face, kHeight, 0x000000,
                          0xFFFFFF);
  };
  if (!build()) {
    state.SkipWithError("build failed");
    return;
  }
  CodeList codes;
  codes.AddText(sjis);
  const auto reference = ReferenceFor(state, text.face, codes);
  if (reference == nullptr) return;
  reference->Run();  // the face's first load sets up its hinting
  const std::vector<char> bytes = FileBytes(path);
  const std::string savePath = bench::TmpfsDir() + "/save-only.swf";
  std::vector<double> movieWall, movieCpu, saveCpu, freetypeCpu;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double c0 = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(build());
    const double c1 = bench::ThreadCpuSeconds();
    const auto end = std::chrono::steady_clock::now();
    if (!SaveOnly(savePath, bytes)) {
      state.SkipWithError("save failed");
      break;
    }
    const double c2 = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(reference->Run());
    const double c3 = bench::ThreadCpuSeconds();
    const double wall = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(wall);
    movieWall.push_back(wall);
    movieCpu.push_back(c1 - c0);
    saveCpu.push_back(c2 - c1);
    freetypeCpu.push_back(c3 - c2);
  }
  const double withoutSave = Median(movieCpu) - Median(saveCpu);
  const double freetype = Median(freetypeCpu);
  state.counters["glyphs"] = static_cast<double>(codes.size());
  state.counters["tmpfs"] = bench::OnTmpfs() ? 1 : 0;
  state.counters["movie_ms"] = Median(movieWall) * 1e3;
  state.counters["movie_cpu_ms"] = Median(movieCpu) * 1e3;
  state.counters["save_cpu_ms"] = Median(saveCpu) * 1e3;
  state.counters["nosave_cpu_ms"] = withoutSave * 1e3;
  state.counters["ft_load_decompose_ms"] = freetype * 1e3;
  state.counters["nosave_per_ft"] = freetype > 0 ? withoutSave / freetype : 0;
  std::filesystem::remove(path);
  std::filesystem::remove(savePath);
}

BENCHMARK_CAPTURE(BM_WarmTextMovie, IPAGothic, kJapanese)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WarmTextMovie, DejaVuSans, kLatin)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// FreeType's load and decompose of each text's distinct glyphs alone.
void BM_FreeTypeLoadDecompose(benchmark::State& state, const TextCase& text) {
  const std::string sjis = bench::ShiftJisOf(text.utf8);
  CodeList codes;
  codes.AddText(sjis);
  const auto reference = ReferenceFor(state, text.face, codes);
  if (reference == nullptr) return;
  for (auto _ : state) benchmark::DoNotOptimize(reference->Run());
  state.counters["glyphs"] = static_cast<double>(reference->size());
}

BENCHMARK_CAPTURE(BM_FreeTypeLoadDecompose, IPAGothic, kJapanese)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreeTypeLoadDecompose, DejaVuSans, kLatin)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swfgen
