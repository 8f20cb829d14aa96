// Glyph conversion cost next to FreeType's own load-and-decompose of the
// same glyphs, and font setup for a short text on a warm cache.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <iconv.h>

#include <string>
#include <vector>

#include "font/char_codes.h"
#include "font/glyph_outline.h"
#include "font/rasteriser.h"
#include "font/setup_font.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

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

uint32_t UnicodeOf(uint16_t code, bool shiftJis) {
  iconv_t cd = iconv_open("UTF-32LE", shiftJis ? "CP932" : "CP1252");
  char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
  char* inPtr = code > 0xFF ? in : in + 1;
  size_t inLeft = code > 0xFF ? 2 : 1;
  unsigned char out[4] = {};
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = 4;
  iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
}

// The font is selected as font setup selects it (the codes decide the
// character set); the conversions then run on the live state.
void ConvertGlyphs(benchmark::State& state, const char* face, const std::vector<uint16_t>& codes) {
  SWFMovie movie;
  FontStateRelease release;
  SetupFont(movie, face, codes);
  for (auto _ : state) {
    for (uint16_t code : codes) benchmark::DoNotOptimize(GlyphOutlineToShape(FontState().dc, code));
  }
  state.SetItemsProcessed(state.iterations() * codes.size());
}

// The rasteriser's half of a conversion alone: both outline calls and the
// global block, without building shape records.
void NativeOutlineOnly(benchmark::State& state, const char* face,
                       const std::vector<uint16_t>& codes) {
  SWFMovie movie;
  FontStateRelease release;
  SetupFont(movie, face, codes);
  FontRasteriser& r = Rasteriser();
  MAT2 flip{};
  flip.eM11.value = 1;
  flip.eM22.value = -1;
  for (auto _ : state) {
    for (uint16_t code : codes) {
      GLYPHMETRICS gm;
      const uint32_t size = r.GetGlyphOutlineA(FontState().dc, code, GGO_NATIVE, &gm, 0, nullptr, &flip);
      HGLOBAL block = r.GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
      void* data = r.GlobalLock(block);
      benchmark::DoNotOptimize(r.GetGlyphOutlineA(FontState().dc, code, GGO_NATIVE, &gm, size, data, &flip));
      r.GlobalUnlock(block);
      r.GlobalFree(block);
    }
  }
  state.SetItemsProcessed(state.iterations() * codes.size());
}

void LoadAndDecompose(benchmark::State& state, const char* file, bool shiftJis,
                      const std::vector<uint16_t>& codes) {
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file, 0, &face) != 0) {
    state.SkipWithError("font not available");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 1024);
  std::vector<FT_UInt> indices;
  for (uint16_t code : codes) indices.push_back(FT_Get_Char_Index(face, UnicodeOf(code, shiftJis)));
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector*, void* n) { ++*static_cast<int*>(n); return 0; };
  funcs.line_to = [](const FT_Vector*, void* n) { ++*static_cast<int*>(n); return 0; };
  funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* n) {
    ++*static_cast<int*>(n);
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* n) {
    ++*static_cast<int*>(n);
    return 0;
  };
  const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_PEDANTIC |
                         FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
  for (auto _ : state) {
    int segments = 0;
    for (FT_UInt index : indices) {
      FT_Load_Glyph(face, index, flags);
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &segments);
    }
    benchmark::DoNotOptimize(segments);
  }
  state.SetItemsProcessed(state.iterations() * codes.size());
  FT_Done_Face(face);
  FT_Done_FreeType(library);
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
    FontStateRelease release;
    SetupFont(warm, "DejaVu Sans", codes.codes());
  }
  for (auto _ : state) {
    SWFMovie movie;
    FontStateRelease release;
    ResetCharacterIds();
    benchmark::DoNotOptimize(SetupFont(movie, "DejaVu Sans", codes.codes()));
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
