// A Lottie animation as a dotLottie file: a zip archive of the animation,
// deflated, with the manifest that names it, as the dotLottie players and
// the design tools' libraries open it.
#pragma once

#include <string>

namespace swfgen::playback {

// The archive of one animation: manifest.json and animations/ID.json. id
// is kept to letters, digits, - and _ (others become _; empty is
// "animation"); loop: whether players loop it, as the movie does. The
// entries carry no time, so that the same animation makes the same bytes.
// Throws a MovieError for an animation past the 4 GiB of a zip entry.
std::string WriteDotLottie(const std::string& json, const std::string& id,
                           bool loop);

}  // namespace swfgen::playback
