#include "text_input.h"

#include <algorithm>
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
  std::string_view bytes;
};

// The code point at the start of text, or nothing when the bytes there are
// not UTF-8 (overlong forms and surrogates included).
std::optional<CodePoint> DecodeOne(std::string_view text) {
  size_t length = 0;
  const std::optional<char32_t> value = host::DecodeUtf8(text, length);
  if (!value) return std::nullopt;
  return CodePoint{*value, text.substr(0, length)};
}

using host::CodePointName;

// Calls check for every code point; the first problem it names (or that
// the text is not UTF-8) ends the walk.
template <class Check>
std::optional<std::string> EachCodePoint(std::string_view text, Check check) {
  for (size_t at = 0; at < text.size();) {
    std::optional<CodePoint> c = DecodeOne(text.substr(at));
    if (!c) {
      char problem[64];
      std::snprintf(problem, sizeof problem,
                    "not UTF-8 text (byte 0x%02X at offset %zu)",
                    static_cast<unsigned char>(text[at]), at);
      return problem;
    }
    if (std::optional<std::string> problem = check(*c)) return problem;
    at += c->bytes.size();
  }
  return std::nullopt;
}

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

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool IsUtf8(std::string_view text) {
  return !EachCodePoint(
      text, [](const CodePoint&) { return std::optional<std::string>(); });
}

std::optional<std::string> ShiftJisProblem(std::string_view utf8) {
  // One conversion of the whole text settles the usual case (Shift-JIS
  // holds neither U+FFFE nor U+FFFF).
  if (std::none_of(utf8.begin(), utf8.end(),
                   [](char c) {
                     return c == 0 ||
                            IsForbiddenControl(static_cast<unsigned char>(c));
                   }) &&
      host::Utf8ToCp932(utf8))
    return std::nullopt;
  return EachCodePoint(utf8, EncodingProblem);
}

std::optional<std::string> CodePageProblem(std::string_view utf8,
                                           int codePage) {
  if (codePage == kWestern) return EachCodePoint(utf8, WesternProblem);
  if (codePage == kUtf8) return EachCodePoint(utf8, Utf8Problem);
  return ShiftJisProblem(utf8);
}

std::optional<std::string> LineProblem(std::string_view utf8, int codePage) {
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
  bool japanese = false;
  EachCodePoint(utf8, [&](const CodePoint& c) -> std::optional<std::string> {
    for (const auto& [first, last] : kRanges)
      if (c.value >= first && c.value <= last) japanese = true;
    return std::nullopt;
  });
  return japanese;
}

std::vector<char32_t> DistinctCharacters(std::string_view utf8) {
  std::vector<char32_t> characters;
  EachCodePoint(utf8, [&](const CodePoint& c) -> std::optional<std::string> {
    if (std::find(characters.begin(), characters.end(), c.value) ==
        characters.end())
      characters.push_back(c.value);
    return std::nullopt;
  });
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
