// Decimal text to integer as the C library reads it: optional white space
// and sign, then digits up to the first other character; 0 without digits.
// Values beyond 32 bits saturate instead of being undefined.
#pragma once

#include <cstdint>
#include <string_view>

namespace swfgen {

int32_t LeadingInteger(std::string_view text);

}  // namespace swfgen
