// Movies made to exhaust the reader, inspect and the exporter, each
// small: sprites that hold themselves or nest without end, trees of
// sprites, floods of placements, clip layers, styles and frames, matrices
// past the largest double, actions that jump for ever. Each is refused
// with what it passes and where, or inspected and exported, within the
// memory any movie gets: max(64 MiB, 4 x its uncompressed size) beside
// what is written, metered by this program's operator new.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>

#include "allocation_meter.h"
#include "movie_bytes.h"
#include "movie_model.h"
#include "playback/export.h"
#include "playback/inspect.h"
#include "playback/lottie.h"
#include "playback/movie_error.h"
#include "playback/timeline.h"
#include "swfgen/limits.h"

namespace swfgen::playback {
namespace {

using swfgen::testing::AllocationMeter;
using testing::Bytes;
using testing::DoAction;
using testing::List;
using testing::MoveTo;
using testing::MovieBytes;
using testing::PlaceAt;
using testing::RemoveAt;
using testing::ShowFrame;
using testing::SpriteOf;
using testing::Square;
using testing::Translate;

constexpr SWFRGB kRed{255, 0, 0};

uint16_t U16(int value) { return static_cast<uint16_t>(value); }

// Sprites 2 to levels + 1, each placing the one before copies times with
// matrix (sprite 2 places the square, character 1); the last on the stage.
SWFTags SpriteChain(int levels, int copies, SWFMatrix matrix = {}) {
  SWFTags tags;
  tags.push_back(Square(1, 0, 0, 20, kRed));
  for (int level = 1; level <= levels; ++level) {
    SWFTags inside;
    for (int c = 1; c <= copies; ++c)
      inside.push_back(PlaceAt(U16(c), U16(level), matrix));
    inside.push_back(ShowFrame());
    tags.push_back(SpriteOf(U16(level + 1), std::move(inside)));
  }
  tags.push_back(PlaceAt(1, U16(levels + 1)));
  tags.push_back(ShowFrame());
  return tags;
}

// count squares at depths 1 to count of one frame; with clipEvery, every
// clipEvery-th a clip layer over all the depths above it.
SWFTags Squares(int count, int clipEvery = 0) {
  SWFTags tags;
  tags.push_back(Square(1, 0, 0, 20, kRed));
  for (int d = 1; d <= count; ++d) {
    auto place = PlaceAt(U16(d), 1);
    if (clipEvery && d % clipEvery == 0) place->ClipDepth = 0xFFFF;
    tags.push_back(std::move(place));
  }
  tags.push_back(ShowFrame());
  return tags;
}

Bytes SelfPlacingSprite() {
  return MovieBytes(List(Square(1, 0, 0, 20, kRed),
                         SpriteOf(2, List(PlaceAt(1, 2), ShowFrame())),
                         PlaceAt(1, 2), ShowFrame()));
}

Bytes SpritesHoldingEachOther() {
  return MovieBytes(List(SpriteOf(1, List(PlaceAt(1, 2), ShowFrame())),
                         SpriteOf(2, List(PlaceAt(1, 1), ShowFrame())),
                         PlaceAt(1, 2), ShowFrame()));
}

Bytes NestedAtTheLimit() {
  return MovieBytes(SpriteChain(kMaxSpriteNesting, 1));
}
Bytes NestedPastTheLimit() {
  return MovieBytes(SpriteChain(kMaxSpriteNesting + 1, 1));
}

// 16384 times larger at each of 80 levels: past the largest double at the
// 64th, and infinity times the zero of a rotation is not a number.
Bytes ScaledPastInfinity() {
  const int32_t scale = (1 << 30) - 1;
  return MovieBytes(SpriteChain(80, 1, {.Scale = SWFScale{scale, scale}}));
}

// Each sprite places the one before twice: 2^levels squares.
Bytes TreeAtTheLimit() { return MovieBytes(SpriteChain(13, 2)); }
Bytes TreeOfATrillion() { return MovieBytes(SpriteChain(40, 2)); }

// The same tree as a button's state, which draws it standing still.
Bytes TreeInAButton() {
  SWFTags tags = SpriteChain(24, 2);
  tags.pop_back();  // the ShowFrame
  tags.pop_back();  // the placement of the tree
  SWFButtonRecord state;
  state.ButtonStateUp = true;
  state.CharacterID = 25;
  state.PlaceDepth = 1;
  tags.push_back(testing::ButtonOf(26, {state}, {SWFActionPlay{}}));
  tags.push_back(PlaceAt(1, 26));
  tags.push_back(ShowFrame());
  return MovieBytes(std::move(tags));
}

Bytes PlacementsAtTheLimit() {
  return MovieBytes(Squares(static_cast<int>(kMaxLiveObjects)));
}
Bytes PlacementsPastTheLimit() {
  return MovieBytes(Squares(static_cast<int>(kMaxLiveObjects) + 1));
}
// 4000 clip layers, each over the 4000 squares between them.
Bytes ClipFlood() { return MovieBytes(Squares(8000, 2)); }

// A sprite of 3000 squares, moved in each of 65535 frames: every frame
// draws them anew.
Bytes PlacementFlood() {
  SWFTags tags = Squares(3000);
  tags.pop_back();
  SWFTags inside;
  for (size_t i = 1; i < tags.size(); ++i) inside.push_back(std::move(tags[i]));
  inside.push_back(ShowFrame());
  tags.resize(1);
  tags.push_back(SpriteOf(2, std::move(inside)));
  tags.push_back(PlaceAt(1, 2));
  for (int f = 0; f < 65535; ++f) {
    tags.push_back(MoveTo(1, Translate(f % 100, 0)));
    tags.push_back(ShowFrame());
  }
  return MovieBytes(std::move(tags));
}

// One square moving through 65535 frames, as an animated text moves its
// characters: a still picture of it keeps one frame at a time.
Bytes LongMovie() {
  SWFTags tags = Squares(1);
  for (int f = 1; f < 65535; ++f) {
    tags.push_back(MoveTo(1, Translate(f % 2000, f / 2000)));
    tags.push_back(ShowFrame());
  }
  return MovieBytes(std::move(tags));
}

// Eight squares moving together through 20,000 frames: 160,000
// placements, as an animated text of many characters overlapping writes
// them. Each is some 10 bytes of the file and stays so until played.
Bytes DenseAnimation() {
  SWFTags tags = Squares(8);
  for (int f = 1; f < 20000; ++f) {
    for (uint16_t d = 1; d <= 8; ++d)
      tags.push_back(MoveTo(d, Translate(f % 1000, d * 20)));
    tags.push_back(ShowFrame());
  }
  return MovieBytes(std::move(tags));
}

// Fill style tables of 65535 styles each: 262 KB of the file, but several
// MiB of records each once read.
Bytes StyleFlood() {
  SWFTags tags;
  for (int id = 1; id <= 8; ++id) {
    auto shape = std::make_unique<SWFDefineShape>();
    shape->SetId(U16(id));
    shape->ShapeVersion = 2;
    for (int i = 0; i < 0xFFFF; ++i)
      shape->Shapes.AddFillStyle({SWFRGB{static_cast<uint8_t>(i), 0, 0}});
    shape->Shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
    tags.push_back(std::move(shape));
  }
  tags.push_back(ShowFrame());
  return MovieBytes(std::move(tags));
}

// One shape of 19 million edges a twip long, in 24 MiB compressed to
// 50 KB: each record 10 bits of the file, 32 bytes once read.
Bytes EdgeFlood() {
  // Character 1, bounds of 0 bits, no fill or line styles, and their 0-bit
  // indices: then four StraightEdges of dy = 1 in each 5 bytes.
  Bytes shape = testing::Hex("01 00 00 00 00 00");
  const Bytes fourEdges = testing::Hex("C1 70 5C 17 05");
  for (int i = 0; i < (24 << 20) / 5; ++i)
    shape.insert(shape.end(), fourEdges.begin(), fourEdges.end());
  shape.push_back(0);  // EndShapeRecord
  return testing::Compressed(testing::Movie({testing::Tag(2, shape)}));
}

// n ShowFrames, compressed: a CWS file of a few KB that inflates to MiB.
Bytes CompressedFrames(size_t n) {
  Bytes movie = testing::Movie({});
  Bytes frames;
  for (size_t i = 0; i < n; ++i)
    frames.insert(frames.end(), testing::kShowFrame.begin(),
                  testing::kShowFrame.end());
  movie.insert(movie.end() - 2, frames.begin(), frames.end());
  const uint32_t size = static_cast<uint32_t>(movie.size());
  for (int i = 0; i < 4; ++i)
    movie[4 + i] = static_cast<uint8_t>(size >> 8 * i);
  return testing::Compressed(movie);
}
Bytes FramesPastTheLimit() { return CompressedFrames(4u << 20); }

// Frame 1 goes to frame 2, whose action goes back: a tick never ends.
Bytes GotoLoop() {
  return MovieBytes(
      List(DoAction({SWFActionGotoFrame{1}, SWFActionPlay{}}), ShowFrame(),
           DoAction({SWFActionGotoFrame{0}, SWFActionPlay{}}), ShowFrame()));
}

// The same loop in a sprite whose frame 1 places a tree of 4096 squares
// and whose frame 2 takes it off: every jump back places it again.
Bytes GotoLoopThroughSprites() {
  SWFTags tags = SpriteChain(12, 2);
  tags.pop_back();
  tags.pop_back();
  tags.push_back(SpriteOf(
      20,
      List(PlaceAt(1, 13), DoAction({SWFActionGotoFrame{1}, SWFActionPlay{}}),
           ShowFrame(), RemoveAt(1),
           DoAction({SWFActionGotoFrame{0}, SWFActionPlay{}}), ShowFrame())));
  tags.push_back(PlaceAt(1, 20));
  tags.push_back(ShowFrame());
  return MovieBytes(std::move(tags));
}

struct Hostile {
  const char* name;
  Bytes (*make)();
  const char* refusal;  // nullptr: exported
};

const Hostile kHostile[] = {
    {"SelfPlacingSprite", SelfPlacingSprite, "byte 52: sprite 2 places itself"},
    {"SpritesHoldingEachOther", SpritesHoldingEachOther,
     "byte 45: sprite 2 places sprite 1, which holds sprite 2: a sprite "
     "cannot hold itself"},
    {"NestedAtTheLimit", NestedAtTheLimit, nullptr},
    {"NestedPastTheLimit", NestedPastTheLimit,
     "byte 4654: sprite 258 holds sprites nested more than 256 deep"},
    {"ScaledPastInfinity", ScaledPastInfinity,
     "byte 214, sprite 8: a matrix of this sprite is not a number"},
    {"TreeAtTheLimit", TreeAtTheLimit, nullptr},
    {"TreeOfATrillion", TreeOfATrillion,
     "byte 60: more than 16384 objects on the display lists at once"},
    {"TreeInAButton", TreeInAButton,
     "byte 691: frame 1 draws more than 16384 objects"},
    {"PlacementsAtTheLimit", PlacementsAtTheLimit, nullptr},
    {"PlacementsPastTheLimit", PlacementsPastTheLimit,
     "byte 131118: more than 16384 objects on the display lists at once"},
    {"ClipFlood", ClipFlood,
     "byte 2332: frame 1 draws more than 16384 objects"},
    {"PlacementFlood", PlacementFlood,
     "byte 17296: playing and drawing the movie takes more than 67108864 "
     "steps"},
    {"LongMovie", LongMovie, nullptr},
    {"DenseAnimation", DenseAnimation, nullptr},
    {"StyleFlood", StyleFlood,
     "the movie's records take more than the 32 MiB kept in memory"},
    {"EdgeFlood", EdgeFlood,
     "the movie's records take more than the 36 MiB kept in memory"},
    {"FramesPastTheLimit", FramesPastTheLimit,
     "byte 131091: a timeline of more than 65535 frames"},
    {"GotoLoop", GotoLoop,
     "frame 2: its actions jump from frame to frame without end"},
    {"GotoLoopThroughSprites", GotoLoopThroughSprites,
     "frame 2 of sprite 20: its actions jump from frame to frame without end"},
};

// Output that is only counted.
class CountingBuffer : public std::streambuf {
 public:
  explicit CountingBuffer(size_t& count) : count_(count) {}

 protected:
  int_type overflow(int_type c) override {
    ++count_;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count_ += static_cast<size_t>(n);
    return n;
  }

 private:
  size_t& count_;
};

std::string AsIs(std::string_view text) { return std::string(text); }

// What the command line does with a movie: read it, inspect it in both
// forms, play it, and write a still SVG, an animated one, HTML and Lottie;
// written adds up their sizes.
void ExportEveryWay(const Bytes& bytes, size_t& written) {
  const Movie movie = ReadMovie(bytes);
  CountingBuffer counted(written);
  std::ostream report(&counted);
  WriteInspectText(movie, AsIs, report);
  WriteInspectJson(movie, report);
  const Playback playback = Play(movie);
  ExportOptions animated;
  animated.animate = true;
  for (const ExportOptions& options : {ExportOptions{}, animated})
    written += WriteSvg(movie, playback, options).size();
  written += WriteHtml(movie, playback, ExportOptions{}).size();
  // Lottie refuses more (a clip layer): its memory counts all the same.
  try {
    written += WriteLottie(movie, playback, LottieOptions{}).size();
  } catch (const MovieError&) {
  }
}

class HostileMovieTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileMovieTest, IsRefusedOrExportedWithinItsMemory) {
  const Hostile& movie = GetParam();
  const Bytes bytes = movie.make();
  // The header's FileLength: the size uncompressed.
  const size_t size =
      bytes[4] | bytes[5] << 8 | bytes[6] << 16 | size_t{bytes[7]} << 24;
  const size_t bound = std::max(size_t{64} << 20, 4 * size);
  size_t written = 0;
  std::string refusal;
  AllocationMeter meter(size_t{1} << 30);
  try {
    ExportEveryWay(bytes, written);
  } catch (const MovieError& e) {
    refusal = e.what();
  } catch (const std::bad_alloc&) {
    FAIL() << "ran out of the 1 GiB the test allows";
  }
  if (movie.refusal) {
    EXPECT_NE(refusal.find(movie.refusal), std::string::npos) << refusal;
  } else {
    EXPECT_EQ(refusal, "");
  }
  EXPECT_LE(meter.Peak(), bound + written)
      << "of which " << written << " bytes written";
}

INSTANTIATE_TEST_SUITE_P(Movies, HostileMovieTest,
                         ::testing::ValuesIn(kHostile), [](const auto& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace swfgen::playback
