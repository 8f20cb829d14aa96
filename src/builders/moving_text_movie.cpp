#include "builders/moving_text_movie.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "builders/builder_support.h"
#include "builders/text_run.h"
#include "font/setup_font.h"
#include "swf/actions.h"
#include "swf/display_list.h"
#include "swf/text.h"
#include "swf/twips.h"

namespace swfgen {

namespace {

constexpr double kDegreesToRadians = 0.01745329251388889;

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
  a.steps = count == 0
                ? 0
                : TruncToInt32(o.totalFrame / static_cast<double>(count) - 1.0 +
                               o.textdelayFrame);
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
  std::optional<Argument> argument;
  // Notes option unless trunc(value) lies within [lo, hi] (NaN never does).
  void Check(double value, int64_t lo, int64_t hi, Argument option) {
    const bool fits = value > static_cast<double>(lo) - 1.0 &&
                      value < static_cast<double>(hi) + 1.0;
    if (!fits && !argument) argument = option;
  }
};

// M(scale, angle, Xt, Yt): scales about the middle of the character's advance
// and half its baseline height, then rotates about its origin.
SWFMatrix CharacterMatrix(const MovingCharacter& c, double scale, double angle,
                          double xt, double yt, FieldOverflow& overflow) {
  const double scaleTerm = std::cos(angle) * scale * kFixedOne;
  const double rotateTerm = std::sin(angle) * scale * kFixedOne;
  const double cx = (c.width / 2) * scale - c.width / 2;
  const double cy = (c.y / 2) * scale - c.y / 2;
  overflow.Check(scaleTerm, kBitField31Min, kBitField31Max,
                 Argument::TextScale);
  overflow.Check(rotateTerm, kBitField31Min, kBitField31Max,
                 Argument::TextScale);
  overflow.Check(xt - cx, kBitField31Min, kBitField31Max, Argument::Dx);
  overflow.Check(cy + yt, kBitField31Min, kBitField31Max, Argument::Dy);
  const int32_t k = MatrixField(scaleTerm);
  const int32_t t = MatrixField(rotateTerm);
  return {
      .Scale = SWFScale{k, k},
      .Rotate = SWFRotate{t, -t},
      .Translate = SWFTranslate{MatrixField(xt - cx), MatrixField(cy + yt)}};
}

// T(alpha): colours unchanged, opacity alpha / 256.
SWFCxformWithAlpha AlphaTransform(double alpha, FieldOverflow& overflow) {
  overflow.Check(alpha, kCxformTermMin, kCxformTermMax, Argument::TextAlpha);
  const auto term =
      static_cast<int32_t>(TruncClamp(alpha, kCxformTermMin, kCxformTermMax));
  return {.MultTerms = SWFMultTerms{.AlphaMultTerm = term}};
}

// The number of frames f = 0, 1, ... with f < totalFrame; nothing beyond
// kMaxFrames.
std::optional<int64_t> FrameCount(double totalFrame) {
  if (!(totalFrame > 0)) return 0;
  if (totalFrame > static_cast<double>(kMaxFrames)) return std::nullopt;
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
  return !IsSpaceCode(code, o.codePage) &&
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
  ForEachCode(text, o.codePage, [&](const CodeUnit& unit) {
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

size_t CharacterCount(std::string_view text, TextCodePage page) {
  size_t n = 0;
  ForEachCode(text, page, [&](const CodeUnit&) { ++n; });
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

int64_t MovieBytes(const MovingSchedule& count, int64_t frames) {
  return count.placements * kPlacementBytes +
         count.modifications * kModificationBytes +
         count.removals * kRemovalBytes + frames * kFrameBytes;
}

// The option to blame for a size, frame count or rate no movie can have, or
// nothing.
std::optional<Argument> OptionRefusal(int32_t size,
                                      std::optional<int64_t> frames,
                                      const MovingTextOptions& o) {
  // The movie would be empty or inverted, and TextHeight is 16 bits of twips.
  if (!TextHeightFits(size)) return Argument::Height;
  if (!frames) return Argument::TotalFrame;
  const double rate = o.frameRate;
  if (!(rate >= kMinFrameRate && rate <= kMaxFrameRate) ||
      rate != std::trunc(rate))
    return Argument::FrameRate;
  return std::nullopt;
}

// What the options make of a text before anything is built.
struct MovingPlan {
  size_t n = 0;  // characters, spaces included
  Animation anim;
  double stagger = 0;  // G: frames from one character's start to the next
  int64_t frames = 0;
  MovingSchedule count;
};

MovingPlan PlanMoving(std::string_view text, const MovingTextOptions& o,
                      int64_t frames) {
  MovingPlan plan;
  plan.n = CharacterCount(text, o.codePage);
  plan.anim = MakeAnimation(o, plan.n);
  plan.stagger = plan.anim.steps - o.textdelayFrame;
  plan.frames = frames;
  plan.count = CountSchedule(text, plan.n, plan.anim, plan.stagger, frames, o);
  return plan;
}

// The schedule's size is known from the start frames: a movie too large to
// hold is refused before anything is built. Without a delay the steps of all
// characters together stay within the frames, so only the delay can make it
// too large.
std::optional<Argument> ScheduleRefusal(const MovingPlan& plan,
                                        const MovingTextOptions& o) {
  // One depth and one DefineText2 per placement, after the two font ids.
  if (plan.count.placements > kMaxMovingCharacters) {
    return Argument::Text;
  }
  if (MovieBytes(plan.count, plan.frames) > kMaxMovingMovieBytes)
    return o.textdelayFrame > 0 ? Argument::TextDelayFrame
                                : Argument::TotalFrame;
  return std::nullopt;
}

// The placed characters of a line and the frame that holds it.
struct MovingLine {
  std::vector<MovingCharacter> characters;  // in text order
  int64_t width = 0;                        // pixels
  int64_t height = 0;                       // twips
};

// Lays the line out in its faces: pen positions in whole pixels,
// baselines in twips, both from the animated end's offset. Every character
// advances the pen; only the placed ones are kept. Nullopt when a placed
// character's advance or the frame cannot be written.
std::optional<MovingLine> LayOutLine(const FaceSet& faces, const FontSet& fonts,
                                     std::string_view text, int32_t size,
                                     const MovingPlan& plan,
                                     const MovingTextOptions& o) {
  const OUTLINETEXTMETRICA metrics = faces.LineMetrics();
  const double sign = o.showOrFalse ? 1.0 : -1.0;
  double penX = TruncToInt32(sign * o.dx);
  const double penY = TruncToInt32(sign * o.dy);
  const double baseline =
      static_cast<double>(int64_t{metrics.otmAscent} * size) * kEmUnitsToTwips +
      TwipsFromPixels(penY);
  MovingLine line;
  line.characters.reserve(static_cast<size_t>(plan.count.placements));
  bool advancesFit = true;
  size_t i = 0;
  ForEachCode(text, o.codePage, [&](const CodeUnit& unit) {
    const std::optional<FontSet::Glyph> glyph = fonts.Find(unit.code);
    const SelectedFont& face =
        glyph && glyph->face != nullptr ? *glyph->face : faces.Primary();
    const MovingCharacter c{
        .code = unit.code,
        .width = AdvanceTwips(face, unit.code, size),
        .x = penX,
        .y = baseline,
        .startFrame = StartFrame(i++, plan.n, plan.stagger, o.rightOrLeft),
        .bytes = unit.bytes};
    penX = TruncToInt32(penX + c.width * 0.05);  // twips to pixels
    if (!IsPlaced(c.code, c.startFrame, plan.frames, o)) return;
    if (!AdvanceFits(TruncToInt64(c.width))) advancesFit = false;
    line.characters.push_back(c);
  });
  if (!advancesFit) return std::nullopt;
  line.width = TruncToInt32(penX - sign * o.dx);
  line.height = LineHeightTwips(metrics, size);
  if (!FrameFits(TwipsFromPixels(line.width), line.height)) return std::nullopt;
  return line;
}

// The matrix of character c on step rel of its animation, moved by shift
// (twips).
SWFMatrix StepMatrix(const MovingCharacter& c, const Animation& a, double rel,
                     double shiftX, double shiftY, FieldOverflow& overflow) {
  return CharacterMatrix(
      c, a.scale0 + rel * a.scaleStep, a.angle0 + rel * a.angleStep,
      TwipsFromPixels(c.x + rel * a.dxStep) + shiftX,
      c.y + TwipsFromPixels(rel * a.dyStep) + shiftY, overflow);
}

// Where the characters put ink over the movie: each placed character at
// every step it shows, from its placement to the last frame or its last
// step.
InkBox MovingInk(const MovingLine& line, const FontSet& fonts, int32_t size,
                 const MovingPlan& plan) {
  InkBox box;
  FieldOverflow ignored;
  const double scale = size * kEmUnitsToTwips;
  for (const MovingCharacter& c : line.characters) {
    const std::optional<FontSet::Glyph> glyph = fonts.Find(c.code);
    const GlyphInk* ink = glyph ? fonts.InkOf(*glyph) : nullptr;
    if (ink == nullptr) continue;
    const int64_t last =
        c.startFrame < plan.frames
            ? std::clamp<int64_t>(plan.frames - 1 - c.startFrame, 0,
                                  std::max(0, plan.anim.steps))
            : 0;
    for (int64_t rel = 0; rel <= last; ++rel) {
      const SWFMatrix m =
          StepMatrix(c, plan.anim, static_cast<double>(rel), 0, 0, ignored);
      const double k = m.Scale->ScaleX / double{kFixedOne};
      const double t = m.Rotate->RotateSkew0 / double{kFixedOne};
      AddInk(box, *ink, scale, 0,
             {.a = k,
              .b = t,
              .c = -t,
              .d = k,
              .tx = static_cast<double>(m.Translate->TranslateX),
              .ty = static_cast<double>(m.Translate->TranslateY)});
    }
  }
  return box;
}

// How the characters are drawn.
struct MovingStyle {
  const SelectedFont& font;
  const FontSet& fonts;
  int32_t size;
  uint32_t color;
  // Where a fitted stage moves every character, twips.
  double shiftX = 0, shiftY = 0;
};

// Writes the frames of a laid-out line: each character placed as it looks
// at step 0, modified on steps 1..P and, in hide mode, removed at step
// P + 1. A character is busy from its start frame to P + 1; visiting only
// busy characters keeps the loop in step with the tags it writes.
class MovingFrames {
 public:
  MovingFrames(SWFMovie& movie, MovingLine& line, const MovingStyle& style,
               const MovingPlan& plan, const MovingTextOptions& o)
      : movie_(movie),
        characters_(line.characters),
        style_(style),
        anim_(plan.anim),
        o_(o),
        frames_(plan.frames),
        busyFrames_(plan.anim.steps >= 0 ? int64_t{plan.anim.steps} + 1 : 0),
        byStart_(characters_.size()) {
    std::iota(byStart_.begin(), byStart_.end(), size_t{0});
    std::stable_sort(byStart_.begin(), byStart_.end(), [&](size_t a, size_t b) {
      return characters_[a].startFrame < characters_[b].startFrame;
    });
  }

  // The argument to blame for a value the movie cannot hold, or nothing.
  std::optional<Argument> Write() {
    for (int64_t f = 0; f < frames_; ++f)
      if (!WriteFrame(f)) return Argument::Text;
    return overflow_.argument;
  }

 private:
  // Show mode places a character in its start frame; hide mode places the
  // whole line in the first frame, so that it is seen whole before it goes.
  bool WholeLineFirst() const { return !o_.showOrFalse; }

  bool WriteFrame(int64_t f) {
    // Depths follow the order in which the animations start, as in show
    // mode, so that overlapping characters stack alike.
    if (f == 0 && WholeLineFirst()) {
      for (size_t i : byStart_)
        if (!Place(characters_[i])) return false;
    }
    FindBusy(f);
    for (size_t i : busy_)
      if (!Step(characters_[i], f)) return false;
    // A movie that does not loop stops on its last frame, which stays.
    if (!o_.loop && f == frames_ - 1) {
      movie_.Add<SWFDoAction>().Actions.push_back(SWFActionStop{});
    }
    movie_.Add<SWFShowFrame>();
    return true;
  }

  // The characters busy in frame f, in text order.
  void FindBusy(int64_t f) {
    while (last_ < byStart_.size() &&
           characters_[byStart_[last_]].startFrame <= f)
      ++last_;
    while (first_ < last_ &&
           characters_[byStart_[first_]].startFrame + busyFrames_ < f)
      ++first_;
    busy_.assign(byStart_.begin() + static_cast<ptrdiff_t>(first_),
                 byStart_.begin() + static_cast<ptrdiff_t>(last_));
    if (!std::is_sorted(busy_.begin(), busy_.end()))
      std::sort(busy_.begin(), busy_.end());
  }

  // The tag of a busy character in frame f.
  bool Step(MovingCharacter& c, int64_t f) {
    const int64_t rel = f - c.startFrame;
    if (rel == 0) {
      // In hide mode step 0 is the placement of the first frame.
      if (!WholeLineFirst()) return Place(c);
    } else if (c.depth != 0 && rel >= 1 && rel <= anim_.steps) {
      Modify(c, static_cast<double>(rel));
    } else if (c.depth != 0 && !o_.showOrFalse &&
               rel == int64_t{anim_.steps} + 1) {
      movie_.Add<SWFRemoveObject2>(c.depth);
    }
    return true;
  }

  // Defines the character and places it on the next depth, as it looks at
  // step 0. False when its glyph cannot be written.
  bool Place(MovingCharacter& c) {
    c.depth = ++placed_;
    // The matrix first, so that its options are blamed first.
    const SWFMatrix matrix =
        StepMatrix(c, anim_, 0, style_.shiftX, style_.shiftY, overflow_);
    return AddTextCharacter(movie_, style_.font, c.bytes, style_.size, c.depth,
                            style_.fonts, style_.color, matrix,
                            AlphaTransform(anim_.alpha0, overflow_))
        .has_value();
  }

  void Modify(const MovingCharacter& c, double step) {
    const double alpha =
        std::clamp(anim_.alpha0 + step * anim_.alphaStep, 0.0, 256.0);
    const SWFMatrix matrix =
        StepMatrix(c, anim_, step, style_.shiftX, style_.shiftY, overflow_);
    movie_.AddTag(
        ModifyCharacter(c.depth, matrix, AlphaTransform(alpha, overflow_)));
  }

  SWFMovie& movie_;
  std::vector<MovingCharacter>& characters_;
  const MovingStyle& style_;
  const Animation& anim_;
  const MovingTextOptions& o_;
  const int64_t frames_;
  const int64_t busyFrames_;  // frames a character stays busy after its start
  std::vector<size_t> byStart_;  // indices into characters_
  std::vector<size_t> busy_;
  size_t first_ = 0, last_ = 0;  // the busy ones' range in byStart_
  uint16_t placed_ = 0;
  FieldOverflow overflow_;
};

}  // namespace

MovingSchedule CountMovingSchedule(std::string_view text,
                                   const MovingTextOptions& options) {
  return PlanMoving(text, options, FrameCount(options.totalFrame).value_or(0))
      .count;
}

std::optional<int32_t> AddTextCharacter(
    SWFMovie& movie, const SelectedFont& font, std::string_view character,
    int32_t size, uint16_t depth, uint16_t fontId, uint32_t color,
    const CodeList& codes, const SWFMatrix& matrix,
    const std::optional<SWFCxformWithAlpha>& colorTransform) {
  return AddTextCharacter(movie, font, character, size, depth,
                          FontSet(codes, fontId), color, matrix,
                          colorTransform);
}

std::optional<int32_t> AddTextCharacter(
    SWFMovie& movie, const SelectedFont& font, std::string_view character,
    int32_t size, uint16_t depth, const FontSet& fonts, uint32_t color,
    const SWFMatrix& matrix,
    const std::optional<SWFCxformWithAlpha>& colorTransform) {
  std::optional<MeasuredGlyphs> glyphs =
      MeasureGlyphs(font, character, size, fonts);
  if (!glyphs) return std::nullopt;
  const auto width = static_cast<int32_t>(
      Clamp64(PixelsFromTwips(glyphs->advance), INT32_MIN, INT32_MAX));
  const uint16_t id = movie.Define(DefineTextRun(std::move(*glyphs), color));
  movie.AddTag(PlaceCharacter(depth, id, matrix, colorTransform));
  return width;
}

BuildResult BuildMovingTextMovie(const MovieTarget& target,
                                 std::string_view text,
                                 std::string_view fontName, int32_t size,
                                 uint32_t color, uint32_t bgColor,
                                 const MovingTextOptions& options) {
  const std::optional<int64_t> frames = FrameCount(options.totalFrame);
  if (const std::optional<Argument> refused =
          OptionRefusal(size, frames, options))
    return ValueRefused(*refused);
  if (!TextFits(text, options.codePage)) return ValueRefused(Argument::Text);
  const MovingPlan plan = PlanMoving(text, options, *frames);
  if (const std::optional<Argument> refused = ScheduleRefusal(plan, options))
    return ValueRefused(*refused);
  CodeList codes(options.codePage);
  codes.AddText(text);
  SWFMovie movie(target.IdsBefore());
  // The font, its font info and one DefineText2 per placement: held, as
  // checked above.
  movie.ReserveIds(kFontIds + plan.count.placements);
  movie.Add<SWFSetBackgroundColor>(RGBFromValue(bgColor));
  const FaceSet faces(fontName, codes);
  if (!ReserveFaceIds(movie, faces)) return ValueRefused(Argument::Text);
  const std::optional<FontSet> fonts = EmbedFonts(movie, faces, codes);
  if (!fonts) return ValueRefused(Argument::Text);
  std::optional<MovingLine> line =
      LayOutLine(faces, *fonts, text, size, plan, options);
  if (!line) return ValueRefused(Argument::Text);
  MovingStyle style{faces.Primary(), *fonts, size, color};
  int64_t frameWidth = TwipsFromPixels(line->width);
  int64_t frameHeight = line->height;
  if (options.fit) {
    const FittedFrame fitted = FitFrame(
        frameWidth, frameHeight, MovingInk(*line, *fonts, size, plan), size);
    frameWidth = fitted.width;
    frameHeight = fitted.height;
    style.shiftX = static_cast<double>(fitted.shiftX);
    style.shiftY = static_cast<double>(fitted.shiftY);
    if (!FrameFits(frameWidth, frameHeight))
      return ValueRefused(Argument::Text);
  }
  if (const std::optional<Argument> refused =
          MovingFrames(movie, *line, style, plan, options).Write())
    return ValueRefused(*refused);

  return SaveMovie(movie, target, frameWidth, frameHeight,
                   {static_cast<int32_t>(PixelsFromTwips(frameWidth)),
                    static_cast<int32_t>(PixelsFromTwips(frameHeight))},
                   static_cast<int>(options.frameRate));
}

}  // namespace swfgen
