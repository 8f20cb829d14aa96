// The display list frame by frame: depths, moves, removals, clip layers,
// sprites and buttons, and how playing runs: Stop holds, else it loops.
#include "playback/timeline.h"

#include <gtest/gtest.h>

#include "movie_model.h"
#include "playback/movie_error.h"

namespace swfgen::playback {
namespace {

using testing::MoveTo;
using testing::MovieOf;
using testing::PlaceAt;
using testing::RemoveAt;
using testing::Square;
using testing::Translate;

// Small movies are put together frame by frame, their characters are added by id, and Play turns
// them into one Scene per frame plus a summary of how playback runs. The tests then read the
// scenes' items, masks and button states, and the loops, holdFrame and unordered results. Frame
// indices count from 0 in actions and in holdFrame, but from 1 in the text of unordered. PlaceAt
// takes the depth first and the character id second, which is easy to swap.
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// Keeps the order of scene.items, which runs from the lowest depth up, so comparing the ids also
// checks the stacking.
std::vector<uint16_t> Drawn(const Scene& scene) {
  std::vector<uint16_t> ids;
  for (const Item& item : scene.items) ids.push_back(item.drawing.characterId);
  return ids;
}

Frame WithActions(Frame frame, std::vector<Action> actions) {
  frame.actions = std::move(actions);
  return frame;
}

TEST(TimelineTest, DrawsByDepthAndFollowsMovesAndRemovals) {
  Movie movie = MovieOf({
      Frame{{PlaceAt(2, 1), PlaceAt(1, 2)}, {}, ""},
      Frame{{MoveTo(2, Translate(100, 0))}, {}, ""},
      Frame{{RemoveAt(1)}, {}, ""},
  });
  movie.characters.emplace(1, Square(0, 0, 200, kRed));
  movie.characters.emplace(2, Square(0, 0, 200, kBlue));
  const Playback playback = Play(movie);
  ASSERT_EQ(playback.frames.size(), 3u);
  // Character 2 sits at depth 1 and character 1 at depth 2, so the ids come out as 2, 1 although
  // the placements were listed the other way round.
  EXPECT_EQ(Drawn(playback.frames[0]), (std::vector<uint16_t>{2, 1}));
  EXPECT_EQ(playback.frames[1].items[1].drawing.matrix, Translate(100, 0));
  // A move keeps the object: it is the same one in both frames.
  EXPECT_EQ(playback.frames[0].items[1].key, playback.frames[1].items[1].key);
  EXPECT_EQ(Drawn(playback.frames[2]), (std::vector<uint16_t>{1}));
  EXPECT_TRUE(playback.loops);
  // A looping movie reports its last frame here, index 2 of three.
  EXPECT_EQ(playback.holdFrame, 2u);
}

TEST(TimelineTest, StopHoldsItsFrameAndLaterFramesAreSteppedTo) {
  Movie movie = MovieOf({
      Frame{{PlaceAt(1, 1)}, {}, ""},
      WithActions(Frame{{PlaceAt(2, 2)}, {}, ""}, {{Action::Stop, 0}}),
      Frame{{RemoveAt(1)}, {}, ""},
  });
  movie.characters.emplace(1, Square(0, 0, 200, kRed));
  movie.characters.emplace(2, Square(0, 0, 200, kBlue));
  const Playback playback = Play(movie);
  EXPECT_FALSE(playback.loops);
  EXPECT_EQ(playback.holdFrame, 1u);
  EXPECT_TRUE(playback.unordered.empty());
  // The frame after the Stop is still worked out: removing depth 1 there leaves character 2.
  EXPECT_EQ(Drawn(playback.frames[2]), (std::vector<uint16_t>{2}));
}

TEST(TimelineTest, AFrameActionThatJumpsBackIsNotFramesInOrder) {
  Movie movie = MovieOf(
      {Frame{}, Frame{},
       WithActions(Frame{}, {{Action::GotoFrame, 1}, {Action::Play, 0}})});
  const Playback playback = Play(movie);
  // The action's target 1 is the second frame, hence frame 2 in the text. Play reports the jump in
  // unordered and does not throw.
  EXPECT_EQ(playback.unordered, "frame 3 goes to frame 2");
  // gotoAndPlay(1) on the last frame never shows that frame.
  Movie loop = MovieOf({Frame{}, WithActions(Frame{}, {{Action::GotoFrame, 0},
                                                       {Action::Play, 0}})});
  EXPECT_EQ(Play(loop).unordered, "frame 2 goes to frame 1");
}

TEST(TimelineTest, AClipLayerMasksTheDepthsUpToItsClipDepth) {
  Placement mask = PlaceAt(1, 1);
  // The mask at depth 1 reaches through depth 2, so the item at depth 3 stays unmasked. The mask
  // itself is not among the items, and each item's masks are indices into scene.masks.
  mask.clipDepth = 2;
  Movie movie = MovieOf({Frame{{mask, PlaceAt(2, 2), PlaceAt(3, 2)}, {}, ""}});
  movie.characters.emplace(1, Square(0, 0, 100, kRed));
  movie.characters.emplace(2, Square(0, 0, 200, kBlue));
  const Scene scene = Play(movie).frames[0];
  ASSERT_EQ(scene.masks.size(), 1u);
  EXPECT_EQ(scene.masks[0].drawings.at(0).characterId, 1);
  ASSERT_EQ(scene.items.size(), 2u);
  EXPECT_EQ(scene.items[0].masks, (std::vector<size_t>{0}));
  EXPECT_TRUE(scene.items[1].masks.empty());
}

TEST(TimelineTest, ASpriteDrawsItsOwnTimelineInsideItsPlacement) {
  Sprite sprite;
  sprite.frames = {Frame{{PlaceAt(1, 1, Translate(10, 0))}, {}, ""},
                   Frame{{MoveTo(1, Translate(20, 0))}, {}, ""}};
  Movie movie =
      MovieOf({Frame{{PlaceAt(5, 2, Translate(100, 0))}, {}, ""}, Frame{}});
  movie.characters.emplace(1, Square(0, 0, 100, kRed));
  movie.characters.emplace(2, sprite);
  const Playback playback = Play(movie);
  ASSERT_EQ(playback.frames[0].items.size(), 1u);
  // The sprite's placement and the matrix inside it combine, 100 + 10 here and 100 + 20 in the
  // next frame. The movie's second frame is empty, yet the sprite stays placed and moves on to its
  // own second frame.
  EXPECT_EQ(playback.frames[0].items[0].drawing.matrix, Translate(110, 0));
  EXPECT_EQ(playback.frames[1].items[0].drawing.matrix, Translate(120, 0));
  // The part before the slash belongs to the sprite's placement, depth 5 and character 2; the part
  // after it to the object inside, depth 1 and character 1.
  EXPECT_EQ(playback.frames[0].items[0].key, "5.0.2/1.0.1");
}

TEST(TimelineTest, ASpriteThatPlaysOnWhileTheMovieStopsIsRefused) {
  Sprite sprite;
  sprite.frames = {Frame{{PlaceAt(1, 1)}, {}, ""},
                   Frame{{RemoveAt(1)}, {}, ""}};
  // The movie holds its one frame while the sprite's second frame would remove the square, so the
  // held picture would keep changing.
  Movie movie = MovieOf(
      {WithActions(Frame{{PlaceAt(1, 2)}, {}, ""}, {{Action::Stop, 0}})});
  movie.characters.emplace(1, Square(0, 0, 100, kRed));
  movie.characters.emplace(2, sprite);
  EXPECT_THROW(Play(movie), MovieError);
}

TEST(TimelineTest, APlacementOfACharacterNeverDefinedIsDamage) {
  Placement place = PlaceAt(1, 7);
  // The offset set here must come back as the byte position in the error text.
  place.offset = 123;
  try {
    Play(MovieOf({Frame{{place}, {}, ""}}));
    // Reached when Play does not throw; without it the test would pass with no error raised.
    FAIL() << "played it";
  } catch (const MovieError& e) {
    EXPECT_EQ(e.kind(), MovieError::Kind::Malformed);
    EXPECT_STREQ(e.what(),
                 "byte 123: a placement of character 7, which the movie does "
                 "not define");
  }
}

TEST(TimelineTest, AButtonCarriesItsStatesAndReleaseActions) {
  Button button;
  ButtonRecord up;
  up.up = true;
  up.characterId = 1;
  // Copied from up, so it shares character 1; up is then cleared to make this a hit area alone.
  ButtonRecord hit = up;
  hit.up = false;
  hit.hitTest = true;
  hit.matrix = Translate(5, 5);
  button.records = {hit, up};
  button.releaseActions = {{Action::NextFrame, 0}};
  Movie movie =
      MovieOf({WithActions(Frame{{PlaceAt(1, 2, Translate(100, 0))}, {}, ""},
                           {{Action::Stop, 0}}),
               Frame{}});
  movie.characters.emplace(1, Square(0, 0, 100, kRed));
  movie.characters.emplace(2, button);
  const Playback playback = Play(movie);
  const Item& item = playback.frames[0].items.at(0);
  EXPECT_TRUE(item.button);
  EXPECT_EQ(item.actions, button.releaseActions);
  // States keep the order of the records, hit area first. Its matrix joins the placement's 100,0
  // with the record's 5,5 to give 105,5.
  ASSERT_EQ(item.states.size(), 2u);
  EXPECT_TRUE(item.states[0].hitTest);
  EXPECT_EQ(item.states[0].drawing.matrix, Translate(105, 5));
  EXPECT_TRUE(item.states[1].up);
}

}  // namespace
}  // namespace swfgen::playback
