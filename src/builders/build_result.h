// What a movie builder reports to its script function: the movie's size, or
// the refusal of a value the movie cannot hold (nothing written) or of a
// file that could not be written (the previous file intact).
#pragma once

#include <cstdint>

#include "swfgen/refusal.h"

namespace swfgen {

struct MovieSize {
  int32_t width = 0;   // pixels
  int32_t height = 0;  // pixels
};

using BuildResult = Result<MovieSize>;

// Where a builder saves its movie, and the character ids that carry over
// from one movie to the next. A movie whose file could not be opened was
// never written, and the module's next movie numbers its characters on
// from its last id: ids stay unique within each file, and a run of calls
// writes the bytes it always has. Any other outcome leaves nothing to
// carry. Without carriedIds the movie numbers from 1.
struct MovieTarget {
  // A plain path: no carry. NOLINTNEXTLINE(google-explicit-constructor)
  MovieTarget(const char* path) : path(path) {}
  MovieTarget(const char* path, uint16_t& carriedIds)
      : path(path), carriedIds(&carriedIds) {}

  uint16_t IdsBefore() const { return carriedIds ? *carriedIds : 0; }

  const char* path;
  uint16_t* carriedIds = nullptr;
};

}  // namespace swfgen
