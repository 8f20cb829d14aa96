#include "builders/leading_integer.h"

#include <charconv>
#include <limits>

namespace swfgen {

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips the leading white space and sign; true for a minus.
bool SkipSpaceAndSign(std::string_view text, size_t& i) {
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return negative;
}

}  // namespace

int32_t LeadingInteger(std::string_view text) {
  size_t i = 0;
  const bool negative = SkipSpaceAndSign(text, i);
  // Accumulate the magnitude up to just past the int32 range, then stop
  // growing: the rest of the digits only decide nothing more.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - '0');
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double LeadingDecimal(std::string_view text) {
  size_t i = 0;
  const bool negative = SkipSpaceAndSign(text, i);
  const std::string_view number = text.substr(i);
  // from_chars would take a second sign; a number starts with a digit, or a
  // point and a digit.
  const bool startsNumber =
      !number.empty() &&
      (IsDigit(number[0]) ||
       (number[0] == '.' && number.size() > 1 && IsDigit(number[1])));
  if (!startsNumber) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  double magnitude = 0;
  const std::from_chars_result parsed =
      std::from_chars(number.data(), number.data() + number.size(), magnitude,
                      std::chars_format::fixed);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Too many digits for a double: far beyond the range, or far below 1.
    const size_t point = number.find_first_not_of("0123456789");
    const std::string_view whole = number.substr(0, point);
    magnitude =
        whole.find_first_not_of('0') != std::string_view::npos ? kMax : 0;
  }
  const double value = negative ? -magnitude : magnitude;
  return value > kMax ? kMax : (value < kMin ? kMin : value);
}

}  // namespace swfgen
