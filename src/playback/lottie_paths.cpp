/*
 * Turns one character into painted paths: the lookup tries a shape first, then a text, and hands
 * the match to that kind's builder. A shape's paths keep their own coordinates, while a text's
 * glyph outlines are first scaled, moved to the pen and put through the text matrix. Both end in
 * the same step conversion, where twips become pixels, so offsets and matrices before it stay in
 * twips.
 */
#include "playback/lottie_paths.h"

#include <algorithm>

namespace swfgen::playback {
namespace {

// The division comes last because tx and ty are twips too: x = 100, y = 0, a = 2 and tx = 40 give
// 240 / 20 = 12 pixels.
PathPoint Pixels(const Matrix& m, double x, double y) {
  return {(m.a * x + m.c * y + m.tx) / 20, (m.b * x + m.d * y + m.ty) / 20};
}

std::vector<PathStep> Placed(const std::vector<PathCommand>& commands,
                             const Matrix& m) {
  std::vector<PathStep> steps;
  steps.reserve(commands.size());
  for (const PathCommand& c : commands)
    steps.push_back(
        {c.op,
         Pixels(m, static_cast<double>(c.control.x),
                static_cast<double>(c.control.y)),
         Pixels(m, static_cast<double>(c.to.x), static_cast<double>(c.to.y))});
  return steps;
}

std::vector<PaintedPath> ShapeOf(const SWFDefineShape& shape) {
  std::vector<PaintedPath> out;
  const std::vector<StyleTable> styles = StyleTablesOf(shape.Shapes);
  for (const DrawPath& path : ShapePaths(shape.Shapes.ShapeRecords, styles)) {
    // A style index counts within one table, so the path's table has to be picked first.
    const StyleTable& table = styles[path.table];
    PaintedPath painted;
    painted.stroke = path.stroke;
    if (path.stroke) {
      const SWFLineStyle& line = (*table.lines)[path.style];
      painted.style.Color = line.Color;
      // Players draw every line at least a pixel wide.
      painted.width = std::max<double>(line.Width, 20) / 20;
      // LINESTYLE2's caps (round, none, square) and joins (round, bevel,
      // miter); Lottie has one cap for both ends: the start's.
      static constexpr int kCaps[] = {2, 1, 3};
      static constexpr int kJoins[] = {2, 3, 1};
      // Values above 2 take the last entry, which keeps the index inside the table.
      painted.lineCap = kCaps[std::min<uint8_t>(line.StartCapStyle, 2)];
      painted.lineJoin = kJoins[std::min<uint8_t>(line.JoinStyle, 2)];
      // The limit is 8.8 fixed point: 768 becomes 3, and anything under 256 is raised to 1.
      if (line.JoinStyle == kMiterJoin)
        painted.miterLimit = std::max(1.0, line.MiterLimitFactor / 256.0);
    } else {
      painted.style = (*table.fills)[path.style];
    }
    painted.steps = Placed(path.commands, Matrix{});
    out.push_back(std::move(painted));
  }
  return out;
}

std::vector<PaintedPath> TextOf(const Movie& movie,
                                const SWFDefineText2& text) {
  std::vector<PaintedPath> out;
  const Matrix textMatrix = MatrixOf(text.TextMatrix);
  for (const TextRun& run : TextRuns(text)) {
    const Font* font = movie.Find<Font>(run.fontId);
    if (!font || run.height == 0) continue;
    const double scale = run.height / font->unitsPerEm;
    int64_t pen = run.x;
    for (const TextRun::Entry& entry : run.glyphs) {
      if (entry.glyph < font->GlyphCount()) {
        Matrix m;
        m.a = m.d = scale;
        m.tx = static_cast<double>(pen);
        m.ty = static_cast<double>(run.y);
        PaintedPath glyph;
        glyph.style.Color = run.color;
        // Then applies its argument first, so the text matrix acts on the glyph already scaled and
        // placed.
        glyph.steps =
            Placed(GlyphPath((*font->glyphs)[entry.glyph]), textMatrix.Then(m));
        if (!glyph.steps.empty()) out.push_back(std::move(glyph));
      }
      // The pen moves even past a glyph that is outside the font or has no outline, so later
      // glyphs keep their places.
      pen += entry.advance;
    }
  }
  return out;
}

}  // namespace

std::vector<PaintedPath> CharacterPaths(const Movie& movie, CharacterId id) {
  if (const SWFDefineShape* shape = movie.Find<SWFDefineShape>(id))
    return ShapeOf(*shape);
  if (const SWFDefineText2* text = movie.Find<SWFDefineText2>(id))
    return TextOf(movie, *text);
  return {};
}

}  // namespace swfgen::playback
