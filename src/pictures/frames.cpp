/*
 * Holds the pixel, rectangle and timing helpers that the encoders share; none of them keeps state,
 * and the two that read images expect premultiplied 32-bit pixels stored row after row.
 */
#include <algorithm>
#include <cmath>

#include "pictures/encoders.h"

namespace swfgen::pictures {

std::vector<uint8_t> StraightRgba(const Image& image) {
  std::vector<uint8_t> out(image.pixels.size() * 4);
  uint8_t* p = out.data();
  for (uint32_t pixel : image.pixels) {
    const RGBA c = Unpremultiplied(pixel);
    *p++ = c.r;
    *p++ = c.g;
    *p++ = c.b;
    *p++ = c.a;
  }
  return out;
}

Rect ChangedRect(const Image& before, const Image& after) {
  int left = after.width, right = -1, top = after.height, bottom = -1;
  for (int y = 0; y < after.height; ++y) {
    const uint32_t* a =
        before.pixels.data() + static_cast<size_t>(y) * after.width;
    const uint32_t* b =
        after.pixels.data() + static_cast<size_t>(y) * after.width;
    int x = 0;
    while (x < after.width && a[x] == b[x]) ++x;
    if (x == after.width) continue;
    // This needs no bounds check: the row is known to differ at x, so the scan stops there at the
    // latest.
    int last = after.width - 1;
    while (a[last] == b[last]) --last;
    left = std::min(left, x);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

std::vector<int> Centiseconds(size_t count, double frameSeconds) {
  std::vector<int> delays(count);
  // Rounding the frame times rather than the lengths keeps errors from adding up: at 12 frames a
  // second the times 0, 8, 17, 25 give delays of 8, 9 and 8.
  const auto at = [&](size_t i) {
    return static_cast<long long>(std::llround(i * frameSeconds * 100));
  };
  for (size_t i = 0; i < count; ++i)
    delays[i] = static_cast<int>(at(i + 1) - at(i));
  return delays;
}

}  // namespace swfgen::pictures
