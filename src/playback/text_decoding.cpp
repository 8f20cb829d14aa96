/*
 * Turns the character codes of fonts, and font names stored as bytes, into UTF-8. TextOf looks up
 * a text's glyphs in the code tables of their fonts, and FontName splits an old name into codes;
 * both then go through DecodeCodes. That writes Unicode codes directly and hands the others, as
 * one or two bytes each, to iconv.
 */
#include "playback/text_decoding.h"

#include "swfgen/utf8.h"

#include <iconv.h>

#include <algorithm>

namespace swfgen::playback {

namespace {

// bytes in code page `from` to UTF-8, character by character, so that one
// byte no table knows becomes U+FFFD and the rest reads on.
std::string Convert(const std::vector<std::string>& characters,
                    const char* from) {
  iconv_t cd = iconv_open("UTF-8", from);
  std::string out;
  for (const std::string& character : characters) {
    // Without the code page each character, ASCII too, becomes one U+FFFD.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      AppendUtf8(out, 0xFFFD);
      continue;
    }
    char buffer[16];
    // iconv's signature wants a non-const pointer, though it only reads the input.
    char* in = const_cast<char*>(character.data());
    size_t inLeft = character.size();
    char* to = buffer;
    size_t toLeft = sizeof buffer;
    // Back to the initial state, so that a failed character leaves nothing behind for the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1))
      AppendUtf8(out, 0xFFFD);
    else
      out.append(buffer, to);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

}  // namespace

std::string DecodeCodes(const std::vector<uint16_t>& codes,
                        std::optional<FontEncoding> encoding) {
  std::string out;
  if (encoding == FontEncoding::Unicode) {
    // UCS-2 codes are never pairs here: a lone surrogate is U+FFFD.
    for (uint16_t code : codes)
      AppendUtf8(out, IsSurrogate(code) ? 0xFFFD : code);
    return out;
  }
  std::vector<std::string> characters;
  for (uint16_t code : codes) {
    if (code < 0x80) {  // ASCII reads the same in every code page
      characters.emplace_back(1, static_cast<char>(code));
    } else if (code > 0xFF) {
      // High byte first, as the code page stores it: 0x82A0 becomes 82 A0.
      characters.push_back(
          {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
    } else {
      characters.emplace_back(1, static_cast<char>(code));
    }
  }
  // One two-byte code settles it for the whole list: with no encoding, {0x41, 0x82A0} reads as
  // CP932, {0xE9} as CP1252.
  const bool doubleBytes = std::any_of(codes.begin(), codes.end(),
                                       [](uint16_t c) { return c > 0xFF; });
  const bool shiftJis = encoding == FontEncoding::ShiftJis ||
                        (!encoding.has_value() && doubleBytes);
  return Convert(characters, shiftJis ? "CP932" : "CP1252");
}

std::string TextOf(const Movie& movie, const SWFDefineText2& text) {
  std::string out;
  // Decoded run by run, as each run may have a font with another encoding.
  for (const TextRun& run : TextRuns(text)) {
    const Font* font = movie.Find<Font>(run.fontId);
    if (!font) continue;
    std::vector<uint16_t> codes;
    for (const TextRun::Entry& entry : run.glyphs)
      if (entry.glyph < font->codes.size())
        codes.push_back(font->codes[entry.glyph]);
    out += DecodeCodes(codes, font->encoding);
  }
  return out;
}

std::string FontName(const Movie& movie, const Font& font) {
  std::string name = font.name;
  if (!name.empty() && name.back() == '\0') name.pop_back();
  // From version 6 the bytes go out as stored, not checked to be UTF-8.
  if (movie.version >= 6) return name;
  std::vector<uint16_t> codes;
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(name[i]);
    // Lead bytes of Shift-JIS; 0xA1 to 0xDF between them are single-byte katakana.
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    // 82 A0 41 gives the codes 0x82A0 and 0x41. A lead byte at the very end stays a code of its
    // own.
    if (lead && i + 1 < name.size() && font.encoding != FontEncoding::Ansi) {
      codes.push_back(
          static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(name[++i])));
    } else {
      codes.push_back(b);
    }
  }
  // Named outright, so that DecodeCodes neither guesses from the codes nor takes the bytes for
  // UCS-2 when the font is Unicode.
  return DecodeCodes(codes, font.encoding == FontEncoding::Ansi
                                ? FontEncoding::Ansi
                                : FontEncoding::ShiftJis);
}

}  // namespace swfgen::playback
