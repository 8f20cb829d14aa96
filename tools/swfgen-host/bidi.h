// Right-to-left text for a module that draws its characters left to right,
// one glyph each: a line in the order it is seen, and the scripts whose
// writing needs more than that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace swfgen::host {

// utf8 in the order its characters are drawn from left to right: the runs
// of the line reordered by the Unicode bidirectional algorithm (the line's
// direction is that of its first strong character), mirrored brackets in
// right-to-left runs, and Arabic letters in the presentation forms of
// their joining (U+FB50..FDFF, U+FE70..FEFF), lam and alef as one. A line
// without right-to-left characters comes back as it is, and so does one
// that is not UTF-8. Where the host has no bidirectional algorithm
// (VisualOrderAvailable false) every line comes back as it is.
std::string VisualOrder(std::string_view utf8);
bool VisualOrderAvailable();

// True when utf8 holds a right-to-left character (Hebrew, Arabic and the
// scripts near them, their presentation forms).
bool HoldsRightToLeft(std::string_view utf8);

// The scripts of utf8 that need shaping beyond reordering and Arabic
// joining: marks placed on their letters, reordered vowels, conjuncts
// (Devanagari, Thai marks, Khmer...). Each named once, in order of first
// appearance.
std::vector<std::string> ScriptsNeedingShaping(std::string_view utf8);

}  // namespace swfgen::host
