// The prepared multiplayer and play scenes: each hosts a real match server
// in this process on 127.0.0.1 (a port the system picks, the loopback
// address only), joins it as the game's own player and, where the picture
// needs them, as scripted extra players, then polls the real client and
// server until the wanted moment. Every wait has a limit; one that runs out
// says so on standard error ("scene: gave up waiting after {} s") and the
// staging goes on with what it has. The server stops with the scene: it
// stays in the multiplayer state, which shuts it down on leaving or at exit.
//
// A scene's settings file and its server's recordings live in a folder made
// for the run (mode 0700, a fresh name), never under a fixed name in the
// shared temporary folder such as "tavrosel-scene-settings.json", where
// another user of the computer could have placed a file or a link first.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/scenes/families.hpp"
#include "client/multiplayer/mp_scenes.hpp"
#include "client/ui/perf.hpp"
#include "client/drive/drive_state.hpp"
#include "client/multiplayer/battle_chooser.hpp"
#include "client/multiplayer/match_ui.hpp"
#include "client/multiplayer/menu.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/recordings/auto_replay.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace client::scenes {

namespace {

// A results scene's match: hosted on Crossroads with `bots` bots and won by
// the host's team 0, the host among the winners. None when no server started.
std::optional<net::Results> hosted_win(Multiplayer& mp, const std::string& design, net::Mode mode, std::uint32_t bots) {
  const net::MatchSettings match =
      mp_scenes::settings("Crossroads", mode, 0, 0, bots, false, sim::AiSkill::Normal, std::nullopt);
  if (!mp_scenes::host(mp, design, match, 1.0)) return std::nullopt;
  net::Results r;
  r.map = "Crossroads";
  r.mode = mode;
  r.winning_team = 0;
  r.winners = {mp.client ? mp.client->you : 1};
  return r;
}

// A connected player's row of team 0 on a results scene's scoreboard.
net::ScoreRow score_row(std::uint32_t id, std::string_view name, bool bot, std::uint32_t kills) {
  net::ScoreRow s;
  s.player = id;
  s.name = std::string(name);
  s.team = 0;
  s.bot = bot;
  s.connected = true;
  s.kills = kills;
  return s;
}

// ---- The multiplayer scenes, by family --------------------------------------------------

// Their names kept to this file: a unity build shares one anonymous
// namespace among the files it joins.
namespace family {

using S = MpScene;
using net::Mode;
using sim::AiSkill;
namespace ms = mp_scenes;

// The host's lobby with two players who chat, one of them ready.
void stage_lobby(TavroselApp& app, const std::string& design) {
  const auto address =
      ms::host(app.mp, design, ms::settings("Crossroads", Mode::Teams, 600, 20, 2, false, AiSkill::Normal, std::nullopt), 1.0);
  if (!address) return;
  app.mp.host_note = host_note(std::string(ms::private_address), net::client::default_port);
  ms::extra(app.mp, *address, ms::second_name, 1, ms::twin_gun());
  ms::extra(app.mp, *address, ms::third_name, 0, ms::casemate_of_third(false));
  ms::wait(app.mp, 10, [&] { return ms::designed_players(app.mp) == 3; });
  if (!app.mp.extra_clients.empty()) {
    app.mp.extra_clients[0].set_ready(true);
    app.mp.extra_clients[0].send_chat("hi all! twin guns this time");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (app.mp.extra_clients.size() > 1) app.mp.extra_clients[1].send_chat("give me a minute, I'm moving my engine");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (app.mp.client) app.mp.client->send_chat("no hurry. Crossroads, two bots, ten minutes?");
  ms::wait(app.mp, 10, [&] {
    return ms::player_lines(app.mp) >= 3 && app.mp.client && !screens::my_ready(app.mp.client->lobby, app.mp.client->you) && ms::ready_players(app.mp) > 0;
  });
}

// Out of the fight by giving up a stuck vehicle twice, as the R key does.
void give_up(TavroselApp& app) {
  MatchInput give_up;
  give_up.restart = true;
  (void)app.mp.drive(give_up);
  (void)app.mp.update(0.1);
  (void)app.mp.drive(give_up);
}

// A match with a second player, played a while; the scoreboard, the menu or
// the wait for the next vehicle over it.
void stage_match(TavroselApp& app, MpScene scene, const std::string& design) {
  const bool steppe = scene == S::MatchSteppe;
  const net::MatchSettings match =
      steppe ? ms::settings("Steppe", Mode::FreeForAll, 600, 20, 3, false, AiSkill::Hard, std::nullopt)
             : ms::settings("Crossroads", Mode::Teams, 600, 20, 2, false, AiSkill::Normal, std::nullopt);
  if (!ms::with_second_player(app.mp, design, match, ms::scene_speed)) return;
  if (steppe) ms::play(app.mp, 30.0, {0.0, 0.0});
  else ms::play(app.mp, 40.0, {-125.0, 80.0});
  app.mp.zoom = 7.0;
  if (scene == S::Scores) app.mp.scene_scoreboard = true;
  if (scene == S::Menu) app.mp.menu_open = true;
  if (scene == S::Out) {
    give_up(app);
    if (!app.mp.extra_clients.empty()) app.mp.extra_clients.front().send_chat("where did you go?");
    ms::wait(app.mp, 5, [&] {
      if (!app.mp.client || !app.mp.client->session) return false;
      const net::Session& s = *app.mp.client->session;
      for (const net::ScoreRow& row : s.scoreboard.rows)
        if (row.player == app.mp.client->you && row.respawn_at)
          return std::max(*row.respawn_at - s.replica.world.time, 0.0) < 4.0 && ms::player_lines(app.mp) > 0;
      return false;
    });
    app.mp.chat.open = true;
    app.mp.chat.focus = true;
    app.mp.chat.draft = "stuck on the wall, back in a moment";
  }
  ms::freeze(app.mp);
}

// A short free-for-all played to its results.
void stage_results(TavroselApp& app, const std::string& design) {
  if (!ms::with_second_player(app.mp, design,
                              ms::settings("Steppe", Mode::FreeForAll, 75, 20, 4, false, AiSkill::Hard, std::nullopt), ms::scene_speed))
    return;
  ms::play(app.mp, 200.0, {0.0, 0.0});
  ms::wait(app.mp, 20, [&] { return app.mp.results.has_value(); });
  app.mp.scripted_controls.reset();
}

// A match at its time limit, decided and held a moment before its results.
void stage_decided(TavroselApp& app, MpScene scene, const std::string& design) {
  if (!ms::with_second_player(app.mp, design,
                              ms::settings("Crossroads", Mode::Teams, 12, 20, 2, false, AiSkill::Normal, std::nullopt), ms::scene_speed))
    return;
  if (scene == S::OutDecided) {
    // Out of the fight two seconds before the time limit: the next
    // vehicle would come after it, and none comes once it is decided.
    ms::play(app.mp, 10.0, {-125.0, 80.0});
    give_up(app);
  } else {
    ms::play(app.mp, 11.5, {-125.0, 80.0});
  }
  // The match decided, its results held by the match copy: the server
  // shows the end a moment before it closes the match.
  ms::wait(app.mp, 10, [&] { return app.mp.client && app.mp.client->session && app.mp.client->session->decided.has_value(); });
  ms::freeze(app.mp);
  app.mp.scripted_controls.reset();
  app.mp.zoom = 7.0;
}

// The drive workplace's battle chooser with a skirmish set up.
void stage_battle_chooser(TavroselApp& app, MpScene scene) {
  app.enter_drive();
  app.mp.skirmish_chosen = true;
  app.mp.remembered.skirmish =
      scene == S::BattleChooser         ? ms::setup("Steppe", Mode::Teams, 3, 1, false, AiSkill::Hard, std::nullopt)
      : scene == S::BattleChooserRihour ? ms::setup("Rihour", Mode::Teams, 3, 1, false, AiSkill::Normal, std::nullopt)
      : scene == S::BattleChooserWaves  ? ms::setup("Crossroads", Mode::WaveDefence, 2, 2, true, AiSkill::Normal, std::nullopt)
                                        : ms::setup("Crossroads", Mode::Teams, 2, 1, false, AiSkill::Normal, 40000u);
}

// A skirmish started against bots; whether the player holds a vehicle in it.
bool skirmish_started(TavroselApp& app, const remembered::SkirmishSetup& setup, const std::string& design) {
  if (auto started = app.mp.start_skirmish(setup, design); !started) {
    ms::say(started.error());
    return false;
  }
  ms::wait(app.mp, 10, [&] { return ms::holds_slot(app.mp); });
  return true;
}

// A skirmish of each mode played until its moment, the view on the action.
void stage_skirmish(TavroselApp& app, MpScene scene, const std::string& design) {
  struct Row {
    remembered::SkirmishSetup setup;
    double until;
    sim::Vec2 target;
    double zoom;
  };
  const Row row =
      scene == S::Skirmish
          ? Row{ms::setup("Crossroads", Mode::Teams, 3, 1, false, AiSkill::Normal, std::nullopt), 40.0, {-125, -80}, 7.0}
      : scene == S::SkirmishRihour
          ? Row{ms::setup("Rihour", Mode::Teams, 3, 1, false, AiSkill::Normal, std::nullopt), 45.0, {20, 10}, 5.0}
      : scene == S::SkirmishWaves
          ? Row{ms::setup("Crossroads", Mode::WaveDefence, 2, 2, true, AiSkill::Normal, std::nullopt), 36.0, {-40, -10}, 3.2}
      : scene == S::SkirmishAttack
          ? Row{ms::setup("Steppe", Mode::AttackDefence, 3, 2, false, AiSkill::Normal, std::nullopt), 40.0, {-25, -10}, 3.2}
          : Row{ms::setup("Crossroads", Mode::BossBattle, 2, 2, false, AiSkill::Normal, std::nullopt), 55.0, {-40, -10}, 1.7};
  app.mp.skirmish_speed = ms::scene_speed;
  if (!skirmish_started(app, row.setup, design)) return;
  ms::play(app.mp, row.until, row.target);
  ms::freeze(app.mp);
  app.mp.zoom = row.zoom;
}

// A skirmish ended from the menu ("End the battle now") 20 s in: the
// results over the skirmish's lobby.
void stage_skirmish_results(TavroselApp& app, const std::string& design) {
  app.mp.skirmish_speed = ms::scene_speed;
  if (!skirmish_started(app, ms::setup("Crossroads", Mode::Teams, 3, 1, false, AiSkill::Normal, std::nullopt), design))
    return;
  ms::play(app.mp, 20.0, {-125.0, -80.0});
  menu::end_match(app.mp);
  ms::wait(app.mp, 10, [&] { return app.mp.results.has_value(); });
  app.mp.scripted_controls.reset();
}

// A wave defence a moment after its start.
void stage_waves_start(TavroselApp& app, MpScene scene, const std::string& design) {
  const std::string map = scene == S::SkirmishWavesStart ? "Crossroads" : "Steppe";
  if (!skirmish_started(app, ms::setup(map, Mode::WaveDefence, 2, 3, false, AiSkill::Normal, std::nullopt), design))
    return;
  ms::wait(app.mp, 5, [&] { return app.mp.client && app.mp.client->session && ms::match_time(app.mp) > 0.3; });
  ms::freeze(app.mp);
  app.mp.zoom = 8.0;
}

// The lobby of a wave defence or a boss battle with a ready second player.
void stage_mode_lobby(TavroselApp& app, MpScene scene, const std::string& design) {
  const bool waves = scene == S::LobbyWaves;
  const Mode mode = waves ? Mode::WaveDefence : Mode::BossBattle;
  const auto address =
      ms::host(app.mp, design, ms::settings("Crossroads", mode, 0, 0, 2, waves, AiSkill::Normal, std::nullopt), 1.0);
  if (!address) return;
  ms::extra(app.mp, *address, ms::second_name, 0, ms::twin_gun());
  ms::wait(app.mp, 10, [&] {
    return app.mp.client && app.mp.client->lobby.players.size() == 2 && app.mp.client->lobby.settings.mode == mode;
  });
  if (!app.mp.extra_clients.empty()) {
    app.mp.extra_clients[0].set_ready(true);
    app.mp.extra_clients[0].send_chat(waves ? "ten waves with fog? I'll take the left flank" : "get round it and work on one end?");
  }
  ms::wait(app.mp, 10, [&] { return ms::player_lines(app.mp) > 0 && app.mp.client && ms::ready_players(app.mp) > 0; });
}

// A lobby whose budget the host lowers below a player's design.
// Back in the lobby after a boss battle the boss held out in: the Last match
// table lists the boss by its long name, and the host brings a design of a
// long name too.
void stage_lobby_last_match(TavroselApp& app) {
  app.editor.design.name = "casemate tank with the long-barrelled gun, mark II";
  const net::MatchSettings match =
      ms::settings("Crossroads", Mode::BossBattle, 5, 0, 0, false, AiSkill::Normal, std::nullopt);
  if (!ms::with_second_player(app.mp, app.editor.design.to_json(), match, ms::scene_speed)) return;
  ms::play(app.mp, 40.0, {0.0, 0.0});
  ms::wait(app.mp, 20, [&] { return app.mp.results.has_value(); });
  app.mp.scripted_controls.reset();
  screens::close_results(app.mp, false);
  ms::wait(app.mp, 10, [&] { return app.mp.client && app.mp.client->lobby.last_results.has_value(); });
  app.mp.scene_last_match = true;
}

void stage_budget_lobby(TavroselApp& app, const std::string& design) {
  const net::MatchSettings match = ms::settings("Crossroads", Mode::Teams, 600, 20, 0, false, AiSkill::Normal, 60000u);
  const auto address = ms::host(app.mp, design, match, 1.0);
  if (!address) return;
  const std::string hard = ms::casemate_of_third(true);
  ms::extra(app.mp, *address, ms::second_name, 1, ms::twin_gun());
  ms::extra(app.mp, *address, ms::third_name, 0, hard);
  ms::wait(app.mp, 10, [&] { return ms::designed_players(app.mp) == 3; });
  for (net::Client& c : app.mp.extra_clients) c.set_ready(true);
  ms::wait(app.mp, 10, [&] { return ms::ready_players(app.mp) == 2; });
  if (app.mp.extra_clients.size() > 1) app.mp.extra_clients[1].send_chat("hardened steel all round, 51k");
  if (app.mp.client) {
    net::MatchSettings lower = match;
    lower.budget = 40000;
    app.mp.client->set_settings(lower);
  }
  ms::wait(app.mp, 10, [&] {
    return app.mp.client && std::any_of(app.mp.client->lobby.players.begin(), app.mp.client->lobby.players.end(),
                                    [](const net::LobbyPlayer& p) { return p.problem.has_value(); });
  });
  DesignPick pick = DesignPick::make(fmt::format("{}'s hard casemate", ms::third_name), hard);
  if (app.mp.client) pick.judge(app.mp.client->lobby.settings.budget);
  app.mp.pick = std::move(pick);
  ms::wait(app.mp, 2, [&] { return app.mp.chat.entries.size() > 1; });
}

// A boss battle's results as the match writes them.
void stage_boss_results(TavroselApp& app, const std::string& design) {
  std::optional<net::Results> r = hosted_win(app.mp, design, Mode::BossBattle, 0);
  if (!r) return;
  const std::uint32_t me = r->winners.front();
  // The texts the match writes: the fight's 5:57 counts from the boss's
  // arrival, 15 s into the match's 6:12.
  r->reason = "the boss is out of the fight";
  r->summary = fmt::format(
      "The Behemoth land battleship is out of the fight after 5:57 (most damage: {}, 1410.0 litres, 9 parts "
      "knocked out)",
      ms::second_name);
  r->duration_s = 372.0;
  r->scoreboard.team_scores = {0, 0};
  const auto row = [](std::uint32_t id, std::string_view name, bool bot, std::uint32_t kills, std::uint32_t deaths,
                      std::uint32_t hits, double litres, std::uint32_t parts) {
    net::ScoreRow s = score_row(id, name, bot, kills);
    s.deaths = deaths;
    s.boss = net::BossScore{hits, litres, parts};
    return s;
  };
  r->scoreboard.rows = {row(me, ms::host_name, false, 3, 1, 41, 820.0, 5),
                        row(me + 1, ms::second_name, false, 4, 2, 63, 1410.0, 9),
                        row(me + 2, "Bot 1", true, 1, 0, 12, 190.0, 2)};
  app.mp.results = std::move(*r);
}

// A wave defence held by the player's bot team-mates: the results say
// the team knocked the raiders out, none of them the player.
void stage_waves_results(TavroselApp& app, const std::string& design) {
  std::optional<net::Results> r = hosted_win(app.mp, design, Mode::WaveDefence, 2);
  if (!r) return;
  const std::uint32_t me = r->winners.front();
  r->reason = "the last wave was beaten";
  r->summary = "The defence held: all 3 waves beaten (4 raiders knocked out by the team, 0 of them by the players)";
  r->duration_s = 251.0;
  const auto row = [](std::uint32_t id, std::string_view name, bool bot, std::uint32_t kills) {
    net::ScoreRow s = score_row(id, name, bot, kills);
    s.score = static_cast<std::int32_t>(kills);
    return s;
  };
  r->scoreboard.rows = {row(me + 1, "Bot 1", true, 3), row(me + 2, "Bot 2", true, 1), row(me, ms::host_name, false, 0)};
  r->scoreboard.team_scores = {4, 0};
  app.mp.results = std::move(*r);
}

}  // namespace family

}  // namespace

void stage_mp_scene(TavroselApp& app, MpScene scene) {
  using S = MpScene;
  using namespace family;
  if (!mp_scenes::begin(app.mp)) return;
  const std::string design = app.editor.design.to_json();
  switch (scene) {
    case S::Connect:
      app.mp.showing = true;
      app.mp.remembered.address = std::string(mp_scenes::sample_host);
      return;
    case S::Lobby: return stage_lobby(app, design);
    case S::MatchCrossroads: case S::Scores: case S::Out: case S::Menu: case S::MatchSteppe:
      return stage_match(app, scene, design);
    case S::Results: return stage_results(app, design);
    case S::ResultDelay: case S::OutDecided: return stage_decided(app, scene, design);
    case S::BattleChooser: case S::BattleChooserRihour: case S::BattleChooserWaves: case S::BattleChooserBudget:
      return stage_battle_chooser(app, scene);
    case S::Skirmish: case S::SkirmishRihour: case S::SkirmishWaves: case S::SkirmishAttack: case S::BossHud:
      return stage_skirmish(app, scene, design);
    case S::SkirmishResults: return stage_skirmish_results(app, design);
    case S::SkirmishWavesStart: case S::SkirmishWavesStartSteppe: return stage_waves_start(app, scene, design);
    case S::LobbyWaves: case S::BossLobby: return stage_mode_lobby(app, scene, design);
    case S::LobbyBudget: return stage_budget_lobby(app, design);
    case S::LobbyLastMatch: return stage_lobby_last_match(app);
    case S::BossResults: return stage_boss_results(app, design);
    case S::WavesResults: return stage_waves_results(app, design);
  }
}

namespace {

// The options a play scene forces: the scene's own settings file, the sample
// name, the layout and bot names.
void scene_options(TavroselApp& app, keys::Layout layout, options_ui::BotNames bot_names) {
  if (!mp_scenes::begin(app.mp)) return;
  options_ui::Options o;
  o.report_address.clear();
  o.camera_lean = 1.0 / 3.0;
  o.bench_threads = 0;
  o.detect_layout = true;
  o.bench_auto = false;
  o.layout = layout;
  o.bot_names = bot_names;
  o.perf = perf::PerfMode::Fps;
  o.hit_preview = options_ui::HitPreviewMode::WhatWasHit;
  o.hit_anim = options_ui::Pace::Slow;
  o.report_sending = options_ui::ReportSending::Ask;
  app.mp.remembered.options = o;
  app.mp.set_options(o);
}

}  // namespace

void stage_play_scene(TavroselApp& app, PlayScene scene) {
  using P = PlayScene;
  using net::Mode;
  using sim::AiSkill;
  namespace ms = mp_scenes;
  scene_options(app, keys::Layout::Azerty, options_ui::BotNames::Always);
  if (!app.mp.scene_folder) return;
  const std::string design = app.editor.design.to_json();
  switch (scene) {
    case P::KeysAzerty: case P::KeysQwerty:
      // The Controls page over a drive, its keys named for the layout.
      if (scene == P::KeysQwerty) scene_options(app, keys::Layout::Qwerty, options_ui::BotNames::Always);
      app.enter_drive();
      if (app.drive) {
        app.drive->quieten();
        app.drive->run_script(2.0);
      }
      app.tutorial.stage("welcome", tutorial::Page::Controls);
      return;
    case P::Lean: case P::LeanFurther: case P::MpChangeTank: {
      if (!ms::with_second_player(
              app.mp, design, ms::settings("Crossroads", Mode::Teams, 600, 20, 2, false, AiSkill::Normal, std::nullopt), ms::scene_speed, 1))
        return;
      ms::play(app.mp, 30.0, {-125.0, 80.0});
      ms::freeze(app.mp);
      app.mp.zoom = 9.0;
      app.mp.scripted_controls.reset();
      if (scene == P::MpChangeTank) {
        mp_ui::open_change_tank(app.mp, app.editor.design, app.designs_dir);
      } else {
        app.mp.scene_pointer = sim::Vec2{1180.0, 210.0};
        app.mp.scene_look_further = scene == P::LeanFurther;
      }
      return;
    }
    case P::Options: app.mp.options_open = true; return;
    case P::MpLobbySandbox: {
      net::MatchSettings sandbox = ms::settings("Crossroads", Mode::Sandbox, 0, 0, 0, false, AiSkill::Normal, std::nullopt);
      sandbox.dummies = 4;
      const auto address = ms::host(app.mp, design, sandbox, 1.0);
      if (!address) return;
      ms::extra(app.mp, *address, ms::second_name, 1, ms::twin_gun());
      ms::wait(app.mp, 10, [&] { return app.mp.client && !app.mp.client->lobby.players.empty(); });
      if (!app.mp.extra_clients.empty()) {
        app.mp.extra_clients[0].set_ready(true);
        app.mp.extra_clients[0].send_chat("sandbox! I want to try my new turret");
      }
      ms::wait(app.mp, 10, [&] { return ms::player_lines(app.mp) > 0 && ms::ready_players(app.mp) > 0; });
      return;
    }
    case P::BattleChooserSandbox:
      app.enter_drive();
      app.mp.skirmish_chosen = true;
      app.mp.remembered.skirmish = ms::setup("Steppe", Mode::Sandbox, 2, 0, false, AiSkill::Normal, std::nullopt, 4);
      return;
    case P::MpLobbyAway: {
      net::ServerConfig config = net::ServerConfig::local_config();
      config.name = fmt::format("{}'s game", ms::host_name);
      config.speed = 1.0;
      config.record_dir = app.mp.replays_dir();
      // The server offers the host's role a second after the host went
      // quiet rather than after half a minute, so that the picture can show
      // the notice without waiting that long.
      config.host_away_s = 1.0;
      auto server = net::spawn_local(std::move(config));
      if (!server) {
        ms::say(server.error());
        return;
      }
      const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
      app.mp.server = std::move(*server);
      ms::extra(app.mp, address, ms::host_name, 0, sim::samples::casemate_tank().to_json());
      ms::wait(app.mp, 5, [&] { return !app.mp.extra_clients.empty() && !app.mp.extra_clients[0].lobby.players.empty(); });
      app.mp.remembered.name = std::string(ms::third_name);
      auto own = net::Client::connect(address, ms::third_name, std::nullopt);
      if (!own) return;
      app.mp.client = std::move(*own);
      app.mp.showing = true;
      app.mp.offer_design(design);
      app.mp.client->send_chat(fmt::format("{}? are you there?", ms::host_name));
      ms::wait(app.mp, 10, [&] {
        return app.mp.client && app.mp.client->lobby.host && *app.mp.client->lobby.host != app.mp.client->you &&
               app.mp.client->lobby.host_away_s.has_value();
      });
      (void)app.mp.update(14.0);
      return;
    }
    case P::SkirmishWavesNames: {
      scene_options(app, keys::Layout::Azerty, options_ui::BotNames::MySide);
      app.mp.skirmish_speed = ms::scene_speed;
      if (auto started =
              app.mp.start_skirmish(ms::setup("Crossroads", Mode::WaveDefence, 2, 2, false, AiSkill::Normal, std::nullopt), design);
          !started) {
        ms::say(started.error());
        return;
      }
      ms::wait(app.mp, 10, [&] { return ms::holds_slot(app.mp); });
      ms::play(app.mp, 52.0, {-25.0, -5.0});
      ms::freeze(app.mp);
      app.mp.zoom = 5.0;
      app.mp.scripted_controls.reset();
      app.mp.scene_pointer = sim::Vec2{1300.0, 420.0};
      app.mp.scene_look_further = true;
      return;
    }
  }
}

}  // namespace client::scenes
