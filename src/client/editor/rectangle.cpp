/*
 * Turns a typed size into its two halves and draws a rectangle as four structure lines in the hull
 * or turret being edited. split_size only cuts the text and leaves reading the numbers to others.
 * add_rectangle works on a copy of the design: it adds the sides not yet there, for the mirror
 * image too when symmetry is on, then collects constraints and dimensions for the new lines. The
 * copy is committed directly when there are none, and otherwise goes through install_items.
 */
#include "client/editor/rectangle.hpp"

#include <cctype>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "sim/core/format.hpp"

namespace client {

using sim::Vec2;

namespace rectangle {

namespace {

// The cast matters because isspace is undefined for negative values, and the bytes of a
// multiplication sign are negative where char is signed.
bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> split_size(std::string_view text) {
  const std::string_view t = trim(text);
  // Separators are tried in this order, each at every place it occurs, until one has text on both
  // sides and looks like a separator. An x inside a word is passed over: "boxw x 2" skips the
  // first x and splits at the second into "boxw" and "2".
  for (const std::string_view sep : {"x", "X", "*", "\u00D7"}) {
    for (std::size_t at = t.find(sep); at != std::string_view::npos; at = t.find(sep, at + 1)) {
      std::string_view left = t.substr(0, at), right = t.substr(at + sep.size());
      // Must be read before the trimming below, which removes those spaces.
      const bool space_before = !left.empty() && space(left.back());
      const bool space_after = !right.empty() && space(right.front());
      left = trim(left);
      right = trim(right);
      if (left.empty() || right.empty()) continue;
      const char last = left.back();
      if ((last >= '0' && last <= '9') || last == 'm' || sep == "*" || sep == "\u00D7" || space_before ||
          space_after || last == '.')
        return std::pair{std::string(left), std::string(right)};
    }
  }
  // Without a usable separator, exactly two words still count as a size, as in "2.5 1.2"; one word
  // or three give nothing.
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < t.size();) {
    while (i < t.size() && space(t[i])) ++i;
    const std::size_t start = i;
    while (i < t.size() && !space(t[i])) ++i;
    if (i > start) words.push_back(t.substr(start, i - start));
  }
  if (words.size() == 2) return std::pair{std::string(words[0]), std::string(words[1])};
  return std::nullopt;
}

}  // namespace rectangle

namespace {

// Coordinates become whole steps of 0.0001, so ends that differ only by binary remainders compare
// equal: 1.00004 and 1 both give 10000.
std::int64_t tenth_mm(double v) { return static_cast<std::int64_t>(std::round(v / 0.0001)); }

bool same_end(Vec2 a, Vec2 b) { return tenth_mm(a.x) == tenth_mm(b.x) && tenth_mm(a.y) == tenth_mm(b.y); }

}  // namespace

sim::Result<std::string> EditorState::add_rectangle(const RectangleRequest& request) {
  const auto refuse = [](std::string s) { return sim::Result<std::string>(std::unexpected(std::move(s))); };
  const auto& c = request.corners;
  // Written as a negated comparison so that a NaN length is refused as well as a side that is too
  // short.
  for (std::size_t k = 0; k < 4; ++k)
    if (!(sim::geom::length(c[(k + 1) % 4] - c[k]) >= 0.0002))
      return refuse("No rectangle: drag out its two opposite corners");
  std::vector<std::array<Vec2, 4>> rectangles{c};
  if (symmetry) {
    std::array<Vec2, 4> mirror{};
    // A rectangle lying evenly across the x axis is its own mirror image and must not be added
    // twice. It counts as such when each mirrored corner falls on some original corner, whichever
    // one that is.
    bool own_image = true;
    for (std::size_t k = 0; k < 4; ++k) {
      mirror[k] = {c[k].x, -c[k].y};
      bool near = false;
      for (const Vec2& q : c) near = near || sim::geom::length(q - mirror[k]) < 0.0001;
      own_image = own_image && near;
    }
    if (!own_image) rectangles.push_back(mirror);
  }
  // Refusals further down simply drop this copy, so the design stays as it was. The pointers below
  // point into it and must not be used once it is moved away.
  sim::Blueprint work = design;
  std::vector<sim::StructLine>* lines = nullptr;
  std::vector<sim::StructArc>* arcs = nullptr;
  if (scope.is_hull()) {
    lines = &work.lines, arcs = &work.arcs;
  } else if (*scope.turret < work.turrets.size()) {
    sim::Turret& t = work.turrets[*scope.turret];
    lines = &t.lines, arcs = &t.arcs;
  } else {
    return refuse("Nothing to draw in here");
  }
  // Lines and arcs draw their ids from one sequence, so the next free id has to lie above both.
  std::uint32_t next_id = 1;
  for (const sim::StructLine& l : *lines) next_id = std::max(next_id, l.id + 1);
  for (const sim::StructArc& a : *arcs) next_id = std::max(next_id, a.id + 1);

  std::vector<sim::Constraint> constraints;
  std::vector<sim::Dimension> dimensions;
  bool any = false;
  for (std::size_t r = 0; r < rectangles.size(); ++r) {
    const auto& q = rectangles[r];
    std::array<std::optional<std::uint32_t>, 4> side{};
    for (std::size_t k = 0; k < 4; ++k) {
      const Vec2 a = q[k], b = q[(k + 1) % 4];
      // The search also sees lines added earlier in this call. A rectangle from y = 0 to 1 shares
      // its side on the axis with its mirror image, and that side is added once.
      const bool there = std::any_of(lines->begin(), lines->end(), [&](const sim::StructLine& l) {
        return (same_end(l.a, a) && same_end(l.b, b)) || (same_end(l.a, b) && same_end(l.b, a));
      });
      if (there) continue;
      lines->push_back({a, b, next_id});
      // Stays empty for a side that already existed, so the constraints and dimensions below apply
      // to new lines only.
      side[k] = next_id++;
      any = true;
    }
    if (request.constrained) {
      using C = sim::Constraint;
      if (request.aligned) {
        // Relies on the corner order: sides 0 and 2 run along x, sides 1 and 3 along y. Mirroring
        // keeps that order.
        for (std::size_t k = 0; k < 4; ++k) {
          if (!side[k]) continue;
          const auto s = sim::PointRef::start(*side[k]), e = sim::PointRef::end(*side[k]);
          constraints.push_back(k % 2 == 0 ? C{C::Horizontal{s, e}} : C{C::Vertical{s, e}});
        }
      } else {
        const auto line = [&](std::size_t k) { return sim::LineRef::line(*side[k]); };
        // Two parallel pairs and one right angle are enough to hold a rectangle at any slant; more
        // would be redundant. Each side is checked before line() dereferences its id.
        if (side[0] && side[2]) constraints.push_back(C{C::Parallel{line(0), line(2)}});
        if (side[1] && side[3]) constraints.push_back(C{C::Parallel{line(1), line(3)}});
        if (side[0] && side[1]) constraints.push_back(C{C::Perpendicular{line(0), line(1)}});
      }
    }
    // The typed lengths go on the first rectangle only, on two adjoining sides.
    if (r == 0 && request.typed && side[0] && side[1]) {
      const Vec2 centre = (q[0] + q[2]) * 0.5;
      const auto label_towards = [&](std::size_t k) {
        const Vec2 d = (q[k] + q[(k + 1) % 4]) * 0.5 - centre;
        const double n = sim::geom::length(d);
        // Places the label 0.3 outwards from the centre: for a side whose middle lies at (0, -0.5)
        // from it, the offset is (0, -0.3).
        const Vec2 v = n > 0.0 ? d * (0.3 / n) : Vec2{};
        return sim::geom::length(v) < 1e-12 ? Vec2{} : v;
      };
      dimensions.push_back({sim::Measure{sim::Measure::Length{*side[0]}}, length_text(request.typed->first),
                            label_towards(0)});
      dimensions.push_back({sim::Measure{sim::Measure::Length{*side[1]}}, length_text(request.typed->second),
                            label_towards(1)});
    }
  }
  if (!any) return refuse("No rectangle: it is already there");
  const std::string head = rectangles.size() > 1 ? "Rectangle and its mirror image added" : "Rectangle added";
  // Corners snapped to the grid carry binary remainders (29 x 0.1 m is
  // 2.9000000000000004 m): the sides read to the micrometre, far finer than
  // anything placed on the canvas, so a 5.8 m side says 5.8.
  const auto side = [](Vec2 a, Vec2 b) { return sim::shortest(std::round(sim::geom::length(b - a) * 1e6) / 1e6); };
  const std::string size = fmt::format("{} x {} m", side(c[0], c[1]), side(c[1], c[2]));
  if (constraints.empty() && dimensions.empty()) {
    commit(std::move(work));
    return fmt::format("{} ({})", head, size);
  }
  // Kept because `work` is moved into install_items; if the constraints are refused, the lines are
  // still committed without them and the message gives the reason.
  const sim::Blueprint lines_only = work;
  const auto installed = install_items(std::move(work), std::move(constraints), std::move(dimensions));
  if (installed) return fmt::format("{} ({}){}", head, size, request.typed ? ", dimensioned" : "");
  commit(lines_only);
  return fmt::format("{} ({}) without its constraints: {}", head, size, installed.error());
}

}  // namespace client
