/*
 * Builds the path argument handed to a module and reduces SWF data, parsed or still raw bytes, to
 * a header of size, rate and frame count.
 */
#include "movie_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "playback/movie_error.h"
#include "playback/read_movie.h"

namespace swfgen::cli {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
         c == '~' || c == '/';
}

}  // namespace

std::string ModuleFileArgument(const std::string& path) {
  const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    return c >= 0x20 && c < 0x7F && c != ':';
  });
  if (plain) return path;
  std::string url = "file://";
  // The unsigned type keeps byte 0xE3 as "%E3"; a negative char would widen to eight hex digits
  // and be cut short.
  for (unsigned char c : std::filesystem::absolute(path).string()) {
    if (IsUnreserved(c)) {
      url += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      url += escape;
    }
  }
  return url;
}

MovieHeader HeaderOf(const playback::Movie& movie) {
  const SWFRect& frame = movie.frameSize;
  MovieHeader header;
  // Widening first keeps the subtraction from overflowing; 0 to 11000 twips gives 550 pixels, and
  // a remainder is dropped.
  header.width = (int64_t{frame.Xmax} - frame.Xmin) / 20;
  header.height = (int64_t{frame.Ymax} - frame.Ymin) / 20;
  header.frameRate = movie.frameRate;
  header.frames = movie.frameCount;
  return header;
}

std::optional<MovieHeader> ReadMovieHeader(std::string_view movie) {
  try {
    return HeaderOf(playback::ReadMovieHeader(
        {reinterpret_cast<const uint8_t*>(movie.data()), movie.size()}));
  } catch (const playback::MovieError&) {
    return std::nullopt;
  }
}

}  // namespace swfgen::cli
