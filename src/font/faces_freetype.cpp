// Face matching, opening and code-page decoding, each cached for the
// process: matches by request, opened faces by file, glyph indices per face
// and code page.
#include "font/faces_freetype.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "font/fixed_point.h"

namespace swfgen {
namespace {

constexpr int32_t kDefaultPixelHeight = 16;  // lfHeight 0
constexpr int32_t kLargestPixelHeight = 0x7FFF;
// What a CP932 double-byte code without a character converts to: the code
// page's default character, the katakana middle dot.
constexpr char32_t kShiftJisDefaultCharacter = U'\u30FB';

const auto kNoConversion = reinterpret_cast<iconv_t>(-1);

bool CoversJapanese(FcPattern* match) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) != FcResultMatch)
    return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) !=
         FcLangDifferentLang;
}

// lfFaceName up to its NUL, or all of it when it has none.
std::string_view FaceNameBytes(const LOGFONTA& logFont) {
  return {logFont.lfFaceName,
          strnlen(logFont.lfFaceName, sizeof logFont.lfFaceName)};
}

// The request as a key: the face name's own bytes, so that a repeated
// request costs one lookup and no decoding, then weight, slant and script.
std::string RequestKey(const LOGFONTA& logFont, int weight, bool italic,
                       bool japanese) {
  std::string key(FaceNameBytes(logFont));
  key += '\0';
  key.append(reinterpret_cast<const char*>(&weight), sizeof weight);
  key += italic ? 'i' : 'r';
  key += japanese ? 'j' : 'w';
  return key;
}

}  // namespace

FT_UInt PixelsPerEm(const LOGFONTA& logFont, const Face* face) {
  int64_t ppem = kDefaultPixelHeight;
  if (logFont.lfHeight < 0) {
    ppem = -static_cast<int64_t>(logFont.lfHeight);
  } else if (logFont.lfHeight > 0 && face != nullptr &&
             face->face->units_per_EM != 0) {
    const FT_Face f = face->face;
    const TT_OS2* os2 = face->os2;
    const int64_t cell =
        os2 != nullptr
            ? static_cast<int64_t>(os2->usWinAscent) + os2->usWinDescent
            : f->ascender - f->descender;
    ppem = cell > 0
               ? logFont.lfHeight * static_cast<int64_t>(f->units_per_EM) / cell
               : logFont.lfHeight;
  }
  return static_cast<FT_UInt>(
      std::clamp<int64_t>(ppem, 1, kLargestPixelHeight));
}

Conversion::~Conversion() {
  if (handle_ != kNoConversion) iconv_close(handle_);
}

std::optional<std::string> Conversion::Convert(std::string_view bytes) {
  if (handle_ == kNoConversion) {
    handle_ = iconv_open(to_, from_);
    if (handle_ == kNoConversion) return std::nullopt;
  }
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);
  std::string in(bytes);
  // Four bytes a character are enough for every target here, and a
  // single-byte code page's byte is at most one character.
  std::string out(4 * bytes.size() + 8, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  if (iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft) ==
          static_cast<size_t>(-1) ||
      inLeft != 0) {
    return std::nullopt;
  }
  out.resize(static_cast<size_t>(outPtr - out.data()));
  return out;
}

FaceLibrary::~FaceLibrary() {
  for (auto& [key, face] : faces_) {
    if (face->face != nullptr) FT_Done_Face(face->face);
  }
  if (library_ != nullptr) FT_Done_FreeType(library_);
  if (config_ != nullptr) FcConfigDestroy(config_);
}

// Face names are Shift-JIS whatever the character set asked for; a name
// that does not decode is asked for by its bytes.
std::string FaceLibrary::Utf8FaceName(const LOGFONTA& logFont) {
  const std::string_view bytes = FaceNameBytes(logFont);
  std::optional<std::string> utf8 = faceName_.Convert(bytes);
  return utf8.has_value() && !utf8->empty() ? std::move(*utf8)
                                            : std::string(bytes);
}

// One fontconfig match; returns the matched pattern (owned by the caller)
// or nullptr.
FcPattern* FaceLibrary::Match(const std::string& family, int weight,
                              bool italic, bool japanese) {
  if (config_ == nullptr) return nullptr;
  ++fontQueries_;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  if (!family.empty()) {
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  if (japanese)
    FcPatternAddString(pattern, FC_LANG,
                       reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT,
                      italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config_, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

// The opened face of the match's file, opened on first use; nullptr when
// it does not open.
Face* FaceLibrary::Open(FcPattern* match) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
    return nullptr;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  const std::string path = reinterpret_cast<const char*>(file);
  std::string key = path;
  key += '\0';
  key += std::to_string(index);
  auto found = faces_.find(key);
  if (found != faces_.end())
    return found->second->face != nullptr ? found->second.get() : nullptr;
  auto face = std::make_unique<Face>();
  face->file = path;
  if (library_ != nullptr) {
    ++faceOpens_;
    if (FT_New_Face(library_, path.c_str(), index, &face->face) != 0)
      face->face = nullptr;
  }
  if (face->face != nullptr) {
    const auto* os2 =
        static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF) face->os2 = os2;
  }
  Face* result = face->face != nullptr ? face.get() : nullptr;
  faces_.emplace(std::move(key), std::move(face));
  return result;
}

// As in GDI the character set wins over the name: a Shift-JIS request for a
// face without Japanese gets the best Japanese face instead.
Face* FaceLibrary::FaceFor(const LOGFONTA& logFont, CodePage page) {
  if (!initialised_) {
    initialised_ = true;
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    config_ = FcInitLoadConfigAndFonts();
  }
  const int weight =
      logFont.lfWeight > 0 ? std::min(logFont.lfWeight, 1000) : FW_NORMAL;
  const bool italic = logFont.lfItalic != 0;
  const bool japanese = page == CodePage::ShiftJis;
  std::string key = RequestKey(logFont, weight, italic, japanese);
  auto cached = matches_.find(key);
  if (cached != matches_.end()) return cached->second;

  const std::string family = Utf8FaceName(logFont);
  Face* face = nullptr;
  FcPattern* match = Match(family, weight, italic, false);
  if (match != nullptr && japanese && !CoversJapanese(match)) {
    FcPatternDestroy(match);
    match = Match(std::string(), weight, italic, true);
  }
  if (match != nullptr) {
    face = Open(match);
    FcPatternDestroy(match);
  }
  matches_.emplace(std::move(key), face);
  return face;
}

// GDI's ANSI calls take two bytes only when the code page has lead bytes;
// a Western font reads the low byte alone. Bytes CP1252 leaves undefined
// pass through as U+0080..U+009F; a double-byte code CP932 leaves undefined
// is the code page's default character, as GDI converts it. Bytes that
// decode to more than one character name none.
std::optional<char32_t> FaceLibrary::CharacterOf(CodePage page, uint16_t code) {
  std::string bytes;
  if (page == CodePage::ShiftJis && code > 0xFF)
    bytes += static_cast<char>(code >> 8);
  bytes += static_cast<char>(code & 0xFF);
  const std::optional<std::string> utf32 =
      (page == CodePage::ShiftJis ? shiftJis_ : western_).Convert(bytes);
  if (utf32.has_value() && utf32->size() == 4) {
    return static_cast<char32_t>(LoadLittleEndian<uint32_t>(
        reinterpret_cast<const uint8_t*>(utf32->data())));
  }
  if (utf32.has_value() && !utf32->empty()) return std::nullopt;
  if (page == CodePage::Western) return char32_t{code & 0xFFu};
  if (code > 0xFF) return kShiftJisDefaultCharacter;
  return std::nullopt;
}

FT_UInt FaceLibrary::GlyphIndex(Face& face, CodePage page, uint16_t code) {
  std::vector<int32_t>& table = face.glyphIndex[static_cast<size_t>(page)];
  if (table.empty()) table.assign(0x10000, -1);
  if (table[code] >= 0) return static_cast<FT_UInt>(table[code]);
  const std::optional<char32_t> character = CharacterOf(page, code);
  const FT_UInt index =
      character.has_value() ? FT_Get_Char_Index(face.face, *character) : 0;
  table[code] = static_cast<int32_t>(index);
  return index;
}

}  // namespace swfgen
