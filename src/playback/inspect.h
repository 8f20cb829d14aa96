// swfgen inspect: what a movie holds, for anyone debugging one: the
// header, each frame's control tags and actions, the characters with
// their bounds, the fonts with the text they hold.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "playback/movie.h"

namespace swfgen::playback {

// How a text read from the movie (a font's name, what a text says, a
// frame's label) is written for a terminal: the command line's rule for
// what it shows, so that the movie cannot forge a line or send an escape
// sequence.
using TextShown = std::string (*)(std::string_view text);

// The report as readable lines, or as JSON (indented by two), written to
// out as it is made: each frame, character and font in turn, so that the
// report of a long movie is never held whole.
void WriteInspectText(const Movie& movie, TextShown shown, std::ostream& out);
void WriteInspectJson(const Movie& movie, std::ostream& out);

}  // namespace swfgen::playback
