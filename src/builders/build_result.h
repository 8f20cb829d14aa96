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

}  // namespace swfgen
