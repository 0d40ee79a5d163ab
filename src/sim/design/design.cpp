/*
 * Defines the design record's members that need the full types of the records it lists, which
 * design.hpp only declares ahead. The fitting operations pass the matching list to free functions
 * of the rack, door and wheels namespaces, which do the work. Name-blind comparison relies on the
 * field list in the header, while add_rect and mount_turret append to the design's own lists
 * directly.
 */
#include "sim/design/design.hpp"

#include <tuple>
#include <utility>

#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim {

TAVROSEL_SPECIAL_MEMBERS_DEFINE(Blueprint);

Blueprint::Blueprint(std::string design_name) : name(std::move(design_name)) {}

// Defaulted here and not in the header, because comparing the vectors needs their element types
// complete.
bool Blueprint::operator==(const Blueprint&) const = default;

bool Blueprint::same_but_name(const Blueprint& other) const {
  // Every stored field but the name, walked from the record's own list so
  // that a field added to the design is compared without a second list to
  // keep; the note lists, which are not stored, as the equality has them.
  const bool stored = std::apply(
      [&](const auto&... field) {
        // The name field passes without being compared; the fold stops at the first field that
        // differs.
        return ((field.name == "name" || this->*field.member == other.*field.member) && ...);
      },
      fields());
  return stored && shell_notes == other.shell_notes && load_notes == other.load_notes;
}

void Blueprint::write_json(json::Writer& w) const {
  w.open_record(type_name);
  json::write_fields(w, *this);
  w.close_record();
}

std::optional<ShellDesign> Blueprint::resolve_design(std::string_view round) const {
  return rack::resolve_design(shells, round);
}

std::optional<Shell> Blueprint::resolve_shell(std::string_view round) const {
  // Gathers the guns afresh on each call, by turret and then slot, so the answer follows the
  // current turrets.
  std::vector<Gun> guns;
  for (const Turret& t : turrets)
    for (const GunSlot& slot : t.guns) guns.push_back(slot.gun);
  return rack::resolve_shell(shells, guns, round);
}

bool Blueprint::set_rack_load(std::size_t index, std::vector<RackLoad> load) {
  return rack::set_rack_load(racks, index, std::move(load));
}

std::optional<std::size_t> Blueprint::door_at(Vec2 point, double tolerance) const {
  return door::door_at(doors, point, tolerance);
}

std::size_t Blueprint::add_door(Door door) { return door::add_door(doors, std::move(door)); }

std::size_t Blueprint::add_wheel_pair(const Wheel& wheel) { return wheels::add_wheel_pair(this->wheels, wheel); }

// Each side starts where the one before ended and the last returns to (x0, y0), which closes the
// outline.
void Blueprint::add_rect(double x0, double y0, double x1, double y1) {
  lines.push_back({{x0, y0}, {x1, y0}, 0});
  lines.push_back({{x1, y0}, {x1, y1}, 0});
  lines.push_back({{x1, y1}, {x0, y1}, 0});
  lines.push_back({{x0, y1}, {x0, y0}, 0});
}

// The turret goes in first so that its index is size() - 1 when the mount is built: with two
// turrets present, the new mount names turret 2.
void Blueprint::mount_turret(std::string_view mount_name, double pivot_x, Turret turret) {
  turrets.push_back(std::move(turret));
  mounts.push_back(Mount{std::string(mount_name), {pivot_x, 0.0}, 0.0,
                         static_cast<std::uint32_t>(turrets.size() - 1), false, MountMode::Player});
}

TAVROSEL_JSON_DEFINE(Blueprint);

}  // namespace sim
