#include "playback/chart_reading.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "playback/text_decoding.h"
#include "swfgen/utf8.h"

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

// -- Right-to-left texts
// -------------------------------------------------------
//
// A chart draws Arabic and Hebrew as it is seen: its letters in their
// joined forms (the presentation forms of Unicode) and in the order they
// stand from left to right. Said aloud, a text takes its letters in the
// order they are written: the joined forms back to their letters, and each
// right-to-left stretch turned round, its numbers and Latin words kept as
// they read.

// The joined forms of a letter, in runs of consecutive codes.
struct JoinedForms {
  char32_t first, letter;
  uint8_t count;
};
constexpr JoinedForms kJoinedForms[] = {
    {0xFB50, 0x0671, 2}, {0xFB52, 0x067B, 4}, {0xFB56, 0x067E, 4},
    {0xFB5A, 0x0680, 4}, {0xFB5E, 0x067A, 4}, {0xFB62, 0x067F, 4},
    {0xFB66, 0x0679, 4}, {0xFB6A, 0x06A4, 4}, {0xFB6E, 0x06A6, 4},
    {0xFB72, 0x0684, 4}, {0xFB76, 0x0683, 4}, {0xFB7A, 0x0686, 4},
    {0xFB7E, 0x0687, 4}, {0xFB82, 0x068D, 2}, {0xFB84, 0x068C, 2},
    {0xFB86, 0x068E, 2}, {0xFB88, 0x0688, 2}, {0xFB8A, 0x0698, 2},
    {0xFB8C, 0x0691, 2}, {0xFB8E, 0x06A9, 4}, {0xFB92, 0x06AF, 4},
    {0xFB96, 0x06B3, 4}, {0xFB9A, 0x06B1, 4}, {0xFB9E, 0x06BA, 2},
    {0xFBA0, 0x06BB, 4}, {0xFBA4, 0x06C0, 2}, {0xFBA6, 0x06C1, 4},
    {0xFBAA, 0x06BE, 4}, {0xFBAE, 0x06D2, 2}, {0xFBB0, 0x06D3, 2},
    {0xFBD3, 0x06AD, 4}, {0xFBD7, 0x06C7, 2}, {0xFBD9, 0x06C6, 2},
    {0xFBDB, 0x06C8, 2}, {0xFBDD, 0x0677, 1}, {0xFBDE, 0x06CB, 2},
    {0xFBE0, 0x06C5, 2}, {0xFBE2, 0x06C9, 2}, {0xFBE4, 0x06D0, 4},
    {0xFBE8, 0x0649, 2}, {0xFBFC, 0x06CC, 4}, {0xFE80, 0x0621, 1},
    {0xFE81, 0x0622, 2}, {0xFE83, 0x0623, 2}, {0xFE85, 0x0624, 2},
    {0xFE87, 0x0625, 2}, {0xFE89, 0x0626, 4}, {0xFE8D, 0x0627, 2},
    {0xFE8F, 0x0628, 4}, {0xFE93, 0x0629, 2}, {0xFE95, 0x062A, 4},
    {0xFE99, 0x062B, 4}, {0xFE9D, 0x062C, 4}, {0xFEA1, 0x062D, 4},
    {0xFEA5, 0x062E, 4}, {0xFEA9, 0x062F, 2}, {0xFEAB, 0x0630, 2},
    {0xFEAD, 0x0631, 2}, {0xFEAF, 0x0632, 2}, {0xFEB1, 0x0633, 4},
    {0xFEB5, 0x0634, 4}, {0xFEB9, 0x0635, 4}, {0xFEBD, 0x0636, 4},
    {0xFEC1, 0x0637, 4}, {0xFEC5, 0x0638, 4}, {0xFEC9, 0x0639, 4},
    {0xFECD, 0x063A, 4}, {0xFED1, 0x0641, 4}, {0xFED5, 0x0642, 4},
    {0xFED9, 0x0643, 4}, {0xFEDD, 0x0644, 4}, {0xFEE1, 0x0645, 4},
    {0xFEE5, 0x0646, 4}, {0xFEE9, 0x0647, 4}, {0xFEED, 0x0648, 2},
    {0xFEEF, 0x0649, 2}, {0xFEF1, 0x064A, 4}};

bool RightToLeft(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}
bool LeftToRight(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c < 0x0590 && c != 0xD7 && c != 0xF7) ||
         (c >= 0x3040 && c <= 0x9FFF);
}
bool Digit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) ||
         (c >= 0x06F0 && c <= 0x06F9);
}
char32_t Mirrored(char32_t c) {
  switch (c) {
    case '(':
      return ')';
    case ')':
      return '(';
    case '[':
      return ']';
    case ']':
      return '[';
    case '{':
      return '}';
    case '}':
      return '{';
    case '<':
      return '>';
    case '>':
      return '<';
    default:
      return c;
  }
}

// The letters of joined forms, as seen: lam-alef stands for alef's form
// left of lam's.
std::u32string Unjoined(const std::u32string& seen) {
  std::u32string out;
  for (const char32_t c : seen) {
    if (c >= 0xFEF5 && c <= 0xFEFC) {
      constexpr char32_t kAlefs[] = {0x0622, 0x0623, 0x0625, 0x0627};
      out += kAlefs[(c - 0xFEF5) / 2];
      out += char32_t{0x0644};
      continue;
    }
    char32_t letter = c;
    for (const JoinedForms& forms : kJoinedForms)
      if (c >= forms.first && c < forms.first + forms.count)
        letter = forms.letter;
    out += letter;
  }
  return out;
}

// Turns text[from, to) round, mirroring its brackets, then turns each
// stretch of what reads left to right inside it (numbers, Latin words)
// back.
void TurnRound(std::u32string& text, size_t from, size_t to) {
  std::reverse(text.begin() + static_cast<ptrdiff_t>(from),
               text.begin() + static_cast<ptrdiff_t>(to));
  for (size_t i = from; i < to;) {
    if (!LeftToRight(text[i]) && !Digit(text[i])) {
      text[i] = Mirrored(text[i]);
      ++i;
      continue;
    }
    // A stretch from a letter or digit to the last before a right-to-left
    // letter, blanks and points between them included.
    size_t end = i, j = i;
    while (j < to && !RightToLeft(text[j])) {
      if (LeftToRight(text[j]) || Digit(text[j])) end = j + 1;
      ++j;
    }
    std::reverse(text.begin() + static_cast<ptrdiff_t>(i),
                 text.begin() + static_cast<ptrdiff_t>(end));
    i = end;
  }
}

// The text as written. The line's direction is taken from its leftmost
// letter: Latin first reads as a left-to-right line whose right-to-left
// stretches were turned; else the whole line was.
std::string ReadingOrder(const std::string& utf8) {
  std::u32string seen;
  bool any = false;
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = DecodeUtf8(utf8, at);
    if (!c) return utf8;
    any = any || RightToLeft(*c);
    seen += *c;
  }
  if (!any) return utf8;
  std::u32string text = Unjoined(seen);
  const auto strong = std::find_if(text.begin(), text.end(), [](char32_t c) {
    return LeftToRight(c) || RightToLeft(c);
  });
  if (strong != text.end() && LeftToRight(*strong)) {
    // Each stretch from a right-to-left letter to the last one before a
    // Latin letter.
    for (size_t i = 0; i < text.size();) {
      if (!RightToLeft(text[i])) {
        ++i;
        continue;
      }
      size_t end = i + 1;
      for (size_t j = i; j < text.size() && !LeftToRight(text[j]); ++j)
        if (RightToLeft(text[j])) end = j + 1;
      TurnRound(text, i, end);
      i = end;
    }
  } else {
    TurnRound(text, 0, text.size());
  }
  std::string out;
  for (const char32_t c : text) AppendUtf8(out, c);
  return out;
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
        reading.legend.push_back(ReadingOrder(p.text));
        break;
      case After::Bar:
        reading.bars.back().value = ReadingOrder(p.text);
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
  // The title and the label of a line are each in the order they are
  // seen, apart: they are turned back apart.
  const size_t p = TitleEnd(lines);
  for (size_t r = 0; r < lines.size(); ++r) {
    chart.rows[r].label =
        ReadingOrder(p == std::string::npos
                         ? lines[r]
                         : lines[r].substr(p + 1, lines[r].size() - p - 2));
  }
  if (p == std::string::npos) return;
  chart.title = lines.front().substr(0, p);
  if (chart.title.ends_with(' ')) chart.title.pop_back();
  chart.title = ReadingOrder(chart.title);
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
      chart.rows.push_back({ReadingOrder(Joined(bar.before)), {}});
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
    chart.title = ReadingOrder(third.text);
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
