// Shift-JIS (code page 932) bytes of a UTF-8 text, from the platform's own
// converter, so that the module's stored bytes are checked against an
// encoder independent of them.
#pragma once

#include <string>

namespace swfgen::testing {

// Fails the current test when text has no code page 932 form.
std::string Sjis(const std::string& utf8);

}  // namespace swfgen::testing
