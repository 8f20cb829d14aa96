// DefineSprite (39): a character with a timeline of its own, its control
// tags up to their End. The tags of a timeline, the movie's or a sprite's,
// are one list of owned tags, End left out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tag.h"

namespace swfgen {

using SWFTags = std::vector<std::unique_ptr<SWFTag>>;

// Each tag of a equals the tag of b at its place.
bool SameTags(const SWFTags& a, const SWFTags& b);

// FrameCount is the header's; the ShowFrames of ControlTags say how many
// frames there are.
class SWFDefineSprite final : public SWFCharacter {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::DefineSprite; }
  bool Equals(const SWFTag& other) const override;

  uint16_t FrameCount = 0;
  SWFTags ControlTags;
};

}  // namespace swfgen
