// The frame's pointer to one handler, the placements, the drawing tools,
// the Rectangle tool and the keys of the Design workplace.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "client/editor/losses.hpp"
#include "client/editor/units.hpp"
#include "client/workplace/overlays.hpp"
#include "client/workplace/tools.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/utf8.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"

namespace client::workplace {

using sim::Vec2;

// Routes a frame's pointer to one handler and turns the frame's keys into tool changes and editor
// operations. design_pointer wipes the per-frame hover state, then offers the pointer to figure
// placement, waiting placements, labels and handles, and at last to the current tool. Handlers
// keep an unfinished gesture in Tools between frames, change the design through the editor and
// report in the desk's status line. design_keys returns the tool to use next instead of setting
// it. Code that swaps the whole design goes through take_design, so that no gesture outlives the
// design it was drawn on.
void select_tool(Desk desk, const Pointer& p, WindowInput& windows);  // select_tool.cpp

namespace {

double distance(Vec2 a, Vec2 b) { return sim::geom::length(a - b); }

// ---- Placements -----------------------------------------------------------------------------

void placing(Desk d, const Pointer& p) {
  Tools& t = d.tools;
  // Dropped even when the pointer is off the canvas, so no half-drawn line, arc or rectangle is
  // waiting when the placement ends.
  t.clear_pending();
  if (!p.hovered || !p.world) return;
  const Vec2 at = d.editor.snap_hull(*p.world, p.pick_radius());
  Ghost::Kind kind = Ghost::Kind::Engine;
  // The cast needs each StoreKind to have the same number as its Ghost::Kind, so the two enums
  // must change together. A store comes before an engine and an engine before a mount, the same
  // order as the branches below.
  if (t.placing_store) kind = static_cast<Ghost::Kind>(static_cast<std::uint8_t>(*t.placing_store));
  else if (t.placing_mount && !t.placing_engine) kind = Ghost::Kind::Mount;
  t.ghost = Ghost{kind, at};
  if (!p.clicked) return;
  EditorState& e = d.editor;
  if (t.placing_store) {
    const StoreKind store = *t.placing_store;
    // Disarmed before the store is added, so one click asks for one store even when add_store
    // returns nothing.
    t.placing_store.reset();
    const std::optional<std::size_t> i = e.add_store(store, at);
    // With symmetry on, the part's twin across the axis is appended right
    // after it; the line names both, as the track tool's "2 tracks added".
    const auto named = [&](const auto& list, Picked::Kind kind, std::string_view form) {
      if (!i || *i >= list.size()) return;
      const std::string twin =
          *i + 2 == list.size() ? fmt::format(" and its twin '{}' across the axis", list[*i + 1].name) : "";
      // The form is chosen at run time, so its placeholders are not checked when compiling: it
      // gets a name, a position and the twin's words, and a form asking for a fourth argument
      // would throw. The twin is named when the new part is second to last: index 3 in a list of 5
      // makes list[4] the twin.
      e.say_part(d.status, fmt::format(fmt::runtime(form), list[*i].name, units::position(at.x, at.y), twin),
                 Picked::of(kind, *i));
    };
    switch (store) {
      case StoreKind::Tank: named(e.design.tanks, Picked::Kind::Tank, "Fuel tank '{}' placed at {}{}"); break;
      case StoreKind::Rack:
        named(e.design.racks, Picked::Kind::Rack, "Rack '{}' placed at {}{}: load it in Fuel and ammunition");
        break;
      case StoreKind::MedBay: named(e.design.medbays, Picked::Kind::MedBay, "Med bay '{}' placed at {}{}"); break;
      case StoreKind::ScrapBin:
        named(e.design.scrap_bins, Picked::Kind::ScrapBin,
              "Scrap bin '{}' placed at {}{}: the design's scrap fills it");
        break;
    }
    return;
  }
  if (t.placing_engine) {
    t.placing_engine = false;
    const std::size_t i = e.add_engine(at);
    e.say_part(d.status, fmt::format("Engine {} placed at {}", i + 1, units::position(at.x, at.y)),
               Picked::of(Picked::Kind::Engine, i));
    return;
  }
  t.placing_mount = false;
  // Taking the turret design out here ends "another mount of this turret" after one click. With a
  // design the new mount shares it through add_mount_of; without one add_mount is used.
  const std::optional<std::size_t> turret = std::exchange(t.mount_design, std::nullopt);
  std::optional<std::size_t> added;
  if (turret) added = e.add_mount_of(*turret, at);
  else added = e.add_mount(at);
  if (added)
    e.say_part(d.status,
               fmt::format("Mount {} placed at {}; it is now being edited", *added + 1, units::position(at.x, at.y)),
               Picked::of(Picked::Kind::Mount, *added));
}

// ---- The drawing tools ------------------------------------------------------------------------

void line_tool(Desk d, const Pointer& p) {
  Tools& t = d.tools;
  // clear_frame empties the snapped point at the start of the frame, so it is found anew here.
  // Once a line has begun it follows the pointer off the canvas too, which lets a release outside
  // still end the line.
  if (p.world && (p.hovered || t.line_start)) t.snapped = d.editor.snap(*p.world, p.pick_radius());
  // The press is read before the release, so a press and release in the same frame still have a
  // start to work from.
  if (p.pressed && p.hovered && t.snapped) t.line_start = t.snapped;
  if (p.released) {
    const auto start = std::exchange(t.line_start, std::nullopt);
    if (start && t.snapped && d.editor.add_line(*start, *t.snapped))
      d.status = fmt::format("Line added ({})", units::format_length(distance(*start, *t.snapped)));
  } else if (!p.down) {
    // The button is up and no release was seen in this frame. A start left standing would let some
    // later release draw a line from an old point.
    t.line_start.reset();
  }
}

void circle_tool(Desk d, const Pointer& p) {
  Tools& t = d.tools;
  if (p.world && (p.hovered || t.circle_centre)) t.snapped = d.editor.snap(*p.world, p.pick_radius());
  if (p.pressed && p.hovered && t.snapped) t.circle_centre = t.snapped;
  if (p.released) {
    const auto centre = std::exchange(t.circle_centre, std::nullopt);
    if (!centre || !t.snapped) return;
    // The drag sets the radius: a centre at (1, 1) and a release at (4, 5) give 5. A radius that
    // is too short and an arc the editor refuses share one message below.
    const double r = distance(*centre, *t.snapped);
    if (r >= shortest_circle && d.editor.add_arc(sim::StructArc{*centre, r, 0.0, two_pi, 0}))
      d.status = fmt::format("Circle added ({})", radius_text(d.editor, r));
    else
      d.status = "No circle: press at the centre and drag out the radius";
  } else if (!p.down) {
    t.circle_centre.reset();
  }
}

void arc_click(Desk d, Vec2 at) {
  // The sketch keeps the clicks and decides what each one means; this function words the outcome
  // and, when the arc is complete, hands it to the editor.
  const ArcClick c = d.tools.arc_sketch.click(at);
  switch (c.kind) {
    case ArcClick::Kind::CentreSet: d.status = "Arc: now click where it starts"; return;
    case ArcClick::Kind::StartSet: d.status = "Arc: now click where it ends (the start again makes a circle)"; return;
    case ArcClick::Kind::TooSmall:
      d.status = "Arc: that click makes no arc (too close to the centre, or no angle covered)";
      return;
    case ArcClick::Kind::Done: {
      // The arc window's numbers take the arc whether or not it is added.
      d.tools.drawn_arc = c.arc;
      if (!d.editor.add_arc(c.arc)) {
        d.status = "Arc not added: it is already there or too small";
        return;
      }
      // A sweep within 1e-9 of a full turn is called a circle, so rounding cannot produce "Arc of
      // 360°". A sweep of half a turn reads "Arc of 180°".
      const std::string what = c.arc.sweep >= two_pi - 1e-9
                                   ? std::string("Circle")
                                   : fmt::format("Arc of {}\u00B0",
                                                 sim::fixed(c.arc.sweep * sim::degrees_per_radian, 0));
      d.status = fmt::format("{} added (radius {})", what, units::format_length(c.arc.radius));
      return;
    }
  }
}

void arc_tool(Desk d, const Pointer& p) {
  Tools& t = d.tools;
  const double r = p.pick_radius();
  if (p.world && (p.hovered || p.scene_pointer)) {
    Vec2 at = d.editor.snap(*p.world, r);
    // Within the pick radius of the start point the start itself replaces the snapped point.
    // Closing a full circle needs the very same point, and a nearby grid point or corner would
    // otherwise win.
    if (const auto start = t.arc_sketch.start_point(); start && distance(*start, at) <= r) at = *start;
    t.snapped = at;
    t.arc_sketch.hover(at);
    // The arc is built from presses, not from a drag, so releases play no part here.
    if (p.pressed && (p.hovered || p.scene_pointer)) arc_click(d, at);
  }
  if (p.secondary_clicked) {
    if (const auto* s = std::get_if<ArcSketch::Sweeping>(&t.arc_sketch.state)) {
      // The new state is built from s before the assignment replaces the state that s points into.
      // The centre survives this step back; a second secondary click drops it as well.
      t.arc_sketch.state = ArcSketch::Centre{s->centre};
      d.status = "Stepped back one click";
    } else if (std::holds_alternative<ArcSketch::Centre>(t.arc_sketch.state)) {
      t.arc_sketch.state = ArcSketch::Idle{};
      d.status = "Stepped back one click";
    }
  }
}

void erase_tool(Desk d, const Pointer& p, WindowInput& windows) {
  if (!p.hover) return;
  EditorState& e = d.editor;
  const double r = p.pick_radius();
  // Looked up before anything is erased, because the status line needs to know whether it was a
  // line or an arc once it is gone.
  const auto near = e.pick_near(*p.hover, r);
  d.tools.erase_hover = near;
  if (!p.clicked) return;
  // Lines and arcs win over parts: with one in reach the click stops here, even if the editor does
  // not erase it.
  if (near) {
    if (e.erase_near(*p.hover, r)) d.status = near->kind == LineOrArc::Kind::Arc ? "Arc erased" : "Line erased";
    return;
  }
  // A crew station, an arm or a rail goes before the part under it.
  const auto part = e.pick_part(*p.hover);
  // The windows are asked first, even where no part lies under the pointer; testing the part first
  // would skip them there.
  if (windows.erase(*p.hover, r) || !part) return;
  switch (part->first) {
    case FittingKind::Engine:
      if (e.remove_engine(part->second)) d.status = "Engine erased";
      return;
    case FittingKind::Track:
      if (e.remove_track(part->second)) d.status = "Track erased";
      return;
    case FittingKind::Tank:
      if (e.remove_tank(part->second)) d.status = "Fuel tank erased";
      return;
    case FittingKind::Rack:
      if (e.remove_rack(part->second)) d.status = "Rack erased";
      return;
    default: return;
  }
}

void paint_tool(Desk d, const Pointer& p) {
  if (!p.clicked || !p.hover) return;
  EditorState& e = d.editor;
  const auto& materials = e.compiled.vehicle.hull.table.materials;
  const sim::MaterialId m = d.tools.paint_material;
  std::string name;
  // An id past the end of the table borrows the first material's name for the status line. The id
  // passed to paint stays as chosen.
  if (m.value < materials.size()) name = materials[m.value].name;
  else if (!materials.empty()) name = materials.front().name;
  if (e.paint(*p.hover, m)) {
    d.status = fmt::format("Painted region: {}", name);
    return;
  }
  // The arrangement is in the coordinates of the scope being edited, so the point is converted
  // first. Region 0 earns the hint; a refusal inside another region leaves the status as it was.
  if (e.scope_hull().arrangement.locate(e.to_scope(*p.hover)) == 0)
    d.status = "Nothing to paint here: click inside a closed region";
}

void track_tool(Desk d, const Pointer& p) {
  Tools& t = d.tools;
  EditorState& e = d.editor;
  if (p.world && (p.hovered || t.track_start)) t.snapped = e.snap_hull(*p.world, p.pick_radius());
  if (p.pressed && p.hovered && t.snapped) t.track_start = t.snapped;
  if (p.released) {
    const auto start = std::exchange(t.track_start, std::nullopt);
    if (!start || !t.snapped) return;
    const double length = distance(*start, *t.snapped);
    const std::vector<std::size_t> added = e.add_track(*start, *t.snapped, e.track_width);
    if (added.empty()) {
      // A click without a drag has practically no length, so it gets the tool's hint rather than a
      // complaint about size.
      d.status = length < 1e-9 ? std::string(tool_hint_status(Tool::Track))
                               : "No track: it must be at least 200 mm long and 50 mm wide";
      return;
    }
    if (added.size() == 1)
      e.say_part(d.status, fmt::format("Track {} added ({})", added[0] + 1, units::track_length(length)),
                 Picked::of(Picked::Kind::Track, added[0]));
    else
      d.status = fmt::format("{} tracks added ({} each)", added.size(), units::track_length(length));
    // A twin mirrored off the hull's side is said at once: Problems lists it too.
    const std::string apart = editor::apart_note(e.compiled.vehicle, true, added,
                                                 [](std::size_t i) { return fmt::format("track {}", i + 1); });
    // Appended to the sentence set just above, so this has to run after the status has been
    // written.
    if (!apart.empty()) d.status = fmt::format("{}; {}", d.status, apart);
  } else if (!p.down) {
    t.track_start.reset();
  }
}

void traverse_tool(Desk d, const Pointer& p, WindowInput& windows) {
  // The selected mount's range-of-motion ends first; else the mounts follow
  // the pointer.
  if (windows.motion_handles(p)) return;
  if (p.hover) d.editor.aim_mounts_at(*p.hover);
}

void medbay_tool(Desk d, const Pointer& p) {
  Tools& t = d.tools;
  // Unlike a store placement, nothing here is disarmed by a click: while the tool stays selected
  // each click on the hull asks for another med bay.
  t.placing_store.reset();
  t.press_point.reset();
  if (!(p.hovered || p.scene_pointer) || !p.world || !d.editor.scope.is_hull()) return;
  const Vec2 at = d.editor.snap_hull(*p.world, p.pick_radius());
  t.ghost = Ghost{Ghost::Kind::MedBay, at};
  if (!p.clicked) return;
  const std::size_t i = d.editor.add_medbay(at);
  // An index past the list leaves the status alone and keeps the name lookup within bounds.
  if (i < d.editor.design.medbays.size())
    d.editor.say_part(d.status,
                      fmt::format("Med bay '{}' placed at {}; size and turn it in Fuel and ammunition",
                                  d.editor.design.medbays[i].name, units::position(at.x, at.y)),
                      Picked::of(Picked::Kind::MedBay, i));
}

// ---- The Rectangle tool ------------------------------------------------------------------------

void finish_rectangle(Desk d, RectangleRequest r) {
  r.constrained = d.tools.rect.keep_rectangles;
  // The result carries a sentence either way. The corners, press and typed size below are dropped
  // even on an error, so the next press starts a new rectangle.
  const auto result = d.editor.add_rectangle(r);
  d.status = result ? *result : result.error();
  RectPending& rp = d.tools.rect;
  rp.first.reset();
  rp.press.reset();
  rp.side_end.reset();
  rp.text.clear();
}

void rectangle_tool(Desk d, const Pointer& p, const Typing& typing) {
  // The gesture runs through the pending fields: no first corner yet, then a first corner awaiting
  // its opposite, or, after Shift, a first side awaiting its depth. Typed sizes are handled before
  // the pointer and can finish the rectangle at once.
  Tools& t = d.tools;
  RectPending& rp = t.rect;
  EditorState& e = d.editor;
  if (p.world && (p.hovered || rp.first)) t.snapped = e.snap(*p.world, p.pick_radius());
  const std::optional<Vec2>& at = t.snapped;

  if (rp.first) {
    // Noted before this frame's characters are added: Backspace is consumed just when a size was
    // already there, and otherwise stays available to whoever reads the keys next.
    const bool had_text = !rp.text.empty();
    for (const InputEvent& ev : typing.events) {
      const auto* text = std::get_if<TextEvent>(&ev);
      if (!text) continue;
      const std::string_view typed = text->text;
      for (std::size_t i = 0; i < typed.size();) {
        const auto point = sim::utf8::next_code_point(typed, i);
        if (!point) {
          ++i;  // a byte that is no character is not taken
          continue;
        }
        if (size_character(point->first, rp.text.empty())) rp.text += typed.substr(i, point->second);
        i += point->second;
      }
    }
    // The loop drains the queued presses, so several Enters in one frame act as one. They are
    // consumed even when no size has been typed.
    bool enter = false;
    while (typing.consume(Key::Enter)) enter = true;
    if (had_text) {
      bool backspace = false;
      while (typing.consume(Key::Backspace)) backspace = true;
      if (backspace && !rp.text.empty()) {
        // One character, however many bytes it takes.
        std::size_t cut = rp.text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(rp.text[cut]) & 0xC0) == 0x80) --cut;
        // The loop above stops at the character's lead byte. For "3×" the bytes are 33 C3 97: 97
        // is a continuation byte, C3 is not, so the size is cut to one byte and "3" remains.
        rp.text.resize(cut);
      }
    }
    if (enter && !rp.text.empty() && at) {
      // A text that cannot be split, or a length that cannot be read, just sets the status. The
      // text and the first corner stay, so the size can be corrected and entered again.
      const auto sizes = rectangle::split_size(rp.text);
      if (!sizes) {
        d.status = fmt::format("'{}' is not a size: type it like 3 x 1.5", rp.text);
      } else {
        const auto w = e.typed_length(sizes->first), h = e.typed_length(sizes->second);
        if (!w) d.status = fmt::format("Rectangle: {}", w.error());
        else if (!h) d.status = fmt::format("Rectangle: {}", h.error());
        else {
          const Vec2 f = *rp.first;
          // The typed sizes give the lengths and the pointer gives the direction. From (2, 1) with
          // the pointer at (1, 3), sizes 3 and 1.5 become -3 and 1.5, so the opposite corner is
          // (-1, 2.5). A pointer level with the corner counts as right or up.
          const double sx = at->x < f.x ? -*w : *w, sy = at->y < f.y ? -*h : *h;
          RectangleRequest r;
          r.corners = {f, f + Vec2{sx, 0.0}, f + Vec2{sx, sy}, f + Vec2{0.0, sy}};
          r.aligned = true;
          r.typed = *sizes;
          finish_rectangle(d, std::move(r));
          return;
        }
      }
    }
  }
  if (!at) return;
  if (!rp.first) {
    if (p.pressed && p.hovered) {
      rp.first = *at;
      // Kept in screen points, because the test that tells a drag from a click should not depend
      // on the zoom.
      rp.press = p.screen.value_or(Vec2{});
      rp.text.clear();
      d.status = "Rectangle: drag or click to the opposite corner (Shift: a turned one), or type its size like 3 x 1.5";
    }
    return;
  }
  if (rp.side_end) {
    if (!(p.pressed && p.hovered)) return;
    const Vec2 side = *rp.side_end - *rp.first;
    const double length = sim::geom::length(side);
    // The normal below divides by this length, so a side of no length has to stop here.
    if (length <= 1e-9) {
      d.status = "No rectangle: its first side has no length";
      return;
    }
    const Vec2 n{-side.y / length, side.x / length};
    // The depth is signed, so the pointer may be on either side. For a first side from (0, 0) to
    // (4, 0) the normal is (0, 1); a pointer at (3, -2) gives -2 and the far corners (4, -2) and
    // (0, -2).
    const double depth = sim::geom::dot(*at - *rp.first, n);
    RectangleRequest r;
    r.corners = {*rp.first, *rp.side_end, *rp.side_end + n * depth, *rp.first + n * depth};
    r.aligned = false;
    finish_rectangle(d, std::move(r));
    return;
  }
  bool take = false;
  // Tells the two ways of drawing apart. A release far enough from the first press ends a drag and
  // takes the corner. A release close to it was a click: the press is forgotten, and the next
  // press on the canvas takes the corner.
  if (rp.press && p.released) {
    if (p.screen && distance(*p.screen, *rp.press) > rectangle_moved) take = true;
    else {
      rp.press.reset();
      take = p.pressed && p.hovered;
    }
  } else if (!p.released) {
    take = p.pressed && p.hovered && !rp.press;
  }
  if (!take) return;
  if (p.shift) {
    // With Shift this point ends the first side instead of being the opposite corner; the side_end
    // branch above finishes the rectangle on the next press.
    rp.side_end = *at;
    rp.press.reset();
    d.status = "Rectangle: now click to set how deep it is";
    return;
  }
  const Vec2 f = *rp.first;
  RectangleRequest r;
  r.corners = {f, {at->x, f.y}, *at, {f.x, at->y}};
  r.aligned = true;
  finish_rectangle(d, std::move(r));
}

void dimension_tool(Desk d, const Pointer& p) {
  Tools& t = d.tools;
  // A prepared scene's pointer stands in for the toolkit's.
  const std::optional<sim::Vec2> at = p.scene_pointer ? p.world : p.hover;
  if (!at) return;
  t.dimension_point = *at;
  t.sketch_hover = d.editor.pick_sketch(*at, p.pick_radius());
  // Proposed from the picks held before this frame's click, so a pick made below shows in the next
  // frame's proposal.
  t.proposal = d.editor.propose_dimension(t.sketch.picks, *at);
  if (p.clicked) {
    dimension_click(d, t.sketch_hover, *at);
  } else if (p.secondary_clicked && !t.sketch.picks.empty()) {
    t.sketch.picks.pop_back();
    d.status = "Stepped back one pick";
  }
}

bool drawing_tool(Tool t) {
  // These tools keep their pending input from frame to frame in design_pointer. A tool that stores
  // a gesture in the fields clear_pending empties must be listed here, or it loses that gesture on
  // every frame.
  return t == Tool::Circle || t == Tool::Arc || t == Tool::Dimension || t == Tool::Track || t == Tool::Rectangle;
}

}  // namespace

// ---- Tools' state ---------------------------------------------------------------------------

bool Tools::holds_input() const {
  // Covers more than clear_pending empties: waiting placements, figure placing and a chosen turret
  // design count too. design_keys asks this to learn whether Escape still has something to drop.
  return line_start || circle_centre || track_start || !std::holds_alternative<ArcSketch::Idle>(arc_sketch.state) ||
         rect.first || rect.side_end || rect.press || !rect.text.empty() || !sketch.picks.empty() || placing() ||
         figure_placing || mount_design;
}

void Tools::clear_pending() {
  // Leaves the placement requests alone; placing calls this first and still needs them afterwards.
  line_start.reset();
  circle_centre.reset();
  track_start.reset();
  arc_sketch = ArcSketch{};
  rect.first.reset();
  rect.side_end.reset();
  rect.press.reset();
  rect.text.clear();
  sketch.picks.clear();
}

void take_design(EditorState& editor, Tools& tools, sim::Blueprint next) {
  // The drag ends before the design changes, so it is never live across the replacement.
  // Everything else that belonged to the old design is dropped after it.
  editor.motion_drag.reset();
  editor.replace(std::move(next));
  drop_design_input(editor, tools);
}

void drop_design_input(EditorState& editor, Tools& tools) {
  editor.motion_drag.reset();
  editor.select_picked(std::nullopt);
  tools.clear_pending();
  tools.size_ui.cancel();
  // "Mount again" would place another mount of a turret the old design had.
  if (tools.mount_design) {
    // A mount placement without a turret design stays armed, since it names nothing from the old
    // design.
    tools.placing_mount = false;
    tools.mount_design.reset();
  }
}

void dimension_click(Desk d, const std::optional<SketchPick>& hover, sim::Vec2 point) {
  std::vector<SketchPick>& picks = d.tools.sketch.picks;
  const bool repeats = hover && std::ranges::any_of(picks, [&](const SketchPick& k) { return k.same_as(*hover); });
  // An item picked already, or any click once two are held, does not count as a pick; it chooses
  // where the number goes.
  if (hover && !repeats && picks.size() < 2) {
    picks.push_back(*hover);
    std::vector<std::string_view> words;
    for (const SketchPick& k : picks) words.push_back(k.word());
    d.status = fmt::format("Dimension: {} picked. Click where the number goes, or pick one more.",
                           fmt::join(words, " and "));
    return;
  }
  const auto measure = d.editor.propose_dimension(picks, point);
  if (!measure) {
    d.status = picks.empty() ? "Dimension: click a line, an arc or a corner first"
                             : "Those cannot be measured together: Esc starts again";
    return;
  }
  // Cleared before the editor answers, so a refused dimension also starts over with no picks.
  picks.clear();
  const auto added = d.editor.add_dimension(*measure, point);
  if (!added) {
    d.status = added.error();
    return;
  }
  d.tools.sketch.edit(d.editor, *added);
  d.status = "Dimension added: type its value and press Enter";
}

void Tools::clear_frame() {
  // These fields live for one frame: design_pointer empties them before any handler runs, and a
  // handler that wants a highlight, ghost or tooltip sets it again. Input that must last longer
  // belongs with the fields of clear_pending.
  sketch_hover.reset();
  proposal.reset();
  dimension_point.reset();
  snapped.reset();
  ghost.reset();
  hover_pick.reset();
  hover_armour.reset();
  erase_hover.reset();
  hot_handle.reset();
  tooltip.reset();
  text_cursor = false;
  resize_cursor.reset();
  scale_hot.reset();
}

void SizeUi::open(const EditorState& editor, SizeDim dim) {
  const auto s = editor.sizable();
  if (!s) return;
  auto text = editor.size_text(s->first, dim);
  if (!text) return;
  // The typed box holds the bare number: "12 kW" has five characters and is cut to "12". Other
  // text is kept as it came.
  if (text->ends_with(" kW")) text->resize(text->size() - 3);
  edit = Edit{s->first, std::move(*text), std::nullopt, true, dim};
}

void SizeUi::cancel() {
  edit.reset();
  pressed.reset();
}

// ---- The dispatch ------------------------------------------------------------------------------

namespace {

// A size label: a press takes the pointer until the release, which opens
// the typed box when the pointer stayed within 3 points of the press.
bool size_label_input(Desk d, const Pointer& p, std::optional<SizeDim> label) {
  SizeUi& ui = d.tools.size_ui;
  if (p.pressed && label && p.screen) {
    ui.pressed = std::pair{*label, *p.screen};
    return true;
  }
  if (!ui.pressed) return false;
  // While the button is held the label keeps the pointer, even after it has left the label, so the
  // Select tool does not start a drag from the same press.
  if (p.down && !p.released) return true;
  const auto [dim, at] = *ui.pressed;
  ui.pressed.reset();
  // A press at (100, 100) released at (102, 102) is 2.8 points away and opens the box; a release
  // at (103, 101) is 3.2 away and does not. Either way the release is taken. A missing screen
  // position counts as not having moved.
  if (!p.screen || distance(*p.screen, at) <= 3.0) {
    ui.open(d.editor, dim);
    d.status = "Type the size and press Enter (Tab: the other size, Esc: leave it)";
  }
  return true;
}

}  // namespace

void design_pointer(Desk d, const Pointer& p, const Typing& typing, std::optional<SizeDim> label,
                    WindowInput* windows) {
  WindowInput none;
  // An empty WindowInput takes the place of missing windows, so the calls below need no null
  // checks.
  WindowInput& w = windows ? *windows : none;
  Tools& t = d.tools;
  t.clear_frame();
  if (t.figure_placing) {
    if (p.clicked && p.hovered && p.world) {
      t.figure_anchor = *p.world;
      t.figures_shown = true;
      t.figure_placing = false;
      d.status = "Scale figures placed: their row hangs from where you clicked";
    }
    return;
  }
  // The windows' requests, in their order, before any tool.
  if (t.placing_store) {
    placing(d, p);
    return;
  }
  // Windows get their placements after a waiting store but before a waiting engine or mount. This
  // order decides who receives a click when two of them are armed.
  if (w.placements(p, typing)) {
    t.clear_pending();
    return;
  }
  if (t.placing_engine || t.placing_mount) {
    placing(d, p);
    return;
  }
  const Tool tool = d.tool;
  // The Line tool keeps its pending input as it is, the other drawing tools drop just a begun
  // line, and the remaining tools drop it all.
  if (tool == Tool::Line) {
  } else if (drawing_tool(tool)) {
    t.line_start.reset();
  } else {
    t.clear_pending();
  }
  // Then the labels and handles, before the tool itself.
  if ((tool == Tool::Select || tool == Tool::Dimension) && w.labels(p)) return;
  if (tool == Tool::Select) {
    if (!d.editor.dragging() && size_label_input(d, p, label)) return;
    if (label) {
      t.text_cursor = true;
      if (const auto h = d.editor.size_handles(p.ppm))
        for (const auto& l : h->labels)
          if (l.dim == *label) t.tooltip = fmt::format("Its {}: click to type it.", l.name);
    }
    if (w.handles(p)) {
      // Wipes the text cursor and tooltip the label may have set just above, now that a handle has
      // the pointer.
      t.clear_frame();
      return;
    }
  }
  switch (tool) {
    case Tool::Select: select_tool(d, p, w); return;
    case Tool::Scale:
      // What the scale handles do not take goes to selecting, so parts can still be picked with
      // the Scale tool.
      if (!scale_input(d, p)) select_tool(d, p, w);
      return;
    case Tool::Line: line_tool(d, p); return;
    case Tool::Circle: circle_tool(d, p); return;
    case Tool::Arc: arc_tool(d, p); return;
    case Tool::Erase: erase_tool(d, p, w); return;
    case Tool::Paint: paint_tool(d, p); return;
    case Tool::Track: track_tool(d, p); return;
    case Tool::Traverse: traverse_tool(d, p, w); return;
    case Tool::Rectangle: rectangle_tool(d, p, typing); return;
    case Tool::MedBay: medbay_tool(d, p); return;
    case Tool::Wheel: wheel_tool(d, p); return;
    case Tool::Dimension: dimension_tool(d, p); return;
    case Tool::Door: w.door_tool(p); return;
  }
}

// ---- Keys ------------------------------------------------------------------------------------

std::optional<ConstraintKind> constraint_key(sim::FunctionRef<bool(Key)> pressed) {
  // Tested in this order; the first letter pressed wins.
  constexpr std::string_view letters = "HIPLEOTSAK";
  for (const char letter : letters) {
    const auto of = kind_of_letter(letter);
    // Needs Key::A onwards to be in alphabetical order without gaps: 'H' is seven after 'A', so it
    // tests the key seven after Key::A. A letter with no constraint kind is passed over.
    if (of && pressed(static_cast<Key>(static_cast<int>(Key::A) + (letter - 'A')))) return of;
  }
  return std::nullopt;
}

bool step_history(Desk d, bool redo) {
  // The running interaction, pending input and scale drag end before the step, so none of them
  // carries on over a design that has moved in history. They are dropped even when there is
  // nothing to undo or redo.
  d.editor.end_interaction();
  d.tools.clear_pending();
  d.tools.scale.drag.reset();
  if (!(redo ? d.editor.redo() : d.editor.undo())) return false;
  d.status = fmt::format("{}: {}", redo ? "Redo" : "Undo", d.editor.stepped);
  return true;
}

KeysDone design_keys(Desk d, const DesignKeys& k, sim::FunctionRef<void(bool redo)> history) {
  Tools& t = d.tools;
  EditorState& e = d.editor;
  Tool tool = d.tool;
  // With a first corner set, the keys belong to the rectangle's typed size, so letters and digits
  // trigger no shortcuts. Escape is the one key acted on.
  if (tool == Tool::Rectangle && t.rect.first) {
    if (k.escape) {
      t.clear_pending();
      d.status = "Rectangle dropped";
    }
    return {tool};
  }
  bool escape_used = false;
  if (k.escape && cancel_scale_drag(e, t)) {
    d.status = "Scale cancelled";
    escape_used = true;
  } else if (k.escape) {
    // Read before cancel_move, because the status needs to know whether the drag was resizing or
    // moving after it has ended.
    const auto drag = e.dragging();
    if (e.cancel_move()) {
      d.status = drag && drag->sizes() ? "Resize cancelled" : "Move cancelled";
      escape_used = true;
    }
    t.size_ui.cancel();
  }
  if (k.select_tool) tool = Tool::Select;
  // Tests the tool as just changed by select_tool, so a selection key pressed in the same frame
  // already acts. A tool chosen through k.tool is applied later and does not affect this block.
  if (tool == Tool::Select && !t.placing() && !k.automation_pending) {
    if (k.escape && !escape_used && !e.dragging() && (e.selection_live() || e.picked())) d.status = select_nothing(e);
    // A cut deletes what it copies: a Delete in its frame asks nothing more.
    if (k.del && !k.cut) {
      // The words are gathered first, since the selection they describe is gone after the delete.
      // They reach the status only if something was deleted.
      const auto summary = e.selection_summary();
      const auto picked = e.picked();
      const std::string words = summary ? fmt::format("Deleted: {}", *summary)
                                : picked  ? removed_status(e, *picked)
                                          : std::string("Deleted");
      if (e.delete_picked()) d.status = words;
    }
    // Opposite arrows cancel: left and right together give 0, and with no vertical arrow there is
    // no nudge.
    const int dx = int(k.right) - int(k.left), dy = int(k.up) - int(k.down);
    if ((dx != 0 || dy != 0) && e.nudge(dx, dy))
      d.status = fmt::format("Nudged one grid step ({} m)", sim::shortest(e.grid_step));
    if (k.turn) turn_selection(e, d.status, *k.turn);
    if (k.select_all) d.status = e.select_all() > 0 ? selection_status(e) : "Nothing to select";
    if (!e.dragging()) {
      if (k.copy) copy_command(e, t, d.status);
      if (k.cut) cut_command(e, t, d.status);
      if (k.paste) paste_command(e, d.status, k.pointer);
      if (k.duplicate) duplicate_command(e, d.status);
      if (k.constrain && e.selection_live()) {
        const sim::Result<std::string> made = e.constrain(*k.constrain);
        d.status = made ? *made : made.error();
      }
    }
  }
  if (k.symmetry) {
    e.symmetry = !e.symmetry;
    d.status = e.symmetry ? "Symmetry on" : "Symmetry off";
  }
  if (k.tool) tool = *k.tool;
  // With both keys in one frame redo wins, as its flag is what gets passed on.
  if (k.redo || k.undo) history(k.redo);
  KeysDone done{tool};
  if (k.escape && !escape_used && !e.dragging()) {
    // Escape goes back by one stage at a time. An arc loses its start, then its centre; next a
    // dimension edit or its picks are dropped; after that the branch below clears whatever
    // remains.
    if (tool == Tool::Arc && !std::holds_alternative<ArcSketch::Idle>(t.arc_sketch.state)) {
      if (const auto* s = std::get_if<ArcSketch::Sweeping>(&t.arc_sketch.state))
        t.arc_sketch.state = ArcSketch::Centre{s->centre};
      else
        t.arc_sketch.state = ArcSketch::Idle{};
    } else if (const auto typing = t.sketch.editing; t.sketch.cancel()) {
      // Leaving a value being typed keeps the dimension; only the picks of
      // one not yet placed come to nothing.
      d.status = typing ? kept_status(e, typing->index) : "No dimension added";
    } else {
      // With nothing left to drop, Escape leaves the turret design being
      // edited for the hull, as Hull in Mounts and guns does.
      const bool nothing = !t.holds_input() && !k.automation_pending;
      // These resets empty what holds_input looks at, which is why the answer was taken above. An
      // Escape that dropped something therefore does not also leave the turret design or the tool.
      t.clear_pending();
      t.placing_store.reset();
      t.placing_station.reset();
      t.placing_engine = t.placing_mount = t.figure_placing = false;
      t.mount_design.reset();
      done.input_cleared = true;
      if (nothing && !e.scope.is_hull()) {
        e.select_picked(std::nullopt);
        d.status = "Editing the hull";
      } else if (nothing && tool != Tool::Select) {
        // Then it leaves the tool for Select, whichever tool it is: a
        // placing tool waits for no more than a drawing tool does.
        done.tool = Tool::Select;
      }
    }
  }
  return done;
}

void turn_selection(EditorState& e, std::string& status, double degrees) {
  if (e.turn_selected(degrees)) {
    status = fmt::format("Turned {}\u00B0", sim::fixed(degrees, 0));
    return;
  }
  const Selection& s = e.selection;
  // A selection made in another scope counts as nothing here. The lone corner is tested before
  // symmetry, so a single corner gets its own reason even with symmetry on.
  const bool here = s.scope == e.scope && !s.empty();
  if (here && s.nodes.size() == 1 && s.lines.empty() && s.arcs.empty() && s.parts.empty())
    status = "A single corner has nothing to turn about: select more";
  else if (here && e.symmetry)
    status = "With symmetry on, a selection on the axis can only slide along it";
  else
    status = "Nothing to turn: select armour or a part that has a direction";
}

bool turn_mounts(EditorState& e, double dt) {
  const auto& mounts = e.compiled.vehicle.mounts;
  bool moving = false;
  // Stops at the shortest of the three lists, so a mount without a state or aim entry yet is
  // passed over.
  for (std::size_t k = 0; k < mounts.size() && k < e.mount_states.size() && k < e.mount_aims.size(); ++k) {
    sim::MountState& state = e.mount_states[k];
    // With a dt of zero nothing turns, but a mount that still has an aim is reported as moving.
    if (e.mount_aims[k] && dt > 0.0) {
      const auto [angle, speed] =
          mounts[k].traverse.drive(state.angle, state.velocity, *e.mount_aims[k], mounts[k].speed, mounts[k].accel, dt);
      // Stopped where it stands: on its aim, at a wall of its arc, or without a drive.
      if (speed == 0.0 && std::fabs(angle - state.angle) < 1e-12) e.mount_aims[k].reset();
      // Stored after the comparison above, which needs the angle from before this step.
      state = {angle, speed};
    }
    // True while a mount has an aim left or still has speed, so the caller can tell whether
    // another step is needed.
    moving = moving || e.mount_aims[k] || state.velocity != 0.0;
  }
  return moving;
}

bool size_character(char32_t c, bool first) {
  const bool digit = c >= '0' && c <= '9';
  // A size has to open with a digit or a point, so "x" alone starts none, while "3 x 1.5" passes:
  // after the 3, spaces, letters, digits and the listed signs are all accepted.
  if (first) return digit || c == '.';
  constexpr std::u32string_view signs = U" .*\u00D7_+-/()";
  return sim::utf8::is_alphanumeric(c) || signs.find(c) != std::u32string_view::npos;
}

}  // namespace client::workplace
