// The host's notes library on Windows: ordinal 10 of QXNOTES.DLL, which
// turns a file URL into a local path in the ANSI code page.
#pragma once

#include <cstdint>

namespace swfgen {

// Ordinal 10 of the library named library (the search of LoadLibraryA),
// loaded now; null when the library or the ordinal cannot be found.
[[nodiscard]] void* LoadNotesService(const char* library);

// Calls service(url, buffer, bufferSize) with the arguments on the stack
// and puts the stack pointer back afterwards itself: the library's calling
// convention is not known, and a cdecl service leaves its arguments on the
// stack where a stdcall one pops them.
[[nodiscard]] int CallNotesService(void* service, const char* url, char* buffer,
                                   uint32_t bufferSize);

}  // namespace swfgen
