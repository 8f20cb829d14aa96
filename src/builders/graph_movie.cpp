#include "builders/graph_movie.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "builders/builder_support.h"
#include "builders/graph_axis.h"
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

// The 26-colour wheel of the bars, 0xRRGGBB.
constexpr std::array<uint32_t, 26> kGraphPalette = {
    0xFF0000, 0xFF0035, 0xFF006A, 0xFF009F, 0xFF00CF, 0xF502FF, 0xC00AFF,
    0x9012FF, 0x5B1BFF, 0x561CFF, 0x2624FF, 0x003CEA, 0x0068B5, 0x009480,
    0x00C04B, 0x00E81B, 0x1FFF00, 0x54FF00, 0x8AFF00, 0xB9FF00, 0xEFFF00,
    0xFFDA00, 0xFFA000, 0xFF7000, 0xFF3B00, 0xFF0600,
};

// The label font's face name.
constexpr char kGraphFaceName[] = "Kadenza-Gothic-W6-JP";

constexpr int32_t kTitleHeight = 18;
constexpr int32_t kTitleY = 5;
// Legend names, values and tick numbers.
constexpr int32_t kLabelHeight = 12;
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

// The layout of the plot in pixels, from the stage size and the header.
struct GraphLayout {
  int32_t marginX;  // the title line and the legend start here
  int32_t left, right, plotWidth, top, bottom, plotHeight;
  int32_t colourStep, barWidth;
  int32_t buttonX = 0, buttonY = 33;
};

// The plot keeps a twentieth (5 %) of the stage's width and height from each
// edge, a proportion, not a unit conversion, and kGraphPlotInset pixels more
// above and below.
GraphLayout MakeLayout(int32_t w, int32_t h, int32_t k) {
  const int32_t marginX = w / kGraphMarginDivisor;
  const int32_t marginY = h / kGraphMarginDivisor;
  GraphLayout l;
  l.marginX = marginX;
  l.left = marginX;
  l.right = w - marginX;
  l.plotWidth = static_cast<int32_t>(GraphPlotWidth(w));
  l.top = marginY + kGraphPlotInset;
  l.bottom = h - l.top;
  l.plotHeight = static_cast<int32_t>(GraphPlotHeight(h));
  l.colourStep = k >= 26 ? 1 : 26 / k;
  l.barWidth = TruncToInt32(l.plotWidth * 0.9 / k);
  l.buttonX = l.right - 30;
  return l;
}

// Pixels per unit value, common to all frames: a whole number of pixels,
// unless the largest value is taller than 0.8 x plotHeight, where the whole
// number is 0 and the exact quotient keeps the tallest bar at 80 % of the
// plot. A largest value of 0 (an infinite quotient) gives 0.
double ValueScale(int32_t plotHeight, double largest) {
  const double quotient = plotHeight * 0.8 / largest;
  if (!std::isfinite(quotient)) return 0;
  const int32_t whole = TruncToInt32(quotient);
  return whole == 0 && largest > 0 ? quotient : whole;
}

// trunc(value x scale) pixels, cut at the stage's height so that its edges
// fit.
int64_t BarHeight(double value, double scale, int32_t height) {
  return Clamp64(TruncToInt64(value * scale), -int64_t{height}, height);
}

size_t BarCount(const GraphRow& row) {
  return row.empty() ? 0 : row.size() - 1;
}

std::string_view Label(const GraphRow& row) {
  return row.empty() ? std::string_view() : std::string_view(row[0]);
}

// A value as its cell reads, without the blanks around it.
std::string_view Trimmed(std::string_view cell) {
  const size_t first = cell.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
}

SWFRGB BarColour(int64_t column, int32_t colourStep) {
  return RGBFromValue(
      kGraphPalette[static_cast<size_t>(column * colourStep % 26)]);
}

// An axis-aligned rectangle shape placed at depth; pixels. A missing colour
// selects no style.
void AddRectangle(SWFMovie& movie, uint16_t depth, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, std::optional<SWFRGB> lineColour,
                  std::optional<SWFRGB> fillColour) {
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
  if (lineColour) lineStyle = shapes.AddLineStyle({20, *lineColour});
  if (fillColour) fillStyle = shapes.AddFillStyle({*fillColour});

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
uint16_t AddButtonStateShape(SWFMovie& movie, const SWFRGB& colour,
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
  const uint16_t fillStyle = shapes.AddFillStyle({colour});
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
               const SWFRGB& colour, SWFButtonCondAction condAction) {
  auto button = std::make_unique<SWFDefineButton2>();
  const SWFButtonRecord states[] = {{.ButtonStateUp = true},
                                    {.ButtonStateOver = true},
                                    {.ButtonStateDown = true},
                                    {.ButtonStateHitTest = true}};
  for (SWFButtonRecord state : states) {
    state.CharacterID = AddButtonStateShape(movie, colour, bounds);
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

// A legend entry: its swatch and name at (x, y), the top of its line; the
// name at height pixels.
struct LegendEntry {
  int32_t x, y, height;
};

// What the check works out and the emission draws with.
struct GraphPlan {
  GraphLayout layout{};
  GraphOptions options;
  int64_t idCount = 0;  // every id the movie draws
  double scale = 0;     // pixels per unit value
  int32_t baseY = 0;    // where the bars stand: the bottom axis or zero
  int64_t slides = 0;
  int64_t framesPerSlide = 1;
  std::optional<AxisTicks> ticks;
  std::vector<LegendEntry> legend;  // one per value column
  int32_t backX = 0;                // the back button's centre
  int32_t textWidth = 0;            // what a fitted text may take
  double largest = 0;               // as the table's count found them
  size_t mostBars = 0;
  GraphValues values;  // the table's, read once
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

// What the data rows take: ids and depths, and the room of the widest.
struct TableCount {
  int64_t objects = 0;  // title lines, bars and values
  int64_t ids = 0;      // those and the timed slides' buttons
  size_t mostBars = 0;
};

TableCount CountTable(const GraphTable& table, const GraphParts& parts) {
  TableCount count;
  for (size_t r = 1; r < table.size(); ++r) {
    const GraphRow& row = table[r];
    const auto bars = static_cast<int64_t>(BarCount(row));
    count.objects += GraphRowObjects(parts, bars);
    count.ids += GraphRowIds(parts, bars);
    count.mostBars = std::max(count.mostBars, BarCount(row));
  }
  return count;
}

// A bar is cut at the stage's height; on a stage taller than one edge can
// span, a bar that still needs a longer edge cannot be written.
bool BarsFit(const GraphValues& values, double scale, int32_t height) {
  if (TwipsFromPixels(height) <= kEdgeDeltaMax) return true;
  for (const std::vector<double>& row : values.rows) {
    for (const double value : row) {
      const int64_t h = BarHeight(value, scale, height);
      if (TwipsFromPixels(std::abs(h)) > kEdgeDeltaMax) return false;
    }
  }
  return true;
}

// The widest row's bars stay within the shapes' coordinate fields.
bool BarsEndFits(const GraphLayout& layout, size_t mostBars) {
  return FitsBitField31(
      TwipsFromPixels(layout.left +
                      static_cast<int64_t>(mostBars) * layout.barWidth) +
      200);
}

// Every title line, bar and value takes an id and a depth, every row a
// frame (or a slide of frames); bars must stay within the shapes'
// coordinate fields, however many a row holds.
std::optional<Argument> TableRefusal(const GraphTable& table, int32_t height,
                                     GraphPlan& plan) {
  const GraphParts parts = plan.options.Parts();
  const TableCount count = CountTable(table, parts);
  const int64_t columns = static_cast<int64_t>(table[0].size()) - 1;
  plan.slides = static_cast<int64_t>(table.size()) - 1;
  plan.idCount = GraphFixedIds(parts, columns) + count.ids;
  if (plan.slides > kMaxGraphDataRows ||
      GraphFixedDepths(parts, columns) + count.objects > kMaxDepth ||
      !BarsEndFits(plan.layout, count.mostBars) ||
      plan.idCount > kMaxCharacterId) {
    return Argument::RecordSet;
  }
  plan.framesPerSlide =
      std::max<int64_t>(1, int64_t{plan.options.seconds} * kGraphFrameRate);
  if (plan.slides * plan.framesPerSlide > kMaxFrames) return Argument::Option;
  plan.values =
      ReadGraphValues(table, plan.options.numbers, plan.options.codePage);
  plan.largest = plan.values.largest;
  plan.mostBars = count.mostBars;
  plan.scale = ValueScale(plan.layout.plotHeight, plan.largest);
  plan.baseY = plan.layout.bottom;
  if (!BarsFit(plan.values, plan.scale, height)) return Argument::RecordSet;
  if (plan.options.axis)
    plan.ticks = TicksFor(plan.values.smallest, plan.largest);
  return std::nullopt;
}

// The argument to blame for a stage or table that the movie cannot hold, or
// nothing with plan filled in. Needs no movie and no font.
std::optional<Argument> GraphRefusal(const GraphTable& table, int32_t width,
                                     int32_t height, GraphPlan& plan) {
  // The bar width and colour step divide by the header's value columns, and
  // a header without data rows would make a movie of no frames.
  if (table.size() < 2 || table[0].size() < 2) return Argument::RecordSet;
  if (!FrameFits(TwipsFromPixels(width), 0)) return Argument::Width;
  if (!FrameFits(0, TwipsFromPixels(height))) return Argument::Height;
  const int64_t columns = static_cast<int64_t>(table[0].size()) - 1;
  const auto k = static_cast<int32_t>(std::min<int64_t>(columns, INT32_MAX));
  plan.layout = MakeLayout(width, height, k);
  // Each axis is one shape edge of at most 65535 twips.
  if (TwipsFromPixels(plan.layout.plotWidth) > kEdgeDeltaMax)
    return Argument::Width;
  if (TwipsFromPixels(plan.layout.plotHeight) > kEdgeDeltaMax)
    return Argument::Height;
  return TableRefusal(table, height, plan);
}

// The width of text at height pixels, in whole pixels: the advances of its
// characters, each of which the movie's code list holds.
int64_t TextWidth(const SelectedFont& font, std::string_view text,
                  int32_t height) {
  int64_t advance = 0;
  ForEachCode(text, font.page(), [&](const CodeUnit& unit) {
    advance += TruncToInt64(AdvanceTwips(font, unit.code, height));
  });
  return PixelsFromTwips(advance);
}

// The height at which text fits the width available: its own, or with fit
// the largest from there down to kMinGraphFitHeight at which it does.
// Nothing when it does not fit even there.
std::optional<int32_t> FittedHeight(const SelectedFont& font,
                                    const GraphPlan& plan,
                                    std::string_view text, int32_t height) {
  if (!plan.options.fit) return height;
  for (int32_t h = height; h >= kMinGraphFitHeight; --h)
    if (TextWidth(font, text, h) <= plan.textWidth) return h;
  return std::nullopt;
}

// An ascent of the 1024 em at height pixels: where a label's baseline
// lies below the top it is placed at.
int32_t AscentPixels(int32_t ascent, int32_t height) {
  return TruncToInt32(static_cast<double>(int64_t{height} * ascent) / 1024);
}

// The legend under the title and the buttons, a line of swatches and names
// left to right, wrapped onto more lines where a name would cross the
// stage's margin; the plot starts below it.
constexpr int32_t kLegendTop = 47;
constexpr int32_t kLegendLineHeight = 16;
constexpr int32_t kSwatchSize = 10;
constexpr int32_t kSwatchGap = 4;
constexpr int32_t kLegendGap = 12;

std::optional<Argument> LayOutLegend(const SelectedFont& font,
                                     const GraphRow& header, int32_t width,
                                     GraphPlan& plan) {
  GraphLayout& layout = plan.layout;
  int32_t x = layout.marginX, y = kLegendTop;
  for (size_t column = 1; column < header.size(); ++column) {
    const std::optional<int32_t> height =
        FittedHeight(font, plan, header[column], kLabelHeight);
    if (!height) return Argument::RecordSet;
    const int64_t entry =
        kSwatchSize + kSwatchGap + TextWidth(font, header[column], *height);
    if (x > layout.marginX && x + entry > width - layout.marginX) {
      x = layout.marginX;
      y += kLegendLineHeight;
    }
    plan.legend.push_back({x, y, *height});
    x = static_cast<int32_t>(
        std::min<int64_t>(x + entry + kLegendGap, INT32_MAX / 2));
  }
  layout.top = std::max(layout.top, y + kLegendLineHeight + 8);
  return std::nullopt;
}

// The numbers stand right of the stage's margin, the axis right of them.
constexpr int32_t kTickLength = 4;
constexpr int32_t kTickNumberGap = 2;

void LayOutAxis(const SelectedFont& font, GraphPlan& plan) {
  const AxisTicks& ticks = *plan.ticks;
  int64_t widest = 0;
  for (int64_t i = 0; i < ticks.count; ++i)
    widest = std::max(widest, TextWidth(font, ticks.Text(i), kLabelHeight));
  plan.layout.left = static_cast<int32_t>(plan.layout.marginX + widest +
                                          kTickNumberGap + kTickLength);
}

// The vertical scale from the lowest tick at the bottom axis to the
// highest at the top of the plot, with room above it for a value.
void ScaleToTicks(GraphPlan& plan) {
  const AxisTicks& ticks = *plan.ticks;
  const GraphLayout& layout = plan.layout;
  const int32_t plotTop =
      layout.top + (plan.options.values ? kLabelHeight + 2 : 0);
  const double span = ticks.Value(ticks.count - 1) - ticks.Value(0);
  plan.scale = std::max(0, layout.bottom - plotTop) / span;
  plan.baseY = layout.bottom +
               static_cast<int32_t>(TruncToInt64(ticks.Value(0) * plan.scale));
}

// The readable parts' places, measured in the movie's font: the legend,
// the axis's numbers, the back button; then the plot in the room they
// leave, and the scale. The table's row for a legend or plot that does not
// fit the stage.
std::optional<Argument> LayOutReadableParts(const SelectedFont& font,
                                            const GraphTable& table,
                                            int32_t width, GraphPlan& plan) {
  GraphLayout& layout = plan.layout;
  plan.textWidth = width - 2 * layout.marginX;
  plan.backX = layout.buttonX - 66;
  if (plan.options.legend) {
    if (auto refused = LayOutLegend(font, table[0], width, plan))
      return refused;
  }
  if (plan.ticks) LayOutAxis(font, plan);
  if (layout.top >= layout.bottom || layout.left >= layout.right)
    return Argument::RecordSet;
  const auto columns =
      static_cast<int32_t>(std::min<size_t>(table[0].size() - 1, INT32_MAX));
  layout.plotWidth = layout.right - layout.left;
  layout.plotHeight = layout.bottom - layout.top;
  layout.barWidth = TruncToInt32(layout.plotWidth * 0.9 / columns);
  if (!BarsEndFits(layout, plan.mostBars)) return Argument::RecordSet;
  if (plan.ticks) {
    ScaleToTicks(plan);
  } else {
    plan.scale = ValueScale(layout.plotHeight, plan.largest);
  }
  return std::nullopt;
}

// The title with the parentheses of its lines, then the row labels: the
// title's codes come first. A readable chart's texts follow: the space of
// its title lines, the legend's names, the values and the tick numbers.
CodeList GraphCodes(const GraphTable& table, std::string_view title,
                    const GraphPlan& plan) {
  CodeList codes(plan.options.codePage);
  codes.AddText(std::string(title) + "()");
  for (size_t r = 1; r < table.size(); ++r) codes.AddText(Label(table[r]));
  const GraphOptions& options = plan.options;
  if (!options.Readable()) return codes;
  codes.AddText(" ");
  if (options.legend)
    for (size_t i = 1; i < table[0].size(); ++i) codes.AddText(table[0][i]);
  if (options.values) {
    for (size_t r = 1; r < table.size(); ++r)
      for (size_t i = 1; i < table[r].size(); ++i)
        codes.AddText(Trimmed(table[r][i]));
  }
  if (plan.ticks)
    for (int64_t i = 0; i < plan.ticks->count; ++i)
      codes.AddText(plan.ticks->Text(i));
  return codes;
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

// A text at (x, y), the top of its line; false when its records cannot
// carry it.
bool AddLabel(Drawing& d, std::string_view text, int32_t height, int32_t x,
              int32_t y) {
  return AddTextLabel(d.movie, d.font, text, height, 0x000000, x, y,
                      d.NextDepth(), d.fonts)
      .has_value();
}

// Each value column's swatch, the colour of its bars, and its name.
bool AddLegend(Drawing& d, const GraphRow& header) {
  const GraphPlan& plan = d.plan;
  for (size_t i = 0; i < plan.legend.size(); ++i) {
    const LegendEntry& entry = plan.legend[i];
    const int32_t swatchTop = entry.y + 2;
    AddRectangle(d.movie, d.NextDepth(), entry.x, swatchTop,
                 entry.x + kSwatchSize, swatchTop + kSwatchSize, kBlack,
                 BarColour(static_cast<int64_t>(i), plan.layout.colourStep));
    if (!AddLabel(d, header[i + 1], entry.height,
                  entry.x + kSwatchSize + kSwatchGap,
                  entry.y + (kLabelHeight - entry.height) / 2))
      return false;
  }
  return true;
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
      kLabelHeight / 3 - AscentPixels(d.ascent, kLabelHeight);
  for (int64_t i = 0; i < ticks.count; ++i) {
    const auto y = static_cast<int32_t>(
        plan.baseY - TruncToInt64(ticks.Value(i) * plan.scale));
    AddRectangle(d.movie, d.NextDepth(), layout.left - kTickLength, y,
                 layout.left, y + 1, std::nullopt, kBlack);
    const std::string number = ticks.Text(i);
    const auto x = static_cast<int32_t>(
        numberRight - TextWidth(d.font, number, kLabelHeight));
    AddLabel(d, number, kLabelHeight, x, y + numberTop);
  }
  if (ticks.first < 0) {
    AddRectangle(d.movie, d.NextDepth(), layout.left, plan.baseY, layout.right,
                 plan.baseY + 1, kBlack, kBlack);
  }
}

// What stays from the first frame on: the stop (unless timed), the axes,
// the buttons, then the readable parts drawn once.
bool AddFixedParts(Drawing& d, const GraphRow& header) {
  const GraphPlan& plan = d.plan;
  const GraphLayout& layout = plan.layout;
  if (plan.options.seconds == 0)
    d.movie.Add<SWFDoAction>().Actions.push_back(SWFActionStop{});
  AddRectangle(d.movie, 1, layout.left, layout.top, layout.left + 1,
               layout.bottom, kBlack, kBlack);
  AddRectangle(d.movie, 2, layout.left, layout.bottom, layout.right,
               layout.bottom + 1, kBlack, kBlack);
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
  if (plan.options.legend && !AddLegend(d, header)) return false;
  if (plan.ticks) AddAxis(d);
  d.firstDepthOfFrame = d.depth;
  return true;
}

// The value above its bar (below it, for a bar that hangs), centred on it
// and kept on the stage.
bool AddValue(Drawing& d, std::string_view cell, int32_t x1, int32_t x2,
              int32_t barTop, int32_t barBottom, bool hangs) {
  const std::string_view text = Trimmed(cell);
  const std::optional<int32_t> height =
      FittedHeight(d.font, d.plan, text, kLabelHeight);
  if (!height) return false;
  const int64_t width = TextWidth(d.font, text, *height);
  const int64_t x = Clamp64((int64_t{x1} + x2 - width) / 2, 0,
                            std::max<int64_t>(0, d.width - width));
  const int32_t y =
      hangs ? barBottom + 2 : barTop - 3 - AscentPixels(d.ascent, *height);
  return AddLabel(d, text, *height, static_cast<int32_t>(x), y);
}

// A bar per value, left to right, each on the next depth, its value after
// it when the values are drawn.
bool AddBars(Drawing& d, const GraphRow& row,
             const std::vector<double>& values) {
  const GraphPlan& plan = d.plan;
  const GraphLayout& layout = plan.layout;
  int32_t x = layout.left + 5;
  int64_t colour = 0;
  for (size_t i = 1; i < row.size(); ++i) {
    const int64_t h = BarHeight(values[i - 1], plan.scale, d.height);
    const SWFRGB fill =
        RGBFromValue(kGraphPalette[static_cast<size_t>(colour % 26)]);
    const auto top = static_cast<int32_t>(plan.baseY - h);
    AddRectangle(d.movie, d.NextDepth(), x, top, x + layout.barWidth - 5,
                 plan.baseY, kBlack, fill);
    if (plan.options.values &&
        !AddValue(d, row[i], x, x + layout.barWidth - 5,
                  std::min(top, plan.baseY), std::max(top, plan.baseY), h < 0))
      return false;
    colour += layout.colourStep;
    x += layout.barWidth;
  }
  return true;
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
      MeasureGlyphs(d.font, alone, kTitleHeight, d.fonts).has_value() &&
      FittedHeight(d.font, d.plan, alone, kTitleHeight).has_value();
  if (!titleFits) return Argument::Title;
  return d.plan.options.fit ? Argument::Sub : Argument::RecordSet;
}

// A data row's slide: the line "title (label)" above the plot, then its
// bars. The argument to blame when a text cannot be drawn.
std::optional<Argument> AddSlide(Drawing& d, std::string_view title,
                                 const GraphRow& row, int64_t slide) {
  std::string titleLine(title);
  titleLine.append(" (").append(Label(row)).append(")");
  const std::optional<int32_t> height =
      FittedHeight(d.font, d.plan, titleLine, kTitleHeight);
  if (!height ||
      !AddLabel(d, titleLine, *height, d.plan.layout.marginX, kTitleY))
    return TitleLineBlame(d, title);
  if (!AddBars(d, row, d.plan.values.Row(static_cast<size_t>(slide))))
    return Argument::RecordSet;
  EndSlide(d, slide);
  return std::nullopt;
}

}  // namespace

namespace {

// True when the title and every cell read in the chart's code page.
bool TextsFit(const GraphTable& table, std::string_view title,
              TextCodePage page) {
  if (!TextFits(title, page)) return false;
  return std::all_of(table.begin(), table.end(), [page](const GraphRow& row) {
    return std::all_of(row.begin(), row.end(), [page](const std::string& cell) {
      return TextFits(cell, page);
    });
  });
}

}  // namespace

BuildResult BuildGraphMovie(const GraphTable& table, int32_t width,
                            int32_t height, const MovieTarget& target,
                            std::string_view title,
                            const GraphOptions& options) {
  if (!TextsFit(table, title, options.codePage))
    return ValueRefused(Argument::Text);
  GraphPlan plan;
  plan.options = options;
  if (const std::optional<Argument> refused =
          GraphRefusal(table, width, height, plan))
    return ValueRefused(*refused);
  const CodeList codes = GraphCodes(table, title, plan);
  const SelectedFont font(kGraphFaceName, codes.codes(), options.codePage);
  if (options.Readable()) {
    if (const std::optional<Argument> refused =
            LayOutReadableParts(font, table, width, plan))
      return ValueRefused(*refused);
  }
  SWFMovie movie(target.IdsBefore());
  movie.ReserveIds(plan.idCount);  // held: checked above
  movie.Add<SWFSetBackgroundColor>(SWFRGB{255, 255, 255});
  const std::optional<FontSet> fonts = SetupFonts(movie, font, codes);
  if (!fonts) return ValueRefused(Argument::RecordSet);

  Drawing drawing{movie,
                  plan,
                  font,
                  *fonts,
                  width,
                  height,
                  font.OutlineTextMetrics().otmAscent};
  if (!AddFixedParts(drawing, table[0]))
    return ValueRefused(Argument::RecordSet);
  for (size_t r = 1; r < table.size(); ++r) {
    if (const std::optional<Argument> refused =
            AddSlide(drawing, title, table[r], static_cast<int64_t>(r) - 1))
      return ValueRefused(*refused);
  }
  return SaveMovie(movie, target, TwipsFromPixels(width),
                   TwipsFromPixels(height), {width, height});
}

}  // namespace swfgen
