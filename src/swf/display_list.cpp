// SetBackgroundColor, PlaceObject, PlaceObject2, RemoveObject and
// RemoveObject2.
#include "swf/display_list.h"

#include <iterator>
#include <string>

namespace swfgen {

namespace {

// Turns the background colour and the placing, changing and removing of characters into tag bytes
// and back. Each Write fills a body stream of its own, then hands it to WriteTagBody with the
// tag's code. The Read functions take the fields in the order Write puts them, so a change to one
// side needs the same change on the other. PlaceObject2 and PlaceObject3 share one type: flag bits
// come first and decide which fields follow, and an entry in Version3 adds a second byte of flags
// and its fields.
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
  // No flag marks the transform, so leaving its bytes out is the only sign that there is none.
  if (ColorTransform) WriteCxform(body, *ColorTransform);
  WriteTagBody(stream, TagCode::PlaceObject, body);
}

SWFPlaceObject ReadPlaceObject(SWFReader& reader) {
  SWFPlaceObject place;
  place.CharacterId = reader.U16();
  place.Depth = reader.U16();
  place.Matrix = ReadMatrix(reader);
  // Bytes left after the matrix mean a colour transform, so the reader has to end where the tag's
  // body ends.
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
  // Setting 0 is not the same as leaving Ratio unset: its flag is written and two zero bytes
  // follow. Without a colour transform the flag byte is 0x16, for Ratio, Matrix and CharacterId.
  place->Ratio = 0;
  return place;
}

std::unique_ptr<SWFPlaceObject2> ModifyCharacter(
    uint16_t depth, const SWFMatrix& matrix,
    const SWFCxformWithAlpha& colorTransform) {
  auto place = std::make_unique<SWFPlaceObject2>();
  // CharacterId stays unset, so the character at this depth is kept and only its matrix and
  // colours change. The flag byte is 0x0D: ColorTransform, Matrix and Move.
  place->Move = true;
  place->Depth = depth;
  place->Matrix = matrix;
  place->ColorTransform = colorTransform;
  return place;
}

// The eight PlaceFlag bits fill the first byte, PlaceFlagHasClipActions
// (reserved in version 4) first and PlaceFlagMove last; the fields follow
// in flag order.
namespace {

// Indexed by the mode's value; 0 and 1 both mean normal, hence the repeated first name.
constexpr const char* kBlendModes[] = {
    "Normal",  "Normal", "Layer",      "Multiply", "Screen",
    "Lighten", "Darken", "Difference", "Add",      "Subtract",
    "Invert",  "Alpha",  "Erase",      "Overlay",  "HardLight"};
// Indexed by FilterID, so the order has to agree with the cases of FilterBytes.
constexpr const char* kFilters[] = {
    "DropShadow",        "Blur",        "Glow",         "Bevel", "GradientGlow",
    "ConvolutionMatrix", "ColorMatrix", "GradientBevel"};

// The bytes of one FILTER after its FilterID, from its counts where it has
// them.
size_t FilterBytes(uint8_t id, SWFReader& reader) {
  switch (id) {
    case 0:  // DropShadow: colour, blurs, angle, distance, strength, flags
      return 23;
    case 1:  // Blur: blurs, passes
      return 9;
    case 2:  // Glow
      return 15;
    case 3:  // Bevel
      return 27;
    case 4:  // GradientGlow and GradientBevel: a colour and a ratio each
    case 7: {
      const size_t colors = reader.U8();
      // The count byte is already consumed and is not part of the result. Two colours give 2 * 5 +
      // 19 = 29 bytes still to skip.
      return colors * 5 + 19;
    }
    case 5: {  // ConvolutionMatrix: MatrixX x MatrixY floats
      const size_t x = reader.U8(), y = reader.U8();
      // Divisor and bias, the matrix, then the default colour and a flags byte. A 3 x 3 matrix
      // gives 8 + 36 + 4 + 1 = 49, without the two size bytes read above.
      return 8 + 4 * x * y + 4 + 1;
    }
    case 6:  // ColorMatrix: 20 floats
      return 80;
    default:
      // An unlisted filter has no known size, so the walk cannot find the one after it. Fail must
      // not return, as no value follows it.
      reader.Fail("filter " + std::to_string(id));
  }
}

}  // namespace

const char* BlendModeName(uint8_t mode) {
  return mode < std::size(kBlendModes) ? kBlendModes[mode] : "";
}

const char* FilterName(uint8_t filterId) {
  return filterId < std::size(kFilters) ? kFilters[filterId] : "";
}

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
  const SWFPlaceObject3Fields* v3 = Version3.empty() ? nullptr : &Version3[0];
  if (v3) {
    body.WriteBits(0, 1);  // reserved
    // The class name's flag is left out when HasImage and CharacterId are both set, because
    // ReadPlaceObject2 then expects the name anyway. These seven bits and the reserved one fill a
    // byte, so Depth starts on a byte boundary.
    for (const bool flag :
         {v3->BackgroundColor.has_value(), v3->Visible.has_value(),
          v3->HasImage,
          v3->ClassName.has_value() && !(v3->HasImage && CharacterId),
          v3->BitmapCache.has_value(), v3->BlendMode.has_value(),
          v3->SurfaceFilterList.has_value()})
      body.WriteBits(flag, 1);
  }
  // After Depth and the class name, the fields run from the last flag of the first byte back to
  // the first, which puts ClipActions at the very end.
  body.WriteU16(Depth);
  if (v3 && v3->ClassName) body.WriteString(*v3->ClassName, true);
  if (CharacterId) body.WriteU16(*CharacterId);
  if (Matrix) WriteMatrix(body, *Matrix);
  if (ColorTransform) WriteCxformWithAlpha(body, *ColorTransform);
  if (Ratio) body.WriteU16(*Ratio);
  if (Name) body.WriteString(*Name, true);
  if (ClipDepth) body.WriteU16(*ClipDepth);
  if (v3) {
    // The kept bytes begin with the filter count, so no count is written here. The version 3
    // fields also run in the reverse order of their flags.
    if (v3->SurfaceFilterList)
      body.WriteBytes(v3->SurfaceFilterList->data(),
                      v3->SurfaceFilterList->size());
    if (v3->BlendMode) body.WriteU8(*v3->BlendMode);
    if (v3->BitmapCache) body.WriteU8(*v3->BitmapCache);
    if (v3->Visible) body.WriteU8(*v3->Visible);
    if (v3->BackgroundColor) WriteRGBA(body, *v3->BackgroundColor);
  }
  if (ClipActions) body.WriteBytes(ClipActions->data(), ClipActions->size());
  WriteTagBody(stream, Code(), body);
}

SWFPlaceObject2 ReadPlaceObject2(SWFReader& reader, uint8_t version) {
  SWFPlaceObject2 place;
  const bool hasClipActions = reader.Flag();
  const bool hasClipDepth = reader.Flag();
  const bool hasName = reader.Flag();
  const bool hasRatio = reader.Flag();
  const bool hasColorTransform = reader.Flag();
  const bool hasMatrix = reader.Flag();
  const bool hasCharacter = reader.Flag();
  place.Move = reader.Flag();
  SWFPlaceObject3Fields v3;
  bool hasBackground = false, hasVisible = false, hasClassName = false;
  bool hasCache = false, hasBlend = false, hasFilters = false;
  if (version >= 3) {
    reader.Bits(1);  // reserved
    hasBackground = reader.Flag();
    hasVisible = reader.Flag();
    v3.HasImage = reader.Flag();
    hasClassName = reader.Flag();
    hasCache = reader.Flag();
    hasBlend = reader.Flag();
    hasFilters = reader.Flag();
  }
  place.Depth = reader.U16();
  // In version 2 HasImage stays false, so a character alone never causes a name to be read.
  if (hasClassName || (v3.HasImage && hasCharacter)) {
    v3.ClassName = reader.String();
    reader.Charge(v3.ClassName->size());
  }
  if (hasCharacter) place.CharacterId = reader.U16();
  if (hasMatrix) place.Matrix = ReadMatrix(reader);
  if (hasColorTransform) place.ColorTransform = ReadCxformWithAlpha(reader);
  if (hasRatio) place.Ratio = reader.U16();
  if (hasName) place.Name = reader.String();
  if (hasClipDepth) place.ClipDepth = reader.U16();
  if (hasFilters) {
    // Kept as they stand, their ids noted: only a filter's own counts
    // say where the next begins.
    const size_t start = reader.Offset();
    const size_t count = reader.U8();
    reader.Charge(count);
    // A second reader steps over the filters to find where the list ends, noting each id on the
    // way.
    SWFReader walk = reader.Sub(reader.Remaining());
    for (size_t i = 0; i < count; ++i) {
      const uint8_t id = walk.U8();
      v3.FilterIds.push_back(id);
      walk.Skip(FilterBytes(id, walk));
    }
    // The length of the filters without their count byte. One Blur takes an id and 9 bytes, so
    // length is 10 and 11 bytes are kept.
    const size_t length = walk.Offset() - start - 1;
    SWFReader again(reader.Data(), start, start + 1 + length);
    // Moves the reader past the list, with the same end and budget, so that the blend mode is read
    // next.
    reader = SWFReader(reader.Data(), start + 1 + length, reader.End(),
                       reader.Budget());
    reader.Charge(1 + length);
    v3.SurfaceFilterList = again.Bytes(1 + length);
  }
  if (hasBlend) v3.BlendMode = reader.U8();
  if (hasCache) v3.BitmapCache = reader.U8();
  if (hasVisible) v3.Visible = reader.U8();
  if (hasBackground) v3.BackgroundColor = ReadRGBA(reader);
  // Clip actions take whatever is left of the tag, so they have to be read last.
  if (hasClipActions) place.ClipActions = reader.Bytes(reader.Remaining());
  // Added even when none of its fields is present, since the entry itself makes Code() give
  // PlaceObject3.
  if (version >= 3) place.Version3.push_back(std::move(v3));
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
  // A depth holds one character at most, so the depth alone says which one goes.
  body.WriteU16(Depth);
  WriteTagBody(stream, TagCode::RemoveObject2, body);
}

SWFRemoveObject2 ReadRemoveObject2(SWFReader& reader) {
  return SWFRemoveObject2(reader.U16());
}

}  // namespace swfgen
