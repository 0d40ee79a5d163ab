#pragma once
// The reported shot: one round fired at a test stand's vehicle, the world
// stepped until the round is spent and then while the fires and cook-offs
// it caused play out, and everything that happened summed up. Also the
// measures behind it: the state of vehicle and crew at one moment (`Phase`)
// and whether a unit can still fire.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/shell/shell.hpp"

namespace sim {
struct Unit;
struct World;
}  // namespace sim

namespace sim::benchmark {

// The state of a vehicle and its crew at one moment, against the crew's
// state before the shot.
struct Phase {
  bool out = false;       // out of the fight
  bool immobile = false;  // cannot move
  bool silenced = false;  // cannot fire
  std::uint32_t killed = 0;  // members alive before and dead now
  double harm = 0.0;         // the health the crew lost, summed over the members

  static constexpr std::string_view type_name = "Phase";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("out", &Phase::out), J::field("immobile", &Phase::immobile),
                   J::field("silenced", &Phase::silenced), J::field("killed", &Phase::killed),
                   J::field("harm", &Phase::harm));
  }
  bool operator==(const Phase&) const = default;
};

// What followed a hit while fires burned or racks cooked off.
struct Aftermath {
  double seconds = 0.0;              // simulated seconds stepped after the round was spent
  bool fire = false;                 // a fire burned at some time
  std::optional<double> fires_out;   // when it was last seen with no fire; none while one burns at the end
  bool fought = false;               // a living crew member fought a fire at some time
  std::uint32_t spread = 0;          // fires that started during the aftermath
  std::uint32_t cooked = 0;          // racks whose round count fell below their count at the start
  bool burnt_out = false;
  bool unresolved = false;           // a fire or a cook-off still going at the end

  static constexpr std::string_view type_name = "Aftermath";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("seconds", &Aftermath::seconds), J::field("fire", &Aftermath::fire),
                   J::field("fires_out", &Aftermath::fires_out), J::field("fought", &Aftermath::fought),
                   J::field("spread", &Aftermath::spread), J::field("cooked", &Aftermath::cooked),
                   J::field("burnt_out", &Aftermath::burnt_out), J::field("unresolved", &Aftermath::unresolved));
  }
  bool operator==(const Aftermath&) const = default;
};

// What a reported shot did.
struct Struck {
  std::optional<double> spare;          // metres of normal thickness it could still have pierced at the last plate it pierced, at most 2
  std::optional<Aftermath> aftermath;   // none when nothing burned when the round was spent
  std::vector<std::string> destroyed;   // parts the hit destroyed, in report order
  Phase shot;                           // right after the round was spent
  Vec2 direction;                       // the unit direction it was fired in, after the aim error
  double harm = 0.0;                    // the crew's harm to the end of the aftermath
  std::uint32_t killed = 0;             // alive before and dead at the end, net
  std::uint32_t fires = 0;              // fires the hit itself started
  std::uint32_t cook_offs = 0;          // racks the hit itself set off
  bool hit = false;
  bool perforated = false;              // the round, or what it released, got inside
  bool ricochet = false;
  bool out = false;                     // at the end
  bool immobile = false;
  bool silenced = false;

  bool operator==(const Struck&) const = default;
};

// A reported shot with the hit report of the shot, when it made one.
struct Reported {
  Struck struck;
  std::optional<HitReport> report;
};

// The unit index that stands for "no firing unit" in a shell the stand launches.
inline constexpr std::uint64_t no_shooter = ~std::uint64_t{0};

// Each crew member's health in crew order, a negative or NaN one as 0.
std::vector<double> crew_healths(const Unit& unit);

// The state of the unit now against the crew healths taken before.
Phase phase(const Unit& unit, std::span<const double> before);

// Whether every gun that counts (the main guns, else all) is broken; never
// for a vehicle without guns.
bool silenced(const Unit& unit);

// Fires the round from `from` at `to` in the world (a copy of a stand's,
// its target unit 0) with the gun's dispersion `spread` (rad), drawing from
// the random stream `rng`; then steps the aftermath up to `aftermath_limit`
// simulated seconds. The world is left as the aftermath left it.
Cancellable<Reported> shoot_reported(World& world, double reach, const Shell& shell, Vec2 from, Vec2 to,
                                     double spread, std::uint64_t& rng, double aftermath_limit, const Halt& halt);

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DECLARE(benchmark::Phase);
TAVROSEL_JSON_DECLARE(benchmark::Aftermath);
}  // namespace sim
