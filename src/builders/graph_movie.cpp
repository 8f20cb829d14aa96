#include "builders/graph_movie.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "builders/builder_support.h"
#include "builders/leading_integer.h"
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
constexpr uint16_t kButtonDepth = 3;
constexpr uint16_t kFirstFrameDepth = 4;
// Ids of a graph beside its rows; the back button's only with data rows.
constexpr int64_t kBackButtonIds = kGraphButtonIds;
constexpr int64_t kFixedIds = kGraphFixedIds - kBackButtonIds;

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
int64_t BarHeight(const std::string& cell, double scale, int32_t height) {
  return Clamp64(TruncToInt64(LeadingDecimal(cell) * scale), -int64_t{height},
                 height);
}

size_t BarCount(const GraphRow& row) {
  return row.empty() ? 0 : row.size() - 1;
}

std::string_view Label(const GraphRow& row) {
  return row.empty() ? std::string_view() : std::string_view(row[0]);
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
  movie.AddTag(PlaceCharacter(
      kButtonDepth, id,
      {.Translate = SWFTranslate{BitField31(TwipsFromPixels(x)),
                                 BitField31(TwipsFromPixels(y))}}));
}

// The grey button that runs action when released over.
void AddNavigationButton(SWFMovie& movie, const GraphLayout& layout,
                         const SWFAction& action) {
  SWFButtonCondAction condAction;
  condAction.CondOverDownToOverUp = true;
  condAction.Actions.push_back(action);
  AddButton(movie, layout.buttonX, layout.buttonY,
            {.Xmin = -600, .Xmax = 600, .Ymin = -200, .Ymax = 200},
            SWFRGB{204, 204, 204}, std::move(condAction));
}

// What the check works out and the emission draws with.
struct GraphPlan {
  GraphLayout layout{};
  int64_t idCount = 0;  // every id the movie draws
  double scale = 0;     // pixels per unit value
};

// What the data rows take: ids and depths, and the room of the widest.
struct TableCount {
  int64_t objects = 0;  // a title line per row and a bar per value
  size_t mostBars = 0;
  double largest = -1000;  // the largest value, or -1000 when all are below
};

TableCount CountTable(const GraphTable& table) {
  TableCount count;
  for (size_t r = 1; r < table.size(); ++r) {
    const GraphRow& row = table[r];
    count.objects += 1 + static_cast<int64_t>(BarCount(row));
    count.mostBars = std::max(count.mostBars, BarCount(row));
    for (size_t i = 1; i < row.size(); ++i)
      count.largest = std::max(count.largest, LeadingDecimal(row[i]));
  }
  return count;
}

// A bar is cut at the stage's height; on a stage taller than one edge can
// span, a bar that still needs a longer edge cannot be written.
bool BarsFit(const GraphTable& table, double scale, int32_t height) {
  if (TwipsFromPixels(height) <= kEdgeDeltaMax) return true;
  for (size_t r = 1; r < table.size(); ++r) {
    for (size_t i = 1; i < table[r].size(); ++i) {
      const int64_t h = BarHeight(table[r][i], scale, height);
      if (TwipsFromPixels(std::abs(h)) > kEdgeDeltaMax) return false;
    }
  }
  return true;
}

// Every title line and bar takes an id and a depth, every row a frame; bars
// must stay within the shapes' coordinate fields, however many a row holds.
std::optional<Argument> TableRefusal(const GraphTable& table, int32_t height,
                                     GraphPlan& plan) {
  const TableCount count = CountTable(table);
  const int64_t dataRows = static_cast<int64_t>(table.size()) - 1;
  const int64_t barsEnd =
      TwipsFromPixels(plan.layout.left + static_cast<int64_t>(count.mostBars) *
                                             plan.layout.barWidth) +
      200;
  plan.idCount =
      kFixedIds + count.objects + (dataRows > 0 ? kBackButtonIds : 0);
  if (dataRows > kMaxGraphDataRows ||
      kButtonDepth + count.objects > kMaxDepth || !FitsBitField31(barsEnd) ||
      plan.idCount > kMaxCharacterId) {
    return Argument::RecordSet;
  }
  plan.scale = ValueScale(plan.layout.plotHeight, count.largest);
  if (!BarsFit(table, plan.scale, height)) return Argument::RecordSet;
  return std::nullopt;
}

// The argument to blame for a stage or table that the movie cannot hold, or
// nothing with plan filled in. Needs no movie and no font.
std::optional<Argument> GraphRefusal(const GraphTable& table, int32_t width,
                                     int32_t height, GraphPlan& plan) {
  // The bar width and colour step divide by the header's value columns.
  if (table.empty() || table[0].size() < 2) return Argument::RecordSet;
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

// The title with the parentheses of its lines, then the row labels: the
// title's codes come first.
CodeList GraphCodes(const GraphTable& table, std::string_view title) {
  CodeList codes;
  codes.AddText(std::string(title) + "()");
  for (size_t r = 1; r < table.size(); ++r) codes.AddText(Label(table[r]));
  return codes;
}

// What stays from the first frame on: the stop, the axes, the next button.
void AddFixedParts(SWFMovie& movie, const GraphLayout& layout) {
  movie.Add<SWFDoAction>().Actions.push_back(SWFActionStop{});
  constexpr SWFRGB kBlack{0, 0, 0};
  AddRectangle(movie, 1, layout.left, layout.top, layout.left + 1,
               layout.bottom, kBlack, kBlack);
  AddRectangle(movie, 2, layout.left, layout.bottom, layout.right,
               layout.bottom + 1, kBlack, kBlack);
  AddNavigationButton(movie, layout, SWFActionNextFrame{});
}

// The frames of the data rows, and the depths their title lines and bars
// take.
struct RowFrames {
  SWFMovie& movie;
  const GraphPlan& plan;
  const SelectedFont& font;
  const FontSet& fonts;
  std::string_view title;
  int32_t height;  // the stage's, pixels
  // Within 16 bits by the count checked; wider here so that the step past
  // the last depth cannot wrap.
  uint32_t depth = kFirstFrameDepth;
  uint32_t firstDepthOfFrame = kFirstFrameDepth;
};

// A bar per value, left to right, each on the next depth.
void AddBars(RowFrames& frames, const GraphRow& row) {
  const GraphLayout& layout = frames.plan.layout;
  constexpr SWFRGB kBlack{0, 0, 0};
  int32_t x = layout.left + 5;
  int64_t colour = 0;
  for (size_t i = 1; i < row.size(); ++i) {
    const int64_t h = BarHeight(row[i], frames.plan.scale, frames.height);
    const SWFRGB fill =
        RGBFromValue(kGraphPalette[static_cast<size_t>(colour % 26)]);
    AddRectangle(frames.movie, static_cast<uint16_t>(frames.depth), x,
                 static_cast<int32_t>(layout.bottom - h),
                 x + layout.barWidth - 5, layout.bottom, kBlack, fill);
    colour += layout.colourStep;
    x += layout.barWidth;
    ++frames.depth;
  }
}

// Shows the frame. The next one starts without this row's title line and
// bars; the last swaps the next button for the back button first.
void EndRowFrame(RowFrames& frames, bool last) {
  SWFMovie& movie = frames.movie;
  if (last) {
    movie.Add<SWFRemoveObject2>(kButtonDepth);
    AddNavigationButton(movie, frames.plan.layout, SWFActionGotoFrame{0});
    movie.Add<SWFShowFrame>();
    return;
  }
  movie.Add<SWFShowFrame>();
  for (uint32_t d = frames.firstDepthOfFrame; d < frames.depth; ++d)
    movie.Add<SWFRemoveObject2>(static_cast<uint16_t>(d));
  frames.firstDepthOfFrame = frames.depth;
}

// A data row's frame: the line "title (label)" above the plot, then its
// bars. False when the line's records cannot carry it.
bool AddRowFrame(RowFrames& frames, const GraphRow& row, bool last) {
  std::string titleLine(frames.title);
  titleLine.append(" (").append(Label(row)).append(")");
  const std::optional<int32_t> line =
      AddTextLabel(frames.movie, frames.font, titleLine, kTitleHeight, 0x000000,
                   frames.plan.layout.left, 5,
                   static_cast<uint16_t>(frames.depth), frames.fonts);
  if (!line) return false;
  ++frames.depth;
  AddBars(frames, row);
  EndRowFrame(frames, last);
  return true;
}

// Whom to blame for a title line its records cannot carry: the title, when
// its own characters with the parentheses of every line do not fit, else the
// row's label.
Argument TitleLineBlame(const SelectedFont& font, std::string_view title,
                        const FontSet& fonts) {
  const bool titleFits =
      MeasureGlyphs(font, std::string(title) + " ()", kTitleHeight, fonts)
          .has_value();
  return titleFits ? Argument::RecordSet : Argument::Title;
}

}  // namespace

BuildResult BuildGraphMovie(const GraphTable& table, int32_t width,
                            int32_t height, const MovieTarget& target,
                            std::string_view title) {
  GraphPlan plan;
  if (const std::optional<Argument> refused =
          GraphRefusal(table, width, height, plan))
    return ValueRefused(*refused);
  SWFMovie movie(target.IdsBefore());
  movie.ReserveIds(plan.idCount);  // held: checked above
  movie.Add<SWFSetBackgroundColor>(SWFRGB{255, 255, 255});
  const CodeList codes = GraphCodes(table, title);
  const SelectedFont font(kGraphFaceName, codes.codes());
  const std::optional<FontSet> fonts = SetupFonts(movie, font, codes);
  if (!fonts) return ValueRefused(Argument::RecordSet);

  AddFixedParts(movie, plan.layout);
  RowFrames frames{movie, plan, font, *fonts, title, height};
  for (size_t r = 1; r < table.size(); ++r) {
    if (!AddRowFrame(frames, table[r], r == table.size() - 1))
      return ValueRefused(TitleLineBlame(font, title, *fonts));
  }
  return SaveMovie(movie, target, TwipsFromPixels(width),
                   TwipsFromPixels(height), {width, height});
}

}  // namespace swfgen
