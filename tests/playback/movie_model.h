// Small movies for the timeline's and the writers' tests, made of the
// format model's tags (squares, texts, buttons and sprites on frames),
// written as a file would hold them and read back as the exporter reads a
// file.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "playback/read_movie.h"
#include "swf/actions.h"
#include "swf/button.h"
#include "swf/define_shape.h"
#include "swf/display_list.h"
#include "swf/font_tags.h"
#include "swf/movie_file.h"
#include "swf/text.h"

namespace swfgen::playback::testing {

using Bytes = std::vector<uint8_t>;

// The tags given, in order, owned.
template <class... Tags>
SWFTags List(std::unique_ptr<Tags>... tags) {
  SWFTags list;
  (list.push_back(std::move(tags)), ...);
  return list;
}

// Character id: a size x size twips square at (x, y), filled with color.
inline std::unique_ptr<SWFDefineShape> Square(uint16_t id, int32_t x, int32_t y,
                                              int32_t size, SWFRGB color) {
  auto shape = std::make_unique<SWFDefineShape>();
  shape->SetId(id);
  shape->ShapeBounds = {x, x + size, y, y + size};
  shape->Shapes.AddFillStyle({color});
  shape->Shapes.ShapeRecords.push_back(
      SWFStyleChangeRecord{.MoveTo = SWFMoveTo{x, y}, .FillStyle1 = 1});
  for (const auto& [dx, dy] :
       {std::pair{size, 0}, {0, size}, {-size, 0}, {0, -size}})
    shape->Shapes.ShapeRecords.push_back(SWFStraightEdgeRecord{dx, dy});
  shape->Shapes.ShapeRecords.push_back(SWFEndShapeRecord{});
  return shape;
}

inline SWFMatrix Translate(int32_t x, int32_t y) {
  return {.Translate = SWFTranslate{x, y}};
}

// The same translation as playing composes it.
inline Matrix Moved(double x, double y) {
  Matrix m;
  m.tx = x;
  m.ty = y;
  return m;
}

inline std::unique_ptr<SWFPlaceObject2> PlaceAt(uint16_t depth, uint16_t id,
                                                SWFMatrix m = {}) {
  auto place = std::make_unique<SWFPlaceObject2>();
  place->Depth = depth;
  place->CharacterId = id;
  place->Matrix = m;
  return place;
}

inline std::unique_ptr<SWFPlaceObject2> MoveTo(uint16_t depth, SWFMatrix m) {
  auto place = std::make_unique<SWFPlaceObject2>();
  place->Move = true;
  place->Depth = depth;
  place->Matrix = m;
  return place;
}

inline std::unique_ptr<SWFRemoveObject2> RemoveAt(uint16_t depth) {
  return std::make_unique<SWFRemoveObject2>(depth);
}

inline std::unique_ptr<SWFShowFrame> ShowFrame() {
  return std::make_unique<SWFShowFrame>();
}

inline std::unique_ptr<SWFDoAction> DoAction(std::vector<SWFAction> actions) {
  auto action = std::make_unique<SWFDoAction>();
  action->Actions = std::move(actions);
  return action;
}

inline std::unique_ptr<SWFDefineSprite> SpriteOf(uint16_t id, SWFTags tags) {
  auto sprite = std::make_unique<SWFDefineSprite>();
  sprite->SetId(id);
  for (const auto& tag : tags) sprite->FrameCount += tag->IsShowFrame();
  sprite->ControlTags = std::move(tags);
  return sprite;
}

// A button of one state shape, every state, running actions on release.
inline std::unique_ptr<SWFDefineButton2> ButtonOf(
    uint16_t id, std::vector<SWFButtonRecord> records,
    std::vector<SWFAction> releaseActions) {
  auto button = std::make_unique<SWFDefineButton2>();
  button->SetId(id);
  button->Characters = std::move(records);
  SWFButtonCondAction release;
  release.CondOverDownToOverUp = true;
  release.Actions = std::move(releaseActions);
  button->Actions.push_back(std::move(release));
  return button;
}

// The file of a movie of 2000 x 1000 twips at 12 fps with these tags, its
// frame count the number of ShowFrames.
inline Bytes MovieBytes(SWFTags tags, uint8_t version = 4) {
  SWFMovieFile file;
  file.Header.Version = version;
  file.Header.FrameSize = {0, 2000, 0, 1000};
  for (const auto& tag : tags) file.Header.FrameCount += tag->IsShowFrame();
  file.Tags = std::move(tags);
  SWFStream stream;
  WriteMovieFile(stream, file);
  return stream.Bytes();
}

// The same movie as the exporter reads it.
inline playback::Movie MovieOf(SWFTags tags) {
  return ReadMovie(MovieBytes(std::move(tags)));
}

}  // namespace swfgen::playback::testing
