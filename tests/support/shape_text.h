// Shape records as short text ("move(0,-10)", "line(10,0)",
// "curve(10,0,5,5)", "end"), so that tests compare whole glyphs at a glance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf/shape.h"

namespace swfgen::testing {

std::vector<std::string> DescribeShape(const SWFShape& shape);
// The shape as DefineFont writes it (fill bits 1, line bits 0).
std::vector<uint8_t> GlyphBytes(const SWFShape& shape);

}  // namespace swfgen::testing
