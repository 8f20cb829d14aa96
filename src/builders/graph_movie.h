// A bar chart of a table: a slide show of one frame per data row with next/back
// buttons, or every row in one frame, a group of bars each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builders/build_result.h"
#include "builders/graph_palette.h"
#include "builders/graph_table.h"
#include "font/char_codes.h"
#include "swfgen/limits.h"

namespace swfgen {

// How the rows are shown: a slide each, or every row in one frame, a group
// of bars each, side by side.
enum class GraphLayoutKind : uint8_t { Slides = 0, Grouped = 1 };

// What makes a chart readable on its own, each part asked for apart. None
// asked for gives the chart as it has always been drawn.
struct GraphOptions {
  bool legend = false;   // the header's column names beside their colours
  bool values = false;   // each bar's value as its cell reads
  bool axis = false;     // round ticks with their numbers, a zero line
  bool buttons = false;  // triangles on the next button, a back button
  int32_t seconds = 0;   // the slides advance every so many seconds; 0: never
  bool fit = false;      // texts too wide for the stage drawn smaller
  // How the title's and the cells' bytes are read.
  TextCodePage codePage = TextCodePage::ShiftJis;
  // How the value cells write their numbers; a value drawn is its cell as
  // written, whatever the notation.
  NumberNotation numbers = NumberNotation::Leading;
  // Grouped, the chart has one frame: no buttons and no timer.
  GraphLayoutKind layout = GraphLayoutKind::Slides;
  // The bars' colours: the palette's, or these (0xRRGGBB) when given.
  GraphPalette palette = GraphPalette::Wheel;
  std::vector<uint32_t> colors;
  // The face of the chart's texts; empty: the chart's own.
  std::string faceName;

  bool Grouped() const { return layout == GraphLayoutKind::Grouped; }
  GraphParts Parts() const {
    return {legend,
            values,
            axis,
            buttons && !Grouped(),
            seconds > 0 && !Grouped(),
            Grouped()};
  }
  bool Readable() const {
    return legend || values || axis || buttons || seconds > 0 || fit;
  }
};

// The one condition a chart fails, in the terms of what the table, the
// stage or the options ask for.
enum class GraphLimit : uint8_t {
  Texts,         // a text holds bytes its code page cannot read
  Table,         // no header with a value column, or no data row
  StageWidth,    // the horizontal axis is longer than one shape edge
  StageHeight,   // the vertical axis is
  SlideFrames,   // the timed slides' frames pass the frame count
  CharacterIds,  // the rows' characters pass the 16-bit ids
  Depths,        // the rows' objects pass the 16-bit depths
  RowBars,       // a row's bars pass the shapes' coordinates
  BarHeight,     // a bar is taller than one shape edge
  LegendRoom,    // the legend leaves no room for the plot
  PlotWidth,     // the stage is too narrow for a plot (and its numbers)
  PlotHeight,    // the stage is too low for a plot (and its legend)
  LegendName,    // a legend name is wider than the stage, even fitted
  ValueText,     // a value is wider than the stage, even fitted
  TitleLine,     // a title line is wider than the stage, even fitted, or
                 // passes what its records hold
  FontIds,       // the texts' characters need more fonts than ids are left
  GroupedBars,   // a grouped chart's bars are too many for the plot's width
};

// given is what was asked for and bound the value beyond which it would
// pass, in the limit's unit:
// - CharacterIds, Depths: data rows, and the most that fit;
// - SlideFrames: frames, and the most slides that fit;
// - RowBars: the widest row's bars, and the most that fit;
// - LegendRoom: value columns, and the most whose legend leaves room;
// - BarHeight: pixels, and the tallest bar that one edge draws;
// - StageWidth, StageHeight: pixels, and the largest side;
// - PlotWidth, PlotHeight: pixels, and the least side that holds a plot;
// - LegendName, ValueText, TitleLine: the text's width at the least fitted
//   height (or its own), and the width between the stage's margins;
// - FontIds: the distinct characters of the texts;
// - GroupedBars: data rows, and the most whose groups fit the plot.
// cell is the cell concerned (row 0 the header); the title is row and cell
// SIZE_MAX.
struct GraphProblem {
  GraphLimit limit;
  Argument argument;  // what the module's message names
  int64_t given = 0;
  int64_t bound = 0;
  CellPosition cell{};
  bool operator==(const GraphProblem&) const = default;
};

// Why BuildGraphMovie would refuse the chart, measured in its font as it
// would be drawn; nothing when it would be written (should its file be
// writable).
std::optional<GraphProblem> CheckGraphMovie(const GraphTable& table,
                                            int32_t width, int32_t height,
                                            std::string_view title,
                                            const GraphOptions& options = {});

BuildResult BuildGraphMovie(const GraphTable& table, int32_t width,
                            int32_t height, const MovieTarget& target,
                            std::string_view title,
                            const GraphOptions& options = {});

}  // namespace swfgen
