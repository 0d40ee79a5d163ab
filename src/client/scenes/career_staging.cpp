// The prepared career scenes: the Career screen frozen on a page with a
// played career, a mission's result, the designer checked against a new
// career, and the lobby of a hosted mission on a server of this game's own.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/career/career_scenes.hpp"
#include "client/career/career_ui.hpp"
#include "client/multiplayer/mp_scenes.hpp"
#include "client/scenes/families.hpp"
#include "net/admission/admission.hpp"
#include "net/career/career.hpp"
#include "net/lobby/lobby.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/server/host.hpp"
#include "sim/career/gate.hpp"
#include "sim/career/research.hpp"
#include "sim/career/starter.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"
#include "sim/world/world.hpp"

namespace client::scenes {

namespace {

// The lobby scene's wait: its own client connected and the lobby as the
// screen shows it, whole (a host, both players with their designs, the
// mission named).
bool lobby_complete(const Multiplayer& mp) {
  if (!mp.client) return false;
  const net::LobbyState& lobby = mp.client->lobby;
  const bool designs = lobby.players.size() >= 2 &&
                       std::all_of(lobby.players.begin(), lobby.players.end(),
                                   [](const net::LobbyPlayer& p) { return p.design.has_value(); });
  return lobby.host.has_value() && designs && lobby.settings.career.has_value() &&
         std::holds_alternative<ServerVerdict::Accepted>(mp.verdict.value);
}

// The scene's own folder for the settings file and the replays: made for
// this run only (mode 0700), never a fixed name in the shared temporary
// folder.
std::optional<std::filesystem::path> private_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrosel-scene-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  return std::filesystem::path(pattern);
}

void stage_career_lobby(TavroselApp& app) {
  using Clock = std::chrono::steady_clock;
  Multiplayer& mp = app.mp;
  const std::optional<std::filesystem::path> own = private_folder();
  if (!own) {
    std::fputs("scene: cannot make a folder of its own\n", stderr);
    return;
  }
  mp.settings_path = *own / "tavrosel-scene-settings.json";
  mp.remembered.name = std::string(career_scenes::player);
  mp.career_card = app.career.card();
  app.replace_design(sim::starter::recruit());
  const net::MatchSettings settings = net::settings_for(career_scenes::scene_mission("m04"), false, 1);

  // The host: a server in this process on the loopback address only, and
  // this game's own client in it. Its replays folder is new and empty, so
  // there is nothing to prune.
  net::ServerConfig config = host_config(mp.remembered.name, "", mp.replays_dir(), 0);
  config.bind = "127.0.0.1:0";
  config.settings = settings;
  auto server = net::spawn_local(std::move(config));
  if (!server) {
    std::fprintf(stderr, "scene: cannot host: %s\n", server.error().c_str());
    std::filesystem::remove_all(*own);
    return;
  }
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  auto joined = net::Client::connect(address, mp.remembered.name, std::nullopt);
  if (!joined) {
    std::fprintf(stderr, "scene: cannot join: %s\n", joined.error().c_str());
    std::filesystem::remove_all(*own);
    return;
  }
  const std::string design = app.editor.design.to_json();
  joined->send(net::ClientMsg{net::ClientMsg::Career{mp.career_card}});
  mp.sent_card = mp.career_card;
  joined->submit_design(design);
  mp.verdict = ServerVerdict{ServerVerdict::Waiting{}};
  mp.pick = DesignPick::make(std::nullopt, design);
  mp.client = std::move(*joined);
  mp.server = std::move(*server);
  mp.showing = true;

  // A second player from this process, with a richer career.
  sim::Career guest = sim::Career::make(career_scenes::guest).value();
  guest.points = 1000;
  for (const std::string_view key : {"budget-1", "budget-2", "crew-4", "engines-120", "scrap-bins"}) (void)guest.buy(key);
  if (auto other = net::Client::connect(address, career_scenes::guest, std::nullopt)) {
    other->send(net::ClientMsg{net::ClientMsg::Career{sim::CareerCard::of(guest)}});
    other->submit_design(sim::roster::blueprint(sim::StockDesign::LightTank).to_json());
    other->set_ready(true);
    mp.extra_clients.push_back(std::move(*other));
  } else {
    std::fprintf(stderr, "scene: %s cannot join: %s\n", std::string(career_scenes::guest).c_str(), other.error().c_str());
  }

  constexpr auto limit = std::chrono::seconds(10);
  const auto start = Clock::now();
  while (!lobby_complete(mp)) {
    if (Clock::now() - start >= limit) {
      std::fprintf(stderr, "scene: gave up waiting after %lld s\n", static_cast<long long>(limit.count()));
      break;
    }
    (void)mp.update(0.02);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  (void)mp.update(0.02);
  // The scene plays no match, so nothing is recorded: the folder goes now
  // rather than stay behind in the temporary folder. A picture run never
  // writes its settings file.
  std::filesystem::remove_all(*own);
}

// The Steppe patrol played alone from the Missions page, as "Play alone"
// starts it (a server of this game's own on 127.0.0.1, at the scenes'
// speed), 20 s into its match; with the menu over it, or the question
// before leaving it, or left, so that the Career screen says so.
void stage_mission_alone(TavroselApp& app, CareerScene scene) {
  namespace ms = mp_scenes;
  Multiplayer& mp = app.mp;
  if (!ms::begin(mp)) return;
  mp.remembered.name = std::string(career_scenes::player);
  mp.skirmish_speed = ms::scene_speed;
  app.play_mission_alone();
  if (!mp.client) {
    ms::say(fmt::format("cannot play the mission alone: {}", app.career.message.value_or("no design may go")));
    return;
  }
  ms::wait(mp, 10, [&] { return ms::holds_slot(mp); });
  ms::play(mp, 20.0, {0.0, 0.0});
  ms::freeze(mp);
  mp.scripted_controls.reset();
  mp.zoom = 7.0;
  if (scene == CareerScene::MissionMenu) mp.menu_open = true;
  if (scene == CareerScene::Leave) mp.stop_question = Stopping::LeaveMission;
  // The frame finds the mission left and says what became of it.
  if (scene == CareerScene::Left) mp.leave();
}

// The first mission of a new career played alone with the Recruit, as the
// Missions page starts it, at the zoom the match opened at: its first two
// seconds, or (`close`) driven at the scout car until it first stands
// within the 45 m its 20 mm fires from.
void stage_first_contact(TavroselApp& app, bool close) {
  namespace ms = mp_scenes;
  Multiplayer& mp = app.mp;
  if (!ms::begin(mp)) return;
  mp.remembered.name = std::string(career_scenes::player);
  mp.skirmish_speed = ms::scene_speed;
  app.career.new_name = std::string(career_scenes::third);
  app.career.start_new();
  app.career.judge_designs(app.designs_dir, app.editor.design.to_json(), editor::list_designs(app.designs_dir));
  app.play_mission_alone();
  if (!mp.client) {
    ms::say(fmt::format("cannot play the first mission: {}", app.career.message.value_or("no design may go")));
    return;
  }
  ms::wait(mp, 10, [&] { return ms::holds_slot(mp); });
  // Where the enemy stands, and how far from the player's vehicle.
  const auto enemy = [&]() -> std::optional<std::pair<sim::Vec2, double>> {
    if (!mp.client || !mp.client->session) return std::nullopt;
    const sim::World& w = mp.client->session->replica.world;
    const auto mine = mp.client->my_unit();
    if (!mine || *mine >= w.units.size()) return std::nullopt;
    for (const sim::Unit& u : w.units)
      if (u.team != w.units[*mine].team) return std::pair{u.com(), sim::geom::length(u.com() - w.units[*mine].com())};
    return std::nullopt;
  };
  if (!close) {
    ms::play(mp, 2.0, enemy() ? enemy()->first : sim::Vec2{});
  } else {
    for (double t = 0.5; t < 60.0; t += 0.25) {
      const auto e = enemy();
      if (!e || e->second <= 45.0) break;
      ms::play(mp, t, e->first);
    }
  }
  ms::freeze(mp);
  mp.scripted_controls.reset();
}

}  // namespace

void stage_career_scene(TavroselApp& app, CareerScene scene) {
  app.career.frozen = true;
  app.career.open = true;
  const auto judge = [&] { app.career.judge_designs(app.designs_dir, app.editor.design.to_json(), editor::list_designs(app.designs_dir)); };
  const auto remembered = [&](std::string last) {
    sim::Career c = career_scenes::played_career();
    c.last_design = std::move(last);
    app.career.use_career(std::move(c));
    app.career.selected = "m04";
    judge();
  };
  // The Missions page of the played career, the Steppe patrol chosen with
  // the light tank (or "The square", with its zone to take).
  const auto missions = [&] {
    app.career.use_career(career_scenes::played_career());
    app.career.selected = scene == CareerScene::MissionsTake ? "m02" : "m04";
    judge();
    for (std::size_t i = 0; i < app.career.choices.size(); ++i)
      if (app.career.choices[i].name == "light tank" && app.career.choices[i].admission.may_go()) {
        app.career.chosen = i;
        break;
      }
  };
  switch (scene) {
    case CareerScene::List: {
      const sim::Career played = career_scenes::played_career();
      sim::Career second = sim::Career::make(career_scenes::second).value();
      app.career.list = {Listed{played.name, played, app.career.folder / (played.name + ".json")},
                     Listed{second.name, second, app.career.folder / (second.name + ".json")}};
      app.career.current = played;
      app.career.page = Page::Careers;
      app.career.new_name = std::string(career_scenes::third);
      break;
    }
    case CareerScene::Missions: case CareerScene::MissionsTake: missions(); break;
    case CareerScene::Research: {
      sim::Career c = career_scenes::played_career();
      c.points += 400;
      app.career.use_career(std::move(c));
      app.career.page = Page::Research;
      app.career.focus = "hardy-1";
      break;
    }
    case CareerScene::Result: {
      sim::Career c = career_scenes::played_career();
      c.points -= std::min<std::uint32_t>(c.points, 40);
      app.career.use_career(std::move(c));
      const sim::Mission mission = career_scenes::scene_mission("m04");
      net::Results r;
      r.map = mission.map;
      r.mode = net::Mode::Teams;
      r.reason = "the enemy force was destroyed";
      r.summary = "Mission accomplished: the enemy force was destroyed";
      r.winning_team = 0;
      r.winners = {1, 2};
      r.duration_s = 140.0;
      r.scoreboard.team_scores = {2, 0};
      net::ScoreRow mine;
      mine.player = 1;
      mine.name = std::string(career_scenes::player);
      mine.unit = 0;
      mine.kills = 1;
      mine.deaths = 1;
      mine.respawn_at = 1000000.0;
      mine.connected = true;
      net::ScoreRow mate;
      mate.player = 2;
      mate.name = std::string(career_scenes::guest);
      mate.unit = 1;
      mate.kills = 1;
      mate.connected = true;
      r.scoreboard.rows = {mine, mate};
      app.career.finish(mission, r, 1);
      break;
    }
    case CareerScene::Designer: {
      sim::Career c = sim::Career::make(career_scenes::second).value();
      c.points = 60;
      if (auto bought = c.buy("budget-1"); !bought) sim::panic("the career-designer scene cannot buy budget-1: " + bought.error());
      app.career.use_career(std::move(c));
      app.career.open = false;
      app.career.checks = true;
      sim::Blueprint design = sim::starter::recruit();
      if (design.engines.empty()) sim::panic("the starter design has no engine");
      design.crew = 4;
      design.engines.front().power = 90000.0;
      design.scrap = 150.0;
      sim::samples::stow_scrap(design, -2.1, -0.95, 0.3);
      app.replace_design(std::move(design));
      app.designer.windows.show("problems");
      app.designer.windows.show("cost");
      app.status = "The Recruit with a fourth crewman, 90 kW and a scrap bin, checked against a new career";
      break;
    }
    case CareerScene::Lobby:
      app.career.use_career(career_scenes::played_career());
      app.career.open = false;
      stage_career_lobby(app);
      break;
    case CareerScene::Remembered: {
      const std::vector<sim::Blueprint> starters = sim::starter::designs();
      remembered(fmt::format("starter:{}", starters.empty() ? std::string() : starters.back().name));
      break;
    }
    case CareerScene::RememberedGone: remembered("saved:my old tank"); break;
    case CareerScene::Started:
      // A career just started on the Careers page, as its notice stands.
      app.career.new_name = std::string(career_scenes::third);
      app.career.start_new();
      judge();
      break;
    case CareerScene::Mission: case CareerScene::MissionMenu: case CareerScene::Leave: case CareerScene::Left:
      missions();
      stage_mission_alone(app, scene);
      break;
    case CareerScene::FirstContact: case CareerScene::FirstContactClose:
      stage_first_contact(app, scene == CareerScene::FirstContactClose);
      break;
  }
}

}  // namespace client::scenes
