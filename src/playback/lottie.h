// A movie as a Lottie animation (JSON), for the players of apps, design
// tools and pages. Each object on the display list becomes a shape layer
// that lives while it stays there: its matrix as position, scale and
// rotation (a skew as a turn of its shapes inside, for players that draw
// no skew), its colour transform as opacity or as the colours of
// its fills, on hold keyframes where the movie changes frame by frame.
// A chart's slides become markers named by what each slide shows.
#pragma once

#include <string>

#include "playback/movie.h"
#include "playback/timeline.h"

namespace swfgen::playback {

struct LottieOptions {
  bool smooth = false;       // eased keyframes between the frames
  bool transparent = false;  // no layer for the stage's background
  double slideSeconds = 2;   // each slide of a chart that steps by buttons
};

// Throws a MovieError naming the tag for what Lottie cannot hold: a clip
// layer, a bitmap fill, a gradient that reflects or repeats or has a
// focal point.
std::string WriteLottie(const Movie& movie, const Playback& playback,
                        const LottieOptions& options);

}  // namespace swfgen::playback
