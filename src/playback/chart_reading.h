// A bar chart read back from the movie that draws it: its title, its
// columns, and each row's label and values, as the writers say them to
// people who do not see the picture.
//
// A chart swfgen drew is known by its structure: a one-pixel vertical axis
// at depth 1 and a horizontal one at depth 2, both black rectangles; at
// depth 3 a button (a slide show) or the title (every row in one frame);
// then per slide its title line "title (label)", and its bars, coloured
// rectangles standing on the axis, each followed by its value when the
// chart writes values. The legend's swatches and names and the axis's
// ticks come before the first slide's objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "playback/movie.h"
#include "playback/timeline.h"

namespace swfgen::playback {

struct ChartReading {
  std::string title;
  bool grouped = false;  // every row in one frame
  // The legend's names, one per value column; empty without a legend.
  std::vector<std::string> columns;
  struct Row {
    std::string label;
    // The values as drawn; empty strings when the chart draws none.
    std::vector<std::string> values;
  };
  std::vector<Row> rows;
  // The row each frame shows (a slide show; empty when grouped).
  std::vector<size_t> rowOfFrame;

  // "Bar chart, 4 slides. North: Q1 120, Q2 135. South: ..."
  std::string Description() const;
};

// The chart movie draws, or nothing when it is no chart swfgen drew.
std::optional<ChartReading> ReadChart(const Movie& movie,
                                      const Playback& playback,
                                      FrameScenes& scenes);

}  // namespace swfgen::playback
