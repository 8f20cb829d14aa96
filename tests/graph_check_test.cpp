// The chart's check: the one condition a chart fails, with what was asked
// for and the bound beyond which it would pass, and the same refusal from
// the builder, which writes nothing. Every scripted character advances
// 1366 units: 16 pixels at the labels' 12, 10.65 at 8.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "support/graph_fixture.h"

namespace swfgen {

void PrintTo(const GraphProblem& p, std::ostream* out) {
  *out << "limit " << static_cast<int>(p.limit) << ", " << NameOf(p.argument)
       << ", given " << p.given << ", bound " << p.bound << ", cell "
       << p.cell.row << "/" << p.cell.cell;
}

namespace {

using testing::GraphTest;

struct Case {
  std::string name;
  std::function<GraphTable()> table;
  GraphOptions options;
  int32_t width = 400, height = 300;
  GraphProblem problem;
};

// A header of columns value columns named c, and rows data rows of as
// many values.
GraphTable Table(size_t columns, size_t rows, size_t values = 0) {
  GraphRow header(columns + 1, "c"), row(values + 1, "1");
  header[0] = row[0] = "r";
  GraphTable table(rows + 1, row);
  table[0] = header;
  return table;
}

GraphOptions Every() { return {true, true, true, true, 0, true}; }
GraphOptions Fitted() { return {.fit = true}; }

class GraphCheckTest : public GraphTest,
                       public ::testing::WithParamInterface<Case> {};

TEST_P(GraphCheckTest, NamesTheOneConditionAndItsBound) {
  const Case& c = GetParam();
  const GraphTable table = c.table();
  EXPECT_EQ(CheckGraphMovie(table, c.width, c.height, "Sales", c.options),
            c.problem);
  options = c.options;
  ExpectRefused(table, c.problem.argument, "Sales", c.width, c.height);
}

// A chart of every part that fits has no problem.
TEST_F(GraphTest, ACheckedChartThatFitsHasNoProblem) {
  EXPECT_EQ(CheckGraphMovie(example, 400, 300, "Sales", {}), std::nullopt);
  EXPECT_EQ(CheckGraphMovie(example, 400, 300, "Sales", Every()), std::nullopt);
  EXPECT_EQ(CheckGraphMovie(Table(1, 60, 1), 400, 300, "Sales",
                            {.layout = GraphLayoutKind::Grouped}),
            std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Rows of 30 values under a header of 30 columns with every part: the
// rows whose ids fit.
int64_t RowsOfEveryPart() {
  const GraphParts parts = Every().Parts();
  return (kMaxCharacterId - GraphFixedIds(parts, 30)) / GraphRowIds(parts, 30);
}

const Case kCases[] = {
    {"Table",
     [] {
       return GraphTable{{"label only"}, {"r"}};
     },
     {},
     400,
     300,
     {GraphLimit::Table, Argument::RecordSet}},
    {"Texts",
     [] {
       return GraphTable{{"h", "v"}, {"r", "\xFF"}};
     },
     {.codePage = TextCodePage::Utf8},
     400,
     300,
     {GraphLimit::Texts, Argument::Text, 0, 0, {1, 1}}},
    {"StageWidth",
     [] { return Table(1, 1, 1); },
     {},
     3641,
     300,
     {GraphLimit::StageWidth, Argument::Width, 3641, 3640}},
    {"StageHeight",
     [] { return Table(1, 1, 1); },
     {},
     400,
     3685,
     {GraphLimit::StageHeight, Argument::Height, 3685, 3684}},
    // A row of a label alone takes an id; the font, axes and buttons 14.
    {"CharacterIdsOfLabels",
     [] { return Table(1, 65536); },
     {},
     400,
     300,
     {GraphLimit::CharacterIds, Argument::RecordSet, 65536, 65521}},
    {"CharacterIds",
     [] { return Table(30, RowsOfEveryPart() + 1, 30); },
     Every(),
     400,
     300,
     {GraphLimit::CharacterIds, Argument::RecordSet, RowsOfEveryPart() + 1,
      RowsOfEveryPart()}},
    // A row alone past the ids: none fits.
    {"CharacterIdsOfOneRow",
     [] { return Table(1, 1, 70000); },
     {},
     400,
     300,
     {GraphLimit::CharacterIds, Argument::RecordSet, 1, 0}},
    {"SlideFrames",
     [] { return Table(1, 5462, 1); },
     {.seconds = 1},
     400,
     300,
     {GraphLimit::SlideFrames, Argument::Option, 65544, 5461}},
    // Bars 2948 pixels apart from x 182: 18211 end within the shapes'
    // 31-bit coordinates.
    {"RowBars",
     [] { return Table(1, 1, 40000); },
     {},
     3640,
     300,
     {GraphLimit::RowBars, Argument::RecordSet, 40000, 18211}},
    // A bar hanging 5240 pixels is cut at the stage's 3684, still past
    // the 3276 of one edge.
    {"BarHeight",
     [] {
       return GraphTable{{"h", "v", "w"}, {"r", "1", "-2"}};
     },
     {},
     400,
     3684,
     {GraphLimit::BarHeight, Argument::RecordSet, 3684, 3276}},
    // Entries of 30 pixels, 42 apart: eight a line. 13 lines end above the
    // bottom axis at 265, 104 columns; 200 take 25.
    {"LegendRoom",
     [] { return Table(200, 1, 1); },
     {.legend = true},
     400,
     300,
     {GraphLimit::LegendRoom, Argument::RecordSet, 200, 104}},
    // Insets of h / 20 + 20 above and below leave a plot from 45 pixels.
    {"PlotHeight",
     [] { return Table(1, 1, 1); },
     Fitted(),
     400,
     40,
     {GraphLimit::PlotHeight, Argument::RecordSet, 40, 45}},
    // The axis's numbers, 0.0 to 1.0 at 48 pixels, with its mark and gap
    // take 54 pixels beside the margins.
    {"PlotWidth",
     [] { return Table(1, 1, 1); },
     {.axis = true},
     20,
     300,
     {GraphLimit::PlotWidth, Argument::RecordSet, 20, 59}},
    // 34 characters are 362 pixels at 8, 2 more than the 360 between the
    // margins.
    {"LegendName",
     [] {
       return GraphTable{{"h", std::string(34, 'v')}, {"r", "1"}};
     },
     {.legend = true, .fit = true},
     400,
     300,
     {GraphLimit::LegendName, Argument::RecordSet, 362, 360, {0, 1}}},
    {"ValueText",
     [] {
       return GraphTable{{"h", "v"}, {"r", "1" + std::string(33, '0')}};
     },
     {.values = true, .fit = true},
     400,
     300,
     {GraphLimit::ValueText, Argument::RecordSet, 362, 360, {1, 1}}},
    {"TitleLine",
     [] {
       return GraphTable{{"h", "v"}, {"r", "1"}, {std::string(26, 'x'), "1"}};
     },
     Fitted(),
     400,
     300,
     {GraphLimit::TitleLine, Argument::Sub, 362, 360, {2, 0}}},
    // Sixty groups of a bar and its gap take 3 pixels each of the 360;
    // one more does not fit.
    {"GroupedBars",
     [] { return Table(1, 61, 1); },
     {.layout = GraphLayoutKind::Grouped},
     400,
     300,
     {GraphLimit::GroupedBars, Argument::RecordSet, 61, 60}},
};

INSTANTIATE_TEST_SUITE_P(Limits, GraphCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace swfgen
