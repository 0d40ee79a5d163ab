/*
 * Makes default guns, mounts and engines and adds them to the design. Each adding operation
 * changes a copy of the blueprint, hands it over as one edit, and then moves the editor's pick to
 * the new item by index. That index is taken before anything is appended, because with symmetry on
 * a mirrored twin may follow the item. Names are chosen against the copy, so a twin's name also
 * differs from that of the item just added.
 */
#include "client/editor/placing.hpp"

#include <cmath>
#include <fmt/format.h>

#include "client/editor/editor_state.hpp"

namespace client {

using sim::Vec2;

namespace editor {

// Lengths are multiples of the calibre: at 0.075 the barrel is 3.6 long, the breech 0.45 and the
// recoil 0.3375.
sim::Gun default_gun() {
  constexpr double c = 0.075;
  return sim::Gun{c, c * 48.0, c * 6.0, c * 4.5, sim::Feed{}};
}

namespace {

// Whether two slots keep 1 cm clear of each other, barrels and recoil runs alike.
bool clear_of(const sim::GunSlot& a, const sim::GunSlot& b) {
  // All four pairings are needed, since one gun's recoil run can meet the other's barrel even
  // where the two barrels are clear.
  const auto ab = a.barrel_outline(), ar = a.recoil_outline();
  const auto bb = b.barrel_outline(), br = b.recoil_outline();
  return sim::geom::convex_separation(ab, bb) >= 0.01 && sim::geom::convex_separation(ab, br) >= 0.01 &&
         sim::geom::convex_separation(ar, bb) >= 0.01 && sim::geom::convex_separation(ar, br) >= 0.01;
}

bool clear_of_all(const sim::GunSlot& s, std::span<const sim::GunSlot> existing) {
  for (const sim::GunSlot& e : existing)
    if (!clear_of(s, e)) return false;
  return true;
}

sim::GunSlot slot_at(double y) { return sim::GunSlot{default_gun(), {0.0, y}, 0.0}; }

// The offsets tried for a new gun, in steps of 5 cm out to 10 m.
constexpr int gun_candidates = 399;

}  // namespace

sim::GunSlot default_gun_slot(std::span<const sim::GunSlot> existing) {
  if (existing.empty()) return slot_at(0.0);
  for (int i = 1; i <= gun_candidates; ++i) {
    // Odd i gives the positive side and even i the negative: 0.05, -0.05, 0.10, -0.10 and so on,
    // up to +10 at i = 399.
    const double y = static_cast<double>((i + 1) / 2) * 0.05;
    const sim::GunSlot candidate = slot_at(i % 2 == 1 ? y : -y);
    if (clear_of_all(candidate, existing)) return candidate;
  }
  // With no clear offset the slot still comes back, at the centre, so the caller has one to add in
  // every case.
  return slot_at(0.0);
}

}  // namespace editor

namespace {

// "turret {n}" for the count after the addition, or that name with the
// first of 2, 3, ... that no turret has.
std::string fresh_turret_name(std::span<const sim::Turret> turrets) {
  const auto taken = [&](const std::string& name) {
    for (const sim::Turret& t : turrets)
      if (t.name == name) return true;
    return false;
  };
  // With three turrets the name is "turret 4"; if that is taken, "turret 4 2" is tried, then
  // "turret 4 3".
  const std::string base = fmt::format("turret {}", turrets.size() + 1);
  if (!taken(base)) return base;
  for (std::size_t k = 2;; ++k)
    if (std::string name = fmt::format("{} {}", base, k); !taken(name)) return name;
}

// "engine {n}" with the smallest n from `from` up that no engine is named.
std::string fresh_engine_name(std::span<const sim::Engine> engines, std::size_t from) {
  for (std::size_t n = from;; ++n) {
    std::string name = fmt::format("engine {}", n);
    bool taken = false;
    for (const sim::Engine& e : engines) taken = taken || e.name == name;
    if (!taken) return name;
  }
}

sim::Mount new_mount(std::span<const sim::Mount> mounts, Vec2 pivot, std::size_t turret) {
  return sim::Mount{EditorState::fresh_mount_name(mounts), pivot, 0.0, static_cast<std::uint32_t>(turret), false,
                    sim::MountMode::Player};
}

}  // namespace

void EditorState::push_mirrored_mount(sim::Blueprint& d, std::size_t k) {
  // A mount within axis_tolerance of the centre line gets no twin, which would land on top of it.
  if (k >= d.mounts.size() || std::fabs(d.mounts[k].pivot.y) < axis_tolerance) return;
  const sim::Mount& m = d.mounts[k];
  // The twin is built in full before push_back, which may move the list and leave m dangling. A
  // mount at (1, 0.8) with rest angle 0.3 gives one at (1, -0.8) with -0.3. Both share the turret,
  // and mirrored is toggled, so the twin of a mirrored mount is a plain one.
  sim::Mount twin{fresh_mount_name(d.mounts), {m.pivot.x, -m.pivot.y}, -m.rest_angle, m.turret, !m.mirrored, m.mode};
  d.mounts.push_back(std::move(twin));
  d.copy_contents(k, d.mounts.size() - 1, true);
}

std::size_t EditorState::add_mount(Vec2 pivot) {
  sim::Blueprint copy = design;
  sim::Turret turret;
  turret.name = fresh_turret_name(copy.turrets);
  turret.drive.power = 2000.0;
  copy.turrets.push_back(std::move(turret));
  const std::size_t index = copy.mounts.size();
  copy.mounts.push_back(new_mount(copy.mounts, pivot, copy.turrets.size() - 1));
  if (symmetry) push_mirrored_mount(copy, index);
  commit(std::move(copy));
  // Checked against the design as it stands after the commit, so the pick moves only if that index
  // exists there.
  if (index < design.mounts.size()) {
    // The picked gun is a slot of the mount picked before, so it is dropped when the pick goes to
    // another mount.
    if (mount != index) gun.reset();
    // A fitting picked before (a track, an engine) would stay the pick and
    // its window would open over the new mount's.
    part.reset();
    scope = Scope::of_turret(design.mounts[index].turret);
    mount = index;
  }
  return index;
}

std::optional<std::size_t> EditorState::add_mount_of(std::size_t turret, Vec2 pivot) {
  if (turret >= design.turrets.size()) return std::nullopt;
  std::optional<std::size_t> source;
  // Contents are copied from the picked mount if it carries this turret, else from the first mount
  // that does. With neither, the new mount starts without copied contents.
  if (mount && *mount < design.mounts.size() && design.mounts[*mount].turret == turret) source = mount;
  for (std::size_t k = 0; k < design.mounts.size() && !source; ++k)
    if (design.mounts[k].turret == turret) source = k;
  sim::Blueprint copy = design;
  const std::size_t index = copy.mounts.size();
  copy.mounts.push_back(new_mount(copy.mounts, pivot, turret));
  // The new mount is not mirrored, so a mirrored source needs the same flag that a mirrored twin
  // gets.
  if (source) copy.copy_contents(*source, index, copy.mounts[*source].mirrored);
  if (symmetry) push_mirrored_mount(copy, index);
  commit(std::move(copy));
  if (index < design.mounts.size()) {
    if (mount != index) gun.reset();
    part.reset();
    mount = index;
    // From the hull scope the scope stays as it is; from a turret scope it changes to the turret
    // just mounted.
    if (scope.turret) scope = Scope::of_turret(turret);
  }
  return index;
}

std::size_t EditorState::add_engine(Vec2 point) {
  sim::Blueprint copy = design;
  const std::size_t index = copy.engines.size();
  copy.engines.push_back({fresh_engine_name(copy.engines, index + 1), point, 0.0, 150000.0});
  // The search for the twin's name starts one number higher, and the first engine is already in
  // the copy, so the two names cannot collide.
  if (symmetry && std::fabs(point.y) >= axis_tolerance)
    copy.engines.push_back({fresh_engine_name(copy.engines, index + 2), {point.x, -point.y}, -0.0, 150000.0});
  const auto outline = copy.engines[index].outline();
  // Worked out before the commit, which moves the copy away. The note concerns the first engine
  // only, not its twin.
  const auto note = cannot_carry_note(copy, "engine", outline);
  commit(std::move(copy));
  part = std::pair{FittingKind::Engine, index};
  if (note && !note->empty()) pending_note = *note;
  return index;
}

void EditorState::add_gun(std::size_t turret) {
  if (turret >= design.turrets.size()) return;
  const std::vector<sim::GunSlot>& existing = design.turrets[turret].guns;
  std::vector<sim::GunSlot> added;
  if (!symmetry) {
    added.push_back(editor::default_gun_slot(existing));
  } else if (existing.empty()) {
    // The first gun goes on the centre line alone, even with symmetry on.
    added.push_back(editor::default_gun_slot({}));
  } else {
    for (int i = 1; i <= 399 && added.empty(); ++i) {
      const sim::GunSlot a{editor::default_gun(), {0.0, 0.05 * i}, 0.0};
      const sim::GunSlot b{editor::default_gun(), {0.0, -0.05 * i}, 0.0};
      // The two new guns must clear each other as well as the existing ones, which rules out the
      // smallest offsets. The pairs tried run from 0.05 to 19.95 either side.
      if (editor::clear_of_all(a, std::span(&b, 1)) && editor::clear_of_all(a, existing) &&
          editor::clear_of_all(b, existing))
        added = {a, b};
    }
    // If no pair fits, a single gun is added instead.
    if (added.empty()) added.push_back(editor::default_gun_slot(existing));
  }
  // Taken before the edit: existing refers to the design's own list, which the edit may change.
  const std::size_t first = existing.size();
  sim::Blueprint copy = design;
  for (sim::GunSlot& s : added) copy.turrets[turret].guns.push_back(std::move(s));
  apply_edit(std::move(copy));
  if (mount && *mount < design.mounts.size() && design.mounts[*mount].turret == turret) gun = first;
}

}  // namespace client
