// The loading machinery at work for one step: the power share of the arms
// and carts, every arm swinging, picking up and putting down, every cart
// running to its next stop, the doors they ask for, and whether the place
// an arm carries a round to takes it now. Jobs come from the supply plan;
// each arm and cart asks for its job again when its turn comes, so that what
// an earlier one did in this step counts.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "sim/automation/motion.hpp"

#include "sim/automation/build.hpp"
#include "sim/automation/reach.hpp"
#include "sim/core/maths.hpp"
#include "sim/aboard/helpers.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

namespace {

constexpr double dt = world::dt;
constexpr double swing_slack = 1e-4;  // rad: a smaller swing is no swing
constexpr double at_stop = 1e-6;      // m: a cart this near a stop stands on it
constexpr double door_margin = 0.15;  // m a doorway's stretch is widened by at both ends
constexpr double door_gap = 0.005;    // m short of a shut doorway that a cart halts
constexpr double door_ask = 1.0;      // m ahead of a doorway that a cart asks for its door

double sign_of(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

bool full_circle(const LoaderArm& arm) { return arm.arc >= automation::full_circle; }

// The swing from the boom's angle to a bearing; an arm with a limited arc
// never turns through the back of its sector.
double swing_to(const LoaderArm& arm, double angle, double bearing) {
  if (full_circle(arm)) return mount::wrap(bearing - angle);
  return mount::wrap(bearing - arm.facing) - mount::wrap(angle - arm.facing);
}

double cart_cost(double mass) { return 2000.0 * std::sqrt(geom::max_num(mass, 150.0) / 150.0); }

bool door_shut(const Unit& u, std::size_t d) { return d >= u.doors.size() || u.doors[d].open < door::fully_open; }

void ask_door(Unit& u, std::size_t d, const DoorUser& who) {
  if (d < u.doors.size()) u.doors[d].want(who);
}

bool at_stop_of(const CartState& cart, const CompiledRail& rail, std::size_t stop) {
  return stop < rail.stop_distances.size() && std::abs(cart.at - rail.stop_distances[stop]) < at_stop &&
         cart.speed == 0.0;
}

}  // namespace

namespace automation {

DoorwayPlan plan_doorways(double at, double x, double share, std::span<const RailDoor> doorways,
                          std::span<const double> openings) {
  const auto shut = [&](std::size_t d) { return d >= openings.size() || openings[d] < door::fully_open; };
  DoorwayPlan plan{x, {}};
  std::optional<double> halt;
  for (const RailDoor& rd : doorways) {
    const double lo = rd.from - door_margin;
    const double hi = rd.to + door_margin;
    const bool crosses = x > at ? (at <= lo && lo < x) : (x < hi && hi <= at);
    const bool inside = lo <= at && at <= hi;
    const double gap = at < x ? lo - at : at - hi;
    if (share > 0.0 && (inside || (crosses && gap <= door_ask)) &&
        std::find(plan.asked.begin(), plan.asked.end(), rd.door) == plan.asked.end())
      plan.asked.push_back(rd.door);
    if (crosses && shut(rd.door)) {
      const double h = at < x ? lo - door_gap : hi + door_gap;
      if (!halt || (at < x ? h < *halt : h > *halt)) halt = h;
    }
  }
  if (halt) {
    const double h = *halt;
    if ((x > at && x > h) || (x < at && h > x)) plan.target = (x - at) * (h - at) > 0.0 ? h : at;
  }
  return plan;
}

std::pair<double, double> cart_motion(double at, double speed, double x, double mass, double share, double length) {
  const double e = x - at;
  if (std::abs(e) < at_stop && std::abs(speed) < 1e-9) return {x, 0.0};
  const double m = geom::max_num(mass, 150.0);
  const double accel = 300.0 / m;
  const double top = 1.5 * std::sqrt(150.0 / m) * share;
  const double brake = std::sqrt(2.0 * accel * std::abs(e) + (accel * dt) * (accel * dt)) - accel * dt;
  const double wanted = geom::min_num(top, geom::max_num(brake, geom::min_num(top, 0.05))) * sign_of(e);
  speed = wanted > speed ? geom::min_num(speed + accel * dt, wanted) : geom::max_num(speed - accel * dt, wanted);
  const double step = speed * dt;
  if (std::abs(step) >= std::abs(e) && e * step > 0.0) return {x, 0.0};
  return {std::clamp(at + step, 0.0, geom::max_num(length, 0.0)), speed};
}

}  // namespace automation

double Unit::load_mass(const std::optional<Load>& load) const {
  if (!load) return 0.0;
  return static_cast<double>(load->count) * round_mass(load->rack, load->entry);
}

bool Unit::accepts(const Spot& to, std::size_t gun, std::size_t giver) const {
  return std::visit(
      [&](const auto& spot) -> bool {
        using S = std::decay_t<decltype(spot)>;
        if constexpr (std::is_same_v<S, Spot::Rack>) {
          return false;
        } else if constexpr (std::is_same_v<S, Spot::Stop>) {
          if (spot.rail >= vehicle.rails.size() || spot.rail >= automation.carts.size()) return false;
          const CartState& cart = automation.carts[spot.rail];
          if (!at_stop_of(cart, vehicle.rails[spot.rail], spot.stop) || cart.load) return false;
          const auto job = cart_job(spot.rail);
          return job && std::get<0>(*job) == gun && std::get<1>(*job) == spot.stop;
        } else if constexpr (std::is_same_v<S, Spot::Arm>) {
          // The receiver takes the round only for the gun it serves, from
          // this arm, and with its own boom swung to meet the giver's hand.
          const std::size_t b = spot.arm;
          if (b >= vehicle.arms.size() || b >= automation.arms.size() || automation.arms[b].holding) return false;
          const auto job = arm_job(b);
          if (!job || std::get<1>(*job) != gun || std::get<0>(*job) != Spot::arm(giver)) return false;
          const auto meet = vehicle.arm_touch(b, Spot::arm(giver), mount_angles());
          return meet && std::abs(swing_to(vehicle.arms[b], automation.arms[b].angle, meet->bearing)) <= swing_slack;
        } else {
          const std::size_t g = spot.gun;
          return g == gun && g < vehicle.guns.size() && g < guns.size() && !guns[g].broken &&
                 g < gun_service.size() && std::holds_alternative<Breech::Empty>(gun_service[g].breech.value) &&
                 g < reload.size() && !(reload[g] > 0.0);
        }
      },
      to.value);
}

void Unit::run_machinery(double power) {
  AutomationState& state = automation;
  if (vehicle.arms.empty() && vehicle.rails.empty()) {
    state.power_used = 0.0;
    return;
  }
  const std::size_t arms_n = std::min(vehicle.arms.size(), state.arms.size());
  const std::size_t carts_n = std::min(vehicle.rails.size(), state.carts.size());

  // 1. The share of the power left after the turrets that every arm and
  // cart with a job gets in this step.
  const double available = geom::max_num(power - mount_power_used, 0.0);
  double demand = 0.0;
  for (std::size_t a = 0; a < arms_n; ++a)
    if (arm_job(a)) demand += vehicle.arms[a].rating().power_w;
  for (std::size_t c = 0; c < carts_n; ++c)
    if (cart_job(c)) demand += cart_cost(load_mass(state.carts[c].load));
  const double share = demand > 0.0 && available > 0.0 ? geom::min_num(available / demand, 1.0) : 0.0;
  state.power_used = 0.0;

  const std::vector<double> angles = mount_angles();
  std::optional<automation::StepWalls> walls;  // at these mount angles, once an arm needs them
  const bool has_doors = !vehicle.doors.empty();

  // 2. Arms, in index order.
  for (std::size_t a = 0; a < arms_n; ++a) {
    ArmState& arm = state.arms[a];
    const LoaderArm& fitted = vehicle.arms[a];
    const ArmRating& rating = fitted.rating();
    const auto wait = [&arm] {
      arm.phase = ArmPhase::waiting;
      arm.busy = 0.0;
    };
    if (arm.part.broken) {
      arm.phase = ArmPhase::broken;
      arm.busy = 0.0;
      arm.serving.reset();
      continue;
    }
    const auto job = arm_job(a);
    if (!job) {
      arm.phase = ArmPhase::idle;
      arm.busy = 0.0;
      arm.serving.reset();
      continue;
    }
    const auto& [from, gun, to] = *job;
    arm.serving = gun;
    const double t = share * dt;
    if (!(t > 0.0)) {
      arm.phase = ArmPhase::stalled;
      continue;
    }
    const Spot& target = arm.holding ? to : from;
    if (!walls) walls.emplace(vehicle, angles);
    const automation::StepWalls::ForArm near = walls->arm(a);
    const auto touch = automation::arm_touch_among(vehicle, a, target, angles, near.boom);
    if (!touch) {
      wait();
      continue;
    }
    const double held = load_mass(arm.holding);
    double rate = geom::min_num(rating.hand_speed / geom::max_num(fitted.reach, 0.1), rating.max_swing_rate);
    if (arm.holding) rate /= 1.0 + 0.5 * geom::max_num(held, 0.0) / rating.lift_kg;

    double swing = swing_to(fitted, arm.angle, touch->bearing);
    const bool swings = std::abs(swing) > swing_slack;
    // The boom sweeps folded in to its pedestal, or shorter when the hand
    // works nearer than that.
    const double folded = geom::max_num(geom::min_num(rating.pedestal_half_width, touch->distance) - 0.002, 0.0);
    if (swings) {
      const auto meets = [&](double sweep) {
        return automation::swing_meets(near.swing, fitted.pos, folded, arm.angle, sweep);
      };
      if (meets(swing)) {
        const double other = swing - sign_of(swing) * 2.0 * std::numbers::pi;
        if (!full_circle(fitted) || meets(other)) {
          wait();
          continue;
        }
        swing = other;
      }
    }

    // The doors across the boom where it stands and where it is going, and
    // those in its swing, stay open for as long as the arm works through
    // them: a round is never swung or handed through a shut door.
    if (has_doors) {
      const auto dir = [](double angle) { return Vec2{maths::cos(angle), maths::sin(angle)}; };
      std::vector<std::size_t> needed = vehicle.doors_across(fitted.pos, fitted.pos + dir(arm.angle) * arm.hand);
      const auto add = [&needed](const std::vector<std::size_t>& more) {
        for (std::size_t d : more)
          if (std::find(needed.begin(), needed.end(), d) == needed.end()) needed.push_back(d);
      };
      add(vehicle.doors_across(fitted.pos, fitted.pos + dir(touch->bearing) * touch->distance));
      if (swings) add(vehicle.doors_in_pie(fitted.pos, folded, arm.angle, swing));
      bool shut = false;
      for (std::size_t d : needed) {
        ask_door(*this, d, DoorUser{DoorUser::Arm{a}});
        shut = shut || door_shut(*this, d);
      }
      if (shut) {
        wait();
        continue;
      }
    }

    double left = t;
    bool worked = false;
    if (swings) {
      worked = true;
      const double reach = t * rate;
      const double need = std::abs(swing);
      if (reach >= need) {
        arm.angle = touch->bearing;
        left = t - need / rate;
        // A correction at the end of a pick-up or put-down keeps its time.
        if (arm.phase != ArmPhase::picking && arm.phase != ArmPhase::putting) {
          arm.phase = ArmPhase::swinging;
          arm.busy = 0.0;
        }
      } else {
        arm.angle = mount::wrap(arm.angle + reach * sign_of(swing));
        left = 0.0;
        arm.phase = ArmPhase::swinging;
        arm.busy = 0.0;
      }
    }
    arm.hand = touch->distance;

    if (left > 0.0) {
      if (arm.holding) {
        if (!accepts(to, gun, a)) {
          wait();
        } else {
          arm.busy += left;
          worked = true;
          if (arm.busy >= rating.put_time * (1.0 + geom::max_num(held, 0.0) / rating.lift_kg) - 1e-9) {
            arm_deliver(a, to);
            arm.phase = ArmPhase::idle;
            arm.busy = 0.0;
          } else {
            arm.phase = ArmPhase::putting;
          }
        }
      } else {
        std::optional<double> mass;  // of what the arm would take; none when there is nothing
        if (const auto* rack = std::get_if<Spot::Rack>(&from.value)) {
          const std::size_t k = rack->rack;
          const auto entry = rack_entry_for(gun, k);
          if (entry && k < vehicle.racks.size() && *entry < vehicle.racks[k].rounds.size() &&
              k < stores.rounds.size() && *entry < stores.rounds[k].size()) {
            const std::uint32_t n = std::min(stores.rounds[k][*entry], crew::load_size(vehicle, gun));
            mass = static_cast<double>(n) * round_mass(k, *entry);
          }
        } else if (const auto* stop = std::get_if<Spot::Stop>(&from.value)) {
          if (stop->rail < carts_n) {
            const CartState& cart = state.carts[stop->rail];
            if (at_stop_of(cart, vehicle.rails[stop->rail], stop->stop) && cart.load && cart.load->gun == gun)
              mass = load_mass(cart.load);
          }
        }
        // From another arm or a breech the round is handed over from the other side.
        if (!mass) {
          wait();
        } else {
          arm.busy += left;
          worked = true;
          if (arm.busy >= rating.pick_time * (1.0 + geom::max_num(*mass, 0.0) / rating.lift_kg) - 1e-9) {
            arm_take(a, from, gun);
            arm.phase = ArmPhase::idle;
            arm.busy = 0.0;
          } else {
            arm.phase = ArmPhase::picking;
          }
        }
      }
    }
    if (worked) state.power_used += rating.power_w * share;
  }

  // 5. Carts, in rail order, after all arms.
  const AutomationLayout* layout = has_doors ? &automation::layout(vehicle) : nullptr;
  std::vector<double> openings;  // how far each door is open, once a cart needs it
  for (std::size_t c = 0; c < carts_n; ++c) {
    CartState& cart = state.carts[c];
    const CompiledRail& rail = vehicle.rails[c];
    const double mass = geom::max_num(load_mass(cart.load), 150.0);
    if (cart.part.broken) {
      cart.speed = 0.0;
      cart.serving.reset();
      continue;
    }
    double x = cart.at;
    if (const auto job = cart_job(c)) {
      const auto& [gun, from, to] = *job;
      cart.serving = gun;
      const std::size_t stop = cart.load ? to : from;
      if (stop < rail.stop_distances.size()) x = rail.stop_distances[stop];
    } else {
      cart.serving.reset();
    }

    if (layout && c < layout->rail_doors.size()) {
      if (openings.empty()) openings = door_openings();
      const automation::DoorwayPlan plan = automation::plan_doorways(cart.at, x, share, layout->rail_doors[c], openings);
      for (std::size_t d : plan.asked) ask_door(*this, d, DoorUser{DoorUser::Cart{c}});
      x = plan.target;
    }
    const bool stands = std::abs(x - cart.at) < at_stop && std::abs(cart.speed) < 1e-9;
    std::tie(cart.at, cart.speed) = automation::cart_motion(cart.at, cart.speed, x, mass, share, rail.length);
    if (stands) continue;  // a cart standing at its target draws nothing
    state.power_used += cart_cost(mass) * share;
  }
}

void Unit::arm_deliver(std::size_t a, const Spot& to) {
  ArmState& arm = automation.arms[a];
  if (!arm.holding) return;
  const Load load = *arm.holding;
  arm.holding.reset();
  std::visit(
      [&](const auto& spot) {
        using S = std::decay_t<decltype(spot)>;
        if constexpr (std::is_same_v<S, Spot::Stop>) {
          if (spot.rail < automation.carts.size()) automation.carts[spot.rail].load = load;
        } else if constexpr (std::is_same_v<S, Spot::Arm>) {
          if (spot.arm < automation.arms.size()) {
            automation.arms[spot.arm].holding = load;
            automation.arms[spot.arm].busy = 0.0;
          }
        } else if constexpr (std::is_same_v<S, Spot::Breech>) {
          const std::size_t g = spot.gun;
          if (g < gun_service.size()) {
            gun_service[g].breech = Breech{Breech::Round{load.rack, load.entry}};
            gun_service[g].ram = 0.0;
          }
          if (g < clip.size() && crew::clip_rounds(vehicle, g)) clip[g] = load.count;
        }
      },
      to.value);
}

void Unit::arm_take(std::size_t a, const Spot& from, std::size_t gun) {
  ArmState& arm = automation.arms[a];
  if (const auto* stop = std::get_if<Spot::Stop>(&from.value)) {
    if (stop->rail >= automation.carts.size()) return;
    CartState& cart = automation.carts[stop->rail];
    arm.holding = cart.load;
    cart.load.reset();
  } else if (const auto* rack = std::get_if<Spot::Rack>(&from.value)) {
    const std::size_t k = rack->rack;
    const auto entry = rack_entry_for(gun, k);
    if (!entry || k >= stores.rounds.size() || *entry >= stores.rounds[k].size()) return;
    std::uint32_t& left = stores.rounds[k][*entry];
    const std::uint32_t n = std::min(left, crew::load_size(vehicle, gun));
    left -= n;
    if (n > 0) arm.holding = Load{gun, k, *entry, n};
  }
}

}  // namespace sim
