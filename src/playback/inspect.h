// swfgen inspect: what a movie holds, for anyone debugging one: the
// header, each frame's control tags and actions, the characters with
// their bounds, the fonts with the text they hold.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "playback/movie.h"

namespace swfgen::playback {

// The report, its fields in the order written.
nlohmann::ordered_json Inspect(const Movie& movie);

// The same as readable lines.
std::string InspectText(const nlohmann::ordered_json& report);

}  // namespace swfgen::playback
