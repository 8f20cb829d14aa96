#include "playback/svg_format.h"

#include <cmath>
#include <cstdio>

#include "playback/text_decoding.h"
#include "swfgen/utf8.h"

namespace swfgen::playback {
namespace {

// Path data, with a blank between numbers only where the parser would
// otherwise join a number to the one before. What the last number was is
// kept, so that each item costs the same however long the path is.
class PathText {
 public:
  void Command(char command) {
    out_ += command;
    afterNumber_ = false;
  }
  void Number(const std::string& number) {
    // ".5" may follow a number that has its point already, "-5" any number.
    if (afterNumber_ && number[0] != '-' &&
        !(number[0] == '.' && lastHasPoint_))
      out_ += ' ';
    out_ += number;
    afterNumber_ = true;
    lastHasPoint_ = number.find('.') != std::string::npos;
  }
  bool Empty() const { return out_.empty(); }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
  bool afterNumber_ = false;
  bool lastHasPoint_ = false;
};

class PathWriter {
 public:
  explicit PathWriter(bool inTwips) : inTwips_(inTwips) {}

  void Write(const std::vector<PathCommand>& commands) {
    for (size_t i = 0; i < commands.size(); ++i) {
      const PathCommand& c = commands[i];
      if (c.op == PathCommand::Move) {
        contourStart_ = c.to;
        Command(pen_ == Point{} && out_.Empty() ? 'M' : 'm');
        Delta(c.to.x - pen_.x);
        Delta(c.to.y - pen_.y);
        pen_ = c.to;
        previousCurve_ = false;
        continue;
      }
      const bool lastOfContour =
          i + 1 == commands.size() || commands[i + 1].op == PathCommand::Move;
      const bool closes = lastOfContour && c.to == contourStart_;
      if (closes && c.op == PathCommand::Line) {
        Close();
        continue;
      }
      if (c.op == PathCommand::Line)
        Line(c.to);
      else
        Curve(c.control, c.to);
      if (closes) Close();
    }
  }

  std::string Take() { return out_.Take(); }

 private:
  void Command(char command) {
    // A repeated command needs no letter, except after a move, where the
    // numbers would continue the move.
    if (command != last_ || command == 'm' || command == 'M')
      out_.Command(command);
    last_ = command;
  }

  void Delta(int64_t units) {
    out_.Number(inTwips_ ? Twips(units) : std::to_string(units));
  }

  void Line(Point to) {
    if (to.y == pen_.y && to.x != pen_.x) {
      Command('h');
      Delta(to.x - pen_.x);
    } else if (to.x == pen_.x) {
      // A line of no length also comes here and is kept, as v0.
      Command('v');
      Delta(to.y - pen_.y);
    } else {
      Command('l');
      Delta(to.x - pen_.x);
      Delta(to.y - pen_.y);
    }
    pen_ = to;
    previousCurve_ = false;
  }

  void Curve(Point control, Point to) {
    // A control that mirrors the one before about the pen: t says it.
    const Point mirrored{2 * pen_.x - previousControl_.x,
                         2 * pen_.y - previousControl_.y};
    // SVG mirrors the control only after another q or t, so moves, lines and z must clear
    // previousCurve_. With the last control at 10,10 and the pen at 20,0, a control at 30,-10
    // needs no numbers.
    if (previousCurve_ && control == mirrored) {
      Command('t');
    } else {
      Command('q');
      Delta(control.x - pen_.x);
      Delta(control.y - pen_.y);
    }
    Delta(to.x - pen_.x);
    Delta(to.y - pen_.y);
    previousControl_ = control;
    previousCurve_ = true;
    pen_ = to;
  }

  void Close() {
    out_.Command('z');
    last_ = 'z';
    pen_ = contourStart_;
    previousCurve_ = false;
  }

  bool inTwips_;
  PathText out_;
  char last_ = 0;
  Point pen_, contourStart_, previousControl_;
  bool previousCurve_ = false;
};

}  // namespace

std::string Twips(int64_t twips) {
  const bool negative = twips < 0;
  // Negating after the cast also holds for the smallest int64_t, where -twips would overflow.
  const uint64_t magnitude = negative ? -static_cast<uint64_t>(twips) : twips;
  std::string text = negative ? "-" : "";
  const uint64_t whole = magnitude / 20;
  // A twip is exactly five hundredths of a pixel: 453 is 22 pixels and 13 twips, so 65 hundredths.
  const unsigned hundredths = static_cast<unsigned>(magnitude % 20) * 5;
  if (whole || !hundredths) text += std::to_string(whole);
  if (hundredths) {
    char fraction[4];
    // Two digits keep the zero that 1 twip needs, ".05"; for 10 twips "50" is cut to ".5".
    std::snprintf(fraction, sizeof fraction, "%02u", hundredths);
    text += '.';
    text += fraction[1] == '0' ? std::string(1, fraction[0]) : fraction;
  }
  return text == "-0" ? "0" : text;
}

std::string Decimal(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // Only zeros behind a point may go, or "100" would shrink to "1".
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  // A small negative value rounds to "-0.000", which the trimming leaves as "-0".
  if (text == "-0") text = "0";
  if (text.starts_with("0.")) text.erase(0, 1);
  if (text.starts_with("-0.")) text.erase(1, 1);
  return text;
}

std::string HexColor(SWFRGB c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.Red, c.Green, c.Blue);
  // #aabbcc is #abc.
  if (text[1] == text[2] && text[3] == text[4] && text[5] == text[6])
    return {'#', text[1], text[3], text[5]};
  return text;
}

std::string PathData(const std::vector<PathCommand>& commands, bool inTwips) {
  PathWriter writer(inTwips);
  writer.Write(commands);
  return writer.Take();
}

namespace {

// Matrix terms to 6 decimals (16.16 values need at most 16, but a
// millionth of the scale moves a point of a 1000 px stage by a
// thousandth of a pixel), translation to thousandths of a pixel.
constexpr int kTermDecimals = 6;
constexpr int kPixelDecimals = 3;

std::string Terms(const Matrix& m, char separator) {
  std::string text;
  const double values[6] = {m.a, m.b, m.c, m.d, m.tx / 20, m.ty / 20};
  for (int i = 0; i < 6; ++i) {
    if (i) text += separator;
    text += Decimal(values[i], i < 4 ? kTermDecimals : kPixelDecimals);
  }
  return text;
}

}  // namespace

std::string SvgTransform(const Matrix& m) {
  if (m.IsIdentity()) return "";
  // Compared exactly: a scale a hair off 1 is written as a matrix, even if its terms round to 1.
  if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1)
    return "translate(" + Decimal(m.tx / 20, kPixelDecimals) + " " +
           Decimal(m.ty / 20, kPixelDecimals) + ")";
  return "matrix(" + Terms(m, ' ') + ")";
}

// Unlike SvgTransform, writes the identity in full, as matrix(1,0,0,1,0,0), so the result is never
// empty.
std::string CssTransform(const Matrix& m) {
  return "matrix(" + Terms(m, ',') + ")";
}

namespace {

// What XML 1.0 holds: tab, newline, the characters from U+0020 up but the
// surrogates (which UTF-8 cannot carry), U+FFFE and U+FFFF.
bool XmlHolds(uint32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n';
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

// A JSON string of UTF-8 text; what is no UTF-8 character becomes U+FFFD.
std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> decoded = DecodeUtf8(utf8, at);
    if (!decoded) ++at;
    const char32_t c = decoded.value_or(0xFFFD);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x",
                    static_cast<unsigned>(c));
      out += escaped;
    } else {
      AppendUtf8(out, c);
    }
  }
  return out + "\"";
}

std::string XmlEscape(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const size_t start = at;
    const std::optional<char32_t> c = DecodeUtf8(utf8, at);
    if (!c) ++at;
    if (!c || !XmlHolds(*c)) {
      AppendUtf8(out, 0xFFFD);
      continue;
    }
    switch (*c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.append(utf8, start, at - start);
    }
  }
  return out;
}

}  // namespace swfgen::playback
