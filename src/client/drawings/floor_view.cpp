// The crew floor view, the stations and the person figure: part of the
// `crew_draw` module.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <queue>
#include <numbers>

#include "client/drawings/crew_draw.hpp"
#include "sim/core/result.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/nav/floors.hpp"
#include "sim/vehicle/thing.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"

namespace client::crew_draw {

namespace {

// Turns a vehicle's crew layout into a FloorView, made of rectangles in metres and loaders'
// walking ways, and paints that view, the stations and the person figure. The build first settles
// on one hull grid, the layout's own or one masked by the posed turret floors, and takes the main
// piece, the floor rectangles and the ways from that same grid. Turret floors stay in their
// turret's own frame until drawing, which turns them by the angle kept in the view. Drawing reads
// only the finished view, so new angles need a new build.
constexpr std::array<Rgba, role_count> role_colours{Rgba{110, 175, 255, 255}, Rgba{110, 225, 135, 255},
                                                    Rgba{255, 185, 70, 255}, Rgba{215, 140, 255, 255},
                                                    Rgba{185, 190, 200, 255}};
// Shares its index with the colours above, so a role must stand at the same position in both
// tables.
constexpr std::array<std::string_view, role_count> role_letters{"D", "G", "L", "C", "S"};

// Runs of cells of one row that pass `joins(first, next)` from a cell that
// passes `starts`, as cell run rectangles, rows upwards, each with the
// index of its first cell.
template <class Starts, class Joins>
std::vector<std::pair<Rect, std::size_t>> runs(const sim::NavGrid& g, Starts starts, Joins joins) {
  std::vector<std::pair<Rect, std::size_t>> out;
  // Cell centres are widened by half a cell on each side, so neighbouring runs meet edge to edge.
  const double half = g.cell / 2;
  for (std::size_t r = 0; r < g.rows; ++r)
    for (std::size_t c = 0; c < g.cols;) {
      const std::size_t first = r * g.cols + c;
      if (!starts(first)) {
        ++c;
        continue;
      }
      // With cells 3, 4 and 5 of a row joining, `last` stops at 5, the rectangle goes from the
      // left edge of 3 to the right edge of 5, and the scan resumes at 6. Candidates are tested
      // against the run's first cell, not the previous one. A cell that fails `joins` may still
      // start the next run, which is how two touching pieces come out as separate rectangles.
      std::size_t last = c;
      while (last + 1 < g.cols && joins(first, r * g.cols + last + 1)) ++last;
      const sim::Vec2 a = g.centre_of(c, r), b = g.centre_of(last, r);
      out.push_back({{{a.x - half, a.y - half}, {b.x + half, b.y + half}}, first});
      c = last + 1;
    }
  return out;
}

std::vector<Rect> rects_only(const std::vector<std::pair<Rect, std::size_t>>& runs) {
  std::vector<Rect> out;
  out.reserve(runs.size());
  for (const auto& r : runs) out.push_back(r.first);
  return out;
}

// The four lists have one type, so the order of the fields matters: `lists_of` fills them by
// position, and a swap would compile and only show as wrong colours.
struct Lists {
  std::vector<Rect> squeeze, standing_only, open_deck, recoil;
};

Lists lists_of(const sim::NavGrid& g) { return {g.rects_of_tier(1), g.rects_of_tier(2), g.rects_of(), g.hazard_rects()}; }

// The cheapest way of cells from the start to a cell within reach of the
// target, with the grid's rules for cramped cells; none when there is none.
std::optional<std::vector<std::size_t>> search_way(const sim::Vehicle& v, const sim::NavGrid& g, std::size_t start,
                                                   const sim::Thing& target, std::span<const std::uint8_t> pass) {
  // A Dijkstra search over the eight neighbours of each cell, with costs in metres of walking.
  if (!g.is_floor(start)) return std::nullopt;
  // Reach is 0.6 from the centre of the cell, so the way ends beside the target and need not enter
  // it.
  auto meets = [&](std::size_t c) { return sim::crew::distance_to(v, target, g.centre(c)) <= 0.6; };
  // The loop below does not test the start for reach, so this case has to be settled first.
  if (meets(start)) return std::vector<std::size_t>{start};
  const std::size_t n = g.size();
  std::vector<double> best(n, std::numeric_limits<double>::infinity());
  std::vector<std::size_t> from(n, sim::nav::NO_CELL);
  using Entry = std::pair<double, std::size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  best[start] = 0;
  queue.push({0.0, start});
  std::optional<std::size_t> found;
  while (!queue.empty()) {
    const auto [cost, cell] = queue.top();
    queue.pop();
    // A cell is queued again whenever a cheaper way to it turns up; the older, dearer entries are
    // dropped here.
    if (cost > best[cell]) continue;
    // The start is exempt from the pass mask, so a loader standing in a cell it refuses can still
    // step out. Reach is tested before the mask, so the way may also end in such a cell but not
    // lead on through it. Stopping when a cell is taken from the queue, not when it is first seen,
    // is what makes the way the cheapest.
    if (cell != start) {
      if (meets(cell)) {
        found = cell;
        break;
      }
      if (!pass[cell]) continue;
    }
    const auto col = static_cast<std::ptrdiff_t>(cell % g.cols), row = static_cast<std::ptrdiff_t>(cell / g.cols);
    for (int k = 0; k < 8; ++k) {
      const std::ptrdiff_t dx = sim::nav::NEIGHBOUR_DX[k], dy = sim::nav::NEIGHBOUR_DY[k];
      const std::ptrdiff_t nc = col + dx, nr = row + dy;
      if (nc < 0 || nr < 0 || nc >= static_cast<std::ptrdiff_t>(g.cols) || nr >= static_cast<std::ptrdiff_t>(g.rows))
        continue;
      const auto next = static_cast<std::size_t>(nr) * g.cols + static_cast<std::size_t>(nc);
      if (!g.is_floor(next)) continue;
      const bool diagonal = dx != 0 && dy != 0;
      // A diagonal step needs both cells at its sides to be passable; otherwise the way would cut
      // across a blocked corner.
      if (diagonal && !(pass[static_cast<std::size_t>(row) * g.cols + static_cast<std::size_t>(nc)] &&
                        pass[static_cast<std::size_t>(nr) * g.cols + static_cast<std::size_t>(col)]))
        continue;
      double step = diagonal ? g.cell * std::sqrt(2.0) : g.cell;
      // Entering a cell of a non-zero tier costs 2.5 times as much: a straight step of 0.1 counts
      // as 0.25. A detour over clear floor therefore wins while it is less than 2.5 times as long.
      if (g.tier[next] != 0) step /= 0.4;
      if (cost + step < best[next]) {
        best[next] = cost + step;
        from[next] = cell;
        queue.push({cost + step, next});
      }
    }
  }
  if (!found) return std::nullopt;
  std::vector<std::size_t> cells;
  // The start keeps NO_CELL as its predecessor, because no positive step can beat its cost of 0,
  // and that ends the walk back.
  for (std::size_t c = *found; c != sim::nav::NO_CELL; c = from[c]) cells.push_back(c);
  std::reverse(cells.begin(), cells.end());
  return cells;
}

// Adds ways for loaders stationed in the hull that have a gun: one to its breech and one to each
// rack with a fitting round. A target that cannot be reached adds nothing.
void loader_ways(FloorView& view, const sim::Vehicle& v, const sim::CrewLayout& layout, const sim::NavGrid& g) {
  const std::vector<std::uint8_t> pass = g.pass_mask();
  for (const sim::LayoutStation& s : layout.stations) {
    if (s.turret || !s.gun || !std::holds_alternative<sim::CrewRole::Loader>(s.role.value)) continue;
    const std::size_t gun = *s.gun;
    if (gun >= v.guns.size()) continue;
    const std::size_t start = g.nearest_floor(s.pos, 0.4);
    if (start == sim::nav::NO_CELL) continue;
    auto add = [&](const sim::Thing& target, bool to_rack, bool chosen) {
      const auto cells = search_way(v, g, start, target, pass);
      if (!cells) return;
      // The way begins at the station itself, ahead of the straightened cell points, so the drawn
      // line starts at the loader and not at a cell centre.
      LoaderWay way{{s.pos}, to_rack, chosen};
      const std::vector<sim::Vec2> points = g.straighten(*cells);
      way.points.insert(way.points.end(), points.begin(), points.end());
      view.ways.push_back(std::move(way));
    };
    add(sim::Thing{sim::Thing::Breech{gun}}, false, true);
    const double calibre = v.guns[gun].gun.caliber;
    // The conditional yields a temporary optional, which the reference keeps alive for the rack
    // loop. A gun without an estimate gets no chosen rack, though its rack ways are still added.
    const auto& estimate = gun < layout.estimates.size() ? layout.estimates[gun] : std::nullopt;
    for (std::size_t r = 0; r < v.racks.size(); ++r) {
      const bool holds = std::ranges::any_of(v.racks[r].rounds, [&](const sim::RackRound& e) {
        // Calibres are compared with a tolerance, as they are floating-point: 0.1200 and 0.1204
        // match, 0.1200 and 0.1206 do not. An entry with a count of zero does not make the rack a
        // target.
        return e.second >= 1 && std::fabs(e.first.diameter - calibre) < 0.0005;
      });
      if (holds) add(sim::Thing{sim::Thing::Rack{r}}, true, estimate && estimate->rack == r);
    }
  }
}

}  // namespace

// An index past the table gives the last entry, here and for the letter.
Rgba role_colour(std::size_t role) { return role_colours[std::min(role, role_count - 1)]; }
std::string_view role_letter(std::size_t role) { return role_letters[std::min(role, role_count - 1)]; }

// `angles` is indexed by mount and may be shorter than the list of mounts.
FloorView FloorView::build_at(const sim::Vehicle& vehicle, std::uint64_t revision, std::span<const double> angles) {
  FloorView view;
  // The vehicle's own layout, shared with its cache rather than copied.
  view.layout = std::shared_ptr<const sim::CrewLayout>(vehicle.crew_layout_cache, &sim::crew::layout(vehicle));
  const sim::CrewLayout& layout = *view.layout;
  const std::vector<sim::PosedFloor> posed = sim::nav::turret_poses(layout.floors, vehicle, angles);
  std::optional<sim::NavGrid> masked;
  if (!posed.empty()) masked = sim::nav::masked_hull(layout.hull, posed);
  // `g` may refer into `masked`, which must therefore outlive every use of it below.
  const sim::NavGrid& g = masked ? *masked : layout.hull;

  // The piece drawn as the main floor; no_main_piece when there is none.
  constexpr std::uint32_t no_main_piece = UINT32_MAX;
  // The layout's home names a piece of the unmasked hull, so it serves only when nothing is
  // masked.
  std::uint32_t main = layout.home.value_or(no_main_piece);
  if (masked) {
    // On a masked grid the hull stations vote for the piece nearest them. With three stations on
    // piece 2 and one on piece 0, piece 2 is the main one; a tie goes to the lower number, and
    // with no votes there is no main piece.
    std::vector<std::size_t> counts(g.piece_count, 0);
    for (const sim::LayoutStation& s : layout.stations) {
      if (s.turret) continue;
      const std::size_t c = g.nearest_floor(s.pos, 0.15);
      if (c == sim::nav::NO_CELL) continue;
      if (g.piece[c] >= counts.size()) sim::panic("a floor cell names a piece the grid does not have");
      ++counts[g.piece[c]];
    }
    main = no_main_piece;
    for (std::size_t p = 0; p < counts.size(); ++p)
      if (counts[p] > 0 && (main == no_main_piece || counts[p] > counts[main])) main = static_cast<std::uint32_t>(p);
  }

  // Runs break where the piece changes, so one flag, taken from the first cell, holds for the
  // whole rectangle.
  for (const auto& [r, first] :
       runs(g, [&](std::size_t c) { return g.is_floor(c); },
            [&](std::size_t first, std::size_t c) { return g.is_floor(c) && g.piece[c] == g.piece[first]; }))
    view.floor.push_back({r, main != no_main_piece && g.piece[first] == main});
  if (!g.door.empty()) {
    auto in_doorway = [&](std::size_t c) { return g.is_floor(c) && g.door_of(c) != sim::nav::NO_DOOR; };
    view.doorways = rects_only(runs(g, in_doorway, [&](std::size_t, std::size_t c) { return in_doorway(c); }));
  }
  loader_ways(view, vehicle, layout, g);
  Lists lists = lists_of(g);
  view.squeeze = std::move(lists.squeeze);
  view.standing_only = std::move(lists.standing_only);
  view.open_deck = std::move(lists.open_deck);
  view.recoil = std::move(lists.recoil);

  for (const sim::TurretFloor& f : layout.floors) {
    if (f.mount >= vehicle.mounts.size()) sim::panic("a turret floor names a mount the vehicle does not have");
    const sim::CompiledMount& m = vehicle.mounts[f.mount];
    TurretView t;
    t.mount = f.mount;
    t.pos = m.pivot;
    // A mount without a given angle is shown at the centre of its traverse.
    t.angle = f.mount < angles.size() ? angles[f.mount] : m.traverse.centre;
    t.manned = f.crewed;
    const sim::NavGrid& tg = f.grid;
    t.floor = rects_only(runs(tg, [&](std::size_t c) { return tg.is_floor(c); },
                              [&](std::size_t, std::size_t c) { return tg.is_floor(c); }));
    Lists tl = lists_of(tg);
    t.squeeze = std::move(tl.squeeze);
    t.standing_only = std::move(tl.standing_only);
    t.open_deck = std::move(tl.open_deck);
    t.recoil = std::move(tl.recoil);
    view.turrets.push_back(std::move(t));
  }
  // The facts are counted on the layout's unmasked hull, so they do not change with the turret
  // angles, unlike the rectangles and ways above.
  view.facts = floor_facts(vehicle, layout);
  view.angles.assign(angles.begin(), angles.end());
  view.revision = revision;
  return view;
}

void draw_floor(Painter& painter, const ScreenMap& map, const FloorView& view, float alpha) {
  auto paint = [&](const Rect& r, Rgba colour) {
    // Screen y grows downwards while y in metres grows upwards, so the lower corner of a rectangle
    // lands at the larger y. The minimum and maximum put the corners back in order for
    // `fill_rect`.
    const Point a = map.to_screen(r.first), b = map.to_screen(r.second);
    painter.fill_rect({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}, 0.0f,
                      draw::times(colour, alpha));
  };
  auto all = [&](const std::vector<Rect>& rects, Rgba colour) {
    for (const Rect& r : rects) paint(r, colour);
  };
  constexpr Rgba open_deck{40, 70, 90, 80}, squeeze{70, 70, 20, 90}, standing{30, 45, 80, 110},
      recoil{110, 40, 30, 120};
  // The fills are translucent and laid over one another, so the order shows: the recoil areas come
  // last and tint whatever lies beneath them.
  for (const auto& [r, connected] : view.floor) paint(r, connected ? Rgba{30, 70, 62, 70} : Rgba{95, 40, 26, 95});
  all(view.open_deck, open_deck);
  all(view.squeeze, squeeze);
  all(view.standing_only, standing);
  all(view.doorways, Rgba{110, 92, 40, 140});
  all(view.recoil, recoil);
  for (const TurretView& t : view.turrets) {
    const float f = t.manned ? 1.0f : 0.35f;
    const sim::Pose pose{t.pos, t.angle};
    auto turret_rects = [&](const std::vector<Rect>& rects, Rgba colour) {
      const Rgba c = draw::times(draw::times(colour, f), alpha);
      for (const Rect& r : rects) {
        // The corners go round the rectangle in order, as a convex fill needs. A turned rectangle
        // no longer lies along the screen's axes, so `fill_rect` would not do.
        const std::array<sim::Vec2, 4> corners{r.first, sim::Vec2{r.second.x, r.first.y}, r.second,
                                               sim::Vec2{r.first.x, r.second.y}};
        painter.fill_convex(draw::place_all(map, pose, corners), c);
      }
    };
    turret_rects(t.floor, Rgba{72, 58, 118, 130});
    turret_rects(t.open_deck, open_deck);
    turret_rects(t.squeeze, squeeze);
    turret_rects(t.standing_only, standing);
    turret_rects(t.recoil, recoil);
  }
}

void centred_letter(Painter& painter, Point at, float size, Rgba colour, std::string_view letter) {
  const painter::Anchor centre{painter::Across::Centre, painter::Down::Centre};
  if (labels::shows_whole(painter, labels::box_at(at, centre, painter.text_size(size, letter))))
    painter.text(at, centre, size, colour, letter);
}

// The position and `r` are in screen points. (dx, dy) is the facing on the screen and must have
// length 1, since it scales the body directly.
void figure(Painter& painter, float x, float y, float dx, float dy, float r, Rgba fill, Stroke stroke,
            std::optional<std::string_view> letter) {
  // Names keep off a station or a crew member.
  labels::keep_clear(painter, {x - r, y - r, x + r, y + r});
  // A small figure is a plain disc, which shows neither facing nor letter.
  if (r < 6) {
    painter.disc({x, y}, r, fill);
    painter.circle({x, y}, r, stroke);
    return;
  }
  const float nx = -dy, ny = dx;
  std::array<Point, 18> body;
  // Eighteen points at 20 degree steps make an ellipse, `r` wide to each side and 0.6 r deep along
  // the facing. Facing (1, 0) with r = 10, the first point lies at (x, y + 10) and the foremost
  // ones nearly 6 ahead.
  for (int i = 0; i < 18; ++i) {
    const float t = static_cast<float>(i) * 20.0f * (std::numbers::pi_v<float> / 180.0f);
    const float along = 0.6f * r * std::sin(t), across = r * std::cos(t);
    body[static_cast<std::size_t>(i)] = {x + dx * along + nx * across, y + dy * along + ny * across};
  }
  painter.polygon(body, fill, stroke);
  // The head takes over the fill's alpha, so a faded figure does not keep a solid head.
  const float a = static_cast<float>(fill.a) / 255.0f;
  const Point head{x + 0.1f * r * dx, y + 0.1f * r * dy};
  painter.disc(head, 0.46f * r, draw::times(Rgba{52, 58, 44, 255}, a));
  painter.circle(head, 0.46f * r, {1.0f, draw::times(Rgba{12, 14, 12, 255}, a)});
  if (letter && r >= 9) centred_letter(painter, head, 0.62f * r, fill, *letter);
}

namespace {

void dashed_ring(Painter& painter, Point c, float r, std::size_t steps, Stroke stroke, painter::Dash dash) {
  std::vector<Point> ring;
  ring.reserve(steps + 1);
  for (std::size_t i = 0; i <= steps; ++i) {
    // The remainder brings the last point back to angle 0 exactly, so the open polyline closes
    // without a gap.
    const double a = sim::two_pi * static_cast<double>(i % steps) / static_cast<double>(steps);
    ring.push_back({c.x + r * static_cast<float>(std::cos(a)), c.y + r * static_cast<float>(std::sin(a))});
  }
  painter.dashed(ring, false, stroke, dash);
}

}  // namespace

void draw_station(Painter& painter, const ScreenMap& map, double x, double y, std::size_t role, StationMarks marks) {
  const Point c = map.to_screen({x, y});
  // A station is 0.25 m in radius but at least 3 points: a scale of 8 would give 2 and is raised
  // to 3. The letter needs 9 points, which is reached at 36 points per metre.
  const float r = std::max(0.25f * static_cast<float>(map.scale), 3.0f);
  const Rgba base = draw::greyed_if(role_colour(role), marks.greyed);
  auto k = [&](float f) { return draw::times(base, f); };
  // An outline takes precedence over faint; the badge and rings below are added in either case.
  if (marks.outline) {
    labels::keep_clear(painter, {c.x - r, c.y - r, c.x + r, c.y + r});
    dashed_ring(painter, c, r, 24, {1.5f, k(0.8f)}, {4, 3});
    if (r >= 9) centred_letter(painter, c, 0.7f * r, k(0.85f), role_letter(role));
  } else if (!marks.faint) {
    figure(painter, c.x, c.y, 1, 0, r, base, {1.0f, dark_edge}, role_letter(role));
  } else {
    figure(painter, c.x, c.y, 1, 0, r, k(0.35f), {1.0f, dark_edge}, role_letter(role));
    painter.circle(c, 1.15f * r, {1.0f, k(0.6f)});
  }
  if (marks.on_turret) {
    const Point badge{c.x + 0.95f * r, c.y - 0.95f * r};
    const float b = std::max(0.38f * r, 3.0f);
    painter.disc(badge, b, Rgba{150, 125, 235, 255});
    painter.circle(badge, b, {1.0f, dark_edge});
    painter.line(badge, {badge.x + 1.6f * b, badge.y}, {std::max(0.45f * b, 1.2f), dark_edge});
  }
  // The rings have radii of their own, from 1.15 r for faint to 1.7 r for marked, so several can
  // show at once. Selected and hovered share 1.45 r, and selected wins.
  if (marks.marked) dashed_ring(painter, c, 1.7f * r, 28, {2.0f, Rgba{120, 205, 255, 255}}, {5, 3});
  if (marks.flagged) painter.circle(c, 1.3f * r, {2.0f, Rgba{255, 70, 60, 255}});
  if (marks.selected)
    painter.circle(c, 1.45f * r, {2.5f, Rgba{255, 235, 120, 255}});
  else if (marks.hovered)
    painter.circle(c, 1.45f * r, {2.0f, Rgba{217, 217, 217, 217}});
}

}  // namespace client::crew_draw
