// A line of text as a DefineText2 placed with PlaceObject2.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "builders/text_run.h"
#include "font/char_codes.h"
#include "font/setup_font.h"
#include "swf/movie.h"

namespace swfgen {

// Measures in font and draws each character from the
// font of fonts that holds it, switching font within the line where its
// characters do; x, y and height in pixels, y the top of the line (the
// baseline lies one ascent below). Gives the width, the advances in whole
// pixels plus height; nothing, and nothing added, when the label holds a
// value its records cannot carry (a text height or advance beyond 16 bits,
// bounds beyond their fields).
std::optional<int32_t> AddTextLabel(SWFMovie& movie, const SelectedFont& font,
                                    std::string_view text, int32_t height,
                                    uint32_t color, int32_t x, int32_t y,
                                    uint16_t depth, const FontSet& fonts);
// The same with the text's glyphs measured already (MeasureGlyphs), placed
// with its first pen position at x and its baseline at y, both in twips.
int32_t PlaceTextRun(SWFMovie& movie, MeasuredGlyphs glyphs, uint32_t color,
                     uint16_t depth, int64_t x, double baseline);
// Where the label of AddTextLabel puts ink, in twips from its x and y:
// what a layout checks against its stage so that no ink is cut. Nothing
// when the label cannot be written; an empty box for a text without ink.
std::optional<InkBox> LabelInk(const SelectedFont& font, std::string_view text,
                               int32_t height, const FontSet& fonts);
// Lines of text at one height, each lineStep pixels below the one before,
// as one text placed as AddTextLabel places its line; the width of the
// widest, or nothing when a line cannot be written.
std::optional<int32_t> AddTextLines(SWFMovie& movie, const SelectedFont& font,
                                    const std::vector<std::string_view>& lines,
                                    int32_t height, uint32_t color, int32_t x,
                                    int32_t y, int32_t lineStep, uint16_t depth,
                                    const FontSet& fonts);
// The same with one font holding every code.
std::optional<int32_t> AddTextLabel(SWFMovie& movie, const SelectedFont& font,
                                    std::string_view text, int32_t height,
                                    uint32_t color, int32_t x, int32_t y,
                                    uint16_t depth, uint16_t fontId,
                                    const CodeList& codes);

}  // namespace swfgen
