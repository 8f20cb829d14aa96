/*
 * Walks a scene's items and strings together the texts they draw, with state kept between scenes
 * so that an object on show for many frames is read once.
 */
#include "playback/scene_text.h"

#include <algorithm>

#include "playback/text_decoding.h"

namespace swfgen::playback {

void TextCollector::Add(const Scene& scene) {
  for (const Item& item : scene.items) {
    if (!item.button) Add(item, item.drawing.characterId);
    // Texts shown only on hover or press stay out.
    for (const Item::State& s : item.states)
      if (s.up) Add(item, s.drawing.characterId);
  }
}

void TextCollector::Add(const Item& item, CharacterId id) {
  const SWFDefineText2* text = movie_.Find<SWFDefineText2>(id);
  if (!text) return;
  // One button draws several characters under one key, so the id is part of it.
  if (!seen_.insert(item.key + "/" + std::to_string(id)).second) return;
  const std::string s = TextOf(movie_, *text);
  if (s.empty()) return;
  // One character: a byte below 0x80 or one UTF-8 sequence.
  const bool single =
      s.size() == 1 ||
      (s.size() <= 4 && (static_cast<unsigned char>(s[0]) & 0xC0) == 0xC0 &&
       std::count_if(s.begin(), s.end(), [](char c) {
         return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
       }) == 1);
  // "H", "i", "Bob" give "Hi Bob".
  if (!out_.empty() && !(single && lastSingle_)) out_ += ' ';
  out_ += s;
  lastSingle_ = single;
}

}  // namespace swfgen::playback
