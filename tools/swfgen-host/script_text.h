// Texts as the script engine holds them and as the outside has them. The
// engine keeps a character beyond U+FFFF as a surrogate pair and encodes
// each half on its own (CESU-8); files, terminals and the code page
// conversions want UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "swfgen/utf8.h"

namespace swfgen::host {

// The engine's form of a UTF-8 text; nothing when it is not UTF-8, with
// badOffset set to the first byte that is not.
std::optional<std::string> EngineText(std::string_view utf8, size_t& badOffset);

// An engine text as UTF-8: surrogate pairs joined, a lone surrogate (or any
// byte that does not decode) as U+FFFD.
std::string Utf8Text(std::string_view engineText);

// "U+1F600".
std::string CodePointName(char32_t c);

// text in single quotes, as messages show a value.
std::string Quote(std::string_view text);

}  // namespace swfgen::host
