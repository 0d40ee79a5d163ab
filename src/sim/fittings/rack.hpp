#pragma once
// Ammunition racks: the box a design draws on a floor with the rounds it
// holds, how many rounds of a size such a box takes, how a load line's name
// becomes a shell design and then a fired round, and the rack as a compiled
// vehicle keeps it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/gun.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim {

// One line of a rack's load: so many rounds of one shell design.
struct RackLoad {
  std::string shell;        // a shell design of the design's own, or a stock round
  std::uint32_t count = 0;  // rounds

  RackLoad() = default;
  RackLoad(std::string shell_name, std::uint32_t rounds) : shell(std::move(shell_name)), count(rounds) {}

  static constexpr std::string_view type_name = "RackLoad";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("shell", &RackLoad::shell), J::field("count", &RackLoad::count));
  }

  bool operator==(const RackLoad&) const = default;
};

// A rack of a design. A rack with a mount is drawn in that mount's frame.
struct AmmoRack {
  std::string name;                  // "rack '{}'" in design problems
  Vec2 pos;                          // centre, m
  double angle = 0.0;                // direction of the length axis, rad
  std::optional<std::size_t> mount;  // mount whose turret carries it; none in the hull
  double length = 0.0;               // along its own x axis, m
  double width = 0.0;                // across it, m
  std::vector<RackLoad> load;        // in the order the player entered it

  static constexpr std::string_view type_name = "AmmoRack";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &AmmoRack::name),     J::field("pos", &AmmoRack::pos),
                   J::field("angle", &AmmoRack::angle).default_(),
                   J::field("mount", &AmmoRack::mount).omit_none(),
                   J::field("length", &AmmoRack::length), J::field("width", &AmmoRack::width),
                   J::field("load", &AmmoRack::load).default_());
  }

  // The storage height every rack has; it enters only the capacity.
  static constexpr double height = 0.8;

  // Corners (-l,-w), (l,-w), (l,w), (-l,w) in the frame `pos` is given in.
  std::array<Vec2, 4> outline() const;

  // How many rounds of this length and width (m) a rack of this length and
  // width holds, lying flat in layers; half as many (but at least one when
  // the full rack holds any) for a rack that feeds an autoloader.
  static std::uint32_t capacity_as(double rack_length, double rack_width, double round_length,
                                   double round_width, bool autoloader);

  bool operator==(const AmmoRack&) const = default;
};

// One entry of a compiled rack: a fired round and how many of it the rack holds.
using RackRound = std::pair<Shell, std::uint32_t>;

// A rack as compiled into a vehicle.
struct CompiledRack {
  AmmoRack rack;                                       // pose in the hull frame at the mount's rest angle
  std::optional<std::pair<std::size_t, Pose>> mount_pose;  // carrying mount and the pose drawn in its frame
  std::vector<RackRound> rounds;                       // one per distinct compiled shell name, first-seen order
  std::vector<double> gun_distances;                   // per vehicle gun: distance to the rack's rectangle, m
  std::size_t index = 0;                               // the design rack it came from
  bool autoloader_rack = false;                        // feeds an autoloaded gun: half the rounds

  bool operator==(const CompiledRack&) const = default;
};

namespace rack {

// The shape test a rack (and a tank or bin) must pass to be compiled: a finite
// pose and size, both sides at least 0.05 m.
bool passes_shape_test(Vec2 pos, double angle, double length, double width);

// A load fits while the fraction it fills is at most this (1 plus 1e-9).
inline constexpr double fill_tolerance = 1.000000001;

// The fraction of a rack of this size its entries fill: the sum over the
// entries of count / capacity for the entry's own round. An entry of rounds
// the rack cannot hold at all fills it infinitely (0 rounds of it, not at all).
double load_fill(double rack_length, double rack_width, std::span<const RackRound> rounds, bool autoloader);

// The fired shell a design becomes in a vehicle with these guns: at the
// velocity of the first gun that takes it, else from the standard gun of its
// calibre.
Shell compile_round(const ShellDesign& design, std::span<const Gun> guns);

// The shell design a load line's name stands for: the design's own first
// (byte for byte), then a stock round (any letter case), else none.
std::optional<ShellDesign> resolve_design(std::span<const ShellDesign> own, std::string_view name);

// The name resolved and compiled against the guns given (the design's own
// guns, turret by turret and slot by slot).
std::optional<Shell> resolve_shell(std::span<const ShellDesign> own, std::span<const Gun> guns,
                                   std::string_view name);

// Replaces rack `index`'s load: lines of 0 dropped, lines of one name merged
// (held at 4294967295). False, with nothing changed, when there is no such rack.
bool set_rack_load(std::vector<AmmoRack>& racks, std::size_t index, std::vector<RackLoad> load);

// The compiled entries of a load: lines resolved, compiled against the guns
// and merged by the compiled shell's name in first-seen order (counts held at
// 4294967295); left out are lines of 0, names that resolve to nothing, own
// designs with a problem by the shell rules for these guns, and rounds the
// rack cannot hold.
std::vector<RackRound> compile_load(const AmmoRack& rack, std::span<const ShellDesign> own,
                                    std::span<const Gun> guns, bool autoloader);

}  // namespace rack

TAVROSEL_JSON_DECLARE(RackLoad);
TAVROSEL_JSON_DECLARE(AmmoRack);

}  // namespace sim
