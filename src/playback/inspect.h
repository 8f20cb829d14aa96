// swfgen inspect: what a movie holds, for anyone debugging one: the
// header, each frame's control tags and actions, the characters with
// their bounds, the fonts with the text they hold.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "playback/movie.h"

namespace swfgen::playback {

nlohmann::json Inspect(const Movie& movie);

// The same as readable lines.
std::string InspectText(const nlohmann::json& report);

}  // namespace swfgen::playback
