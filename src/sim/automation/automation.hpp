#pragma once
// The automation layout: how a vehicle's loading machinery (the arms and
// rails of fittings/loader.hpp) chains its racks to its breeches, moving
// rounds without crew hands. Everything is in the hull frame: metres, and bearings in radians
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
#include "sim/fittings/issue.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct Vehicle;

// ---------------------------------------------------------------------------
// Layout records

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

TAVROSEL_JSON_DECLARE(Link);
TAVROSEL_JSON_DECLARE(Chain);

}  // namespace sim
