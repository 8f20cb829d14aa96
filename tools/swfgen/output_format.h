// What -o NAME writes: the format its extension names, as ImageMagick and
// ffmpeg choose it, or the one --format names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace swfgen::cli {

enum class OutputKind {
  Movie,  // the SWF itself
  Page,   // exported by the command line: SVG, HTML, Lottie, dotLottie
  Image,  // rendered by the render tools: PNG, GIF, APNG, WebM
};

struct OutputFormat {
  std::string_view name;  // as --format takes it
  OutputKind kind;
};

// The format --format names (swf, svg, html, lottie, dotlottie, png, gif,
// apng, webm).
std::optional<OutputFormat> FormatNamed(std::string_view name);
// The format path's extension names, in any case; nothing for a name
// without an extension or with one of no format.
std::optional<OutputFormat> FormatOfPath(const std::string& path);
// True when path has an extension (".swf", ".PNG", ".jpg").
bool HasExtension(const std::string& path);

// The extensions of the kinds, as a message lists them: ".svg, .html or
// .htm".
std::string ExtensionsOf(std::initializer_list<OutputKind> kinds);
// The names of the formats of the kinds, each once: "svg, html, lottie".
std::string NamesOf(std::initializer_list<OutputKind> kinds);

}  // namespace swfgen::cli
