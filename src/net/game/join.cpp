/*
 * Takes an entrant into the match: settles the design, adds a player entry, finds a slot and hands
 * over to spawn for the vehicle. Designs sit in one list whose index is their id, so players and
 * slots refer to them by number. The entry must be in the list with its unit set before spawn
 * runs, since spawn reads both.
 */
#include "net/admission/admission.hpp"
#include "net/game/game.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

#include <fmt/format.h>

namespace net {

namespace {
// Applied by try_set_design to designs new to the match; a repeat of a known one passes even at
// 64.
constexpr std::size_t most_designs = 64;
}

std::uint64_t Game::register_design(AcceptedDesign design) {
  for (std::size_t i = 0; i < designs.size(); ++i)
    if (designs[i].json == design.json) return i;
  // The id is the index in designs, so entries must not be removed or reordered.
  const std::uint64_t id = designs.size();
  // Recorded first, because the next line moves the name and json away.
  if (recorder) recorder->design(world->tick, id, design.name, design.json);
  designs.push_back(Design{std::move(design.vehicle), std::move(design.name), std::move(design.json)});
  outputs.new_designs.push_back(id);
  return id;
}

sim::Result<void> Game::try_set_design(std::uint32_t player, AcceptedDesign design) {
  bool known = false;
  for (const Design& d : designs) known = known || d.json == design.json;
  if (!known && designs.size() >= most_designs)
    return std::unexpected(fmt::format(
        "this match already has {} designs; the next one will have to wait for the next match", most_designs));
  const std::uint64_t id = register_design(std::move(design));
  // Changes the choice alone; spawn reads it when the next vehicle comes.
  if (GamePlayer* p = connected_player(player)) p->design = id;
  return {};
}

std::optional<std::uint64_t> Game::earlier_design(std::string_view name) const {
  // The latest stint that ended: a player who came back twice goes on in
  // the vehicle of the last one.
  for (auto it = players.rbegin(); it != players.rend(); ++it)
    if (!it->bot && !it->connected && same_player_name(it->name, name)) return it->design;
  return std::nullopt;
}

void Game::join(Entrant e) {
  // Looked up before the new entry is added. A returning player's earlier design wins, and the one
  // brought along is then not registered.
  const std::optional<std::uint64_t> earlier = e.bot ? std::nullopt : earlier_design(e.name);
  const std::uint64_t design = earlier ? *earlier : register_design(std::move(e.design));
  GamePlayer p;
  p.name = e.name;
  p.design = design;
  p.id = e.id;
  p.bot = e.bot;
  p.connected = true;
  const bool team_mode = settings.mode == Mode::Teams || settings.mode == Mode::AttackDefence || settings.mode == Mode::Sandbox;
  p.team = team_mode && e.team != 0 ? 1 : 0;
  players.push_back(std::move(p));
  const std::size_t index = players.size() - 1;

  const auto joined = [&] {
    outputs.events.push_back(GameEvent{GameEvent::Joined{e.id, e.name}});
    outputs.scores_changed = true;
  };
  // Once the match is decided a newcomer is listed and announced but gets no unit.
  if (decided) {
    joined();
    return;
  }
  if (career_mission() && !e.bot && world->time > 0.0) {
    joined();
    say(fmt::format("{} joined and watches: in a career mission the vehicles are given at the start", e.name));
    return;
  }
  std::optional<std::size_t> place;
  for (std::size_t i = 0; i < slots.size() && !place; ++i)
    if (!slots[i].player && !slots[i].bot) place = i;
  if (!place) {
    // The slot has no player id yet; spawn fills it in when the vehicle comes.
    slots.push_back(SlotInfo{std::nullopt, "", false, design});
    place = slots.size() - 1;
  }
  players[index].unit = *place;
  if (world->time > 0.0) {
    joined();
    say(fmt::format("{} joined", e.name));
  }
  spawn(index);
}

void Game::set_career(std::uint32_t player, std::span<const std::string> bought) {
  sim::Research research = sim::Research::from_bought(bought);
  for (auto& [id, r] : career.careers)
    if (id == player) {
      r = std::move(research);
      return;
    }
  career.careers.emplace_back(player, std::move(research));
}

}  // namespace net
