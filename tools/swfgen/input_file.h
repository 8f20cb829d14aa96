// Every file the command line reads whole goes through here: a movie for
// export and inspect, a text file, a record set, a jobs file, a script.
// Each is a regular file or standard input ("-"), at most its limit
// (input_limits.h), refused in one line, "cannot read NAME: REASON", NAME
// as messages show a path or "standard input":
//   it is a folder
//   it is a character device, not a regular file  (a block device, a FIFO
//     (a named pipe), a socket: the same; a FIFO or a socket adds that -
//     reads standard input)
//   it is 3 GiB, more than the 256 MiB a movie may be
//   it holds more than the 1 MiB a text may be       (standard input)
//   it is a terminal (pipe a movie into it)          (movies only)
//   the system's words for what open or read said
// The size of a file is known before it is read; standard input is read
// until its limit and no further. A device or a FIFO is never opened for
// more than that look: /dev/zero, a FIFO that nobody writes and a sparse
// file of gigabytes are refused at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input_limits.h"

namespace swfgen::cli {

struct InputKind {
  std::string_view noun;  // in messages: "a movie"
  int64_t maxBytes;
  // The signatures a file of this kind starts with, if it has one: when
  // its first bytes show none, reading stops there and the reader refuses
  // those bytes in its own words.
  std::array<std::string_view, 2> signatures{};
  bool fromTerminal = true;  // standard input may be a terminal
};

inline constexpr InputKind kMovieInput{
    "a movie", kMaxMovieFileBytes, {"FWS", "CWS"}, false};
inline constexpr InputKind kTextInput{"a text", kMaxTextFileBytes};
inline constexpr InputKind kRecordInput{"a table", kMaxRecordFileBytes};
inline constexpr InputKind kJobInput{"a jobs file", kMaxJobFileBytes};
inline constexpr InputKind kScriptInput{"a script", kMaxScriptFileBytes};

// The bytes of path ("-": standard input) as kind, or nothing with error
// set to the refusal.
std::optional<std::string> ReadInput(const std::string& path,
                                     const InputKind& kind, std::string& error);

// What messages call the input at path: "standard input" for "-".
std::string InputName(const std::string& path);

// "3 GiB", "1.5 MiB", "512 bytes".
std::string SizeText(int64_t bytes);

}  // namespace swfgen::cli
