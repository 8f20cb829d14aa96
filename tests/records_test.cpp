// Basic records (RGB, RGBA, RECT, MATRIX, CXFORMWITHALPHA) and the
// display-list tags, checked against known byte strings.
#include "swf/records.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "swf/display_list.h"

namespace swfgen {
namespace {

using Bytes = std::vector<uint8_t>;

using RecordCase = testing::WriteCase;

class RecordBytesTest : public ::testing::TestWithParam<RecordCase> {};

// Each case starts on a fresh stream, so its record begins on a byte boundary. The alignment check
// makes a record responsible for padding its own last byte; the test never calls Align itself.
TEST_P(RecordBytesTest, WritesExpectedBytes) {
  SWFStream stream;
  GetParam().write(stream);
  EXPECT_TRUE(stream.IsAligned());
  EXPECT_EQ(stream.Bytes(), GetParam().expected);
}

// AddTerms stays unset, which clears its flag and leaves its four fields out altogether. A factor
// of 256 stands for 1.0.
SWFCxformWithAlpha MultOnly(int32_t r, int32_t g, int32_t b, int32_t a) {
  return {.MultTerms = SWFMultTerms{r, g, b, a}};
}

// Translate is set even for (0, 0), so the matrix still writes two 1-bit fields and takes 9 bits,
// padded to two bytes. An unset Translate gives width 0 and a single byte.
SWFMatrix Translation(int32_t x, int32_t y) {
  return {.Translate = SWFTranslate{x, y}};
}

// Bit fields fill each byte from the high bit down, while the 16-bit values in tags go low byte
// first.
const RecordCase kRecordCases[] = {
    {"ColorRGB",
     [](SWFStream& s) {
       WriteRGB(s, {0x12, 0x34, 0x56});
     },
     {0x12, 0x34, 0x56}},
    {"ColorRGBA",
     [](SWFStream& s) {
       WriteRGBA(s, Opaque({0x12, 0x34, 0x56}));
     },
     {0x12, 0x34, 0x56, 0xFF}},
    {"ColorFromRGBValue",
     [](SWFStream& s) { WriteRGB(s, RGBFromValue(0x123456)); },
     {0x12, 0x34, 0x56}},
    {"ColorKeepsTheLowThreeBytesOnly",
     [](SWFStream& s) { WriteRGB(s, RGBFromValue(0xFF1234FF)); },
     {0x12, 0x34, 0xFF}},
    {"EmptyRect", [](SWFStream& s) { WriteRect(s, {}); }, {0x08, 0x00}},
    {"RectFieldsInWrittenOrder",
     [](SWFStream& s) {
       // 1440 needs 11 bits and a sign, so all four fields take 12: 5 + 4 * 12 = 53 bits, padded
       // to 7 bytes.
       WriteRect(s, {.Xmin = -240, .Xmax = 1440, .Ymin = -240, .Ymax = 480});
     },
     {0x67, 0x88, 0x2D, 0x07, 0x88, 0x0F, 0x00}},
    {"IdentityMatrix", [](SWFStream& s) { WriteMatrix(s, {}); }, {0x00}},
    {"ZeroTranslationMatrix",
     [](SWFStream& s) { WriteMatrix(s, Translation(0, 0)); },
     {0x02, 0x00}},
    {"TranslationOnlyMatrix",
     [](SWFStream& s) { WriteMatrix(s, Translation(20, 0)); },
     {0x0C, 0xA0, 0x00}},
    {"ScaleRotateTranslateMatrix",
     [](SWFStream& s) {
       // A Rotate that is set but zero still writes its flag, a width of 1 and two zero bits.
       WriteMatrix(s, {.Scale = SWFScale{65536, 65536},
                       .Rotate = SWFRotate{0, 0},
                       .Translate = SWFTranslate{100, 200}});
     },
     {0xC9, 0x00, 0x00, 0x40, 0x00, 0x21, 0x12, 0x64, 0x64, 0x00}},
    // Each pair is as wide as it needs, NScaleBits 18, NRotateBits 9 and
    // NTranslateBits 6.
    {"MatrixWidthsPerPart",
     [](SWFStream& s) {
       WriteMatrix(s, {.Scale = SWFScale{65536, -3},
                       .Rotate = SWFRotate{255, 0},
                       .Translate = SWFTranslate{20, 0}});
     },
     testing::Hex("C9 00 00 FF FF 69 7F 80 0C A0 00")},
    {"NeutralCxform",
     [](SWFStream& s) { WriteCxformWithAlpha(s, {}); },
     {0x04}},
    {"MultiplyOnlyCxform",
     [](SWFStream& s) {
       // 256 needs 9 bits and a sign, so Nbits is 10 and 128 takes 10 bits too: 6 + 4 * 10 = 46
       // bits, padded to 6 bytes.
       WriteCxformWithAlpha(s, MultOnly(256, 256, 256, 128));
     },
     {0x69, 0x00, 0x40, 0x10, 0x02, 0x00}},
    {"MultiplyOnlyCxformFullAlpha",
     [](SWFStream& s) {
       WriteCxformWithAlpha(s, MultOnly(256, 256, 256, 256));
     },
     {0x69, 0x00, 0x40, 0x10, 0x04, 0x00}},
    // One Nbits (11, for the add term 1000) for both groups.
    {"MultiplyAndAddCxformShareTheirWidth",
     [](SWFStream& s) {
       WriteCxformWithAlpha(s, {.MultTerms = SWFMultTerms{1, 1, 1, 1},
                                .AddTerms = SWFAddTerms{0, 0, 0, 1000}});
     },
     testing::Hex("EC 00 80 10 02 00 40 00 00 00 0F A0")},
    {"SetBackgroundColor",
     [](SWFStream& s) {
       // The tag header packs code and length: 9 << 6 | 3 = 0x0243, low byte first.
       SWFSetBackgroundColor({0x12, 0x34, 0x56}).Write(s);
     },
     {0x43, 0x02, 0x12, 0x34, 0x56}},
    {"PlaceNewCharacter",
     [](SWFStream& s) { PlaceCharacter(1, 3, SWFMatrix{})->Write(s); },
     {0x88, 0x06, 0x16, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}},
    {"PlaceNewCharacterWithCxform",
     [](SWFStream& s) {
       // A neutral transform that is passed still sets flag 0x08 (0x16 becomes 0x1E) and adds its
       // byte 0x04 between the matrix and the final two bytes.
       PlaceCharacter(1, 3, SWFMatrix{}, SWFCxformWithAlpha{})->Write(s);
     },
     {0x89, 0x06, 0x1E, 0x01, 0x00, 0x03, 0x00, 0x00, 0x04, 0x00, 0x00}},
    {"ModifyWithMatrixAndCxform",
     [](SWFStream& s) {
       ModifyCharacter(2, SWFMatrix{}, SWFCxformWithAlpha{})->Write(s);
     },
     {0x85, 0x06, 0x0D, 0x02, 0x00, 0x00, 0x04}},
    {"ModifyWithoutMatrixAndCxform",
     [](SWFStream& s) {
       SWFPlaceObject2 place;
       place.Move = true;
       place.Depth = 2;
       place.Write(s);
     },
     {0x83, 0x06, 0x01, 0x02, 0x00}},
    {"NameBeforeClipDepth",
     [](SWFStream& s) {
       // Flags 0x61 are clip depth 0x40, name 0x20 and move 0x01. The name ends in a zero byte,
       // and the clip depth follows it low byte first.
       SWFPlaceObject2 place;
       place.Move = true;
       place.Depth = 2;
       place.Name = "ab";
       place.ClipDepth = 0x0304;
       place.Write(s);
     },
     {0x88, 0x06, 0x61, 0x02, 0x00, 0x61, 0x62, 0x00, 0x04, 0x03}},
    {"RemoveObject2",
     [](SWFStream& s) { SWFRemoveObject2(5).Write(s); },
     {0x02, 0x07, 0x05, 0x00}},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(ByteExamples, RecordBytesTest,
                         ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return info.param.name; });

// NTranslateBits, the 5 bits after the two clear flags, as written.
TEST(RecordWidthTest, SignedGroupsSizeByMagnitude) {
  struct Case {
    int32_t value;
    uint32_t width;
  };
  // The width is the bits of the magnitude plus a sign bit, so -4 takes 4 bits like 4, although 3
  // would hold it in two's complement.
  const Case cases[] = {{0, 1},  {1, 2},   {-1, 2},   {4, 4},
                        {-4, 4}, {255, 9}, {256, 10}, {-32768, 17}};
  for (const auto& c : cases) {
    SWFStream stream;
    WriteMatrix(stream, Translation(c.value, 0));
    // Bit 0 already belongs to the X field, hence the shift: for a translation of 20 the first
    // byte is 0x0C, which gives 6.
    EXPECT_EQ(stream.Bytes()[0] >> 1 & 0x1F, c.width) << c.value;
  }
}

}  // namespace
}  // namespace swfgen
