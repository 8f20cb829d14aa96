// GDI's 16.16 FIXED values and the little-endian fields of its outline
// records: what the code that writes native outlines and the code that reads
// them both work in.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "font/gdi_types.h"

namespace swfgen {

// A FIXED as the one 32-bit value it is in a record: value the high half,
// fract the low.
constexpr int32_t RawFixed(FIXED f) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<uint16_t>(f.value)) << 16 | f.fract);
}

constexpr FIXED FixedFromRaw(int32_t raw) {
  const auto bits = static_cast<uint32_t>(raw);
  return FIXED{static_cast<uint16_t>(bits & 0xFFFF),
               static_cast<int16_t>(bits >> 16)};
}

// (a + b) >> 1 on raw values, with sign and without overflow: the midpoint
// rounded towards minus infinity, as the implied on-curve point between two
// quadratic controls is.
constexpr int32_t RawMidpoint(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) + b) >> 1);
}

// A point as its two raw 16.16 coordinates.
struct RawPoint {
  int32_t x;
  int32_t y;
};

// Per coordinate: RawMidpoint.
constexpr RawPoint RawMidpoint(RawPoint a, RawPoint b) {
  return {RawMidpoint(a.x, b.x), RawMidpoint(a.y, b.y)};
}

// Per coordinate: RawMidpoint.
constexpr POINTFX MidpointFX(POINTFX a, POINTFX b) {
  return POINTFX{FixedFromRaw(RawMidpoint(RawFixed(a.x), RawFixed(b.x))),
                 FixedFromRaw(RawMidpoint(RawFixed(a.y), RawFixed(b.y)))};
}

// x * 65536 truncated towards zero. Values without a 16.16 form saturate
// instead of overflowing; NaN is 0.
inline int32_t FixedFromDouble(double x) {
  const double scaled = std::trunc(x * 65536.0);
  if (std::isnan(scaled)) return 0;
  if (scaled < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  if (scaled > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(scaled);
}

// The records' fields are little-endian; on such a host each is one load or
// one store.
template <class T>
T LoadLittleEndian(const uint8_t* p) {
  T v{};
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (size_t i = 0; i < sizeof v; ++i)
      v = static_cast<T>(v | static_cast<T>(p[i]) << 8 * i);
  }
  return v;
}

template <class T>
void StoreLittleEndian(uint8_t* p, T v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (size_t i = 0; i < sizeof v; ++i)
      p[i] = static_cast<uint8_t>(v >> 8 * i);
  }
}

}  // namespace swfgen
