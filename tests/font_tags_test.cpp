#include "swf/font_tags.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/fixtures.h"
#include "swf/movie.h"

namespace swfgen {
namespace {

using testing::Hex;
using testing::TagBytes;

std::unique_ptr<SWFShape> EmptyGlyph() {
  auto shape = std::make_unique<SWFShape>();
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  return shape;
}

uint32_t GlyphSize(const SWFShape& shape) {
  SWFStream stream;
  shape.Write(stream);
  return stream.TotalLength();
}

// A glyph of exactly `bytes` bytes (at least 16) as the font writes it:
// widths byte, a run of 12-bit horizontal and 11-bit vertical edges, end.
std::unique_ptr<SWFShape> GlyphOfSize(uint32_t bytes) {
  const uint32_t edgeBits = 8 * bytes - 8 - 6;
  uint32_t vertical = 0;
  while ((edgeBits - 11 * vertical) % 12 != 0) ++vertical;
  const uint32_t horizontal = (edgeBits - 11 * vertical) / 12;
  auto shape = std::make_unique<SWFShape>();
  for (uint32_t i = 0; i < horizontal; ++i) {
    shape->AddRecord(std::make_unique<SWFStraightEdgeRecord>(5, 0));
  }
  for (uint32_t i = 0; i < vertical; ++i) {
    shape->AddRecord(std::make_unique<SWFStraightEdgeRecord>(0, -3));
  }
  shape->AddRecord(std::make_unique<SWFEndShapeRecord>());
  shape->SetNumFillBits(1);
  EXPECT_EQ(GlyphSize(*shape), bytes);
  return shape;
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
  }
}

// A missing glyph keeps its index, so glyphs and codes stay paired.
TEST_F(FontTags, MissingGlyphBecomesAnEmptyGlyph) {
  SWFDefineFont font;
  font.SetId(1);
  font.AddGlyph(nullptr);
  font.AddGlyph(EmptyGlyph());
  EXPECT_EQ(TagBytes(font), Hex("8A 02 01 00 04 00 06 00 10 00 10 00"));
}

TEST_F(FontTags, AddGlyphGivesTheFontsIndexWidths) {
  SWFDefineFont font;
  font.SetId(1);
  auto glyph = std::make_unique<SWFShape>();
  glyph->SetNumLineBits(3);
  font.AddGlyph(std::move(glyph));
  ASSERT_EQ(font.GlyphCount(), 1u);
  EXPECT_EQ(font.Glyphs()[0]->numFillBits, 1u);
  EXPECT_EQ(font.Glyphs()[0]->numLineBits, 0u);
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
      {"NoLeadByte", {0xA041}, "49 03 01 00 04 53 61 6E 73 10 41"},
      {"LastLeadByte", {0xFC40}, "4A 03 01 00 04 53 61 6E 73 11 40 FC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SWFDefineFontInfo info("Sans", 1, ShiftJIS, 0, 0);
    for (uint16_t code : c.codes) info.AddCode(code);
    EXPECT_EQ(TagBytes(info), Hex(c.bytes));
  }
}

TEST_F(FontTags, FontInfoFlagsFollowEncodingItalicAndBold) {
  struct Case {
    uint16_t encoding, italic, bold;
    uint8_t flags;
  };
  const Case cases[] = {{ShiftJIS, 0, 0, 0x10},
                        {Unicode, 0, 0, 0x20},
                        {ANSI, 0, 0, 0x08},
                        {ShiftJIS, 1, 0, 0x14},
                        {ShiftJIS, 0, 1, 0x12},
                        // Each flag is written as its lowest bit.
                        {ShiftJIS, 2, 3, 0x12}};
  for (const auto& c : cases) {
    SWFDefineFontInfo info("A", 7, c.encoding, c.italic, c.bold);
    const auto bytes = TagBytes(info);
    ASSERT_EQ(bytes.size(), 2u + 2 + 1 + 1 + 1);
    EXPECT_EQ(bytes[6], c.flags) << c.encoding << c.italic << c.bold;
  }
}

TEST_F(FontTags, FontInfoNameFitsItsLengthByte) {
  // 254 ASCII bytes, then a double-byte character that would make 256:
  // the name stops before it rather than writing a wrapped length.
  const std::string name = std::string(254, 'a') + "\x82\xA0" + "b";
  SWFDefineFontInfo info(name, 1, ShiftJIS, 0, 0);
  const auto bytes = TagBytes(info);
  ASSERT_GE(bytes.size(), 9u);
  EXPECT_EQ(bytes[8], 254);
  EXPECT_EQ(bytes.size(), 6u + 2 + 1 + 254 + 1);
}

TEST_F(FontTags, FontAndInfoTakeConsecutiveIds) {
  SWFMovie movie;
  auto font = std::make_unique<SWFDefineFont>();
  auto info = std::make_unique<SWFDefineFontInfo>("Sans", 0, ShiftJIS, 0, 0);
  const SWFDefineFontInfo& written = *info;
  EXPECT_EQ(movie.Define(std::move(font)), 1);
  info->SetFontId(1);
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
