/*
 * Resolves output formats from names or path extensions, and words the lists of both for messages.
 * Everything reads one constant table, so a new row reaches lookups and messages alike. Table
 * order is also the order of the lists.
 */
#include "output_format.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "text_input.h"

namespace swfgen::cli {
namespace {

struct Extension {
  std::string_view extension;
  OutputFormat format;
};

// Each extension once; a format's first extension is its own name.
constexpr Extension kExtensions[] = {
    {".swf", {"swf", OutputKind::Movie}},
    {".svg", {"svg", OutputKind::Page}},
    {".html", {"html", OutputKind::Page}},
    {".htm", {"html", OutputKind::Page}},
    {".json", {"lottie", OutputKind::Page}},
    {".lottie", {"dotlottie", OutputKind::Page}},
    {".png", {"png", OutputKind::Image}},
    {".gif", {"gif", OutputKind::Image}},
    {".apng", {"apng", OutputKind::Image}},
    {".webm", {"webm", OutputKind::Image}},
};

bool IsOf(const Extension& e, std::initializer_list<OutputKind> kinds) {
  return std::find(kinds.begin(), kinds.end(), e.format.kind) != kinds.end();
}

// "a, b or c".
std::string Listed(const std::vector<std::string_view>& words,
                   std::string_view last) {
  std::string list;
  for (size_t i = 0; i < words.size(); ++i) {
    // Of three words, the second gets ", " and the third gets last; a single word gets no
    // separator, and no words give an empty string.
    if (i > 0) list += i + 1 == words.size() ? last : ", ";
    list += words[i];
  }
  return list;
}

}  // namespace

// Matches case exactly, so "SVG" finds nothing, unlike an extension in FormatOfPath.
std::optional<OutputFormat> FormatNamed(std::string_view name) {
  for (const Extension& e : kExtensions)
    if (e.format.name == name) return e.format;
  return std::nullopt;
}

std::optional<OutputFormat> FormatOfPath(const std::string& path) {
  // Only the last suffix counts: "a.tar.PNG" gives ".png". A file named just ".swf" has no
  // extension and so no format.
  const std::string extension =
      AsciiLower(std::filesystem::path(path).extension().string());
  for (const Extension& e : kExtensions)
    if (e.extension == extension) return e.format;
  return std::nullopt;
}

bool HasExtension(const std::string& path) {
  // Also true for an extension missing from the table, which tells the two empty results of
  // FormatOfPath apart.
  return std::filesystem::path(path).has_extension();
}

std::string ExtensionsOf(std::initializer_list<OutputKind> kinds) {
  std::vector<std::string_view> extensions;
  for (const Extension& e : kExtensions)
    if (IsOf(e, kinds)) extensions.push_back(e.extension);
  return Listed(extensions, " or ");
}

std::string NamesOf(std::initializer_list<OutputKind> kinds) {
  std::vector<std::string_view> names;
  // Both .html and .htm carry the name "html"; the search of the names so far keeps the first and
  // preserves table order.
  for (const Extension& e : kExtensions)
    if (IsOf(e, kinds) &&
        std::find(names.begin(), names.end(), e.format.name) == names.end())
      names.push_back(e.format.name);
  return Listed(names, ", ");
}

}  // namespace swfgen::cli
