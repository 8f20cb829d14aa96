/*
 * Draws the scenes of a movie with cairo into one pixel buffer that is used again for every frame.
 * Draw clears the buffer to the background or to transparent, then paints the scene's items in
 * order; each item leads to the filling of a shape or of a text's glyphs. Masks go through the
 * same drawing code with fillsOnly set, which leaves out lines and colours and records only
 * coverage. All drawings share the context's matrix, source and path, so each step sets what it
 * needs and does not count on what the one before left.
 */
#include "pictures/raster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "playback/movie_error.h"
#include "playback/paint.h"
#include "playback/shape_paths.h"
#include "swfgen/limits.h"

namespace swfgen::pictures {
namespace {

using playback::Drawing;
using playback::DrawPath;
using playback::FillPaint;
using playback::Matrix;
using playback::PathCommand;

// These deleters drop one reference each; cairo itself keeps a surface or a pattern alive while a
// context still uses it.
struct CairoSurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternFree {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, CairoSurfaceFree>;
using Context = std::unique_ptr<cairo_t, CairoFree>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternFree>;

// The order matches cairo's: x becomes a * x + c * y + tx, and y becomes b * x + d * y + ty.
cairo_matrix_t CairoMatrix(const Matrix& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return c;
}

// A matrix cairo can draw through: finite and invertible. Any other draws
// nothing (a shape scaled to nothing on one axis covers no pixel).
bool Drawable(const Matrix& m) {
  // Tested first, so that cairo is never handed an infinity or a NaN.
  if (!m.IsFinite()) return false;
  cairo_matrix_t c = CairoMatrix(m);
  return cairo_matrix_invert(&c) == CAIRO_STATUS_SUCCESS;
}

cairo_antialias_t AntialiasOf(Quality quality) {
  switch (quality) {
    case Quality::Low:
      return CAIRO_ANTIALIAS_NONE;
    case Quality::Medium:
      return CAIRO_ANTIALIAS_FAST;
    case Quality::High:
      break;
  }
  return CAIRO_ANTIALIAS_GOOD;
}

// The colour is given with straight alpha; cairo premultiplies it itself.
void SetColor(cairo_t* cr, SWFRGBA c) {
  cairo_set_source_rgba(cr, c.Red / 255.0, c.Green / 255.0, c.Blue / 255.0,
                        c.Alpha / 255.0);
}

// The commands as cairo's path, in the current user space; a quadratic
// curve is the cubic that is the same curve.
void AddPath(cairo_t* cr, const std::vector<PathCommand>& commands) {
  // The point where the last command ended. A curve starts from it, so it is updated after each
  // command, moves included.
  double x = 0, y = 0;
  for (const PathCommand& c : commands) {
    const auto tx = static_cast<double>(c.to.x);
    const auto ty = static_cast<double>(c.to.y);
    switch (c.op) {
      case PathCommand::Move:
        cairo_move_to(cr, tx, ty);
        break;
      case PathCommand::Line:
        cairo_line_to(cr, tx, ty);
        break;
      case PathCommand::Curve: {
        const auto cx = static_cast<double>(c.control.x);
        const auto cy = static_cast<double>(c.control.y);
        // Each cubic control point lies two thirds of the way from an end to the quadratic one.
        // From (0, 0) by (3, 3) to (6, 0), they are (2, 2) and (4, 2).
        cairo_curve_to(cr, x + 2 * (cx - x) / 3, y + 2 * (cy - y) / 3,
                       tx + 2 * (cx - tx) / 3, ty + 2 * (cy - ty) / 3, tx, ty);
        break;
      }
    }
    x = tx;
    y = ty;
  }
}

// A gradient paint as a cairo pattern in shape space; null when its
// matrix places it nowhere.
// LINESTYLE2's caps and joins; lines before it are round.
void SetPen(cairo_t* c, const playback::LinePaint& line) {
  cairo_set_line_cap(c, line.cap == kNoCap       ? CAIRO_LINE_CAP_BUTT
                        : line.cap == kSquareCap ? CAIRO_LINE_CAP_SQUARE
                                                 : CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(c, line.join == kBevelJoin   ? CAIRO_LINE_JOIN_BEVEL
                         : line.join == kMiterJoin ? CAIRO_LINE_JOIN_MITER
                                                   : CAIRO_LINE_JOIN_ROUND);
  cairo_set_miter_limit(c, line.miterLimit);
}

// What the picture writer does not draw, refused rather than left out: the
// emulator draws it (--player ruffle).
[[noreturn]] void CannotDraw(CharacterId id, const std::string& what) {
  playback::ThrowRefused(
      "character " + std::to_string(id),
      what + " is drawn in a picture by --player ruffle only");
}

// A gradient paint as a pattern over the unit square (-1..1): the gradient
// square's own 16384-twip coordinates, seen from pixels far off under a
// thin gradient's matrix, run past the 16.16 fixed point that cairo's
// gradients are computed in. A focal gradient's inner circle, of no size,
// sits at the focal point along x.
Pattern GradientPattern(const FillPaint& paint) {
  // Also ensures that the inversion below succeeds, so its status need not be looked at.
  if (!Drawable(paint.matrix) || paint.stops.empty()) return nullptr;
  Pattern pattern(
      paint.kind == FillPaint::Linear
          ? cairo_pattern_create_linear(-1, 0, 1, 0)
          : cairo_pattern_create_radial(paint.focal, 0, 0, 0, 0, 1));
  // Ratios run from 0 to 255, while cairo's offsets run from 0 to 1.
  for (const playback::GradientStop& stop : paint.stops)
    cairo_pattern_add_color_stop_rgba(
        pattern.get(), stop.ratio / 255.0, stop.color.Red / 255.0,
        stop.color.Green / 255.0, stop.color.Blue / 255.0,
        stop.color.Alpha / 255.0);
  // Only the linear part is scaled: the centre of the gradient stays where the translation puts
  // it.
  Matrix unit = paint.matrix;
  const double half = playback::kGradientHalfTwips;
  unit.a *= half, unit.b *= half, unit.c *= half, unit.d *= half;
  cairo_matrix_t m = CairoMatrix(unit);
  // Cairo's pattern matrix goes from user space to the pattern, the opposite way to the paint's
  // matrix.
  cairo_matrix_invert(&m);
  cairo_pattern_set_matrix(pattern.get(), &m);
  const cairo_extend_t extend[] = {CAIRO_EXTEND_PAD, CAIRO_EXTEND_REFLECT,
                                   CAIRO_EXTEND_REPEAT};
  // A spread outside the table pads with the end colours.
  cairo_pattern_set_extend(pattern.get(), paint.spread < 3
                                              ? extend[paint.spread]
                                              : CAIRO_EXTEND_PAD);
  return pattern;
}

}  // namespace

bool SizeOfPicture(const SWFRect& stage, double scale, PictureSize& size,
                   std::string& error) {
  // Twips are rounded up to whole pixels before scaling, and the result is rounded up again: 11001
  // twips make 551 pixels, and 827 at a scale of 1.5. An empty stage still counts as one pixel.
  const auto side = [&](int64_t twips) {
    const double pixels =
        std::max<double>(1, std::ceil(static_cast<double>(twips) / 20));
    return std::ceil(pixels * scale);
  };
  // Widened to 64 bits first, as the difference of two 32-bit edges can overflow.
  const double width = side(int64_t{stage.Xmax} - stage.Xmin);
  const double height = side(int64_t{stage.Ymax} - stage.Ymin);
  // The product is checked as a double, before the sides are narrowed to int, so a huge stage
  // cannot overflow on the way.
  if (!(width * height <= static_cast<double>(kMaxPicturePixels))) {
    error = "the picture would be " + std::to_string(int64_t(width)) + " x " +
            std::to_string(int64_t(height)) + " px, more than " +
            std::to_string(kMaxPicturePixels) + " pixels";
    return false;
  }
  size = {static_cast<int>(width), static_cast<int>(height)};
  return true;
}

RGBA Unpremultiplied(uint32_t pixel) {
  const auto a = static_cast<uint8_t>(pixel >> 24);
  const auto channel = [&](int shift) -> uint8_t {
    const uint32_t v = (pixel >> shift) & 0xff;
    if (a == 255) return static_cast<uint8_t>(v);
    if (a == 0) return 0;
    // Adding half of alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The
    // limit of 255 matters only for a channel larger than its alpha, which would not fit a byte.
    return static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
  };
  return {channel(16), channel(8), channel(0), a};
}

// What lives as long as the rasteriser. The movie and the playback are held by reference and must
// outlive it. The order of the members matters: they are destroyed from the last up, so the
// context and the surface go before the pixels they draw on.
struct Rasteriser::State {
  const playback::Movie& movie;
  const playback::Playback& playback;
  RasterOptions options;
  Image image;
  Surface surface;
  Context cr;
  cairo_matrix_t stage;  // stage twips to device pixels

  State(const playback::Movie& m, const playback::Playback& p,
        const RasterOptions& o, PictureSize size)
      : movie(m), playback(p), options(o) {
    image.width = size.width;
    image.height = size.height;
    image.pixels.assign(static_cast<size_t>(size.width) * size.height, 0);
    // Cairo draws straight into image.pixels, so the vector must not be resized or replaced while
    // the surface exists. ARGB32 is premultiplied, with alpha in the top byte of each pixel.
    surface.reset(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image.pixels.data()),
        CAIRO_FORMAT_ARGB32, size.width, size.height, size.width * 4));
    cr.reset(cairo_create(surface.get()));
    // There are 20 twips to a pixel. With a scale of 2 and Xmin at -100, s is 0.1 and the shift is
    // 10, so the stage's left edge lands on pixel 0.
    const double s = o.scale / 20;
    cairo_matrix_init(&stage, s, 0, 0, s, -p.stage.Xmin * s, -p.stage.Ymin * s);
  }

  // Places user space at the drawing's matrix on the stage.
  void SetMatrix(cairo_t* c, const Matrix& m) {
    cairo_matrix_t placed = CairoMatrix(m);
    // Cairo applies the first operand first: the drawing's own matrix, then the one from stage to
    // pixels.
    cairo_matrix_multiply(&placed, &placed, &stage);
    cairo_set_matrix(c, &placed);
  }

  // Expects the caller to have set the shape's matrix, which also scales line widths and
  // gradients. With fillsOnly the source already set on the context is used, so a translucent,
  // gradient or bitmap fill masks as a solid area.
  void FillShape(cairo_t* c, const SWFDefineShape& shape, const Drawing& d,
                 bool fillsOnly) {
    const std::vector<playback::StyleTable> styles =
        playback::StyleTablesOf(shape.Shapes);
    for (const DrawPath& path :
         playback::ShapePaths(shape.Shapes.ShapeRecords, styles)) {
      const playback::StyleTable& table = styles[path.table];
      // Skipped lines and gradients that draw nothing leave their path behind; without this it
      // would join the next fill.
      cairo_new_path(c);
      AddPath(c, path.commands);
      if (path.stroke) {
        if (fillsOnly) continue;
        const playback::LinePaint line =
            playback::LinePaintOf((*table.lines)[path.style], d.cxform);
        if (line.filled)
          CannotDraw(d.characterId, "a line painted with a fill");
        SetColor(c, line.color);
        cairo_set_line_width(c, static_cast<double>(line.width));
        SetPen(c, line);
        cairo_stroke(c);
        continue;
      }
      if (fillsOnly) {
        cairo_fill(c);
        continue;
      }
      const FillPaint paint =
          playback::FillPaintOf((*table.fills)[path.style], d.cxform);
      if (paint.kind == FillPaint::Bitmap)
        CannotDraw(d.characterId, "a bitmap fill");
      if (paint.kind == FillPaint::Solid) {
        SetColor(c, paint.color);
        cairo_fill(c);
      } else if (Pattern pattern = GradientPattern(paint)) {
        cairo_set_source(c, pattern.get());
        cairo_fill(c);
      }
    }
    cairo_new_path(c);
  }

  void FillText(cairo_t* c, const SWFDefineText2& text, const Drawing& d,
                bool fillsOnly) {
    const Matrix placed = d.matrix.Then(playback::MatrixOf(text.TextMatrix));
    for (const playback::TextRun& run : playback::TextRuns(text)) {
      const playback::Font* font = movie.Find<playback::Font>(run.fontId);
      if (!font || run.height == 0) continue;
      // Moves on past every entry, even one whose glyph is missing or cannot be drawn, so that the
      // glyphs after it keep their places.
      int64_t pen = run.x;
      cairo_new_path(c);
      for (const playback::TextRun::Entry& entry : run.glyphs) {
        if (entry.glyph < font->GlyphCount()) {
          const Matrix m = placed.Then(GlyphMatrix(run, *font, pen));
          if (Drawable(m)) {
            SetMatrix(c, m);
            AddPath(c, playback::GlyphPath((*font->glyphs)[entry.glyph]));
          }
        }
        pen += entry.advance;
      }
      // The path keeps device coordinates: it is filled as one.
      cairo_identity_matrix(c);
      // In a mask the opaque source set by MaskOf stays, whatever the colour of the text.
      if (!fillsOnly) SetColor(c, d.cxform.Apply(run.color));
      cairo_fill(c);
    }
  }

  void DrawDrawing(cairo_t* c, const Drawing& d, bool fillsOnly) {
    if (const SWFDefineShape* shape =
            movie.Find<SWFDefineShape>(d.characterId)) {
      // Text has no such test here, because FillText tests the full matrix of each glyph.
      if (!Drawable(d.matrix)) return;
      SetMatrix(c, d.matrix);
      FillShape(c, *shape, d, fillsOnly);
    } else if (const SWFDefineText2* text =
                   movie.Find<SWFDefineText2>(d.characterId)) {
      FillText(c, *text, d, fillsOnly);
    }
  }

  // What the masks of an item cover, all of them at once: an A8 surface.
  Surface MaskOf(const playback::Scene& scene, const playback::Item& item) {
    // Stays null when the item has no masks. Otherwise each pass makes a new surface, narrows it
    // by the result so far and takes its place.
    Surface mask;
    for (size_t index : item.masks) {
      Surface one(cairo_image_surface_create(CAIRO_FORMAT_A8, image.width,
                                             image.height));
      Context c(cairo_create(one.get()));
      cairo_set_antialias(c.get(), AntialiasOf(options.quality));
      cairo_set_fill_rule(c.get(), CAIRO_FILL_RULE_EVEN_ODD);
      cairo_set_source_rgba(c.get(), 0, 0, 0, 1);
      // The drawings of one mask add up: a point is covered when any of them covers it.
      for (const Drawing& d : scene.masks[index].drawings)
        DrawDrawing(c.get(), d, true);
      if (mask) {
        // Nested clip layers: what both cover.
        cairo_set_operator(c.get(), CAIRO_OPERATOR_DEST_IN);
        // Drawings leave their own matrix on the context, and the earlier mask has to line up
        // pixel for pixel. DEST_IN multiplies the coverages, so full and half give half.
        cairo_identity_matrix(c.get());
        cairo_set_source_surface(c.get(), mask.get(), 0, 0);
        cairo_paint(c.get());
      }
      cairo_surface_flush(one.get());
      mask = std::move(one);
    }
    return mask;
  }

  void DrawItem(const playback::Scene& scene, const playback::Item& item) {
    cairo_t* c = cr.get();
    Surface mask = item.masks.empty() ? nullptr : MaskOf(scene, item);
    // The item is drawn on a layer of its own, so that the mask is applied once to the finished
    // item and leaves what lies beneath untouched.
    if (mask) cairo_push_group(c);
    if (item.button) {
      // A picture shows a button's up state.
      for (const playback::Item::State& state : item.states)
        if (state.up) DrawDrawing(c, state.drawing, false);
    } else {
      DrawDrawing(c, item.drawing, false);
    }
    if (mask) {
      cairo_pop_group_to_source(c);
      // The mask's origin is given in user space, so the matrix must be the identity for its
      // pixels to match the picture's.
      cairo_identity_matrix(c);
      cairo_mask_surface(c, mask.get(), 0, 0);
    }
  }

  const Image& Draw(const playback::Scene& scene) {
    cairo_t* c = cr.get();
    cairo_identity_matrix(c);
    // SOURCE replaces the last frame's pixels; with OVER, a transparent background would leave
    // them showing.
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    if (options.transparent)
      cairo_set_source_rgba(c, 0, 0, 0, 0);
    else
      SetColor(c, playback.background);
    cairo_paint(c);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(c, AntialiasOf(options.quality));
    // Shapes and glyphs fill by the even-odd rule; lines have round caps
    // and joins.
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    for (const playback::Item& item : scene.items) DrawItem(scene, item);
    // Makes cairo finish its writes to image.pixels before the caller reads them.
    cairo_surface_flush(surface.get());
    return image;
  }
};

// The size fixes the buffer for the life of the object; scenes drawn later are clipped to it.
Rasteriser::Rasteriser(const playback::Movie& movie,
                       const playback::Playback& playback,
                       const RasterOptions& options, PictureSize size)
    : state_(std::make_unique<State>(movie, playback, options, size)) {}

Rasteriser::~Rasteriser() = default;

// Returns the same image each time, so a caller that needs an earlier frame must copy it before
// drawing the next.
const Image& Rasteriser::Draw(const playback::Scene& scene) {
  return state_->Draw(scene);
}

}  // namespace swfgen::pictures
