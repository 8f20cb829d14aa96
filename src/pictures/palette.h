// One palette for all the frames of an animation: the colours themselves
// where they are 256 or fewer, else 256 chosen by median cut (each box of
// colours split at the median of its widest channel, weighted by how
// often the colours are drawn), with each colour then drawn as the
// nearest of them.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "pictures/raster.h"

namespace swfgen::pictures {

class Palette {
 public:
  // Counts the colours of the pixels (0xRRGGBB).
  void Count(const uint32_t* rgb, size_t n);
  // Chooses at most size colours of those counted.
  void Choose(size_t size);
  const std::vector<uint32_t>& Colors() const { return colors_; }
  // The index of the colour nearest rgb.
  uint8_t IndexOf(uint32_t rgb);

 private:
  // Past this many distinct colours, colours are counted by their top 5
  // bits a channel, so that counting stays bounded.
  static constexpr size_t kMaxCounted = size_t{1} << 20;
  std::unordered_map<uint32_t, uint64_t> counts_;
  bool coarse_ = false;
  std::vector<uint32_t> colors_;
  std::unordered_map<uint32_t, uint8_t> index_;
};

}  // namespace swfgen::pictures
