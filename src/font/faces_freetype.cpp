// Face matching, opening and code-page decoding, each cached for the
// process: matches by request, opened faces by file, glyph indices per face
// and code page.
#include "font/faces_freetype.h"

#include <fontconfig/fontconfig.h>
#include FT_SFNT_NAMES_H

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <tuple>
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

// The code page bits of a character set in an OS/2 table's
// ulCodePageRange1 (GDI's FONTSIGNATURE fsCsb[0]); 0 for DEFAULT_CHARSET
// and the sets GDI does not translate.
constexpr uint32_t kLatin1 = 0x1;
constexpr uint32_t kJisJapan = 0x20000;
constexpr uint32_t kSymbol = 0x80000000u;
constexpr struct {
  uint8_t charSet;
  uint32_t codePages;
} kCharSetCodePages[] = {
    {ANSI_CHARSET, kLatin1},
    {238, 0x2},      // EASTEUROPE
    {204, 0x4},      // RUSSIAN
    {161, 0x8},      // GREEK
    {162, 0x10},     // TURKISH
    {177, 0x20},     // HEBREW
    {178, 0x40},     // ARABIC
    {186, 0x80},     // BALTIC
    {163, 0x100},    // VIETNAMESE
    {222, 0x10000},  // THAI
    {SHIFTJIS_CHARSET, kJisJapan},
    {134, 0x40000},   // GB2312
    {129, 0x80000},   // HANGEUL
    {136, 0x100000},  // CHINESEBIG5
    {130, 0x200000},  // JOHAB
    {2, kSymbol},     // SYMBOL
};

uint32_t CodePagesOf(uint8_t charSet) {
  for (const auto& row : kCharSetCodePages)
    if (row.charSet == charSet) return row.codePages;
  return 0;
}

// The families GDI tries for a face it does not have, by pitch and family:
// the Windows core face first, then its metric twins (folded, as names are
// compared).
constexpr uint8_t kFixedPitch = 0x01;
constexpr uint8_t kFamilyMask = 0xF0;
constexpr uint8_t kRoman = 0x10;   // FF_ROMAN
constexpr uint8_t kModern = 0x30;  // FF_MODERN
constexpr std::array<const char*, 3> kFixedFallbacks = {
    "courier new", "liberation mono", "bitstream vera sans mono"};
constexpr std::array<const char*, 3> kSerifFallbacks = {
    "times new roman", "liberation serif", "bitstream vera serif"};
constexpr std::array<const char*, 3> kSansFallbacks = {
    "arial", "liberation sans", "bitstream vera sans"};

const std::array<const char*, 3>& FallbacksFor(uint8_t pitchAndFamily) {
  if ((pitchAndFamily & kFixedPitch) != 0 ||
      (pitchAndFamily & kFamilyMask) == kModern)
    return kFixedFallbacks;
  if ((pitchAndFamily & kFamilyMask) == kRoman) return kSerifFallbacks;
  return kSansFallbacks;
}

constexpr uint16_t kWindowsPlatform = 3;  // TT_PLATFORM_MICROSOFT
constexpr uint16_t kEnglish = 0x409;
constexpr uint16_t kJapanese = 0x411;
constexpr uint16_t kFamilyNameId = 1;
constexpr uint16_t kFullNameId = 4;
constexpr int kWeightBold = 550;  // heavier asks for a bold face

// Face names compare as GDI compares them: ASCII letters in either case.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A name table string (UTF-16, big-endian) as UTF-8.
std::string Utf8FromUtf16BE(const FT_Byte* bytes, FT_UInt length) {
  std::string out;
  for (FT_UInt i = 0; i + 1 < length; i += 2) {
    char32_t c = static_cast<char32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < length) {
      const char32_t low =
          static_cast<char32_t>(bytes[i + 2] << 8 | bytes[i + 3]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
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
  return out;
}

// The Windows names of id in English and in Japanese (the host's
// language), English first.
std::vector<std::string> NamesOf(FT_Face face, uint16_t id) {
  std::string english, japanese;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id ||
        name.platform_id != kWindowsPlatform)
      continue;
    if (name.language_id == kEnglish && english.empty())
      english = Utf8FromUtf16BE(name.string, name.string_len);
    if (name.language_id == kJapanese && japanese.empty())
      japanese = Utf8FromUtf16BE(name.string, name.string_len);
  }
  std::vector<std::string> names;
  for (std::string* name : {&english, &japanese})
    if (!name->empty() && !Contains(names, *name))
      names.push_back(std::move(*name));
  return names;
}

// The OS/2 table's code pages; a face without them covers Latin 1 through
// a Unicode map, or the symbol set through a symbol map.
uint32_t CodePagesOf(FT_Face face) {
  const auto* os2 =
      static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  uint32_t pages = os2 != nullptr && os2->version != 0xFFFF && os2->version >= 1
                       ? static_cast<uint32_t>(os2->ulCodePageRange1)
                       : 0;
  for (FT_Int i = 0; pages == 0 && i < face->num_charmaps; ++i) {
    const FT_Encoding encoding = face->charmaps[i]->encoding;
    if (encoding == FT_ENCODING_UNICODE || encoding == FT_ENCODING_APPLE_ROMAN)
      pages |= kLatin1;
    if (encoding == FT_ENCODING_MS_SYMBOL) pages |= kSymbol;
  }
  return pages;
}

// lfFaceName up to its NUL, or all of it when it has none.
std::string_view FaceNameBytes(const LOGFONTA& logFont) {
  return {logFont.lfFaceName,
          strnlen(logFont.lfFaceName, sizeof logFont.lfFaceName)};
}

// The request as a key: the face name's own bytes, so that a repeated
// request costs one lookup and no decoding, then what else the mapper reads.
std::string RequestKey(const LOGFONTA& logFont, bool bold, bool italic) {
  std::string key(FaceNameBytes(logFont));
  key += '\0';
  key += bold ? 'b' : 'r';
  key += italic ? 'i' : 'u';
  key += static_cast<char>(logFont.lfCharSet);
  key += static_cast<char>(logFont.lfPitchAndFamily);
  return key;
}

// GDI keeps a family's faces regular, bold, italic, bold italic.
int StyleOrder(const InstalledFace& face) {
  return (face.bold ? 1 : 0) + (face.italic ? 2 : 0);
}

bool Covers(const InstalledFace& face, uint32_t codePages) {
  return codePages == 0 || (face.codePages & codePages) != 0;
}

// GDI's pick within a family: the face that covers codePages with the
// fewest of bold and italic wrong; among equals the last in style order,
// except that an exact match ends the search.
const InstalledFace* Closest(const std::vector<const InstalledFace*>& family,
                             bool bold, bool italic, uint32_t codePages) {
  const InstalledFace* best = nullptr;
  int bestScore = 2;
  for (const InstalledFace* face : family) {
    if (!Covers(*face, codePages)) continue;
    const int score = (face->bold != bold) + (face->italic != italic);
    if (score > bestScore) continue;
    bestScore = score;
    best = face;
    if (score == 0) break;
  }
  return best;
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
  if (configuration_ != nullptr) FcConfigDestroy(configuration_);
  for (auto& [key, face] : faces_) {
    if (face->face != nullptr) FT_Done_Face(face->face);
  }
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

// Face names are Shift-JIS whatever the character set asked for; a name
// that does not decode is asked for by its bytes.
std::string FaceLibrary::Utf8FaceName(const LOGFONTA& logFont) {
  const std::string_view bytes = FaceNameBytes(logFont);
  std::optional<std::string> utf8 = faceName_.Convert(bytes);
  return utf8.has_value() && !utf8->empty() ? std::move(*utf8)
                                            : std::string(bytes);
}

struct FaceLibrary::Request {
  std::string name;  // folded
  uint32_t codePages = 0;
  bool bold = false;
  bool italic = false;
  uint8_t pitchAndFamily = 0;
};

void FaceLibrary::ListFrom(FcConfig* config) {
  if (initialised_ || config == nullptr) return;
  if (configuration_ != nullptr) FcConfigDestroy(configuration_);
  configuration_ = FcConfigReference(config);
}

// The outline faces fontconfig knows, with the names it keeps for them:
// enough to find a name's candidates without opening every file. Only the
// configuration's font folders count, never its language or the locale.
// The configuration is one of our own (ListFrom's, or one loaded here),
// released once the faces are listed, rather than the library's
// process-wide default, which is never freed.
void FaceLibrary::Start() {
  if (initialised_) return;
  initialised_ = true;
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  FcConfig* config = configuration_ != nullptr
                         ? std::exchange(configuration_, nullptr)
                         : FcInitLoadConfigAndFonts();
  if (config == nullptr) return;
  ++fontQueries_;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FULLNAME, nullptr);
  FcFontSet* fonts = nullptr;
  if (pattern != nullptr && objects != nullptr) {
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    fonts = FcFontList(config, pattern, objects);
  }
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    InstalledFace face;
    face.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
    for (const char* object : {FC_FAMILY, FC_FULLNAME}) {
      FcChar8* name = nullptr;
      for (int n = 0;
           FcPatternGetString(font, object, n, &name) == FcResultMatch; ++n)
        face.fcNames.push_back(Folded(reinterpret_cast<const char*>(name)));
    }
    installed_.push_back(std::move(face));
  }
  // fontconfig lists in its cache's order; by file, duplicates resolve the
  // same way on every machine.
  std::sort(installed_.begin(), installed_.end(),
            [](const InstalledFace& a, const InstalledFace& b) {
              return std::tie(a.file, a.index) < std::tie(b.file, b.index);
            });
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
}

// The face's own names, style and code pages, from its file; a file that
// does not open keeps no name and never matches.
void FaceLibrary::Read(InstalledFace& face) {
  if (face.read) return;
  face.read = true;
  FT_Face ft = nullptr;
  if (library_ == nullptr ||
      FT_New_Face(library_, face.file.c_str(), face.index, &ft) != 0)
    return;
  ++fontQueries_;
  std::vector<std::string> families = NamesOf(ft, kFamilyNameId);
  if (families.empty() && ft->family_name != nullptr)
    families.emplace_back(ft->family_name);
  std::vector<std::string> fullNames = NamesOf(ft, kFullNameId);
  if (fullNames.empty() && !families.empty())
    fullNames.push_back(families.front() + " " +
                        (ft->style_name != nullptr ? ft->style_name : ""));
  if (!families.empty()) face.family = families.front();
  for (const std::string& name : families)
    face.families.push_back(Folded(name));
  for (const std::string& name : fullNames)
    face.fullNames.push_back(Folded(name));
  face.bold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  face.italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  face.codePages = CodePagesOf(ft);
  FT_Done_Face(ft);
}

// The faces of the family named folded, in style order, each full name
// once (a second file of the same face is passed over).
std::vector<const InstalledFace*> FaceLibrary::Family(
    const std::string& folded) {
  std::vector<const InstalledFace*> family;
  for (InstalledFace& face : installed_) {
    if (!Contains(face.fcNames, folded)) continue;
    Read(face);
    if (!Contains(face.families, folded)) continue;
    const bool seen = std::any_of(family.begin(), family.end(),
                                  [&](const InstalledFace* other) {
                                    return other->fullNames == face.fullNames;
                                  });
    if (!seen) family.push_back(&face);
  }
  std::stable_sort(family.begin(), family.end(),
                   [](const InstalledFace* a, const InstalledFace* b) {
                     return StyleOrder(*a) < StyleOrder(*b);
                   });
  return family;
}

// The face of the family of that name, else the face of that full name,
// covering the request's character set.
const InstalledFace* FaceLibrary::ByName(const std::string& folded,
                                         const Request& r) {
  if (const InstalledFace* face =
          Closest(Family(folded), r.bold, r.italic, r.codePages))
    return face;
  for (InstalledFace& face : installed_) {
    if (!Contains(face.fcNames, folded)) continue;
    Read(face);
    if (Contains(face.fullNames, folded) && Covers(face, r.codePages))
      return &face;
  }
  return nullptr;
}

// A face for a name GDI does not have, covering codePages: the fallback
// families of the pitch and family first, then every family in order of
// its English name.
const InstalledFace* FaceLibrary::Fallback(const Request& r,
                                           uint32_t codePages) {
  for (const char* name : FallbacksFor(r.pitchAndFamily)) {
    if (const InstalledFace* face =
            Closest(Family(name), r.bold, r.italic, codePages))
      return face;
  }
  if (!allRead_) {
    allRead_ = true;
    std::map<std::string, bool> names;
    for (InstalledFace& face : installed_) {
      Read(face);
      if (!face.family.empty()) names.emplace(Folded(face.family), true);
    }
    for (const auto& [name, unused] : names)
      familiesInOrder_.push_back(Family(name));
  }
  for (const auto& family : familiesInOrder_) {
    if (const InstalledFace* face =
            Closest(family, r.bold, r.italic, codePages))
      return face;
  }
  return nullptr;
}

// GDI's font mapping, as Wine's GDI does it (tests/tools/gdi_face_probe
// asks it for every character set, weight, slant and pitch and family):
//  1. the family of the face name (in English or in Japanese, ASCII case
//     ignored), its face closest in weight and slant among those whose OS/2
//     code pages cover the character set; else a face of that full name
//     covering it;
//  2. otherwise the character set decides: the first of the fallback
//     families for the pitch and family (Arial, Liberation Sans, Bitstream
//     Vera Sans; Times New Roman, Liberation Serif, ... for FF_ROMAN;
//     Courier New, Liberation Mono, ... for fixed pitch and FF_MODERN) that
//     covers it, then the first family in order of name that covers it:
//     Shift-JIS gets the Japanese gothic, ANSI the Arial-metric sans;
//  3. when no face covers the set, step 2 again for any face.
// DEFAULT_CHARSET (and a set GDI does not know) asks for no code page in
// step 1 and for the host's, Shift-JIS, in step 2. Wine also asks
// fontconfig for its preferred sans, serif or monospace between the two
// lists of step 2; that answer follows the locale and is left out, so that
// the choice depends on the request and the installed faces alone.
FaceChoice FaceLibrary::Choose(const LOGFONTA& logFont) {
  Start();
  const bool bold = logFont.lfWeight > kWeightBold;
  const bool italic = logFont.lfItalic != 0;
  std::string key = RequestKey(logFont, bold, italic);
  auto cached = matches_.find(key);
  if (cached != matches_.end()) return cached->second;

  const Request r{Folded(Utf8FaceName(logFont)), CodePagesOf(logFont.lfCharSet),
                  bold, italic, logFont.lfPitchAndFamily};
  FaceChoice choice;
  if (!r.name.empty()) choice.face = ByName(r.name, r);
  if (choice.face != nullptr) {
    choice.route = FaceRoute::kName;
  } else {
    const bool installed =
        !r.name.empty() &&
        std::any_of(installed_.begin(), installed_.end(),
                    [&](const InstalledFace& face) {
                      return Contains(face.families, r.name) ||
                             Contains(face.fullNames, r.name);
                    });
    const uint32_t pages = r.codePages != 0 ? r.codePages : kJisJapan;
    choice.face = Fallback(r, pages);
    if (choice.face == nullptr) choice.face = Fallback(r, 0);
    if (choice.face != nullptr)
      choice.route =
          installed ? FaceRoute::kNotCovering : FaceRoute::kSubstitute;
  }
  matches_.emplace(std::move(key), choice);
  return choice;
}

CodePage FaceLibrary::CodePageFor(const LOGFONTA& logFont,
                                  const FaceChoice& choice) {
  if (logFont.lfCharSet == SHIFTJIS_CHARSET) return CodePage::ShiftJis;
  // Without a code page of its own the font takes the host's when the face
  // covers it.
  const bool hostsPage = CodePagesOf(logFont.lfCharSet) == 0 &&
                         choice.face != nullptr &&
                         (choice.face->codePages & kJisJapan) != 0;
  return hostsPage ? CodePage::ShiftJis : CodePage::Western;
}

Face* FaceLibrary::Open(const FaceChoice& choice) {
  if (choice.face == nullptr) return nullptr;
  std::string key = choice.face->file;
  key += '\0';
  key += std::to_string(choice.face->index);
  auto found = faces_.find(key);
  if (found != faces_.end())
    return found->second->face != nullptr ? found->second.get() : nullptr;
  auto face = std::make_unique<Face>();
  face->file = choice.face->file;
  if (library_ != nullptr) {
    ++faceOpens_;
    if (FT_New_Face(library_, face->file.c_str(), choice.face->index,
                    &face->face) != 0)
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

// A wide call's code is the character itself. GDI's ANSI calls take two
// bytes only when the code page has lead bytes;
// a Western font reads the low byte alone. Bytes CP1252 leaves undefined
// pass through as U+0080..U+009F; a double-byte code CP932 leaves undefined
// is the code page's default character, as GDI converts it. Bytes that
// decode to more than one character name none.
std::optional<char32_t> FaceLibrary::CharacterOf(CodePage page, uint16_t code) {
  if (page == CodePage::Unicode) return char32_t{code};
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
