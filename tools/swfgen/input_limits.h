// How much of each input the command line reads, at most: each is read
// whole before its reader starts, so a file past its limit is refused
// before it takes the memory (a device or a FIFO never is a file).
#pragma once

#include <cstdint>

#include "swfgen/limits.h"

namespace swfgen::cli {

// A movie for export, inspect and render: what the reader inflates a CWS
// movie to at most bounds an FWS file too, and a CWS file's deflated body
// is no larger than what it inflates to.
inline constexpr int64_t kMaxMovieFileBytes = kMaxReadMovieBytes;

// A text for text and moving (--text-file, -): one line. SWFMoving takes at
// most kMaxMovingCharacters, each 3 bytes at most in UTF-8 (the module's
// codes stop at U+FFFF); SWFText lays out any number, but a title of a
// million bytes is no line anyone draws.
inline constexpr int64_t kMaxTextFileBytes = int64_t{1} << 20;
static_assert(kMaxTextFileBytes > 3 * kMaxMovingCharacters);

// A record set for graph (-i, -): as many bytes as the module takes of a
// record set's cells; a file of more holds more than any chart draws, or
// cells swollen with quotes and escapes.
inline constexpr int64_t kMaxRecordFileBytes = kMaxGraphTableBytes;

// The jobs of a batch: all are held at once, a few hundred bytes each
// beside the line that gives them, so a million lines of 60 bytes.
inline constexpr int64_t kMaxJobFileBytes = int64_t{64} << 20;

// An extension script for run: compiled whole by the script engine.
inline constexpr int64_t kMaxScriptFileBytes = int64_t{64} << 20;

}  // namespace swfgen::cli
