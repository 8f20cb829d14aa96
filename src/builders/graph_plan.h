// The chart before it is drawn: its layout, its counts, its scale and the
// places of its readable parts, each worked out once and checked against
// what the movie holds. The check and the drawing both start here, so that
// they cannot disagree.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "builders/graph_axis.h"
#include "builders/graph_movie.h"
#include "font/char_codes.h"
#include "font/setup_font.h"

namespace swfgen {

// Legend names, values and tick numbers, and the title line, pixels.
inline constexpr int32_t kGraphLabelHeight = 12;
inline constexpr int32_t kGraphTitleHeight = 18;
inline constexpr int32_t kGraphTitleY = 5;
// A fitted title is drawn no smaller, on two lines if need be, when it can.
inline constexpr int32_t kReadableTitleHeight = 12;
// A legend entry's swatch and the gap before its name; a tick's mark and
// the gap between it and its number.
inline constexpr int32_t kSwatchSize = 10;
inline constexpr int32_t kSwatchGap = 4;
inline constexpr int32_t kTickLength = 4;
inline constexpr int32_t kTickNumberGap = 2;

// The layout of the plot in pixels, from the stage size and the header.
struct GraphLayout {
  int32_t marginX;  // the title line and the legend start here
  int32_t left, right, plotWidth, top, bottom, plotHeight;
  int32_t colorStep, barWidth;
  int32_t buttonX = 0, buttonY = 33;
};

// A legend entry: its swatch and name at (x, y), the top of its line; the
// name at height pixels.
struct LegendEntry {
  int32_t x, y, height;
};

// A grouped chart's places: groups of bars side by side along the plot, a
// place's gap after each, and each row's label under its group.
struct GroupLayout {
  int32_t start = 0;   // the left of the first bar
  int32_t pitch = 0;   // between neighbouring bars: a bar and a pixel apart
  int64_t places = 1;  // a group's bars: the header's, or the widest row's
  int32_t labelHeight = 0;
  int64_t labelStep =
      1;  // every labelStep-th row from the first has its label drawn
  int32_t labelY = 0;  // the top of the labels' line

  int64_t GroupX(size_t group) const {
    return start + static_cast<int64_t>(group) * (places + 1) * pitch;
  }
  // What a text above one bar, or under one group, may take.
  int32_t ValueRoom() const { return places == 1 ? 2 * pitch - 2 : pitch - 1; }
  int32_t LabelRoom() const {
    return static_cast<int32_t>((places + 1) * pitch - 2);
  }
};

// What the check works out and the drawing draws with.
struct GraphPlan {
  GraphLayout layout{};
  GraphOptions options;
  int64_t idCount = 0;  // every id the movie draws
  double scale = 0;     // pixels per unit value
  int32_t baseY = 0;    // where the bars stand: the bottom axis or zero
  int64_t slides = 0;
  int64_t framesPerSlide = 1;
  std::optional<AxisTicks> ticks;
  std::vector<LegendEntry> legend;  // one per value column
  int32_t backX = 0;                // the back button's centre
  int32_t textWidth = 0;            // what a fitted text may take
  size_t mostBars = 0;              // in the widest data row
  GraphValues values;               // the table's, read once
  GroupLayout groups;               // when grouped
};

// A chart ready to draw: its plan, its characters, and the face they are
// measured and drawn in.
struct PreparedGraph {
  GraphPlan plan;
  CodeList codes;
  std::unique_ptr<SelectedFont> font;
};

// The chart planned and measured, or the one condition it fails.
std::variant<PreparedGraph, GraphProblem> PrepareGraph(
    const GraphTable& table, int32_t width, int32_t height,
    std::string_view title, const GraphOptions& options);

// The width of text at height pixels, in whole pixels: the advances of its
// characters, each of which the movie's code list holds.
int64_t TextWidth(const SelectedFont& font, std::string_view text,
                  int32_t height);

// The height at which text fits the width available: its own, or with fit
// the largest from there down to kMinGraphFitHeight at which it does.
// Nothing when it does not fit even there.
std::optional<int32_t> FittedHeight(const SelectedFont& font,
                                    const GraphPlan& plan,
                                    std::string_view text, int32_t height);

// The largest height from height down to least at which text takes at
// most width pixels; least when none does.
int32_t HeightWithin(const SelectedFont& font, std::string_view text,
                     int32_t height, int32_t least, int64_t width);

// An ascent of the 1024 em at height pixels: where a label's baseline lies
// below the top it is placed at.
int32_t AscentPixels(int32_t ascent, int32_t height);

// A value as its cell reads, without the blanks around it.
std::string_view Trimmed(std::string_view cell);

// The row's label: its cell 0.
std::string_view Label(const GraphRow& row);

// "title (label)": the line above a slide's plot.
std::string TitleLine(std::string_view title, const GraphRow& row);

// Where a bar of value stands: trunc(value x scale) pixels, cut at the
// stage's height so that its edges fit.
int64_t BarHeight(double value, double scale, int32_t height);

}  // namespace swfgen
