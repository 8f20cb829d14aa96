// A bar-chart slide show: one frame per data row, next/back buttons.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "builders/build_result.h"
#include "builders/field_limits.h"
#include "swf/button.h"
#include "swf/movie.h"
#include "swf/records.h"

namespace swfgen {

// Rows of cells; cell 0 of a row is its label, row 0 the header.
using GraphRow = std::vector<std::string>;
using GraphTable = std::vector<GraphRow>;

// The 26-colour wheel of the bars, 0xRRGGBB.
extern const std::array<uint32_t, 26> GraphPalette;

// The label font's face name.
extern const char kGraphFaceName[];

BuildResult BuildGraphMovie(const GraphTable& table, int32_t width,
                            int32_t height, const char* path,
                            std::string_view title);

// An axis-aligned rectangle shape placed at depth; pixels. Null colours
// select no style.
uint16_t AddRectangle(SWFMovie& movie, uint16_t depth, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, const SWFColor* lineColour,
                      const SWFColor* fillColour);
// A filled rectangle shape, not placed; twips.
uint16_t AddButtonStateShape(SWFMovie& movie, const SWFColor& colour,
                             int32_t xMin, int32_t xMax, int32_t yMin,
                             int32_t yMax);
// A four-state button placed at depth 3, centred on (x, y) pixels.
uint16_t AddButton(SWFMovie& movie, int32_t x, int32_t y, int32_t xMin,
                   int32_t xMax, int32_t yMin, int32_t yMax,
                   const SWFColor& colour,
                   std::unique_ptr<SWFButtonCondAction> condAction);

}  // namespace swfgen
