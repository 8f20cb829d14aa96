// swfgen inspect: what a movie holds, for anyone debugging one: the
// header, each frame's control tags and actions, the characters with
// their bounds, the fonts with the text they hold.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "playback/movie.h"

namespace swfgen::playback {

// The report, its fields in the order written.
nlohmann::ordered_json Inspect(const Movie& movie);

// How a text read from the movie (a font's name, what a text says, a
// frame's label) is written for a terminal: the command line's rule for
// what it shows, so that the movie cannot forge a line or send an escape
// sequence.
using TextShown = std::string (*)(std::string_view text);

// The same as readable lines.
std::string InspectText(const nlohmann::ordered_json& report, TextShown shown);

}  // namespace swfgen::playback
