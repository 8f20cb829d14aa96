// SetBackgroundColor, PlaceObject, PlaceObject2, RemoveObject and
// RemoveObject2.
#include "swf/display_list.h"

namespace swfgen {

namespace {

void WriteFlag(SWFStream& stream, bool flag) {
  stream.WriteBits(flag ? 1 : 0, 1);
}

}  // namespace

void SWFSetBackgroundColor::Write(SWFStream& stream) const {
  SWFStream body;
  WriteRGB(body, BackgroundColor);
  WriteTagBody(stream, TagCode::SetBackgroundColor, body);
}

SWFSetBackgroundColor ReadSetBackgroundColor(SWFReader& reader) {
  return SWFSetBackgroundColor(ReadRGB(reader));
}

void SWFPlaceObject::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(CharacterId);
  body.WriteU16(Depth);
  WriteMatrix(body, Matrix);
  if (ColorTransform) WriteCxform(body, *ColorTransform);
  WriteTagBody(stream, TagCode::PlaceObject, body);
}

SWFPlaceObject ReadPlaceObject(SWFReader& reader) {
  SWFPlaceObject place;
  place.CharacterId = reader.U16();
  place.Depth = reader.U16();
  place.Matrix = ReadMatrix(reader);
  if (!reader.AtEnd()) place.ColorTransform = ReadCxform(reader);
  return place;
}

std::unique_ptr<SWFPlaceObject2> PlaceCharacter(
    uint16_t depth, CharacterId characterId, const SWFMatrix& matrix,
    const std::optional<SWFCxformWithAlpha>& colorTransform) {
  auto place = std::make_unique<SWFPlaceObject2>();
  place->Depth = depth;
  place->CharacterId = characterId;
  place->Matrix = matrix;
  place->ColorTransform = colorTransform;
  place->Ratio = 0;
  return place;
}

std::unique_ptr<SWFPlaceObject2> ModifyCharacter(
    uint16_t depth, const SWFMatrix& matrix,
    const SWFCxformWithAlpha& colorTransform) {
  auto place = std::make_unique<SWFPlaceObject2>();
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
  WriteFlag(body, ClipActions.has_value());
  WriteFlag(body, ClipDepth.has_value());
  WriteFlag(body, Name.has_value());
  WriteFlag(body, Ratio.has_value());
  WriteFlag(body, ColorTransform.has_value());
  WriteFlag(body, Matrix.has_value());
  WriteFlag(body, CharacterId.has_value());
  WriteFlag(body, Move);
  body.WriteU16(Depth);
  if (CharacterId) body.WriteU16(*CharacterId);
  if (Matrix) WriteMatrix(body, *Matrix);
  if (ColorTransform) WriteCxformWithAlpha(body, *ColorTransform);
  if (Ratio) body.WriteU16(*Ratio);
  if (Name) body.WriteString(*Name, true);
  if (ClipDepth) body.WriteU16(*ClipDepth);
  if (ClipActions) body.WriteBytes(ClipActions->data(), ClipActions->size());
  WriteTagBody(stream, TagCode::PlaceObject2, body);
}

SWFPlaceObject2 ReadPlaceObject2(SWFReader& reader) {
  SWFPlaceObject2 place;
  const bool hasClipActions = reader.Flag();
  const bool hasClipDepth = reader.Flag();
  const bool hasName = reader.Flag();
  const bool hasRatio = reader.Flag();
  const bool hasColorTransform = reader.Flag();
  const bool hasMatrix = reader.Flag();
  const bool hasCharacter = reader.Flag();
  place.Move = reader.Flag();
  place.Depth = reader.U16();
  if (hasCharacter) place.CharacterId = reader.U16();
  if (hasMatrix) place.Matrix = ReadMatrix(reader);
  if (hasColorTransform) place.ColorTransform = ReadCxformWithAlpha(reader);
  if (hasRatio) place.Ratio = reader.U16();
  if (hasName) place.Name = reader.String();
  if (hasClipDepth) place.ClipDepth = reader.U16();
  if (hasClipActions) place.ClipActions = reader.Bytes(reader.Remaining());
  return place;
}

void SWFRemoveObject::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(CharacterId);
  body.WriteU16(Depth);
  WriteTagBody(stream, TagCode::RemoveObject, body);
}

SWFRemoveObject ReadRemoveObject(SWFReader& reader) {
  SWFRemoveObject remove;
  remove.CharacterId = reader.U16();
  remove.Depth = reader.U16();
  return remove;
}

void SWFRemoveObject2::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(Depth);
  WriteTagBody(stream, TagCode::RemoveObject2, body);
}

SWFRemoveObject2 ReadRemoveObject2(SWFReader& reader) {
  return SWFRemoveObject2(reader.U16());
}

}  // namespace swfgen
