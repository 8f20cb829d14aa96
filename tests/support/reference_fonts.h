// What the fonts installed from Debian measure through GDI's operations at
// the em height of 1024: the rows that the FreeType rasteriser and GDI
// itself must both give.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "font/gdi_types.h"
#include "support/glyph_contours.h"
#include "support/shape_text.h"
#include "swf/shape.h"

namespace swfgen::testing {

inline constexpr const char* kDejaVu =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kIpaGothic =
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
inline constexpr const char* kFreeSans =
    "/usr/share/fonts/opentype/freefont/FreeSans.otf";
inline constexpr const char* kLiberation =
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Skips the test, naming the file, when a font it draws with is not
// installed.
#define REQUIRE_FONT(path)            \
  if (!std::filesystem::exists(path)) \
  GTEST_SKIP() << (path) << " is not installed"

struct ReferenceRow {
  const char* file;
  const char* face;
  uint16_t code;
  uint8_t charSet;
  uint32_t bytes;  // 0: not checked
  int polygons;    // -1: not checked
  ABC abc;
  bool checkAbc;
  int32_t ascent;  // 0: not checked
  int32_t descent;
};

inline constexpr ReferenceRow kReferenceRows[] = {
    {kIpaGothic, "IPAGothic", 'A', 0, 112, 2, {21, 470, 21}, true, 901, -123},
    {kIpaGothic,
     "IPAGothic",
     0x82A0,
     128,
     908,
     3,
     {106, 807, 111},
     true,
     901,
     -123},
    {kDejaVu, "DejaVu Sans", 'A', 0, 112, -1, {8, 684, 9}, true, 778, -246},
    {kLiberation, "Liberation Sans", 'A', 0, 0, -1, {}, false, 0, -216},
};

// The TTPOLYGONHEADER records of a native outline buffer; -1 when one of
// them is too short to be walked past.
inline int CountPolygons(const std::vector<uint8_t>& buffer) {
  int count = 0;
  for (size_t p = 0; p + 16 <= buffer.size(); ++count) {
    uint32_t cb;
    std::memcpy(&cb, &buffer[p], 4);
    if (cb < 16) return -1;
    p += cb;
  }
  return count;
}

// A glyph shape of a real font: it reads back, has contours (-1: at least
// one), each closed on its start, and stays near the 1024 em.
inline void ExpectGlyphInsideTheEm(const SWFShape& glyph, int contours) {
  const GlyphReading read = ReadShapeBytes(GlyphBytes(glyph));
  ASSERT_TRUE(read.ok) << read.error;
  if (contours >= 0) {
    EXPECT_EQ(read.contours.size(), static_cast<size_t>(contours));
  } else {
    EXPECT_GE(read.contours.size(), 1u);
  }
  for (const auto& contour : read.contours) {
    ASSERT_FALSE(contour.edges.empty());
    EXPECT_EQ(contour.edges.back().anchor.x, contour.start.x);
    EXPECT_EQ(contour.edges.back().anchor.y, contour.start.y);
    for (const Vec2& p : SampleContour(contour, 1)) {
      EXPECT_TRUE(p.x >= -128 && p.x <= 1152 && p.y >= -1024 && p.y <= 256)
          << p.x << "," << p.y;
    }
  }
}

// The face GDI maps a request to, as Wine's GDI picked it in the host's
// Japanese locale with the Debian fonts installed: the file the FreeType
// rasteriser must open, and the face name and style GDI reports for it.
struct SubstitutionRow {
  const char* face;
  uint8_t charSet;
  int32_t weight;
  uint8_t italic;
  uint8_t pitchAndFamily;
  const char* file;      // the face's file name
  const char* gdiFace;   // GetTextFaceA, Shift-JIS
  const char* gdiStyle;  // otmpStyleName
};

inline std::string Describe(const SubstitutionRow& row) {
  return std::string(row.face) + " charset " + std::to_string(row.charSet) +
         " weight " + std::to_string(row.weight) + " italic " +
         std::to_string(row.italic) + " pitch and family " +
         std::to_string(row.pitchAndFamily);
}

inline constexpr const char* kIpaGothicJa =
    "IPA\x83\x53\x83\x56\x83\x62\x83\x4E";  // IPAゴシック

inline constexpr SubstitutionRow kSubstitutionRows[] = {
    // Missing faces: the character set, then the pitch and family.
    {"No Such Face", 0, 400, 0, 0x22, "LiberationSans-Regular.ttf",
     "Liberation Sans", "Regular"},
    {"No Such Face", 0, 700, 1, 0x22, "LiberationSans-BoldItalic.ttf",
     "Liberation Sans", "Bold Italic"},
    {"No Such Face", 0, 400, 0, 0x12, "LiberationSerif-Regular.ttf",
     "Liberation Serif", "Regular"},
    {"No Such Face", 0, 400, 0, 0x31, "LiberationMono-Regular.ttf",
     "Liberation Mono", "Regular"},
    {"No Such Face", 0, 700, 0, 0x01, "LiberationMono-Bold.ttf",
     "Liberation Mono", "Bold"},
    {"No Such Face", 128, 700, 1, 0x12, "ipag.ttf", kIpaGothicJa, "Regular"},
    {"Kadenza-Gothic-W6-JP", 0, 400, 0, 0x22, "LiberationSans-Regular.ttf",
     "Liberation Sans", "Regular"},
    {"Kadenza-Gothic-W6-JP", 128, 400, 0, 0x22, "ipag.ttf", kIpaGothicJa,
     "Regular"},
    {"", 0, 400, 0, 0x22, "LiberationSans-Regular.ttf", "Liberation Sans",
     "Regular"},
    // A set no face covers is dropped; one Liberation covers is kept;
    // DEFAULT_CHARSET falls back to the host's Shift-JIS.
    {"No Such Face", 134, 400, 0, 0x22, "LiberationSans-Regular.ttf",
     "Liberation Sans", "Regular"},
    {"No Such Face", 204, 400, 0, 0x22, "LiberationSans-Regular.ttf",
     "Liberation Sans", "Regular"},
    {"No Such Face", 1, 400, 0, 0x22, "ipag.ttf", kIpaGothicJa, "Regular"},
    // Installed faces: the closest style; a face without the character set
    // is passed over for one with it.
    {"DejaVu Sans", 0, 700, 1, 0x22, "DejaVuSans-BoldOblique.ttf",
     "DejaVu Sans", "Bold Oblique"},
    {"DejaVu Serif", 0, 400, 1, 0x22, "DejaVuSerif-Italic.ttf", "DejaVu Serif",
     "Italic"},
    {"Liberation Sans Narrow", 0, 700, 0, 0x22, "LiberationSansNarrow-Bold.ttf",
     "Liberation Sans Narrow", "Bold"},
    {"DejaVu Sans", 128, 400, 0, 0x22, "ipag.ttf", kIpaGothicJa, "Regular"},
    {"DejaVu Sans", 2, 400, 0, 0x22, "LiberationSans-Regular.ttf",
     "Liberation Sans", "Regular"},
    {"DejaVu Sans", 1, 400, 0, 0x22, "DejaVuSans.ttf", "DejaVu Sans", "Book"},
    {"IPAPGothic", 128, 400, 0, 0x22, "ipagp.ttf", "IPAPGothic", "Regular"},
    // Names: whole, ASCII case ignored, the Japanese family name, the full
    // name (whose style is kept).
    {"dejavu SANS", 0, 400, 0, 0x22, "DejaVuSans.ttf", "DejaVu Sans", "Book"},
    {"DejaVuSans", 0, 400, 0, 0x22, "LiberationSans-Regular.ttf",
     "Liberation Sans", "Regular"},
    {kIpaGothicJa, 0, 400, 0, 0x22, "ipag.ttf", kIpaGothicJa, "Regular"},
    {"DejaVu Sans Bold", 0, 400, 1, 0x22, "DejaVuSans-Bold.ttf", "DejaVu Sans",
     "Bold"},
};

}  // namespace swfgen::testing
