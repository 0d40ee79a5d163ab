/*
 * Turns pointer and key input into edits of doors, loader arms and rails, and draws the door
 * preview. The input functions are given one pointer state at a time, and what must last between
 * calls is kept in FittingTools and AutomationPanel. Placing something builds a copy of the
 * design, or calls the editor's own add, and then picks the new part. Dragging a handle goes
 * through a hold: a hit and a press start it and keep the starting design in drag_start, moves go
 * to apply_edit, and the release calls end_interaction. Under symmetry the mirrored part is
 * changed in the same copy.
 */
#include "client/windows/fitting_tools.hpp"
#include "client/editor/units.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <numbers>

#include "client/windows/context.hpp"
#include "client/drawings/doors_draw.hpp"
#include "client/editor/automation.hpp"
#include "client/editor/editor_state.hpp"
#include "client/selection/part_kind.hpp"
#include "client/windows/doors.hpp"
#include "client/windows/shared.hpp"
#include "client/workplace/tools.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/door.hpp"
#include "sim/core/angles.hpp"

namespace client::windows {

using sim::Vec2;

namespace {

constexpr double fit_full_turn = sim::two_pi;
constexpr double fit_degree = sim::degree;

// The centre line is y = 0, so (2, 1.5) mirrors to (2, -1.5). A direction mirrors by changing the
// sign of its angle, which is what the twins below rely on.
Vec2 fit_mirror(Vec2 p) { return {p.x, -p.y}; }
Vec2 fit_along(double angle) { return {sim::maths::cos(angle), sim::maths::sin(angle)}; }

// The editor's pick of that kind while no selection of the scope edited is live.
std::optional<std::size_t> focused_part(const EditorState& e, FittingKind kind) {
  if (!e.part || e.part->first != kind) return std::nullopt;
  if (!e.selection.empty() && e.selection.scope == e.scope) return std::nullopt;
  return e.part->second;
}

// The arm at arm i's mirror place under symmetry; none near the centre line.
std::optional<std::size_t> fit_arm_twin(const sim::Blueprint& d, std::size_t i, bool symmetry) {
  // An arm this close to the centre line would mirror onto itself, so it has no twin.
  if (!symmetry || i >= d.arms.size() || std::fabs(d.arms[i].pos.y) < axis_tolerance) return std::nullopt;
  // Twins are not linked in the design but found by position. An arm more than 1e-6 away from the
  // mirrored place does not count.
  for (std::size_t j = 0; j < d.arms.size(); ++j)
    if (j != i && sim::geom::length(d.arms[j].pos - fit_mirror(d.arms[i].pos)) <= 1e-6) return j;
  return std::nullopt;
}

// The step must not be zero. For example 0.87 with a step of 0.05 is 17.4 steps, rounded to 17,
// giving 0.85.
double rounded_to(double v, double step) { return std::round(v / step) * step; }

}  // namespace

// Drops only what is shown for one frame. The holds, the door width and the wheel travel must
// outlast it, or a drag would end after its first frame.
void FittingTools::clear_frame() {
  door_preview_shown = false;
  door_preview.reset();
  hot_door_end.reset();
  hot_knob.reset();
  arm_preview.reset();
  rail_next.reset();
}

// The 1e-9 of slack keeps a width that rounding left a hair under the crew's limit from being
// called a hatch.
std::string door_width_words(double width) {
  return fmt::format("Door width {} m ({})", sim::fixed(width, 2),
                     width >= doors_window::crew_fit - 1e-9 ? "the crew fit" : "a hatch for machines");
}

// Returns the reach knob first and the arc knob second. The arc is centred on the facing, so with
// facing 0 and an arc of 90 degrees the arc knob stands at 45. For a full circle it stands
// straight behind the arm, opposite the reach knob.
std::pair<Vec2, Vec2> arm_knobs(const sim::LoaderArm& arm) {
  const double g = arm.arc < fit_full_turn - 1e-9 ? arm.facing + arm.arc / 2 : arm.facing + fit_full_turn / 2;
  return {arm.pos + fit_along(arm.facing) * arm.reach, arm.pos + fit_along(g) * arm.reach};
}

// ---- The door tool ------------------------------------------------------------------------

std::optional<doors::DoorPreview> door_tool_input(Context& c, const workplace::Pointer& p) {
  // Returns the preview for this frame, or none when there is nothing to show or a door has just
  // been placed. A refused click gives its reason in the status line and keeps the preview.
  FittingTools& ft = c.own.fitting_tools;
  EditorState& e = c.editor;
  c.tools.press_point.reset();
  const bool over = p.world && (p.hovered || p.scene_pointer);
  // Gives no preview where a door is already found within 0.02 of the point. Grid snapping needs
  // both the switch and a step above zero.
  const auto preview_at = [&](Vec2 at, double width) -> std::optional<doors::DoorPreview> {
    if (e.design.door_at(at, 0.02)) return std::nullopt;
    return doors::door_preview(e.compiled.vehicle.hull, at, width, e.grid_snap && e.grid_step > 0, e.grid_step);
  };
  std::optional<doors::DoorPreview> preview;
  // A preview exists only while the hull is edited, but a click over a turret design still goes on
  // below to get its own message.
  if (over && e.scope.is_hull()) preview = preview_at(*p.world, ft.door_width);
  ft.door_preview_shown = preview.has_value();
  // Wheel travel left from an earlier preview is dropped, so it cannot add to the first turn over
  // the next wall.
  if (!preview) ft.door_wheel = 0.0f;
  if (preview && !p.command) {
    ft.door_wheel += static_cast<float>(p.wheel);
    bool stepped = false;
    // Each 40 units of wheel travel change the width by 0.05 m, and the rest is kept for the next
    // frame. Travel of 100 makes two steps, 0.10 m wider, and leaves 20; negative travel narrows
    // the door in the same way. The clamp holds the width at its limits.
    while (std::fabs(ft.door_wheel) >= 40.0f) {
      const double s = ft.door_wheel > 0 ? 1.0 : -1.0;
      ft.door_wheel -= static_cast<float>(40.0 * s);
      ft.door_width = std::clamp(rounded_to(ft.door_width + s * 0.05, 0.05), sim::Door::min_width, sim::Door::max_width);
      c.status = door_width_words(ft.door_width);
      stepped = true;
    }
    // The preview above was worked out for the old width.
    if (stepped) preview = preview_at(*p.world, ft.door_width);
  }
  if (!p.clicked || !over) return preview;
  if (!e.scope.is_hull()) {
    c.status = "No door: doors go in the hull, not in a turret design";
    return preview;
  }
  const double w = std::clamp(ft.door_width, sim::Door::min_width, sim::Door::max_width);
  const std::optional<doors::DoorPreview> fit = preview_at(*p.world, w);
  // No result means that there is no wall to hold a door; a result with a problem means that a
  // wall was found but the door cannot go there.
  if (!fit) {
    c.status = "No door: no wall here: point at painted armour";
    return preview;
  }
  if (fit->problem) {
    c.status = fmt::format("No door: {}", *fit->problem);
    return preview;
  }
  // The door and its twin are added to one copy and committed together, so they enter the design
  // in a single edit.
  sim::Blueprint copy = e.design;
  const std::size_t i =
      copy.add_door(sim::Door(doors::fresh_door_name(copy.doors, copy.doors.size(), fit->passable), fit->centre,
                              fit->angle, w));
  // No twin where the mirror image would overlap the door: a door across
  // the centre line is its own twin.
  if (e.symmetry)
    if (const auto twin = doors::twin_preview(*fit); twin && twin->fits) {
      // A door already within 0.0001 of the mirrored place serves as the twin, and no second one
      // is put on top of it.
      const Vec2 at = fit_mirror(fit->centre);
      const bool taken = std::ranges::any_of(copy.doors, [&](const sim::Door& d) {
        return sim::geom::length(d.pos - at) <= 0.0001;
      });
      if (!taken)
        copy.add_door(sim::Door(doors::fresh_door_name(copy.doors, copy.doors.size(), fit->passable), at,
                                wrap_angle(-fit->angle), w));
    }
  // Taken before the commit, which moves the copy away.
  const std::string name = copy.doors[i].name;
  if (!e.commit(std::move(copy))) return preview;
  e.select_picked(Picked::of(Picked::Kind::Door, i));
  ft.door_placed = true;
  e.say_part(c.status,
             fmt::format("{} '{}' placed ({} m): drag it along the wall, or its ends for its width",
                         doors_panel::capital(w >= doors_window::crew_fit - 1e-9 ? "door" : "hatch"), name,
                         sim::fixed(w, 2)),
             Picked::of(Picked::Kind::Door, i));
  return std::nullopt;
}

// Returns true when the pointer is taken up by a door's end. Hovering over an end only marks it as
// hot and returns false, so other tools still get the pointer.
bool part_handle_input(Context& c, const workplace::Pointer& p) {
  FittingTools& ft = c.own.fitting_tools;
  EditorState& e = c.editor;
  if (!ft.door_hold) {
    if (!p.hover) return false;
    const auto i = doors_window::focused_door(e);
    if (!i) return false;
    const sim::Door& door = e.design.doors[*i];
    const Vec2 d = fit_along(door.angle);
    // Eight screen pixels in design units: at 100 pixels per metre an end is caught within 0.08 m,
    // and the catch stays the same size on screen at any zoom.
    const double r = 8.0 / p.ppm;
    std::optional<std::uint8_t> end;
    // End 0 lies against the door's direction and end 1 along it. The drag below takes its sign
    // from this numbering.
    if (sim::geom::length(*p.hover - (door.pos - d * (door.width / 2))) <= r) end = 0;
    else if (sim::geom::length(*p.hover - (door.pos + d * (door.width / 2))) <= r) end = 1;
    if (!end) return false;
    ft.hot_door_end = std::pair{*i, *end};
    if (!p.pressed) return false;
    // With another drag running no hold is started, yet the press still counts as taken.
    if (!e.dragging()) {
      if (!e.drag_start) e.drag_start = e.design;
      // The twin is looked up once, at the press, and the same index is used for the whole drag.
      ft.door_hold = FittingTools::DoorHold{*i, *end, doors_window::door_twin(e.design, *i, e.symmetry)};
      e.door_drag = DoorDrag{*i, *end};
    }
    ft.door_press = p.screen;
    ft.door_moved = false;
    return true;
  }
  const FittingTools::DoorHold hold = *ft.door_hold;
  ft.hot_door_end = std::pair{hold.door, hold.end};
  // A press that stays within 3 pixels is a click and leaves the width alone. Once the limit is
  // passed the drag stays on, even if the pointer comes back.
  if (p.screen && ft.door_press && sim::geom::length(*p.screen - *ft.door_press) > 3.0) ft.door_moved = true;
  if ((p.down || p.released) && p.world && ft.door_moved) {
    // Without the starting design the drag is over, so the hold is dropped and no edit is made.
    if (!e.drag_start) {
      ft.door_hold.reset();
      e.door_drag.reset();
    } else if (hold.door < e.design.doors.size()) {
      sim::Blueprint copy = e.design;
      sim::Door& door = copy.doors[hold.door];
      const Vec2 d = fit_along(door.angle);
      const double s = hold.end == 0 ? -1.0 : 1.0;
      // The end not held stays in place, and the width is measured from it along the wall. Take a
      // door 1.0 m wide centred at 0 with end 1 held: the fixed end is at -0.5, a pointer at 0.72
      // gives 1.22, rounded to 1.2, and the centre moves to 0.1. Pulling past the fixed end gives
      // a negative width, which the clamp turns into the smallest allowed.
      const Vec2 fixed = door.pos - d * (s * door.width / 2);
      double width = sim::geom::dot(*p.world - fixed, d) * s;
      // Alt skips the 0.05 m steps, though not the limits.
      if (!p.alt) width = rounded_to(width, 0.05);
      width = std::clamp(width, sim::Door::min_width, sim::Door::max_width);
      door.width = width;
      door.pos = fixed + d * (s * width / 2);
      // The twin takes the same width and the mirrored centre. Its angle needs no change, since
      // the drag never turns the door.
      if (hold.twin && *hold.twin < copy.doors.size()) {
        copy.doors[*hold.twin].width = width;
        copy.doors[*hold.twin].pos = fit_mirror(door.pos);
      }
      e.apply_edit(std::move(copy));
    }
  }
  // The hold was given up above, so there is nothing left to finish and no width to report.
  if (!ft.door_hold) return true;
  if (p.down && !p.released) return true;
  // Reached on the release, or when the button is found to be up without one, so a hold cannot
  // outlive the press.
  ft.door_hold.reset();
  e.door_drag.reset();
  e.end_interaction();
  if (ft.door_moved)
    c.status = hold.door < e.design.doors.size()
                     ? fmt::format("'{}': {} m wide", e.design.doors[hold.door].name,
                                   sim::fixed(e.design.doors[hold.door].width, 2))
                     : std::string();
  ft.door_moved = false;
  ft.door_press.reset();
  return true;
}

// ---- Loader arms ------------------------------------------------------------------------

std::optional<Vec2> place_arm_input(Context& c, const workplace::Pointer& p) {
  // Returns the snapped point where the arm would stand, or none when no arm is being placed or
  // the pointer is off the canvas. Leaving the canvas does not end the placing.
  AutomationPanel& ap = c.own.automation_panel;
  if (!ap.placing_arm) return std::nullopt;
  c.tools.press_point.reset();
  c.tools.clear_pending();
  if (!p.world || !(p.hovered || p.scene_pointer)) return std::nullopt;
  EditorState& e = c.editor;
  const Vec2 at = e.snap_hull(*p.world, p.pick_radius());
  if (p.clicked) {
    const std::size_t i = e.add_arm(at);
    ap.open_window = true;
    ap.placing_arm = false;
    // The index is checked before use; if it names no arm, the status line is left as it was.
    if (i < e.design.arms.size())
      e.say_part(c.status,
                 fmt::format("Loader arm '{}' placed at {}: drag the blue knob to set its reach",
                             e.design.arms[i].name, units::position(at.x, at.y)),
                 Picked::of(Picked::Kind::Arm, i));
  }
  return at;
}

// ---- Rails ---------------------------------------------------------------------------------

std::optional<Vec2> draw_rail_input(Context& c, const workplace::Pointer& p,
                                    const workplace::Typing& typing) {
  // rail_points has three states: unset when no rail is being drawn, empty when drawing has begun
  // without a point, and otherwise the points so far.
  AutomationPanel& ap = c.own.automation_panel;
  if (!ap.rail_points) return std::nullopt;
  bool back = false, enter = false;
  while (typing.consume(Key::Backspace)) back = true;
  // The key queue is emptied first, so however many Backspaces wait, one point is removed per
  // call.
  if (back && !ap.rail_points->empty()) ap.rail_points->pop_back();
  while (typing.consume(Key::Enter)) enter = true;
  if (enter) finish_rail(c);
  // Checked again because finish_rail takes the points away, whether or not it laid a rail.
  if (!ap.rail_points) return std::nullopt;
  c.tools.press_point.reset();
  std::optional<Vec2> at;
  if (p.world && (p.hovered || p.scene_pointer)) at = c.editor.snap_hull(*p.world, p.pick_radius());
  if (p.clicked) {
    std::vector<Vec2>& points = *ap.rail_points;
    // A click on the last point adds nothing, so the second click of a double-click does not leave
    // a doubled point at the end of the rail.
    if (at && (points.empty() || sim::geom::length(*at - points.back()) > 1e-6)) points.push_back(*at);
    c.status = fmt::format("Rail: {} point{}; double-click or Enter to finish", points.size(),
                             points.size() == 1 ? "" : "s");
    if (p.double_clicked) finish_rail(c);
  }
  return at;
}

void finish_rail(Context& c) {
  // Taking the points out first ends the drawing on every way out, including a rail that is
  // refused.
  std::optional<std::vector<Vec2>> taken = std::exchange(c.own.automation_panel.rail_points, std::nullopt);
  if (!taken) return;
  double length = 0;
  for (std::size_t k = 0; k + 1 < taken->size(); ++k) length += sim::geom::length((*taken)[k + 1] - (*taken)[k]);
  std::vector<Vec2> points;
  for (const Vec2& q : *taken)
    if (points.empty() || sim::geom::length(q - points.back()) > 1e-6) points.push_back(q);
  EditorState& e = c.editor;
  sim::Rail rail;
  rail.name = automation::fresh_rail_name(e.design.rails, e.design.rails.size());
  rail.points = points;
  if (!rail.validate()) {
    c.status = "No rail: it needs two points and at least 0.3 m";
    return;
  }
  sim::Blueprint copy = e.design;
  // Remembered before the rails are added, so that the rail drawn is picked afterwards and not its
  // twin.
  const std::size_t index = copy.rails.size();
  copy.rails.push_back(rail);
  if (e.symmetry) {
    const std::vector<Vec2> m = automation::flipped(points);
    // A rail that is its own mirror image gets no twin, and its points are compared in both
    // directions. One from (2, 1) to (2, -1) mirrors to (2, -1) and (2, 1), the same rail
    // backwards; one along the centre line matches forwards.
    const auto same = [&](bool reversed) {
      for (std::size_t k = 0; k < m.size(); ++k)
        if (sim::geom::length(m[reversed ? m.size() - 1 - k : k] - points[k]) > 1e-6) return false;
      return true;
    };
    if (!same(false) && !same(true)) {
      sim::Rail twin;
      twin.name = automation::fresh_rail_name(copy.rails, copy.rails.size());
      twin.points = m;
      copy.rails.push_back(std::move(twin));
    }
  }
  if (!e.commit(std::move(copy))) return;
  e.select_picked(Picked::of(Picked::Kind::Rail, index));
  c.own.automation_panel.open_window = true;
  c.status = fmt::format("Rail '{}' laid ({} m): arms and the crew load and unload it at its stops", rail.name,
                           sim::fixed(length, 2));
}

// ---- The machinery's handles ------------------------------------------------------------

namespace {

// The edit of one frame of a held handle, on a copy of the design.
void machine_edit(EditorState& e, const FittingTools::MachineHold& h, Vec2 p, bool free, double snap_radius) {
  // Indices are checked against the design on every call, since the hold keeps numbers and not the
  // parts. A part or point that is gone means no edit.
  sim::Blueprint copy = e.design;
  if (h.handle == MachineHandle::RailPoint) {
    if (h.part >= copy.rails.size() || h.point >= copy.rails[h.part].points.size()) return;
    const Vec2 q = free ? p : e.snap_hull(p, snap_radius);
    copy.rails[h.part].points[h.point] = q;
    if (h.twin && *h.twin < copy.rails.size()) {
      std::vector<Vec2>& other = copy.rails[*h.twin].points;
      const std::size_t n = copy.rails[h.part].points.size();
      // A twin laid the other way round is counted from its far end: with four points, point 0
      // here matches point 3 there.
      const std::size_t j = h.reversed ? n - 1 - h.point : h.point;
      if (j < other.size()) other[j] = fit_mirror(q);
    }
  } else {
    if (h.part >= copy.arms.size()) return;
    sim::LoaderArm& arm = copy.arms[h.part];
    const Vec2 d = p - arm.pos;
    const double bearing = sim::maths::atan2(d.y, d.x);
    // Points into the copy, which is sound as long as no arm is added or removed before the copy
    // is handed over.
    sim::LoaderArm* twin = h.twin && *h.twin < copy.arms.size() ? &copy.arms[*h.twin] : nullptr;
    // This knob sets the reach and the facing together. With the pointer 1.23 m away at 32 degrees
    // the arm gets a reach of 1.25 m and a facing of 30; a free drag keeps the values unrounded.
    if (h.handle == MachineHandle::Reach) {
      double r = sim::geom::length(d), theta = bearing;
      if (!free) {
        r = rounded_to(r, 0.05);
        theta = rounded_to(theta, 5.0 * fit_degree);
      }
      // A clamp would let a NaN through, so that case gets the shortest reach instead.
      arm.reach = std::isnan(r) ? 0.4 : std::clamp(r, 0.4, 3.0);
      arm.facing = wrap_angle(theta);
      if (twin) {
        twin->reach = arm.reach;
        twin->facing = wrap_angle(-theta);
      }
    } else {
      // The arc lies evenly about the facing, so the pointer's side does not matter, and wrapping
      // gives the shorter way round. 42 degrees off the facing rounds to 40 and makes an arc of
      // 80.
      double s = std::fabs(wrap_angle(bearing - arm.facing));
      if (!free) s = rounded_to(s, 5.0 * fit_degree);
      const double w = 2.0 * s;
      // From 350 degrees upwards the arc closes to a full turn, and it never goes below 10. A
      // pointer 178 degrees off rounds to 180 and gives the full circle; one 2 degrees off rounds
      // to 0 and gives 10.
      arm.arc = w >= 6.1086523819801535 ? fit_full_turn : std::max(w, (std::numbers::pi / 18.0));
      if (twin) twin->arc = arm.arc;
    }
  }
  e.apply_edit(std::move(copy));
}

}  // namespace

// Follows the same course as part_handle_input, for arm knobs and rail points: true means the
// pointer is taken, and a mere hover returns false.
bool machine_handle_input(Context& c, const workplace::Pointer& p) {
  FittingTools& ft = c.own.fitting_tools;
  AutomationPanel& ap = c.own.automation_panel;
  EditorState& e = c.editor;
  if (!ft.machine_hold) {
    if (!p.hover) return false;
    const Vec2 at = *p.hover;
    const auto arm = focused_part(e, FittingKind::Arm);
    const auto rail = focused_part(e, FittingKind::Rail);
    // Tested before the handles, so a double-click on the picked rail inserts a point and does not
    // start a drag. It counts as taken even when no point went in.
    if (rail && *rail < e.design.rails.size() && p.clicked && p.double_clicked &&
        e.pick_rail(at, p.pick_radius()) == rail) {
      const auto [inserted, k] = e.insert_rail_point(*rail, at);
      if (inserted) c.status = fmt::format("Point {} added: drag it", k + 1);
      return true;
    }
    const double h = 8.0 / p.ppm;
    std::optional<FittingTools::MachineHold> hit;
    if (arm && *arm < e.design.arms.size()) {
      const auto [reach, arc] = arm_knobs(e.design.arms[*arm]);
      // Where the two knobs lie within reach of the pointer at once, the reach knob wins.
      if (sim::geom::length(at - reach) <= h) hit = FittingTools::MachineHold{MachineHandle::Reach, *arm, 0, {}, false};
      else if (sim::geom::length(at - arc) <= h)
        hit = FittingTools::MachineHold{MachineHandle::Arc, *arm, 0, {}, false};
    } else if (rail && *rail < e.design.rails.size()) {
      const std::vector<Vec2>& points = e.design.rails[*rail].points;
      // Among rail points within the catch the nearest wins, and of two equally near the earlier
      // one.
      double best = h;
      for (std::size_t k = 0; k < points.size(); ++k) {
        const double d = sim::geom::length(at - points[k]);
        if (d <= h && (!hit || d < best)) {
          hit = FittingTools::MachineHold{MachineHandle::RailPoint, *rail, k, {}, false};
          best = d;
        }
      }
    }
    if (!hit) return false;
    if (hit->handle != MachineHandle::RailPoint) ft.hot_knob = std::pair{hit->handle, hit->part};
    if (!p.pressed) return false;
    // The twin, the starting design and the hold are set only when no other drag is running.
    if (!e.dragging()) {
      if (hit->handle == MachineHandle::RailPoint) {
        if (e.symmetry)
          if (const auto twin = automation::rail_twin(e.design.rails, hit->part)) {
            hit->twin = twin->first;
            hit->reversed = twin->second;
          }
        e.rail_point = hit->point;
        // The drag record keeps the point as it was at the press; the arm's record below does the
        // same with the whole arm.
        e.machine_drag = MachineDrag{MachineDrag::RailPoint{hit->part, hit->point, e.design.rails[hit->part].points[hit->point]}};
      } else {
        hit->twin = fit_arm_twin(e.design, hit->part, e.symmetry);
        e.machine_drag = MachineDrag{MachineDrag::ArmHandle{
            hit->part, static_cast<std::uint8_t>(hit->handle == MachineHandle::Reach ? 0 : 1), e.design.arms[hit->part]}};
      }
      if (!e.drag_start) e.drag_start = e.design;
      ft.machine_hold = *hit;
    }
    ap.handle_drag = at;
    ap.handle_moved = false;
    if (hit->handle == MachineHandle::RailPoint)
      c.status = fmt::format("Point {} picked: drag it, or remove it in the Automation section", hit->point + 1);
    return true;
  }
  const FittingTools::MachineHold hold = *ft.machine_hold;
  if (hold.handle != MachineHandle::RailPoint) ft.hot_knob = std::pair{hold.handle, hold.part};
  // The distance is measured in design units and turned into pixels: at 100 pixels per metre the
  // drag begins beyond 0.03 m.
  if (p.world && ap.handle_drag && p.ppm * sim::geom::length(*ap.handle_drag - *p.world) > 3.0) ap.handle_moved = true;
  if ((p.down || p.released) && ap.handle_moved && p.world) {
    if (!e.drag_start) {
      ft.machine_hold.reset();
      e.machine_drag.reset();
      return true;
    }
    // Alt makes the move free, without snapping or rounding. The release frame is edited too, so
    // the last pointer position counts.
    machine_edit(e, hold, *p.world, p.alt, p.pick_radius());
  }
  if (p.down && !p.released) return true;
  ft.machine_hold.reset();
  e.machine_drag.reset();
  e.end_interaction();
  // Copied out before the flag is reset, since it decides below whether there is a change to
  // report. A plain click keeps the message given at the press.
  const bool moved = ap.handle_moved;
  ap.handle_moved = false;
  ap.handle_drag.reset();
  if (!moved) return true;
  if (hold.handle == MachineHandle::RailPoint) {
    c.status = fmt::format("Point {} moved", hold.point + 1);
  } else if (hold.part < e.design.arms.size()) {
    const sim::LoaderArm& arm = e.design.arms[hold.part];
    c.status = fmt::format("Arm '{}': reach {} m{}", arm.name, sim::fixed(arm.reach, 2),
                             arm.arc < fit_full_turn - 1e-9
                                 ? fmt::format(", arc {}\u00B0", sim::fixed(arm.arc * sim::degrees_per_radian, 0))
                                 : std::string());
  } else {
    c.status.clear();
  }
  return true;
}

// Returns true only when something was erased. Arms are looked for first, so an arm standing on a
// rail goes before the rail, and one call erases at most one part.
bool erase_machine_at(Context& c, Vec2 point, double radius) {
  EditorState& e = c.editor;
  if (!e.scope.is_hull()) return false;
  std::optional<std::size_t> best;
  double best_d = 0;
  for (std::size_t i = 0; i < e.design.arms.size(); ++i) {
    const sim::LoaderArm& arm = e.design.arms[i];
    const double d = sim::geom::length(arm.pos - point);
    // An arm is hit anywhere within its pedestal's half width, even when the eraser is smaller. Of
    // several in range the nearest is taken.
    if (d <= std::max(arm.rating().pedestal_half_width, radius) && (!best || d < best_d)) {
      best = i;
      best_d = d;
    }
  }
  if (best) {
    // If the arm cannot be removed the search ends here, and a rail under it is not tried.
    if (!e.remove_arm(*best)) return false;
    c.status = "Loader arm erased";
    return true;
  }
  if (const auto rail = e.pick_rail(point, radius)) {
    if (!e.remove_rail(*rail)) return false;
    c.status = "Rail erased";
    return true;
  }
  return false;
}

// Gives an empty string for other kinds of part and for an index past the end.
std::string machine_status_text(const Context& c, FittingKind kind, std::size_t i) {
  const sim::Blueprint& d = c.editor.design;
  if (kind == FittingKind::Arm && i < d.arms.size())
    return fmt::format("Loader arm '{}' selected: drag it, drag the blue knob for its reach, the amber one for its arc",
                       d.arms[i].name);
  if (kind == FittingKind::Rail && i < d.rails.size())
    return fmt::format("Rail '{}' selected: drag its points, double-click on it to add one", d.rails[i].name);
  return {};
}

// ---- Drawing ---------------------------------------------------------------------------

void draw_fitting_tools(const Context& c, painter::Painter& p) {
  const FittingTools& ft = c.own.fitting_tools;
  const EditorState& e = c.editor;
  const draw::ScreenMap map{{c.view.ox, c.view.oy}, c.view.ppm};
  // Draws the preview stored in FittingTools and works out none itself, so after clear_frame
  // nothing shows until a new one is stored.
  if (ft.door_preview) {
    doors_draw::draw_door_preview(p, map, *ft.door_preview, 1.0f);
    if (e.symmetry)
      if (const auto twin = doors::twin_preview(*ft.door_preview)) doors_draw::draw_door_preview(p, map, *twin, 0.5f);
  }
}

}  // namespace client::windows
