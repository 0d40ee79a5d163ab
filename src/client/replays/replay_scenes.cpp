/*
 * Plays short bot matches through the real game code, records them in a temporary folder and puts
 * the replays screen in a fixed state picked by a scene number. Recording comes first: each match
 * is stepped in a plain loop with a fixed seed, and some files are then reopened and altered to
 * give the list unusual rows. The list is shown next, and the chosen scene may go on to watch or
 * check one of the recordings. Scenes that watch one finish seeking before they stop playback and
 * set the view.
 */
#include "client/replays/replay_scenes.hpp"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <thread>

#include <fmt/format.h>

#include "client/multiplayer/multiplayer.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/career/career.hpp"
#include "net/game/game.hpp"
#include "net/game/stock.hpp"
#include "net/platform/io.hpp"
#include "net/replay/recorder.hpp"
#include "net/replay/replay.hpp"
#include "net/report/report.hpp"
#include "sim/career/missions.hpp"
#include "sim/world/world.hpp"

namespace client::replay_scenes {

namespace fs = std::filesystem;
using net::replay::Record;

namespace {

constexpr std::uint64_t sample_fingerprint = 0x5ca1ab1e0ddba11ull;
// As a tick limit this leaves the match to end by its own rules, so it suits only settings that
// are sure to close the game, such as a time limit.
constexpr std::uint64_t no_limit = std::numeric_limits<std::uint64_t>::max();

// Score limit, lives, difficulty and the rest are fixed here; a scene that needs another value
// changes the returned copy, as scene 5 does with the score limit.
net::MatchSettings scene_settings(std::string map, net::Mode mode, std::uint32_t time_limit, std::uint32_t bots,
                                  std::uint32_t waves, bool fog, sim::AiSkill skill) {
  net::MatchSettings s;
  s.map = std::move(map);
  s.mode = mode;
  s.time_limit_s = time_limit;
  s.score_limit = 0;
  s.bots = bots;
  s.waves = waves;
  s.fog = fog;
  s.bot_skill = skill;
  s.lives = 3;
  s.difficulty = sim::Difficulty::Normal;
  s.bot_vehicles = net::BotVehicles::Stock;
  s.dummies = 0;
  s.attackers = 0;
  return s;
}

// Writes the recording back over its file after `change`; failures ignored.
template <class F>
void rewrite_scene_file(const fs::path& path, F change) {
  // The whole recording is held in memory, changed and serialised before the file is touched, so a
  // recording that cannot be opened or serialised stays as it was.
  auto r = net::replay::Replay::open(path);
  if (!r) return;
  change(*r);
  net::MemoryOutput out;
  if (!r->write(out)) return;
  const auto& bytes = out.bytes();
  (void)net::report::write_whole(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Takes the optional that record() returns, so a match that failed to record is passed over
// without a test at each call.
void restamp(const std::optional<fs::path>& path, std::string_view stamp) {
  if (path) rewrite_scene_file(*path, [&](net::replay::Replay& r) { r.header.started_utc = std::string(stamp); });
}

// A folder of this run's own, readable by this user alone.
fs::path replay_scene_folder() {
  // mkdtemp replaces the six X characters in place, so the template must be a writable string
  // ending in them. An empty path tells stage() that no folder was made.
  std::string pattern = (fs::temp_directory_path() / "tavrosel-replay-scenes-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Zero elapsed time is passed in each update, so the loop works off the pending seek without
// asking for normal playback. It returns once p.seek is clear.
void wait_for_playback(replays::Playback& p) {
  while (p.seek) p.update(0.0, 100'000'000);
}

}  // namespace

// Plays one match to its close or to tick_limit and returns the path of its recording, or nothing
// if a design, the recorder or the game could not be had.
std::optional<fs::path> record(const fs::path& folder, const net::MatchSettings& settings,
                               const std::vector<std::pair<std::string, std::uint8_t>>& players, std::uint64_t seed,
                               std::uint64_t tick_limit) {
  const net::AcceptedDesign* casemate = net::roster_design(sim::StockDesign::CasemateTank);
  const net::AcceptedDesign* carrier = net::roster_design(sim::StockDesign::GunCarrier);
  if (!casemate || !carrier) return std::nullopt;
  std::vector<net::Entrant> entrants;
  // Order in the list matters: even positions get the casemate tank, odd ones the gun carrier, and
  // numbers start at 1. With table_a the host is number 1 in a casemate tank and Bot 1 is number 2
  // in a gun carrier. The flag is false only for the entrant whose name equals host_name.
  for (std::size_t i = 0; i < players.size(); ++i)
    entrants.push_back(net::Entrant{i % 2 == 0 ? *casemate : *carrier, players[i].first, static_cast<std::uint32_t>(i + 1),
                                    players[i].first != host_name, players[i].second});
  auto recorder = net::replay::Recorder::create(folder, settings.map, fmt::format("{}'s game", host_name));
  if (!recorder) {
    std::fprintf(stderr, "scene: %s\n", recorder.error().message.c_str());
    return std::nullopt;
  }
  // The path must be read now, because the recorder is moved into the game below.
  const fs::path path = recorder->path();
  if (path.empty()) return std::nullopt;
  auto game = net::Game::start(settings, std::move(entrants), seed, std::move(*recorder), {});
  if (!game) {
    std::fprintf(stderr, "scene: %s\n", game.error().c_str());
    return std::nullopt;
  }
  while (!game->closed && game->world->tick < tick_limit) game->step();
  // Reached with an open game only when the tick limit stopped the loop. A result already decided
  // is kept with its own tick; otherwise the standings of the moment are used.
  if (!game->closed) {
    if (game->decided) game->close(*game->decided, true, game->decided_tick);
    else game->close(game->results_now("ended by the host"), false, 0);
  }
  return path;
}

// Scenes 0 to 6 have a state of their own; any other number stops at the list, as does a scene
// whose recording is missing. The first two recordings are made for every scene, the next two only
// for scenes 0 and 1.
void stage(std::uint8_t scene, replays::ReplaysUi& ui, Multiplayer& mp) {
  const fs::path root = replay_scene_folder();
  if (root.empty()) {
    std::fputs("scene: cannot make a folder of its own\n", stderr);
    return;
  }
  ui.scene_folder = replays::SceneFolder(root);
  mp.settings_path = root / "tavrosel-settings.json";
  const fs::path dir = mp.replays_dir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string host(host_name);
  const std::vector<std::pair<std::string, std::uint8_t>> table_a{{host, 0}, {"Bot 1", 1}, {"Bot 2", 0}, {"Bot 3", 1}};
  const std::vector<std::pair<std::string, std::uint8_t>> table_b{{host, 0}, {"Bot 1", 0}, {"Bot 2", 0}};
  const std::vector<std::pair<std::string, std::uint8_t>> table_c{{host, 0}, {"Bot 1", 0}, {"Bot 2", 0}, {"Bot 3", 0}};
  using net::Mode;
  const auto one = record(dir, scene_settings("Crossroads", Mode::Teams, 150, 3, 10, false, sim::AiSkill::Hard), table_a, 11,
                          no_limit);
  restamp(one, "2026-11-29T20:41:07Z");
  // There is no time limit here, so the tick limit bounds the match: at 60 ticks a second, 4500
  // ticks are 75 seconds.
  const auto two = record(dir, scene_settings("Crossroads", Mode::WaveDefence, 0, 2, 3, true, sim::AiSkill::Normal),
                          table_b, 7, 4500);
  restamp(two, "2026-11-29T21:15:52Z");
  if (scene <= 1) {
    const auto three = record(dir, scene_settings("Steppe", Mode::FreeForAll, 45, 3, 10, false, sim::AiSkill::Normal),
                              table_c, 3, no_limit);
    if (three)
      rewrite_scene_file(*three, [](net::replay::Replay& r) {
        r.header.started_utc = "2026-11-21T18:02:30Z";
        r.header.game_version = "0.0.9";
        r.header.sim_fingerprint.value = sample_fingerprint;
      });
    const auto four = record(dir, scene_settings("Rihour", Mode::Teams, 0, 3, 10, false, sim::AiSkill::Normal), table_a, 5,
                             1800);
    if (four)
      rewrite_scene_file(*four, [](net::replay::Replay& r) {
        r.header.started_utc = "2026-11-28T09:30:00Z";
        // Without its End records the file reads as a recording that stops with no ending.
        std::erase_if(r.records, [](const Record& x) { return x.get<Record::End>() != nullptr; });
      });
    (void)net::report::write_whole(dir / "half-downloaded.tvr", "not a recording");
  }
  // A skirmish of this run left at once: the list says why it has no row.
  if (scene == 0) mp.note_unrecorded(Unrecorded{"Crossroads", Mode::AttackDefence, 2.4, std::string(too_short_text)});
  // A career mission, which the list names as the career does.
  if (scene == 0)
    if (const std::optional<sim::Mission> m01 = sim::career::missions::mission("m01"))
      restamp(record(dir, net::settings_for(*m01, false, 1), {{host, 0}, {"Bot 1", 1}}, 9, 1500), "2026-11-30T08:12:40Z");
  // The recordings above are on disk by now. Scenes that add or alter a file later call
  // library.refresh() before they use it.
  ui.show_list(dir);

  if (scene == 6) {
    // A wave defence the host ended before it was decided, at its end: the
    // banner holds the result it closed with; raiders knocked out have
    // handed their units on to later ones, and keep their rows.
    const auto ended = record(dir, scene_settings("Crossroads", Mode::WaveDefence, 0, 2, 3, false, sim::AiSkill::Hard),
                              table_b, 7, 12000);
    if (!ended) return;
    restamp(ended, "2026-11-30T21:40:05Z");
    ui.library.refresh();
    ui.watch(*ended);
    if (!ui.playback) return;
    replays::Playback& p = *ui.playback;
    p.seek_to(p.last_tick);
    wait_for_playback(p);
    p.playing = false;
    p.carry = 0.0;
    ui.zoom = 3.2;
    return;
  }
  if (scene == 5) {
    // A match with a score limit and a time limit, at the tick it was
    // decided: the banner holds the result besides the scores, the limits
    // and the clocks.
    net::MatchSettings s = scene_settings("Crossroads", Mode::Teams, 60, 3, 10, false, sim::AiSkill::Hard);
    // The match can now end on score or on its 60 seconds, so it needs no tick limit.
    s.score_limit = 10;
    const auto decided = record(dir, s, table_a, 11, no_limit);
    if (!decided) return;
    restamp(decided, "2026-11-30T19:05:12Z");
    ui.library.refresh();
    ui.watch(*decided);
    // The tick to seek to comes from the final result, so a recording without one leaves the scene
    // here.
    if (!ui.playback || !ui.playback->final_result) return;
    replays::Playback& p = *ui.playback;
    p.seek_to(p.final_result->first);
    wait_for_playback(p);
    p.playing = false;
    p.carry = 0.0;
    ui.zoom = 5.0;
    return;
  }
  if (scene == 1) {
    if (one) ui.check(*one);
    if (two) {
      rewrite_scene_file(*two, [](net::replay::Replay& r) {
        // Counts Check records only and flips the lowest bit of the twentieth world value, which
        // is sure to change it. With fewer than twenty the contents stay the same. This has to
        // happen before the check of this file starts.
        std::size_t n = 0;
        for (Record& x : r.records)
          if (auto* c = std::get_if<Record::Check>(&x.value); c && ++n == 20) c->world.value ^= 1;
      });
      ui.library.refresh();
      ui.check(*two);
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      bool all = true;
      // &= does not short-circuit, so each verification is polled on every pass even when an
      // earlier one is unfinished. With none in the list the loop ends at once.
      for (replays::Verify& v : ui.verifications) all &= v.poll().has_value();
      if (all || std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Started after the wait, so nothing here waits for its outcome. The recording is found by its
    // map, since its path was local to the block that made it.
    for (const replays::Listing& l : ui.library.listings)
      if (const auto* s = l.readable(); s && s->settings.map == "Steppe") {
        ui.check(l.path);
        break;
      }
  } else if ((scene == 2 || scene == 4) && one) {
    ui.watch(*one);
    if (!ui.playback) return;
    replays::Playback& p = *ui.playback;
    const std::uint64_t mid = p.last_tick / 2;
    const replays::Marker* marker = nullptr;
    // Later matches overwrite earlier ones, so the last suitable marker in the list wins. With
    // last_tick 9000, mid is 4500 and markers up to tick 6300 count; one at 6000 gives a target of
    // 6090, a second and a half after it.
    for (const replays::Marker& m : p.markers)
      if (m.kind == replays::MarkerKind::Log && m.tick <= mid + 1800) marker = &m;
    const std::uint64_t target = marker ? marker->tick + 90 : mid;
    const std::string line = marker ? marker->text : std::string();
    p.seek_to(target);
    wait_for_playback(p);
    if (marker) {
      // The space after the name keeps "Bot 1" from matching a line about "Bot 10".
      for (const replays::UnitRow& r : p.units())
        if (r.present && line.starts_with(r.name + " ")) {
          if (r.index < p.replayer->world.units.size()) {
            p.chosen = r.index;
            p.camera = replays::CameraMode::Chosen;
          }
          break;
        }
    }
    p.playing = false;
    p.carry = 0.0;
    p.speed = 3;
    ui.zoom = 5.0;
    // The one difference between scenes 2 and 4.
    ui.pinned_scores = scene == 4;
  } else if (scene == 3 && two) {
    ui.watch(*two);
    if (!ui.playback) return;
    replays::Playback& p = *ui.playback;
    // The raiders have come on the map, some in the first team's sight and
    // some not: watched as that team saw it, the view follows the team's
    // own vehicle nearest them, shows the raiders it sees from outside
    // only and hides the others.
    const sim::World& world = p.replayer->world;
    // A raider is a unit of any team but 0. Without vision data for team 0 the answer is false.
    const auto raider_in_sight = [&] {
      for (std::size_t i = 0; i < world.units.size(); ++i)
        if (world.units[i].team != 0 && !world.units[i].is_knocked_out() && world.vision &&
            world.vision->team(0) && world.vision->team(0)->sees(static_cast<std::uint32_t>(i)))
          return true;
      return false;
    };
    // From 30 s on, the first moment the team sees a raider (two seconds
    // apart, for a minute at most).
    for (std::uint64_t t = 1800; t <= 5400; t += 120) {
      p.seek_to(t);
      wait_for_playback(p);
      if (raider_in_sight()) break;
    }
    p.playing = false;
    p.carry = 0.0;
    p.team_view = 0;
    // Compares each working vehicle of team 0 with each working raider, seen or not, at the tick
    // the search stopped on. If vehicle 0 is 300 from its closest raider and vehicle 2 is 180,
    // vehicle 2 is chosen; a tie keeps the earlier one. With no raiders left, p.chosen is not
    // changed.
    std::optional<std::pair<double, std::size_t>> nearest;
    for (std::size_t i = 0; i < world.units.size(); ++i) {
      if (world.units[i].team != 0 || world.units[i].is_knocked_out()) continue;
      for (const sim::Unit& e : world.units)
        if (e.team != 0 && !e.is_knocked_out()) {
          const double d = sim::geom::length(e.pose.pos - world.units[i].pose.pos);
          if (!nearest || d < nearest->first) nearest = std::pair{d, i};
        }
    }
    if (nearest) p.chosen = nearest->second;
    p.camera = replays::CameraMode::Chosen;
    ui.zoom = 3.2;
  }
}

}  // namespace client::replay_scenes
