// A DefineEditText drawn as the static text its player shows first: the
// initial text laid out in the field's bounds as a DefineText2 of glyph
// runs, which the writers draw as any other text. Plain text takes the
// field's font, height, colour and layout; an HTML field takes the tags of
// the player's text fields (p, br, font, b, i, u, textformat), and any
// other is refused by name. (Underlined text is drawn without its line,
// with a warning.)
#pragma once

#include <string>

#include "playback/movie.h"
#include "swf/edit_text.h"
#include "swf/reader.h"

namespace swfgen::playback {

// The field's text as glyph runs in the movie's fonts. A device font (one
// without glyphs, or a field that does not use its outlines) is drawn in
// the system's face of its name, or for _sans, _serif and _typewriter in
// Arial, Times New Roman and Courier New: its glyphs are added to the
// movie as a font of an id no character has, and a warning names the face.
// where names the field's frame; what is kept is charged to budget.
// Throws a Refused MovieError for an HTML tag outside the list.
SWFDefineText2 LayOutEditText(Movie& movie, const SWFDefineEditText& field,
                              const std::string& where, ReadBudget& budget,
                              uint64_t offset);

}  // namespace swfgen::playback
