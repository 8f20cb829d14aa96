// Decimal text to numbers as the C library reads it: optional white space
// and sign, then digits up to the first other character; 0 without digits.
// Values beyond 32 bits saturate instead of being undefined.
#pragma once

#include <cstdint>
#include <string_view>

namespace swfgen {

int32_t LeadingInteger(std::string_view text);

// The leading decimal number with its fraction, as the C locale writes it:
// digits, then an optional '.' and digits (an exponent is not read, so 1e3
// is 1). Saturates at the 32-bit integer range like LeadingInteger, so a
// text whose number is an integer reads as exactly LeadingInteger's value.
double LeadingDecimal(std::string_view text);

}  // namespace swfgen
