// The movie file on both sides of a module call: the path argument the
// module is given, and the header of what it wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "playback/movie.h"

namespace swfgen::cli {

// The file argument for the module: the path itself when it is plain
// ASCII, else a file: URL of its absolute form with every other byte
// percent-encoded. The module's texts are Shift-JIS, so a UTF-8 name passed
// as it stands would be written under its Shift-JIS bytes; a path with a
// colon would be taken for a URL.
std::string ModuleFileArgument(const std::string& path);

struct MovieHeader {
  int64_t width = 0, height = 0;  // pixels
  double frameRate = 0;
  int frames = 0;
};

// The header of a movie read back.
MovieHeader HeaderOf(const playback::Movie& movie);
// The header of an SWF movie, read by the exporter's reader alone; nothing
// when it is none.
std::optional<MovieHeader> ReadMovieHeader(std::string_view movie);

}  // namespace swfgen::cli
