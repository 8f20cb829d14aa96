#include "builders/graph_movie.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "builders/builder_support.h"
#include "builders/leading_integer.h"
#include "builders/text_label.h"
#include "font/char_codes.h"
#include "font/setup_font.h"
#include "swf/actions.h"
#include "swf/define_shape.h"
#include "swf/display_list.h"
#include "swf/shape.h"

namespace swfgen {

const std::array<uint32_t, 26> GraphPalette = {
    0xFF0000, 0xFF0035, 0xFF006A, 0xFF009F, 0xFF00CF, 0xF502FF, 0xC00AFF,
    0x9012FF, 0x5B1BFF, 0x561CFF, 0x2624FF, 0x003CEA, 0x0068B5, 0x009480,
    0x00C04B, 0x00E81B, 0x1FFF00, 0x54FF00, 0x8AFF00, 0xB9FF00, 0xEFFF00,
    0xFFDA00, 0xFFA000, 0xFF7000, 0xFF3B00, 0xFF0600,
};

const char kGraphFaceName[] = "Kadenza-Gothic-W6-JP";

namespace {

constexpr int32_t kTitleHeight = 18;
constexpr uint16_t kButtonDepth = 3;
constexpr uint16_t kFirstFrameDepth = 4;
// The condition "released over the button" (CondOverDownToOverUp).
constexpr int kReleasedOver = 6;
// Ids of a graph beside its rows: font and font info, two axes, the next
// button (four shapes and the button) and the back button. Fonts beyond the
// first take theirs after all of these.
constexpr int64_t kFixedIds = 2 + 2 + 5;
constexpr int64_t kBackButtonIds = 5;

void MoveTo(SWFDefineShape& shape, int64_t x, int64_t y, uint32_t fillStyle,
            uint32_t lineStyle) {
  shape.EmplaceRecord<SWFStyleChangeRecord>(0, 1, 1, 0, 1, BitField31(x), BitField31(y), 0,
                                            fillStyle, lineStyle);
}

void AddEdge(SWFDefineShape& shape, int64_t dx, int64_t dy) {
  shape.EmplaceRecord<SWFStraightEdgeRecord>(
      static_cast<int32_t>(Clamp64(dx, -kEdgeDeltaMax, kEdgeDeltaMax)),
      static_cast<int32_t>(Clamp64(dy, -kEdgeDeltaMax, kEdgeDeltaMax)));
}

// The layout of the plot in pixels, from the stage size and the header.
struct GraphLayout {
  int32_t left, right, plotWidth, top, bottom, plotHeight;
  int32_t colourStep, barWidth;
  int32_t buttonX = 0, buttonY = 33;
};

GraphLayout MakeLayout(int32_t w, int32_t h, int32_t k) {
  GraphLayout l;
  l.left = w / 20;
  l.right = w - w / 20;
  l.plotWidth = w - 2 * (w / 20);
  l.top = h / 20 + 20;
  l.bottom = h - l.top;
  l.plotHeight = h - 2 * (h / 20) - 40;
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

void AddNavigationButton(SWFMovie& movie, const GraphLayout& layout,
                         std::unique_ptr<SWFAction> action) {
  auto condAction = std::make_unique<SWFButtonCondAction>();
  condAction->SetCondition(kReleasedOver);
  condAction->AddAction(std::move(action));
  AddButton(movie, layout.buttonX, layout.buttonY, -600, 600, -200, 200,
            SWFColor(204, 204, 204), std::move(condAction));
}

}  // namespace

uint16_t AddRectangle(SWFMovie& movie, uint16_t depth, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, const SWFColor* lineColour,
                      const SWFColor* fillColour) {
  const int64_t left = int64_t{x1} * 20, top = int64_t{y1} * 20;
  const int64_t right = int64_t{x2} * 20, bottom = int64_t{y2} * 20;
  // A margin of 10 pixels on every side.
  auto shape = std::make_unique<SWFDefineShape>(
      SWFRect(BitField31(left - 200), BitField31(top - 200),
              BitField31(right + 200), BitField31(bottom + 200)));
  uint32_t lineStyle = 0, fillStyle = 0;
  if (lineColour != nullptr) lineStyle = shape->AddLineStyle(20, *lineColour);
  if (fillColour != nullptr) fillStyle = shape->AddFillStyle(*fillColour);
  if (lineColour != nullptr || fillColour != nullptr) shape->CloseStyles();

  // Clockwise from the first corner: right, down, left, up.
  MoveTo(*shape, left, top, fillStyle, lineStyle);
  AddEdge(*shape, right - left, 0);
  AddEdge(*shape, 0, bottom - top);
  AddEdge(*shape, left - right, 0);
  AddEdge(*shape, 0, top - bottom);
  shape->EmplaceRecord<SWFEndShapeRecord>();

  const uint16_t id = shape->GetId();
  movie.AddTag(std::move(shape));
  // Drawn in stage coordinates: placed without a translation.
  movie.AddTag(
      SWFPlaceObject2::Place(depth, id, std::make_unique<SWFMatrix>()));
  return id;
}

uint16_t AddButtonStateShape(SWFMovie& movie, const SWFColor& colour,
                             int32_t xMin, int32_t xMax, int32_t yMin,
                             int32_t yMax) {
  const int64_t x0 = xMin, x1 = xMax, y0 = yMin, y1 = yMax;
  // Half a pixel of margin.
  auto shape = std::make_unique<SWFDefineShape>(
      SWFRect(BitField31(x0 - 10), BitField31(y0 - 10), BitField31(x1 + 10),
              BitField31(y1 + 10)));
  const uint16_t id = shape->GetId();
  const uint32_t fillStyle = shape->AddFillStyle(colour);
  shape->CloseStyles();
  // From the corner (xMax, yMin): down, left, up, right.
  MoveTo(*shape, x1, y0, fillStyle, 0);
  AddEdge(*shape, 0, y1 - y0);
  AddEdge(*shape, x0 - x1, 0);
  AddEdge(*shape, 0, y0 - y1);
  AddEdge(*shape, x1 - x0, 0);
  shape->EmplaceRecord<SWFEndShapeRecord>();
  movie.AddTag(std::move(shape));
  return id;
}

uint16_t AddButton(SWFMovie& movie, int32_t x, int32_t y, int32_t xMin,
                   int32_t xMax, int32_t yMin, int32_t yMax,
                   const SWFColor& colour,
                   std::unique_ptr<SWFButtonCondAction> condAction) {
  uint16_t states[4];  // up, over, down, hit test
  for (uint16_t& state : states)
    state = AddButtonStateShape(movie, colour, xMin, xMax, yMin, yMax);

  auto button = std::make_unique<SWFDefineButton2>(0);
  const uint16_t id = button->GetId();
  struct StateFlags { uint8_t hitTest, down, over, up; };
  static constexpr StateFlags kStates[4] = {
      {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    button->AddRecord(std::make_unique<SWFButtonRecord>(
        kStates[i].hitTest, kStates[i].down, kStates[i].over, kStates[i].up,
        states[i], 1, std::make_unique<SWFMatrix>(),
        std::make_unique<SWFCxform>(0, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
  }
  button->AddCondAction(std::move(condAction));
  movie.AddTag(std::move(button));
  movie.AddTag(SWFPlaceObject2::Place(
      kButtonDepth, id,
      std::make_unique<SWFMatrix>(SWFMatrix::Translate(
          BitField31(int64_t{x} * 20), BitField31(int64_t{y} * 20)))));
  return id;
}

BuildResult BuildGraphMovie(const GraphTable& table, int32_t width,
                            int32_t height, const char* path,
                            std::string_view title) {
  // The bar width and colour step divide by the header's value columns.
  if (table.empty() || table[0].size() < 2)
    return BuildResult::Refuse("jsRecordSet");
  const int64_t frameWidth = int64_t{width} * 20;
  const int64_t frameHeight = int64_t{height} * 20;
  if (!FrameFits(frameWidth, 0)) return BuildResult::Refuse("szWidth");
  if (!FrameFits(0, frameHeight)) return BuildResult::Refuse("szHeight");

  const size_t rows = table.size();
  const int64_t k = static_cast<int64_t>(table[0].size()) - 1;
  const GraphLayout layout =
      MakeLayout(width, height, static_cast<int32_t>(std::min<int64_t>(k, INT32_MAX)));
  // Each axis is one shape edge of at most 65535 twips.
  if (int64_t{layout.plotWidth} * 20 > kEdgeDeltaMax)
    return BuildResult::Refuse("szWidth");
  if (int64_t{layout.plotHeight} * 20 > kEdgeDeltaMax)
    return BuildResult::Refuse("szHeight");

  // Every title line and bar takes an id and a depth; bars must stay within
  // the shapes' coordinate fields, however many a row holds.
  int64_t objects = 0;
  size_t mostBars = 0;
  double largest = -1000;
  for (size_t r = 1; r < rows; ++r) {
    const GraphRow& row = table[r];
    objects += 1 + static_cast<int64_t>(BarCount(row));
    mostBars = std::max(mostBars, BarCount(row));
    for (size_t i = 1; i < row.size(); ++i)
      largest = std::max(largest, LeadingDecimal(row[i]));
  }
  const int64_t barsEnd =
      (layout.left + static_cast<int64_t>(mostBars) * layout.barWidth) * 20 +
      200;
  const CharacterIdScope ids;
  const int64_t idCount =
      kFixedIds + objects + (rows > 1 ? kBackButtonIds : 0);
  if (static_cast<int64_t>(rows) - 1 > kMaxFrames ||
      kButtonDepth + objects > kMaxDepth || !FitsBitField31(barsEnd) ||
      !ids.Reserve(idCount)) {
    return BuildResult::Refuse("jsRecordSet");
  }
  const double scale = ValueScale(layout.plotHeight, largest);
  // A bar is cut at the stage's height; on a stage taller than one edge can
  // span, a bar that still needs a longer edge cannot be written.
  if (frameHeight > kEdgeDeltaMax) {
    for (size_t r = 1; r < rows; ++r) {
      for (size_t i = 1; i < table[r].size(); ++i) {
        const int64_t h = BarHeight(table[r][i], scale, height);
        if (std::abs(h) * 20 > kEdgeDeltaMax) return ids.Refuse("jsRecordSet");
      }
    }
  }

  SWFMovie movie;
  movie.Add<SWFSetBackgroundColor>(
      std::make_unique<SWFColor>(SWFColor(255, 255, 255)));

  // The title with the parentheses of its lines, then the row labels.
  std::string titleLine(title);
  CodeList codes;
  codes.AddText(titleLine + "()");
  for (size_t r = 1; r < rows; ++r) codes.AddText(Label(table[r]));

  const FontStateRelease release;
  // The ids of everything but the font and its font info.
  const std::optional<FontSet> fonts =
      SetupFonts(movie, kGraphFaceName, codes, idCount - 2);
  if (!fonts) return ids.Refuse("jsRecordSet");

  auto& stop = movie.Add<SWFDoAction>();
  stop.AddAction(std::make_unique<SWFActionStop>());

  const SWFColor black(0, 0, 0);
  AddRectangle(movie, 1, layout.left, layout.top, layout.left + 1,
               layout.bottom, &black, &black);
  AddRectangle(movie, 2, layout.left, layout.bottom, layout.right,
               layout.bottom + 1, &black, &black);
  AddNavigationButton(movie, layout, std::make_unique<SWFActionNextFrame>());

  // Within 16 bits by the count above; wider here so that the step past the
  // last depth cannot wrap.
  uint32_t depth = kFirstFrameDepth;
  uint32_t firstDepthOfFrame = kFirstFrameDepth;
  for (size_t r = 1; r < rows; ++r) {
    const GraphRow& row = table[r];
    titleLine.assign(title);
    titleLine.append(" (").append(Label(row)).append(")");
    if (!AddTextLabel(movie, titleLine, kTitleHeight, 0x000000, layout.left,
                      5, static_cast<uint16_t>(depth), *fonts)
             .fits) {
      // Tell a title too long for any row from a row label too long.
      const bool titleFits =
          MeasureGlyphs(std::string(title) + " ()", kTitleHeight, *fonts).fits;
      return ids.Refuse(titleFits ? "jsRecordSet" : "title");
    }
    ++depth;

    int32_t x = layout.left + 5;
    int64_t colour = 0;
    for (size_t i = 1; i < row.size(); ++i) {
      const int64_t h = BarHeight(row[i], scale, height);
      const SWFColor fill =
          SWFColor::FromRGB(GraphPalette[static_cast<size_t>(colour % 26)]);
      AddRectangle(movie, static_cast<uint16_t>(depth), x, static_cast<int32_t>(layout.bottom - h),
                   x + layout.barWidth - 5, layout.bottom, &black, &fill);
      colour += layout.colourStep;
      x += layout.barWidth;
      ++depth;
    }

    if (r < rows - 1) {
      movie.Add<SWFShowFrame>();
      for (uint32_t d = firstDepthOfFrame; d < depth; ++d)
        movie.Add<SWFRemoveObject2>(static_cast<uint16_t>(d));
      firstDepthOfFrame = depth;
    } else {
      movie.Add<SWFRemoveObject2>(kButtonDepth);
      AddNavigationButton(movie, layout,
                          std::make_unique<SWFActionGotoFrame>(0));
      movie.Add<SWFShowFrame>();
    }
  }

  return SaveMovie(movie, path, frameWidth, frameHeight, width, height);
}

}  // namespace swfgen
