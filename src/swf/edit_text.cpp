/*
 * Turns a text field into a tag body and parses one back. The two functions mirror each other, so
 * a change to a field's order or width in one needs the same change in the other. The writer
 * derives the presence flags from the optionals, so flag and field cannot disagree.
 */
#include "swf/edit_text.h"

namespace swfgen {

void SWFDefineEditText::Write(SWFStream& stream) const {
  SWFStream body;
  body.WriteU16(id_);
  WriteRect(body, Bounds);
  // HasText WordWrap Multiline Password ReadOnly HasTextColor HasMaxLength
  // HasFont, then HasFontClass AutoSize HasLayout NoSelect Border WasStatic
  // HTML UseOutlines.
  for (const bool flag :
       {InitialText.has_value(), WordWrap, Multiline, Password, ReadOnly,
        TextColor.has_value(), MaxLength.has_value(), FontID.has_value(),
        FontClass.has_value(), AutoSize, Layout.has_value(), NoSelect, Border,
        WasStatic, HTML, UseOutlines})
    body.WriteBits(flag, 1);
  if (FontID) body.WriteU16(*FontID);
  if (FontClass) body.WriteString(*FontClass, true);
  // One height serves both kinds of font and is written once even when both are set. With neither,
  // a FontHeight of 240 is dropped and reads back as 0.
  if (FontID || FontClass) body.WriteU16(FontHeight);
  if (TextColor) WriteRGBA(body, *TextColor);
  if (MaxLength) body.WriteU16(*MaxLength);
  if (Layout) {
    body.WriteU8(Layout->Align);
    body.WriteU16(Layout->LeftMargin);
    body.WriteU16(Layout->RightMargin);
    body.WriteU16(Layout->Indent);
    // The cast keeps the bits of a negative value: -40 goes out as 65496 and S16 gives -40 again.
    body.WriteU16(static_cast<uint16_t>(Layout->Leading));
  }
  // No flag covers this name, so it is written even when empty; otherwise the reader would take
  // InitialText for it.
  body.WriteString(VariableName, true);
  if (InitialText) body.WriteString(*InitialText, true);
  WriteTagBody(stream, TagCode::DefineEditText, body);
}

SWFDefineEditText ReadDefineEditText(SWFReader& reader) {
  SWFDefineEditText text;
  text.SetId(reader.U16());
  text.Bounds = ReadRect(reader);
  const bool hasText = reader.Flag();
  text.WordWrap = reader.Flag();
  text.Multiline = reader.Flag();
  text.Password = reader.Flag();
  text.ReadOnly = reader.Flag();
  const bool hasTextColor = reader.Flag();
  const bool hasMaxLength = reader.Flag();
  const bool hasFont = reader.Flag();
  const bool hasFontClass = reader.Flag();
  text.AutoSize = reader.Flag();
  const bool hasLayout = reader.Flag();
  text.NoSelect = reader.Flag();
  text.Border = reader.Flag();
  text.WasStatic = reader.Flag();
  text.HTML = reader.Flag();
  text.UseOutlines = reader.Flag();
  if (hasFont) text.FontID = reader.U16();
  if (hasFontClass) {
    const std::string name = reader.String();
    // Charged by its actual length, before the tag takes its copy.
    reader.Charge(name.size());
    text.FontClass = name;
  }
  if (hasFont || hasFontClass) text.FontHeight = reader.U16();
  if (hasTextColor) text.TextColor = ReadRGBA(reader);
  if (hasMaxLength) text.MaxLength = reader.U16();
  if (hasLayout) {
    SWFEditTextLayout layout;
    layout.Align = reader.U8();
    layout.LeftMargin = reader.U16();
    layout.RightMargin = reader.U16();
    layout.Indent = reader.U16();
    layout.Leading = reader.S16();
    text.Layout = layout;
  }
  text.VariableName = reader.String();
  reader.Charge(text.VariableName.size());
  // The first flag read governs the last field. An empty string still sets InitialText, which
  // keeps it distinct from an absent one.
  if (hasText) {
    const std::string initial = reader.String();
    reader.Charge(initial.size());
    text.InitialText = initial;
  }
  return text;
}

}  // namespace swfgen
