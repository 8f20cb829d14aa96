// APNG: a PNG whose acTL chunk makes it an animation; the first frame is
// the image (IDAT), each other an fcTL and its fdAT chunks.
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>

#include "pictures/encoders.h"

namespace swfgen::pictures {
namespace {

void Put32(std::string& out, uint32_t v) {
  const char bytes[] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                        static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(bytes, 4);
}

void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* typed = reinterpret_cast<const Bytef*>(out.data() + start);
  Put32(out, static_cast<uint32_t>(
                 crc32(0, typed, static_cast<uInt>(data.size() + 4))));
}

// Paeth's predictor: of left, up and upper left, the one nearest
// left + up - upper left.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
            pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The rows of r, each with the filter that leaves the smallest sum of
// differences (the usual guess at what deflates best), deflated.
std::string Deflated(const std::vector<uint8_t>& pixels, int width,
                     const Rect& r, size_t bpp) {
  const size_t stride = static_cast<size_t>(r.w) * bpp;
  std::vector<uint8_t> rows, best, trial(stride);
  rows.reserve((stride + 1) * r.h);
  const std::vector<uint8_t> zeros(stride, 0);
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* row =
        pixels.data() + (static_cast<size_t>(y) * width + r.x) * bpp;
    const uint8_t* up =
        y > r.y ? row - static_cast<size_t>(width) * bpp : zeros.data();
    uint64_t bestSum = UINT64_MAX;
    uint8_t bestType = 0;
    // None, Sub, Up and Paeth.
    for (uint8_t type : {0, 1, 2, 4}) {
      uint64_t sum = 0;
      for (size_t i = 0; i < stride; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int above = up[i];
        const int corner = i >= bpp ? up[i - bpp] : 0;
        const int predicted = type == 0   ? 0
                              : type == 1 ? left
                              : type == 2 ? above
                                          : Paeth(left, above, corner);
        trial[i] = static_cast<uint8_t>(row[i] - predicted);
        sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(trial[i])));
      }
      if (sum < bestSum) {
        bestSum = sum;
        bestType = type;
        best = trial;
      }
    }
    rows.push_back(bestType);
    rows.insert(rows.end(), best.begin(), best.end());
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, rows.data(),
                static_cast<uLong>(rows.size()), 9) != Z_OK)
    throw std::bad_alloc();  // compress2 fails only without memory
  out.resize(size);
  return out;
}

}  // namespace

// An APNG is written whole in memory: nothing in it can fail.
bool EncodeApng(const Frames& frames, std::string& bytes,
                std::string& /*error*/) {
  bytes.clear();
  // Where the frames draw 256 colours or fewer (transparency counted), a
  // palette holds them exactly and each pixel takes a byte, not four.
  std::map<uint32_t, uint8_t> palette;  // straight 0xRRGGBBAA
  const auto colorOf = [](const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
           p[3];
  };
  bool indexed = true;
  palette[0] = 0;  // the unchanged pixels of a differenced frame
  for (size_t i = 0; indexed && i < frames.count; ++i) {
    const std::vector<uint8_t> rgba = StraightRgba(frames.Draw(i));
    for (size_t p = 0; p < rgba.size() && indexed; p += 4) {
      palette.emplace(colorOf(&rgba[p]), 0);
      indexed = palette.size() <= 256;
    }
  }
  uint8_t next = 0;
  for (auto& [color, index] : palette) index = next++;
  // Frames that change nothing make the one before them last longer.
  struct Shown {
    Rect rect;
    std::string data;
    int delay = 0;  // hundredths
  };
  std::vector<Shown> shown;
  const std::vector<int> delays =
      Centiseconds(frames.count, frames.frameSeconds);
  Image before;
  int width = 0, height = 0;
  for (size_t i = 0; i < frames.count; ++i) {
    const Image& image = frames.Draw(i);
    width = image.width;
    height = image.height;
    std::vector<uint8_t> rgba = StraightRgba(image);
    Rect rect = i == 0 ? Rect{0, 0, width, height} : ChangedRect(before, image);
    if (rect.w == 0) {
      shown.back().delay += delays[i];
      continue;
    }
    // Over a background, unchanged pixels are transparent and blend over
    // the frame before; without one, the rectangle replaces what was there.
    if (i > 0 && !frames.transparent)
      for (int y = rect.y; y < rect.y + rect.h; ++y)
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
          const size_t p = static_cast<size_t>(y) * width + x;
          if (before.pixels[p] == image.pixels[p])
            std::memset(&rgba[p * 4], 0, 4);
        }
    if (indexed) {
      std::vector<uint8_t> indices(rgba.size() / 4);
      for (size_t p = 0; p < indices.size(); ++p)
        indices[p] = palette.at(colorOf(&rgba[p * 4]));
      shown.push_back({rect, Deflated(indices, width, rect, 1), delays[i]});
    } else {
      shown.push_back({rect, Deflated(rgba, width, rect, 4), delays[i]});
    }
    before = image;
  }
  bytes.assign("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  Put32(ihdr, static_cast<uint32_t>(width));
  Put32(ihdr, static_cast<uint32_t>(height));
  // 8 bits: a palette's index, or RGBA.
  ihdr +=
      std::string(indexed ? "\x08\x03\x00\x00\x00" : "\x08\x06\x00\x00\x00", 5);
  Chunk(bytes, "IHDR", ihdr);
  if (indexed) {
    std::string plte, trns;
    for (const auto& [color, index] : palette) {
      plte.push_back(static_cast<char>(color >> 24));
      plte.push_back(static_cast<char>(color >> 16));
      plte.push_back(static_cast<char>(color >> 8));
      trns.push_back(static_cast<char>(color));
    }
    Chunk(bytes, "PLTE", plte);
    Chunk(bytes, "tRNS", trns);
  }
  std::string actl;
  Put32(actl, static_cast<uint32_t>(shown.size()));
  Put32(actl, frames.loop ? 0 : 1);  // plays: forever, or once
  Chunk(bytes, "acTL", actl);
  uint32_t sequence = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const Shown& s = shown[i];
    std::string fctl;
    Put32(fctl, sequence++);
    Put32(fctl, static_cast<uint32_t>(s.rect.w));
    Put32(fctl, static_cast<uint32_t>(s.rect.h));
    Put32(fctl, static_cast<uint32_t>(s.rect.x));
    Put32(fctl, static_cast<uint32_t>(s.rect.y));
    Put16(fctl, static_cast<uint16_t>(std::min(s.delay, 65535)));
    Put16(fctl, 100);
    fctl.push_back(0);                                     // dispose: none
    fctl.push_back(i > 0 && !frames.transparent ? 1 : 0);  // blend: over
    Chunk(bytes, "fcTL", fctl);
    if (i == 0) {
      Chunk(bytes, "IDAT", s.data);
    } else {
      std::string fdat;
      Put32(fdat, sequence++);
      Chunk(bytes, "fdAT", fdat + s.data);
    }
  }
  Chunk(bytes, "IEND", "");
  return true;
}

}  // namespace swfgen::pictures
