// The movie played: the display list of every frame with nested sprites
// and buttons resolved into what is drawn, and how playing runs through
// the frames (Stop holds one, else the movie loops).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playback/movie.h"

namespace swfgen::playback {

// One shape or text drawn on the stage.
struct Drawing {
  uint16_t characterId = 0;
  Matrix matrix;  // character to stage, twips
  ColourTransform cxform;
  bool operator==(const Drawing&) const = default;
};

// A clip layer: what it covers masks the depths up to its clip depth.
struct Mask {
  std::string key;
  std::vector<Drawing> drawings;
  bool operator==(const Mask&) const = default;
};

// One entry of a frame's picture, in drawing order.
struct Item {
  // The same object keeps its key from frame to frame: its depth, the
  // frame that placed it and its character, through any sprites it is in.
  std::string key;
  std::vector<size_t> masks;  // indices into Scene::masks clipping it
  Drawing drawing;            // a shape or a text; for a button, itself
  // A button: what each state shows, and its release actions.
  bool button = false;
  struct State {
    bool up = false, over = false, down = false, hitTest = false;
    Drawing drawing;
    bool operator==(const State&) const = default;
  };
  std::vector<State> states;
  std::vector<Action> actions;
  bool operator==(const Item&) const = default;
};

struct Scene {
  std::vector<Item> items;
  std::vector<Mask> masks;
  bool operator==(const Scene&) const = default;
};

struct Playback {
  double frameRate = 12;
  Rect stage;
  Rgba background{255, 255, 255, 255};
  std::vector<Scene> frames;  // every frame of the main timeline
  std::vector<std::vector<Action>> frameActions;
  // Playing from frame 1 runs through the frames in order; it stops on
  // holdFrame (0-based) unless it loops, playing them all and again.
  bool loops = false;
  uint32_t holdFrame = 0;
  // Why playing cannot be written as frames in order (a frame action
  // jumps back, say); empty when it can. A single frame exports anyway.
  std::string unordered;
};

// Where an action leaves a timeline of `count` frames that shows `frame`
// (0-based) and plays or stands: a goto stops it, Play and Stop set it.
struct Playhead {
  uint32_t frame = 0;
  bool playing = true;
};
Playhead AfterAction(const Action& action, Playhead from, uint32_t count);

// Plays movie. Throws a MovieError for what the export cannot show: a
// sprite that keeps playing while the movie stands, a character placed
// but not defined.
Playback Play(const Movie& movie);

}  // namespace swfgen::playback
