// The <defs> of an export: each glyph, shape and text defined once and
// referred to by id; a colour transform that changes colours makes a
// variant of the character with its colours changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "playback/movie.h"
#include "playback/paint.h"
#include "playback/timeline.h"

namespace swfgen::playback {

// How a drawing is shown: the def to use and the alpha its colour
// transform gives (1 for none).
struct Paint {
  std::string def;
  double alpha = 1;
  bool operator==(const Paint&) const = default;
};

class Defs {
 public:
  // prefix: put before every id, for pages that hold several exports.
  Defs(const Movie& movie, std::string prefix)
      : movie_(movie), prefix_(std::move(prefix)) {}

  // The def and alpha for a drawing. A transform that changes only alpha
  // becomes the alpha of the use when the character is opaque throughout;
  // any other makes a variant. Empty def: nothing to draw.
  Paint PaintOf(const Drawing& drawing);

  // The clipPath of a mask, its id.
  std::string Clip(const Mask& mask);

  // The largest scale a text is drawn at, in output pixels per stage
  // pixel: its glyphs are defined on a grid no coarser than a twip there.
  void SetLargestScale(CharacterId textId, double scale) {
    largestScale_[textId] = std::max(largestScale_[textId], scale);
  }

  const std::string& Markup() const { return out_; }
  bool HasStrokes() const { return hasStrokes_; }
  std::string Id(const std::string& local) const { return prefix_ + local; }

 private:
  std::string Character(CharacterId id, const ColorTransform& cx);
  std::string ShapeDef(const SWFDefineShape& shape, const ColorTransform& cx);
  std::string TextDef(CharacterId textId, const SWFDefineText2& text,
                      const ColorTransform& cx);
  // Adds a def, or finds the same one made before: its id.
  std::string Emit(char kind, const std::string& element);
  // A glyph on a grid of `grid` units to the em (its font's own units, or
  // fewer).
  std::string Glyph(CharacterId fontId, uint32_t index, int64_t grid);
  std::string Gradient(const playback::FillPaint& paint);
  std::string FillPaint(const SWFFillStyle& fill, const ColorTransform& cx,
                        const char* property);
  std::string StrokePaint(const SWFLineStyle& line, const ColorTransform& cx);
  std::string BitmapPattern(const SWFFillStyle& fill, const ColorTransform& cx);
  bool Opaque(CharacterId id) const;
  std::string ClipContent(const Drawing& drawing);
  std::string NextId(char kind);

  const Movie& movie_;
  std::string prefix_;
  std::string out_;
  std::map<std::tuple<uint16_t, uint32_t, int64_t>, std::string> glyphs_;
  std::map<uint16_t, double> largestScale_;
  std::map<std::pair<uint16_t, std::vector<double>>, std::string> characters_;
  std::map<std::string, std::string> clips_;
  std::map<std::string, std::string> emitted_;
  std::map<std::string, std::string> gradients_;
  std::map<char, unsigned> counters_;
  bool hasStrokes_ = false;
};

}  // namespace swfgen::playback
