// Native outline buffers to glyph shapes, through the scripted rasteriser.
#include "font/glyph_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "font/fixed_point.h"
#include "support/fake_rasteriser.h"
#include "support/glyph_contours.h"
#include "support/shape_text.h"

namespace swfgen {
namespace {

using testing::DescribeShape;
using testing::FakeGlyph;
using testing::FakeRasteriser;
using testing::GlyphBytes;
using testing::OutlineBuilder;
using Records = std::vector<std::string>;

// A fake with a dc that has a font selected, as font setup leaves it.
class GlyphOutlineTest : public ::testing::Test {
 protected:
  // Conversion is handed only a dc, so the fake has to be installed first to be the rasteriser it
  // reaches. This dc is the first one created, hence dc1 in the expected logs.
  void SetUp() override {
    fake_.Install();
    dc_ = fake_.CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    LOGFONTA logFont{};
    font_ = fake_.CreateFontIndirectA(&logFont);
    fake_.SelectObject(dc_, font_);
    // Forget the calls made by the setup itself: some tests compare the whole log and expect
    // nothing but the conversion's own calls.
    fake_.calls.clear();
  }

  // Scripts the built buffer as the glyph for code, then runs the full conversion, fetch included.
  // The glyph stays scripted afterwards, so a later conversion in the same test would find it
  // again.
  SWFShape Convert(const OutlineBuilder& outline, uint16_t code = 'A') {
    fake_.glyphs[code].outline = outline.Build();
    return GlyphOutlineToShape(dc_, code);
  }
  Records ConvertToText(const OutlineBuilder& outline) {
    return DescribeShape(Convert(outline));
  }

  FakeRasteriser fake_;
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
};

// A curve reads as control minus pen, then anchor minus control. Between the controls (10,0) and
// (20,10) the implied anchor is (15,5), hence 10,0 then 5,5. The last point is an anchor itself:
// control (20,10) is 5,5 from there and (20,20) is 0,10 further. The closing line returns from
// (20,20).
TEST_F(GlyphOutlineTest, SplineMidpointsBecomeCurveAnchors) {
  OutlineBuilder outline;
  outline.Contour(0, 0).QSpline({{10, 0}, {20, 10}, {20, 20}});
  EXPECT_EQ(ConvertToText(outline),
            (Records{"move(0,0)", "curve(10,0,5,5)", "curve(5,5,0,10)",
                     "line(-20,-20)", "end"}));
}

TEST_F(GlyphOutlineTest, LineContourIsClosedBackToItsStart) {
  OutlineBuilder outline;
  outline.Contour(0, -10).Line({{10, -10}, {10, 0}, {0, 0}});
  EXPECT_EQ(ConvertToText(outline),
            (Records{"move(0,-10)", "line(10,0)", "line(0,10)", "line(-10,0)",
                     "line(0,-10)", "end"}));
}

TEST_F(GlyphOutlineTest, ContourEndingOnItsStartGetsNoClosingEdge) {
  OutlineBuilder outline;
  // The second (10,10) would be an edge of no length and leaves no record. The last point is
  // already the start, so no closing line follows.
  outline.Contour(0, 0).Line({{10, 0}, {10, 10}, {10, 10}, {0, 0}});
  EXPECT_EQ(ConvertToText(outline),
            (Records{"move(0,0)", "line(10,0)", "line(0,10)", "line(-10,-10)",
                     "end"}));
}

// Compares the encoded bytes, not the described records, so a change in how the shape is packed
// into bits fails here even if its edges stay the same.
TEST_F(GlyphOutlineTest, WrittenGlyphMatchesKnownBytes) {
  OutlineBuilder outline;
  outline.Contour(0, 0).Line({{10, 0}, {0, -10}});
  auto shape = Convert(outline);
  EXPECT_EQ(GlyphBytes(shape),
            (std::vector<uint8_t>{0x10, 0x14, 0x27, 0x31, 0x59, 0xED, 0x6C,
                                  0xD5, 0x00}));
}

// Coordinates are the integer parts of 16.16 values (towards minus
// infinity); implied midpoints are formed at full precision first.
struct MidpointRow {
  // The x of the two off-curve points of one spline; both have y 50, so only x is put to the test.
  double first;
  double second;
  // Absolute x expected for the first control and for the implied anchor after it. For -3.0 and
  // -4.0 the mean is -3.5, which gives -4, where truncation would give -3.
  int32_t control;
  int32_t midpoint;
};

TEST_F(GlyphOutlineTest, ControlAndMidpointRoundTowardsMinusInfinity) {
  const MidpointRow rows[] = {{1.5, 2.25, 1, 1},
                              {-1.5, 0.0, -2, -1},
                              {3.0, 4.0, 3, 3},
                              {-3.0, -4.0, -3, -4}};
  for (const MidpointRow& row : rows) {
    SCOPED_TRACE(row.first);
    OutlineBuilder outline;
    outline.Contour(100, 100).QSpline(
        {{row.first, 50}, {row.second, 50}, {100, 0}});
    const Records records = ConvertToText(outline);
    ASSERT_GE(records.size(), 2u);
    // Turns the row's absolute values into the deltas of the record. The pen is at (100,100), so
    // the row -1.5, 0.0 expects curve(-102,-50,1,0): control -2 less 100, then midpoint -1 less
    // control -2.
    EXPECT_EQ(records[1],
              "curve(" + std::to_string(row.control - 100) + ",-50," +
                  std::to_string(row.midpoint - row.control) + ",0)");

    // The same midpoint asked of MidpointFX directly. A FIXED holds its fraction in the low half
    // and its integer part in the high half, so the raw 16.16 number can be copied over it whole:
    // -1.5 is -98304, which reads as value -2 with a fraction of one half.
    const POINTFX a{FIXED{0, 0}, FIXED{0, 0}};
    POINTFX p = a, q = a;
    const int32_t rawP = FixedFromDouble(row.first),
                  rawQ = FixedFromDouble(row.second);
    std::memcpy(&p.x, &rawP, 4);
    std::memcpy(&q.x, &rawQ, 4);
    EXPECT_EQ(MidpointFX(p, q).x.value, row.midpoint);
  }
}

// 1/131072 is half of the smallest 16.16 step, so both signs give 0, where rounding down would
// give -1 for the negative one. Converting a double that is out of range or NaN to an integer is
// undefined in C++, so those inputs need answers of their own.
TEST(FixedFromDoubleTest, TruncatesTowardsZeroAndSaturates) {
  EXPECT_EQ(FixedFromDouble(1.0), 65536);
  EXPECT_EQ(FixedFromDouble(-1.0), -65536);
  EXPECT_EQ(FixedFromDouble(-1.5), -98304);
  EXPECT_EQ(FixedFromDouble(1.0 / 131072), 0);
  EXPECT_EQ(FixedFromDouble(-1.0 / 131072), 0);
  EXPECT_EQ(FixedFromDouble(1e12), INT32_MAX);
  EXPECT_EQ(FixedFromDouble(-1e12), INT32_MIN);
  EXPECT_EQ(FixedFromDouble(NAN), 0);
}

TEST_F(GlyphOutlineTest, EdgesThatLandOnThePenAreDropped) {
  OutlineBuilder outline;
  // Points are compared after rounding: (0.5,0.25) and (0.75,0.5) both become (0,0), where the pen
  // already is. The final line(-10,0) also shows that the one-point spline left the pen at (10,0).
  // That line ends on the start, so no closing edge is added.
  outline.Contour(0, 0)
      .Line({{0.5, 0.25}})               // rounds onto the pen
      .QSpline({{40, 40}, {0.75, 0.5}})  // ends on the pen: control dropped too
      .Line({{10, 0}, {10, 0}})          // repeated point: one edge
      .QSpline({{5, 5}})                 // fewer than two points: nothing
      .Line({{0, 0}});
  EXPECT_EQ(ConvertToText(outline),
            (Records{"move(0,0)", "line(10,0)", "line(-10,0)", "end"}));
}

// Edges are deltas but a move holds the absolute start. The first contour closes at (0,-20), so a
// relative move to the second would have read (5,5) instead of (5,-15).
TEST_F(GlyphOutlineTest, EachContourMovesOnItsOwnAndOneEndRecordCloses) {
  OutlineBuilder outline;
  outline.Contour(0, -20).Line({{20, -20}, {20, 0}, {0, 0}});
  outline.Contour(5, -15).Line({{5, -5}, {15, -5}, {15, -15}});
  EXPECT_EQ(ConvertToText(outline),
            (Records{"move(0,-20)", "line(20,0)", "line(0,20)", "line(-20,0)",
                     "line(0,-20)", "move(5,-15)", "line(0,10)", "line(10,0)",
                     "line(0,-10)", "line(-10,0)", "end"}));
}

TEST_F(GlyphOutlineTest, CallsFollowTheOutlineProtocol) {
  OutlineBuilder outline;
  outline.Contour(0, 0).Line({{10, 0}, {0, 10}});
  // The size comes from the builder, so the expected log follows the layout it writes.
  const size_t size = outline.Build().size();
  Convert(outline);
  const std::string n = std::to_string(size);
  // The call with a null buffer asks for the size alone; that same size must then go to the
  // allocation and to the second call, which fetches the data. Unlock comes before free.
  EXPECT_EQ(fake_.calls,
            (Records{"GetGlyphOutlineA(dc1,0x0041,2,null)",
                     "GlobalAlloc(0x42," + n + ")", "GlobalLock(mem1)",
                     "GetGlyphOutlineA(dc1,0x0041,2," + n + ")",
                     "GlobalUnlock(mem1)", "GlobalFree(mem1)"}));
  EXPECT_EQ(fake_.liveGlobals, 0);
  // The MAT2 mirrors y: eM11 1.0, eM22 -1.0, nothing else.
  EXPECT_EQ(fake_.lastMatrix.eM11.value, 1);
  EXPECT_EQ(fake_.lastMatrix.eM11.fract, 0);
  EXPECT_EQ(fake_.lastMatrix.eM12.value, 0);
  EXPECT_EQ(fake_.lastMatrix.eM21.value, 0);
  EXPECT_EQ(fake_.lastMatrix.eM22.value, -1);
  EXPECT_EQ(fake_.lastMatrix.eM22.fract, 0);
}

TEST_F(GlyphOutlineTest, BlankOrMissingGlyphsHoldTheEndRecordAlone) {
  fake_.glyphs[' '] = FakeGlyph{};
  auto space = GlyphOutlineToShape(dc_, ' ');
  EXPECT_EQ(GlyphBytes(space), (std::vector<uint8_t>{0x10, 0x00}));
  // A blank glyph still gets its (empty) block, which cannot be locked;
  // the block is unlocked and freed all the same.
  EXPECT_EQ(fake_.calls, (Records{"GetGlyphOutlineA(dc1,0x0020,2,null)",
                                  "GlobalAlloc(0x42,0)", "GlobalLock(mem1)",
                                  "GlobalUnlock(mem1)", "GlobalFree(mem1)"}));
  // Too small for a contour header: fetched, but not parsed.
  fake_.calls.clear();
  // Eight bytes are half of the 16-byte contour header. The handle is mem2 because the space above
  // took the first block, and handles are not numbered afresh when the log is cleared.
  fake_.glyphs['.'].outline = std::vector<uint8_t>(8, 0xFF);
  EXPECT_EQ(DescribeShape(GlyphOutlineToShape(dc_, '.')), Records{"end"});
  EXPECT_EQ(fake_.calls, (Records{"GetGlyphOutlineA(dc1,0x002E,2,null)",
                                  "GlobalAlloc(0x42,8)", "GlobalLock(mem2)",
                                  "GetGlyphOutlineA(dc1,0x002E,2,8)",
                                  "GlobalUnlock(mem2)", "GlobalFree(mem2)"}));
  EXPECT_EQ(fake_.liveGlobals, 0);
  fake_.calls.clear();

  fake_.glyphs['?'].missing = true;  // GDI_ERROR: no 4 GiB block is asked for
  EXPECT_EQ(DescribeShape(GlyphOutlineToShape(dc_, '?')), Records{"end"});

  // A dc without a font fails the size query just as the missing glyph does. The log was cleared
  // before '?', so the loop below covers both failures.
  HDC noFont = fake_.CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(DescribeShape(GlyphOutlineToShape(noFont, 'A')), Records{"end"});
  for (const std::string& call : fake_.calls)
    EXPECT_EQ(call.find("GlobalAlloc"), std::string::npos);
  fake_.DeleteDC(noFont);
}

// Parsing directly from buffers of exactly their size, so that any read
// past the end shows under the address sanitizer.
Records ParseBuffer(const std::vector<uint8_t>& buffer) {
  // No end record is added on this path, which is why the expected records here lack the "end"
  // that GlyphOutlineToShape leaves.
  SWFShape shape;
  AppendOutlineContours(buffer.data(), buffer.size(), shape);
  return DescribeShape(shape);
}

// Overwrites four bytes, low byte first, as the header's fields are stored: the contour's size at
// offset 0 and its type at 4. An offset past the end throws from at() instead of writing outside
// the buffer.
void PutU32(std::vector<uint8_t>& buffer, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    buffer.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// The last corner is not joined back to (x,0), so a parsed square has a fourth line, the closing
// one. A different x makes a second square's move distinct from the first's.
std::vector<uint8_t> Square(double x) {
  OutlineBuilder outline;
  outline.Contour(x, 0).Line({{x + 10, 0}, {x + 10, 10}, {x, 10}});
  return outline.Build();
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a,
                            const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Records kFirstSquare{"move(0,0)", "line(10,0)", "line(0,10)",
                           "line(-10,0)", "line(0,-10)"};

TEST(AppendOutlineContoursTest,
     MalformedContoursEndTheOutlineKeepingEarlierOnes) {
  const std::vector<uint8_t> square = Square(0);
  // Offset of the second contour's header. Each buffer below damages that contour alone, and the
  // result must hold nothing of it, not even its move.
  const size_t second = square.size();

  std::vector<uint8_t> wrongType = Concat(square, Square(50));
  PutU32(wrongType, second + 4, 25);

  std::vector<uint8_t> zeroSize = Concat(square, Square(50));
  // A contour of size 0 would never advance the parser to the next one.
  PutU32(zeroSize, second, 0);

  std::vector<uint8_t> smallerThanHeader = Concat(square, Square(50));
  PutU32(smallerThanHeader, second, 8);

  std::vector<uint8_t> pastTheBuffer = Concat(square, Square(50));
  // One byte more than the buffer has left.
  PutU32(pastTheBuffer, second, static_cast<uint32_t>(square.size() + 1));

  // The second contour's point count claims more points than its cb holds.
  std::vector<uint8_t> pointsPastContour = Concat(square, Square(50));
  // Low byte of the point count in the first curve record: 16 bytes of header, then 2 of record
  // type. Nine points of 8 bytes need 72, while the square's three take 24.
  pointsPastContour[second + 16 + 2] = 9;

  std::vector<uint8_t> truncated = Concat(square, Square(50));
  truncated.resize(truncated.size() - 1);

  for (const auto* buffer : {&wrongType, &zeroSize, &smallerThanHeader,
                             &pastTheBuffer, &pointsPastContour, &truncated}) {
    EXPECT_EQ(ParseBuffer(*buffer), kFirstSquare);
  }
  // One byte short of a header, then a whole header whose size field is 0: neither yields a
  // record.
  EXPECT_EQ(ParseBuffer(std::vector<uint8_t>(15, 0)), Records{});
  EXPECT_EQ(ParseBuffer(std::vector<uint8_t>(16, 0)), Records{});
}

TEST(AppendOutlineContoursTest,
     UnknownRecordsArePassedOverAndShortTailsIgnored) {
  std::vector<uint8_t> buffer = Square(0);
  // Insert a record of type 7 with one point after the header, and 8
  // trailing bytes (too few for a record) at the contour's end.
  const std::vector<uint8_t> unknown{7, 0, 1, 0, 0, 0, 99, 0, 0, 0, 99, 0};
  buffer.insert(buffer.begin() + 16, unknown.begin(), unknown.end());
  buffer.insert(buffer.end(), 8, 0xEE);
  // The contour's size has to grow with the 12 and 8 bytes put in; otherwise the contour would end
  // before its line record does.
  PutU32(buffer, 0, static_cast<uint32_t>(buffer.size()));
  EXPECT_EQ(ParseBuffer(buffer), kFirstSquare);
}

// Every contour that comes out is closed and every edge fits its field,
// whatever the buffer held.
TEST(AppendOutlineContoursTest, RandomBuffersNeverBreakTheShape) {
  // A fixed seed, and plain remainders instead of the library's distributions, whose results vary
  // between implementations: a failing round can be repeated anywhere.
  std::mt19937 random(20240601);
  OutlineBuilder seedOutline;
  seedOutline.Contour(3, -700)
      .QSpline({{400, -800}, {700, -300}, {650, 10}})
      .CSpline({{600, 200}, {100, 250}, {3, 5}})
      .Line({{-20, -300}});
  // Corner to corner of the 16-bit box, the longest edge there is: a delta of 65535 needs 17 bits
  // with its sign.
  seedOutline.Contour(32767, -32768).Line({{-32768, 32767}});
  const std::vector<uint8_t> seed = seedOutline.Build();
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> buffer;
    // Even rounds damage a valid outline and cut it at a random length, possibly to nothing, so
    // that parsing gets well inside the records before it meets the damage.
    if (round % 2 == 0) {
      buffer = seed;
      const int flips = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < flips; ++i)
        buffer[random() % buffer.size()] = static_cast<uint8_t>(random());
      buffer.resize(random() % (buffer.size() + 1));
    } else {
      buffer.resize(random() % 256);
      for (uint8_t& b : buffer) b = static_cast<uint8_t>(random());
      // Odd rounds are noise, but with the right type and a size no larger than the buffer, so
      // that many get past the header checks.
      if (buffer.size() >= 8) PutU32(buffer, 4, TT_POLYGON_TYPE);
      if (buffer.size() >= 4)
        PutU32(buffer, 0,
               static_cast<uint32_t>(random() % (buffer.size() + 1)));
    }
    SWFShape shape;
    AppendOutlineContours(buffer.data(), buffer.size(), shape);
    // AppendOutlineContours leaves the shape open for more contours; the end record completes it
    // before it is written and read back.
    shape.ShapeRecords.push_back(SWFEndShapeRecord{});
    const testing::GlyphReading read =
        testing::ReadShapeBytes(GlyphBytes(shape));
    ASSERT_TRUE(read.ok) << read.error;
    // The widest edge field a SWF shape can state: four bits hold the width less 2, so 15 + 2.
    ASSERT_LE(read.maxEdgeBits, 17u);
    for (const auto& contour : read.contours) {
      if (contour.edges.empty()) continue;
      ASSERT_EQ(contour.edges.back().anchor.x, contour.start.x);
      ASSERT_EQ(contour.edges.back().anchor.y, contour.start.y);
    }
  }
}

// Cubic records become quadratic pieces that stay within one unit of the
// cubic drawn between the contour's integer points, with every point inside
// the 16-bit box, so that every edge fits its field.
struct CubicRow {
  const char* name;
  // Start, two controls and end. Fractions are allowed, but the shape itself can hold only integer
  // points.
  testing::Vec2 p0, p1, p2, p3;
};

TEST_F(GlyphOutlineTest, CubicSegmentsStayWithinOneUnit) {
  const CubicRow rows[] = {
      {"bowl", {0, 0}, {0, -552.5}, {447.75, -1000}, {1000, -1000}},
      {"s-curve", {0, 0}, {900, -100}, {-300, -900}, {600, -1000}},
      {"loop", {0, 0}, {1000, -800}, {-400, -800}, {600, 0}},
      {"cusp", {0, 0}, {600, -600}, {0, -600}, {600, 0}},
      {"flat", {0, 0}, {100, 0}, {200, 0}, {300, 0}},
      {"tiny", {7, 7}, {7.5, 7.25}, {8.25, 7.5}, {8, 8}},
      {"huge",
       {-32768, 32767},
       {32767, 32767},
       {-32768, -32768},
       {32767, -32768}},
      // Controls far beyond the ends: a single quadratic for this cubic has
      // its control at (65534, 0), 98302 units from the pen.
      {"far controls", {-32768, 0}, {32767, 0}, {32767, 0}, {-32767, 0}},
      {"far diagonal",
       {-32768, -32768},
       {32767, 32767},
       {32767, 32767},
       {-32767, -32767}},
  };
  for (const CubicRow& row : rows) {
    SCOPED_TRACE(row.name);
    OutlineBuilder outline;
    outline.Contour(row.p0.x, row.p0.y)
        .CSpline(
            {{row.p1.x, row.p1.y}, {row.p2.x, row.p2.y}, {row.p3.x, row.p3.y}});
    auto shape = Convert(outline);
    const testing::GlyphReading read =
        testing::ReadShapeBytes(GlyphBytes(shape));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.contours.size(), 1u);
    testing::Contour curves = read.contours[0];
    ASSERT_FALSE(curves.edges.empty());
    // No row's cubic ends where it starts, so a straight line back follows the curves. It has no
    // counterpart in the cubic and would spoil the distances measured below.
    if (!curves.edges.back().curved)
      curves.edges.pop_back();  // the closing edge
    // With both ends in this box a delta is at most 65535, which is what lets every edge fit 17
    // bits.
    const auto inBox = [](testing::Vec2 p) {
      return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
    };
    for (const auto& edge : curves.edges) {
      EXPECT_TRUE(edge.curved);
      EXPECT_TRUE(inBox(edge.control) && inBox(edge.anchor))
          << edge.control.x << "," << edge.control.y << " " << edge.anchor.x
          << "," << edge.anchor.y;
    }
    // The last piece has to land exactly on the end; being within one unit is enough only along
    // the way.
    EXPECT_EQ(curves.edges.back().anchor.x, std::floor(row.p3.x));
    EXPECT_EQ(curves.edges.back().anchor.y, std::floor(row.p3.y));

    const auto cubic =
        testing::SampleCubic(row.p0, row.p1, row.p2, row.p3, 4000);
    const auto drawn = testing::SampleContour(curves, 64);
    // Measured both ways: one direction catches a drawn curve that strays from the cubic, the
    // other a stretch of the cubic that was never drawn.
    EXPECT_LE(testing::FarthestFrom(drawn, cubic), 1.0);
    EXPECT_LE(testing::FarthestFrom(cubic, drawn), 1.0);
  }
}

TEST_F(GlyphOutlineTest, CubicRecordsHoldSegmentsOfThreePoints) {
  OutlineBuilder outline;
  outline.Contour(0, 0).CSpline(
      {{0, -10}, {10, -10}, {10, 0}, {10, 5}, {5, 5}, {0, 0}, {3, 3}});
  const testing::GlyphReading read =
      testing::ReadShapeBytes(GlyphBytes(Convert(outline)));
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.contours.size(), 1u);
  // Two segments: through (10, 0) back to (0, 0); the seventh point is
  // left over and ignored, so no closing edge is needed.
  const auto& edges = read.contours[0].edges;
  ASSERT_FALSE(edges.empty());
  // A curved last edge that ends at (0,0) shows both that no closing line was added and that the
  // leftover (3,3) did not move the pen.
  EXPECT_TRUE(edges.back().curved);
  EXPECT_EQ(edges.back().anchor.x, 0);
  EXPECT_EQ(edges.back().anchor.y, 0);
  // How many pieces a segment becomes is left open; only the joint between the two segments,
  // (10,0), must be an anchor exactly.
  bool passesCorner = false;
  for (const auto& edge : edges)
    passesCorner |= edge.anchor.x == 10 && edge.anchor.y == 0;
  EXPECT_TRUE(passesCorner);
}

}  // namespace
}  // namespace swfgen
