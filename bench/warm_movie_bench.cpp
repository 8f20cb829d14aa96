// A warm BuildTextMovie (the platform rasteriser, every cache warm) written
// to a file on tmpfs, in milliseconds per movie. In the same run, so that
// the ratios hold on any machine: the CPU time of the save alone (the same
// bytes through the same AtomicFile calls), the movie's CPU time without
// it, and FreeType's own load and decompose of the text's distinct glyphs.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "swf/file_output.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

using bench::kJapanese;
using bench::kLatin;
using bench::TextCase;
constexpr int32_t kHeight = 32;

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// CPU seconds of one save of bytes to path, as SWFMovie::Save does it
// after serialising: open the temporary, write, commit.
double SaveCpuSeconds(const std::string& path, const std::vector<char>& bytes, int rounds) {
  const double start = bench::ThreadCpuSeconds();
  for (int i = 0; i < rounds; ++i) {
    AtomicFile file;
    if (!file.Open(path.c_str())) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file.Stream());
    file.Commit();
  }
  return (bench::ThreadCpuSeconds() - start) / rounds;
}

// The file of the face that font setup selects for codes.
std::string FaceFileFor(const char* face, const CodeList& codes) {
  auto* freetype = dynamic_cast<FreeTypeRasteriser*>(&DefaultRasteriser());
  if (freetype == nullptr) return {};
  SWFMovie scratch;
  const FontStateRelease release;
  SetupFont(scratch, face, codes.codes());
  std::string file = freetype->FaceFile(FontState().font);
  ResetCharacterIds();
  return file;
}

// FreeType alone on the glyphs of codes, in the face and code page that
// font setup selects for them.
std::unique_ptr<bench::FreeTypeReference> ReferenceFor(const char* face, const CodeList& codes) {
  const bool shiftJis = std::any_of(codes.codes().begin(), codes.codes().end(), [](uint16_t c) {
    return IsLeadByte(static_cast<uint8_t>(c >> 8)) || IsHalfWidthKatakana(c);
  });
  return std::make_unique<bench::FreeTypeReference>(FaceFileFor(face, codes), shiftJis,
                                                    codes.codes());
}

double FreeTypeCpuSeconds(const bench::FreeTypeReference& reference, int rounds) {
  if (!reference.ok()) return 0;
  reference.Run();  // the face's first load sets up its hinting
  const double start = bench::ThreadCpuSeconds();
  for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(reference.Run());
  return (bench::ThreadCpuSeconds() - start) / rounds;
}

void BM_WarmTextMovie(benchmark::State& state, const TextCase& text) {
  std::filesystem::create_directories(bench::TmpfsDir());
  const std::string path = bench::TmpfsDir() + "/text.swf";
  const std::string sjis = bench::ShiftJisOf(text.utf8);
  const auto build = [&] {
    return BuildTextMovie(path.c_str(), sjis, text.face, kHeight, 0x000000, 0xFFFFFF);
  };
  if (build().status != BuildStatus::Ok) {
    state.SkipWithError("build failed");
    return;
  }
  const double cpuStart = bench::ThreadCpuSeconds();
  for (auto _ : state) benchmark::DoNotOptimize(build());
  const double movieCpu = (bench::ThreadCpuSeconds() - cpuStart) / state.iterations();

  CodeList codes;
  codes.AddText(sjis);
  constexpr int kRounds = 2000;
  const double saveCpu = SaveCpuSeconds(path, FileBytes(path), kRounds);
  const double freetypeCpu = FreeTypeCpuSeconds(*ReferenceFor(text.face, codes), 1000);
  const double withoutSave = movieCpu - saveCpu;
  state.counters["glyphs"] = static_cast<double>(codes.size());
  state.counters["tmpfs"] = bench::OnTmpfs() ? 1 : 0;
  state.counters["movie_cpu_ms"] = movieCpu * 1e3;
  state.counters["save_cpu_ms"] = saveCpu * 1e3;
  state.counters["nosave_cpu_ms"] = withoutSave * 1e3;
  state.counters["ft_load_decompose_ms"] = freetypeCpu * 1e3;
  state.counters["nosave_per_ft"] = freetypeCpu > 0 ? withoutSave / freetypeCpu : 0;
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(BM_WarmTextMovie, IPAGothic, kJapanese)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WarmTextMovie, DejaVuSans, kLatin)->Unit(benchmark::kMillisecond);

// FreeType's load and decompose of each text's distinct glyphs alone.
void BM_FreeTypeLoadDecompose(benchmark::State& state, const TextCase& text) {
  const std::string sjis = bench::ShiftJisOf(text.utf8);
  CodeList codes;
  codes.AddText(sjis);
  const auto reference = ReferenceFor(text.face, codes);
  if (!reference->ok()) {
    state.SkipWithError("font not available");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(reference->Run());
  state.counters["glyphs"] = static_cast<double>(reference->size());
}

BENCHMARK_CAPTURE(BM_FreeTypeLoadDecompose, IPAGothic, kJapanese)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreeTypeLoadDecompose, DejaVuSans, kLatin)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swfgen
