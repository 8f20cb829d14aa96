#include "swf/font_tags.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/byte_cases.h"
#include "support/fixtures.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

using testing::Hex;
using testing::TagBytes;

SWFShape EmptyGlyph() { return {{SWFEndShapeRecord{}}}; }

// As the font writes it: fill bits 1, line bits 0.
uint32_t GlyphSize(const SWFShape& shape) {
  SWFStream stream;
  WriteShape(stream, shape, 1, 0);
  return stream.TotalLength();
}

// A glyph of exactly `bytes` bytes (at least 16) as the font writes it:
// widths byte, a run of 12-bit horizontal and 11-bit vertical edges, end.
SWFShape GlyphOfSize(uint32_t bytes) {
  const uint32_t edgeBits = 8 * bytes - 8 - 6;
  uint32_t vertical = 0;
  while ((edgeBits - 11 * vertical) % 12 != 0) ++vertical;
  const uint32_t horizontal = (edgeBits - 11 * vertical) / 12;
  SWFShape shape;
  for (uint32_t i = 0; i < horizontal; ++i)
    shape.ShapeRecords.push_back(SWFStraightEdgeRecord{5, 0});
  for (uint32_t i = 0; i < vertical; ++i)
    shape.ShapeRecords.push_back(SWFStraightEdgeRecord{0, -3});
  shape.ShapeRecords.push_back(SWFEndShapeRecord{});
  EXPECT_EQ(GlyphSize(shape), bytes);
  return shape;
}

SWFDefineFontInfo SansInfo(std::vector<uint16_t> codes = {}) {
  SWFDefineFontInfo info;
  info.FontID = 1;
  info.FontName = "Sans";
  info.CodeTable = std::move(codes);
  return info;
}

class FontTags : public ::testing::Test {};

TEST_F(FontTags, DefineFontBytes) {
  const struct {
    int glyphs;
    const char* bytes;
  } cases[] = {
      {0, "82 02 01 00"},
      // Two different blank characters: two empty glyph shapes.
      {2, "8A 02 01 00 04 00 06 00 10 00 10 00"},
  };
  for (const auto& c : cases) {
    SWFDefineFont font;
    font.SetId(1);
    for (int i = 0; i < c.glyphs; ++i) font.AddGlyph(EmptyGlyph());
    EXPECT_EQ(TagBytes(font), Hex(c.bytes)) << c.glyphs << " glyphs";
    EXPECT_TRUE(testing::ReadsBackAs(Hex(c.bytes), font)) << c.glyphs;
  }
}

// A glyph without an outline keeps its index, so glyphs and codes stay
// paired: a shape without records becomes the end record alone.
TEST_F(FontTags, MissingGlyphBecomesAnEmptyGlyph) {
  SWFDefineFont font;
  font.SetId(1);
  font.AddGlyph(SWFShape{});
  font.AddGlyph(EmptyGlyph());
  EXPECT_EQ(TagBytes(font), Hex("8A 02 01 00 04 00 06 00 10 00 10 00"));
  ASSERT_EQ(font.GlyphCount(), 2u);
  EXPECT_EQ(font.GlyphShapeTable()[0].ShapeRecords.size(), 1u);
}

// The glyphs' shapes take the font's index widths, 1 and 0: a style change
// selecting fill style 1 writes its index in one bit.
TEST_F(FontTags, GlyphsTakeTheFontsIndexWidths) {
  SWFDefineFont font;
  font.SetId(1);
  font.AddGlyph({{SWFStyleChangeRecord{.FillStyle1 = 1}, SWFEndShapeRecord{}}});
  EXPECT_EQ(TagBytes(font), Hex("87 02 01 00 02 00 10 12 00"));
}

TEST_F(FontTags, OffsetsCountFromTheTableStart) {
  SWFDefineFont font;
  font.SetId(1);
  font.AddGlyph(GlyphOfSize(20));
  font.AddGlyph(GlyphOfSize(17));
  font.AddGlyph(EmptyGlyph());
  const auto bytes = TagBytes(font);
  // header, id, then offsets 6, 6 + 20, 6 + 37
  ASSERT_EQ(bytes.size(), 2u + 2 + 6 + 20 + 17 + 2);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 10),
            Hex("06 00 1A 00 2B 00"));
}

// The body goes out behind a header written first: from 63 bytes on that
// header must be the long one, with the length the body then has.
TEST_F(FontTags, LongBodyTakesTheLongHeader) {
  SWFDefineFont font;
  font.SetId(1);
  font.AddGlyph(GlyphOfSize(60));
  font.AddGlyph(EmptyGlyph());
  const auto bytes = TagBytes(font);
  ASSERT_EQ(bytes.size(), 6u + 2 + 4 + 60 + 2);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12),
            Hex("BF 02 44 00 00 00 01 00 04 00 40 00"));
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 2, bytes.end()), Hex("10 00"));
}

struct FontInfoCase {
  const char* name;
  std::vector<uint16_t> codes;
  const char* bytes;
  FontEncoding encoding = FontEncoding::ShiftJis;
  // The codes the bytes read back as, when not the codes written.
  std::optional<std::vector<uint16_t>> read = std::nullopt;
};

TEST_F(FontTags, DefineFontInfoBytes) {
  const FontInfoCase cases[] = {
      {"Ascii", {0x41, 0x42}, "4A 03 01 00 04 53 61 6E 73 10 41 42"},
      {"DoubleByte",
       {0x41, 0x82A0},
       "4C 03 01 00 04 53 61 6E 73 11 41 00 A0 82"},
      // Half-width katakana is a single byte: the codes stay narrow.
      {"HalfWidthKatakana",
       {0x41, 0xB1},
       "4A 03 01 00 04 53 61 6E 73 10 41 B1"},
      // A high byte that is no lead byte (0xA0) does not widen either.
      {"NoLeadByte",
       {0xA041},
       "49 03 01 00 04 53 61 6E 73 10 41",
       FontEncoding::ShiftJis,
       std::vector<uint16_t>{0x41}},
      {"LastLeadByte", {0xFC40}, "4A 03 01 00 04 53 61 6E 73 11 40 FC"},
      // CP1252: flagged ANSI, one byte a code, 0x80..0x9F included.
      {"Ansi",
       {0xE9, 0x80, 0x93},
       "4B 03 01 00 04 53 61 6E 73 08 E9 80 93",
       FontEncoding::Ansi},
      // UCS-2: neither ANSI nor Shift-JIS, and two bytes a code even for
      // ASCII.
      {"Ucs2Ascii",
       {0x41},
       "4A 03 01 00 04 53 61 6E 73 01 41 00",
       FontEncoding::Unicode},
      {"Ucs2",
       {0x41, 0x03B1, 0xAC00},
       "4E 03 01 00 04 53 61 6E 73 01 41 00 B1 03 00 AC",
       FontEncoding::Unicode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SWFDefineFontInfo info = SansInfo(c.codes);
    info.Encoding = c.encoding;
    EXPECT_EQ(TagBytes(info), Hex(c.bytes));
    info.CodeTable = c.read.value_or(c.codes);
    EXPECT_TRUE(testing::ReadsBackAs(Hex(c.bytes), info));
  }
}

TEST_F(FontTags, FontInfoFlagsFollowEncodingItalicAndBold) {
  struct Case {
    FontEncoding encoding;
    bool italic, bold;
    uint8_t flags;
  };
  const Case cases[] = {{FontEncoding::ShiftJis, false, false, 0x10},
                        {FontEncoding::Unicode, false, false, 0x01},
                        {FontEncoding::Ansi, false, false, 0x08},
                        {FontEncoding::ShiftJis, true, false, 0x14},
                        {FontEncoding::ShiftJis, false, true, 0x12},
                        {FontEncoding::Ansi, true, true, 0x0E}};
  for (const auto& c : cases) {
    SWFDefineFontInfo info;
    info.FontID = 7;
    info.FontName = "A";
    info.Encoding = c.encoding;
    info.FontFlagsItalic = c.italic;
    info.FontFlagsBold = c.bold;
    const auto bytes = TagBytes(info);
    ASSERT_EQ(bytes.size(), 2u + 2 + 1 + 1 + 1);
    EXPECT_EQ(bytes[6], c.flags)
        << static_cast<int>(c.encoding) << c.italic << c.bold;
  }
}

TEST_F(FontTags, FontInfoNameFitsItsLengthByte) {
  // 254 ASCII bytes, then a double-byte character that would make 256:
  // the name stops before it rather than writing a wrapped length.
  const std::string name = std::string(254, 'a') + "\x82\xA0" + "b";
  SWFDefineFontInfo info = SansInfo();
  info.FontName = name;
  const auto bytes = TagBytes(info);
  ASSERT_GE(bytes.size(), 9u);
  EXPECT_EQ(bytes[8], 254);
  EXPECT_EQ(bytes.size(), 6u + 2 + 1 + 254 + 1);
}

TEST_F(FontTags, FontAndInfoTakeConsecutiveIds) {
  SWFMovie movie;
  auto font = std::make_unique<SWFDefineFont>();
  auto info = std::make_unique<SWFDefineFontInfo>(SansInfo());
  const SWFDefineFontInfo& written = *info;
  EXPECT_EQ(movie.Define(std::move(font)), 1);
  EXPECT_EQ(movie.Define(std::move(info)), 2);
  EXPECT_EQ(written.GetId(), 2);
  EXPECT_EQ(movie.Define(std::make_unique<SWFDefineFont>()), 3);
  // The info's own id appears nowhere: the body names the font.
  const auto bytes = TagBytes(written);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[3], 0);
}

// The last offset is 2N plus every glyph but the last and must stay below
// 65536. 152 glyphs: 150 of 432 bytes put glyph 151 at 304 + 64800 = 65104,
// so a glyph 151 of 431 bytes puts the last glyph at 65535.
TEST_F(FontTags, OffsetsFitOnlyBelow64KiB) {
  struct Case {
    uint32_t glyph151;
    bool fits;
  };
  const Case cases[] = {{431, true}, {432, false}, {5000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glyph151);
    SWFDefineFont font;
    font.SetId(1);
    for (int i = 0; i < 150; ++i) font.AddGlyph(GlyphOfSize(432));
    font.AddGlyph(GlyphOfSize(c.glyph151));
    // The last glyph is not behind any offset, however large it is.
    font.AddGlyph(GlyphOfSize(60000));
    EXPECT_EQ(font.OffsetsFit(), c.fits);
    const auto bytes = TagBytes(font);
    if (!c.fits) {
      EXPECT_TRUE(bytes.empty()) << "a font with wrapped offsets was written";
      continue;
    }
    // Long header (6 bytes), id, then the table; the last entry is 65535.
    ASSERT_GT(bytes.size(), 8u + 2 * 152);
    const size_t last = 8 + 2 * 151;
    EXPECT_EQ(bytes[last] | bytes[last + 1] << 8, 65535);
  }
}

TEST_F(FontTags, ManyLargeGlyphsDoNotFit) {
  SWFDefineFont font;
  font.SetId(1);
  for (int i = 0; i < 3000; ++i) {
    font.AddGlyph(GlyphOfSize(100));
    if (i == 600) {
      EXPECT_TRUE(font.OffsetsFit());
    }
  }
  EXPECT_FALSE(font.OffsetsFit());
  EXPECT_TRUE(TagBytes(font).empty());
}

}  // namespace
}  // namespace swfgen
