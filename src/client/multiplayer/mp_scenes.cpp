// The staging steps of the prepared multiplayer and play scenes: each hosts
// a real match server in this process on 127.0.0.1 (a port the system
// picks, the loopback address only), joins it as the game's own player
// and, where the picture needs them, as scripted extra players, then polls
// the real client and server until the wanted moment. Every wait has a limit; one that runs out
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
#include <filesystem>
#include <system_error>
#include <vector>
#include <numbers>
#include <thread>

#include <fmt/format.h>

#include "client/multiplayer/mp_scenes.hpp"

#include "client/multiplayer/battle_chooser.hpp"
#include "client/multiplayer/match_ui.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/recordings/auto_replay.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace mp_scenes {

void say(const std::string& line) {
  const std::string text = fmt::format("scene: {}\n", line);
  std::fputs(text.c_str(), stderr);
}

double match_time(const Multiplayer& mp) {
  return mp.client && mp.client->session ? mp.client->session->replica.world.time : 0.0;
}

void SceneClock::update(Multiplayer& mp) {
  const auto now = Clock::now();
  double dt = std::chrono::duration<double>(now - wall).count();
  wall = now;
  const bool in_match = mp.client && mp.client->session;
  if (in_match) {
    const double t = match_time(mp);
    if (match >= 0.0) dt = std::max(t - match, 0.0);
    match = t;
  } else {
    match = -1.0;
  }
  (void)mp.update(dt);
}

bool holds_slot(const Multiplayer& mp) {
  if (!mp.client || !mp.client->session) return false;
  for (const net::SlotInfo& s : mp.client->session->slots)
    if (s.player == mp.client->you) return true;
  return false;
}

std::size_t ready_players(const Multiplayer& mp) {
  if (!mp.client) return 0;
  return static_cast<std::size_t>(std::count_if(mp.client->lobby.players.begin(), mp.client->lobby.players.end(),
                                                [](const net::LobbyPlayer& p) { return p.ready; }));
}

std::size_t designed_players(const Multiplayer& mp) {
  if (!mp.client) return 0;
  return static_cast<std::size_t>(std::count_if(mp.client->lobby.players.begin(), mp.client->lobby.players.end(),
                                                [](const net::LobbyPlayer& p) { return p.design.has_value(); }));
}

std::size_t player_lines(const Multiplayer& mp) {
  return static_cast<std::size_t>(
      std::count_if(mp.chat.entries.begin(), mp.chat.entries.end(), [](const ChatEntry& e) { return !e.system; }));
}

// The settings of a hosted scene: the common values and the row's own.
net::MatchSettings settings(std::string map, net::Mode mode, std::uint32_t time_limit, std::uint32_t score_limit,
                            std::uint32_t bots, bool fog, sim::AiSkill skill, std::optional<std::uint32_t> budget) {
  net::MatchSettings s;
  s.map = std::move(map);
  s.mode = mode;
  s.time_limit_s = time_limit;
  s.score_limit = score_limit;
  s.bots = bots;
  s.fog = fog;
  s.bot_skill = skill;
  s.budget = budget;
  s.waves = 10;
  s.lives = 3;
  s.difficulty = sim::Difficulty::Normal;
  s.bot_vehicles = net::BotVehicles::Stock;
  s.dummies = 0;
  s.attackers = 0;
  return s;
}

remembered::SkirmishSetup setup(std::string map, net::Mode mode, std::uint32_t enemies, std::uint32_t mates, bool fog,
                                sim::AiSkill skill, std::optional<std::uint32_t> budget, std::uint32_t dummies) {
  remembered::SkirmishSetup s;
  s.map = std::move(map);
  s.mode = mode;
  s.enemies = enemies;
  s.team_mates = mates;
  s.fog = fog;
  s.skill = skill;
  s.budget = budget;
  s.waves = 10;
  s.dummies = dummies;
  s.sandbox_enemies = 0;
  s.attack = true;
  s.difficulty = sim::Difficulty::Normal;
  s.bot_vehicles = net::BotVehicles::Stock;
  return s;
}

// The scene's own folder for the settings file and the replays, and the
// host's sample name; false when no folder could be made.
bool begin(Multiplayer& mp) {
  std::optional<PrivateFolder> own = PrivateFolder::make();
  if (!own) {
    say("cannot make a folder of its own in the temporary folder");
    return false;
  }
  mp.settings_path = own->path() / "tavrosel-scene-settings.json";
  mp.scene_folder = std::move(own);
  mp.remembered.name = std::string(host_name);
  return true;
}

// The scene's server and the game's own connection to it, under the
// player's name, which the server is named after too; the address, or none
// (said on standard error).
std::optional<std::string> host(Multiplayer& mp, const std::string& design, const net::MatchSettings& match, double speed) {
  // The replays folder keeps its 50 newest automatic recordings.
  for (const std::filesystem::path& p : auto_replay::oldest_beyond(
           [&] {
             std::vector<auto_replay::Stamped> automatic;
             for (auto& s : auto_replay::recordings_in(mp.replays_dir()))
               if (auto_replay::is_automatic(s.first)) automatic.push_back(std::move(s));
             return automatic;
           }(),
           50)) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
  }
  net::ServerConfig config = net::ServerConfig::local_config();
  config.name = fmt::format("{}'s game", mp.remembered.name);
  config.settings = match;
  config.speed = speed;
  config.record_dir = mp.replays_dir();
  auto server = net::spawn_local(std::move(config));
  if (!server) {
    say(server.error());
    return std::nullopt;
  }
  const std::string address = fmt::format("127.0.0.1:{}", server->addr.port());
  auto joined = net::Client::connect(address, mp.remembered.name, std::nullopt);
  if (!joined) {
    say(joined.error());
    return std::nullopt;
  }
  mp.client = std::move(*joined);
  mp.server = std::move(*server);
  mp.showing = true;
  mp.offer_design(design);
  return address;
}

// A scripted player: joined, on its team, its design sent; kept by the state.
bool extra(Multiplayer& mp, const std::string& address, std::string_view name, std::uint8_t team, const std::string& design) {
  auto joined = net::Client::connect(address, name, std::nullopt);
  if (!joined) {
    say(fmt::format("{} cannot join: {}", name, joined.error()));
    return false;
  }
  joined->send(net::ClientMsg{net::ClientMsg::SetTeam{team}});
  joined->submit_design(design);
  mp.extra_clients.push_back(std::move(*joined));
  return true;
}

std::string twin_gun() { return sim::samples::twin_gun_carrier().to_json(); }

// The host and a second player, both ready for the match.
bool with_second_player(Multiplayer& mp, const std::string& design, const net::MatchSettings& match, double speed,
                        std::uint8_t team) {
  const auto address = host(mp, design, match, speed);
  if (!address) return false;
  extra(mp, *address, second_name, team, twin_gun());
  wait(mp, 10, [&] {
    return mp.client && mp.client->lobby.players.size() == 2 &&
           std::holds_alternative<ServerVerdict::Accepted>(mp.verdict.value);
  });
  if (!mp.extra_clients.empty()) mp.extra_clients.front().set_ready(true);
  return wait(mp, 10, [&] { return mp.client && ready_players(mp) > 0; });
}

namespace {

// The body centre of a unit in the world.
sim::Vec2 body_centre(const sim::Unit& u) {
  const sim::Vec2 b = u.body().centre;
  const double c = std::cos(u.pose.angle), s = std::sin(u.pose.angle);
  return {u.pose.pos.x + b.x * c - b.y * s, u.pose.pos.y + b.x * s + b.y * c};
}

}  // namespace

// The match started (by the host), and the player's vehicle driven toward
// the point until the match time or 30 s of real time.
void play(Multiplayer& mp, double until, sim::Vec2 target) {
  if (mp.client && !mp.client->session) mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});
  wait(mp, 10, [&] { return holds_slot(mp); });
  sim::Controls scripted;
  scripted.aim = target;
  scripted.throttle = 1.0;
  mp.scripted_controls = scripted;
  if (!mp.client) return;
  const auto start = Clock::now();
  SceneClock clock;
  while (mp.client && mp.client->session && match_time(mp) < until && Clock::now() - start < std::chrono::seconds(30)) {
    clock.update(mp);
    if (!mp.client || !mp.client->session) break;
    const sim::World& world = mp.client->session->replica.world;
    if (auto mine = mp.client->my_unit(); mp.scripted_controls && mine && *mine < world.units.size()) {
      const sim::Unit& u = world.units[*mine];
      const sim::Vec2 c = body_centre(u);
      double r = std::fmod(std::atan2(target.y - c.y, target.x - c.x) - u.pose.angle + std::numbers::pi,
                           2.0 * std::numbers::pi);
      if (r < 0.0) r += 2.0 * std::numbers::pi;
      const double w = r - std::numbers::pi;
      mp.scripted_controls->steer = std::clamp(2.0 * w, -1.0, 1.0);
      mp.scripted_controls->throttle = std::hypot(target.x - c.x, target.y - c.y) < 25.0 ? 0.0 : 1.0;
    }
    (void)mp.drive(MatchInput{});
    for (std::size_t i = 0; i < mp.extra_clients.size(); ++i) {
      net::Client& other = mp.extra_clients[i];
      (void)other.poll();
      sim::Controls c;
      c.throttle = 0.8;
      c.steer = i == 0 ? 0.25 : -0.2;
      if (other.session) {
        const sim::World& w = other.session->replica.world;
        if (auto unit = other.my_unit(); unit && *unit < w.units.size()) c.aim = body_centre(w.units[*unit]) + sim::Vec2{40.0, 0.0};
      }
      other.send_controls(c);
    }
    (void)mp.refresh_view(target);
    // A few milliseconds of real time, a tenth of a second of the match:
    // the drivers steer about as often as a player's frames would.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
}

namespace {

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// The sample casemate named for the third player, its paint all hardened
// steel when `hard`.
std::string casemate_of_third(bool hard) {
  sim::Blueprint b = sim::samples::casemate_tank();
  b.name = fmt::format("{}'s {}casemate", third_name, hard ? "hard " : "");
  if (hard) {
    const auto& table = b.materials.materials;
    std::optional<std::uint16_t> row;
    for (std::size_t i = 0; i < table.size() && !row; ++i)
      if (lower_ascii(table[i].name) == "hardened steel") row = static_cast<std::uint16_t>(i);
    if (row)
      for (sim::PaintMark& m : b.paints) m.material = sim::MaterialId(*row);
  }
  return b.to_json();
}

void freeze(Multiplayer& mp) {
  if (mp.server && mp.server->paused) mp.server->paused->store(true);
  (void)mp.update(0.1);
}

}  // namespace mp_scenes

}  // namespace client
