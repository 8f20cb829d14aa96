#include "builders/graph_movie.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "builders/builder_support.h"
#include "builders/graph_plan.h"
#include "builders/text_label.h"
#include "font/char_codes.h"
#include "font/setup_font.h"
#include "swf/actions.h"
#include "swf/button.h"
#include "swf/define_shape.h"
#include "swf/display_list.h"
#include "swf/shape.h"
#include "swf/twips.h"

namespace swfgen {

namespace {

constexpr uint16_t kButtonDepth = 3;
constexpr uint16_t kFirstFrameDepth = 4;
constexpr SWFRGB kBlack{0, 0, 0};
constexpr SWFRGB kButtonGrey{204, 204, 204};
constexpr SWFRGB kTriangleGrey{51, 51, 51};

// A move to (x, y) that selects fillStyle as FillStyle1 and lineStyle (0:
// none) as the line.
void MoveTo(SWFShapeWithStyle& shape, int64_t x, int64_t y, uint16_t fillStyle,
            uint16_t lineStyle) {
  shape.ShapeRecords.push_back(
      SWFStyleChangeRecord{.MoveTo = SWFMoveTo{BitField31(x), BitField31(y)},
                           .FillStyle1 = fillStyle,
                           .LineStyle = lineStyle});
}

void AddEdge(SWFShapeWithStyle& shape, int64_t dx, int64_t dy) {
  shape.ShapeRecords.push_back(SWFStraightEdgeRecord{
      static_cast<int32_t>(Clamp64(dx, -kEdgeDeltaMax, kEdgeDeltaMax)),
      static_cast<int32_t>(Clamp64(dy, -kEdgeDeltaMax, kEdgeDeltaMax))});
}

// The fill of value column column's bars and legend swatch.
SWFRGB FillOf(const GraphPlan& plan, int64_t column) {
  return RGBFromValue(BarColor(plan.options.palette, plan.options.colors,
                               plan.layout.colorStep, column));
}

// An axis-aligned rectangle shape placed at depth; pixels. A missing colour
// selects no style.
void AddRectangle(SWFMovie& movie, uint16_t depth, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, std::optional<SWFRGB> lineColor,
                  std::optional<SWFRGB> fillColor) {
  const int64_t left = TwipsFromPixels(x1), top = TwipsFromPixels(y1);
  const int64_t right = TwipsFromPixels(x2), bottom = TwipsFromPixels(y2);
  auto shape = std::make_unique<SWFDefineShape>();
  // A margin of 10 pixels on every side.
  shape->ShapeBounds = {.Xmin = BitField31(left - 200),
                        .Xmax = BitField31(right + 200),
                        .Ymin = BitField31(top - 200),
                        .Ymax = BitField31(bottom + 200)};
  SWFShapeWithStyle& shapes = shape->Shapes;
  uint16_t lineStyle = 0, fillStyle = 0;
  if (lineColor) lineStyle = shapes.AddLineStyle({20, *lineColor});
  if (fillColor) fillStyle = shapes.AddFillStyle({*fillColor});

  // Clockwise from the first corner: right, down, left, up.
  MoveTo(shapes, left, top, fillStyle, lineStyle);
  AddEdge(shapes, right - left, 0);
  AddEdge(shapes, 0, bottom - top);
  AddEdge(shapes, left - right, 0);
  AddEdge(shapes, 0, top - bottom);
  shapes.ShapeRecords.push_back(SWFEndShapeRecord{});

  const uint16_t id = movie.Define(std::move(shape));
  // Drawn in stage coordinates: placed without a translation.
  movie.AddTag(PlaceCharacter(depth, id, SWFMatrix{}));
}

// The buttons' rectangle around their centre, twips: 60 x 20 pixels.
constexpr SWFRect kButtonBounds = {
    .Xmin = -600, .Xmax = 600, .Ymin = -200, .Ymax = 200};

// A filled rectangle shape of bounds (twips), not placed.
uint16_t AddButtonStateShape(SWFMovie& movie, const SWFRGB& color,
                             const SWFRect& bounds) {
  const int64_t x0 = bounds.Xmin, x1 = bounds.Xmax;
  const int64_t y0 = bounds.Ymin, y1 = bounds.Ymax;
  auto shape = std::make_unique<SWFDefineShape>();
  // Half a pixel of margin.
  shape->ShapeBounds = {.Xmin = BitField31(x0 - 10),
                        .Xmax = BitField31(x1 + 10),
                        .Ymin = BitField31(y0 - 10),
                        .Ymax = BitField31(y1 + 10)};
  SWFShapeWithStyle& shapes = shape->Shapes;
  const uint16_t fillStyle = shapes.AddFillStyle({color});
  // From the corner (xMax, yMin): down, left, up, right.
  MoveTo(shapes, x1, y0, fillStyle, 0);
  AddEdge(shapes, 0, y1 - y0);
  AddEdge(shapes, x0 - x1, 0);
  AddEdge(shapes, 0, y0 - y1);
  AddEdge(shapes, x1 - x0, 0);
  shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
  return movie.Define(std::move(shape));
}

// The translation that centres a button on (x, y) pixels.
SWFMatrix ButtonPlacement(int32_t x, int32_t y) {
  return {.Translate = SWFTranslate{BitField31(TwipsFromPixels(x)),
                                    BitField31(TwipsFromPixels(y))}};
}

// A four-state button of bounds (twips) around (x, y) pixels, placed at
// kButtonDepth: the same rectangle up, over, down and as the hit area.
void AddButton(SWFMovie& movie, int32_t x, int32_t y, const SWFRect& bounds,
               const SWFRGB& color, SWFButtonCondAction condAction) {
  auto button = std::make_unique<SWFDefineButton2>();
  const SWFButtonRecord states[] = {{.ButtonStateUp = true},
                                    {.ButtonStateOver = true},
                                    {.ButtonStateDown = true},
                                    {.ButtonStateHitTest = true}};
  for (SWFButtonRecord state : states) {
    state.CharacterID = AddButtonStateShape(movie, color, bounds);
    state.PlaceDepth = 1;
    button->Characters.push_back(state);
  }
  button->Actions.push_back(std::move(condAction));
  const uint16_t id = movie.Define(std::move(button));
  movie.AddTag(PlaceCharacter(kButtonDepth, id, ButtonPlacement(x, y)));
}

// Runs actions when the mouse button is released over the button.
SWFButtonCondAction OnRelease(std::vector<SWFAction> actions) {
  SWFButtonCondAction condAction;
  condAction.CondOverDownToOverUp = true;
  condAction.Actions = std::move(actions);
  return condAction;
}

// The grey button that runs actions when released over.
void AddNavigationButton(SWFMovie& movie, const GraphLayout& layout,
                         std::vector<SWFAction> actions) {
  AddButton(movie, layout.buttonX, layout.buttonY, kButtonBounds, kButtonGrey,
            OnRelease(std::move(actions)));
}

// Where a button goes: the next or the previous frame, or a frame of its
// own, playing on from there when the slides are timed.
struct Step {
  enum class Kind : uint8_t { Next, Previous, Frame };
  Kind kind = Kind::Next;
  uint16_t frame = 0;
  bool play = false;
  bool operator==(const Step&) const = default;

  std::vector<SWFAction> Actions() const {
    switch (kind) {
      case Kind::Next:
        return {SWFActionNextFrame{}};
      case Kind::Previous:
        return {SWFActionPreviousFrame{}};
      case Kind::Frame:
        break;
    }
    if (play) return {SWFActionGotoFrame{frame}, SWFActionPlay{}};
    return {SWFActionGotoFrame{frame}};
  }
};

// The slide show's steps. Untimed, the buttons step a frame; from the last
// slide the next button goes to the first, from the first the back button
// to the last. Timed, they go to the first frame of their slide and play
// on, so that its time starts again.
Step SlideStart(const GraphPlan& plan, int64_t slide) {
  const int64_t n = plan.slides;
  return {Step::Kind::Frame,
          static_cast<uint16_t>((slide + n) % n * plan.framesPerSlide),
          plan.options.seconds > 0};
}
Step NextStep(const GraphPlan& plan, int64_t slide) {
  if (plan.options.seconds == 0 && slide + 1 < plan.slides) return {};
  return SlideStart(plan, slide + 1);
}
Step BackStep(const GraphPlan& plan, int64_t slide) {
  if (plan.options.seconds == 0 && slide > 0)
    return {.kind = Step::Kind::Previous};
  return SlideStart(plan, slide - 1);
}
// The first frame places the next button of a slide that another follows;
// a chart of one slide swaps it at once, as charts always have.
Step FirstNextStep(const GraphPlan& plan) {
  return plan.options.seconds == 0 ? Step{} : NextStep(plan, 0);
}

// The movie as it is drawn: where it is, and the buttons placed.
struct Drawing {
  SWFMovie& movie;
  const GraphPlan& plan;
  const SelectedFont& font;
  const FontSet& fonts;
  int32_t width, height;  // the stage's, pixels
  int32_t ascent;         // the font's, at the 1024 em
  // Within 16 bits by the count checked; wider here so that the step past
  // the last depth cannot wrap.
  uint32_t depth = kFirstFrameDepth;
  uint32_t firstDepthOfFrame = kFirstFrameDepth;
  Step next, back;
  uint16_t backDepth = 0;
  // Drawn buttons' shapes, defined once: the face, and the triangles
  // (0 without).
  uint16_t face = 0, rightTriangle = 0, leftTriangle = 0;
  int32_t titleY = kGraphTitleY;  // the top of the title lines
  // A grouped chart's values with fit: one height for all, that of the
  // one that needs the least; 0 otherwise.
  int32_t valueHeight = 0;

  uint16_t NextDepth() { return static_cast<uint16_t>(depth++); }
  bool DrawnButtons() const {
    return plan.options.buttons || plan.options.seconds > 0;
  }
};

// A triangle of dark grey around the button's centre, pointing right
// (direction 1) or left (-1); twips.
uint16_t AddTriangle(SWFMovie& movie, int32_t direction) {
  constexpr int32_t kBack = 100, kTip = 140, kHalf = 120;
  auto shape = std::make_unique<SWFDefineShape>();
  const int64_t tip = int64_t{direction} * kTip;
  const int64_t back = -int64_t{direction} * kBack;
  shape->ShapeBounds = {.Xmin = BitField31(std::min(tip, back) - 10),
                        .Xmax = BitField31(std::max(tip, back) + 10),
                        .Ymin = -kHalf - 10,
                        .Ymax = kHalf + 10};
  SWFShapeWithStyle& shapes = shape->Shapes;
  const uint16_t fillStyle = shapes.AddFillStyle({kTriangleGrey});
  MoveTo(shapes, back, -kHalf, fillStyle, 0);
  AddEdge(shapes, tip - back, kHalf);
  AddEdge(shapes, back - tip, kHalf);
  AddEdge(shapes, 0, -2 * kHalf);
  shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
  return movie.Define(std::move(shape));
}

// A drawn button at depth: the face in every state and as the hit area,
// its triangle (if any) on it.
void AddStepButton(Drawing& d, uint16_t depth, int32_t x, uint16_t triangle,
                   const Step& step) {
  auto button = std::make_unique<SWFDefineButton2>();
  button->Characters.push_back({.ButtonStateHitTest = true,
                                .ButtonStateDown = true,
                                .ButtonStateOver = true,
                                .ButtonStateUp = true,
                                .CharacterID = d.face,
                                .PlaceDepth = 1});
  if (triangle != 0) {
    button->Characters.push_back({.ButtonStateDown = true,
                                  .ButtonStateOver = true,
                                  .ButtonStateUp = true,
                                  .CharacterID = triangle,
                                  .PlaceDepth = 2});
  }
  button->Actions.push_back(OnRelease(step.Actions()));
  const uint16_t id = d.movie.Define(std::move(button));
  d.movie.AddTag(
      PlaceCharacter(depth, id, ButtonPlacement(x, d.plan.layout.buttonY)));
}

void PlaceNextButton(Drawing& d) {
  if (d.DrawnButtons()) {
    AddStepButton(d, kButtonDepth, d.plan.layout.buttonX, d.rightTriangle,
                  d.next);
  } else {
    AddNavigationButton(d.movie, d.plan.layout, d.next.Actions());
  }
}

void PlaceBackButton(Drawing& d) {
  AddStepButton(d, d.backDepth, d.plan.backX, d.leftTriangle, d.back);
}

// A text at (x, y), the top of its line, at depth; false when its records
// cannot carry it.
bool AddLabelAt(Drawing& d, std::string_view text, int32_t height, int32_t x,
                int32_t y, uint16_t depth) {
  return AddTextLabel(d.movie, d.font, text, height, 0x000000, x, y, depth,
                      d.fonts)
      .has_value();
}
// The same at the next depth.
bool AddLabel(Drawing& d, std::string_view text, int32_t height, int32_t x,
              int32_t y) {
  return AddLabelAt(d, text, height, x, y, d.NextDepth());
}

// A title line too long for the stage at a readable height, fitted, is
// drawn on two lines, broken at a space: the first across the stage, the
// second clear of the buttons and above the legend (or the plot).
struct WrappedTitle {
  std::string_view first, second;  // the first keeps the space
  int32_t height = 0;
  int32_t lineStep = 0;  // pixels from the first line's top to the second's
};

// The whole pixels a line takes at height, ascent to descent.
int32_t LinePixels(const SelectedFont& font, int32_t height) {
  return static_cast<int32_t>(
      PixelsFromTwips(LineHeightTwips(font.OutlineTextMetrics(), height) + 19));
}

std::optional<WrappedTitle> WrapTitle(const Drawing& d, std::string_view line) {
  const GraphPlan& plan = d.plan;
  if (!plan.options.fit ||
      TextWidth(d.font, line, kReadableTitleHeight) <= plan.textWidth)
    return std::nullopt;
  const GraphLayout& layout = plan.layout;
  // The room of the second line: left of the buttons' faces (30 pixels
  // from their centres), 4 pixels apart; above the legend or the plot.
  int64_t secondRoom = plan.textWidth;
  if (!plan.options.Grouped()) {
    const int32_t buttons = plan.options.buttons
                                ? std::min(layout.buttonX, plan.backX)
                                : layout.buttonX;
    secondRoom = buttons - 30 - 4 - layout.marginX;
  }
  if (secondRoom <= 0) return std::nullopt;
  const int32_t below =
      (plan.legend.empty() ? layout.top : plan.legend.front().y) - 2;
  // The largest height at which a break fits both lines; at that height
  // the break that leaves them most alike, each against its room.
  for (int32_t h = kGraphTitleHeight; h >= kReadableTitleHeight; --h) {
    const int32_t step = LinePixels(d.font, h) + 2;
    if (d.titleY + step + LinePixels(d.font, h) > below) continue;
    std::optional<WrappedTitle> best;
    double fullest = 2;
    for (size_t at = line.find(' '); at != std::string_view::npos;
         at = line.find(' ', at + 1)) {
      const std::string_view first = line.substr(0, at + 1);
      const std::string_view second = line.substr(at + 1);
      const int64_t w1 = TextWidth(d.font, first, h);
      const int64_t w2 = TextWidth(d.font, second, h);
      if (second.empty() || w1 > plan.textWidth || w2 > secondRoom) continue;
      const double full = std::max(
          static_cast<double>(w1) / static_cast<double>(plan.textWidth),
          static_cast<double>(w2) / static_cast<double>(secondRoom));
      if (full < fullest) {
        fullest = full;
        best = WrappedTitle{first, second, h, step};
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

// A title line, on two lines when it is too long for one at a readable
// height; false when it cannot be drawn.
bool AddTitleLine(Drawing& d, std::string_view line, uint16_t depth) {
  const int32_t x = d.plan.layout.marginX;
  if (const std::optional<WrappedTitle> wrap = WrapTitle(d, line))
    return AddTextLines(d.movie, d.font, {wrap->first, wrap->second},
                        wrap->height, 0x000000, x, d.titleY, wrap->lineStep,
                        depth, d.fonts)
        .has_value();
  const std::optional<int32_t> height =
      FittedHeight(d.font, d.plan, line, kGraphTitleHeight);
  return height && AddLabelAt(d, line, *height, x, d.titleY, depth);
}

// A grouped chart's title, alone, at the depth of a slide show's next
// button.
std::optional<GraphProblem> AddGroupedTitle(Drawing& d,
                                            std::string_view title) {
  if (AddTitleLine(d, title, kButtonDepth)) return std::nullopt;
  return GraphProblem{
      GraphLimit::TitleLine, Argument::Title,
      TextWidth(d.font, title,
                d.plan.options.fit ? kMinGraphFitHeight : kGraphTitleHeight),
      d.plan.textWidth, CellPosition{SIZE_MAX, SIZE_MAX}};
}

// A text that its records cannot carry, at the height it was to be drawn.
GraphProblem Uncarried(const Drawing& d, GraphLimit limit,
                       std::string_view text, int32_t height,
                       CellPosition cell) {
  return {limit, Argument::RecordSet, TextWidth(d.font, text, height),
          d.plan.textWidth, cell};
}

// Each value column's swatch, the colour of its bars, and its name.
std::optional<GraphProblem> AddLegend(Drawing& d, const GraphRow& header) {
  const GraphPlan& plan = d.plan;
  for (size_t i = 0; i < plan.legend.size(); ++i) {
    const LegendEntry& entry = plan.legend[i];
    const int32_t swatchTop = entry.y + 2;
    AddRectangle(d.movie, d.NextDepth(), entry.x, swatchTop,
                 entry.x + kSwatchSize, swatchTop + kSwatchSize, kBlack,
                 FillOf(plan, static_cast<int64_t>(i)));
    if (!AddLabel(d, header[i + 1], entry.height,
                  entry.x + kSwatchSize + kSwatchGap,
                  entry.y + (kGraphLabelHeight - entry.height) / 2))
      return Uncarried(d, GraphLimit::LegendName, header[i + 1], entry.height,
                       {0, i + 1});
  }
  return std::nullopt;
}

// A mark left of the vertical axis and the number left of it, per tick;
// across the plot a zero line when the ticks go below zero.
void AddAxis(Drawing& d) {
  const GraphPlan& plan = d.plan;
  const GraphLayout& layout = plan.layout;
  const AxisTicks& ticks = *plan.ticks;
  const int32_t numberRight = layout.left - kTickLength - kTickNumberGap;
  // A number's digits stand about centred on its tick.
  const int32_t numberTop =
      kGraphLabelHeight / 3 - AscentPixels(d.ascent, kGraphLabelHeight);
  for (int64_t i = 0; i < ticks.count; ++i) {
    const auto y = static_cast<int32_t>(
        plan.baseY - TruncToInt64(ticks.Value(i) * plan.scale));
    AddRectangle(d.movie, d.NextDepth(), layout.left - kTickLength, y,
                 layout.left, y + 1, std::nullopt, kBlack);
    const std::string number = ticks.Text(i);
    const auto x = static_cast<int32_t>(
        numberRight - TextWidth(d.font, number, kGraphLabelHeight));
    AddLabel(d, number, kGraphLabelHeight, x, y + numberTop);
  }
  if (ticks.first < 0) {
    AddRectangle(d.movie, d.NextDepth(), layout.left, plan.baseY, layout.right,
                 plan.baseY + 1, kBlack, kBlack);
  }
}

// The legend and the axis, drawn once; the rows' objects come after them.
std::optional<GraphProblem> AddReadableParts(Drawing& d,
                                             const GraphRow& header) {
  if (d.plan.options.legend) {
    if (auto problem = AddLegend(d, header)) return problem;
  }
  if (d.plan.ticks) AddAxis(d);
  d.firstDepthOfFrame = d.depth;
  return std::nullopt;
}

// What stays from the first frame on: the stop (unless timed), the axes,
// the buttons (a grouped chart's title instead), then the readable parts
// drawn once.
std::optional<GraphProblem> AddFixedParts(Drawing& d, const GraphRow& header,
                                          std::string_view title) {
  const GraphPlan& plan = d.plan;
  const GraphLayout& layout = plan.layout;
  if (plan.options.seconds == 0)
    d.movie.Add<SWFDoAction>().Actions.push_back(SWFActionStop{});
  AddRectangle(d.movie, 1, layout.left, layout.top, layout.left + 1,
               layout.bottom, kBlack, kBlack);
  AddRectangle(d.movie, 2, layout.left, layout.bottom, layout.right,
               layout.bottom + 1, kBlack, kBlack);
  if (plan.options.Grouped()) {
    if (auto problem = AddGroupedTitle(d, title)) return problem;
    return AddReadableParts(d, header);
  }
  if (d.DrawnButtons()) {
    d.face = AddButtonStateShape(d.movie, kButtonGrey, kButtonBounds);
    if (plan.options.buttons) {
      d.rightTriangle = AddTriangle(d.movie, 1);
      d.leftTriangle = AddTriangle(d.movie, -1);
    }
  }
  d.next = FirstNextStep(plan);
  PlaceNextButton(d);
  if (plan.options.buttons) {
    d.back = BackStep(plan, 0);
    d.backDepth = d.NextDepth();
    PlaceBackButton(d);
  }
  return AddReadableParts(d, header);
}

// The value above its bar (below it, for a bar that hangs), centred on it
// and kept on the stage.
std::optional<GraphProblem> AddValue(Drawing& d, std::string_view cell,
                                     CellPosition position, int32_t x1,
                                     int32_t x2, int32_t barTop,
                                     int32_t barBottom, bool hangs) {
  const std::string_view text = Trimmed(cell);
  std::optional<int32_t> height =
      FittedHeight(d.font, d.plan, text, kGraphLabelHeight);
  if (!height)
    return Uncarried(d, GraphLimit::ValueText, text, kMinGraphFitHeight,
                     position);
  if (d.valueHeight != 0) height = d.valueHeight;
  const int64_t width = TextWidth(d.font, text, *height);
  const int64_t x = Clamp64((int64_t{x1} + x2 - width) / 2, 0,
                            std::max<int64_t>(0, d.width - width));
  const int32_t y =
      hangs ? barBottom + 2 : barTop - 3 - AscentPixels(d.ascent, *height);
  if (AddLabel(d, text, *height, static_cast<int32_t>(x), y))
    return std::nullopt;
  return Uncarried(d, GraphLimit::ValueText, text, *height, position);
}

// A bar per value of data row r, left to right, each on the next depth, its
// value after it when the values are drawn.
std::optional<GraphProblem> AddBars(Drawing& d, const GraphRow& row, size_t r) {
  const GraphPlan& plan = d.plan;
  const GraphLayout& layout = plan.layout;
  const std::vector<double>& values = plan.values.Row(r - 1);
  int32_t x = layout.left + 5;
  for (size_t i = 1; i < row.size(); ++i) {
    const int64_t h = BarHeight(values[i - 1], plan.scale, d.height);
    const auto top = static_cast<int32_t>(plan.baseY - h);
    AddRectangle(d.movie, d.NextDepth(), x, top, x + layout.barWidth - 5,
                 plan.baseY, kBlack, FillOf(plan, static_cast<int64_t>(i - 1)));
    if (plan.options.values) {
      if (auto problem = AddValue(d, row[i], {r, i}, x, x + layout.barWidth - 5,
                                  std::min(top, plan.baseY),
                                  std::max(top, plan.baseY), h < 0))
        return problem;
    }
    x += layout.barWidth;
  }
  return std::nullopt;
}

// Shows the slide's frames. A button whose step changes on this slide is
// swapped first; the next slide starts without this row's objects.
void EndSlide(Drawing& d, int64_t slide) {
  SWFMovie& movie = d.movie;
  if (const Step next = NextStep(d.plan, slide); next != d.next) {
    movie.Add<SWFRemoveObject2>(kButtonDepth);
    d.next = next;
    PlaceNextButton(d);
  }
  if (const Step back = BackStep(d.plan, slide);
      d.plan.options.buttons && back != d.back) {
    movie.Add<SWFRemoveObject2>(d.backDepth);
    d.back = back;
    PlaceBackButton(d);
  }
  for (int64_t f = 0; f < d.plan.framesPerSlide; ++f) movie.Add<SWFShowFrame>();
  if (slide + 1 == d.plan.slides) return;
  for (uint32_t depth = d.firstDepthOfFrame; depth < d.depth; ++depth)
    movie.Add<SWFRemoveObject2>(static_cast<uint16_t>(depth));
  d.firstDepthOfFrame = d.depth;
}

// Whom to blame for a title line that cannot be drawn: the title, when its
// own characters with the parentheses of every line already fail, else the
// label column's text (sub) when the line was to be fitted to the stage,
// else the table.
Argument TitleLineBlame(const Drawing& d, std::string_view title) {
  const std::string alone = std::string(title) + " ()";
  const bool titleFits =
      MeasureGlyphs(d.font, alone, kGraphTitleHeight, d.fonts).has_value() &&
      FittedHeight(d.font, d.plan, alone, kGraphTitleHeight).has_value();
  if (!titleFits) return Argument::Title;
  return d.plan.options.fit ? Argument::Sub : Argument::RecordSet;
}

// A data row's slide: the line "title (label)" above the plot, then its
// bars.
std::optional<GraphProblem> AddSlide(Drawing& d, std::string_view title,
                                     const GraphRow& row, size_t r) {
  const std::string titleLine = TitleLine(title, row);
  if (!AddTitleLine(d, titleLine, d.NextDepth())) {
    return GraphProblem{
        GraphLimit::TitleLine,
        TitleLineBlame(d, title),
        TextWidth(d.font, titleLine,
                  d.plan.options.fit ? kMinGraphFitHeight : kGraphTitleHeight),
        d.plan.textWidth,
        {r, 0}};
  }
  if (auto problem = AddBars(d, row, r)) return problem;
  EndSlide(d, static_cast<int64_t>(r) - 1);
  return std::nullopt;
}

// A grouped row: its bars side by side in its group, with their values,
// and its label centred under the group (unless the labels are thinned
// out), kept on the stage.
std::optional<GraphProblem> AddGroup(Drawing& d, const GraphRow& row,
                                     size_t r) {
  const GraphPlan& plan = d.plan;
  const GroupLayout& groups = plan.groups;
  const int64_t x0 = groups.GroupX(r - 1);
  if ((r - 1) % static_cast<size_t>(groups.labelStep) == 0) {
    const std::string_view label = Label(row);
    const int64_t width = TextWidth(d.font, label, groups.labelHeight);
    const int64_t x = Clamp64(x0 + (groups.places * groups.pitch - width) / 2,
                              0, std::max<int64_t>(0, d.width - width));
    if (!AddLabel(d, label, groups.labelHeight, static_cast<int32_t>(x),
                  groups.labelY))
      return GraphProblem{GraphLimit::TitleLine, Argument::Sub, width,
                          d.plan.textWidth, CellPosition{r, 0}};
  }
  const std::vector<double>& values = plan.values.Row(r - 1);
  for (size_t i = 1; i < row.size(); ++i) {
    const auto x1 =
        static_cast<int32_t>(x0 + static_cast<int64_t>(i - 1) * groups.pitch);
    const int32_t x2 = x1 + groups.pitch - 1;
    const int64_t h = BarHeight(values[i - 1], plan.scale, d.height);
    const auto top = static_cast<int32_t>(plan.baseY - h);
    AddRectangle(d.movie, d.NextDepth(), x1, top, x2, plan.baseY, kBlack,
                 FillOf(plan, static_cast<int64_t>(i - 1)));
    if (plan.options.values) {
      if (auto problem =
              AddValue(d, row[i], {r, i}, x1, x2, std::min(top, plan.baseY),
                       std::max(top, plan.baseY), h < 0))
        return problem;
    }
  }
  return std::nullopt;
}

// Where a readable chart's title lines start: at kGraphTitleY, or lower
// when a line's ink (an accent, a parenthesis) rises above that, so that
// the ink keeps as far from the stage's top. Every slide's line starts
// there, so that the title stays put from slide to slide.
int32_t TitleTop(const Drawing& d, const GraphTable& table,
                 std::string_view title) {
  if (!d.plan.options.Readable()) return kGraphTitleY;
  double inkTop = 0;  // twips from the lines' top; above it, negative
  const auto note = [&](std::string_view line) {
    const std::optional<int32_t> height =
        FittedHeight(d.font, d.plan, line, kGraphTitleHeight);
    if (!height) return;
    if (const std::optional<InkBox> ink =
            LabelInk(d.font, line, *height, d.fonts);
        ink && !ink->empty)
      inkTop = std::min(inkTop, ink->yMin);
  };
  if (d.plan.options.Grouped())
    note(title);
  else
    for (size_t r = 1; r < table.size(); ++r) note(TitleLine(title, table[r]));
  return kGraphTitleY + static_cast<int32_t>(std::ceil(-inkTop / 20));
}

// A grouped chart's bars are narrow: with fit, the values take their bars'
// room if they can, or else are drawn at the least height; all at one
// height, so that no value looks larger than its neighbour.
int32_t GroupedValueHeight(const Drawing& d, const GraphTable& table) {
  const GraphPlan& plan = d.plan;
  if (!plan.options.Grouped() || !plan.options.fit || !plan.options.values)
    return 0;
  int32_t least = kGraphLabelHeight;
  for (size_t r = 1; r < table.size(); ++r)
    for (size_t i = 1; i < table[r].size(); ++i) {
      const std::string_view text = Trimmed(table[r][i]);
      const std::optional<int32_t> height =
          FittedHeight(d.font, plan, text, kGraphLabelHeight);
      if (!height) continue;  // refused where it is drawn
      least = std::min(least,
                       HeightWithin(d.font, text, *height, kMinGraphFitHeight,
                                    plan.groups.ValueRoom()));
    }
  return least;
}

// The whole movie but for its file.
std::optional<GraphProblem> Draw(SWFMovie& movie, const PreparedGraph& chart,
                                 const GraphTable& table,
                                 std::string_view title, int32_t width,
                                 int32_t height) {
  movie.ReserveIds(chart.plan.idCount);  // held: checked when planned
  movie.Add<SWFSetBackgroundColor>(SWFRGB{255, 255, 255});
  const SelectedFont& font = *chart.font;
  const std::optional<FontSet> fonts = SetupFonts(movie, font, chart.codes);
  if (!fonts) {
    return GraphProblem{GraphLimit::FontIds, Argument::RecordSet,
                        static_cast<int64_t>(chart.codes.size())};
  }
  Drawing drawing{movie,
                  chart.plan,
                  font,
                  *fonts,
                  width,
                  height,
                  font.OutlineTextMetrics().otmAscent};
  drawing.titleY = TitleTop(drawing, table, title);
  drawing.valueHeight = GroupedValueHeight(drawing, table);
  if (auto problem = AddFixedParts(drawing, table[0], title)) return problem;
  if (chart.plan.options.Grouped()) {
    for (size_t r = 1; r < table.size(); ++r)
      if (auto problem = AddGroup(drawing, table[r], r)) return problem;
    movie.Add<SWFShowFrame>();
    return std::nullopt;
  }
  for (size_t r = 1; r < table.size(); ++r)
    if (auto problem = AddSlide(drawing, title, table[r], r)) return problem;
  return std::nullopt;
}

}  // namespace

std::optional<GraphProblem> CheckGraphMovie(const GraphTable& table,
                                            int32_t width, int32_t height,
                                            std::string_view title,
                                            const GraphOptions& options) {
  std::variant<PreparedGraph, GraphProblem> chart =
      PrepareGraph(table, width, height, title, options);
  if (const auto* problem = std::get_if<GraphProblem>(&chart)) return *problem;
  SWFMovie movie;
  return Draw(movie, std::get<PreparedGraph>(chart), table, title, width,
              height);
}

BuildResult BuildGraphMovie(const GraphTable& table, int32_t width,
                            int32_t height, const MovieTarget& target,
                            std::string_view title,
                            const GraphOptions& options) {
  std::variant<PreparedGraph, GraphProblem> chart =
      PrepareGraph(table, width, height, title, options);
  if (const auto* problem = std::get_if<GraphProblem>(&chart))
    return ValueRefused(problem->argument);
  SWFMovie movie(target.IdsBefore());
  if (auto problem = Draw(movie, std::get<PreparedGraph>(chart), table, title,
                          width, height))
    return ValueRefused(problem->argument);
  return SaveMovie(movie, target, TwipsFromPixels(width),
                   TwipsFromPixels(height), {width, height});
}

}  // namespace swfgen
