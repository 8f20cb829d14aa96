#include "playback/timeline.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include "playback/movie_error.h"
#include "swfgen/limits.h"

namespace swfgen::playback {
namespace {

std::string FrameName(uint32_t frame) {
  return "frame " + std::to_string(frame + 1);
}

// The work and the objects of playing one movie, against the bounds of
// swfgen/limits.h.
class Budget {
 public:
  // One change of a display list, or one object drawn.
  void Step(uint64_t offset) {
    if (++steps_ > kMaxPlaybackSteps)
      ThrowBeyondLimit(offset,
                       "playing and drawing the movie takes more "
                       "than " +
                           std::to_string(kMaxPlaybackSteps) + " steps");
  }
  // An object put on a display list, or count of them taken off.
  void Add(uint64_t offset) {
    if (++live_ > kMaxLiveObjects)
      ThrowBeyondLimit(offset, "more than " + std::to_string(kMaxLiveObjects) +
                                   " objects on the display lists at once");
  }
  void Remove(size_t count) { live_ -= static_cast<int64_t>(count); }

 private:
  int64_t steps_ = 0;
  int64_t live_ = 0;
};

class TimelinePlayer;

// What the players of one movie share: the movie, the budget, and the
// sprites placed but not started yet. A sprite placed starts once the
// operation that placed it is done, not inside it, so that playing never
// recurses into sprites as deep as the movie nests them.
struct Context {
  explicit Context(const Movie& m) : movie(m) {}
  void StartPending();

  const Movie& movie;
  Budget budget;
  std::vector<std::shared_ptr<TimelinePlayer>> pending;
  uint64_t tick = 0;  // the ticks so far
};

// An object on a display list.
struct Instance {
  uint32_t placedFrame = 0;
  CharacterId characterId = 0;
  Matrix matrix;
  ColorTransform cxform;
  uint16_t clipDepth = 0;
  std::shared_ptr<TimelinePlayer> sprite;  // its own timeline, if a sprite
  uint64_t placedTick = 0;                 // the tick that placed it
  uint64_t offset = 0;                     // of the tag that placed it
  // What tells it from the others of its list in every frame it stays:
  // depth.placedFrame.characterId.
  std::string key;
};

using DisplayList = std::map<uint16_t, Instance>;

// One timeline (the movie's or a sprite's) with its display list and
// playhead, as a player runs it. Start, Tick, GotoFrame and Run of the
// main timeline start the sprites they place before they return.
class TimelinePlayer {
 public:
  // spriteId 0: the main timeline. Without sprites, objects that are
  // sprites get no timeline of their own: a still picture of frame 1.
  TimelinePlayer(Context& context, const std::vector<Frame>& frames,
                 uint32_t frameCount, CharacterId spriteId = 0,
                 bool sprites = true)
      : context_(context),
        frames_(frames),
        count_(std::max<uint32_t>(frameCount, 1)),
        spriteId_(spriteId),
        sprites_(sprites) {
    const Sprite* sprite = context.movie.Find<Sprite>(spriteId);
    placesSprites_ = sprites && (sprite ? sprite->placesSprites
                                        : context.movie.placesSprites);
  }

  // The sprites below this one are let go one by one, not through a chain
  // of destructors as deep as the sprites nest.
  ~TimelinePlayer() { Release(list_); }

  // Enters frame 1 and runs its actions, unless only its display list is
  // wanted.
  void Start(bool runActions = true) {
    current_ = 0;
    EnterFrame(0);
    if (runActions) RunActions();
    context_.StartPending();
  }

  // One tick: the next frame when playing (the first after the last), and
  // one tick of every sprite that was there before, in drawing order.
  void Tick() {
    const uint64_t tick = ++context_.tick;
    std::vector<TimelinePlayer*> stack{this};
    while (!stack.empty()) {
      TimelinePlayer* player = stack.back();
      stack.pop_back();
      player->TickSelf();
      context_.StartPending();
      if (!player->placesSprites_) continue;
      for (auto it = player->list_.rbegin(); it != player->list_.rend(); ++it)
        if (it->second.sprite && it->second.placedTick != tick)
          stack.push_back(it->second.sprite.get());
    }
  }

  // The display list of frame target, as a goto builds it: forwards from
  // here, or from frame 1 again going back; objects that stay keep their
  // sprites' playheads. Runs no actions.
  void GotoFrame(uint32_t target) {
    GotoFrameOnly(target);
    context_.StartPending();
  }

  uint32_t Current() const { return current_; }
  // The frame the last tick entered, before its actions ran.
  uint32_t Entered() const { return entered_; }
  bool Playing() const { return playing_; }
  CharacterId SpriteId() const { return spriteId_; }
  const DisplayList& List() const { return list_; }

 private:
  // Takes the objects of list off (uncounted: already counted off), and
  // lets go of the sprites among them that nothing else holds, with the
  // sprites inside those in turn.
  void Release(DisplayList& list, bool counted = true) {
    std::vector<std::shared_ptr<TimelinePlayer>> orphans;
    const auto takeOff = [&](DisplayList& objects, bool count) {
      if (count) context_.budget.Remove(objects.size());
      for (auto& [depth, instance] : objects)
        if (instance.sprite) orphans.push_back(std::move(instance.sprite));
      objects.clear();
    };
    takeOff(list, counted);
    while (!orphans.empty()) {
      std::shared_ptr<TimelinePlayer> player = std::move(orphans.back());
      orphans.pop_back();
      if (player.use_count() == 1) takeOff(player->list_, true);
    }
  }

  void TickSelf() {
    entered_ = current_;
    if (playing_ && count_ > 1) {
      GotoFrameOnly(current_ + 1 < count_ ? current_ + 1 : 0);
      entered_ = current_;
      RunActions();
    }
  }

  void GotoFrameOnly(uint32_t target) {
    target = std::min(target, count_ - 1);
    if (target == current_) return;
    if (target < current_) {
      // The objects of before go off the list, whether or not the new
      // one takes their sprites.
      DisplayList before = std::move(list_);
      list_.clear();
      context_.budget.Remove(before.size());
      for (uint32_t f = 0; f <= target; ++f) EnterFrame(f);
      for (auto& [depth, instance] : list_) {
        auto old = before.find(depth);
        if (old != before.end() && old->second.sprite &&
            old->second.placedFrame == instance.placedFrame &&
            old->second.characterId == instance.characterId) {
          instance.sprite = old->second.sprite;
          instance.placedTick = old->second.placedTick;
        }
      }
      Release(before, false);
    } else {
      for (uint32_t f = current_ + 1; f <= target; ++f) EnterFrame(f);
    }
    current_ = target;
  }

  // The actions of the frame that shows, and those of every frame they
  // jump to.
  void RunActions() {
    for (int jumps = 0;; ++jumps) {
      if (jumps > kMaxJumpsPerTick)
        ThrowRefused(Where(current_),
                     "its actions jump from frame to frame without end");
      const uint32_t at = current_;
      if (at >= frames_.size()) return;
      bool jumped = false;
      for (const Action& action : frames_[at].actions) jumped |= Run(action);
      if (!jumped || current_ == at) return;
    }
  }

  // Runs one action on this timeline; true when it went to another frame.
  bool Run(const Action& action) {
    const uint32_t before = current_;
    const Playhead after = AfterAction(action, {current_, playing_}, count_);
    GotoFrameOnly(after.frame);
    playing_ = after.playing;
    return current_ != before;
  }

  std::string Where(uint32_t frame) const {
    return spriteId_
               ? FrameName(frame) + " of sprite " + std::to_string(spriteId_)
               : FrameName(frame);
  }

  void EnterFrame(uint32_t f) {
    if (f >= frames_.size()) return;
    for (const Placement& p : frames_[f].placements) Apply(p, f);
  }

  void Apply(const Placement& p, uint32_t f) {
    context_.budget.Step(p.offset);
    if (p.kind == Placement::Remove) {
      context_.budget.Remove(list_.erase(p.depth));
      return;
    }
    auto existing = list_.find(p.depth);
    if (p.move && existing != list_.end()) {
      Instance& instance = existing->second;
      if (p.characterId && *p.characterId != instance.characterId) {
        instance.characterId = *p.characterId;
        instance.placedFrame = f;
        instance.offset = p.offset;
        instance.key = KeyOf(p.depth, instance);
        instance.sprite = NewSprite(instance.characterId);
      }
      SetValues(instance, p);
      if (p.clipDepth) instance.clipDepth = *p.clipDepth;
      return;
    }
    if (!p.characterId) return;  // moves nothing: the depth is empty
    Instance instance;
    instance.placedFrame = f;
    instance.characterId = *p.characterId;
    SetValues(instance, p);
    instance.clipDepth = p.clipDepth.value_or(0);
    instance.offset = p.offset;
    instance.key = KeyOf(p.depth, instance);
    instance.sprite = NewSprite(instance.characterId);
    instance.placedTick = context_.tick;
    auto [it, added] = list_.insert_or_assign(p.depth, std::move(instance));
    if (added) context_.budget.Add(p.offset);
  }

  // The matrix and colour transform the placement gives, if it does.
  void SetValues(Instance& instance, const Placement& p) const {
    const PlacedValues values = ValuesOf(context_.movie, p);
    if (values.matrix) instance.matrix = MatrixOf(*values.matrix);
    if (values.cxform) instance.cxform = ColorTransformOf(*values.cxform);
  }

  static std::string KeyOf(uint16_t depth, const Instance& instance) {
    return std::to_string(depth) + "." + std::to_string(instance.placedFrame) +
           "." + std::to_string(instance.characterId);
  }

  std::shared_ptr<TimelinePlayer> NewSprite(CharacterId id) {
    if (!sprites_) return nullptr;
    const Sprite* sprite = context_.movie.Find<Sprite>(id);
    if (!sprite) return nullptr;
    auto player = std::make_shared<TimelinePlayer>(
        context_, sprite->frames, static_cast<uint32_t>(sprite->frames.size()),
        id);
    context_.pending.push_back(player);
    return player;
  }

  Context& context_;
  const std::vector<Frame>& frames_;
  uint32_t count_;
  CharacterId spriteId_;
  bool sprites_;
  bool placesSprites_;  // its list may hold sprites, which tick with it
  uint32_t current_ = 0;
  uint32_t entered_ = 0;
  bool playing_ = true;
  DisplayList list_;
};

void Context::StartPending() {
  while (!pending.empty()) {
    std::shared_ptr<TimelinePlayer> player = std::move(pending.back());
    pending.pop_back();
    player->Start();
  }
}

// What a display list draws, nested sprites and buttons resolved, each
// through a stack of its own.
class SceneBuilder {
 public:
  explicit SceneBuilder(Context& context)
      : context_(context), movie_(context.movie) {}

  // Builds into scene, whose storage the frames after one another reuse:
  // they draw much the same.
  void Build(const TimelinePlayer& player, uint32_t frame, Scene& scene) {
    scene.items.clear();
    scene.masks.clear();
    frame_ = frame;
    entries_ = 0;
    struct Level {
      const TimelinePlayer* player;
      DisplayList::const_iterator next;
      Matrix matrix;
      ColorTransform cxform;
      std::string prefix;
      std::vector<size_t> outerMasks;
      // Clip layers of this list in force: the mask and its last depth.
      std::vector<std::pair<size_t, uint16_t>> clips;
    };
    std::vector<Level> stack;
    stack.push_back({&player, player.List().begin(), {}, {}, "", {}, {}});
    while (!stack.empty()) {
      Level& level = stack.back();
      if (level.next == level.player->List().end()) {
        stack.pop_back();
        continue;
      }
      const uint16_t depth = level.next->first;
      const Instance& instance = level.next->second;
      ++level.next;
      std::erase_if(level.clips,
                    [depth](const auto& c) { return c.second < depth; });
      std::vector<size_t> masks = level.outerMasks;
      for (const auto& clip : level.clips) masks.push_back(clip.first);
      std::string key = level.prefix + instance.key;
      const Matrix m = level.matrix.Then(instance.matrix);
      if (!m.IsFinite())
        ThrowRefused(
            "byte " + std::to_string(instance.offset) +
                (level.player->SpriteId()
                     ? ", sprite " + std::to_string(level.player->SpriteId())
                     : ""),
            "a matrix of this sprite is not a number");
      const ColorTransform cx = level.cxform.Then(instance.cxform);
      Count(instance.offset, 1 + masks.size());
      if (instance.clipDepth) {
        Mask mask{std::move(key), {}};
        AddMaskDrawings(instance, m, mask.drawings);
        level.clips.emplace_back(scene.masks.size(), instance.clipDepth);
        scene.masks.push_back(std::move(mask));
        continue;
      }
      const auto it = movie_.characters.find(instance.characterId);
      if (it == movie_.characters.end())
        ThrowMalformed(instance.offset,
                       "a placement of character " +
                           std::to_string(instance.characterId) +
                           ", which the movie does not define");
      const Character& character = it->second;
      if (std::holds_alternative<const SWFDefineShape*>(character) ||
          std::holds_alternative<const SWFDefineText2*>(character)) {
        Item& item = scene.items.emplace_back();
        item.key = std::move(key);
        item.masks = std::move(masks);
        item.drawing = {instance.characterId, m, cx};
      } else if (instance.sprite) {
        const TimelinePlayer* sprite = instance.sprite.get();
        // level is not used past here: the push may move it.
        stack.push_back({sprite,
                         sprite->List().begin(),
                         m,
                         cx,
                         std::move(key) + "/",
                         std::move(masks),
                         {}});
      } else if (const Button* button = std::get_if<Button>(&character)) {
        scene.items.push_back(ButtonItem(*button, key, std::move(masks),
                                         {instance.characterId, m, cx},
                                         instance.offset));
      }
    }
  }

 private:
  // Entries of the frame being built, against the bound of one frame and
  // the budget of playing.
  void Count(uint64_t offset, size_t entries) {
    entries_ += entries;
    if (entries_ > static_cast<size_t>(kMaxFrameEntries))
      ThrowBeyondLimit(offset, FrameName(frame_) + " draws more than " +
                                   std::to_string(kMaxFrameEntries) +
                                   " objects");
    for (size_t i = 0; i < entries; ++i) context_.budget.Step(offset);
  }

  Item ButtonItem(const Button& button, const std::string& key,
                  std::vector<size_t> masks, const Drawing& drawing,
                  uint64_t offset) {
    Item item;
    item.key = key;
    item.masks = std::move(masks);
    item.drawing = drawing;
    item.button = true;
    item.actions = button.releaseActions;
    std::vector<const SWFButtonRecord*> records;
    for (const SWFButtonRecord& r : button.records) records.push_back(&r);
    std::stable_sort(records.begin(), records.end(), [](auto* a, auto* b) {
      return a->PlaceDepth < b->PlaceDepth;
    });
    for (const SWFButtonRecord* r : records) {
      Item::State state;
      state.up = r->ButtonStateUp;
      state.over = r->ButtonStateOver;
      state.down = r->ButtonStateDown;
      state.hitTest = r->ButtonStateHitTest;
      const Matrix m = drawing.matrix.Then(MatrixOf(r->PlaceMatrix));
      const ColorTransform cx =
          drawing.cxform.Then(ColorTransformOf(r->ColorTransform));
      for (const Drawing& d : StaticDrawings(r->CharacterID, m, cx, offset)) {
        state.drawing = d;
        item.states.push_back(state);
      }
    }
    return item;
  }

  // The shapes and texts a character shows standing still: itself, or a
  // one-frame sprite's content, sprites within it resolved in turn. Each
  // object found, drawn or resolved, is an entry of the frame, counted as
  // it is found: what waits its turn is bounded too.
  std::vector<Drawing> StaticDrawings(CharacterId id, const Matrix& m,
                                      const ColorTransform& cx,
                                      uint64_t offset) {
    std::vector<Drawing> out;
    std::vector<Drawing> todo{{id, m, cx}};  // the last comes next
    Count(offset, 1);
    while (!todo.empty()) {
      const Drawing next = todo.back();
      todo.pop_back();
      context_.budget.Step(offset);
      if (movie_.Find<SWFDefineShape>(next.characterId) ||
          movie_.Find<SWFDefineText2>(next.characterId)) {
        out.push_back(next);
        continue;
      }
      const Sprite* sprite = movie_.Find<Sprite>(next.characterId);
      if (!sprite) continue;
      if (sprite->frames.size() > 1)
        ThrowRefused("sprite " + std::to_string(next.characterId),
                     "an animated sprite inside a button or a mask cannot be "
                     "exported");
      // Frame 1 of the sprite, as a player enters it; the sprites in it
      // are resolved here, not played.
      TimelinePlayer player(context_, sprite->frames, 1, next.characterId,
                            false);
      player.Start();
      const DisplayList& list = player.List();
      Count(offset, list.size());
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        todo.push_back({it->second.characterId,
                        next.matrix.Then(it->second.matrix),
                        next.cxform.Then(it->second.cxform)});
    }
    return out;
  }

  void AddMaskDrawings(const Instance& instance, const Matrix& m,
                       std::vector<Drawing>& out) {
    struct Layer {
      const Instance* instance;
      Matrix matrix;
    };
    std::vector<Layer> todo{{&instance, m}};  // the last comes next
    while (!todo.empty()) {
      const Layer next = todo.back();
      todo.pop_back();
      if (next.instance->sprite) {
        const DisplayList& list = next.instance->sprite->List();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
          todo.push_back({&it->second, next.matrix.Then(it->second.matrix)});
        continue;
      }
      for (const Drawing& d :
           StaticDrawings(next.instance->characterId, next.matrix,
                          ColorTransform{}, next.instance->offset))
        out.push_back(d);
    }
  }

  Context& context_;
  const Movie& movie_;
  uint32_t frame_ = 0;
  size_t entries_ = 0;
};

// A scene as one number, to tell whether a frame shows the same again.
class Fingerprint {
 public:
  uint64_t Of(const Scene& scene) {
    hash_ = 14695981039346656037ull;
    for (const Item& item : scene.items) {
      Add(item.key);
      AddNumber(item.masks.size());
      for (size_t mask : item.masks) AddNumber(mask);
      Add(item.drawing);
      AddNumber(item.states.size());
      for (const Item::State& s : item.states) {
        AddNumber((s.up ? 1 : 0) | (s.over ? 2 : 0) | (s.down ? 4 : 0) |
                  (s.hitTest ? 8 : 0));
        Add(s.drawing);
      }
    }
    for (const Mask& mask : scene.masks) {
      Add(mask.key);
      AddNumber(mask.drawings.size());
      for (const Drawing& d : mask.drawings) Add(d);
    }
    return hash_;
  }

 private:
  // A word at a time, each mixed through, so that a change anywhere in it
  // reaches every bit.
  void AddNumber(uint64_t n) {
    hash_ = (hash_ ^ n) * 0x9E3779B97F4A7C15ull;
    hash_ ^= hash_ >> 29;
  }
  void Add(double value) { AddNumber(std::bit_cast<uint64_t>(value)); }
  void Add(const std::string& text) {
    AddNumber(text.size());
    for (size_t i = 0; i < text.size(); i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, text.data() + i, std::min<size_t>(8, text.size() - i));
      AddNumber(word);
    }
  }
  void Add(const Drawing& d) {
    AddNumber(d.characterId);
    for (double v : {d.matrix.a, d.matrix.b, d.matrix.c, d.matrix.d,
                     d.matrix.tx, d.matrix.ty})
      Add(v);
    for (int i = 0; i < 4; ++i) {
      Add(d.cxform.mult[i]);
      Add(d.cxform.add[i]);
    }
  }

  uint64_t hash_ = 0;
};

// The longest a sprite may run while the movie stands or loops before the
// picture is taken as settled.
uint32_t LongestSprite(const Movie& movie) {
  uint32_t longest = 1;
  for (const auto& [id, character] : movie.characters)
    if (const Sprite* sprite = std::get_if<Sprite>(&character))
      longest = std::max(longest, static_cast<uint32_t>(sprite->frames.size()));
  return longest;
}

uint32_t FrameCountOf(const Movie& movie) {
  return std::max<uint32_t>(movie.frameCount, 1);
}

}  // namespace

Playhead AfterAction(const Action& action, Playhead from, uint32_t count) {
  const uint32_t last = count ? count - 1 : 0;
  switch (action.op) {
    case Action::Stop:
      return {from.frame, false};
    case Action::Play:
      return {from.frame, true};
    case Action::NextFrame:
      return {std::min(from.frame + 1, last), false};
    case Action::PreviousFrame:
      return {from.frame ? from.frame - 1 : 0, false};
    case Action::GotoFrame:
      return {std::min(action.frame, last), false};
  }
  return from;
}

// Plays from frame 1 until a frame shows again or playing stops. Without
// sprites a frame shows the same whenever it shows; with them, each frame
// shown is remembered as its fingerprint, and the frames after a stop, or
// another round of a loop, must show the same again.
Playback Play(const Movie& movie) {
  Playback playback;
  playback.frameRate = movie.frameRate > 0 ? movie.frameRate : 12;
  playback.stage = movie.frameSize;
  if (movie.background) playback.background = *movie.background;
  const uint32_t count = FrameCountOf(movie);
  playback.frameCount = count;
  playback.frameActions.resize(count);
  for (uint32_t f = 0; f < count && f < movie.frames.size(); ++f)
    playback.frameActions[f] = movie.frames[f].actions;

  Context context(movie);
  SceneBuilder scenes(context);
  Fingerprint fingerprint;
  // Sprites of one frame never change: only longer ones can play on.
  const uint32_t longest = LongestSprite(movie);
  const bool settles = longest > 1;
  std::vector<uint64_t> shown;  // by frame, with sprites
  if (settles) shown.resize(count);
  Scene scene;
  const auto picture = [&](const TimelinePlayer& player, uint32_t frame) {
    scenes.Build(player, frame, scene);
    return fingerprint.Of(scene);
  };
  std::vector<bool> seen(count, false);
  TimelinePlayer main(context, movie.frames, count);
  main.Start();
  const uint32_t settle = longest + 1;
  uint32_t frame = main.Current();
  if (frame != 0) playback.unordered = "frame 1 goes to " + FrameName(frame);
  if (settles) shown[frame] = picture(main, frame);
  seen[frame] = true;
  playback.played.push_back(frame);
  for (;;) {
    if (!main.Playing()) {
      playback.holdFrame = frame;
      for (uint32_t tick = 0; settles && tick < settle; ++tick) {
        main.Tick();
        if (main.Current() != frame || picture(main, frame) != shown[frame])
          ThrowRefused(FrameName(frame),
                       "the movie stops here, but a sprite in it plays on, "
                       "which the export cannot show");
      }
      break;
    }
    main.Tick();
    const uint32_t next = main.Current();
    // A frame whose actions go elsewhere is never shown.
    if (main.Entered() != next && playback.unordered.empty())
      playback.unordered =
          FrameName(main.Entered()) + " goes to " + FrameName(next);
    if (seen[next]) {
      if (next == 0 && frame + 1 == count && main.Playing() &&
          playback.unordered.empty()) {
        playback.loops = true;
        playback.holdFrame = count - 1;
        // Another round must show the same frames: sprites in step.
        const uint64_t rounds =
            std::min<uint64_t>(uint64_t{settle} * count, 65536);
        for (uint64_t round = 0; settles && round < rounds; ++round) {
          const uint32_t f = main.Current();
          if (picture(main, f) != shown[f])
            ThrowRefused(FrameName(f),
                         "a sprite runs out of step with the movie's loop, "
                         "which the export cannot show");
          main.Tick();
        }
      } else if (playback.unordered.empty()) {
        playback.unordered =
            FrameName(frame) + " goes back to " + FrameName(next);
      }
      break;
    }
    if (next != frame + 1 && playback.unordered.empty())
      playback.unordered = FrameName(frame) + " goes to " + FrameName(next);
    frame = next;
    if (settles) shown[frame] = picture(main, frame);
    seen[frame] = true;
    playback.played.push_back(frame);
  }
  return playback;
}

// The scenes of played frames come from a player that plays the movie
// again, tick by tick; the others from one that steps from frame to frame.
struct FrameScenes::State {
  State(const Movie& m, const Playback& p)
      : movie(m), playback(p), context(m), builder(context) {
    tickOf.assign(FrameCountOf(m), -1);
    for (size_t t = 0; t < p.played.size(); ++t)
      if (p.played[t] < tickOf.size())
        tickOf[p.played[t]] = static_cast<int64_t>(t);
  }

  const Movie& movie;
  const Playback& playback;
  Context context;
  SceneBuilder builder;
  std::vector<int64_t> tickOf;  // by frame: the tick playing shows it, or -1
  std::unique_ptr<TimelinePlayer> player;
  int64_t playerTick = 0;
  std::unique_ptr<TimelinePlayer> stepper;
  uint32_t stepperFrame = 0;
  Scene scene;
  int64_t sceneFrame = -1;  // the frame scene shows
  // The scenes made first, kept while they hold few entries in all: a
  // writer that goes through the frames twice, or a slide show of a chart,
  // makes each once.
  std::map<uint32_t, Scene> kept;
  size_t keptEntries = 0;
  static constexpr size_t kKeptEntries = size_t{1} << 12;

  const Scene& Keep(uint32_t frame) {
    size_t entries = scene.masks.size();
    for (const Item& item : scene.items)
      entries += 1 + item.states.size() + item.masks.size();
    for (const Mask& mask : scene.masks) entries += mask.drawings.size();
    sceneFrame = frame;
    if (keptEntries + entries > kKeptEntries) return scene;
    keptEntries += entries;
    const Scene& stored = kept.emplace(frame, std::move(scene)).first->second;
    scene = Scene{};
    return stored;
  }
};

FrameScenes::FrameScenes(const Movie& movie, const Playback& playback)
    : state_(std::make_unique<State>(movie, playback)) {}

FrameScenes::~FrameScenes() = default;

const Scene& FrameScenes::SceneOf(uint32_t frame) {
  State& s = *state_;
  const uint32_t count = FrameCountOf(s.movie);
  frame = std::min(frame, count - 1);
  if (auto it = s.kept.find(frame); it != s.kept.end()) return it->second;
  if (s.sceneFrame == frame) return s.scene;
  s.sceneFrame = -1;
  if (const int64_t tick = s.tickOf[frame]; tick >= 0) {
    if (!s.player || s.playerTick > tick) {
      s.player.reset();
      s.player =
          std::make_unique<TimelinePlayer>(s.context, s.movie.frames, count);
      s.player->Start();
      s.playerTick = 0;
    }
    for (; s.playerTick < tick; ++s.playerTick) s.player->Tick();
    s.builder.Build(*s.player, frame, s.scene);
    return s.Keep(frame);
  }
  if (!s.stepper || s.stepperFrame > frame) {
    s.stepper.reset();
    s.stepper =
        std::make_unique<TimelinePlayer>(s.context, s.movie.frames, count);
    s.stepper->Start(false);
    s.stepperFrame = 0;
  }
  s.stepper->GotoFrame(frame);
  s.stepperFrame = frame;
  s.builder.Build(*s.stepper, frame, s.scene);
  return s.Keep(frame);
}

std::vector<uint16_t> DepthsOf(const std::string& key) {
  std::vector<uint16_t> depths;
  size_t start = 0;
  for (;;) {
    depths.push_back(static_cast<uint16_t>(std::stoul(key.substr(start))));
    const size_t slash = key.find('/', start);
    if (slash == std::string::npos) return depths;
    start = slash + 1;
  }
}

}  // namespace swfgen::playback
