// The picture formats, each in a file of its own: a still PNG, and the
// animations (GIF, APNG, WebP, WebM) made of frames drawn as an encoder
// asks for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pictures/raster.h"
#include "swf/records.h"

namespace swfgen::pictures {

// A still PNG of image: RGB when every pixel is opaque, else RGBA.
std::string EncodePng(const Image& image);

// An animation's frames: count of them (at least 1), each shown for
// frameSeconds;
// Draw(i) draws frame i (in increasing order; an encoder that reads the
// frames twice, as GIF does for its palette, starts again from 0). The
// image returned stays valid until the next call.
struct Frames {
  size_t count = 0;
  double frameSeconds = 1.0 / 12;
  std::function<const Image&(size_t)> Draw;
  bool loop = true;                  // plays again and again; else once
  bool transparent = false;          // pixels may be transparent
  SWFRGB background{255, 255, 255};  // of the stage, for padding
};

// Each writes the animation to bytes; false with error set when it cannot.
bool EncodeGif(const Frames& frames, std::string& bytes, std::string& error);
bool EncodeApng(const Frames& frames, std::string& bytes, std::string& error);
bool EncodeWebp(const Frames& frames, std::string& bytes, std::string& error);
// WebM is written by ffmpeg (on PATH, or $SWFGEN_FFMPEG), fed the frames
// through a pipe, to the file path.
bool EncodeWebm(const Frames& frames, const std::string& path,
                std::string& error);

// -- Shared by the encoders ---------------------------------------------

// The pixels as straight RGBA bytes, row after row.
std::vector<uint8_t> StraightRgba(const Image& image);

// The rectangle of pixels that differ between two images of one size;
// empty (w == 0) when none does.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};
Rect ChangedRect(const Image& before, const Image& after);

// GIF's delays, in hundredths of a second: each frame ends where the
// rounded time of the next begins, so that they add up to the whole.
std::vector<int> Centiseconds(size_t count, double frameSeconds);

}  // namespace swfgen::pictures
