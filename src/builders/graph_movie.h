// A bar-chart slide show: one frame per data row, next/back buttons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builders/build_result.h"

namespace swfgen {

// Rows of cells; cell 0 of a row is its label, row 0 the header.
using GraphRow = std::vector<std::string>;
using GraphTable = std::vector<GraphRow>;

BuildResult BuildGraphMovie(const GraphTable& table, int32_t width,
                            int32_t height, const MovieTarget& target,
                            std::string_view title);

}  // namespace swfgen
