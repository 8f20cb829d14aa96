// Lengths in twips, the unit of every SWF coordinate: 20 to the pixel.
#pragma once

#include <cstdint>

#include "swfgen/limits.h"

namespace swfgen {

// Whole pixels in twips, in 64 bits so that no 32-bit pixel value overflows.
constexpr int64_t TwipsFromPixels(int64_t pixels) {
  return pixels * kTwipsPerPixel;
}
constexpr int64_t TwipsFromPixels(int32_t pixels) {
  return TwipsFromPixels(int64_t{pixels});
}
// Fractional pixels (an animation's steps) in fractional twips.
constexpr double TwipsFromPixels(double pixels) {
  return pixels * kTwipsPerPixel;
}

// Twips in whole pixels, truncated toward zero.
constexpr int64_t PixelsFromTwips(int64_t twips) {
  return twips / kTwipsPerPixel;
}

}  // namespace swfgen
