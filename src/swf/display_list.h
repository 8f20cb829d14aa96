// Display-list tags: SetBackgroundColor (9), PlaceObject2 (26),
// RemoveObject2 (28).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "swf/records.h"
#include "swf/tag.h"

namespace swfgen {

class SWFSetBackgroundColor final : public SWFTag {
 public:
  explicit SWFSetBackgroundColor(const SWFRGB& color)
      : BackgroundColor(color) {}
  void Write(SWFStream& stream) const override;

  SWFRGB BackgroundColor;
};

// The PlaceFlag bits say which fields are present, PlaceFlagMove whether
// the character at Depth changes rather than a new one being placed.
class SWFPlaceObject2 final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;

  bool Move = false;
  uint16_t Depth = 0;
  std::optional<uint16_t> CharacterId;
  std::optional<SWFMatrix> Matrix;
  std::optional<SWFCxformWithAlpha> ColorTransform;
  std::optional<uint16_t> Ratio;
  std::optional<std::string> Name;
  std::optional<uint16_t> ClipDepth;
};

// A new character at depth, with Ratio 0: the builders' placement form.
std::unique_ptr<SWFPlaceObject2> PlaceCharacter(
    uint16_t depth, uint16_t characterId, const SWFMatrix& matrix,
    const std::optional<SWFCxformWithAlpha>& colorTransform = std::nullopt);
// A change of the character already at depth (PlaceFlagMove).
std::unique_ptr<SWFPlaceObject2> ModifyCharacter(
    uint16_t depth, const SWFMatrix& matrix,
    const SWFCxformWithAlpha& colorTransform);

class SWFRemoveObject2 final : public SWFTag {
 public:
  explicit SWFRemoveObject2(uint16_t depth) : Depth(depth) {}
  void Write(SWFStream& stream) const override;

  uint16_t Depth;
};

}  // namespace swfgen
