/*
 * Finds room for text labels on a canvas and paints them. A label given to put goes to the
 * painter's Board, or is painted at once when there is none. When the board paints, lay_out
 * measures each label into a Want and place assigns the spots by priority; if the pointer rests on
 * a label left hidden, place runs again with that one first. Wants, results and labels share one
 * index throughout, so the label list must not change between layout and painting. Painting ends
 * by emptying the board's lists for the next frame.
 */
#include "client/platform/labels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string_view>

#include "sim/core/angles.hpp"

namespace client::labels {

Box box_at(Point at, Anchor anchor, Point size) {
  const Point c = painter::anchored(at, anchor, size);
  return {c.x, c.y, c.x + size.x, c.y + size.y};
}

Box bounds(std::span<const Point> points) {
  if (points.empty()) return {};
  // Starts from the first point, not from an empty box, which would stretch the result to (0, 0).
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Point& p : points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

namespace {

// Tolerance for float rounding, so that a label exactly as wide as its room still fits and the
// last search distance is not lost.
constexpr float slack = 0.01f;

Box shifted(const Box& b, float dx, float dy) { return {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy}; }

// Boxes that lie apart give a negative width or height, which pulled_in then finds too small for a
// label.
Box common(const Box& a, const Box& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The box moved the least to lie within `within`; none when it is larger.
std::optional<Box> pulled_in(const Box& b, const Box& within) {
  // The size is checked first because the shifts below mend one side per axis: a box from 90 to
  // 120 within 0 to 100 moves by -20 to 80 to 100, and only a box that fits stays clear of the
  // other side.
  if (b.width() > within.width() + slack || b.height() > within.height() + slack) return std::nullopt;
  float dx = 0, dy = 0;
  if (b.x0 < within.x0) dx = within.x0 - b.x0;
  else if (b.x1 > within.x1) dx = within.x1 - b.x1;
  if (b.y0 < within.y0) dy = within.y0 - b.y0;
  else if (b.y1 > within.y1) dy = within.y1 - b.y1;
  return shifted(b, dx, dy);
}

// The eight ways a label may move, the way it leans from its point first,
// then the ways next to it, the opposite way last.
std::array<Point, 8> ways(const Want& w) {
  const Point c = w.asked.centre();
  const float dx = c.x - w.anchor.x, dy = c.y - w.anchor.y;
  // No way of its own: upward.
  const float lean = std::hypot(dx, dy) > 0.5f ? std::atan2(dy, dx) : -static_cast<float>(sim::half_pi);
  // Counted in turns of 45 degrees. For a label leaning upward the order is up, up-right, up-left,
  // right, left, down-right, down-left, down.
  constexpr std::array<int, 8> turns{0, 1, -1, 2, -2, 3, -3, 4};
  std::array<Point, 8> out;
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const float a = lean + static_cast<float>(turns[i]) * static_cast<float>(sim::half_pi / 2);
    float x = std::cos(a), y = std::sin(a);
    // The cosine or sine of a right angle comes out as a tiny remainder in floats; without the
    // snap a sideways move would also drift up or down.
    if (std::fabs(x) < 1e-4f) x = 0;
    if (std::fabs(y) < 1e-4f) y = 0;
    out[i] = {x, y};
  }
  return out;
}

}  // namespace

std::vector<Placed> place(std::span<const Want> wants, const Box& area, std::span<const Box> clear,
                          std::optional<std::size_t> first) {
  std::vector<Placed> out(wants.size());
  for (std::size_t i = 0; i < wants.size(); ++i) out[i] = {wants[i].asked, Fate::Hidden};
  std::vector<std::size_t> order(wants.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The sort is stable so that labels of equal priority keep the order they were given in, and do
  // not swap places from one frame to the next.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return wants[a].priority > wants[b].priority; });
  if (first && *first < wants.size()) {
    order.erase(std::find(order.begin(), order.end(), *first));
    order.insert(order.begin(), *first);
  }

  std::vector<Box> taken;
  taken.reserve(wants.size());
  for (const std::size_t i : order) {
    const Want& w = wants[i];
    if (!area.contains(w.anchor)) continue;
    const Box within = w.room ? common(*w.room, area) : area;
    // A label that does not cover its point never moves onto it.
    const bool on_point = w.asked.contains(w.anchor);
    // Overlap means more than a shared edge, so labels may stand flush against each other and
    // against the clear boxes.
    const auto free = [&](const Box& b) {
      if (!on_point && b.contains(w.anchor)) return false;
      const auto hit = [&](const Box& o) { return b.overlaps(o); };
      return std::none_of(taken.begin(), taken.end(), hit) && std::none_of(clear.begin(), clear.end(), hit);
    };
    const std::optional<Box> asked = pulled_in(w.asked, within);
    if (asked && free(*asked)) {
      out[i] = {*asked, Fate::Asked};
      taken.push_back(*asked);
      continue;
    }
    // The nearest free spot: out in steps of half the label's height,
    // every way at one distance before any further.
    const float h = std::max(w.asked.height(), 8.0f), step = h / 2;
    // A label 16 high and 200 wide steps by 8 and reaches 150, the larger of 96 and 150, so it
    // tries 18 distances up to 144. The floor of 8 on the height keeps the step at 4 or more, so
    // the search ends even for an empty box.
    const float reach = std::max(6.0f * h, 0.75f * w.asked.width());
    const std::array<Point, 8> dirs = ways(w);
    std::optional<Box> found;
    for (float d = step; d <= reach + slack && !found; d += step)
      for (const Point& u : dirs) {
        // Each try starts from the asked box, not the last try, and is pulled inside before the
        // test, so near an edge it may stand closer than d.
        const std::optional<Box> b = pulled_in(shifted(w.asked, u.x * d, u.y * d), within);
        if (b && free(*b)) {
          found = b;
          break;
        }
      }
    if (found) {
      out[i] = {*found, Fate::Moved};
      taken.push_back(*found);
    } else if (first == i && asked) {
      // Shown on hover whatever it lies on.
      out[i] = {*asked, Fate::Asked};
      // As the first label placed it meets no other label, only clear boxes or its own point can
      // have barred it. Recording the box makes the later labels keep off it.
      taken.push_back(*asked);
    }
  }
  return out;
}

std::optional<std::size_t> pointed(std::span<const Want> wants, std::span<const Placed> placed, Point pointer) {
  for (std::size_t i = 0; i < wants.size() && i < placed.size(); ++i) {
    if (placed[i].fate != Fate::Hidden) continue;
    const Point a = wants[i].anchor;
    if (wants[i].asked.contains(pointer) || std::hypot(pointer.x - a.x, pointer.y - a.y) <= 8.0f) return i;
  }
  return std::nullopt;
}

namespace {

// The lines of a label's text.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t feed = text.find('\n', from);
    // Empty text gives one empty line and a trailing feed adds one, so the result always holds at
    // least one line.
    out.push_back(text.substr(from, feed == std::string_view::npos ? std::string_view::npos : feed - from));
    if (feed == std::string_view::npos) break;
    from = feed + 1;
  }
  return out;
}

float line_height(Painter& painter, const Label& label, std::string_view line) {
  return line.empty() ? label.size : painter.text_size(label.size, line).y;
}

// A thin line from the label's point to the nearest point of its box.
void paint_leader(Painter& painter, const Label& label, const Box& box) {
  const Point a = label.anchor;
  const Point near{std::clamp(a.x, box.x0, box.x1), std::clamp(a.y, box.y0, box.y1)};
  // A point inside the box is its own nearest point, so the distance is 0 and no line is drawn;
  // the same holds for gaps up to 4 points.
  if (std::hypot(near.x - a.x, near.y - a.y) > 4.0f) painter.line(a, near, {1.0f, label.colour.faded(0.55f)});
}

}  // namespace

Box asked_box(Painter& painter, const Label& label) {
  Point size{0, 0};
  for (const std::string_view line : lines_of(label.text)) {
    size.x = std::max(size.x, line.empty() ? 0.0f : painter.text_size(label.size, line).x);
    size.y += line_height(painter, label, line);
  }
  // The plate grows outward after the text is anchored, so the text stands at the same spot with
  // or without one.
  const Box text = box_at(label.at, label.side, size);
  return label.plate ? text.grown(label.plate->margin) : text;
}

std::vector<Placed> Board::lay_out(Painter& painter, std::optional<Point> pointer) const {
  std::vector<Want> wants;
  wants.reserve(labels_.size());
  for (const Label& l : labels_) wants.push_back({l.anchor, asked_box(painter, l), l.priority, l.room});
  // The first pass finds out which labels are hidden. The second starts afresh, so a label visible
  // in the first may move or hide to make way.
  std::vector<Placed> placed = place(wants, area_, clear_);
  if (pointer)
    if (const auto shown = pointed(wants, placed, *pointer)) placed = place(wants, area_, clear_, shown);
  return placed;
}

void Board::paint(Painter& painter, std::optional<Point> pointer) {
  const std::vector<Placed> placed = lay_out(painter, pointer);
  labels::Board* const attached = painter.board();
  // With the board detached, a label put by one of these drawings is painted at once. Added to
  // labels_ instead, it would have no entry in placed and the loops below would read past its end.
  painter.set_board(nullptr);
  for (const auto& paint : on_top_) paint(painter);
  // The leaders first, so that none runs over a label.
  for (std::size_t i = 0; i < labels_.size(); ++i)
    if (placed[i].fate == Fate::Moved) paint_leader(painter, labels_[i], placed[i].box);
  for (std::size_t i = 0; i < labels_.size(); ++i)
    if (placed[i].fate != Fate::Hidden) paint_label(painter, labels_[i], placed[i].box, false);
  painter.set_board(attached);
  labels_.clear();
  clear_.clear();
  covers_.clear();
  holds_.clear();
  on_top_.clear();
}

void put(Painter& painter, Label label) {
  if (Board* board = painter.board()) {
    board->add(std::move(label));
    return;
  }
  const Box box = asked_box(painter, label);
  paint_label(painter, label, box, false);
}

void keep_clear(Painter& painter, Box box) {
  if (Board* board = painter.board()) board->keep_clear(box);
}

bool shows_whole(Painter& painter, const Box& box) {
  const Board* board = painter.board();
  if (!board) return true;
  const auto covers = board->covers();
  return board->area().holds(box) && std::none_of(covers.begin(), covers.end(), [&](const Box& c) { return c.overlaps(box); });
}

void paint_label(Painter& painter, const Label& label, const Box& box, bool leader) {
  if (leader) paint_leader(painter, label, box);
  float margin = 0;
  if (label.plate) {
    margin = label.plate->margin;
    painter.fill_rect({box.x0, box.y0}, {box.x1, box.y1}, label.plate->rounding, label.plate->fill);
    if (label.plate->edge) painter.rect({box.x0, box.y0}, {box.x1, box.y1}, label.plate->rounding, *label.plate->edge);
  }
  const std::vector<std::string_view> lines = lines_of(label.text);
  if (lines.size() == 1 && !label.plate) {
    // One line without a plate is painted by its asked point, moved with
    // its box.
    const Box asked = asked_box(painter, label);
    // The text moves by as much as its box did: asked at x 100 with its box from 80, and placed
    // with the box from 95, it is painted at 115.
    painter.text({label.at.x + box.x0 - asked.x0, label.at.y + box.y0 - asked.y0}, label.side, label.size,
                 label.colour, label.text);
    return;
  }
  // Undoes the margin asked_box added, then steps by the same line heights it summed, so the lines
  // fill the measured box. An empty line paints nothing but still takes its height.
  float y = box.y0 + margin;
  for (const std::string_view line : lines) {
    if (!line.empty()) painter.text({box.x0 + margin, y}, {}, label.size, label.colour, line);
    y += line_height(painter, label, line);
  }
}

}  // namespace client::labels
