#include "playback/export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "playback/chart_reading.h"
#include "playback/clock.h"
#include "playback/defs.h"
#include "playback/movie_error.h"
#include "playback/page_script.h"
#include "playback/scene_text.h"
#include "playback/svg_format.h"
#include "playback/text_decoding.h"

namespace swfgen::playback {
namespace {

// What a button's release actions do, as the page script reads them.
std::string ActionCodes(const std::vector<Action>& actions) {
  std::string codes;
  for (const Action& a : actions) codes += a.Code();
  return codes;
}

// A button's name for screen readers: the text it shows, else what it does.
std::string ButtonLabel(const Movie& movie, const Item& item) {
  std::string shown;
  for (const Item::State& state : item.states)
    if (state.up)
      if (const SWFDefineText2* text =
              movie.Find<SWFDefineText2>(state.drawing.characterId))
        shown += (shown.empty() ? "" : " ") + TextOf(movie, *text);
  if (!shown.empty()) return shown;
  return item.actions.empty() ? "Button" : item.actions.front().Words();
}

// The frame a button's actions go to, whether they stop there or play
// on; none when they stay.
std::optional<uint32_t> Destination(const std::vector<Action>& actions,
                                    uint32_t frame, uint32_t count) {
  Playhead at{frame, false};
  for (const Action& a : actions) at = AfterAction(a, at, count);
  if (at.frame == frame) return std::nullopt;
  return at.frame;
}

// One element of the picture: an item drawn with one paint and clip,
// at the positions where it shows.
struct Element {
  std::vector<uint16_t> depths;
  size_t order = 0;   // first seen, to break ties
  std::string open;   // the element's start tag up to its attributes
  std::string close;  // "/>" or its content and end tag
  std::vector<std::string> clips;
  // Where it shows, in the order of the positions, and how: runs of
  // positions next to each other that show it alike.
  struct Sample {
    size_t position = 0;  // the first of the run
    size_t count = 1;
    Matrix matrix;
    double alpha = 1;
    size_t End() const { return position + count; }
  };
  std::vector<Sample> samples;
  bool movable = false;  // its transform is set on it, not in its content
  // A chart's button: "Next" or "Back", named by where its actions go
  // from the first frame it shows in.
  std::string direction;
  std::vector<Action> actions;
};

class Document {
 public:
  Document(const Movie& movie, const Playback& playback,
           const ExportOptions& options, bool html)
      : movie_(movie),
        playback_(playback),
        options_(options),
        html_(html),
        defs_(movie, html ? options.id + "-" : ""),
        scenes_(movie, playback) {}

  std::string Svg(const Clock& clock) {
    clock_ = clock;
    chart_ = ReadChart(movie_, playback_, scenes_);
    CollectElements();
    const SWFRect& stage = playback_.stage;
    const double width = (stage.Xmax - stage.Xmin) / 20.0;
    const double height = (stage.Ymax - stage.Ymin) / 20.0;
    const std::string label = Title();
    const std::string body = Elements();
    const bool styled = animated_ || (html_ && hasButtons_);
    // A picture is an image with its name and description; a page's
    // buttons cannot be inside one (an image's content is not read out),
    // so there the picture is the stage's background and the buttons its
    // neighbours in a group.
    const bool group = html_ && hasButtons_;
    std::string named;
    if (!label.empty()) named += "<title>" + label + "</title>";
    if (chart_)
      named += "<desc>" + XmlEscape(chart_->Description()) + "</desc>";
    std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    // The id scopes the style and the script; a still picture has neither.
    if (styled || html_) head += " id=\"" + options_.id + "\"";
    head += " viewBox=\"" + Twips(stage.Xmin) + " " + Twips(stage.Ymin) + " " +
            Decimal(width, 2) + " " + Decimal(height, 2) + "\"";
    // Responsive, the width is the container's and the height follows the
    // view box's proportions.
    if (options_.responsive)
      head += " width=\"100%\"";
    else
      head += " width=\"" + Decimal(width * options_.scale, 3) +
              "\" height=\"" + Decimal(height * options_.scale, 3) + "\"";
    head += group ? " role=\"group\"" : " role=\"img\"";
    if (group && chart_) head += " data-s=\"" + XmlEscape(FrameNames()) + "\"";
    if (!label.empty()) head += " aria-label=\"" + label + "\"";
    // Shapes fill by the even-odd rule; lines have round caps and joins.
    head += " fill-rule=\"evenodd\"";
    if (defs_.HasStrokes())
      head += " stroke-linecap=\"round\" stroke-linejoin=\"round\"";
    head += ">\n";
    if (!group && !named.empty()) head += named + "\n";
    if (styled) head += "<style>" + StyleBefore();
    // The animations may be most of the page: it is written around them,
    // in place.
    std::string out = std::move(css_);
    css_.clear();
    out.reserve(out.size() + head.size() + defs_.Markup().size() + body.size() +
                4096);
    out.insert(0, head);
    if (styled) out += StyleAfter() + "</style>\n";
    if (!defs_.Markup().empty()) {
      out += "<defs>";
      out += defs_.Markup();
      out += "</defs>\n";
    }
    if (!options_.transparent || (group && !named.empty())) {
      out += "<rect";
      if (stage.Xmin) out += " x=\"" + Twips(stage.Xmin) + "\"";
      if (stage.Ymin) out += " y=\"" + Twips(stage.Ymin) + "\"";
      out += " width=\"" + Decimal(width, 2) + "\" height=\"" +
             Decimal(height, 2) + "\" fill=\"" +
             (options_.transparent ? "none" : HexColor(playback_.background)) +
             "\"";
      if (group && !named.empty())
        out +=
            " role=\"img\" aria-label=\"" + label + "\">" + named + "</rect>\n";
      else
        out += "/>\n";
    }
    out += body;
    if (html_ && hasButtons_) out += Script();
    out += "</svg>\n";
    return out;
  }

  // The chart's title, else what the frames shown say: the title and the
  // label of the picture.
  std::string Title() const {
    if (chart_ && !chart_->title.empty()) return XmlEscape(chart_->title);
    return XmlEscape(texts_);
  }

  const std::optional<ChartReading>& Chart() const { return chart_; }

  FrameScenes& Scenes() { return scenes_; }

 private:
  // Every element of every position, in the order a frame draws them. The
  // frames come one at a time, twice: first for the texts' scales and what
  // they say, then for the elements.
  void CollectElements() {
    const size_t positions = clock_.frames.size();
    TextCollector texts(movie_);
    for (size_t p = 0; p < positions; ++p) {
      const Scene& scene = scenes_.SceneOf(clock_.frames[p]);
      texts.Add(scene);
      for (const Item& item : scene.items) {
        NoteScale(item.drawing);
        for (const Item::State& state : item.states) NoteScale(state.drawing);
      }
    }
    texts_ = texts.Text();
    for (size_t p = 0; p < positions; ++p) {
      const Scene& scene = scenes_.SceneOf(clock_.frames[p]);
      for (const Item& item : scene.items) AddItem(scene, item, p);
    }
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
      const Element& x = elements_[a];
      const Element& y = elements_[b];
      if (x.depths != y.depths) return x.depths < y.depths;
      return x.order < y.order;
    });
  }

  void NoteScale(const Drawing& drawing) {
    if (const SWFDefineText2* text =
            movie_.Find<SWFDefineText2>(drawing.characterId))
      defs_.SetLargestScale(
          drawing.characterId,
          drawing.matrix.Then(MatrixOf(text->TextMatrix)).ScaleFactor() *
              options_.scale);
  }

  void AddItem(const Scene& scene, const Item& item, size_t position) {
    std::vector<std::string> clips;
    for (size_t mask : item.masks)
      clips.push_back(defs_.Clip(scene.masks[mask]));
    // Written again for each object of each frame: kept, with their room.
    std::string& open = open_;
    std::string& close = close_;
    open.clear();
    close.clear();
    Matrix matrix;
    double alpha = 1;
    bool movable = false;
    if (item.button) {
      hasButtons_ = true;
      ButtonMarkup(item, open, close);
      if (close.empty()) return;
    } else {
      const Paint paint = defs_.PaintOf(item.drawing);
      if (paint.def.empty()) return;
      open += "<use href=\"#";
      open += paint.def;
      open += '"';
      close = "/>";
      matrix = item.drawing.matrix;
      alpha = paint.alpha;
      movable = true;
    }
    // An object as the frame before drew it is the element it was; only a
    // change makes its identity again.
    size_t& recent = recent_.try_emplace(item.key, kNoElement).first->second;
    const auto same = [&](const Element& e) {
      if (e.open != open || e.close != close || e.clips != clips) return false;
      const Element::Sample& last = e.samples.back();
      return options_.smooth || (last.matrix == matrix && last.alpha == alpha);
    };
    if (recent == kNoElement || !same(elements_[recent])) {
      std::string identity = item.key + "|" + open + close;
      for (const std::string& clip : clips) identity += "|" + clip;
      // Frame by frame, each placement of an object is an element of its
      // own that only shows and hides: a browser draws a transform it
      // animates through a layer it scales, softer than the movie's edges.
      if (!options_.smooth)
        identity += "|" + SvgTransform(matrix) + "|" + Decimal(alpha, 6);
      recent = byIdentity_.emplace(identity, elements_.size()).first->second;
    }
    if (recent == elements_.size()) {
      Element e;
      e.depths = DepthsOf(item.key);
      e.order = elements_.size();
      e.open = open;
      e.close = close;
      e.clips = clips;
      e.movable = movable;
      if (item.button && html_ && chart_) {
        e.direction = ChartButtonDirection(item);
        e.actions = item.actions;
      }
      order_.push_back(elements_.size());
      elements_.push_back(std::move(e));
    }
    Element& e = elements_[recent];
    if (!e.samples.empty()) {
      Element::Sample& last = e.samples.back();
      // An object drawn twice in one frame (a button's states) counts once.
      if (last.End() > position) return;
      if (last.End() == position && last.matrix == matrix &&
          last.alpha == alpha) {
        ++last.count;
        return;
      }
    }
    e.samples.push_back({position, 1, matrix, alpha});
  }

  // A button: in a page, a focusable group whose states show as the
  // pointer and keys use it; elsewhere its up state.
  void ButtonMarkup(const Item& item, std::string& open, std::string& close) {
    if (!html_) {
      std::string content;
      for (const Item::State& state : item.states)
        if (state.up) content += StateUse(state.drawing);
      open = "<g";
      if (!content.empty()) close = ">" + content + "</g>";
      return;
    }
    std::string content;
    const std::pair<char, bool Item::State::*> groups[] = {
        {'u', &Item::State::up},
        {'o', &Item::State::over},
        {'d', &Item::State::down},
        {'h', &Item::State::hitTest}};
    for (const auto& [name, member] : groups) {
      std::string uses;
      for (const Item::State& state : item.states)
        if (state.*member) uses += StateUse(state.drawing);
      if (!uses.empty())
        content += "<g class=\"" + std::string(1, name) + "\">" + uses + "</g>";
    }
    // A chart's buttons are named by the slide they go to, which the page
    // script names again as the slides change.
    open = "<g class=\"b\" role=\"button\" tabindex=\"0\"";
    if (chart_)
      open += " data-n=\"" + ChartButtonDirection(item) + "\"";
    else
      open += " aria-label=\"" + XmlEscape(ButtonLabel(movie_, item)) + "\"";
    open += " data-a=\"" + ActionCodes(item.actions) + "\" data-d=\"" +
            std::to_string(DepthsOf(item.key).front()) + "\"";
    close = ">" + content + "</g>";
  }

  // The chart's next button stands at depth 3; its back button elsewhere.
  static std::string ChartButtonDirection(const Item& item) {
    return DepthsOf(item.key) == std::vector<uint16_t>{3} ? "Next" : "Back";
  }

  // What a chart's slide is called: its row's label, or its number.
  std::string SlideName(uint32_t frame) const {
    const size_t row = chart_->rowOfFrame.at(frame);
    const std::string& label = chart_->rows[row].label;
    return label.empty() ? "slide " + std::to_string(row + 1) : label;
  }

  // Each frame's name, for the page script: a JSON array.
  std::string FrameNames() const {
    std::string names = "[";
    for (uint32_t f = 0; f < playback_.frameCount; ++f)
      names += (f ? "," : "") + JsonString(SlideName(f));
    return names + "]";
  }

  // A chart's button at frame: "Next: South".
  std::string ChartButtonLabel(const Element& e, uint32_t frame) const {
    const std::optional<uint32_t> to =
        Destination(e.actions, frame, playback_.frameCount);
    if (!to || chart_->rowOfFrame.size() <= *to) return e.direction;
    return e.direction + ": " + SlideName(*to);
  }

  std::string StateUse(const Drawing& drawing) {
    const Paint paint = defs_.PaintOf(drawing);
    if (paint.def.empty()) return "";
    std::string use = "<use href=\"#" + paint.def + "\"";
    if (const std::string t = SvgTransform(drawing.matrix); !t.empty())
      use += " transform=\"" + t + "\"";
    if (paint.alpha != 1) use += AlphaAttributes(paint.alpha);
    return use + "/>";
  }

  static std::string AlphaAttributes(double alpha) {
    const std::string a = Decimal(alpha, 4);
    return " fill-opacity=\"" + a + "\" stroke-opacity=\"" + a + "\"";
  }

  // The elements, each with its static attributes, and the keyframes of
  // those that change.
  std::string Elements() {
    std::string out;
    // Elements next to each other that only show and hide, at the same
    // positions, share one group and one animation: a chart's frame.
    std::vector<std::string> group;  // unclipped elements keep "<use"
    const Element* groupShows = nullptr;
    const auto flush = [&] {
      if (!groupShows) return;
      const std::string name = std::to_string(serial_++);
      Keyframes(*groupShows, name, true, false, false);
      const std::string classes = "a e" + name;
      if (group.size() == 1 && !group[0].starts_with("<g clip-path")) {
        // One element needs no group: it takes the animation itself.
        std::string& element = group[0];
        const size_t end = element.rfind(element.ends_with("/>") ? "/>" : ">");
        std::string start = element.substr(
            0,
            element.find('>') == std::string::npos ? end : element.find('>'));
        if (start.ends_with("/")) start.pop_back();
        const std::string rest = element.substr(start.size());
        AddClasses(start, classes);
        out += start + rest + "\n";
      } else {
        out += "<g class=\"" + classes + "\">\n";
        for (const std::string& element : group) out += element + "\n";
        out += "</g>\n";
      }
      group.clear();
      groupShows = nullptr;
    };
    for (size_t index : order_) {
      const Element& e = elements_[index];
      const Element::Sample& first = e.samples.front();
      const bool alwaysVisible = Shown(e) == clock_.frames.size();
      const auto same = [&](auto value) {
        return std::all_of(
            e.samples.begin(), e.samples.end(),
            [&](const Element::Sample& s) { return value(s) == value(first); });
      };
      const bool fixedMatrix =
          same([](const Element::Sample& s) { return s.matrix; });
      const bool fixedAlpha =
          same([](const Element::Sample& s) { return s.alpha; });
      const bool onlyShows = !alwaysVisible && fixedMatrix && fixedAlpha;
      std::string element = e.open;
      if (!alwaysVisible && !onlyShows) {
        const std::string name = std::to_string(serial_++);
        Keyframes(e, name, true, !fixedMatrix, !fixedAlpha);
        AddClasses(element, "a e" + name);
      } else if (alwaysVisible && !(fixedMatrix && fixedAlpha)) {
        const std::string name = std::to_string(serial_++);
        Keyframes(e, name, false, !fixedMatrix, !fixedAlpha);
        AddClasses(element, "a e" + name);
      }
      if (fixedMatrix && e.movable)
        if (const std::string t = SvgTransform(first.matrix); !t.empty())
          element += " transform=\"" + t + "\"";
      if (fixedAlpha && first.alpha != 1)
        element += AlphaAttributes(first.alpha);
      if (!e.direction.empty())
        element +=
            " aria-label=\"" +
            XmlEscape(ChartButtonLabel(e, clock_.frames[first.position])) +
            "\"";
      element += e.close;
      for (auto clip = e.clips.rbegin(); clip != e.clips.rend(); ++clip)
        element = "<g clip-path=\"url(#" + *clip + ")\">" + element + "</g>";
      const bool joins =
          onlyShows && groupShows && SamePositions(*groupShows, e);
      if (!joins) flush();
      if (onlyShows) {
        groupShows = &e;
        group.push_back(element);
      } else {
        out += element + "\n";
      }
    }
    flush();
    return out;
  }

  // The class goes with the element's own, if it has one.
  static void AddClasses(std::string& element, const std::string& classes) {
    const size_t existing = element.find("class=\"");
    if (existing != std::string::npos)
      element.insert(existing + 7, classes + " ");
    else
      element += " class=\"" + classes + "\"";
  }

  // The positions an element shows at.
  static size_t Shown(const Element& e) {
    size_t shown = 0;
    for (const Element::Sample& s : e.samples) shown += s.count;
    return shown;
  }

  // The runs of positions an element shows at, runs next to each other
  // joined: what its samples look like apart, they show at the same ones.
  static std::vector<std::pair<size_t, size_t>> Showing(const Element& e) {
    std::vector<std::pair<size_t, size_t>> runs;
    for (const Element::Sample& s : e.samples) {
      if (!runs.empty() && runs.back().second == s.position)
        runs.back().second = s.End();
      else
        runs.emplace_back(s.position, s.End());
    }
    return runs;
  }

  static bool SamePositions(const Element& a, const Element& b) {
    return Showing(a) == Showing(b);
  }

  // The offset of a position in the animation, rounded down so that a
  // time of exactly (N - 1) / rate falls into frame N.
  std::string Offset(size_t position) const {
    const double percent =
        std::floor(position * 1e6 / clock_.frames.size()) / 1e4;
    return Decimal(percent, 4) + "%";
  }

  // The element at every position: shown at its samples; hidden between
  // them, keeping the values around it so that smooth motion starts where
  // the element appears.
  static std::vector<std::pair<bool, const Element::Sample*>> Timeline(
      const Element& e, size_t positions) {
    std::vector<std::pair<bool, const Element::Sample*>> states;
    states.reserve(positions);
    size_t run = 0;  // the first run that does not end before p
    for (size_t p = 0; p < positions; ++p) {
      while (run < e.samples.size() && e.samples[run].End() <= p) ++run;
      const bool shown = run < e.samples.size() && e.samples[run].position <= p;
      const Element::Sample* sample =
          shown ? &e.samples[run] : &e.samples[run ? run - 1 : 0];
      states.emplace_back(shown, sample);
    }
    return states;
  }

  void Keyframes(const Element& e, const std::string& name, bool showing,
                 bool matrix, bool alpha) {
    const size_t n = clock_.frames.size();
    const auto properties = [&](bool shown, const Element::Sample& s,
                                bool withVisibility) {
      std::string p;
      if (withVisibility && showing)
        p += std::string("visibility:") + (shown ? "visible" : "hidden");
      if (matrix)
        p += std::string(p.empty() ? "" : ";") +
             "transform:" + CssTransform(s.matrix);
      if (alpha) {
        const std::string v = Decimal(s.alpha, 4);
        p += std::string(p.empty() ? "" : ";") + "fill-opacity:" + v +
             ";stroke-opacity:" + v;
      }
      return p;
    };
    const std::string prefix = options_.id + "-";
    // Smooth motion runs between the values of every frame; visibility
    // still changes from one frame to the next, in keyframes of its own.
    const bool smooth = options_.smooth && (matrix || alpha);
    const bool split = smooth && showing;
    // The keyframes go straight into the style: an element of every frame
    // of a long movie has as many.
    css_ += "@keyframes " + prefix + "k" + name + "{";
    std::string& frames = css_;
    std::string visibility, previous, previousVisibility;
    std::string last;
    const auto add = [](std::string& to, std::string& before, size_t p,
                        const std::string& value, const std::string& offset) {
      if (p == 0 || value != before) {
        to += offset;
        to += '{';
        to += value;
        to += '}';
      }
      before = value;
    };
    if (smooth) {
      // Every position: the motion between any two frames.
      const auto states = Timeline(e, n);
      for (size_t p = 0; p < n; ++p) {
        const auto& [shown, sample] = states[p];
        last = properties(shown, *sample, !split);
        frames += Offset(p);
        frames += "{" + last + "}";
        if (split)
          add(visibility, previousVisibility, p,
              std::string("visibility:") + (shown ? "visible" : "hidden"),
              Offset(p));
      }
    } else {
      // Only where something changes: the shown runs and the gaps between.
      size_t next = 0;
      for (size_t i = 0; i < e.samples.size(); ++i) {
        const Element::Sample& s = e.samples[i];
        if (s.position > next) {
          const Element::Sample& held = i ? e.samples[i - 1] : s;
          add(frames, previous, next, properties(false, held, true),
              Offset(next));
        }
        add(frames, previous, s.position, properties(true, s, true),
            Offset(s.position));
        next = s.End();
      }
      if (next < n)
        add(frames, previous, next, properties(false, e.samples.back(), true),
            Offset(next));
      last = previous;
    }
    frames += "100%{" + last + "}}";
    if (split) {
      css_ += "@keyframes " + prefix + "v" + name + "{" + visibility + "100%{" +
              previousVisibility + "}}";
      css_ += "#" + options_.id + " .e" + name + "{animation-name:" + prefix +
              "v" + name + "," + prefix + "k" + name +
              ";animation-timing-function:step-end,linear}";
    } else {
      css_ += "#" + options_.id + " .e" + name + "{animation-name:" + prefix +
              "k" + name +
              (smooth ? ";animation-timing-function:linear}" : "}");
    }
    animated_ = true;
  }

  // The style is the animations' common rules (StyleBefore), each
  // animation's own (css_), then the reduced-motion and buttons' rules
  // (StyleAfter).
  std::string StyleBefore() const {
    if (!animated_) return "";
    const std::string id = "#" + options_.id;
    const double duration = clock_.frames.size() * clock_.seconds;
    // Rounded down: a shorter animation never shows a frame late.
    const double seconds = std::floor(duration * 1e9) / 1e9;
    std::string style =
        id + " .a{animation-duration:" + Decimal(seconds, 9) +
        "s;animation-timing-function:step-end;animation-fill-mode:both;"
        "animation-iteration-count:";
    switch (clock_.end) {
      case Clock::End::Loop:
        style += "infinite";
        break;
      case Clock::End::Paused:
        style += "1;animation-play-state:paused";
        break;
      case Clock::End::Hold:
        style += Decimal((clock_.holdPosition + 0.5) / clock_.frames.size(), 9);
        break;
    }
    return style + "}";
  }

  std::string StyleAfter() const {
    std::string style;
    const std::string id = "#" + options_.id;
    if (animated_) {
      const double final = (clock_.FinalPosition() + 0.5) * clock_.seconds;
      style += "@media (prefers-reduced-motion:reduce){" + id +
               " .a{animation-delay:-" + Decimal(final, 6) +
               "s!important;animation-play-state:paused!important}}";
    }
    if (html_ && hasButtons_) {
      // The focused button has a ring that shows on light and dark.
      style +=
          id + " .b{cursor:pointer}" + id +
          " .b:focus:not(:focus-visible){outline:0}" + id +
          " .b:focus-visible{outline:3px solid #1a56c8;outline-offset:2px}" +
          id + " .b .o," + id + " .b .d{display:none}" + id + " .b .u," + id +
          " .b .o," + id + " .b .d{pointer-events:none}" + id +
          " .b .h{opacity:0}" + id + " .b:hover .u," + id +
          " .b:focus-visible .u{display:none}" + id + " .b:hover .o," + id +
          " .b:focus-visible .o{display:inline}" + id +
          " .b:active .o{display:none}" + id + " .b:active .d{display:inline}";
    }
    return style;
  }

  std::string Script() const {
    std::string actions = "{";
    for (size_t f = 0; f < playback_.frameActions.size(); ++f) {
      const std::string codes = ActionCodes(playback_.frameActions[f]);
      if (codes.empty()) continue;
      if (actions.size() > 1) actions += ',';
      actions += std::to_string(f) + ":\"" + codes + "\"";
    }
    actions += "}";
    std::string script = kPageScript;
    const auto fill = [&](const std::string& name, const std::string& value) {
      for (size_t at; (at = script.find(name)) != std::string::npos;)
        script.replace(at, name.size(), value);
    };
    fill("$RATE", Decimal(playback_.frameRate, 6));
    fill("$FRAMES", std::to_string(playback_.frameCount));
    fill("$ACTIONS", actions);
    return "<script><![CDATA[\n" + script + "\n]]></script>\n";
  }

  const Movie& movie_;
  const Playback& playback_;
  const ExportOptions& options_;
  bool html_;
  Defs defs_;
  FrameScenes scenes_;
  std::string texts_;
  std::optional<ChartReading> chart_;
  Clock clock_;
  std::vector<Element> elements_;
  std::vector<size_t> order_;
  std::map<std::string, size_t> byIdentity_;
  // The element each object was drawn as last, by its key.
  static constexpr size_t kNoElement = SIZE_MAX;
  std::unordered_map<std::string, size_t> recent_;
  std::string open_, close_;  // AddItem's
  std::string css_;
  unsigned serial_ = 0;  // of the animations
  bool animated_ = false;
  bool hasButtons_ = false;
};

}  // namespace

uint32_t DefaultFrame(const Playback& playback) {
  return playback.loops ? playback.frameCount - 1 : playback.holdFrame;
}

std::string WriteSvg(const Movie& movie, const Playback& playback,
                     const ExportOptions& options) {
  Document document(movie, playback, options, false);
  Clock clock;
  if (options.animate) {
    std::optional<Clock> slides =
        SlideClock(document.Scenes(), playback, options.slideSeconds);
    clock = slides ? *slides : TimelineClock(playback, "an animated SVG");
  } else {
    clock.frames = {options.frame.value_or(DefaultFrame(playback))};
  }
  return document.Svg(clock);
}

// A chart's data as a table that screen readers read and nobody sees:
// the legend's names over the columns, each row's label before its
// values.
std::string DataTable(const ChartReading& chart, const std::string& title,
                      const std::string& id) {
  const bool valued = std::any_of(
      chart.rows.begin(), chart.rows.end(), [](const ChartReading::Row& row) {
        return std::any_of(row.values.begin(), row.values.end(),
                           [](const std::string& v) { return !v.empty(); });
      });
  if (!valued && chart.columns.empty()) return "";
  // A table is as wide as its cells: what hides it holds it.
  std::string table = "<div class=\"" + id + "-unseen\"><table>";
  if (!title.empty()) table += "<caption>" + title + "</caption>";
  if (!chart.columns.empty()) {
    table += "<tr><td></td>";
    for (const std::string& name : chart.columns)
      table += "<th scope=\"col\">" + XmlEscape(name) + "</th>";
    table += "</tr>";
  }
  for (size_t r = 0; r < chart.rows.size(); ++r) {
    const ChartReading::Row& row = chart.rows[r];
    table += "<tr><th scope=\"row\">" +
             (row.label.empty() ? "Row " + std::to_string(r + 1)
                                : XmlEscape(row.label)) +
             "</th>";
    for (const std::string& value : row.values)
      table += "<td>" + XmlEscape(value) + "</td>";
    table += "</tr>";
  }
  return table + "</table></div>\n";
}

std::string WriteHtml(const Movie& movie, const Playback& playback,
                      const ExportOptions& options) {
  std::string svg, title, table;
  {
    Document document(movie, playback, options, true);
    svg = document.Svg(TimelineClock(playback, "an HTML page"));
    if (options.fragment) return svg;
    title = document.Title();
    if (document.Chart())
      table = DataTable(*document.Chart(), title, options.id);
  }
  const auto holds = [&](unsigned char from, unsigned char to) {
    return std::any_of(title.begin(), title.end(), [&](char c) {
      return static_cast<unsigned char>(c) >= from &&
             static_cast<unsigned char>(c) <= to;
    });
  };
  // By the lead bytes of the title's UTF-8: kana and kanji, else Arabic.
  const char* language = holds(0xE3, 0xFF)   ? "ja"
                         : holds(0xD8, 0xDB) ? "ar"
                                             : "en";
  const std::string head =
      "<!DOCTYPE html>\n<html lang=\"" + std::string(language) +
      "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
      "content=\"width=device-width,initial-scale=1\">\n<title>" +
      title + "</title>\n<style>body{margin:0}" +
      // Hidden from sight alone: the heading and the chart's table are
      // read out, and laid out so that a reader finds them.
      "." + options.id +
      "-unseen{position:absolute;width:1px;height:1px;overflow:hidden;"
      "clip-path:inset(50%);white-space:nowrap}"
      "</style>\n</head>\n<body>\n<main>\n" +
      (title.empty()
           ? ""
           : "<h1 class=\"" + options.id + "-unseen\">" + title + "</h1>\n");
  const std::string end = table + "</main>\n</body>\n</html>\n";
  // The picture is most of the page: the page is written around it.
  std::string page = std::move(svg);
  page.reserve(page.size() + head.size() + end.size());
  page.insert(0, head);
  page += end;
  return page;
}

}  // namespace swfgen::playback
