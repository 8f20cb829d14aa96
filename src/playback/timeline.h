// The movie played: how playing runs through the frames (Stop holds one,
// else the movie loops), and the picture of each frame, made when a writer
// asks for it: the display list with nested sprites and buttons resolved
// into what is drawn.
//
// A writer takes the frames one at a time from FrameScenes, so that a long
// movie never holds more than one frame's picture:
//
//   const Playback playback = Play(movie);
//   FrameScenes scenes(movie, playback);
//   for (uint32_t f = 0; f < playback.frameCount; ++f) {
//     const Scene& scene = scenes.SceneOf(f);
//     for (const Item& item : scene.items) ...  // in drawing order
//   }
//
// Each Item names the character it draws (a shape or a text of
// movie.characters), its matrix to the stage and its colour transform,
// the clip layers that mask it, and a key that stays the same from frame
// to frame while the object stays. The character's paths and styles come
// from shape_paths.h (ShapePaths, GlyphPath) and movie.h (TextRuns).
// Playing is bounded (swfgen/limits.h): a movie whose timeline takes more
// work, or a frame that draws more objects, is refused with a MovieError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "playback/movie.h"

namespace swfgen::playback {

// One shape or text drawn on the stage.
struct Drawing {
  CharacterId characterId = 0;
  Matrix matrix;  // character to stage, twips
  ColorTransform cxform;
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

// The depths of an item's key, outermost first: where it stacks.
std::vector<uint16_t> DepthsOf(const std::string& key);

struct Scene {
  std::vector<Item> items;
  std::vector<Mask> masks;
  bool operator==(const Scene&) const = default;
};

struct Playback {
  double frameRate = 12;
  SWFRect stage;
  SWFRGB background{255, 255, 255};
  uint32_t frameCount = 1;  // of the main timeline, at least 1
  std::vector<std::vector<Action>> frameActions;
  // Playing from frame 1 runs through the frames in order; it stops on
  // holdFrame (0-based) unless it loops, playing them all and again.
  bool loops = false;
  uint32_t holdFrame = 0;
  // Why playing cannot be written as frames in order (a frame action
  // jumps back, say); empty when it can. A single frame exports anyway.
  std::string unordered;
  // The frames playing shows, in the order it shows them, each once; the
  // others show as a player's Forward steps to them.
  std::vector<uint32_t> played;
};

// Where an action leaves a timeline of `count` frames that shows `frame`
// (0-based) and plays or stands: a goto stops it, Play and Stop set it.
struct Playhead {
  uint32_t frame = 0;
  bool playing = true;
};
Playhead AfterAction(const Action& action, Playhead from, uint32_t count);

// Plays movie through. Throws a MovieError for what the export cannot
// show: a sprite that keeps playing while the movie stands, a character
// placed but not defined, a movie past the bounds of playing.
Playback Play(const Movie& movie);

// The picture of each frame of a played movie: what playing shows there,
// or what stepping to it shows for a frame playing never reaches. Frames
// asked in increasing order cost what changes from one to the next; an
// earlier frame plays the movie again from its start. The first scenes are
// kept while they hold few objects in all (a chart's every slide), the
// others made again when asked again. A scene returned stays valid until
// the next call.
class FrameScenes {
 public:
  FrameScenes(const Movie& movie, const Playback& playback);
  ~FrameScenes();
  FrameScenes(const FrameScenes&) = delete;
  FrameScenes& operator=(const FrameScenes&) = delete;

  const Scene& SceneOf(uint32_t frame);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace swfgen::playback
