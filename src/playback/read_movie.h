// Reads an SWF file (FWS, or CWS through zlib) into a Movie: the model of
// src/swf, indexed for playing. A damaged file, a movie past the reader's
// bounds (swfgen/limits.h) or a tag, fill or action the exporter cannot
// draw faithfully throws a MovieError that names the byte, or the tag or
// action and its frame.
#pragma once

#include <cstdint>
#include <span>

#include "playback/movie.h"

namespace swfgen::playback {

// For the export, the first tag or action it cannot draw refuses the
// movie. For inspect, every tag is listed (Movie::tags) and what the export
// cannot draw is noted there, not thrown: only a damaged movie or one past
// the reader's bounds fails.
enum class ReadFor { Export, Inspect };

Movie ReadMovie(std::span<const uint8_t> file,
                ReadFor purpose = ReadFor::Export);

// The movie's header alone: signature, version, length, frame size, rate
// and count, nothing of its tags read (a CWS file inflated only as far).
Movie ReadMovieHeader(std::span<const uint8_t> file);

}  // namespace swfgen::playback
