// The gun's side of loading, one set of rules for the crew tick, the unit's
// step and the world's firing: which round is in the breech, the reload cycle
// and its restart, the timers of every step (reload, the ram that needs a
// loader at the breech, unloading), what a shot does to the breech and the
// racks, choosing and switching rounds, and the mounts starved of rounds.

#include <cmath>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/aboard/helpers.hpp"
#include "sim/crew/wants.hpp"
#include "sim/fittings/rack.hpp"

namespace sim {

namespace {

using crew::autoloaded;
using crew::clip_rounds;
using crew::entry_holds;
using crew::entry_shell;

// Unloading takes this share of a round's hand-loading time.
double unload_factor(const Vehicle& v, std::size_t g) { return autoloaded(v, g) ? 0.3 : 0.45; }

// The position of the first back item whose entry holds a round of that name.
std::optional<std::size_t> first_back_of(const Vehicle& v, const GunService& s, std::string_view name) {
  for (std::size_t i = 0; i < s.back.size(); ++i)
    if (entry_holds(v, std::get<0>(s.back[i]), std::get<1>(s.back[i]), name)) return i;
  return std::nullopt;
}

// Stages the first back item of that name when nothing is staged.
void stage_from_back(const Vehicle& v, GunService& s, std::string_view name) {
  // All staged rounds share the single rack entry in staged_from, so a second kind can't be added
  // while any are staged.
  if (s.staged != 0) return;
  if (const auto i = first_back_of(v, s, name)) {
    // The item is copied out before the erase, which would leave a reference into the list
    // dangling.
    const auto [rack, entry, count] = s.back[*i];
    s.back.erase(s.back.begin() + static_cast<std::ptrdiff_t>(*i));
    s.staged = count;
    s.staged_from = std::pair<std::uint64_t, std::uint64_t>{rack, entry};
  }
}

}  // namespace

// ---- Terms ---------------------------------------------------------------------

bool Unit::arm_fed(std::size_t g) const {
  // The empty-chain test must come before back(). What counts is the last link: the gun is arm-fed
  // when an arm there puts rounds into a breech, whatever machinery comes earlier in the chain.
  if (g >= automation.chains.size() || !automation.chains[g] || automation.chains[g]->links.empty()) return false;
  const auto* arm = std::get_if<Link::Arm>(&automation.chains[g]->links.back().value);
  return arm && std::holds_alternative<Spot::Breech>(arm->to.value);
}

// True for guns whose breech contents are tracked round by round: limited rounds, and filled by an
// arm or by hand. An autoloader without such an arm is left out and draws on the racks as it
// fires.
bool Unit::crew_served(std::size_t g) const {
  return stores.ammo_limited && g < vehicle.guns.size() && (arm_fed(g) || !autoloaded(vehicle, g));
}

// Guns slow enough to need a loader present for the ram. The 0.5 s limit is tested on the
// calibre's nominal time, not on the chosen shell, so switching rounds doesn't change the answer.
bool Unit::heavy_hand(std::size_t g) const {
  return g < vehicle.guns.size() && !arm_fed(g) && !autoloaded(vehicle, g) && crew::nominal_load_time(vehicle, g) >= 0.5;
}

// A divisor for reload times. Lost volume counts fourfold down to a floor of 0.2: a tenth lost
// gives 0.6, and from a fifth upwards it stays at 0.2. With a condition of 0.5 the first case
// gives 0.3, so a 6 s reload takes 20 s.
double Unit::gun_factor(std::size_t g) const {
  const double b = condition(g < guns.size() ? &guns[g] : nullptr);
  const double v = volume_lost(Part{Part::Gun{static_cast<std::uint32_t>(g)}});
  return geom::max_num(1.0 - 4.0 * v, 0.2) * b;
}

// The seconds a gun's timers advance in one step. Drill speeds up hand-loaded guns alone, by a
// tenth for each level up to three: level 3 and level 5 both give 1.3/60.
double Unit::drill_step(std::size_t g) const {
  if (upgrades.drill > 0 && !arm_fed(g) && !autoloaded(vehicle, g))
    return (1.0 + 0.1 * static_cast<double>(std::min<std::uint8_t>(upgrades.drill, 3))) / 60.0;
  return crew::tick;
}

// A loader with a round in his hands or still on his way doesn't count, so the ram and a hand
// unloading stand still until he is free at the breech.
bool Unit::loader_at_breech(std::size_t g) const {
  const Thing breech{Thing::Breech{g}};
  for (const CrewMember& m : crew_members) {
    const auto* load = std::get_if<Task::Load>(&m.task.value);
    if (m.health > 0.0 && load && load->gun == g && !m.walking() && !m.carrying && reach_of(m, breech) <= 0.600000001)
      return true;
  }
  return false;
}

// ---- Cycle ---------------------------------------------------------------------

GunCycle Unit::cycle(std::size_t g) const {
  if (g >= vehicle.guns.size()) return {};
  // The chosen shell sets the base time; with none chosen, the calibre's nominal round stands in
  // for it.
  const bool chosen = g < shells.size() && shells[g];
  const double b = chosen ? world::round_load_time(*shells[g]) : crew::nominal_load_time(vehicle, g);
  GunCycle c;
  const Feed& feed = vehicle.guns[g].gun.feed;
  // With a base of 4 s and a clip of 5, shots within the clip are 1 s apart and a new clip takes 4
  // · (1 + 0.35 · 4) = 9.6 s. clip_load gives at least 1, so n - 1 can't wrap below zero.
  if (const auto* clip_feed = std::get_if<Feed::Clip>(&feed.value)) {
    const std::uint32_t n = crew::clip_load(clip_feed->rounds);
    c = {geom::max_num(0.25 * b, 0.1), b * (1.0 + 0.35 * static_cast<double>(n - 1)), n};
  } else if (std::holds_alternative<Feed::Autoloader>(feed.value)) {
    const double t = geom::max_num(0.6 * b, 0.1);
    c = {t, t, 1};
  } else {
    c = {b, b, 1};
  }
  // With limited rounds the rest of the cycle is spent bringing the round.
  if (stores.ammo_limited) {
    // The arm test comes first, so an arm-fed autoloader is scaled here too. From a base of 10 s,
    // a hand-fed single-shot gun keeps 9 s and an arm-fed one 0.9 s; a plain autoloader keeps its
    // full time. The interval within a clip is untouched.
    if (arm_fed(g)) c.time *= 0.09;
    else if (!autoloaded(vehicle, g)) c.time *= 0.9;
  }
  return c;
}

// Starts a full cycle for the shell now in shells[g], so a caller that changes the shell must
// store it first.
void Unit::restart_reload(std::size_t g) {
  if (g >= reload.size()) return;
  const GunCycle c = cycle(g);
  // The floor of 0.05 keeps a wrecked gun's time finite, at most 20 times the normal one.
  reload[g] = c.time / geom::max_num(gun_factor(g), 0.05);
  if (g < clip.size()) clip[g] = c.rounds;
  // ram is a mark on the reload timer, not a second timer. For a 9 s reload it is 8.1: the first
  // 0.9 s run by themselves, and the rest needs a loader and a round. Zero means the timer runs
  // unattended.
  if (g < gun_service.size()) gun_service[g].ram = heavy_hand(g) ? 0.9 * reload[g] : 0.0;
}

// ---- The breech ----------------------------------------------------------------

std::optional<Shell> Unit::round_in_breech(std::size_t g) const {
  // A primed breech names no rack entry, so it falls through to the chosen shell below, as do guns
  // whose breech isn't tracked.
  if (crew_served(g) && g < gun_service.size()) {
    const Breech& b = gun_service[g].breech;
    if (std::holds_alternative<Breech::Empty>(b.value)) return std::nullopt;
    if (const auto* r = std::get_if<Breech::Round>(&b.value)) {
      const Shell* s = entry_shell(vehicle, r->rack, r->entry);
      if (!s) return std::nullopt;
      // The gun's own round of that name takes precedence over the rack's.
      if (const Shell* own = vehicle.round_for(g, s->name)) return *own;
      return *s;
    }
  }
  if (g < shells.size() && shells[g]) return shells[g];
  return std::nullopt;
}

bool Unit::has_round(std::size_t g) const {
  if (g < gun_service.size() && gun_service[g].unload > 0.0) return false;
  if (!stores.ammo_limited) return true;
  // A gun whose breech the crew or an arm fill fires what is in it, even the
  // last round once the racks are empty.
  if (!crew_served(g)) return any_round_source(g);
  if (g >= gun_service.size()) return any_round_source(g);
  const GunService& s = gun_service[g];
  // A round in the breech has already left the racks, so it can be fired whatever they hold. A
  // primed breech is paid for at the shot, so it needs a source or a staged round to draw on.
  if (std::holds_alternative<Breech::Round>(s.breech.value)) return true;
  if (std::holds_alternative<Breech::Empty>(s.breech.value)) return false;
  return any_round_source(g) || s.staged > 0;
}

// ---- One step ------------------------------------------------------------------

void Unit::serve_guns(double power) {
  for (std::size_t g = 0; g < reload.size(); ++g) {
    if (g >= vehicle.guns.size()) break;
    // An autoloader without power stands still altogether: reload and unloading both keep the time
    // they have left.
    if (autoloaded(vehicle, g) && power <= 0.0) continue;
    const double step = drill_step(g);
    const bool served = crew_served(g);
    GunService* s = g < gun_service.size() ? &gun_service[g] : nullptr;
    if (s && s->unload > 0.0) {
      // Unloading: the reload waits until the round is out.
      if (arm_fed(g) || autoloaded(vehicle, g) || loader_at_breech(g)) {
        const double left = s->unload - step;
        // The small tolerance absorbs rounding from the repeated subtraction, so unloading doesn't
        // take one step more.
        if (left <= 1e-12) {
          s->unload = 0.0;
          if (served) {
            if (const auto* r = std::get_if<Breech::Round>(&s->breech.value)) {
              std::uint32_t n = 1;
              // Only what is left in the clip goes back: a clip of 5 that has fired 2 returns 3.
              if (clip_rounds(vehicle, g)) n = g < clip.size() ? clip[g] : 1;
              s->back.emplace_back(r->rack, r->entry, n);
              s->breech = Breech{Breech::Empty{}};
            }
            // shells[g] is already the new choice here, so rounds of that kind waiting to go back
            // are staged again instead of being carried away.
            if (g < shells.size() && shells[g]) stage_from_back(vehicle, *s, shells[g]->name);
          }
          restart_reload(g);
        } else {
          s->unload = left;
        }
      }
    } else {
      // The ram phase begins once the timer has fallen to the mark in ram. From there it is held,
      // not reset, whenever the round or the loader is missing.
      const bool ram_phase = s && reload[g] > 0.0 && s->ram > 0.0 && reload[g] <= s->ram + 1e-12;
      bool runs = true;
      if (ram_phase) {
        // A round already in the breech counts too: switch_rounds uses the ram to push a
        // half-unloaded round back in.
        const bool at_hand = !served || s->staged > 0 || std::holds_alternative<Breech::Round>(s->breech.value);
        runs = at_hand && loader_at_breech(g);
      }
      if (runs) reload[g] = geom::max_num(reload[g] - step, 0.0);
    }
    // A finished reload takes the next staged round (or clip) in.
    if (served && s && reload[g] <= 0.0) {
      // This runs on every step with the timer at zero, so a round staged late goes into an empty
      // breech as soon as it is there.
      s->ram = 0.0;
      if (std::holds_alternative<Breech::Empty>(s->breech.value) && s->staged > 0 && s->staged_from) {
        const std::uint32_t n = crew::load_size(vehicle, g);
        // A load may be short: 3 staged for a clip of 5 make a clip of 3. With 7 staged, 5 go in
        // and 2 remain, so staged_from must be kept for them.
        const std::uint32_t k = std::min(s->staged, n);
        const bool all = s->staged <= n;
        s->staged -= k;
        s->breech = Breech{Breech::Round{s->staged_from->first, s->staged_from->second}};
        if (all) s->staged_from.reset();
        if (n >= 2 && g < clip.size()) clip[g] = k;
      }
    }
  }
}

// ---- Firing --------------------------------------------------------------------

void Unit::gun_fired(std::size_t g) {
  // Starts the wait for the next shot, then settles what the shot used. The clip count is read
  // before it changes, since it decides both the wait and whether the breech is now empty.
  if (g >= vehicle.guns.size() || g >= reload.size()) return;
  const GunCycle c = cycle(g);
  const std::uint32_t before = g < clip.size() ? clip[g] : 1;
  double time = c.time;
  // With rounds left in the clip, the short interval applies; the last round brings the full
  // reload. A clip of 5 thus gives four intervals and then one full cycle.
  if (before >= 2) {
    if (g < clip.size()) clip[g] = before - 1;
    time = c.interval;
  } else if (g < clip.size()) {
    clip[g] = c.rounds;
  }
  reload[g] = time / geom::max_num(gun_factor(g), 0.05);
  if (g >= gun_service.size()) return;
  GunService& s = gun_service[g];
  // The ram is the closing part of the reload just started, whatever slowed it.
  s.ram = before <= 1 && heavy_hand(g) ? 0.9 * reload[g] : 0.0;
  bool charge = true;
  if (crew_served(g)) {
    // A tracked round was taken from its rack when it was fetched, so charging it again would
    // count it twice. Only a primed breech is charged at the shot.
    charge = std::holds_alternative<Breech::Primed>(s.breech.value);
    if (before <= 1) s.breech = Breech{Breech::Empty{}};
  } else {
    // switch_rounds reads this mark: without it, and with no reload running, a change of shell
    // costs no time.
    s.spent = true;
  }
  if (!charge || !stores.ammo_limited) return;
  // Racks are drawn on before staged rounds, and staged_from is dropped with the last staged one.
  if (const auto source = round_source(g)) {
    std::uint32_t& left = stores.rounds[source->rack][source->entry];
    if (left > 0) --left;
  } else if (s.staged > 0) {
    if (--s.staged == 0) s.staged_from.reset();
  }
  switch_if_empty(g);
}

// ---- Choosing rounds ------------------------------------------------------------

Result<void> Unit::select_shell(std::size_t g, const Shell& shell) {
  if (g >= vehicle.guns.size()) return std::unexpected("there is no such gun");
  const Gun& gun = vehicle.guns[g].gun;
  // Calibres may differ by less than half a millimetre. The negated test also refuses a diameter
  // that isn't a number.
  if (!(std::abs(shell.diameter - gun.caliber) < 0.0005))
    return std::unexpected(fmt::format("a {} mm gun cannot fire a {} mm shell", up_to(gun.caliber * 1000.0, 2),
                                       up_to(shell.diameter * 1000.0, 2)));
  if (stores.ammo_limited && count_rounds(shell.name, true) == 0)
    return std::unexpected(fmt::format("no {} rounds left within reach", shell.name));
  // The test asks whether a ready rack has an entry of that name, not whether rounds are left in
  // it.
  if (stores.ammo_limited && !vehicle.racks.empty() && autoloaded(vehicle, g)) {
    bool held = false;
    for (std::size_t r : crew::ready_racks_of(vehicle, g))
      if (r < vehicle.racks.size())
        for (const RackRound& e : vehicle.racks[r].rounds) held = held || e.first.name == shell.name;
    if (!held)
      return std::unexpected(fmt::format("the autoloader of the {} draws only from its ready rack, which holds no {}",
                                         vehicle.gun_name(g), shell.name));
  }
  // All checks come before the switch, so a refused shell leaves the gun as it was.
  if (auto checked = shell.check(); !checked) return checked;
  switch_rounds(g, shell);
  return {};
}

void Unit::switch_if_empty(std::size_t g) {
  // Acts when the chosen kind has run out within reach. If the first choice is refused, the old
  // shell stays.
  if (g >= shells.size() || !shells[g] || count_rounds(shells[g]->name, true) != 0) return;
  const std::vector<Shell> choices = shell_choices(g);
  if (!choices.empty()) (void)select_shell(g, choices.front());
}

void Unit::switch_rounds(std::size_t g, const Shell& fresh) {
  if (g >= shells.size()) return;
  // Kinds are told apart by name. A first choice, or a shell of the same name, replaces the stored
  // one without touching timers or rounds.
  const bool switching = shells[g] && shells[g]->name != fresh.name && g < gun_service.size();
  if (!switching) {
    shells[g] = fresh;
    return;
  }
  const Shell old = *shells[g];
  GunService& s = gun_service[g];
  const double k = unload_factor(vehicle, g);
  const double reloading = g < reload.size() ? reload[g] : 0.0;
  bool restart = false;
  // Three cases: an unloading under way goes on, a running reload starts anew for the new shell,
  // and a gun that has fired must first unload. A 10 s round takes 4.5 s by hand or 3 s in an
  // autoloader.
  if (!crew_served(g)) {
    if (s.unload > 0.0) {
    } else if (reloading > 0.0) {
      restart = true;
    } else if (s.spent) {
      s.unload = world::round_load_time(old) * k;
      s.ram = 0.0;
    }
  } else {
    // Staged rounds of another kind wait to go back; a waiting round of the new kind is staged.
    if (s.staged_from && s.staged > 0 && !entry_holds(vehicle, s.staged_from->first, s.staged_from->second, fresh.name)) {
      s.back.emplace_back(s.staged_from->first, s.staged_from->second, s.staged);
      s.staged = 0;
      s.staged_from.reset();
    }
    stage_from_back(vehicle, s, fresh.name);
    // The flag is set both ways, so switching back in time turns a loader round to the breech
    // again.
    for (CrewMember& m : crew_members)
      if (m.carrying && m.carrying->gun == g)
        m.carrying->back = !entry_holds(vehicle, m.carrying->rack, m.carrying->entry, fresh.name);
    // Unlike a loader's, rounds held by arms and carts return to the rack count at once, leaving
    // the machinery free for the new kind.
    for (ArmState& arm : automation.arms)
      if (arm.holding && arm.holding->gun == g && !entry_holds(vehicle, arm.holding->rack, arm.holding->entry, fresh.name)) {
        crew::give_back(*this, arm.holding->rack, arm.holding->entry, arm.holding->count);
        arm.holding.reset();
        arm.busy = 0.0;
      }
    for (CartState& cart : automation.carts)
      if (cart.load && cart.load->gun == g && !entry_holds(vehicle, cart.load->rack, cart.load->entry, fresh.name)) {
        crew::give_back(*this, cart.load->rack, cart.load->entry, cart.load->count);
        cart.load.reset();
      }
    // A primed breech matches neither branch and takes the new shell without delay.
    if (std::holds_alternative<Breech::Empty>(s.breech.value)) {
      restart = reloading > 0.0;
    } else if (const auto* r = std::get_if<Breech::Round>(&s.breech.value)) {
      const Shell* in = entry_shell(vehicle, r->rack, r->entry);
      const Shell& round = in ? *in : fresh;
      if (round.name == fresh.name) {
        // If a 10 s hand-loaded round has 3 s of its 4.5 s unloading left, putting it back takes
        // 1.5 s. ram equals reload, so a hand-loaded gun needs its loader for all of it.
        if (s.unload > 0.0) {
          // Putting it back takes as long as taking it out had.
          const double back_in = geom::max_num(world::round_load_time(round) * k - s.unload, 0.0);
          s.unload = 0.0;
          s.ram = back_in;
          if (g < reload.size()) reload[g] = back_in;
        }
      } else if (!(s.unload > 0.0)) {
        s.unload = world::round_load_time(round) * k;
        s.ram = 0.0;
        if (g < reload.size()) reload[g] = 0.0;
      }
    }
  }
  // The new shell must be stored before the restart, which takes its load time from shells[g].
  shells[g] = fresh;
  if (restart) restart_reload(g);
}

// ---- Starved mounts --------------------------------------------------------------

std::vector<std::size_t> Unit::starved_in(std::span<const Task> tasks, std::span<const crew::Seat> unmet) const {
  std::vector<std::size_t> out;
  for (std::size_t m = 0; m < vehicle.mounts.size(); ++m) {
    const Task lay{Task::Lay{m}};
    // Mounts that no task lays are passed over, however short of rounds they are.
    if (std::find(tasks.begin(), tasks.end(), lay) == tasks.end()) continue;
    for (std::size_t g : vehicle.mounts[m].guns) {
      const crew::Seat seat{crew::Seat::Reload, g};
      if (std::find(unmet.begin(), unmet.end(), seat) == unmet.end()) continue;
      bool starved;
      // A ready-rack gun starves when it has no source. Any other starves with an empty breech, or
      // while a reload that includes a ram is running, as that can't finish without a loader.
      if (crew::ready_rack_gun(*this, g)) {
        starved = !any_round_source(g);
      } else {
        starved = g < gun_service.size() &&
                  (std::holds_alternative<Breech::Empty>(gun_service[g].breech.value) ||
                   (g < reload.size() && reload[g] > 0.0 && gun_service[g].ram > 0.0));
      }
      if (starved) {
        out.push_back(m);
        // One starved gun is enough; stopping here lists each mount once.
        break;
      }
    }
  }
  return out;
}

}  // namespace sim
