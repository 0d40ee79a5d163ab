#pragma once
// The running gear at work: how a vehicle's weight is shared among its tracks
// and wheels, the rolling resistance and grip of each contact, the top speed
// a power allows, the running report of a new vehicle, and the status of each
// wheel of a battle unit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/fittings/component.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

// Newtons on each contact.
struct RunningLoads {
  std::vector<double> on_tracks;  // per track, track order
  std::vector<double> on_wheels;  // per wheel; empty without wheels

  bool operator==(const RunningLoads&) const = default;
};

// One loaded contact as the drive sees it.
struct GearTerm {
  double load = 0.0;         // N
  double rolling = 0.0;      // rolling-resistance coefficient at low speed
  double speed_scale = 0.0;  // m/s at which the resistance has doubled; 0: does not grow
  double traction = 0.0;     // largest driving force it passes to the ground, N

  // Rolling resistance at speed v (m/s), N.
  double resistance(double v) const;

  bool operator==(const GearTerm&) const = default;
};

// One wheel's line of the running report.
struct WheelReport {
  std::string label;
  Outline outline{};                   // at rest
  std::vector<Outline> lock_outlines;  // at +lock and -lock when it steers
  double load_kg = 0.0;
  double capacity_kg = 0.0;            // rating, 8000 × size
  double load_share = 0.0;             // load / capacity; 1 is fully loaded
  double ground_pressure = 0.0;        // Pa over the contact patch 0.2 × size
  double mass_kg = 0.0;
  bool driven = false;
  bool steers = false;                 // steered, and the vehicle steers its wheels

  bool operator==(const WheelReport&) const = default;
};

// How a new vehicle stands and moves on its running gear.
struct RunningReport {
  std::optional<double> time_to_30;  // s from standstill to 30 km/h; none when never reached
  double top_speed = 0.0;            // m/s
  double launch = 0.0;               // m/s² from standstill, never below 0
  double time_to_half = 0.0;         // s to half the top speed; infinity when never reached
  std::vector<WheelReport> wheel_reports;
  std::vector<double> track_loads_kg;
  std::vector<double> track_capacity_kg;  // 25000 kg per m² of contact
  Turning turning;
  double wheel_capacity_kg = 0.0;
  double wheel_load_kg = 0.0;
  double mass = 0.0;                 // of full_mass, kg
  bool pivots = false;               // meant to turn on the spot and able to

  bool operator==(const RunningReport&) const = default;
};

// What a wheel's status line reports.
enum class WheelCondition : std::uint8_t { Sound, Punctured, Flat, Inflating, Unpowered, Destroyed };

struct WheelStatus {
  std::optional<double> fill_time;  // s until full; only while inflating
  std::string label;
  std::string text;                 // the status line
  double pressure = 0.0;
  double health = 0.0;
  double holes = 0.0;
  double steer = 0.0;
  Outline outline{};                // turned by the current steer, vehicle frame
  double load_kg = 0.0;
  double stiffness = 0.0;           // 8000 × size × the state's stiffness factor
  std::uint32_t punctures = 0;
  std::uint32_t workers = 0;        // crew repairing it now
  WheelCondition condition = WheelCondition::Sound;

  bool operator==(const WheelStatus&) const = default;
};

// What a wheel's status needs of its unit beyond the wheel states: the
// unit's current wheel loads, the power its tyre compressor has, and per
// wheel how many able crew members are repairing it now.
struct WheelStatusInputs {
  std::span<const double> loads_kg;
  double compressor_power = 0.0;
  std::span<const std::uint32_t> workers;
};

// Rolling a vehicle off from a standstill. Below 1 m/s the drive pushes
// with the power as though at 1 m/s, never harder than the contacts grip,
// against the rolling resistance at rest: a vehicle whose resistance that
// push does not beat stands with the throttle open, however high the speed
// its power would hold once rolling.
struct StandingStart {
  double power = 0.0;       // W the drive has
  double push = 0.0;        // N the drive gives at rest
  double resistance = 0.0;  // N of rolling resistance at rest
  double grip = 0.0;        // N the driven contacts pass to the ground together

  bool moves() const { return push > resistance; }
  // It stands though something grips to drive it (with nothing driven the
  // design has a problem of its own).
  bool stalls() const { return !moves() && grip > 0.0; }
  // The power (W) whose push would beat the resistance; none when even the
  // contacts' grip does not.
  std::optional<double> power_needed() const;
};

namespace running {

inline constexpr double g = 9.81;
// m/s: below it the drive pushes with the power as though at it.
inline constexpr double slowest_push = 1.0;

// The weight (mass × g) shared among the tracks and wheels, each contact a
// spring under a rigid body; contacts that would have to pull lift off one at
// a time. Factors scale each wheel's spring (missing ones count as 1).
RunningLoads running_loads(const Vehicle& vehicle, const MassRecord& mass, std::span<const double> stiffness);
// The tracks' terms (track order), then the wheels'.
std::vector<GearTerm> gear_terms(const Vehicle& vehicle, const MassRecord& mass, std::span<const WheelState> wheels);
// Sum of the terms' resistance at v, N.
double resistance(std::span<const GearTerm> terms, double v);
// The standing start with this mass, these wheel states and this power (W).
StandingStart standing_start(const Vehicle& vehicle, const MassRecord& mass, std::span<const WheelState> wheels,
                             double power);
// A new vehicle's: its full mass on fresh wheels with all its engines' power.
StandingStart standing_start(const Vehicle& vehicle);
// Why a new vehicle cannot move, each line "cannot move: ...", in the
// words the designer's summary, the drive's warnings and a server's
// refusal share: no engine, nothing to roll on, too heavy for its engines
// to roll off from a standstill (with the power that would), or too little
// grip whatever the power. Empty when it can move.
std::vector<std::string> cannot_move(const Vehicle& vehicle);
// The speed (m/s, at most 200) at which the power (W) is spent on rolling resistance.
double top_speed_with(const Vehicle& vehicle, const MassRecord& mass, std::span<const WheelState> wheels, double power);
// Each wheel's load in kilograms for this mass and these wheel states.
std::vector<double> wheel_loads_kg(const Vehicle& vehicle, const MassRecord& mass, std::span<const WheelState> wheels);

// Wheel i's status; none unless i is below both the vehicle's wheels and the states.
std::optional<WheelStatus> wheel_status(const Vehicle& vehicle, std::span<const WheelState> states, std::size_t i,
                                        const WheelStatusInputs& inputs);
// The statuses of every wheel with a state, in order.
std::vector<WheelStatus> wheel_statuses(const Vehicle& vehicle, std::span<const WheelState> states,
                                        const WheelStatusInputs& inputs);

}  // namespace running

}  // namespace sim
