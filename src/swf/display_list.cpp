// SetBackgroundColor, PlaceObject2 and RemoveObject2.
#include "swf/display_list.h"

namespace swfgen {

namespace {

// Writes the tags that set the stage colour and place, change or remove the object at a depth.
// PlaceCharacter and ModifyCharacter fill in the same placement type, and the optional fields they
// set decide both the flag byte and which data follows it. Each tag is built in a body stream of
// its own, which ends here so that the header can be given the finished length.
void WriteBody(SWFStream& stream, TagCode code, SWFStream& body) {
  stream.WriteTagHeader(code, body.TotalLength(), &body);
}

void WriteFlag(SWFStream& stream, bool flag) {
  stream.WriteBits(flag ? 1 : 0, 1);
}

}  // namespace

void SWFSetBackgroundColor::Write(SWFStream& stream) const {
  SWFStream body;
  WriteRGB(body, BackgroundColor);
  WriteBody(stream, TagCode::SetBackgroundColor, body);
}

std::unique_ptr<SWFPlaceObject2> PlaceCharacter(
    uint16_t depth, uint16_t characterId, const SWFMatrix& matrix,
    const std::optional<SWFCxformWithAlpha>& colorTransform) {
  auto place = std::make_unique<SWFPlaceObject2>();
  place->Depth = depth;
  place->CharacterId = characterId;
  place->Matrix = matrix;
  place->ColorTransform = colorTransform;
  // An optional holding 0 still counts as present, so the ratio's flag and its two bytes are
  // written.
  place->Ratio = 0;
  return place;
}

std::unique_ptr<SWFPlaceObject2> ModifyCharacter(
    uint16_t depth, const SWFMatrix& matrix,
    const SWFCxformWithAlpha& colorTransform) {
  auto place = std::make_unique<SWFPlaceObject2>();
  // Move without a CharacterId keeps the character already at this depth and changes only its
  // matrix and colours.
  place->Move = true;
  place->Depth = depth;
  place->Matrix = matrix;
  place->ColorTransform = colorTransform;
  return place;
}

// The eight PlaceFlag bits fill the first byte, PlaceFlagHasClipActions
// (reserved in version 4) first and PlaceFlagMove last; the fields follow
// in flag order.
void SWFPlaceObject2::Write(SWFStream& stream) const {
  SWFStream body;
  WriteFlag(body, false);
  WriteFlag(body, ClipDepth.has_value());
  WriteFlag(body, Name.has_value());
  WriteFlag(body, Ratio.has_value());
  WriteFlag(body, ColorTransform.has_value());
  WriteFlag(body, Matrix.has_value());
  WriteFlag(body, CharacterId.has_value());
  WriteFlag(body, Move);
  body.WriteU16(Depth);
  // A reader knows only from the flags which fields are present, so each condition must match its
  // flag above. Move with just a matrix and a colour transform gives 0x01 + 0x04 + 0x08 = 0x0D.
  if (CharacterId) body.WriteU16(*CharacterId);
  if (Matrix) WriteMatrix(body, *Matrix);
  if (ColorTransform) WriteCxformWithAlpha(body, *ColorTransform);
  if (Ratio) body.WriteU16(*Ratio);
  if (Name) body.WriteString(*Name, true);
  if (ClipDepth) body.WriteU16(*ClipDepth);
  WriteBody(stream, TagCode::PlaceObject2, body);
}

void SWFRemoveObject2::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(Depth);
  WriteBody(stream, TagCode::RemoveObject2, body);
}

}  // namespace swfgen
