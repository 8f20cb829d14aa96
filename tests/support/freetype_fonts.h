// A device context with one of the Debian fonts of reference_fonts.h
// selected the way font setup selects it, for the FreeType tests.
#pragma once

#ifndef _WIN32
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "font/rasteriser_freetype.h"
#include "font/setup_font.h"
#include "support/reference_fonts.h"

namespace swfgen::testing {

inline FreeTypeRasteriser& Default() {
  return static_cast<FreeTypeRasteriser&>(DefaultRasteriser());
}

inline bool SameFile(const std::string& a, const char* b) {
  std::error_code error;
  return !a.empty() && std::filesystem::equivalent(a, b, error);
}

// Test names for rows of a table: the face's letters and digits
// ("DejaVuSans"), then the row's code in hex ("DejaVuSans_0041").
inline std::string RowName(const char* face) {
  std::string name;
  for (const char* c = face; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

inline std::string RowName(const char* face, uint16_t code) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "_%04X", code);
  return RowName(face) + hex;
}

// The MAT2 of glyph conversion: y mirrored.
inline MAT2 Flip() {
  MAT2 m{};
  m.eM11.value = 1;
  m.eM22.value = -1;
  return m;
}

// A dc with a font selected; by default described as font setup describes
// it.
class SelectedFont {
 public:
  // Font setup's description of face in charSet.
  static LOGFONTA Description(const char* face, uint8_t charSet) {
    LOGFONTA lf{};
    lf.lfHeight = -1024;
    lf.lfWeight = 400;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 0x22;
    CopyFaceName(face, lf.lfFaceName);
    return lf;
  }

  SelectedFont(FreeTypeRasteriser& r, const char* face, uint8_t charSet)
      : SelectedFont(r, Description(face, charSet)) {}
  SelectedFont(FreeTypeRasteriser& r, const LOGFONTA& lf) : r_(r) {
    dc = r_.CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    font = r_.CreateFontIndirectA(&lf);
    previous_ = r_.SelectObject(dc, font);
  }
  ~SelectedFont() {
    r_.SelectObject(dc, previous_);
    r_.DeleteObject(font);
    r_.DeleteDC(dc);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

  std::string File() const { return r_.FaceFile(font); }
  // The GGO_NATIVE buffer of code through the size query and the fill;
  // empty when there is no outline. Wide: through GetGlyphOutlineW, code a
  // UCS-2 character.
  std::vector<uint8_t> Native(uint16_t code, const MAT2& matrix = Flip(),
                              bool wide = false) {
    const auto outline = [&](uint32_t size, void* buffer) {
      GLYPHMETRICS gm;
      return wide ? r_.GetGlyphOutlineW(dc, code, GGO_NATIVE, &gm, size, buffer,
                                        &matrix)
                  : r_.GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, size, buffer,
                                        &matrix);
    };
    const uint32_t size = outline(0, nullptr);
    if (size == GDI_ERROR) return {};
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(outline(size, buffer.data()), size);
    return buffer;
  }
  std::vector<uint8_t> NativeWide(uint16_t code) {
    return Native(code, Flip(), true);
  }

  HDC dc = nullptr;
  HFONT font = nullptr;

 private:
  FreeTypeRasteriser& r_;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace swfgen::testing
#endif  // _WIN32
