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
  // Written as RGB whatever the colour's hasAlpha said.
  explicit SWFSetBackgroundColor(std::unique_ptr<SWFColor> color);
  void Write(SWFStream& stream) const override;

 private:
  std::unique_ptr<SWFColor> color_;
};

class SWFPlaceObject2 final : public SWFTag {
 public:
  SWFPlaceObject2(uint16_t hasClipDepth, uint16_t hasRatio,
                  uint16_t hasCharacter, uint16_t move, uint16_t depth,
                  uint16_t characterId, std::unique_ptr<SWFMatrix> matrix,
                  std::unique_ptr<SWFColorTransform> cxform, uint16_t ratio,
                  std::optional<std::string> name, uint16_t clipDepth);
  // A new character at depth, with ratio 0: the builders' placement form.
  static std::unique_ptr<SWFPlaceObject2> Place(
      uint16_t depth, uint16_t characterId, std::unique_ptr<SWFMatrix> matrix,
      std::unique_ptr<SWFColorTransform> cxform = nullptr);
  static std::unique_ptr<SWFPlaceObject2> Place(uint16_t depth,
                                                uint16_t characterId,
                                                const SWFMatrix& matrix);
  // A change of the character already at depth.
  static std::unique_ptr<SWFPlaceObject2> Modify(
      uint16_t depth, std::unique_ptr<SWFMatrix> matrix,
      std::unique_ptr<SWFColorTransform> cxform);
  void Write(SWFStream& stream) const override;

  uint16_t hasClipDepth;
  uint16_t hasRatio;
  uint16_t hasCharacter;
  uint16_t move;
  uint16_t depth;
  uint16_t characterId;
  // Held in place: a chart places a title line and five bars a frame.
  std::optional<SWFMatrix> matrix;
  std::unique_ptr<SWFColorTransform> cxform;
  uint16_t ratio;
  std::optional<std::string> name;
  uint16_t clipDepth;
};

class SWFRemoveObject2 final : public SWFTag {
 public:
  explicit SWFRemoveObject2(uint16_t depth) : depth(depth) {}
  void Write(SWFStream& stream) const override;

  uint16_t depth;
};

}  // namespace swfgen
