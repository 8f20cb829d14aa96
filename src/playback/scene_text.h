// What the frames of a movie say, gathered as they are shown: the title of
// an export, its label for screen readers and the name of an animation.
#pragma once

#include <set>
#include <string>

#include "playback/movie.h"
#include "playback/timeline.h"

namespace swfgen::playback {

// The texts of the frames shown, in the order they are drawn: single
// characters (one text each, as an animated title has them) run together.
// Scenes come in one at a time.
class TextCollector {
 public:
  explicit TextCollector(const Movie& movie) : movie_(movie) {}

  void Add(const Scene& scene);

  // A title drawn one character at a time may end in blanks.
  std::string Text() const {
    std::string out = out_;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

 private:
  // What the character id an item draws says, the first time it draws it.
  void Add(const Item& item, CharacterId id);

  const Movie& movie_;
  std::string out_;
  std::set<std::string> seen_;
  bool lastSingle_ = false;
};

}  // namespace swfgen::playback
