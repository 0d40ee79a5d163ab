/*
 * Looks, for each bearing and round, for stretches of the visible width where hits disable the
 * vehicle unusually often. The hits of all ranges are pooled, sorted by position and scanned with
 * a sliding window; overlapping windows that pass the test are merged or reduced to the best one.
 * The survivors of all bearings and rounds are then ranked together, and the list is cut to one
 * per bearing.
 */
#include "sim/benchmark/weak_spots.hpp"

#include <algorithm>
#include <compare>
#include <cstdint>

#include "sim/benchmark/stats.hpp"

namespace sim::benchmark {

namespace {

struct Hit {
  double at = 0.0;          // the try's off
  std::uint64_t range = 0;  // index into the report's ranges
  std::uint32_t k = 0;
  bool disabled = false;
  bool out = false;
};

// A half-open range of indices into the sorted hits, with the lower bound of its disabled share,
// by which windows are compared.
struct Window {
  std::size_t start = 0;
  std::size_t end = 0;  // one past the last hit
  double lower = 0.0;
};

double lower_bound_of(std::uint32_t disabled, std::uint32_t hits) {
  return wilson_lower(disabled, hits, z_squared_rounded);
}

// A total order even over NaN and signed zeros, which plain < is not; std::sort needs a consistent
// order.
bool sorts_before(double a, double b) { return std::strong_order(a, b) < 0; }

class Search {
 public:
  explicit Search(std::vector<Hit> hits) : hits_(std::move(hits)) {
    std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) {
      if (std::strong_order(a.at, b.at) != 0) return sorts_before(a.at, b.at);
      if (a.range != b.range) return a.range < b.range;
      return a.k < b.k;
    });
    // One element longer than the hits, so that any range is counted by one subtraction and back()
    // exists even without hits. Flags 1, 0, 1 give 0, 1, 1, 2, and the last two hits count 2 - 1 =
    // 1.
    prefix_.assign(hits_.size() + 1, 0);
    for (std::size_t i = 0; i < hits_.size(); ++i) prefix_[i + 1] = prefix_[i] + (hits_[i].disabled ? 1 : 0);
  }

  std::size_t n() const { return hits_.size(); }
  std::uint32_t disabled(std::size_t s, std::size_t e) const { return prefix_[e] - prefix_[s]; }
  std::uint32_t all_disabled() const { return prefix_.back(); }

  std::optional<double> qualifies(std::size_t s, std::size_t e) const {
    const std::size_t m = e - s, total = n();
    // At least three hits inside and three outside; the latter also keeps the division below from
    // having a zero base.
    if (m < 3 || total - m < 3) return std::nullopt;
    const std::uint32_t d = disabled(s, e);
    if (2 * static_cast<std::size_t>(d) < m) return std::nullopt;
    const double lower = lower_bound_of(d, static_cast<std::uint32_t>(m));
    const double elsewhere = static_cast<double>(all_disabled() - d) / static_cast<double>(total - m);
    // The cautious estimate inside must beat the plain share outside, so a few lucky hits do not
    // qualify.
    if (!(lower > elsewhere)) return std::nullopt;
    return lower;
  }

  std::vector<Window> candidates() const {
    std::vector<Window> out;
    std::size_t end = 0;
    for (std::size_t i = 0; i < n(); ++i) {
      // The end only moves forward, as the hits are sorted. With hits at 0.00, 0.10, 0.25 and
      // 0.28, the window from 0.00 ends before 0.25, and the one from 0.10 takes in the rest.
      end = std::max(end, i);
      while (end < n() && !(hits_[end].at > hits_[i].at + 0.2)) ++end;
      if (std::optional<double> lower = qualifies(i, end)) out.push_back({i, end, *lower});
    }
    return out;
  }

  WeakSpot spot(double bearing, std::uint64_t round, const Window& w) const {
    WeakSpot s;
    s.bearing = bearing;
    s.round = round;
    s.from = hits_[w.start].at;
    s.to = hits_[w.end - 1].at;
    s.hits = static_cast<std::uint32_t>(w.end - w.start);
    s.disabled = disabled(w.start, w.end);
    for (std::size_t i = w.start; i < w.end; ++i)
      if (hits_[i].out) ++s.out;
    s.elsewhere = n() == s.hits ? 0.0 : static_cast<double>(all_disabled() - s.disabled) / static_cast<double>(n() - s.hits);
    std::vector<const Hit*> in;
    for (std::size_t i = w.start; i < w.end; ++i) in.push_back(&hits_[i]);
    // Disabling hits come first, so the shots that make the spot lead its list.
    std::sort(in.begin(), in.end(), [](const Hit* a, const Hit* b) {
      if (a->disabled != b->disabled) return a->disabled;
      if (a->range != b->range) return a->range < b->range;
      return a->k < b->k;
    });
    for (const Hit* h : in) s.shots.emplace_back(h->range, h->k);
    return s;
  }

 private:
  std::vector<Hit> hits_;
  std::vector<std::uint32_t> prefix_;  // disabling hits before each index
};

}  // namespace

std::vector<WeakSpot> find_weak_spots(std::span<const ResistCell> cells, std::span<const double> bearings,
                                      std::span<const double> ranges, std::size_t rounds) {
  struct Found {
    WeakSpot spot;
    double lower = 0.0;
  };
  std::vector<Found> found;
  for (const double b : bearings)
    for (std::uint64_t r = 0; r < rounds; ++r) {
      std::vector<Hit> hits;
      for (std::uint64_t g = 0; g < ranges.size(); ++g) {
        const auto cell = std::find_if(cells.begin(), cells.end(), [&](const ResistCell& c) {
          return c.bearing == b && c.range == ranges[g] && c.round == r;
        });
        if (cell == cells.end()) continue;
        for (const Try& t : cell->tries)
          if (t.hit) hits.push_back({t.off, g, t.k, t.immobile || t.silenced || t.out, t.out});
      }
      if (hits.empty()) continue;
      const Search search(std::move(hits));
      const std::vector<Window> candidates = search.candidates();
      for (std::size_t i = 0; i < candidates.size();) {
        // A group: each candidate starting before the end of the one before.
        std::size_t j = i + 1;
        while (j < candidates.size() && candidates[j].start < candidates[j - 1].end) ++j;
        Window chosen = candidates[i];
        std::size_t end = candidates[i].end;
        for (std::size_t k = i; k < j; ++k) end = std::max(end, candidates[k].end);
        // The whole group becomes one spot, possibly wider than 0.2 m, if it still passes the
        // test; otherwise its window with the highest lower bound is kept.
        if (std::optional<double> lower = search.qualifies(candidates[i].start, end)) {
          chosen = {candidates[i].start, end, *lower};
        } else {
          for (std::size_t k = i + 1; k < j; ++k)
            if (candidates[k].lower > chosen.lower) chosen = candidates[k];
        }
        found.push_back({search.spot(b, r, chosen), chosen.lower});
        i = j;
      }
    }

  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    // Round index outranks strength, so the spot kept for a bearing below is that of its earliest
    // round, even if a later round scored higher.
    if (a.spot.round != b.spot.round) return a.spot.round < b.spot.round;
    if (std::strong_order(a.lower, b.lower) != 0) return sorts_before(b.lower, a.lower);
    if (std::strong_order(a.spot.bearing, b.spot.bearing) != 0) return sorts_before(a.spot.bearing, b.spot.bearing);
    return sorts_before(a.spot.from, b.spot.from);
  });
  std::vector<WeakSpot> out;
  for (const Found& f : found) {
    if (out.size() == 12) break;
    if (std::any_of(out.begin(), out.end(), [&](const WeakSpot& w) { return w.bearing == f.spot.bearing; })) continue;
    out.push_back(f.spot);
  }
  return out;
}

}  // namespace sim::benchmark
