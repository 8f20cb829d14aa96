// The host's file-URL service (ordinal 10 of the notes library, named
// FilePathToLocalURL in the module's messages): turns the file URL a script
// passes into a local path for the movie file.
#pragma once

#include <cstdint>

#include "swfgen/limits.h"

namespace swfgen {

// Writes the NUL-terminated local path of url into buffer (bufferSize bytes
// including the NUL). Returns non-zero on success, 0 when url cannot be
// converted or the path does not fit.
[[nodiscard]] int FilePathToLocalURL(const char* url, char* buffer,
                                     uint32_t bufferSize);

}  // namespace swfgen
