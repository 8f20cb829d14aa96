/*
 * Turns a shape into readable text and into bytes. DescribeShape visits the records in order and
 * gives one string for each, while GlyphBytes runs the same shape through the module's own writer
 * into a stream.
 */
#include "support/shape_text.h"

#include <initializer_list>

#include "swf/overloaded.h"

namespace swfgen::testing {

std::vector<std::string> DescribeShape(const SWFShape& shape) {
  std::vector<std::string> out;
  const auto text = [](const char* name,
                       std::initializer_list<int32_t> values) {
    std::string s(name);
    char separator = '(';
    // The first value is preceded by the parenthesis and later ones by a comma: {10, 0} gives
    // "(10,0" before the closing one.
    for (int32_t v : values) {
      s.push_back(separator);
      s.append(std::to_string(v));
      separator = ',';
    }
    s.push_back(')');
    return s;
  };
  for (const SWFShapeRecord& record : shape.ShapeRecords) {
    out.push_back(std::visit(
        Overloaded{[&](const SWFStyleChangeRecord& style) {
                     // A glyph's style change moves and selects fill 1 on one side, with no other
                     // fill and no line; a record that differs prints as "style?", so a comparison
                     // with "move" fails visibly.
                     const bool glyphStyle =
                         style.MoveTo && !style.FillStyle0 &&
                         style.FillStyle1 == 1 && !style.LineStyle;
                     const SWFMoveTo move = style.MoveTo.value_or(SWFMoveTo{});
                     return text(glyphStyle ? "move" : "style?",
                                 {move.MoveDeltaX, move.MoveDeltaY});
                   },
                   [&](const SWFStraightEdgeRecord& line) {
                     return text("line", {line.DeltaX, line.DeltaY});
                   },
                   [&](const SWFCurvedEdgeRecord& curve) {
                     return text("curve",
                                 {curve.ControlDeltaX, curve.ControlDeltaY,
                                  curve.AnchorDeltaX, curve.AnchorDeltaY});
                   },
                   [](const SWFEndShapeRecord&) { return std::string("end"); }},
        record));
  }
  return out;
}

std::vector<uint8_t> GlyphBytes(const SWFShape& shape) {
  SWFStream stream;
  // One fill bit is enough for the indices 0 and 1, and zero line bits leave no room for a line
  // index.
  WriteShape(stream, shape, 1, 0);
  return stream.Bytes();
}

}  // namespace swfgen::testing
