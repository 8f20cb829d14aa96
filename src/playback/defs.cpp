#include "playback/defs.h"

#include <algorithm>
#include <cmath>

#include "playback/paint.h"
#include "playback/shape_paths.h"
#include "playback/svg_format.h"

namespace swfgen::playback {
namespace {

// The transform's terms, as a map key.
std::vector<double> Key(const ColorTransform& cx) {
  return {cx.mult[0], cx.mult[1], cx.mult[2], cx.mult[3],
          cx.add[0],  cx.add[1],  cx.add[2],  cx.add[3]};
}

// Alpha 0..255 as an opacity attribute, or "" when opaque.
std::string Opacity(const char* property, uint8_t alpha) {
  if (alpha == 255) return "";
  return std::string(" ") + property + "=\"" + Decimal(alpha / 255.0, 4) + "\"";
}

// The gradient square of SWF: -16384 to 16384 twips each way.
constexpr const char* kGradientHalf = "819.2";

// Decimals for positions in a scaled space so that one unit of the last
// decimal is at most a thousandth of a pixel.
int DecimalsFor(double pixelsPerUnit) {
  int decimals = 0;
  while (pixelsPerUnit > 0.001 && decimals < 9) {
    pixelsPerUnit /= 10;
    ++decimals;
  }
  return decimals;
}

}  // namespace

std::string Defs::Emit(char kind, const std::string& element) {
  if (auto it = emitted_.find(element); it != emitted_.end()) return it->second;
  const std::string id = Id(NextId(kind));
  emitted_.emplace(element, id);
  std::string withId = element;
  withId.insert(withId.find_first_of(" >"), " id=\"" + id + "\"");
  out_ += withId;
  return id;
}

std::string Defs::NextId(char kind) {
  unsigned n = counters_[kind]++;
  std::string id(1, kind);
  // Glyphs, the most numerous, get the shortest ids.
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string number;
  do {
    number.insert(number.begin(), digits[n % 36]);
    n /= 36;
  } while (n);
  return id + number;
}

bool Defs::Opaque(CharacterId id) const {
  if (const SWFDefineShape* shape = movie_.Find<SWFDefineShape>(id)) {
    for (const StyleTable& table : StyleTablesOf(shape->Shapes)) {
      for (const SWFFillStyle& fill : *table.fills) {
        if (fill.FillStyleType == kSolidFill && fill.Color.Alpha != 255)
          return false;
        for (const SWFGradRecord& stop : fill.Gradient.GradientRecords)
          if (stop.Color.Alpha != 255) return false;
      }
      for (const SWFLineStyle& line : *table.lines)
        if (line.Color.Alpha != 255) return false;
    }
    return true;
  }
  if (const SWFDefineText2* text = movie_.Find<SWFDefineText2>(id)) {
    const std::vector<TextRun> runs = TextRuns(*text);
    return std::all_of(runs.begin(), runs.end(), [](const TextRun& run) {
      return run.color.Alpha == 255;
    });
  }
  return true;
}

Paint Defs::PaintOf(const Drawing& drawing) {
  const ColorTransform& cx = drawing.cxform;
  if (cx.IsIdentity()) return {Character(drawing.characterId, cx), 1};
  if (cx.ChangesAlphaOnly() && Opaque(drawing.characterId)) {
    const double alpha = std::clamp(255 * cx.mult[3] + cx.add[3], 0.0, 255.0);
    return {Character(drawing.characterId, ColorTransform{}), alpha / 255};
  }
  return {Character(drawing.characterId, cx), 1};
}

std::string Defs::Character(CharacterId id, const ColorTransform& cx) {
  const auto key = std::make_pair(id, Key(cx));
  if (auto it = characters_.find(key); it != characters_.end())
    return it->second;
  std::string def;
  if (const SWFDefineShape* shape = movie_.Find<SWFDefineShape>(id))
    def = ShapeDef(*shape, cx);
  else if (const SWFDefineText2* text = movie_.Find<SWFDefineText2>(id))
    def = TextDef(id, *text, cx);
  characters_.emplace(key, def);
  return def;
}

std::string Defs::PaintAttribute(const FillPaint& paint, const char* property) {
  if (paint.kind == FillPaint::Solid)
    return std::string(" ") + property + "=\"" +
           HexColor(paint.color.WithoutAlpha()) + "\"" +
           Opacity(property == std::string("fill") ? "fill-opacity"
                                                   : "stroke-opacity",
                   paint.color.Alpha);
  if (paint.kind == FillPaint::Unsupported)
    return std::string(" ") + property + "=\"none\"";
  return std::string(" ") + property + "=\"url(#" + Gradient(paint) + ")\"";
}

std::string Defs::Gradient(const FillPaint& paint) {
  std::string body;
  const bool linear = paint.kind == FillPaint::Linear;
  body += linear ? "<linearGradient" : "<radialGradient";
  body += " gradientUnits=\"userSpaceOnUse\"";
  if (linear)
    body += std::string(" x1=\"-") + kGradientHalf + "\" x2=\"" +
            kGradientHalf + "\" y1=\"0\" y2=\"0\"";
  else
    body += std::string(" cx=\"0\" cy=\"0\" r=\"") + kGradientHalf + "\"";
  if (const std::string t = SvgTransform(paint.matrix); !t.empty())
    body += " gradientTransform=\"" + t + "\"";
  if (paint.spread == 1) body += " spreadMethod=\"reflect\"";
  if (paint.spread == 2) body += " spreadMethod=\"repeat\"";
  body += ">";
  for (const GradientStop& stop : paint.stops) {
    body += "<stop offset=\"" + Decimal(stop.ratio / 255.0, 4) +
            "\" stop-color=\"" + HexColor(stop.color.WithoutAlpha()) + "\"" +
            Opacity("stop-opacity", stop.color.Alpha) + "/>";
  }
  body += linear ? "</linearGradient>" : "</radialGradient>";
  if (auto it = gradients_.find(body); it != gradients_.end())
    return it->second;
  const std::string id = Id(NextId('g'));
  gradients_.emplace(body, id);
  out_ += body.insert(body.find(' '), " id=\"" + id + "\"");
  return id;
}

std::string Defs::ShapeDef(const SWFDefineShape& shape,
                           const ColorTransform& cx) {
  std::vector<std::string> paths;
  const std::vector<StyleTable> styles = StyleTablesOf(shape.Shapes);
  for (const DrawPath& path : ShapePaths(shape.Shapes.ShapeRecords, styles)) {
    const StyleTable& table = styles[path.table];
    std::string element = "<path d=\"" + PathData(path.commands, true) + "\"";
    if (path.stroke) {
      const LinePaint line = LinePaintOf((*table.lines)[path.style], cx);
      FillPaint solid;
      solid.color = line.color;
      element += " fill=\"none\"" + PaintAttribute(solid, "stroke");
      hasStrokes_ = true;
      if (line.width != 20)
        element += " stroke-width=\"" + Twips(line.width) + "\"";
    } else {
      element +=
          PaintAttribute(FillPaintOf((*table.fills)[path.style], cx), "fill");
    }
    paths.push_back(element);
  }
  if (paths.empty()) return "";
  if (paths.size() == 1) return Emit('s', paths[0] + "/>");
  std::string group = "<g>";
  for (const std::string& path : paths) group += path + "/>";
  return Emit('s', group + "</g>");
}

std::string Defs::Glyph(CharacterId fontId, uint32_t index, int64_t grid) {
  const auto key = std::make_tuple(fontId, index, grid);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  std::string id;
  const Font* font = movie_.Find<Font>(fontId);
  if (font && index < font->GlyphCount()) {
    std::vector<PathCommand> path = GlyphPath((*font->glyphs)[index]);
    const auto units = static_cast<int64_t>(font->unitsPerEm);
    if (grid != units) {
      const auto onGrid = [&](Point& p) {
        p.x = static_cast<int64_t>(
            std::llround(static_cast<double>(p.x) * grid / units));
        p.y = static_cast<int64_t>(
            std::llround(static_cast<double>(p.y) * grid / units));
      };
      for (PathCommand& c : path) {
        onGrid(c.to);
        onGrid(c.control);
      }
    }
    if (!path.empty())
      id = Emit('a', "<path d=\"" + PathData(path, false) + "\"/>");
  }
  glyphs_.emplace(key, id);
  return id;
}

std::string Defs::TextDef(CharacterId textId, const SWFDefineText2& text,
                          const ColorTransform& cx) {
  std::vector<std::string> runs;
  for (const TextRun& run : TextRuns(text)) {
    const Font* font = movie_.Find<Font>(run.fontId);
    if (!font || run.height == 0) continue;
    // Glyphs are defined in em units, or on a coarser grid where a twip on
    // the stage holds more than one of them: the run scales them to its
    // height.
    const auto units = static_cast<int64_t>(font->unitsPerEm);
    const double onStage = run.height * largestScale_[textId];
    const auto grid =
        std::clamp<int64_t>(static_cast<int64_t>(std::ceil(onStage)), 1, units);
    const double unitsPerTwip = static_cast<double>(grid) / run.height;
    const double pixelsPerUnit = run.height / static_cast<double>(grid) / 20;
    const int decimals = DecimalsFor(pixelsPerUnit);
    std::string uses;
    int64_t pen = 0;
    for (const TextRun::Entry& entry : run.glyphs) {
      const std::string glyph = Glyph(run.fontId, entry.glyph, grid);
      if (!glyph.empty()) {
        uses += "<use href=\"#" + glyph + "\"";
        if (pen) uses += " x=\"" + Decimal(pen * unitsPerTwip, decimals) + "\"";
        uses += "/>";
      }
      pen += entry.advance;
    }
    if (uses.empty()) continue;
    const SWFRGBA color = cx.Apply(run.color);
    const std::string scale = Decimal(pixelsPerUnit, 10);
    const std::string place = run.x || run.y
                                  ? "matrix(" + scale + " 0 0 " + scale + " " +
                                        Twips(run.x) + " " + Twips(run.y) + ")"
                                  : "scale(" + scale + ")";
    runs.push_back(" transform=\"" + place + "\" fill=\"" +
                   HexColor(color.WithoutAlpha()) + "\"" +
                   Opacity("fill-opacity", color.Alpha) + ">" + uses + "</g>");
  }
  if (runs.empty()) return "";
  const std::string matrix = SvgTransform(MatrixOf(text.TextMatrix));
  if (runs.size() == 1 && matrix.empty()) return Emit('t', "<g" + runs[0]);
  std::string group = "<g";
  if (!matrix.empty()) group += " transform=\"" + matrix + "\"";
  group += ">";
  for (const std::string& run : runs) group += "<g" + run;
  return Emit('t', group + "</g>");
}

std::string Defs::ClipContent(const Drawing& drawing) {
  std::string out;
  if (const SWFDefineShape* shape =
          movie_.Find<SWFDefineShape>(drawing.characterId)) {
    const std::string t = SvgTransform(drawing.matrix);
    for (const DrawPath& path :
         ShapePaths(shape->Shapes.ShapeRecords, StyleTablesOf(shape->Shapes))) {
      if (path.stroke) continue;  // masks are their fills
      out += "<path d=\"" + PathData(path.commands, true) + "\"";
      if (!t.empty()) out += " transform=\"" + t + "\"";
      out += "/>";
    }
  } else if (const SWFDefineText2* text =
                 movie_.Find<SWFDefineText2>(drawing.characterId)) {
    const Matrix placed = drawing.matrix.Then(MatrixOf(text->TextMatrix));
    for (const TextRun& run : TextRuns(*text)) {
      const Font* font = movie_.Find<Font>(run.fontId);
      if (!font || run.height == 0) continue;
      int64_t pen = run.x;
      for (const TextRun::Entry& entry : run.glyphs) {
        const std::string glyph = Glyph(run.fontId, entry.glyph,
                                        static_cast<int64_t>(font->unitsPerEm));
        const Matrix m = GlyphMatrix(run, *font, pen);
        // clipPath's uses may only point at a path, so each glyph is placed
        // on its own.
        if (!glyph.empty())
          out += "<use href=\"#" + glyph + "\" transform=\"" +
                 SvgTransform(placed.Then(m)) + "\"/>";
        pen += entry.advance;
      }
    }
  }
  return out;
}

std::string Defs::Clip(const Mask& mask) {
  std::string content;
  for (const Drawing& drawing : mask.drawings) content += ClipContent(drawing);
  if (auto it = clips_.find(content); it != clips_.end()) return it->second;
  const std::string id = Id(NextId('c'));
  clips_.emplace(content, id);
  out_ += "<clipPath id=\"" + id + "\" clip-rule=\"evenodd\">" + content +
          "</clipPath>";
  return id;
}

}  // namespace swfgen::playback
