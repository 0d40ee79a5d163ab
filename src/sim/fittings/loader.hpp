#pragma once
// The loading machinery a design fits: loader arms on pedestals bolted to the
// hull floor and rails on which a cart runs between stops, and the places a
// round is taken from or put down. Everything is in the hull frame: metres,
// and bearings in radians (0 along +x, growing towards +y). Indices are
// positions in the compiled vehicle's lists; one outside its list names
// nothing and is never a failure. How the machinery chains racks to breeches
// is the automation layout's (automation/automation.hpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "sim/core/angles.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

enum class ArmClass : std::uint8_t { light, medium, heavy, crane };
constexpr std::array<std::string_view, 4> names_of(ArmClass) { return {"light", "medium", "heavy", "crane"}; }

// The rated figures of one arm class: what it lifts, how fast it moves, what it weighs.
struct ArmRating {
  double lift_kg;              // heaviest load lifted
  double hand_speed;           // m/s of the hand at the end of the boom
  double max_swing_rate;       // rad/s cap of the swing rate
  double pick_time;            // s to pick up, before the load factor 1 + m / lift_kg
  double put_time;             // s to put down, before the load factor
  double base_mass_kg;         // without the boom
  double mass_per_metre_kg;    // of boom per metre of reach
  double power_w;              // drawn while the arm moves
  double pedestal_half_width;  // of the octagonal pedestal, m
  double toughness;            // divides the damage a hit does to the arm
};

namespace automation {

// The row of the class table; a value outside the four classes reads as light.
const ArmRating& rating(ArmClass c);

// An arc at least this wide is a full circle.
inline constexpr double full_circle = sim::whole_circle_from;

}  // namespace automation

struct LoaderArm {
  std::string name;                     // texts name it "arm '{}'"
  Vec2 pos;                             // pivot, the centre of the pedestal
  double reach = 0.0;                   // boom length from pivot to hand, m
  ArmClass class_ = ArmClass::light;    // stored under "class"
  double facing = 0.0;                  // bearing of the middle of the working sector
  double arc = sim::two_pi;       // width of the working sector, centred on `facing`

  static constexpr std::string_view type_name = "LoaderArm";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &LoaderArm::name), J::field("pos", &LoaderArm::pos),
                   J::field("reach", &LoaderArm::reach), J::field("class", &LoaderArm::class_).default_(),
                   J::field("facing", &LoaderArm::facing).default_(),
                   J::field("arc", &LoaderArm::arc).default_());
  }

  const ArmRating& rating() const { return automation::rating(class_); }

  // Nothing when the arm can be built, else one sentence for the player.
  Result<void> validate() const;
  // Seconds to swing from one bearing to another carrying load_kg. An arm
  // that is not a full circle never turns through the back of its sector,
  // so it may go the long way round.
  double swing_time(double from, double to, double load_kg) const;
  // The regular octagon of the pedestal, counter-clockwise from bearing pi/8;
  // its sides facing the axes lie at the class's half-width from `pos`.
  std::array<Vec2, 8> pedestal_outline() const;

  bool operator==(const LoaderArm&) const = default;
};

// A rail: the cart runs along the polyline from its first point (the first
// end) to its last (the far end) and may halt at the stops between.
struct Rail {
  std::string name;
  std::vector<Vec2> points;
  std::vector<double> stops;  // distances along the polyline from the first point, m, in any order

  static constexpr std::string_view type_name = "Rail";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Rail::name), J::field("points", &Rail::points),
                   J::field("stops", &Rail::stops).omit_empty());
  }

  // A rail's footprint is a strip this far to each side of every segment, m.
  static constexpr double half_width = 0.06;

  Result<void> validate() const;
  // The sum of the segment lengths in point order; 0 for fewer than 2 points.
  double length() const;
  // 0, the inner stops in increasing order (stops within 1 mm of an end or of
  // a nearer stop dropped, stops beyond the ends dropped), then the length.
  std::vector<double> stop_distances() const;
  // One quadrilateral per segment longer than 1e-9 m: a - g, b - g, b + g,
  // a + g, with g the left normal times the half-width.
  std::vector<std::array<Vec2, 4>> strips() const;

  bool operator==(const Rail&) const = default;
};

// A rail that passed its validation, as the compiled vehicle holds it. A stop
// is addressed everywhere by its index in `stop_distances`.
struct CompiledRail {
  Rail rail;
  std::vector<double> stop_distances;  // 0 the first end, the last the far end
  double length = 0.0;

  static CompiledRail of(Rail rail);

  // "the first end", "the far end", or "stop {}" numbered from 2 between them.
  std::string stop_name(std::size_t stop) const;

  bool operator==(const CompiledRail&) const = default;
};

// ---------------------------------------------------------------------------
// Places

// A place where a round is taken or put down.
struct Spot {
  struct Rack {
    std::size_t rack = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "rack";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Rack::rack)); }
    bool operator==(const Rack&) const = default;
  };
  // Stop 0 is the rail's first end, the last its far end.
  struct Stop {
    std::size_t rail = 0;
    std::size_t stop = 0;
    static constexpr std::string_view type_name = "stop";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("rail", &Stop::rail), J::field("stop", &Stop::stop)); }
    bool operator==(const Stop&) const = default;
  };
  // The hand of another arm: a round handed from arm to arm.
  struct Arm {
    std::size_t arm = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "arm";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Arm::arm)); }
    bool operator==(const Arm&) const = default;
  };
  struct Breech {
    std::size_t gun = 0;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "breech";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("0", &Breech::gun)); }
    bool operator==(const Breech&) const = default;
  };

  std::variant<Rack, Stop, Arm, Breech> value = Rack{};

  static constexpr std::string_view type_name = "Spot";
  static constexpr json::Tagging tagging = json::Tagging::external();

  static Spot rack(std::size_t i) { return {Rack{i}}; }
  static Spot stop(std::size_t rail, std::size_t stop) { return {Stop{rail, stop}}; }
  static Spot arm(std::size_t i) { return {Arm{i}}; }
  static Spot breech(std::size_t gun) { return {Breech{gun}}; }

  bool operator==(const Spot&) const = default;
};

// Where an arm's hand touches a place: the bearing of the boom from the
// pivot (as atan2 gives it) and the hand's distance from the pivot, m.
struct ArmTouch {
  double bearing = 0.0;
  double distance = 0.0;
  bool operator==(const ArmTouch&) const = default;
};

TAVROSEL_JSON_DECLARE(LoaderArm);
TAVROSEL_JSON_DECLARE(Rail);
TAVROSEL_JSON_DECLARE(Spot);

}  // namespace sim
