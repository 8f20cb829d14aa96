/*
 * Walks the text by whole characters, stopping before one that would pass the limit.
 */
#include "swf/shift_jis.h"

namespace swfgen {

std::string_view CutOnCharacter(std::string_view text, size_t limit) {
  text = text.substr(0, text.find('\0'));
  size_t end = 0;
  while (end < text.size()) {
    // A lead byte ending the text counts alone.
    const size_t width =
        IsLeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size()
            ? 2
            : 1;
    if (end + width > limit) break;
    end += width;
  }
  return text.substr(0, end);
}

}  // namespace swfgen
