#pragma once
// Doors: sliding leaves set into the hull's armour walls. The design's door,
// the door as a compiled vehicle keeps it, and the running state a battle
// unit keeps for each compiled door, with who asked for it to open.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/fittings/component.hpp"
#include "sim/geom/arrangement.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

// How a door is worked in battle.
enum class DoorMode : std::uint8_t {
  Auto,        // opens while somebody wants through, shuts a second after the last request
  KeepOpen,    // kept open
  KeepClosed,  // kept shut
};
constexpr std::array<std::string_view, 3> names_of(DoorMode) { return {"auto", "keep_open", "keep_closed"}; }
constexpr std::array<std::string_view, 3> shown_names_of(DoorMode) { return {"Auto", "KeepOpen", "KeepClosed"}; }

namespace detail {
constexpr bool is_auto(const DoorMode& m) { return m == DoorMode::Auto; }
}  // namespace detail

// A door of a design: a point on a wall, the direction along it, a width.
struct Door {
  std::string name;              // messages and status lines name the door by it
  Vec2 pos;                      // a point on the wall, hull frame, m
  double angle = 0.0;            // along the wall; the pocket lies this way when there is room
  double width = 0.0;            // leaf width, m; 0.25 to 2 for a valid door
  DoorMode mode = DoorMode::Auto;

  Door() = default;
  Door(std::string door_name, Vec2 at, double along, double leaf_width)
      : name(std::move(door_name)), pos(at), angle(along), width(leaf_width) {}

  static constexpr std::string_view type_name = "Door";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Door::name), J::field("pos", &Door::pos),
                   J::field("angle", &Door::angle), J::field("width", &Door::width),
                   J::field("mode", &Door::mode).omit_if(detail::is_auto));
  }

  static constexpr double min_width = 0.25;
  static constexpr double max_width = 2.0;
  // Crew pass doors at least this wide; narrower ones are hatches for machines.
  static constexpr double crew_width = 0.449999999;

  // The first thing that makes the door unusable, as a sentence; the hull is
  // not consulted.
  Result<void> validate() const;

  bool operator==(const Door&) const = default;
};

// A door the compiler fitted into its wall.
struct CompiledDoor {
  std::string name;
  std::size_t index = 0;           // the design door's position in the design's list
  Vec2 pos;                        // centre of the leaf, on the wall's mid-line
  Vec2 dir;                        // unit, along the wall from the leaf towards its pocket
  double width = 0.0;              // leaf width and the distance it slides, m
  double thickness = 0.0;          // wall thickness across the doorway, m
  std::array<Vec2, 4> quad{};      // corners of the shut leaf, anticlockwise
  Hull hull;                       // the leaf's own armour, hull frame, shut
  std::vector<FaceId> faces;       // faces of the vehicle's hull the shut leaf covers (emptied there)
  std::array<FaceId, 2> sides{};   // hull faces just beyond the wall: at pos + n(t/2 + 2 mm), then pos - n(...)
  MaterialId material;             // the wall's material at the door's centre
  bool outer = false;              // one side of the wall is outside the hull
  bool crew_fit = false;           // wide enough for the crew
  double mass = 0.0;               // kg of the leaf, taken 2 m high
  double travel_time = 0.0;        // s for a full opening or shutting
  DoorMode mode = DoorMode::Auto;

  // (-dir.y, dir.x): across the wall.
  Vec2 normal() const { return {-dir.y, dir.x}; }

  // The corners of a leaf centred on pos, in the order of `quad`.
  static std::array<Vec2, 4> leaf_quad(Vec2 pos, Vec2 dir, double width, double thickness);
  // 2 m × the sum over the leaf's armour faces of area × density.
  static double leaf_mass(const Hull& leaf);
  // min(10, 0.25 + mass / 400) s.
  static double travel_time_for(double mass);

  bool operator==(const CompiledDoor&) const = default;
};

// Who asks for a door to open during a tick.
struct DoorUser {
  struct Crew {
    std::uint32_t id = 0;  // the crew member's id
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "crew";
    static constexpr std::string_view text_name = "Crew";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Crew::id)); }
    bool operator==(const Crew&) const = default;
  };
  struct Arm {
    std::size_t index = 0;  // position in the vehicle's loader arms
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "arm";
    static constexpr std::string_view text_name = "Arm";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Arm::index)); }
    bool operator==(const Arm&) const = default;
  };
  struct Cart {
    std::size_t index = 0;  // position in the vehicle's rails
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "cart";
    static constexpr std::string_view text_name = "Cart";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Cart::index)); }
    bool operator==(const Cart&) const = default;
  };

  std::variant<Crew, Arm, Cart> value = Crew{};

  static constexpr std::string_view type_name = "DoorUser";
  static constexpr json::Tagging tagging = json::Tagging::external();
  bool operator==(const DoorUser&) const = default;
};

// A battle unit's running state of one compiled door.
struct DoorState {
  double open = 0.0;               // 0 shut, 1 fully open
  bool opening = false;            // moving (or standing) towards open
  double idle = 0.0;               // s since last wanted
  DoorMode mode = DoorMode::Auto;  // copied from the compiled door when made
  Component part;                  // the leaf as a part of the unit
  std::vector<DoorUser> wanted;    // requests since the last door update, each once

  static constexpr std::string_view type_name = "DoorState";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("open", &DoorState::open),       J::field("opening", &DoorState::opening),
                   J::field("idle", &DoorState::idle),       J::field("mode", &DoorState::mode),
                   J::field("part", &DoorState::part),       J::field("wanted", &DoorState::wanted));
  }

  // Adds the request unless it is already there.
  void want(const DoorUser& user);

  bool operator==(const DoorState&) const = default;
};

namespace door {

// A door open this far counts as fully open (the end of its travel is never
// reached exactly); one open this little or less counts as shut.
inline constexpr double fully_open = 0.999999999;
inline constexpr double shut_limit = 1e-9;

// The valid door of the list nearest to the point (measured to the leaf's
// segment), within the tolerance; the earliest on equal distance.
std::optional<std::size_t> door_at(std::span<const Door> doors, Vec2 point, double tolerance);
// Appends the door; its position in the list.
std::size_t add_door(std::vector<Door>& doors, Door door);

// The part of the segment p-q inside a convex quadrilateral of either winding,
// as parameters (t_in, t_out) of p + t (q - p), 0 <= t_in <= t_out <= 1.
std::optional<std::pair<double, double>> clip_params(Vec2 p, Vec2 q, const std::array<Vec2, 4>& quad);

// How far from start, towards sign × dir, a wall of this thickness keeps its
// mid-line on the path and its thickness (within 0.5 mm a side), up to max.
double straight_run(const Hull& hull, Vec2 start, Vec2 dir, double thickness, double sign, double max);
// The edges of the hull's arrangement, in stored order, with armour on exactly one side.
std::vector<WallSegment> boundary_edges(const Hull& hull);
// A point of a mount's frame in the hull frame, the mount turned to an
// angle of cosine c and sine s about `pivot`.
inline Vec2 pose_point(Vec2 p, Vec2 pivot, double c, double s) {
  return Vec2{pivot.x + (p.x * c - p.y * s), pivot.y + (p.x * s + p.y * c)};
}
// Appends the segments turned by `angle` about `pivot`: a mount's walls in
// the hull frame, as `Vehicle::boom_walls` poses them.
void pose_walls(std::span<const WallSegment> walls, Vec2 pivot, double angle, std::vector<WallSegment>& out);
// Whether the segment a-b has a point inside or on the circular sector
// (centre, radius, start angle, signed sweep; a sweep of 2π less 1e-12 or more is the disc).
bool segment_meets_pie(Vec2 centre, double radius, double start, double sweep, Vec2 a, Vec2 b);

// The empty hull a fully open door offers to shots: built once per process.
const Hull& empty_hull();

// The door update of one tick, the first step of a unit's advance: one state
// per compiled door (new ones made from the door's mode, extra ones dropped),
// each moved one tick towards open or shut, every request list emptied.
void update(std::vector<DoorState>& states, std::span<const CompiledDoor> doors);
// How far each compiled door is open, 0 for a door without a state yet.
std::vector<double> openings(std::span<const DoorState> states, std::span<const CompiledDoor> doors);
}  // namespace door

TAVROSEL_JSON_DECLARE(DoorMode);
TAVROSEL_JSON_DECLARE(Door);
TAVROSEL_JSON_DECLARE(DoorUser);
TAVROSEL_JSON_DECLARE(DoorState);

}  // namespace sim
