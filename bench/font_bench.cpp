// Glyph conversion cost next to FreeType's own load-and-decompose of the
// same glyphs, and font setup for a short text on a warm cache.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "font/char_codes.h"
#include "font/glyph_outline.h"
#include "font/rasteriser.h"
#include "font/setup_font.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

constexpr const char* kDejaVu =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kIpaGothic =
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

std::vector<uint16_t> LatinCodes() {
  std::vector<uint16_t> codes;
  for (uint16_t c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
  for (uint16_t c = 'a'; c <= 'z'; ++c) codes.push_back(c);
  return codes;
}

// Fifty kanji from the start of JIS level 1 (Shift-JIS 0x889F on).
std::vector<uint16_t> KanjiCodes() {
  std::vector<uint16_t> codes;
  for (uint16_t c = 0x889F; codes.size() < 50; ++c) codes.push_back(c);
  return codes;
}

// The font is selected as font setup selects it (the codes decide the
// character set); the conversions then run on the live state.
void ConvertGlyphs(benchmark::State& state, const char* face,
                   const std::vector<uint16_t>& codes) {
  SWFMovie movie;
  const SelectedFont font(face, codes);
  SetupFont(movie, font, codes);
  for (auto _ : state) {
    for (uint16_t code : codes)
      benchmark::DoNotOptimize(GlyphOutlineToShape(font.dc(), code));
  }
  state.SetItemsProcessed(state.iterations() * codes.size());
}

// The rasteriser's half of a conversion alone: both outline calls and the
// global block, without building shape records.
void NativeOutlineOnly(benchmark::State& state, const char* face,
                       const std::vector<uint16_t>& codes) {
  SWFMovie movie;
  const SelectedFont font(face, codes);
  SetupFont(movie, font, codes);
  FontRasteriser& r = Rasteriser();
  MAT2 flip{};
  flip.eM11.value = 1;
  flip.eM22.value = -1;
  for (auto _ : state) {
    for (uint16_t code : codes) {
      GLYPHMETRICS gm;
      const uint32_t size = r.GetGlyphOutlineA(font.dc(), code, GGO_NATIVE, &gm,
                                               0, nullptr, &flip);
      HGLOBAL block = r.GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
      void* data = r.GlobalLock(block);
      benchmark::DoNotOptimize(r.GetGlyphOutlineA(font.dc(), code, GGO_NATIVE,
                                                  &gm, size, data, &flip));
      r.GlobalUnlock(block);
      r.GlobalFree(block);
    }
  }
  state.SetItemsProcessed(state.iterations() * codes.size());
}

void LoadAndDecompose(benchmark::State& state, const char* file, bool shiftJis,
                      const std::vector<uint16_t>& codes) {
  const bench::FreeTypeReference reference(file, shiftJis, codes);
  if (!reference.ok()) {
    state.SkipWithError("font not available");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(reference.Run());
  state.SetItemsProcessed(state.iterations() * codes.size());
}

void BM_GlyphOutlineToShape_Latin(benchmark::State& state) {
  ConvertGlyphs(state, "DejaVu Sans", LatinCodes());
}
void BM_NativeOutlineOnly_Latin(benchmark::State& state) {
  NativeOutlineOnly(state, "DejaVu Sans", LatinCodes());
}
void BM_NativeOutlineOnly_Kanji(benchmark::State& state) {
  NativeOutlineOnly(state, "IPAGothic", KanjiCodes());
}
void BM_FreeTypeLoadDecompose_Latin(benchmark::State& state) {
  LoadAndDecompose(state, kDejaVu, false, LatinCodes());
}
void BM_GlyphOutlineToShape_Kanji(benchmark::State& state) {
  ConvertGlyphs(state, "IPAGothic", KanjiCodes());
}
void BM_FreeTypeLoadDecompose_Kanji(benchmark::State& state) {
  LoadAndDecompose(state, kIpaGothic, true, KanjiCodes());
}

// SetupFont for a 20-character text (its distinct codes), the rasteriser's
// caches warm: creating the DC and font, converting every glyph, building
// both tags, and the release.
void BM_SetupFont_20Characters(benchmark::State& state) {
  CodeList codes;
  codes.AddText("Hello, SWF movie 123");
  {
    SWFMovie warm;
    const SelectedFont font("DejaVu Sans", codes.codes());
    SetupFont(warm, font, codes.codes());
  }
  for (auto _ : state) {
    SWFMovie movie;
    const SelectedFont font("DejaVu Sans", codes.codes());
    benchmark::DoNotOptimize(SetupFont(movie, font, codes.codes()));
  }
  state.counters["codes"] = static_cast<double>(codes.size());
}

BENCHMARK(BM_GlyphOutlineToShape_Latin);
BENCHMARK(BM_NativeOutlineOnly_Latin);
BENCHMARK(BM_FreeTypeLoadDecompose_Latin);
BENCHMARK(BM_GlyphOutlineToShape_Kanji);
BENCHMARK(BM_NativeOutlineOnly_Kanji);
BENCHMARK(BM_FreeTypeLoadDecompose_Kanji);
BENCHMARK(BM_SetupFont_20Characters);

}  // namespace
}  // namespace swfgen
