#include "playback/inspect.h"

#include <sstream>

#include "playback/svg_format.h"
#include "playback/text_decoding.h"

namespace swfgen::playback {
namespace {

using json = nlohmann::ordered_json;

json Pixels(const SWFRect& r) {
  return {{"xMin", r.Xmin / 20.0},
          {"xMax", r.Xmax / 20.0},
          {"yMin", r.Ymin / 20.0},
          {"yMax", r.Ymax / 20.0}};
}

json Actions(const std::vector<Action>& actions) {
  json out = json::array();
  for (const Action& a : actions) out.push_back(a.Name());
  return out;
}

std::string MatrixText(const Matrix& m) {
  const std::string t = SvgTransform(m);
  return t.empty() ? "identity" : t;
}

json Placements(const Frame& frame) {
  json out = json::array();
  for (const Placement& p : frame.placements) {
    if (p.kind == Placement::Remove) {
      out.push_back({{"tag", "remove"}, {"depth", p.depth}});
      continue;
    }
    json entry = {{"tag", p.move ? "move" : "place"}, {"depth", p.depth}};
    if (p.characterId) entry["character"] = *p.characterId;
    if (p.matrix) entry["matrix"] = MatrixText(MatrixOf(*p.matrix));
    if (p.cxform) {
      const ColorTransform c = ColorTransformOf(*p.cxform);
      entry["colorTransform"] = {
          {"mult", {c.mult[0], c.mult[1], c.mult[2], c.mult[3]}},
          {"add", {c.add[0], c.add[1], c.add[2], c.add[3]}}};
    }
    if (p.clipDepth) entry["clipDepth"] = *p.clipDepth;
    out.push_back(entry);
  }
  return out;
}

json Frames(const std::vector<Frame>& frames) {
  json out = json::array();
  for (size_t i = 0; i < frames.size(); ++i) {
    json frame = {{"frame", i + 1}, {"placements", Placements(frames[i])}};
    if (!frames[i].label.empty()) frame["label"] = frames[i].label;
    if (!frames[i].actions.empty())
      frame["actions"] = Actions(frames[i].actions);
    out.push_back(frame);
  }
  return out;
}

const char* EncodingName(std::optional<FontEncoding> e) {
  if (e == FontEncoding::ShiftJis) return "Shift-JIS";
  if (e == FontEncoding::Ansi) return "ANSI";
  if (e == FontEncoding::Unicode) return "UCS-2";
  return "unknown";
}

json CharacterReport(const Movie& movie, CharacterId id,
                     const Character& character) {
  json out = {{"id", id}};
  if (auto d = movie.definedBy.find(id); d != movie.definedBy.end()) {
    out["tag"] = TagName(d->second.tag);
    out["frame"] = d->second.frame + 1;
  }
  if (const auto* const* shapeTag =
          std::get_if<const SWFDefineShape*>(&character)) {
    const SWFDefineShape& shape = **shapeTag;
    const SWFShapeRecords& records = shape.Shapes.ShapeRecords;
    out["bounds"] = Pixels(shape.ShapeBounds);
    out["fillStyles"] = shape.Shapes.FillStyles.size();
    out["lineStyles"] = shape.Shapes.LineStyles.size();
    // The end record is not counted.
    out["records"] = std::count_if(
        records.begin(), records.end(), [](const SWFShapeRecord& r) {
          return !std::holds_alternative<SWFEndShapeRecord>(r);
        });
  } else if (const auto* const* textTag =
                 std::get_if<const SWFDefineText2*>(&character)) {
    const SWFDefineText2& text = **textTag;
    out["bounds"] = Pixels(text.TextBounds);
    out["text"] = TextOf(movie, text);
    json fonts = json::array();
    for (const TextRun& run : TextRuns(text))
      fonts.push_back({{"font", run.fontId},
                       {"height", run.height / 20.0},
                       {"color", HexColor(run.color.WithoutAlpha())},
                       {"glyphs", run.glyphs.size()}});
    out["runs"] = fonts;
  } else if (const Font* font = std::get_if<Font>(&character)) {
    out["name"] = FontName(movie, *font);
    out["glyphs"] = font->GlyphCount();
    out["encoding"] = EncodingName(font->encoding);
    out["text"] = DecodeCodes(font->codes, font->encoding);
  } else if (const Button* button = std::get_if<Button>(&character)) {
    json records = json::array();
    for (const SWFButtonRecord& r : button->records) {
      std::string states;
      for (auto [on, name] : {std::pair{r.ButtonStateUp, "up"},
                              {r.ButtonStateOver, "over"},
                              {r.ButtonStateDown, "down"},
                              {r.ButtonStateHitTest, "hit"}})
        if (on) {
          if (!states.empty()) states += ',';
          states += name;
        }
      records.push_back({{"character", r.CharacterID},
                         {"depth", r.PlaceDepth},
                         {"states", states},
                         {"matrix", MatrixText(MatrixOf(r.PlaceMatrix))}});
    }
    out["records"] = records;
    out["releaseActions"] = Actions(button->releaseActions);
  } else if (const Sprite* sprite = std::get_if<Sprite>(&character)) {
    out["frames"] = Frames(sprite->frames);
  }
  return out;
}

}  // namespace

json Inspect(const Movie& movie) {
  json header = {{"signature", movie.compressed ? "CWS" : "FWS"},
                 {"version", movie.version},
                 {"fileLength", movie.fileLength},
                 {"stage", Pixels(movie.frameSize)},
                 {"frameRate", movie.frameRate},
                 {"frameCount", movie.frameCount}};
  if (movie.background) header["background"] = HexColor(*movie.background);
  json characters = json::array(), fonts = json::array();
  for (const auto& [id, character] : movie.characters) {
    json entry = CharacterReport(movie, id, character);
    (std::holds_alternative<Font>(character) ? fonts : characters)
        .push_back(entry);
  }
  return {{"header", header},
          {"frames", Frames(movie.frames)},
          {"characters", characters},
          {"fonts", fonts}};
}

namespace {

// The report as lines, each text read from the movie shown as shown
// gives it.
class TextWriter {
 public:
  explicit TextWriter(TextShown shown) : shown_(shown) {}

  // key: value lines, what fits on one line on one, the rest indented.
  void Lines(std::ostringstream& out, const json& value, int indent) const {
    const std::string pad(indent, ' ');
    for (auto it = value.begin(); it != value.end(); ++it) {
      const json& v = it.value();
      // The sections at the top stand on lines of their own.
      if (OneLine(v) && !(indent == 0 && v.is_object())) {
        out << pad << it.key() << ": " << Inline(v) << "\n";
      } else if (v.is_array()) {
        out << pad << it.key() << ":\n";
        for (const json& e : v) {
          if (OneLine(e)) {
            out << pad << "  - " << Inline(e) << "\n";
          } else {
            out << pad << "  -\n";
            Lines(out, e, indent + 4);
          }
        }
      } else {
        out << pad << it.key() << ":\n";
        Lines(out, v, indent + 2);
      }
    }
  }

 private:
  std::string Scalar(const json& value) const {
    return value.is_string() ? shown_(value.get<std::string>()) : value.dump();
  }

  // A value of one line: a scalar, a list of scalars, or an object of
  // them.
  static bool OneLine(const json& value) {
    const auto scalars = [](const json& v) {
      return std::all_of(v.begin(), v.end(),
                         [](const json& e) { return e.is_primitive(); });
    };
    if (value.is_primitive()) return true;
    if (value.is_array()) return scalars(value);
    return std::all_of(value.begin(), value.end(), [&](const json& e) {
      return e.is_primitive() || scalars(e);
    });
  }

  std::string Inline(const json& value) const {
    if (value.is_primitive()) return Scalar(value);
    std::string out;
    if (value.is_array()) {
      for (const json& e : value) {
        if (!out.empty()) out += ", ";
        out += Scalar(e);
      }
      return out;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
      const json& v = it.value();
      if (!out.empty()) out += ", ";
      out += it.key();
      out += ' ';
      if (v.is_object()) {
        out += '(';
        out += Inline(v);
        out += ')';
      } else {
        out += Inline(v);
      }
    }
    return out;
  }

  TextShown shown_;
};

}  // namespace

std::string InspectText(const json& report, TextShown shown) {
  std::ostringstream out;
  TextWriter(shown).Lines(out, report, 0);
  return out.str();
}

}  // namespace swfgen::playback
