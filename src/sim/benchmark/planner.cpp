/*
 * Creates the shot and survival tasks of a resistance benchmark and decides, as results return,
 * how many more are needed. Bench::take stores a finished piece in the design's live state and
 * then judges its row or cell. A judge waits until all tasks handed out for that row or cell are
 * back, then either settles it through an event or appends another batch. Tasks refer to the
 * prepared design, which has to outlive them.
 */
#include "sim/benchmark/planner.hpp"

#include <algorithm>
#include <cmath>

#include "sim/benchmark/resist_tests.hpp"
#include "sim/benchmark/stats.hpp"
#include "sim/core/minmax.hpp"

namespace sim::benchmark {

namespace {

// One hits-survived run of a row in cost units (steps of 1/60 s).
double run_cost(const Prepared& p) { return p.shots_per_run * 12.0 * 60.0; }

// Never returns 0, because shot_task and cell_cap divide by the result. A cell beyond the known
// strips counts as having one.
std::uint32_t cell_strips(const Prepared& p, std::uint64_t cell) {
  const std::uint64_t cells_per_bearing = 2 * p.rounds.size();
  const std::uint64_t b = cells_per_bearing == 0 ? 0 : cell / cells_per_bearing;
  return b < p.strips.size() ? std::max<std::uint32_t>(p.strips[b], 1) : 1;
}

std::int64_t cell_cap(const Prepared& p, std::uint32_t strips) {
  const std::int64_t s = strips;
  const std::int64_t max_tries = p.sampling.max_tries;
  // Both sides are multiples of s, so the cap always ends on a whole pass over the strips: 100
  // tries at most with 7 strips gives 98.
  return std::max(s * p.sampling.min_passes, max_tries - max_tries % s);
}

}  // namespace

std::int64_t longest_first(double cost) {
  // Only a value that is not a number differs from itself; it would pass through the clamp and
  // make the conversion undefined.
  if (!(cost == cost)) return 0;
  return -static_cast<std::int64_t>(std::clamp(cost, 0.0, 1e15));
}

Task<Finished> shot_task(const Prepared& p, std::size_t design, std::uint64_t cell, std::uint32_t k) {
  const std::uint64_t R = p.rounds.size();
  const std::uint64_t cells = 2 * R * p.bearings.size();
  const std::uint32_t S = cell_strips(p, cell);
  Task<Finished> t;
  t.label = label_resistance;
  t.cost = 600.0;
  t.work = 600.0;
  const bool early = k < p.early_tries;
  // Early tries take 0 and later passes start at 2, which leaves 1 to the survival runs. With 4
  // strips, a later try k = 9 gets 9 / 4 + 2 = 4.
  t.priority = early ? 0 : k / S + 2;
  // Sorts by try first and cell second, so one try of all cells comes before the next try of any.
  t.order = static_cast<std::int64_t>((early ? k : k % S) * cells + cell);
  t.job = [&p, design, cell, k, R](const Halt& halt) -> Cancellable<Finished> {
    // Undoes cell = b * 2R + g * R + r: with R = 3, cell 10 gives b = 1, g = 1, r = 1.
    const std::size_t b = cell / (2 * R), g = (cell / R) % 2, r = cell % R;
    Cancellable<Replayed> shot = resist_shot(p, b, g, r, k, halt);
    if (!shot) return cancelled;
    return Finished{design, live::Key{live::Key::Shot{cell, k}}, live::Piece{live::Piece::Shot{std::move(shot->shot)}}};
  };
  return t;
}

Task<Finished> run_task(const Prepared& p, std::size_t design, std::uint64_t row, std::uint32_t k) {
  Task<Finished> t;
  t.label = label_survive;
  t.cost = run_cost(p);
  t.work = t.cost;
  t.priority = 1;
  t.order = longest_first(t.cost);
  t.job = [&p, design, row, k](const Halt& halt) -> Cancellable<Finished> {
    auto run = survival_run(p, row / 3, row % 3, k, halt);
    if (!run) return cancelled;
    return Finished{design, live::Key{live::Key::Run{row, k}}, live::Piece{live::Piece::Run{*run}}};
  };
  return t;
}

void Bench::apply(std::size_t d, const live::Event& e) {
  designs[d].live.apply(e);
  // The live state of all designs is kept up to date, but the sink hears of design 0 alone.
  if (d == 0 && sink) sink(e);
}

void Bench::take(Finished item, std::vector<Task<Finished>>& more) {
  if (item.design >= designs.size()) return;
  const live::Key key = item.key;
  // Stored before judging, because the judges read the piece back from the live state. The key was
  // copied above since this line moves it away.
  apply(item.design, live::Event{live::Event::Piece{{std::move(item.key), std::move(item.piece)}}});
  if (const auto* run = std::get_if<live::Key::Run>(&key.value)) judge_row(item.design, run->row, more);
  if (const auto* shot = std::get_if<live::Key::Shot>(&key.value)) judge_cell(item.design, shot->cell, more);
}

void Bench::judge_row(std::size_t d, std::uint64_t row, std::vector<Task<Finished>>& more) {
  DesignRun& D = designs[d];
  if (row >= D.runs_back.size() || row >= D.live.runs.size()) return;
  // Judges once per batch: until the last run handed out is back, a result is merely counted.
  if (++D.runs_back[row] < D.runs_out[row]) return;
  const Prepared& p = *D.prepared;
  const Sampling& s = p.sampling;

  Survive folded;
  folded.cap = p.shots_per_run;
  live::fold_runs(folded, D.live.runs[row]);
  const double n = folded.hits.n, u = folded.capped, w = p.shots_per_run;
  const double N = n + u;
  bool settled = N == 0.0;
  if (!settled) {
    const double mu = folded.hits.mean, sd = folded.hits.sd;
    // A capped run enters as w hits, the most it could show. Three runs with mean 4 and deviation
    // 1 plus one capped at 8 give m = (8 + 12) / 4 = 5.
    const double m = (u * w + n * mu) / N;
    // Rebuilds the sum of squares from mean and deviation: 3 * 16 + 2 * 1 = 50 in that example, so
    // v = (64 + 50 - 100) / 3, about 4.67, and h is about 2.12.
    const double Q = n == 0.0 ? 0.0 : n * mu * mu + (n - 1.0) * sd * sd;
    const double v = N == 1.0 ? 0.0 : geom::max_num(0.0, (u * w * w + Q - N * m * m) / (N - 1.0));
    const double h = 1.96 * std::sqrt(v / N);
    const double rel = s.survive_rel * m;
    const double goal = rel == rel ? geom::max_num(s.survive_target, rel) : s.survive_target;
    const std::uint64_t stored = D.live.runs[row].size();
    const std::uint64_t t = stored + p.runs_batch;
    // Settles when the interval is narrow enough, or when another batch would exceed the run limit
    // or the expected shots. The batch is weighed as a whole, so the limits are not overshot by a
    // part of it.
    if (h <= goal || t > s.runs_max || (m + 1.0) * static_cast<double>(t) > s.survive_shots) {
      settled = true;
    } else {
      D.runs_out[row] = static_cast<std::uint32_t>(t);
      // Numbering continues from the stored runs, so the new ones get fresh values of k.
      for (std::uint64_t k = stored; k < t; ++k) more.push_back(run_task(p, d, row, static_cast<std::uint32_t>(k)));
    }
  }
  if (settled) apply(d, live::Event{live::Event::RowSettled{row}});
}

void Bench::judge_cell(std::size_t d, std::uint64_t cell, std::vector<Task<Finished>>& more) {
  DesignRun& D = designs[d];
  if (cell >= D.tries_back.size() || cell >= D.live.cells.size()) return;
  if (++D.tries_back[cell] < D.tries_out[cell]) return;
  const Prepared& p = *D.prepared;

  const std::vector<Try>& tries = D.live.cells[cell];
  std::vector<const Try*> hits;
  for (const Try& t : tries)
    if (t.hit) hits.push_back(&t);
  bool settled = hits.empty();
  if (!settled) {
    const Try& first = *hits.front();
    const auto disabled = [](const Try& t) { return t.immobile || t.silenced || t.out; };
    // Hits that agree on all three outcomes settle the cell without an interval, even if there is
    // just one hit.
    settled = std::all_of(hits.begin(), hits.end(), [&](const Try* t) {
      return t->perforated == first.perforated && disabled(*t) == disabled(first) && t->out == first.out;
    });
  }
  if (!settled) {
    double perforated = 0, disabling = 0, out = 0;
    for (const Try* t : hits) {
      perforated += t->perforated ? 1 : 0;
      disabling += t->immobile || t->silenced || t->out ? 1 : 0;
      out += t->out ? 1 : 0;
    }
    const double n = static_cast<double>(hits.size());
    // The least certain of the three shares decides, so the cell goes on until all of them meet
    // the target.
    const double widest = geom::max_num(geom::max_num(wilson_half_width(perforated, n, z_squared_rounded),
                                                      wilson_half_width(disabling, n, z_squared_rounded)),
                                        wilson_half_width(out, n, z_squared_rounded));
    settled = widest <= p.sampling.target;
  }
  if (!settled) {
    const std::uint32_t S = cell_strips(p, cell);
    const std::uint64_t stored = tries.size();
    const std::uint64_t t = stored + S;
    // With 7 strips and a cap of 98, a cell holding 98 tries would need 105 and is settled as it
    // stands.
    if (static_cast<std::int64_t>(t) > cell_cap(p, S)) {
      settled = true;
    } else {
      D.tries_out[cell] = static_cast<std::uint32_t>(t);
      for (std::uint64_t k = stored; k < t; ++k) more.push_back(shot_task(p, d, cell, static_cast<std::uint32_t>(k)));
    }
  }
  if (settled) apply(d, live::Event{live::Event::CellSettled{cell}});
}

// A guess at work not yet handed out: an open cell or row counts half of its next batch, since it
// may settle first. With 4 strips but 2 tries left, a cell adds 2 * 0.5 * 600 = 600.
double Bench::to_come() const {
  double total = 0.0;
  for (const DesignRun& D : designs) {
    const Prepared& p = *D.prepared;
    const std::size_t cells = std::min(D.tries_out.size(), D.live.cell_settled.size());
    for (std::size_t c = 0; c < cells; ++c) {
      if (D.live.cell_settled[c]) continue;
      const std::uint32_t S = cell_strips(p, c);
      const std::int64_t left = std::max<std::int64_t>(cell_cap(p, S) - D.tries_out[c], 0);
      total += static_cast<double>(std::min<std::int64_t>(S, left)) * 0.5 * 600.0;
    }
    const std::size_t rows = std::min(D.runs_out.size(), D.live.row_settled.size());
    for (std::size_t r = 0; r < rows; ++r) {
      if (D.live.row_settled[r]) continue;
      const std::int64_t left = std::max<std::int64_t>(static_cast<std::int64_t>(p.sampling.runs_max) - D.runs_out[r], 0);
      total += static_cast<double>(std::min<std::int64_t>(p.runs_batch, left)) * 0.5 * run_cost(p);
    }
  }
  return total;
}

}  // namespace sim::benchmark
