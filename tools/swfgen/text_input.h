// The texts of the command line as the module can take them: UTF-8 that
// the call's code page can hold (932, Shift-JIS, the module's own; 1252;
// 65001, UTF-8, any character up to U+FFFF), and for anything drawn, one
// line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "swfgen-host/script_text.h"

namespace swfgen::cli {

// text with A to Z as a to z: names compared in either case.
std::string AsciiLower(std::string_view text);

// text in single quotes, as messages show a value.
using host::Quote;

// True when text is UTF-8 throughout (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);

// The code pages the module reads texts in, by their numbers.
inline constexpr int kShiftJis = 932;
inline constexpr int kWestern = 1252;
inline constexpr int kUtf8 = 65001;

// Why utf8 cannot reach the module as Shift-JIS text, or nothing.
std::optional<std::string> ShiftJisProblem(std::string_view utf8);
// The same for codePage.
std::optional<std::string> CodePageProblem(std::string_view utf8, int codePage);

// The same, and also a line break, tab or other control character, which
// the module would draw as an empty box.
std::optional<std::string> LineProblem(std::string_view utf8,
                                       int codePage = kShiftJis);

// True when utf8 holds a character of Japanese writing: kana, ideographs,
// Japanese punctuation or the full- and half-width forms.
bool HoldsJapanese(std::string_view utf8);

// The characters of utf8 in order, each once.
std::vector<char32_t> DistinctCharacters(std::string_view utf8);

// True when the module draws utf8 with the Shift-JIS character set: it
// holds a double-byte character or a half-width katakana.
bool NeedsJapaneseFont(std::string_view utf8);

// A typographic punctuation mark that Shift-JIS holds only as a full-width
// character, and the ASCII a Western line writes instead.
struct AsciiForm {
  std::string_view mark;   // "’"
  std::string_view ascii;  // "'"
};

// The marks of utf8 that Shift-JIS writes full-width, each once, in order.
std::vector<AsciiForm> FullWidthPunctuation(std::string_view utf8);
// utf8 with those marks in their ASCII forms.
std::string WithAsciiPunctuation(std::string_view utf8);

// The text of a file ("-": standard input) without a leading byte-order
// mark and without one trailing line break; nothing with error set when it
// cannot be read (input_file.h).
std::optional<std::string> ReadTextFile(const std::string& path,
                                        std::string& error);

}  // namespace swfgen::cli
