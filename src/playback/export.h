// The writers: a movie as one SVG frame, as an animated SVG that plays in
// an <img>, or as an HTML page whose buttons work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// An image cannot be clicked: a movie that stands on frame 1 with a
// button that steps on shows, slide by slide, the frames its buttons lead
// to, in that order; loops when the last leads back to one shown. Nothing
// for a movie that is no such slide show.
struct Slides {
  std::vector<uint32_t> frames;
  bool loops = false;
};
std::optional<Slides> SlidesOf(FrameScenes& scenes, const Playback& playback);

std::string WriteSvg(const Movie& movie, const Playback& playback,
                     const ExportOptions& options);
std::string WriteHtml(const Movie& movie, const Playback& playback,
                      const ExportOptions& options);

}  // namespace swfgen::playback
