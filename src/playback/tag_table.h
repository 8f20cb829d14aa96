// What the exporter does with each tag: reads it, skips it (it changes no
// picture), or refuses the movie, with the reason given to the user. The
// codes and names are the format's (swf/tag_code.h).
#pragma once

#include <cstdint>

#include "swf/tag_code.h"

namespace swfgen::playback {

enum class TagUse { Read, Skip, Refuse };

struct TagInfo {
  TagUse use;
  // For Refuse: why the export cannot draw it; for Skip, when not empty,
  // what the warning of a skipped tag says.
  const char* reason;
};

TagInfo LookUpTag(uint16_t code);

}  // namespace swfgen::playback
