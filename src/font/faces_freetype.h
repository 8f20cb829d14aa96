// Faces for GDI's font requests: a LOGFONTA is matched against the installed
// outline faces (fontconfig lists them, FreeType reads their names, styles
// and code pages) by GDI's rules, FreeType opens each matched file once for
// every font object that names it, and iconv reads each code through the
// font's code page.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "font/gdi_types.h"

namespace swfgen {

// The code page a font's codes are read through: CP1252, or CP932 for
// SHIFTJIS_CHARSET; the wide calls read theirs as Unicode, whatever the
// font's character set.
enum class CodePage : uint8_t { Western, ShiftJis, Unicode };

// An opened font file, shared by every font object that matched it.
struct Face {
  FT_Face face = nullptr;
  std::string file;
  FT_UInt ppem = 0;  // the size currently set on face
  // The face's OS/2 table (FreeType finds it by searching its modules);
  // null without one.
  const TT_OS2* os2 = nullptr;
  // Code -> glyph index per code page, -1 where not decoded yet.
  std::array<std::vector<int32_t>, 3> glyphIndex;
  // ABC widths by ppem << 32 | glyph index, from the loads made so far.
  std::unordered_map<uint64_t, ABC> widths;
};

// The pixels per em GDI gives logFont's height in face: a negative height
// is the em itself, a positive one the cell (ascent plus descent), 0 the
// default size.
FT_UInt PixelsPerEm(const LOGFONTA& logFont, const Face* face);

// One iconv conversion between two encodings, opened on first use.
class Conversion {
 public:
  Conversion(const char* from, const char* to) : from_(from), to_(to) {}
  ~Conversion();
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // bytes converted; nullopt when they do not convert completely.
  std::optional<std::string> Convert(std::string_view bytes);

 private:
  const char* from_;
  const char* to_;
  iconv_t handle_ = reinterpret_cast<iconv_t>(-1);
};

// One installed outline face as GDI's mapper sees it: its family and full
// names (from the name table, English and Japanese), bold and italic, and
// the code pages its OS/2 table claims (FS_LATIN1, FS_JISJAPAN, ...).
struct InstalledFace {
  std::string file;
  int index = 0;
  std::vector<std::string> fcNames;    // fontconfig's family and full names
  bool read = false;                   // the fields below are filled
  std::string family;                  // the English family name
  std::vector<std::string> families;   // every family name, folded
  std::vector<std::string> fullNames;  // every full name, folded
  bool bold = false;
  bool italic = false;
  uint32_t codePages = 0;
};

// How a request came to its face.
enum class FaceRoute {
  kNone,         // no outline face is installed
  kName,         // the family or full name asked for
  kNotCovering,  // the name is installed but lacks the character set
  kSubstitute,   // the name is not installed
};

struct FaceChoice {
  const InstalledFace* face = nullptr;
  FaceRoute route = FaceRoute::kNone;
};

// Every face the process has matched or opened, kept for its lifetime.
class FaceLibrary {
 public:
  FaceLibrary() = default;
  ~FaceLibrary();
  FaceLibrary(const FaceLibrary&) = delete;
  FaceLibrary& operator=(const FaceLibrary&) = delete;

  // The installed face GDI maps logFont to, and why. Starts FreeType and
  // fontconfig on the first request.
  FaceChoice Choose(const LOGFONTA& logFont);
  // Lists the faces of config, which its owner shares, at the first
  // request instead of loading a configuration of its own: loading one
  // costs more than a movie of a short text. Nothing once a request was
  // made.
  void ListFrom(FcConfig* config);
  // The chosen face, opened on first use; nullptr when there is none or it
  // does not open.
  Face* Open(const FaceChoice& choice);
  // The code page a font of logFont reads its codes through.
  static CodePage CodePageFor(const LOGFONTA& logFont,
                              const FaceChoice& choice);
  // The glyph of code in face, the code read through page; 0 (the missing
  // glyph) when the code names no character.
  FT_UInt GlyphIndex(Face& face, CodePage page, uint16_t code);

  // fontconfig lists and name tables read
  uint64_t fontQueries() const { return fontQueries_; }
  uint64_t faceOpens() const { return faceOpens_; }  // font files opened

 private:
  struct Request;
  void Start();
  void Read(InstalledFace& face);
  std::vector<const InstalledFace*> Family(const std::string& folded);
  const InstalledFace* ByName(const std::string& folded, const Request& r);
  const InstalledFace* Fallback(const Request& r, uint32_t codePages);
  std::string Utf8FaceName(const LOGFONTA& logFont);
  std::optional<char32_t> CharacterOf(CodePage page, uint16_t code);

  bool initialised_ = false;
  FcConfig* configuration_ = nullptr;  // ListFrom's, held until listed
  FT_Library library_ = nullptr;
  std::vector<InstalledFace> installed_;  // by file and index
  bool allRead_ = false;
  // Every family in order of its English name, for the last fallback.
  std::vector<std::vector<const InstalledFace*>> familiesInOrder_;
  Conversion shiftJis_{"CP932", "UTF-32LE"};
  Conversion western_{"CP1252", "UTF-32LE"};
  Conversion faceName_{"CP932", "UTF-8"};
  std::unordered_map<std::string, FaceChoice> matches_;  // request -> choice
  std::map<std::string, std::unique_ptr<Face>> faces_;  // "file\0index" -> face
  uint64_t fontQueries_ = 0;
  uint64_t faceOpens_ = 0;
};

}  // namespace swfgen
