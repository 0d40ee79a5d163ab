// The size handles of the sizable part and the resize drag: each pointer
// move proposes a state, which is applied, held before a new warning
// (until the player drags 40 points past it) or stopped before a hard
// trouble, found by bisection between the last applied state and the
// proposal.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/units.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"

namespace client {

using sim::Vec2;

namespace {

using State = ResizeDrag::State;

using sim::geom::dot;
Vec2 unit_of(double a) { return {sim::maths::cos(a), sim::maths::sin(a)}; }
double round_half_away(double v) { return std::round(v); }  // std::round rounds halves away from zero
// Takes its bounds in either order. A drag may shrink a value as well as grow it, and std::clamp
// is undefined when the low bound is above the high one.
double clamp_between(double v, double a, double b) { return std::clamp(v, sim::geom::min_num(a, b), sim::geom::max_num(a, b)); }

// The dimension names of a box, by kind.
std::pair<std::string_view, std::string_view> box_names(Picked::Kind kind) {
  if (kind == Picked::Kind::Wheel) return {"diameter", "tyre width"};
  return {"length", "width"};
}

// The step of each end handle's value, indexed by k: engine power for 0 and 1, three gun lengths
// in steps of 5 mm, and the calibre in steps of 1 mm. resize_move rounds its proposals by the same
// steps; change both together, or a held value will lie on other steps than a proposed one.
constexpr double end_steps[] = {5000.0, 5000.0, 0.005, 0.005, 0.005, 0.001};

}  // namespace

// ---- Handles ------------------------------------------------------------------------------

std::optional<GunFrame> EditorState::gun_frame(std::size_t mount, std::size_t slot) const {
  if (mount >= design.mounts.size()) return std::nullopt;
  const sim::Mount& m = design.mounts[mount];
  if (m.turret >= design.turrets.size() || slot >= design.turrets[m.turret].guns.size()) return std::nullopt;
  const sim::GunSlot& s = design.turrets[m.turret].guns[slot];
  // A mirrored mount flips the slot's side offset and its angle before the rest angle is applied.
  // With a rest angle of 0, a slot at (0.5, 0.3) turned by 0.1 is seen at (0.5, -0.3) turned by
  // -0.1.
  const double k = m.mirrored ? -1.0 : 1.0;
  const Vec2 local{s.offset.x, k * s.offset.y};
  const double a = m.rest_angle;
  GunFrame f;
  f.origin = m.pivot + local.rotated(a);
  const double barrel = k * s.angle + a;
  f.axis = unit_of(barrel);
  // The barrel axis turned a quarter, and flipped again on a mirrored mount, so the side axis is
  // the mirror image too and the calibre handle of a mirrored gun stands on the mirrored side.
  f.side = {-f.axis.y * k, f.axis.x * k};
  f.caliber = s.gun.caliber;
  f.barrel_length = s.gun.barrel_length;
  f.breech_length = s.gun.breech_length;
  f.recoil_length = s.gun.recoil_length;
  return f;
}

std::optional<SizeHandles> EditorState::size_handles(double s) const {
  const auto sized = sizable();
  if (!sized) return std::nullopt;
  const auto [p, kind] = *sized;
  // Distances in points divided by points per metre give metres. At 40 points per metre the
  // nearest handle stands 2.1 m out, the label gap is 0.25 m and the handle's half side is 0.125
  // m.
  const double m = 84.0 / s, g = 10.0 / s, r = 5.0 / s;
  SizeHandles h;
  h.picked = p;
  h.radius = r;
  if (p.kind == Picked::Kind::Engine) {
    if (p.index >= design.engines.size()) return std::nullopt;
    const sim::Engine& e = design.engines[p.index];
    const Vec2 u = unit_of(e.angle);
    h.axis_u = u;
    h.axis_v = {-u.y, u.x};
    const double half = units::engine_size(e.power) / 2.0;
    // At 40 points per metre an engine 3 m long has a half length of 1.5 m, less than the 2.1 m
    // minimum, so its handles stand at 2.1 m and the result is marked as enlarged.
    const double out = sim::geom::max_num(half, m);
    h.handles = {{SizeHandle::end(0), e.pos + u * out}, {SizeHandle::end(1), e.pos - u * out}};
    h.labels = {{e.pos + u * (out + g), u, SizeDim::Power, "power"}};
    h.enlarged = half < out;
    return h;
  }
  if (p.kind == Picked::Kind::Gun) {
    const auto f = gun_frame(p.index, p.slot);
    if (!f) return std::nullopt;
    h.axis_u = f->axis;
    h.axis_v = f->side;
    const double b = sim::geom::max_num(f->barrel_length, m), br = sim::geom::max_num(f->breech_length, m);
    const Vec2 muzzle = f->origin + f->axis * b;
    const Vec2 breech = f->origin - f->axis * br;
    // Kept at least 26 points behind the breech handle, so that a short recoil does not put the
    // two handles on top of each other.
    const Vec2 recoil =
        f->origin - f->axis * sim::geom::max_num(f->breech_length + f->recoil_length, br + 26.0 / s);
    // Stands beside the middle of the breech, 1.5 calibres out. That ratio is why begin_resize
    // counts the pointer's motion by 2/3 for this handle.
    const Vec2 calibre =
        f->origin - f->axis * (f->breech_length / 2.0) + f->side * sim::geom::max_num(1.5 * f->caliber, m);
    h.handles = {{SizeHandle::end(2), muzzle},
                 {SizeHandle::end(3), breech},
                 {SizeHandle::end(4), recoil},
                 {SizeHandle::end(5), calibre}};
    const double gap = 15.0 / s;
    h.labels = {{muzzle + f->axis * gap, f->axis, SizeDim::BarrelLength, "barrel length"},
                {breech + f->side * gap, f->side, SizeDim::BreechLength, "breech length"},
                {recoil - f->side * gap, Vec2{} - f->side, SizeDim::RecoilLength, "recoil length"},
                {calibre + f->side * gap, f->side, SizeDim::Calibre, "calibre"}};
    h.enlarged = f->barrel_length < b || f->breech_length < br;
    return h;
  }
  const auto box = part_kind::size_box(kind, design, p.index);
  if (!box) return std::nullopt;
  // The handles lie at half of each size from the centre, so a side is widened to twice the
  // minimum distance. Only the shown box grows; the true sizes are passed on in size_box.
  double shown_l = sim::geom::max_num(box->length, 2.0 * m), shown_w = sim::geom::max_num(box->width, 2.0 * m);
  if (std::isnan(2.0 * m)) shown_l = box->length, shown_w = box->width;
  const auto [u, v] = SizeBox::axes(box->angle);
  h.axis_u = u;
  h.axis_v = v;
  constexpr std::pair<int, int> order[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (const auto& [sx, sy] : order)
    h.handles.push_back({SizeHandle::box(static_cast<std::int8_t>(sx), static_cast<std::int8_t>(sy)),
                         box->centre + u * (sx * shown_l / 2.0) + v * (sy * shown_w / 2.0)});
  const double c = std::cos(box->angle), sn = std::sin(box->angle);
  // Picks the side of the box the labels stand on, so that they do not jump across when the box is
  // turned by half a turn. At 0 degrees sigma is -1 and at 180 degrees it is 1, and the length
  // label points towards negative y both times. Near a quarter turn the cosine is about 0, and the
  // sine decides instead.
  double sigma = 1.0;
  if (c > 1e-9) sigma = -1.0;
  else if (c < -1e-9) sigma = 1.0;
  else sigma = sn < 0.0 ? -1.0 : 1.0;
  const auto [length_name, width_name] = box_names(p.kind);
  h.labels = {{box->centre + v * (sigma * (shown_w / 2.0 + g)), v * sigma, SizeDim::Length, length_name},
              {box->centre + u * (sigma * (shown_l / 2.0 + g)), u * sigma, SizeDim::Width, width_name}};
  h.size_box = *box;
  SizeBox shown = *box;
  shown.length = shown_l;
  shown.width = shown_w;
  h.shown_box = shown;
  h.enlarged = shown_l != box->length || shown_w != box->width;
  return h;
}

// ---- Starting, stepping and judging the drag ----------------------------------------------------

namespace {

// The engine's pose at the start of a drag, for with_gauge.
sim::Pose start_pose(const ResizeDrag& d) { return {d.origin, d.angle}; }

// The state's box, its centre following from its sizes unless about the centre.
SizeBox box_of(const ResizeDrag& d, const State& s) { return {{s[0], s[1]}, d.start_box.angle, s[2], s[3]}; }

State recentred(const ResizeDrag& d, double length, double width, bool about_centre) {
  // The centre moves by half of what the size gains, towards the dragged side, which leaves the
  // opposite side where it was. A length going from 2 to 3 m by the handle with sx = 1 moves the
  // centre 0.5 m along the box; with sx = 0 it does not move along it at all.
  Vec2 c = d.start_box.centre;
  if (!about_centre) {
    const auto [u, v] = SizeBox::axes(d.start_box.angle);
    c = c + u * ((length - d.start_box.length) * d.handle.sx / 2.0) + v * ((width - d.start_box.width) * d.handle.sy / 2.0);
  }
  return {c.x, c.y, length, width};
}

sim::Blueprint design_for(const ResizeDrag& d, const State& s, bool about_centre) {
  // An end-handle drag uses only the first number of the state; a box drag uses all four.
  if (d.gauge) return resize::with_gauge(d.start_design, d.picked, d.twin, d.handle.k, s[0], start_pose(d), d.start_side, about_centre);
  return resize::with_box(d.start_design, d.picked, d.twin, box_of(d, s));
}

State lerp(const State& a, const State& b, double x) {
  State out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = a[i] + x * (b[i] - a[i]);
  return out;
}

// One added warning outside the accepted list is enough. The keys have their numbers masked, so a
// warning accepted at one size stays accepted when its figure changes at the next.
bool adds_unaccepted(const Trouble& t, std::span<const IssueKey> accepted) {
  for (const IssueKey& k : t.added)
    if (std::find(accepted.begin(), accepted.end(), k) == accepted.end()) return true;
  return false;
}

}  // namespace

Trouble EditorState::drag_trouble(ResizeDrag& d, const State& state, bool about_centre) const {
  // Only an exactly equal state with the same Alt setting is a hit. The result is returned by
  // value, because later calls erase from and append to this list.
  for (const auto& [key, trouble] : d.judged)
    if (key.first == state && key.second == about_centre) return trouble;
  Trouble t;
  // A value outside the handle's limits is refused here, before a design is built and judged with
  // it.
  const auto gauge_refusal = d.gauge ? resize::gauge_range(d.handle.k, state[0]) : std::nullopt;
  if (gauge_refusal) {
    t.hard = gauge_refusal;
  } else {
    const sim::Blueprint next = design_for(d, state, about_centre);
    std::vector<Picked> parts{d.picked};
    if (d.twin) parts.push_back(*d.twin);
    const std::string name = fmt::format("the {}", units::noun(part_kind_of(d.picked.kind)));
    t = size_troubles(next, d.start_design, parts, d.start_problems, d.start_warnings, d.fed_guns, name);
  }
  // A long drag meets new states all the time; the latest ones are those met again.
  if (d.judged.size() >= 256) d.judged.erase(d.judged.begin(), d.judged.begin() + 128);
  d.judged.push_back({{state, about_centre}, t});
  return t;
}

bool EditorState::drag_move_keys(Vec2 pointer, const DragKeys& keys) {
  // The pointer moves the resize drag if there is one, else the ordinary part drag, which takes
  // the Alt key the other way round.
  if (resize_drag) return resize_move(pointer, keys);
  return drag_move(pointer, !keys.about_centre);
}

bool EditorState::resize_move(Vec2 q, const DragKeys& keys) {
  if (!resize_drag) return false;
  // The resize drag cannot go on without the design kept at the start of the interaction, so it is
  // dropped when that is gone.
  if (!drag_start) {
    resize_drag.reset();
    return false;
  }
  ResizeDrag& d = *resize_drag;
  // Measured from where the drag began, not from the last move, so the same pointer position with
  // the same keys gives the same proposal however it was reached.
  const Vec2 delta = q - d.pointer_start;
  const bool grid = grid_snap && !keys.free && grid_step > 0.0;
  const auto to_grid = [&](double v) { return grid ? round_half_away(v / grid_step) * grid_step : v; };

  // B. The proposal.
  State proposal{};
  if (d.gauge) {
    // Only the part of the motion along the handle's direction counts; moving sideways changes
    // nothing.
    double t = dot(delta, d.direction);
    // About the centre both ends are meant to move, so the motion counts twice. The calibre handle
    // is left out.
    if (keys.about_centre && d.handle.k != 5) t *= 2.0;
    double value = 0.0, step = 0.0;
    if (d.handle.k <= 1) {
      // The pointer changes the engine's length, and the power follows from that length. Dragging
      // the handle past the opposite end stops at length 0 rather than going negative.
      const double length = sim::geom::max_num(d.start_side + t, 0.0);
      value = units::engine_power_for(length);
      step = 5000.0;
    } else {
      value = d.start_value + d.factor * t;
      step = d.handle.k == 5 ? 0.001 : 0.005;
    }
    // The value itself is rounded, not the change: 2.4 m plus a motion of 0.013 m gives 2.413 m,
    // which becomes 2.415 m. A part that started off the steps is therefore brought onto them.
    if (!keys.free) value = round_half_away(value / step) * step;
    proposal = {value, 0.0, 0.0, 0.0};
  } else {
    const double a = d.start_box.angle;
    const double ca = sim::maths::cos(a), sa = sim::maths::sin(a);
    // The motion expressed along the box's own length and width, so a turned box is sized along
    // its sides and not along the hull's axes.
    const double du = ca * delta.x + sa * delta.y, dv = ca * delta.y - sa * delta.x;
    const double f = keys.about_centre ? 2.0 : 1.0;
    const double l0 = d.start_box.length, w0 = d.start_box.width;
    // The sign of the handle's side makes an outward pull grow the box. With a length of 2 m and
    // sx = -1, a motion of -0.3 m gives 2.3 m, or 2.6 m about the centre. A side of 0 leaves its
    // size alone.
    const double nl = l0 + f * d.handle.sx * du, nw = w0 + f * d.handle.sy * dv;
    double length = nl, width = nw;
    // Only a corner can keep proportions, and both starting sizes must be above 0 because they are
    // divided by.
    if (keys.keep_proportions && d.handle.sx != 0 && d.handle.sy != 0 && l0 > 0.0 && w0 > 0.0) {
      const double rl = nl / l0, rw = nw / w0;
      // The side that changed more in proportion leads and is put on the grid; the other follows
      // from it unrounded. A 2 by 1 m box pulled to 2.2 by 1.3 m has ratios 1.1 and 1.3, so the
      // width leads and, without the grid, the result is 2.6 by 1.3 m.
      if (std::fabs(rw - 1.0) <= std::fabs(rl - 1.0)) {
        length = to_grid(l0 * rl);
        width = w0 * length / l0;
      } else {
        width = to_grid(w0 * rw);
        length = l0 * width / w0;
      }
    } else {
      // Only a dragged side is put on the grid, so pulling an edge does not also round the size
      // across it.
      if (d.handle.sx != 0) length = to_grid(nl);
      if (d.handle.sy != 0) width = to_grid(nw);
    }
    proposal = recentred(d, length, width, keys.about_centre);
  }

  // C. Accept, hold or stop.
  if (d.last_proposal && *d.last_proposal == proposal) return false;
  d.last_proposal = proposal;
  const Trouble trouble = drag_trouble(d, proposal, keys.about_centre);
  const State from = d.applied;
  const auto bisect = [&](auto passes) {
    // Seven halvings find how far the way to the proposal still passes, to 1/128 of it. If states
    // pass up to 0.6, the tries are 0.5, 0.75, 0.625, 0.5625, 0.59375, 0.609375 and 0.6015625, and
    // the result is 0.59375. The starting point is the last applied state and is taken as passing
    // without a test; it is the answer when every try fails.
    double low = 0.0, width = 0.5;
    for (int i = 0; i < 7; ++i) {
      if (passes(lerp(from, proposal, low + width))) low += width;
      width /= 2.0;
    }
    return lerp(from, proposal, low);
  };
  // D. A held or stopped state rounded to steps.
  const auto on_steps = [&](const State& h, auto passes) -> State {
    if (keys.free) return h;
    if (d.gauge) {
      const double l = end_steps[d.handle.k < 6 ? d.handle.k : 5];
      // The nearest step may lie beyond what passes, so the step on the side of the last applied
      // value is tried next. Both are clamped to the stretch between that value and the proposal.
      // If neither passes, the value stays as last applied.
      const double nearest = clamp_between(round_half_away(h[0] / l) * l, from[0], proposal[0]);
      const double toward = clamp_between((from[0] <= proposal[0] ? std::floor(h[0] / l) : std::ceil(h[0] / l)) * l,
                                          from[0], proposal[0]);
      for (const double v : {nearest, toward})
        if (const State c{v, 0.0, 0.0, 0.0}; passes(c)) return c;
      return from;
    }
    // Without a grid there are no steps for a box, and the bisected state is used as it is.
    if (!grid_snap || !(grid_step > 0.0)) return h;
    const auto side = [&](std::size_t i, bool toward_from) {
      const double v = toward_from ? (from[i] <= proposal[i] ? std::floor(h[i] / grid_step) : std::ceil(h[i] / grid_step)) * grid_step
                                   : round_half_away(h[i] / grid_step) * grid_step;
      return clamp_between(v, from[i], proposal[i]);
    };
    // Both sizes are rounded to the nearest line first, then both towards the last applied state.
    // The centre is worked out again from the rounded sizes, so the anchored side stays in place.
    for (const bool toward : {false, true})
      if (const State c = recentred(d, side(2, toward), side(3, toward), keys.about_centre); passes(c)) return c;
    return from;
  };
  State apply = proposal;
  if (trouble.hard) {
    const auto passes = [&](const State& c) { return !drag_trouble(d, c, keys.about_centre).hard; };
    // The rounding can step past the limit the bisection found, so it gets the same test and
    // checks its own candidates.
    apply = on_steps(bisect(passes), passes);
    d.stop_note = trouble.hard;
    d.stopped = true;
  } else if (!trouble.text || !adds_unaccepted(trouble, d.accepted)) {
    d.stop_note.reset();
    d.stopped = false;
  } else {
    // A held state must be free of hard trouble as well as of unaccepted warnings, since a state
    // on the way may have trouble that the proposal has not.
    const auto passes = [&](const State& c) {
      const Trouble t = drag_trouble(d, c, keys.about_centre);
      return !t.hard && !adds_unaccepted(t, d.accepted);
    };
    const State held = on_steps(bisect(passes), passes);
    bool past = false;
    if (keys.point_size > 0.0) {
      double distance = 0.0;
      if (d.gauge && d.handle.k <= 1) {
        // The distance past the hold is compared in metres of motion, and power is not a length,
        // so both powers are turned into engine lengths first.
        distance = std::fabs(units::engine_size(proposal[0]) - units::engine_size(held[0]));
      } else if (d.gauge) {
        // Dividing by the factor turns a value back into motion. A calibre held at 0.080 m with
        // 0.100 m proposed is 0.03 m of motion; at 0.001 m per point that is 30 points, short of
        // the 40 needed, so it is still held.
        distance = std::fabs(proposal[0] - held[0]) / d.factor;
      } else {
        distance = sim::geom::max_num(std::fabs(proposal[2] - held[2]), std::fabs(proposal[3] - held[3]));
      }
      past = distance / keys.point_size >= 40.0;
    }
    if (past) {
      // Accepted warnings are kept until the drag ends, so going back and forth over the same size
      // does not hold again. The proposal is then applied as it stands.
      for (const IssueKey& k : trouble.added)
        if (std::find(d.accepted.begin(), d.accepted.end(), k) == d.accepted.end()) d.accepted.push_back(k);
      d.past_note = trouble.text;
      d.stop_note.reset();
    } else {
      apply = held;
      d.stop_note = trouble.text;
    }
    d.stopped = false;
  }
  // The next move's bisection starts from this state, so it must be what the design is about to
  // become.
  d.applied = apply;
  const bool about = keys.about_centre;
  sim::Blueprint next = design_for(d, apply, about);
  return apply_edit(std::move(next));
}

bool EditorState::begin_resize(SizeHandle handle, Vec2 pointer) {
  // Only one drag runs at a time. The checks down to the reset below only read the editor, so a
  // refused handle leaves it as it was.
  if (resize_drag || part_drag) return false;
  const auto sized = sizable();
  if (!sized) return false;
  const Picked p = sized->first;
  ResizeDrag d;
  d.picked = p;
  d.handle = handle;
  if (handle.kind == SizeHandle::Kind::Box) {
    if (p.kind == Picked::Kind::Engine || p.kind == Picked::Kind::Gun) return false;
    const auto box = part_kind::size_box(sized->second, design, p.index);
    if (!box) return false;
    d.start_box = *box;
    // The first move needs an applied state to bisect from, and the part's present size serves as
    // that.
    d.applied = {box->centre.x, box->centre.y, box->length, box->width};
    if (p.kind == Picked::Kind::Rack) d.fed_guns = autoloaders_fed_by(p.index);
  } else {
    const std::uint8_t k = handle.k;
    // An engine has the end handles 0 and 1, a gun 2 to 5, and no other kind has any.
    if (p.kind == Picked::Kind::Engine ? k > 1 : (p.kind != Picked::Kind::Gun || k < 2 || k > 5)) return false;
    const auto value = size_value(p, dim_of_end(k));
    if (!value) return false;
    d.gauge = true;
    d.start_value = *value;
    d.applied = {*value, 0.0, 0.0, 0.0};
    if (p.kind == Picked::Kind::Gun) {
      const auto f = gun_frame(p.index, p.slot);
      if (!f) return false;
      // The muzzle handle counts motion forward along the barrel, the calibre handle motion to the
      // side, and the breech and recoil handles motion backward, so that pulling outward makes
      // each value larger.
      d.direction = k == 2 ? f->axis : k == 5 ? f->side : Vec2{} - f->axis;
      // size_handles puts the calibre handle 1.5 calibres from the axis, so 3 mm of motion stands
      // for 2 mm of calibre.
      d.factor = k == 5 ? 2.0 / 3.0 : 1.0;
      d.origin = f->origin;
      d.angle = sim::maths::atan2(f->axis.y, f->axis.x);
    } else {
      const sim::Engine& e = design.engines[p.index];
      const Vec2 u = unit_of(e.angle);
      d.direction = k == 0 ? u : Vec2{} - u;
      d.origin = e.pos;
      d.angle = e.angle;
      d.start_side = units::engine_size(e.power);
    }
  }
  reset_mount_states();
  d.twin = find_twin(p);
  d.start_design = design;
  // The problems and warnings already there are recorded as the baseline that each proposed size
  // is judged against.
  d.start_problems = IssueKey::all(compiled.vehicle.issues);
  d.start_warnings = IssueKey::all(compiled.vehicle.warnings);
  d.start_figures = size_figures(p);
  d.pointer_start = pointer;
  // A start design that is already set is kept, so the interaction still has its earliest state.
  // resize_move drops the drag if this is cleared.
  if (!drag_start) drag_start = design;
  resize_drag = std::move(d);
  return true;
}

std::optional<std::string> EditorState::end_resize() {
  // Taken first, because resize_view reads the drag that the next lines move out and clear. The
  // explicit reset is needed: an optional that was moved from still holds a value.
  const auto view = resize_view();
  std::optional<ResizeDrag> d = std::move(resize_drag);
  resize_drag.reset();
  end_interaction();
  if (!view || !d) return std::nullopt;
  std::vector<std::string> changed;
  // The shown texts are compared, not the numbers, so a change too small to show is not reported.
  // If no line changed but a note is left, the message says why the part was not resized.
  for (const ResizeView::Line& l : view->lines)
    if (l.now != l.start) changed.push_back(fmt::format("{} {} \u2192 {}", l.name, l.start, l.now));
  const std::string held = d->stop_note ? fmt::format(" (held: {})", *d->stop_note) : std::string();
  const std::string now = d->past_note ? fmt::format("; now {}", *d->past_note) : std::string();
  if (!changed.empty()) return fmt::format("{}: {}{}{}", size_part_name(d->picked), fmt::join(changed, ", "), held, now);
  if (d->stop_note) return fmt::format("Not resized: {}", *d->stop_note);
  return std::nullopt;
}

std::optional<ResizeView> EditorState::resize_view() const {
  if (!resize_drag) return std::nullopt;
  const ResizeDrag& d = *resize_drag;
  ResizeView v;
  v.picked = d.picked;
  if (d.gauge) {
    const SizeDim dim = dim_of_end(d.handle.k);
    // The present value is read from the design rather than from the drag's state, and the start
    // value stands in when the part no longer gives one.
    const double now = size_value(d.picked, dim).value_or(d.start_value);
    const auto text = [&](double x) {
      switch (dim) {
        case SizeDim::Power: return units::kw(x);
        case SizeDim::BarrelLength: return units::metres(x);
        default: return units::mm(x);
      }
    };
    v.lines.push_back({text(now), end_name(d.handle.k), text(d.start_value)});
  } else {
    const auto box = part_kind::size_box(part_kind_of(d.picked.kind), design, d.picked.index).value_or(d.start_box);
    const auto [length_name, width_name] = box_names(d.picked.kind);
    v.lines.push_back({units::metres(box.length), length_name, units::metres(d.start_box.length)});
    v.lines.push_back({units::metres(box.width), width_name, units::metres(d.start_box.width)});
  }
  // Start figures are matched by name, not by position, so a figure that appears only during the
  // drag is shown without a start value.
  for (SizeFigure& f : size_figures(d.picked)) {
    std::optional<double> start;
    for (const SizeFigure& s : d.start_figures)
      if (s.name == f.name) {
        start = s.value;
        break;
      }
    v.figures.push_back({std::move(f), start});
  }
  v.stop_note = d.stop_note;
  v.stopped = d.stopped;
  v.past_note = d.past_note;
  v.handle = d.handle;
  return v;
}

}  // namespace client
