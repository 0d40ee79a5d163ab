#pragma once
// The wire form of a shot's result: before a shot is sent, its long path and
// event lists are thinned to a fixed most, its numbers rounded to a few
// digits, and its targets renumbered to those its holes, craters and events
// refer to. The shot keeps the lists that run beside the result (a unit per
// segment and per event, an owner and a pose per target); they are cut with
// the same steps and kept numbers.

#include <cstddef>
#include <vector>

#include "sim/ballistics/shot.hpp"
#include "sim/unit/records.hpp"

namespace net::state {

inline constexpr std::size_t max_segments = 3000;
inline constexpr std::size_t max_events = 1500;

// The step that thins `count` entries to at most `limit`: 1 when they fit,
// else count / limit rounded up.
std::size_t thinning_step(std::size_t count, std::size_t limit);

// Keeps the entries whose positions are multiples of `step`, in order.
template <class T>
void thin(std::vector<T>& list, std::size_t step) {
  if (step <= 1) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); i += step) list[kept++] = std::move(list[i]);
  list.resize(kept);
}

// The entries at the kept positions, in the order of `kept` (every position
// within the list).
template <class T>
std::vector<T> pick(const std::vector<T>& list, const std::vector<std::size_t>& kept) {
  std::vector<T> out;
  out.reserve(kept.size());
  for (std::size_t k : kept) out.push_back(list[k]);
  return out;
}

// x rounded to a multiple of 1 / scale, halves away from zero, as
// round(x * scale) / scale.
double round_to(double x, double scale);
// x rounded to four significant digits; zero, infinities and NaN as they
// are, and so are values too small for the scale to be represented (below
// about 1e-305).
double round_significant(double x);

// What cutting a result did, for the lists beside it.
struct ResultCut {
  std::size_t segment_step = 1;
  std::size_t event_step = 1;
  std::vector<std::size_t> kept;  // the target numbers kept, ascending: new number i was kept[i]
};

// Thins, rounds and renumbers a result in place. Targets are kept when some
// hole, crater or event names them and they are below both `owners` and
// `poses` (the lengths of the shot's target tables); a hole or crater naming
// another number keeps it, an event naming one loses its target.
ResultCut cut_result(sim::ShotResult& result, std::size_t owners, std::size_t poses);

// The wire form of a shot: its result cut (above), the unit of each kept
// segment and event with it, and the owners and poses of the kept targets.
// Everything else is copied.
sim::Shot wire_shot(const sim::Shot& shot);

}  // namespace net::state
