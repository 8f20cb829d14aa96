// Characters that appear or vanish one after another, each scaling,
// rotating, fading and sliding over a number of frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "builders/build_result.h"
#include "builders/text_run.h"
#include "font/char_codes.h"
#include "font/setup_font.h"
#include "swf/movie.h"
#include "swf/records.h"

namespace swfgen {

struct MovingCharacter {
  uint16_t code = 0;
  uint16_t depth = 0;
  double width = 0;  // twips
  double x = 0;      // pixels
  double y = 0;      // twips
  int32_t startFrame = 0;
  std::string_view bytes;  // the character's one or two bytes
};

struct MovingTextOptions {
  double totalFrame = 0;
  double textdelayFrame = 0;
  double textScale = 100;
  double textAlpha = 0;
  double textRotate = 0;
  double dx = 0;
  double dy = 0;
  bool showOrFalse = true;
  bool rightOrLeft = true;
  // false: the last frame stops the movie instead of starting it over.
  bool loop = true;
  // Frames per second, a whole number kMinFrameRate to kMaxFrameRate.
  double frameRate = 12;
  // How the text's bytes are read.
  TextCodePage codePage = TextCodePage::ShiftJis;
  // true: the stage grows until the ink of every character, at every
  // frame's scale and rotation, lies inside with a margin.
  bool fit = false;
};

// What the schedule of a text writes beyond the font and the ShowFrames,
// counted from the start frames before anything is built.
struct MovingSchedule {
  int64_t placements = 0;     // a DefineText2 and its PlaceObject2 each
  int64_t modifications = 0;  // a PlaceObject2 each
  int64_t removals = 0;       // a RemoveObject2 each
};

MovingSchedule CountMovingSchedule(std::string_view text,
                                   const MovingTextOptions& options);

BuildResult BuildMovingTextMovie(const MovieTarget& target,
                                 std::string_view text,
                                 std::string_view fontName, int32_t size,
                                 uint32_t color, uint32_t bgColor,
                                 const MovingTextOptions& options);

// Defines character as a one-glyph DefineText2 from the font of fonts that
// holds it and places it at depth with matrix and colorTransform, measuring
// in font.
// Gives its width in pixels; nothing, and nothing added, when its records
// cannot carry it: a glyph advance beyond 16 bits is not cut to fit.
std::optional<int32_t> AddTextCharacter(
    SWFMovie& movie, const SelectedFont& font, std::string_view character,
    int32_t size, uint16_t depth, const FontSet& fonts, uint32_t color,
    const SWFMatrix& matrix,
    const std::optional<SWFCxformWithAlpha>& colorTransform);
// The same with one font holding every code.
std::optional<int32_t> AddTextCharacter(
    SWFMovie& movie, const SelectedFont& font, std::string_view character,
    int32_t size, uint16_t depth, uint16_t fontId, uint32_t color,
    const CodeList& codes, const SWFMatrix& matrix,
    const std::optional<SWFCxformWithAlpha>& colorTransform);

}  // namespace swfgen
