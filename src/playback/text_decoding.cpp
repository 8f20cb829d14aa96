#include "playback/text_decoding.h"

#include <iconv.h>

#include <algorithm>

namespace swfgen::playback {

// A lone surrogate (UCS-2 codes are never pairs here) and a code point
// past Unicode become U+FFFD.
void AppendUtf8(std::string& out, uint32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

CodePoint NextCodePoint(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) {
    return static_cast<uint8_t>(text[at + i]);
  };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  uint32_t value, smallest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return {};
  }
  if (text.size() - at < length) return {};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    value = value << 6 | (byte(i) & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF))
    return {};
  return {value, length};
}

namespace {

// bytes in code page `from` to UTF-8, character by character, so that one
// byte no table knows becomes U+FFFD and the rest reads on.
std::string Convert(const std::vector<std::string>& characters,
                    const char* from) {
  iconv_t cd = iconv_open("UTF-8", from);
  std::string out;
  for (const std::string& character : characters) {
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      AppendUtf8(out, 0xFFFD);
      continue;
    }
    char buffer[16];
    char* in = const_cast<char*>(character.data());
    size_t inLeft = character.size();
    char* to = buffer;
    size_t toLeft = sizeof buffer;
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
    for (uint16_t code : codes) AppendUtf8(out, code);
    return out;
  }
  std::vector<std::string> characters;
  for (uint16_t code : codes) {
    if (code < 0x80) {  // ASCII reads the same in every code page
      characters.emplace_back(1, static_cast<char>(code));
    } else if (code > 0xFF) {
      characters.push_back(
          {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
    } else {
      characters.emplace_back(1, static_cast<char>(code));
    }
  }
  const bool doubleBytes = std::any_of(codes.begin(), codes.end(),
                                       [](uint16_t c) { return c > 0xFF; });
  const bool shiftJis = encoding == FontEncoding::ShiftJis ||
                        (!encoding.has_value() && doubleBytes);
  return Convert(characters, shiftJis ? "CP932" : "CP1252");
}

std::string TextOf(const Movie& movie, const SWFDefineText2& text) {
  std::string out;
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
  if (movie.version >= 6) return name;
  std::vector<uint16_t> codes;
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(name[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (lead && i + 1 < name.size() && font.encoding != FontEncoding::Ansi) {
      codes.push_back(
          static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(name[++i])));
    } else {
      codes.push_back(b);
    }
  }
  return DecodeCodes(codes, font.encoding == FontEncoding::Ansi
                                ? FontEncoding::Ansi
                                : FontEncoding::ShiftJis);
}

}  // namespace swfgen::playback
