// Reads an SWF file (FWS, or CWS through zlib) into a Movie. A damaged file
// or a tag, fill or action the exporter cannot draw faithfully throws a
// MovieError that names the byte, or the tag or action and its frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "playback/movie.h"

namespace swfgen::playback {

// The largest uncompressed movie read: a CWS header may claim 4 GiB.
constexpr uint32_t kMaxMovieBytes = 256u << 20;

Movie ReadMovie(std::span<const uint8_t> file);

// The movie's header alone: signature, version, length, frame size, rate
// and count, nothing of its tags read (a CWS file inflated only as far).
Movie ReadMovieHeader(std::span<const uint8_t> file);

// The uncompressed movie: the file itself for FWS, inflated for CWS.
std::vector<uint8_t> UncompressedMovie(std::span<const uint8_t> file);

}  // namespace swfgen::playback
