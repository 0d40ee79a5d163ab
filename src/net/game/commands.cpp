/*
 * Carries out what players ask for during a match. Most commands find the player's live vehicle,
 * return early if the request changes nothing, and otherwise pass an operation to apply, whose
 * refusal goes back to the caller. Controls and crew priorities are also kept on the player, where
 * they do not depend on having a vehicle. Giving up a vehicle goes through death, which takes the
 * player's index and not the id.
 */
#include "net/admission/admission.hpp"
#include "net/game/game.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/scenario/returns.hpp"
#include "sim/world/world.hpp"

#include <cmath>

#include <fmt/format.h>

namespace net {

// Controls from an id that is not connected are dropped silently. The values are only stored on
// the player here; no operation is made.
void Game::set_controls(std::uint32_t player, const sim::Controls& controls) {
  if (GamePlayer* p = connected_player(player)) p->controls = quantised(controls);
}

// The name is read after the operation, so it is that of the newly chosen shell. It comes from the
// first main gun, and is empty when there is no main gun or that gun has no shell.
sim::Result<std::string> Game::cycle_shell(std::uint32_t player) {
  auto unit = live_unit(player);
  if (!unit) return std::unexpected(std::move(unit.error()));
  if (auto r = apply(Op{Op::CycleShell{*unit}}); !r) return std::unexpected(std::move(r.error()));
  const sim::Unit& u = world->units[*unit];
  for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g)
    if (u.vehicle.guns[g].main) return g < u.shells.size() && u.shells[g] ? u.shells[g]->name : std::string();
  return std::string();
}

sim::Result<void> Game::select_shell(std::uint32_t player, std::uint64_t gun, std::string_view shell) {
  auto unit = live_unit(player);
  if (!unit) return std::unexpected(std::move(unit.error()));
  return apply(Op{Op::SelectShell{*unit, gun, std::string(shell)}});
}

sim::Result<void> Game::set_hold_fire(std::uint32_t player, bool hold) {
  auto unit = live_unit(player);
  if (!unit) return std::unexpected(std::move(unit.error()));
  const sim::Unit& u = world->units[*unit];
  // A unit without automatic settings counts as not holding fire, so asking it to stop holding
  // succeeds without adding an operation to the recording.
  if ((u.auto_ && u.auto_->hold_fire) == hold) return {};
  return apply(Op{Op::HoldFire{*unit, hold}});
}

sim::Result<void> Game::set_mount_mode(std::uint32_t player, std::uint64_t mount, sim::MountMode mode) {
  auto unit = live_unit(player);
  if (!unit) return std::unexpected(std::move(unit.error()));
  const sim::Unit& u = world->units[*unit];
  // A mount with no stored mode counts as Player.
  const sim::MountMode current =
      u.auto_ && mount < u.auto_->modes.size() ? u.auto_->modes[mount] : sim::MountMode::Player;
  if (current == mode) return {};
  // Only switching to Automatic needs the research. The test for no change comes first, so a mount
  // that is already automatic gives success without reaching this check.
  if (mode == sim::MountMode::Automatic && career_mission())
    for (const auto& [id, research] : career.careers)
      if (id == player) {
        if (!research.has(sim::Unlock{sim::Unlock::AutoTurrets{}}))
          return std::unexpected("your career has not researched Automatic turrets");
        break;
      }
  return apply(Op{Op::MountMode{*unit, mount, mode}});
}

// For a player with a vehicle this means giving it up, in a career mission too. Without one the
// call changes nothing and always returns an error saying why no vehicle can be asked for.
sim::Result<void> Game::request_respawn(std::uint32_t player) {
  GamePlayer* p = connected_player(player);
  if (!p) return std::unexpected("you are not in this match");
  if (p->unit && !p->respawn_at) {
    // The distance from the start of the list turns the pointer into the index that death expects.
    death(static_cast<std::size_t>(p - players.data()), true);
    return {};
  }
  if (career_mission()) return std::unexpected("you have no vehicle in this mission any more");
  // The battle's record of the knocked-out vehicle says whether one comes:
  // with none coming, there is nothing to wait for.
  if (world->scenario && p->unit && *p->unit < world->scenario->units.size()) {
    const std::optional<sim::scenario::Return> r = sim::scenario::awaited(world->scenario->units[*p->unit]);
    if (r && r->when == sim::scenario::Return::When::Never)
      return std::unexpected("your vehicle is out and no new one comes: you watch the rest of the battle");
  }
  return std::unexpected("you are already waiting for a new vehicle");
}

sim::Result<void> Game::set_crew_priorities(std::uint32_t player, std::span<const sim::priorities::Job> order) {
  GamePlayer* p = connected_player(player);
  if (!p) return std::unexpected("you are not in this match");
  auto priorities = sim::CrewPriorities::from_list(order);
  if (!priorities) return std::unexpected(std::move(priorities.error()));
  // Stored before looking for a vehicle, so a player who is waiting can set the order too. An
  // order that from_list refuses has already returned and leaves the old one in place.
  p->priorities = *priorities;
  auto unit = live_unit(player);
  if (!unit) return {};
  if (world->units[*unit].crew_priorities == *priorities) return {};
  return apply(Op{Op::CrewPriorities{*unit, std::vector<sim::priorities::Job>(order.begin(), order.end())}});
}

sim::Result<Redeployed> Game::redeploy(std::uint32_t player) {
  GamePlayer* p = connected_player(player);
  if (!p) return std::unexpected("you are not in this match");
  if (career_mission()) return std::unexpected("in a career mission you have one vehicle: changing tank would lose it");
  if (!p->unit) return std::unexpected("you have no place in this match");
  const std::size_t index = static_cast<std::size_t>(p - players.data());
  // In the sandbox the new vehicle comes at once, even for a player who was waiting, because this
  // branch stands before the respawn check.
  if (settings.mode == Mode::Sandbox) {
    say(fmt::format("{} changed tank", p->name));
    spawn(index);
    return Redeployed::Now;
  }
  if (p->respawn_at) return Redeployed::Waiting;
  // Other modes skip this delay. For a vehicle that appeared at 100 s, a request at 112.4 s is
  // refused with 8 s to go (7.6 rounded up), and one at exactly 120 s is accepted.
  if ((settings.mode == Mode::FreeForAll || settings.mode == Mode::Teams) && p->spawned_at + 20.0 > world->time)
    return std::unexpected(fmt::format("in this mode you can change tank {} s after your vehicle appeared: {} s to go",
                                       20, static_cast<std::int64_t>(std::ceil(p->spawned_at + 20.0 - world->time))));
  death(index, true);
  return Redeployed::GaveUp;
}

}  // namespace net
