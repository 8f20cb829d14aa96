// Edges to paths: fills on either side joined into closed contours, curves
// kept, lines over fills and each layer over the one before, and the path
// data that carries the twips as exact decimal pixels.
#include "playback/shape_paths.h"

#include <gtest/gtest.h>

#include "playback/svg_format.h"

namespace swfgen::playback {
namespace {

SWFShapeRecord Styles(std::optional<uint16_t> fill0,
                      std::optional<uint16_t> fill1,
                      std::optional<uint16_t> line = std::nullopt) {
  return SWFStyleChangeRecord{
      .FillStyle0 = fill0, .FillStyle1 = fill1, .LineStyle = line};
}

SWFShapeRecord MoveWith(int32_t x, int32_t y, std::optional<uint16_t> fill0,
                        std::optional<uint16_t> fill1,
                        std::optional<uint16_t> line = std::nullopt) {
  return SWFStyleChangeRecord{.MoveTo = SWFMoveTo{x, y},
                              .FillStyle0 = fill0,
                              .FillStyle1 = fill1,
                              .LineStyle = line};
}

SWFShapeRecord Edge(int32_t dx, int32_t dy) {
  return SWFStraightEdgeRecord{dx, dy};
}

SWFShapeRecord Curve(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
  return SWFCurvedEdgeRecord{cx, cy, ax, ay};
}

SWFShapeStyles Table(size_t fills, size_t lines) {
  SWFShapeStyles t;
  for (size_t i = 0; i < fills; ++i) t.FillStyles.push_back({});
  for (size_t i = 0; i < lines; ++i) t.LineStyles.push_back({});
  return t;
}

// The paths of a shape of these records and style tables: its own, then
// those its records with new styles start.
std::vector<DrawPath> Paths(std::initializer_list<SWFShapeRecord> records,
                            std::vector<SWFShapeStyles> tables) {
  SWFShapeWithStyle shape;
  shape.FillStyles = tables.front().FillStyles;
  shape.LineStyles = tables.front().LineStyles;
  shape.NewStyles.assign(tables.begin() + 1, tables.end());
  for (const SWFShapeRecord& r : records) shape.ShapeRecords.push_back(r);
  shape.ShapeRecords.push_back(SWFEndShapeRecord{});
  return ShapePaths(shape.ShapeRecords, StyleTablesOf(shape));
}

// The points of a path's commands, as text: "M0,0 L20,0 Q.. ..".
std::string Points(const DrawPath& path) {
  std::string out;
  for (const PathCommand& c : path.commands) {
    if (!out.empty()) out += ' ';
    if (c.op == PathCommand::Move) out += "M";
    if (c.op == PathCommand::Line) out += "L";
    if (c.op == PathCommand::Curve)
      out += "Q" + std::to_string(c.control.x) + "," +
             std::to_string(c.control.y) + " ";
    out += std::to_string(c.to.x) + "," + std::to_string(c.to.y);
  }
  return out;
}

TEST(ShapePathsTest, FillStyle1IsTheFillOfEdgesAsTheyRun) {
  const auto paths = Paths({MoveWith(0, 0, {}, 1), Edge(20, 0), Edge(0, 20),
                            Edge(-20, 0), Edge(0, -20)},
                           {Table(1, 0)});
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_FALSE(paths[0].stroke);
  EXPECT_EQ(paths[0].style, 0u);
  EXPECT_EQ(Points(paths[0]), "M0,0 L20,0 L20,20 L0,20 L0,0");
}

TEST(ShapePathsTest, FillStyle0LiesOnTheOtherSideSoItsEdgesRunBackwards) {
  const auto paths = Paths({MoveWith(0, 0, 1, {}), Edge(20, 0), Edge(0, 20),
                            Edge(-20, 0), Edge(0, -20)},
                           {Table(1, 0)});
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(Points(paths[0]), "M0,0 L0,20 L20,20 L20,0 L0,0");
}

TEST(ShapePathsTest, AnEdgeBetweenTwoFillsClosesBoth) {
  // Two squares side by side; the edge at x = 20 has fill 2 on one side
  // and fill 1 on the other, as a drawing program writes it.
  const auto paths =
      Paths({MoveWith(20, 20, {}, 1), Edge(-20, 0), Edge(0, -20), Edge(20, 0),
             Styles(2, 1), Edge(0, 20),  // the shared edge
             Styles(2, 0), Edge(20, 0), Edge(0, -20), Edge(-20, 0)},
            {Table(2, 0)});
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(Points(paths[0]), "M20,20 L0,20 L0,0 L20,0 L20,20");
  EXPECT_EQ(Points(paths[1]), "M20,20 L20,0 L40,0 L40,20 L20,20");
}

TEST(ShapePathsTest, EdgesInAnyOrderJoinEndToEnd) {
  // A square's fill drawn as two halves, the second half first.
  const auto paths = Paths({MoveWith(20, 20, {}, 1), Edge(-20, 0), Edge(0, -20),
                            MoveWith(0, 0, {}, 1), Edge(20, 0), Edge(0, 20)},
                           {Table(1, 0)});
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(Points(paths[0]), "M20,20 L0,20 L0,0 L20,0 L20,20");
}

TEST(ShapePathsTest, CurvesStayQuadraticWithExactPoints) {
  const auto paths =
      Paths({MoveWith(0, 0, {}, 1), Curve(10, -7, 10, 7), Edge(-20, 0)},
            {Table(1, 0)});
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(Points(paths[0]), "M0,0 Q10,-7 20,0 L0,0");
}

TEST(ShapePathsTest, LinesComeAfterFillsAndKeepTheirOwnRuns) {
  // Fill 1 with line 1 around; then line 2 alone along the top.
  const auto paths =
      Paths({MoveWith(0, 0, {}, 1, 1), Edge(20, 0), Edge(0, 20), Edge(-20, 0),
             Edge(0, -20), MoveWith(0, -5, {}, 0, 2), Edge(20, 0)},
            {Table(1, 2)});
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_FALSE(paths[0].stroke);
  EXPECT_TRUE(paths[1].stroke);
  EXPECT_EQ(paths[1].style, 0u);
  EXPECT_EQ(Points(paths[1]), "M0,0 L20,0 L20,20 L0,20 L0,0");
  EXPECT_TRUE(paths[2].stroke);
  EXPECT_EQ(Points(paths[2]), "M0,-5 L20,-5");
}

TEST(ShapePathsTest, NewStylesStartALayerOverTheOneBefore) {
  SWFShapeRecord newStyles = MoveWith(0, 0, {}, 1);
  std::get<SWFStyleChangeRecord>(newStyles).StateNewStyles = true;
  const auto paths = Paths({MoveWith(0, 0, {}, 1, 1), Edge(20, 0), Edge(0, 20),
                            Edge(-20, 0), Edge(0, -20), newStyles, Edge(10, 0),
                            Edge(0, 10), Edge(-10, 0), Edge(0, -10)},
                           {Table(1, 1), Table(1, 0)});
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0].table, 0u);
  EXPECT_TRUE(paths[1].stroke);
  EXPECT_EQ(paths[2].table, 1u);
  EXPECT_EQ(Points(paths[2]), "M0,0 L10,0 L10,10 L0,10 L0,0");
}

TEST(ShapePathsTest, AStyleIndexPastTheTableDrawsNothing) {
  EXPECT_TRUE(
      Paths({MoveWith(0, 0, {}, 3), Edge(20, 0), Edge(0, 20)}, {Table(1, 0)})
          .empty());
}

TEST(PathDataTest, TwipsAreExactDecimalPixels) {
  // A pixel is 20 twips, so 453 / 20 gives 22.65. Trailing zeros and the zero before the point are
  // left out, and the sign is kept: -1 gives -.05.
  const std::pair<int64_t, const char*> cases[] = {
      {453, "22.65"}, {450, "22.5"}, {20, "1"}, {1, ".05"},
      {-1, "-.05"},   {-10, "-.5"},  {0, "0"},  {-4600, "-230"},
      {19, ".95"},    {21, "1.05"}};
  for (const auto& [twips, text] : cases)
    EXPECT_EQ(Twips(twips), text) << twips;
}

TEST(PathDataTest, WritesRelativeCommandsWithoutNeedlessSeparators) {
  // The true passed below asks for pixels, not for a closed path: 400 and 700 become 20 and 35,
  // and the side of 4600 becomes v230.
  const std::vector<PathCommand> square = {{PathCommand::Move, {}, {400, 700}},
                                           {PathCommand::Line, {}, {420, 700}},
                                           {PathCommand::Line, {}, {420, 5300}},
                                           {PathCommand::Line, {}, {400, 5300}},
                                           {PathCommand::Line, {}, {400, 700}}};
  // The last edge back to the start is the close.
  EXPECT_EQ(PathData(square, true), "M20 35h1v230h-1z");
  const std::vector<PathCommand> curves = {
      {PathCommand::Move, {}, {0, 0}},
      {PathCommand::Curve, {10, -10}, {20, 0}},
      {PathCommand::Curve, {30, 10}, {40, 0}},  // mirrors the control before
      {PathCommand::Curve, {41, 5}, {45, 3}},
      {PathCommand::Line, {}, {50, 8}}};
  // With false the numbers stay in twips. The second control, 30,10, is 10,-10 mirrored through
  // 20,0, so t can leave it out; the third, 41,5, is not the mirror 50,-10 and needs a full q. A
  // minus sign also serves as the separator.
  EXPECT_EQ(PathData(curves, false), "M0 0q10-10 20 0t20 0q1 5 5 3l5 5");
  // In pixels a fraction can follow a fraction without a blank.
  const std::vector<PathCommand> fractions = {
      {PathCommand::Move, {}, {10, 10}}, {PathCommand::Line, {}, {15, 20}}};
  EXPECT_EQ(PathData(fractions, true), "M.5.5l.25.5");
}

}  // namespace
}  // namespace swfgen::playback
