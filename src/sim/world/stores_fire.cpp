// Burning stores and struck rounds: lighting a tank or a rack (or feeding the
// fire already there), and what happens to the rounds of a rack when a shot
// or a fire reaches them: some cook off, in groups that go off one after the
// other, and their propellant may catch fire. The number and order of the
// draws is part of the behaviour: every machine must reach the same world.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

namespace {

struct CauseFigures {
  double share;      // of the rounds reached that are affected
  double cook_off;   // chance an explosive round cooks off
  double propellant; // chance its propellant catches fire
};

constexpr CauseFigures figures[] = {
    {1.0, 0.9, 0.8},   // jet
    {1.0, 0.7, 0.6},   // blast
    {1.0, 0.4, 0.3},   // penetrator
    {0.3, 0.15, 0.1},  // fragments
    {1.0, 0.5, 1.0},   // heat
};

constexpr double max_count = 4294967295.0;

// The explosive a round holds, kg: its stowed TNT, else what its warhead carries.
double explosive_content(const Shell& s) {
  if (s.round.stowed.tnt_kg > 0.0) return s.round.stowed.tnt_kg;
  if (const auto* e = std::get_if<Warhead::Explosive>(&s.warhead.value)) return geom::max_num(e->filler_kg, 0.0);
  if (std::holds_alternative<Warhead::Solid>(s.warhead.value)) return 0.0;
  return geom::max_num(s.round.own_tnt_kg, 0.0);
}

// floor(x) held within 0 .. 2^32 - 1 (a NaN counts as 0).
std::uint32_t whole_count(double x) {
  const double f = std::floor(x);
  if (!(f > 0.0)) return 0;
  return f >= max_count ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(f);
}

}  // namespace

namespace world {

double round_load_time(const Shell& shell) {
  const Stowed& st = shell.round.stowed;
  return st.mass > 0.0 ? st.hand_loading_time : mount::loading_time(shell.diameter, shell.mass);
}

std::string store_name(const Vehicle& v, const Store& store) {
  if (const auto* t = std::get_if<Store::Tank>(&store.value))
    return fmt::format("fuel tank '{}'", t->index < v.tanks.size() ? std::string_view(v.tanks[t->index].name) : "?");
  const std::size_t r = std::get<Store::Rack>(store.value).index;
  return fmt::format("rack '{}'", r < v.racks.size() ? std::string_view(v.racks[r].rack.name) : "?");
}

}  // namespace world

void Unit::ignite(const Store& store, double strength) {
  Vec2 at;
  if (const auto* t = std::get_if<Store::Tank>(&store.value)) {
    if (t->index >= vehicle.tanks.size()) return;
    at = vehicle.tanks[t->index].pos;
  } else {
    const std::size_t r = std::get<Store::Rack>(store.value).index;
    if (r >= vehicle.racks.size()) return;
    at = vehicle.part_pose(Part{Part::Rack{static_cast<std::uint32_t>(r)}}, Pose{}, mount_angles()).pos;
  }
  for (Fire& f : stores.fires)
    if (f.source == store) {
      f.strength = geom::min_num(f.strength + strength, 1.0);
      return;
    }
  stores.fires.push_back(Fire{store, at, geom::min_num(strength, 1.0), 0.0, false});
}

void Unit::strike_rounds(std::size_t r, double amount, StrikeCause cause, SplitMix64& state,
                         std::vector<std::string>& messages) {
  if (r >= vehicle.racks.size()) return;
  const CompiledRack& rack = vehicle.racks[r];
  const Pose pose = vehicle.part_pose(Part{Part::Rack{static_cast<std::uint32_t>(r)}}, Pose{}, mount_angles());
  if (r >= stores.rounds.size()) stores.rounds.resize(r + 1);
  std::vector<std::uint32_t>& counts = stores.rounds[r];
  const CauseFigures& f = figures[static_cast<std::size_t>(cause)];
  const auto sum = [&] {
    std::uint64_t total = 0;
    for (std::uint32_t c : counts) total += c;
    return total;
  };

  std::uint64_t reached = 0;
  if (amount > 0.0) {
    const double u = state.unit();
    const double whole = std::floor(amount);
    reached = u < amount - whole ? std::uint64_t{whole_count(amount)} + 1 : whole_count(amount);
    reached = std::min<std::uint64_t>(std::min<std::uint64_t>(reached, std::numeric_limits<std::uint32_t>::max()), sum());
  }

  std::vector<const Shell*> cooked;
  bool lit = false;
  for (std::uint64_t i = 0; i < reached; ++i) {
    if (state.unit() >= f.share) continue;
    const std::uint64_t left = sum();
    if (left == 0) break;
    std::uint64_t v = whole_count(static_cast<double>(left) * state.unit());
    std::size_t k = counts.size() - 1;
    for (std::size_t e = 0; e < counts.size(); ++e) {
      if (v < counts[e]) {
        k = e;
        break;
      }
      v -= counts[e];
    }
    if (counts[k] > 0) --counts[k];
    const Shell* shell = k < rack.rounds.size() ? &rack.rounds[k].first : nullptr;
    if (shell && explosive_content(*shell) > 0.0 && state.unit() < f.cook_off) {
      cooked.push_back(shell);
      continue;
    }
    if (state.unit() < f.propellant) lit = true;
  }

  const Store here{Store::Rack{r}};
  const bool burning = std::any_of(stores.fires.begin(), stores.fires.end(), [&](const Fire& x) { return x.source == here; });
  if (lit && burning && cause != StrikeCause::Heat) {
    ignite(here, 0.3);
  } else if (lit && !burning) {
    messages.push_back("propellant burning in " + world::store_name(vehicle, here));
    ignite(here, 0.3);
  }

  if (cooked.empty()) return;
  bool pending = false;
  double base = 0.0;
  for (const CookOff& c : stores.cook_offs)
    if (c.rack == r) {
      base = pending ? geom::max_num(base, c.delay) : c.delay;
      pending = true;
    }
  if (!pending) messages.push_back("ammunition cooking off in " + world::store_name(vehicle, here));
  for (std::size_t g = 0; g * 3 < cooked.size(); ++g) {
    if (g > 0 || base > 0.0) base += 0.15 + 0.45 * state.unit();
    const double u1 = state.unit();
    const double u2 = state.unit();
    CookOff c;
    c.rack = r;
    c.at = pose.to_world({(0.8 * u1 - 0.4) * rack.rack.length, (0.8 * u2 - 0.4) * rack.rack.width});
    for (std::size_t i = g * 3; i < cooked.size() && i < g * 3 + 3; ++i) {
      const Shell& s = *cooked[i];
      const double e = explosive_content(s);
      c.filler_kg += e;
      c.case_kg += geom::max_num(s.mass - e, 0.05 * s.mass);
      c.rounds.push_back(s.name);
    }
    c.delay = base;
    stores.cook_offs.push_back(std::move(c));
  }
}

}  // namespace sim
