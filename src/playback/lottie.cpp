#include "playback/lottie.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>

#include "playback/clock.h"
#include "playback/lottie_paths.h"
#include "playback/movie_error.h"
#include "playback/scene_text.h"
#include "playback/svg_format.h"
#include "playback/text_decoding.h"
#include "swfgen/utf8.h"

namespace swfgen::playback {
namespace {

// The format's version as its first players read it ("v"), which they
// still need, and the community's standard it follows ("ver": 1.0.0 as
// MMmmpp).
constexpr const char* kPlayerVersion = "5.7.0";
constexpr int kStandardVersion = 10000;

// SWF gradients are drawn in a square of -16384 to 16384 twips, which the
// fill's matrix places in the shape.
constexpr double kGradientHalf = 819.2;

// Decimals kept: positions in exact twips, scales in 16.16, colours in
// 8-bit channels.
constexpr int kPixelDecimals = 2;
constexpr int kScaleDecimals = 3;
constexpr int kAngleDecimals = 3;
constexpr int kColorDecimals = 4;
constexpr int kOpacityDecimals = 2;

// A number as JSON writes it: no leading dot.
std::string Num(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  const std::string s = Decimal(value, decimals);
  const size_t sign = s.starts_with('-') ? 1 : 0;
  if (s.size() <= sign || s[sign] != '.') return s;
  std::string out(s, 0, sign);
  out += '0';
  out.append(s, sign);
  return out;
}

std::string Array(const std::vector<double>& values, int decimals) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += Num(values[i], decimals);
  }
  return out + "]";
}

// A matrix as a Lottie transform would hold it, which applies scale, then
// skew (along x, its axis unturned), then rotation, then the position:
// [a c; b d] = R(rotation) [1 -tan(skew); 0 1] diag(sx, sy). Written only
// where it does not skew.
struct Transform {
  double x = 0, y = 0;  // pixels
  double sx = 1, sy = 1;
  double rotation = 0, skew = 0;  // degrees, clockwise on the stage
};

constexpr double kDegrees = 180 / std::numbers::pi;

Transform Decompose(const Matrix& m) {
  Transform t;
  t.x = m.tx / 20;
  t.y = m.ty / 20;
  t.sx = std::hypot(m.a, m.b);
  const double turn = t.sx > 0 ? std::atan2(m.b, m.a) : 0;
  // The second column turned back: sy along y, sy times the shear along x.
  const double cs = std::cos(turn), sn = std::sin(turn);
  const double along = cs * m.c + sn * m.d;
  t.sy = -sn * m.c + cs * m.d;
  const double shear = t.sy != 0 ? along / t.sy : 0;
  t.rotation = turn * kDegrees;
  t.skew = std::atan(-shear) * kDegrees;
  return t;
}

// The same matrix without skew, which rlottie does not draw: [a c; b d] =
// R(turn) diag(sx, sy) R(inner), the inner turn a group's transform.
struct TurnedScale {
  double sx = 1, sy = 1;
  double turn = 0, inner = 0;  // degrees
};

TurnedScale WithoutSkew(const Matrix& m) {
  const double e = (m.a + m.d) / 2, f = (m.a - m.d) / 2;
  const double g = (m.b + m.c) / 2, h = (m.b - m.c) / 2;
  const double q = std::hypot(e, h), r = std::hypot(f, g);
  const double a1 = std::atan2(g, f), a2 = std::atan2(h, e);
  return {q + r, q - r, (a2 + a1) / 2 * kDegrees, (a2 - a1) / 2 * kDegrees};
}

bool Skews(const Matrix& m) { return std::abs(Decompose(m).skew) >= 0.0005; }

// A group's transform item: static, without skew.
std::string GroupTransform(double x, double y, double sx, double sy,
                           double turn) {
  return "{\"ty\":\"tr\",\"a\":{\"a\":0,\"k\":[0,0]},\"p\":{\"a\":0,\"k\":" +
         Array({x, y}, 4) +
         "},\"s\":{\"a\":0,\"k\":" + Array({sx * 100, sy * 100}, 6) +
         "},\"r\":{\"a\":0,\"k\":" + Num(turn, 6) +
         "},\"o\":{\"a\":0,\"k\":100}}";
}

// Items in a group that m (translation in pixels) places: two groups where
// it skews.
std::string Grouped(const std::string& items, const Matrix& m) {
  const Matrix twips{m.a, m.b, m.c, m.d, m.tx * 20, m.ty * 20};
  if (!Skews(twips)) {
    const Transform t = Decompose(twips);
    return "{\"ty\":\"gr\",\"it\":[" + items + "," +
           GroupTransform(t.x, t.y, t.sx, t.sy, t.rotation) + "]}";
  }
  const TurnedScale t = WithoutSkew(twips);
  return "{\"ty\":\"gr\",\"it\":[{\"ty\":\"gr\",\"it\":[" + items + "," +
         GroupTransform(0, 0, 1, 1, t.inner) + "]}," +
         GroupTransform(m.tx, m.ty, t.sx, t.sy, t.turn) + "]}";
}

// Alpha 0..255 as the format's opacity, 0..100.
double Opacity(double alpha) { return std::clamp(alpha, 0.0, 255.0) / 2.55; }

std::vector<double> Rgb(const SWFRGBA& c) {
  return {c.Red / 255.0, c.Green / 255.0, c.Blue / 255.0};
}

std::string HexRgb(SWFRGB c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.Red, c.Green, c.Blue);
  return text;
}

bool PaintOpaque(const PaintedPath& path) {
  if (path.style.FillStyleType == kSolidFill || path.stroke)
    return path.style.Color.Alpha == 255;
  const auto& stops = path.style.Gradient.GradientRecords;
  return std::all_of(stops.begin(), stops.end(), [](const SWFGradRecord& s) {
    return s.Color.Alpha == 255;
  });
}

// One object while it stays on the display list without a break: a layer.
struct Layer {
  std::vector<uint16_t> depths;  // where it stacks
  size_t order = 0;              // first seen, to break ties
  CharacterId characterId = 0;
  size_t first = 0;  // its first position
  // How it shows, in runs of positions alike: a long movie's still
  // objects keep one each.
  struct Sample {
    Matrix matrix;
    ColorTransform cxform;
    size_t count = 1;
  };
  std::vector<Sample> samples;
  size_t length = 0;  // positions
  size_t End() const { return first + length; }
};

class Document {
 public:
  Document(const Movie& movie, const Playback& playback,
           const LottieOptions& options)
      : movie_(movie),
        playback_(playback),
        options_(options),
        scenes_(movie, playback) {}

  std::string Write() {
    const std::optional<Clock> slides =
        SlideClock(scenes_, playback_, options_.slideSeconds);
    clock_ = slides ? *slides : TimelineClock(playback_, "a Lottie animation");
    // Playing stops on its hold position: what follows never shows.
    positions_ = clock_.end == Clock::End::Hold ? clock_.holdPosition + 1
                                                : clock_.frames.size();
    const double perPosition = clock_.seconds * playback_.frameRate;
    for (size_t p = 0; p <= positions_; ++p)
      ticks_.push_back(std::llround(static_cast<double>(p) * perPosition));
    Collect(slides.has_value());

    const SWFRect& stage = playback_.stage;
    const auto width = static_cast<int64_t>(
        std::ceil((stage.Xmax - stage.Xmin) / 20.0 - 1e-9));
    const auto height = static_cast<int64_t>(
        std::ceil((stage.Ymax - stage.Ymin) / 20.0 - 1e-9));
    origin_ = {stage.Xmin / 20.0, stage.Ymin / 20.0};
    std::string out =
        "{\"v\":\"" + std::string(kPlayerVersion) +
        "\",\"ver\":" + std::to_string(kStandardVersion) +
        ",\"fr\":" + Num(playback_.frameRate, 6) +
        ",\"ip\":0,\"op\":" + std::to_string(ticks_.back()) +
        ",\"w\":" + std::to_string(width) + ",\"h\":" + std::to_string(height) +
        ",\"nm\":" + JsonString(title_) + ",\"assets\":[],\"layers\":[";
    std::vector<size_t> order(layers_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const Layer& x = layers_[a];
      const Layer& y = layers_[b];
      if (x.depths != y.depths) return x.depths < y.depths;
      return x.order < y.order;
    });
    // The first layer is drawn on top.
    int index = 1;
    bool any = false;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const std::string layer = LayerJson(layers_[*it], index);
      if (layer.empty()) continue;
      out += (any ? "," : "") + layer;
      any = true;
      ++index;
    }
    if (!options_.transparent) {
      out += std::string(any ? "," : "") +
             "{\"ddd\":0,\"ind\":" + std::to_string(index) +
             ",\"ty\":1,\"nm\":\"background\",\"ks\":" + StaticTransform() +
             ",\"ao\":0,\"sw\":" + std::to_string(width) +
             ",\"sh\":" + std::to_string(height) + ",\"sc\":\"" +
             HexRgb(playback_.background) +
             "\",\"ip\":0,\"op\":" + std::to_string(ticks_.back()) +
             ",\"st\":0}";
    }
    out += "],\"markers\":[" + markers_ + "]}";
    return out;
  }

 private:
  // Every drawing of every position as the layers, the title of the
  // document and where the slides start.
  void Collect(bool slideShow) {
    TextCollector texts(movie_);
    std::set<uint32_t> starts;  // frames a button or a label starts
    for (size_t p = 0; p < positions_; ++p) {
      const uint32_t frame = clock_.frames[p];
      const Scene& scene = scenes_.SceneOf(frame);
      texts.Add(scene);
      if (!movie_.frames.empty() && frame < movie_.frames.size() &&
          !movie_.frames[frame].label.empty())
        starts.insert(frame);
      for (const Item& item : scene.items) {
        if (!item.masks.empty())
          ThrowRefused(FrameName(frame),
                       "a clip layer (PlaceObject2 with ClipDepth) masks "
                       "depth " +
                           item.key + ", which a Lottie layer cannot hold");
        if (!item.button) {
          Add(item.key, item.key, item.drawing, p);
          continue;
        }
        for (const Action& a : item.actions)
          if (a.op == Action::GotoFrame) starts.insert(a.frame);
        for (size_t s = 0; s < item.states.size(); ++s)
          if (item.states[s].up)
            Add(item.key, item.key + "|" + std::to_string(s),
                item.states[s].drawing, p);
      }
    }
    title_ = texts.Text();
    if (slideShow) {
      std::vector<std::pair<size_t, uint32_t>> slides;
      for (size_t p = 0; p < positions_; ++p)
        slides.emplace_back(p, clock_.frames[p]);
      Markers(slides);
    } else if (!starts.empty()) {
      // The frames a button goes to: where an app steps. Positions are
      // frames here.
      starts.insert(0);
      std::vector<std::pair<size_t, uint32_t>> slides;
      for (uint32_t f : starts)
        if (f < positions_) slides.emplace_back(f, f);
      Markers(slides);
    }
  }

  static std::string FrameName(uint32_t frame) {
    return "frame " + std::to_string(frame + 1);
  }

  void Add(const std::string& key, const std::string& identity,
           const Drawing& drawing, size_t position) {
    const std::string id = identity + "|" + std::to_string(drawing.characterId);
    auto [at, fresh] = recent_.try_emplace(id, layers_.size());
    if (!fresh) {
      Layer& layer = layers_[at->second];
      if (layer.End() > position) return;  // drawn twice in one frame
      if (layer.End() == position) {
        Layer::Sample& last = layer.samples.back();
        if (last.matrix == drawing.matrix && last.cxform == drawing.cxform)
          ++last.count;
        else
          layer.samples.push_back({drawing.matrix, drawing.cxform});
        ++layer.length;
        return;
      }
      at->second = layers_.size();
    }
    Check(drawing.characterId, clock_.frames[position]);
    Layer layer;
    layer.depths = DepthsOf(key);
    layer.order = layers_.size();
    layer.characterId = drawing.characterId;
    layer.first = position;
    layer.samples.push_back({drawing.matrix, drawing.cxform});
    layer.length = 1;
    layers_.push_back(std::move(layer));
  }

  // Refuses what a Lottie fill cannot be, naming the tag that defines it.
  void Check(CharacterId id, uint32_t frame) {
    if (!checked_.insert(id).second) return;
    const SWFDefineShape* shape = movie_.Find<SWFDefineShape>(id);
    if (!shape) return;
    const auto defined = movie_.definedBy.find(id);
    const std::string tag =
        (defined != movie_.definedBy.end() ? TagLabel(defined->second.tag)
                                           : std::string("DefineShape")) +
        " character " + std::to_string(id);
    for (const StyleTable& table : StyleTablesOf(shape->Shapes)) {
      for (const SWFLineStyle& line : *table.lines)
        if (!line.Fill.empty())
          ThrowRefused(FrameName(frame),
                       tag +
                           " has a line painted with a fill, which a "
                           "Lottie stroke cannot hold");
      for (const SWFFillStyle& fill : *table.fills) {
        const char* why = nullptr;
        if (fill.FillStyleType >= kRepeatingBitmapFill)
          why = "a bitmap fill";
        else if (fill.FillStyleType == kFocalRadialGradientFill)
          why = "a focal radial gradient";
        else if (fill.FillStyleType != kSolidFill &&
                 fill.Gradient.SpreadMode != 0)
          why = fill.Gradient.SpreadMode == 1 ? "a reflected gradient"
                                              : "a repeated gradient";
        else if (fill.FillStyleType != kSolidFill &&
                 fill.Gradient.InterpolationMode != 0)
          why = "a gradient blended in linear RGB";
        if (why)
          ThrowRefused(FrameName(frame), tag + " has " + why +
                                             ", which a Lottie fill cannot "
                                             "hold");
      }
    }
  }

  // A marker for each slide, named by what it shows: its frame's label,
  // else the first text the other slides do not all show (a chart's title
  // line with its record's label).
  void Markers(const std::vector<std::pair<size_t, uint32_t>>& slides) {
    std::vector<std::vector<std::string>> shown;
    std::map<std::string, size_t> slidesShowing;
    for (const auto& [position, frame] : slides) {
      std::vector<std::string> texts;
      for (const Item& item : scenes_.SceneOf(frame).items) {
        std::vector<CharacterId> ids;
        if (!item.button) ids.push_back(item.drawing.characterId);
        for (const Item::State& s : item.states)
          if (s.up) ids.push_back(s.drawing.characterId);
        for (CharacterId id : ids)
          if (const SWFDefineText2* text = movie_.Find<SWFDefineText2>(id))
            if (std::string t = TextOf(movie_, *text); !t.empty())
              texts.push_back(std::move(t));
      }
      std::set<std::string> distinct(texts.begin(), texts.end());
      for (const std::string& t : distinct) ++slidesShowing[t];
      shown.push_back(std::move(texts));
    }
    for (size_t i = 0; i < slides.size(); ++i) {
      const auto [position, frame] = slides[i];
      std::string name = frame < movie_.frames.size()
                             ? movie_.frames[frame].label
                             : std::string();
      for (const std::string& t : shown[i])
        if (name.empty() && slidesShowing[t] < slides.size()) name = t;
      if (name.empty() && !shown[i].empty()) name = shown[i].front();
      if (name.empty()) name = "slide " + std::to_string(i + 1);
      const size_t end =
          i + 1 < slides.size() ? slides[i + 1].first : positions_;
      markers_ += std::string(markers_.empty() ? "" : ",") +
                  "{\"cm\":" + JsonString(name) +
                  ",\"tm\":" + std::to_string(ticks_[position]) +
                  ",\"dr\":" + std::to_string(ticks_[end] - ticks_[position]) +
                  "}";
    }
  }

  // A property of a layer, a value for each of its runs: one value, or
  // keyframes where it changes, held (or, smooth, eased in a straight line
  // from a run's last position) to the next.
  std::string Property(const Layer& layer,
                       const std::vector<std::vector<double>>& values,
                       int decimals, bool scalar) const {
    std::vector<std::string> formatted;
    formatted.reserve(values.size());
    for (const std::vector<double>& v : values)
      formatted.push_back(scalar ? Num(v[0], decimals) : Array(v, decimals));
    const bool fixed = std::all_of(
        formatted.begin(), formatted.end(),
        [&](const std::string& f) { return f == formatted.front(); });
    if (fixed) return "{\"a\":0,\"k\":" + formatted.front() + "}";
    std::vector<std::pair<size_t, const std::string*>> keys;  // position
    size_t start = layer.first;
    for (size_t i = 0; i < formatted.size(); ++i) {
      const size_t last = start + layer.samples[i].count - 1;
      if (i == 0 || formatted[i] != formatted[i - 1])
        keys.emplace_back(start, &formatted[i]);
      if (options_.smooth && last != start && i + 1 < formatted.size() &&
          formatted[i + 1] != formatted[i])
        keys.emplace_back(last, &formatted[i]);
      start = last + 1;
    }
    std::string out = "{\"a\":1,\"k\":[";
    for (size_t k = 0; k < keys.size(); ++k) {
      const auto& [position, value] = keys[k];
      out += std::string(k ? "," : "") +
             "{\"t\":" + std::to_string(ticks_[position]) +
             ",\"s\":" + (scalar ? "[" + *value + "]" : *value);
      // The last keyframe holds by itself.
      if (k + 1 < keys.size())
        out += options_.smooth
                   ? ",\"o\":{\"x\":[0],\"y\":[0]},\"i\":{\"x\":[1],\"y\":[1]}"
                   : ",\"h\":1";
      out += "}";
    }
    return out + "]}";
  }

  std::string StaticTransform() const {
    return "{\"a\":{\"a\":0,\"k\":[0,0]},\"p\":{\"a\":0,\"k\":[0,0]},\"s\":{"
           "\"a\":0,\"k\":[100,100]},\"r\":{\"a\":0,\"k\":0},\"o\":{\"a\":0,"
           "\"k\":100}}";
  }

  std::string LayerJson(const Layer& layer, int index) const {
    const std::vector<PaintedPath> paths =
        CharacterPaths(movie_, layer.characterId);
    if (paths.empty()) return "";
    const bool opaque = std::all_of(paths.begin(), paths.end(), PaintOpaque);
    const bool alphaOnly =
        opaque && std::all_of(layer.samples.begin(), layer.samples.end(),
                              [](const Layer::Sample& s) {
                                return s.cxform.ChangesAlphaOnly();
                              });
    std::string name;
    if (const SWFDefineText2* text =
            movie_.Find<SWFDefineText2>(layer.characterId))
      name = TextOf(movie_, *text);
    if (name.empty()) name = "character " + std::to_string(layer.characterId);

    // Players that draw no skew get it as an inner turn of the shapes.
    const bool skewed =
        std::any_of(layer.samples.begin(), layer.samples.end(),
                    [](const Layer::Sample& s) { return Skews(s.matrix); });
    std::vector<std::vector<double>> position, scale, rotation, inner, opacity;
    double turned = 0, innerTurned = 0;
    // Turns keep on from the one before, for motion between them.
    const auto onFrom = [](double r, double& before, bool first) {
      if (!first) r += 360 * std::round((before - r) / 360);
      return before = r;
    };
    for (size_t i = 0; i < layer.samples.size(); ++i) {
      const Layer::Sample& s = layer.samples[i];
      const Transform t = Decompose(s.matrix);
      position.push_back({t.x - origin_.x, t.y - origin_.y});
      if (skewed) {
        const TurnedScale w = WithoutSkew(s.matrix);
        scale.push_back({w.sx * 100, w.sy * 100});
        rotation.push_back({onFrom(w.turn, turned, i == 0)});
        inner.push_back({onFrom(w.inner, innerTurned, i == 0)});
      } else {
        scale.push_back({t.sx * 100, t.sy * 100});
        rotation.push_back({onFrom(t.rotation, turned, i == 0)});
      }
      opacity.push_back({alphaOnly
                             ? Opacity(255 * s.cxform.mult[3] + s.cxform.add[3])
                             : 100});
    }
    const std::string ks =
        "{\"a\":{\"a\":0,\"k\":[0,0]},\"p\":" +
        Property(layer, position, kPixelDecimals, false) +
        ",\"s\":" + Property(layer, scale, kScaleDecimals, false) +
        ",\"r\":" + Property(layer, rotation, kAngleDecimals, true) +
        ",\"o\":" + Property(layer, opacity, kOpacityDecimals, true) + "}";

    std::string shapes;
    // One path alone needs no group; else each is a group of its own, the
    // first drawn on top, so that even-odd filling stays within a path.
    const bool flat = paths.size() == 1 && !Gradient(paths[0]);
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
      const std::string items = PathItems(layer, *it, alphaOnly, !flat);
      shapes += std::string(shapes.empty() ? "" : ",") + items;
    }
    if (skewed)
      shapes = "{\"ty\":\"gr\",\"it\":[" + shapes +
               ",{\"ty\":\"tr\",\"a\":{\"a\":0,\"k\":[0,0]},\"p\":{\"a\":0,"
               "\"k\":[0,0]},\"s\":{\"a\":0,\"k\":[100,100]},\"r\":" +
               Property(layer, inner, kAngleDecimals, true) +
               ",\"o\":{\"a\":0,\"k\":100}}]}";
    const std::string range = ",\"ip\":" + std::to_string(ticks_[layer.first]) +
                              ",\"op\":" + std::to_string(ticks_[layer.End()]);
    return "{\"ddd\":0,\"ind\":" + std::to_string(index) +
           ",\"ty\":4,\"nm\":" + JsonString(name) + ",\"ks\":" + ks +
           ",\"ao\":0,\"shapes\":[" + shapes + "]" + range + ",\"st\":0}";
  }

  static bool Gradient(const PaintedPath& path) {
    return !path.stroke && path.style.FillStyleType != kSolidFill;
  }

  // The items of one path: its contours and its paint, grouped when asked,
  // the group placed by a gradient's matrix (the contours drawn in the
  // gradient's square).
  std::string PathItems(const Layer& layer, const PaintedPath& path,
                        bool alphaOnly, bool grouped) const {
    Matrix inside;  // group to layer
    std::optional<Matrix> toSquare;
    if (Gradient(path)) {
      inside = MatrixOf(path.style.Matrix);
      inside.tx /= 20;
      inside.ty /= 20;
      const double det = inside.a * inside.d - inside.b * inside.c;
      if (det != 0 && std::isfinite(det)) {
        Matrix inverse;
        inverse.a = inside.d / det;
        inverse.b = -inside.b / det;
        inverse.c = -inside.c / det;
        inverse.d = inside.a / det;
        inverse.tx = -(inverse.a * inside.tx + inverse.c * inside.ty);
        inverse.ty = -(inverse.b * inside.tx + inverse.d * inside.ty);
        toSquare = inverse;
      } else {
        inside = Matrix{};
      }
    }
    // Within the square, a pixel of the shape may be many units.
    int decimals = kPixelDecimals;
    if (toSquare)
      decimals = std::clamp(
          kPixelDecimals + static_cast<int>(std::ceil(std::log10(
                               std::max(toSquare->ScaleFactor(), 1.0)))),
          kPixelDecimals, 8);
    std::string out = Contours(path, toSquare, decimals);
    out += ',';
    out += Paint(layer, path, alphaOnly, toSquare.has_value());
    return grouped ? Grouped(out, inside) : out;
  }

  std::string Contours(const PaintedPath& path,
                       const std::optional<Matrix>& toSquare,
                       int decimals) const {
    std::string out;
    std::vector<PathPoint> v, in, outs;
    const auto map = [&](PathPoint p) {
      if (!toSquare) return p;
      const Matrix& m = *toSquare;
      return PathPoint{m.a * p.x + m.c * p.y + m.tx,
                       m.b * p.x + m.d * p.y + m.ty};
    };
    const auto points = [&](const std::vector<PathPoint>& list) {
      std::string s = "[";
      for (size_t i = 0; i < list.size(); ++i)
        s += std::string(i ? "," : "") + "[" + Num(list[i].x, decimals) + "," +
             Num(list[i].y, decimals) + "]";
      return s + "]";
    };
    const auto flush = [&] {
      if (v.size() < 2) {
        v.clear();
        in.clear();
        outs.clear();
        return;
      }
      bool closed = !path.stroke;
      if (v.back() == v.front()) {
        in.front() = in.back();
        v.pop_back();
        in.pop_back();
        outs.pop_back();
        closed = true;
      }
      out += std::string(out.empty() ? "" : ",") +
             "{\"ty\":\"sh\",\"ks\":{\"a\":0,\"k\":{\"c\":" +
             (closed ? "true" : "false") + ",\"v\":" + points(v) +
             ",\"i\":" + points(in) + ",\"o\":" + points(outs) + "}}}";
      v.clear();
      in.clear();
      outs.clear();
    };
    for (const PathStep& step : path.steps) {
      const PathPoint to = map(step.to);
      if (step.op == PathCommand::Move || v.empty()) {
        flush();
        v.push_back(to);
        in.push_back({});
        outs.push_back({});
        if (step.op == PathCommand::Move) continue;
      }
      if (step.op == PathCommand::Curve) {
        // A quadratic as the cubic that draws it: handles two thirds of the
        // way to the control point.
        const PathPoint c = map(step.control);
        const PathPoint from = v.back();
        outs.back() = {(c.x - from.x) * 2 / 3, (c.y - from.y) * 2 / 3};
        v.push_back(to);
        in.push_back({(c.x - to.x) * 2 / 3, (c.y - to.y) * 2 / 3});
      } else {
        v.push_back(to);
        in.push_back({});
      }
      outs.push_back({});
    }
    flush();
    return out;
  }

  // The fill or stroke of a path, its colours through each position's
  // colour transform unless the layer's opacity carries it.
  std::string Paint(const Layer& layer, const PaintedPath& path, bool alphaOnly,
                    bool inSquare) const {
    const auto through = [&](const Layer::Sample& s, SWFRGBA c) {
      return alphaOnly ? c : s.cxform.Apply(c);
    };
    if (!Gradient(path)) {
      std::vector<std::vector<double>> colors, opacities;
      for (const Layer::Sample& s : layer.samples) {
        const SWFRGBA c = through(s, path.style.Color);
        colors.push_back(Rgb(c));
        opacities.push_back({Opacity(c.Alpha)});
      }
      std::string out =
          std::string("{\"ty\":\"") + (path.stroke ? "st" : "fl") +
          "\",\"c\":" + Property(layer, colors, kColorDecimals, false) +
          ",\"o\":" + Property(layer, opacities, kOpacityDecimals, true);
      if (path.stroke) {
        out += ",\"w\":{\"a\":0,\"k\":" + Num(path.width, kPixelDecimals) +
               "},\"lc\":" + std::to_string(path.lineCap) +
               ",\"lj\":" + std::to_string(path.lineJoin);
        if (path.lineJoin == 1) out += ",\"ml\":" + Num(path.miterLimit, 3);
        out += "}";
      } else
        out += ",\"r\":2}";
      return out;
    }
    const auto& stops = path.style.Gradient.GradientRecords;
    const bool withAlpha = !alphaOnly || !PaintOpaque(path);
    std::vector<std::vector<double>> values;
    for (const Layer::Sample& s : layer.samples) {
      std::vector<double> v;
      for (const SWFGradRecord& stop : stops) {
        const std::vector<double> rgb = Rgb(through(s, stop.Color));
        v.push_back(stop.Ratio / 255.0);
        v.insert(v.end(), rgb.begin(), rgb.end());
      }
      if (withAlpha)
        for (const SWFGradRecord& stop : stops) {
          v.push_back(stop.Ratio / 255.0);
          v.push_back(through(s, stop.Color).Alpha / 255.0);
        }
      values.push_back(std::move(v));
    }
    const bool linear = path.style.FillStyleType == kLinearGradientFill;
    const double half = inSquare ? kGradientHalf : 0;
    std::string out =
        "{\"ty\":\"gf\",\"o\":{\"a\":0,\"k\":100},\"r\":2,\"t\":" +
        std::string(linear ? "1" : "2") + ",\"s\":{\"a\":0,\"k\":[" +
        Num(linear ? -half : 0, 1) + ",0]},\"e\":{\"a\":0,\"k\":[" +
        Num(half, 1) + ",0]},\"g\":{\"p\":" + std::to_string(stops.size()) +
        ",\"k\":" + Property(layer, values, kColorDecimals, false) + "}";
    if (!linear) out += ",\"h\":{\"a\":0,\"k\":0},\"a\":{\"a\":0,\"k\":0}";
    return out + "}";
  }

  const Movie& movie_;
  const Playback& playback_;
  const LottieOptions& options_;
  FrameScenes scenes_;
  Clock clock_;
  size_t positions_ = 0;
  std::vector<int64_t> ticks_;  // the frame of each position, and the end
  PathPoint origin_;
  std::string title_;
  std::vector<Layer> layers_;
  std::unordered_map<std::string, size_t> recent_;
  std::set<CharacterId> checked_;
  std::string markers_;
};

}  // namespace

std::string WriteLottie(const Movie& movie, const Playback& playback,
                        const LottieOptions& options) {
  Document document(movie, playback, options);
  return document.Write();
}

}  // namespace swfgen::playback
