// APNG: a PNG whose acTL chunk makes it an animation; the first frame is
// the image (IDAT), each other an fcTL and its fdAT chunks.
#include <zlib.h>

#include <array>
#include <cstring>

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

// The rows of r, each led by the Sub filter, deflated at a fast level.
std::string Deflated(const std::vector<uint8_t>& rgba, int width,
                     const Rect& r) {
  std::vector<uint8_t> rows;
  const size_t stride = static_cast<size_t>(r.w) * 4;
  rows.reserve((stride + 1) * r.h);
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* row =
        rgba.data() + (static_cast<size_t>(y) * width + r.x) * 4;
    rows.push_back(1);  // Sub: each byte less the one a pixel before
    for (size_t i = 0; i < stride; ++i)
      rows.push_back(static_cast<uint8_t>(row[i] - (i >= 4 ? row[i - 4] : 0)));
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, rows.data(),
                static_cast<uLong>(rows.size()), 6) != Z_OK)
    throw std::bad_alloc();  // compress2 fails only without memory
  out.resize(size);
  return out;
}

}  // namespace

// An APNG is written whole in memory: nothing in it can fail.
bool EncodeApng(const Frames& frames, std::string& bytes,
                std::string& /*error*/) {
  bytes.clear();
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
  std::vector<uint8_t> previous;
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
    shown.push_back({rect, Deflated(rgba, width, rect), delays[i]});
    before = image;
  }
  bytes.assign("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  Put32(ihdr, static_cast<uint32_t>(width));
  Put32(ihdr, static_cast<uint32_t>(height));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  Chunk(bytes, "IHDR", ihdr);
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
