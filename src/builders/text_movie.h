// One line of text as a one-frame movie sized to the text: its advances and
// one text height wide, the face's line high; with fit, grown until the ink
// of every glyph lies inside with a margin, the text moved to match.
#pragma once

#include <cstdint>
#include <string_view>

#include "builders/build_result.h"
#include "font/char_codes.h"

namespace swfgen {

BuildResult BuildTextMovie(const MovieTarget& target, std::string_view text,
                           std::string_view faceName, int32_t height,
                           uint32_t color, uint32_t bgcolor,
                           TextCodePage page = TextCodePage::ShiftJis,
                           bool fit = false);

}  // namespace swfgen
