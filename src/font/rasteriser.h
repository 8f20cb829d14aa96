// The font rasteriser services that the font code calls: the GDI ANSI entry
// points, the two wide-character ones that take a code point, and the
// global-memory calls for the outline buffer. One process-wide
// implementation is current: FreeType on Linux, GDI on Windows, a scripted
// fake in tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "font/gdi_types.h"

namespace swfgen {

class FontRasteriser {
 public:
  virtual ~FontRasteriser() = default;

  virtual HDC CreateDCA(const char* driver, const char* device,
                        const char* output, const void* initData) = 0;
  virtual HFONT CreateFontIndirectA(const LOGFONTA* logFont) = 0;
  // Returns the object that was selected before.
  virtual HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) = 0;
  virtual int DeleteObject(HGDIOBJ object) = 0;
  virtual int DeleteDC(HDC dc) = 0;
  // With no buffer: the outline's size (0 for a blank glyph, GDI_ERROR when
  // there is none). With a buffer: the same size, the buffer filled.
  virtual uint32_t GetGlyphOutlineA(HDC dc, uint32_t character, uint32_t format,
                                    GLYPHMETRICS* metrics, uint32_t bufferSize,
                                    void* buffer, const MAT2* matrix) = 0;
  virtual int GetCharABCWidthsA(HDC dc, uint32_t first, uint32_t last,
                                ABC* widths) = 0;
  // The same for a UCS-2 character, whatever the font's character set; a
  // character the face lacks gives its missing glyph.
  virtual uint32_t GetGlyphOutlineW(HDC dc, uint32_t character, uint32_t format,
                                    GLYPHMETRICS* metrics, uint32_t bufferSize,
                                    void* buffer, const MAT2* matrix) = 0;
  virtual int GetCharABCWidthsW(HDC dc, uint32_t first, uint32_t last,
                                ABC* widths) = 0;
  // The glyph indices of count bytes (A: read in the font's code page, a
  // double-byte character one index) or UTF-16 units (W); with
  // GGI_MARK_NONEXISTING_GLYPHS a character the face lacks is 0xFFFF.
  // Returns the number of indices, or GDI_ERROR.
  virtual uint32_t GetGlyphIndicesA(HDC dc, const char* text, int count,
                                    uint16_t* indices, uint32_t flags) = 0;
  virtual uint32_t GetGlyphIndicesW(HDC dc, const uint16_t* text, int count,
                                    uint16_t* indices, uint32_t flags) = 0;
  virtual uint32_t GetOutlineTextMetricsA(HDC dc, uint32_t size,
                                          OUTLINETEXTMETRICA* metrics) = 0;
  virtual HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) = 0;
  virtual void* GlobalLock(HGLOBAL memory) = 0;
  virtual int GlobalUnlock(HGLOBAL memory) = 0;
  virtual HGLOBAL GlobalFree(HGLOBAL memory) = 0;
};

// The current rasteriser; the platform default until one is installed.
FontRasteriser& Rasteriser();
// Installs rasteriser (not owned) as current; nullptr restores the default.
// Returns the one that was current.
FontRasteriser* SetRasteriser(FontRasteriser* rasteriser);
// The platform's own rasteriser (FreeType on Linux, GDI on Windows).
FontRasteriser& DefaultRasteriser();

}  // namespace swfgen
