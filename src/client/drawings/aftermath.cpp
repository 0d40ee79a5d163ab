/*
 * Runs a small battle world on after a hit and gathers its log lines and crew injuries. Frame time
 * turned into ticks by advance, and whole spans counted out by fast_forward, both go through step.
 * That compares the crew's health before and after the world's tick, takes the log and then starts
 * or clears quiet_since. settled measures that mark against the world's clock, and both drivers
 * stop once it holds.
 */
#include "client/drawings/aftermath.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "sim/crew/layout.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/world/world.hpp"

namespace client::aftermath {

namespace {

constexpr double tick = 1.0 / 60.0;

// Whether fuel still runs out of tank i: the leak rule of the battle's
// stores, with a broken tank leaking as if holed.
bool tank_leaks(const sim::Unit& u, std::size_t i) {
  const sim::UnitStores& s = u.stores;
  const sim::FuelTank& tank = u.vehicle.tanks[i];
  // A tank without an entry in holes counts as unholed. A hole of 0.005 in a broken tank makes
  // 0.025, which is cut to 0.02.
  double leak = i < s.holes.size() ? s.holes[i] : 0.0;
  if (s.tanks[i].broken) leak += 0.02;
  leak = std::min(leak, 0.02);
  const double capacity = tank.fuel_capacity();
  const double fuel = s.fuel[i];
  return leak > 0.0 && capacity > 0.0 && fuel > 0.0 && 0.2 * 1000.0 * leak * std::sqrt(std::min(1.0, fuel / capacity)) > 0.0;
}

}  // namespace

std::vector<double> crew_health(const sim::Unit& unit) {
  std::vector<double> out;
  out.reserve(unit.crew_members.size());
  for (const sim::CrewMember& m : unit.crew_members) out.push_back(m.health);
  return out;
}

bool is_quiet(const sim::World& world) {
  if (world.units.empty()) return true;
  const sim::Unit& u = world.units.front();
  const sim::UnitStores& s = u.stores;
  if (!s.fires.empty() || !s.cook_offs.empty() || s.leak_rate > 0.0) return false;
  // tank_leaks indexes these lists without a bounds check, so the loop stops at the shortest.
  const std::size_t tanks = std::min({u.vehicle.tanks.size(), s.fuel.size(), s.tanks.size()});
  for (std::size_t i = 0; i < tanks; ++i)
    if (tank_leaks(u, i)) return false;
  return true;
}

// These are defined here because destroying the unique_ptr needs the complete sim::World, which
// the header only declares.
Aftermath::Aftermath() = default;
Aftermath::~Aftermath() = default;
Aftermath::Aftermath(Aftermath&&) noexcept = default;
Aftermath& Aftermath::operator=(Aftermath&&) noexcept = default;

void Aftermath::reset() {
  world.reset();
  log.clear();
  casualties.clear();
  quiet_since.reset();
  carry = 0.0;
}

bool Aftermath::settled() const {
  return world && is_quiet(*world) && quiet_since && world->time - *quiet_since >= 1.0;
}

void Aftermath::step() {
  if (!world) return;
  const bool has_target = !world->units.empty();
  std::vector<double> before;
  std::size_t flying = 0;
  if (has_target) {
    // Health and flying count have to be read before the world steps, as the comparison below
    // depends on them.
    before = crew_health(world->units.front());
    flying = world->flying.size();
  }
  world->step();
  if (!world->units.empty()) {
    // The cause is settled once for the tick: more objects in flight than before means rounds
    // going off, and every casualty of the tick gets it.
    const std::string_view cause = world->flying.size() > flying ? "rounds going off" : "fire";
    const sim::Unit& target = world->units.front();
    for (std::size_t j = 0; j < target.crew_members.size(); ++j) {
      const sim::CrewMember& m = target.crew_members[j];
      // The margin ignores rounding noise. A member with no earlier value is compared with full
      // health, 1, less the same margin.
      const double threshold = j < before.size() ? before[j] - 1e-9 : 0.999999999;
      if (!(threshold > m.health)) continue;
      casualties.push_back({sim::crew::describe(m.role, target.vehicle), std::string(cause), world->time,
                            m.health > 0.0 ? m.health : 0.0, !(m.health > 0.0)});
    }
  }
  take_log();
  // The first quiet time is kept while the quiet lasts, so the second in settled counts from
  // there.
  if (!world->units.empty() && !is_quiet(*world)) quiet_since.reset();
  else if (!quiet_since) quiet_since = world->time;
}

void Aftermath::take_log() {
  if (!world) return;
  constexpr std::string_view named = "Target";
  constexpr std::string_view prefix = "Target: ";
  for (sim::LogEntry& entry : world->log) {
    std::string_view text = entry.text;
    std::string line;
    // The longer prefix is tested first, as it also starts with the bare name. "Target: hit"
    // becomes "hit" and "Target burns" becomes "the vehicle burns".
    if (text.starts_with(prefix)) line = std::string(text.substr(prefix.size()));
    else if (text.starts_with(named)) line = fmt::format("the vehicle{}", text.substr(named.size()));
    else line = std::move(entry.text);
    log.push_back({std::move(line), entry.time});
  }
  world->log.clear();
}

bool Aftermath::advance(double dt) {
  if (paused || !world) return false;
  if (dt > 0.0 && !settled()) {
    const double t = dt + carry;
    const double n = std::floor(t / tick + 1e-9);
    const std::size_t k = n >= 8.0 ? 8 : n > 0.0 ? static_cast<std::size_t>(n) : 0;
    // A frame of 0.2 s holds 12 ticks but runs 8; the 0.067 s left is cut to one tick, so a slow
    // frame builds up no backlog.
    carry = std::clamp(t - static_cast<double>(k) / 60.0, 0.0, tick);
    if (n > 0.0) {
      for (std::size_t i = 0; i < k; ++i) step();
      if (paused || !world) return false;
    }
  }
  return !settled();
}

void Aftermath::fast_forward(double span) {
  const bool was_paused = std::exchange(paused, false);
  // A span beyond any scene's (a day of world time) is cut, so that the
  // count stays a number of ticks.
  const double ticks = std::min(std::round(span / tick), 86400.0 * 60.0);
  // A negative or NaN span fails the comparison and gives no steps.
  const std::size_t n = ticks > 0.0 ? static_cast<std::size_t>(ticks) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!world || settled()) break;
    step();
  }
  paused = was_paused;
}

}  // namespace client::aftermath
