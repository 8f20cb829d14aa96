#include "builders/moving_text_movie.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "builders/builder_support.h"
#include "font/rasteriser.h"
#include "font/setup_font.h"
#include "swf/actions.h"
#include "swf/display_list.h"
#include "swf/text.h"

namespace swfgen {

namespace {

constexpr double kDegreesToRadians = 0.01745329251388889;
constexpr double kMaxFrameRate = 120;

bool IsSpace(uint16_t code) { return code == 0x20 || code == 0x8140; }

// The linear animation of one character over its P steps.
struct Animation {
  int32_t steps = 0;  // P
  double scale0 = 0, scaleStep = 0;
  double angle0 = 0, angleStep = 0;
  double alpha0 = 0, alphaStep = 0;
  double dxStep = 0, dyStep = 0;  // pixels
};

Animation MakeAnimation(const MovingTextOptions& o, size_t count) {
  Animation a;
  a.steps = count == 0 ? 0
                       : TruncToInt32(o.totalFrame / static_cast<double>(count) -
                                      1.0 + o.textdelayFrame);
  const double s = o.textScale * 0.01;
  const double r = o.textRotate * kDegreesToRadians;
  const double alpha = o.textAlpha * 2.56;
  // Show mode runs from the transformed state to the normal one, hide mode
  // the other way; the offset shrinks to 0 in both.
  a.scale0 = o.showOrFalse ? s : 1.0;
  a.angle0 = o.showOrFalse ? r : 0.0;
  a.alpha0 = o.showOrFalse ? 256 - alpha : 256.0;
  if (a.steps > 0) {  // the per-step changes are used only then
    const double p = a.steps;
    const double sign = o.showOrFalse ? -1.0 : 1.0;
    a.scaleStep = o.showOrFalse ? (1 - s) / p : (s - 1) / p;
    a.angleStep = sign * r / p;
    a.alphaStep = -sign * alpha / p;
    a.dxStep = sign * o.dx / p;
    a.dyStep = sign * o.dy / p;
  }
  return a;
}

// The first option whose terms do not fit their fields: such a movie is
// refused, never written with cut terms.
struct FieldOverflow {
  const char* argument = nullptr;
  // Notes name unless trunc(value) lies within [lo, hi] (NaN never does).
  void Check(double value, int64_t lo, int64_t hi, const char* name) {
    const bool fits = value > static_cast<double>(lo) - 1.0 &&
                      value < static_cast<double>(hi) + 1.0;
    if (!fits && argument == nullptr) argument = name;
  }
};

// M(scale, angle, Xt, Yt): scales about the middle of the character's advance
// and half its baseline height, then rotates about its origin.
std::unique_ptr<SWFMatrix> CharacterMatrix(const MovingCharacter& c,
                                           double scale, double angle,
                                           double xt, double yt,
                                           FieldOverflow& overflow) {
  const double scaleTerm = std::cos(angle) * scale * 65536;
  const double rotateTerm = std::sin(angle) * scale * 65536;
  const double cx = (c.width / 2) * scale - c.width / 2;
  const double cy = (c.y / 2) * scale - c.y / 2;
  overflow.Check(scaleTerm, kBitField31Min, kBitField31Max, "textScale");
  overflow.Check(rotateTerm, kBitField31Min, kBitField31Max, "textScale");
  overflow.Check(xt - cx, kBitField31Min, kBitField31Max, "dx");
  overflow.Check(cy + yt, kBitField31Min, kBitField31Max, "dy");
  const int32_t k = MatrixField(scaleTerm);
  const int32_t t = MatrixField(rotateTerm);
  return std::make_unique<SWFMatrix>(1, k, k, 1, t, -t, MatrixField(xt - cx),
                                     MatrixField(cy + yt));
}

// T(alpha): colours unchanged, opacity alpha / 256.
std::unique_ptr<SWFColorTransform> AlphaTransform(double alpha,
                                                  FieldOverflow& overflow) {
  overflow.Check(alpha, kCxformTermMin, kCxformTermMax, "textAlpha");
  const auto term =
      static_cast<int32_t>(TruncClamp(alpha, kCxformTermMin, kCxformTermMax));
  return std::make_unique<SWFCxform>(0, 1, 256, 256, 256, term, 0, 0, 0, 0);
}

// The number of frames f = 0, 1, ... with f < totalFrame; -1 beyond 65535.
int64_t FrameCount(double totalFrame) {
  if (!(totalFrame > 0)) return 0;
  if (totalFrame > static_cast<double>(kMaxFrames)) return -1;
  return static_cast<int64_t>(std::ceil(totalFrame));
}

// The frame in which the character at position i of n starts: staggered by
// G frames from the first character on, or from the last.
int32_t StartFrame(size_t i, size_t n, double stagger, bool rightOrLeft) {
  const double position = static_cast<double>(rightOrLeft ? i : n - 1 - i);
  return std::max(0, TruncToInt32(position * stagger));
}

// A space is never placed. In show mode a character that starts after the
// last frame is cut off; hide mode places the whole line in the first frame.
bool IsPlaced(uint16_t code, int32_t startFrame, int64_t frames,
              const MovingTextOptions& o) {
  return !IsSpace(code) &&
         (startFrame < frames || (!o.showOrFalse && frames > 0));
}

// Counts from the start frames alone: each placed character whose start
// frame comes is modified on steps 1..P and, in hide mode, removed on step
// P + 1, as far as the frames reach.
MovingSchedule CountSchedule(std::string_view text, size_t n,
                             const Animation& anim, double stagger,
                             int64_t frames, const MovingTextOptions& o) {
  MovingSchedule count;
  size_t i = 0;
  ForEachCode(text, [&](const CodeUnit& unit) {
    const int32_t start = StartFrame(i++, n, stagger, o.rightOrLeft);
    if (!IsPlaced(unit.code, start, frames, o)) return;
    ++count.placements;
    if (start >= frames) return;
    const int64_t later = frames - 1 - start;  // frames after the start
    count.modifications += std::clamp<int64_t>(anim.steps, 0, later);
    if (!o.showOrFalse && anim.steps >= 0 && anim.steps < later)
      ++count.removals;
  });
  return count;
}

size_t CharacterCount(std::string_view text) {
  size_t n = 0;
  ForEachCode(text, [&](const CodeUnit&) { ++n; });
  return n;
}

// The most memory one tag takes: held in the movie (its heap blocks and its
// slot in the tag list) and then written, twice while the stream grows. A
// modification is a PlaceObject2 with a matrix and a colour transform, three
// blocks of 240 bytes, and at most 40 bytes written; a placement adds a
// DefineText2 with its bounds, matrix, style, colour and glyph records.
constexpr int64_t kPlacementBytes = 1024;
constexpr int64_t kModificationBytes = 320;
constexpr int64_t kRemovalBytes = 64;
constexpr int64_t kFrameBytes = 64;
// Far below what the header's 32-bit FileLength can count, and a movie
// that no player would show smoothly anyway.
constexpr int64_t kMaxMovieBytes = int64_t{256} << 20;

int64_t MovieBytes(const MovingSchedule& count, int64_t frames) {
  return count.placements * kPlacementBytes +
         count.modifications * kModificationBytes +
         count.removals * kRemovalBytes + frames * kFrameBytes;
}

}  // namespace

MovingSchedule CountMovingSchedule(std::string_view text,
                                   const MovingTextOptions& options) {
  const size_t n = CharacterCount(text);
  const Animation anim = MakeAnimation(options, n);
  return CountSchedule(text, n, anim, anim.steps - options.textdelayFrame,
                       std::max<int64_t>(0, FrameCount(options.totalFrame)),
                       options);
}

int32_t AddTextCharacter(SWFMovie& movie, std::string_view character,
                         int32_t size, uint16_t depth, uint16_t fontId,
                         uint32_t color, const CodeList& codes,
                         std::unique_ptr<SWFMatrix> matrix,
                         std::unique_ptr<SWFColorTransform> cxform) {
  return AddTextCharacter(movie, character, size, depth,
                          FontSet(codes, fontId), color, std::move(matrix),
                          std::move(cxform));
}

int32_t AddTextCharacter(SWFMovie& movie, std::string_view character,
                         int32_t size, uint16_t depth, const FontSet& fonts,
                         uint32_t color, std::unique_ptr<SWFMatrix> matrix,
                         std::unique_ptr<SWFColorTransform> cxform) {
  GdiFontState& state = FontState();
  if (state.dc == nullptr)
    state.dc = Rasteriser().CreateDCA("DISPLAY", nullptr, nullptr, nullptr);

  auto glyphs = std::make_unique<SWFGlyphRecord>();
  uint16_t fontId = fonts.FirstFontId();
  int64_t total = 0;
  ForEachCode(character, [&](const CodeUnit& unit) {
    const int32_t advanceUnits = CharAdvance(unit.code);
    const std::optional<FontSet::Glyph> glyph = fonts.Find(unit.code);
    if (!glyph) return;
    const int64_t advance = TruncToInt64(
        static_cast<double>(int64_t{advanceUnits} * size) * kEmUnitsToTwips);
    fontId = glyph->fontId;  // one character: one glyph
    glyphs->AddGlyph(glyph->index,
                     static_cast<uint16_t>(Clamp64(advance, 0, 0xFFFF)));
    total += advance;
  });

  const int64_t margin = 20 * int64_t{size};
  auto text = std::make_unique<SWFDefineText2>(
      std::make_unique<SWFRect>(BitField31(-margin), BitField31(-margin),
                                BitField31(total + margin),
                                BitField31(2 * margin)),
      std::make_unique<SWFMatrix>());
  text->AddRecord(std::make_unique<SWFTextStyleRecord>(
      1, 1, 0, 0, fontId, static_cast<uint16_t>(Clamp64(margin, 0, 0xFFFF)),
      std::make_unique<SWFColor>(SWFColor::FromRGB(color)), 0, 0));
  text->AddRecord(std::move(glyphs));
  const uint16_t id = text->GetId();
  movie.AddTag(std::move(text));
  movie.AddTag(
      SWFPlaceObject2::Place(depth, id, std::move(matrix), std::move(cxform)));
  return static_cast<int32_t>(Clamp64(total / 20, INT32_MIN, INT32_MAX));
}

BuildResult BuildMovingTextMovie(const char* path, std::string_view text,
                                 std::string_view fontName, int32_t size,
                                 uint32_t color, uint32_t bgColor,
                                 const MovingTextOptions& options) {
  // The movie would be empty or inverted, and TextHeight is 16 bits of twips.
  if (!TextHeightFits(size))
    return BuildResult::Refuse("szHeight");
  const int64_t frames = FrameCount(options.totalFrame);
  if (frames < 0) return BuildResult::Refuse("totalFrame");
  const double rate = options.frameRate;
  if (!(rate >= 1 && rate <= kMaxFrameRate) || rate != std::trunc(rate))
    return BuildResult::Refuse("frameRate");

  CodeList codes;
  codes.AddText(text);
  const size_t n = CharacterCount(text);
  const Animation anim = MakeAnimation(options, n);
  const double stagger = anim.steps - options.textdelayFrame;  // G
  // Show mode places a character in its start frame; hide mode places the
  // whole line in the first frame, so that it is seen whole before it goes.
  const bool wholeLineFirst = !options.showOrFalse;

  // The schedule's size is known from the start frames: a movie too large
  // to hold is refused before anything is built. Without a delay the steps
  // of all characters together stay within the frames, so only the delay
  // can make it too large.
  const MovingSchedule count =
      CountSchedule(text, n, anim, stagger, frames, options);
  // One depth and one DefineText2 per placement, after the two font ids.
  const CharacterIdScope ids;
  if (count.placements > kMaxDepth || !ids.Reserve(2 + count.placements))
    return BuildResult::Refuse("text");
  if (MovieBytes(count, frames) > kMaxMovieBytes)
    return ids.Refuse(options.textdelayFrame > 0 ? "textdelayFrame"
                                                 : "totalFrame");

  SWFMovie movie;
  movie.Add<SWFSetBackgroundColor>(
      std::make_unique<SWFColor>(SWFColor::FromRGB(bgColor)));
  const FontStateRelease release;
  // One DefineText2 per placement.
  const std::optional<FontSet> fonts =
      EmbedFonts(movie, fontName, codes, count.placements);
  if (!fonts) return ids.Refuse("text");
  const OUTLINETEXTMETRICA metrics = OutlineTextMetrics();

  // Layout: pen positions in whole pixels, baselines in twips. Every
  // character advances the pen; only the placed ones are kept.
  const double sign = options.showOrFalse ? 1.0 : -1.0;
  double penX = TruncToInt32(sign * options.dx);
  const double penY = TruncToInt32(sign * options.dy);
  const double baseline =
      static_cast<double>(int64_t{metrics.otmAscent} * size) *
          kEmUnitsToTwips +
      penY * 20;
  std::vector<MovingCharacter> characters;  // the placed ones, in text order
  characters.reserve(static_cast<size_t>(count.placements));
  bool advancesFit = true;
  size_t i = 0;
  ForEachCode(text, [&](const CodeUnit& unit) {
    MovingCharacter c;
    c.code = unit.code;
    c.bytes = unit.bytes;
    c.startFrame = StartFrame(i++, n, stagger, options.rightOrLeft);
    const int32_t advance = CharAdvance(c.code);
    c.width = static_cast<double>(int64_t{advance} * size) * kEmUnitsToTwips;
    c.x = penX;
    c.y = baseline;
    penX = TruncToInt32(penX + c.width * 0.05);
    if (!IsPlaced(c.code, c.startFrame, frames, options)) return;
    const int64_t written = TruncToInt64(c.width);
    // A glyph advance is 16 bits of twips.
    if (written < 0 || written > 0xFFFF) advancesFit = false;
    characters.push_back(c);
  });
  if (!advancesFit) return ids.Refuse("text");
  const int64_t width = TruncToInt32(penX - sign * options.dx);
  const int64_t lineHeight =
      int64_t{metrics.otmAscent} - int64_t{metrics.otmDescent};
  const int64_t height = TruncToInt64(
      static_cast<double>(lineHeight * size) * kEmUnitsToTwips);
  if (!FrameFits(width * 20, height)) return ids.Refuse("text");

  // A character is busy from its start frame to P + 1 (its removal in hide
  // mode); visiting only busy characters keeps the loop in step with the
  // tags it writes.
  const int64_t busy = anim.steps >= 0 ? int64_t{anim.steps} + 1 : 0;
  std::vector<size_t> byStart(characters.size());
  std::iota(byStart.begin(), byStart.end(), size_t{0});
  std::stable_sort(byStart.begin(), byStart.end(), [&](size_t a, size_t b) {
    return characters[a].startFrame < characters[b].startFrame;
  });
  std::vector<size_t> active;
  size_t first = 0, last = 0;
  uint16_t placed = 0;
  FieldOverflow overflow;
  // Defines the character and places it on the next depth, as it looks at
  // step 0.
  const auto place = [&](MovingCharacter& c) {
    c.depth = ++placed;
    // The matrix first, so that its options are blamed first.
    auto matrix =
        CharacterMatrix(c, anim.scale0, anim.angle0, c.x * 20, c.y, overflow);
    AddTextCharacter(movie, c.bytes, size, c.depth, *fonts, color,
                     std::move(matrix), AlphaTransform(anim.alpha0, overflow));
  };
  for (int64_t f = 0; f < frames; ++f) {
    // Depths follow the order in which the animations start, as in show
    // mode, so that overlapping characters stack alike.
    if (f == 0 && wholeLineFirst) {
      for (size_t i : byStart) place(characters[i]);
    }
    while (last < byStart.size() && characters[byStart[last]].startFrame <= f)
      ++last;
    while (first < last && characters[byStart[first]].startFrame + busy < f)
      ++first;
    active.assign(byStart.begin() + static_cast<ptrdiff_t>(first),
                  byStart.begin() + static_cast<ptrdiff_t>(last));
    if (!std::is_sorted(active.begin(), active.end()))
      std::sort(active.begin(), active.end());  // text order

    for (size_t i : active) {
      MovingCharacter& c = characters[i];
      const int64_t rel = f - c.startFrame;
      if (rel == 0) {
        // In hide mode step 0 is the placement of the first frame.
        if (!wholeLineFirst) place(c);
      } else if (c.depth != 0 && rel >= 1 && rel <= anim.steps) {
        const double step = static_cast<double>(rel);
        const double alpha =
            std::clamp(anim.alpha0 + step * anim.alphaStep, 0.0, 256.0);
        auto matrix = CharacterMatrix(c, anim.scale0 + step * anim.scaleStep,
                                      anim.angle0 + step * anim.angleStep,
                                      (c.x + step * anim.dxStep) * 20,
                                      c.y + step * anim.dyStep * 20, overflow);
        movie.AddTag(SWFPlaceObject2::Modify(c.depth, std::move(matrix),
                                             AlphaTransform(alpha, overflow)));
      } else if (c.depth != 0 && !options.showOrFalse &&
                 rel == int64_t{anim.steps} + 1) {
        movie.Add<SWFRemoveObject2>(c.depth);
      }
    }
    // A movie that does not loop stops on its last frame, which stays.
    if (!options.loop && f == frames - 1) {
      auto& stop = movie.Add<SWFDoAction>();
      stop.AddAction(std::make_unique<SWFActionStop>());
    }
    movie.Add<SWFShowFrame>();
  }
  if (overflow.argument != nullptr) return ids.Refuse(overflow.argument);

  return SaveMovie(movie, path, width * 20, height,
                   static_cast<int32_t>(width),
                   static_cast<int32_t>(height / 20), static_cast<int>(rate));
}

}  // namespace swfgen
