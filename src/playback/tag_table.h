// What the exporter does with each tag code: reads it, skips it (it changes
// no picture), or refuses the movie, with the reason given to the user.
#pragma once

#include <cstdint>
#include <string>

namespace swfgen::playback {

// The codes this library reads; its own list, so that it reads other
// tools' movies whatever the writer's classes become.
enum class Tag : uint16_t {
  End = 0,
  ShowFrame = 1,
  DefineShape = 2,
  PlaceObject = 4,
  RemoveObject = 5,
  DefineButton = 7,
  SetBackgroundColor = 9,
  DefineFont = 10,
  DefineText = 11,
  DoAction = 12,
  DefineFontInfo = 13,
  DefineShape2 = 22,
  DefineButtonCxform = 23,
  PlaceObject2 = 26,
  RemoveObject2 = 28,
  DefineShape3 = 32,
  DefineText2 = 33,
  DefineButton2 = 34,
  DefineSprite = 39,
  FrameLabel = 43,
  DefineFont2 = 48,
  DefineFontInfo2 = 62,
  FileAttributes = 69,
  DefineFont3 = 75,
};

enum class TagUse { Read, Skip, Refuse };

struct TagInfo {
  TagUse use;
  const char* name;    // "DefineMorphShape", or "" for a code no table knows
  const char* reason;  // for Refuse: why the export cannot draw it
};

TagInfo LookUpTag(uint16_t code);

// "DefineMorphShape (tag 46)", or "tag 123" for an unknown code.
std::string TagLabel(uint16_t code);

}  // namespace swfgen::playback
