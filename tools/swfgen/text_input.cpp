#include "text_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "font/char_codes.h"
#include "font/setup_font.h"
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

// What to write for a character Shift-JIS lacks that has a near form.
constexpr AsciiForm kWrittenInstead[] = {
    {"—", "-"},
    {"–", "-"},
    {"¥", "￥ (U+FFE5)"},
    {"〜", "～ (U+FF5E)"},
};

std::optional<std::string> EncodingProblem(const CodePoint& c) {
  if (c.value == 0) return "a NUL character cannot be passed to the module";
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
  if (c.value == 0) return "a NUL character cannot be passed to the module";
  if (host::Utf8ToCp1252(c.bytes)) return std::nullopt;
  return Quote(c.bytes) + " (" + CodePointName(c.value) +
         ") cannot be written in code page 1252";
}

// The module's codes are 16 bits: UTF-8 reaches the Basic Multilingual
// Plane.
std::optional<std::string> Utf8Problem(const CodePoint& c) {
  if (c.value == 0) return "a NUL character cannot be passed to the module";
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
  // One conversion of the whole text settles the usual case.
  if (utf8.find('\0') == std::string_view::npos && host::Utf8ToCp932(utf8))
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

std::optional<std::string> ReadFile(const std::string& path,
                                    std::string& error) {
  if (path == "-")
    return std::string(std::istreambuf_iterator<char>(std::cin),
                       std::istreambuf_iterator<char>());
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    error = "cannot read " + path + ": it is a folder";
    return std::nullopt;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " +
            (errno ? std::strerror(errno) : "cannot open it");
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

std::optional<std::string> ReadTextFile(const std::string& path,
                                        std::string& error) {
  std::optional<std::string> text = ReadFile(path, error);
  if (!text) return std::nullopt;
  if (text->starts_with(kByteOrderMark)) text->erase(0, kByteOrderMark.size());
  if (text->ends_with("\r\n"))
    text->resize(text->size() - 2);
  else if (text->ends_with('\n'))
    text->pop_back();
  return text;
}

}  // namespace swfgen::cli
