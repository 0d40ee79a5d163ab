// The seven headline figures of a munition report, each against the same
// figure averaged over the stock rounds it is compared with.

#include <cmath>
#include <optional>

#include "sim/benchmark/munition_report.hpp"

namespace sim::benchmark {

namespace {

using MunitionFigure = std::optional<double> (*)(const MunitionReport&);

// Of rows with a key, the first strictly nearest to the target.
template <class T, class Key>
const T* nearest_row(const std::vector<T>& list, double target, Key key) {
  // Stays null until a row has been looked at, so null at the end means the list was empty.
  const T* best = nullptr;
  double best_gap = 0.0;
  for (const T& r : list) {
    const double gap = std::fabs(key(r) - target);
    // The null test admits the first row whatever its gap. The strict comparison keeps the earlier
    // row on a tie: for a target of 60 with rows at 50 and 70, both gaps are 10 and the 50 row
    // stays.
    if (!best || gap < best_gap) {
      best = &r;
      best_gap = gap;
    }
  }
  // Points into the caller's list, so it is good only while that list lives and is not changed.
  return best;
}

std::optional<double> pen_100(const MunitionReport& r) {
  // Exact comparison is enough because 100.0 has an exact binary form; a row at 99.9 would not be
  // taken, unlike in the two figures below, which accept the nearest row.
  for (const RangePen& p : r.range_pen)
    if (p.range == 100.0) return p.real.mean;
  return 0.0;
}

std::optional<double> pen_60(const MunitionReport& r) {
  const AnglePen* a = nearest_row(r.angle_pen, 60.0, [](const AnglePen& x) { return x.angle_deg; });
  return a ? a->real.mean : 0.0;
}

std::optional<double> hit_250(const MunitionReport& r) {
  const HandlingRange* h = nearest_row(r.handling.ranges, 250.0, [](const HandlingRange& x) { return x.range; });
  return h ? h->hit_chance : 0.0;
}

// Pools the counts over the cells before dividing, so a cell with more first hits weighs more: 1
// of 2 and 3 of 8 give 4 of 10, or 40 %, not the 43.75 % that averaging the two shares would give.
std::optional<double> one_shot(const MunitionReport& r) {
  double yes = 0.0, n = 0.0;
  for (const TargetCell& t : r.targets) {
    yes += t.one_shot.yes;
    n += t.one_shot.n;
  }
  return n > 0.0 ? yes / n : 0.0;
}

std::optional<double> shots_to_ko(const MunitionReport& r) { return r.mean_shots_to_ko(); }

std::optional<double> price_per_round(const MunitionReport& r) { return r.handling.price; }

// Absent, not free, when no panel cell was knocked out. Otherwise a mean of 3.5 shots at 200
// credits a round gives 700.
std::optional<double> price_per_ko(const MunitionReport& r) {
  const std::optional<double> shots = r.mean_shots_to_ko();
  if (!shots) return std::nullopt;
  return *shots * r.handling.price;
}

struct MunitionHeadlineRow {
  std::string_view label;
  std::string_view unit;
  // Turns the figure's own unit into the shown one: 0.142 m times 1000 is 142 mm, a share of 0.4
  // times 100 is 40 %.
  double factor;
  unsigned decimals;
  bool higher_is_better;
  std::string_view how;
  MunitionFigure figure;
};

// The order here is the order of the headlines returned.
constexpr MunitionHeadlineRow munition_headline_rows[] = {
    {"Penetration at 100 m", "mm", 1000.0, 0, true,
     "thickest steel plate perforated square on, by bisection with the real solver", pen_100},
    {"Penetration at 60\u00b0", "mm", 1000.0, 0, true,
     "thickest steel plate (square to the plate) perforated at 60\u00b0 from square on, 100 m", pen_60},
    {"Hit chance at 250 m", "%", 100.0, 0, true,
     "share of shots on a 3 m wide target at 250 m with the gun's scatter, still", hit_250},
    {"One-shot knock-outs", "%", 100.0, 0, true,
     "share of first hits that put a panel vehicle out of the fight, all aspects and ranges", one_shot},
    {"Shots to knock out", "shots", 1.0, 1, false,
     "mean shots (misses counted) until out, over the panel cells it knocked out", shots_to_ko},
    {"Price per round", "cr", 1.0, 0, false, "materials, parts, gunpowder and case", price_per_round},
    {"Price per knock-out", "cr", 1.0, 0, false, "price per round \u00d7 mean shots to knock out", price_per_ko},
};

}  // namespace

std::optional<double> MunitionReport::mean_shots_to_ko() const {
  double sum = 0.0;
  double count = 0.0;
  for (const TargetCell& t : targets) {
    // A cell without a knock-out has no mean to offer; counting it would drag the result towards
    // 0.
    if (t.shots_to_ko.n == 0) continue;
    sum += t.shots_to_ko.mean;
    count += 1.0;
  }
  if (count == 0.0) return std::nullopt;
  return sum / count;
}

std::vector<Headline> MunitionReport::headlines() const {
  std::vector<Headline> out;
  for (const MunitionHeadlineRow& row : munition_headline_rows) {
    Headline h;
    h.label = row.label;
    if (const std::optional<double> v = row.figure(*this)) h.value = *v * row.factor;
    double sum = 0.0, count = 0.0;
    // The same function is run on each reference, and one that yields no figure is left out of
    // both sum and count.
    for (const MunitionReport& ref : references)
      if (const std::optional<double> v = row.figure(ref)) {
        sum += *v;
        count += 1.0;
      }
    // The mean is taken in the figure's own unit and scaled once: references of 0.10 m and 0.14 m
    // give 0.12 m, shown as 120 mm.
    if (count > 0.0) h.reference = sum / count * row.factor;
    h.how = row.how;
    h.unit = row.unit;
    h.decimals = row.decimals;
    h.higher_is_better = row.higher_is_better;
    out.push_back(std::move(h));
  }
  return out;
}

}  // namespace sim::benchmark
