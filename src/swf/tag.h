// Tag base classes and the ShowFrame tag.
#pragma once

#include <cstdint>

#include "swf/stream.h"

namespace swfgen {

class SWFTag {
 public:
  virtual ~SWFTag() = default;
  // Serialises the whole tag, header and body.
  virtual void Write(SWFStream& stream) const = 0;
  // False when the tag cannot be written as it stands: Write then writes
  // nothing, and a movie that holds the tag refuses to save.
  [[nodiscard]] virtual bool CanWrite() const { return true; }
  // True for a kind of tag whose CanWrite can say false: a movie asks only
  // those before it saves, not each of a chart's hundred thousand tags.
  virtual bool CanRefuseWrite() const { return false; }
  virtual bool IsShowFrame() const { return false; }
};

// Base of the defining tags. The movie that defines a character gives it
// its id (SWFMovie::Define); until then it is 0.
class SWFCharacter : public SWFTag {
 public:
  uint16_t GetId() const { return id_; }
  void SetId(uint16_t id) { id_ = id; }

 protected:
  uint16_t id_ = 0;
};

class SWFShowFrame final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  bool IsShowFrame() const override { return true; }
};

}  // namespace swfgen
