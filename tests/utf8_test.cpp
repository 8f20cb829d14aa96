#include "swfgen/utf8.h"

#include <gtest/gtest.h>

#include "font/char_codes.h"

namespace swfgen {
namespace {

// Each row: bytes, whether surrogates are asked for, the code decoded (or
// none) and how far the reading moved.
struct DecodeCase {
  std::string_view bytes;
  bool surrogates;
  std::optional<char32_t> code;
  size_t length;
};

constexpr DecodeCase kDecodeCases[] = {
    {"A", false, U'A', 1},
    {"\xC3\xA9", false, U'\u00E9', 2},
    {"\xE3\x81\x82", false, U'\u3042', 3},
    {"\xF0\x9F\x98\x80", false, U'\U0001F600', 4},
    {"\xC0\xAF", false, std::nullopt, 0},          // overlong '/'
    {"\xE0\x80\xAF", false, std::nullopt, 0},      // overlong, three bytes
    {"\xF4\x90\x80\x80", false, std::nullopt, 0},  // past U+10FFFF
    {"\x80", false, std::nullopt, 0},              // stray continuation
    {"\xE3\x81", false, std::nullopt, 0},          // cut short
    {"\xED\xA0\x80", false, std::nullopt, 0},      // a surrogate half...
    {"\xED\xA0\x80", true, char32_t{0xD800}, 3},   // ...which CESU-8 holds
};

TEST(Utf8Test, DecodesWellFormedSequencesOnly) {
  for (const DecodeCase& c : kDecodeCases) {
    size_t at = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, at, c.surrogates), c.code)
        << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(at, c.length);
  }
}

TEST(Utf8Test, EncodesWhatItDecodes) {
  for (const char32_t code :
       {U'A', U'\u00E9', U'\u3042', U'\uFFFD', U'\U0001F600', U'\U0010FFFF'}) {
    std::string bytes;
    AppendUtf8(bytes, code);
    size_t at = 0;
    EXPECT_EQ(DecodeUtf8(bytes, at), code);
    EXPECT_EQ(at, bytes.size());
  }
  std::string past;
  AppendUtf8(past, 0x110000);
  EXPECT_EQ(past, "\xEF\xBF\xBD");
}

// The module's 16-bit codes stop at the plane: a character beyond it is no
// character of a UTF-8 text, and reads as U+FFFD, one byte at a time.
TEST(Utf8Test, ModuleTextsStayInThePlane) {
  EXPECT_TRUE(TextFits("caf\xC3\xA9 \xE3\x81\x82", TextCodePage::Utf8));
  EXPECT_FALSE(TextFits("\xF0\x9F\x98\x80", TextCodePage::Utf8));
  std::vector<uint16_t> codes;
  ForEachCode("\xF0\x9F\x98\x80!", TextCodePage::Utf8,
              [&](const CodeUnit& unit) { codes.push_back(unit.code); });
  EXPECT_EQ(codes,
            (std::vector<uint16_t>{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, '!'}));
}

}  // namespace
}  // namespace swfgen
