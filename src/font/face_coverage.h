// What a selected face answers about a text before it is drawn: the
// characters it has no glyph for, and whether it draws the byte 0x5C as a
// yen sign, as Japanese faces do (JIS X 0201 puts ¥ where ASCII has \).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "font/setup_font.h"

namespace swfgen {

// The codes that font draws as its missing glyph, in the order given;
// spaces and control codes never count.
std::vector<uint16_t> MissingCodes(const SelectedFont& font,
                                   std::span<const uint16_t> codes);

// True when font's glyph for code 0x5C has a bar across it: a row of its
// ink spanning most of the glyph's width, as the bars of ¥ do and no row
// of \ does.
bool DrawsYenAt5C(const SelectedFont& font);

}  // namespace swfgen
