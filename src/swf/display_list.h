// Display-list tags: SetBackgroundColor (9), PlaceObject (4),
// PlaceObject2 (26), RemoveObject (5), RemoveObject2 (28).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/records.h"
#include "swf/tag.h"

namespace swfgen {

class SWFSetBackgroundColor final : public SWFTag {
 public:
  explicit SWFSetBackgroundColor(const SWFRGB& color)
      : BackgroundColor(color) {}
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::SetBackgroundColor; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFSetBackgroundColor&) const = default;

  SWFRGB BackgroundColor;
};

SWFSetBackgroundColor ReadSetBackgroundColor(SWFReader& reader);

// PlaceObject, the first form: a new character at Depth, its colour
// transform (a CXFORM, without alpha) present when the tag holds one.
class SWFPlaceObject final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::PlaceObject; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFPlaceObject&) const = default;

  swfgen::CharacterId CharacterId = 0;
  uint16_t Depth = 0;
  SWFMatrix Matrix;
  std::optional<SWFCxformWithAlpha> ColorTransform;
};

SWFPlaceObject ReadPlaceObject(SWFReader& reader);

// The PlaceFlag bits say which fields are present, PlaceFlagMove whether
// the character at Depth changes rather than a new one being placed.
// ClipActions (PlaceFlagHasClipActions, from version 5) are the scripts of
// a sprite's events, kept as their bytes: the record runs to the end of the
// tag.
// PlaceObject3 (70)'s fields beyond PlaceObject2's: a class to place by
// name (PlaceFlagHasClassName, or PlaceFlagHasImage with a character), the
// surface filters as their bytes (SURFACEFILTERLIST, with the FilterID of
// each), the blend mode, bitmap caching, and from version 11 visibility
// and an opaque background.
struct SWFPlaceObject3Fields {
  std::optional<std::string> ClassName;
  bool HasImage = false;
  std::optional<std::vector<uint8_t>> SurfaceFilterList;
  std::vector<uint8_t> FilterIds;
  std::optional<uint8_t> BlendMode;
  std::optional<uint8_t> BitmapCache;
  std::optional<uint8_t> Visible;
  std::optional<SWFRGBA> BackgroundColor;
  bool operator==(const SWFPlaceObject3Fields&) const = default;
};

// BlendMode: 0 and 1 normal, 2 layer, then multiply, screen, lighten,
// darken, difference, add, subtract, invert, alpha, erase, overlay and
// hardlight (3 to 14).
inline constexpr uint8_t kBlendLayer = 2;
// The name of a blend mode or a filter, or "" for a value the format does
// not list.
const char* BlendModeName(uint8_t mode);
const char* FilterName(uint8_t filterId);

class SWFPlaceObject2 final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override {
    return Version3.empty() ? TagCode::PlaceObject2 : TagCode::PlaceObject3;
  }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFPlaceObject2&) const = default;

  bool Move = false;
  uint16_t Depth = 0;
  std::optional<swfgen::CharacterId> CharacterId;
  std::optional<SWFMatrix> Matrix;
  std::optional<SWFCxformWithAlpha> ColorTransform;
  std::optional<uint16_t> Ratio;
  std::optional<std::string> Name;
  std::optional<uint16_t> ClipDepth;
  std::optional<std::vector<uint8_t>> ClipActions;
  // A PlaceObject3: its fields, one entry; none for a PlaceObject2.
  std::vector<SWFPlaceObject3Fields> Version3;
};

SWFPlaceObject2 ReadPlaceObject2(SWFReader& reader, uint8_t version = 2);

// A new character at depth, with Ratio 0: the builders' placement form.
std::unique_ptr<SWFPlaceObject2> PlaceCharacter(
    uint16_t depth, CharacterId characterId, const SWFMatrix& matrix,
    const std::optional<SWFCxformWithAlpha>& colorTransform = std::nullopt);
// A change of the character already at depth (PlaceFlagMove).
std::unique_ptr<SWFPlaceObject2> ModifyCharacter(
    uint16_t depth, const SWFMatrix& matrix,
    const SWFCxformWithAlpha& colorTransform);

// RemoveObject, the first form, names the character as well as the depth.
class SWFRemoveObject final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::RemoveObject; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFRemoveObject&) const = default;

  swfgen::CharacterId CharacterId = 0;
  uint16_t Depth = 0;
};

SWFRemoveObject ReadRemoveObject(SWFReader& reader);

class SWFRemoveObject2 final : public SWFTag {
 public:
  explicit SWFRemoveObject2(uint16_t depth) : Depth(depth) {}
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::RemoveObject2; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFRemoveObject2&) const = default;

  uint16_t Depth;
};

SWFRemoveObject2 ReadRemoveObject2(SWFReader& reader);

}  // namespace swfgen
