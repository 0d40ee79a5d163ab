#pragma once
// Loading machinery that moves rounds without crew hands: loader arms on
// pedestals bolted to the hull floor and rails on which a cart runs between
// stops, with the records of the automation layout that chains racks to
// breeches. Everything is in the hull frame: metres, and bearings in radians
// (0 along +x, growing towards +y). Indices are positions in the compiled
// vehicle's lists; one outside its list names nothing and is never a failure.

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

#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/geom/geom.hpp"
#include "sim/vehicle/issue.hpp"
#include "sim/core/angles.hpp"

namespace sim {

struct Vehicle;

// ---------------------------------------------------------------------------
// Arms and rails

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
// Layout records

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

// One step of a chain.
struct Link {
  // The arm takes the round at `from` and puts it at `to`.
  struct Arm {
    std::size_t arm = 0;
    Spot from;
    Spot to;
    static constexpr std::string_view type_name = "arm";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("arm", &Arm::arm), J::field("from", &Arm::from), J::field("to", &Arm::to));
    }
    bool operator==(const Arm&) const = default;
  };
  // The rail's cart carries the round between two of its stops.
  struct Rail {
    std::size_t rail = 0;
    std::size_t from = 0;
    std::size_t to = 0;
    static constexpr std::string_view type_name = "rail";
    template <class J = json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("rail", &Rail::rail), J::field("from", &Rail::from), J::field("to", &Rail::to));
    }
    bool operator==(const Rail&) const = default;
  };
  // The gun's loader takes the round at `from` (a rail stop) and loads it by hand.
  struct Hands {
    Spot from;
    static constexpr std::string_view type_name = "hands";
    template <class J = json::Describe>
    static constexpr auto fields() { return J::list(J::field("from", &Hands::from)); }
    bool operator==(const Hands&) const = default;
  };

  std::variant<Arm, Rail, Hands> value = Arm{};

  static constexpr std::string_view type_name = "Link";
  static constexpr json::Tagging tagging = json::Tagging::external();

  bool operator==(const Link&) const = default;
};

// One way of bringing rounds of gun `gun` from rack `rack` to its breech: an
// arm link from the rack first, each link starting where the last one put the
// round, ending at the breech or in a hand pass; at most 6 links.
struct Chain {
  std::size_t gun = 0;
  std::size_t rack = 0;
  std::vector<Link> links;

  static constexpr std::string_view type_name = "Chain";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("gun", &Chain::gun), J::field("rack", &Chain::rack),
                   J::field("links", &Chain::links));
  }

  // The steps joined by " → ": the rack's name, "arm '{}'", "rail '{}'",
  // "loader" for a hand pass, and "breech". A rack outside the list is
  // "rack {}" numbered from 1; an arm or rail outside its list is named "?".
  // The lists are the compiled vehicle's racks' names, arms and rails.
  std::string describe(std::span<const std::string_view> rack_names, std::span<const LoaderArm> arms,
                       std::span<const CompiledRail> rails) const;
  // The same over the vehicle's racks, arms and rails.
  std::string describe(const Vehicle& v) const;

  bool operator==(const Chain&) const = default;
};

// A chain as the search found it; `carry` is the loader's walk, m, between
// the gun's loading spot and the rail stop of a closing hand pass (else 0).
struct Candidate {
  Chain chain;
  double carry = 0.0;
  bool operator==(const Candidate&) const = default;
};

// A gun whose breech an arm's hand reaches at some traverse of its mount.
struct BreechCover {
  std::size_t gun = 0;
  double from = 0.0;      // lowest traverse offset that reaches, rad from the mount's centre
  double to = 0.0;        // highest one
  double bearing = 0.0;   // boom pose used for loading
  double distance = 0.0;
  bool always = false;    // every sampled offset reaches
  bool at_rest = false;   // reached with all mounts at rest
  bool operator==(const BreechCover&) const = default;
};

// How far the boom reaches along one bearing, for drawing.
struct BoomRay {
  double bearing = 0.0;
  double to_wall = 0.0;  // to the first boom wall at rest, or the reach
  double to_door = 0.0;  // the same, cut shorter by the first door edge
  bool operator==(const BoomRay&) const = default;
};

// What one arm reaches.
struct ArmReach {
  // A rack, rail stop or other arm the hand touches with the mounts at rest,
  // with the boom's bearing and the hand's distance from the pivot.
  struct Touch {
    Spot spot;
    double bearing = 0.0;
    double distance = 0.0;
    bool operator==(const Touch&) const = default;
  };
  // A target the hand would reach but for armour; `point` is where the boom
  // first meets a wall.
  struct Blocked {
    Spot spot;
    Vec2 point;
    bool operator==(const Blocked&) const = default;
  };
  struct SpotPair {
    Spot from;
    Spot to;
    bool operator==(const SpotPair&) const = default;
  };
  struct SpotDoors {
    Spot spot;
    std::vector<std::size_t> doors;
    bool operator==(const SpotDoors&) const = default;
  };
  struct SwingDoors {
    Spot from;
    Spot to;
    std::vector<std::size_t> doors;
    bool operator==(const SwingDoors&) const = default;
  };

  std::vector<Touch> touches;              // racks, then rail stops rail by rail, then other arms
  std::vector<BreechCover> breeches;
  std::vector<Blocked> blocked;
  std::vector<SpotPair> blocked_swings;    // swings between the two would cut a wall
  std::vector<SpotDoors> boom_doors;       // the boom line to the place crosses these doors
  std::vector<SwingDoors> swing_doors;     // the swing between the two sweeps these doors
  std::vector<BoomRay> profile;

  // The doors that must be open to carry a round from `from` to `to`:
  // those the boom lines to either place cross and those the swing between
  // them sweeps; ascending, each once.
  std::vector<std::size_t> link_doors(const Spot& from, const Spot& to) const;

  bool operator==(const ArmReach&) const = default;
};

// Who reaches one stop of one rail.
struct StopReach {
  std::vector<std::size_t> arms;  // ascending: the arms whose touches hold the stop
  Vec2 at;                        // the stop's point
  bool crew = false;              // some crew station reaches it
  bool operator==(const StopReach&) const = default;
};

// How one gun is supplied, and how fast.
struct SupplyEstimate {
  std::optional<double> hand_time;  // s by hand; none for an autoloader or no finite time
  std::string round_name;
  std::vector<double> link_times;   // s per link of the chosen chain; empty when none is used
  std::string text;                 // the sentence the designer shows for the gun
  std::optional<Chain> chain;       // none for an autoloader and for hand loading
  double cycle = 0.0;               // s per round (per clip for a clip-fed gun)
  bool operator==(const SupplyEstimate&) const = default;
};

// A door a rail passes through, with the stretch along the rail inside it.
struct RailDoor {
  std::size_t door = 0;
  double from = 0.0;  // m from the rail's first end
  double to = 0.0;
  bool operator==(const RailDoor&) const = default;
};

// The automation layout of a compiled vehicle: built once, never changed,
// holding indices into the vehicle and no references.
struct AutomationLayout {
  std::vector<ArmReach> reach;                                          // per arm
  std::vector<std::vector<StopReach>> stops;                            // per rail, per stop
  std::vector<std::vector<Candidate>> chains;                           // per gun, at most 200, as found
  std::vector<std::optional<SupplyEstimate>> estimates;                 // per gun
  std::vector<std::vector<std::pair<std::string, double>>> hand_times;  // per gun: round name, s (+inf unknown)
  std::vector<std::vector<RailDoor>> rail_doors;                        // per rail
  std::vector<Issue> warnings;                                          // the layout's design warnings

  // The most candidate chains kept per gun.
  static constexpr std::size_t max_chains = 200;

  bool operator==(const AutomationLayout&) const = default;
};

TAVROSEL_JSON_DECLARE(LoaderArm);
TAVROSEL_JSON_DECLARE(Rail);
TAVROSEL_JSON_DECLARE(Spot);
TAVROSEL_JSON_DECLARE(Link);
TAVROSEL_JSON_DECLARE(Chain);

}  // namespace sim
