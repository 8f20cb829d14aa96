// Basic records (RGB, RGBA, RECT, MATRIX, CXFORMWITHALPHA) and the
// display-list tags, checked against known byte strings.
#include "swf/records.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/byte_cases.h"
#include "swf/display_list.h"
#include "swf/movie_file.h"

namespace swfgen {
namespace {

using testing::ByteCase;
using testing::Hex;
using testing::RecordRow;
using testing::TagRow;

class RecordBytesTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(RecordBytesTest, WritesAndReadsTheBytes) {
  testing::ExpectWrittenAndRead(GetParam());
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

SWFPlaceObject2 Moved(uint16_t depth) {
  SWFPlaceObject2 place;
  place.Move = true;
  place.Depth = depth;
  return place;
}

SWFPlaceObject2 NamedClip() {
  SWFPlaceObject2 place = Moved(2);
  place.Name = "ab";
  place.ClipDepth = 0x0304;
  return place;
}

// PlaceObject3: character 1 at depth 1 in the Layer blend mode, cached as
// a bitmap; or character 3 at depth 2 under a Blur filter.
SWFPlaceObject2 Layered() {
  SWFPlaceObject2 place;
  place.Depth = 1;
  place.CharacterId = 1;
  place.Matrix = SWFMatrix{};
  place.Version3.push_back({.BlendMode = kBlendLayer, .BitmapCache = 1});
  return place;
}

SWFPlaceObject2 Blurred() {
  SWFPlaceObject2 place;
  place.Depth = 2;
  place.CharacterId = 3;
  SWFPlaceObject3Fields v3;
  v3.SurfaceFilterList = Hex("01 01 00 00 01 00 00 00 01 00 20");
  v3.FilterIds = {1};
  place.Version3.push_back(v3);
  return place;
}

SWFPlaceObject FirstForm(std::optional<SWFCxformWithAlpha> cxform) {
  SWFPlaceObject place;
  place.CharacterId = 3;
  place.Depth = 1;
  place.Matrix = Translation(20, 0);
  place.ColorTransform = cxform;
  return place;
}

const ByteCase kRecordCases[] = {
    RecordRow("ColorRGB", SWFRGB{0x12, 0x34, 0x56}, WriteRGB, ReadRGB,
              {0x12, 0x34, 0x56}),
    RecordRow("ColorRGBA", Opaque({0x12, 0x34, 0x56}), WriteRGBA, ReadRGBA,
              {0x12, 0x34, 0x56, 0xFF}),
    RecordRow("ColorFromRGBValue", RGBFromValue(0x123456), WriteRGB, ReadRGB,
              {0x12, 0x34, 0x56}),
    RecordRow("ColorKeepsTheLowThreeBytesOnly", RGBFromValue(0xFF1234FF),
              WriteRGB, ReadRGB, {0x12, 0x34, 0xFF}),
    RecordRow("EmptyRect", SWFRect{}, WriteRect, ReadRect, {0x08, 0x00}),
    RecordRow("RectFieldsInWrittenOrder",
              SWFRect{.Xmin = -240, .Xmax = 1440, .Ymin = -240, .Ymax = 480},
              WriteRect, ReadRect, {0x67, 0x88, 0x2D, 0x07, 0x88, 0x0F, 0x00}),
    RecordRow("IdentityMatrix", SWFMatrix{}, WriteMatrix, ReadMatrix, {0x00}),
    RecordRow("ZeroTranslationMatrix", Translation(0, 0), WriteMatrix,
              ReadMatrix, {0x02, 0x00}),
    RecordRow("TranslationOnlyMatrix", Translation(20, 0), WriteMatrix,
              ReadMatrix, {0x0C, 0xA0, 0x00}),
    RecordRow("ScaleRotateTranslateMatrix",
              SWFMatrix{.Scale = SWFScale{65536, 65536},
                        .Rotate = SWFRotate{0, 0},
                        .Translate = SWFTranslate{100, 200}},
              WriteMatrix, ReadMatrix,
              {0xC9, 0x00, 0x00, 0x40, 0x00, 0x21, 0x12, 0x64, 0x64, 0x00}),
    // Each pair is as wide as it needs, NScaleBits 18, NRotateBits 9 and
    // NTranslateBits 6.
    RecordRow("MatrixWidthsPerPart",
              SWFMatrix{.Scale = SWFScale{65536, -3},
                        .Rotate = SWFRotate{255, 0},
                        .Translate = SWFTranslate{20, 0}},
              WriteMatrix, ReadMatrix, Hex("C9 00 00 FF FF 69 7F 80 0C A0 00")),
    // -2^30 needs a bit more than its magnitude's width as the writer
    // sizes pairs, and takes the 31 bits its two's complement fills.
    RecordRow("MatrixOfTheLeastTranslation", Translation(-(1 << 30), 0),
              WriteMatrix, ReadMatrix, Hex("3F 00 00 00 00 00 00 00 00")),
    RecordRow("NeutralCxform", SWFCxformWithAlpha{}, WriteCxformWithAlpha,
              ReadCxformWithAlpha, {0x04}),
    RecordRow("MultiplyOnlyCxform", MultOnly(256, 256, 256, 128),
              WriteCxformWithAlpha, ReadCxformWithAlpha,
              {0x69, 0x00, 0x40, 0x10, 0x02, 0x00}),
    RecordRow("MultiplyOnlyCxformFullAlpha", MultOnly(256, 256, 256, 256),
              WriteCxformWithAlpha, ReadCxformWithAlpha,
              {0x69, 0x00, 0x40, 0x10, 0x04, 0x00}),
    // One Nbits (11, for the add term 1000) for both groups.
    RecordRow("MultiplyAndAddCxformShareTheirWidth",
              SWFCxformWithAlpha{.MultTerms = SWFMultTerms{1, 1, 1, 1},
                                 .AddTerms = SWFAddTerms{0, 0, 0, 1000}},
              WriteCxformWithAlpha, ReadCxformWithAlpha,
              Hex("EC 00 80 10 02 00 40 00 00 00 0F A0")),
    // CXFORM has no alpha terms: three terms of 10 bits a group.
    RecordRow("CxformWithoutAlpha",
              SWFCxformWithAlpha{.MultTerms = SWFMultTerms{256, 0, 128, 256},
                                 .AddTerms = SWFAddTerms{-1, 0, 0, 0}},
              WriteCxform, ReadCxform, Hex("E9 00 00 08 0F FC 00 00 00")),
    TagRow("SetBackgroundColor", SWFSetBackgroundColor({0x12, 0x34, 0x56}),
           {0x43, 0x02, 0x12, 0x34, 0x56}),
    TagRow("PlaceNewCharacter",
           std::shared_ptr<const SWFPlaceObject2>(
               PlaceCharacter(1, 3, SWFMatrix{})),
           {0x88, 0x06, 0x16, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}),
    TagRow("PlaceNewCharacterWithCxform",
           std::shared_ptr<const SWFPlaceObject2>(
               PlaceCharacter(1, 3, SWFMatrix{}, SWFCxformWithAlpha{})),
           {0x89, 0x06, 0x1E, 0x01, 0x00, 0x03, 0x00, 0x00, 0x04, 0x00, 0x00}),
    TagRow("ModifyWithMatrixAndCxform",
           std::shared_ptr<const SWFPlaceObject2>(
               ModifyCharacter(2, SWFMatrix{}, SWFCxformWithAlpha{})),
           {0x85, 0x06, 0x0D, 0x02, 0x00, 0x00, 0x04}),
    TagRow("ModifyWithoutMatrixAndCxform", Moved(2),
           {0x83, 0x06, 0x01, 0x02, 0x00}),
    TagRow("NameBeforeClipDepth", NamedClip(),
           {0x88, 0x06, 0x61, 0x02, 0x00, 0x61, 0x62, 0x00, 0x04, 0x03}),
    TagRow("RemoveObject2", SWFRemoveObject2(5), {0x02, 0x07, 0x05, 0x00}),
    // The second flag byte: cache 1, blend 1; the blend mode and caching
    // after the matrix.
    TagRow("PlaceObject3Layer", Layered(),
           Hex("89 11 06 06 01 00 01 00 00 02 01")),
    // The filter list after the character: one Blur of its nine bytes.
    TagRow("PlaceObject3Blur", Blurred(),
           Hex("91 11 02 01 02 00 03 00 01 01 00 00 01 00 00 00 01 00 20")),
    // PlaceObject: character, depth, matrix, and the CXFORM when there.
    TagRow("PlaceObject", FirstForm(std::nullopt),
           Hex("07 01 03 00 01 00 0C A0 00")),
    TagRow("PlaceObjectWithCxform", FirstForm(SWFCxformWithAlpha{}),
           Hex("08 01 03 00 01 00 0C A0 00 04")),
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
