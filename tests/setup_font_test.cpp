// Font setup through the scripted rasteriser: the font description, the two
// font tags, their ids and the release of the GDI objects.
#include "font/setup_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "font/char_codes.h"
#include "support/bytes.h"
#include "support/fake_rasteriser.h"
#include "support/shape_text.h"

namespace swfgen {
namespace {

using testing::FakeRasteriser;
using testing::OutlineBuilder;
using testing::TagBytes;
using Bytes = std::vector<uint8_t>;
using Records = std::vector<std::string>;

class SetupFontTest : public ::testing::Test {
 protected:
  void SetUp() override { fake_.Install(); }

  // Selects face for codes (releasing the selection before) and runs
  // SetupFont, returning the font and font info tags it added.
  std::pair<const SWFDefineFont*, const SWFDefineFontInfo*> Setup(
      std::string_view face, std::vector<uint16_t> codes) {
    Select(face, codes);
    const size_t before = movie_.TagCount();
    id_ = SetupFont(movie_, *font_, codes);
    EXPECT_EQ(movie_.TagCount(), before + 2);
    const auto& tags = movie_.Tags();
    return {dynamic_cast<const SWFDefineFont*>(tags[before].get()),
            dynamic_cast<const SWFDefineFontInfo*>(tags[before + 1].get())};
  }

  void Select(std::string_view face, std::span<const uint16_t> codes) {
    font_.reset();
    font_ = std::make_unique<SelectedFont>(face, codes);
  }

  FakeRasteriser fake_;
  SWFMovie movie_;
  std::unique_ptr<SelectedFont> font_;
  uint16_t id_ = 0;
};

TEST_F(SetupFontTest, DescribesA1024PixelStrokeFont) {
  Setup("Sans", {'A'});
  const LOGFONTA& lf = fake_.lastLogFont;
  EXPECT_EQ(lf.lfHeight, -1024);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfEscapement, 0);
  EXPECT_EQ(lf.lfOrientation, 0);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfItalic + lf.lfUnderline + lf.lfStrikeOut, 0);
  EXPECT_EQ(lf.lfOutPrecision, 3);
  EXPECT_EQ(lf.lfClipPrecision, 2);
  EXPECT_EQ(lf.lfQuality, 1);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
  EXPECT_STREQ(lf.lfFaceName, "Sans");
  EXPECT_EQ(std::memcmp(&font_->logFont(), &lf, sizeof lf), 0);
}

struct CharSetRow {
  std::vector<uint16_t> codes;
  uint8_t charSet;
};

TEST_F(SetupFontTest, ShiftJisCharSetForDoubleByteAndHalfWidthKatakana) {
  const CharSetRow rows[] = {
      {{'A', 'B'}, 0},
      {{}, 0},
      {{'A', 0x82A0}, 128},
      {{0x8140}, 128},
      {{0xFC4B, 'z'}, 128},
      {{0xB1}, 128},  // half-width katakana would draw Latin symbols under ANSI
      {{'A', 0xA1}, 128},
      {{0xDF}, 128},
      {{0xA0}, 0},
      {{0xE0}, 0},    // a lone byte, not a double-byte code
      {{0x4142}, 0},  // high byte is no lead byte
      {{0x80, 0xFD}, 0},
  };
  for (const CharSetRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.codes));
    Setup("Sans", row.codes);
    EXPECT_EQ(fake_.lastLogFont.lfCharSet, row.charSet);
    font_.reset();
  }
}

TEST_F(SetupFontTest, KatakanaCodesStayOneByteInTheFontInfo) {
  auto [font, info] = Setup("Sans", {0xB1, 'A'});
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(TagBytes(*info), (Bytes{0x4A, 0x03, 0x01, 0x00, 0x04, 'S', 'a', 'n',
                                    's', 0x10, 0xB1, 'A'}));
}

struct FaceNameRow {
  std::string name;
  std::string field;
};

TEST(CopyFaceNameTest, CutsAt31BytesOnACharacterBoundary) {
  const std::string kanji = "\x82\xa0";  // one double-byte character
  const FaceNameRow rows[] = {
      {"Sans", "Sans"},
      {std::string(31, 'a'), std::string(31, 'a')},
      {std::string(40, 'a'), std::string(31, 'a')},
      {std::string(29, 'a') + kanji + "b", std::string(29, 'a') + kanji},
      {std::string(30, 'a') + kanji, std::string(30, 'a')},
      {kanji + kanji + kanji + kanji + kanji + kanji + kanji + kanji + kanji +
           kanji + kanji + kanji + kanji + kanji + kanji + kanji,
       kanji + kanji + kanji + kanji + kanji + kanji + kanji + kanji + kanji +
           kanji + kanji + kanji + kanji + kanji + kanji},
      {std::string("ab\0cd", 5), "ab"},
      {"ab\x82", "ab\x82"},  // a lead byte at the very end counts alone
      {"", ""},
  };
  for (const FaceNameRow& row : rows) {
    SCOPED_TRACE(row.name);
    char field[LF_FACESIZE];
    std::memset(field, 'x', sizeof field);
    CopyFaceName(row.name, field);
    EXPECT_EQ(std::string(field), row.field);
    for (size_t i = row.field.size(); i < sizeof field; ++i)
      EXPECT_EQ(field[i], '\0');
  }
}

TEST_F(SetupFontTest, FontInfoKeepsTheNameAsGivenUpTo255Bytes) {
  const std::string longName(40, 'n');
  auto [font, info] = Setup(longName, {'A'});
  EXPECT_EQ(std::string(fake_.lastLogFont.lfFaceName), std::string(31, 'n'));
  ASSERT_NE(info, nullptr);
  Bytes bytes = TagBytes(*info);
  ASSERT_GT(bytes.size(), 5u);
  EXPECT_EQ(bytes[4], 40);
  EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 45), longName);

  std::string tooLong(254, 'n');
  tooLong += "\x82\xa0";  // would straddle byte 255
  std::tie(font, info) = Setup(tooLong, {'A'});
  bytes = TagBytes(*info);
  EXPECT_EQ(bytes[8], 254);  // after the long tag header and the font id
}

TEST_F(SetupFontTest, OneGlyphAndOneCodePerRequestedCodeInOrder) {
  OutlineBuilder a, b;
  a.Contour(0, 0).Line({{10, 0}, {0, -10}});
  b.Contour(0, 0).Line({{0, -20}, {20, 0}});
  fake_.glyphs['a'].outline = a.Build();
  fake_.glyphs[0x82A0].outline = b.Build();
  fake_.glyphs[' '] = {};

  auto [font, info] = Setup("Sans", {'a', ' ', 0x82A0});
  ASSERT_NE(font, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(id_, 1);
  EXPECT_EQ(font->GetId(), 1);
  EXPECT_EQ(info->GetId(), 2);  // an id of its own, never written
  EXPECT_EQ(info->CodeTable, (std::vector<uint16_t>{'a', ' ', 0x82A0}));
  ASSERT_EQ(font->GlyphCount(), 3u);
  EXPECT_EQ(testing::DescribeShape(font->GlyphShapeTable()[0]),
            (Records{"move(0,0)", "line(10,0)", "line(-10,-10)", "line(0,10)",
                     "end"}));
  EXPECT_EQ(testing::DescribeShape(font->GlyphShapeTable()[1]),
            Records{"end"});  // the space keeps its index
  EXPECT_EQ(testing::DescribeShape(font->GlyphShapeTable()[2]),
            (Records{"move(0,0)", "line(0,-20)", "line(20,20)", "line(-20,0)",
                     "end"}));
  // NumFillBits 1 and NumLineBits 0 in front of every glyph.
  EXPECT_EQ(testing::GlyphBytes(font->GlyphShapeTable()[0])[0], 0x10);
}

TEST_F(SetupFontTest, BlankFontWritesTheKnownTags) {
  auto [font, info] = Setup("Sans", {'A', 'B'});
  EXPECT_EQ(TagBytes(*font), (Bytes{0x8A, 0x02, 0x01, 0x00, 0x04, 0x00, 0x06,
                                    0x00, 0x10, 0x00, 0x10, 0x00}));
  EXPECT_EQ(TagBytes(*info), (Bytes{0x4A, 0x03, 0x01, 0x00, 0x04, 'S', 'a', 'n',
                                    's', 0x10, 'A', 'B'}));
}

TEST_F(SetupFontTest, NoCodesStillAddsBothTags) {
  auto [font, info] = Setup("Sans", {});
  ASSERT_NE(font, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(TagBytes(*font), (Bytes{0x82, 0x02, 0x01, 0x00}));
  EXPECT_TRUE(info->CodeTable.empty());
}

TEST_F(SetupFontTest, FontTagsFollowWhatTheBuilderAddedBefore) {
  movie_.Add<SWFShowFrame>();
  Setup("Sans", {'A'});
  ASSERT_EQ(movie_.TagCount(), 3u);
  EXPECT_TRUE(movie_.Tags()[0]->IsShowFrame());
  EXPECT_NE(dynamic_cast<const SWFDefineFont*>(movie_.Tags()[1].get()),
            nullptr);
  EXPECT_NE(dynamic_cast<const SWFDefineFontInfo*>(movie_.Tags()[2].get()),
            nullptr);
}

TEST_F(SetupFontTest, ReleaseSelectsBackThenDeletesFontThenDc) {
  Setup("Sans", {'A'});
  EXPECT_EQ(fake_.calls[0], "CreateDCA(DISPLAY)");
  EXPECT_EQ(fake_.calls[1], "CreateFontIndirectA(Sans)");
  EXPECT_EQ(fake_.calls[2], "SelectObject(dc1,font1)");
  EXPECT_EQ(fake_.liveDCs, 1);
  EXPECT_EQ(fake_.liveFonts, 1);

  fake_.calls.clear();
  font_.reset();
  EXPECT_EQ(fake_.calls, (Records{"SelectObject(dc1,stock)",
                                  "DeleteObject(font1)", "DeleteDC(dc1)"}));
  EXPECT_EQ(fake_.liveDCs, 0);
  EXPECT_EQ(fake_.liveFonts, 0);
  EXPECT_EQ(fake_.liveGlobals, 0);

  // A font the rasteriser could not make: nothing to select back or delete
  // but the DC.
  fake_.noFonts = true;
  Select("Sans", std::vector<uint16_t>{'A'});
  EXPECT_EQ(font_->font(), nullptr);
  fake_.calls.clear();
  font_.reset();
  EXPECT_EQ(fake_.calls, Records{"DeleteDC(dc2)"});
  EXPECT_EQ(fake_.liveDCs, 0);
}

TEST_F(SetupFontTest, SelectionsLeaveNothingLive) {
  {
    const SelectedFont first("Sans", std::vector<uint16_t>{'A'});
    const SelectedFont second("Sans", std::vector<uint16_t>{'B'});
    EXPECT_EQ(fake_.liveDCs, 2);
    EXPECT_EQ(fake_.liveFonts, 2);
  }
  EXPECT_EQ(fake_.liveDCs, 0);
  EXPECT_EQ(fake_.liveFonts, 0);
}

TEST_F(SetupFontTest, MetricsComeFromTheSelectedFontAndAreZeroWithout) {
  fake_.glyphs['A'].abc = ABC{21, 470, 21};
  fake_.ascent = 901;
  fake_.descent = -123;
  Setup("Sans", {'A'});
  const ABC abc = font_->CharABCWidths('A');
  EXPECT_EQ(abc.abcA, 21);
  EXPECT_EQ(abc.abcB, 470u);
  EXPECT_EQ(abc.abcC, 21);
  EXPECT_EQ(font_->CharAdvance('A'), 512);
  EXPECT_EQ(fake_.calls.back(), "GetCharABCWidthsA(dc1,0x0041,0x0041)");
  EXPECT_EQ(font_->OutlineTextMetrics().otmAscent, 901);
  EXPECT_EQ(font_->OutlineTextMetrics().otmDescent, -123);
  EXPECT_EQ(fake_.calls.back(), "GetOutlineTextMetricsA(dc1,212)");

  // Each code's widths are asked of the rasteriser once, and kept apart.
  fake_.glyphs['B'].abc = ABC{1, 300, 2};
  fake_.calls.clear();
  EXPECT_EQ(font_->CharAdvance('B'), 303);
  EXPECT_EQ(font_->CharAdvance('A'), 512);
  EXPECT_EQ(font_->CharABCWidths('B').abcB, 300u);
  EXPECT_EQ(fake_.calls, Records{"GetCharABCWidthsA(dc1,0x0042,0x0042)"});

  // A DC without an outline font answers nothing.
  fake_.noFonts = true;
  Select("Sans", std::vector<uint16_t>{'A'});
  EXPECT_EQ(font_->CharAdvance('A'), 0);
  EXPECT_EQ(font_->CharABCWidths('A').abcB, 0u);
  EXPECT_EQ(font_->OutlineTextMetrics().otmAscent, 0);
}

// Glyphs of many edges for the codes 'A' onwards, growing from 1000 edges by
// 300 a letter (some 4 to 22 KB each): the first font holds 11 of them.
class SetupFontsTest : public SetupFontTest {
 protected:
  CodeList BigGlyphs(int count) {
    CodeList codes;
    for (int i = 0; i < count; ++i) {
      OutlineBuilder outline;
      outline.Contour(0, 0);
      std::vector<std::pair<double, double>> points;
      for (int e = 0; e < 1000 + 300 * i; ++e)
        points.emplace_back(e % 2 ? 700 : 5, e * 0.2);
      outline.Line(points);
      const auto code = static_cast<uint16_t>('A' + i);
      fake_.glyphs[code].outline = outline.Build();
      codes.Add(code);
    }
    return codes;
  }
  struct Font {
    const SWFDefineFont* font;
    const SWFDefineFontInfo* info;
  };
  // The font tags in the movie, in order.
  std::vector<Font> Fonts() const {
    std::vector<Font> fonts;
    for (size_t i = 0; i + 1 < movie_.TagCount(); i += 2) {
      fonts.push_back(
          {dynamic_cast<const SWFDefineFont*>(movie_.Tags()[i].get()),
           dynamic_cast<const SWFDefineFontInfo*>(movie_.Tags()[i + 1].get())});
    }
    return fonts;
  }
};

TEST_F(SetupFontsTest, AListThatOneFontHoldsGivesSetupFontsTags) {
  const CodeList codes = BigGlyphs(5);
  Select("Sans", codes.codes());
  SWFMovie single;
  SetupFont(single, *font_, codes.codes());
  movie_.ReserveIds(2 + 7);  // the builder's other 7 characters
  const std::optional<FontSet> fonts = SetupFonts(movie_, *font_, codes);
  ASSERT_TRUE(fonts.has_value());
  ASSERT_EQ(movie_.TagCount(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(TagBytes(*movie_.Tags()[i]), TagBytes(*single.Tags()[i]));
  EXPECT_EQ(movie_.ReserveIds(1), 10);  // no more set aside
  const auto glyph = fonts->Find('C');
  ASSERT_TRUE(glyph.has_value());
  EXPECT_EQ(glyph->fontId, 1);
  EXPECT_EQ(glyph->index, 2);
  EXPECT_FALSE(fonts->Find('z').has_value());
}

TEST_F(SetupFontsTest, LongListsFillFontAfterFont) {
  const CodeList codes = BigGlyphs(26);
  Select("Sans", codes.codes());
  movie_.ReserveIds(2 + 7);
  const std::optional<FontSet> fonts = SetupFonts(movie_, *font_, codes);
  ASSERT_TRUE(fonts.has_value());
  const std::vector<Font> tags = Fonts();
  ASSERT_GT(tags.size(), 2u);
  ASSERT_EQ(tags.size(), fonts->Fonts().size());
  // The first pair takes ids 1 and 2; the others follow the 7 ids set aside
  // for what the builder defines next (3 to 9): 10, 12, ...
  EXPECT_EQ(movie_.Define(std::make_unique<SWFDefineFont>()), 3);
  std::vector<uint16_t> listed;
  for (size_t j = 0; j < tags.size(); ++j) {
    SCOPED_TRACE(j);
    ASSERT_NE(tags[j].font, nullptr);
    ASSERT_NE(tags[j].info, nullptr);
    const uint16_t id = j == 0 ? 1 : static_cast<uint16_t>(8 + 2 * j);
    EXPECT_EQ(tags[j].font->GetId(), id);
    const Bytes info = TagBytes(*tags[j].info);  // short header, then FontID
    EXPECT_EQ(info[2] | info[3] << 8, id);
    EXPECT_EQ(fonts->Fonts()[j].id, id);
    EXPECT_EQ(fonts->Fonts()[j].firstCode, listed.size());
    listed.insert(listed.end(), tags[j].info->CodeTable.begin(),
                  tags[j].info->CodeTable.end());
    EXPECT_EQ(tags[j].font->GlyphCount(), tags[j].info->CodeTable.size());
    // Every font is written, and every one but the last is full: its body
    // (id, offsets, glyphs) is as long as the next glyph's offset would be.
    EXPECT_TRUE(tags[j].font->OffsetsFit());
    const Bytes bytes = TagBytes(*tags[j].font);
    const uint32_t body =
        bytes[2] | bytes[3] << 8 | bytes[4] << 16 | bytes[5] << 24;
    if (j + 1 < tags.size()) {
      EXPECT_GE(body, 65536u);
    }
  }
  EXPECT_EQ(listed, codes.codes());  // the list in order, each code once
  for (size_t j = 0; j < tags.size(); ++j) {
    const uint16_t code = tags[j].info->CodeTable.back();
    EXPECT_EQ(fonts->Find(code)->fontId, tags[j].font->GetId());
    EXPECT_EQ(fonts->Find(code)->index, tags[j].info->CodeTable.size() - 1);
  }
}

TEST_F(SetupFontsTest, IdsBeyond65535Refuse) {
  const CodeList codes = BigGlyphs(14);  // two fonts
  Select("Sans", codes.codes());
  // The builder's one more character, and as many as leave the second pair
  // just room: the pairs take the first ids and the last.
  struct Case {
    int64_t builderIds;
    uint16_t first, second;
  };
  for (const Case& c : {Case{1, 1, 4}, Case{65531, 1, 65534}}) {
    SCOPED_TRACE(c.builderIds);
    SWFMovie movie;
    movie.ReserveIds(2 + c.builderIds);
    const std::optional<FontSet> fonts = SetupFonts(movie, *font_, codes);
    ASSERT_TRUE(fonts.has_value());
    ASSERT_EQ(fonts->Fonts().size(), 2u);
    EXPECT_EQ(fonts->Fonts()[0].id, c.first);
    EXPECT_EQ(fonts->Fonts()[1].id, c.second);
  }
  // Two pairs and 65532 more are one id too many for any movie.
  SWFMovie other;
  other.ReserveIds(2 + 65532);
  EXPECT_FALSE(SetupFonts(other, *font_, codes).has_value());
}

TEST(CodeListTest, DistinctCodesInOrderOfFirstAppearance) {
  CodeList list;
  list.AddText(
      "AB\x82\xa0"
      "A\xb1\x82\xa0\x83");  // ends on a lead byte
  EXPECT_EQ(list.codes(),
            (std::vector<uint16_t>{'A', 'B', 0x82A0, 0xB1, 0x8300}));
  EXPECT_EQ(list.IndexOf(0x82A0), 2u);
  EXPECT_FALSE(list.IndexOf('C').has_value());
  EXPECT_EQ(list.Add('B'), 1);
  EXPECT_EQ(list.Add(0xFFFF), 5);
  EXPECT_EQ(list.IndexOf(0xFFFF), 5u);
}

TEST(CodeListTest, ThousandsOfCodesKeepTheirIndices) {
  CodeList list;
  for (uint32_t code = 0x8140; code < 0x8140 + 8000; ++code)
    list.Add(static_cast<uint16_t>(code));
  for (uint32_t code = 0x8140; code < 0x8140 + 8000; ++code) {
    ASSERT_EQ(list.Add(static_cast<uint16_t>(code)),
              static_cast<int>(code - 0x8140));
  }
  EXPECT_EQ(list.size(), 8000u);
}

// Every 16-bit code, 0 included, in a scrambled order: each keeps the index
// of its first appearance however the table's slots collide.
TEST(CodeListTest, EveryCodeOfTheRange) {
  CodeList list;
  const auto nth = [](uint32_t i) {
    return static_cast<uint16_t>(i * 40503u + 7);
  };
  for (uint32_t i = 0; i < 0x10000; ++i)
    ASSERT_EQ(list.Add(nth(i)), static_cast<int>(i));
  for (uint32_t i = 0; i < 0x10000; ++i) ASSERT_EQ(list.IndexOf(nth(i)), i);
  EXPECT_EQ(list.size(), 0x10000u);
}

}  // namespace
}  // namespace swfgen
