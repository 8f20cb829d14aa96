/*
 * Writes the ShowFrame tag as a bare header: length 0 and no body.
 */
#include "swf/tag.h"

namespace swfgen {

void SWFShowFrame::Write(SWFStream& stream) const {
  stream.WriteTagHeader(TagCode::ShowFrame, 0, nullptr);
}

}  // namespace swfgen
