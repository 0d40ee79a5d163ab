// The Select tool on the canvas (and the Scale tool when its box declines
// the pointer), and what the status line says about the selection.
#include <cmath>

#include <fmt/format.h>

#include "client/editor/crew.hpp"
#include "client/editor/units.hpp"
#include "client/workplace/tools.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/core/angles.hpp"

namespace client::workplace {

using sim::Vec2;

namespace {

// An index past the list yields "?", so an outdated selection still gives a readable message.
template <class T>
std::string name_in(const std::vector<T>& list, std::size_t i) {
  return i < list.size() ? list[i].name : std::string("?");
}

// The word is the static `type_name` of whichever role type the variant holds, so each alternative
// must have one.
std::string role_word(const sim::CrewRole& role) {
  return std::visit([](const auto& r) { return std::string(std::decay_t<decltype(r)>::type_name); }, role.value);
}

std::string station_text(const EditorState& e, std::size_t i) {
  if (i >= e.design.stations.size()) return {};
  return fmt::format("{} selected: drag it, or change its role in the Crew window",
                     picked_name(e, Picked::of(Picked::Kind::Station, i)));
}

// An index that no longer names a fitting gives an empty text; kinds without a hint of their own
// fall to the plain sentence.
std::string fitting_text(const EditorState& e, FittingKind kind, std::size_t i) {
  if (i >= fitting_count(e.design, kind)) return "";
  const std::string name = picked_name(e, picked_of(kind, i));
  switch (kind) {
    case FittingKind::Arm:
      return fmt::format("{} selected: drag it, drag the blue knob for its reach, the amber one for its arc", name);
    case FittingKind::Rail: return fmt::format("{} selected: drag its points, double-click on it to add one", name);
    case FittingKind::Door: return fmt::format("{} selected: drag it along its wall, drag its ends for its width", name);
    case FittingKind::Wheel:
      return fmt::format("{} selected: drag it, turn it with R, drag its handles for its size", name);
    default: return fmt::format("{} selected", name);
  }
}

}  // namespace

std::string picked_name(const EditorState& e, const Picked& p) {
  const sim::Blueprint& d = e.design;
  const std::size_t i = p.index;
  switch (p.kind) {
    // A gun is named by its slot, not by `index`. Numbers shown to the player start at 1, so slot
    // 0 reads "Gun 1".
    case Picked::Kind::Gun: return fmt::format("Gun {}", p.slot + 1);
    case Picked::Kind::Mount: return e.mount_label(i);
    case Picked::Kind::Station:
      return fmt::format("Crew station {} ({})", i + 1, i < d.stations.size() ? role_word(d.stations[i].role) : "?");
    case Picked::Kind::Engine: return fmt::format("Engine {}", i + 1);
    case Picked::Kind::Track: return fmt::format("Track {}", i + 1);
    case Picked::Kind::Tank: return fmt::format("Fuel tank '{}'", name_in(d.tanks, i));
    case Picked::Kind::Rack: return fmt::format("Rack '{}'", name_in(d.racks, i));
    case Picked::Kind::MedBay: return fmt::format("Med bay '{}'", name_in(d.medbays, i));
    case Picked::Kind::ScrapBin: return fmt::format("Scrap bin '{}'", name_in(d.scrap_bins, i));
    case Picked::Kind::Arm: return fmt::format("Loader arm '{}'", name_in(d.arms, i));
    case Picked::Kind::Rail: return fmt::format("Rail '{}'", name_in(d.rails, i));
    case Picked::Kind::Door:
      // A door of exactly crew_width is still a "Door"; only a narrower one is a "Hatch". The
      // bounds test comes first, so a missing door reads "Door '?'".
      return fmt::format("{} '{}'", i < d.doors.size() && d.doors[i].width < sim::Door::crew_width ? "Hatch" : "Door",
                         name_in(d.doors, i));
    case Picked::Kind::Wheel: {
      const auto labels = sim::wheels::wheel_labels(d.wheels);
      return fmt::format("The {}", i < labels.size() ? labels[i] : std::string("wheel"));
    }
  }
  return "?";
}

// Looks the part up by its index in the design as it stands, so call it before the part is taken
// out: afterwards the index would name a neighbour or nothing.
std::string removed_status(const EditorState& e, const Picked& p, std::string_view verb) {
  const std::string head = fmt::format("{} {}", picked_name(e, p), verb);
  if (p.kind != Picked::Kind::Station) return head;
  const std::string note = crew::station_removal_note(e.design, p.index);
  return note.empty() ? head : fmt::format("{}: {}", head, note);
}

std::string picked_status(const EditorState& e, const Picked& p) {
  switch (p.kind) {
    case Picked::Kind::Gun: return fmt::format("Gun {} selected", p.slot + 1);
    case Picked::Kind::Mount:
      return fmt::format("{} selected ({})", e.mount_label(p.index), size_hint(Picked::Kind::Mount));
    case Picked::Kind::Station: return station_text(e, p.index);
    default:
      if (const auto f = fitting_of(p.kind)) return fitting_text(e, *f, p.index);
      return "";
  }
}

// The order decides what is named: the summary first, then a station picked alone in the hull,
// then a part, then the gun or its mount. The test for no mount has to stay ahead of the last
// line, which dereferences it.
std::string selection_status(const EditorState& e) {
  if (const auto s = e.selection_summary()) return fmt::format("Selected: {}", *s);
  if (e.station && *e.station < e.design.stations.size() && !e.part && e.scope.is_hull() && !e.mount)
    return station_text(e, *e.station);
  if (e.part) return fitting_text(e, e.part->first, e.part->second);
  if (!e.mount) return "Nothing selected";
  if (e.scope.turret && e.gun) return fmt::format("Gun {} selected", *e.gun + 1);
  return fmt::format("{} selected", e.mount_label(*e.mount));
}

std::string select_nothing(EditorState& e) {
  // Read before the call, since clearing the selection can change the scope, and the message
  // depends on whether it did.
  const bool turret = !e.scope.is_hull();
  e.select_picked(std::nullopt);
  return turret && e.scope.is_hull() ? "Nothing selected: editing the hull again" : "Nothing selected";
}

std::string handle_tip(Picked::Kind kind, const SizeHandle& h) {
  constexpr std::string_view alt = "Alt: about its centre. Shift: no snapping.";
  if (h.kind == SizeHandle::Kind::Box) {
    const bool wheel = kind == Picked::Kind::Wheel;
    const std::string_view first = wheel ? "diameter" : "length", second = wheel ? "tyre width" : "width";
    std::string what;
    // A handle with no step along one axis sits on a side and changes one dimension; a corner has
    // both and changes two.
    if (h.sy == 0) what = std::string(first);
    else if (h.sx == 0) what = std::string(second);
    else what = fmt::format("{} and {} (Ctrl: keep their proportions)", first, second);
    return fmt::format("Drag: its {}, the opposite side staying put.\n{}", what, alt);
  }
  switch (h.k) {
    case 0:
    case 1:
      // The sizing figures are written out in this text and don't follow the engine's rule by
      // themselves. By them 100 kW takes 0.4 + 0.6 = 1.0 m².
      return fmt::format(
          "Drag: its power. Its floor space follows (0.4 m\u00B2 + 0.006 m\u00B2 per kW, 1.6 times as long as wide); "
          "the other end stays put.\n{}",
          alt);
    case 2: return fmt::format("Drag: its barrel length.\n{}", alt);
    case 3: return fmt::format("Drag: its breech length.\n{}", alt);
    case 4: return fmt::format("Drag: its recoil length.\n{}", alt);
    case 5:
      return "Drag: its calibre. The rounds it fires must match it: what no longer fits holds the drag (drag on to go "
             "past).\nShift: no snapping.";
    default: return "";
  }
}

ResizeCursor cursor_of(const SizeHandles& hs, const SizeHandle& h) {
  Vec2 d = h.kind == SizeHandle::Kind::Box ? hs.axis_u * h.sx + hs.axis_v * h.sy
                                           : (h.k == 5 ? hs.axis_v : hs.axis_u);
  double degrees = std::atan2(-d.y, d.x) * sim::degrees_per_radian;  // screen y runs down
  // A resize cursor points both ways, so opposite directions fold into one. fmod keeps the sign,
  // hence the 180 added below: a handle up and to the right, (1, 1), gives -45, then 135, which is
  // DiagonalUp.
  degrees = std::fmod(degrees, 180.0);
  if (degrees < 0.0) degrees += 180.0;
  // Each cursor covers 45 degrees round its own direction; the horizontal one lies across the
  // fold, so 170 belongs to it as well as 10.
  if (degrees < 22.5 || degrees >= 157.5) return ResizeCursor::Horizontal;
  // Angles grow toward the bottom of the screen: 45 degrees points down and right.
  if (degrees < 67.5) return ResizeCursor::DiagonalDown;
  if (degrees < 112.5) return ResizeCursor::Vertical;
  return ResizeCursor::DiagonalUp;
}

// Works through stages, each returning before the next: a drag under way, a selection box under
// way, what lies under the pointer, and last a new press. A press can thus start something only
// when nothing else is running.
void select_tool(Desk d, const Pointer& p, WindowInput& windows) {
  Tools& t = d.tools;
  EditorState& e = d.editor;
  const double r = p.pick_radius();
  e.snap_radius = r;
  if (p.pressed && p.hovered) {
    t.press_point = p.screen;
    t.moved = false;
  }
  // Once set, this lasts until the next press, so a drag brought back to its start still counts as
  // a drag and not as a click.
  if (p.screen && t.press_point && sim::geom::length(*p.screen - *t.press_point) > select_moved) t.moved = true;

  if (const auto drag = e.dragging()) {
    t.hot_handle = drag;
    if (p.down || p.released) {
      // Applied on the pass of the release too, so the last movement isn't lost. Waiting for
      // `moved` keeps a slightly shaky click from shifting the part. 1 / ppm is one screen point
      // in metres: 0.005 at 200 points per metre.
      if (p.world && t.moved) e.drag_move_keys(*p.world, DragKeys{1.0 / p.ppm, p.alt, p.shift, p.command});
      if ((p.down && !p.released) || p.scene_holds_drag) return;
    } else if (p.scene_holds_drag) {
      return;
    }
    // Reached on the release, and also when the button is found up without one, so a drag can't
    // outlive its button.
    e.end_move();
    if (drag->sizes()) {
      if (e.pending_note) {
        d.status = std::move(*e.pending_note);
        // Moving the string out leaves the optional still engaged; without the reset an emptied
        // note would be shown after the next resize.
        e.pending_note.reset();
      }
    } else if (t.moved) {
      // A press let go without movement leaves the status alone, so the text set when the part was
      // picked stays.
      d.status = "Moved";
    }
    return;
  }
  if (t.box_select) {
    // A copy, so both values outlive the reset of `box_select` below.
    const auto [first, additive] = *t.box_select;
    // Without a world position the box shrinks to its first corner.
    const Vec2 far = p.world.value_or(first);
    if (!p.down && !p.scene_holds_drag) {
      t.box_select.reset();
      if (t.moved) {
        e.select_in_rect(first, far, additive);
        d.status = selection_status(e);
      } else if (!additive) {
        // A plain click on empty canvas clears the selection; with Shift held at the press it is
        // kept.
        d.status = select_nothing(e);
      }
    }
    return;
  }
  // The drags above come before this test, so they can go on and finish while the pointer hovers
  // over nothing.
  if (!p.hover) return;
  const Vec2 at = *p.hover;
  const std::optional<Handle> handle = d.tool == Tool::Scale ? std::nullopt : e.hit_handle(at, p.ppm);
  t.hot_handle = handle;
  const auto picked = e.picked();
  if (handle && handle->sizes()) {
    if (const auto hs = e.size_handles(p.ppm)) {
      const SizeHandle h = handle->kind == Handle::Kind::Box ? SizeHandle::box(handle->a, handle->b)
                                                             : SizeHandle::end(static_cast<std::uint8_t>(handle->a));
      t.resize_cursor = h;
      if (picked) t.tooltip = handle_tip(picked->kind, h);
    }
  }
  if (picked && handle && handle->kind == Handle::Kind::Centre && !size_hint(picked->kind).empty())
    t.tooltip = fmt::format("Drag to move it. Its size: {}.", size_hint(picked->kind));

  std::optional<ArmourPick> armour;
  std::optional<Picked> part;
  if (!handle) {
    armour = e.pick_armour(at, r);
    part = e.pick(at, r);
    // While a turret is edited its own mount can't be picked, so a press on it can reach the
    // armour or start a selection box.
    if (part && part->kind == Picked::Kind::Mount && e.scope.turret && e.mount == part->index) part.reset();
    const bool part_is_weak = !part || part->kind == Picked::Kind::Mount;
    // At most one of the two survives. A node wins over any part; other armour wins only over a
    // mount or nothing, so an engine beneath a wall is still the one picked.
    if (armour && (armour->kind == ArmourPick::Kind::Node || part_is_weak)) part.reset();
    else armour.reset();
    t.hover_armour = armour;
    t.hover_pick = part;
  }
  // Up to here only hover state and tips are set; what follows acts on a new press.
  if (!p.pressed) return;
  bool started = false;
  const bool grabs = d.tool == Tool::Select && !p.shift;
  if (grabs) {
    // A press on something already selected takes the whole selection along instead of picking the
    // single part under the pointer.
    if (handle) started = e.begin_move(*handle, at);
    else if (e.is_selected_at(at, r)) started = e.grab_selection(at);
  } else if (handle) {
    started = e.begin_move(*handle, at);
  }
  if (started) return;
  if (armour) {
    e.click_armour(*armour, p.shift);
    // The same press that selects the armour also starts to drag it, with no second click.
    if (grabs) e.grab_selection(at);
    d.status = selection_status(e);
  } else if (part) {
    if (p.shift) {
      e.toggle_part(*part);
      d.status = selection_status(e);
    } else {
      e.select_picked(part);
      // Only the Select tool goes on to drag the part by its centre; under Scale the press just
      // selects it.
      if (d.tool == Tool::Select) e.begin_move(Handle::of(Handle::Kind::Centre), at);
      d.status = picked_status(e, *part);
    }
  } else if (!windows.ghost_station(at, r)) {
    // The press met no armour or part, and ghost_station declined it. Shift is remembered as it
    // was at the press, so letting it go during the drag doesn't change how the box selects.
    t.box_select = std::pair{at, p.shift};
  }
}

}  // namespace client::workplace
