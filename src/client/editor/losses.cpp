#include "client/editor/losses.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "client/editor/units.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::editor {

namespace {

// The checks whose problem says a part left what it stands on.
constexpr std::uint8_t door_off_wall = 46;

double armour_of(const sim::Hull& hull) {
  const sim::Arrangement& arr = hull.arrangement;
  const auto& table = hull.table.materials;
  double kg = 0.0;
  for (std::size_t f = 1; f < arr.faces.size() && f < hull.face_material.size(); ++f) {
    const std::uint16_t m = hull.face_material[f].value;
    if (m == 0 || m >= table.size()) continue;
    // Armour is taken to be 2 m tall, as the design's mass takes it.
    kg += 2.0 * arr.faces[f].area * table[m].density;
  }
  return kg;
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

}  // namespace

EditFacts facts_of(const sim::Vehicle& v) {
  EditFacts f;
  f.armour_kg = armour_of(v.hull);
  for (const sim::CompiledMount& m : v.mounts) f.armour_kg += armour_of(m.hull);
  for (const sim::Issue& i : v.issues) f.problems.emplace_back(i.kind, i.subject);
  f.issues = f.problems.size();
  for (const sim::Issue& i : v.warnings) f.problems.emplace_back(i.kind, i.subject);
  return f;
}

std::string losses(const EditFacts& before, const EditFacts& after) {
  std::vector<std::string> said;
  const double lost = before.armour_kg - after.armour_kg;
  if (lost > 0.0 && lost >= armour_loss_share * before.armour_kg)
    said.push_back(fmt::format("{} of armour lost", units::mass_text(lost)));
  if (-lost > armour_gain_share * before.armour_kg)
    said.push_back(fmt::format("{} of armour added", units::mass_text(-lost)));
  // A problem is new when the one before had fewer of its check about its subject.
  std::vector<std::pair<std::uint8_t, sim::Subject>> old = before.problems;
  std::size_t doors = 0, tracks = 0, wheels = 0, issues = 0, warnings = 0;
  for (std::size_t k = 0; k < after.problems.size(); ++k) {
    const auto& p = after.problems[k];
    if (const auto was = std::ranges::find(old, p); was != old.end()) {
      old.erase(was);
      continue;
    }
    if (p.first == door_off_wall) ++doors;
    else if (p.first == sim::issue::apart_from_hull && std::holds_alternative<sim::Subject::Track>(p.second.value)) ++tracks;
    else if (p.first == sim::issue::apart_from_hull) ++wheels;
    else if (k < after.issues) ++issues;
    else ++warnings;
  }
  if (doors > 0) said.push_back(counted(doors, "door off its wall", "doors off their walls"));
  if (tracks > 0) said.push_back(counted(tracks, "track off the hull", "tracks off the hull"));
  if (wheels > 0) said.push_back(counted(wheels, "wheel off the hull", "wheels off the hull"));
  if (issues > 0) said.push_back(counted(issues, "new problem", "new problems"));
  if (warnings > 0) said.push_back(counted(warnings, "new warning", "new warnings"));
  if (said.empty()) return "";
  return fmt::format("{}: Undo brings it back", fmt::join(said, ", "));
}

std::string apart_note(const sim::Vehicle& v, bool tracks, std::span<const std::size_t> added,
                       const std::function<std::string(std::size_t)>& name) {
  std::vector<std::string> names;
  for (const std::size_t i : added) {
    const sim::Subject subject = tracks ? sim::Subject{sim::Subject::Track{static_cast<std::uint32_t>(i)}}
                                        : sim::Subject{sim::Subject::Wheel{static_cast<std::uint32_t>(i)}};
    const bool apart = std::ranges::any_of(v.warnings, [&](const sim::Issue& w) {
      return w.kind == sim::issue::apart_from_hull && w.subject == subject;
    });
    if (!apart) continue;
    names.push_back(name(i));
  }
  if (names.empty()) return "";
  const bool one = names.size() == 1;
  return fmt::format("{} {} no hull armour: {} in the air", fmt::join(names, " and "), one ? "touches" : "touch",
                     one ? "it stands" : "they stand");
}

}  // namespace client::editor
