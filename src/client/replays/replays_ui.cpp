/*
 * Carries out what the Replays screen's buttons ask for and words the texts of its list. Each
 * operation changes the state in place and returns nothing: a failure ends up in the single
 * message slot, where a newer message replaces an older one. Moving or deleting a file ends with a
 * refresh of the library, so the list follows the disk. Watching a report builds on watching a
 * plain recording, and the two must run in that order. The text functions read only the settings
 * and roster passed to them and share the test for a test drive, so the list and the playback use
 * the same words.
 */
#include "client/replays/replays_ui.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "client/multiplayer/settings_lines.hpp"
#include "sim/career/missions.hpp"
#include "sim/core/utf8.hpp"

namespace client::replays {

namespace fs = std::filesystem;

// Assigning deletes the folder held until now: the local object takes over the old path and its
// destructor removes that folder on return. The source is left with an empty path, so exactly one
// object removes each folder.
SceneFolder& SceneFolder::operator=(SceneFolder&& o) noexcept {
  if (this != &o) {
    SceneFolder old(std::move(*this));
    path_ = std::exchange(o.path_, {});
  }
  return *this;
}

SceneFolder::~SceneFolder() {
  // An empty path marks an object that owns nothing, either default-made or moved from. The error
  // code keeps a folder that cannot be removed from throwing out of the destructor.
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void ReplaysUi::say(std::string text, bool error) {
  message = std::move(text);
  message_is_error = error;
}

void ReplaysUi::show_list(const fs::path& folder) {
  open = true;
  playback.reset();
  // Only another folder brings a new library, since replacing it would throw away the cache. The
  // reports are read after this because their place is worked out from the library's folder.
  if (folder != library.dir) library = Library(folder);
  library.refresh();
  refresh_reports();
  loaded = true;
}

// A failed open changes neither the playback nor its path: whatever was being watched before
// stays, and only the message tells of the failure. The watched report is dropped either way, so a
// caller that wants one must set it afterwards.
void ReplaysUi::watch(const fs::path& path) {
  open = true;
  watched_report.reset();
  auto opened = Playback::open(path);
  if (!opened) {
    say(fmt::format("Cannot open {}: {}", net::report::path_text(path), opened.error()), true);
    return;
  }
  playback = std::move(*opened);
  message.reset();
}

void ReplaysUi::watch_report(const fs::path& folder) {
  auto report = net::ReportFolder::open(folder);
  if (!report) {
    say(fmt::format("Cannot open the report: {}", report.error()), true);
    return;
  }
  const auto replay = report->replay();
  if (!replay) {
    say(fmt::format("This report has no replay ({}): open its folder to read it.", report->facts.mode), true);
    return;
  }
  watch(*replay);
  // Opening gives no result back, so success is read from the playback itself. After a failure it
  // is empty or still an earlier recording, which must not be moved to this report's moment.
  if (!playback || playback->path != *replay) return;
  playback->open_at_report(*report);
  // This comes last because opening the recording clears the watched report, and because the lines
  // above still read the report before it is moved away.
  watched_report = std::move(*report);
}

void ReplaysUi::refresh_reports() {
  const fs::path parent = library.dir.parent_path();
  reports = net::report::list(parent / "bug-reports");
}

void ReplaysUi::check(const fs::path& path) {
  // Erasing overwrites or destroys the old entry, and both stop its worker and wait for it. The
  // earlier check of this path has therefore ended before the new one starts.
  std::erase_if(verifications, [&](const Verify& v) { return v.path == path; });
  verifications.push_back(Verify::start(path));
}

void ReplaysUi::keep(const fs::path& path) {
  const fs::path folder = path.parent_path();
  if (folder.empty()) {
    say("no folder", true);
  } else if (std::error_code ec; fs::create_directories(folder / "kept", ec), ec) {
    say(fmt::format("cannot create {}: {}", net::report::path_text(folder / "kept"), ec.message()), true);
  } else if (!path.has_filename()) {
    say("no file name", true);
  } else {
    const fs::path to = folder / "kept" / path.filename();
    // The error code declared in the condition above is still in scope in this branch. That
    // condition tests the code and not the returned bool, because creating a folder that already
    // exists returns false without being an error.
    fs::rename(path, to, ec);
    if (ec) say(fmt::format("cannot move {}: {}", net::report::path_text(path), ec.message()), true);
    else say(fmt::format("Kept for good: {}", net::report::path_text(to)), false);
  }
  library.refresh();
}

void ReplaysUi::remove(const fs::path& path) {
  std::error_code ec;
  const bool gone = fs::remove(path, ec);
  // Removing a file that does not exist returns false and sets no error, so both results are
  // needed; that case gets its own wording.
  if (ec || !gone)
    say(fmt::format("Cannot delete {}: {}", net::report::path_text(path),
                    ec ? ec.message() : std::string("no such file")),
        true);
  else
    say(fmt::format("Deleted {}", net::report::path_text(path)), false);
  std::erase_if(verifications, [&](const Verify& v) { return v.path == path; });
  library.refresh();
}

// Tries the text as given first, then inside the library. With the library in "replays", the text
// "duel" is looked for as "duel", "replays/duel", "replays/duel.tvr" and "replays/kept/duel". When
// nothing exists the text comes back as a path, so that an attempt to open it can name what was
// typed; only blank text gives an empty path.
fs::path ReplaysUi::resolve_open(std::string_view text) const {
  const auto trim_quotes = [](std::string_view s) {
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return s;
  };
  // Trimmed on both sides of the quotes: a pasted path may have blanks around its quotes and also
  // within them.
  const std::string t(sim::utf8::trim(trim_quotes(sim::utf8::trim(text))));
  if (t.empty()) return {};
  const fs::path given(t);
  std::error_code ec;
  if (given.is_absolute() || fs::exists(given, ec)) return given;
  for (const fs::path& candidate : {library.dir / t, library.dir / (t + ".tvr"), library.dir / "kept" / t})
    if (fs::exists(candidate, ec)) return candidate;
  return given;
}

void ReplaysUi::close_playback() {
  playback.reset();
  library.refresh();
}

bool is_test_drive(const net::MatchSettings& s) { return s.map == "proving ground"; }

std::vector<std::string> match_lines(const net::replay::Header& h) {
  if (h.settings.career) {
    // A career mission is named as the list names it, under the map: the
    // settings' lines tell its kind and rules but never which mission it
    // was. Their own line tells the fog.
    std::vector<std::string> lines = mp::settings_lines(h.settings);
    net::MatchSettings unfogged = h.settings;
    unfogged.fog = false;
    // The mission goes in second, after the first settings line, or first if there are no lines;
    // the minimum keeps the insert position within the vector. Fog is switched off in the copy so
    // that it is not told twice.
    lines.insert(lines.begin() + std::min<std::ptrdiff_t>(1, std::ssize(lines)),
                 fmt::format("Mode: {}", mode_text(unfogged)));
    return lines;
  }
  if (!is_test_drive(h.settings)) return mp::settings_lines(h.settings);
  std::size_t driven = 0;
  for (const net::replay::PlayerEntry& p : h.players) driven += p.bot ? 0 : 1;
  std::string vehicles = fmt::format("{} vehicle{} driven", driven, driven == 1 ? "" : "s");
  if (const std::string targets = machines_text(h.settings, h.players); !targets.empty()) vehicles += ", " + targets;
  return {fmt::format("Map: {}", h.settings.map), fmt::format("Mode: {}", mode_text(h.settings)), vehicles};
}

// The order of the tests matters: a test drive wins over a career entry, and a career entry over
// the mode. A mission the table does not know is named by its id alone.
std::string mode_text(const net::MatchSettings& s) {
  if (is_test_drive(s)) return "test drive";
  const std::string_view fog = s.fog ? ", fog" : "";
  // A career mission is named as the career names it: its mode is the
  // server's means to it, and "two teams" told a mission from a skirmish
  // by nothing.
  if (s.career) {
    if (const std::optional<sim::Mission> m = sim::career::missions::mission(s.career->mission))
      return fmt::format("career {}: {}{}", s.career->mission, m->title, fog);
    return fmt::format("career {}{}", s.career->mission, fog);
  }
  // Also the answer for a mode value that matches none of the cases.
  std::string_view name = "sandbox";
  switch (s.mode) {
    case net::Mode::FreeForAll: name = "free-for-all"; break;
    case net::Mode::Teams: name = "two teams"; break;
    case net::Mode::WaveDefence: name = "wave defence"; break;
    case net::Mode::AttackDefence: name = "attack and defence"; break;
    case net::Mode::Sandbox: name = "sandbox"; break;
    case net::Mode::BossBattle: name = "boss battle"; break;
  }
  return fmt::format("{}{}", name, fog);
}

namespace {

// A player who left and joined again is listed by the match twice, under
// two ids and one name: the lists name each player once.
bool named_before(const std::vector<net::replay::PlayerEntry>& players, std::size_t i) {
  // Bots are left out of the comparison, so two bots with one name are both listed. The first
  // entry of a repeated human name is the one that counts.
  for (std::size_t j = 0; j < i; ++j)
    if (!players[j].bot && !players[i].bot && players[j].name == players[i].name) return true;
  return false;
}

}  // namespace

std::string machines_text(const net::MatchSettings& settings, const std::vector<net::replay::PlayerEntry>& players) {
  const auto bots = static_cast<std::size_t>(std::ranges::count_if(players, [](const auto& p) { return p.bot; }));
  if (bots == 0) return {};
  // The proving ground's computer-driven vehicles stand still to be shot
  // at: the list and the playback call them what the drive called them.
  const std::string_view what = is_test_drive(settings) ? "target" : "bot";
  return fmt::format("{} {}{}", bots, what, bots == 1 ? "" : "s");
}

// A roster of Ann, Ann again after rejoining, and two bots reads "Ann + 2 bots": repeated human
// names are dropped, while the bots are counted and not named.
std::string players_text(const net::MatchSettings& settings, const std::vector<net::replay::PlayerEntry>& players) {
  std::string humans;
  for (std::size_t i = 0; i < players.size(); ++i) {
    const auto& p = players[i];
    if (!p.bot && !named_before(players, i)) {
      if (!humans.empty()) humans += ", ";
      humans += p.name;
    }
  }
  const std::string robots = machines_text(settings, players);
  if (!humans.empty() && !robots.empty()) return humans + " + " + robots;
  if (!humans.empty()) return humans;
  if (!robots.empty()) return robots;
  return "nobody";
}

std::string players_tip(const net::MatchSettings& settings, const std::vector<net::replay::PlayerEntry>& players) {
  const std::string_view what = is_test_drive(settings) ? "target" : "bot";
  std::string out;
  for (std::size_t i = 0; i < players.size(); ++i) {
    const auto& p = players[i];
    if (named_before(players, i)) continue;
    if (!out.empty()) out += "\n";
    out += p.bot ? fmt::format("{} ({})", p.name, what) : p.name;
  }
  return out;
}

// "Unreadable" also covers checks that were stopped or could not start, since those carry the same
// kind of verdict; the full sentence gives the reason.
std::string verdict_short(const Verdict& v) {
  if (const auto* a = std::get_if<Verdict::Agrees>(&v.value)) return a->complete ? "OK" : "OK so far";
  if (const auto* d = std::get_if<Verdict::Differs>(&v.value)) return fmt::format("Differs at {}", match_time(d->tick));
  return "Unreadable";
}

}  // namespace client::replays
