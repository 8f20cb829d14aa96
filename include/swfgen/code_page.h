#pragma once

// The code pages a script's texts come in, shared by the module, which reads
// them, and the script host, which converts to them.

#include <cstdint>

namespace swfgen {

// The code page a text's bytes are read in, by its Windows number.
enum class TextCodePage : uint16_t {
  ShiftJis = 932,
  Western = 1252,  // CP1252
  Utf8 = 65001,
};

}  // namespace swfgen
