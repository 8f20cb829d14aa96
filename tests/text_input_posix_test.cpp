// The command line's checks of its texts: what a line and each code page
// refuse, and what is found of the characters, for texts that are plain
// ASCII (read without decoding) and texts that are not.
#include "text_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace swfgen::cli {
namespace {

// Runs a table of texts through LineProblem and CodePageProblem and compares the exact wording of
// what each says, then checks DistinctCharacters and HoldsJapanese directly. Each table row
// becomes one test of its own, in which both checks get the same text and code page. A row states
// one expected message when the two agree and a second when they differ. The expected strings are
// whole messages, so rewording one in the code under test means changing its row here.
struct TextCase {
  const char* name;
  // A std::string rather than a char pointer, since one row holds a NUL in mid-text and gives its
  // length of 4 explicitly.
  std::string text;
  int codePage;
  // What LineProblem says, "" for nothing, and CodePageProblem where it
  // says otherwise.
  const char* line;
  // Null means the same answer as line, while "" means that CodePageProblem finds nothing: the Tab
  // row has a message in line and "" here.
  const char* page = nullptr;
};

// Turns no problem into "", so a row can state it as a plain string; a problem with an empty
// message would look the same.
std::string Said(const std::optional<std::string>& problem) {
  return problem.value_or("");
}

class TextProblemTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextProblemTest, SaysTheFirstProblem) {
  const TextCase& c = GetParam();
  EXPECT_EQ(Said(LineProblem(c.text, c.codePage)), c.line);
  EXPECT_EQ(Said(CodePageProblem(c.text, c.codePage)),
            c.page != nullptr ? c.page : c.line);
}

// Printable ASCII, the backslash and tilde among it.
constexpr const char* kAscii = "Sales 2024: $1,234.50 (~\\)";

// Offsets in messages count bytes from 0: in "abc\xC3(" the byte 0xC3 opens a two-byte sequence
// that "(" cannot continue, hence offset 3. With several unwritable characters the first is named:
// code page 1252 has é, so Ж is reported and ω is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextProblemTest,
    testing::Values(
        TextCase{"AsciiInEveryPage", kAscii, 932, ""},
        TextCase{"AsciiWestern", kAscii, 1252, ""},
        TextCase{"AsciiUtf8", kAscii, 65001, ""},
        TextCase{"Empty", "", 1252, ""},
        TextCase{"Tab", "a\tb", 1252,
                 "a tab cannot be drawn (it would show as an empty box): use "
                 "spaces",
                 ""},
        TextCase{"Delete", "a\x7F", 932,
                 "the control character U+007F cannot be drawn", ""},
        TextCase{"NulAfterAscii", std::string("ab\0c", 4), 1252,
                 "the control character U+0000 cannot be drawn",
                 "a NUL character cannot be passed to the module"},
        TextCase{"ForbiddenControl", "ab\x01", 65001,
                 "the control character U+0001 cannot be drawn",
                 "U+0001 is a character that XML forbids: no SVG or HTML page "
                 "of the movie could hold it"},
        TextCase{"NotUtf8AfterAscii", "abc\xC3(", 1252,
                 "not UTF-8 text (byte 0xC3 at offset 3)"},
        TextCase{"LatinInWestern", "Café crème", 1252, ""},
        TextCase{"LatinInShiftJis", "Café", 932,
                 "'é' (U+00E9) cannot be written in Shift-JIS, the module's "
                 "text encoding"},
        TextCase{"FirstOfSeveralInWestern", "é Ж ω", 1252,
                 "'Ж' (U+0416) cannot be written in code page 1252"},
        TextCase{"KanjiInShiftJis", "気温 (℃)", 932, ""},
        TextCase{"NoncharacterInWestern", "é\uFFFE", 1252,
                 "U+FFFE is a character that XML forbids: no SVG or HTML page "
                 "of the movie could hold it"},
        TextCase{"EmojiInUtf8", "ok 🎉", 65001,
                 "'🎉' (U+1F389) lies beyond U+FFFF, which the module's 16-bit "
                 "codes cannot name"}),
    [](const testing::TestParamInfo<TextCase>& info) {
      // GoogleTest takes letters, digits and underscores in these names and needs them unique, so
      // a new row's name must keep to that.
      return std::string(info.param.name);
    });

TEST(TextInputTest, DistinctCharactersComeOnceInTheirOrder) {
  EXPECT_EQ(DistinctCharacters("abcabc"),
            (std::vector<char32_t>{U'a', U'b', U'c'}));
  // The emoji beyond U+FFFF counts as one character, and its second occurrence after é adds
  // nothing.
  EXPECT_EQ(DistinctCharacters("気温 気温 🎉é🎉"),
            (std::vector<char32_t>{U'気', U'温', U' ', U'🎉', U'é'}));
  // As far as the text is UTF-8.
  EXPECT_EQ(DistinctCharacters("ab\xFF"
                               "cd"),
            (std::vector<char32_t>{U'a', U'b'}));
  EXPECT_TRUE(DistinctCharacters("").empty());
}

TEST(TextInputTest, JapaneseIsFoundAnywhereBeforeABrokenByte) {
  EXPECT_FALSE(HoldsJapanese("Sales 2024, Café"));
  EXPECT_TRUE(HoldsJapanese("Sales 2024 気温"));
  EXPECT_TRUE(HoldsJapanese("Price ＄5"));  // a full-width form
  // The byte 0xFF can never occur in UTF-8, so reading ends before the kanji are reached.
  EXPECT_FALSE(HoldsJapanese("Sales \xFF 気温"));
}

}  // namespace
}  // namespace swfgen::cli
