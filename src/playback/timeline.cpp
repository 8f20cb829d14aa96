#include "playback/timeline.h"

#include <algorithm>
#include <map>
#include <memory>

#include "playback/movie_error.h"

namespace swfgen::playback {
namespace {

// Frame actions that jump from frame to frame in one tick: more than this
// many is a loop that never shows a frame.
constexpr int kMaxJumpsPerTick = 64;

std::string FrameName(uint32_t frame) {
  return "frame " + std::to_string(frame + 1);
}

class TimelinePlayer;

// An object on a display list.
struct Instance {
  uint32_t placedFrame = 0;
  uint16_t characterId = 0;
  Matrix matrix;
  ColourTransform cxform;
  uint16_t clipDepth = 0;
  std::shared_ptr<TimelinePlayer> sprite;  // its own timeline, if a sprite
  bool newThisTick = false;
  uint64_t offset = 0;  // of the tag that placed it
};

// One timeline (the movie's or a sprite's) with its display list and
// playhead, as a player runs it.
class TimelinePlayer {
 public:
  TimelinePlayer(const Movie& movie, const std::vector<Frame>& frames,
                 uint32_t frameCount)
      : movie_(movie),
        frames_(frames),
        count_(std::max<uint32_t>(frameCount, 1)) {}

  // Enters frame 1 and runs its actions, unless only its display list is
  // wanted.
  void Start(bool runActions = true) {
    current_ = 0;
    EnterFrame(0);
    if (runActions) RunActions();
  }

  // One tick: the next frame when playing (the first after the last), and
  // one tick of every sprite that was there before.
  void Tick() {
    std::vector<TimelinePlayer*> children;
    for (auto& [depth, instance] : list_)
      if (instance.sprite) children.push_back(instance.sprite.get());
    for (auto& [depth, instance] : list_) instance.newThisTick = false;
    entered_ = current_;
    if (playing_ && count_ > 1) {
      GotoFrame(current_ + 1 < count_ ? current_ + 1 : 0);
      entered_ = current_;
      RunActions();
    }
    for (auto& [depth, instance] : list_)
      if (instance.sprite && !instance.newThisTick) instance.sprite->Tick();
  }

  // The display list of frame target, as a goto builds it: forwards from
  // here, or from frame 1 again going back; objects that stay keep their
  // sprites' playheads. Runs no actions.
  void GotoFrame(uint32_t target) {
    target = std::min(target, count_ - 1);
    if (target == current_) return;
    if (target < current_) {
      std::map<uint16_t, Instance> before = std::move(list_);
      list_.clear();
      for (uint32_t f = 0; f <= target; ++f) EnterFrame(f);
      for (auto& [depth, instance] : list_) {
        auto old = before.find(depth);
        if (old != before.end() && old->second.sprite &&
            old->second.placedFrame == instance.placedFrame &&
            old->second.characterId == instance.characterId) {
          instance.sprite = old->second.sprite;
          instance.newThisTick = old->second.newThisTick;
        }
      }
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
        ThrowRefused(FrameName(current_),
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
    GotoFrame(after.frame);
    playing_ = after.playing;
    return current_ != before;
  }

  uint32_t Current() const { return current_; }
  // The frame the last tick entered, before its actions ran.
  uint32_t Entered() const { return entered_; }
  bool Playing() const { return playing_; }
  uint32_t Count() const { return count_; }
  const std::map<uint16_t, Instance>& List() const { return list_; }

 private:
  void EnterFrame(uint32_t f) {
    if (f >= frames_.size()) return;
    for (const Placement& p : frames_[f].placements) Apply(p, f);
  }

  void Apply(const Placement& p, uint32_t f) {
    if (p.kind == Placement::Remove) {
      list_.erase(p.depth);
      return;
    }
    auto existing = list_.find(p.depth);
    if (p.move && existing != list_.end()) {
      Instance& instance = existing->second;
      if (p.characterId && *p.characterId != instance.characterId) {
        instance.characterId = *p.characterId;
        instance.placedFrame = f;
        instance.offset = p.offset;
        instance.sprite = NewSprite(instance.characterId);
      }
      if (p.matrix) instance.matrix = *p.matrix;
      if (p.cxform) instance.cxform = *p.cxform;
      if (p.clipDepth) instance.clipDepth = *p.clipDepth;
      return;
    }
    if (!p.characterId) return;  // moves nothing: the depth is empty
    Instance instance;
    instance.placedFrame = f;
    instance.characterId = *p.characterId;
    instance.matrix = p.matrix.value_or(Matrix{});
    instance.cxform = p.cxform.value_or(ColourTransform{});
    instance.clipDepth = p.clipDepth.value_or(0);
    instance.offset = p.offset;
    instance.sprite = NewSprite(instance.characterId);
    instance.newThisTick = true;
    list_[p.depth] = std::move(instance);
  }

  std::shared_ptr<TimelinePlayer> NewSprite(uint16_t id) {
    const Sprite* sprite = movie_.Find<Sprite>(id);
    if (!sprite) return nullptr;
    auto player = std::make_shared<TimelinePlayer>(
        movie_, sprite->frames, static_cast<uint32_t>(sprite->frames.size()));
    player->Start();
    return player;
  }

  const Movie& movie_;
  const std::vector<Frame>& frames_;
  uint32_t count_;
  uint32_t current_ = 0;
  uint32_t entered_ = 0;
  bool playing_ = true;
  std::map<uint16_t, Instance> list_;
};

// What a display list draws, nested sprites and buttons resolved.
class SceneBuilder {
 public:
  explicit SceneBuilder(const Movie& movie) : movie_(movie) {}

  Scene Build(const TimelinePlayer& player) {
    Scene scene;
    Add(player, Matrix{}, ColourTransform{}, "", {}, scene);
    return scene;
  }

 private:
  void Add(const TimelinePlayer& player, const Matrix& matrix,
           const ColourTransform& cxform, const std::string& prefix,
           const std::vector<size_t>& outerMasks, Scene& scene) {
    // Clip layers of this list in force: the mask and its last depth.
    std::vector<std::pair<size_t, uint16_t>> clips;
    for (const auto& [depth, instance] : player.List()) {
      const uint16_t here = depth;
      std::erase_if(clips, [here](const auto& c) { return c.second < here; });
      std::vector<size_t> masks = outerMasks;
      for (const auto& clip : clips) masks.push_back(clip.first);
      const std::string key = prefix + std::to_string(depth) + "." +
                              std::to_string(instance.placedFrame) + "." +
                              std::to_string(instance.characterId);
      const Matrix m = matrix.Then(instance.matrix);
      const ColourTransform cx = cxform.Then(instance.cxform);
      if (instance.clipDepth) {
        Mask mask{key, {}};
        AddMaskDrawings(instance, m, mask.drawings);
        clips.emplace_back(scene.masks.size(), instance.clipDepth);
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
      if (std::holds_alternative<Shape>(character) ||
          std::holds_alternative<Text>(character)) {
        Item item;
        item.key = key;
        item.masks = masks;
        item.drawing = {instance.characterId, m, cx};
        scene.items.push_back(std::move(item));
      } else if (instance.sprite) {
        Add(*instance.sprite, m, cx, key + "/", masks, scene);
      } else if (const Button* button = std::get_if<Button>(&character)) {
        scene.items.push_back(
            ButtonItem(*button, key, masks, {instance.characterId, m, cx}));
      }
    }
  }

  Item ButtonItem(const Button& button, const std::string& key,
                  const std::vector<size_t>& masks, const Drawing& drawing) {
    Item item;
    item.key = key;
    item.masks = masks;
    item.drawing = drawing;
    item.button = true;
    item.actions = button.releaseActions;
    std::vector<const ButtonRecord*> records;
    for (const ButtonRecord& r : button.records) records.push_back(&r);
    std::stable_sort(records.begin(), records.end(),
                     [](auto* a, auto* b) { return a->depth < b->depth; });
    for (const ButtonRecord* r : records) {
      Item::State state;
      state.up = r->up;
      state.over = r->over;
      state.down = r->down;
      state.hitTest = r->hitTest;
      const Matrix m = drawing.matrix.Then(r->matrix);
      const ColourTransform cx = drawing.cxform.Then(r->cxform);
      for (const Drawing& d : StaticDrawings(r->characterId, m, cx)) {
        state.drawing = d;
        item.states.push_back(state);
      }
    }
    return item;
  }

  // The shapes and texts a character shows standing still: itself, or a
  // one-frame sprite's content.
  std::vector<Drawing> StaticDrawings(uint16_t id, const Matrix& m,
                                      const ColourTransform& cx) {
    if (movie_.Find<Shape>(id) || movie_.Find<Text>(id)) return {{id, m, cx}};
    const Sprite* sprite = movie_.Find<Sprite>(id);
    if (!sprite) return {};
    if (sprite->frames.size() > 1)
      ThrowRefused("sprite " + std::to_string(id),
                   "an animated sprite inside a button or a mask cannot be "
                   "exported");
    TimelinePlayer player(movie_, sprite->frames, 1);
    player.Start();
    std::vector<Drawing> out;
    for (const auto& [depth, instance] : player.List())
      for (const Drawing& d :
           StaticDrawings(instance.characterId, m.Then(instance.matrix),
                          cx.Then(instance.cxform)))
        out.push_back(d);
    return out;
  }

  void AddMaskDrawings(const Instance& instance, const Matrix& m,
                       std::vector<Drawing>& out) {
    if (instance.sprite) {
      for (const auto& [depth, inner] : instance.sprite->List())
        AddMaskDrawings(inner, m.Then(inner.matrix), out);
      return;
    }
    for (const Drawing& d :
         StaticDrawings(instance.characterId, m, ColourTransform{}))
      out.push_back(d);
  }

  const Movie& movie_;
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

Playback Play(const Movie& movie) {
  Playback playback;
  playback.frameRate = movie.frameRate > 0 ? movie.frameRate : 12;
  playback.stage = movie.frameSize;
  if (movie.background) playback.background = *movie.background;
  const uint32_t count = std::max<uint32_t>(movie.frameCount, 1);
  playback.frames.resize(count);
  playback.frameActions.resize(count);
  for (uint32_t f = 0; f < count && f < movie.frames.size(); ++f)
    playback.frameActions[f] = movie.frames[f].actions;

  SceneBuilder scenes(movie);
  std::vector<bool> seen(count, false);
  TimelinePlayer main(movie, movie.frames, count);
  main.Start();
  const uint32_t settle = LongestSprite(movie) + 1;
  uint32_t frame = main.Current();
  if (frame != 0) playback.unordered = "frame 1 goes to " + FrameName(frame);
  playback.frames[frame] = scenes.Build(main);
  seen[frame] = true;
  for (;;) {
    if (!main.Playing()) {
      playback.holdFrame = frame;
      for (uint32_t tick = 0; tick < settle; ++tick) {
        main.Tick();
        if (main.Current() != frame ||
            !(scenes.Build(main) == playback.frames[frame]))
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
        for (uint32_t round = 0; round < settle * count && round < 65536;
             ++round) {
          const uint32_t f = main.Current();
          if (!(scenes.Build(main) == playback.frames[f]))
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
    playback.frames[frame] = scenes.Build(main);
    seen[frame] = true;
  }

  // Frames playing never shows: stepped to one by one, as a player's
  // Forward does.
  TimelinePlayer stepper(movie, movie.frames, count);
  stepper.Start(false);
  for (uint32_t f = 0; f < count; ++f) {
    if (f) stepper.GotoFrame(f);
    if (!seen[f]) playback.frames[f] = scenes.Build(stepper);
  }
  return playback;
}

}  // namespace swfgen::playback
