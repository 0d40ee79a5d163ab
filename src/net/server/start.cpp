// The match start: the effective settings, the entrants (players, then the
// computer-driven units), the recording and the running game.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/career/career.hpp"
#include "net/game/stock.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/server/server.hpp"
#include "sim/world/nav_cache.hpp"
#include "sim/career/forces.hpp"
#include "sim/career/missions.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/roster/table.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace {

std::string_view mode_text(Mode m) {
  switch (m) {
    case Mode::FreeForAll: return "free-for-all";
    case Mode::Teams: return "two teams";
    case Mode::WaveDefence: return "wave defence";
    case Mode::AttackDefence: return "attack and defence";
    case Mode::Sandbox: return "sandbox";
    case Mode::BossBattle: return "boss battle";
  }
  return "";
}

std::string_view skill_text(sim::AiSkill s) {
  switch (s) {
    case sim::AiSkill::Easy: return "Easy";
    case sim::AiSkill::Normal: return "Normal";
    case sim::AiSkill::Hard: return "Hard";
  }
  return "";
}

// A kind the roster lacks panics here, so callers get a reference and need no null check.
const AcceptedDesign& roster_or_panic(sim::StockDesign kind) {
  const AcceptedDesign* d = roster_design(kind);
  if (!d) sim::panic("every stock design is in the roster");
  return *d;
}

}  // namespace

sim::Result<void> Server::start_match() {
  // A working copy: the mission's settings and the bot counts written below shape this start and
  // leave `lobby.settings` as the players set it.
  MatchSettings settings = lobby.settings;
  std::optional<sim::Mission> mission;
  if (settings.career) mission = sim::career::missions::mission(settings.career->mission);
  // An empty lobby counts as one player, so neither the mission's settings nor its enemy force is
  // worked out for zero.
  const auto members = static_cast<std::uint32_t>(std::max<std::size_t>(lobby.members.size(), 1));
  // The mission's settings replace the lobby's; of the latter only the fog choice is passed on.
  if (mission) settings = settings_for(*mission, settings.fog, members);

  std::optional<AcceptedDesign> found = stock_design_for(settings);
  const AcceptedDesign stock = found ? std::move(*found) : stock_design();
  std::vector<Entrant> entrants;
  for (const Member& m : lobby.members)
    entrants.push_back(Entrant{m.design ? *m.design : stock, m.player.name, m.player.id, false, m.player.team});
  // The seed is used up even when the start is refused below, so the next attempt runs with
  // another. The same value goes to the enemy force and to `Game::start`.
  const std::uint64_t seed = next_seed++;
  // Computer-driven units draw their ids from the lobby's own counter. When the increment wraps to
  // 0 the counter goes to 1 instead, so wrapping never makes 0 the next id. Ids taken for a start
  // that then fails are not given back.
  auto take_id = [&] {
    const std::uint32_t id = lobby.next_id;
    lobby.next_id = lobby.next_id + 1 == 0 ? 1 : lobby.next_id + 1;
    return id;
  };

  // Pairs of player id and career card, filled only in a mission and only for members who have a
  // card; otherwise it reaches `Game::start` empty.
  std::vector<std::pair<std::uint32_t, sim::CareerCard>> careers;
  if (mission) {
    // A mission puts all players on side 0, whatever team they had in the lobby; the enemy force
    // joins as side 1.
    for (Entrant& e : entrants) e.team = 0;
    for (const Member& m : lobby.members)
      if (m.career) careers.emplace_back(m.player.id, *m.career);
    std::uint32_t made = 0;
    // In a boss mission the added units fight beside the players on side 0: with `bots` at 3 they
    // are numbered Ally 1 to Ally 3.
    if (const auto* boss = std::get_if<sim::MissionKind::Boss>(&mission->kind.value)) {
      const sim::roster::Entry& heavy = sim::roster::entry(sim::StockDesign::HeavyTank);
      for (std::uint32_t k = 0; k < boss->bots; ++k)
        entrants.push_back(Entrant{roster_or_panic(sim::StockDesign::HeavyTank),
                                   fmt::format("Ally {} ({})", k + 1, heavy.class_name), take_id(), true, 0});
      made = boss->bots;
    } else if (!std::holds_alternative<sim::MissionKind::Hold>(mission->kind.value)) {
      // A Hold mission skips this branch too, so it adds no units here and `made` stays 0.
      const auto force = sim::career::missions::enemy_force(*mission, members, seed);
      for (std::size_t k = 0; k < force.size(); ++k) {
        const sim::roster::Entry& entry = sim::roster::entry(force[k].first);
        entrants.push_back(Entrant{roster_or_panic(force[k].first),
                                   fmt::format("Enemy {} ({})", k + 1, entry.class_name), take_id(), true, 1});
      }
      made = static_cast<std::uint32_t>(force.size());
    }
    // The settings passed on must agree with the entrants, so the bot count becomes the number of
    // units really added.
    settings.bots = made;
    // Outside a boss battle the split says that no bot stands with the players: five enemies give
    // {0, 5}, and a Hold mission gives {0, 0}.
    if (settings.mode == Mode::BossBattle) settings.bot_split.reset();
    else settings.bot_split = std::array<std::uint32_t, 2>{0, made};
  } else {
    std::array<std::uint32_t, 2> count{};
    // Players are counted first so that the bots can even out the sides; any team above 0 counts
    // as side 1.
    for (const Entrant& e : entrants) ++count[e.team > 0 ? 1 : 0];
    const bool split_mode =
        settings.mode == Mode::Teams || settings.mode == Mode::AttackDefence || settings.mode == Mode::Sandbox;
    const bool one_side = settings.mode == Mode::WaveDefence || settings.mode == Mode::BossBattle;
    for (std::uint32_t k = 0; k < settings.bots; ++k) {
      std::uint8_t team;
      // An explicit split goes by bot index and ignores where the players are: with {2, 3}, bots 0
      // and 1 join side 0 and the rest side 1. Without one, each bot joins the smaller side, and a
      // tie goes to side 0: three players on side 0 and four bots give sides 1, 1, 1, 0.
      if (split_mode && settings.bot_split) team = k < (*settings.bot_split)[0] ? 0 : 1;
      else if (one_side) team = 0;
      else team = count[1] < count[0] ? 1 : 0;
      ++count[team];
      const std::vector<AcceptedDesign> choices = bot_choices(settings);
      // The choices are dealt out in turn: with three of them, Bot 1 and Bot 4 get the same
      // design. The test for an empty list also keeps the remainder from dividing by zero.
      entrants.push_back(Entrant{choices.empty() ? stock_design() : choices[k % choices.size()],
                                 fmt::format("Bot {}", k + 1), take_id(), true, team});
    }
  }

  std::optional<replay::Recorder> recorder;
  std::optional<std::string> refused;
  // A recording that cannot be made does not stop the match. Either `recorder` or `refused` is set
  // after this block, never both, and the reason is kept in `not_recorded` once the match starts.
  if (config.record_dir) {
    auto r = replay::Recorder::create(*config.record_dir, settings.map, config.name);
    if (r) {
      recorder = std::move(*r);
    } else {
      log.line(fmt::format("cannot record the match in {}: {}", config.record_dir->string(), r.error().message));
      refused = replay::refused_text(*config.record_dir, r.error().message);
    }
  } else {
    refused = std::string(replay::not_kept_text);
  }
  // Copied out now because the recorder is moved into `Game::start`, and the file may still have
  // to be removed after that.
  const std::filesystem::path path = recorder ? recorder->path() : std::filesystem::path();
  // Nothing was played: no recording of it is left behind.
  const auto forget_recording = [&] {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
  };
  auto started_game = Game::start(settings, std::move(entrants), seed, std::move(recorder), std::move(careers));
  if (!started_game) {
    forget_recording();
    return std::unexpected(std::move(started_game.error()));
  }
  // The routes' thread starts before the game becomes the running match: a
  // thread the system will not start refuses the start as `Game::start`
  // would, so the lobby stays open to everyone, rather than leave the server
  // thread with a game it never announced.
  if (routes.joinable()) routes.join();
  // Each match gets a flag of its own, held jointly by the thread and the server, so it lives
  // until both have let go.
  auto done = std::make_shared<std::atomic<bool>>(false);
  NamedThread route_thread;
  try {
    route_thread = start_thread("tavrosel-routes", [work = sim::route_work(*started_game->world), done] {
      // Done also when the build fails: the world then builds what it needs itself.
      struct MarkDone {
        std::shared_ptr<std::atomic<bool>> flag;
        ~MarkDone() { flag->store(true); }
      } mark{done};
      sim::build_routes(work);
    });
  } catch (const std::system_error& e) {
    fmt::print(stderr, "could not start a thread for the match: {}\n", e.what());
    started_game->recorder.reset();  // its file closed before it goes
    forget_recording();
    return std::unexpected(fmt::format("the match could not start: {}", e.what()));
  }
  // No path below returns an error, so the server's match state is replaced only for a match that
  // really starts.
  if (started_game->recorder && !path.empty()) {
    log.line(fmt::format("recording to {}", path.string()));
    if (auto slot = last_recording->lock()) **slot = path;
  } else if (auto slot = last_recording->lock()) {
    // The last match's file is not this match's recording: "Watch the
    // replay" must not open it for this one.
    **slot = std::nullopt;
  }
  not_recorded = std::move(refused);
  // The encoder drops what it held before it is given the new world; the returned delta is
  // discarded, as the call is made for its effect on the encoder.
  encoder.clear();
  (void)encoder.delta(*started_game->world);
  started_game->outputs = Outputs{};
  // The game owns a copy, so a later change of the lobby's boss does not reach the running match.
  if (lobby.boss) started_game->boss_design = std::make_unique<AcceptedDesign>(*lobby.boss);
  // `started_game` is moved from here, so everything that reads or adjusts it has to come earlier.
  game = std::move(*started_game);
  // The previous thread was joined above, so this replaces no running one.
  routes = std::move(route_thread);
  routes_done = std::move(done);
  lobby.in_match = true;
  for (Conn& c : conns) c.synced = false;
  log.line(fmt::format("match started: {}{} on {}, {} players, {} bots ({})", mode_text(settings.mode),
                       settings.fog ? " with fog of war" : "", settings.map, lobby.members.size(), settings.bots,
                       skill_text(settings.bot_skill)));
  // Sent last, so that the lobby state going out already has `in_match` set.
  broadcast_lobby();
  return {};
}

}  // namespace net
