// Conversions from the builders' double and 64-bit arithmetic into the
// integer fields of SWF records, defined for every input; the fields'
// limits are those of swfgen/limits.h.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "swf/twips.h"
#include "swfgen/limits.h"

namespace swfgen {

// Truncates toward zero, as a C cast does wherever the value is finite and
// within [lo, hi]; a value beyond the range gives its nearest end, NaN gives
// 0. lo and hi must be exactly representable as doubles.
constexpr int64_t TruncClamp(double value, int64_t lo, int64_t hi) {
  if (value != value) return 0;  // NaN
  if (value <= static_cast<double>(lo)) return lo;
  if (value >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(value);
}

constexpr int32_t TruncToInt32(double value) {
  return static_cast<int32_t>(TruncClamp(value,
                                         std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
}

// Products of 32-bit values scaled by a double stay far inside this range.
constexpr int64_t TruncToInt64(double value) {
  return TruncClamp(value, -(int64_t{1} << 62), int64_t{1} << 62);
}

constexpr int64_t Clamp64(int64_t value, int64_t lo, int64_t hi) {
  return value < lo ? lo : (value > hi ? hi : value);
}

constexpr bool FitsBitField31(int64_t value) {
  return value >= kBitField31Min && value <= kBitField31Max;
}

// A RECT or MATRIX field from a 64-bit value: kept within its 31-bit field.
constexpr int32_t BitField31(int64_t value) {
  return static_cast<int32_t>(Clamp64(value, kBitField31Min, kBitField31Max));
}

// A MATRIX field from a double: truncated, kept within its 31-bit field.
constexpr int32_t MatrixField(double value) {
  return static_cast<int32_t>(
      TruncClamp(value, kBitField31Min, kBitField31Max));
}

// Font units of the 1024 em times a pixel size, in twips (20 / 1024).
constexpr double kEmUnitsToTwips = 0.01953125;

// A text height in pixels that its field holds; a height of 0 or below gives
// no movie.
constexpr bool TextHeightFits(int64_t pixels) {
  return pixels >= kMinTextHeight && pixels <= kMaxTextHeight;
}

}  // namespace swfgen
