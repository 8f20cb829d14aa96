// The FreeType rasteriser against the fonts installed from Debian: reference
// sizes and metrics, glyph shapes read back, outlines compared with
// FreeType's own decomposition, caching, and life without any font.
#ifndef _WIN32
#include "font/rasteriser_freetype.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <type_traits>

#include "font/glyph_outline.h"
#include "font/native_outline_freetype.h"
#include "font/setup_font.h"
#include "support/fixtures.h"
#include "support/freetype_fonts.h"
#include "support/glyph_contours.h"
#include "support/shape_text.h"

namespace swfgen {
namespace {

namespace fs = std::filesystem;
using testing::Default;
using testing::Flip;
using testing::GlyphReading;
using testing::kDejaVu;
using testing::kFreeSans;
using testing::kIpaGothic;
using testing::kLiberation;
using testing::SameFile;
using testing::SelectedFont;
using testing::Vec2;

// One test per reference row, so that a font that is not installed skips
// its own rows by name and no other.
class FreeTypeReferenceRowTest
    : public ::testing::TestWithParam<testing::ReferenceRow> {};

TEST_P(FreeTypeReferenceRowTest, MatchesTheMeasuredReferenceRow) {
  const testing::ReferenceRow& row = GetParam();
  REQUIRE_FONT(row.file);
  SelectedFont font(Default(), row.face, row.charSet);
  ASSERT_TRUE(SameFile(font.File(), row.file)) << font.File();
  const std::vector<uint8_t> native = font.Native(row.code);
  if (row.bytes != 0) {
    EXPECT_EQ(native.size(), row.bytes);
  }
  if (row.polygons >= 0) {
    EXPECT_EQ(testing::CountPolygons(native), row.polygons);
  }
  ABC abc{};
  ASSERT_NE(Default().GetCharABCWidthsA(font.dc, row.code, row.code, &abc), 0);
  if (row.checkAbc) {
    EXPECT_EQ(abc.abcA, row.abc.abcA);
    EXPECT_EQ(abc.abcB, row.abc.abcB);
    EXPECT_EQ(abc.abcC, row.abc.abcC);
  }
  OUTLINETEXTMETRICA otm{};
  ASSERT_NE(Default().GetOutlineTextMetricsA(font.dc, sizeof otm, &otm), 0u);
  if (row.ascent != 0) {
    EXPECT_EQ(otm.otmAscent, row.ascent);
  }
  EXPECT_EQ(otm.otmDescent, row.descent);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FreeTypeReferenceRowTest,
                         ::testing::ValuesIn(testing::kReferenceRows),
                         [](const auto& info) {
                           return testing::RowName(info.param.face,
                                                   info.param.code);
                         });

TEST(FreeTypeRasteriserTest, BlankGlyphsHaveNoOutlineAndOneUnitOfInk) {
  REQUIRE_FONT(kIpaGothic);
  SelectedFont font(Default(), "IPAGothic", 128);
  for (uint16_t code :
       {uint16_t{' '}, uint16_t{0x8140}}) {  // space, ideographic space
    const MAT2 flip = Flip();
    GLYPHMETRICS gm;
    EXPECT_EQ(Default().GetGlyphOutlineA(font.dc, code, GGO_NATIVE, &gm, 0,
                                         nullptr, &flip),
              0u);
    ABC abc{};
    ASSERT_NE(Default().GetCharABCWidthsA(font.dc, code, code, &abc), 0);
    EXPECT_EQ(abc.abcB, 1u);
    EXPECT_GT(abc.abcA + 1 + abc.abcC, 0);
  }
}

struct ShapeRow {
  const char* file;
  const char* face;
  uint8_t charSet;
  uint16_t code;
  int contours;  // -1: at least one
};

const ShapeRow kShapeRows[] = {
    {kDejaVu, "DejaVu Sans", 0, 'A', 2},
    {kDejaVu, "DejaVu Sans", 0, 'O', 2},
    {kDejaVu, "DejaVu Sans", 0, ' ', 0},
    {kIpaGothic, "IPAGothic", 128, 'A', 2},
    {kIpaGothic, "IPAGothic", 128, 'O', 2},
    {kIpaGothic, "IPAGothic", 128, ' ', 0},
    {kIpaGothic, "IPAGothic", 128, 0x8ABF, -1},  // kanji
    {kIpaGothic, "IPAGothic", 128, 0xB1, -1},    // half-width katakana
    {kFreeSans, "FreeSans", 0, 'A', 2},
    {kFreeSans, "FreeSans", 0, 'O', 2},
    {kFreeSans, "FreeSans", 0, ' ', 0},
};

class FreeTypeGlyphShapeTest : public ::testing::TestWithParam<ShapeRow> {};

TEST_P(FreeTypeGlyphShapeTest, GlyphShapeReadsBackInsideTheEm) {
  const ShapeRow& row = GetParam();
  REQUIRE_FONT(row.file);
  SelectedFont font(Default(), row.face, row.charSet);
  ASSERT_TRUE(SameFile(font.File(), row.file)) << font.File();
  testing::ExpectGlyphInsideTheEm(GlyphOutlineToShape(font.dc, row.code),
                                  row.contours);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FreeTypeGlyphShapeTest,
                         ::testing::ValuesIn(kShapeRows), [](const auto& info) {
                           return testing::RowName(info.param.face,
                                                   info.param.code);
                         });

TEST(FreeTypeRasteriserTest, CodesDecodeThroughTheFontsCodePage) {
  REQUIRE_FONT(kIpaGothic);
  SelectedFont japanese(Default(), "IPAGothic", 128);
  SelectedFont western(Default(), "IPAGothic", 0);
  ASSERT_TRUE(SameFile(western.File(), kIpaGothic));
  // 0xB1: katakana A in CP932, the plus-minus sign in CP1252.
  EXPECT_NE(japanese.Native(0xB1), western.Native(0xB1));
  // CP932 keeps 0x5C a backslash (plain Shift-JIS would make it the yen).
  EXPECT_EQ(japanese.Native(0x5C), western.Native(0x5C));
  EXPECT_NE(japanese.Native(0x5C), western.Native(0xA5));
  // NEC extension: circled digit one.
  EXPECT_GT(japanese.Native(0x8740).size(), 16u);
  // Unassigned double-byte codes draw the code page's default character,
  // the katakana middle dot (0x8145), not the font's missing glyph.
  for (uint16_t code : {0x81AF, 0x8540, 0x817F, 0x8100}) {
    EXPECT_EQ(japanese.Native(code), japanese.Native(0x8145)) << code;
  }
}

// The face GDI picks, request by request (the comparison with the Windows
// build shows that the choice follows no locale).
TEST(FreeTypeRasteriserTest, FacesAreMappedAsGdiMapsThem) {
  REQUIRE_FONT(kIpaGothic);
  REQUIRE_FONT(kLiberation);
  for (const testing::SubstitutionRow& row : testing::kSubstitutionRows) {
    SCOPED_TRACE(testing::Describe(row));
    LOGFONTA lf = SelectedFont::Description(row.face, row.charSet);
    lf.lfWeight = row.weight;
    lf.lfItalic = row.italic;
    lf.lfPitchAndFamily = row.pitchAndFamily;
    SelectedFont font(Default(), lf);
    EXPECT_EQ(fs::path(font.File()).filename(), row.file);
  }
}

TEST(FreeTypeRasteriserTest, ShiftJisRequestForALatinFaceGetsAJapaneseFace) {
  REQUIRE_FONT(kIpaGothic);
  REQUIRE_FONT(kDejaVu);
  SelectedFont latin(Default(), "DejaVu Sans", 0);
  SelectedFont japanese(Default(), "DejaVu Sans", 128);
  EXPECT_TRUE(SameFile(latin.File(), kDejaVu));
  EXPECT_TRUE(SameFile(japanese.File(), kIpaGothic));
  EXPECT_GT(japanese.Native(0x8ABF).size(), 16u);
  // DEFAULT_CHARSET reads the host's code page where the face has it.
  SelectedFont byDefault(Default(), "No Such Face", 1);
  EXPECT_EQ(byDefault.Native(0x8ABF), japanese.Native(0x8ABF));
}

// FIXED fractions spread the six 26.6 bits as k << 10 | k << 4 | k >> 2.
TEST(FreeTypeRasteriserTest, FractionsFollowTheNativeSpread) {
  REQUIRE_FONT(kDejaVu);
  SelectedFont font(Default(), "DejaVu Sans", 0);
  int fractional = 0;
  for (uint16_t code = 0x21; code < 0x7F; ++code) {
    const std::vector<uint8_t> native = font.Native(code);
    // Every 4-byte word at a point position: walk polygons and curves.
    for (size_t p = 0; p + 16 <= native.size();) {
      uint32_t cb;
      std::memcpy(&cb, &native[p], 4);
      std::vector<size_t> points{p + 8};
      for (size_t c = p + 16; c + 4 <= p + cb;) {
        uint16_t count;
        std::memcpy(&count, &native[c + 2], 2);
        for (uint16_t i = 0; i < count; ++i) points.push_back(c + 4 + 8 * i);
        c += 4 + 8 * count;
      }
      for (size_t at : points) {
        for (size_t half : {at, at + 4}) {
          uint16_t fract;
          std::memcpy(&fract, &native[half], 2);
          const uint32_t k = fract >> 10;
          EXPECT_EQ(fract, (k << 10 | k << 4 | k >> 2)) << code;
          fractional += fract != 0;
        }
      }
      p += cb;
    }
  }
  EXPECT_GT(fractional, 0);
}

// FreeType's own reading of a glyph, sampled per contour, y flipped.
class FreeTypeReference {
 public:
  explicit FreeTypeReference(const char* file) {
    if (FT_Init_FreeType(&library_) != 0 ||
        FT_New_Face(library_, file, 0, &face_) != 0)
      return;
    FT_Set_Pixel_Sizes(face_, 0, 1024);
  }
  ~FreeTypeReference() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  std::vector<std::vector<Vec2>> Contours(FT_ULong codePoint) {
    contours_.clear();
    const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP |
                           FT_LOAD_PEDANTIC |
                           FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, codePoint), flags) != 0)
      return {};
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* self) {
      auto* me = static_cast<FreeTypeReference*>(self);
      me->contours_.push_back({me->Point(to)});
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* self) {
      auto* me = static_cast<FreeTypeReference*>(self);
      me->contours_.back().push_back(me->Point(to));
      return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to,
                        void* self) {
      auto* me = static_cast<FreeTypeReference*>(self);
      const Vec2 p0 = me->contours_.back().back(), c = me->Point(control),
                 p1 = me->Point(to);
      for (int i = 1; i <= 32; ++i) {
        const double t = i / 32.0, u = 1 - t;
        me->contours_.back().push_back(
            {u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
             u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
      }
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2,
                        const FT_Vector* to, void* self) {
      auto* me = static_cast<FreeTypeReference*>(self);
      auto samples =
          testing::SampleCubic(me->contours_.back().back(), me->Point(c1),
                               me->Point(c2), me->Point(to), 32);
      me->contours_.back().insert(me->contours_.back().end(),
                                  samples.begin() + 1, samples.end());
      return 0;
    };
    FT_Outline_Decompose(&face_->glyph->outline, &funcs, this);
    // A contour of one point (a hinting anchor) draws nothing.
    std::erase_if(contours_, [](const std::vector<Vec2>& c) {
      return std::all_of(c.begin(), c.end(), [&](const Vec2& p) {
        return p.x == c[0].x && p.y == c[0].y;
      });
    });
    return contours_;
  }

 private:
  Vec2 Point(const FT_Vector* v) const { return {v->x / 64.0, -v->y / 64.0}; }
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::vector<std::vector<Vec2>> contours_;
};

// The native buffer, read independently: lines, quadratic splines with
// implied midpoints, cubic segments of three points, sampled finely.
std::vector<std::vector<Vec2>> SampleNative(
    const std::vector<uint8_t>& native) {
  const auto point = [&](size_t at) {
    int32_t x, y;
    std::memcpy(&x, &native[at], 4);
    std::memcpy(&y, &native[at + 4], 4);
    return Vec2{x / 65536.0, y / 65536.0};
  };
  std::vector<std::vector<Vec2>> contours;
  for (size_t p = 0; p + 16 <= native.size();) {
    uint32_t cb;
    std::memcpy(&cb, &native[p], 4);
    std::vector<Vec2> c{point(p + 8)};
    for (size_t r = p + 16; r + 4 <= p + cb;) {
      uint16_t type, count;
      std::memcpy(&type, &native[r], 2);
      std::memcpy(&count, &native[r + 2], 2);
      std::vector<Vec2> pts;
      for (uint16_t i = 0; i < count; ++i) pts.push_back(point(r + 4 + 8 * i));
      if (type == TT_PRIM_LINE) c.insert(c.end(), pts.begin(), pts.end());
      if (type == TT_PRIM_QSPLINE) {
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
          const Vec2 p0 = c.back(), ctl = pts[i];
          const Vec2 p1 = i + 2 == pts.size()
                              ? pts[i + 1]
                              : Vec2{(pts[i].x + pts[i + 1].x) / 2,
                                     (pts[i].y + pts[i + 1].y) / 2};
          for (int k = 1; k <= 32; ++k) {
            const double t = k / 32.0, u = 1 - t;
            c.push_back({u * u * p0.x + 2 * u * t * ctl.x + t * t * p1.x,
                         u * u * p0.y + 2 * u * t * ctl.y + t * t * p1.y});
          }
        }
      }
      if (type == TT_PRIM_CSPLINE) {
        for (size_t i = 0; i + 3 <= pts.size(); i += 3) {
          auto s = testing::SampleCubic(c.back(), pts[i], pts[i + 1],
                                        pts[i + 2], 32);
          c.insert(c.end(), s.begin() + 1, s.end());
        }
      }
      r += 4 + 8 * count;
    }
    c.push_back(c.front());  // the closing edge
    contours.push_back(c);
    p += cb;
  }
  return contours;
}

struct OutlineRow {
  const char* file;
  const char* face;
  uint8_t charSet;
  std::vector<std::pair<uint16_t, FT_ULong>> codes;  // code, Unicode
};

std::vector<OutlineRow> OutlineRows() {
  std::vector<std::pair<uint16_t, FT_ULong>> ascii;
  for (uint16_t c = 0x21; c < 0x7F; ++c) ascii.push_back({c, c});
  return {
      {kDejaVu, "DejaVu Sans", 0, ascii},
      {kFreeSans, "FreeSans", 0, ascii},
      {kIpaGothic,
       "IPAGothic",
       128,
       {{0x8ABF, 0x6F22}, {0x82A0, 0x3042}, {0xB1, 0xFF71}}},
  };
}

class FreeTypeOutlineTest : public ::testing::TestWithParam<OutlineRow> {};

// The native records describe the font's own outline, also for contours
// whose first point is off-curve (many in DejaVu Sans), and for cubic CFF
// outlines; and the glyph shapes stay within a unit of it.
TEST_P(FreeTypeOutlineTest, NativeOutlineAndShapeFollowTheFontsOutline) {
  const OutlineRow& row = GetParam();
  REQUIRE_FONT(row.file);
  SelectedFont font(Default(), row.face, row.charSet);
  FreeTypeReference reference(row.file);
  bool sawCubic = false;
  for (const auto& [code, unicode] : row.codes) {
    SCOPED_TRACE(std::string(row.face) + " " + std::to_string(code));
    const std::vector<uint8_t> native = font.Native(code);
    const auto expected = reference.Contours(unicode);
    const auto described = SampleNative(native);
    ASSERT_EQ(described.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // Fractions are 1/64 in FreeType and k * 1025/65536 natively.
      EXPECT_LE(testing::FarthestFrom(described[i], expected[i]), 0.05);
      EXPECT_LE(testing::FarthestFrom(expected[i], described[i]), 0.05);
    }
    for (size_t r = 16; r + 4 <= native.size(); r += 2) {
      sawCubic |= native[r] == TT_PRIM_CSPLINE && native[r + 1] == 0;
    }
    const GlyphReading read = testing::ReadShapeBytes(
        testing::GlyphBytes(GlyphOutlineToShape(font.dc, code)));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.contours.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const auto drawn = testing::SampleContour(read.contours[i], 16);
      // Integer parts move points by less than one unit per axis.
      EXPECT_LE(testing::FarthestFrom(drawn, expected[i]), 1.5);
      EXPECT_LE(testing::FarthestFrom(expected[i], drawn), 1.5);
    }
  }
  if (std::string(row.face) == "FreeSans") {
    EXPECT_TRUE(sawCubic);
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FreeTypeOutlineTest,
                         ::testing::ValuesIn(OutlineRows()),
                         [](const auto& info) {
                           return testing::RowName(info.param.face);
                         });

// Hand-made outlines in 26.6 pixels (64 = one pixel), for the contour cases
// that the installed fonts do not reach through a code page.
class HandOutline {
 public:
  HandOutline& Contour(std::vector<std::tuple<FT_Pos, FT_Pos, char>> points) {
    for (const auto& [x, y, tag] : points) {
      points_.push_back({x, y});
      tags_.push_back(tag);
    }
    ends_.push_back(static_cast<EndType>(points_.size() - 1));
    return *this;
  }
  std::vector<uint8_t> Native() {
    FT_Outline outline{};
    outline.n_points = static_cast<decltype(outline.n_points)>(points_.size());
    outline.n_contours =
        static_cast<decltype(outline.n_contours)>(ends_.size());
    outline.points = points_.data();
    outline.tags = tags_.data();
    outline.contours = ends_.data();
    return NativeOutlineBuffer(outline);
  }

 private:
  using EndType = std::remove_pointer_t<decltype(FT_Outline::contours)>;
  std::vector<FT_Vector> points_;
  std::vector<char> tags_;
  std::vector<EndType> ends_;
};

// Native records written out by hand, points in raw 16.16.
class NativeBytes {
 public:
  NativeBytes& Polygon(int32_t x, int32_t y) {
    polygon_ = bytes_.size();
    U32(0);
    U32(TT_POLYGON_TYPE);
    Point(x, y);
    return *this;
  }
  NativeBytes& Curve(uint16_t type,
                     std::vector<std::pair<int32_t, int32_t>> points) {
    U16(type);
    U16(static_cast<uint16_t>(points.size()));
    for (auto [x, y] : points) Point(x, y);
    const auto cb = static_cast<uint32_t>(bytes_.size() - polygon_);
    std::memcpy(&bytes_[polygon_], &cb, 4);
    return *this;
  }
  std::vector<uint8_t> bytes() const { return bytes_; }

 private:
  void U16(uint16_t v) {
    bytes_.insert(bytes_.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Point(int32_t x, int32_t y) {
    U32(uint32_t(x));
    U32(uint32_t(y));
  }
  std::vector<uint8_t> bytes_;
  size_t polygon_ = 0;
};

constexpr int32_t P = 65536;  // one pixel in 16.16
constexpr char kOn = FT_CURVE_TAG_ON;
constexpr char kConic = FT_CURVE_TAG_CONIC;
constexpr char kCubic = FT_CURVE_TAG_CUBIC;

TEST(NativeOutlineBufferTest, RunsOfOnAndOffCurvePointsBecomeRecords) {
  const auto square = NativeBytes()
                          .Polygon(0, 0)
                          .Curve(TT_PRIM_QSPLINE, {{P, 0}, {P, P}})
                          .Curve(TT_PRIM_LINE, {{0, P}})
                          .bytes();
  EXPECT_EQ(
      HandOutline()
          .Contour({{0, 0, kOn}, {64, 0, kConic}, {64, 64, kOn}, {0, 64, kOn}})
          .Native(),
      square);
  // Starting off-curve: the contour starts on its last (on-curve) point and
  // describes the same outline.
  EXPECT_EQ(
      HandOutline()
          .Contour({{64, 0, kConic}, {64, 64, kOn}, {0, 64, kOn}, {0, 0, kOn}})
          .Native(),
      square);
  // All off-curve: it starts at the implied midpoint of its last and first
  // points and the spline closes on it.
  EXPECT_EQ(
      HandOutline()
          .Contour({{64, 0, kConic},
                    {64, 64, kConic},
                    {0, 64, kConic},
                    {0, 0, kConic}})
          .Native(),
      NativeBytes()
          .Polygon(P / 2, 0)
          .Curve(TT_PRIM_QSPLINE, {{P, 0}, {P, P}, {0, P}, {0, 0}, {P / 2, 0}})
          .bytes());
  // An off-curve run that ends the contour closes on the start point; a
  // contour of one point is left out.
  EXPECT_EQ(HandOutline()
                .Contour({{0, 0, kOn}, {64, 0, kOn}, {64, 64, kConic}})
                .Contour({{500, 500, kOn}})
                .Native(),
            NativeBytes()
                .Polygon(0, 0)
                .Curve(TT_PRIM_LINE, {{P, 0}})
                .Curve(TT_PRIM_QSPLINE, {{P, P}, {0, 0}})
                .bytes());
  // Cubic segments: two controls and the end point.
  EXPECT_EQ(
      HandOutline()
          .Contour(
              {{0, 0, kOn}, {0, 64, kCubic}, {64, 64, kCubic}, {64, 0, kOn}})
          .Native(),
      NativeBytes()
          .Polygon(0, 0)
          .Curve(TT_PRIM_CSPLINE, {{0, P}, {P, P}, {P, 0}})
          .bytes());
}

TEST(NativeOutlineBufferTest, FractionsSpreadSixBitsOverSixteen) {
  const auto native =
      HandOutline().Contour({{63, -1, kOn}, {32, -64, kOn}}).Native();
  ASSERT_EQ(native.size(), 16u + 4 + 8);
  int32_t x0, y0, x1, y1;
  std::memcpy(&x0, &native[8], 4);
  std::memcpy(&y0, &native[12], 4);
  std::memcpy(&x1, &native[20], 4);
  std::memcpy(&y1, &native[24], 4);
  EXPECT_EQ(x0, 0x0000FFFF);  // 63/64: k = 63
  EXPECT_EQ(y0, -1);          // -1/64: value -1, fract 0xFFFF
  EXPECT_EQ(x1, 0x00008208);  // 32/64: 32 << 10 | 32 << 4 | 32 >> 2
  EXPECT_EQ(y1, static_cast<int32_t>(0xFFFF0000));  // -1.0
}

TEST(FreeTypeRasteriserTest, RepeatedSetupAsksFontconfigAndTheDiskNothing) {
  REQUIRE_FONT(kDejaVu);
  FreeTypeRasteriser rasteriser;
  const testing::RasteriserScope installed(&rasteriser);
  const std::vector<uint16_t> codes{'H', 'e', 'l', 'o'};
  {
    SWFMovie movie;
    const swfgen::SelectedFont font("DejaVu Sans", codes);
    SetupFont(movie, font, codes);
  }
  const auto first = rasteriser.stats();
  EXPECT_GE(first.fontQueries, 1u);
  EXPECT_EQ(first.faceOpens, 1u);
  // One load per glyph: the size query and the fill share it.
  EXPECT_EQ(first.glyphLoads, codes.size());
  {
    SWFMovie movie;
    const swfgen::SelectedFont font("DejaVu Sans", codes);
    SetupFont(movie, font, codes);
    EXPECT_GT(font.CharAdvance('H'), 0);
  }
  const auto second = rasteriser.stats();
  EXPECT_EQ(second.fontQueries, first.fontQueries);
  EXPECT_EQ(second.faceOpens, first.faceOpens);
  // The outlines come from the cache and the widths were kept from the
  // first loads: the repeat loads nothing.
  EXPECT_EQ(second.glyphLoads, first.glyphLoads);
}

TEST(FreeTypeRasteriserTest, WithoutAnyFontGlyphsAreEmptyAndMetricsZero) {
  const fs::path config = fs::temp_directory_path() / "swfgen-no-fonts.conf";
  std::ofstream(config)
      << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  const char* saved = std::getenv("FONTCONFIG_FILE");
  const std::string savedValue = saved ? saved : "";
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  {
    FreeTypeRasteriser rasteriser;
    const testing::RasteriserScope installed(&rasteriser);
    {
      SWFMovie movie;
      const uint16_t codes[] = {'A', 0x82A0};
      const swfgen::SelectedFont selected("DejaVu Sans", codes);
      SetupFont(movie, selected, codes);
      EXPECT_TRUE(rasteriser.FaceFile(selected.font()).empty());
      const auto* font =
          dynamic_cast<const SWFDefineFont*>(movie.Tags()[0].get());
      ASSERT_NE(font, nullptr);
      for (const SWFShape& glyph : font->GlyphShapeTable()) {
        EXPECT_EQ(testing::DescribeShape(glyph),
                  std::vector<std::string>{"end"});
      }
      EXPECT_EQ(selected.CharAdvance('A'), 0);
      EXPECT_EQ(selected.OutlineTextMetrics().otmAscent, 0);
    }
  }
  if (saved) {
    setenv("FONTCONFIG_FILE", savedValue.c_str(), 1);
  } else {
    unsetenv("FONTCONFIG_FILE");
  }
  fs::remove(config);
}

TEST(FreeTypeRasteriserTest, ForeignAndStaleHandlesFailQuietly) {
  FreeTypeRasteriser& r = Default();
  const MAT2 flip = Flip();
  GLYPHMETRICS gm;
  int local = 0;
  EXPECT_EQ(
      r.GetGlyphOutlineA(nullptr, 'A', GGO_NATIVE, &gm, 0, nullptr, &flip),
      GDI_ERROR);
  EXPECT_EQ(r.GetGlyphOutlineA(&local, 'A', GGO_NATIVE, &gm, 0, nullptr, &flip),
            GDI_ERROR);
  EXPECT_EQ(r.DeleteObject(&local), 0);
  EXPECT_EQ(r.SelectObject(&local, nullptr), nullptr);
  HDC dc = r.CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(r.DeleteDC(dc), 1);
  EXPECT_EQ(r.DeleteDC(dc), 0);
  EXPECT_EQ(r.GlobalLock(&local), nullptr);
  EXPECT_EQ(r.GlobalFree(&local), &local);
  HGLOBAL empty = r.GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
  EXPECT_EQ(r.GlobalLock(empty), nullptr);
  EXPECT_EQ(r.GlobalFree(empty), nullptr);
  // A size no block can have fails like GlobalAlloc, it does not throw.
  EXPECT_EQ(r.GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_MAX), nullptr);
}

TEST(FreeTypeRasteriserTest, ShortBuffersAndOtherFormatsFail) {
  REQUIRE_FONT(kDejaVu);
  FreeTypeRasteriser& r = Default();
  const MAT2 flip = Flip();
  GLYPHMETRICS gm;
  SelectedFont font(r, "DejaVu Sans", 0);
  const uint32_t size =
      r.GetGlyphOutlineA(font.dc, 'A', GGO_NATIVE, &gm, 0, nullptr, &flip);
  ASSERT_NE(size, GDI_ERROR);
  std::vector<uint8_t> small(size - 1);
  EXPECT_EQ(r.GetGlyphOutlineA(font.dc, 'A', GGO_NATIVE, &gm, size - 1,
                               small.data(), &flip),
            GDI_ERROR);
  EXPECT_EQ(r.GetGlyphOutlineA(font.dc, 'A', 1 /* GGO_BITMAP */, &gm, 0,
                               nullptr, &flip),
            GDI_ERROR);
}

// The wide calls take a UCS-2 character through the face's Unicode
// charmap, whatever the font's character set: the same glyph and widths as
// the ANSI call with the code page's code, and the face's missing glyph
// (glyph 0, drawn) for a character the face lacks.
TEST(FreeTypeWideCallsTest, ReadTheUnicodeCharmap) {
  struct Row {
    const char* file;
    const char* face;
    uint8_t charSet;  // of the ANSI call
    uint16_t code;    // in that character set
    uint16_t character;
  };
  const Row rows[] = {
      {testing::kDejaVu, "DejaVu Sans", 0, 0xE9, 0x00E9},       // é
      {testing::kDejaVu, "DejaVu Sans", 0, 0x80, 0x20AC},       // €
      {testing::kDejaVu, "DejaVu Sans", 0, 0x93, 0x201C},       // “
      {testing::kIpaGothic, "IPAGothic", 128, 0x93FA, 0x65E5},  // 日
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.character);
    REQUIRE_FONT(row.file);
    SelectedFont ansi(Default(), row.face, row.charSet);
    SelectedFont wide(Default(), row.face, DEFAULT_CHARSET);
    ASSERT_TRUE(SameFile(wide.File(), row.file)) << wide.File();
    const std::vector<uint8_t> outline = wide.NativeWide(row.character);
    EXPECT_FALSE(outline.empty());
    EXPECT_EQ(outline, ansi.Native(row.code));
    ABC a{}, w{};
    ASSERT_NE(Default().GetCharABCWidthsA(ansi.dc, row.code, row.code, &a), 0);
    ASSERT_NE(
        Default().GetCharABCWidthsW(wide.dc, row.character, row.character, &w),
        0);
    EXPECT_EQ(std::tie(a.abcA, a.abcB, a.abcC),
              std::tie(w.abcA, w.abcB, w.abcC));
  }

  // Hangul in a Latin face: the missing glyph, which DejaVu draws as a box.
  REQUIRE_FONT(testing::kDejaVu);
  SelectedFont dejaVu(Default(), "DejaVu Sans", DEFAULT_CHARSET);
  const std::vector<uint8_t> missing = dejaVu.NativeWide(0xAC00);
  EXPECT_FALSE(missing.empty());
  EXPECT_EQ(missing, dejaVu.NativeWide(0xAC01));
  EXPECT_NE(missing, dejaVu.NativeWide('A'));
}

}  // namespace
}  // namespace swfgen
#endif  // _WIN32
