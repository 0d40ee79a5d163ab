#pragma once
// How much good a shot does when a gun of some spread aims across a target:
// parallel rays across the target's whole width as the shooter sees it,
// each scored by the passage model, blurred by the spread's normal
// distribution to find the best lateral aim offset and its worth. The
// weak-spot choice, the better-round check, the facing decision and the
// fighting distance are built on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/unit/skill.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/shell.hpp"

namespace sim {

struct AimMemory;
struct Unit;

namespace aim {

// What a computer gunner knows about its next shot.
struct ShotPlan {
  Shell round;                     // the round the gun would fire
  std::size_t shooter = 0;         // the firing unit
  Vec2 from;                       // the point the shot is judged from
  double scatter = 0.0;            // the gun's dispersion, rad
  double aim_error = 0.0;          // the commander's, rad
  AiSkill skill = AiSkill::Normal; // only Hard gunners reason about the parts and crew inside (gear)
};

// The spread (m) of the plan against the target: the gun's dispersion and
// the aim error over the distance, and the error of leading a target that
// crosses the line of sight.
double spread_against(const ShotPlan& plan, const Unit& target);

// Rays across the target, one per lateral bin.
struct Profile {
  std::vector<double> firm;  // per bin: the firm value of a ray at the bin centre
  std::vector<double> soft;  // per bin: the soft value
  double start = 0.0;        // m: lateral coordinate of bin 0's centre
  double step = 0.0;         // m: bin width
  Vec2 dir;                  // from the shooter towards the target's centre
  Vec2 centre;               // the target's centre of mass
  double half_width = 0.0;   // m: half the target's shown width

  struct Best {
    double offset = 0.0;      // m across the line of sight from the centre
    double value = 0.0;       // the firm worth expected there
    double half_width = 0.3;  // m: half the width of the good zone round it
    double soft = 0.0;
  };

  // (firm, soft) expected when aiming at that lateral offset with a spread
  // of sigma metres; without spread the bin under the offset.
  std::pair<double, double> expected(double offset, double sigma) const;
  // The bin aimed at: among those within 3 % of the best firm value the one
  // nearest the centre line, with the width of the zone round it; when
  // nothing is worth aiming at, the best soft value instead.
  Best best(double sigma) const;
};

// At most `rays` rays across the target (index `index`, none for a unit of
// no world) from P0 for that round at that range with spread sigma (m).
// With gear the parts and crew inside count; with a memory its pierced and
// failed spots on this target weigh the rays near them.
Profile profile_rays_gear(const Unit& target, std::optional<std::size_t> index, Vec2 from, const Shell& round,
                          double range, double sigma, bool gear, const AimMemory* memory, std::size_t rays);

// The worth of a shot of that round at the target from `distance` metres
// along the unit direction from its centre, with `spread` radians of spread
// (16 rays).
double worth_at(const Unit& target, std::size_t index, Vec2 direction, double distance, const Shell& round,
                double spread, bool gear);
// The worth of the plan's shot at unit t (24 rays); 0 for an index naming no unit.
double worth_of(std::span<const Unit> units, const ShotPlan& plan, std::size_t t);

// The running-gear factor of the target seen from the shooter along H:
// moving targets that are not coming head-on show their running gear more;
// halved for any round but a high-explosive one.
double gear_factor(const Unit& target, Vec2 h, const Shell& round);

// The approximate normal distribution's cumulative share below z.
double normal_share(double z);

}  // namespace aim

}  // namespace sim
