// Feeds arbitrary bytes to the readers of the fittings a design stores (racks,
// tanks, bins, engines, tracks, doors, med bays, wheels, steering) and of the
// running state a unit carries in a world (stores, door, med bay and wheel
// states), as text and as a value tree. A refusal must be a sentence; an
// accepted record must survive its checks and figures, and a write and read
// back unchanged. What reads as a door state also runs through the door
// update and its status line, whose indices come from the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/door_status.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace fuzz_fittings {

namespace {

template <class T>
void round_trip(const T& v) {
  (void)sim::json::to_text(v);
  const std::uint64_t hash = sim::checksum::hash_of(v);
  auto back = sim::json::from_value<T>(sim::json::to_value(v));
  if (!back || !(*back == v) || sim::checksum::hash_of(*back) != hash) __builtin_trap();
  auto again = sim::json::from_str<T>(sim::json::to_string(v));
  if (!again || !(*again == v)) __builtin_trap();
}

void use(const sim::AmmoRack& r) {
  (void)r.outline();
  (void)sim::AmmoRack::capacity_as(r.length, r.width, r.width, r.length, true);
}
void use(const sim::FuelTank& t) { (void)t.fuel_capacity(), (void)t.outline(); }
void use(const sim::ScrapBin& b) { (void)sim::stores::spread_scrap(std::span(&b, 1), b.length); }
void use(const sim::Engine& e) { (void)e.validate(), (void)e.outline(); }
void use(const sim::Track& t) { (void)t.validate(), (void)t.outline(); }
void use(const sim::Door& d) { (void)d.validate(), (void)sim::door::door_at(std::span(&d, 1), d.pos, 0.02); }
void use(const sim::MedBay& m) { (void)m.validate(), (void)m.outline(); }
void use(const sim::Wheel& w) {
  (void)w.validate(), (void)w.swept_outlines(), (void)sim::wheels::wheel_labels(std::span(&w, 1));
}
void use(const sim::WheelState& w) { (void)w.stiffness(); }
void use(const sim::MedBayState&) {}
void use(const sim::SteeringKind&) {}
void use(const sim::UnitStores&) {}
void use(const sim::DoorState& s) {
  sim::CompiledDoor d;
  d.name = "d";
  d.dir = {1.0, 0.0};
  d.width = 0.4;
  d.travel_time = 2.0;
  d.quad = sim::CompiledDoor::leaf_quad({}, d.dir, d.width, 0.1);
  sim::DoorUserNames names;
  names.arm_name = [](std::size_t j) -> std::optional<std::string> {
    if (j < 2) return "arm";
    return std::nullopt;
  };
  (void)sim::door::status(s, d, names);
  std::vector<sim::DoorState> states{s, s};
  const std::vector<sim::CompiledDoor> doors{d};
  sim::door::update(states, doors);
  if (states.size() != 1 || !states[0].wanted.empty()) __builtin_trap();
}

template <class T>
void try_value(const sim::json::Value& v) {
  auto r = sim::json::from_value<T>(v);
  if (!r) {
    if (r.error().empty()) __builtin_trap();
    return;
  }
  use(*r);
  round_trip(*r);
}

template <class T>
void try_text(std::string_view text) {
  auto r = sim::json::from_str<T>(text);
  if (!r) {
    if (r.error().empty()) __builtin_trap();
    return;
  }
  use(*r);
  round_trip(*r);
}

template <class... T>
void try_all(std::string_view text) {
  if (auto v = sim::json::from_str<sim::json::Value>(text)) (try_value<T>(*v), ...);
  (try_text<T>(text), ...);
}

}  // namespace

TAVROSEL_FUZZ_TARGET(fittings) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try_all<sim::AmmoRack, sim::FuelTank, sim::ScrapBin, sim::Engine, sim::Track, sim::Door, sim::MedBay, sim::Wheel,
          sim::SteeringKind, sim::UnitStores, sim::DoorState, sim::MedBayState, sim::WheelState>(text);
  return 0;
}

}  // namespace fuzz_fittings
