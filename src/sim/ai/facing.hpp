#pragma once
// Turning the hull of a standing computer-driven unit so that its guns bear
// on the enemies it sees while its best-protected side faces those that can
// hurt it: every candidate heading is weighed by the fire the unit brings
// to bear against the fire it takes there over the next eight seconds,
// turning time included, and a heading is proposed only when clearly better
// than staying.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "sim/unit/skill.hpp"
#include "sim/shell/shell.hpp"

namespace sim {

struct Unit;
struct World;

namespace rose {
struct ArmourRose;
struct FirepowerRose;
}  // namespace rose

namespace facing {

// One enemy taking part in a decision.
struct Threat {
  std::vector<double> values;  // per mount entry of the unit's firepower rose: its good per second against the enemy
  std::shared_ptr<const rose::ArmourRose> rose;  // the unit's armour against the enemy's round and spread
  double bearing = 0.0;        // world bearing from the unit to the enemy, rad
  double range = 0.0;          // m
  double weight = 0.0;         // the enemy's shots per second, halved when it cannot turn a gun onto the unit
  bool target = false;         // the unit's current target
};

struct FacingChoice {
  std::array<double, 48> values{};  // the facing value of the hull headings 2πk/48
  double heading = 0.0;             // the proposed hull heading, rad
  double value = 0.0;               // its eight-second score
  double current = 0.0;             // the eight-second score of keeping the present heading
};

// What an enemy would fire at the unit: its main gun's preferred round, the
// spread of that gun with the skill's aim error (rad), and its shots per second.
struct TheirGun {
  Shell round;
  double spread = 0.0;
  double rate = 0.0;
};

// The heading to face, or none when the unit cannot turn, sees no enemy
// that can fight, or turns no faster than 0.001 rad/s. `preferred` is the
// previous proposal, kept while nearly as good as the best.
std::optional<FacingChoice> decide(const World& world, std::size_t unit, AiSkill skill,
                                   std::optional<std::size_t> target, std::optional<double> preferred);

// The enemies a decision of unit i weighs: of the four nearest it sees,
// those that can still fight and move, each with what the unit's mounts
// (the entries of its firepower rose) achieve against it, its rate of fire
// and the unit's armour rose against its round.
std::vector<Threat> threats(const World& world, std::size_t unit, AiSkill skill, std::optional<std::size_t> target,
                            const rose::FirepowerRose& fire);

// The unit cannot drive but can still turn its hull on the tracks of one
// side: tracked, fuel and engine power left, crewed, a threat in reach of a
// mount, and some track whole.
bool can_slew(const Unit& unit);

std::optional<TheirGun> their_gun(const Unit& unit, AiSkill skill);

// The roses the facing decisions between unit i and the units already in
// the world will look up, built into the process's caches now: unit i's
// firepower rose when it decides its facing, and each armour rose of a
// deciding unit against the round an enemy of the other would fire, as the
// decision keys it. The world builds them as a battle is set up, so that no
// tick builds them; a rose is the same whenever it is built.
void build_roses(const World& world, std::size_t unit);

// The dispersion (rad) of a gun of that calibre and barrel length (m) firing
// a round of that muzzle velocity (m/s).
double gun_scatter(double calibre, double barrel, double muzzle_velocity);
// The square of the skill's aim error (rad²).
double aim_error_sq(AiSkill skill);

}  // namespace facing

}  // namespace sim
