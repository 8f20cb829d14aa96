// The command line's table of limits (docs/cli.md) says what swfgen/limits.h
// holds: every row, each number as the header derives it.
#include "swfgen/limits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace swfgen {
namespace {

// Digits come out plain, without thousands separators, so the document has to write its numbers
// the same way.
std::string N(int64_t value) { return std::to_string(value); }

// The rows of the table under "## Limits": the first column, then the
// rest of the line.
std::map<std::string, std::string> DocumentedLimits() {
  // If the document cannot be opened, the loop reads nothing and the map stays empty, which fails
  // the comparison in the test.
  std::ifstream doc(SWFGEN_SOURCE_DIR "/docs/cli.md");
  std::map<std::string, std::string> rows;
  std::string line;
  bool inSection = false;
  while (std::getline(doc, line)) {
    // Each "## " heading sets the flag anew, so the next one ends the section; a "### " heading
    // does not match and leaves it as it is.
    if (line.starts_with("## ")) inSection = line == "## Limits";
    if (!inSection || !line.starts_with("| ") || line.starts_with("|---"))
      continue;
    // The search starts past the leading "| ". For "| a | b | c |" end is 3, the key "a" and the
    // value "b | c |", closing bar included.
    const size_t end = line.find(" | ", 2);
    if (end == std::string::npos) continue;
    rows[line.substr(2, end - 2)] = line.substr(end + 3);
  }
  rows.erase("What");  // the header row
  return rows;
}

TEST(LimitsTest, TheDocumentedTableStatesTheHeadersLimits) {
  static_assert(kMaxGraphDataRows == kMaxFrames);
  // One id for the title line and one for each bar: these are the divisors 2 and 4 in the data
  // rows' entry below.
  static_assert(GraphRowIds({}, 1) == 2 && GraphRowIds({}, 3) == 4);
  // Wording and spacing count as much as the numbers, so rewording a row means changing it here
  // too. The divisions round down: a row whose ids fit only in part is not counted.
  const std::map<std::string, std::string> expected = {
      {"`--size`", N(kMinTextHeight) + " to " + N(kMaxTextHeight) +
                       " px | a text height is 16 bits of twips |"},
      {"chart `--width`", "0 to " + N(kMaxGraphWidth) +
                              " px | each axis is one shape edge of at most " +
                              N(kEdgeDeltaMax) + " twips |"},
      {"chart `--height`", "0 to " + N(kMaxGraphHeight) + " px | the same |"},
      {"`--frames`", N(kMaxFrames) + " | a 16-bit frame count |"},
      {"chart data rows",
       "(" + N(kMaxCharacterId) + " − " + N(kGraphFixedIds) +
           ") ÷ (1 + bars): " + N((kMaxCharacterId - kGraphFixedIds) / 2) +
           " with one value column, " +
           N((kMaxCharacterId - kGraphFixedIds) / 4) +
           " with three | a character id for each row's title line and "
           "bar, " +
           N(kGraphFixedIds) + " for the font, axes and buttons |"},
      {"`--rate`", N(kMinFrameRate) + " to " + N(kMaxFrameRate) + " | |"},
      {"characters of one movie",
       N(kMaxCharacterId) +
           " character ids in all; each outline within one font's offsets | "
           "16-bit ids and offsets |"},
      {"`--scale`", "up to " + N(kMaxScalePercent) +
                        " % | a matrix's 16.16 scale in 31 bits |"},
      {"`--alpha`", N(kMinAlphaPercent) + " to " + N(kMaxAlphaPercent) +
                        " % | the fade's first opacity in the colour "
                        "transform's 15 bits |"},
  };
  // Comparing whole maps also catches a row that only one side has; the order of rows does not
  // matter.
  EXPECT_EQ(DocumentedLimits(), expected);
}

}  // namespace
}  // namespace swfgen
