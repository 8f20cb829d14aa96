/*
 * Builds the list of frames an export shows, either by counting through the timeline or by
 * following buttons from frame 0 as if clicked. For the latter, SlideClock asks SteppedTo where a
 * button leads, moves there and repeats.
 */
#include "playback/clock.h"

#include "playback/movie_error.h"

namespace swfgen::playback {

std::optional<uint32_t> SteppedTo(const std::vector<Action>& actions,
                                  uint32_t frame, uint32_t count) {
  Playhead at{frame, false};
  // Each action starts from the playhead the one before left, so only the final state decides.
  for (const Action& a : actions) at = AfterAction(a, at, count);
  if (at.playing || at.frame == frame) return std::nullopt;
  return at.frame;
}

Clock TimelineClock(const Playback& playback, const char* what) {
  if (!playback.unordered.empty())
    ThrowRefused("the timeline", playback.unordered + ": " + what +
                                     " plays the frames in order");
  Clock clock;
  for (uint32_t f = 0; f < playback.frameCount; ++f) clock.frames.push_back(f);
  clock.seconds = 1 / playback.frameRate;
  clock.end = playback.loops            ? Clock::End::Loop
              : playback.holdFrame == 0 ? Clock::End::Paused
                                        : Clock::End::Hold;
  // Position and frame number agree here, since frames holds 0, 1, 2 and so on.
  clock.holdPosition = playback.loops ? 0 : playback.holdFrame;
  return clock;
}

std::optional<Clock> SlideClock(FrameScenes& scenes, const Playback& playback,
                                double seconds) {
  if (playback.loops || playback.holdFrame != 0) return std::nullopt;
  const uint32_t count = playback.frameCount;
  Clock clock;
  clock.seconds = seconds;
  clock.end = Clock::End::Hold;
  std::vector<bool> shown(count, false);
  for (uint32_t f = 0;;) {
    clock.frames.push_back(f);
    shown[f] = true;
    std::optional<uint32_t> next;
    // The first item whose button steps elsewhere wins; later ones are not tried.
    for (const Item& item : scenes.SceneOf(f).items)
      if (item.button && (next = SteppedTo(item.actions, f, count))) break;
    if (!next) break;
    // Stopping at a repeated frame keeps the walk finite: 0, 1, 2, then 1 again gives three
    // positions and Loop.
    if (shown[*next]) {
      clock.end = Clock::End::Loop;
      break;
    }
    f = *next;
  }
  if (clock.frames.size() < 2) return std::nullopt;
  // An index into frames, not a frame number: frames 0, 4, 7 give 2.
  clock.holdPosition = static_cast<uint32_t>(clock.frames.size() - 1);
  return clock;
}

}  // namespace swfgen::playback
