// Numbers and path data as SVG and CSS read them, in few bytes: twips as
// exact decimal pixels, relative path commands, no separator a parser
// does not need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playback/movie.h"
#include "playback/shape_paths.h"

namespace swfgen::playback {

// An integer count of units divided by 20 (twips to pixels), exactly:
// 453 -> "22.65", -10 -> "-.5", 40 -> "2".
std::string Twips(int64_t twips);

// value with at most `decimals` decimals, trailing zeros and a leading
// zero dropped: 0.25 -> ".25", -3.0 -> "-3".
std::string Decimal(double value, int decimals);

// "#rrggbb", or "#rgb" when that says the same.
std::string HexColor(SWFRGB color);

// Path data for commands in integer units: twips shown as pixels when
// inTwips, else the units themselves (a glyph's em square). Contours that
// end where they began are closed with z.
std::string PathData(const std::vector<PathCommand>& commands, bool inTwips);

// The SVG transform attribute's value for a matrix in twips, or "" for
// the identity: "translate(1.5 2)" or "matrix(a b c d e f)".
std::string SvgTransform(const Matrix& m);
// The same as a CSS transform value: "matrix(a,b,c,d,e,f)".
std::string CssTransform(const Matrix& m);

// Text for an XML attribute or element: & < > " escaped, and what XML 1.0
// cannot hold (controls other than tab and newline, U+FFFE, U+FFFF, and
// bytes that are no UTF-8 character, lone surrogates among them) replaced
// by U+FFFD.
std::string XmlEscape(const std::string& utf8);

// A JSON string of UTF-8 text, quotes included: the quote, the backslash
// and control characters escaped; what is no UTF-8 character becomes
// U+FFFD.
std::string JsonString(const std::string& utf8);

}  // namespace swfgen::playback
