// swfgen render, drawn in process: each movie read back and its frames
// drawn as pictures (picture_output.h), -j movies at a time. What only a
// player can do (--click, the player's own jobs file, --player ruffle)
// and what this parser does not know go to the render tools as they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace swfgen::cli {

// The exit code of `swfgen render ARGS` drawn here; nothing when the render
// tools take the arguments (then args holds theirs: --player ruffle taken
// out).
std::optional<int> RunNativeRender(std::vector<std::string>& args);

}  // namespace swfgen::cli
