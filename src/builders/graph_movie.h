// A bar-chart slide show: one frame per data row, next/back buttons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builders/build_result.h"
#include "builders/graph_table.h"
#include "font/char_codes.h"
#include "swfgen/limits.h"

namespace swfgen {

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

  GraphParts Parts() const {
    return {legend, values, axis, buttons, seconds > 0};
  }
  bool Readable() const {
    return legend || values || axis || buttons || seconds > 0 || fit;
  }
};

BuildResult BuildGraphMovie(const GraphTable& table, int32_t width,
                            int32_t height, const MovieTarget& target,
                            std::string_view title,
                            const GraphOptions& options = {});

}  // namespace swfgen
