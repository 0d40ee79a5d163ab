// Selecting: plain and extending clicks on the drawing, toggling clicks on
// parts, boxes, selecting everything and clearing, the repair after the
// design changed; and what the canvas and the status line ask of it.
#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/selection/geometry.hpp"
#include "client/sketch/scope.hpp"
#include "sim/design/design.hpp"

namespace client {

using select::arc_end;
using select::arc_start;
using select::holds;
using select::is_full;
using select::near_any;
using sim::Vec2;

namespace {

// Entries of the design's list behind a selected part (a gun: of the turret's guns).
std::size_t list_size(const sim::Blueprint& d, const std::optional<ScopeDrawing<const sim::Blueprint>>& drawing,
                      SelPart::Kind kind) {
  // Guns are counted from the drawing, not from the design's part lists. Without a drawing, or
  // with one that has no gun list, the count is 0, so the repair drops each selected gun.
  if (kind == SelPart::Kind::Gun) return drawing && drawing->guns ? drawing->guns->size() : 0;
  return part_kind::count(part_kind_of(kind), d);
}

// Removes the first equal entry or appends the value, so a list without duplicates stays without
// them. Order is not kept: toggling 3 twice in [3, 5] leaves [5, 3].
template <class T>
void toggle(std::vector<T>& list, const T& v) {
  if (const auto it = std::find(list.begin(), list.end(), v); it != list.end()) list.erase(it);
  else list.push_back(v);
}

}  // namespace

// ---- The selection and its repair ---------------------------------------------------------

bool EditorState::selection_live() const { return !selection.empty() && selection.scope == scope; }

// Works on the selection's own scope, which may differ from the one being edited. Only indices
// past the end are dropped: an index still in range is kept even if the list has shifted beneath
// it, and nodes are not checked against the drawing.
void EditorState::fix_armour_selection() {
  const auto drawing = drawing_in(std::as_const(design), selection.scope);
  if (!drawing) {
    selection = Selection{scope, {}, {}, {}, {}};
    return;
  }
  std::erase_if(selection.lines, [&](std::size_t i) { return i >= drawing->lines->size(); });
  std::erase_if(selection.arcs, [&](std::size_t i) { return i >= drawing->arcs->size(); });
  std::erase_if(selection.parts, [&](const SelPart& p) { return p.index >= list_size(design, drawing, p.kind); });
}

// Collects the points a selection moves by: its nodes first, then the ends of its lines and arcs,
// skipping an end near a point already there. Two selected lines sharing a corner thus give three
// points, not four. Indices out of range are passed over, so a selection not yet repaired can be
// handed in.
std::vector<Vec2> EditorState::main_points(const Selection& sel) const {
  std::vector<Vec2> out = sel.nodes;
  const auto drawing = drawing_in(design, sel.scope);
  if (!drawing) return out;
  const auto add = [&](Vec2 p) {
    if (!near_any(out, p)) out.push_back(p);
  };
  for (const std::size_t i : sel.lines) {
    if (i >= drawing->lines->size()) continue;
    add((*drawing->lines)[i].a);
    add((*drawing->lines)[i].b);
  }
  // A full circle has no free ends and so adds no points here. A selection of full circles alone
  // gives an empty list.
  for (const std::size_t i : sel.arcs) {
    if (i >= drawing->arcs->size() || is_full((*drawing->arcs)[i])) continue;
    add(arc_start((*drawing->arcs)[i]));
    add(arc_end((*drawing->arcs)[i]));
  }
  return out;
}

// Translates a selected part into the editor's pick. A selected gun stores just its slot, so the
// mount has to come from the editor, and without an open turret and mount there is no pick. The
// index is passed on without a range check.
std::optional<Picked> EditorState::sel_part_picked(SelPart p) const {
  switch (p.kind) {
    case SelPart::Kind::Gun:
      if (scope.turret && mount) return Picked::gun(*mount, p.index);
      return std::nullopt;
    case SelPart::Kind::Engine: return Picked::of(Picked::Kind::Engine, p.index);
    case SelPart::Kind::Track: return Picked::of(Picked::Kind::Track, p.index);
    case SelPart::Kind::Mount: return Picked::of(Picked::Kind::Mount, p.index);
    case SelPart::Kind::Tank: return Picked::of(Picked::Kind::Tank, p.index);
    case SelPart::Kind::Rack: return Picked::of(Picked::Kind::Rack, p.index);
    case SelPart::Kind::Station: return Picked::of(Picked::Kind::Station, p.index);
    case SelPart::Kind::Arm: return Picked::of(Picked::Kind::Arm, p.index);
    case SelPart::Kind::Rail: return Picked::of(Picked::Kind::Rail, p.index);
    case SelPart::Kind::Door: return Picked::of(Picked::Kind::Door, p.index);
    case SelPart::Kind::Wheel: return Picked::of(Picked::Kind::Wheel, p.index);
    case SelPart::Kind::MedBay: return Picked::of(Picked::Kind::MedBay, p.index);
    case SelPart::Kind::ScrapBin: return Picked::of(Picked::Kind::ScrapBin, p.index);
  }
  return std::nullopt;
}

// ---- Changing the selection ----------------------------------------------------------

void EditorState::set_selection(Selection next) {
  // Whatever scope the caller filled in is replaced: the indices and nodes must already belong to
  // the scope being edited.
  next.scope = scope;
  if (const auto drawing = drawing_in(design, scope)) {
    // A node at the end of a selected line or arc is implied by it.
    std::vector<Vec2> ends;
    for (const std::size_t i : next.lines)
      if (i < drawing->lines->size()) {
        ends.push_back((*drawing->lines)[i].a);
        ends.push_back((*drawing->lines)[i].b);
      }
    for (const std::size_t i : next.arcs)
      if (i < drawing->arcs->size() && !is_full((*drawing->arcs)[i])) {
        ends.push_back(arc_start((*drawing->arcs)[i]));
        ends.push_back(arc_end((*drawing->arcs)[i]));
      }
    // With the line from (0, 0) to (4, 0) selected, a node at (4, 0) goes and one at (9, 0) stays.
    // Otherwise the same corner would be counted twice, as a node and through its line.
    std::erase_if(next.nodes, [&](const Vec2& n) { return near_any(ends, n); });
  }
  // A selection with something in it takes over from the single pick, so the pick's fields are
  // cleared. An empty selection leaves the pick as it is.
  if (!next.empty()) {
    part.reset();
    station.reset();
    gun.reset();
    // In a turret scope the mount has to survive: sel_part_picked() needs it to name a gun, and
    // selection_view() passes it on for the frame it draws in.
    if (scope.is_hull()) mount.reset();
    part_drag.reset();
  }
  const bool drawn = !next.nodes.empty() || !next.lines.empty() || !next.arcs.empty();
  // One part alone shows as the ordinary pick; a mount stays a selection,
  // since picking it would open its turret.
  if (!drawn && next.parts.size() == 1 && next.parts[0].kind != SelPart::Kind::Mount) {
    // Converted before the selection is blanked. Blanking makes selection_live() false, so
    // functions such as carried_pick() then look at the pick instead.
    const auto single = sel_part_picked(next.parts[0]);
    selection = Selection{scope, {}, {}, {}, {}};
    select_picked(single);
    return;
  }
  selection = std::move(next);
}

// Blanks the selection in the current scope and drops a drag in progress with it, since the drag's
// plan was made for that selection. The single pick is left alone.
void EditorState::clear_selection() {
  selection = Selection{scope, {}, {}, {}, {}};
  sel_drag.reset();
}

std::size_t EditorState::selection_count() const {
  if (selection_live())
    return selection.nodes.size() + selection.lines.size() + selection.arcs.size() + selection.parts.size();
  if (!scope.is_hull()) return 0;
  // A station index past the end of the design's list does not count, and a station gives way to a
  // picked part or mount.
  const bool station_pick = station && *station < design.stations.size() && !part && !mount;
  // The conditional binds more loosely than ||, so the whole chain is its condition and the result
  // is 1 or 0, however many of the three are set.
  return station_pick || part || mount ? 1 : 0;
}

std::optional<std::string> EditorState::selection_summary() const {
  // No live selection gives no text at all rather than an empty one, and a single pick gets no
  // summary either.
  if (!selection_live()) return std::nullopt;
  std::vector<std::string> words;
  count_words(words, selection.nodes.size(), "node", "nodes");
  count_words(words, selection.lines.size(), "line", "lines");
  count_words(words, selection.arcs.size(), "arc", "arcs");
  count_parts(words, selection.parts);
  return fmt::format("{}", fmt::join(words, ", "));
}

// Nodes need not be gathered: selecting every line and arc already implies their ends. If the
// scope holds nothing to select, the function returns 0 before touching the current selection.
std::size_t EditorState::select_all() {
  Selection next{scope, {}, {}, {}, {}};
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return 0;
  for (std::size_t i = 0; i < drawing->lines->size(); ++i) next.lines.push_back(i);
  for (std::size_t i = 0; i < drawing->arcs->size(); ++i) next.arcs.push_back(i);
  if (scope.is_hull()) {
    for (const PartKind k : part_kind::hull_kinds)
      for (std::size_t i = 0; i < part_kind::count(k, design); ++i) next.parts.push_back(sel_part_of(k, i));
  } else {
    for (std::size_t i = 0; i < drawing->guns->size(); ++i) next.parts.push_back({SelPart::Kind::Gun, i});
  }
  if (next.empty()) return 0;
  set_selection(std::move(next));
  return selection_count();
}

std::optional<ArmourPick> EditorState::pick_armour(Vec2 point, double radius) const {
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return std::nullopt;
  // Corners are stored in the scope's frame, so the point is converted for them, while pick_near()
  // below gets the point as it came in.
  const Vec2 q = to_scope(point);
  std::optional<Vec2> best;
  double best_d = 0.0;
  const auto consider = [&](Vec2 p) {
    const double d = sim::geom::length(p - q);
    // The radius itself still counts as a hit. The strict comparison keeps the first of equally
    // distant corners, and lines are looked at before arcs.
    if (d <= radius && (!best || d < best_d)) best = p, best_d = d;
  };
  for (const sim::StructLine& l : *drawing->lines) {
    consider(l.a);
    consider(l.b);
  }
  for (const sim::StructArc& a : *drawing->arcs)
    if (!is_full(a)) {
      consider(arc_start(a));
      consider(arc_end(a));
    }
  if (best) return ArmourPick{ArmourPick::Kind::Node, *best, 0};
  if (const auto near = pick_near(point, radius))
    return ArmourPick{near->kind == LineOrArc::Kind::Line ? ArmourPick::Kind::Line : ArmourPick::Kind::Arc, {},
                      near->index};
  return std::nullopt;
}

void EditorState::click_armour(const ArmourPick& pick, bool extend) {
  // A plain click starts from an empty selection, so the toggle below can only add and the clicked
  // thing replaces the old selection. Extending starts from the live one and may remove from it.
  Selection base = extend && selection_live() ? selection : Selection{scope, {}, {}, {}, {}};
  switch (pick.kind) {
    case ArmourPick::Kind::Node: {
      const auto it =
          std::find_if(base.nodes.begin(), base.nodes.end(), [&](const Vec2& n) { return select::same(n, pick.at); });
      // A corner of a line that is already selected is added here but dropped again by
      // set_selection(), which treats it as implied by the line.
      if (it != base.nodes.end()) base.nodes.erase(it);
      else base.nodes.push_back(pick.at);
      break;
    }
    case ArmourPick::Kind::Line: toggle(base.lines, pick.index); break;
    case ArmourPick::Kind::Arc: toggle(base.arcs, pick.index); break;
  }
  set_selection(std::move(base));
}

// Gives the single pick as a list of at most one part, so that an extending click or box can build
// on it. The list is empty while a selection is live, since that is then what gets extended.
std::vector<SelPart> EditorState::carried_pick(const std::optional<Picked>& clicked) const {
  std::vector<SelPart> carried;
  if (selection_live()) return carried;
  // Station, part and mount are tried in that order, and the first that fits is taken. The station
  // must still exist and must have neither a part nor a mount picked beside it.
  if (scope.is_hull()) {
    if (station && *station < design.stations.size() && !part && !mount)
      carried.push_back({SelPart::Kind::Station, *station});
    else if (part) carried.push_back(sel_part_of(picked_of(part->first, part->second)));
    else if (mount) carried.push_back({SelPart::Kind::Mount, *mount});
  } else if (gun && clicked && clicked->kind == Picked::Kind::Gun && mount && clicked->index == *mount) {
    // A picked gun is carried only if the click landed on a gun of the same mount. With no click
    // given, as from select_in_rect(), a turret scope carries nothing.
    carried.push_back({SelPart::Kind::Gun, *gun});
  }
  return carried;
}

void EditorState::toggle_part(const Picked& p) {
  // Has to be read first: the branches below change the scope, mount and gun it is derived from.
  std::vector<SelPart> carried = carried_pick(p);
  SelPart entry{};
  Selection base;
  if (p.kind == Picked::Kind::Gun) {
    // True when the clicked gun's own mount is the one open in the editor. Otherwise the click
    // first moves the editor into that mount's turret.
    const bool editing = scope.turret && mount && *mount == p.index;
    if (!editing) {
      // The carried pick comes from the place being left, and its index would mean something else
      // in the new scope.
      carried.clear();
      if (p.index < design.mounts.size()) {
        // A picked slot belongs to the mount that was open, so it goes when another mount takes
        // its place.
        if (!(mount && *mount == p.index)) gun.reset();
        scope = Scope::of_turret(design.mounts[p.index].turret);
        mount = p.index;
      } else if (scope.is_hull()) {
        return;
      }
    }
    // Last check before the slot is used: the mount must exist and its turret must be the one
    // being edited.
    if (p.index >= design.mounts.size() || !scope.turret || design.mounts[p.index].turret != *scope.turret) return;
    entry = {SelPart::Kind::Gun, p.slot};
    // Taken after the scope change on purpose. selection_live() compares scopes, so a selection
    // made on the hull is no longer live here and its indices do not mix with gun slots.
    base = selection_live() ? selection : Selection{scope, {}, {}, {}, {}};
  } else {
    if (scope.turret) {
      // Going from an open turret to a hull part, the mount itself counts as the thing picked so
      // far, unless a gun or a live selection was in use. Both values are read before the resets
      // below wipe them.
      const bool carry_mount = !gun && !selection_live() && mount;
      const std::optional<std::size_t> open = mount;
      scope = Scope::hull();
      gun.reset();
      mount.reset();
      carried.clear();
      if (carry_mount) carried.push_back({SelPart::Kind::Mount, *open});
    }
    entry = sel_part_of(p);
    base = selection_live() ? selection : Selection{scope, {}, {}, {}, {}};
  }
  // The carried pick joins before the toggle, so with engine 2 picked and engine 5 clicked both
  // end up selected.
  for (const SelPart& c : carried)
    if (!holds(base.parts, c)) base.parts.push_back(c);
  toggle(base.parts, entry);
  set_selection(std::move(base));
}

// The two corners may come in any order and are in the hull's frame, so scope points are mapped
// there before each test. The box adds to the selection and does not toggle: things it finds
// already selected stay selected.
std::size_t EditorState::select_in_rect(Vec2 c1, Vec2 c2, bool extend) {
  const double x0 = std::min(c1.x, c2.x), x1 = std::max(c1.x, c2.x);
  const double y0 = std::min(c1.y, c2.y), y1 = std::max(c1.y, c2.y);
  // Edges count as inside; a NaN coordinate does not.
  const auto inside = [&](Vec2 p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return 0;
  Selection base{scope, {}, {}, {}, {}};
  if (extend) {
    if (selection_live()) {
      base = selection;
    } else {
      // Without a live selection the extending box starts from the single pick. carried_pick()
      // gives no gun when no click is passed, so the picked gun is added separately.
      base.parts = carried_pick(std::nullopt);
      if (scope.turret && gun) base.parts.push_back({SelPart::Kind::Gun, *gun});
    }
  }
  const auto add_node = [&](Vec2 p) {
    if (!near_any(base.nodes, p)) base.nodes.push_back(p);
  };
  for (std::size_t i = 0; i < drawing->lines->size(); ++i) {
    const sim::StructLine& l = (*drawing->lines)[i];
    const bool a = inside(scope_to_hull(l.a)), b = inside(scope_to_hull(l.b));
    // A line is taken whole when both ends lie inside, and otherwise by the end that does. In a
    // box from (0, 0) to (10, 10), a line from (2, 2) to (20, 2) gives the node (2, 2). A line
    // crossing the box with both ends outside gives nothing.
    if (a && b) {
      if (!holds(base.lines, i)) base.lines.push_back(i);
    } else if (a) {
      add_node(l.a);
    } else if (b) {
      add_node(l.b);
    }
  }
  for (std::size_t i = 0; i < drawing->arcs->size(); ++i) {
    const sim::StructArc& arc = (*drawing->arcs)[i];
    // A full circle has no ends to test, so all its points must lie inside. The check for an empty
    // list matters because all_of is true for no points.
    if (is_full(arc)) {
      const auto points = arc.points();
      if (!points.empty() &&
          std::all_of(points.begin(), points.end(), [&](Vec2 p) { return inside(scope_to_hull(p)); }) &&
          !holds(base.arcs, i))
        base.arcs.push_back(i);
      continue;
    }
    // An open arc is judged by its ends alone, so it is taken even if its bow reaches out of the
    // box.
    const bool a = inside(scope_to_hull(arc_start(arc))), b = inside(scope_to_hull(arc_end(arc)));
    if (a && b) {
      if (!holds(base.arcs, i)) base.arcs.push_back(i);
    } else if (a) {
      add_node(arc_start(arc));
    } else if (b) {
      add_node(arc_end(arc));
    }
  }
  const auto add_part = [&](SelPart p) {
    if (!holds(base.parts, p)) base.parts.push_back(p);
  };
  // Hull parts are tested by their anchor, compared with the box directly, and a part without one
  // is skipped. Guns are tested by their slot offset, which lies in the turret's frame and has to
  // be mapped first.
  if (scope.is_hull()) {
    for (const PartKind k : part_kind::hull_kinds)
      for (std::size_t i = 0; i < part_kind::count(k, design); ++i)
        if (const auto a = part_kind::anchor(k, design, Scope::hull(), i); a && inside(*a)) add_part(sel_part_of(k, i));
  } else {
    for (std::size_t i = 0; i < drawing->guns->size(); ++i)
      if (inside(scope_to_hull((*drawing->guns)[i].offset))) add_part({SelPart::Kind::Gun, i});
  }
  set_selection(std::move(base));
  // Counted afterwards because set_selection() may drop nodes that a selected line or arc implies.
  return selection_count();
}

// Tells whether a press lands on the live selection, trying its points, then its lines and arcs,
// then its parts. A single pick is not a selection and gives false.
bool EditorState::is_selected_at(Vec2 point, double radius) const {
  if (!selection_live()) return false;
  const Vec2 q = to_scope(point);
  for (const Vec2& m : main_points(selection))
    if (sim::geom::length(m - q) <= radius) return true;
  // Just the one line or arc that pick_near() returns is checked. If it is not selected, the
  // search goes on to the parts.
  if (const auto near = pick_near(point, radius)) {
    if (near->kind == LineOrArc::Kind::Line && holds(selection.lines, near->index)) return true;
    if (near->kind == LineOrArc::Kind::Arc && holds(selection.arcs, near->index)) return true;
  }
  const auto hit = pick(point, radius);
  if (!hit) return false;
  if (hit->kind == Picked::Kind::Gun) {
    // The gun may sit on another mount than the open one, as long as that mount carries the edited
    // turret: slots belong to the turret, not to the mount.
    if (!scope.turret || hit->index >= design.mounts.size() || design.mounts[hit->index].turret != *scope.turret)
      return false;
    return holds(selection.parts, SelPart{SelPart::Kind::Gun, hit->slot});
  }
  if (!scope.is_hull()) return false;
  return holds(selection.parts, sel_part_of(*hit));
}

// ---- What the canvas draws -------------------------------------------------------------------

std::optional<SelectionView> EditorState::selection_view() const {
  const auto plan = selection_plan();
  if (!plan) return std::nullopt;
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return std::nullopt;
  // Takes everything from the scope's frame to the one the canvas draws in. The plan and the
  // drawing are both in the scope's frame, so each point below passes through it once.
  const Affine frame = select::scope_frame(design, scope, mount);
  const std::vector<sim::StructLine>& lines = *drawing->lines;
  const std::vector<sim::StructArc>& arcs = *drawing->arcs;
  SelectionView v;
  std::vector<Vec2> mirrored_points;
  // Points that stay or are stretched match neither case and are not shown.
  for (const auto& [p, motion] : plan->points) {
    if (motion == Motion::Moved) v.points.push_back(frame.apply(p));
    if (motion == Motion::Mirrored) {
      v.carried_points.push_back(frame.apply(p));
      // Kept unmapped as well, because the search for carried lines compares them with line ends
      // in the scope's frame.
      mirrored_points.push_back(p);
    }
  }
  for (const std::size_t i : selection.lines)
    if (i < lines.size()) v.lines.push_back({frame.apply(lines[i].a), frame.apply(lines[i].b)});
  // The plan lists no lines, so a mirrored line is recognised by its ends: both must be near
  // mirrored points, and the line must not be selected itself.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!holds(selection.lines, i) && near_any(mirrored_points, lines[i].a) && near_any(mirrored_points, lines[i].b))
      v.carried_lines.push_back({frame.apply(lines[i].a), frame.apply(lines[i].b)});
  for (const std::size_t i : selection.arcs)
    if (i < arcs.size()) v.arcs.push_back(select::transform_arc(arcs[i], frame));
  for (const auto& [i, motion] : plan->arcs)
    if (motion == Motion::Mirrored && i < arcs.size()) v.carried_arcs.push_back(select::transform_arc(arcs[i], frame));
  for (const auto& [p, motion] : plan->parts) {
    const auto picked = sel_part_picked(p);
    if (!picked) continue;
    (motion == Motion::Moved ? v.parts : v.carried_parts).push_back(*picked);
  }
  return v;
}

}  // namespace client
