// Feeds arbitrary bytes to the readers of a vehicle's stored records: the part
// references and mount states of a battle unit, and the turret designs, gun
// slots, mounts and older stored mounts of a design, as text and as a value
// tree. A refusal must be a sentence; whatever reads must write and read back
// unchanged, and the operations on it must neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/design/mount.hpp"
#include "sim/vehicle/part.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace fuzz_vehicle {

namespace {

template <class T>
void round_trip(const T& v) {
  auto back = sim::json::from_str<T>(sim::json::to_string(v));
  if (!back || !(*back == v)) __builtin_trap();
  auto tree = sim::json::from_value<T>(sim::json::to_value(v));
  if (!tree || !(*tree == v)) __builtin_trap();
  (void)sim::json::to_text(v);
}

void exercise(const sim::Turret& t) {
  round_trip(t);
  const sim::Turret m = t.mirrored();
  round_trip(m);
  // Carving builds arrangements (an arc alone may be thousands of chords):
  // kept to small drawings of lines so each input stays cheap.
  if (t.lines.size() <= 32 && t.arcs.empty() && t.guns.size() <= 4 && t.paints.size() <= 16) {
    sim::Turret carved = t;
    (void)carved.carve_gun_slots(sim::MaterialTable::standard());
  }
  for (const sim::GunSlot& g : t.guns) {
    (void)g.barrel_outline();
    (void)g.recoil_outline();
    (void)g.gun.mass();
    (void)g.gun.validate();
  }
}

template <class T>
void read(std::string_view text, const sim::json::Value* tree, auto&& use) {
  if (auto r = sim::json::from_str<T>(text)) use(*r);
  else if (r.error().empty()) __builtin_trap();
  if (tree) {
    if (auto r = sim::json::from_value<T>(*tree)) use(*r);
    else if (r.error().empty()) __builtin_trap();
  }
}

}  // namespace

TAVROSEL_FUZZ_TARGET(vehicle) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = sim::json::from_str<sim::json::Value>(text);
  const sim::json::Value* tree = value ? &*value : nullptr;

  read<sim::Part>(text, tree, [](const sim::Part& p) { round_trip(p); });
  read<std::vector<sim::MountState>>(text, tree, [](const std::vector<sim::MountState>& states) {
    // A unit's mount angles posed on a vehicle that may have fewer mounts.
    std::vector<double> angles;
    for (const sim::MountState& s : states) angles.push_back(s.angle);
    const sim::Vehicle v = sim::compiler::empty_vehicle();
    (void)v.part_pose(sim::Part{sim::Part::Gun{0}}, sim::Pose{}, angles);
    const sim::Traverse arc{0.0, 0.5, 1.0, false, false};
    for (const sim::MountState& s : states) (void)arc.drive(s.angle, s.velocity, 0.0, 2.0, 10.0, 1.0 / 60.0);
    round_trip(states);
  });
  read<sim::Turret>(text, tree, [](const sim::Turret& t) { exercise(t); });
  read<sim::GunSlot>(text, tree, [](const sim::GunSlot& g) { round_trip(g); });
  read<sim::Mount>(text, tree, [](const sim::Mount& m) { round_trip(m); });
  read<std::vector<sim::MountFile>>(text, tree, [](const std::vector<sim::MountFile>& files) {
    round_trip(files);
    std::vector<sim::Turret> turrets(1);
    const std::vector<sim::Mount> mounts = sim::mount::from_files(turrets, files);
    if (mounts.size() != files.size()) __builtin_trap();
    for (const sim::Mount& m : mounts) {
      // The index of a mount read from a file is never trusted: it is only looked up.
      if (m.turret < turrets.size()) exercise(turrets[m.turret]);
    }
  });
  return 0;
}

}  // namespace fuzz_vehicle
