#include "playback/shape_paths.h"

#include <algorithm>
#include <map>

#include "swf/overloaded.h"

namespace swfgen::playback {
namespace {

// A run of edges drawn one after another with the same style on the
// same side: it starts where the pen stood, each command ends at a point.
struct Segment {
  Point start;
  std::vector<PathCommand> edges;  // Line and Curve only
  Point End() const { return edges.empty() ? start : edges.back().to; }
};

Segment Reversed(const Segment& s) {
  Segment r;
  r.start = s.End();
  for (size_t i = s.edges.size(); i-- > 0;) {
    PathCommand edge = s.edges[i];
    edge.to = i ? s.edges[i - 1].to : s.start;
    r.edges.push_back(edge);
  }
  return r;
}

// Joins a fill's segments end to start into contours. With the even-odd
// rule the fill depends only on which edges there are, so where several
// segments leave one point any of them may come next; what cannot be
// closed is closed by the straight line a renderer adds.
std::vector<PathCommand> JoinContours(const std::vector<Segment>& segments) {
  std::multimap<Point, size_t> byStart;
  for (size_t i = 0; i < segments.size(); ++i)
    byStart.emplace(segments[i].start, i);
  std::vector<bool> used(segments.size(), false);
  std::vector<PathCommand> out;
  const auto take = [&](Point at) -> const Segment* {
    auto [first, last] = byStart.equal_range(at);
    for (auto it = first; it != last; ++it) {
      if (used[it->second]) continue;
      used[it->second] = true;
      const Segment* segment = &segments[it->second];
      byStart.erase(it);
      return segment;
    }
    return nullptr;
  };
  for (size_t i = 0; i < segments.size(); ++i) {
    if (used[i]) continue;
    const Segment* segment = take(segments[i].start);
    const Point start = segment->start;
    out.push_back({PathCommand::Move, {}, start});
    Point end = start;
    while (segment) {
      out.insert(out.end(), segment->edges.begin(), segment->edges.end());
      end = segment->End();
      segment = end == start ? nullptr : take(end);
    }
  }
  return out;
}

// Follows the pen through the records of one shape, collecting segments
// per fill and line style of the layer in force.
class ShapeWalker {
 public:
  explicit ShapeWalker(const std::vector<StyleTable>& styles)
      : styles_(styles) {
    StartLayer(0);
  }

  void Walk(const SWFShapeRecords& records) {
    for (const SWFShapeRecord& record : records) {
      std::visit(
          Overloaded{
              [&](const SWFStyleChangeRecord& r) { StyleChange(r); },
              [&](const SWFStraightEdgeRecord& r) {
                pen_ = {pen_.x + r.DeltaX, pen_.y + r.DeltaY};
                Visit({PathCommand::Line, {}, pen_});
              },
              [&](const SWFCurvedEdgeRecord& r) {
                const Point control{pen_.x + r.ControlDeltaX,
                                    pen_.y + r.ControlDeltaY};
                pen_ = {control.x + r.AnchorDeltaX, control.y + r.AnchorDeltaY};
                Visit({PathCommand::Curve, control, pen_});
              },
              [](const SWFEndShapeRecord&) {}},
          record);
    }
    EndLayer();
  }

  std::vector<DrawPath> paths;

 private:
  // The style an edge is drawn with on one side (or as its line), and the
  // segment it is extending.
  struct Active {
    uint32_t style = 0;  // 1-based; 0 none
    Segment segment;
  };

  void StyleChange(const SWFStyleChangeRecord& r) {
    if (r.MoveTo) {
      pen_ = {r.MoveTo->MoveDeltaX, r.MoveTo->MoveDeltaY};
      FlushFill(fill0_, true);
      FlushFill(fill1_, false);
      FlushLine();
    }
    // The n-th record with new styles takes the n-th table after the
    // shape's own.
    if (r.StateNewStyles && ++newStyles_ < styles_.size()) {
      EndLayer();
      StartLayer(newStyles_);
    }
    // An index past the table draws nothing, as in players.
    const uint32_t fills = static_cast<uint32_t>(Table().fills->size());
    const uint32_t lines = static_cast<uint32_t>(Table().lines->size());
    if (r.FillStyle0) {
      FlushFill(fill0_, true);
      fill0_.style = *r.FillStyle0 <= fills ? *r.FillStyle0 : 0;
    }
    if (r.FillStyle1) {
      FlushFill(fill1_, false);
      fill1_.style = *r.FillStyle1 <= fills ? *r.FillStyle1 : 0;
    }
    if (r.LineStyle) {
      FlushLine();
      line_.style = *r.LineStyle <= lines ? *r.LineStyle : 0;
    }
  }

  void Visit(const PathCommand& edge) {
    for (Active* active : {&fill0_, &fill1_, &line_})
      if (active->style) active->segment.edges.push_back(edge);
  }

  // Ends the active segment; a new one starts at the pen. FillStyle0 lies
  // on the other side of its edges: reversed, they turn as FillStyle1's do.
  void FlushFill(Active& fill, bool reverse) {
    if (fill.style && !fill.segment.edges.empty())
      fills_[fill.style - 1].push_back(reverse ? Reversed(fill.segment)
                                               : fill.segment);
    fill.segment = Segment{pen_, {}};
  }

  void FlushLine() {
    if (line_.style && !line_.segment.edges.empty())
      lines_[line_.style - 1].push_back(line_.segment);
    line_.segment = Segment{pen_, {}};
  }

  const StyleTable& Table() const { return styles_[table_]; }

  // The styles in force carry over into the new layer, as players keep
  // them, unless its tables are too short for them.
  void StartLayer(size_t table) {
    table_ = table;
    fills_.assign(Table().fills->size(), {});
    lines_.assign(Table().lines->size(), {});
    for (Active* active : {&fill0_, &fill1_})
      if (active->style > fills_.size()) active->style = 0;
    if (line_.style > lines_.size()) line_.style = 0;
  }

  void EndLayer() {
    FlushFill(fill0_, true);
    FlushFill(fill1_, false);
    FlushLine();
    for (size_t i = 0; i < fills_.size(); ++i) {
      if (fills_[i].empty()) continue;
      paths.push_back({false, table_, i, JoinContours(fills_[i])});
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].empty()) continue;
      DrawPath path{true, table_, i, {}};
      for (const Segment& s : lines_[i]) {
        path.commands.push_back({PathCommand::Move, {}, s.start});
        path.commands.insert(path.commands.end(), s.edges.begin(),
                             s.edges.end());
      }
      paths.push_back(std::move(path));
    }
  }

  const std::vector<StyleTable>& styles_;
  size_t table_ = 0;
  size_t newStyles_ = 0;  // the tables the records have started
  Point pen_;
  Active fill0_, fill1_, line_;
  std::vector<std::vector<Segment>> fills_, lines_;
};

}  // namespace

std::vector<DrawPath> ShapePaths(const SWFShapeRecords& records,
                                 const std::vector<StyleTable>& styles) {
  if (styles.empty()) return {};
  ShapeWalker walker(styles);
  walker.Walk(records);
  return std::move(walker.paths);
}

std::vector<PathCommand> GlyphPath(const SWFShape& glyph) {
  static const SWFFillStyles kOneFill{SWFFillStyle{}};
  static const SWFLineStyles kNoLine;
  static const std::vector<StyleTable> kGlyphStyles = {{&kOneFill, &kNoLine}};
  std::vector<DrawPath> paths = ShapePaths(glyph.ShapeRecords, kGlyphStyles);
  return paths.empty() ? std::vector<PathCommand>{}
                       : std::move(paths.front().commands);
}

}  // namespace swfgen::playback
