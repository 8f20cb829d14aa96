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
  // The leading space lets callers append the result straight after another attribute.
  return std::string(" ") + property + "=\"" + Decimal(alpha / 255.0, 4) + "\"";
}

// The gradient square of SWF: -16384 to 16384 twips each way.
constexpr const char* kGradientHalf = "819.2";

// Decimals for positions in a scaled space so that one unit of the last
// decimal is at most a thousandth of a pixel.
int DecimalsFor(double pixelsPerUnit) {
  // At 0.05 pixels per unit the loop divides twice, to 0.0005, and gives 2 decimals: a step of
  // 0.01 units is then 0.0005 pixels. The cap of 9 bounds the length for large scales.
  int decimals = 0;
  while (pixelsPerUnit > 0.001 && decimals < 9) {
    pixelsPerUnit /= 10;
    ++decimals;
  }
  return decimals;
}

}  // namespace

std::string Defs::Emit(char kind, const std::string& element) {
  // The key is the element before its id goes in; with the id, no two would match.
  if (auto it = emitted_.find(element); it != emitted_.end()) return it->second;
  const std::string id = Id(NextId(kind));
  emitted_.emplace(element, id);
  std::string withId = element;
  // The id goes right after the tag name, before the first attribute or the closing bracket, so
  // the element must contain a space or a bracket.
  withId.insert(withId.find_first_of(" >"), " id=\"" + id + "\"");
  out_ += withId;
  return id;
}

std::string Defs::NextId(char kind) {
  // Each kind counts from 0 on its own; the leading letter keeps the ids of different kinds apart.
  unsigned n = counters_[kind]++;
  std::string id(1, kind);
  // Glyphs, the most numerous, get the shortest ids.
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string number;
  // Base 36, lowest digit first, each put in front: 35 gives "z" and 36 gives "10". The test comes
  // last so that 0 still gives a digit.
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
        if (fill.FillStyleType >= kRepeatingBitmapFill) return false;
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

std::string Defs::FillPaint(const SWFFillStyle& fill, const ColorTransform& cx,
                            const char* property) {
  if (fill.FillStyleType == kSolidFill) {
    const SWFRGBA c = cx.Apply(fill.Color);
    return std::string(" ") + property + "=\"" + HexColor(c.WithoutAlpha()) +
           "\"" +
           Opacity(property == std::string("fill") ? "fill-opacity"
                                                   : "stroke-opacity",
                   c.Alpha);
  }
  if (fill.FillStyleType >= kRepeatingBitmapFill &&
      fill.FillStyleType <= kNonSmoothedClippedBitmapFill) {
    const std::string pattern = BitmapPattern(fill, cx);
    // A fill of a bitmap the movie does not define draws nothing.
    if (pattern.empty()) return std::string(" ") + property + "=\"none\"";
    return std::string(" ") + property + "=\"url(#" + pattern + ")\"";
  }
  return std::string(" ") + property + "=\"url(#" +
         Gradient(FillPaintOf(fill, cx)) + ")\"";
}

// A bitmap fill as a pattern of the picture: the fill's matrix takes the
// bitmap's pixels, a twip each, to the shape. A repeating fill tiles; a
// clipped one shows the picture once. A colour transform becomes a colour
// matrix over the picture.
std::string Defs::BitmapPattern(const SWFFillStyle& fill,
                                const ColorTransform& cx) {
  const auto it = movie_.bitmaps.find(fill.BitmapId);
  if (it == movie_.bitmaps.end()) return "";
  const Bitmap& bitmap = it->second;
  const std::string w = Twips(bitmap.width), h = Twips(bitmap.height);
  const bool repeats = fill.FillStyleType == kRepeatingBitmapFill ||
                       fill.FillStyleType == kNonSmoothedRepeatingBitmapFill;
  const bool smooth = fill.FillStyleType == kRepeatingBitmapFill ||
                      fill.FillStyleType == kClippedBitmapFill;
  // A clipped fill's tile is wider and higher than the picture, which it
  // holds once at its corner: what its shape shows past the picture stays
  // clear, the next copy being as far again away. (Renderers give up on
  // tiles of millions of pixels.)
  const std::string tile =
      repeats ? "\" width=\"" + w + "\" height=\"" + h
              : "\" width=\"" + Twips(int64_t{bitmap.width} * 4) +
                    "\" height=\"" + Twips(int64_t{bitmap.height} * 4);
  std::string filter;
  if (!cx.IsIdentity()) {
    std::string values;
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 5; ++k) {
        if (!values.empty()) values += ' ';
        values += k == c   ? Decimal(cx.mult[c], 4)
                  : k == 4 ? Decimal(cx.add[c] / 255, 4)
                           : "0";
      }
    const std::string body =
        "<filter color-interpolation-filters=\"sRGB\"><feColorMatrix "
        "values=\"" +
        values + "\"/></filter>";
    filter = " filter=\"url(#" + Emit('f', body) + ")\"";
  }
  std::string body = "<pattern patternUnits=\"userSpaceOnUse" + tile + "\"";
  if (const std::string t = SvgTransform(MatrixOf(fill.Matrix)); !t.empty())
    body += " patternTransform=\"" + t + "\"";
  body += "><image width=\"" + w + "\" height=\"" + h +
          "\" preserveAspectRatio=\"none\"" +
          (smooth ? "" : " style=\"image-rendering:pixelated\"") + filter +
          " href=\"" + bitmap.dataUrl + "\"/></pattern>";
  return Emit('p', body);
}

// A line's paint and pen. The page's default pen has round caps and
// joins, as every line before LINESTYLE2 has.
std::string Defs::StrokePaint(const SWFLineStyle& line,
                              const ColorTransform& cx) {
  hasStrokes_ = true;
  std::string out = " fill=\"none\"";
  if (line.Fill.empty()) {
    SWFFillStyle solid;
    solid.Color = line.Color;
    out += FillPaint(solid, cx, "stroke");
  } else {
    out += FillPaint(line.Fill.front(), cx, "stroke");
  }
  // Players draw every line at least a pixel wide. The no-scale flags are
  // not followed: the player the pictures are matched with scales such a
  // line with its shape too.
  const int64_t width = std::max<int64_t>(line.Width, 20);
  if (width != 20) out += " stroke-width=\"" + Twips(width) + "\"";
  // SVG has one cap for both ends of a path: the start's.
  static constexpr const char* kCaps[] = {"round", "butt", "square"};
  static constexpr const char* kJoins[] = {"round", "bevel", "miter"};
  if (line.StartCapStyle != kRoundCap && line.StartCapStyle <= kSquareCap)
    out += std::string(" stroke-linecap=\"") + kCaps[line.StartCapStyle] + "\"";
  if (line.JoinStyle != kRoundJoin && line.JoinStyle <= kMiterJoin)
    out += std::string(" stroke-linejoin=\"") + kJoins[line.JoinStyle] + "\"";
  // The miter limit, 8.8 fixed point, is SVG's: of the miter's length to
  // the width; SVG takes none below 1.
  if (line.JoinStyle == kMiterJoin)
    out += " stroke-miterlimit=\"" +
           Decimal(std::max(1.0, line.MiterLimitFactor / 256.0), 3) + "\"";
  return out;
}

std::string Defs::Gradient(const playback::FillPaint& paint) {
  std::string body;
  const bool linear = paint.kind == playback::FillPaint::Linear;
  body += linear ? "<linearGradient" : "<radialGradient";
  body += " gradientUnits=\"userSpaceOnUse\"";
  if (linear)
    body += std::string(" x1=\"-") + kGradientHalf + "\" x2=\"" +
            kGradientHalf + "\" y1=\"0\" y2=\"0\"";
  else
    body += std::string(" cx=\"0\" cy=\"0\" r=\"") + kGradientHalf + "\"";
  if (paint.focal != 0)
    body += " fx=\"" + Decimal(paint.focal * 819.2, 2) + "\" fy=\"0\"";
  if (const std::string t = SvgTransform(paint.matrix); !t.empty())
    body += " gradientTransform=\"" + t + "\"";
  // SpreadMode 0 pads, 1 reflects, 2 repeats.
  if (paint.spread == 1) body += " spreadMethod=\"reflect\"";
  if (paint.spread == 2) body += " spreadMethod=\"repeat\"";
  body += ">";
  for (const GradientStop& stop : paint.stops)
    body += "<stop offset=\"" + Decimal(stop.ratio / 255.0, 4) +
            "\" stop-color=\"" + HexColor(stop.color.WithoutAlpha()) + "\"" +
            Opacity("stop-opacity", stop.color.Alpha) + "/>";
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
      element += StrokePaint((*table.lines)[path.style], cx);
    } else {
      element += FillPaint((*table.fills)[path.style], cx, "fill");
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
      const double scale = run.height / font->unitsPerEm;
      int64_t pen = run.x;
      for (const TextRun::Entry& entry : run.glyphs) {
        const std::string glyph = Glyph(run.fontId, entry.glyph,
                                        static_cast<int64_t>(font->unitsPerEm));
        Matrix m;
        m.a = m.d = scale;
        m.tx = static_cast<double>(pen);
        m.ty = run.y;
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
  // Masks are matched by their finished content, so the same outlines in another order make
  // another clipPath.
  if (auto it = clips_.find(content); it != clips_.end()) return it->second;
  const std::string id = Id(NextId('c'));
  clips_.emplace(content, id);
  // The rule is inherited by the paths inside. Empty content still makes a clipPath, and that
  // hides whatever it clips.
  out_ += "<clipPath id=\"" + id + "\" clip-rule=\"evenodd\">" + content +
          "</clipPath>";
  return id;
}

}  // namespace swfgen::playback
