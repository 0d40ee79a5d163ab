/*
 * Takes things out of the design: one part, station, mount, gun or shell at a time, or a whole
 * selection of drawing and parts. The removals work on a copy of the design and hand it over in a
 * single commit or apply_edit call. Parts refer to each other by index into plain lists, so after
 * an erase the indexes above the gap must move down, both inside the copy and in what the editor
 * holds as picked. delete_picked decides which removal the current pick calls for.
 */
#include <algorithm>
#include <cmath>

#include "client/editor/crew.hpp"
#include "client/editor/editor_state.hpp"
#include "client/selection/clean.hpp"
#include "client/selection/paint.hpp"
#include "client/sketch/scope.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Vec2;

namespace {

// Needs i below list.size(), since erasing at the end iterator is undefined; callers check the
// index first or take it from the list itself.
template <class T>
void erase_at(std::vector<T>& list, std::size_t i) {
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

// Removes mount i with what it carries: its gunners and loaders become
// spares and the roles of later mounts follow their mount down. Gives the
// turret it carried.
std::size_t drop_mount(sim::Blueprint& d, std::size_t i) {
  // Read before the erase below, after which i names the next mount or nothing.
  const std::size_t turret = d.mounts[i].turret;
  // Runs while i still names this mount, so it has to come before the erase.
  d.drop_contents_of_mount(i);
  erase_at(d.mounts, i);
  for (sim::CrewStation& s : d.stations) {
    // A role holds one alternative at a time, so at most one of the two tests sets this pointer
    // into it. With mount 1 removed, a gunner of mount 1 becomes a spare, one of mount 2 now
    // serves mount 1, and one of mount 0 is untouched.
    std::uint32_t* tied = nullptr;
    if (auto* g = std::get_if<sim::CrewRole::Gunner>(&s.role.value)) tied = &g->mount;
    if (auto* l = std::get_if<sim::CrewRole::Loader>(&s.role.value)) tied = &l->mount;
    if (!tied) continue;
    // Replacing the role destroys what tied points to, so the pointer must not be used after this
    // assignment.
    if (*tied == i) s.role = sim::CrewRole{sim::CrewRole::Spare{}};
    else if (*tied > i) --*tied;
  }
  return turret;
}

// Removes turret t when no mount carries it any more; the mounts' turret
// indexes above it follow it down. Whether it was removed.
bool drop_turret_if_unused(sim::Blueprint& d, std::size_t t) {
  if (t >= d.turrets.size()) return false;
  // Mounts can share a turret, so one remaining carrier is enough to keep it. This is why the
  // mount has to be dropped first.
  for (const sim::Mount& m : d.mounts)
    if (m.turret == t) return false;
  erase_at(d.turrets, t);
  // No mount names t itself at this point, so only the higher indexes need moving.
  for (sim::Mount& m : d.mounts)
    if (m.turret > t) --m.turret;
  return true;
}

// An index that named entry `gone` of a list after that entry was removed.
void follow_removal(std::optional<std::size_t>& held, std::size_t gone) {
  // With entry 1 gone, a held 3 becomes 2, a held 1 becomes empty and a held 0 stays.
  if (!held) return;
  if (*held == gone) held.reset();
  else if (*held > gone) --*held;
}

template <class T>
bool remove_entry(std::vector<T>& list, std::size_t i) {
  if (i >= list.size()) return false;
  erase_at(list, i);
  return true;
}

}  // namespace

// ---- One part at a time ------------------------------------------------------------

bool EditorState::remove_fitting(FittingKind kind, std::size_t index) {
  if (index >= fitting_count(design, kind)) return false;
  sim::Blueprint copy = design;
  switch (kind) {
    case FittingKind::Engine: remove_entry(copy.engines, index); break;
    case FittingKind::Track: remove_entry(copy.tracks, index); break;
    case FittingKind::Tank: remove_entry(copy.tanks, index); break;
    case FittingKind::Rack: remove_entry(copy.racks, index); break;
    case FittingKind::Arm: remove_entry(copy.arms, index); break;
    case FittingKind::Rail: remove_entry(copy.rails, index); break;
    case FittingKind::Wheel: remove_entry(copy.wheels, index); break;
    case FittingKind::Door: remove_entry(copy.doors, index); break;
    case FittingKind::MedBay: remove_entry(copy.medbays, index); break;
    case FittingKind::ScrapBin: remove_entry(copy.scrap_bins, index); break;
  }
  // The selection before the change: the rebuild would drop an index that
  // is now past the end rather than follow it down.
  const auto held_part = part;
  // The pick is put back after this call and only then moved: with three engines and the last one
  // picked, removing the first turns the held 2 into 1, the same engine as before.
  const bool changed = commit(std::move(copy));
  part = held_part;
  // A picked part of another kind indexes another list, which this removal left alone.
  if (part && part->first == kind) {
    std::optional<std::size_t> held = part->second;
    follow_removal(held, index);
    if (held) part->second = *held;
    else part.reset();
  }
  // Comes last, so that it sees the pick as it was restored and moved.
  fix_selection();
  return changed;
}

bool EditorState::remove_engine(std::size_t index) { return remove_fitting(FittingKind::Engine, index); }
bool EditorState::remove_track(std::size_t index) { return remove_fitting(FittingKind::Track, index); }
// The fittings editors' removals, each one undo step.
bool EditorState::remove_tank(std::size_t index) { return remove_fitting(FittingKind::Tank, index); }
bool EditorState::remove_rack(std::size_t index) { return remove_fitting(FittingKind::Rack, index); }
bool EditorState::remove_arm(std::size_t index) { return remove_fitting(FittingKind::Arm, index); }
bool EditorState::remove_rail(std::size_t index) { return remove_fitting(FittingKind::Rail, index); }
bool EditorState::remove_wheel(std::size_t index) { return remove_fitting(FittingKind::Wheel, index); }
bool EditorState::remove_door(std::size_t index) { return remove_fitting(FittingKind::Door, index); }
bool EditorState::remove_medbay(std::size_t index) { return remove_fitting(FittingKind::MedBay, index); }
bool EditorState::remove_scrap_bin(std::size_t index) { return remove_fitting(FittingKind::ScrapBin, index); }

bool EditorState::remove_station(std::size_t index) {
  if (index >= design.stations.size()) return false;
  sim::Blueprint copy = design;
  erase_at(copy.stations, index);
  // Held over the commit for the same reason as in remove_fitting, then moved down or cleared by
  // follow_removal.
  const auto held = station;
  const bool changed = commit(std::move(copy));
  station = held;
  follow_removal(station, index);
  return changed;
}

bool EditorState::remove_mount(std::size_t index) {
  if (index >= design.mounts.size()) return false;
  sim::Blueprint copy = design;
  // The mount must be out of the copy before its turret is tested, or it would itself count as a
  // carrier. The turret's index t is still the one from before any turret was erased.
  const std::size_t t = drop_mount(copy, index);
  const bool turret_gone = drop_turret_if_unused(copy, t);
  const auto held_mount = mount;
  const Scope held_scope = scope;
  const bool changed = commit(std::move(copy));
  mount = held_mount;
  scope = held_scope;
  follow_removal(mount, index);
  // The scope names a turret by index as well. Editing the removed turret falls back to the hull;
  // with turret 0 gone, a scope on turret 2 becomes turret 1, which is the same turret.
  if (turret_gone && scope.turret) {
    if (*scope.turret == t) scope = Scope::hull();
    else if (*scope.turret > t) scope = Scope::of_turret(*scope.turret - 1);
  }
  fix_scope();
  return changed;
}

bool EditorState::remove_gun(std::size_t turret, std::size_t slot) {
  if (turret >= design.turrets.size() || slot >= design.turrets[turret].guns.size()) return false;
  sim::Blueprint copy = design;
  erase_at(copy.turrets[turret].guns, slot);
  // The slot passed here is the one the gun had before the erase above, not a place in the
  // shortened list.
  crew::forget_gun(copy, turret, slot);
  const auto held = gun;
  const bool changed = apply_edit(std::move(copy));
  // Restored and moved like the station and mount picks: with gun 0 removed, a picked gun 1
  // becomes gun 0.
  gun = held;
  follow_removal(gun, slot);
  fix_scope();
  return changed;
}

// Erases every shell of that name; when none matches, no edit is made and the result is false.
bool EditorState::remove_shell(std::string_view name) {
  sim::Blueprint copy = design;
  if (std::erase_if(copy.shells, [&](const sim::ShellDesign& s) { return s.name == name; }) == 0) return false;
  return apply_edit(std::move(copy));
}

// ---- The Delete key ----------------------------------------------------------------

bool EditorState::delete_picked() {
  // The order sets which pick wins: a live selection, then a station, then a part, then a mount.
  // The station counts only in the hull's scope with no part or mount picked.
  if (selection_live()) return delete_selection();
  if (station && *station < design.stations.size() && !part && !mount && scope.is_hull())
    return remove_station(*station);
  if (part) return remove_fitting(part->first, part->second);
  if (mount) {
    // Inside a turret's scope with a gun picked, only the gun goes; otherwise the whole mount
    // does.
    if (scope.is_hull() || !gun) return remove_mount(*mount);
    if (*mount < design.mounts.size()) return remove_gun(design.mounts[*mount].turret, *gun);
  }
  return false;
}

namespace {

bool near(Vec2 a, Vec2 b) { return sim::geom::length(a - b) <= 1e-4; }

// The erase loops run backwards over these lists and need them ascending and free of repeats: a
// repeated index would erase the neighbour that had moved into its place.
void sort_unique(std::vector<std::size_t>& list) {
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

// First gathers every index against the untouched lists, then erases from the highest down, and
// finally commits once. Without a plan or a drawing to edit, nothing changes.
bool EditorState::delete_selection() {
  const auto plan = selection_plan();
  if (!plan) return false;
  sim::Blueprint copy = design;
  const auto owner = drawing_in(copy, scope);
  if (!owner) return false;
  // These are references into the copy, not snapshots. The indexes gathered below hold only until
  // the first erase, and the line and arc counts are taken just before it.
  const std::vector<sim::StructLine>& lines = *owner->lines;
  const std::vector<sim::StructArc>& arcs = *owner->arcs;

  std::vector<std::size_t> gone_lines, gone_arcs;
  for (const std::size_t i : selection.lines) {
    if (i >= lines.size()) continue;
    gone_lines.push_back(i);
    if (symmetry)
      if (const auto twin = mirror_of_pick({LineOrArc::Kind::Line, i})) gone_lines.push_back(twin->index);
  }
  // Arcs come from the plan, while lines come from the selection itself with their mirror twins
  // added here.
  for (const auto& [i, motion] : plan->arcs) gone_arcs.push_back(i);

  std::vector<Vec2> points = selection.nodes;
  if (symmetry)
    for (const Vec2& p : selection.nodes) {
      // A node on the axis, or one whose mirror is selected too, already has a point within the
      // tolerance and is not added twice.
      const Vec2 m{p.x, -p.y};
      if (std::none_of(points.begin(), points.end(), [&](Vec2 q) { return near(q, m); })) points.push_back(m);
    }

  // Lines and arcs ending at a deleted node go with it; where exactly two
  // lines met there, one straight line closes the outline.
  std::vector<sim::StructLine> joins;
  // gone_lines grows from node to node, so each later node is tested against the lines that
  // earlier ones took.
  for (const Vec2& p : points) {
    std::vector<std::size_t> touching;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (select::line_touched(gone_lines, lines, i, p)) touching.push_back(i);
    // Deleting the node (1, 0) between lines to (0, 0) and (2, 0) leaves one line from (0, 0) to
    // (2, 0). With one line or with three or more, no join is made.
    if (touching.size() == 2) {
      const auto far_end = [&](const sim::StructLine& l) {
        return sim::geom::length(l.a - p) > 1e-4 ? l.a : l.b;
      };
      const Vec2 a = far_end(lines[touching[0]]), b = far_end(lines[touching[1]]);
      const auto joins_them = [&](const sim::StructLine& l) {
        return (quantise(l.a) == quantise(a) && quantise(l.b) == quantise(b)) ||
               (quantise(l.a) == quantise(b) && quantise(l.b) == quantise(a));
      };
      // No join is made when both far ends coincide, or when a line between them is already drawn
      // or planned, in either direction.
      if (sim::geom::length(a - b) > 1e-4 && std::none_of(lines.begin(), lines.end(), joins_them) &&
          std::none_of(joins.begin(), joins.end(), joins_them))
        joins.push_back({a, b, 0});
    }
    for (std::size_t i = 0; i < arcs.size(); ++i)
      if (select::arc_touched(gone_arcs, arcs, i, p))
        gone_arcs.push_back(i);
    gone_lines.insert(gone_lines.end(), touching.begin(), touching.end());
  }
  sort_unique(gone_lines);
  sort_unique(gone_arcs);
  std::vector<SelPart> parts;
  for (const auto& [p, motion] : plan->parts) parts.push_back(p);
  // Sorted in falling order, so that taking out one part leaves the indexes of those still to come
  // valid.
  std::sort(parts.rbegin(), parts.rend());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());

  const std::size_t line_count = lines.size(), arc_count = arcs.size();
  for (std::size_t k = gone_lines.size(); k-- > 0;) erase_at(*owner->lines, gone_lines[k]);
  for (std::size_t k = gone_arcs.size(); k-- > 0;) erase_at(*owner->arcs, gone_arcs[k]);
  // Joins are appended after the erases, so they cannot shift the indexes in gone_lines.
  owner->lines->insert(owner->lines->end(), joins.begin(), joins.end());
  // The commit has not run yet, so scope_hull still describes the drawing before the deletion,
  // from which the paint is carried over to the new lines and arcs.
  if (owner->lines->size() != line_count || owner->arcs->size() != arc_count)
    *owner->paints = select::transfer_paint(select::sources_of(scope_hull()), *owner->lines, *owner->arcs, *owner->paints);

  // Turrets are only noted while mounts are being dropped. Erasing one at once would shift the
  // indexes noted later, and a turret shared by two deleted mounts must wait until both are gone.
  std::vector<std::size_t> turrets;
  for (const SelPart& p : parts) {
    switch (p.kind) {
      case SelPart::Kind::Gun:
        if (owner->guns && p.index < owner->guns->size()) {
          erase_at(*owner->guns, p.index);
          crew::forget_gun(copy, *scope.turret, p.index);
        }
        break;
      case SelPart::Kind::Mount:
        if (p.index < copy.mounts.size()) turrets.push_back(drop_mount(copy, p.index));
        break;
      case SelPart::Kind::Engine: remove_entry(copy.engines, p.index); break;
      case SelPart::Kind::Track: remove_entry(copy.tracks, p.index); break;
      case SelPart::Kind::Tank: remove_entry(copy.tanks, p.index); break;
      case SelPart::Kind::Rack: remove_entry(copy.racks, p.index); break;
      case SelPart::Kind::Station: remove_entry(copy.stations, p.index); break;
      case SelPart::Kind::Arm: remove_entry(copy.arms, p.index); break;
      case SelPart::Kind::Rail: remove_entry(copy.rails, p.index); break;
      case SelPart::Kind::Door: remove_entry(copy.doors, p.index); break;
      case SelPart::Kind::Wheel: remove_entry(copy.wheels, p.index); break;
      case SelPart::Kind::MedBay: remove_entry(copy.medbays, p.index); break;
      case SelPart::Kind::ScrapBin: remove_entry(copy.scrap_bins, p.index); break;
    }
  }
  sort_unique(turrets);
  // Runs from the highest index down, so each erase leaves the lower ones valid.
  for (std::size_t k = turrets.size(); k-- > 0;) drop_turret_if_unused(copy, turrets[k]);

  const bool changed = commit(std::move(copy));
  // The selected indexes no longer fit the shortened lists, so everything but the scope is
  // emptied, and the drag goes with it.
  selection = Selection{selection.scope, {}, {}, {}, {}};
  sel_drag.reset();
  fix_scope();
  return changed;
}

}  // namespace client
