// The writers: a movie as one SVG frame, as an animated SVG that plays in
// an <img>, or as an HTML page whose buttons work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "playback/movie.h"
#include "playback/timeline.h"

namespace swfgen::playback {

struct ExportOptions {
  std::optional<uint32_t> frame;  // a still SVG's frame, 0-based
  bool animate = false;           // SVG: the whole timeline
  double scale = 1;               // width and height per stage pixel
  double slideSeconds = 2;        // animated SVG of a stepped movie
  bool smooth = false;            // HTML: interpolate between frames
  bool fragment = false;          // HTML: the <svg> element alone
  // Prefix of the page's ids and animation names, so that two exports can
  // share one page: a fragment pasted beside another keeps its own.
  std::string id = "swf";
  bool responsive = false;   // as wide as its container, in proportion
  bool transparent = false;  // without the stage's background
};

// The frame a still SVG shows by default: the first frame playing stops
// on, or else the last frame.
uint32_t DefaultFrame(const Playback& playback);

std::string WriteSvg(const Movie& movie, const Playback& playback,
                     const ExportOptions& options);
std::string WriteHtml(const Movie& movie, const Playback& playback,
                      const ExportOptions& options);

}  // namespace swfgen::playback
