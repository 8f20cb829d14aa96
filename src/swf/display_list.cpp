// SetBackgroundColor, PlaceObject2 and RemoveObject2.
#include "swf/display_list.h"

namespace swfgen {

namespace {

void WriteBody(SWFStream& stream, TagCode code, SWFStream& body) {
  stream.WriteTagHeader(code, body.TotalLength(), &body);
}

void WriteFlag(SWFStream& stream, unsigned flag) {
  stream.WriteBits(flag & 1, 1);
}

// Moves the string only when there is one; moving a disengaged optional
// trips a false maybe-uninitialized warning of GCC 12 under the sanitizers.
std::optional<std::string> TakeName(std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return std::move(*name);
}

std::optional<SWFMatrix> TakeMatrix(const std::unique_ptr<SWFMatrix>& matrix) {
  if (!matrix) return std::nullopt;
  return *matrix;
}

}  // namespace

SWFSetBackgroundColor::SWFSetBackgroundColor(std::unique_ptr<SWFColor> color)
    : color_(std::move(color)) {
  color_->hasAlpha = false;
}

void SWFSetBackgroundColor::Write(SWFStream& stream) const {
  SWFStream body;
  color_->Write(body);
  WriteBody(stream, TagCode::SetBackgroundColor, body);
}

SWFPlaceObject2::SWFPlaceObject2(uint16_t hasClipDepth, uint16_t hasRatio,
                                 uint16_t hasCharacter, uint16_t move,
                                 uint16_t depth, uint16_t characterId,
                                 std::unique_ptr<SWFMatrix> matrix,
                                 std::unique_ptr<SWFColorTransform> cxform,
                                 uint16_t ratio,
                                 std::optional<std::string> name,
                                 uint16_t clipDepth)
    : hasClipDepth(hasClipDepth),
      hasRatio(hasRatio),
      hasCharacter(hasCharacter),
      move(move),
      depth(depth),
      characterId(characterId),
      matrix(TakeMatrix(matrix)),
      cxform(std::move(cxform)),
      ratio(ratio),
      name(TakeName(name)),
      clipDepth(clipDepth) {}

std::unique_ptr<SWFPlaceObject2> SWFPlaceObject2::Place(
    uint16_t depth, uint16_t characterId, std::unique_ptr<SWFMatrix> matrix,
    std::unique_ptr<SWFColorTransform> cxform) {
  return std::make_unique<SWFPlaceObject2>(0, 1, 1, 0, depth, characterId,
                                           std::move(matrix), std::move(cxform),
                                           0, std::nullopt, 0);
}

std::unique_ptr<SWFPlaceObject2> SWFPlaceObject2::Place(
    uint16_t depth, uint16_t characterId, const SWFMatrix& matrix) {
  auto place = Place(depth, characterId, nullptr);
  place->matrix = matrix;
  return place;
}

std::unique_ptr<SWFPlaceObject2> SWFPlaceObject2::Modify(
    uint16_t depth, std::unique_ptr<SWFMatrix> matrix,
    std::unique_ptr<SWFColorTransform> cxform) {
  return std::make_unique<SWFPlaceObject2>(0, 0, 0, 1, depth, 0,
                                           std::move(matrix), std::move(cxform),
                                           0, std::nullopt, 0);
}

// The eight PlaceFlag bits fill the first byte, HasClipActions (reserved in
// version 4) first and Move last; the optional fields follow in flag order.
void SWFPlaceObject2::Write(SWFStream& stream) const {
  SWFStream body;
  WriteFlag(body, 0);
  WriteFlag(body, hasClipDepth);
  WriteFlag(body, name.has_value());
  WriteFlag(body, hasRatio);
  WriteFlag(body, cxform != nullptr);
  WriteFlag(body, matrix.has_value());
  WriteFlag(body, hasCharacter);
  WriteFlag(body, move);
  body.WriteU16(depth);
  if (hasCharacter & 1) body.WriteU16(characterId);
  if (matrix) matrix->Write(body);
  if (cxform) cxform->Write(body);
  if (hasRatio & 1) body.WriteU16(ratio);
  if (name) body.WriteString(*name, true);
  if (hasClipDepth & 1) body.WriteU16(clipDepth);
  WriteBody(stream, TagCode::PlaceObject2, body);
}

void SWFRemoveObject2::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(depth);
  WriteBody(stream, TagCode::RemoveObject2, body);
}

}  // namespace swfgen
