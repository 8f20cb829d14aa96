// One line of text as a one-frame movie sized to the text.
#pragma once

#include <cstdint>
#include <string_view>

#include "builders/build_result.h"
#include "font/char_codes.h"

namespace swfgen {

BuildResult BuildTextMovie(const MovieTarget& target, std::string_view text,
                           std::string_view faceName, int32_t height,
                           uint32_t color, uint32_t bgcolor,
                           TextCodePage page = TextCodePage::ShiftJis);

}  // namespace swfgen
