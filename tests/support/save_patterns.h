// The two byte patterns that save_loop writes over its target: movie-sized
// (a few hundred kilobytes, so that a kill often lands in the middle of the
// writes) and different in every byte, so that a torn file is never taken
// for either.
#pragma once

#include <cstdint>
#include <vector>

namespace swfgen::testing {

inline const std::vector<uint8_t>& SavePattern(int which) {
  static const auto make = [](uint8_t seed) {
    std::vector<uint8_t> bytes(384 * 1024 + seed);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
  };
  static const std::vector<uint8_t> patterns[2] = {make(1), make(2)};
  return patterns[which & 1];
}

}  // namespace swfgen::testing
