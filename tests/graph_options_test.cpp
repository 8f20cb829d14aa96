// The chart's readable parts, each asked for apart: the legend, the values,
// the axis and its round ticks, the drawn buttons, the timed slides and the
// texts fitted to the stage. Every scripted character advances 1366 units:
// 16 pixels at the labels' 12, 24 at the title's 18.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builders/graph_axis.h"
#include "support/graph_fixture.h"

namespace swfgen {
namespace {

using testing::ButtonActionCodes;
using testing::ButtonGotoFrames;
using testing::Corners;
using testing::DisplayList;
using testing::FillColors;
using testing::GraphTest;
using testing::MoveOf;
using testing::OutlineBuilder;
using testing::PlacementOf;
using testing::ReadMovie;
using testing::RectangleOf;
using testing::ShapeOf;
using testing::StraightEdge;
using testing::StyleRecords;
using testing::Texts;

std::vector<std::string> TickTexts(const AxisTicks& ticks) {
  std::vector<std::string> texts;
  for (int64_t i = 0; i < ticks.count; ++i) texts.push_back(ticks.Text(i));
  return texts;
}

TEST(AxisTicks, RoundStepsFromBelowTheSmallestToAboveTheLargest) {
  struct Case {
    double smallest, largest;
    std::vector<std::string> ticks;
  };
  const Case cases[] = {
      {0, 50, {"0", "10", "20", "30", "40", "50"}},
      {3, 7, {"0", "2", "4", "6", "8"}},  // zero is always on the axis
      {-4, 29, {"-10", "0", "10", "20", "30"}},
      {0, 0.7, {"0.0", "0.2", "0.4", "0.6", "0.8"}},
      // Quotients a rounding off a whole number of steps stay on it.
      {0, 0.3, {"0.0", "0.1", "0.2", "0.3"}},
      {0, 1.1, {"0.0", "0.5", "1.0", "1.5"}},
      {-0.25, 0, {"-0.25", "-0.20", "-0.15", "-0.10", "-0.05", "0.00"}},
      {0, 1234567, {"0", "500000", "1000000", "1500000"}},
      {-10, -2, {"-10", "-8", "-6", "-4", "-2", "0"}},
      // Three ticks at the finest step that has at most six: one more step
      // above.
      {-5, 5, {"-5", "0", "5", "10"}},
      {0, 0, {"0", "1", "2", "3"}},
      {0, 1e-9, {"0.000000", "0.000001", "0.000002", "0.000003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.smallest) + " to " +
                 std::to_string(c.largest));
    EXPECT_EQ(TickTexts(TicksFor(c.smallest, c.largest)), c.ticks);
  }
}

// Over ranges of every size and sign: four to six ticks of a round step
// that take in zero and every value, and no finer step would do.
TEST(AxisTicks, FourToSixTicksOfTheFinestStepThatFits) {
  for (int a = -40; a <= 40; ++a) {
    for (int b = a; b <= 40; ++b) {
      const double smallest = a * std::pow(1.7, a / 8.0);
      const double largest = b * std::pow(1.3, b / 5.0);
      const AxisTicks ticks = TicksFor(smallest, largest);
      const std::string range =
          std::to_string(smallest) + " to " + std::to_string(largest);
      ASSERT_GE(ticks.count, 4) << range;
      ASSERT_LE(ticks.count, 6) << range;
      ASSERT_TRUE(ticks.mantissa == 1 || ticks.mantissa == 2 ||
                  ticks.mantissa == 5)
          << range;
      const double slack = ticks.Step() * 1e-6;
      EXPECT_LE(ticks.Value(0), std::min(0.0, smallest) + slack) << range;
      EXPECT_GE(ticks.Value(ticks.count - 1), std::max(0.0, largest) - slack)
          << range;
      // The next finer step: 5 -> 2, 2 -> 1, 1 -> 5 of the power below.
      const double finer =
          ticks.mantissa == 1 ? ticks.Step() / 2 : ticks.Step() / 2.5;
      const bool finest =
          ticks.exponent == kMinTickExponent && ticks.mantissa == 1;
      if (!finest && (smallest != 0 || largest != 0)) {
        const double low = std::floor(std::min(0.0, smallest) / finer + 1e-9);
        const double high = std::ceil(std::max(0.0, largest) / finer - 1e-9);
        EXPECT_GT(high - low + 1, 6) << range;
      }
    }
  }
}

class GraphOptionsTest : public GraphTest {
 protected:
  ReadMovie BuildAndRead(const GraphTable& table, int32_t width = 400,
                         int32_t height = 300) {
    EXPECT_TRUE(Build(table, "Sales", width, height));
    return ReadBack(path);
  }
  // The translation of the PlaceObject2 of character id, in twips.
  static std::pair<int32_t, int32_t> PlacedAt(const ReadMovie& movie, int id) {
    const SWFPlaceObject2& place = PlacementOf(movie, id);
    if (!place.Matrix || !place.Matrix->Translate) return {0, 0};
    return {place.Matrix->Translate->TranslateX,
            place.Matrix->Translate->TranslateY};
  }
  // A label's top is y pixels: its baseline lies the ascent (891 units)
  // lower, at 12 pixels 208.8 twips.
  static int32_t LabelY(int32_t y) { return 20 * y + 208; }
};

// Ids: the font 1 and 2, the axes 3 and 4, the next button's state shapes
// 5 to 8 and the button 9; the legend's swatches and names follow.
TEST_F(GraphOptionsTest, TheLegendNamesEachColumnBesideItsBarColor) {
  options.legend = true;
  const ReadMovie movie = BuildAndRead(example);
  // A readable chart's title lines hold their space.
  EXPECT_EQ(Texts(movie),
            (std::vector<std::string>{"a", "b", "c", "Sales (Tokyo)",
                                      "Sales (Osaka)"}));
  // Entries of 10 + 4 + 16 pixels, 12 apart, from x 20 on the line at 47.
  const Corners swatches[] = {
      {20, 49, 30, 59}, {62, 49, 72, 59}, {104, 49, 114, 59}};
  const uint32_t colors[] = {0xFF0000, 0x5B1BFF, 0x1FFF00};  // the bars'
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SWFDefineShape& swatch = ShapeOf(movie, 10 + 2 * i);
    EXPECT_EQ(RectangleOf(swatch), swatches[i]);
    EXPECT_EQ(FillColors(swatch), std::vector<uint32_t>{colors[i]});
    EXPECT_EQ(FillColors(ShapeOf(movie, 17 + i)),
              std::vector<uint32_t>{colors[i]});  // row 1's bars
    EXPECT_EQ(PlacedAt(movie, 11 + 2 * i),
              std::make_pair(20 * (swatches[i].x1 + 14), LabelY(47)));
  }
  // The plot starts 8 pixels below the legend's line: the vertical axis
  // from y 71, and the scale from its plot of 194 pixels.
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 3)), (Corners{20, 71, 21, 265}));
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 17)), (Corners{25, 115, 128, 265}));
  // Drawn once: row 2's frame removes only row 1's title line and bars.
  EXPECT_EQ(DisplayList(movie, 1).size(), 3u + 6 + 4);
}

TEST_F(GraphOptionsTest, LegendEntriesWrapOntoMoreLines) {
  options.legend = true;
  // On a 200-pixel stage (margin 10) the entries of 94, 78 and 94 pixels
  // take a line each: the second would end at 194, past 190.
  const ReadMovie movie = BuildAndRead(
      {{"n", "alpha", "beta", "gamma"}, {"r", "1", "2", "3"}}, 200, 300);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(PlacedAt(movie, 11 + 2 * i),
              std::make_pair(24 * 20, LabelY(47 + 16 * i)))
        << i;
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 3)).y1, 79 + 16 + 8);
}

TEST_F(GraphOptionsTest, ValuesAsTheirCellsReadAboveOrBelowTheirBars) {
  options.values = true;
  // Largest 12.5: scale 14. Bars of 175, 0 and -28 pixels on the axis at
  // 265, x 25..128, 133..236 and 241..344.
  const ReadMovie movie = BuildAndRead(
      {{"city", "a", "b", "c"}, {"Tokyo", " 12.50 ", "abc", "-2"}});
  EXPECT_EQ(Texts(movie),
            (std::vector<std::string>{"Sales (Tokyo)", "12.50", "abc", "-2"}));
  // Ids: row 1's title line 10, then each bar and its value.
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 11)), (Corners{25, 90, 128, 265}));
  // Centred on the bar, the baseline 3 pixels above its top ...
  EXPECT_EQ(PlacedAt(movie, 12), std::make_pair(36 * 20, LabelY(90 - 13)));
  EXPECT_EQ(PlacedAt(movie, 14), std::make_pair(160 * 20, LabelY(265 - 13)));
  // ... or, for a bar that hangs, its top 2 pixels below the bar.
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 15)), (Corners{241, 293, 344, 265}));
  EXPECT_EQ(PlacedAt(movie, 16), std::make_pair(276 * 20, LabelY(295)));

  // A value wider than its place is kept on the stage: 17 characters, 272
  // pixels, end at the stage's right edge.
  const ReadMovie wide = BuildAndRead(
      {{"n", "a", "b", "c"}, {"r", "1", "1", "1234567.123456789"}});
  EXPECT_EQ(PlacedAt(wide, 16).first, (400 - 272) * 20);
}

TEST_F(GraphOptionsTest,
       NumbersAsWrittenStandAtTheirValuesAndAreDrawnAsWritten) {
  options.values = true;
  options.numbers = NumberNotation::Comma;
  options.codePage = TextCodePage::Western;
  // 1234.5 the largest: the exact scale 184 / 1234.5; "(617,25)" is
  // -617.25, half as tall, hanging. "n/a" reads as its leading number, 0.
  const ReadMovie movie = BuildAndRead(
      {{"city", "a", "b", "c"}, {"Oslo", "1.234,50 \x80", "(617,25)", "n/a"}});
  EXPECT_EQ(Texts(movie),
            (std::vector<std::string>{"Sales (Oslo)", "1.234,50 \x80",
                                      "(617,25)", "n/a"}));
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 11)), (Corners{25, 81, 128, 265}));
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 13)), (Corners{133, 357, 236, 265}));
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 15)), (Corners{241, 265, 344, 265}));
}

TEST_F(GraphOptionsTest, AxisTicksStandAtTheirValues) {
  options.axis = true;
  // Values from -10 to 50: ticks -20 to 60 by 20. The widest number, "-20",
  // is 48 pixels: the axis stands at 20 + 48 + 2 + 4 = 74, and 230 pixels
  // span 80 units.
  const GraphTable table = {{"city", "a", "b", "c"},
                            {"Tokyo", "50", "20", "-10"},
                            {"Osaka", "30", "40", "5"}};
  const ReadMovie movie = BuildAndRead(table);
  EXPECT_EQ(Texts(movie),
            (std::vector<std::string>{"-20", "0", "20", "40", "60",
                                      "Sales (Tokyo)", "Sales (Osaka)"}));
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 3)), (Corners{74, 35, 75, 265}));
  // Ids 10 on: a mark and a number per tick, at 265 - trunc((t + 20) x
  // 2.875), the number right-aligned 2 pixels left of its mark.
  const int32_t ys[] = {265, 208, 151, 93, 36};
  const int32_t widths[] = {48, 16, 32, 32, 32};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const SWFDefineShape& mark = ShapeOf(movie, 10 + 2 * i);
    EXPECT_EQ(RectangleOf(mark), (Corners{70, ys[i], 74, ys[i] + 1}));
    EXPECT_TRUE(mark.Shapes.LineStyles.empty());
    EXPECT_EQ(PlacedAt(movie, 11 + 2 * i),
              std::make_pair((68 - widths[i]) * 20, LabelY(ys[i] - 6)));
  }
  // The zero line across the plot; the bars stand on it, 91 pixels apart.
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 20)), (Corners{74, 208, 380, 209}));
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 22)), (Corners{79, 65, 165, 208}));
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 23)), (Corners{170, 151, 256, 208}));
  EXPECT_EQ(RectangleOf(ShapeOf(movie, 24)), (Corners{261, 236, 347, 208}));

  // Without a value below zero there is no zero line: marks, numbers, then
  // row 1's title line.
  const ReadMovie positive = BuildAndRead(example);
  EXPECT_EQ(Texts(positive).front(), "0");
  EXPECT_NO_THROW(positive.Defined<SWFDefineText2>(22));
}

// The ids of drawn buttons: the face 5, the triangles 6 (right) and 7
// (left), the next button 8, the back button 9.
TEST_F(GraphOptionsTest, DrawnButtonsStepBothWaysAndAroundTheEnds) {
  options.buttons = true;
  GraphTable table = example;
  table.push_back({"Nagoya", "1", "2", "3"});
  const ReadMovie movie = BuildAndRead(table);
  // The next button: a face for every state and a triangle pointing right
  // on it; released over, it steps a frame.
  const uint8_t nextButton[] = {0x9A, 0x08, 0x08, 0x00, 0x00, 0x11, 0x00,
                                0x0F, 0x05, 0x00, 0x01, 0x00, 0x00, 0x04,
                                0x07, 0x06, 0x00, 0x02, 0x00, 0x00, 0x04,
                                0x00, 0x00, 0x00, 0x08, 0x00, 0x04, 0x00};
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(nextButton),
                        std::end(nextButton)),
            bytes.end());
  // A triangle of three edges from (-100, -120) to its tip at (140, 0);
  // the left one mirrored.
  const SWFDefineShape& right = ShapeOf(movie, 6);
  EXPECT_EQ(FillColors(right), std::vector<uint32_t>{0x333333});
  EXPECT_EQ(MoveOf(right.Shapes.ShapeRecords[0]).MoveDeltaX, -100);
  EXPECT_EQ(StraightEdge(right.Shapes.ShapeRecords[1]).DeltaX, 240);
  EXPECT_EQ(MoveOf(ShapeOf(movie, 7).Shapes.ShapeRecords[0]).MoveDeltaX, 100);
  // The back button is centred 66 pixels left of the next one, at depth 4.
  EXPECT_EQ(PlacedAt(movie, 9), std::make_pair(284 * 20, 33 * 20));
  EXPECT_EQ(PlacementOf(movie, 9).Depth, 4);

  // What each button does in each frame: next steps on, and from the last
  // frame goes to the first; back goes from the first to the last, then
  // steps back.
  struct Expected {
    std::vector<uint8_t> next, back;
    std::vector<uint16_t> backFrames;
  };
  const Expected frames[] = {
      {{0x04}, {0x81}, {2}}, {{0x04}, {0x05}, {}}, {{0x81}, {0x05}, {}}};
  for (uint32_t f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const std::map<int, int> shown = DisplayList(movie, f);
    const auto& next = movie.Defined<SWFDefineButton2>(shown.at(3));
    const auto& back = movie.Defined<SWFDefineButton2>(shown.at(4));
    EXPECT_EQ(ButtonActionCodes(next),
              std::vector<std::vector<uint8_t>>{frames[f].next});
    EXPECT_EQ(ButtonActionCodes(back),
              std::vector<std::vector<uint8_t>>{frames[f].back});
    EXPECT_EQ(ButtonGotoFrames(back), frames[f].backFrames);
    EXPECT_EQ(ButtonGotoFrames(next),
              f == 2 ? std::vector<uint16_t>{0} : std::vector<uint16_t>{});
  }
}

TEST_F(GraphOptionsTest, TimedSlidesPlayOnAndButtonsRestartTheirTime) {
  options.buttons = true;
  options.seconds = 1;
  const ReadMovie movie = BuildAndRead(example);
  // Two slides of 12 frames at 12 per second, and no stop.
  EXPECT_EQ(movie.Header().FrameCount, 24);
  EXPECT_TRUE(movie.TagsOf<SWFDoAction>().empty());
  EXPECT_EQ(DisplayList(movie, 11), DisplayList(movie, 0));
  // Each slide's buttons go to the first frame of the slide after it and
  // of the one before it, and play on from there.
  for (uint32_t slide = 0; slide < 2; ++slide) {
    SCOPED_TRACE(slide);
    const std::map<int, int> shown = DisplayList(movie, slide * 12);
    const auto& next = movie.Defined<SWFDefineButton2>(shown.at(3));
    const auto& back = movie.Defined<SWFDefineButton2>(shown.at(4));
    const std::vector<std::vector<uint8_t>> goThenPlay = {{0x81, 0x06}};
    EXPECT_EQ(ButtonActionCodes(next), goThenPlay);
    EXPECT_EQ(ButtonActionCodes(back), goThenPlay);
    const uint16_t other = slide == 0 ? 12 : 0;
    EXPECT_EQ(ButtonGotoFrames(next), std::vector<uint16_t>{other});
    EXPECT_EQ(ButtonGotoFrames(back), std::vector<uint16_t>{other});
  }
}

TEST_F(GraphOptionsTest, TimedSlidesWithinTheFrameCount) {
  options.seconds = 1;
  // 5461 slides of 12 frames are 65532 frames; one slide more passes the
  // 16-bit frame count. An hour a slide: one slide, not two.
  GraphTable table(1 + 5462, GraphRow{"r", "1"});
  table[0] = {"h", "v"};
  ExpectRefused(table, Argument::Option);
  table.pop_back();
  ASSERT_TRUE(Build(table));
  EXPECT_EQ(ReadBack(path).Header().FrameCount, 65532);
  options.seconds = kMaxGraphSlideSeconds;
  ExpectRefused(example, Argument::Option);
  ASSERT_TRUE(Build({{"h", "v"}, {"r", "1"}}));
  EXPECT_EQ(ReadBack(path).Header().FrameCount, 43200);
}

TEST_F(GraphOptionsTest, FitDrawsTextsTooWideSmallerDownToEightPixels) {
  options.fit = true;
  // 360 pixels between the margins. 22 characters take 528 pixels at 18,
  // 352 at 12: that line is drawn at 12; the second, 312 pixels at 18, as
  // it is.
  const ReadMovie movie =
      BuildAndRead({{"h", "v"}, {"Tokyo-Yokohama", "1"}, {"Osaka", "2"}});
  const auto texts = movie.TagsOf<SWFDefineText2>();
  EXPECT_EQ(StyleRecords(*texts[0])[0]->TextHeight, 12 * 20);
  EXPECT_EQ(StyleRecords(*texts[1])[0]->TextHeight, 18 * 20);

  // At 8 pixels a character takes 213 twips: 33 fit the 7200. Whom a line
  // that does not fit blames: the label column, or the title when it does
  // not fit by itself; a legend name or a value that does not, the table.
  const std::string label(25, 'x');  // "Sales (" and ")" take 8 more
  ASSERT_TRUE(Build({{"h", "v"}, {label, "1"}}));
  ExpectRefused({{"h", "v"}, {label + "x", "1"}}, Argument::Sub);
  ExpectRefused({{"h", "v"}, {"r", "1"}}, Argument::Title,
                std::string(31, 't'));
  options.legend = true;
  ExpectRefused({{"h", std::string(34, 'v')}, {"r", "1"}}, Argument::RecordSet);
  options.legend = false;
  options.values = true;
  ExpectRefused({{"h", "v"}, {"r", "1" + std::string(33, '0')}},
                Argument::RecordSet);

  // Without fit the line is drawn at its height, whatever its width.
  options = {};
  ASSERT_TRUE(Build({{"h", "v"}, {label + "x", "1"}}));
  EXPECT_EQ(
      StyleRecords(*ReadBack(path).TagsOf<SWFDefineText2>()[0])[0]->TextHeight,
      18 * 20);
}

// A readable chart's title lines start lower when their ink rises above
// the line's top (an accent, a parenthesis), every slide's as far as the
// highest, so that the title stays put; without the readable parts they
// stay where they always were.
TEST_F(GraphOptionsTest, TitleInkKeepsItsMarginFromTheStageTop) {
  // "O" rises 1000 units, 109 above the ascent: 1.9 pixels at 18.
  OutlineBuilder tall;
  tall.Contour(0, -1000).Line({{500, -1000}, {500, 0}, {0, 0}});
  fake.glyphs['O'] = {tall.Build(), false, fake.defaultAbc};
  // The ascent of 891 units at 18 pixels puts the baseline 313 twips below
  // the line's top.
  const auto titleTops = [&](const ReadMovie& movie) {
    std::vector<int32_t> tops;
    for (const int id : {10, 14}) tops.push_back(PlacedAt(movie, id).second);
    return tops;
  };
  EXPECT_EQ(titleTops(BuildAndRead(example)),
            (std::vector<int32_t>{5 * 20 + 313, 5 * 20 + 313}));
  options.values = true;
  // Row 1's title line 10, its bars and values; row 2's line 17.
  const ReadMovie readable = BuildAndRead(example);
  EXPECT_EQ(Texts(readable)[0], "Sales (Tokyo)");
  EXPECT_EQ(PlacedAt(readable, 10).second, 7 * 20 + 313);
  EXPECT_EQ(PlacedAt(readable, 17).second, 7 * 20 + 313);
}

// A fitted title line too long for the stage at 12 pixels goes on two
// lines of one text, broken at a space, rather than shrinking further: the
// first across the stage's 360 pixels, the second clear of the next button
// (from x 320, 4 pixels apart) and above the legend's line at 47.
TEST_F(GraphOptionsTest, ALongTitleWrapsOntoASecondLine) {
  options.fit = true;
  options.legend = true;
  // 37 characters, 592 pixels at 12. At 13 a character takes 17.3 pixels:
  // the break after "dddd " leaves 20 and 17 characters, 346 and 294
  // pixels, within 360 and 296; at 14 no break fits both.
  ASSERT_TRUE(Build(example, "aaaa bbbb cccc dddd eeee ffff"));
  const ReadMovie movie = ReadBack(path);
  const SWFDefineText2& line = *movie.TagsOf<SWFDefineText2>()[3];
  const auto styles = StyleRecords(line);
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0]->TextHeight, 13 * 20);
  EXPECT_FALSE(styles[0]->YOffset);
  // The second line starts back at the left, a line (ascent 891 and
  // descent 216 units: 14.1 pixels, whole 15) and 2 pixels lower.
  EXPECT_EQ(styles[1]->XOffset, 0);
  EXPECT_EQ(styles[1]->YOffset, 17 * 20);
  EXPECT_EQ(Texts(movie)[3], "aaaa bbbb cccc dddd eeee ffff (Tokyo)");
  // A title that fits at 12 pixels stays on one line.
  ASSERT_TRUE(Build(example, "aaaa bbbb cccc"));
  EXPECT_EQ(StyleRecords(*ReadBack(path).TagsOf<SWFDefineText2>()[3]).size(),
            1u);
}

// The safe palette and colours given: each bar the next colour, each round
// past the last in a shade of its own (lighter by half, then darker by a
// third), the legend's swatches with them.
TEST_F(GraphOptionsTest, TheSafePaletteAndColorsGivenRepeatInShades) {
  GraphRow header(18, "c"), row(18, "1");
  header[0] = row[0] = "r";
  options.palette = GraphPalette::Safe;
  ReadMovie movie = BuildAndRead({header, row});
  // Ids: row 1's title line 10, its bars from 11.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(FillColors(ShapeOf(movie, 11 + i))[0], kSafePalette[i]) << i;
  EXPECT_EQ(FillColors(ShapeOf(movie, 19))[0], 0xF2CF7Fu);
  EXPECT_EQ(FillColors(ShapeOf(movie, 20))[0], 0xAAD9F4u);
  EXPECT_EQ(FillColors(ShapeOf(movie, 27))[0], 0x966800u);

  options.colors = {0x112233, 0x445566};
  options.legend = true;
  movie = BuildAndRead({{"h", "a", "b", "c", "d"}, {"r", "1", "1", "1", "1"}});
  const uint32_t given[] = {0x112233, 0x445566, 0x889099, 0xA1AAB2};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FillColors(ShapeOf(movie, 10 + 2 * i))[0], given[i]);
    EXPECT_EQ(FillColors(ShapeOf(movie, 19 + i))[0], given[i]);
  }
}

TEST_F(GraphOptionsTest, TheTextsInTheFaceGiven) {
  options.faceName = "DejaVu Sans";
  EXPECT_EQ(BuildAndRead(example).TagsOf<SWFDefineFontInfo>()[0]->FontName,
            "DejaVu Sans");
  options.faceName.clear();
  EXPECT_EQ(BuildAndRead(example).TagsOf<SWFDefineFontInfo>()[0]->FontName,
            "Kadenza-Gothic-W6-JP");
}

// Grouped: one frame, a group of bars per row side by side, each row's
// label under its group, the title once at depth 3 and no button.
TEST_F(GraphOptionsTest, GroupedRowsStandSideBySideInOneFrame) {
  options.layout = GraphLayoutKind::Grouped;
  const ReadMovie movie = BuildAndRead(example);
  EXPECT_EQ(movie.Header().FrameCount, 1);
  EXPECT_EQ(testing::FrameLetters(movie),
            (std::vector<std::string>{"BFIASPSPTPTPSPSPSPTPSPSPSP", ""}));
  // Ids: the font 1 and 2, the axes 3 and 4, the title 5; then each row's
  // label and bars. The title stands alone.
  EXPECT_EQ(Texts(movie),
            (std::vector<std::string>{"Sales", "Tokyo", "Osaka"}));
  EXPECT_EQ(PlacementOf(movie, 5).Depth, 3);
  EXPECT_EQ(PlacedAt(movie, 5), std::make_pair(20 * 20, 5 * 20 + 313));
  // Two groups of three bars and a bar's gap each: eight places of 45
  // pixels across the plot's 360, from x 20 + 22. The scale is the
  // slides': 3 pixels a unit.
  const Corners bars[] = {{42, 115, 86, 265},   {87, 205, 131, 265},
                          {132, 235, 176, 265}, {222, 175, 266, 265},
                          {267, 145, 311, 265}, {312, 250, 356, 265}};
  const int ids[] = {7, 8, 9, 11, 12, 13};
  const uint32_t colors[] = {0xFF0000, 0x5B1BFF, 0x1FFF00};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RectangleOf(ShapeOf(movie, ids[i])), bars[i]);
    EXPECT_EQ(FillColors(ShapeOf(movie, ids[i])),
              std::vector<uint32_t>{colors[i % 3]});
  }
  // Each label, 80 pixels, centred under its group's 135, 3 pixels below
  // the axis.
  EXPECT_EQ(PlacedAt(movie, 6), std::make_pair(69 * 20, LabelY(268)));
  EXPECT_EQ(PlacedAt(movie, 10), std::make_pair(249 * 20, LabelY(268)));
  // Buttons and timing have nothing to step: none is drawn.
  options.buttons = true;
  options.seconds = 2;
  const ReadMovie still = BuildAndRead(example);
  EXPECT_EQ(still.Header().FrameCount, 1);
  EXPECT_TRUE(still.TagsOf<SWFDefineButton2>().empty());
}

// Fitted to their bars' 44 pixels, a grouped chart's values share one
// height: "1234" takes 64 pixels at 12 and fits at 8, and so every value
// is drawn at 8, "5" too.
TEST_F(GraphOptionsTest, GroupedValuesShareOneHeight) {
  options.layout = GraphLayoutKind::Grouped;
  options.values = true;
  options.fit = true;
  const ReadMovie movie = BuildAndRead({{"city", "a", "b", "c"},
                                        {"Tokyo", "1234", "5", "10"},
                                        {"Osaka", "3", "4", "5"}});
  std::vector<int32_t> heights;
  for (const SWFDefineText2* text : movie.TagsOf<SWFDefineText2>())
    heights.push_back(StyleRecords(*text)[0]->TextHeight / 20);
  // The title, then each row's label and its values.
  EXPECT_EQ(heights, (std::vector<int32_t>{18, 12, 8, 8, 8, 12, 8, 8, 8}));
}

TEST_F(GraphOptionsTest, GroupedLabelsTooWideForTheirGroupsAreThinnedOut) {
  options.layout = GraphLayoutKind::Grouped;
  GraphTable table = {{"n", "v"}};
  for (int r = 0; r < 10; ++r)
    table.push_back({"Label" + std::to_string(r), std::to_string(r + 1)});
  // Ten groups of 36 pixels take labels of 34; each is 96 pixels at 12, so
  // every third is drawn.
  std::vector<std::string> texts = Texts(BuildAndRead(table));
  EXPECT_EQ(texts, (std::vector<std::string>{"Sales", "Label0", "Label3",
                                             "Label6", "Label9"}));
  // Fitted, at 8 pixels 63: every second.
  options.fit = true;
  const ReadMovie fitted = BuildAndRead(table);
  texts = Texts(fitted);
  EXPECT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[2], "Label2");
  EXPECT_EQ(StyleRecords(*fitted.TagsOf<SWFDefineText2>()[1])[0]->TextHeight,
            8 * 20);
}

// Every part together keeps to the ids and depths it counts: a table at
// the limit of its parts is written, one row more is refused. (A timed
// show of so many slides would pass the frame count first.)
TEST_F(GraphOptionsTest, ATableAtTheLimitOfItsParts) {
  options = {true, true, true, true, 0, true};
  // Rows of 30 values under a header of 30 columns: about a thousand.
  GraphRow header(31, "c"), row(31, "1");
  header[0] = row[0] = "r";
  const GraphParts parts = options.Parts();
  const int64_t rows =
      (kMaxCharacterId - GraphFixedIds(parts, 30)) / GraphRowIds(parts, 30);
  GraphTable table(static_cast<size_t>(rows + 2), row);
  table[0] = header;
  ExpectRefused(table, Argument::RecordSet);
  table.pop_back();
  ASSERT_TRUE(Build(table));
  EXPECT_TRUE(ReadBack(path).ok());
}

}  // namespace
}  // namespace swfgen
