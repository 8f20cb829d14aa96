// The characters a text draws, from its fonts' code tables: Shift-JIS,
// ANSI (code page 1252) or UCS-2 codes to UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playback/movie.h"

namespace swfgen::playback {

std::string DecodeCodes(const std::vector<uint16_t>& codes,
                        Font::Encoding encoding);

// A DefineText's characters; a glyph its font has no code for is left out.
std::string TextOf(const Movie& movie, const Text& text);

// A font name as stored (Shift-JIS, ANSI or, from version 6, UTF-8).
std::string FontName(const Movie& movie, const Font& font);

}  // namespace swfgen::playback
