// The Linux rasteriser: the GDI operations that the font code calls, served
// by fontconfig (face matching), FreeType (outlines and metrics) and iconv
// (Shift-JIS and Western code pages; the wide calls take the face's Unicode
// charmap directly), answering in GDI's own layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "font/rasteriser.h"

namespace swfgen {

class FreeTypeRasteriser final : public FontRasteriser {
 public:
  // Work done so far, for checking that the caches hold.
  struct Stats {
    uint64_t fontQueries = 0;     // fontconfig lists and name tables read
    uint64_t faceOpens = 0;       // font files opened
    uint64_t glyphLoads = 0;      // FreeType glyph loads
    uint64_t glyphCacheHits = 0;  // outlines served without a load
    size_t cachedGlyphs = 0;      // outlines kept now
    size_t cachedGlyphBytes = 0;  // what keeping them costs, in bytes
  };

  FreeTypeRasteriser();
  ~FreeTypeRasteriser() override;
  FreeTypeRasteriser(const FreeTypeRasteriser&) = delete;
  FreeTypeRasteriser& operator=(const FreeTypeRasteriser&) = delete;

  HDC CreateDCA(const char* driver, const char* device, const char* output,
                const void* initData) override;
  HFONT CreateFontIndirectA(const LOGFONTA* logFont) override;
  HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) override;
  int DeleteObject(HGDIOBJ object) override;
  int DeleteDC(HDC dc) override;
  uint32_t GetGlyphOutlineA(HDC dc, uint32_t character, uint32_t format,
                            GLYPHMETRICS* metrics, uint32_t bufferSize,
                            void* buffer, const MAT2* matrix) override;
  int GetCharABCWidthsA(HDC dc, uint32_t first, uint32_t last,
                        ABC* widths) override;
  uint32_t GetGlyphOutlineW(HDC dc, uint32_t character, uint32_t format,
                            GLYPHMETRICS* metrics, uint32_t bufferSize,
                            void* buffer, const MAT2* matrix) override;
  int GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last,
                        ABC* widths) override;
  uint32_t GetGlyphIndicesA(HDC dc, const char* text, int count,
                            uint16_t* indices, uint32_t flags) override;
  uint32_t GetGlyphIndicesW(HDC dc, const uint16_t* text, int count,
                            uint16_t* indices, uint32_t flags) override;
  uint32_t GetOutlineTextMetricsA(HDC dc, uint32_t size,
                                  OUTLINETEXTMETRICA* metrics) override;
  HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) override;
  void* GlobalLock(HGLOBAL memory) override;
  int GlobalUnlock(HGLOBAL memory) override;
  HGLOBAL GlobalFree(HGLOBAL memory) override;

  Stats stats() const;
  // Bounds of the outline cache: at most glyphs outlines and bytes bytes
  // (by default a few thousand glyphs, a few MB); 0 keeps none, every
  // request then loads its glyph again.
  void SetGlyphCacheLimits(size_t glyphs, size_t bytes);
  // The file of the face that font was matched to; empty when no face could
  // be found.
  std::string FaceFile(HFONT font) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace swfgen
