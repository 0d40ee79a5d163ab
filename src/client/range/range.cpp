/*
 * Turns simulated shots into something the range can play back, and decides which round stays
 * loaded as designs and guns change. A `Shot` works out its log lines, marks and duration once,
 * when it is built; the playhead functions then read the last entry of `shots`, moving `time`
 * between 0 and that shot's duration. The round lives in `shell`, with `preset` saying where it
 * came from: a stock index, the design, or nowhere saved. The two must change together, so
 * switches to another round go through `open` or `select_preset`, which also raise `opened`. The
 * free functions at the end name parts, place traces and wounds, and total the armour cut away.
 */
#include "client/range/range.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>

#include <fmt/format.h>
#include <numbers>

#include "client/range/hit_preview.hpp"
#include "sim/armour/material.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::range {

namespace {

// The total order of 64-bit floats (-NaN < -inf < ... < -0 < +0 < ... < +NaN)
// as a signed key.
std::int64_t total_key(double x) {
  // A float's bits read as a signed integer already sort correctly when positive. For a negative
  // number the shift gives a mask of 63 ones, and the xor flips everything but the sign, so that a
  // larger magnitude sorts lower: -2 comes before -1.
  const auto bits = std::bit_cast<std::int64_t>(x);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

template <class Kind>
bool is(const sim::Event& e) {
  return std::holds_alternative<Kind>(e.event.value);
}

std::string_view plural(std::uint64_t n) { return n == 1 ? "" : "s"; }

}  // namespace

std::vector<Mark> marks_of(const sim::ShotResult& result) {
  std::vector<Mark> marks;
  for (const sim::Event& e : result.events) {
    // These events leave no mark to step to, though the shot's log still has a line for each of
    // them.
    if (is<sim::EventKind::Spent>(e) || is<sim::EventKind::LeftRange>(e)) continue;
    marks.push_back({e.time, e.projectile == 0});
  }
  // Comparing keys instead of the doubles keeps this a valid ordering even when a time is NaN,
  // which plain `<` would break. The shell's event goes first within a time, and the pass below
  // relies on that: a fragment and the shell both at 0.002 s leave one mark, with `by_shell` set.
  std::ranges::stable_sort(marks, [](const Mark& a, const Mark& b) {
    const std::int64_t ka = total_key(a.t), kb = total_key(b.t);
    if (ka != kb) return ka < kb;
    return a.by_shell && !b.by_shell;
  });
  // Of each run of equal times the first, the shell's when it has one.
  std::vector<Mark> kept;
  for (const Mark& m : marks)
    if (kept.empty() || total_key(kept.back().t) != total_key(m.t)) kept.push_back(m);
  return kept;
}

double duration_of(std::span<const Mark> marks, const sim::ShotResult& result) {
  double segments_end = 0.0;
  bool any = false;
  for (const sim::TraceSegment& s : result.segments) {
    // One NaN end time would otherwise stick or vanish depending on where it stood in the list.
    if (std::isnan(s.t1)) continue;
    segments_end = any ? std::max(segments_end, s.t1) : s.t1;
    any = true;
  }
  double d = segments_end;
  if (!marks.empty()) {
    const double last = marks.back().t;
    // A long quiet tail after the last mark is cut to a fifth of that mark's time. With the last
    // mark at 0.010 s, segments ending at 0.050 s give 0.012 s, segments ending at 0.011 s give
    // 0.011 s, and segments ending at 0.008 s give 0.010 s, so the last mark stays reachable.
    d = std::max(last, std::min(1.2 * last, segments_end));
  }
  // Never negative, and a number: the timeline's clamps rest on it.
  return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

Shot::Shot(std::string name_, sim::ShotResult result_, std::vector<sim::Pose> poses_,
           std::span<const sim::Material> materials, std::uint64_t seed_)
    : name(std::move(name_)), result(std::move(result_)), poses(std::move(poses_)), seed(seed_) {
  lines.reserve(result.events.size());
  for (const sim::Event& e : result.events) lines.push_back({e.describe(materials), e.time, e.projectile == 0});
  // The marks come first because the duration is measured from the last of them.
  marks = marks_of(result);
  duration = duration_of(marks, result);
}

std::string Shot::summary() const {
  if (result.projectiles == 0) return fmt::format("{}: nothing was fired", name);
  std::uint64_t perforations = 0, by_shell = 0;
  bool ricochet = false, stopped = false;
  for (const sim::Event& e : result.events) {
    if (is<sim::EventKind::Perforation>(e)) {
      ++perforations;
      // Projectile 0 is the shell, so its perforations are counted in both figures: the total
      // includes those by the shell.
      if (e.projectile == 0) ++by_shell;
    }
    if (e.projectile == 0 && is<sim::EventKind::Ricochet>(e)) ricochet = true;
    if (e.projectile == 0 && is<sim::EventKind::Stopped>(e)) stopped = true;
  }
  std::string out;
  if (report) {
    // The report knows which part the shell met and how far into it it
    // got; "stopped in armour" said so of an engine and a track alike.
    out = fmt::format("{} (seed {}; {} projectile{} simulated, {} perforation{}, {} by the shell)",
                      hit_preview::outcome_text(*report), seed, result.projectiles, plural(result.projectiles),
                      perforations, plural(perforations), by_shell);
  } else {
    out = fmt::format("{} (seed {}): {} projectile{} simulated, {} perforation{} ({} by the shell)", name, seed,
                      result.projectiles, plural(result.projectiles), perforations, plural(perforations), by_shell);
    if (ricochet) out += ", shell ricocheted";
    if (stopped) out += ", shell stopped in armour";
  }
  if (result.truncated) out += " - TRUNCATED at the projectile cap";
  return out;
}

RangeState::RangeState() {
  std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  std::size_t i = 0;
  while (i < stock.size() && stock[i].name != "75 mm AP") ++i;
  // Without the named round the first stock round serves. With no stock at all, `shell` stays
  // default-built and `preset` is 0.
  if (i == stock.size()) i = 0;
  if (!stock.empty()) shell = std::move(stock[i]);
  preset = i;
}

void RangeState::select_preset(std::size_t index) {
  std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  if (index >= stock.size()) return;
  shell = std::move(stock[index]);
  preset = index;
  ++opened;
}

void RangeState::open(sim::ShellDesign round, std::size_t source) {
  shell = std::move(round);
  preset = source;
  ++opened;
}

bool RangeState::own_round() const {
  // The markers are tested before the stock list because both are huge values that the range check
  // below would take for the player's own round.
  if (preset == unsaved_marker) return true;
  if (preset == design_marker) return false;
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  // An edit to a stock round is noticed by comparing it whole with the stock, so undoing the edit
  // by hand makes it a stock round again. The size check also guards the index.
  return preset >= stock.size() || shell != stock[preset];
}

std::string own_name(std::string_view name, std::span<const sim::ShellDesign> shells) {
  // Stock rounds by their name in any letter case, as a rack finds them.
  const auto taken = [&](std::string_view n) {
    // Stock names clash in any letter case, the design's shells only on an exact match.
    return sim::shell_model::stock_round(n).has_value() ||
           std::ranges::any_of(shells, [&](const sim::ShellDesign& s) { return s.name == n; });
  };
  if (!taken(name)) return std::string(name);
  // The suffix goes on the name as given: a taken "A (edited)" becomes "A (edited) (edited)", not
  // "A (edited 2)".
  std::string out = fmt::format("{} (edited)", name);
  for (std::size_t n = 2; taken(out); ++n) out = fmt::format("{} (edited {})", name, n);
  return out;
}

std::optional<std::string> RangeState::follow_new_design(std::span<const sim::ShellDesign> shells) {
  if (own_round()) {
    // Under a name of its own: a stock round's name, or one of the new
    // design's shells', would have it taken for that round, by the racks
    // that stow it and on the shots fired.
    std::string name = own_name(shell.name, shells);
    // A round that is already unsaved and has a free name is left alone, since `open` would raise
    // `opened` and start a new history session in the round editor for nothing.
    if (name != shell.name || preset != unsaved_marker) {
      sim::ShellDesign round = shell;
      round.name = std::move(name);
      open(std::move(round), unsaved_marker);
    }
    return shell.name;
  }
  // An untouched stock round does not depend on the design, so it stays.
  if (preset != design_marker) return std::nullopt;
  const auto same = std::find_if(shells.begin(), shells.end(),
                                 [&](const sim::ShellDesign& s) { return s.name == shell.name; });
  if (same != shells.end()) {
    // The match is by name only, so the new design's version replaces the old one even where their
    // figures differ.
    open(*same, design_marker);
    return std::nullopt;
  }
  // A fresh state is built just to learn the default round; the shots, the gun and the other
  // switches of this one stay as they are.
  const RangeState first;
  open(first.shell, first.preset);
  return std::nullopt;
}

std::string with_round_kept(std::string_view line, std::string_view name) {
  const std::string kept = fmt::format("Unsaved round '{}' stays open on the range", name);
  if (line.empty()) return kept;
  return fmt::format("{}{} {}", line, line.ends_with('.') ? "" : ".", kept);
}

// Only `preset` changes here. The round itself is the same, so `opened` is not raised and the
// editor's history goes on.
void RangeState::follow_design_shells(std::span<const sim::ShellDesign> shells) {
  if (preset == design_marker) {
    // Leaving the design is judged by name, but rejoining it below needs the whole round to be
    // equal, so an unsaved round that merely shares a name is not taken for the design's.
    if (std::ranges::none_of(shells, [&](const sim::ShellDesign& s) { return s.name == shell.name; }))
      preset = unsaved_marker;
  } else if (preset == unsaved_marker) {
    if (std::ranges::find(shells, shell) != shells.end()) preset = design_marker;
  }
}

std::vector<double> crew_health_at(const Shot& shot, std::span<const double> after, double t) {
  std::vector<double> health(after.begin(), after.end());
  if (!shot.report) return health;
  const hit_preview::Shown shown(*shot.report, 1);
  const hit_preview::Timeline& line = *shown.timeline;
  // The timeline's crew entries run in step with the report's harms, one index serving both.
  for (std::size_t k = 0; k < shot.report->crew.size() && k < line.crew.size(); ++k) {
    const sim::hit_report::CrewHarm& harm = shot.report->crew[k];
    if (!harm.member || !harm.health || *harm.member >= health.size()) continue;
    // Progress along the hit is turned back into shot time: with origin 0.002, length 0.010 and
    // progress 0.5 the harm shows at 0.007 s. From that very moment on, the later health stands.
    const double at = line.origin + line.crew[k] * line.length;
    if (t < at) health[*harm.member] = harm.health->first;
  }
  return health;
}

bool fires_from(const sim::ShellDesign& round, const sim::Gun& gun) {
  // Calibres less than 0.0005 apart count as equal: 0.0750 matches 0.0754 but not 0.0756. The
  // slack of 1e-9 lets a charge exactly as long as the chamber pass despite rounding.
  return std::fabs(round.caliber - gun.caliber) < 0.0005 &&
         round.charge_calibres <= sim::shell_model::chamber_calibres(gun.caliber, gun.breech_length) + 1e-9;
}

void RangeState::fit_guns(std::span<const sim::ShellDesign> shells, std::span<const sim::Gun> guns) {
  // A round of a gun's calibre stays even with a charge too long for its
  // chamber: that is the round's own problem, which the ammunition window
  // shows with its fix, and the player's edit is not lost to it.
  const auto takes = [&](const sim::Gun& g) { return std::fabs(shell.caliber - g.caliber) < 0.0005; };
  if (guns.empty() || std::ranges::any_of(guns, takes)) return;
  // Nor is the player's own round, saved nowhere, lost to another: the
  // free gun on the range floor fires any calibre.
  if (own_round()) return;
  // The design's first gun first: its main gun, not the machine gun beside it.
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  // The gun order outranks the source of the round: a stock round for the first gun is chosen
  // before a design shell that fits only the second. Unlike the test above, a replacement must
  // also fit the chamber.
  for (const sim::Gun& g : guns) {
    const auto from_g = [&](const sim::ShellDesign& round) { return fires_from(round, g); };
    if (const auto own = std::ranges::find_if(shells, from_g); own != shells.end()) {
      open(*own, design_marker);
      return;
    }
    if (const auto at = std::ranges::find_if(stock, from_g); at != stock.end()) {
      // `select_preset` fetches the stock list anew, so this index relies on the list having the
      // same order on each call.
      select_preset(static_cast<std::size_t>(at - stock.begin()));
      return;
    }
  }
}

double RangeState::end() const { return shots.empty() ? 0.0 : shots.back().duration; }

void RangeState::toggle_play() {
  if (playing) {
    playing = false;
    return;
  }
  const double e = end();
  // At the end, play starts over from 0. Without a shot, or with one of no length, the end is 0
  // and nothing starts.
  if (time >= e) {
    time = 0.0;
    playing = e > 0.0;
  } else {
    playing = true;
  }
}

void RangeState::step_event(bool forward) {
  if (shots.empty()) return;
  const Shot& shot = shots.back();
  const double e = shot.duration;
  // The margin keeps a step from finding the mark the playhead already stands on. It scales with
  // the shot, as whole shots may last only milliseconds.
  const double eps = 1e-9 * e;
  double target = forward ? e : 0.0;
  if (forward) {
    // The marks are sorted, so the first one past the playhead is the nearest. When none is left,
    // the step goes to the end, or to the start when stepping back.
    for (const Mark& m : shot.marks)
      if (m.t > time + eps) {
        target = m.t;
        break;
      }
  } else {
    for (auto it = shot.marks.rbegin(); it != shot.marks.rend(); ++it)
      if (it->t < time - eps) {
        target = it->t;
        break;
      }
  }
  playing = false;
  // A mark with no finite time pauses the play but leaves the playhead where it was.
  if (std::isfinite(target)) time = std::clamp(target, 0.0, e);
}

std::vector<double> RangeState::door_openings(std::size_t count) const {
  std::vector<double> out(count, 0.0);
  for (std::size_t i = 0; i < count && i < doors.size(); ++i) out[i] = doors[i] ? 1.0 : 0.0;
  return out;
}

void RangeState::set_door(std::size_t i, bool open) {
  if (i >= doors.size()) doors.resize(i + 1, false);
  doors[i] = open;
}

// The wounds kept per part are not touched, nor are the round and the gun.
void RangeState::clear() {
  shots.clear();
  time = 0.0;
  playing = false;
}

bool RangeState::advance(double dt) {
  const double e = end();
  if (!playing || !(time < e)) return false;
  // A frame of 0.016 s at `slow` 500 moves the playhead 0.000032 s; a stalled frame of 0.25 s
  // counts as 0.1 s and moves it 0.0002 s. Clamping `slow` also keeps a zero from dividing.
  time = std::min(time + std::min(dt, 0.1) / std::clamp(slow, 20.0, 5000.0), e);
  if (time >= e) playing = false;
  // The frame that reaches the end still gives true, although `playing` is already false by then.
  return true;
}

std::string part_name(const sim::Vehicle& v, const sim::Part& part) {
  using P = sim::Part;
  // An index past its list gives "?" instead of reading outside it, so a part can be named against
  // a vehicle that lacks it.
  const auto named = [](const auto& list, std::uint32_t i, auto name_of) -> std::string {
    return i < list.size() ? std::string(name_of(list[i])) : std::string("?");
  };
  return std::visit(
      [&](const auto& p) -> std::string {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, P::Hull>) {
          return "hull";
        } else if constexpr (std::is_same_v<T, P::MountArmour>) {
          return fmt::format("{} armour", named(v.mounts, p.index, [](const auto& m) { return m.name; }));
        } else if constexpr (std::is_same_v<T, P::Gun>) {
          return v.gun_name(p.index);
        } else if constexpr (std::is_same_v<T, P::Engine>) {
          // Engines are named "engine 2" when placed: a name that already
          // says it is an engine is not said twice ("engine engine 2").
          const std::string name = named(v.engines, p.index, [](const auto& e) { return e.name; });
          // The prefix counts in any letter case: "Engine 2" is returned as it is, while "V12"
          // becomes "engine V12".
          if (name.size() >= 6 && std::equal(name.begin(), name.begin() + 6, "engine",
                                             [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return name;
          return fmt::format("engine {}", name);
        } else if constexpr (std::is_same_v<T, P::Track>) {
          return fmt::format("track {}", std::uint64_t{p.index} + 1);
        } else if constexpr (std::is_same_v<T, P::Tank>) {
          return fmt::format("fuel tank '{}'", named(v.tanks, p.index, [](const auto& t) { return t.name; }));
        } else if constexpr (std::is_same_v<T, P::Rack>) {
          return fmt::format("rack '{}'", named(v.racks, p.index, [](const auto& r) { return r.rack.name; }));
        } else if constexpr (std::is_same_v<T, P::Arm>) {
          return fmt::format("arm '{}'", named(v.arms, p.index, [](const auto& a) { return a.name; }));
        } else if constexpr (std::is_same_v<T, P::Rail>) {
          return fmt::format("rail '{}'", named(v.rails, p.index, [](const auto& r) { return r.rail.name; }));
        } else if constexpr (std::is_same_v<T, P::Wheel>) {
          if (p.index < v.wheel_labels.size()) return v.wheel_labels[p.index];
          return fmt::format("wheel {}", std::uint64_t{p.index} + 1);
        } else if constexpr (std::is_same_v<T, P::Door>) {
          return fmt::format("door '{}'", named(v.doors, p.index, [](const auto& d) { return d.name; }));
        } else if constexpr (std::is_same_v<T, P::MedBay>) {
          return fmt::format("med bay '{}'", named(v.medbays, p.index, [](const auto& m) { return m.name; }));
        } else {
          // This last branch takes whatever alternative is not tested above, so a new kind of part
          // needs its own branch or it may be named a scrap bin.
          return fmt::format("scrap bin '{}'", named(v.scrap_bins, p.index, [](const auto& b) { return b.name; }));
        }
      },
      part.value);
}

draw::TracePoints plain_trace_points(const sim::ShotResult& result, double t) {
  draw::TracePoints out;
  for (std::size_t i = 0; i < result.segments.size(); ++i) {
    const sim::TraceSegment& s = result.segments[i];
    // A segment of no duration ends up here once reached, so the division below has a positive
    // divisor. Segments not yet begun are left out.
    if (t >= s.t1) {
      out.segments.push_back({s.a, i, s.b});
    } else if (t > s.t0) {
      const double m = (t - s.t0) / (s.t1 - s.t0);
      const double mean = 0.5 * (s.speed0 + s.speed1);
      // The share of the distance flown, with the speed changing evenly over the segment. From 800
      // to 400 at half time: (-50 + 400) / 600 = 0.583, more than half because the faster part
      // comes first. With almost no speed the share of time stands in, avoiding a division by
      // zero.
      double share = mean <= 1e-9 ? m : (0.5 * (s.speed1 - s.speed0) * m * m + s.speed0 * m) / mean;
      share = std::clamp(share, 0.0, 1.0);
      out.segments.push_back({s.a, i, s.a + (s.b - s.a) * share});
    }
  }
  for (std::size_t j = 0; j < result.events.size(); ++j)
    if (result.events[j].time <= t) out.events.push_back({j, result.events[j].pos});
  return out;
}

void place_wounds(std::vector<WoundMark>& marks, std::size_t part, const sim::Pose& pose,
                  std::span<const sim::Wound> wounds) {
  // Drawing only: the platform's sine and cosine reach no world.
  const double c = std::cos(pose.angle), s = std::sin(pose.angle);
  // Turned first, then moved: at a quarter turn and position (10, 0), the part's point (1, 0)
  // lands at (10, 1). The other order would swing the part about the outer origin.
  const auto turn = [&](sim::Vec2 v) { return sim::Vec2{v.x * c - v.y * s + pose.pos.x, v.x * s + v.y * c + pose.pos.y}; };
  for (const sim::Wound& w : wounds) marks.push_back({turn(w.a), turn(w.b), part, w.radius});
}

double armour_litres(std::span<const std::vector<sim::Wound>> wounds, const std::vector<bool>& armour) {
  double litres = 0.0;
  for (std::size_t i = 0; i < wounds.size() && i < armour.size(); ++i) {
    if (!armour[i]) continue;
    for (const sim::Wound& w : wounds[i]) {
      const double r = w.radius;
      const double length = std::hypot(w.b.x - w.a.x, w.b.y - w.a.y);
      // The rounded ends of a channel make one sphere together, and the cylinder lies between
      // them; the factor 1000 turns cubic metres into litres. Radius 0.05 and length 0.1 give 0.52
      // + 0.79 = 1.31 litres. Channels that overlap are each counted in full.
      litres += (4.1887902047863905 * r * r * r + length * std::numbers::pi * r * r) * 1000.0;
    }
  }
  return litres;
}

}  // namespace client::range
