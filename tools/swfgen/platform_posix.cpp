// fontconfig for the fonts, the module's own face mapping for the face a
// text is drawn in, POSIX for files and for exec.
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

#include "font/faces_freetype.h"
#include "font/setup_font.h"
#include "platform.h"
#include "swfgen-host/platform.h"
#include "text_input.h"

namespace swfgen::cli {
namespace {

const FcChar8* Fc(const char* text) {
  return reinterpret_cast<const FcChar8*>(text);
}

bool IsAscii(const char* text) {
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  return true;
}

// A pattern's family names, the ASCII ones first: face names reach the
// module as Shift-JIS bytes, and the Latin name is the one every platform
// knows.
std::vector<std::string> FamilyNames(FcPattern* pattern) {
  std::vector<std::string> ascii, other;
  FcChar8* name = nullptr;
  for (int i = 0;
       FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    const char* text = reinterpret_cast<const char*>(name);
    (IsAscii(text) ? ascii : other).emplace_back(text);
  }
  ascii.insert(ascii.end(), other.begin(), other.end());
  return ascii;
}

bool CoversJapanese(FcPattern* pattern) {
  FcLangSet* langs = nullptr;
  return FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) == FcResultMatch &&
         FcLangSetHasLang(langs, Fc("ja")) != FcLangDifferentLang;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

struct FontCatalogue::Impl {
  // A configuration of our own, destroyed with the catalogue, rather than
  // the library's process-wide default that is never freed.
  FcConfig* config = FcInitLoadConfigAndFonts();
  // The module's face mapping, for the face a text is drawn in.
  FaceLibrary faces;
  ~Impl() {
    if (config != nullptr) FcConfigDestroy(config);
  }
};

FontCatalogue::FontCatalogue() : impl_(std::make_unique<Impl>()) {}
FontCatalogue::~FontCatalogue() = default;

std::string FontCatalogue::DefaultFamily() {
  const std::string fallback = "IPAGothic";
  if (impl_->config == nullptr) return fallback;
  Pattern pattern(FcNameParse(Fc("sans-serif:lang=ja")));
  if (pattern == nullptr) return fallback;
  FcConfigSubstitute(impl_->config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(impl_->config, pattern.get(), &result));
  if (match == nullptr || !CoversJapanese(match.get())) return fallback;
  std::vector<std::string> names = FamilyNames(match.get());
  return names.empty() ? fallback : names.front();
}

std::vector<std::string> FontCatalogue::Families(const std::string& lang) {
  std::set<std::string> names;
  if (impl_->config == nullptr) return {};
  Pattern pattern(FcPatternCreate());
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  if (!lang.empty())
    FcPatternAddString(pattern.get(), FC_LANG, Fc(lang.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(impl_->config, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    for (std::string& name : FamilyNames(fonts->fonts[i]))
      names.insert(std::move(name));
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  std::vector<std::string> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) {
              return strcasecmp(a.c_str(), b.c_str()) < 0;
            });
  return sorted;
}

std::optional<FontCatalogue::Choice> FontCatalogue::FamilyUsed(
    const std::string& family, bool japanese) {
  // The request font setup makes: the face name in Shift-JIS, normal
  // weight, upright, VARIABLE_PITCH | FF_SWISS.
  LOGFONTA logFont{};
  logFont.lfWeight = FW_NORMAL;
  logFont.lfCharSet = japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  logFont.lfPitchAndFamily = 0x22;
  CopyFaceName(host::Utf8ToCp932(family).value_or(family), logFont.lfFaceName);
  const FaceChoice used = impl_->faces.Choose(logFont);
  if (used.face == nullptr || used.face->family.empty()) return std::nullopt;
  Choice choice;
  choice.family = used.face->family;
  choice.asked = used.route == FaceRoute::kName;
  choice.lacksCharacters = used.route == FaceRoute::kNotCovering;
  return choice;
}

std::vector<char32_t> FontCatalogue::MissingCharacters(
    const std::string& family, uint8_t charSet,
    const std::vector<char32_t>& characters) {
  LOGFONTA logFont{};
  logFont.lfWeight = FW_NORMAL;
  logFont.lfCharSet = charSet;
  logFont.lfPitchAndFamily = 0x22;
  CopyFaceName(host::Utf8ToCp932(family).value_or(family), logFont.lfFaceName);
  Face* face = impl_->faces.Open(impl_->faces.Choose(logFont));
  if (face == nullptr) return {};
  std::vector<char32_t> missing;
  for (const char32_t c : characters)
    if (c > 0x20 && FT_Get_Char_Index(face->face, c) == 0) missing.push_back(c);
  return missing;
}

std::string WriteProblem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(path);
  const fs::path folder =
      target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::exists(folder, error))
    return "the folder " + folder.string() + " does not exist";
  if (!fs::is_directory(folder, error))
    return folder.string() + " is not a folder";
  if (fs::is_directory(target, error)) return "it is a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return std::string(std::strerror(errno)) + " (the folder " +
           folder.string() + ")";
  // The module writes a temporary file beside the target and renames it.
  std::string probe = (folder / ".swfgen-probe-XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) return std::strerror(errno);
  close(fd);
  unlink(probe.c_str());
  return "the system refused it (is the disk full?)";
}

int ExecRenderer(const std::string& renderer,
                 const std::vector<std::string>& args) {
  std::vector<std::string> words = {"node", renderer};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp("node", argv.data());
  std::cerr << "swfgen: cannot run node: " << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace swfgen::cli
