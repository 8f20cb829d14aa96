// Tag base classes and the tags without records: ShowFrame, FrameLabel,
// FileAttributes, and the tags the model keeps as their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf/reader.h"
#include "swf/stream.h"

namespace swfgen {

class SWFTag {
 public:
  virtual ~SWFTag() = default;
  // Serialises the whole tag, header and body.
  virtual void Write(SWFStream& stream) const = 0;
  // The code its header carries.
  virtual TagCode Code() const = 0;
  // The same tag with the same fields: what a tag read back from its bytes
  // is to the tag written.
  virtual bool Equals(const SWFTag& other) const = 0;
  // False when the tag cannot be written as it stands: Write then writes
  // nothing, and a movie that holds the tag refuses to save.
  [[nodiscard]] virtual bool CanWrite() const { return true; }
  // True for a kind of tag whose CanWrite can say false: a movie asks only
  // those before it saves, not each of a chart's hundred thousand tags.
  virtual bool CanRefuseWrite() const { return false; }
  virtual bool IsShowFrame() const { return false; }

  bool operator==(const SWFTag&) const = default;

 protected:
  SWFTag() = default;
  SWFTag(const SWFTag&) = default;
  SWFTag(SWFTag&&) = default;
  SWFTag& operator=(const SWFTag&) = default;
  SWFTag& operator=(SWFTag&&) = default;
};

// Equals for a tag of type T: other is a T with the same fields.
template <class T>
bool SameAs(const T& self, const SWFTag& other) {
  const T* same = dynamic_cast<const T*>(&other);
  return same != nullptr && self == *same;
}

// A character's id, as the tags that define and place characters hold it:
// 1 to 65535, 0 for none.
using CharacterId = uint16_t;

// Base of the defining tags. The movie that defines a character gives it
// its id (SWFMovie::Define); until then it is 0. A character read back
// has the id its tag gives.
class SWFCharacter : public SWFTag {
 public:
  CharacterId GetId() const { return id_; }
  void SetId(CharacterId id) { id_ = id; }
  bool operator==(const SWFCharacter&) const = default;

 protected:
  CharacterId id_ = 0;
};

class SWFShowFrame final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::ShowFrame; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool IsShowFrame() const override { return true; }
  bool operator==(const SWFShowFrame&) const = default;
};

// FrameLabel (43): names the frame it is in; NamedAnchor (from version 6)
// marks the label as an anchor of the page.
class SWFFrameLabel final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::FrameLabel; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFFrameLabel&) const = default;

  std::string Name;
  bool NamedAnchor = false;
};

// FileAttributes (69): the flags of a movie from version 8 on
// (ActionScript3, UseNetwork...), as the 32-bit field holds them.
class SWFFileAttributes final : public SWFTag {
 public:
  static constexpr uint32_t kActionScript3 = 0x08;

  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return TagCode::FileAttributes; }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFFileAttributes&) const = default;

  uint32_t Attributes = 0;
};

// A tag the model does not take apart (bitmaps, sounds, scripts, tags no
// list knows): its code and its body as they stand.
class SWFUnknownTag final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  TagCode Code() const override { return static_cast<TagCode>(TagId); }
  bool Equals(const SWFTag& other) const override {
    return SameAs(*this, other);
  }
  bool operator==(const SWFUnknownTag&) const = default;

  uint16_t TagId = 0;
  std::vector<uint8_t> Body;
};

SWFFrameLabel ReadFrameLabel(SWFReader& reader);
SWFFileAttributes ReadFileAttributes(SWFReader& reader);

// Frames the body with a RECORDHEADER of code: short form below 63 bytes.
void WriteTagBody(SWFStream& stream, TagCode code, SWFStream& body);

}  // namespace swfgen
