/*
 * Plays one recording by stepping a replayer and derives from its records and its rebuilt world
 * what a viewer needs. `open` reads the records once into markers, arrivals and results; from then
 * on the replayer's world is the current moment, moved on by steps and back by a restored
 * keyframe. `seek_to` does not step: it leaves a pending `seek`, which later `update` calls work
 * off in slices and which takes the place of normal play until it clears. The camera choice and
 * the vehicle rows are worked out from the world as it stands at that tick.
 */
#include "client/replays/playback.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/replay.hpp"
#include "net/report/report.hpp"
#include "sim/core/utf8.hpp"
#include "sim/world/world.hpp"

namespace client::replays {

using net::replay::Record;

// Defaulted here and not in the header, where the replayer and the drive state are only declared:
// a unique_ptr needs the complete type to delete what it holds.
Playback::Playback() = default;
Playback::Playback(Playback&&) noexcept = default;
Playback& Playback::operator=(Playback&&) noexcept = default;
Playback::~Playback() = default;

// The leading space makes the suffix a whole word: "Ann joined" is Joined, while "Ann rejoined"
// stays Log.
MarkerKind log_kind(std::string_view text) {
  if (text.ends_with(" joined")) return MarkerKind::Joined;
  if (text.ends_with(" left")) return MarkerKind::Left;
  return MarkerKind::Log;
}

sim::Result<Playback> Playback::open(const std::filesystem::path& path) {
  auto opened = net::replay::Replayer::open(path);
  if (!opened) return std::unexpected(opened.error().display());
  Playback p;
  p.replayer = std::make_unique<net::replay::Replayer>(std::move(*opened));
  p.path = path;
  const net::replay::Replay& rec = *p.replayer->replay;
  for (const Record& r : rec.records) {
    // Taken before the kind of record is looked at, so records that yield no marker count towards
    // the length too.
    p.last_tick = std::max(p.last_tick, r.tick());
    if (const auto* o = r.get<Record::Op>()) {
      if (const auto* log = std::get_if<net::Op::Log>(&o->op.value)) p.markers.push_back({log->text, o->t, log_kind(log->text)});
      if (const auto* s = std::get_if<net::Op::Spawn>(&o->op.value)) {
        p.spawns.push_back(o->t);
        p.arrivals.push_back({o->t, static_cast<std::size_t>(s->unit), s->name, s->team});
      }
    } else if (const auto* e = r.get<Record::End>()) {
      p.markers.push_back({fmt::format("Match over: {}", e->footer.reason), e->footer.t, MarkerKind::MatchOver});
    }
  }
  // Only an end record in last place counts; without one the players come from the header and
  // there is no final result.
  const auto* end = rec.records.empty() ? nullptr : rec.records.back().get<Record::End>();
  p.players = end ? end->footer.players : rec.header.players;
  // A match the host ended before it was decided closed with the results
  // of that moment: they hold from the end record's own tick.
  if (end && end->footer.results) {
    p.final_result = std::pair{end->footer.decided.value_or(end->footer.t), *end->footer.results};
    p.decided = end->footer.decided;
  }
  // The camera starts on the first player who is not a bot, matched to a unit by name. A name the
  // world does not hold at opening leaves `chosen` at 0.
  const auto human = std::find_if(p.players.begin(), p.players.end(), [](const auto& e) { return !e.bot; });
  if (human != p.players.end()) {
    const auto& units = p.replayer->world.units;
    const auto u = std::find_if(units.begin(), units.end(), [&](const sim::Unit& x) { return x.name == human->name; });
    if (u != units.end()) p.chosen = static_cast<std::size_t>(u - units.begin());
  }
  return p;
}

void Playback::open_at_report(const net::ReportFolder& report) {
  const net::ReportFacts& f = report.facts;
  std::optional<std::uint64_t> vehicle;
  // The vehicle the camera was on goes before the player's own; the index is checked against the
  // world before it is used.
  if (f.camera_vehicle) vehicle = f.camera_vehicle->unit;
  else if (f.player_vehicle) vehicle = f.player_vehicle->unit;
  markers.push_back({fmt::format("Bug report: {}", report.title()), f.tick, MarkerKind::Report});
  // The new marker was appended last, so the stable sort puts it after the others of its own tick.
  std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.tick < b.tick; });
  if (vehicle && *vehicle < replayer->world.units.size()) {
    chosen = static_cast<std::size_t>(*vehicle);
    camera = CameraMode::Chosen;
  }
  // A report at tick 1500 opens at 900 and one at 400 opens at 0; the test keeps the unsigned
  // subtraction from wrapping.
  seek_to(f.tick >= 600 ? f.tick - 600 : 0);
  // Pausing does not hold up the seek just begun, because `update` looks at `seek` before
  // `playing`.
  playing = false;
  carry = 0.0;
}

bool Playback::stopped() const {
  return replayer->ended || replayer->failed || replayer->next >= replayer->replay->records.size();
}

std::uint64_t Playback::tick() const { return replayer->world.tick; }
double Playback::time() const { return replayer->world.time; }
std::uint64_t Playback::shown_tick() const { return seek ? seek->target : tick(); }

bool Playback::step_once() { return replayer->step(); }

void Playback::update(double dt, std::uint32_t budget_ns) {
  if (seek) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto budget = std::chrono::nanoseconds(budget_ns);
    std::uint64_t steps = 0;
    while (tick() < seek->target) {
      if (!step_once()) break;
      // The clock is read after the steps, so even a budget of 0 moves the seek on by up to 16
      // ticks a frame. One second is the ceiling whatever the budget.
      if (++steps % 16 == 0) {
        const auto spent = Clock::now() - start;
        if (spent >= std::chrono::seconds(1) || spent >= budget) break;
      }
    }
    // A replay that can go no further also ends the seek; otherwise the target would never be
    // reached and normal play never resume.
    if (tick() >= seek->target || replayer->ended || replayer->failed ||
        replayer->next >= replayer->replay->records.size())
      seek.reset();
  } else {
    if (std::isfinite(dt) && playing) {
      const double x = std::clamp(dt, 0.0, 0.1);
      // Whole ticks are stepped and the fraction is carried: at speed 1, frames of 0.02 s are 1.2
      // ticks each, so the first steps 1 and carries 0.2, and the fifth steps 2. At speed 8 a
      // frame of 0.1 s steps 48.
      const double ticks = x * speeds[std::min<std::size_t>(speed, 5)] / (1.0 / 60.0) + carry;
      // The small addend lets a sum a rounding error short of a whole tick count as that tick;
      // `ticks - n` may then be just below zero, hence the max.
      const double n = std::floor(ticks + 1e-9);
      carry = std::max(ticks - n, 0.0);
      for (double i = 0; i < n; ++i)
        if (!step_once()) break;
    }
    if (stopped()) {
      playing = false;
      carry = 0.0;
    }
  }
  if (camera == CameraMode::Action) follow_action();
}

bool Playback::may_follow(std::size_t unit) const {
  const std::vector<sim::Unit>& units = replayer->world.units;
  return unit < units.size() && (!team_view || units[unit].team == *team_view);
}

void Playback::settle_chosen() {
  const std::vector<sim::Unit>& units = replayer->world.units;
  // A knocked-out vehicle stays chosen as long as it may be followed; its state matters only when
  // a replacement is sought.
  if (may_follow(chosen)) return;
  std::optional<std::size_t> any;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (!may_follow(i)) continue;
    if (!units[i].cleared && !units[i].is_knocked_out()) {
      chosen = i;
      return;
    }
    if (!any) any = i;
  }
  if (any) chosen = *any;
}

void Playback::follow_action() {
  const sim::World& w = replayer->world;
  const double now = w.time;
  // Holds each switch for three seconds. After a seek back `switched_at` may lie in the future,
  // and the first test then lets the camera switch at once.
  if (switched_at <= now && now - switched_at < 3.0) return;
  std::optional<std::pair<double, std::uint64_t>> best;
  const auto meet = [&](double at, std::uint64_t shooter) {
    // An out-of-range shooter is cut to the unit count, which `may_follow` refuses, so narrowing
    // it cannot turn it into a valid index.
    if (!may_follow(static_cast<std::size_t>(std::min<std::uint64_t>(shooter, w.units.size())))) return;
    // The latest shot of the last three seconds wins; on equal times the one met later does, so
    // `shots` go before `flying`.
    if (now - at < 3.0 && (!best || at >= best->first)) best = std::pair{at, shooter};
  };
  for (const auto& f : w.flying) meet(f.fired_at, f.shooter);
  for (const auto& s : w.shots) meet(s.time, s.shooter);
  if (best && best->second < w.units.size() && best->second != chosen) {
    chosen = static_cast<std::size_t>(best->second);
    switched_at = now;
  }
}

bool Playback::seek_to(std::uint64_t target) {
  const std::uint64_t c = std::min(target, last_tick);
  const std::uint64_t f = tick();
  std::uint64_t from = f;
  if (c < f) {
    // Going back lands on a keyframe at or before the target. From tick 1000 to 700 with a
    // keyframe at 600, the seek is from 600 with 100 remaining; `c - from` relies on the landing
    // not being past `c`.
    replayer->restore(c);
    from = tick();
  }
  carry = 0.0;
  if (tick() != c) {
    seek = Seek{from, c - from, c};
    return true;
  }
  // Already at the target: a seek still pending from an earlier call is dropped as well.
  seek.reset();
  return false;
}

std::vector<std::uint8_t> Playback::teams(std::span<const sim::Unit> units) {
  std::vector<std::uint8_t> out;
  for (const sim::Unit& u : units) out.push_back(u.team);
  std::sort(out.begin(), out.end());
  // `unique` removes only neighbouring duplicates, so it depends on the sort above.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string Playback::team_name(std::uint8_t team) const {
  const std::string numbered = fmt::format("Team {}", team + 1);
  if (replayer->replay->header.settings.mode != net::Mode::FreeForAll) return numbered;
  // Every vehicle the team has had, spawned by the recording or there from
  // its first tick: one name among them is the player's.
  const std::string* name = nullptr;
  // Remembers the first name met and returns false at the first different one, which sends the
  // caller back to the numbered name.
  const auto take = [&](const std::string& n) {
    if (!name) name = &n;
    return *name == n;
  };
  for (const Arrival& a : arrivals)
    if (a.team == team && !take(a.name)) return numbered;
  for (const sim::Unit& u : replayer->world.units)
    if (u.team == team && !take(u.name)) return numbered;
  return name && !sim::utf8::trim(*name).empty() ? *name : numbered;
}

std::vector<UnitRow> Playback::units() const {
  // A vehicle is its unit and its name: a player's or a dummy's new vehicle
  // in the same unit keeps the row, another raider in it gets its own.
  struct Seen {
    std::uint64_t tick;
    std::size_t unit;
    // Points into `arrivals` or the world's units, neither of which changes during the call.
    const std::string* name;
    std::uint8_t team;
  };
  std::vector<Seen> seen;
  const auto known = [&](std::size_t unit, const std::string& name) {
    return std::any_of(seen.begin(), seen.end(), [&](const Seen& s) { return s.unit == unit && *s.name == name; });
  };
  const std::uint64_t now = tick();
  for (const Arrival& a : arrivals) {
    // Stopping at the first later arrival relies on `arrivals` being in ascending tick order.
    if (a.tick > now) break;
    if (!known(a.unit, a.name)) seen.push_back({a.tick, a.unit, &a.name, a.team});
  }
  const auto& us = replayer->world.units;
  // Units the recording did not spawn were there from its first tick.
  for (std::size_t i = 0; i < us.size(); ++i)
    if (!known(i, us[i].name)) seen.push_back({0, i, &us[i].name, us[i].team});
  std::stable_sort(seen.begin(), seen.end(),
                   [](const Seen& a, const Seen& b) { return a.tick != b.tick ? a.tick < b.tick : a.unit < b.unit; });
  std::vector<UnitRow> rows;
  rows.reserve(seen.size());
  for (const Seen& s : seen) {
    // The unit may carry another vehicle by now. If so, the row counts as out and keeps the team
    // noted when it was added.
    const bool present = s.unit < us.size() && us[s.unit].name == *s.name;
    // A name missing from the players is shown as a bot.
    const auto entry = std::find_if(players.begin(), players.end(), [&](const auto& e) { return e.name == *s.name; });
    rows.push_back(UnitRow{*s.name, s.unit, entry == players.end() || entry->bot,
                           !present || us[s.unit].is_knocked_out(), present ? us[s.unit].team : s.team, present});
  }
  return rows;
}

// Counts like `units` but without the cut at the current tick, so arrivals still to come are
// included; the result is never below the rows shown now.
std::size_t Playback::most_rows() const {
  std::vector<std::pair<std::size_t, const std::string*>> seen;
  const auto known = [&](std::size_t unit, const std::string& name) {
    return std::any_of(seen.begin(), seen.end(), [&](const auto& s) { return s.first == unit && *s.second == name; });
  };
  for (const Arrival& a : arrivals)
    if (!known(a.unit, a.name)) seen.emplace_back(a.unit, &a.name);
  const auto& us = replayer->world.units;
  for (std::size_t i = 0; i < us.size(); ++i)
    if (!known(i, us[i].name)) seen.emplace_back(i, &us[i].name);
  return std::max(seen.size(), units().size());
}

}  // namespace client::replays
