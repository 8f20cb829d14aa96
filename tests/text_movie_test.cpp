#include "builders/text_movie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/builder_fixture.h"

namespace swfgen {
namespace {

using testing::GlyphRecords;
using testing::ReadMovie;
using testing::StyleRecords;
namespace code = testing;

class TextMovieTest : public testing::FakeFontTest {
 protected:
  BuildResult Build(std::string_view text, int32_t height = 20,
                    uint32_t bg = 0xFFFFFF) {
    return BuildTextMovie(path.c_str(), text, "Face", height, 0x000000, bg);
  }
  const std::string path = dir.File("text.swf");
};

TEST_F(TextMovieTest, WorkedExample) {
  const BuildResult result = Build("AB");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->width, 73);
  EXPECT_EQ(result->height, 21);  // 432 twips

  const ReadMovie movie = ReadBack(path);
  EXPECT_EQ(movie.Header().FrameSize, (SWFRect{0, 1460, 0, 432}));
  EXPECT_EQ(movie.Header().FrameRate, 12 << 8);
  EXPECT_EQ(movie.Header().FrameCount, 1);
  EXPECT_EQ(movie.Codes(),
            (std::vector<uint16_t>{code::kSetBackgroundColor, code::kDefineFont,
                                   code::kDefineFontInfo, code::kDefineText2,
                                   code::kPlaceObject2, code::kShowFrame}));
  EXPECT_EQ(
      testing::ColorValue(movie.Tag<SWFSetBackgroundColor>(0).BackgroundColor),
      0xFFFFFFu);
  EXPECT_EQ(movie.IdOf(1), 1);
  EXPECT_EQ(movie.Tag<SWFDefineFontInfo>(2).CodeTable,
            (std::vector<uint16_t>{'A', 'B'}));
  EXPECT_EQ(movie.IdOf(3), 3);
  EXPECT_EQ(movie.Tag<SWFPlaceObject2>(4).Depth, 1);
  EXPECT_EQ(movie.Tag<SWFPlaceObject2>(4).CharacterId, 3);
  ExpectReleasedLast();
}

TEST_F(TextMovieTest, RepeatedCharactersShareGlyphs) {
  ASSERT_TRUE(Build("aba", 20, 0x0000FF));
  const ReadMovie movie = ReadBack(path);
  EXPECT_EQ(
      testing::ColorValue(movie.Tag<SWFSetBackgroundColor>(0).BackgroundColor),
      0x0000FFu);
  EXPECT_EQ(movie.Tag<SWFDefineFont>(1).GlyphCount(), 2u);
  const auto& glyphs =
      GlyphRecords(movie.Tag<SWFDefineText2>(3))[0]->GlyphEntries;
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].GlyphIndex, 0u);
  EXPECT_EQ(glyphs[1].GlyphIndex, 1u);
  EXPECT_EQ(glyphs[2].GlyphIndex, 0u);
}

TEST_F(TextMovieTest, EmptyTextIsOneHeightWideAndEmbedsNoFont) {
  const BuildResult result = Build("");
  EXPECT_EQ(result->width, 20);
  EXPECT_EQ(result->height, 21);
  // A glyph-less DefineFont has no offset table for players to count
  // glyphs from: the blank movie carries no font and no text at all.
  const ReadMovie movie = ReadBack(path);
  EXPECT_EQ(movie.Header().FrameSize, (SWFRect{0, 400, 0, 432}));
  EXPECT_EQ(movie.Codes(), (std::vector<uint16_t>{code::kSetBackgroundColor,
                                                  code::kShowFrame}));
  ExpectReleasedLast();
}

TEST_F(TextMovieTest, CharacterSetFollowsTheCodes) {
  struct Case {
    const char* text;
    uint8_t charSet;
    bool wideCodes;
  };
  const Case cases[] = {
      {"plain", 0, false},
      {"a\x82\xA0", 128, true},  // hiragana a
      {"\xB1\xB2", 128, false},  // half-width katakana: the Japanese face,
                                 // one-byte codes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Build(c.text));
    EXPECT_EQ(fake.lastLogFont.lfCharSet, c.charSet);
    EXPECT_EQ(testing::WideCodes(ReadBack(path), 2), c.wideCodes);
  }
}

// The code page reads the text: CP1252 bytes are one code each under
// ANSI_CHARSET, 0x80..0x9F and 0xA1..0xDF as the Latin characters they are
// there; UTF-8 gives UCS-2 codes, asked for through the wide calls under
// DEFAULT_CHARSET. The font info's flags say which.
TEST_F(TextMovieTest, EachCodePageReadsItsText) {
  struct Case {
    TextCodePage page;
    const char* text;
    uint8_t charSet;
    uint8_t flags;  // of DefineFontInfo
    std::vector<uint16_t> codes;
  };
  const Case cases[] = {
      {TextCodePage::ShiftJis, "a\x82\xA0", 128, 0x11, {'a', 0x82A0}},
      {TextCodePage::ShiftJis, "caf", 0, 0x10, {'c', 'a', 'f'}},
      {TextCodePage::Western,
       "caf\xE9 5\x80 \x93q\x94",  // café 5€ “q”
       0,
       0x08,
       {'c', 'a', 'f', 0xE9, ' ', '5', 0x80, 0x93, 'q', 0x94}},
      {TextCodePage::Western, "\xB1\xB2", 0, 0x08, {0xB1, 0xB2}},  // ±²
      {TextCodePage::Utf8, "a", 1, 0x01, {'a'}},
      {TextCodePage::Utf8,
       "\xC3\xA9\xE2\x82\xAC\xD0\x96\xCE\xA9\xEA\xB0\x80",  // é€ЖΩ가
       1,
       0x01,
       {0xE9, 0x20AC, 0x0416, 0x03A9, 0xAC00}},
      {TextCodePage::Utf8,
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",  // 日本語
       1,
       0x01,
       {0x65E5, 0x672C, 0x8A9E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fake.calls.clear();
    ASSERT_TRUE(
        BuildTextMovie(path.c_str(), c.text, "Face", 20, 0, 0xFFFFFF, c.page));
    EXPECT_EQ(fake.lastLogFont.lfCharSet, c.charSet);
    const ReadMovie movie = ReadBack(path);
    EXPECT_EQ(testing::FontInfoFlags(movie, 2), c.flags);
    EXPECT_EQ(movie.Tag<SWFDefineFontInfo>(2).CodeTable, c.codes);
    // Every glyph and width through the calls of the page's kind alone.
    const bool wide = c.page == TextCodePage::Utf8;
    size_t outlines = 0;
    for (const std::string& call : fake.calls) {
      if (call.starts_with("GetGlyphOutline") ||
          call.starts_with("GetCharABCWidths")) {
        EXPECT_EQ(call.find(wide ? "A(" : "W("), std::string::npos) << call;
        if (call.starts_with("GetGlyphOutline")) ++outlines;
      }
    }
    EXPECT_GE(outlines, c.codes.size());
  }
}

// Bytes the code page cannot read are refused as the text, nothing
// written; any byte string reads as Shift-JIS.
TEST_F(TextMovieTest, RefusesBytesItsCodePageCannotRead) {
  struct Case {
    TextCodePage page;
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {TextCodePage::ShiftJis, "\x81", false},
      {TextCodePage::ShiftJis, "\xFD\xFF", false},
      {TextCodePage::Western, "a\x81", true},  // the five bytes CP1252
      {TextCodePage::Western, "\x8D", true},   // leaves undefined
      {TextCodePage::Western, "\x8F", true},
      {TextCodePage::Western, "\x90", true},
      {TextCodePage::Western, "\x9D", true},
      {TextCodePage::Western, "\x80\x8E\x9F\xFF", false},
      {TextCodePage::Utf8, "\xC3", true},              // cut short
      {TextCodePage::Utf8, "\xE2\x82", true},          // cut short
      {TextCodePage::Utf8, "\x80", true},              // a stray trail byte
      {TextCodePage::Utf8, "\xC0\xAF", true},          // overlong
      {TextCodePage::Utf8, "\xE0\x80\xAF", true},      // overlong
      {TextCodePage::Utf8, "\xED\xA0\x80", true},      // a surrogate
      {TextCodePage::Utf8, "\xF0\x9F\x98\x80", true},  // beyond the plane
      {TextCodePage::Utf8, "\xE9", true},              // CP1252's é
      {TextCodePage::Utf8, "\xEF\xBF\xBD\xED\x9F\xBF", false},  // U+FFFD U+D7FF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove(path);
    const BuildResult result =
        BuildTextMovie(path.c_str(), c.text, "Face", 20, 0, 0xFFFFFF, c.page);
    if (c.refused) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.refusal(), ValueRefused(Argument::Text));
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      EXPECT_TRUE(result);
    }
  }
}

// More than 256 distinct characters, and more than 127 in the line: all of
// them are embedded and drawn.
TEST_F(TextMovieTest, LongTextIsDrawnWhole) {
  std::string text;
  for (int lead = 0x88; lead <= 0x89; ++lead)
    for (int trail = 0x40; trail < 0x40 + 150; ++trail) {
      text.push_back(static_cast<char>(lead));
      text.push_back(static_cast<char>(trail));
    }
  fake.defaultAbc = ABC{0, 40, 0};  // 15 twips each at 20 pixels
  const BuildResult result = Build(text);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->width, 300 * 15 / 20 + 20);
  const ReadMovie movie = ReadBack(path);
  EXPECT_EQ(movie.Tag<SWFDefineFont>(1).GlyphCount(), 300u);
  size_t drawn = 0;
  for (const SWFGlyphRecord* record :
       GlyphRecords(movie.Tag<SWFDefineText2>(3)))
    drawn += record->GlyphEntries.size();
  EXPECT_EQ(drawn, 300u);
}

TEST_F(TextMovieTest, RefusesWhatCannotBeWritten) {
  struct Case {
    const char* what;
    int32_t height;
    int32_t ascent, descent;
    Argument argument;
  };
  const Case cases[] = {
      {"zero height", 0, 891, -216, Argument::Height},
      {"negative height", -20, 891, -216, Argument::Height},
      {"text height beyond 16 bits of twips", 3277, 891, -216,
       Argument::Height},
      {"frame height beyond any RECT", 100, 1100000000, -1000000000,
       Argument::Text},
      {"inverted line height", 20, -300, 0, Argument::Text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.ascent = c.ascent;
    fake.descent = c.descent;
    const BuildResult result = Build("AB", c.height);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.refusal(), ValueRefused(c.argument));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(TextMovieTest, ATextBeyondOneFontIsDrawnFromSeveral) {
  GiveDigitsLargeGlyphs();  // seven in one font; 533 twips each

  ASSERT_TRUE(Build("0123456789"));
  const ReadMovie movie = ReadBack(path);
  // The second font right after the first, with the id after the text's.
  EXPECT_EQ(
      movie.Codes(),
      (std::vector<uint16_t>{testing::kSetBackgroundColor, testing::kDefineFont,
                             testing::kDefineFontInfo, testing::kDefineFont,
                             testing::kDefineFontInfo, testing::kDefineText2,
                             testing::kPlaceObject2, testing::kShowFrame}));
  EXPECT_EQ(movie.IdOf(1), 1);
  EXPECT_EQ(movie.IdOf(3), 4);
  EXPECT_EQ(movie.IdOf(5), 3);
  EXPECT_EQ(movie.Tag<SWFDefineFontInfo>(2).CodeTable,
            (std::vector<uint16_t>{'0', '1', '2', '3', '4', '5', '6'}));
  EXPECT_EQ(movie.Tag<SWFDefineFontInfo>(4).CodeTable,
            (std::vector<uint16_t>{'7', '8', '9'}));
  const SWFDefineText2& text = movie.Tag<SWFDefineText2>(5);
  ASSERT_EQ(text.TextRecords.size(), 4u);
  const auto styles = StyleRecords(text);
  const auto glyphs = GlyphRecords(text);
  EXPECT_EQ(styles[0]->FontID, 1);
  EXPECT_EQ(styles[1]->FontID, 4);
  EXPECT_EQ(styles[1]->XOffset, 7 * 533);
  ASSERT_EQ(glyphs[1]->GlyphEntries.size(), 3u);
  EXPECT_EQ(glyphs[1]->GlyphEntries[2].GlyphIndex, 2u);
  ExpectReleasedLast();

  // The same glyphs in one font when fewer.
  ASSERT_TRUE(Build("0123456"));
  EXPECT_EQ(ReadBack(path).TagsOf<SWFDefineFont>().size(), 1u);
}

// Ids belong to the movie: after a save that failed and after a refusal,
// the next movie numbers its characters from 1 again.
TEST_F(TextMovieTest, EveryMovieNumbersFromOne) {
  const std::string missing = dir.File("no/such/folder/text.swf");
  ASSERT_EQ(BuildTextMovie(missing.c_str(), "AB", "Face", 20, 0, 0).refusal(),
            (Refusal{RefusalKind::Write, Argument::FileUrl}));
  ASSERT_TRUE(Build("AB"));
  const ReadMovie movie = ReadBack(path);
  EXPECT_EQ(movie.IdOf(1), 1);
  EXPECT_EQ(movie.IdOf(3), 3);

  ASSERT_EQ(Build("AB", 0).refusal(), ValueRefused(Argument::Height));
  ASSERT_TRUE(Build("AB"));
  EXPECT_EQ(ReadBack(path).IdOf(3), 3);
}

TEST_F(TextMovieTest, ReportsAFailedSave) {
  const std::string missing = dir.File("no/such/folder/text.swf");
  const BuildResult result =
      BuildTextMovie(missing.c_str(), "AB", "Face", 20, 0, 0xFFFFFF);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.refusal(), (Refusal{RefusalKind::Write, Argument::FileUrl}));
  EXPECT_FALSE(std::filesystem::exists(missing));
  ExpectReleasedLast();
}

}  // namespace
}  // namespace swfgen
