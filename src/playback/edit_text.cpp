/*
 * Lays out the text of an edit field as a static text of positioned glyphs. LayOutEditText gathers
 * the field's default layout and style, then reads its initial text into paragraphs, through
 * HtmlReader or PlainParagraphs, with a style on each character. Layout then finds a font and
 * glyph for each character, breaks the paragraphs into lines and appends style and glyph records
 * line by line, carrying one baseline down the field. Characters without a usable embedded font
 * are drawn in a system face, which is added to the movie as a font, so laying out a field can
 * change the movie. Measures are in twips, 20 to the pixel.
 */
#include "playback/edit_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "font/setup_font.h"
#include "playback/movie_error.h"
#include "playback/text_decoding.h"
#include "swfgen/utf8.h"

namespace swfgen::playback {
namespace {

// The player leaves two pixels between the field's bounds and its text.
constexpr int64_t kGutter = 40;

// The character at text[at], at moved past it: UTF-8 (from version 6) or
// a byte a character; a byte that starts no UTF-8 sequence is U+FFFD.
uint32_t NextChar(std::string_view text, size_t& at, bool utf8) {
  // The caller must make sure that at is inside the text. Each call moves at forward, and the
  // loops that call this rely on that to end.
  if (!utf8) return static_cast<uint8_t>(text[at++]);
  if (const std::optional<char32_t> c = DecodeUtf8(text, at)) return *c;
  ++at;
  return 0xFFFD;
}

// What a run of characters is drawn in.
struct Style {
  // This stays the field's own font throughout: a tag changes only face, bold and italic, and
  // Layout::FontFor picks the font from them.
  CharacterId fontId = 0;
  uint16_t height = 0;  // twips
  SWFRGBA color{0, 0, 0};
  int64_t letterSpacing = 0;  // twips after each character
  bool bold = false, italic = false;
  std::string face;  // empty: the field's font
  bool operator==(const Style&) const = default;
};

// A paragraph's layout: the field's, or a <p> or <textformat>'s.
struct Paragraph {
  uint8_t align = kAlignLeft;
  int64_t leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;
  // Each character holds its own copy of the style, and Placed points at that copy, so the
  // paragraphs must outlive the layout.
  struct Char {
    uint32_t code;
    Style style;
  };
  std::vector<Char> chars;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The HTML of a text field, read into paragraphs: its tags, their
// attributes, and text whose entities are decoded. Tag and attribute names
// are case-blind, as the player reads them.
class HtmlReader {
 public:
  HtmlReader(const std::string& where, Paragraph layout, Style style)
      : where_(where), layout_(layout) {
    // The field's style at the bottom of the stack is never popped, and there is at least one
    // paragraph from the start, so back() is valid on both lists.
    styles_.push_back(style);
    paragraphs_.push_back(layout_);
  }

  std::vector<Paragraph> Read(std::string_view html) {
    for (size_t at = 0; at < html.size();) {
      if (html[at] == '<') {
        const size_t end = html.find('>', at);
        if (end == std::string_view::npos) break;  // as players: dropped
        Tag(html.substr(at + 1, end - at - 1));
        at = end + 1;
      } else {
        // Without another '<', find gives npos, the largest size_t, and min turns it into the end
        // of the text.
        const size_t end = std::min(html.find('<', at), html.size());
        Text(html.substr(at, end - at));
        at = end;
      }
    }
    // The paragraphs are moved out, so a reader can be read from once. Underlined still answers
    // afterwards.
    return std::move(paragraphs_);
  }

  // A <u> was read: its line is not drawn.
  bool Underlined() const { return underlined_; }

 private:
  using Attributes = std::map<std::string, std::string>;

  // Reads name=value pairs: face="Arial" size=12 gives face and size. Values may be in either
  // quote or bare up to the next space. A name not directly followed by '=' or a quote left open
  // ends the reading, keeping the pairs found so far. A repeated name keeps its last value.
  static Attributes AttributesOf(std::string_view s) {
    Attributes out;
    size_t at = 0;
    while (at < s.size()) {
      while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
        ++at;
      const size_t nameEnd = s.find_first_of("= \t\r\n", at);
      if (nameEnd == std::string_view::npos || s[nameEnd] != '=') break;
      std::string name = Lower(s.substr(at, nameEnd - at));
      at = nameEnd + 1;
      std::string value;
      if (at < s.size() && (s[at] == '"' || s[at] == '\'')) {
        const size_t close = s.find(s[at], at + 1);
        if (close == std::string_view::npos) break;
        value = std::string(s.substr(at + 1, close - at - 1));
        at = close + 1;
      } else {
        const size_t close = std::min(s.find(' ', at), s.size());
        value = std::string(s.substr(at, close - at));
        at = close;
      }
      out[name] = value;
    }
    return out;
  }

  // Takes what stands between the angle brackets. The slash of a closing tag and that of a
  // self-closing one are cut off first, so "br/" and "br" are the same tag.
  void Tag(std::string_view body) {
    const bool closing = !body.empty() && body[0] == '/';
    if (closing) body.remove_prefix(1);
    if (!body.empty() && body.back() == '/') body.remove_suffix(1);
    const size_t nameEnd = std::min(body.find_first_of(" \t\r\n"), body.size());
    const std::string name = Lower(body.substr(0, nameEnd));
    const Attributes attributes = AttributesOf(body.substr(nameEnd));
    if (name == "br") {
      // The paragraph after a line break keeps the alignment, margins and indent of the one it
      // breaks.
      NewParagraph(paragraphs_.back());
      return;
    }
    if (name == "p" || name == "textformat") {
      if (closing) {
        // Opens the next paragraph at once, in the default layout. After <p>a</p> the list holds
        // "a" and an empty paragraph, which a following <p> takes over instead of adding another.
        if (name == "p") NewParagraph(layout_);
        return;
      }
      Paragraph& p = paragraphs_.back();
      if (!p.chars.empty()) NewParagraph(p);
      // back() is asked for again because NewParagraph may have moved the vector's storage,
      // leaving p dangling.
      Layout(paragraphs_.back(), attributes);
      // A textformat's measures also become the default for the paragraphs that later </p> tags
      // open.
      if (name == "textformat") layout_ = paragraphs_.back();
      return;
    }
    if (name == "font" || name == "b" || name == "i" || name == "u") {
      if (closing) {
        // Tags are taken to be nested: a closing tag drops the newest style, whichever of the four
        // opened it. A surplus closing tag changes nothing.
        if (styles_.size() > 1) styles_.pop_back();
        return;
      }
      // Starts from a copy of the style in force, so nested tags add up: <b> inside <i> is bold
      // and italic.
      Style style = styles_.back();
      if (name == "b") style.bold = true;
      if (name == "i") style.italic = true;
      if (name == "font") FontAttributes(style, attributes);
      underlined_ |= name == "u";
      styles_.push_back(style);
      return;
    }
    ThrowRefused(where_, "a text field's HTML has the tag <" + name +
                             ">, which the export does not draw (it draws p, "
                             "br, font, b, i, u and textformat)");
  }

  // No value for an absent or empty attribute, so the caller keeps the measure it has. Digits are
  // read up to the first other character, so "12px" is 12, and text without a leading number is 0.
  static std::optional<int64_t> Number(const Attributes& a, const char* key) {
    const auto it = a.find(key);
    if (it == a.end() || it->second.empty()) return std::nullopt;
    return std::strtoll(it->second.c_str(), nullptr, 10);
  }

  // Changes only what the attributes name. An align that is none of the known words means left.
  // Measures become twips: leftmargin="10" gives 200.
  void Layout(Paragraph& p, const Attributes& a) {
    if (const auto it = a.find("align"); it != a.end()) {
      const std::string align = Lower(it->second);
      p.align = align == "right"     ? kAlignRight
                : align == "center"  ? kAlignCenter
                : align == "justify" ? kAlignJustify
                                     : kAlignLeft;
    }
    // textformat's measures, in pixels.
    if (auto v = Number(a, "leftmargin")) p.leftMargin = *v * 20;
    if (auto v = Number(a, "rightmargin")) p.rightMargin = *v * 20;
    if (auto v = Number(a, "indent")) p.indent = *v * 20;
    if (auto v = Number(a, "leading")) p.leading = *v * 20;
  }

  static void FontAttributes(Style& style, const Attributes& a) {
    if (const auto it = a.find("face"); it != a.end()) style.face = it->second;
    if (const auto it = a.find("size"); it != a.end() && !it->second.empty()) {
      const int64_t size = std::strtoll(it->second.c_str(), nullptr, 10);
      const bool relative = it->second[0] == '+' || it->second[0] == '-';
      // A sign makes the size relative to the style it is nested in: at a height of 240 twips,
      // "12" gives 240, "+2" gives 280 and "-2" gives 200. strtoll has already read the sign, so
      // adding serves both directions.
      const int64_t twips = relative ? style.height + size * 20 : size * 20;
      style.height =
          static_cast<uint16_t>(std::clamp<int64_t>(twips, 0, 0xFFFF));
    }
    // Only the form #RRGGBB is taken, and anything else leaves the colour as it was. "#FF8000"
    // gives red 255, green 128, blue 0.
    if (const auto it = a.find("color");
        it != a.end() && it->second.size() == 7 && it->second[0] == '#') {
      const auto v = static_cast<uint32_t>(
          std::strtoul(it->second.c_str() + 1, nullptr, 16));
      style.color =
          SWFRGBA(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v));
    }
    // Read as a fraction, unlike the other measures: 1.5 pixels gives 30 twips.
    if (const auto it = a.find("letterspacing"); it != a.end())
      style.letterSpacing =
          static_cast<int64_t>(std::strtod(it->second.c_str(), nullptr) * 20);
  }

  void NewParagraph(const Paragraph& layout) {
    // Copied before push_back, because layout may refer to an element of paragraphs_, whose
    // storage can move as it grows.
    Paragraph next = layout;
    next.chars.clear();
    paragraphs_.push_back(std::move(next));
  }

  // Entities are decoded only after the tags have been split off, so &lt; gives a plain '<' and
  // cannot open a tag.
  void Text(std::string_view text) {
    static const std::pair<const char*, uint32_t> kEntities[] = {
        {"amp", '&'},  {"lt", '<'},    {"gt", '>'},
        {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    for (size_t at = 0; at < text.size();) {
      if (text[at] == '&') {
        const size_t end = text.find(';', at);
        // At most nine characters may stand between '&' and ';'. A longer or unknown name is no
        // entity, and the '&' is then kept as ordinary text.
        if (end != std::string_view::npos && end - at <= 10) {
          const std::string name(text.substr(at + 1, end - at - 1));
          std::optional<uint32_t> code;
          for (const auto& [entity, value] : kEntities)
            if (name == entity) code = value;
          // Decimal or hexadecimal: &#233; and &#xE9; both give 233.
          if (!code && name.size() > 1 && name[0] == '#')
            code = static_cast<uint32_t>(
                name[1] == 'x' || name[1] == 'X'
                    ? std::strtoul(name.c_str() + 2, nullptr, 16)
                    : std::strtoul(name.c_str() + 1, nullptr, 10));
          if (code) {
            Add(*code);
            at = end + 1;
            continue;
          }
        }
      }
      Add(NextChar(text, at, true));
    }
  }

  // Line breaks are tested on the decoded code, so &#10; starts a paragraph just as a raw newline
  // does.
  void Add(uint32_t code) {
    if (code == '\r' || code == '\n') return NewParagraph(paragraphs_.back());
    paragraphs_.back().chars.push_back({code, styles_.back()});
  }

  const std::string& where_;
  Paragraph layout_;
  std::vector<Style> styles_;
  std::vector<Paragraph> paragraphs_;
  bool underlined_ = false;
};

// The plain text of a field: a paragraph a line.
std::vector<Paragraph> PlainParagraphs(std::string_view text, Paragraph layout,
                                       const Style& style, bool utf8) {
  // Starts with one paragraph, so empty text still gives one, and "a\n\nb" gives three with the
  // middle one empty.
  std::vector<Paragraph> out{layout};
  for (size_t at = 0; at < text.size();) {
    const uint32_t code = NextChar(text, at, utf8);
    if (code == '\r' || code == '\n') {
      out.push_back(layout);
      continue;
    }
    out.back().chars.push_back({code, style});
  }
  return out;
}

// A glyph placed on a line.
struct Placed {
  uint32_t code;
  const Style* style;
  CharacterId fontId;
  uint32_t glyph;  // its index in the font; UINT32_MAX: none
  // The letter spacing plus the glyph's own width in twips. Without a glyph it is the letter
  // spacing alone.
  int64_t advance;
};

// The faces of the system that device fonts are drawn in.
struct DeviceFallback {
  const char* name;
  const char* face;
};
// The names are in lower case because they are compared with the lowered font name. A name not
// listed here is asked of the system as it stands.
constexpr DeviceFallback kDeviceFallbacks[] = {{"_sans", "Arial"},
                                               {"_serif", "Times New Roman"},
                                               {"_typewriter", "Courier New"}};

// The em of the system faces' outlines.
constexpr int64_t kDeviceEm = 1024;

class Layout {
 public:
  Layout(Movie& movie, const SWFDefineEditText& field, const std::string& where,
         ReadBudget& budget, uint64_t offset)
      : movie_(movie),
        field_(field),
        where_(where),
        budget_(budget),
        offset_(offset) {}

  SWFDefineText2 Lay(const std::vector<Paragraph>& paragraphs) {
    SWFDefineText2 text;
    text.TextBounds = field_.Bounds;
    // The top of the first line for now: Line adds the ascent before it places glyphs, then the
    // descent and the leading. With ascent 200, descent 50 and leading 40, the first baseline lies
    // 240 below Ymin and the next 530.
    int64_t baseline = field_.Bounds.Ymin + kGutter;
    bool first = true;
    for (const Paragraph& p : paragraphs) {
      // The room between the gutters and margins: a field 2000 wide with a left margin of 100
      // leaves 1820.
      const int64_t width = field_.Bounds.Xmax - field_.Bounds.Xmin -
                            2 * kGutter - p.leftMargin - p.rightMargin;
      std::vector<Placed> glyphs;
      budget_.Charge(p.chars.size() * sizeof(Placed), offset_);
      for (const Paragraph::Char& c : p.chars) glyphs.push_back(Place(c));
      // Lines: broken at the last space before the width is passed, when
      // the field wraps words.
      size_t start = 0;
      bool firstLine = true;
      // Runs at least once, so an empty paragraph still takes up a line.
      do {
        const int64_t indent = firstLine ? p.indent : 0;
        size_t end = start;
        int64_t pen = 0;
        size_t lastSpace = SIZE_MAX;
        while (end < glyphs.size()) {
          // end > start lets a line hold one glyph even when it is wider than the field; otherwise
          // the loop would never move on.
          if (field_.WordWrap && field_.Multiline &&
              pen + glyphs[end].advance > width - indent && end > start) {
            // The space stays on the line it ends. With advances of 100 and a width of 350, "ab
            // cd" overflows at 'c' and breaks into "ab " and "cd". A word with no space before it
            // on the line is broken at the glyph that overflows.
            if (lastSpace != SIZE_MAX) end = lastSpace + 1;
            break;
          }
          if (glyphs[end].code == ' ') lastSpace = end;
          pen += glyphs[end].advance;
          ++end;
        }
        const bool lastLine = end >= glyphs.size();
        Line(text, p, std::span(glyphs).subspan(start, end - start), indent,
             width, lastLine, baseline, first);
        first = false;
        firstLine = false;
        start = end;
      } while (start < glyphs.size());
    }
    return text;
  }

 private:
  // A face of the same name in another weight is preferred to the field's font. The result is null
  // when neither is found.
  const Font* FontFor(const Style& style) const {
    const Font* fieldFont = movie_.Find<Font>(style.fontId);
    if (style.face.empty() && !style.bold && !style.italic) return fieldFont;
    // The font of the face and weight asked for, else the field's.
    const std::string face = style.face.empty() && fieldFont
                                 ? FontName(movie_, *fieldFont)
                                 : style.face;
    const Font* sameFace = nullptr;
    for (const auto& [id, character] : movie_.characters) {
      const Font* font = std::get_if<Font>(&character);
      if (!font || FontName(movie_, *font) != face) continue;
      if (font->bold == style.bold && font->italic == style.italic) return font;
      if (!sameFace) sameFace = font;
    }
    return sameFace ? sameFace : fieldFont;
  }

  // Finds the id by the font's address, so font must point into the movie's characters. It must
  // not be null, since get_if gives null for a character of another kind and would match it.
  CharacterId IdOf(const Font* font) const {
    for (const auto& [id, character] : movie_.characters)
      if (std::get_if<Font>(&character) == font) return id;
    return 0;
  }

  // The system face a device font is drawn in, as a font of the movie,
  // made the first time it is wanted.
  struct Device {
    CharacterId id;
    Movie::DeviceFace* face;
    std::unique_ptr<SelectedFont> selected;
  };

  Device& DeviceFor(const std::string& name, bool bold, bool italic) {
    // Bold and italic are part of the key, as each combination is a separate system font.
    const std::string key = name + (bold ? "/b" : "") + (italic ? "/i" : "");
    if (auto it = devices_.find(key); it != devices_.end()) return it->second;
    std::string face = name;
    for (const DeviceFallback& f : kDeviceFallbacks)
      if (Lower(name) == f.name) face = f.face;
    // Ids are tried from the top down until one is free, so no character of the movie is replaced.
    // 0 counts as none left.
    CharacterId id = 0xFFFF;
    while (id > 0 && movie_.characters.count(id)) --id;
    if (id == 0)
      ThrowRefused(where_,
                   "a device font, and no character id is left for its face");
    budget_.Charge(sizeof(Movie::DeviceFace) + sizeof(Font), offset_);
    movie_.deviceFaces.push_back(std::make_unique<Movie::DeviceFace>());
    // The face is allocated on its own, so the pointers the Font takes to its glyphs and layout
    // stay valid when deviceFaces grows.
    Movie::DeviceFace* deviceFace = movie_.deviceFaces.back().get();
    LOGFONTA request = FontRequest(face, 0);  // ANSI_CHARSET
    request.lfWeight = bold ? 700 : 400;
    request.lfItalic = italic;
    auto selected =
        std::make_unique<SelectedFont>(request, face, TextCodePage::Utf8);
    const OUTLINETEXTMETRICA metrics = selected->OutlineTextMetrics();
    deviceFace->layout.FontAscent =
        static_cast<int16_t>(metrics.otmTextMetrics.tmAscent);
    deviceFace->layout.FontDescent =
        static_cast<int16_t>(metrics.otmTextMetrics.tmDescent);
    Font font;
    font.tagName = "device font";
    font.unitsPerEm = kDeviceEm;
    font.name = face;
    font.glyphs = &deviceFace->glyphs;
    font.layout = &deviceFace->layout;
    font.encoding = FontEncoding::Unicode;
    font.bold = bold;
    font.italic = italic;
    movie_.characters.emplace(id, std::move(font));
    movie_.warnings.push_back(
        where_ + ": the text field " + std::to_string(field_.GetId()) +
        "'s device font '" + name + "' is drawn in the system's face '" + face +
        "' (or the face it falls back on)");
    return devices_.emplace(key, Device{id, deviceFace, std::move(selected)})
        .first->second;
  }

  // A device font's glyph for code, added to its face when first wanted.
  Placed DevicePlace(const Paragraph::Char& c, const std::string& name) {
    Device& device = DeviceFor(name, c.style.bold, c.style.italic);
    Font& font = std::get<Font>(movie_.characters.at(device.id));
    // The early returns below hand this back as it is: no glyph, and only the letter spacing to
    // move the pen.
    Placed placed{c.code, &c.style, device.id, UINT32_MAX,
                  c.style.letterSpacing};
    if (c.code > 0xFFFF) return placed;  // UCS-2 only
    const auto code = static_cast<uint16_t>(c.code);
    auto it = std::find(font.codes.begin(), font.codes.end(), code);
    if (it == font.codes.end()) {
      // A space is let through even when the face reports no glyph for it, so that it still gets
      // its advance.
      if (!device.selected->HasGlyph(code) && code != ' ') return placed;
      SWFShape glyph = device.selected->GlyphShape(code);
      budget_.Charge(
          (glyph.ShapeRecords.size() + 1) * sizeof(SWFShapeRecord) + 8,
          offset_);
      // The glyphs, advances and codes grow together, one entry each, because a code's position in
      // codes is its index in the other two.
      device.face->glyphs.push_back(std::move(glyph));
      device.face->layout.FontAdvanceTable.push_back(
          static_cast<int16_t>(std::clamp<int32_t>(
              device.selected->CharAdvance(code), 0, INT16_MAX)));
      font.codes.push_back(code);
      it = font.codes.end() - 1;
    }
    placed.glyph = static_cast<uint32_t>(it - font.codes.begin());
    // From em units to twips: an advance of 512 at a height of 240 is 512 * 240 / 1024 = 120.
    placed.advance += device.face->layout.FontAdvanceTable[placed.glyph] *
                      c.style.height / kDeviceEm;
    return placed;
  }

  Placed Place(const Paragraph::Char& c) {
    const Font* font = FontFor(c.style);
    // A font without glyphs has nothing to draw, and one without a layout has no advances to move
    // the pen by, so a system face stands in for either.
    const bool device = !font || font->GlyphCount() == 0 || !font->layout ||
                        (!field_.UseOutlines && font->tagName != "device font");
    if (device) {
      const std::string name = !c.style.face.empty() ? c.style.face
                               : font                ? FontName(movie_, *font)
                                                     : std::string("_sans");
      return DevicePlace(c, name);
    }
    const auto it = std::find(font->codes.begin(), font->codes.end(), c.code);
    Placed placed{c.code, &c.style, IdOf(font), UINT32_MAX,
                  c.style.letterSpacing};
    if (it != font->codes.end()) {
      placed.glyph = static_cast<uint32_t>(it - font->codes.begin());
      const std::vector<int16_t>& advances = font->layout->FontAdvanceTable;
      // The advance table may be shorter than the glyph list; a glyph past its end moves the pen
      // by the letter spacing alone.
      if (placed.glyph < advances.size())
        placed.advance += static_cast<int64_t>(advances[placed.glyph]) *
                          c.style.height /
                          static_cast<int64_t>(font->unitsPerEm);
    }
    return placed;
  }

  // Ascent and descent of a font at a height, in twips.
  std::pair<int64_t, int64_t> Metrics(CharacterId fontId,
                                      uint16_t height) const {
    const Font* font = movie_.Find<Font>(fontId);
    // Without metrics the whole height counts as ascent, so lines still move down the field.
    if (!font || !font->layout) return {height, 0};
    const auto em = static_cast<int64_t>(font->unitsPerEm);
    return {font->layout->FontAscent * height / em,
            font->layout->FontDescent * height / em};
  }

  // Places one line and moves baseline past it. The tallest ascent and deepest descent on the line
  // set its height, so mixed sizes share one baseline.
  void Line(SWFDefineText2& text, const Paragraph& p,
            std::span<const Placed> glyphs, int64_t indent, int64_t width,
            bool lastLine, int64_t& baseline, bool first) {
    int64_t ascent = 0, descent = 0;
    for (const Placed& g : glyphs) {
      const auto [a, d] = Metrics(g.fontId, g.style->height);
      ascent = std::max(ascent, a);
      descent = std::max(descent, d);
    }
    // An empty line has no glyph to measure, so it takes its height from the field's own font and
    // size.
    if (glyphs.empty()) {
      const auto [a, d] = Metrics(field_.FontID.value_or(0), field_.FontHeight);
      ascent = a;
      descent = d;
    }
    baseline += first ? ascent : ascent;
    // The trailing spaces take no room in the alignment.
    size_t shown = glyphs.size();
    while (shown > 0 && glyphs[shown - 1].code == ' ') --shown;
    int64_t lineWidth = 0, spaces = 0;
    for (size_t i = 0; i < shown; ++i) {
      lineWidth += glyphs[i].advance;
      spaces += glyphs[i].code == ' ';
    }
    int64_t x = field_.Bounds.Xmin + kGutter + p.leftMargin + indent;
    // Negative when the line is wider than its room. Right and centred lines then start further
    // left, and justified ones are not stretched.
    const int64_t room = width - indent - lineWidth;
    if (p.align == kAlignRight) x += room;
    if (p.align == kAlignCenter) x += room / 2;
    // Shared evenly among the spaces in whole twips: 100 over 3 spaces adds 33 to each and leaves
    // 1 at the right edge. The last line of a paragraph keeps its natural spacing.
    const int64_t stretch =
        p.align == kAlignJustify && !lastLine && spaces > 0 && room > 0
            ? room / spaces
            : 0;
    const Style* current = nullptr;
    CharacterId currentFont = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const Placed& g = glyphs[i];
      const int64_t advance = g.advance + (g.code == ' ' ? stretch : 0);
      if (g.glyph != UINT32_MAX) {
        // Styles are compared by value, so neighbouring characters with equal styles share one
        // run.
        if (!current || !(*current == *g.style) || currentFont != g.fontId) {
          SWFTextStyleRecord style;
          style.FontID = g.fontId;
          style.TextHeight = g.style->height;
          style.TextColor = g.style->color;
          style.XOffset = static_cast<int16_t>(
              std::clamp<int64_t>(x, INT16_MIN, INT16_MAX));
          style.YOffset = static_cast<int16_t>(
              std::clamp<int64_t>(baseline, INT16_MIN, INT16_MAX));
          text.TextRecords.push_back(style);
          // Each style record is followed at once by its glyph record, so that while current is
          // set the last record is the one glyphs are added to.
          text.TextRecords.push_back(SWFGlyphRecord{});
          current = g.style;
          currentFont = g.fontId;
        }
        // The stretched advance is stored with the glyph, so the spaces within a run carry the
        // justification.
        std::get<SWFGlyphRecord>(text.TextRecords.back())
            .GlyphEntries.push_back({g.glyph, static_cast<int32_t>(advance)});
      } else if (current) {
        // No glyph for the code: the pen moves on, as a new run.
        current = nullptr;
      }
      x += advance;
    }
    baseline += descent + p.leading;
  }

  Movie& movie_;
  const SWFDefineEditText& field_;
  const std::string& where_;
  ReadBudget& budget_;
  uint64_t offset_;
  std::map<std::string, Device> devices_;
};

}  // namespace

SWFDefineText2 LayOutEditText(Movie& movie, const SWFDefineEditText& field,
                              const std::string& where, ReadBudget& budget,
                              uint64_t offset) {
  Paragraph layout;
  if (field.Layout) {
    // The field's own measures are already in twips and are taken as they are, unlike the pixels
    // of the HTML attributes.
    layout.align = field.Layout->Align;
    layout.leftMargin = field.Layout->LeftMargin;
    layout.rightMargin = field.Layout->RightMargin;
    layout.indent = field.Layout->Indent;
    layout.leading = field.Layout->Leading;
  }
  Style style;
  style.fontId = field.FontID.value_or(0);
  style.height = field.FontHeight;
  if (field.TextColor) style.color = *field.TextColor;
  // value_or returns a temporary, which this reference keeps alive to the end of the function
  // while the text is read from it.
  const std::string& initial = field.InitialText.value_or("");
  if (field.Password)
    ThrowRefused(where, "a password text field, whose text the player hides");
  HtmlReader html(where, layout, style);
  const std::vector<Paragraph> paragraphs =
      field.HTML ? html.Read(initial)
                 : PlainParagraphs(initial, layout, style, movie.version >= 6);
  if (html.Underlined())
    movie.warnings.push_back(where + ": the text field " +
                             std::to_string(field.GetId()) +
                             "'s underlined text is drawn without its line");
  // The Layout lasts for this call only: its selected system fonts are released on return, while
  // the faces and fonts it added stay with the movie.
  return Layout(movie, field, where, budget, offset).Lay(paragraphs);
}

}  // namespace swfgen::playback
