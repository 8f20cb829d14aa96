#include "playback/read_movie.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "playback/edit_text.h"
#include "playback/movie_error.h"
#include "playback/read_actions.h"
#include "playback/tag_table.h"
#include "swf/morph_shape.h"
#include "swf/overloaded.h"
#include "swfgen/limits.h"

namespace swfgen::playback {

void ThrowMalformed(uint64_t offset, const std::string& what) {
  throw MovieError(MovieError::Kind::Malformed,
                   "byte " + std::to_string(offset) + ": " + what);
}

void ThrowRefused(const std::string& where, const std::string& what) {
  throw MovieError(MovieError::Kind::Refused, where + ": " + what);
}

void ThrowBeyondLimit(uint64_t offset, const std::string& what) {
  throw MovieError(MovieError::Kind::Refused,
                   "byte " + std::to_string(offset) + ": " + what);
}

namespace {

// Signature, version and file length come before the part CWS compresses.
constexpr size_t kFilePrefix = 8;
// What inflating starts with: a movie grows its buffer as it inflates, so
// that a short file claiming a long movie takes no more than it holds.
constexpr size_t kFirstInflateBytes = size_t{1} << 20;

// The frame and button names of the conditions a button may not have.
// Only OverDownToOverUp, the release, is played: an HTML page has no
// rollover scripts to give.
void RefuseConditions(uint16_t conditions, const std::string& where) {
  struct Condition {
    uint16_t bit;
    const char* name;
  };
  static constexpr Condition kConditions[] = {
      {0x0001, "roll over (IdleToOverUp)"},
      {0x0002, "roll out (OverUpToIdle)"},
      {0x0004, "press (OverUpToOverDown)"},
      {0x0010, "drag out (OverDownToOutDown)"},
      {0x0020, "drag over (OutDownToOverDown)"},
      {0x0040, "release outside (OutDownToIdle)"},
      {0x0080, "menu drag over (IdleToOverDown)"},
      {0x0100, "menu drag out (OverDownToIdle)"},
  };
  if (conditions >> 9)
    ThrowRefused(where,
                 "a button action on a key press, which the export "
                 "does not run");
  for (const Condition& c : kConditions)
    if (conditions & c.bit)
      ThrowRefused(where, std::string("a button action on ") + c.name +
                              ": the export runs release actions only");
}

// The movie's tags as the exporter plays them, each seen once as it is
// read: the characters by id, each timeline's frames, and a refusal for
// what cannot be drawn, in file order. A control tag becomes its frame's
// placement, actions or label and is not kept; a defining tag is kept, and
// its character points into it. A sprite's tags come before its
// DefineSprite, which sprites cannot hold: one sprite is read at a time.
class Indexer {
 public:
  Indexer(Movie& movie, ReadBudget& budget, ReadFor purpose)
      : movie_(movie), budget_(budget), inspect_(purpose == ReadFor::Inspect) {}

  // True when the tag is taken in and need not be kept. For inspect, the
  // tag is listed, and a tag the export would refuse is noted and dropped.
  bool Consume(const SWFTag& tag, uint64_t offset, const TagPlace& where) {
    if (!inspect_) return Index(tag, offset, where);
    const size_t seen = List(tag, offset, where);
    try {
      return Index(tag, offset, where);
    } catch (const MovieError& error) {
      if (error.kind() != MovieError::Kind::Refused) throw;
      movie_.tags[seen].exportNote = error.what();
      budget_.Charge(movie_.tags[seen].exportNote.size(), offset);
      return true;
    }
  }

  // Once the movie is read: the text fields, the main timeline's labels.
  void Finish() {
    for (const Field& field : fields_) LayOut(field);
    if (!morphPlacements_.empty()) PlaceMorphs();
    ResolveLabels(main_, TagPlace{});
    movie_.frames = std::move(main_.frames);
    std::stable_sort(
        movie_.tags.begin(), movie_.tags.end(),
        [](const TagSeen& a, const TagSeen& b) { return a.offset < b.offset; });
  }

 private:
  // A DefineEditText, its text to be, and where it stands.
  struct Field {
    const SWFDefineEditText* tag;
    SWFDefineText2* text;
    std::string where;
    uint64_t offset;
  };

  void LayOut(const Field& field) {
    try {
      *field.text = LayOutEditText(movie_, *field.tag, field.where, budget_,
                                   field.offset);
    } catch (const MovieError& error) {
      if (!inspect_ || error.kind() != MovieError::Kind::Refused) throw;
      movie_.characters.erase(field.tag->GetId());
      for (TagSeen& seen : movie_.tags)
        if (seen.offset == field.offset) seen.exportNote = error.what();
    }
  }

  // Each morph shape at each ratio it is placed at becomes a shape of an id
  // no character has, which its placements place.
  void PlaceMorphs() {
    std::map<std::pair<CharacterId, uint16_t>, CharacterId> made;
    CharacterId next = 0xFFFF;
    for (auto& [offset, use] : morphPlacements_) {
      auto [it, added] = made.try_emplace(use, 0);
      if (added) {
        while (next > 0 &&
               (movie_.characters.count(next) || movie_.bitmaps.count(next)))
          --next;
        const SWFDefineMorphShape& morph = *movie_.morphs.at(use.first);
        auto shape = std::make_unique<SWFDefineShape>();
        if (next == 0 || !MorphAt(morph, use.second, *shape)) {
          const std::string what =
              next == 0
                  ? " is placed at more ratios than character ids are left"
                  : "'s start and end edges do not pair up";
          ThrowRefused("character " + std::to_string(use.first),
                       TagLabel(morph.Code()) + what);
        }
        budget_.Charge(
            sizeof(SWFDefineShape) +
                shape->Shapes.ShapeRecords.size() * sizeof(SWFShapeRecord),
            offset);
        movie_.characters.emplace(next, shape.get());
        // Inspect names the morph's tag and frame for each of its shapes.
        if (auto d = movie_.definedBy.find(use.first);
            d != movie_.definedBy.end())
          movie_.definedBy.emplace(next, d->second);
        movie_.morphShapes.push_back(std::move(shape));
        it->second = next--;
      }
      use.first = it->second;
    }
    const auto place = [&](std::vector<Frame>& frames) {
      for (Frame& frame : frames)
        for (Placement& p : frame.placements)
          if (auto it = morphPlacements_.find(p.offset);
              it != morphPlacements_.end())
            p.characterId = it->second.first;
    };
    place(main_.frames);
    for (auto& [id, character] : movie_.characters)
      if (Sprite* sprite = std::get_if<Sprite>(&character))
        place(sprite->frames);
  }

  // The tag as inspect lists it; its index in the list.
  size_t List(const SWFTag& tag, uint64_t offset, const TagPlace& where) {
    TagSeen seen;
    uint16_t code = 0;
    seen.length = static_cast<uint32_t>(
        TagBodyAt(movie_.data, static_cast<size_t>(offset), code).Remaining());
    seen.code = code;
    if (const auto* character = dynamic_cast<const SWFCharacter*>(&tag))
      seen.id = character->GetId();
    seen.sprite = where.sprite;
    seen.frame = where.sprite ? where.spriteFrame : where.frame;
    seen.offset = static_cast<uint32_t>(offset);
    if (const TagInfo info = LookUpTag(code); info.use == TagUse::Skip)
      seen.exportNote = std::string("skipped: ") +
                        (*info.reason ? info.reason : "it changes no picture");
    MakeRoom(&budget_, movie_.tags, offset);
    movie_.tags.push_back(seen);
    return movie_.tags.size() - 1;
  }

  bool Index(const SWFTag& tag, uint64_t offset, const TagPlace& where) {
    Timeline& timeline = where.sprite ? sprite_ : main_;
    if (tag.IsShowFrame()) {
      MakeRoom(&budget_, timeline.frames, offset);
      timeline.frames.push_back(std::move(timeline.frame));
      timeline.frame = Frame{};
      return true;
    }
    const auto code = static_cast<uint16_t>(tag.Code());
    const TagInfo info = LookUpTag(code);
    if (info.use == TagUse::Skip) {
      // Said once for each kind of tag: a stream has a block a frame.
      if (*info.reason && warned_.insert(code).second)
        movie_.warnings.push_back(where.Name() + ": " + TagLabel(code) +
                                  " is skipped: " + info.reason);
      return true;
    }
    if (info.use == TagUse::Refuse)
      ThrowRefused(where.Name(),
                   TagLabel(code) + " cannot be exported: " + info.reason);
    where_ = where;
    tag_ = &tag;
    offset_ = offset;
    return IndexTag(tag, timeline, where, offset);
  }

  // A timeline being read: its frames so far, the frame being read, and
  // the GotoFrame2 actions waiting for their labels' frames.
  struct Timeline {
    std::vector<Frame> frames;
    Frame frame;
    std::vector<std::pair<size_t, ReadAction>> pending;
    // The character placed at each depth, which a move keeps.
    std::map<uint16_t, CharacterId> placed;
  };

  // A placement of a morph shape, or a move of one that changes its ratio:
  // drawn as the shape at the ratio, made once the movie is read.
  void NoteMorph(Timeline& timeline, const Placement& p,
                 std::optional<uint16_t> ratio, uint64_t offset) {
    if (p.characterId) timeline.placed[p.depth] = *p.characterId;
    const auto it = timeline.placed.find(p.depth);
    if (it == timeline.placed.end() || !movie_.morphs.count(it->second)) return;
    if (!p.characterId && !ratio) return;  // the shape stays as it is
    budget_.Charge(64, offset);
    morphPlacements_[offset] = {it->second, ratio.value_or(0)};
  }

  void ResolveLabels(Timeline& timeline, const TagPlace& where) {
    std::vector<Frame>& frames = timeline.frames;
    for (auto& [index, read] : timeline.pending) {
      const std::string& label = read.label;
      auto labelled =
          std::find_if(frames.begin(), frames.end(),
                       [&](const Frame& f) { return f.label == label; });
      if (labelled == frames.end()) {
        TagPlace at = where;
        (where.sprite ? at.spriteFrame : at.frame) =
            static_cast<uint32_t>(index + 1);
        const std::string what = "GotoFrame2 goes to the label '" + read.label +
                                 "', which no frame has";
        if (!inspect_) ThrowRefused(at.Name(), what);
        movie_.refusals.push_back(at.Name() + ": " + what);
        budget_.Charge(movie_.refusals.back().size(), 0);
        continue;
      }
      read.action.frame = static_cast<uint32_t>(labelled - frames.begin());
      if (index < frames.size()) frames[index].actions.push_back(read.action);
    }
  }

  // The tag as the T its code says it is. A tag kept as its bytes is none:
  // the reader takes every code the indexer reads apart.
  template <class T>
  static const T& As(const SWFTag& tag, uint64_t offset) {
    const T* typed = dynamic_cast<const T*>(&tag);
    if (typed == nullptr)
      ThrowMalformed(offset, "unexpected " + TagLabel(tag.Code()));
    return *typed;
  }

  // A control tag goes into the frame, and is not kept; a defining tag
  // defines its character, and is.
  bool IndexTag(const SWFTag& tag, Timeline& timeline, const TagPlace& where,
                uint64_t offset) {
    Frame& frame = timeline.frame;
    switch (tag.Code()) {
      case TagCode::PlaceObject: {
        const auto& place = As<SWFPlaceObject>(tag, offset);
        Placement p;
        p.depth = place.Depth;
        p.characterId = place.CharacterId;
        p.hasMatrix = true;
        p.hasCxform = place.ColorTransform.has_value();
        NoteMorph(timeline, p, std::nullopt, offset);
        Add(frame, p, offset);
        return true;
      }
      case TagCode::PlaceObject2:
      case TagCode::PlaceObject3: {
        const auto& place = As<SWFPlaceObject2>(tag, offset);
        if (!place.Version3.empty()) CheckVersion3(place.Version3[0]);
        const Placement p = PlacementOf(place);
        NoteMorph(timeline, p, place.Ratio, offset);
        Add(frame, p, offset);
        return true;
      }
      case TagCode::RemoveObject:
        // The character id: the depth alone says what goes.
        Add(frame, Removal(As<SWFRemoveObject>(tag, offset).Depth), offset);
        return true;
      case TagCode::RemoveObject2:
        Add(frame, Removal(As<SWFRemoveObject2>(tag, offset).Depth), offset);
        return true;
      case TagCode::DoAction:
        if (as3_)
          ThrowRefused(where.Name(),
                       "DoAction in an ActionScript 3 movie, whose player "
                       "does not run it");
        for (ReadAction& read : PlayedActions(
                 As<SWFDoAction>(tag, offset).Actions, where.Name())) {
          budget_.Charge(sizeof(Action) + sizeof(read), offset);
          if (read.label.empty())
            frame.actions.push_back(read.action);
          else
            timeline.pending.emplace_back(timeline.frames.size(), read);
        }
        return true;
      case TagCode::FrameLabel:
        frame.label = As<SWFFrameLabel>(tag, offset).Name;
        budget_.Charge(frame.label.size(), offset);
        return true;
      case TagCode::DefineSprite:
        DefineSprite(As<SWFDefineSprite>(tag, offset), where);
        return false;
      default:
        IndexDefinition(tag, where, offset);
        return false;
    }
  }

  // A placement, with its room in the frame charged.
  void Add(Frame& frame, Placement p, uint64_t offset) {
    p.offset = static_cast<uint32_t>(offset);
    MakeRoom(&budget_, frame.placements, offset);
    frame.placements.push_back(p);
  }

  // The sprite whose tags were the last read: its frames, indexed.
  void DefineSprite(const SWFDefineSprite& sprite, const TagPlace& where) {
    TagPlace inside = where;
    inside.sprite = sprite.GetId();
    inside.spriteFrame = 1;
    ResolveLabels(sprite_, inside);
    Sprite s;
    s.frames = std::move(sprite_.frames);
    sprite_ = Timeline{};
    movie_.hasSprites = true;
    Define(sprite.GetId(), std::move(s), static_cast<uint16_t>(sprite.Code()),
           where);
  }

  Placement PlacementOf(const SWFPlaceObject2& place) {
    if (place.ClipActions)
      ThrowRefused(where_.Name(),
                   "PlaceObject2 with clip actions (onClipEvent scripts), "
                   "which the export does not run");
    if (!place.Move && !place.CharacterId)
      ThrowMalformed(offset_, "a PlaceObject2 that neither places nor moves");
    Placement p;
    p.depth = place.Depth;
    p.move = place.Move;
    p.characterId = place.CharacterId;
    p.hasMatrix = place.Matrix.has_value();
    p.hasCxform = place.ColorTransform.has_value();
    p.clipDepth = place.ClipDepth;
    return p;
  }

  // What PlaceObject3 adds that the export draws: a blend mode of Normal
  // or Layer (which a single object draws alike), bitmap caching (which
  // changes no picture).
  void CheckVersion3(const SWFPlaceObject3Fields& v3) const {
    const auto refuse = [&](const std::string& what) {
      ThrowRefused(where_.Name(), "PlaceObject3 with " + what +
                                      ", which the export does not draw");
    };
    if (!v3.FilterIds.empty()) {
      const char* name = FilterName(v3.FilterIds[0]);
      refuse(std::string("a ") + (*name ? name : "unknown") + " filter");
    }
    if (v3.BlendMode && *v3.BlendMode > kBlendLayer) {
      const char* name = BlendModeName(*v3.BlendMode);
      refuse(*name ? std::string("the blend mode ") + name
                   : "blend mode " + std::to_string(*v3.BlendMode));
    }
    if (v3.ClassName)
      refuse("a class placed by name ('" + *v3.ClassName + "')");
    if (v3.Visible && *v3.Visible == 0) refuse("an object it hides");
    if (v3.BackgroundColor) refuse("an opaque background");
  }

  static Placement Removal(uint16_t depth) {
    Placement p;
    p.kind = Placement::Remove;
    p.depth = depth;
    return p;
  }

  void IndexDefinition(const SWFTag& tag, const TagPlace& where,
                       uint64_t offset) {
    const auto code = static_cast<uint16_t>(tag.Code());
    switch (tag.Code()) {
      case TagCode::SetBackgroundColor: {
        const SWFRGB color =
            As<SWFSetBackgroundColor>(tag, offset).BackgroundColor;
        if (movie_.background && !(*movie_.background == color))
          ThrowRefused(where.Name(),
                       "SetBackgroundColor changes the background colour "
                       "during the movie");
        movie_.background = color;
        return;
      }
      case TagCode::FileAttributes:
        as3_ = As<SWFFileAttributes>(tag, offset).Attributes &
               SWFFileAttributes::kActionScript3;
        return;
      case TagCode::DefineShape:
      case TagCode::DefineShape2:
      case TagCode::DefineShape3:
      case TagCode::DefineShape4: {
        const auto& shape = As<SWFDefineShape>(tag, offset);
        CheckFills(shape);
        return Define(shape.GetId(), &shape, code, where);
      }
      case TagCode::DefineText:
      case TagCode::DefineText2: {
        const auto& text = As<SWFDefineText2>(tag, offset);
        return Define(text.GetId(), &text, code, where);
      }
      case TagCode::DefineEditText: {
        // Laid out once every font is read: a device font's face takes an
        // id no character has.
        const auto& field = As<SWFDefineEditText>(tag, offset);
        if (movie_.characters.count(field.GetId())) return;
        budget_.Charge(sizeof(SWFDefineText2) + sizeof(Field), offset);
        movie_.fieldTexts.push_back(std::make_unique<SWFDefineText2>());
        fields_.push_back(
            {&field, movie_.fieldTexts.back().get(), where.Name(), offset});
        const SWFDefineText2* text = movie_.fieldTexts.back().get();
        return Define(field.GetId(), text, code, where);
      }
      case TagCode::DefineMorphShape:
      case TagCode::DefineMorphShape2: {
        const auto& morph = As<SWFDefineMorphShape>(tag, offset);
        if (movie_.characters.count(morph.GetId()) ||
            movie_.morphs.count(morph.GetId()))
          return;
        movie_.morphs.emplace(morph.GetId(), &morph);
        movie_.definedBy.emplace(morph.GetId(),
                                 Movie::Definition{code, where.frame - 1});
        return;
      }
      case TagCode::JPEGTables:
        movie_.jpegTables = &As<SWFJPEGTables>(tag, offset).JPEGData;
        return;
      case TagCode::DefineBits:
      case TagCode::DefineBitsJPEG2: {
        const auto& bits = As<SWFDefineBitsJPEG>(tag, offset);
        static const std::vector<uint8_t> kNoTables;
        if (bits.Version == 1 && !movie_.jpegTables)
          ThrowMalformed(offset, "a DefineBits before the movie's JPEGTables");
        return DefineBitmap(
            bits.GetId(),
            JpegBitmap(bits, movie_.jpegTables ? *movie_.jpegTables : kNoTables,
                       offset),
            code, where, offset);
      }
      case TagCode::DefineBitsJPEG3: {
        const auto& bits = As<SWFDefineBitsJPEG>(tag, offset);
        return DefineBitmap(bits.GetId(),
                            JpegAlphaBitmap(bits, budget_, offset), code, where,
                            offset);
      }
      case TagCode::DefineBitsLossless:
      case TagCode::DefineBitsLossless2: {
        const auto& bits = As<SWFDefineBitsLossless>(tag, offset);
        return DefineBitmap(bits.GetId(), LosslessBitmap(bits, budget_, offset),
                            code, where, offset);
      }
      case TagCode::DefineFont: {
        const auto& font = As<SWFDefineFont>(tag, offset);
        Font f;
        f.tagName = "DefineFont";
        f.glyphs = &font.GlyphShapeTable();
        return Define(font.GetId(), std::move(f), code, where);
      }
      case TagCode::DefineFont2:
      case TagCode::DefineFont3: {
        const auto& font = As<SWFDefineFont2>(tag, offset);
        return Define(font.GetId(), FontOf(font), code, where);
      }
      case TagCode::DefineFontInfo:
      case TagCode::DefineFontInfo2:
        return AddFontInfo(As<SWFDefineFontInfo>(tag, offset), offset);
      case TagCode::DefineButton2: {
        const auto& button = As<SWFDefineButton2>(tag, offset);
        return Define(button.GetId(), ButtonOf(button, where), code, where);
      }
      case TagCode::DefineButton: {
        const auto& button = As<SWFDefineButton>(tag, offset);
        return Define(button.GetId(), ButtonOf(button, where), code, where);
      }
      case TagCode::DefineButtonCxform:
        return AddButtonCxform(As<SWFDefineButtonCxform>(tag, offset), offset);
      default:
        ThrowMalformed(offset, "unexpected " + TagLabel(code));
    }
  }

  // A defining tag's character, under its id. As players do, the first
  // definition of an id stands.
  template <class T>
  void Define(CharacterId id, T character, uint16_t code,
              const TagPlace& where) {
    if (movie_.characters.count(id)) return;
    movie_.characters.emplace(id, std::move(character));
    movie_.definedBy.emplace(id, Movie::Definition{code, where.frame - 1});
  }

  // A bitmap, which only fills draw: kept beside the characters. As for
  // them, the first definition of an id stands.
  void DefineBitmap(CharacterId id, Bitmap bitmap, uint16_t code,
                    const TagPlace& where, uint64_t offset) {
    if (movie_.characters.count(id) || movie_.bitmaps.count(id)) return;
    budget_.Charge(bitmap.dataUrl.size() + sizeof(Bitmap), offset);
    movie_.bitmaps.emplace(id, std::move(bitmap));
    movie_.definedBy.emplace(id, Movie::Definition{code, where.frame - 1});
  }

  // Something inside the tag being indexed that cannot be drawn.
  [[noreturn]] void Refuse(const std::string& what) const {
    ThrowRefused(where_.Name(), TagLabel(tag_->Code()) + " has " + what +
                                    ", which cannot be exported");
  }

  void CheckFills(const SWFDefineShape& shape) const {
    for (const StyleTable& table : StyleTablesOf(shape.Shapes)) {
      for (const SWFFillStyle& fill : *table.fills) CheckFill(fill);
      for (const SWFLineStyle& line : *table.lines)
        for (const SWFFillStyle& fill : line.Fill) CheckFill(fill);
    }
  }

  void CheckFill(const SWFFillStyle& fill) const {
    switch (fill.FillStyleType) {
      case kLinearGradientFill:
      case kRadialGradientFill:
      case kFocalRadialGradientFill:
        break;
      default:
        break;
    }
  }

  Font FontOf(const SWFDefineFont2& font) const {
    Font f;
    f.tagName = font.FontVersion == 3 ? "DefineFont3" : "DefineFont2";
    if (font.FontVersion == 3) f.unitsPerEm = 20480;
    f.name = font.FontName;
    f.glyphs = &font.GlyphShapeTable;
    f.codes = font.CodeTable;
    if (font.Layout) f.layout = &*font.Layout;
    f.bold = font.FontFlagsBold;
    f.italic = font.FontFlagsItalic;
    // Before version 6 the flags name the code page, and codes flagged
    // neither are UCS-2.
    f.encoding = movie_.version >= 6      ? FontEncoding::Unicode
                 : font.FontFlagsShiftJIS ? FontEncoding::ShiftJis
                 : font.FontFlagsANSI     ? FontEncoding::Ansi
                                          : FontEncoding::Unicode;
    return f;
  }

  void AddFontInfo(const SWFDefineFontInfo& info, uint64_t offset) {
    auto it = movie_.characters.find(info.FontID);
    Font* font = it == movie_.characters.end() ? nullptr
                                               : std::get_if<Font>(&it->second);
    if (!font)
      ThrowMalformed(offset, "font info for character " +
                                 std::to_string(info.FontID) +
                                 ", which is no font defined before it");
    font->name = info.FontName;
    // As DefineFont2's: neither flag means UCS-2.
    const auto bits = static_cast<unsigned>(info.Encoding);
    constexpr unsigned kShiftJis =
        static_cast<unsigned>(FontEncoding::ShiftJis);
    constexpr unsigned kAnsi = static_cast<unsigned>(FontEncoding::Ansi);
    font->encoding = info.Version == 2 || movie_.version >= 6
                         ? FontEncoding::Unicode
                     : bits & kShiftJis ? FontEncoding::ShiftJis
                     : bits & kAnsi     ? FontEncoding::Ansi
                                        : FontEncoding::Unicode;
    font->codes = info.CodeTable;
  }

  static std::string ButtonWhere(const TagPlace& where, CharacterId id) {
    return where.Name() + ", button " + std::to_string(id);
  }

  std::vector<SWFButtonRecord> Records(
      const std::vector<SWFButtonRecord>& records,
      const TagPlace& where) const {
    for (const SWFButtonRecord& record : records)
      if (record.FilterList || record.BlendMode)
        ThrowRefused(where.Name(),
                     "a button with filters or a blend mode, which the export "
                     "does not draw");
    return records;
  }

  static std::vector<Action> ButtonActions(
      const std::vector<SWFAction>& records, const std::string& where) {
    std::vector<Action> actions;
    for (const ReadAction& read : PlayedActions(records, where)) {
      if (!read.label.empty())
        ThrowRefused(where, "a button goes to the label '" + read.label +
                                "', which the export resolves only in frame "
                                "actions");
      actions.push_back(read.action);
    }
    return actions;
  }

  Button ButtonOf(const SWFDefineButton2& tag, const TagPlace& where) const {
    Button button;
    button.records = Records(tag.Characters, where);
    const std::string at = ButtonWhere(where, tag.GetId());
    for (const SWFButtonCondAction& condAction : tag.Actions) {
      RefuseConditions(ConditionBits(condAction), at);
      for (const Action& action : ButtonActions(condAction.Actions, at))
        button.releaseActions.push_back(action);
    }
    return button;
  }

  Button ButtonOf(const SWFDefineButton& tag, const TagPlace& where) const {
    Button button;
    button.records = Records(tag.Characters, where);
    button.releaseActions =
        ButtonActions(tag.Actions, ButtonWhere(where, tag.GetId()));
    return button;
  }

  // One transform per record, in order, as players apply them.
  void AddButtonCxform(const SWFDefineButtonCxform& tag, uint64_t offset) {
    auto it = movie_.characters.find(tag.ButtonId);
    Button* button = it == movie_.characters.end()
                         ? nullptr
                         : std::get_if<Button>(&it->second);
    if (!button)
      ThrowMalformed(offset, "a colour transform for character " +
                                 std::to_string(tag.ButtonId) +
                                 ", which is no button");
    const size_t n =
        std::min(button->records.size(), tag.ButtonColorTransforms.size());
    for (size_t i = 0; i < n; ++i)
      button->records[i].ColorTransform = tag.ButtonColorTransforms[i];
  }

  Movie& movie_;
  ReadBudget& budget_;
  bool inspect_;
  Timeline main_;
  Timeline sprite_;  // of the sprite being read
  bool as3_ = false;
  std::vector<Field> fields_;
  // By the offset of their tags: the placements of morph shapes, with the
  // shape and ratio each draws.
  std::map<uint64_t, std::pair<CharacterId, uint16_t>> morphPlacements_;
  std::set<uint16_t> warned_;  // the codes of the skipped tags warned of
  TagPlace where_;             // of the tag being indexed
  const SWFTag* tag_ = nullptr;
  uint64_t offset_ = 0;
};

// The characters a sprite or a button shows inside itself, with the byte of
// the tag that places each.
struct Inside {
  CharacterId id;
  uint64_t offset;
};

std::vector<Inside> CharactersInside(const Movie& movie,
                                     const Character& character,
                                     uint64_t definedAt) {
  std::vector<Inside> inside;
  const auto add = [&](CharacterId id, uint64_t offset) {
    const auto it = movie.characters.find(id);
    if (it != movie.characters.end() &&
        (std::holds_alternative<Sprite>(it->second) ||
         std::holds_alternative<Button>(it->second)))
      inside.push_back({id, offset});
  };
  if (const Sprite* sprite = std::get_if<Sprite>(&character)) {
    for (const Frame& frame : sprite->frames)
      for (const Placement& p : frame.placements)
        if (p.characterId) add(*p.characterId, p.offset);
  } else if (const Button* button = std::get_if<Button>(&character)) {
    for (const SWFButtonRecord& record : button->records)
      add(record.CharacterID, definedAt);
  }
  return inside;
}

std::string CharacterName(const Movie& movie, CharacterId id) {
  const auto it = movie.characters.find(id);
  const bool sprite = it != movie.characters.end() &&
                      std::holds_alternative<Sprite>(it->second);
  return (sprite ? "sprite " : "button ") + std::to_string(id);
}

// Sprites and buttons hold no sprite that holds them, and nest at most
// kMaxSpriteNesting deep: playing a movie then ends, and its depth is
// bounded. A walk of the characters with a stack of its own, not a
// recursion that input as deep as it likes could overflow.
void CheckNesting(const Movie& movie, const SWFTagOffsets& offsets) {
  std::map<CharacterId, uint64_t> definedAt;  // the defining tags' offsets
  for (const auto& [tag, offset] : offsets)
    if (const auto* character = dynamic_cast<const SWFCharacter*>(tag))
      definedAt.emplace(character->GetId(), offset);
  enum State : uint8_t { kNew, kOpen, kDone };
  std::map<CharacterId, State> state;
  std::map<CharacterId, int64_t> depth;  // levels below and with the character
  struct Visit {
    CharacterId id;
    std::vector<Inside> inside;
    size_t next = 0;
  };
  for (const auto& [root, character] : movie.characters) {
    if (!std::holds_alternative<Sprite>(character) &&
        !std::holds_alternative<Button>(character))
      continue;
    if (state[root] != kNew) continue;
    std::vector<Visit> stack;
    const auto open = [&](CharacterId id) {
      state[id] = kOpen;
      stack.push_back({id, CharactersInside(movie, movie.characters.at(id),
                                            definedAt[id])});
    };
    open(root);
    while (!stack.empty()) {
      Visit& top = stack.back();
      if (top.next == top.inside.size()) {
        int64_t below = 0;
        for (const Inside& child : top.inside)
          below = std::max(below, depth[child.id]);
        depth[top.id] = below + 1;
        if (depth[top.id] > kMaxSpriteNesting)
          ThrowBeyondLimit(definedAt[top.id],
                           CharacterName(movie, top.id) +
                               " holds sprites nested more than " +
                               std::to_string(kMaxSpriteNesting) + " deep");
        state[top.id] = kDone;
        stack.pop_back();
        continue;
      }
      const Inside child = top.inside[top.next++];
      if (state[child.id] == kOpen) {
        const std::string holder = CharacterName(movie, top.id);
        const std::string held = CharacterName(movie, child.id);
        ThrowMalformed(child.offset, child.id == top.id
                                         ? holder + " places itself"
                                         : holder + " places " + held +
                                               ", which holds " + holder +
                                               ": a sprite cannot hold itself");
      }
      if (state[child.id] == kNew) open(child.id);
    }
  }
}

bool PlacesSprites(const Movie& movie, const std::vector<Frame>& frames) {
  for (const Frame& frame : frames)
    for (const Placement& p : frame.placements)
      if (p.characterId && movie.Find<Sprite>(*p.characterId)) return true;
  return false;
}

// Which timelines place sprites: a player ticks the sprites of those only.
void NoteSpritePlacements(Movie& movie) {
  movie.placesSprites = PlacesSprites(movie, movie.frames);
  for (auto& [id, character] : movie.characters)
    if (Sprite* sprite = std::get_if<Sprite>(&character))
      sprite->placesSprites = PlacesSprites(movie, sprite->frames);
}

std::vector<uint8_t> Inflate(std::span<const uint8_t> file, uint32_t length) {
  if (length < kFilePrefix)
    ThrowMalformed(4, "the movie's length field says " +
                          std::to_string(length) + " bytes");
  if (length > kMaxReadMovieBytes)
    ThrowMalformed(4, "the movie says it is " + std::to_string(length) +
                          " bytes uncompressed, more than the " +
                          std::to_string(kMaxReadMovieBytes >> 20) +
                          " MiB the exporter reads");
  std::vector<uint8_t> data(std::min<size_t>(length, kFirstInflateBytes));
  std::memcpy(data.data(), file.data(), kFilePrefix);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) ThrowMalformed(kFilePrefix, "zlib cannot start");
  z.next_in = const_cast<Bytef*>(file.data() + kFilePrefix);
  z.avail_in = static_cast<uInt>(file.size() - kFilePrefix);
  size_t produced = kFilePrefix;
  int result = Z_OK;
  for (;;) {
    z.next_out = data.data() + produced;
    z.avail_out = static_cast<uInt>(data.size() - produced);
    result = inflate(&z, Z_NO_FLUSH);
    produced = data.size() - z.avail_out;
    if (result != Z_OK || z.avail_in == 0 || produced < data.size()) break;
    if (data.size() == length) break;  // full: the rest is not read
    data.resize(std::min<size_t>(length, 2 * data.size()));
  }
  inflateEnd(&z);
  if (result != Z_STREAM_END && !(result == Z_OK && produced == length) &&
      !(result == Z_BUF_ERROR && produced == length))
    ThrowMalformed(produced, result == Z_BUF_ERROR || result == Z_OK
                                 ? "the compressed data ends early"
                                 : "the compressed data is damaged");
  data.resize(produced);
  return data;
}

// The uncompressed movie, or its first most bytes: the file itself for
// FWS, or inflated for CWS into inflated (at most kMaxReadMovieBytes).
std::span<const uint8_t> Uncompressed(std::span<const uint8_t> file,
                                      std::vector<uint8_t>& inflated,
                                      size_t most = SIZE_MAX) {
  if (file.size() < kFilePrefix)
    ThrowMalformed(file.size(), "too short for an SWF header");
  const std::string signature(file.begin(), file.begin() + 3);
  const uint32_t length = file[4] | file[5] << 8 | file[6] << 16 |
                          static_cast<uint32_t>(file[7]) << 24;
  if (signature == "CWS") {
    inflated =
        Inflate(file, static_cast<uint32_t>(std::min<size_t>(length, most)));
    return inflated;
  }
  if (signature == "ZWS")
    ThrowRefused("the header",
                 "LZMA-compressed movies (ZWS) cannot be exported");
  if (signature != "FWS")
    ThrowMalformed(0, "not an SWF movie (it starts with neither FWS nor CWS)");
  if (length > file.size())
    ThrowMalformed(file.size(), "the file ends before the " +
                                    std::to_string(length) +
                                    " bytes its header gives");
  if (length > kMaxReadMovieBytes)
    ThrowBeyondLimit(4, "the movie is " + std::to_string(length) +
                            " bytes long, more than the " +
                            std::to_string(kMaxReadMovieBytes >> 20) +
                            " MiB the exporter reads");
  return file.first(std::min(std::max<size_t>(length, kFilePrefix), most));
}

// The header read alone, the exporter's way: a damaged one is a
// MovieError.
SWFHeader HeaderOf(std::span<const uint8_t> data) {
  try {
    return ReadHeader(data);
  } catch (const SWFReadError& error) {
    throw MovieError(MovieError::Kind::Malformed, error.what());
  }
}

// The fields of the header, as the movie gives them.
void TakeHeader(Movie& movie, const SWFHeader& header) {
  movie.compressed = header.Signature == 'C';
  movie.version = header.Version;
  movie.fileLength = header.FileLength;
  movie.frameSize = header.FrameSize;
  movie.frameRate = header.FrameRate / 256.0;  // 8.8 fixed point
  movie.frameCount = header.FrameCount;
}

// The most the header takes: the prefix, a RECT of four 31-bit fields, the
// rate and the count.
constexpr size_t kMaxHeaderBytes = kFilePrefix + (5 + 4 * 31 + 7) / 8 + 4;

}  // namespace

Movie ReadMovieHeader(std::span<const uint8_t> file) {
  std::vector<uint8_t> inflated;
  Movie movie;
  TakeHeader(movie, HeaderOf(Uncompressed(file, inflated, kMaxHeaderBytes)));
  return movie;
}

Movie ReadMovie(std::span<const uint8_t> file, ReadFor purpose) {
  Movie movie;
  {
    const std::span<const uint8_t> data = Uncompressed(file, movie.data);
    if (movie.data.empty()) movie.data.assign(data.begin(), data.end());
  }
  // The indexer reads fonts' codes by the version.
  movie.version = movie.data[3];
  SWFTagOffsets offsets;
  ReadBudget budget(ReadModelBytes(movie.data.size()));
  Indexer indexer(movie, budget, purpose);
  SWFReadOptions options{&budget, &offsets};
  options.consume = [&](const SWFTag& tag, uint64_t offset,
                        const TagPlace& where) {
    return indexer.Consume(tag, offset, where);
  };
  try {
    movie.file = ReadMovieFile(movie.data, options);
  } catch (const SWFReadError& error) {
    if (error.kind() == SWFReadError::Kind::TooLarge)
      ThrowBeyondLimit(error.offset(), error.problem());
    throw MovieError(MovieError::Kind::Malformed, error.what());
  }
  indexer.Finish();
  TakeHeader(movie, movie.file.Header);
  if (movie.hasSprites) {
    CheckNesting(movie, offsets);
    NoteSpritePlacements(movie);
  }
  return movie;
}

}  // namespace swfgen::playback
