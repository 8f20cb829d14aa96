/*
 * Looks each character of a UTF-8 text up in fixed ranges to tell whether it holds right-to-left
 * characters and which of its scripts need shaping. Both questions go through one decoding loop
 * that passes over malformed bytes, so bad input adds nothing to the answer and raises no error.
 */
#include "bidi.h"

#include <algorithm>
#include <optional>

#include "script_text.h"

namespace swfgen::host {
namespace {

struct ScriptRange {
  char32_t first, last;
  const char* name;
};

// The characters a left-to-right, glyph-by-glyph drawing gets wrong. Thai
// and Lao letters are drawn well alone; their vowel and tone marks are
// not. Arabic's and Hebrew's own marks sit on their letters by the fonts'
// zero advances, and are left out.
constexpr ScriptRange kComplex[] = {
    {0x0700, 0x074F, "Syriac"},
    {0x0780, 0x07BF, "Thaana"},
    {0x07C0, 0x07FF, "N'Ko"},
    {0x0900, 0x097F, "Devanagari"},
    {0x0980, 0x09FF, "Bengali"},
    {0x0A00, 0x0A7F, "Gurmukhi"},
    {0x0A80, 0x0AFF, "Gujarati"},
    {0x0B00, 0x0B7F, "Oriya"},
    {0x0B80, 0x0BFF, "Tamil"},
    {0x0C00, 0x0C7F, "Telugu"},
    {0x0C80, 0x0CFF, "Kannada"},
    {0x0D00, 0x0D7F, "Malayalam"},
    {0x0D80, 0x0DFF, "Sinhala"},
    {0x0E31, 0x0E31, "Thai"},
    {0x0E34, 0x0E3A, "Thai"},
    {0x0E47, 0x0E4E, "Thai"},
    {0x0EB1, 0x0EB1, "Lao"},
    {0x0EB4, 0x0EBC, "Lao"},
    {0x0EC8, 0x0ECD, "Lao"},
    {0x0F00, 0x0FFF, "Tibetan"},
    {0x1000, 0x109F, "Myanmar"},
    {0x1100, 0x11FF, "Hangul Jamo"},
    {0x1780, 0x17FF, "Khmer"},
    {0x1800, 0x18AF, "Mongolian"},
    {0x1A00, 0x1A1F, "Buginese"},
    {0x1B00, 0x1B7F, "Balinese"},
    {0xA800, 0xA82F, "Syloti Nagri"},
    {0xA980, 0xA9DF, "Javanese"},
    {0x0300, 0x036F, "combining marks"},
};

// Both ends belong to the range. The first one also covers Syriac, Thaana and N'Ko, so U+0710
// counts as right-to-left here and is named by kComplex too.
constexpr std::pair<char32_t, char32_t> kRightToLeft[] = {
    {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}};

template <class Visit>
void EachCharacter(std::string_view utf8, Visit visit) {
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = DecodeUtf8(utf8, at);
    if (!c) {
      // A failed decode leaves the position where it was, so without this step the loop would
      // never end.
      ++at;
      continue;
    }
    visit(*c);
  }
}

}  // namespace

bool HoldsRightToLeft(std::string_view utf8) {
  bool found = false;
  EachCharacter(utf8, [&](char32_t c) {
    for (const auto& [first, last] : kRightToLeft)
      if (c >= first && c <= last) found = true;
  });
  return found;
}

std::vector<std::string> ScriptsNeedingShaping(std::string_view utf8) {
  std::vector<std::string> scripts;
  EachCharacter(utf8, [&](char32_t c) {
    for (const ScriptRange& range : kComplex) {
      if (c < range.first || c > range.last) continue;
      // Thai and Lao have several rows under one name, so repeats are found by name: of U+0E01
      // U+0E31 U+0E48 the first matches no row, the second adds Thai, and the third finds it
      // already listed.
      if (std::find(scripts.begin(), scripts.end(), range.name) ==
          scripts.end())
        scripts.emplace_back(range.name);
    }
  });
  return scripts;
}

}  // namespace swfgen::host
