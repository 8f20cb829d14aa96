// Movies of every kind drawn with the system's own rasteriser and real fonts,
// written to disk and read back by the independent reader.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "builders/graph_movie.h"
#include "builders/moving_text_movie.h"
#include "builders/text_movie.h"
#include "font/char_codes.h"
#include "font/rasteriser.h"
#include "support/builder_fixture.h"
#include "support/reference_fonts.h"
#include "swf/tag.h"

namespace swfgen {
namespace {

using testing::kDejaVu;
using testing::kIpaGothic;
using testing::ReadMovie;

// Shift-JIS: 日本語テキスト and a half-width katakana ｱ.
constexpr char kJapanese[] =
    "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67\xB1";
constexpr char kLatin[] = "Sphinx of black quartz, judge my vow";

// A glyph's records but the end record.
size_t RecordsOf(const SWFShape& glyph) {
  return glyph.ShapeRecords.size() - 1;
}

class ReadbackTest : public ::testing::Test {
 protected:
  // Reads the movie back and checks what every movie holds: a font whose
  // visible glyphs have outlines.
  ReadMovie Check(const std::string& path) {
    ReadMovie movie = testing::ReadSwfFile(path);
    EXPECT_TRUE(movie.ok()) << movie.ErrorText();
    EXPECT_EQ(movie.Header().Version, 4);
    const auto fonts = movie.TagsOf<SWFDefineFont>();
    EXPECT_EQ(fonts.size(), 1u);
    const auto infos = movie.TagsOf<SWFDefineFontInfo>();
    if (fonts.empty() || infos.empty()) return movie;
    for (size_t i = 0; i < fonts[0]->GlyphCount(); ++i) {
      const uint16_t code = infos[0]->CodeTable[i];
      if (code == ' ' || code == ',') continue;
      EXPECT_GT(RecordsOf(fonts[0]->GlyphShapeTable()[i]), 3u)
          << "empty glyph for " << code;
    }
    return movie;
  }

  testing::ScratchDir dir;

 private:
  const testing::RasteriserScope platform_{nullptr};  // the platform's own
};

TEST_F(ReadbackTest, TextMovies) {
  REQUIRE_FONT(kDejaVu);
  REQUIRE_FONT(kIpaGothic);
  // DejaVu Sans 'A': ABC 8/684/9, ascent 778, descent -246.
  const std::string path = dir.File("a.swf");
  BuildResult result =
      BuildTextMovie(path.c_str(), "A", "DejaVu Sans", 20, 0, 0xFFFFFF);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->width, 273 / 20 + 20);
  EXPECT_EQ(result->height, 20);
  Check(path);

  for (const char* text : {kLatin, kJapanese}) {
    SCOPED_TRACE(text);
    result =
        BuildTextMovie(path.c_str(), text, "IPAGothic", 32, 0x336699, 0xFFFFFF);
    ASSERT_TRUE(result);
    const ReadMovie movie = Check(path);
    EXPECT_EQ(movie.Header().FrameCount, 1);
    EXPECT_EQ(movie.Header().FrameSize.Xmax, result->width * 20);
    EXPECT_GT(result->width, 32);
  }
}

TEST_F(ReadbackTest, MovingTextMovies) {
  REQUIRE_FONT(kDejaVu);
  REQUIRE_FONT(kIpaGothic);  // the Japanese text's face
  MovingTextOptions options;
  options.totalFrame = 48;
  options.textdelayFrame = 3;
  options.textScale = 300;
  options.textAlpha = 100;
  options.textRotate = 45;
  options.dx = 20;
  options.dy = -10;
  const std::string path = dir.File("moving.swf");
  for (bool show : {true, false}) {
    for (const char* text : {"Hello, world", kJapanese}) {
      SCOPED_TRACE(text);
      options.showOrFalse = show;
      options.rightOrLeft = !show;
      const BuildResult result = BuildMovingTextMovie(
          path.c_str(), text, "DejaVu Sans", 40, 0xCC0000, 0x000000, options);
      ASSERT_TRUE(result);
      const ReadMovie movie = Check(path);
      EXPECT_EQ(movie.Header().FrameCount, 48);
      EXPECT_FALSE(movie.TagsOf<SWFPlaceObject2>().empty());
    }
  }
}

// The graph's face is never installed: the Japanese table draws in the
// Japanese face, the Latin one in whichever face stands in.
TEST_F(ReadbackTest, GraphMovies) {
  REQUIRE_FONT(kIpaGothic);
  const std::string path = dir.File("graph.swf");
  const GraphTable latin = {{"city", "2019", "2020", "2021"},
                            {"Tokyo", "120", "95", "130"},
                            {"Osaka", "80", "-20", "60"},
                            {"Nagoya", "40", "45", "50"}};
  // 東京 and 大阪 under the title 売上.
  const GraphTable japanese = {{"\x93\x73\x8E\x73", "1", "2"},
                               {"\x93\x8C\x8B\x9E", "10", "20"},
                               {"\x91\xE5\x8D\xE3", "15", "5"}};
  struct Case {
    const GraphTable* table;
    const char* title;
  };
  for (const Case& c :
       {Case{&latin, "Sales"}, Case{&japanese, "\x94\x84\x8F\xE3 "}}) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(BuildGraphMovie(*c.table, 480, 360, path.c_str(), c.title));
    const ReadMovie movie = Check(path);
    EXPECT_EQ(movie.Header().FrameCount, c.table->size() - 1);
    EXPECT_EQ(movie.TagsOf<SWFDefineButton2>().size(), 2u);
  }
}

// count distinct kanji of JIS level 1 from 亜 (0x889F) on, in Shift-JIS.
std::string Kanji(size_t count, size_t skip = 0) {
  std::string text;
  size_t n = 0;
  for (int lead = 0x88; lead <= 0x98; ++lead) {
    for (int trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F || (lead == 0x98 && trail > 0x72)) continue;
      if (n++ < skip) continue;
      if (text.size() == 2 * count) return text;
      text.push_back(static_cast<char>(lead));
      text.push_back(static_cast<char>(trail));
    }
  }
  return text;
}

// The Shift-JIS text a DefineText2 draws, each glyph looked up in the font
// info of the font its record names.
std::string DrawnText(const ReadMovie& movie, const SWFDefineText2& text) {
  std::map<int, const std::vector<uint16_t>*> codesOf;
  for (const SWFDefineFontInfo* info : movie.TagsOf<SWFDefineFontInfo>())
    codesOf[info->FontID] = &info->CodeTable;
  std::string drawn;
  int font = -1;
  for (const SWFTextRecord& record : text.TextRecords) {
    if (const auto* style = std::get_if<SWFTextStyleRecord>(&record)) {
      if (style->FontID) font = *style->FontID;
      continue;
    }
    for (const SWFGlyphEntry& glyph :
         std::get<SWFGlyphRecord>(record).GlyphEntries) {
      const uint16_t code = codesOf.at(font)->at(glyph.GlyphIndex);
      if (code > 0xFF) drawn.push_back(static_cast<char>(code >> 8));
      drawn.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return drawn;
}

// Every glyph of every font has an outline, and the fonts hold the movie's
// codes once each.
void ExpectFontsHold(const ReadMovie& movie, size_t codes) {
  std::set<uint16_t> seen;
  for (const SWFDefineFontInfo* info : movie.TagsOf<SWFDefineFontInfo>())
    seen.insert(info->CodeTable.begin(), info->CodeTable.end());
  EXPECT_EQ(seen.size(), codes);
  for (const SWFDefineFont* font : movie.TagsOf<SWFDefineFont>())
    for (const SWFShape& glyph : font->GlyphShapeTable())
      EXPECT_GT(RecordsOf(glyph), 3u);
}

// Texts beyond the 16-bit offsets of one font, in IPAGothic: about 346
// kanji fill a font.
TEST_F(ReadbackTest, AThousandKanjiAreWrittenWhole) {
  REQUIRE_FONT(kIpaGothic);
  const std::string path = dir.File("kanji.swf");
  const std::string text = Kanji(1000);
  ASSERT_TRUE(
      BuildTextMovie(path.c_str(), text.c_str(), "IPAGothic", 8, 0, 0xFFFFFF));
  const ReadMovie movie = testing::ReadSwfFile(path);
  ASSERT_TRUE(movie.ok()) << movie.ErrorText();
  EXPECT_GE(movie.TagsOf<SWFDefineFont>().size(), 3u);
  ExpectFontsHold(movie, 1000);
  EXPECT_EQ(DrawnText(movie, *movie.TagsOf<SWFDefineText2>()[0]), text);
}

TEST_F(ReadbackTest, TwoThousandRowsOfDistinctJapaneseLabels) {
  REQUIRE_FONT(kIpaGothic);
  const std::string path = dir.File("rows.swf");
  const std::string kanji = Kanji(2965);
  GraphTable table = {{"label", "value"}};
  for (size_t i = 0; i < 2000; ++i) {
    const size_t other = (i + 1000) % 2965;
    table.push_back({kanji.substr(2 * i, 2) + kanji.substr(2 * other, 2),
                     std::to_string(i % 50 + 1)});
  }
  const std::string title = "½­Ìs";  // 多くの行
  ASSERT_TRUE(BuildGraphMovie(table, 640, 400, path.c_str(), title));
  const ReadMovie movie = testing::ReadSwfFile(path);
  ASSERT_TRUE(movie.ok()) << movie.ErrorText();
  EXPECT_EQ(movie.Header().FrameCount, 2000);
  EXPECT_GE(movie.TagsOf<SWFDefineFont>().size(), 5u);
  CodeList codes;
  codes.AddText(title + "()");
  for (size_t r = 1; r < table.size(); ++r) codes.AddText(table[r][0]);
  ExpectFontsHold(movie, codes.size());
  const auto lines = movie.TagsOf<SWFDefineText2>();
  ASSERT_EQ(lines.size(), 2000u);
  for (size_t r = 1; r < table.size(); r += 97)
    EXPECT_EQ(DrawnText(movie, *lines[r - 1]), title + "(" + table[r][0] + ")")
        << r;
}

}  // namespace
}  // namespace swfgen
