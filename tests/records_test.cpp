// Basic records (RGB, RECT, MATRIX, CXFORMWITHALPHA) and the display-list
// tags, checked against known byte strings.
#include "swf/records.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "support/bytes.h"
#include "swf/display_list.h"

namespace swfgen {
namespace {

using Bytes = std::vector<uint8_t>;

using RecordCase = testing::WriteCase;

class RecordBytesTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordBytesTest, WritesExpectedBytes) {
  SWFStream stream;
  GetParam().write(stream);
  EXPECT_TRUE(stream.IsAligned());
  EXPECT_EQ(stream.Bytes(), GetParam().expected);
}

SWFColor WithAlpha(SWFColor color) {
  color.hasAlpha = true;
  return color;
}

std::unique_ptr<SWFCxform> MultOnly(int32_t r, int32_t g, int32_t b,
                                    int32_t a) {
  return std::make_unique<SWFCxform>(0, 1, r, g, b, a, 0, 0, 0, 0);
}

std::unique_ptr<SWFCxform> Neutral() {
  return std::make_unique<SWFCxform>(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

const RecordCase kRecordCases[] = {
    {"ColorRGB",
     [](SWFStream& s) { SWFColor(0x12, 0x34, 0x56).Write(s); },
     {0x12, 0x34, 0x56}},
    {"ColorRGBA",
     [](SWFStream& s) { WithAlpha(SWFColor(0x12, 0x34, 0x56)).Write(s); },
     {0x12, 0x34, 0x56, 0xFF}},
    {"ColorFromRGBValue",
     [](SWFStream& s) { SWFColor::FromRGB(0x123456).Write(s); },
     {0x12, 0x34, 0x56}},
    {"ColorKeepsLowByteOnly",
     [](SWFStream& s) { SWFColor(0x112, 0x134, -1).Write(s); },
     {0x12, 0x34, 0xFF}},
    {"EmptyRect",
     [](SWFStream& s) { SWFRect(0, 0, 0, 0).Write(s); },
     {0x08, 0x00}},
    {"RectCornersSwapIntoFieldOrder",
     [](SWFStream& s) { SWFRect(-240, -240, 1440, 480).Write(s); },
     {0x67, 0x88, 0x2D, 0x07, 0x88, 0x0F, 0x00}},
    {"IdentityMatrix", [](SWFStream& s) { SWFMatrix().Write(s); }, {0x00}},
    {"ZeroTranslationMatrix",
     [](SWFStream& s) { SWFMatrix::Translate(0, 0).Write(s); },
     {0x02, 0x00}},
    {"TranslationOnlyMatrix",
     [](SWFStream& s) { SWFMatrix::Translate(20, 0).Write(s); },
     {0x0C, 0xA0, 0x00}},
    {"ScaleRotateTranslateMatrix",
     [](SWFStream& s) {
       SWFMatrix(1, 65536, 65536, 1, 0, 0, 100, 200).Write(s);
     },
     {0xC9, 0x00, 0x00, 0x40, 0x00, 0x21, 0x12, 0x64, 0x64, 0x00}},
    {"NeutralCxform", [](SWFStream& s) { Neutral()->Write(s); }, {0x04}},
    {"MultiplyOnlyCxform",
     [](SWFStream& s) { MultOnly(256, 256, 256, 128)->Write(s); },
     {0x69, 0x00, 0x40, 0x10, 0x02, 0x00}},
    {"MultiplyOnlyCxformFullAlpha",
     [](SWFStream& s) { MultOnly(256, 256, 256, 256)->Write(s); },
     {0x69, 0x00, 0x40, 0x10, 0x04, 0x00}},
    // Background colour: RGB even when the colour had hasAlpha set.
    {"SetBackgroundColor",
     [](SWFStream& s) {
       auto color = std::make_unique<SWFColor>(0x12, 0x34, 0x56);
       color->hasAlpha = true;
       SWFSetBackgroundColor(std::move(color)).Write(s);
     },
     {0x43, 0x02, 0x12, 0x34, 0x56}},
    {"PlaceNewCharacter",
     [](SWFStream& s) {
       SWFPlaceObject2::Place(1, 3, std::make_unique<SWFMatrix>())->Write(s);
     },
     {0x88, 0x06, 0x16, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}},
    {"PlaceNewCharacterWithCxform",
     [](SWFStream& s) {
       SWFPlaceObject2::Place(1, 3, std::make_unique<SWFMatrix>(), Neutral())
           ->Write(s);
     },
     {0x89, 0x06, 0x1E, 0x01, 0x00, 0x03, 0x00, 0x00, 0x04, 0x00, 0x00}},
    {"ModifyWithMatrixAndCxform",
     [](SWFStream& s) {
       SWFPlaceObject2::Modify(2, std::make_unique<SWFMatrix>(), Neutral())
           ->Write(s);
     },
     {0x85, 0x06, 0x0D, 0x02, 0x00, 0x00, 0x04}},
    {"ModifyWithoutMatrixAndCxform",
     [](SWFStream& s) {
       SWFPlaceObject2(0, 0, 0, 1, 2, 0, nullptr, nullptr, 0, std::nullopt, 0)
           .Write(s);
     },
     {0x83, 0x06, 0x01, 0x02, 0x00}},
    {"NameBeforeClipDepth",
     [](SWFStream& s) {
       SWFPlaceObject2(1, 0, 0, 1, 2, 0, nullptr, nullptr, 0, std::string("ab"),
                       0x0304)
           .Write(s);
     },
     {0x88, 0x06, 0x61, 0x02, 0x00, 0x61, 0x62, 0x00, 0x04, 0x03}},
    {"RemoveObject2",
     [](SWFStream& s) { SWFRemoveObject2(5).Write(s); },
     {0x02, 0x07, 0x05, 0x00}},
};

INSTANTIATE_TEST_SUITE_P(ByteExamples, RecordBytesTest,
                         ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return info.param.name; });

TEST(RecordWidthTest, SignedGroupsSizeByMagnitude) {
  struct Case {
    int32_t value;
    uint32_t width;
  };
  const Case cases[] = {{0, 1},  {1, 2},   {-1, 2},   {4, 4},
                        {-4, 4}, {255, 9}, {256, 10}, {-32768, 17}};
  for (const auto& c : cases) {
    EXPECT_EQ(SWFMatrix::Translate(c.value, 0).NTranslateBits, c.width)
        << c.value;
  }
}

TEST(RecordWidthTest, MatrixComputesEveryWidthWhateverTheFlags) {
  const SWFMatrix matrix(0, 65536, -3, 0, 255, 0, 20, 0);
  EXPECT_EQ(matrix.NScaleBits, 18u);
  EXPECT_EQ(matrix.NRotateBits, 9u);
  EXPECT_EQ(matrix.NTranslateBits, 6u);
}

// Terms that are not written still set the width.
TEST(RecordWidthTest, CxformWidthCoversUnwrittenTerms) {
  const SWFCxform cxform(0, 1, 1, 1, 1, 1, 0, 0, 0, 1000);
  EXPECT_EQ(cxform.Nbits, 11u);
  SWFStream stream;
  cxform.Write(stream);
  // Flags 0 1, Nbits 1011, four 11-bit ones, fill: 6 + 44 bits in 7 bytes.
  EXPECT_EQ(stream.Bytes(), (Bytes{0x6C, 0x00, 0x80, 0x10, 0x02, 0x00, 0x40}));
}

}  // namespace
}  // namespace swfgen
