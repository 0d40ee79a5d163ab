/*
 * Finds roles held by more than one crew station, describes them and resolves them. doubled_roles
 * is the base: the editor's notes are written from its groups, and make_spares turns all but the
 * first station of each group into spares. assign_role avoids creating a new double by swapping
 * roles with a station that already has the one asked for.
 */
#include "client/editor/crew_roles.hpp"

#include <variant>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::CrewRole;

namespace crew_roles {

bool same_role(const CrewRole& a, const CrewRole& b) {
  // Two spares never count as the same role, so any number of stations may be spare. Gunners and
  // loaders match only if their mount, and for loaders the gun, agree too.
  if (a.value.index() != b.value.index() || std::holds_alternative<CrewRole::Spare>(a.value)) return false;
  return a == b;
}

std::vector<DoubledRole> doubled_roles(std::span<const sim::CrewStation> stations) {
  std::vector<DoubledRole> out;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const CrewRole& role = stations[i].role;
    if (std::holds_alternative<CrewRole::Spare>(role.value)) continue;
    bool seen = false;
    for (const DoubledRole& d : out) seen = seen || same_role(d.role, role);
    // An earlier station with this role has already gathered the group, so each role is reported
    // once, under its first station. Driver, gunner, driver, driver gives one group: 0, 2, 3.
    for (std::size_t j = 0; j < i && !seen; ++j) seen = same_role(stations[j].role, role);
    if (seen) continue;
    DoubledRole group{role, {i}};
    for (std::size_t j = i + 1; j < stations.size(); ++j)
      if (same_role(stations[j].role, role)) group.stations.push_back(j);
    if (group.stations.size() >= 2) out.push_back(std::move(group));
  }
  return out;
}

std::size_t make_spares(std::vector<sim::CrewStation>& stations) {
  std::size_t changed = 0;
  // The groups are complete before the first role changes, so the edits do not affect the search.
  // Starting at 1 lets the station listed first keep its role.
  for (const DoubledRole& d : doubled_roles(stations))
    for (std::size_t k = 1; k < d.stations.size(); ++k) {
      stations[d.stations[k]].role = CrewRole{CrewRole::Spare{}};
      ++changed;
    }
  return changed;
}

std::string spares_text(std::size_t changed) {
  const std::string_view s = changed == 1 ? "" : "s";
  return fmt::format("{} crew station{} made spare{}", changed, s, s);
}

}  // namespace crew_roles

namespace {

std::string_view only_one_reason(const CrewRole& role) {
  // The cases follow the order of the alternatives in CrewRole's variant; reordering them there
  // would silently mix up these reasons. Spares do not get here, since doubled_roles leaves them
  // out.
  switch (role.value.index()) {
    case 0: return "only one can drive";
    case 1: return "only one can lay those guns";
    case 2: return "only one can load that gun";
    default: return "there is one commander";
  }
}

}  // namespace

std::vector<std::string> EditorState::doubled_role_notes() const {
  std::vector<std::string> notes;
  for (const crew_roles::DoubledRole& d : crew_roles::doubled_roles(design.stations)) {
    std::string first;
    // Joins all but the last station, counting from 1 for the reader: group 0, 2, 3 becomes "1,
    // 3", and the note then opens "Stations 1, 3 and 4 are all".
    for (std::size_t k = 0; k + 1 < d.stations.size(); ++k) {
      if (k > 0) first += ", ";
      first += fmt::format("{}", d.stations[k] + 1);
    }
    const bool two = d.stations.size() == 2;
    notes.push_back(fmt::format("{} are {} the {}: {}, {}",
                                fmt::format("Stations {} and {}", first, d.stations.back() + 1), two ? "both" : "all",
                                sim::crew::describe(d.role, compiled.vehicle), only_one_reason(d.role),
                                two ? "the other only stands by (Fix makes it a spare)"
                                    : "the others only stand by (Fix makes them spares)"));
  }
  return notes;
}

std::size_t EditorState::make_spares() {
  sim::Blueprint copy = design;
  const std::size_t changed = crew_roles::make_spares(copy.stations);
  // Nothing is committed when no role was doubled.
  if (changed > 0) commit(std::move(copy));
  return changed;
}

std::optional<std::string> EditorState::assign_role(std::size_t index, const CrewRole& role) {
  if (index >= design.stations.size() || design.stations[index].role == role) return std::nullopt;
  sim::Blueprint copy = design;
  // Copied before it is overwritten, because the other holder may receive it below.
  const CrewRole old = copy.stations[index].role;
  copy.stations[index].role = role;
  std::optional<std::size_t> other;
  // Spare can be shared, so taking it displaces nobody. For other roles the first other holder
  // gets the old role: if station 3 is a gunner and becomes the driver, the former driver becomes
  // that gunner.
  if (!std::holds_alternative<CrewRole::Spare>(role.value))
    for (std::size_t j = 0; j < copy.stations.size() && !other; ++j)
      if (j != index && crew_roles::same_role(copy.stations[j].role, role)) other = j;
  if (other) copy.stations[*other].role = old;
  apply_edit(std::move(copy));
  // Both roles are put into words from the compiled vehicle as it stands after the edit.
  const sim::Vehicle& v = compiled.vehicle;
  const std::string now = sim::crew::describe(role, v);
  if (other)
    return fmt::format("Station {} is now the {} and station {} the {}: there is only one {}", index + 1, now,
                       *other + 1, sim::crew::describe(old, v), now);
  return fmt::format("Station {} is now the {}", index + 1, now);
}

}  // namespace client
