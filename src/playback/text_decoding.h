// The characters a text draws, from its fonts' code tables: Shift-JIS,
// ANSI (code page 1252) or UCS-2 codes to UTF-8; and UTF-8 read back, one
// character at a time, for what writes it on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playback/movie.h"

namespace swfgen::playback {

// Codes of no known encoding read as Shift-JIS when one is two bytes, else
// as CP1252.
std::string DecodeCodes(const std::vector<uint16_t>& codes,
                        std::optional<FontEncoding> encoding);

// A DefineText's characters; a glyph its font has no code for is left out.
std::string TextOf(const Movie& movie, const SWFDefineText2& text);

// A font name as stored (Shift-JIS, ANSI or, from version 6, UTF-8).
std::string FontName(const Movie& movie, const Font& font);

}  // namespace swfgen::playback
