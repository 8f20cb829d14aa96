// The platform services of the script host: loading the module and the
// Shift-JIS (code page 932) and Western (code page 1252) conversions at the
// script boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Script texts are converted to the module's code page, TextCodePage,
// before the module gets them.
#include "swfgen/code_page.h"

namespace swfgen::host {

using InitWrapperFn = int (*)(void* hostTable, uint32_t size);

// The module's QX_InitWrapper; nothing with error set when the module or
// the entry point cannot be found. The module stays loaded.
[[nodiscard]] InitWrapperFn LoadModule(const std::string& path,
                                       std::string& error);

// The bytes of the regular file at path (UTF-8); nothing, with problem set
// ("it is a folder"), for one that cannot be opened, is no regular file (a
// folder, a FIFO, a device: told before anything is read, and opened so
// that nothing blocks) or holds more than limit bytes.
[[nodiscard]] std::optional<std::string> ReadRegularFile(
    const std::string& path, uint64_t limit, std::string& problem);
// The problem of a file past limit, for both platforms' reading: "it is
// more than the 64 MiB that is read".
inline std::string TooLarge(uint64_t limit) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  const std::string most = limit % kMiB == 0
                               ? std::to_string(limit / kMiB) + " MiB"
                               : std::to_string(limit) + " bytes";
  return "it is more than the " + most + " that is read";
}

// UTF-8 to code page 932; nothing when a character has no CP932 form or the
// text is not valid UTF-8.
[[nodiscard]] std::optional<std::string> Utf8ToCp932(std::string_view text);
// The same for code page 1252.
[[nodiscard]] std::optional<std::string> Utf8ToCp1252(std::string_view text);
// Code page 932 to UTF-8; a byte that does not decode becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view text);

}  // namespace swfgen::host
