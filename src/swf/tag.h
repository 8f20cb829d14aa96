// Tag base classes, the ShowFrame tag and the character-id counter.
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
  virtual int IsShowFrame() const { return 0; }
};

// Base of the defining tags: draws its id from NextCharacterId() when
// constructed, so ids follow construction order.
class SWFCharacter : public SWFTag {
 public:
  SWFCharacter();
  virtual uint16_t GetId() const { return id_; }

 protected:
  uint16_t id_;
};

class SWFShowFrame final : public SWFTag {
 public:
  void Write(SWFStream& stream) const override;
  int IsShowFrame() const override { return 1; }
};

// Process-wide 16-bit character-id counter; the first id handed out is 1.
uint16_t NextCharacterId();
// The last id handed out (0 after a reset).
uint16_t CurrentCharacterId();
void ResetCharacterIds();
// Makes id the last id handed out: the next character draws id + 1. For
// characters whose ids a builder has set aside after those it draws now.
void SetCurrentCharacterId(uint16_t id);

}  // namespace swfgen
