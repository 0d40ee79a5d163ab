/*
 * Makes a smaller copy of a shot for sending. `wire_shot` copies the shot and `cut_result` thins,
 * rounds and renumbers the copy's result, handing back the steps and target numbers it used. The
 * lists beside the result are then cut with exactly those, which keeps entry i of each list
 * matched to segment, event or target i.
 */
#include "net/state/wire_shot.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "sim/core/maths.hpp"

namespace net::state {

std::size_t thinning_step(std::size_t count, std::size_t limit) {
  if (count <= limit) return 1;
  // Dividing first avoids the overflow that adding to `count` could bring. For 7000 entries and a
  // limit of 3000 this is 2 + 1 = 3, which keeps 2334.
  return count / limit + (count % limit != 0 ? 1 : 0);
}

double round_to(double x, double scale) { return std::round(x * scale) / scale; }

namespace {

// 10^k as the double nearest to it, for every k a double reaches (0 below
// them, infinity above).
double power_of_ten(int k) {
  static constexpr int lowest = -343, highest = 308;
  // Filled once, on the first call. Parsing the text gives the nearest double, where repeated
  // multiplication would gather error; exponents too small for a double leave the entry at 0.
  static const std::array<double, highest - lowest + 1> table = [] {
    std::array<double, highest - lowest + 1> t{};
    for (int i = lowest; i <= highest; ++i) {
      const std::string text = "1e" + std::to_string(i);
      double v = 0.0;
      std::from_chars(text.data(), text.data() + text.size(), v);
      t[static_cast<std::size_t>(i - lowest)] = v;
    }
    return t;
  }();
  if (k < lowest) return 0.0;
  if (k > highest) return INFINITY;
  return table[static_cast<std::size_t>(k - lowest)];
}

// floor(log10(a)) for a finite a > 0. The portable logarithm divided by ln 10
// may round across a whole number; the powers of ten decide.
int decimal_exponent(double a) {
  // For 1000 the quotient may come out just under 3 and floor to 2; since 10^3 <= 1000, the check
  // below raises it to 3.
  int e = static_cast<int>(std::floor(sim::maths::log(a) / std::numbers::ln10));
  if (power_of_ten(e) > a) e -= 1;
  else if (power_of_ten(e + 1) <= a) e += 1;
  return e;
}

}  // namespace

double round_significant(double x) {
  if (x == 0.0 || !std::isfinite(x)) return x;
  // The scale brings x to four digits before the point: 12345.6 has exponent 4, so p is 0.1,
  // 1234.56 rounds to 1235 and the result is 12350.
  const double p = power_of_ten(3 - decimal_exponent(std::fabs(x)));
  // Below about 1e-305 the scale itself overflows; the value stays whole
  // rather than becoming NaN.
  if (!std::isfinite(p)) return x;
  return std::round(x * p) / p;
}

namespace {

void round_point(sim::Vec2& p) {
  p.x = round_to(p.x, 1000.0);
  p.y = round_to(p.y, 1000.0);
}

// The new number of a target, or none when it was not kept.
std::optional<std::size_t> renumbered(const std::vector<std::size_t>& kept, std::size_t target) {
  // The binary search needs `kept` sorted and without duplicates; the position found is the new
  // number.
  const auto it = std::lower_bound(kept.begin(), kept.end(), target);
  if (it == kept.end() || *it != target) return std::nullopt;
  return static_cast<std::size_t>(it - kept.begin());
}

}  // namespace

ResultCut cut_result(sim::ShotResult& r, std::size_t owners, std::size_t poses) {
  ResultCut cut;
  cut.segment_step = thinning_step(r.segments.size(), max_segments);
  cut.event_step = thinning_step(r.events.size(), max_events);
  // Thinning comes before the targets are gathered, so a target named only by dropped events is
  // not kept.
  thin(r.segments, cut.segment_step);
  thin(r.events, cut.event_step);

  for (sim::TraceSegment& s : r.segments) {
    round_point(s.a);
    round_point(s.b);
    s.t0 = round_to(s.t0, 10000.0);
    s.t1 = round_to(s.t1, 10000.0);
    s.speed0 = round_significant(s.speed0);
    s.speed1 = round_significant(s.speed1);
    s.mass = round_significant(s.mass);
  }
  for (sim::Event& e : r.events) {
    e.time = round_to(e.time, 10000.0);
    round_point(e.pos);
  }

  for (const sim::Hole& h : r.holes) cut.kept.push_back(h.target);
  for (const sim::Crater& c : r.craters) cut.kept.push_back(c.target);
  for (const sim::Event& e : r.events)
    if (e.target) cut.kept.push_back(*e.target);
  // Targets 7, 2, 7 become 2, 7, so old number 7 is sent as 1.
  std::sort(cut.kept.begin(), cut.kept.end());
  cut.kept.erase(std::unique(cut.kept.begin(), cut.kept.end()), cut.kept.end());
  // `pick` later indexes both owners and poses with these numbers without a check, so each must
  // lie within both lists.
  std::erase_if(cut.kept, [&](std::size_t t) { return t >= owners || t >= poses; });

  for (sim::Hole& h : r.holes) h.target = renumbered(cut.kept, h.target).value_or(h.target);
  for (sim::Crater& c : r.craters) c.target = renumbered(cut.kept, c.target).value_or(c.target);
  for (sim::Event& e : r.events)
    if (e.target) e.target = renumbered(cut.kept, *e.target);
  return cut;
}

sim::Shot wire_shot(const sim::Shot& shot) {
  sim::Shot w = shot;
  // The table lengths are taken while owners and poses are still whole, as the targets in the
  // result still carry their old numbers.
  const ResultCut cut = cut_result(w.result, w.owners.size(), w.poses.size());
  thin(w.segment_units, cut.segment_step);
  thin(w.event_units, cut.event_step);
  w.owners = pick(w.owners, cut.kept);
  w.poses = pick(w.poses, cut.kept);
  return w;
}

}  // namespace net::state
