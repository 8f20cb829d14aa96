#include "playback/chart_reading.h"

#include <cmath>
#include <variant>

#include "playback/text_decoding.h"

namespace swfgen::playback {
namespace {

// What one top-level object of a frame is to the chart.
struct Piece {
  enum class Kind : uint8_t { Rectangle, Text, Button, Other } kind;
  uint16_t depth = 0;
  std::string key;
  // A rectangle, in pixels, and its fill.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  SWFRGB fill{};
  std::string text;

  bool Black() const { return fill == SWFRGB{0, 0, 0}; }
  double Width() const { return x2 - x1; }
  double Height() const { return y2 - y1; }
};

// A shape that is one filled axis-aligned rectangle: a move, four edges
// and the end, as the chart draws its axes, bars and swatches.
bool ReadRectangle(const SWFDefineShape& shape, const Matrix& matrix,
                   Piece& piece) {
  const SWFShapeWithStyle& s = shape.Shapes;
  if (s.FillStyles.size() != 1 || s.FillStyles[0].FillStyleType != kSolidFill)
    return false;
  if (s.ShapeRecords.size() != 6) return false;
  const auto* move = std::get_if<SWFStyleChangeRecord>(&s.ShapeRecords[0]);
  if (!move || !move->MoveTo) return false;
  double x = move->MoveTo->MoveDeltaX, y = move->MoveTo->MoveDeltaY;
  double x1 = x, x2 = x, y1 = y, y2 = y;
  for (size_t i = 1; i < 5; ++i) {
    const auto* edge = std::get_if<SWFStraightEdgeRecord>(&s.ShapeRecords[i]);
    if (!edge || (edge->DeltaX != 0 && edge->DeltaY != 0)) return false;
    x += edge->DeltaX;
    y += edge->DeltaY;
    x1 = std::min(x1, x), x2 = std::max(x2, x);
    y1 = std::min(y1, y), y2 = std::max(y2, y);
  }
  if (!std::holds_alternative<SWFEndShapeRecord>(s.ShapeRecords[5]))
    return false;
  // Placed without scale or rotation: only moved.
  if (matrix.a != 1 || matrix.d != 1 || matrix.b != 0 || matrix.c != 0)
    return false;
  piece.x1 = (x1 + matrix.tx) / 20, piece.x2 = (x2 + matrix.tx) / 20;
  piece.y1 = (y1 + matrix.ty) / 20, piece.y2 = (y2 + matrix.ty) / 20;
  const SWFRGBA& c = s.FillStyles[0].Color;
  piece.fill = {c.Red, c.Green, c.Blue};
  return true;
}

// The frame's objects at the top of its display list, in depth order.
std::vector<Piece> PiecesOf(const Movie& movie, const Scene& scene) {
  std::vector<Piece> pieces;
  for (const Item& item : scene.items) {
    if (item.key.find('/') != item.key.rfind('/')) continue;  // in a sprite
    Piece piece{Piece::Kind::Other};
    piece.key = item.key;
    piece.depth = static_cast<uint16_t>(std::stoul(item.key));
    if (item.button) {
      piece.kind = Piece::Kind::Button;
    } else if (const auto* text =
                   movie.Find<SWFDefineText2>(item.drawing.characterId)) {
      piece.kind = Piece::Kind::Text;
      piece.text = TextOf(movie, *text);
    } else if (const auto* shape =
                   movie.Find<SWFDefineShape>(item.drawing.characterId)) {
      if (ReadRectangle(*shape, item.drawing.matrix, piece))
        piece.kind = Piece::Kind::Rectangle;
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The axes the chart stands on: depth 1 a one-pixel vertical line, depth 2
// a one-pixel horizontal one.
struct Axes {
  double left, top, bottom;
};
std::optional<Axes> AxesOf(const std::vector<Piece>& pieces) {
  if (pieces.size() < 3) return std::nullopt;
  const Piece& v = pieces[0];
  const Piece& h = pieces[1];
  const auto line = [](const Piece& p, uint16_t depth) {
    return p.kind == Piece::Kind::Rectangle && p.depth == depth && p.Black();
  };
  if (!line(v, 1) || !line(h, 2) || v.Width() != 1 || h.Height() != 1)
    return std::nullopt;
  return Axes{v.x1, v.y1, h.y1};
}

// What a frame's objects say: the legend's names, the free texts (a
// slide's title line, a group's label), and the bars with their values.
struct FrameReading {
  std::vector<std::string> legend;
  struct Bar {
    double x1, x2;
    std::string value;
    // The free texts before it since the bar before.
    std::vector<std::string> before;
  };
  std::vector<Bar> bars;
  std::vector<std::string> texts;  // free texts after the last bar
  std::string textKeys;            // which objects the free texts are
};

FrameReading ReadFrame(const std::vector<Piece>& pieces, const Axes& axes) {
  FrameReading reading;
  enum class After : uint8_t { Nothing, Swatch, Bar, Mark } after{};
  for (const Piece& p : pieces) {
    if (p.depth < 4) continue;
    if (p.kind == Piece::Kind::Rectangle) {
      if (p.Black())
        // A tick's mark before its number; the zero line alone.
        after =
            p.Width() <= 4 && p.Height() == 1 ? After::Mark : After::Nothing;
      else if (p.y2 <= axes.top && p.Width() == 10 && p.Height() == 10)
        after = After::Swatch;
      else {
        reading.bars.push_back({p.x1, p.x2, "", std::move(reading.texts)});
        reading.texts.clear();
        after = After::Bar;
      }
      continue;
    }
    if (p.kind != Piece::Kind::Text) {
      after = After::Nothing;
      continue;
    }
    switch (after) {
      case After::Swatch:
        reading.legend.push_back(p.text);
        break;
      case After::Bar:
        reading.bars.back().value = p.text;
        break;
      case After::Mark:
        break;  // a tick's number
      case After::Nothing:
        reading.texts.push_back(p.text);
        reading.textKeys += p.key + " ";
        break;
    }
    after = After::Nothing;
  }
  return reading;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
  return joined;
}

// Where the title ends in every slide's line "title (label)": the last
// opening parenthesis of the first line that leaves each line a label in
// parentheses. (Without a space in the title or the labels, the line is
// drawn without one: "Sales(North)".)
size_t TitleEnd(const std::vector<std::string>& lines) {
  const std::string& first = lines.front();
  for (size_t p = first.rfind('('); p != std::string::npos && p > 0;
       p = first.rfind('(', p - 1)) {
    const std::string_view head(first.data(), p + 1);
    bool all = true;
    for (const std::string& line : lines)
      all = all && line.size() > head.size() && line.starts_with(head) &&
            line.back() == ')';
    if (all) return p;
  }
  return std::string::npos;
}

void ReadSlides(const Movie& movie, const Playback& playback,
                FrameScenes& scenes, const Axes& axes, ChartReading& chart) {
  std::vector<std::string> lines;
  std::string previousKeys;
  for (uint32_t f = 0; f < playback.frameCount; ++f) {
    FrameReading frame = ReadFrame(PiecesOf(movie, scenes.SceneOf(f)), axes);
    if (f == 0) chart.columns = frame.legend;
    // A timed slide shows for several frames, the same objects in each.
    if (f == 0 || frame.textKeys != previousKeys) {
      std::vector<std::string> texts;
      ChartReading::Row row;
      for (FrameReading::Bar& bar : frame.bars) {
        texts.insert(texts.end(), bar.before.begin(), bar.before.end());
        row.values.push_back(std::move(bar.value));
      }
      texts.insert(texts.end(), frame.texts.begin(), frame.texts.end());
      lines.push_back(Joined(texts));
      chart.rows.push_back(std::move(row));
    }
    previousKeys = frame.textKeys;
    chart.rowOfFrame.push_back(chart.rows.size() - 1);
  }
  const size_t p = TitleEnd(lines);
  for (size_t r = 0; r < lines.size(); ++r) {
    if (p == std::string::npos)
      chart.rows[r].label = lines[r];
    else
      chart.rows[r].label = lines[r].substr(p + 1, lines[r].size() - p - 2);
  }
  if (p == std::string::npos) return;
  chart.title = lines.front().substr(0, p);
  if (chart.title.ends_with(' ')) chart.title.pop_back();
}

// One frame of groups: a label comes before its group's bars; a gap of a
// bar's place starts the next group of an unlabelled row.
void ReadGroups(const std::vector<Piece>& pieces, const Axes& axes,
                ChartReading& chart) {
  FrameReading frame = ReadFrame(pieces, axes);
  chart.columns = frame.legend;
  const FrameReading::Bar* previous = nullptr;
  for (FrameReading::Bar& bar : frame.bars) {
    const double pitch = previous ? previous->x2 - previous->x1 + 1 : 0;
    if (!previous || !bar.before.empty() ||
        bar.x1 - previous->x1 > 1.5 * pitch) {
      chart.rows.push_back({Joined(bar.before), {}});
    }
    chart.rows.back().values.push_back(bar.value);
    previous = &bar;
  }
}

}  // namespace

std::optional<ChartReading> ReadChart(const Movie& movie,
                                      const Playback& playback,
                                      FrameScenes& scenes) {
  const std::vector<Piece> first = PiecesOf(movie, scenes.SceneOf(0));
  const std::optional<Axes> axes = AxesOf(first);
  if (!axes) return std::nullopt;
  ChartReading chart;
  const Piece& third = first[2];
  if (third.depth != 3) return std::nullopt;
  if (third.kind == Piece::Kind::Text && playback.frameCount == 1) {
    chart.grouped = true;
    chart.title = third.text;
    ReadGroups(first, *axes, chart);
  } else if (third.kind == Piece::Kind::Button) {
    ReadSlides(movie, playback, scenes, *axes, chart);
  } else {
    return std::nullopt;
  }
  if (chart.rows.empty()) return std::nullopt;
  return chart;
}

std::string ChartReading::Description() const {
  const size_t n = rows.size();
  std::string out = "Bar chart, " + std::to_string(n) +
                    (grouped  ? n == 1 ? " group." : " groups."
                     : n == 1 ? " slide."
                              : " slides.");
  for (size_t r = 0; r < n; ++r) {
    const Row& row = rows[r];
    std::string bars;
    bool valued = false;
    for (size_t i = 0; i < row.values.size(); ++i) {
      std::string bar = i < columns.size() ? columns[i] : "";
      if (!row.values[i].empty()) {
        bar += (bar.empty() ? "" : " ") + row.values[i];
        valued = true;
      }
      bars += (i ? ", " : "") + bar;
    }
    // Without values or names, what the bars are cannot be said.
    if (!valued && columns.empty())
      bars = std::to_string(row.values.size()) +
             (row.values.size() == 1 ? " bar" : " bars");
    out += " ";
    out += row.label.empty() ? "Row " + std::to_string(r + 1) : row.label;
    out += ": " + bars + ".";
  }
  return out;
}

}  // namespace swfgen::playback
