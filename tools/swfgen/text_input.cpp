#include "text_input.h"

#include <algorithm>
#include <bitset>
#include <cstdio>

#include "font/char_codes.h"
#include "font/setup_font.h"
#include "input_file.h"
#include "swfgen-host/platform.h"
#include "swfgen-host/script_text.h"

namespace swfgen::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Quotes, dashes and the ellipsis as word processors type them.
constexpr AsciiForm kFullWidthPunctuation[] = {
    {"‘", "'"}, {"’", "'"}, {"“", "\""},  {"”", "\""},
    {"‐", "-"}, {"―", "-"}, {"…", "..."},
};

struct CodePoint {
  char32_t value;
  // A view into the text being walked, so a CodePoint must not outlive that text.
  std::string_view bytes;
};

using host::CodePointName;

// True when every byte of text is printable ASCII (space to tilde): such a
// text is UTF-8, one line, and passes every code page as it is. Most texts
// of a chart are numbers and names like these.
bool IsPrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The code point at text[at], with at moved past it, or nothing at the end
// of the text or at bytes that are not UTF-8 (overlong forms and
// surrogates included); ASCII, by far the most common, without the
// decoder.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at) {
  if (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80)
    return static_cast<char32_t>(text[at++]);
  return DecodeUtf8(text, at);
}

// Calls check for every code point; the first problem it names (or that
// the text is not UTF-8) ends the walk.
template <class Check>
std::optional<std::string> EachCodePoint(std::string_view text, Check check) {
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    const std::optional<char32_t> value = NextCodePoint(text, at);
    if (!value) {
      char problem[64];
      std::snprintf(problem, sizeof problem,
                    "not UTF-8 text (byte 0x%02X at offset %zu)",
                    static_cast<unsigned char>(text[at]), at);
      return problem;
    }
    if (std::optional<std::string> problem =
            check(CodePoint{*value, text.substr(start, at - start)}))
      return problem;
  }
  return std::nullopt;
}

// Line breaks and tabs are also below 0x20, so they are tested first to get their own advice
// before the general control character message.
std::optional<std::string> ControlProblem(const CodePoint& c) {
  if (c.value == '\n' || c.value == '\r')
    return "a line break cannot be drawn: the text must be one line";
  if (c.value == '\t')
    return "a tab cannot be drawn (it would show as an empty box): use "
           "spaces";
  if (c.value < 0x20 || c.value == 0x7F)
    return "the control character " + CodePointName(c.value) +
           " cannot be drawn";
  return std::nullopt;
}

// The C0 controls that XML 1.0 forbids: all but tab, line feed and
// carriage return.
bool IsForbiddenControl(char32_t c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// What no code page passes: a NUL ends the module's texts, and a character
// that XML 1.0 forbids (those controls, U+FFFE and U+FFFF; a lone surrogate
// is no UTF-8 at all) leaves no SVG or HTML page of the movie readable.
std::optional<std::string> UnpassableProblem(const CodePoint& c) {
  if (c.value == 0) return "a NUL character cannot be passed to the module";
  if (IsForbiddenControl(c.value) || c.value == 0xFFFE || c.value == 0xFFFF)
    return CodePointName(c.value) +
           " is a character that XML forbids: no SVG or HTML page of the "
           "movie could hold it";
  return std::nullopt;
}

// What to write for a character Shift-JIS lacks that has a near form.
constexpr AsciiForm kWrittenInstead[] = {
    {"—", "-"},
    {"–", "-"},
    {"¥", "￥ (U+FFE5)"},
    {"〜", "～ (U+FF5E)"},
};

std::optional<std::string> EncodingProblem(const CodePoint& c) {
  if (std::optional<std::string> problem = UnpassableProblem(c)) return problem;
  if (host::Utf8ToCp932(c.bytes)) return std::nullopt;
  std::string problem =
      Quote(c.bytes) + " (" + CodePointName(c.value) +
      ") cannot be written in Shift-JIS, the module's text encoding";
  for (const AsciiForm& form : kWrittenInstead)
    if (form.mark == c.bytes)
      problem += ": write " + std::string(form.ascii) + " instead";
  return problem;
}

std::optional<std::string> WesternProblem(const CodePoint& c) {
  if (std::optional<std::string> problem = UnpassableProblem(c)) return problem;
  if (host::Utf8ToCp1252(c.bytes)) return std::nullopt;
  return Quote(c.bytes) + " (" + CodePointName(c.value) +
         ") cannot be written in code page 1252";
}

// The module's codes are 16 bits: UTF-8 reaches the Basic Multilingual
// Plane.
std::optional<std::string> Utf8Problem(const CodePoint& c) {
  if (std::optional<std::string> problem = UnpassableProblem(c)) return problem;
  if (c.value <= 0xFFFF) return std::nullopt;
  return Quote(c.bytes) + " (" + CodePointName(c.value) +
         ") lies beyond U+FFFF, which the module's 16-bit codes cannot name";
}

}  // namespace

// Changes only A to Z, whatever the locale. The bytes of multi-byte UTF-8 characters are all 0x80
// or above, so they come through untouched.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The check passed in never objects, so the walk can only fail on bytes that do not decode. Empty
// text counts as UTF-8.
bool IsUtf8(std::string_view text) {
  return !EachCodePoint(
      text, [](const CodePoint&) { return std::optional<std::string>(); });
}

std::optional<std::string> ShiftJisProblem(std::string_view utf8) {
  return CodePageProblem(utf8, kShiftJis);
}

std::optional<std::string> CodePageProblem(std::string_view utf8,
                                           int codePage) {
  if (IsPrintableAscii(utf8)) return std::nullopt;
  if (codePage == kUtf8) return EachCodePoint(utf8, Utf8Problem);
  const bool western = codePage == kWestern;
  // One conversion of the whole text settles the usual case: the code
  // pages convert a character at a time, and neither holds U+FFFE or
  // U+FFFF, so only the forbidden controls pass it.
  const bool passable = std::none_of(utf8.begin(), utf8.end(), [](char c) {
    return c == 0 || IsForbiddenControl(static_cast<unsigned char>(c));
  });
  if (passable &&
      (western ? host::Utf8ToCp1252(utf8) : host::Utf8ToCp932(utf8)))
    return std::nullopt;
  return EachCodePoint(utf8, western ? WesternProblem : EncodingProblem);
}

std::optional<std::string> LineProblem(std::string_view utf8, int codePage) {
  if (IsPrintableAscii(utf8)) return std::nullopt;
  std::optional<std::string> problem = EachCodePoint(utf8, ControlProblem);
  return problem ? problem : CodePageProblem(utf8, codePage);
}

bool HoldsJapanese(std::string_view utf8) {
  // Punctuation and kana, the CJK ideographs, the compatibility ideographs
  // and the full- and half-width forms.
  constexpr std::pair<char32_t, char32_t> kRanges[] = {{0x3000, 0x30FF},
                                                       {0x3400, 0x4DBF},
                                                       {0x4E00, 0x9FFF},
                                                       {0xF900, 0xFAFF},
                                                       {0xFF00, 0xFFEF}};
  // Up to the first byte that is not UTF-8, as a walk of the text ends.
  size_t at = 0;
  for (std::optional<char32_t> c; (c = NextCodePoint(utf8, at));) {
    for (const auto& [first, last] : kRanges)
      if (*c >= first && *c <= last) return true;
  }
  return false;
}

std::vector<char32_t> DistinctCharacters(std::string_view utf8) {
  std::vector<char32_t> characters;
  // Those of the Basic Multilingual Plane (nearly all) found by a bit each;
  // the few beyond it are searched for.
  std::bitset<0x10000> seen;
  size_t at = 0;
  for (std::optional<char32_t> c; (c = NextCodePoint(utf8, at));) {
    const bool known = *c < seen.size()
                           ? seen.test(*c)
                           : std::find(characters.begin(), characters.end(),
                                       *c) != characters.end();
    if (known) continue;
    if (*c < seen.size()) seen.set(*c);
    characters.push_back(*c);
  }
  return characters;
}

bool NeedsJapaneseFont(std::string_view utf8) {
  const std::optional<std::string> bytes = host::Utf8ToCp932(utf8);
  if (!bytes) return false;
  // The module's own rule, on the codes it would read.
  CodeList codes(TextCodePage::ShiftJis);
  codes.AddText(*bytes);
  return CharSetFor(codes.codes(), TextCodePage::ShiftJis) == SHIFTJIS_CHARSET;
}

// Each mark is listed once, at its first position, and the sort puts them in the order the reader
// meets them instead of the table's.
std::vector<AsciiForm> FullWidthPunctuation(std::string_view utf8) {
  std::vector<std::pair<size_t, AsciiForm>> found;
  for (const AsciiForm& form : kFullWidthPunctuation)
    if (const size_t at = utf8.find(form.mark); at != std::string_view::npos)
      found.emplace_back(at, form);
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<AsciiForm> marks;
  for (const auto& [at, form] : found) marks.push_back(form);
  return marks;
}

// Each search starts again from the beginning; it ends because the ASCII replacements contain none
// of the marks.
std::string WithAsciiPunctuation(std::string_view utf8) {
  std::string text(utf8);
  for (const AsciiForm& form : kFullWidthPunctuation)
    for (size_t at; (at = text.find(form.mark)) != std::string::npos;)
      text.replace(at, form.mark.size(), form.ascii);
  return text;
}

std::optional<std::string> ReadTextFile(const std::string& path,
                                        std::string& error) {
  std::optional<std::string> text = ReadInput(path, kTextInput, error);
  if (!text) return std::nullopt;
  if (text->starts_with(kByteOrderMark)) text->erase(0, kByteOrderMark.size());
  if (text->ends_with("\r\n"))
    text->resize(text->size() - 2);
  else if (text->ends_with('\n'))
    text->pop_back();
  return text;
}

}  // namespace swfgen::cli
