// What an animated export runs through: the frames it shows in order,
// how long each shows and what happens after the last. The same clock
// times an animated SVG, an HTML page and a Lottie animation.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "playback/timeline.h"

namespace swfgen::playback {

// What the animations run through: which frame each position shows, for
// how long, and what happens after the last.
struct Clock {
  std::vector<uint32_t> frames;
  double seconds = 1;  // per position
  enum class End { Loop, Hold, Paused } end = End::Paused;
  uint32_t holdPosition = 0;  // Hold: where it stops
  // Where prefers-reduced-motion shows it at once.
  uint32_t FinalPosition() const {
    return end == End::Loop ? static_cast<uint32_t>(frames.size() - 1)
                            : holdPosition;
  }
};

// The frames in order at the movie's rate: it loops, stops on its hold
// frame, or stands on frame 1 until a button moves it. Throws a MovieError
// naming `what` when playing does not run through the frames in order.
Clock TimelineClock(const Playback& playback, const char* what);

// What cannot be clicked shows, slide by slide, the frames the buttons of
// a movie standing on frame 1 lead to, `seconds` each; nothing for a movie
// that plays by itself or has no such buttons.
std::optional<Clock> SlideClock(FrameScenes& scenes, const Playback& playback,
                                double seconds);

// The frame a button's actions show next, stopped, or none when they play
// on or stay.
std::optional<uint32_t> SteppedTo(const std::vector<Action>& actions,
                                  uint32_t frame, uint32_t count);

}  // namespace swfgen::playback
