/*
 * Turns tag codes into names and labels, and writes and reads the tags without records. A body is
 * built in its own stream first, because the header in front of it gives its length. The readers
 * start at the body, after the header.
 */
#include "swf/tag.h"

#include "swf/tag_code.h"

namespace swfgen {

const char* TagName(uint16_t code) {
  switch (code) {
#define SWFGEN_TAG_NAME(name, value) \
  case value:                        \
    return #name;
    SWFGEN_TAG_CODES(SWFGEN_TAG_NAME)
#undef SWFGEN_TAG_NAME
  }
  return "";
}

std::string TagLabel(uint16_t code) {
  const std::string name = TagName(code);
  if (name.empty()) return "tag " + std::to_string(code);
  return name + " (tag " + std::to_string(code) + ")";
}

void WriteTagBody(SWFStream& stream, TagCode code, SWFStream& body) {
  stream.WriteTagHeader(code, body.TotalLength(), &body);
}

void SWFShowFrame::Write(SWFStream& stream) const {
  stream.WriteTagHeader(TagCode::ShowFrame, 0, nullptr);
}

void SWFFrameLabel::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteString(Name, true);
  // The byte is left out when false, so ReadFrameLabel takes a body that ends after the string as
  // a label without an anchor.
  if (NamedAnchor) body.WriteU8(1);
  WriteTagBody(stream, TagCode::FrameLabel, body);
}

SWFFrameLabel ReadFrameLabel(SWFReader& reader) {
  SWFFrameLabel label;
  label.Name = reader.String();
  if (!reader.AtEnd()) label.NamedAnchor = reader.U8() == 1;
  return label;
}

void SWFFileAttributes::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU32(Attributes);
  WriteTagBody(stream, TagCode::FileAttributes, body);
}

SWFFileAttributes ReadFileAttributes(SWFReader& reader) {
  SWFFileAttributes attributes;
  attributes.Attributes = reader.U32();
  return attributes;
}

void SWFUnknownTag::Write(SWFStream& stream) const {
  // The bytes are held already, so the header gets their length and no body stream.
  stream.WriteTagHeader(Code(), static_cast<uint32_t>(Body.size()), nullptr);
  stream.WriteBytes(Body.data(), Body.size());
}

}  // namespace swfgen
