/*
 * Reads, writes and limits one number of a shell found by a path, and turns pointer movement into
 * a changed copy of the round. `Drag::begin` reads the value, takes its hard range and, for most
 * kinds, probes copies of the round for soft limits. `Drag::update` then works from that stored
 * state alone and changes none of it, so a result depends on the pointer's place and the two
 * modifier flags, not on earlier updates. `get` and `set` share one test of whether a value
 * exists, and problems are compared by key, so trouble the round already has does not count as
 * new.
 */
#include "client/shellboard/drag.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "client/rounds/ammo.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"

namespace client::shellboard {

namespace {

using K = Value::Kind;

// Null when the body is no carrier or the index is past its batches. `get` and `set` use the
// result unchecked because `exists` has asked here first.
sim::Batch* batch_of(sim::ShellDesign& s, std::size_t i) {
  auto* carrier = std::get_if<sim::Body::Carrier>(&s.body.value);
  return carrier && i < carrier->batches.size() ? &carrier->batches[i] : nullptr;
}

const sim::Batch* batch_of(const sim::ShellDesign& s, std::size_t i) {
  // The cast lends the search to const callers: the other overload writes nothing, and the pointer
  // becomes const again on return.
  return batch_of(const_cast<sim::ShellDesign&>(s), i);
}

// Whether the value exists on this shell (the path's own length decides the charge).
bool exists(const sim::ShellDesign& s, bool root, Value v) {
  const bool ball = s.nose == sim::Nose::Ball;
  const bool solid = std::holds_alternative<sim::Body::Solid>(s.body.value);
  switch (v.kind) {
    case K::Length: return !ball;
    case K::Calibre: return true;
    case K::Wall:
    case K::Cavity: return !ball && !solid;
    case K::Standoff: return !ball && std::holds_alternative<sim::Body::ShapedCharge>(s.body.value);
    // The charge belongs to the fired round, the one with an empty path; a sub-munition has none
    // to drag.
    case K::Charge: return root;
    default: return batch_of(s, v.batch) != nullptr;
  }
}

std::string whole(double x) { return sim::fixed(x, 0); }

// The wall's millimetres: one decimal from 10 mm up, two below, trimmed.
std::string wall_mm(double metres) {
  // The decimals depend on the unrounded size: 0.00375 m reads "3.75" and 0.012 m becomes "12.0",
  // then "12".
  const double mm = metres * 1000.0;
  return trim(sim::fixed(mm, std::fabs(mm) >= 10.0 ? 1 : 2));
}

HardRange both(double lo, double hi, const std::string& text) { return {{text, lo, true}, {text, hi, true}}; }

// The keys of a design's problems and advisories, found without their fixes:
// probing asks this for a hundred and more copies of the round.
std::vector<sim::Problem> issues_of(const sim::ShellDesign& design, std::span<const sim::Gun> guns) {
  // Problems come before advisories, and `probe` reports the first new one, so a problem's
  // sentence wins over an advisory's.
  std::vector<sim::Problem> out = design.find_all(guns);
  std::vector<sim::Problem> advice = sim::shell_fix::advisory_walk(design);
  out.insert(out.end(), std::make_move_iterator(advice.begin()), std::make_move_iterator(advice.end()));
  return out;
}

// The sentence is left out of the key, so a known issue whose wording changes with the dragged
// number is still recognised.
ProblemKey key_of(const sim::Problem& p) { return {p.path, p.batch, p.rule}; }

// The probed limits of one direction, towards `target`.
std::optional<Limit> probe(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value,
                           const Setting& setting, const std::vector<ProblemKey>& known, double current,
                           double target) {
  // A throw is searched in logarithms, so steps are equal ratios: from 100 to 3000 m/s each of the
  // 64 multiplies the speed by about 1.055. The floor of 1e-9 keeps the logarithm finite.
  const bool logarithmic = value.kind == K::Throw;
  const auto there = [&](double x) { return logarithmic ? sim::maths::log(std::max(x, 1e-9)) : x; };
  const auto back = [&](double t) { return logarithmic ? sim::maths::exp(t) : t; };
  sim::ShellDesign copy = root;
  // The first issue of the copy set to x that the round has not now.
  const auto new_issue = [&](double x) -> std::optional<sim::Problem> {
    // Each trial starts from the untouched round, so nothing from an earlier trial, such as a
    // dropped cavity length, carries over.
    copy = root;
    set(copy, path, value, x);
    for (sim::Problem& p : issues_of(copy, setting.guns))
      if (std::ranges::find(known, key_of(p)) == known.end()) return std::move(p);
    return std::nullopt;
  };
  const double t0 = there(current), t1 = there(target);
  double good = t0;
  // Walks outwards in 64 equal steps and stops at the first with a new issue. For a length going
  // from 2 to 5 calibres a step is about 0.047.
  for (int i = 1; i <= 64; ++i) {
    const double ti = t0 + i * (t1 - t0) / 64.0;
    if (!new_issue(back(ti))) {
      good = ti;
      continue;
    }
    double bad = ti;
    // Halving keeps `good` free of new issues and `bad` with one; 40 rounds shrink the gap by
    // about 10^12.
    for (int k = 0; k < 40; ++k) {
      const double mid = (good + bad) / 2.0;
      if (new_issue(back(mid))) {
        bad = mid;
      } else {
        good = mid;
      }
    }
    // Asked again at the final `bad`, since the issue just past the limit may differ from the one
    // met at the coarse step. The limit itself lies on the good side.
    const std::optional<sim::Problem> why = new_issue(back(bad));
    return Limit{why ? why->text : "the round would get a problem past here", back(good), false};
  }
  return std::nullopt;
}

// Rounds `u` to the step of its kind; `d` is the calibre at the drag's start. A step of 0 leaves
// `w` as it stands, and -1 marks an angle already settled.
double snapped(Value value, double u, double d, bool free, bool coarse) {
  double w = u;
  if (!free) {
    const double k = coarse ? 5.0 : 1.0;
    double step = 0.0;
    switch (value.kind) {
      case K::Throw:
        // Slow throws move by whole metres per second, never below 1. From 50 up the step is 10,
        // so 137 gives 140; with `coarse` it is 50 and gives 150.
        if (!coarse && u < 50.0) {
          w = std::max(std::round(u), 1.0);
        } else {
          step = 10.0;
        }
        break;
      case K::Direction: {
        // Quarter turns attract from 4 degrees away: 87 becomes 90, while 85 stays on the grid of
        // 5.
        for (const double a : {-180.0, -90.0, 0.0, 90.0, 180.0}) {
          if (std::fabs(u - a) <= 4.0) {
            w = a;
            step = -1.0;
            break;
          }
        }
        if (step == 0.0) step = 5.0;
        break;
      }
      case K::Calibre:
      case K::Cavity: step = d < 0.02 ? 0.0001 : 0.001; break;
      case K::Wall: step = d < 0.02 ? 0.0001 : 0.0005; break;
      // Length is held in calibres, so on a small shell a step of 1 mm is converted: at 10 mm
      // calibre it is 0.1 calibres.
      case K::Length: step = d < 0.02 ? 0.001 / std::max(d, 1e-6) : 0.05; break;
      case K::Standoff:
      case K::Charge: step = 0.05; break;
      case K::Spread: step = 5.0; break;
      case K::Count: step = 1.0; break;
    }
    // With a step of 0.05, 3.37 becomes 3.35; `coarse` makes the step 0.25 and gives 3.25.
    if (step > 0.0) w = std::round(u / (step * k)) * (step * k);
  }
  // Runs even when snapping is off. The angle ends above -180 and up to 180, so the half turn has
  // one form: -180 is turned into 180.
  if (value.kind == K::Direction) {
    w = std::fmod(w, 360.0);
    if (w > 180.0) w -= 360.0;
    if (w < -180.0) w += 360.0;
    if (w <= -180.0) w = 180.0;
  }
  return w;
}

double degrees_from(float cx, float cy, float x, float y) {
  // Screen y grows downwards, so it is negated: a pointer to the right of the centre reads 0 and
  // one straight above it reads 90.
  return sim::maths::atan2(-(static_cast<double>(y) - cy), static_cast<double>(x) - cx) * 180.0 / std::numbers::pi;
}

double wrapped_deg(double a) {
  // Gives the shortest signed turn, so 350 becomes -10.
  a = std::remainder(a, 360.0);
  return a;
}

}  // namespace

std::optional<double> get(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value) {
  const sim::ShellDesign* s = resolve(root, path);
  if (!s || !exists(*s, path.empty(), value)) return std::nullopt;
  switch (value.kind) {
    case K::Length: return s->length_calibres;
    case K::Calibre: return s->caliber;
    case K::Wall: return s->wall;
    // Read from the derived figures, because the stored cavity length is optional and may be
    // empty.
    case K::Cavity: return s->derive().cavity;
    case K::Standoff: return std::get<sim::Body::ShapedCharge>(s->body.value).standoff_calibres;
    case K::Charge: return s->charge_calibres;
    case K::Throw: return batch_of(*s, value.batch)->throw_speed;
    case K::Direction: return batch_of(*s, value.batch)->direction_deg;
    case K::Spread: return batch_of(*s, value.batch)->spread_deg;
    case K::Count: return static_cast<double>(batch_of(*s, value.batch)->count);
  }
  return std::nullopt;
}

// Apart from the cavity and the count, the number is stored as given, even outside its hard range;
// keeping it in range is the caller's work.
void set(sim::ShellDesign& root, std::span<const std::size_t> path, Value value, double x) {
  sim::ShellDesign* s = resolve(root, path);
  if (!s || !exists(*s, path.empty(), value)) return;
  switch (value.kind) {
    case K::Length: s->length_calibres = x; break;
    case K::Calibre: s->caliber = x; break;
    case K::Wall: s->wall = x; break;
    case K::Cavity: {
      const double longest = s->derive().max_cavity;
      // At the longest cavity no number is stored. The margin of 1e-9 m lets a drag stopped
      // exactly at the limit from `hard_range` count as reaching it.
      if (x >= longest - 1e-9) {
        s->cavity_length.reset();
      } else {
        s->cavity_length = std::max(x, 0.0);
      }
      break;
    }
    case K::Standoff: std::get<sim::Body::ShapedCharge>(s->body.value).standoff_calibres = x; break;
    case K::Charge: s->charge_calibres = x; break;
    case K::Throw: batch_of(*s, value.batch)->throw_speed = x; break;
    case K::Direction: batch_of(*s, value.batch)->direction_deg = x; break;
    case K::Spread: batch_of(*s, value.batch)->spread_deg = x; break;
    case K::Count: {
      const double n = std::clamp(std::round(x), 1.0, 20000.0);
      // Clamping lets a NaN through, and converting that to an integer is undefined, so it becomes
      // 1.
      batch_of(*s, value.batch)->count = std::isnan(n) ? 1u : static_cast<std::uint32_t>(n);
      break;
    }
  }
}

std::optional<HardRange> hard_range(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value,
                                    const Setting& setting) {
  // Whether the shell has the value is not tested here: solid shot still gets a wall range.
  // `Drag::begin` calls `get` first for that reason.
  const sim::ShellDesign* s = resolve(root, path);
  if (!s) return std::nullopt;
  const double d = s->caliber;
  switch (value.kind) {
    case K::Length: {
      const bool pointed = s->nose == sim::Nose::Pointed || s->nose == sim::Nose::Capped;
      const double lo = pointed ? 2.0 : 1.0;
      const double hi = s->nose == sim::Nose::Ball ? 1.0 : 5.0;
      return both(lo, hi, fmt::format("a {} shell is {} to {} calibres long", nose_name(s->nose), whole(lo), whole(hi)));
    }
    // A round bound to its gun gets two equal ends, which pins the calibre and lets `update`
    // explain why. Sub-munitions keep the free range.
    case K::Calibre:
      if (path.empty() && setting.bound) {
        const double bore = setting.gun.caliber;
        return both(bore, bore,
                    fmt::format("{} has a {} mm bore: the round it fires is its calibre (choose a standard gun under "
                                "\"From the gun\" to change it)",
                                setting.name, ammo::calibre_text(bore)));
      }
      return both(0.002, 1.0, "a calibre is 2 to 1000 mm");
    case K::Wall: {
      // The two lower bounds meet at a calibre of 20 mm. At 75 mm the wall runs from 3.75 to 30
      // mm.
      const double lo = std::max(0.05 * d, 0.001), hi = 0.4 * d;
      return HardRange{
          {fmt::format("the wall must be at least {} mm (5 % of the calibre, and 1 mm)", wall_mm(lo)), lo, true},
          {fmt::format("the wall can be at most {} mm (40 % of the calibre)", wall_mm(hi)), hi, true}};
    }
    case K::Cavity: {
      const double longest = s->derive().max_cavity;
      return HardRange{{"the cavity cannot be shorter than nothing", 0.0, true},
                       {fmt::format("the cavity reaches at most half way into the nose: {} mm in this body",
                                    mm_text(longest)),
                        longest, true}};
    }
    case K::Standoff: return both(0.0, 2.0, "the stand-off is 0 to 2 calibres");
    case K::Charge: return both(0.5, 15.0, "the gunpowder charge is 0.5 to 15 calibres long");
    case K::Throw:
      return HardRange{{"a batch is thrown at 1 m/s at least", 1.0, true},
                       {fmt::format("a throw is at most 3000 m/s: no amount of TNT throws anything faster than {} m/s",
                                    whole(2400.0 * std::numbers::sqrt2)),
                        3000.0, true}};
    case K::Direction: return both(-180.0, 180.0, "directions run from -180 to 180 degrees");
    case K::Spread: return both(0.0, 360.0, "a fan is 0 to 360 degrees wide");
    case K::Count:
      return HardRange{{"a batch holds at least one", 1.0, true}, {"a batch holds at most 20000", 20000.0, true}};
  }
  return std::nullopt;
}

std::vector<ProblemKey> problem_keys(const sim::ShellDesign& design, std::span<const sim::Gun> guns) {
  std::vector<ProblemKey> out;
  for (const sim::Problem& p : issues_of(design, guns)) out.push_back(key_of(p));
  return out;
}

std::vector<Limit> soft_limits(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value,
                               const Setting& setting, const HardRange& range) {
  std::vector<Limit> out;
  const std::optional<double> current = get(root, path, value);
  if (!current) return out;
  const std::vector<ProblemKey> known = problem_keys(root, setting.guns);
  // A value already beyond an end makes that target equal to itself, so that direction is skipped
  // instead of being probed backwards.
  for (const double target : {std::max(range.high.at, *current), std::min(range.low.at, *current)}) {
    if (std::fabs(target - *current) <= 1e-12) continue;
    if (auto limit = probe(root, path, value, setting, known, *current, target)) out.push_back(std::move(*limit));
  }
  if (!path.empty()) return out;
  const double d = root.caliber;
  if (value.kind == K::Charge) {
    const double c = sim::shell_model::chamber_calibres(setting.gun.caliber, setting.gun.breech_length);
    // Applies when the round fits the bore within 0.5 mm and the chamber end is still ahead. The
    // breech named takes one 0.05 step more than the chamber, plus 1.5 calibres: with `c` at 4.5
    // and 75 mm that is 6.05 calibres, or 454 mm.
    if (c > *current + 1e-9 && std::fabs(d - setting.gun.caliber) <= 0.0005)
      out.push_back({fmt::format("the chamber of {} holds {} calibres ({}): a longer case needs a breech of {} mm",
                                 setting.name, sim::fixed(c, 2),
                                 kg3(sim::shell_model::gunpowder_capacity(setting.gun.caliber,
                                                                          setting.gun.breech_length)),
                                 mm_text((c + 0.05 + 1.5) * d)),
                     c, false});
  }
  if (value.kind == K::Charge || value.kind == K::Length) {
    const double stowed = root.stowed().length;
    // The part of the round's length that is not being dragged. With a 600 mm rack, a 300 mm shell
    // and a 75 mm calibre, the charge meets the rack at 4 calibres.
    const double other = value.kind == K::Charge ? root.derive().length : root.charge_calibres * d;
    for (const auto& [name, longest] : setting.racks) {
      // Racks too short for the round as it stands are passed over; the negated test also drops a
      // NaN.
      if (!(longest >= stowed - 1e-9)) continue;
      const double at = (longest - other) / d;
      if (at > *current + 1e-9)
        out.push_back({fmt::format("{} takes rounds up to {} mm long", name, mm_text(longest)), at, false});
    }
  }
  return out;
}

std::optional<Drag> Drag::begin(const sim::ShellDesign& root, std::span<const std::size_t> path, const Handle& handle,
                                Point origin, const Setting& setting, View view) {
  const std::optional<double> from = get(root, path, handle.value);
  if (!from) return std::nullopt;
  const std::optional<HardRange> range = hard_range(root, path, handle.value, setting);
  if (!range) return std::nullopt;
  Drag drag{root, Path(path.begin(), path.end()), handle.value, range->low, range->high, {}, handle.grab, *from,
            origin, view};
  // Directions and counts are not probed, so their `soft` stays empty and just the hard range can
  // stop them.
  if (handle.value.kind != K::Direction && handle.value.kind != K::Count)
    drag.soft = soft_limits(root, path, handle.value, setting, *range);
  return drag;
}

// Works in a fixed order: pointer to raw value `u`, snapping to `w`, the hard range, then the soft
// limits. `u` is kept because the soft hold measures the pull before snapping and clamping.
Dragged Drag::update(float x, float y, bool free, bool coarse) const {
  const sim::ShellDesign* shell = resolve(start, path);
  const double d = shell ? shell->caliber : 0.075;
  const double ox = origin.x, oy = origin.y;
  const double vs = from;
  double u = vs;
  switch (grab.mode) {
    case Grab::Mode::Along:
      // `a` is points per unit, while `b` and `c` weigh the x and y movement: 30 points along x
      // with `a` 60 and `b` 1 add 0.5.
      u = vs + ((y - oy) * grab.c + (x - ox) * grab.b) / std::max<double>(grab.a, 1e-6);
      break;
    // Here `a` weighs x and `b` weighs y. A weighted 110 points multiply the value by e, about
    // 2.72, and a value of 0 stays 0.
    case Grab::Mode::Scale: u = vs * sim::maths::exp(((y - oy) * grab.b + (x - ox) * grab.a) / 110.0); break;
    // The pointer's own angle round the centre is taken, so where the handle was grabbed does not
    // matter.
    case Grab::Mode::Turn: u = degrees_from(grab.a, grab.b, x, y); break;
    case Grab::Mode::Fan: {
      const double now = wrapped_deg(degrees_from(grab.a, grab.b, x, y) - grab.direction);
      const double was = wrapped_deg(degrees_from(grab.a, grab.b, origin.x, origin.y) - grab.direction);
      // The fan opens on both sides of its direction, so an edge moved from 40 to 45 degrees off
      // it widens the fan by 10. Absolute angles let either edge be dragged.
      u = vs + 2.0 * (std::fabs(now) - std::fabs(was));
      break;
    }
  }
  // A pointer that has not moved leaves the value as it was: snapping it to
  // the step would change the round on a mere click of a handle.
  const double w = u == vs ? vs : snapped(value, u, d, free, coarse);

  Dragged out;
  // A start outside the range widens it: a wall at 32 mm with a limit of 30 may stay at 32 but
  // grow no further, and no sentence is shown because `hi` is then not the limit.
  const double hi = std::max(high.at, vs), lo = std::min(low.at, vs);
  if (w > hi) {
    out.value = hi;
    if (hi == high.at) out.note = high.text, out.stopped_at = hi, out.hard = true;
  } else if (w < lo) {
    out.value = lo;
    if (lo == low.at) out.note = low.text, out.stopped_at = lo, out.hard = true;
  } else {
    out.value = w;
    // For a pinned value, any pull brings up the sentence, even when snapping has put the value
    // back where it was.
    if (low.at == high.at && std::fabs(u - vs) > 1e-12) out.note = high.text, out.stopped_at = high.at, out.hard = true;
  }

  const double f = out.value;
  const Limit* nearest = nullptr;
  for (const Limit& m : soft) {
    // A limit counts if it lies between the start and the new value; one exactly at the start
    // counts too. The nearest to the start is kept, so once it lets go a farther one does not
    // hold.
    const bool between = f > vs ? (vs - 1e-12 <= m.at && m.at < f - 1e-12) : (f + 1e-12 < m.at && m.at <= vs + 1e-12);
    if (between && (!nearest || std::fabs(m.at - vs) < std::fabs(nearest->at - vs))) nearest = &m;
  }
  if (nearest) {
    const double m = nearest->at;
    double points = 0.0;
    switch (grab.mode) {
      case Grab::Mode::Turn:
      case Grab::Mode::Fan: points = std::fabs(u - m) * 1.5; break;
      case Grab::Mode::Scale: points = std::fabs(sim::maths::log(std::max(u, 1e-9) / std::max(m, 1e-9))) * 110.0; break;
      case Grab::Mode::Along: points = std::fabs(u - m) * grab.a; break;
    }
    // The limit holds for the first 40 points of pull past it, then the value jumps to the
    // pointer. At 60 points per calibre a limit at 3.0 holds until about 3.67. It also replaces a
    // hard stop noted above, hence the cleared flag.
    if (points < 40.0) {
      out.value = m;
      out.note = nearest->text;
      out.stopped_at = m;
      out.hard = false;
    }
  }
  out.design = start;
  set(out.design, path, value, out.value);
  return out;
}

std::string kg3(double kg) {
  // The form is chosen before rounding, so 0.0999 kg reads "100 g" and 0.9996 kg reads "1.000 kg".
  if (kg < 0.1) return fmt::format("{} g", sim::fixed(kg * 1000.0, 0));
  if (kg < 1.0) return fmt::format("{} kg", sim::fixed(kg, 3));
  return fmt::format("{} kg", sim::fixed(kg, 2));
}

std::string mm_text(double metres) {
  const double mm = metres * 1000.0;
  if (std::fabs(mm) >= 20.0) return sim::fixed(mm, 0);
  return trim(sim::fixed(mm, 1));
}

std::string trim(std::string_view number) {
  std::string s(number);
  // Without a point the zeros are part of the number, so "100" must be left alone.
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace client::shellboard
