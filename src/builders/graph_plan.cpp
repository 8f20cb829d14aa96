#include "builders/graph_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "builders/builder_support.h"
#include "builders/text_run.h"
#include "swf/twips.h"

namespace swfgen {
namespace {

// The label font's face name.
constexpr char kGraphFaceName[] = "Kadenza-Gothic-W6-JP";

GraphProblem Problem(GraphLimit limit, Argument argument, int64_t given = 0,
                     int64_t bound = 0, CellPosition cell = {}) {
  return {limit, argument, given, bound, cell};
}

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
  l.colorStep = k >= 26 ? 1 : 26 / k;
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

size_t BarCount(const GraphRow& row) {
  return row.empty() ? 0 : row.size() - 1;
}

int64_t ValueColumns(const GraphTable& table) {
  return static_cast<int64_t>(table[0].size()) - 1;
}

// -- What the rows take ------------------------------------------------------

// Every title line, bar and value takes an id and a depth: the rows that
// fit both, counted from the first, until one does not.
struct RowCount {
  int64_t rows = 0;     // the data rows that fit
  int64_t ids = 0;      // every id of the movie, to the last row that fits
  int64_t depths = 0;   // every depth of the same
  GraphLimit limit{};   // what the first row that does not fit passes
  size_t mostBars = 0;  // in the widest data row
};

RowCount CountRows(const GraphTable& table, const GraphParts& parts) {
  const int64_t columns = ValueColumns(table);
  RowCount count;
  count.ids = GraphFixedIds(parts, columns);
  count.depths = GraphFixedDepths(parts, columns);
  for (size_t r = 1; r < table.size(); ++r) {
    const auto bars = static_cast<int64_t>(BarCount(table[r]));
    count.mostBars = std::max(count.mostBars, BarCount(table[r]));
    const int64_t ids = count.ids + GraphRowIds(parts, bars);
    const int64_t depths = count.depths + GraphRowObjects(parts, bars);
    if (ids > kMaxCharacterId || depths > kMaxDepth) {
      count.limit =
          ids > kMaxCharacterId ? GraphLimit::CharacterIds : GraphLimit::Depths;
      // The widest row still decides where the bars end.
      for (size_t rest = r; rest < table.size(); ++rest)
        count.mostBars = std::max(count.mostBars, BarCount(table[rest]));
      return count;
    }
    count.ids = ids;
    count.depths = depths;
    count.rows = static_cast<int64_t>(r);
  }
  return count;
}

// The right end of the widest row's bars stays within the shapes'
// coordinate fields: the most bars a row may hold, at least mostBars when
// they fit.
int64_t MostRowBars(const GraphLayout& layout) {
  if (layout.barWidth <= 0) return INT64_MAX;
  const int64_t lastPixel = (kBitField31Max - 200) / kTwipsPerPixel;
  return std::max<int64_t>(0, (lastPixel - layout.left) / layout.barWidth);
}

std::optional<GraphProblem> RowBarsProblem(const GraphPlan& plan) {
  if (plan.options.Grouped()) return std::nullopt;  // its groups are checked
  const auto bars = static_cast<int64_t>(plan.mostBars);
  const int64_t most = MostRowBars(plan.layout);
  if (bars <= most) return std::nullopt;
  return Problem(GraphLimit::RowBars, Argument::RecordSet, bars, most);
}

// A bar is cut at the stage's height; on a stage taller than one edge can
// span, a bar that still needs a longer edge cannot be written.
std::optional<GraphProblem> BarHeightProblem(const GraphValues& values,
                                             double scale, int32_t height) {
  constexpr int64_t kTallest = kEdgeDeltaMax / kTwipsPerPixel;
  if (TwipsFromPixels(height) <= kEdgeDeltaMax) return std::nullopt;
  int64_t tallest = 0;
  for (const std::vector<double>& row : values.rows)
    for (const double value : row)
      tallest = std::max(tallest, std::abs(BarHeight(value, scale, height)));
  if (TwipsFromPixels(tallest) <= kEdgeDeltaMax) return std::nullopt;
  return Problem(GraphLimit::BarHeight, Argument::RecordSet, tallest, kTallest);
}

// The ids and depths of every row's title line, bars and values; bars
// within the shapes' coordinate fields, however many a row holds; every row
// a frame, or a slide of frames.
std::optional<GraphProblem> TableProblem(const GraphTable& table,
                                         int32_t height, GraphPlan& plan) {
  const GraphParts parts = plan.options.Parts();
  plan.slides = static_cast<int64_t>(table.size()) - 1;
  // Every row takes its title line's id: the ids run out before the frames.
  static_assert(kMaxCharacterId - kGraphFixedIds < kMaxGraphDataRows);
  const RowCount count = CountRows(table, parts);
  plan.mostBars = count.mostBars;
  if (count.rows < plan.slides)
    return Problem(count.limit, Argument::RecordSet, plan.slides, count.rows);
  if (auto problem = RowBarsProblem(plan)) return problem;
  plan.idCount = count.ids;
  plan.framesPerSlide =
      std::max<int64_t>(1, int64_t{plan.options.seconds} * kGraphFrameRate);
  if (plan.slides * plan.framesPerSlide > kMaxFrames)
    return Problem(GraphLimit::SlideFrames, Argument::Option,
                   plan.slides * plan.framesPerSlide,
                   kMaxFrames / plan.framesPerSlide);
  plan.values =
      ReadGraphValues(table, plan.options.numbers, plan.options.codePage);
  plan.scale = ValueScale(plan.layout.plotHeight, plan.values.largest);
  plan.baseY = plan.layout.bottom;
  if (auto problem = BarHeightProblem(plan.values, plan.scale, height))
    return problem;
  if (plan.options.axis)
    plan.ticks = TicksFor(plan.values.smallest, plan.values.largest);
  return std::nullopt;
}

// What a stage or table asks of the movie, before any text is measured.
std::optional<GraphProblem> StageAndTableProblem(const GraphTable& table,
                                                 int32_t width, int32_t height,
                                                 GraphPlan& plan) {
  // The bar width and colour step divide by the header's value columns, and
  // a header without data rows would make a movie of no frames.
  if (table.size() < 2 || table[0].size() < 2)
    return Problem(GraphLimit::Table, Argument::RecordSet);
  if (!FrameFits(TwipsFromPixels(width), 0))
    return Problem(GraphLimit::StageWidth, Argument::Width, width,
                   kMaxGraphWidth);
  if (!FrameFits(0, TwipsFromPixels(height)))
    return Problem(GraphLimit::StageHeight, Argument::Height, height,
                   kMaxGraphHeight);
  const int64_t columns = ValueColumns(table);
  const auto k = static_cast<int32_t>(std::min<int64_t>(columns, INT32_MAX));
  plan.layout = MakeLayout(width, height, k);
  // Each axis is one shape edge of at most 65535 twips.
  if (TwipsFromPixels(plan.layout.plotWidth) > kEdgeDeltaMax)
    return Problem(GraphLimit::StageWidth, Argument::Width, width,
                   kMaxGraphWidth);
  if (TwipsFromPixels(plan.layout.plotHeight) > kEdgeDeltaMax)
    return Problem(GraphLimit::StageHeight, Argument::Height, height,
                   kMaxGraphHeight);
  return TableProblem(table, height, plan);
}

// True when the title and every cell read in the chart's code page; the
// cell that does not, or row 0 and cell 0 of an empty position for the
// title.
std::optional<GraphProblem> TextsProblem(const GraphTable& table,
                                         std::string_view title,
                                         TextCodePage page) {
  if (!TextFits(title, page))
    return Problem(GraphLimit::Texts, Argument::Text, 0, 0,
                   {SIZE_MAX, SIZE_MAX});
  for (size_t r = 0; r < table.size(); ++r)
    for (size_t i = 0; i < table[r].size(); ++i)
      if (!TextFits(table[r][i], page))
        return Problem(GraphLimit::Texts, Argument::Text, 0, 0, {r, i});
  return std::nullopt;
}

// -- The readable parts -------------------------------------------------------

// The legend under the title and the buttons, a line of swatches and names
// left to right, wrapped onto more lines where a name would cross the
// stage's margin; the plot starts below it.
constexpr int32_t kLegendTop = 47;
constexpr int32_t kLegendLineHeight = 16;
constexpr int32_t kLegendGap = 12;
constexpr int32_t kLegendPlotGap = 8;

// The entries of the header's first columns value columns, and the
// legend's bottom below them (where the plot may start); nothing, with
// the column whose name does not fit even fitted, when one does not.
struct LegendLayout {
  std::vector<LegendEntry> entries;
  int32_t bottom = 0;
  size_t unfitted = 0;  // 0: every name fits
};

LegendLayout LayOutLegend(const SelectedFont& font, const GraphRow& header,
                          size_t columns, int32_t width,
                          const GraphPlan& plan) {
  LegendLayout legend;
  const int32_t marginX = plan.layout.marginX;
  int32_t x = marginX, y = kLegendTop;
  for (size_t column = 1; column <= columns; ++column) {
    const std::optional<int32_t> height =
        FittedHeight(font, plan, header[column], kGraphLabelHeight);
    if (!height) {
      legend.unfitted = column;
      return legend;
    }
    const int64_t entry =
        kSwatchSize + kSwatchGap + TextWidth(font, header[column], *height);
    if (x > marginX && x + entry > width - marginX) {
      x = marginX;
      y += kLegendLineHeight;
    }
    legend.entries.push_back({x, y, *height});
    x = static_cast<int32_t>(
        std::min<int64_t>(x + entry + kLegendGap, INT32_MAX / 2));
  }
  legend.bottom = y + kLegendLineHeight + kLegendPlotGap;
  return legend;
}

// The most value columns whose legend leaves room for the plot above the
// bottom axis: the legend grows with its columns.
int64_t MostLegendColumns(const SelectedFont& font, const GraphRow& header,
                          int32_t width, const GraphPlan& plan) {
  size_t low = 0, high = header.size() - 1;
  while (low < high) {
    const size_t middle = low + (high - low + 1) / 2;
    const LegendLayout legend = LayOutLegend(font, header, middle, width, plan);
    if (legend.unfitted == 0 && legend.bottom < plan.layout.bottom) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return static_cast<int64_t>(low);
}

std::optional<GraphProblem> LayOutLegendOf(const SelectedFont& font,
                                           const GraphRow& header,
                                           int32_t width, GraphPlan& plan) {
  const LegendLayout legend =
      LayOutLegend(font, header, header.size() - 1, width, plan);
  if (legend.unfitted != 0) {
    return Problem(GraphLimit::LegendName, Argument::RecordSet,
                   TextWidth(font, header[legend.unfitted], kMinGraphFitHeight),
                   plan.textWidth, {0, legend.unfitted});
  }
  plan.legend = legend.entries;
  plan.layout.top = std::max(plan.layout.top, legend.bottom);
  return std::nullopt;
}

// The numbers stand right of the stage's margin, the axis right of them.
void LayOutAxis(const SelectedFont& font, GraphPlan& plan) {
  const AxisTicks& ticks = *plan.ticks;
  int64_t widest = 0;
  for (int64_t i = 0; i < ticks.count; ++i)
    widest =
        std::max(widest, TextWidth(font, ticks.Text(i), kGraphLabelHeight));
  plan.layout.left = static_cast<int32_t>(plan.layout.marginX + widest +
                                          kTickNumberGap + kTickLength);
}

// The least stage side, from side on, that fits what beside(stage side)
// keeps from the plot and a pixel of plot: the stage's own margins and
// insets, the legend, the axis's numbers.
template <class Kept>
int64_t LeastSide(int64_t side, int64_t largest, Kept kept) {
  while (side < largest && kept(side) >= side) ++side;
  return side;
}

// The plot keeps a pixel at least between the legend and the axis's
// numbers; a legend that takes the room names the columns that fit.
std::optional<GraphProblem> PlotRoomProblem(const SelectedFont& font,
                                            const GraphRow& header,
                                            int32_t width, int32_t height,
                                            const GraphPlan& plan) {
  const GraphLayout& layout = plan.layout;
  if (layout.left >= layout.right) {
    const int64_t numbers = layout.left - layout.marginX;
    return Problem(GraphLimit::PlotWidth, Argument::RecordSet, width,
                   LeastSide(width, kMaxGraphWidth, [&](int64_t w) {
                     return 2 * (w / kGraphMarginDivisor) + numbers;
                   }));
  }
  if (layout.top < layout.bottom) return std::nullopt;
  if (plan.options.legend) {
    const int64_t columns = MostLegendColumns(font, header, width, plan);
    if (columns > 0)
      return Problem(GraphLimit::LegendRoom, Argument::RecordSet,
                     static_cast<int64_t>(header.size()) - 1, columns);
  }
  const int64_t legendBottom =
      plan.legend.empty() ? 0 : layout.top;  // the legend's own bottom
  return Problem(GraphLimit::PlotHeight, Argument::RecordSet, height,
                 LeastSide(height, kMaxGraphHeight, [&](int64_t h) {
                   const int64_t inset =
                       h / kGraphMarginDivisor + kGraphPlotInset;
                   return inset + std::max(inset, legendBottom);
                 }));
}

// The vertical scale from the lowest tick at the bottom axis to the
// highest at the top of the plot, with room above it for a value.
void ScaleToTicks(GraphPlan& plan) {
  const AxisTicks& ticks = *plan.ticks;
  const GraphLayout& layout = plan.layout;
  const int32_t plotTop =
      layout.top + (plan.options.values ? kGraphLabelHeight + 2 : 0);
  const double span = ticks.Value(ticks.count - 1) - ticks.Value(0);
  plan.scale = std::max(0, layout.bottom - plotTop) / span;
  plan.baseY = layout.bottom +
               static_cast<int32_t>(TruncToInt64(ticks.Value(0) * plan.scale));
}

// The readable parts' places, measured in the movie's font: the legend,
// the axis's numbers, the back button; then the plot in the room they
// leave, and the scale.
std::optional<GraphProblem> LayOutReadableParts(const SelectedFont& font,
                                                const GraphTable& table,
                                                int32_t width, int32_t height,
                                                GraphPlan& plan) {
  GraphLayout& layout = plan.layout;
  plan.backX = layout.buttonX - 66;
  if (plan.options.legend) {
    if (auto problem = LayOutLegendOf(font, table[0], width, plan))
      return problem;
  }
  if (plan.ticks) LayOutAxis(font, plan);
  if (auto problem = PlotRoomProblem(font, table[0], width, height, plan))
    return problem;
  const auto columns =
      static_cast<int32_t>(std::min<int64_t>(ValueColumns(table), INT32_MAX));
  layout.plotWidth = layout.right - layout.left;
  layout.plotHeight = layout.bottom - layout.top;
  layout.barWidth = TruncToInt32(layout.plotWidth * 0.9 / columns);
  if (auto problem = RowBarsProblem(plan)) return problem;
  if (plan.ticks) {
    ScaleToTicks(plan);
  } else {
    plan.scale = ValueScale(layout.plotHeight, plan.values.largest);
  }
  return std::nullopt;
}

// The rows' groups along the plot, the gap of a bar after each, what
// pitch fits; their labels at the height at which the widest fits under
// its group (with fit, down to kMinGraphFitHeight), every labelStep-th
// drawn where the widest still does not.
std::optional<GraphProblem> LayOutGroups(const SelectedFont& font,
                                         const GraphTable& table,
                                         GraphPlan& plan) {
  const GraphLayout& layout = plan.layout;
  GroupLayout& groups = plan.groups;
  const int64_t rows = plan.slides;
  groups.places =
      std::max(ValueColumns(table), static_cast<int64_t>(plan.mostBars));
  const int64_t places = rows * (groups.places + 1);
  const int64_t pitch = layout.plotWidth / places;
  if (pitch < kMinGroupedBarPitch) {
    return Problem(
        GraphLimit::GroupedBars, Argument::RecordSet, rows,
        layout.plotWidth / (kMinGroupedBarPitch * (groups.places + 1)));
  }
  groups.pitch = static_cast<int32_t>(pitch);
  groups.start = static_cast<int32_t>(
      layout.left + (layout.plotWidth - places * pitch) / 2 + pitch / 2);
  groups.labelY = layout.bottom + 3;
  const auto widest = [&](int32_t height) {
    int64_t most = 0;
    for (size_t r = 1; r < table.size(); ++r)
      most = std::max(most, TextWidth(font, Label(table[r]), height));
    return most;
  };
  const int32_t room = groups.LabelRoom();
  groups.labelHeight = kGraphLabelHeight;
  if (plan.options.fit) {
    while (groups.labelHeight > kMinGraphFitHeight &&
           widest(groups.labelHeight) > room)
      --groups.labelHeight;
  }
  const int64_t width = widest(groups.labelHeight);
  const int64_t groupWidth = (groups.places + 1) * pitch;
  groups.labelStep =
      width <= room ? 1 : (width + 2 + groupWidth - 1) / groupWidth;
  return std::nullopt;
}

// The title with the parentheses of its lines, then the row labels: the
// title's codes come first. A readable chart's texts follow: the space of
// its title lines, the legend's names, the values and the tick numbers. A
// grouped chart's title stands alone.
CodeList GraphCodes(const GraphTable& table, std::string_view title,
                    const GraphPlan& plan) {
  CodeList codes(plan.options.codePage);
  const GraphOptions& options = plan.options;
  codes.AddText(options.Grouped() ? std::string(title)
                                  : std::string(title) + "()");
  for (size_t r = 1; r < table.size(); ++r) codes.AddText(Label(table[r]));
  if (!options.Readable()) return codes;
  if (!options.Grouped()) codes.AddText(" ");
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

}  // namespace

std::variant<PreparedGraph, GraphProblem> PrepareGraph(
    const GraphTable& table, int32_t width, int32_t height,
    std::string_view title, const GraphOptions& options) {
  if (auto problem = TextsProblem(table, title, options.codePage))
    return *problem;
  PreparedGraph prepared{{}, CodeList(options.codePage), nullptr};
  GraphPlan& plan = prepared.plan;
  plan.options = options;
  // One frame: nothing to step to, nothing to time.
  if (options.Grouped()) {
    plan.options.buttons = false;
    plan.options.seconds = 0;
  }
  if (auto problem = StageAndTableProblem(table, width, height, plan))
    return *problem;
  prepared.codes = GraphCodes(table, title, plan);
  prepared.font = std::make_unique<SelectedFont>(
      options.faceName.empty() ? std::string_view(kGraphFaceName)
                               : std::string_view(options.faceName),
      prepared.codes.codes(), options.codePage);
  plan.textWidth = width - 2 * plan.layout.marginX;
  if (options.Readable()) {
    if (auto problem =
            LayOutReadableParts(*prepared.font, table, width, height, plan))
      return *problem;
  }
  if (options.Grouped()) {
    if (auto problem = LayOutGroups(*prepared.font, table, plan))
      return *problem;
  }
  return prepared;
}

int64_t TextWidth(const SelectedFont& font, std::string_view text,
                  int32_t height) {
  int64_t advance = 0;
  ForEachCode(text, font.page(), [&](const CodeUnit& unit) {
    advance += TruncToInt64(AdvanceTwips(font, unit.code, height));
  });
  return PixelsFromTwips(advance);
}

std::optional<int32_t> FittedHeight(const SelectedFont& font,
                                    const GraphPlan& plan,
                                    std::string_view text, int32_t height) {
  if (!plan.options.fit) return height;
  for (int32_t h = height; h >= kMinGraphFitHeight; --h)
    if (TextWidth(font, text, h) <= plan.textWidth) return h;
  return std::nullopt;
}

int32_t HeightWithin(const SelectedFont& font, std::string_view text,
                     int32_t height, int32_t least, int64_t width) {
  for (int32_t h = height; h > least; --h)
    if (TextWidth(font, text, h) <= width) return h;
  return least;
}

int32_t AscentPixels(int32_t ascent, int32_t height) {
  return TruncToInt32(static_cast<double>(int64_t{height} * ascent) / 1024);
}

std::string_view Trimmed(std::string_view cell) {
  const size_t first = cell.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
}

std::string_view Label(const GraphRow& row) {
  return row.empty() ? std::string_view() : std::string_view(row[0]);
}

std::string TitleLine(std::string_view title, const GraphRow& row) {
  std::string line(title);
  line.append(" (").append(Label(row)).append(")");
  return line;
}

int64_t BarHeight(double value, double scale, int32_t height) {
  return Clamp64(TruncToInt64(value * scale), -int64_t{height}, height);
}

}  // namespace swfgen
