// Frames drawn as pixels: the scenes of playback (timeline.h) filled and
// stroked with cairo from the same paths and paints the SVG writer writes
// (shape_paths.h, paint.h), so that a picture and an exported SVG of a
// frame agree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "playback/movie.h"
#include "playback/timeline.h"

namespace swfgen::pictures {

// low: no smoothing, exact pixel edges; medium and high: smoothed edges,
// high with the finer coverage.
enum class Quality : uint8_t { Low, Medium, High };

struct RasterOptions {
  double scale = 1;  // device pixels per stage pixel
  Quality quality = Quality::High;
  bool transparent = false;  // no stage background
};

// A frame's pixels, top row first, each 0xAARRGGBB with its colour
// premultiplied by its alpha (cairo's ARGB32).
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const Image&) const = default;
};

// The picture's size in device pixels: the stage's whole pixels (at least
// one each way) times the scale, rounded up; nothing when it is more than
// kMaxPicturePixels, with error saying so.
struct PictureSize {
  int width = 0, height = 0;
};
bool SizeOfPicture(const SWFRect& stage, double scale, PictureSize& size,
                   std::string& error);

class Rasteriser {
 public:
  // size: from SizeOfPicture.
  Rasteriser(const playback::Movie& movie, const playback::Playback& playback,
             const RasterOptions& options, PictureSize size);
  ~Rasteriser();
  Rasteriser(const Rasteriser&) = delete;
  Rasteriser& operator=(const Rasteriser&) = delete;

  // Draws scene over the background; the image stays valid until the next
  // call.
  const Image& Draw(const playback::Scene& scene);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A straight (not premultiplied) colour of a pixel of an Image.
struct RGBA {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const RGBA&) const = default;
};
RGBA Unpremultiplied(uint32_t pixel);

}  // namespace swfgen::pictures
