#pragma once
// The crew layout of a compiled vehicle: where the crew walk and sit, what
// each place reaches, the designer's crew warnings and how long each gun
// served by hand takes to load. Built once per compiled vehicle (through
// `crew::layout`, which fills the vehicle's shared cell) and never changed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/fittings/station.hpp"
#include "sim/crew/member.hpp"
#include "sim/geom/geom.hpp"
#include "sim/nav/nav_grid.hpp"
#include "sim/nav/turret_floor.hpp"
#include "sim/shell/shell.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/vehicle/thing.hpp"

namespace sim {

namespace nav {
struct ReachCells;
}

struct Vehicle;
struct Blueprint;

namespace crew {

// The walking speed factor of someone carrying kg: 1/(1 + kg/30) up to 120 kg,
// 0.2·(120/kg)^0.25 above, never below 0.05.
double carry_speed(double kg);

// The role in plain words against a compiled vehicle: "driver",
// "gunner of 'Main'", "loader of the gun of 'Main'", ...
std::string describe(const CrewRole& role, const Vehicle& v);

// Where a crew member settles when sent to p on a grid.
Vec2 seat_on(const NavGrid& grid, Vec2 p);

// The pieces (ascending, each once) whose cells lie within reach of the shape.
std::vector<std::uint32_t> components_reaching(const NavGrid& grid, const Shape& shape);

// Reach distance from a floor cell's centre to a tended thing, m.
inline constexpr double REACH = 0.6;

}  // namespace crew

// One crew member of a layout.
struct LayoutStation {
  std::optional<std::uint32_t> design;  // index into the design's stations; none for an automatic one
  std::optional<std::uint32_t> gun;     // a loader's vehicle gun
  std::optional<std::uint32_t> turret;  // the mount whose floor carries it; none on the hull floor
  CrewRole role;
  Vec2 pos;                             // vehicle frame, turrets at rest
  Vec2 local;                           // turret-floor frame when `turret` is set, else (0, 0)
  bool automatic = false;
  bool on_floor = false;
  bool operator==(const LayoutStation&) const = default;
};

// One designer crew warning.
struct CrewWarning {
  std::optional<std::uint32_t> station;  // into the layout's stations
  Issue issue;
  std::optional<Thing> thing;            // what the designer selects on a click
  bool operator==(const CrewWarning&) const = default;
};

// How long one load of a gun served by hand takes.
struct LoadingEstimate {
  std::optional<std::uint32_t> rack;  // fetched from; none with the rounds at hand
  std::string round;
  double handling = 0.0;              // s at the breech
  double fetching = 0.0;              // s of fetching not hidden behind the handling
  double total = 0.0;                 // s
  double walk = 0.0;                  // m, rack back to breech
  double trip = 0.0;                  // s, one trip there and back
  double doors = 0.0;                 // s of door opening per trip
  double squeeze = 0.0;               // s squeezing adds to a trip
  std::uint32_t per_trip = 1;
  bool operator==(const LoadingEstimate&) const = default;

  std::string describe() const;
};

struct CrewLayout {
  std::optional<Vec2> driver_spot;
  NavGrid hull;                                      // walking grid of the hull floor, vehicle frame
  std::vector<LayoutStation> stations;               // design stations first, then automatic ones
  std::vector<std::uint32_t> order;                  // station order
  std::vector<std::optional<Vec2>> gunner_spots;     // per mount
  std::vector<std::optional<Vec2>> loader_spots;     // per gun
  std::vector<Vec2> spare_spots;                     // up to eight
  std::vector<CrewWarning> warnings;
  std::vector<std::optional<LoadingEstimate>> estimates;  // per gun
  std::vector<std::pair<Thing, std::vector<std::uint32_t>>> reach;  // per fixed thing: hull pieces reaching it
  std::vector<std::pair<Thing, std::vector<std::uint32_t>>> rooms;  // per fixed thing: hull rooms reaching it
  std::shared_ptr<const nav::ReachCells> reach_cells;  // per fixed thing: the hull cells it is reached from
  std::vector<Vec2> outline;                         // convex outline of an open-plan layout
  std::vector<bool> outside;                         // per hull face: joined to the exterior
  std::vector<TurretFloor> floors;                   // turret floors, each with its crewed flag
  std::vector<std::optional<crew::Goal>> gunner_goals;    // per mount
  std::vector<std::optional<crew::Goal>> breech_floors;   // per gun: Point (hull floor) or Aboard
  std::optional<std::uint32_t> home;                 // home piece of `hull`
  bool open = false;                                 // built from the open plan

  // ---- build ----
  static CrewLayout build(const Vehicle& v);
  void place_stations(const Vehicle& v);
  void finish(const Vehicle& v);
  void check(const Vehicle& v);
  void check_turrets(const Vehicle& v);
  // The pieces of `check`, each adding its warnings in the order it says them.
  void warn(std::optional<std::uint32_t> station, std::string text, std::optional<Vec2> at, std::uint8_t kind,
            std::optional<Thing> thing = std::nullopt);
  // A turret station: the breech's recoil over it, no room to stand.
  void check_turret_station(const Vehicle& v, std::uint32_t i);
  // A hull station: moved off a turret's path, a barrel over it, its floor
  // cut off or missing, a recoil over it, open to the outside; true when it
  // found no floor in a hull that has none (said once, for the whole crew).
  bool check_hull_station(const Vehicle& v, std::uint32_t i, std::optional<std::size_t> barrel, int cut,
                          bool floorless);
  // Why a hull station in an open plan has no room to stand.
  std::string why_no_room(const Vehicle& v, Vec2 pos) const;
  // The hint that a gunner or loader standing in the hull has room in his turret.
  void check_turret_room_hint(const Vehicle& v, std::uint32_t i);
  // Breeches nobody reaches and racks a loader does not: per rack, whether
  // a loader failed to reach it.
  std::vector<bool> check_loaders(const Vehicle& v);
  // The parts and med bays the crew from its home piece cannot get to.
  void check_tended(const Vehicle& v, std::uint32_t home_piece, const std::vector<bool>& unreached);

  // ---- reach ----
  std::vector<std::uint32_t> reaching(const Vehicle& v, const Thing& t) const;
  bool reaches(const Vehicle& v, std::uint32_t piece, const Thing& t) const;
  std::vector<std::uint32_t> rooms_reaching(const Vehicle& v, const Thing& t) const;
  std::optional<std::uint32_t> largest_component() const;
  std::optional<std::uint32_t> home_component() const;
  std::optional<std::uint32_t> component_at(Vec2 p) const;
  Vec2 floor_centre(std::optional<std::uint32_t> piece) const;

  // Where the k-th member without a station stands: spare spot k mod their
  // number; without spare spots the first seat's place, or the middle of
  // the vehicle when there is no seat either.
  Vec2 spare_spot(const Vehicle& v, std::size_t k) const;
  // A fresh member seated at station s: its role, its place (aboard its
  // turret floor for a turret station) and that place as his goal.
  CrewMember seated(std::uint32_t s) const;

  // The first floor of the mount whose crewed flag is set.
  const TurretFloor* crewed_floor(std::size_t mount) const;
  // Whether a crewed turret floor passes over the hull point as its turret turns.
  bool swept_by_turret(const Vehicle& v, Vec2 p) const;

  // ---- spot pickers ----
  // Best free hull cell by home piece, tier and score; `taken` spaces it 0.4 m
  // from them; `shape` keeps only cells within reach of it.
  enum class Score { Target, Front, ShapeDistance };
  std::optional<Vec2> pick_spaced(std::optional<std::uint32_t> home_piece, std::span<const Vec2> taken,
                                  bool spaced, const Shape* shape, Score score, Vec2 target) const;

  // ---- estimates ----
  std::optional<LoadingEstimate> estimate_for(const Vehicle& v, std::size_t gun, Shell round) const;

  // Kind 23 and 24 warnings, which choose between the two plans.
  std::size_t serious_warnings() const;
};

namespace crew {

// The vehicle's layout, built on the first request through any copy.
const CrewLayout& layout(const Vehicle& v);

// The design's stations replaced by the automatic ones; gives their number.
std::size_t auto_place_stations(Blueprint& design);
// Moves station i to the vehicle-frame point t (into its mount's frame when it rides one).
void move_station(Blueprint& design, std::size_t i, Vec2 t);

}  // namespace crew

}  // namespace sim
