#include "swf/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/byte_cases.h"
#include "support/fixtures.h"
#include "support/read_back.h"
#include "swf/font_tags.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

using testing::Hex;
using testing::ReadMovie;
using testing::TagBytes;

SWFTextStyleRecord Style(std::optional<int16_t> xOffset = std::nullopt) {
  return {.FontID = 1,
          .TextColor = SWFRGBA{0x11, 0x22, 0x33, 0xFF},
          .XOffset = xOffset,
          .TextHeight = 400};
}

SWFGlyphRecord Glyphs(std::vector<std::pair<uint16_t, uint16_t>> entries) {
  SWFGlyphRecord record;
  for (auto [index, advance] : entries) {
    EXPECT_TRUE(record.AddGlyph({index, advance}));
  }
  return record;
}

std::unique_ptr<SWFDefineText2> LabelTag() {
  auto tag = std::make_unique<SWFDefineText2>();
  tag->TextBounds = {.Xmin = -400, .Xmax = 1466, .Ymin = -400, .Ymax = 800};
  return tag;
}

std::vector<uint8_t> StyleBytes(const SWFTextStyleRecord& style) {
  SWFStream stream;
  WriteTextStyleRecord(stream, style);
  return stream.Bytes();
}

// A glyph record written with the tag's widths, padded to a whole byte.
std::vector<uint8_t> GlyphBytes(const SWFGlyphRecord& glyphs,
                                unsigned glyphBits, unsigned advanceBits) {
  SWFStream stream;
  WriteGlyphRecord(stream, glyphs, glyphBits, advanceBits);
  stream.Align();
  return stream.Bytes();
}

// A style record read from its flag byte on.
SWFTextStyleRecord ReadStyle(SWFReader& reader) {
  return ReadTextStyleRecord(reader, reader.U8());
}

TEST(TextRecords, Bytes) {
  const testing::ByteCase cases[] = {
      testing::RecordRow(
          "Style", Style(),
          [](SWFStream& s, const SWFTextStyleRecord& r) {
            WriteTextStyleRecord(s, r);
          },
          ReadStyle, Hex("8C 01 00 11 22 33 FF 90 01")),
      testing::RecordRow(
          "StyleWithOffset", Style(1000),
          [](SWFStream& s, const SWFTextStyleRecord& r) {
            WriteTextStyleRecord(s, r);
          },
          ReadStyle, Hex("8D 01 00 11 22 33 FF E8 03 90 01")),
      testing::RecordRow(
          "Glyphs", Glyphs({{0, 533}, {1, 533}}),
          [](SWFStream& s, const SWFGlyphRecord& r) {
            WriteGlyphRecord(s, r, 2, 11);
            s.Align();
          },
          [](SWFReader& r) { return ReadGlyphRecord(r, 2, 11); },
          Hex("02 10 AA 85 40")),
      testing::RecordRow(
          "NoGlyphs", SWFGlyphRecord(),
          [](SWFStream& s, const SWFGlyphRecord& r) {
            WriteGlyphRecord(s, r, 0, 0);
          },
          [](SWFReader& r) { return ReadGlyphRecord(r, 0, 0); }, Hex("00")),
  };
  for (const testing::ByteCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ExpectWrittenAndRead(c);
  }
  EXPECT_EQ(StyleBytes(Style()), Hex("8C 01 00 11 22 33 FF 90 01"));
  EXPECT_EQ(GlyphBytes(SWFGlyphRecord(), 0, 0), Hex("00"));
}

TEST(TextRecords, GlyphRecordWidthsCarryASignBit) {
  using Records = std::vector<SWFTextRecord>;
  EXPECT_EQ(GlyphBits(Records{SWFGlyphRecord()}), 0u);
  EXPECT_EQ(AdvanceBits(Records{SWFGlyphRecord()}), 0u);
  EXPECT_EQ(GlyphBits(Records{Glyphs({{0, 0}})}), 1u);
  EXPECT_EQ(AdvanceBits(Records{Glyphs({{0, 0}})}), 1u);
  const Records wider{Style(), Glyphs({{1, 533}, {0, 12}})};
  EXPECT_EQ(GlyphBits(wider), 2u);
  EXPECT_EQ(AdvanceBits(wider), 11u);
  EXPECT_EQ(GlyphBits(Records{Style()}), 0u);
  EXPECT_EQ(AdvanceBits(Records{Style()}), 0u);
}

TEST(TextRecords, GlyphRecordHoldsAtMost127Entries) {
  SWFGlyphRecord record;
  for (size_t i = 0; i < 127; ++i) {
    ASSERT_TRUE(record.AddGlyph({1, 1}));
  }
  EXPECT_FALSE(record.AddGlyph({1, 1}));
  EXPECT_EQ(record.GlyphEntries.size(), 127u);
  EXPECT_EQ(GlyphBytes(record, 2, 2)[0], 0x7F);
}

class DefineText2Test : public ::testing::Test {};

TEST_F(DefineText2Test, OneStyleAndOneGlyphRecord) {
  auto tag = LabelTag();
  tag->SetId(3);  // a font and its font info come first
  tag->TextRecords = {Style(), Glyphs({{0, 533}, {1, 533}})};
  const auto bytes = Hex(
      "5B 08 03 00 67 38 2D D7 38 19 00 00 02 0B 8C 01 00 11 22 33 FF 90 01 02 "
      "10 AA 85 40 00");
  EXPECT_EQ(TagBytes(*tag), bytes);
  EXPECT_TRUE(testing::ReadsBackAs(bytes, *tag));
}

TEST_F(DefineText2Test, OnlyAnEmptyGlyphRecordHasZeroWidths) {
  auto tag = LabelTag();
  tag->TextRecords = {SWFGlyphRecord()};
  const auto bytes = TagBytes(*tag);
  // header, id, RECT (7 bytes), identity MATRIX; then widths, record, end
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()),
            Hex("00 00 00 00"));
}

// A font of four empty glyphs. Defined before the text, it takes id 1, the
// font Style() selects.
std::unique_ptr<SWFDefineFont> FourGlyphFont() {
  auto font = std::make_unique<SWFDefineFont>();
  for (int i = 0; i < 4; ++i) font->AddGlyph(SWFShape{});
  return font;
}

// The text in a movie after its font, read back the way players read it:
// each TEXTRECORD from a byte boundary, up to the end flag.
ReadMovie ReadInMovie(std::unique_ptr<SWFDefineFont> font,
                      std::unique_ptr<SWFDefineText2> text) {
  SWFMovie movie;
  movie.Define(std::move(font));
  movie.Define(std::move(text));
  SWFStream stream;
  movie.WriteMovie(stream, 2000, 1000, 12);
  return testing::ReadSwf(stream.Bytes());
}

TEST_F(DefineText2Test, SeveralPairsAlignAfterEachGlyphRecord) {
  auto font = FourGlyphFont();
  auto tag = LabelTag();
  tag->TextRecords = {Style(),
                      Glyphs({{0, 533}}),  // 1 + 7 + 3 + 11 bits: not bytes
                      Style(1000), Glyphs({{2, 10}, {3, 20}})};
  const auto bytes = TagBytes(*tag);
  // header, id, RECT, MATRIX, widths, style, glyphs, style, glyphs, end
  ASSERT_EQ(bytes.size(), 2u + 2 + 7 + 1 + 2 + 9 + 3 + 11 + 5 + 1);
  // Widths are tag-wide: index 3 needs 3 bits, advance 533 needs 11.
  EXPECT_EQ(bytes[12], 3);
  EXPECT_EQ(bytes[13], 11);
  // First glyph record: 0000 0001 | 000 01000 | 010101, padded with 00.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 23, bytes.begin() + 26),
            Hex("01 08 54"));
  // The second style record starts on the next byte, with its x offset.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 26, bytes.begin() + 37),
            Hex("8D 01 00 11 22 33 FF E8 03 90 01"));
  EXPECT_EQ(bytes[14], 0x8C);  // the first style record

  // Read the way players read it, each TEXTRECORD from a byte boundary up
  // to the end flag: the two pairs of a style record and its glyph record
  // as written.
  const std::vector<SWFTextRecord> written = tag->TextRecords;
  const ReadMovie movie = ReadInMovie(std::move(font), std::move(tag));
  ASSERT_TRUE(movie.ok()) << movie.ErrorText();
  EXPECT_EQ(movie.TagsOf<SWFDefineText2>().at(0)->TextRecords, written);
}

TEST_F(DefineText2Test, SinglePairReadsBackAsOneRecord) {
  auto font = FourGlyphFont();
  auto tag = LabelTag();
  tag->TextRecords = {Style(), Glyphs({{0, 533}, {1, 533}})};
  const std::vector<SWFTextRecord> written = tag->TextRecords;
  const ReadMovie movie = ReadInMovie(std::move(font), std::move(tag));
  ASSERT_TRUE(movie.ok()) << movie.ErrorText();
  EXPECT_EQ(movie.TagsOf<SWFDefineText2>().at(0)->TextRecords, written);
}

}  // namespace
}  // namespace swfgen
