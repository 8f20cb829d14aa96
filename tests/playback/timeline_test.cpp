// The display list frame by frame: depths, moves, removals, clip layers,
// sprites and buttons, and how playing runs: Stop holds, else it loops.
#include "playback/timeline.h"

#include <gtest/gtest.h>

#include "movie_model.h"
#include "playback/movie_error.h"

namespace swfgen::playback {
namespace {

using testing::ButtonOf;
using testing::DoAction;
using testing::List;
using testing::Moved;
using testing::MoveTo;
using testing::MovieOf;
using testing::PlaceAt;
using testing::RemoveAt;
using testing::ShowFrame;
using testing::SpriteOf;
using testing::Square;
using testing::Translate;

const SWFRGB kRed{255, 0, 0};
const SWFRGB kBlue{0, 0, 255};

// Ids come out in the order the scene holds its items, so comparing the vectors checks drawing
// order as well as which characters are present.
std::vector<uint16_t> Drawn(const Scene& scene) {
  std::vector<uint16_t> ids;
  for (const Item& item : scene.items) ids.push_back(item.drawing.characterId);
  return ids;
}

// Every frame's scene, in order.
std::vector<Scene> Scenes(const Movie& movie, const Playback& playback) {
  // One FrameScenes serves every frame, asked in ascending order; the last test checks that other
  // orders agree with this one.
  FrameScenes frames(movie, playback);
  std::vector<Scene> scenes;
  for (uint32_t f = 0; f < playback.frameCount; ++f)
    scenes.push_back(frames.SceneOf(f));
  return scenes;
}

TEST(TimelineTest, DrawsByDepthAndFollowsMovesAndRemovals) {
  // PlaceAt takes the depth first, then the character: character 1 goes to depth 2 and character 2
  // to depth 1. RemoveAt(1) therefore takes away character 2.
  const Movie movie = MovieOf(List(
      Square(1, 0, 0, 200, kRed), Square(2, 0, 0, 200, kBlue), PlaceAt(2, 1),
      PlaceAt(1, 2), ShowFrame(), MoveTo(2, Translate(100, 0)), ShowFrame(),
      RemoveAt(1), ShowFrame()));
  const Playback playback = Play(movie);
  const std::vector<Scene> frames = Scenes(movie, playback);
  // The size is asserted, not just expected, because the lines below index the frames.
  ASSERT_EQ(frames.size(), 3u);
  // Character 1 is placed first but lies deeper in the list, so tag order would give {1, 2}; depth
  // order gives {2, 1}.
  EXPECT_EQ(Drawn(frames[0]), (std::vector<uint16_t>{2, 1}));
  EXPECT_EQ(frames[1].items[1].drawing.matrix, Moved(100, 0));
  // A move keeps the object: it is the same one in both frames.
  EXPECT_EQ(frames[0].items[1].key, frames[1].items[1].key);
  EXPECT_EQ(Drawn(frames[2]), (std::vector<uint16_t>{1}));
  EXPECT_TRUE(playback.loops);
  // Frame indices count from zero, so a looping movie of three frames reports its last one here.
  EXPECT_EQ(playback.holdFrame, 2u);
}

// The Stop comes before the second ShowFrame and so belongs to frame 1. Playing ends there, yet
// frame 2 still has a scene: the removal at depth 1 is applied and only character 2 is left.
TEST(TimelineTest, StopHoldsItsFrameAndLaterFramesAreSteppedTo) {
  const Movie movie = MovieOf(
      List(Square(1, 0, 0, 200, kRed), Square(2, 0, 0, 200, kBlue),
           PlaceAt(1, 1), ShowFrame(), PlaceAt(2, 2),
           DoAction({SWFActionStop{}}), ShowFrame(), RemoveAt(1), ShowFrame()));
  const Playback playback = Play(movie);
  EXPECT_FALSE(playback.loops);
  EXPECT_EQ(playback.holdFrame, 1u);
  EXPECT_TRUE(playback.unordered.empty());
  EXPECT_EQ(playback.played, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(Drawn(Scenes(movie, playback)[2]), (std::vector<uint16_t>{2}));
}

TEST(TimelineTest, AFrameActionThatJumpsBackIsNotFramesInOrder) {
  const Movie movie = MovieOf(
      List(ShowFrame(), ShowFrame(),
           DoAction({SWFActionGotoFrame{1}, SWFActionPlay{}}), ShowFrame()));
  // SWFActionGotoFrame counts from zero and the message from one: the action in the third frame
  // names index 1, reported as frame 2.
  EXPECT_EQ(Play(movie).unordered, "frame 3 goes to frame 2");
  // gotoAndPlay(1) on the last frame never shows that frame.
  const Movie loop = MovieOf(
      List(ShowFrame(), DoAction({SWFActionGotoFrame{0}, SWFActionPlay{}}),
           ShowFrame()));
  EXPECT_EQ(Play(loop).unordered, "frame 2 goes to frame 1");
}

TEST(TimelineTest, AClipLayerMasksTheDepthsUpToItsClipDepth) {
  auto mask = PlaceAt(1, 1);
  // The mask sits at depth 1 and reaches depth 2 inclusive, so the square at depth 2 is clipped
  // and the one at depth 3 is not.
  mask->ClipDepth = 2;
  const Movie movie =
      MovieOf(List(Square(1, 0, 0, 100, kRed), Square(2, 0, 0, 200, kBlue),
                   std::move(mask), PlaceAt(2, 2), PlaceAt(3, 2), ShowFrame()));
  const Scene scene = Scenes(movie, Play(movie))[0];
  ASSERT_EQ(scene.masks.size(), 1u);
  EXPECT_EQ(scene.masks[0].drawings.at(0).characterId, 1);
  // Three characters are placed but only two are items: the clip layer is listed under masks
  // alone.
  ASSERT_EQ(scene.items.size(), 2u);
  // An item refers to its masks by their index in scene.masks.
  EXPECT_EQ(scene.items[0].masks, (std::vector<size_t>{0}));
  EXPECT_TRUE(scene.items[1].masks.empty());
}

TEST(TimelineTest, ASpriteDrawsItsOwnTimelineInsideItsPlacement) {
  const Movie movie = MovieOf(
      List(Square(1, 0, 0, 100, kRed),
           SpriteOf(2, List(PlaceAt(1, 1, Translate(10, 0)), ShowFrame(),
                            MoveTo(1, Translate(20, 0)), ShowFrame())),
           PlaceAt(5, 2, Translate(100, 0)), ShowFrame(), ShowFrame()));
  const std::vector<Scene> frames = Scenes(movie, Play(movie));
  ASSERT_EQ(frames[0].items.size(), 1u);
  // The sprite's placement and the inner one add up: 100 + 10 here, then 100 + 20 in the next
  // frame, as the sprite steps along with the movie.
  EXPECT_EQ(frames[0].items[0].drawing.matrix, Moved(110, 0));
  EXPECT_EQ(frames[1].items[0].drawing.matrix, Moved(120, 0));
  // The key has one part per nesting level, outermost first: depth 5 with character 2, then depth
  // 1 with character 1.
  EXPECT_EQ(frames[0].items[0].key, "5.0.2/1.0.1");
}

TEST(TimelineTest, ASpriteThatPlaysOnWhileTheMovieStopsIsRefused) {
  // The movie holds its only frame while the sprite goes on alternating between a square and
  // nothing, so no single scene could stand for the held frame.
  const Movie movie = MovieOf(List(
      Square(1, 0, 0, 100, kRed),
      SpriteOf(2, List(PlaceAt(1, 1), ShowFrame(), RemoveAt(1), ShowFrame())),
      PlaceAt(1, 2), DoAction({SWFActionStop{}}), ShowFrame()));
  EXPECT_THROW(Play(movie), MovieError);
}

TEST(TimelineTest, APlacementOfACharacterNeverDefinedIsDamage) {
  // The placement is the first tag, after the 21 bytes of the header.
  const Movie movie = MovieOf(List(PlaceAt(1, 7), ShowFrame()));
  // A try block takes the place of EXPECT_THROW because both the kind and the exact text of the
  // error are checked.
  try {
    Scenes(movie, Play(movie));
    FAIL() << "played it";
  } catch (const MovieError& e) {
    EXPECT_EQ(e.kind(), MovieError::Kind::Malformed);
    EXPECT_STREQ(e.what(),
                 "byte 21: a placement of character 7, which the movie does "
                 "not define");
  }
}

TEST(TimelineTest, AButtonCarriesItsStatesAndReleaseActions) {
  SWFButtonRecord up{.ButtonStateUp = true, .CharacterID = 1};
  SWFButtonRecord hit{.ButtonStateHitTest = true,
                      .CharacterID = 1,
                      .PlaceMatrix = Translate(5, 5)};
  const Movie movie =
      MovieOf(List(Square(1, 0, 0, 100, kRed),
                   ButtonOf(2, {hit, up}, {SWFActionNextFrame{}}),
                   PlaceAt(1, 2, Translate(100, 0)),
                   DoAction({SWFActionStop{}}), ShowFrame(), ShowFrame()));
  const std::vector<Scene> frames = Scenes(movie, Play(movie));
  const Item& item = frames[0].items.at(0);
  EXPECT_TRUE(item.button);
  EXPECT_EQ(item.actions, (std::vector<Action>{{Action::NextFrame, 0}}));
  // States keep the order of the button's records, hit before up.
  ASSERT_EQ(item.states.size(), 2u);
  EXPECT_TRUE(item.states[0].hitTest);
  // The record's own matrix is combined with the button's placement: (5, 5) moved by (100, 0)
  // gives (105, 5).
  EXPECT_EQ(item.states[0].drawing.matrix, Moved(105, 5));
  EXPECT_TRUE(item.states[1].up);
}

// Frames asked in any order show what they show asked in order: frames
// playing shows as playing shows them, the others as stepped to.
TEST(TimelineTest, FramesAskedInAnyOrderShowTheSame) {
  // Playing stops at frame 1, where the sprite has also stopped on its own second frame; frame 2
  // is reached only by stepping.
  const Movie movie = MovieOf(List(
      Square(1, 0, 0, 100, kRed),
      SpriteOf(2, List(PlaceAt(1, 1), ShowFrame(), MoveTo(1, Translate(7, 0)),
                       DoAction({SWFActionStop{}}), ShowFrame())),
      PlaceAt(1, 2), ShowFrame(), MoveTo(1, Translate(100, 0)),
      DoAction({SWFActionStop{}}), ShowFrame(), MoveTo(1, Translate(200, 0)),
      ShowFrame()));
  const Playback playback = Play(movie);
  const std::vector<Scene> inOrder = Scenes(movie, playback);
  // A fresh FrameScenes, so nothing computed for inOrder can help it.
  FrameScenes scenes(movie, playback);
  // The order starts with the stepped-to frame, goes back to the start, repeats a frame and goes
  // backwards again.
  for (uint32_t f : {2u, 0u, 1u, 1u, 0u, 2u}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(scenes.SceneOf(f), inOrder[f]);
  }
}

}  // namespace
}  // namespace swfgen::playback
