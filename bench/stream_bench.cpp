// Throughput of the output core: aligned bulk appends against plain memcpy,
// bit fields of mixed widths, and a whole movie of 100,000 tags.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "swf/display_list.h"
#include "swf/movie.h"
#include "swf/stream.h"

namespace swfgen {
namespace {

constexpr size_t kChunksPerMovie = 64;

// glibc returns freed top-of-heap and mmapped blocks to the kernel and only
// later raises its thresholds, so results depended on which benchmark ran
// first. Fixed thresholds keep the allocator equal for stream and memcpy.
const bool kSteadyAllocator = [] {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return true;
}();

// Arguments: the size of one appended body; 64 of them make one movie.
void AppendSizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(4 * 1024)->Arg(64 * 1024);
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * state.range(0) *
                          kChunksPerMovie);
}

SWFStream FilledStream(size_t size) {
  SWFStream stream;
  for (size_t i = 0; i < size; ++i) stream.WriteU8(static_cast<uint32_t>(i));
  return stream;
}

// Aligned bodies appended into a fresh movie stream, growth included.
void BM_AlignedAppendStream(benchmark::State& state) {
  SWFStream source = FilledStream(state.range(0));
  for (auto _ : state) {
    SWFStream target;
    for (size_t i = 0; i < kChunksPerMovie; ++i) target.AppendStream(source);
    benchmark::DoNotOptimize(target.Data());
  }
  SetBytes(state);
}
BENCHMARK(BM_AlignedAppendStream)->Apply(AppendSizes);

// The same bytes with memcpy into a fresh buffer that grows by the same rule
// (old size plus the larger of old size and added bytes).
void BM_MemcpyGrowingBuffer(benchmark::State& state) {
  const size_t chunk = state.range(0);
  const std::vector<uint8_t> source(chunk, 0x5A);
  for (auto _ : state) {
    size_t capacity = 1024;
    size_t size = 0;
    auto target = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    for (size_t i = 0; i < kChunksPerMovie; ++i) {
      if (size + chunk > capacity) {
        capacity = size + std::max(size, chunk);
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        std::memcpy(grown.get(), target.get(), size);
        target = std::move(grown);
      }
      std::memcpy(target.get() + size, source.data(), chunk);
      size += chunk;
    }
    benchmark::DoNotOptimize(target.get());
  }
  SetBytes(state);
}
BENCHMARK(BM_MemcpyGrowingBuffer)->Apply(AppendSizes);

// The same bytes with memcpy into one warm buffer: the copy alone.
void BM_MemcpyWarmBuffer(benchmark::State& state) {
  const size_t chunk = state.range(0);
  const std::vector<uint8_t> source(chunk, 0x5A);
  std::vector<uint8_t> target(chunk * kChunksPerMovie);
  for (auto _ : state) {
    for (size_t i = 0; i < kChunksPerMovie; ++i) {
      std::memcpy(target.data() + i * chunk, source.data(), chunk);
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}
BENCHMARK(BM_MemcpyWarmBuffer)->Apply(AppendSizes);

// Widths 1..17 in a fixed scrambled order, values of matching size.
void BM_WriteBitsMixedWidths(benchmark::State& state) {
  constexpr size_t kFields = 1 << 16;
  std::vector<unsigned> widths(kFields);
  std::vector<uint32_t> values(kFields);
  uint32_t seed = 12345;
  for (size_t i = 0; i < kFields; ++i) {
    seed = seed * 1664525u + 1013904223u;
    widths[i] = 1 + (seed >> 16) % 17;
    values[i] = seed & ((1u << widths[i]) - 1);
  }
  for (auto _ : state) {
    SWFStream stream;
    for (size_t i = 0; i < kFields; ++i) stream.WriteBits(values[i], widths[i]);
    stream.Align();
    benchmark::DoNotOptimize(stream.Data());
  }
  state.counters["Mfields/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kFields) / 1e6,
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteBitsMixedWidths);

// 100,000 tags, alternating RemoveObject2 and ShowFrame, into one stream.
void BM_WriteMovie100kTags(benchmark::State& state) {
  SWFMovie movie;
  for (int i = 0; i < 50000; ++i) {
    movie.Add<SWFRemoveObject2>(static_cast<uint16_t>(i));
    movie.Add<SWFShowFrame>();
  }
  for (auto _ : state) {
    SWFStream stream;
    movie.WriteMovie(stream, 2000, 1000, 12);
    benchmark::DoNotOptimize(stream.Data());
  }
  state.SetItemsProcessed(state.iterations() * movie.TagCount());
}
BENCHMARK(BM_WriteMovie100kTags)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swfgen
