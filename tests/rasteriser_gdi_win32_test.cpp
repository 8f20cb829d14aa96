// The GDI rasteriser against the fonts installed from Debian: the reference
// rows that the FreeType rasteriser holds, blank glyphs, the code page of
// the codes, the Japanese face for a Shift-JIS request and glyph shapes
// read back, all measured by GDI itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "font/glyph_outline.h"
#include "font/rasteriser.h"
#include "font/setup_font.h"
#include "support/fixtures.h"
#include "support/reference_fonts.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

// The face of codes set up as the builders set it up, or a skip when GDI
// put another face in its place (the font is not installed).
class GdiFont {
 public:
  GdiFont(const char* face, std::vector<uint16_t> codes)
      : selection_(face, codes) {
    SetupFont(movie_, selection_, codes);
    char selected[LF_FACESIZE] = "";
    GetTextFaceA(static_cast<::HDC>(dc()), LF_FACESIZE, selected);
    face_ = selected;
  }
  const std::string& Face() const { return face_; }
  HDC dc() const { return selection_.dc(); }
  const SelectedFont& Selection() const { return selection_; }

  std::vector<uint8_t> Native(uint16_t code) const {
    MAT2 flip{};
    flip.eM11.value = 1;
    flip.eM22.value = -1;
    GLYPHMETRICS gm;
    FontRasteriser& gdi = Rasteriser();
    const uint32_t size =
        gdi.GetGlyphOutlineA(dc(), code, GGO_NATIVE, &gm, 0, nullptr, &flip);
    if (size == GDI_ERROR) return {};
    std::vector<uint8_t> buffer(size);
    if (size != 0) {
      EXPECT_EQ(gdi.GetGlyphOutlineA(dc(), code, GGO_NATIVE, &gm, size,
                                     buffer.data(), &flip),
                size);
    }
    return buffer;
  }

 private:
  SelectedFont selection_;
  SWFMovie movie_;
  std::string face_;
};

TEST(GdiRasteriserTest, MatchesTheMeasuredReferenceRows) {
  for (const testing::ReferenceRow& row : testing::kReferenceRows) {
    SCOPED_TRACE(std::string(row.face) + " " + std::to_string(row.code));
    GdiFont font(row.face, {row.code});
    if (font.Face() != row.face) {
      ADD_FAILURE() << "GDI selected " << font.Face();
      continue;
    }
    const std::vector<uint8_t> native = font.Native(row.code);
    if (row.bytes != 0) {
      EXPECT_EQ(native.size(), row.bytes);
    }
    if (row.polygons >= 0) {
      EXPECT_EQ(testing::CountPolygons(native), row.polygons);
    }
    const ABC abc = font.Selection().CharABCWidths(row.code);
    if (row.checkAbc) {
      EXPECT_EQ(abc.abcA, row.abc.abcA);
      EXPECT_EQ(abc.abcB, row.abc.abcB);
      EXPECT_EQ(abc.abcC, row.abc.abcC);
    }
    const OUTLINETEXTMETRICA otm = font.Selection().OutlineTextMetrics();
    if (row.ascent != 0) {
      EXPECT_EQ(otm.otmAscent, row.ascent);
    }
    EXPECT_EQ(otm.otmDescent, row.descent);
  }
}

TEST(GdiRasteriserTest, BlankGlyphsHaveNoOutlineAndOneUnitOfInk) {
  GdiFont font("IPAGothic", {' ', 0x8140});  // space, ideographic space
  ASSERT_EQ(font.Face(), "IPAGothic");
  for (uint16_t code : {uint16_t{' '}, uint16_t{0x8140}}) {
    EXPECT_TRUE(font.Native(code).empty()) << code;
    const ABC abc = font.Selection().CharABCWidths(code);
    EXPECT_EQ(abc.abcB, 1u);
    EXPECT_GT(font.Selection().CharAdvance(code), 0);
  }
}

TEST(GdiRasteriserTest, CodesDecodeThroughTheFontsCodePage) {
  std::vector<uint8_t> katakanaA, backslash;
  {
    GdiFont japanese("IPAGothic",
                     {0x82A0});  // selects the Shift-JIS character set
    ASSERT_EQ(japanese.Face(), "IPAGothic");
    katakanaA = japanese.Native(0xB1);
    backslash = japanese.Native(0x5C);
    // Unassigned double-byte codes draw the code page's default character,
    // the katakana middle dot.
    const std::vector<uint8_t> middleDot = japanese.Native(0x8145);
    for (uint16_t code : {0x81AF, 0x8540, 0x817F, 0x8100}) {
      EXPECT_EQ(japanese.Native(code), middleDot) << code;
    }
    EXPECT_GT(japanese.Native(0x8740).size(),
              16u);  // NEC extension: circled one
  }
  GdiFont western("IPAGothic", {'A'});
  ASSERT_EQ(western.Face(), "IPAGothic");
  EXPECT_NE(western.Native(0xB1), katakanaA);  // the plus-minus sign
  EXPECT_EQ(western.Native(0x5C), backslash);  // CP932 keeps the backslash
}

// The character set wins over the name: a Shift-JIS request for a face
// without Japanese gets a Japanese face.
TEST(GdiRasteriserTest, ShiftJisRequestForALatinFaceGetsAJapaneseFace) {
  {
    GdiFont latin("DejaVu Sans", {'A'});
    EXPECT_EQ(latin.Face(), "DejaVu Sans");
  }
  GdiFont japanese("DejaVu Sans", {0x8ABF});
  EXPECT_NE(japanese.Face(), "DejaVu Sans");
  EXPECT_GT(japanese.Native(0x8ABF).size(), 16u);
}

// The rows the FreeType rasteriser's mapping follows, asked of GDI itself.
TEST(GdiRasteriserTest, MapsFacesAsTheSubstitutionRowsSay) {
  ::HDC dc = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  for (const testing::SubstitutionRow& row : testing::kSubstitutionRows) {
    SCOPED_TRACE(testing::Describe(row));
    ::LOGFONTA lf{};
    lf.lfHeight = -1024;
    lf.lfWeight = row.weight;
    lf.lfItalic = row.italic;
    lf.lfCharSet = row.charSet;
    lf.lfPitchAndFamily = row.pitchAndFamily;
    lstrcpynA(lf.lfFaceName, row.face, LF_FACESIZE);
    HFONT font = ::CreateFontIndirectA(&lf);
    HGDIOBJ previous = ::SelectObject(dc, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, LF_FACESIZE, face);
    EXPECT_STREQ(face, row.gdiFace);
    std::vector<char> metrics(::GetOutlineTextMetricsA(dc, 0, nullptr));
    auto* otm = reinterpret_cast<::OUTLINETEXTMETRICA*>(metrics.data());
    if (metrics.size() >= sizeof *otm &&
        ::GetOutlineTextMetricsA(dc, metrics.size(), otm) != 0) {
      EXPECT_STREQ(
          metrics.data() + reinterpret_cast<size_t>(otm->otmpStyleName),
          row.gdiStyle);
    } else {
      ADD_FAILURE() << "no outline metrics";
    }
    ::SelectObject(dc, previous);
    ::DeleteObject(font);
  }
  ::DeleteDC(dc);
}

TEST(GdiRasteriserTest, GlyphShapesReadBackClosedInsideTheEm) {
  struct Row {
    const char* face;
    uint16_t code;
    int contours;  // -1: at least one
  };
  const Row rows[] = {{"DejaVu Sans", 'A', 2},
                      {"DejaVu Sans", 'O', 2},
                      {"IPAGothic", 0x8ABF, -1},
                      {"IPAGothic", 0xB1, -1},
                      {"Liberation Sans", 'g', -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.face) + " " + std::to_string(row.code));
    GdiFont font(row.face, {row.code});
    ASSERT_EQ(font.Face(), row.face);
    testing::ExpectGlyphInsideTheEm(GlyphOutlineToShape(font.dc(), row.code),
                                    row.contours);
  }
}

}  // namespace
}  // namespace swfgen
