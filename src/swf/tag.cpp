// The tag base classes, ShowFrame, and the process-wide character-id counter.
#include "swf/tag.h"

namespace swfgen {

namespace {

// One 16-bit counter for the whole module; a movie resets it after it has
// been written, so every file numbers its characters from 1. It wraps from
// 65535 to 0 like the UI16 fields it feeds.
uint16_t characterIdCounter = 0;

}  // namespace

uint16_t NextCharacterId() { return ++characterIdCounter; }

uint16_t CurrentCharacterId() { return characterIdCounter; }

void ResetCharacterIds() { characterIdCounter = 0; }

void SetCurrentCharacterId(uint16_t id) { characterIdCounter = id; }

SWFCharacter::SWFCharacter() : id_(NextCharacterId()) {}

void SWFShowFrame::Write(SWFStream& stream) const {
  stream.WriteTagHeader(TagCode::ShowFrame, 0, nullptr);
}

}  // namespace swfgen
