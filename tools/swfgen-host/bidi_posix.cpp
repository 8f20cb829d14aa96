// The bidirectional algorithm and Arabic shaping of GNU FriBidi.
#include <fribidi.h>

#include <optional>

#include "bidi.h"
#include "script_text.h"

namespace swfgen::host {
bool VisualOrderAvailable() { return true; }

std::string VisualOrder(std::string_view utf8) {
  // An empty text leaves here too, so the arrays below hold at least one character.
  if (!HoldsRightToLeft(utf8)) return std::string(utf8);
  std::vector<FriBidiChar> text;
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = DecodeUtf8(utf8, at);
    // HoldsRightToLeft passes over malformed bytes, so they are first noticed here, and the whole
    // line goes back unchanged.
    if (!c) return std::string(utf8);
    text.push_back(*c);
  }
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  std::vector<FriBidiJoiningType> joining(text.size());
  std::vector<FriBidiArabicProp> arabic(text.size());
  fribidi_get_bidi_types(text.data(), length, types.data());
  fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
  // Neutral on entry; the embedding call replaces it with the direction it resolves, which the
  // reordering then takes.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length,
                                          &direction, levels.data()) == 0)
    return std::string(utf8);
  fribidi_get_joining_types(text.data(), length, joining.data());
  std::copy(joining.begin(), joining.end(), arabic.begin());
  fribidi_join_arabic(types.data(), length, levels.data(), arabic.data());
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  // Joining and shaping depend on neighbours in logical order, so both come before the reordering.
  // Lam U+0644 followed by alef U+0627 becomes one ligature and one filler, which keeps the text
  // as long as its levels and types until the fillers are dropped at the end.
  fribidi_shape(flags, levels.data(), length, arabic.data(), text.data());
  if (fribidi_reorder_line(flags, types.data(), length, 0, direction,
                           levels.data(), text.data(), nullptr) == 0)
    return std::string(utf8);
  std::string visual;
  visual.reserve(utf8.size());
  for (const FriBidiChar c : text)
    if (c != FRIBIDI_CHAR_FILL)
      AppendUtf8(visual, c);  // a ligature's other half
  return visual;
}

}  // namespace swfgen::host
