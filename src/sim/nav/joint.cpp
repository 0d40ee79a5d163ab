// Walking groups by union-find over rooms, turret pieces and floor links.

#include "sim/nav/joint.hpp"

#include <algorithm>
#include <cmath>

#include "sim/core/union_find.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

namespace {

using nav::NONE;

// Gives the first floor of mount `m` that is crewed, as a pointer into the caller's span, so it
// lives only as long as the layout does. A mount whose floor is uncrewed gets null, just like a
// mount without a floor.
const TurretFloor* crewed_floor(std::span<const TurretFloor> floors, std::size_t m) {
  for (const TurretFloor& f : floors)
    if (f.mount == m && f.crewed) return &f;
  return nullptr;
}

// Whether a fixed thing is carried on a crewed turret floor, where the
// turret floor's own reach list answers for it.
bool on_crewed_turret(std::span<const TurretFloor> layout_floors, const Vehicle& v, const Thing& t) {
  // A thing carried by an uncrewed turret gives false here, so its reach is measured on the hull
  // grid like that of a thing fixed to the hull.
  const auto m = crew::carrying_mount(v, t);
  return m && crewed_floor(layout_floors, *m) != nullptr;
}

// The pairs (hull id, joint id of a turret piece) the links join, ascending
// and each once: all the joint takes from the links, since which id ends up
// naming a group does not depend on the order of the joins.
std::vector<std::pair<std::uint32_t, std::uint32_t>> joins_of(const Joint& j, const Floors& floors,
                                                               std::span<const std::uint32_t> first,
                                                               std::uint32_t hull_count) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const FloorLink& l : floors.links) {
    // Floor numbers count turrets from 1. The test for 0 has to come before the `- 1` below, which
    // would wrap round on an unsigned 0.
    if (l.from_floor == 0 || l.from_floor > floors.floors.size()) continue;
    const NavGrid& tg = floors.floors[l.from_floor - 1].floor->grid;
    const std::uint32_t piece = l.from_cell < tg.piece.size() ? tg.piece[l.from_cell] : NONE;
    // `hull_id` reads `j.hull` and `j.rooms`, so both must be set before this is called; with
    // rooms filled in later, the pairs would carry piece numbers instead.
    const std::uint32_t hid = j.hull_id(l.to_cell);
    if (piece >= tg.piece_count || hid >= hull_count) continue;
    // Joint ids put the hull first and then each turret's pieces. With 5 hull ids and a first
    // turret of 3 pieces, piece 1 of the second turret is 8 + 1 = 9.
    out.emplace_back(hid, first[l.from_floor - 1] + piece);
  }
  // Sorting and dropping repeats gives one form to the same set of joins, so `again_for` and
  // `again_near` can compare two lists with a plain `!=`.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The hull ids (below hull_count, each once, ascending) of a thing's cells,
// `seen` holding NONE or another thing's stamp per id.
std::vector<std::uint32_t> ids_of_cells(std::span<const std::size_t> near, std::span<const std::uint32_t> cell_ids,
                                        std::uint32_t hull_count, std::vector<std::uint32_t>& seen, std::uint32_t stamp) {
  std::vector<std::uint32_t> out;
  for (const std::size_t c : near) {
    const std::uint32_t id = c < cell_ids.size() ? cell_ids[c] : NONE;
    // The range test also drops NONE and must come first, as `seen` has just `hull_count` entries.
    // Stamping with the thing's index lets one `seen` serve all things without being cleared
    // between them.
    if (id >= hull_count || seen[id] == stamp) continue;
    seen[id] = stamp;
    out.push_back(id);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Compares the numbering alone, not clearances or links. The counts come first because they are
// cheap and settle many differences before whole arrays are walked.
bool same_labels(const NavGrid& a, const NavGrid& b) {
  return a.piece_count == b.piece_count && a.room_count == b.room_count && a.piece == b.piece && a.room == b.room &&
         a.door_rooms == b.door_rooms;
}

}  // namespace

// Reuses this joint for floors at other angles when nothing it was computed from has changed: same
// mounts in the same order, same hull labels, same joins. The result is a copy holding the new
// grid; none means the caller has to build. The blocked doors are not looked at, so the copy
// answers for the same ones as this joint.
std::optional<Joint> Joint::again_for(const Floors& floors) const {
  if (!hull || !floors.hull || floors.floors.size() != turrets.size()) return std::nullopt;
  for (std::size_t k = 0; k < turrets.size(); ++k)
    if (floors.floors[k].floor->mount != turrets[k].first) return std::nullopt;
  if (floors.hull != hull && !same_labels(*hull, *floors.hull)) return std::nullopt;
  // The same labels: the same hull ids, so the joins are read off this joint.
  const std::vector<std::uint32_t> first = first_turret_ids(floors, hull_groups.size());
  if (joins_of(*this, floors, first, static_cast<std::uint32_t>(hull_groups.size())) != joins) return std::nullopt;
  Joint again = *this;
  again.hull = floors.hull;
  return again;
}

// Running totals from `hull_count` up, in the order of `floors.floors`. With 5 hull ids and
// turrets of 3 and 2 pieces the result is 5 and 8. `build` and both reuse paths number through
// here, which is what makes their join lists comparable.
std::vector<std::uint32_t> Joint::first_turret_ids(const Floors& floors, std::size_t hull_count) const {
  std::vector<std::uint32_t> first(floors.floors.size());
  std::size_t total = hull_count;
  for (std::size_t k = 0; k < floors.floors.size(); ++k) {
    first[k] = static_cast<std::uint32_t>(total);
    total += floors.floors[k].floor->grid.piece_count;
  }
  return first;
}

// Covers the case `again_for` turns down: some hull cells changed piece number, but the pieces and
// their joins stand. The groups are then kept and reach is worked out again just for things near a
// renumbered cell. A joint made with blocked doors is refused, as its ids come from rooms while
// `renumbered` speaks of pieces.
std::optional<Joint> Joint::again_near(std::span<const TurretFloor> layout_floors, const Vehicle& v,
                                       const Floors& floors, const nav::ReachCells* cells) const {
  const Floors::Masking* m = floors.masking.get();
  if (!hull || !floors.hull || !m || !m->renumbered || rooms || floors.floors.size() != turrets.size()) return std::nullopt;
  // Made from this joint's grid (the same grid, not one at its address).
  if (m->since.owner_before(hull) || hull.owner_before(m->since) || m->since.expired()) return std::nullopt;
  const NavGrid& g = *floors.hull;
  if (g.piece_count != hull->piece_count || g.room_count != hull->room_count || g.door_rooms != hull->door_rooms ||
      hull_groups.size() != g.piece_count || !cells || !cells->fits(g) || cells->things.size() != reach.size())
    return std::nullopt;
  for (std::size_t k = 0; k < turrets.size(); ++k)
    if (floors.floors[k].floor->mount != turrets[k].first) return std::nullopt;
  Joint again = *this;
  again.hull = floors.hull;
  const std::uint32_t hull_count = static_cast<std::uint32_t>(hull_groups.size());
  // The joins are read through `again`, which already holds the new grid, because the piece number
  // at a link's cell may have changed. Reading them through this joint would look at the old
  // numbers.
  if (joins_of(again, floors, first_turret_ids(floors, hull_count), hull_count) != joins) return std::nullopt;
  // The groups stand; a thing's reach changes only where its cells were renumbered.
  const std::vector<std::size_t>& renumbered = *m->renumbered;
  if (renumbered.empty()) return again;
  std::vector<std::uint32_t> seen;
  for (std::size_t i = 0; i < reach.size(); ++i) {
    const auto& [thing, near] = cells->things[i];
    // Things and reach are paired by index, so a different thing at the same place means the lists
    // do not belong together.
    if (!(thing == reach[i].first)) return std::nullopt;
    // No cell list means the thing takes nothing from hull cells, so renumbering them cannot alter
    // its reach.
    if (!near) continue;
    // The binary search needs `near` ascending, which holds for lists made by `ReachCells::of`,
    // since it walks row by row.
    const bool touched = std::any_of(renumbered.begin(), renumbered.end(),
                                     [&](std::size_t c) { return std::binary_search(near->begin(), near->end(), c); });
    if (!touched) continue;
    if (seen.empty()) seen.assign(hull_count, NONE);
    const std::vector<std::uint32_t> ids = ids_of_cells(*near, g.piece, hull_count, seen, static_cast<std::uint32_t>(i));
    again.reach[i].second = again.reaching_from(layout_floors, v, thing, &ids);
  }
  return again;
}

// Records which cells lie within 0.6 of each fixed thing. No piece or room number is read, so the
// lists depend on the grid's layout alone, and the origin, cell size and dimensions are kept to
// identify that layout.
nav::ReachCells nav::ReachCells::of(std::span<const TurretFloor> layout_floors, const Vehicle& v, const NavGrid& hull) {
  ReachCells out;
  out.origin = hull.origin;
  out.cell = hull.cell;
  out.cols = hull.cols;
  out.rows = hull.rows;
  for (const Thing& t : crew::fixed_things(v)) {
    // None and an empty list differ: none is for a thing on a crewed turret or without a shape,
    // empty for a shape with no cell centre in reach.
    std::optional<std::vector<std::size_t>> cells;
    if (!on_crewed_turret(layout_floors, v, t))
      if (const auto shape = crew::shape(v, t)) {
        // The box the reach measures walks, every cell of it measured.
        std::vector<std::size_t>& list = cells.emplace();
        const auto [lo, hi] = shape->bounds();
        const NavGrid& g = hull;
        if (g.cols > 0 && g.rows > 0) {
          // The limits are clamped while still doubles, since casting a negative one to an
          // unsigned index is undefined. With origin 0, cell 0.25 and 8 columns, a shape from 1.0
          // to 1.5 gives floor(1.6) = 1 and ceil(8.4) = 9, cut to 7.
          const double c0 = geom::max_num(std::floor((lo.x - 0.6 - g.origin.x) / g.cell), 0.0);
          const double c1 = geom::min_num(std::ceil((hi.x + 0.6 - g.origin.x) / g.cell), static_cast<double>(g.cols - 1));
          const double r0 = geom::max_num(std::floor((lo.y - 0.6 - g.origin.y) / g.cell), 0.0);
          const double r1 = geom::min_num(std::ceil((hi.y + 0.6 - g.origin.y) / g.cell), static_cast<double>(g.rows - 1));
          // A shape well outside the grid leaves an upper limit below the lower one after
          // clamping, and so gets no cells.
          if (c1 >= c0 && r1 >= r0)
            for (std::size_t r = static_cast<std::size_t>(r0); r <= static_cast<std::size_t>(r1); ++r)
              for (std::size_t c = static_cast<std::size_t>(c0); c <= static_cast<std::size_t>(c1); ++c)
                if (shape->distance(g.centre_of(c, r)) <= 0.6) list.push_back(r * g.cols + c);
        }
      }
    // Each thing gets an entry even without cells, keeping the indices in step with
    // `crew::fixed_things`.
    out.things.emplace_back(t, std::move(cells));
  }
  return out;
}

std::uint32_t Joint::hull_id(std::size_t cell) const {
  const NavGrid& g = *hull;
  // Without `rooms` the id is the cell's piece number. With it, the room label (or the piece, on a
  // grid without room labels) is looked up to find the representative of the rooms joined through
  // open doors.
  if (!rooms) return cell < g.piece.size() ? g.piece[cell] : NONE;
  const std::uint32_t label = !g.room.empty() ? (cell < g.room.size() ? g.room[cell] : NONE)
                                              : (cell < g.piece.size() ? g.piece[cell] : NONE);
  return label < rooms->size() ? (*rooms)[label] : NONE;
}

Joint Joint::build(std::span<const TurretFloor> layout_floors, const Vehicle& v, const Floors& floors,
                   std::optional<std::span<const bool>> blocked, const nav::ReachCells* cells) {
  Joint j;
  j.hull = floors.hull;
  const NavGrid& g = *floors.hull;
  // 1. Hull ids: pieces, or rooms joined through doors that are not blocked.
  std::uint32_t hull_count = g.piece_count;
  if (blocked) {
    const std::uint32_t n = g.room.empty() ? g.piece_count : g.room_count;
    UnionFind rooms(n);
    for (std::size_t d = 0; d < g.door_rooms.size(); ++d) {
      const auto& list = g.door_rooms[d];
      // A door beyond the end of `blocked` counts as blocked, so an empty span joins nothing. That
      // differs from no span at all, where pieces are used and doors are not consulted.
      if (d >= blocked->size() || (*blocked)[d] || list.size() < 2) continue;
      // Uniting neighbours in the list is enough to join all of it: rooms 2, 5 and 7 become one
      // through 2-5 and 5-7.
      for (std::size_t k = 0; k + 1 < list.size(); ++k)
        if (list[k] < n && list[k + 1] < n) rooms.unite(list[k], list[k + 1]);
    }
    j.rooms.emplace(n);
    for (std::uint32_t r = 0; r < n; ++r) (*j.rooms)[r] = rooms.find(r);
    hull_count = std::max(g.piece_count, g.room_count);
  }
  // 2. Joint ids: hull ids, then each turret floor's pieces.
  const std::vector<std::uint32_t> first = j.first_turret_ids(floors, hull_count);
  std::size_t total = hull_count;
  for (const PosedFloor& p : floors.floors) total += p.floor->grid.piece_count;
  UnionFind ids(total);
  // 3. Links join a turret piece with a hull id.
  j.joins = joins_of(j, floors, first, hull_count);
  for (const auto& [hid, piece] : j.joins) ids.unite(hid, piece);
  // 4. Groups.
  j.hull_groups.resize(hull_count);
  // A group is named by its union-find representative, so a hull id and a turret piece joined by a
  // link carry the same number, directly or through other pieces.
  for (std::uint32_t h = 0; h < hull_count; ++h) j.hull_groups[h] = ids.find(h);
  for (std::size_t k = 0; k < floors.floors.size(); ++k) {
    const TurretFloor& f = *floors.floors[k].floor;
    std::vector<std::uint32_t> groups(f.grid.piece_count);
    for (std::uint32_t p = 0; p < f.grid.piece_count; ++p) groups[p] = ids.find(first[k] + p);
    j.turrets.emplace_back(f.mount, std::move(groups));
  }
  // 5. Reach of every fixed thing. With the cells of each thing laid out
  // for this grid, the ids are read off a table of every cell's id instead
  // of measuring the cells again.
  const std::vector<Thing> things = crew::fixed_things(v);
  const bool looked_up = cells && cells->fits(g) && cells->things.size() == things.size();
  std::vector<std::uint32_t> computed;
  std::span<const std::uint32_t> cell_ids;
  std::vector<std::uint32_t> seen;
  if (looked_up) {
    if (j.rooms) {
      computed.resize(g.size());
      // With rooms, an id takes two lookups, so it is resolved once per cell here; without them
      // the grid's own piece array already is the table.
      for (std::size_t c = 0; c < computed.size(); ++c) computed[c] = j.hull_id(c);
      cell_ids = computed;
    } else {
      cell_ids = g.piece;
    }
    seen.assign(hull_count, NONE);
  }
  for (std::size_t i = 0; i < things.size(); ++i) {
    const Thing& t = things[i];
    std::optional<std::vector<std::uint32_t>> hull_part;
    // A thing that does not match its entry leaves `hull_part` unset and is measured afresh. A
    // match without a cell list passes an empty list instead, which also spares the measuring.
    if (looked_up && cells->things[i].first == t) {
      hull_part.emplace();
      // The ids below hull_count (no other names a group), each once, ascending.
      if (const auto& near = cells->things[i].second)
        *hull_part = ids_of_cells(*near, cell_ids, hull_count, seen, static_cast<std::uint32_t>(i));
    }
    // Reach is given in groups, so `hull_groups` and `turrets` must be complete by now.
    j.reach.emplace_back(t, j.reaching_from(layout_floors, v, t, hull_part ? &*hull_part : nullptr));
  }
  return j;
}

std::vector<std::uint32_t> Joint::reaching(std::span<const TurretFloor> layout_floors, const Vehicle& v,
                                           const Thing& t) const {
  return reaching_from(layout_floors, v, t, nullptr);
}

// Gives the groups from which `t` can be reached, ascending and each once. `hull_ids` null means
// measure the cells against the shape; otherwise the list is taken as the full hull answer, even
// when empty.
std::vector<std::uint32_t> Joint::reaching_from(std::span<const TurretFloor> layout_floors, const Vehicle& v,
                                                const Thing& t, const std::vector<std::uint32_t>* hull_ids) const {
  std::vector<std::uint32_t> out;
  const auto turret_groups = [&](std::size_t m) -> const std::vector<std::uint32_t>* {
    for (const auto& [mount, groups] : turrets)
      if (mount == m) return &groups;
    return nullptr;
  };
  bool on_turret = false;
  if (const auto m = crew::carrying_mount(v, t)) {
    if (const TurretFloor* f = crewed_floor(layout_floors, *m)) {
      // Set before the groups are looked up, so a thing on a crewed turret never falls back to
      // hull cells, even if this joint has no groups for that mount.
      on_turret = true;
      if (const auto* groups = turret_groups(*m))
        for (const std::uint32_t p : f->reaching(t))
          if (p < groups->size()) out.push_back((*groups)[p]);
    }
  }
  if (!on_turret) {
    if (hull_ids) {
      for (const std::uint32_t id : *hull_ids)
        if (id < hull_groups.size()) out.push_back(hull_groups[id]);
    } else if (const auto shape = crew::shape(v, t)) {
      const NavGrid& g = *hull;
      const auto [lo, hi] = shape->bounds();
      std::vector<std::uint32_t> ids;
      if (g.cols > 0 && g.rows > 0) {
        // The same box and the same 0.6 as in `ReachCells::of`; the two must stay alike, or a
        // joint built with laid-out cells would differ from one that measures.
        const double c0 = geom::max_num(std::floor((lo.x - 0.6 - g.origin.x) / g.cell), 0.0);
        const double c1 = geom::min_num(std::ceil((hi.x + 0.6 - g.origin.x) / g.cell), static_cast<double>(g.cols - 1));
        const double r0 = geom::max_num(std::floor((lo.y - 0.6 - g.origin.y) / g.cell), 0.0);
        const double r1 = geom::min_num(std::ceil((hi.y + 0.6 - g.origin.y) / g.cell), static_cast<double>(g.rows - 1));
        if (c1 >= c0 && r1 >= r0)
          for (std::size_t r = static_cast<std::size_t>(r0); r <= static_cast<std::size_t>(r1); ++r)
            for (std::size_t c = static_cast<std::size_t>(c0); c <= static_cast<std::size_t>(c1); ++c) {
              const std::uint32_t id = hull_id(r * g.cols + c);
              // An id already found is skipped before the distance is taken, so the costlier
              // measuring stops for a piece once one of its cells is in reach.
              if (id == NONE || std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
              if (shape->distance(g.centre_of(c, r)) <= 0.6) ids.push_back(id);
            }
      }
      std::sort(ids.begin(), ids.end());
      for (const std::uint32_t id : ids)
        if (id < hull_groups.size()) out.push_back(hull_groups[id]);
    }
    // A mount that is not itself carried on a crewed turret is also reached from every piece of
    // its own crewed floor, besides the hull cells near it.
    if (const auto* mt = std::get_if<Thing::Mount>(&t.value))
      if (const TurretFloor* f = crewed_floor(layout_floors, mt->index))
        if (const auto* groups = turret_groups(mt->index))
          for (std::uint32_t p = 0; p < f->grid.piece_count; ++p)
            if (p < groups->size()) out.push_back((*groups)[p]);
  }
  // Distinct ids can share a group, for instance two hull pieces linked through one turret piece,
  // so repeats are dropped here as well.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::uint32_t> Joint::groups_reaching(std::span<const TurretFloor> layout_floors, const Vehicle& v,
                                                  const Thing& t) const {
  // Things listed when the joint was made are answered from the stored reach; others are measured
  // on the spot.
  for (const auto& [thing, groups] : reach)
    if (thing == t) return groups;
  return reaching(layout_floors, v, t);
}

}  // namespace sim
