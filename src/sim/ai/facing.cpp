/*
 * Finds the heading at which a unit's hull does best against the enemies it sees, weighing the
 * worth of its own guns there against the harm the enemies' guns do to its armour. decide gathers
 * the threats, each with an armour rose for the enemy's gun and a value for each of the unit's own
 * guns, then scores a set of candidate headings over a fixed time that includes the turn. It
 * favours the earlier choice and the present heading so that the hull does not swing to and fro.
 * build_roses requests the same kinds of roses outside a decision and drops the results. The world
 * is only read.
 */
#include "sim/ai/facing.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/ai/gunnery.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/ai/rose.hpp"
#include "sim/ai/spread.hpp"
#include "sim/ai/turrets.hpp"
#include "sim/ai/weak_spot.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"

namespace sim::facing {

namespace {

constexpr std::size_t threats_considered = 4;
constexpr double gun_reach = 360.0;      // m: beyond it the unit's own guns do no good
constexpr double horizon = 8.0;          // s a heading is scored over
constexpr double turn_step = 0.13;       // rad between the points scored along a turn
constexpr double bearing_calibre = 0.0195;  // m: the smallest gun that counts as bearing on the unit

// Whether the mount entry, with the hull at heading h, covers a threat at
// hull-relative bearing `rel`, keeping a little inside its arc.
bool covers(const Traverse& t, double rel) {
  if (t.full_circle) return true;
  const double d = mount::wrap(rel - t.centre);
  // The margin is at most a quarter of the arc, so a narrow arc keeps a usable middle: with 0.1 of
  // room on each side it is 0.05, which leaves -0.05 to 0.05.
  const double m = geom::min_num((t.room_neg + t.room_pos) / 4.0, 0.06);
  // An arc can reach past half a turn, where the wrapped difference has the wrong sign. With 3.5
  // of room on the positive side, -3.0 is also 3.28 and is covered.
  for (const double x : {d, d + two_pi, d - two_pi})
    if (x >= m - t.room_neg && x <= t.room_pos - m) return true;
  return false;
}

// Some gun of 19.5 mm or more of the enemy can be turned onto the point.
bool can_bear_on(const Unit& e, Vec2 p) {
  const Vehicle& v = e.vehicle;
  for (std::size_t m = 0; m < v.mounts.size(); ++m) {
    const auto& guns = v.mounts[m].guns;
    const auto gun = std::find_if(guns.begin(), guns.end(), [&](std::size_t g) {
      return g < e.guns.size() && !e.guns[g].broken && g < v.guns.size() && v.guns[g].gun.caliber >= bearing_calibre;
    });
    if (gun == guns.end()) continue;
    const double b = e.bearing_from_mount(m, p);
    // Clamping leaves a bearing unchanged only if it lies within the arc; the wrap makes angles a
    // full turn apart compare as equal.
    if (std::fabs(mount::wrap(v.mounts[m].traverse.clamp(b) - b)) < 1e-9) return true;
  }
  return false;
}

}  // namespace

// Callers pass calibre, barrel length and muzzle velocity, in that order. A barrel of 48 calibres
// and 750 m/s make both factors 1, so a 0.075 m gun with a 3.6 m barrel gets 0.016 / sqrt(75) +
// 0.0012, about 0.00305. Shorter barrels and slower shells scatter more, within the clamps.
double gun_scatter(double c, double b, double u) {
  const double g = std::clamp(std::sqrt(48.0 / geom::max_num(b / geom::max_num(c, 1e-6), 1.0)), 0.7, 2.0);
  const double k = std::clamp(std::sqrt(750.0 / geom::max_num(u, 1.0)), 0.8, 2.0);
  return k * ((0.016 / std::sqrt(geom::max_num(1000.0 * c, 1.0)) + 0.0012) * g);
}

// These are squares, of 0.03, 0.0015 and 0.006 for Easy, Hard and Normal, because callers add them
// to the squared scatter before taking the root.
double aim_error_sq(AiSkill s) {
  switch (s) {
    case AiSkill::Easy: return 0.0009;
    case AiSkill::Hard: return 2.25e-6;
    case AiSkill::Normal: break;
  }
  return 3.6e-5;
}

std::optional<TheirGun> their_gun(const Unit& e, AiSkill skill) {
  const auto main = aim::main_gun(e);
  if (!main) return std::nullopt;
  const CompiledGun& gun = e.vehicle.guns[main->first];
  const std::vector<Shell> rounds = world::ammunition_for(e.vehicle, gun.gun);
  // The round is the one preferred among the ammunition for the enemy's gun, not the one it has
  // loaded. Without a main gun or such a round there is no result, and threats leaves that enemy
  // out.
  std::optional<Shell> round = ai::preferred_shell(rounds);
  if (!round) return std::nullopt;
  const double sigma = gun_scatter(gun.gun.caliber, gun.gun.barrel_length, round->muzzle_velocity);
  const double spread = std::sqrt(sigma * sigma + aim_error_sq(skill));
  const double t = round->round.stowed.mass > 0.0 ? round->round.stowed.hand_loading_time
                                                   : mount::loading_time(round->diameter, round->mass);
  double rate = 1.0 / t;
  if (const auto* clip = std::get_if<Feed::Clip>(&gun.gun.feed.value)) {
    const double n = static_cast<double>(std::min<std::uint32_t>(clip->rounds == 0 ? 1 : clip->rounds, 60));
    // Average rate over a whole clip: the shots within it plus a reload that grows with its size.
    // With t = 4 and 5 rounds the cycle is 4 * 1 + 2.4 * 4 = 13.6, so the rate is 0.37 instead of
    // 0.25. One round gives 1 / t again.
    rate = n / ((n - 1.0) * geom::max_num(0.25 * t, 0.1) + (1.0 + 0.35 * (n - 1.0)) * t);
  } else if (std::holds_alternative<Feed::Autoloader>(gun.gun.feed.value)) {
    rate = 1.0 / geom::max_num(0.6 * t, 0.1);
  }
  return TheirGun{std::move(*round), spread, rate};
}

bool can_slew(const Unit& u) {
  const Vehicle& v = u.vehicle;
  if (v.tracks.empty() || !u.wheels.empty()) return false;
  if (u.stores.fuel_limited && !(u.fuel_held() > 0.0)) return false;
  if (!(ai::working_engine_power(u) > 0.0)) return false;
  if (!(v.rated_top_speed() > 0.1)) return false;
  if (u.crew == 0) return false;
  if (std::none_of(u.threat_flags.begin(), u.threat_flags.end(), [](std::uint8_t f) { return f != 0; })) return false;
  // Pivoting on one track is meant for a unit whose tracks are not ready; with ready tracks the
  // answer is no.
  if (ai::tracks_ready(u)) return false;
  const std::size_t n = std::min(v.tracks.size(), u.tracks.size());
  // The intact track must lie off the centre line, since one with zero offset has no lever to turn
  // the hull.
  for (std::size_t k = 0; k < n; ++k)
    if (!u.tracks[k].broken && ai::track_offset(v, k) != 0.0) return true;
  return false;
}

std::vector<Threat> threats(const World& world, std::size_t i, AiSkill skill, std::optional<std::size_t> target,
                            const rose::FirepowerRose& fire) {
  const Unit& u = world.units[i];
  const Vec2 p = u.com();
  std::vector<ai::Candidate> enemies = ai::visible_enemies(world, i, p);
  // The cut comes before the filters below, so fewer than four threats may remain.
  if (enemies.size() > threats_considered) enemies.resize(threats_considered);

  std::vector<Threat> out;
  for (const ai::Candidate& c : enemies) {
    const Unit& e = world.units[c.unit];
    if (e.is_knocked_out() || e.stuck_for_good()) continue;
    const std::optional<TheirGun> theirs = their_gun(e, skill);
    if (!theirs) continue;
    Threat t;
    t.rose = rose::armour_rose(u.vehicle, theirs->round, theirs->spread);
    // An enemy that cannot bring a gun to bear from its present heading still counts, at half
    // weight, as it may turn.
    t.weight = theirs->rate * (can_bear_on(e, p) ? 1.0 : 0.5);
    const Vec2 ec = e.com();
    const Vec2 off = p - ec;
    const double l = geom::length(off);
    const Vec2 dir = l < 1e-12 ? Vec2{} : Vec2{off.x / l, off.y / l};
    for (const rose::FirepowerRose::Mount& entry : fire.entries) {
      const std::size_t g = entry.gun;
      double value = 0.0;
      if (g < u.guns.size() && !(c.distance > gun_reach) && !u.guns[g].broken) {
        std::optional<Shell> round = u.round_in_breech(g);
        if (!round && g < u.shells.size()) round = u.shells[g];
        if (round) {
          const Gun& gun = u.vehicle.guns[g].gun;
          const double sigma = gun_scatter(gun.caliber, gun.barrel_length, round->muzzle_velocity);
          const double spread = std::sqrt(sigma * sigma + aim_error_sq(skill));
          value = entry.rate * aim::worth_at(e, c.unit, dir, c.distance, *round, spread, skill == AiSkill::Hard);
        }
      }
      // A value is stored for every entry, zero for a broken gun, one out of reach or one without
      // a round, because decide looks values up by the entry's position.
      t.values.push_back(value);
    }
    const Vec2 to = ec - p;
    t.bearing = maths::atan2(to.y, to.x);
    t.range = c.distance;
    t.target = target == c.unit;
    out.push_back(std::move(t));
  }
  return out;
}

namespace {

// The skill a unit decides its facing with; none when it does not (a
// driver of its own, an Easy commander, or facing off in its mind).
std::optional<AiSkill> facing_skill(const Unit& u) {
  const auto* hunter = std::get_if<Brain::Hunter>(&u.brain.value);
  if (!hunter || hunter->skill == AiSkill::Easy) return std::nullopt;
  const Mind& mind = u.ai.mind;
  if (mind.generation == 0 || (mind.off & Mind::off_facing) != 0) return std::nullopt;
  return hunter->skill;
}

void build_armour_rose(const Unit& decider, AiSkill skill, const Unit& enemy) {
  if (const std::optional<TheirGun> theirs = their_gun(enemy, skill))
    (void)rose::armour_rose(decider.vehicle, theirs->round, theirs->spread);
}

}  // namespace

void build_roses(const World& world, std::size_t i) {
  const Unit& u = world.units.at(i);
  const std::optional<AiSkill> skill = facing_skill(u);
  if (skill) (void)rose::firepower_rose(u.vehicle);
  for (std::size_t j = 0; j < world.units.size(); ++j) {
    const Unit& o = world.units[j];
    if (j == i || o.team == u.team) continue;
    // Roses are built in both directions: this unit's armour against the enemy's gun, then the
    // enemy's armour against this unit's gun, each with the skill of the side that decides its
    // facing.
    if (skill) build_armour_rose(u, *skill, o);
    if (const std::optional<AiSkill> theirs = facing_skill(o)) build_armour_rose(o, *theirs, u);
  }
}

std::optional<FacingChoice> decide(const World& world, std::size_t i, AiSkill skill, std::optional<std::size_t> target,
                                   std::optional<double> preferred) {
  const Unit& u = world.units[i];
  double factor = 1.0;
  if (!ai::can_move(u)) {
    if (!can_slew(u)) return std::nullopt;
    factor = 0.35;
  }
  const std::shared_ptr<const rose::FirepowerRose> fire = rose::firepower_rose(u.vehicle);
  const double omega = factor * fire->turn_rate;
  // Too slow a turn rate ends the decision here, which also keeps the division by omega in score
  // well defined.
  if (!(omega > 0.001)) return std::nullopt;

  // With no manned mounts, only the current target counts towards the value of the guns; the
  // armour is still judged against all threats.
  const bool all = !turrets::manned_mounts(u).empty();
  const std::vector<Threat> threats = facing::threats(world, i, skill, target, *fire);
  if (threats.empty()) return std::nullopt;

  std::vector<double> candidates;
  for (int k = 0; k < 48; ++k) candidates.push_back(mount::wrap(two_pi * k / 48.0));
  for (const Threat& t : threats) {
    for (const rose::FirepowerRose::Mount& entry : fire->entries) {
      const Traverse& a = entry.traverse;
      if (a.full_circle) continue;
      // The two edge headings stay at least as far inside the arc as covers demands, so rounding
      // cannot lose them. For a centre of 0, 0.2 of room on each side and a threat at 1.0, the
      // headings are 1.0, 0.89 and 1.11.
      const double m = geom::min_num((a.room_neg + a.room_pos) / 2.0, 0.09);
      candidates.push_back(mount::wrap(t.bearing - (a.centre + (a.room_pos - a.room_neg) / 2.0)));
      candidates.push_back(mount::wrap(t.bearing - (a.centre + a.room_pos - m)));
      candidates.push_back(mount::wrap(t.bearing - (a.centre - a.room_neg + m)));
    }
    double least_at = 0.0;
    double least = 0.0;
    for (int k = 0; k < 24; ++k) {
      const double s = mount::wrap(two_pi * k / 24.0);
      const double value = t.rose->at(s, t.range);
      if (k == 0 || value < least - 1e-12) {
        least = value;
        least_at = s;
      }
    }
    // Adds the heading that turns the least endangered of 24 sampled hull bearings towards this
    // threat.
    candidates.push_back(mount::wrap(t.bearing - least_at));
  }
  if (preferred) candidates.push_back(*preferred);

  const auto facing_value = [&](double h) {
    double sum = 0.0;
    for (std::size_t k = 0; k < fire->entries.size(); ++k) {
      double most = 0.0;
      for (const Threat& t : threats) {
        if (!all && !t.target) continue;
        // Each gun counts only its most valuable covered threat, since it can serve one at a time,
        // whereas the danger from all threats adds up below.
        if (covers(fire->entries[k].traverse, mount::wrap(t.bearing - h))) most = geom::max_num(most, t.values[k]);
      }
      sum += most;
    }
    for (const Threat& t : threats) sum -= t.weight * t.rose->at(mount::wrap(t.bearing - h), t.range);
    return sum;
  };
  const double c = u.pose.angle;
  const auto score = [&](double h) {
    const double delta = mount::wrap(h - c);
    const double t = std::fabs(delta) / omega;
    if (t < 1e-6) return horizon * facing_value(h);
    // The turn is cut into steps of at most 0.13 rad, each judged at its middle. Turning 0.5 rad
    // at 0.25 rad/s takes 2 s in 4 steps, and the score is 6 times the final value plus 2 times
    // the average on the way. A turn longer than the horizon earns only the average.
    const double n = geom::max_num(std::ceil(std::fabs(delta) / turn_step), 1.0);
    double along = 0.0;
    for (double j = 1.0; j <= n; j += 1.0) along += facing_value(c + (j - 0.5) * delta / n);
    along /= n;
    return geom::max_num(horizon - t, 0.0) * facing_value(h) + geom::min_num(t, horizon) * along;
  };

  const double stay = score(c);
  double best = c;
  double best_score = stay;
  for (const double h : candidates) {
    const double s = score(h);
    if (s > best_score + 1e-9) {
      best = h;
      best_score = s;
    }
  }
  FacingChoice out;
  double lo = 0.0;
  double hi = 0.0;
  for (int k = 0; k < 48; ++k) {
    out.values[k] = facing_value(two_pi * k / 48.0);
    lo = k == 0 ? out.values[k] : geom::min_num(lo, out.values[k]);
    hi = k == 0 ? out.values[k] : geom::max_num(hi, out.values[k]);
  }
  // A tenth of the spread between the best and worst headings, multiplied by the horizon to match
  // the scale of the scores: values from 1 to 3 give 1.6.
  const double margin = geom::max_num(hi - lo, 1e-6) * 0.1 * horizon;
  if (preferred) {
    const double s = score(*preferred);
    // The preferred heading wins if it comes within the margin of the best. Its lower score then
    // becomes the mark that staying put is compared with.
    if (margin + s >= best_score) {
      best = *preferred;
      best_score = s;
    }
  }
  // The hull moves only for a gain above the margin and a turn of at least 0.06 rad.
  if (stay + margin >= best_score || std::fabs(mount::wrap(best - c)) < 0.06) {
    out.heading = c;
    out.value = stay;
    out.current = stay;
  } else {
    out.heading = best;
    out.value = best_score;
    out.current = stay;
  }
  return out;
}

}  // namespace sim::facing
