#include "builders/text_label.h"

#include <gtest/gtest.h>

#include <string>

#include "font/setup_font.h"
#include "support/builder_fixture.h"
#include "support/bytes.h"
#include "swf/display_list.h"
#include "swf/text.h"

namespace swfgen {
namespace {

using testing::GlyphRecords;
using testing::Hex;
using testing::ReadBackMovie;
using testing::ReadMovie;
using testing::StyleRecords;

class TextLabelTest : public testing::FakeFontTest {
 protected:
  // Sets the font up for text, adds the label and releases the font.
  std::optional<int32_t> Label(std::string_view text, int32_t height,
                               int32_t y = 0, uint32_t color = 0x112233) {
    codes.AddText(text);
    const SelectedFont font("Face", codes.codes());
    const uint16_t fontId = SetupFont(movie, font, codes.codes());
    return AddTextLabel(movie, font, text, height, color, 0, y, 1, fontId,
                        codes);
  }
  const SWFDefineText2& Text() const {
    return dynamic_cast<const SWFDefineText2&>(*movie.Tags()[2]);
  }
  const SWFPlaceObject2& Placement() const {
    return dynamic_cast<const SWFPlaceObject2&>(*movie.Tags()[3]);
  }

  SWFMovie movie;
  CodeList codes;
};

TEST_F(TextLabelTest, WorkedExampleToTheByte) {
  const std::optional<int32_t> width = Label("AB", 20);
  EXPECT_EQ(width, 73);             // trunc(1066 / 20) + 20
  ASSERT_EQ(movie.TagCount(), 4u);  // font, font info, text, placement
  SWFStream text;
  Text().Write(text);
  EXPECT_EQ(text.Bytes(), Hex("5B08030067382DD738190000020B8C0100112233FF900102"
                              "10AA854000"));
  EXPECT_EQ(Text().GetId(), 3);
  EXPECT_EQ(Placement().Depth, 1);
  EXPECT_EQ(Placement().CharacterId, 3);
  EXPECT_EQ(Placement().Ratio, 0);
  ASSERT_TRUE(Placement().Matrix->Translate.has_value());
  EXPECT_EQ(Placement().Matrix->Translate->TranslateX, 0);
  EXPECT_EQ(Placement().Matrix->Translate->TranslateY, 348);  // 348.046875
  EXPECT_FALSE(Placement().Matrix->Scale.has_value());
}

TEST_F(TextLabelTest, TopOfLineFiveBelow) {
  EXPECT_TRUE(Label("AB", 20, 5).has_value());
  EXPECT_EQ(Placement().Matrix->Translate->TranslateY, 448);
}

TEST_F(TextLabelTest, EmptyTextIsAsWideAsItsHeight) {
  EXPECT_EQ(Label("", 20), 20);
  const ReadMovie read = ReadBackMovie(movie);
  ASSERT_TRUE(read.ok()) << read.ErrorText();
  const SWFDefineText2& text = *read.TagsOf<SWFDefineText2>()[0];
  // The empty glyph record is the byte 00, which a player reads as the
  // style record's GlyphCount of 0: nothing is drawn.
  ASSERT_EQ(text.TextRecords.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<SWFTextStyleRecord>(text.TextRecords[0]));
  EXPECT_TRUE(GlyphRecords(text)[0]->GlyphEntries.empty());
  EXPECT_EQ(std::get<SWFGlyphRecord>(Text().TextRecords[1]).GlyphEntries.size(),
            0u);
  EXPECT_EQ(text.TextBounds, (SWFRect{-400, 400, -400, 800}));
}

TEST_F(TextLabelTest, RepeatsAndMissingCodes) {
  codes.Add('Z');  // a glyph index the label does not use
  fake.glyphs['b'].abc = ABC{0, 2048, 0};
  EXPECT_TRUE(Label("abab", 10).has_value());
  const auto& glyphs =
      std::get<SWFGlyphRecord>(Text().TextRecords[1]).GlyphEntries;
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[0].GlyphIndex, 1);
  EXPECT_EQ(glyphs[1].GlyphIndex, 2);
  EXPECT_EQ(glyphs[2].GlyphIndex, 1);
  EXPECT_EQ(glyphs[1].GlyphAdvance, 400);  // 2048 * 10 * 20 / 1024

  // A code outside the list is left out and takes no advance.
  SWFMovie other;
  const SelectedFont font("Face", codes.codes());
  const uint16_t fontId = SetupFont(other, font, codes.codes());
  EXPECT_EQ(AddTextLabel(other, font, "aXa", 10, 0, 0, 0, 2, fontId, codes),
            (2 * 266) / 20 + 10);
}

TEST_F(TextLabelTest, StyleCarriesColorWithOpaqueAlpha) {
  EXPECT_TRUE(Label("A", 20, 0, 0x112233).has_value());
  const auto& style = std::get<SWFTextStyleRecord>(Text().TextRecords[0]);
  ASSERT_TRUE(style.TextColor.has_value());
  EXPECT_EQ(style.TextColor->Red, 0x11);
  EXPECT_EQ(style.TextColor->Green, 0x22);
  EXPECT_EQ(style.TextColor->Blue, 0x33);
  EXPECT_EQ(style.TextColor->Alpha, 0xFF);
  EXPECT_EQ(style.TextHeight, 400);
  EXPECT_FALSE(style.XOffset.has_value());
}

// 300 characters: glyph records of 127, 127 and 46 entries, each after a
// style record that puts the pen where the previous record left it.
TEST_F(TextLabelTest, LongLabelContinuesInFurtherRecords) {
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('!' + i % 90));
  fake.defaultAbc = ABC{0, 100, 0};  // 100 * 10 / 51.2 = 19 twips each
  EXPECT_EQ(Label(text, 10), 300 * 19 / 20 + 10);

  const ReadMovie read = ReadBackMovie(movie);
  ASSERT_TRUE(read.ok()) << read.ErrorText();
  const SWFDefineText2& label = *read.TagsOf<SWFDefineText2>()[0];
  ASSERT_EQ(label.TextRecords.size(), 6u);
  const auto styles = StyleRecords(label);
  const auto glyphs = GlyphRecords(label);
  const size_t counts[] = {127, 127, 46};
  const int16_t pens[] = {0, 127 * 19, 254 * 19};
  for (int pair = 0; pair < 3; ++pair) {
    const SWFTextStyleRecord& style = *styles[pair];
    EXPECT_TRUE(style.FontID.has_value());
    EXPECT_EQ(style.XOffset.has_value(), pair > 0);
    EXPECT_EQ(style.XOffset.value_or(0), pens[pair]);
    EXPECT_EQ(glyphs[pair]->GlyphEntries.size(), counts[pair]);
  }
  EXPECT_EQ(glyphs[2]->GlyphEntries.back().GlyphIndex, 299u % 90);
  EXPECT_EQ(Text().TextBounds.Xmax, 300 * 19 + 200);
}

// Codes split over two fonts: a and b in font 1, c in font 3. Each change of
// font opens a record pair whose style names the font and states the pen;
// glyph indices count within their font.
TEST_F(TextLabelTest, ASwitchOfFontOpensARecordPair) {
  codes.AddText("abc");
  const SelectedFont font("Face", codes.codes());
  SetupFont(movie, font, {codes.codes().begin(), codes.codes().begin() + 2});
  SetupFont(movie, font, {codes.codes().begin() + 2, codes.codes().end()});
  const FontSet fonts(codes, {{1, 0}, {3, 2}});
  EXPECT_EQ(AddTextLabel(movie, font, "abcab", 20, 0x112233, 0, 0, 1, fonts),
            5 * 533 / 20 + 20);

  const ReadMovie read = ReadBackMovie(movie);
  ASSERT_TRUE(read.ok()) << read.ErrorText();
  const SWFDefineText2& text = *read.TagsOf<SWFDefineText2>()[0];
  ASSERT_EQ(text.TextRecords.size(), 6u);
  const auto styles = StyleRecords(text);
  const auto glyphs = GlyphRecords(text);
  struct Pair {
    uint16_t fontId;
    bool hasX;
    int16_t pen;
    std::vector<uint32_t> indices;
  };
  const Pair pairs[] = {{1, false, 0, {0, 1}},
                        {3, true, 2 * 533, {0}},
                        {1, true, 3 * 533, {0, 1}}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SWFTextStyleRecord& style = *styles[i];
    EXPECT_TRUE(style.FontID && style.TextColor);
    EXPECT_EQ(style.FontID, pairs[i].fontId);
    EXPECT_EQ(style.TextHeight, 400);
    EXPECT_EQ(style.XOffset.has_value(), pairs[i].hasX);
    EXPECT_EQ(style.XOffset.value_or(0), pairs[i].pen);
    std::vector<uint32_t> indices;
    for (const SWFGlyphEntry& glyph : glyphs[i]->GlyphEntries)
      indices.push_back(glyph.GlyphIndex);
    EXPECT_EQ(indices, pairs[i].indices);
  }
}

// Characters of no advance (a height of 1, or a face without metrics): the
// continuation still states its pen position, 0.
TEST_F(TextLabelTest, ContinuationAtPenZeroStatesItsOffset) {
  fake.defaultAbc = ABC{0, 1, 0};  // 1 * 1 / 51.2 = 0 twips
  EXPECT_TRUE(Label(std::string(130, 'A'), 1).has_value());
  SWFStream text;
  Text().Write(text);
  // 127 entries of index 0 and advance 0 (1 bit each), aligned; then the
  // continuation style 8D (font, colour, x offset) with XOffset 00 00.
  EXPECT_EQ(text.Bytes(),
            Hex("7F084200000003003EC29B14000001018C0100112233FF14007F" +
                std::string(64, '0') + "8D0100112233FF00001400030000"));
}

TEST_F(TextLabelTest, ReportsWhatItsRecordsCannotCarry) {
  struct Case {
    const char* what;
    int32_t height;
    uint32_t advanceUnits;
    int length;
  };
  const Case cases[] = {
      {"advance beyond 16 bits", 3000, 1366, 1},    // 80039 twips
      {"text height beyond 16 bits", 3300, 10, 1},  // 66000 twips
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    movie = SWFMovie();
    codes = CodeList();
    fake.defaultAbc = ABC{0, c.advanceUnits, 0};
    EXPECT_FALSE(
        Label(std::string(static_cast<size_t>(c.length), 'A'), c.height)
            .has_value());
    EXPECT_EQ(movie.TagCount(), 2u);  // the font and its info, no label
  }
}

// A continuation states its pen while XOffset (16 bits, signed) can hold it;
// beyond that it leaves the offset out and the pen carries on, so a long
// line is still drawn whole.
TEST_F(TextLabelTest, ContinuationBeyondXOffsetLetsThePenCarryOn) {
  struct Case {
    uint32_t advanceUnits;  // at height 10: units * 10 / 51.2 twips
    int wider;              // leading characters of 259 twips instead
    int16_t pen;            // the continuation's XOffset, or 0
    bool statesPen;
  };
  const Case cases[] = {
      {1321, 0, 127 * 258, true},  // 258 twips each: pen 32766
      {1321, 1, 32767, true},      // the largest pen XOffset holds
      {1321, 2, 0, false},         // pen 32768
      {1327, 0, 0, false},         // 259 twips each: pen 32893
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.advanceUnits) + " " +
                 std::to_string(c.wider));
    movie = SWFMovie();
    codes = CodeList();
    fake.defaultAbc = ABC{0, c.advanceUnits, 0};
    fake.glyphs['B'].abc = ABC{0, 1327, 0};
    const auto wider = static_cast<size_t>(c.wider);
    const std::string text =
        std::string(wider, 'B') + std::string(130 - wider, 'A');
    EXPECT_TRUE(Label(text, 10).has_value());
    const ReadMovie read = ReadBackMovie(movie);
    ASSERT_TRUE(read.ok()) << read.ErrorText();
    const SWFDefineText2& label = *read.TagsOf<SWFDefineText2>()[0];
    ASSERT_EQ(label.TextRecords.size(), 4u);
    EXPECT_EQ(StyleRecords(label)[1]->XOffset.has_value(), c.statesPen);
    EXPECT_EQ(StyleRecords(label)[1]->XOffset.value_or(0), c.pen);
    EXPECT_EQ(GlyphRecords(label)[1]->GlyphEntries.size(), 3u);
  }
}

}  // namespace
}  // namespace swfgen
