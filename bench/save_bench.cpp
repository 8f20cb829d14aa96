// A save of a movie-sized file through AtomicFile, as the module's Save
// makes it, in a folder on tmpfs that is empty and in one that holds
// 50,000 other files: a save must cost the same in both (no listing of the
// folder). In microseconds per save; the counter saves_ms_300 is the time of
// 300 saves, as the figures are given.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "io/atomic_file.h"

namespace swfgen {
namespace {

// About the size of a warm SWFText movie.
constexpr size_t kMovieBytes = 2000;

bool SaveOnce(const std::string& path, const std::vector<uint8_t>& bytes) {
  AtomicFile file;
  return file.Open(path.c_str()) && file.Write(bytes.data(), bytes.size()) &&
         file.Commit();
}

void BM_SaveInFolder(benchmark::State& state) {
  const auto others = static_cast<size_t>(state.range(0));
  const std::filesystem::path folder =
      bench::TmpfsDir() + "/save-" + std::to_string(others);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (size_t i = 0; i < others; ++i)
    std::ofstream(folder / ("other-" + std::to_string(i) + ".swf")) << i;
  const std::string path = (folder / "movie.swf").string();
  const std::vector<uint8_t> bytes(kMovieBytes, 0x46);
  if (!SaveOnce(path, bytes)) {
    state.SkipWithError("save failed");
    return;
  }
  std::vector<double> saves;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!SaveOnce(path, bytes)) {
      state.SkipWithError("save failed");
      break;
    }
    saves.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count());
    state.SetIterationTime(saves.back());
  }
  state.counters["files"] = static_cast<double>(others);
  state.counters["tmpfs"] = bench::OnTmpfs() ? 1 : 0;
  state.counters["saves_ms_300"] = bench::Median(saves) * 300 * 1e3;
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_SaveInFolder)
    ->Arg(0)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace swfgen
