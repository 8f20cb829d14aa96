/*
 * Reports what a parsed movie holds, as readable lines or as JSON, from a single walk over it.
 * WriteReport visits the movie in a fixed order, has the small functions above it turn each piece
 * into an ordered JSON value, and hands that value to a ReportWriter. The two writers put each
 * piece on the stream at once and keep just a stack of the levels still open. Begin and End calls
 * must therefore nest exactly, with the final End after everything else. Keys appear in the order
 * the code adds them, so moving an assignment changes the output.
 */
#include "playback/inspect.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "playback/svg_format.h"
#include "playback/text_decoding.h"

namespace swfgen::playback {
namespace {

using json = nlohmann::ordered_json;

// Converts twips to pixels, 20 to one. Dividing by 20.0 keeps the fraction: 25 twips give 1.25.
json Pixels(const SWFRect& r) {
  return {{"xMin", r.Xmin / 20.0},
          {"xMax", r.Xmax / 20.0},
          {"yMin", r.Ymin / 20.0},
          {"yMax", r.Ymax / 20.0}};
}

json Actions(const std::vector<Action>& actions) {
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  json out = json::array();
  for (const Action& a : actions) out.push_back(a.Name());
  return out;
}

// SvgTransform gives an empty string when there is nothing to transform; the word keeps the
// report's value from being blank.
std::string MatrixText(const Matrix& m) {
  const std::string t = SvgTransform(m);
  return t.empty() ? "identity" : t;
}

json Placements(const Movie& movie, const Frame& frame) {
  json out = json::array();
  for (const Placement& p : frame.placements) {
    // A removal is reported by its depth alone, so the rest of the loop deals with placements and
    // moves.
    if (p.kind == Placement::Remove) {
      out.push_back({{"tag", "remove"}, {"depth", p.depth}});
      continue;
    }
    json entry = {{"tag", p.move ? "move" : "place"}, {"depth", p.depth}};
    // Optional parts are added only when the placement has them, so a missing key means that the
    // tag did not set the value, which is different from a value of zero.
    if (p.characterId) entry["character"] = *p.characterId;
    const PlacedValues values = ValuesOf(movie, p);
    if (values.matrix) entry["matrix"] = MatrixText(MatrixOf(*values.matrix));
    if (values.cxform) {
      const ColorTransform c = ColorTransformOf(*values.cxform);
      // Four channels each, alpha last. The inner braces become arrays, while the outer name and
      // value pairs become an object.
      entry["colorTransform"] = {
          {"mult", {c.mult[0], c.mult[1], c.mult[2], c.mult[3]}},
          {"add", {c.add[0], c.add[1], c.add[2], c.add[3]}}};
    }
    if (p.clipDepth) entry["clipDepth"] = *p.clipDepth;
    out.push_back(entry);
  }
  return out;
}

// Frame index (0-based) of a timeline.
json FrameReport(const Movie& movie, const Frame& frame, size_t index) {
  // Frames are counted from 0 in the code and from 1 in the report, so index 0 is shown as frame
  // 1. Placements are written even when empty; label and actions are not.
  json out = {{"frame", index + 1}, {"placements", Placements(movie, frame)}};
  if (!frame.label.empty()) out["label"] = frame.label;
  if (!frame.actions.empty()) out["actions"] = Actions(frame.actions);
  return out;
}

const char* EncodingName(std::optional<FontEncoding> e) {
  // An empty optional equals none of these values, so a font without an encoding falls through to
  // "unknown".
  if (e == FontEncoding::ShiftJis) return "Shift-JIS";
  if (e == FontEncoding::Ansi) return "ANSI";
  if (e == FontEncoding::Unicode) return "UCS-2";
  return "unknown";
}

json CharacterReport(const Movie& movie, CharacterId id,
                     const Character& character) {
  json out = {{"id", id}};
  // A character with no entry in definedBy is still reported, just without its tag and frame.
  if (auto d = movie.definedBy.find(id); d != movie.definedBy.end()) {
    out["tag"] = TagName(d->second.tag);
    out["frame"] = d->second.frame + 1;
  }
  // The variant holds shapes and texts as pointers, so get_if yields a pointer to a pointer and
  // the value needs two dereferences. Fonts, buttons and sprites are held by value.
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
      // Joins the names of the states that are set, in this fixed order: a record shown in the up
      // and hit states gives "up,hit", and one with no state gives an empty string.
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
  } else if (std::holds_alternative<Sprite>(character)) {
    out["frames"] = json::array();  // its entries follow, one by one
  }
  return out;
}

json HeaderReport(const Movie& movie) {
  json header = {{"signature", movie.compressed ? "CWS" : "FWS"},
                 {"version", movie.version},
                 {"fileLength", movie.fileLength},
                 {"stage", Pixels(movie.frameSize)},
                 {"frameRate", movie.frameRate},
                 {"frameCount", movie.frameCount}};
  if (movie.background) header["background"] = HexColor(*movie.background);
  return header;
}

// The report as lines, each text read from the movie shown as shown
// gives it.
class TextWriter {
 public:
  explicit TextWriter(TextShown shown) : shown_(shown) {}

  // key: value lines, what fits on one line on one, the rest indented.
  void Lines(std::ostream& out, const json& value, int indent) const {
    for (auto it = value.begin(); it != value.end(); ++it)
      Member(out, it.key(), it.value(), indent);
  }

  // Picks the layout of one field. The header would fit on one line by OneLine's rule, but at
  // indent 0 it is opened up: "header:" and then its fields at indent 2, where the nested stage
  // does fit: "stage: xMin 0.0, xMax 550.0, ...".
  void Member(std::ostream& out, const std::string& key, const json& v,
              int indent) const {
    const std::string pad(indent, ' ');
    // The sections at the top stand on lines of their own.
    if (OneLine(v) && !(indent == 0 && v.is_object())) {
      out << pad << key << ": " << Inline(v) << "\n";
    } else if (v.is_array()) {
      out << pad << key << ":\n";
      for (const json& e : v) Entry(out, e, indent);
    } else {
      out << pad << key << ":\n";
      Lines(out, v, indent + 2);
    }
  }

  // An entry of a list whose key stands at indent.
  void Entry(std::ostream& out, const json& e, int indent) const {
    const std::string pad(indent, ' ');
    if (OneLine(e)) {
      out << pad << "  - " << Inline(e) << "\n";
    } else {
      // The dash stands two columns right of the list's key and the fields two further: for a key
      // at 0, the dash is at 2 and the fields at 4. TextReport::BeginEntry writes the same shape
      // and must stay in step.
      out << pad << "  -\n";
      Lines(out, e, indent + 4);
    }
  }

 private:
  // Strings pass through shown_ because they may come from the movie; numbers and the like are
  // printed as JSON prints them. Keys skip it, since they are literals in this code.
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
    // One level of nesting is allowed. A placement with tag, depth and matrix stays on one line,
    // but a colorTransform holds arrays inside an object, so a placement that has one is spread
    // over several. Empty arrays count as one line.
    return std::all_of(value.begin(), value.end(), [&](const json& e) {
      return e.is_primitive() || scalars(e);
    });
  }

  // Expects a value that OneLine accepts. Object members are written as key, space, value, with
  // nested objects in brackets: {"tag": "place", "depth": 1} becomes "tag place, depth 1".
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

// The report as it is made: the header, then each frame, character and
// font as an entry of its list, a sprite's frames each an entry of the
// list that ends its own.
class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  // Field belongs at the top level or inside an entry opened by BeginEntry, Entry and BeginEntry
  // inside an open list. The writers pop their stacks without checking, so an unmatched End breaks
  // them.
  virtual void Field(const std::string& key, const json& value) = 0;
  virtual void BeginList(const std::string& key) = 0;
  virtual void Entry(const json& entry) = 0;
  // An entry whose fields come first, then lists of its own.
  virtual void BeginEntry(const json& fields) = 0;
  virtual void EndEntry() = 0;
  virtual void EndList() = 0;
  virtual void End() = 0;
};

// As lines: what TextWriter makes of the whole report.
class TextReport final : public ReportWriter {
 public:
  TextReport(std::ostream& out, TextShown shown) : out_(out), lines_(shown) {}

  void Field(const std::string& key, const json& value) override {
    lines_.Member(out_, key, value, indents_.back());
  }
  // Its key waits for its first entry: an empty list is written on one
  // line ("key: ").
  void BeginList(const std::string& key) override {
    // Remembers the indent of the entry being written, so that the list's key lines up with that
    // entry's fields.
    lists_.push_back({key, indents_.back()});
  }
  void Entry(const json& entry) override {
    Open();
    lines_.Entry(out_, entry, lists_.back().indent);
  }
  void BeginEntry(const json& fields) override {
    Open();
    const int indent = lists_.back().indent;
    out_ << std::string(indent, ' ') << "  -\n";
    lines_.Lines(out_, fields, indent + 4);
    // Lists begun inside this entry take their indent from here until EndEntry drops it again.
    indents_.push_back(indent + 4);
  }
  void EndEntry() override { indents_.pop_back(); }
  void EndList() override {
    const List& list = lists_.back();
    if (list.entries == 0)
      out_ << std::string(list.indent, ' ') << list.key << ": \n";
    // Popped last, because list refers to the element being removed.
    lists_.pop_back();
  }
  void End() override {}

 private:
  void Open() {
    List& list = lists_.back();
    // The count is compared before it is raised, so the key is written for the first entry alone,
    // and EndList can tell from a zero that it never was.
    if (list.entries++ == 0)
      out_ << std::string(list.indent, ' ') << list.key << ":\n";
  }

  struct List {
    std::string key;
    int indent;
    size_t entries = 0;
  };
  std::ostream& out_;
  TextWriter lines_;
  std::vector<int> indents_{0};  // of the fields being written
  std::vector<List> lists_;
};

// As JSON, indented by two as json::dump(2) writes it, bytes that are no
// UTF-8 replaced.
class JsonReport final : public ReportWriter {
 public:
  // The outer brace is opened on construction and closed by End, so a report without End is not
  // valid JSON.
  explicit JsonReport(std::ostream& out) : out_(out) {
    out_ << '{';
    levels_.push_back({"  "});
  }

  void Field(const std::string& key, const json& value) override {
    Next();
    out_ << Dump(key) << ": " << Dump(value);
  }
  void BeginList(const std::string& key) override {
    Next();
    out_ << Dump(key) << ": [";
    Push();
  }
  void Entry(const json& entry) override {
    Next();
    out_ << Dump(entry);
  }
  void BeginEntry(const json& fields) override {
    Next();
    out_ << '{';
    Push();
    // Going through Field counts each of these as a member of the new level, so that a list
    // following them is preceded by a comma.
    for (auto it = fields.begin(); it != fields.end(); ++it)
      Field(it.key(), it.value());
  }
  void EndEntry() override { Close('}'); }
  void EndList() override { Close(']'); }
  void End() override {
    Close('}');
    out_ << '\n';
  }

 private:
  struct Level {
    std::string pad;  // of its members
    size_t members = 0;
  };

  void Next() {
    Level& level = levels_.back();
    // The comma goes before a member and not after it, since the writer cannot know whether
    // another will follow. The first member gets only the line break.
    out_ << (level.members++ ? ",\n" : "\n") << level.pad;
  }
  void Push() { levels_.push_back({levels_.back().pad + "  "}); }
  void Close(char bracket) {
    // Read before the level is popped. An empty level closes on the same line, as [] or {};
    // otherwise the bracket goes on a new line at the parent's indent, which is none for the
    // outermost.
    const bool empty = levels_.back().members == 0;
    levels_.pop_back();
    if (!empty) out_ << '\n' << (levels_.empty() ? "" : levels_.back().pad);
    out_ << bracket;
  }
  // value as dump(2) writes it inside the level being written.
  std::string Dump(const json& value) const {
    // The replace handler matters: by default dump throws on a string that is not valid UTF-8,
    // which would end the report halfway.
    const std::string text =
        value.dump(2, ' ', false, json::error_handler_t::replace);
    const std::string& pad = levels_.back().pad;
    std::string out;
    out.reserve(text.size());
    // Indents every line after the first. Line breaks inside strings are already escaped by dump,
    // so each one found here is part of the layout.
    for (const char c : text) {
      out += c;
      if (c == '\n') out += pad;
    }
    return out;
  }

  std::ostream& out_;
  std::vector<Level> levels_;
};

// A tag as it stands in the file, and what the export makes of it.
json TagReport(const TagSeen& tag) {
  json out = {{"offset", tag.offset},
              {"code", tag.code},
              {"tag", TagName(tag.code)},
              {"length", tag.length}};
  // A zero sprite or id is taken as none, and its key is left out.
  if (tag.sprite) out["sprite"] = tag.sprite;
  out["frame"] = tag.frame;
  if (tag.id) out["character"] = tag.id;
  if (!tag.exportNote.empty()) out["export"] = tag.exportNote;
  return out;
}

void WriteReport(const Movie& movie, ReportWriter& report) {
  report.Field("header", HeaderReport(movie));
  // The tags, export and bitmaps sections are left out when empty, while frames, characters and
  // fonts are written even with no entries.
  if (!movie.tags.empty()) {
    report.BeginList("tags");
    for (const TagSeen& tag : movie.tags) report.Entry(TagReport(tag));
    report.EndList();
  }
  if (!movie.refusals.empty()) {
    report.BeginList("export");
    for (const std::string& refusal : movie.refusals) report.Entry(refusal);
    report.EndList();
  }
  // Serves both the movie's timeline and a sprite's. The entries go to whichever list is open, so
  // the caller must begin it first, and each frame's report is dropped once written.
  const auto frames = [&](const std::vector<Frame>& timeline) {
    for (size_t i = 0; i < timeline.size(); ++i)
      report.Entry(FrameReport(movie, timeline[i], i));
  };
  report.BeginList("frames");
  frames(movie.frames);
  report.EndList();
  // Walks the characters twice, first for all that are not fonts and then for the fonts alone,
  // which puts them in a section of their own.
  for (const bool fonts : {false, true}) {
    report.BeginList(fonts ? "fonts" : "characters");
    for (const auto& [id, character] : movie.characters) {
      if (std::holds_alternative<Font>(character) != fonts) continue;
      json entry = CharacterReport(movie, id, character);
      const Sprite* sprite = std::get_if<Sprite>(&character);
      // A sprite without frames needs no streaming: its entry already carries the empty frames
      // list from CharacterReport.
      if (!sprite || sprite->frames.empty()) {
        report.Entry(entry);
        continue;
      }
      // Takes out that placeholder, or the key would appear twice: once empty among the fields and
      // once as the list begun below.
      entry.erase("frames");
      report.BeginEntry(entry);
      report.BeginList("frames");
      frames(sprite->frames);
      report.EndList();
      report.EndEntry();
    }
    report.EndList();
  }
  if (!movie.bitmaps.empty()) {
    report.BeginList("bitmaps");
    for (const auto& [id, bitmap] : movie.bitmaps) {
      json entry = {{"id", id}};
      if (auto d = movie.definedBy.find(id); d != movie.definedBy.end()) {
        entry["tag"] = TagName(d->second.tag);
        entry["frame"] = d->second.frame + 1;
      }
      entry["width"] = bitmap.width;
      entry["height"] = bitmap.height;
      report.Entry(entry);
    }
    report.EndList();
  }
  report.End();
}

}  // namespace

// Only this form takes a TextShown; the JSON form relies on JSON's own escaping of strings.
void WriteInspectText(const Movie& movie, TextShown shown, std::ostream& out) {
  TextReport report(out, shown);
  WriteReport(movie, report);
}

void WriteInspectJson(const Movie& movie, std::ostream& out) {
  JsonReport report(out);
  WriteReport(movie, report);
}

}  // namespace swfgen::playback
