#include "support/shape_text.h"

namespace swfgen::testing {

std::vector<std::string> DescribeShape(const SWFShape& shape) {
  std::vector<std::string> out;
  const auto text = [](const char* name,
                       std::initializer_list<int32_t> values) {
    std::string s(name);
    char separator = '(';
    for (int32_t v : values) {
      s.push_back(separator);
      s.append(std::to_string(v));
      separator = ',';
    }
    s.push_back(')');
    return s;
  };
  for (const auto& record : shape.Records()) {
    if (auto* style = dynamic_cast<const SWFStyleChangeRecord*>(record.get())) {
      const bool glyphStyle =
          style->stateNewStyles == 0 && style->stateLineStyle == 0 &&
          style->stateFillStyle0 == 0 && style->stateFillStyle1 == 1 &&
          style->fillStyle1 == 1 && style->stateMoveTo == 1;
      out.push_back(text(glyphStyle ? "move" : "style?",
                         {style->moveDeltaX, style->moveDeltaY}));
    } else if (auto* line =
                   dynamic_cast<const SWFStraightEdgeRecord*>(record.get())) {
      const int32_t dx =
          line->generalLineFlag ? line->generalDeltaX : line->deltaX;
      const int32_t dy =
          line->generalLineFlag ? line->generalDeltaY : line->deltaY;
      out.push_back(text("line", {dx, dy}));
    } else if (auto* curve =
                   dynamic_cast<const SWFCurvedEdgeRecord*>(record.get())) {
      out.push_back(text("curve", {curve->controlDeltaX, curve->controlDeltaY,
                                   curve->anchorDeltaX, curve->anchorDeltaY}));
    } else if (dynamic_cast<const SWFEndShapeRecord*>(record.get())) {
      out.push_back("end");
    } else {
      out.push_back("unknown");
    }
  }
  return out;
}

std::vector<uint8_t> GlyphBytes(SWFShape& shape) {
  shape.SetNumFillBits(1);
  shape.SetNumLineBits(0);
  SWFStream stream;
  shape.Write(stream);
  return stream.Bytes();
}

}  // namespace swfgen::testing
