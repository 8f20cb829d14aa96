/*
 * Reduces the colours of an animation to a small palette and maps colours to it. Count is called
 * for all the pixels first, then Choose, then IndexOf, which reads what Choose left. When the
 * counted colours fit they are kept exactly; otherwise boxes of colours are split until there are
 * enough, and each box gives its mean.
 */
#include "pictures/palette.h"

#include <algorithm>
#include <array>
#include <limits>

namespace swfgen::pictures {
namespace {

int Channel(uint32_t rgb, int c) { return (rgb >> (16 - 8 * c)) & 0xff; }

// A group of distinct colours, each with the number of times it was drawn.
struct Box {
  std::vector<std::pair<uint32_t, uint64_t>> colors;
  int widest = 0;  // channel
  int range = 0;
  void Measure() {
    // Starting below 0 lets a box of a single colour get range 0, which marks it as impossible to
    // split.
    range = -1;
    for (int c = 0; c < 3; ++c) {
      int lo = 255, hi = 0;
      for (const auto& [rgb, n] : colors) {
        lo = std::min(lo, Channel(rgb, c));
        hi = std::max(hi, Channel(rgb, c));
      }
      if (hi - lo > range) {
        range = hi - lo;
        widest = c;
      }
    }
  }
  uint32_t Mean() const {
    std::array<uint64_t, 3> sum{};
    uint64_t total = 0;
    for (const auto& [rgb, n] : colors) {
      for (int c = 0; c < 3; ++c) sum[c] += Channel(rgb, c) * n;
      total += n;
    }
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
      out = out << 8 | static_cast<uint32_t>((sum[c] + total / 2) / total);
    return out;
  }
};

}  // namespace

void Palette::Count(const uint32_t* rgb, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = rgb[i] & 0xffffff;
    if (coarse_) c &= 0xf8f8f8;
    ++counts_[c];
    // Merging leaves at most 32 levels a channel, 32768 colours, so this happens only once.
    if (!coarse_ && counts_.size() > kMaxCounted) {
      std::unordered_map<uint32_t, uint64_t> merged;
      for (const auto& [color, count] : counts_)
        merged[color & 0xf8f8f8] += count;
      counts_ = std::move(merged);
      coarse_ = true;
    }
  }
}

void Palette::Choose(size_t size) {
  colors_.clear();
  index_.clear();
  // Coarse colours have lost their low bits and are not the drawn ones, so they are never taken as
  // exact.
  if (counts_.size() <= size && !coarse_) {
    for (const auto& [rgb, n] : counts_) colors_.push_back(rgb);
    // The map's order is arbitrary; sorting gives the same palette for the same colours.
    std::sort(colors_.begin(), colors_.end());
    for (size_t i = 0; i < colors_.size(); ++i)
      index_[colors_[i]] = static_cast<uint8_t>(i);
    return;
  }
  std::vector<Box> boxes(1);
  boxes[0].colors.assign(counts_.begin(), counts_.end());
  boxes[0].Measure();
  while (boxes.size() < size) {
    auto widest = std::max_element(
        boxes.begin(), boxes.end(),
        [](const Box& a, const Box& b) { return a.range < b.range; });
    // The widest box has a single colour, so no box can be split further.
    if (widest->range <= 0) break;
    Box& box = *widest;
    const int c = box.widest;
    std::sort(box.colors.begin(), box.colors.end(),
              [c](const auto& a, const auto& b) {
                return Channel(a.first, c) < Channel(b.first, c);
              });
    uint64_t total = 0, half = 0;
    for (const auto& entry : box.colors) total += entry.second;
    size_t cut = 0;
    // Both sides keep at least one colour. Counts of 5, 1, 1 stop at once and cut is raised to 1;
    // counts of 1, 1, 5 stop at 2.
    while (cut + 1 < box.colors.size() &&
           half + box.colors[cut].second < total / 2)
      half += box.colors[cut++].second;
    cut = std::max<size_t>(cut, 1);
    Box upper;
    upper.colors.assign(box.colors.begin() + static_cast<ptrdiff_t>(cut),
                        box.colors.end());
    box.colors.resize(cut);
    box.Measure();
    upper.Measure();
    // This may move the boxes in memory, so the reference box must not be used after it.
    boxes.push_back(std::move(upper));
  }
  for (const Box& box : boxes) colors_.push_back(box.Mean());
}

uint8_t Palette::IndexOf(uint32_t rgb) {
  rgb &= 0xffffff;
  if (auto it = index_.find(rgb); it != index_.end()) return it->second;
  size_t best = 0;
  // The largest squared distance is 3 * 255 * 255 = 195075, well within an int. On a tie the lower
  // index wins.
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < colors_.size(); ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) {
      const int e = Channel(rgb, c) - Channel(colors_[i], c);
      d += e * e;
    }
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  // The colours of a frame are few and repeat: each is looked up once.
  if (index_.size() < kMaxCounted) index_[rgb] = static_cast<uint8_t>(best);
  return static_cast<uint8_t>(best);
}

}  // namespace swfgen::pictures
