#include "builders/graph_table.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "builders/leading_integer.h"

namespace swfgen {
namespace {

// -- A cell's characters -------------------------------------------------

// The characters of Shift-JIS and CP1252 that numbers are written with
// beyond ASCII, as the Unicode characters they stand for.
struct Mapped {
  uint16_t code;
  char32_t character;
};
constexpr Mapped kShiftJisCharacters[] = {
    {0x5C, U'\u00A5'},    // JIS X 0201 has the yen sign at 0x5C
    {0x8140, U'\u3000'},  // ideographic space
    {0x817C, U'\u2212'},  // minus sign
    {0x818F, U'\uFFE5'},  // fullwidth yen sign
    {0x8190, U'\uFF04'},  // fullwidth dollar sign
    {0x8191, U'\uFFE0'},  // fullwidth cent sign
    {0x8192, U'\uFFE1'},  // fullwidth pound sign
    {0x8193, U'\uFF05'},  // fullwidth percent sign
    {0x8143, U'\uFF0C'},  // fullwidth comma
    {0x8144, U'\uFF0E'},  // fullwidth full stop
    {0x8169, U'\uFF08'},  // fullwidth parentheses
    {0x816A, U'\uFF09'}, {0x817B, U'\uFF0B'},  // fullwidth plus sign
    {0x897E, U'\u5186'},                       // 円
    {0x8CB3, U'\u5143'},                       // 元
};
constexpr uint16_t kShiftJisFullwidthZero = 0x824F;

char32_t ShiftJisCharacter(uint16_t code) {
  if (code >= kShiftJisFullwidthZero && code < kShiftJisFullwidthZero + 10)
    return U'\uFF10' + (code - kShiftJisFullwidthZero);
  for (const Mapped& m : kShiftJisCharacters)
    if (m.code == code) return m.character;
  // Nothing else a number is written with: any code that is no ASCII
  // stays apart from it.
  return code < 0x80 ? code : U'\uFFFD';
}

// CP1252 is Latin-1 but for 0x80 to 0x9F, where it has the euro sign.
char32_t WesternCharacter(uint16_t code) {
  return code == 0x80 ? U'\u20AC' : code;
}

// Full-width forms as the ASCII they are drawn for, and the full-width
// currency signs as their own.
char32_t Narrowed(char32_t c) {
  if (c >= U'\uFF01' && c <= U'\uFF5E') return c - 0xFEE0;
  switch (c) {
    case U'\uFFE0':
      return U'\u00A2';
    case U'\uFFE1':
      return U'\u00A3';
    case U'\uFFE5':
      return U'\u00A5';
    default:
      return c;
  }
}

std::u32string CharactersOf(std::string_view cell, TextCodePage page) {
  std::u32string characters;
  ForEachCode(cell, page, [&](const CodeUnit& unit) {
    const char32_t c =
        page == TextCodePage::ShiftJis  ? ShiftJisCharacter(unit.code)
        : page == TextCodePage::Western ? WesternCharacter(unit.code)
                                        : unit.code;
    characters.push_back(Narrowed(c));
  });
  return characters;
}

// -- A number as written ---------------------------------------------------

// Blanks around the parts of a number, and between its thousands.
bool IsBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u2007' ||
         c == U'\u2009' || c == U'\u202F' || c == U'\u3000';
}
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsSign(char32_t c) { return c == U'-' || c == U'+' || c == U'\u2212'; }

// Signs spreadsheets write before or after an amount; an ISO 4217 code
// (three capital letters) is one too.
constexpr std::u32string_view kCurrencies[] = {
    U"US$", U"NZ$", U"HK$", U"CHF", U"R$",  U"A$", U"C$", U"S$", U"kr.",
    U"kr",  U"zł",  U"Kč",  U"Ft",  U"lei", U"Rs", U"$",  U"€",  U"£",
    U"¥",   U"¢",   U"₩",   U"₹",   U"₽", U"₺",  U"₪",  U"₫",  U"฿",
    U"₴",   U"₦",   U"₱",   U"₡",   U"₲",   U"₵",  U"₸",  U"円", U"元",
};

bool IsCapital(char32_t c) { return c >= U'A' && c <= U'Z'; }

void TrimBlanks(std::u32string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
}

// Takes a currency sign off the front (atEnd: the back) of text, and the
// blanks after it; true when there was one.
bool TakeCurrency(std::u32string_view& text, bool atEnd) {
  const auto take = [&](size_t length) {
    if (atEnd) {
      text.remove_suffix(length);
    } else {
      text.remove_prefix(length);
    }
    TrimBlanks(text);
    return true;
  };
  for (const std::u32string_view sign : kCurrencies) {
    if (atEnd ? text.ends_with(sign) : text.starts_with(sign))
      return take(sign.size());
  }
  if (text.size() < 3) return false;
  const std::u32string_view code =
      atEnd ? text.substr(text.size() - 3) : text.substr(0, 3);
  if (!std::all_of(code.begin(), code.end(), IsCapital)) return false;
  return take(3);
}

// Takes a sign off the front of text: -1 for a minus, 1 for a plus, 0 for
// none.
int TakeSign(std::u32string_view& text) {
  if (text.empty() || !IsSign(text.front())) return 0;
  const int sign = text.front() == U'+' ? 1 : -1;
  text.remove_prefix(1);
  TrimBlanks(text);
  return sign;
}

// The digits of text in ASCII with '.' before the fraction: the first
// group of one to three digits, each later one of three after the same
// separator (the notation's, a blank, or an apostrophe as the Swiss write
// it), then the decimal mark and digits; or digits without separators.
std::optional<std::string> PlainDigits(std::u32string_view text, char32_t point,
                                       char32_t thousands) {
  std::string plain;
  size_t i = 0, whole = 0;
  const auto digits = [&] {
    const size_t start = i;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      plain.push_back(static_cast<char>(text[i]));
    return i - start;
  };
  const size_t first = digits();
  whole = first;
  if (first > 0 && first <= 3 && text[0] != U'0' && i < text.size()) {
    const char32_t separator = text[i];
    if (separator == thousands || IsBlank(separator) || separator == U'\'' ||
        separator == U'\u2019') {
      while (i < text.size() && text[i] == separator) {
        ++i;
        if (digits() != 3) return std::nullopt;
        whole += 3;
      }
    }
  }
  if (i < text.size() && text[i] == point) {
    ++i;
    plain.push_back('.');
    if (digits() == 0) return std::nullopt;
  } else if (first == 0) {
    return std::nullopt;
  }
  if (i != text.size() || whole > kMaxWrittenDigits) return std::nullopt;
  return plain;
}

}  // namespace

std::optional<double> ReadWrittenNumber(std::string_view cell,
                                        NumberNotation notation,
                                        TextCodePage page) {
  if (notation == NumberNotation::Leading) return LeadingDecimal(cell);
  const std::u32string characters = CharactersOf(cell, page);
  std::u32string_view text = characters;
  TrimBlanks(text);
  // An accounting negative: "(1,234)", "($5)".
  const bool bracketed =
      text.size() >= 2 && text.front() == U'(' && text.back() == U')';
  if (bracketed) {
    text = text.substr(1, text.size() - 2);
    TrimBlanks(text);
  }
  bool percent = false;
  if (!text.empty() && text.back() == U'%') {
    percent = true;
    text.remove_suffix(1);
    TrimBlanks(text);
  }
  // A sign before or after a leading currency, or a currency after.
  int sign = TakeSign(text);
  bool currency = TakeCurrency(text, false);
  if (sign == 0) sign = TakeSign(text);
  if (!currency) currency = TakeCurrency(text, true);
  if ((currency && percent) || (bracketed && sign != 0)) return std::nullopt;
  const bool comma = notation == NumberNotation::Comma;
  const std::optional<std::string> digits =
      PlainDigits(text, comma ? U',' : U'.', comma ? U'.' : U',');
  if (!digits) return std::nullopt;
  double magnitude = 0;
  std::from_chars(digits->data(), digits->data() + digits->size(), magnitude,
                  std::chars_format::fixed);
  return sign < 0 || bracketed ? -magnitude : magnitude;
}

GraphValues ReadGraphValues(const GraphTable& table, NumberNotation notation,
                            TextCodePage page) {
  GraphValues values;
  values.rows.reserve(table.empty() ? 0 : table.size() - 1);
  for (size_t r = 1; r < table.size(); ++r) {
    const GraphRow& row = table[r];
    std::vector<double>& read = values.rows.emplace_back();
    read.reserve(row.empty() ? 0 : row.size() - 1);
    for (size_t i = 1; i < row.size(); ++i) {
      std::optional<double> value = ReadWrittenNumber(row[i], notation, page);
      if (!value) {
        if (!values.firstNonNumber) values.firstNonNumber = {r, i};
        value = LeadingDecimal(row[i]);
      }
      read.push_back(*value);
      values.largest = std::max(values.largest, *value);
      values.smallest = std::min(values.smallest, *value);
    }
  }
  return values;
}

}  // namespace swfgen
