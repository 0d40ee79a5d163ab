/*
 * Finds repairs for ammunition rack problems in the compiled vehicle, words them for the user and
 * applies the chosen one. fixes_for reads an issue's kind and text and passes it to a search,
 * which builds candidate fixes and tests most of them by applying each to a copy of the design and
 * compiling that. Fixes carry the editor id and revision they were worked out for, and apply_fix
 * refuses one whose stamp no longer matches. rack_fixes keeps the lists for the current revision,
 * because the trial compiles make them costly to work out.
 */
#include "client/editor/rack_fix.hpp"
#include "client/editor/units.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <compare>
#include <limits>
#include <numeric>

#include <fmt/format.h>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/core/counts.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/thing.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/format.hpp"

namespace client {

using sim::AmmoRack;
using sim::Vec2;

// ---- Rack arithmetic -----------------------------------------------------------------------

namespace {

std::atomic<std::uint64_t> trial_count{0};  // the designs the searches compiled

}  // namespace

namespace rack_fix {

// The first round in a gun's list stands for the gun in all the searches here.
std::optional<sim::Shell> round_for_gun(const sim::Vehicle& v, std::size_t gun) {
  if (gun >= v.guns.size() || v.guns[gun].rounds.empty()) return std::nullopt;
  return v.guns[gun].rounds.front();
}

// The rack's contents as they would be with n rounds of this shell in total: its own lines are
// left out and one line of n is put at the end. Lines of 10 A and 5 B, with round A and n = 12,
// give 5 B and 12 A.
std::vector<sim::RackRound> loadout(const sim::Blueprint& design, std::span<const sim::RackLoad> lines,
                                    const sim::Shell& round, std::uint32_t n) {
  std::vector<sim::RackRound> out;
  for (const sim::RackLoad& line : lines) {
    if (line.count == 0 || line.shell == round.name) continue;
    // A name the design cannot resolve is left out, so it takes no room in this arithmetic.
    if (auto shell = design.resolve_shell(line.shell)) out.emplace_back(std::move(*shell), line.count);
  }
  if (n != 0) out.emplace_back(round, n);
  return out;
}

bool fits(std::span<const sim::RackRound> rounds, double length, double width, bool autoloader) {
  return sim::rack::load_fill(length, width, rounds, autoloader) <= sim::rack::fill_tolerance;
}

// The largest total of this round, up to most, that fits beside the rack's other rounds. The
// halving relies on a larger count never fitting where a smaller one does not. Zero is never
// tested, so it is also the answer when the other rounds alone are too much.
std::uint32_t most_that_fit(const sim::Blueprint& design, const AmmoRack& rack, const sim::Shell& round,
                            std::uint32_t most, bool autoloader) {
  if (most == 0) return 0;
  const auto holds = [&](std::uint32_t n) {
    return fits(loadout(design, rack.load, round, n), rack.length, rack.width, autoloader);
  };
  std::uint32_t lo = 0, hi = most;
  while (lo < hi) {
    // Rounded up so that lo moves on: at lo = 6 and hi = 7 it gives 7, where rounding down would
    // give 6 again without end. For a limit of 10 and a true answer of 6, the values tried are 5,
    // 8, 6 and 7.
    const std::uint32_t mid = lo + (hi - lo + 1) / 2;
    if (holds(mid)) {
      lo = mid;
      if (mid == hi) break;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

// Looks for the smallest area that holds the wanted rounds, growing length and width in 1 cm steps
// from the rack's present size. Nothing is returned when no size within grow_steps fits.
std::optional<std::pair<double, double>> grown_size(const sim::Blueprint& design, const AmmoRack& rack,
                                                    const sim::Shell& round, bool autoloader, std::uint32_t count) {
  const std::vector<sim::RackRound> wanted = loadout(design, rack.load, round, count);
  const double l0 = sim::geom::max_num(rack.length, 0.05), w0 = sim::geom::max_num(rack.width, 0.05);
  std::optional<std::pair<double, double>> best;
  const auto area = [](const std::pair<double, double>& s) { return s.first * s.second; };
  for (int i = 0; i <= grow_steps; ++i) {
    // Rounded to whole centimetres, so the two decimals shown in the label are the size applied.
    // From 1.234, step 2 gives 1.25.
    const double l = std::round((l0 + 0.01 * i) * 100.0) / 100.0;
    // At the present width this length already covers as much area as the best find, and greater
    // lengths cover more, so the search can end.
    if (best && area(*best) <= l * rack.width) break;
    for (int j = 0; j <= grow_steps; ++j) {
      const double w = std::round((w0 + 0.01 * j) * 100.0) / 100.0;
      // Area grows with width, so nothing further along this row can beat the best. On equal area
      // the earlier, shorter rack is kept.
      if (best && area(*best) <= l * w) break;
      if (fits(wanted, l, w, autoloader)) {
        best = std::pair{l, w};
        break;
      }
    }
  }
  return best;
}

// Adds to the first line of that shell, stopping at the largest count instead of wrapping, or
// starts a new line.
void add_rounds(AmmoRack& rack, std::string_view shell, std::uint32_t n) {
  for (sim::RackLoad& line : rack.load)
    if (line.shell == shell) {
      line.count = sim::saturating_add(line.count, n);
      return;
    }
  rack.load.emplace_back(std::string(shell), n);
}

// Makes the rack's total of that shell exactly n. A shell may stand on several lines and held_of
// sums them, so the first line takes n and the later ones must go.
void set_rounds(AmmoRack& rack, std::string_view shell, std::uint32_t n) {
  const auto first = std::ranges::find_if(rack.load, [&](const sim::RackLoad& l) { return l.shell == shell; });
  if (first == rack.load.end()) {
    rack.load.emplace_back(std::string(shell), n);
    return;
  }
  first->count = n;
  const auto kept = static_cast<std::size_t>(first - rack.load.begin());
  std::size_t k = 0;
  // k counts the lines visited and is captured by reference, so it keeps counting even if the
  // predicate is copied. For lines A, B, A with kept = 0, only the third is erased.
  std::erase_if(rack.load, [&](const sim::RackLoad& l) { return k++ > kept && l.shell == shell; });
}

std::string count_text(std::uint32_t n) {
  return n == 1 ? "1 round" : fmt::format("{} rounds", sim::grouped(std::int64_t{n}));
}

sim::Vehicle compile_trial(const sim::Blueprint& design) {
  // Relaxed order is enough, since the counter guards no other data.
  trial_count.fetch_add(1, std::memory_order_relaxed);
  return design.compile_vehicle();
}

std::uint64_t trials_compiled() { return trial_count.load(std::memory_order_relaxed); }

}  // namespace rack_fix

// ---- Applying and labelling ------------------------------------------------------------------

namespace {

// Joins several lambdas into one visitor for std::visit. An alternative that none of the lambdas
// accepts is a compile error, so a new kind of fix cannot be forgotten in apply or label.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string rack_name(const sim::Blueprint& d, std::size_t i) { return i < d.racks.size() ? d.racks[i].name : "?"; }

std::string two_decimals(double v) { return sim::fixed(v, 2); }

}  // namespace

std::uint32_t rack_fix::held_of(const AmmoRack& rack, std::string_view shell) {
  // Summed in 64 bits so that several large lines cannot wrap: two lines of 3,000,000,000 give
  // 4,294,967,295, the largest value the result can hold.
  std::uint64_t n = 0;
  for (const sim::RackLoad& line : rack.load)
    if (line.shell == shell) n += line.count;
  return n > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(n);
}

// Changes d in place and returns false when there is nothing to do or a rack index is out of
// range. Callers work on a copy and drop it on false.
bool RackFix::apply(sim::Blueprint& d) const {
  return std::visit(
      Overloaded{
          [&](const Grow& f) {
            if (f.rack >= d.racks.size()) return false;
            AmmoRack& r = d.racks[f.rack];
            r.length = f.length;
            r.width = f.width;
            rack_fix::set_rounds(r, f.shell, f.count);
            return true;
          },
          [&](const TakeOut& f) {
            if (f.rack >= d.racks.size()) return false;
            return std::erase_if(d.racks[f.rack].load, [&](const sim::RackLoad& l) { return l.shell == f.shell; }) > 0;
          },
          [&](const Move& f) {
            if (f.from >= d.racks.size() || f.to >= d.racks.size()) return false;
            // Every line of the shell leaves the old rack, but only f.count arrives in the new
            // one; when the count is below the total, the remainder is dropped, as the label says.
            std::erase_if(d.racks[f.from].load, [&](const sim::RackLoad& l) { return l.shell == f.shell; });
            rack_fix::add_rounds(d.racks[f.to], f.shell, f.count);
            return true;
          },
          [&](const Stow& f) {
            if (f.rack >= d.racks.size()) return false;
            rack_fix::add_rounds(d.racks[f.rack], f.shell, f.count);
            return true;
          },
          [&](const AddRack& f) {
            d.racks.push_back(f.rack);
            return true;
          },
          [&](const Resize& f) {
            const RackResize& z = f.resize;
            if (z.rack >= d.racks.size()) return false;
            AmmoRack& r = d.racks[z.rack];
            // Compared before the new values are written, or it could never report a change.
            const bool changed =
                r.length != z.new_length || r.width != z.new_width || r.pos.x != z.new_pos.x || r.pos.y != z.new_pos.y;
            r.length = z.new_length;
            r.width = z.new_width;
            r.pos = z.new_pos;
            return changed;
          },
          [&](const CannotResize&) { return false; },
      },
      value);
}

// Gives a caption and a sentence of detail. It expects the design as it was before the fix, since
// names and present counts are read from it.
std::pair<std::string, std::string> RackFix::label(const sim::Blueprint& d) const {
  using Label = std::pair<std::string, std::string>;
  return std::visit(
      Overloaded{
          [&](const Grow& f) -> Label {
            const std::string size = fmt::format("{} x {} m, in the same place", two_decimals(f.length), two_decimals(f.width));
            // One Grow serves two offers: stowing a round the gun lacks, and enlarging a rack for
            // what it already stows. Only the wording differs.
            if (f.stow)
              return {"Stow rounds for it", fmt::format("Make '{}' {}, and put {} of {} in it. One undo step.",
                                                        rack_name(d, f.rack), size, rack_fix::count_text(f.count),
                                                        f.shell)};
            std::string tail;
            if (f.rack < d.racks.size()) {
              const std::uint32_t now = rack_fix::held_of(d.racks[f.rack], f.shell);
              // Tells the user when the enlarged rack takes fewer than it stows now: a count of 12
              // against 20 adds "; it then holds 12 rounds of the 20".
              if (f.count < now)
                tail = fmt::format("; it then holds {} of the {}", rack_fix::count_text(f.count), sim::grouped(std::int64_t{now}));
            }
            return {"Make the rack big enough",
                    fmt::format("Make '{}' {}{}. One undo step.", rack_name(d, f.rack), size, tail)};
          },
          [&](const TakeOut& f) -> Label {
            return {"Take the round out of this rack",
                    fmt::format("Take the {} rounds out of '{}'. One undo step.", f.shell, rack_name(d, f.rack))};
          },
          [&](const Move& f) -> Label {
            std::string caption = fmt::format("Move it to '{}'", rack_name(d, f.to));
            if (f.count < f.total)
              return {std::move(caption),
                      fmt::format("Move {} of the {} {} rounds to '{}', all it has room for; the rest are dropped. "
                                  "One undo step.",
                                  f.count, f.total, f.shell, rack_name(d, f.to))};
            return {std::move(caption),
                    fmt::format("Move the {} rounds to '{}'. One undo step.", f.shell, rack_name(d, f.to))};
          },
          [&](const Stow& f) -> Label {
            return {"Stow rounds for it", fmt::format("Put {} of {} in '{}'. One undo step.",
                                                      rack_fix::count_text(f.count), f.shell, rack_name(d, f.rack))};
          },
          [&](const AddRack& f) -> Label {
            std::string holding;
            for (const sim::RackLoad& line : f.rack.load) {
              if (!holding.empty()) holding += ", ";
              holding += fmt::format("{} x {}", line.count, line.shell);
            }
            return {"Add a rack for it",
                    fmt::format("Add '{}', {} x {} m at {}, holding {}. One undo step.", f.rack.name,
                                two_decimals(f.rack.length), two_decimals(f.rack.width),
                                units::position(f.rack.pos.x, f.rack.pos.y), holding)};
          },
          [&](const Resize& f) -> Label {
            return {fmt::format("Resize rack '{}' to take this round", rack_name(d, f.resize.rack)), f.resize.describe()};
          },
          [&](const CannotResize& f) -> Label {
            return {f.grow ? std::string("Make the rack big enough")
                           : fmt::format("Resize rack '{}' to take this round", rack_name(d, f.rack)),
                    fmt::format("Cannot: {}.", f.reason)};
          },
      },
      value);
}

// ---- Finding fixes ---------------------------------------------------------------------------

namespace {

// The compiler's issue kinds the fixes answer.
constexpr std::uint8_t rack_loading_kind = 15;  // a round that does not fit, an overfull loadout
// fixes_for compares these numbers with the kind of each issue, so they must stay equal to those
// the compiler gives out.
constexpr std::uint8_t no_rack_kind = 19;       // "no ammunition rack: ammunition is unlimited for now"
constexpr std::uint8_t no_round_kind = 20;      // "no round stowed for the {} mm {}: it cannot fire"

// Issues are the same when kind, subject and text agree; where they point is not compared.
bool same_issue(const sim::Issue& a, const sim::Issue& b) {
  return a.kind == b.kind && a.subject == b.subject && a.text == b.text;
}

// Since texts are compared, an old problem whose wording changes, for instance through a number in
// it, counts as a new one.
bool listed(std::span<const sim::Issue> issues, const sim::Issue& issue) {
  return std::ranges::any_of(issues, [&](const sim::Issue& e) { return same_issue(e, issue); });
}

bool serves_autoloader(const sim::Vehicle& v, std::size_t rack) {
  // Matched on the design index stored in the compiled rack, not on its position in the compiled
  // list.
  return std::ranges::any_of(v.racks, [&](const sim::CompiledRack& c) { return c.index == rack && c.autoloader_rack; });
}

std::uint32_t capacity_for(double length, double width, const sim::Shell& round, bool autoloader) {
  return AmmoRack::capacity_as(length, width, round.round.stowed.length, round.diameter, autoloader);
}

Vec2 rest_position(const sim::Blueprint& d, std::size_t rack) {
  const auto pose = d.at_rest(sim::Content::rack(rack));
  // A rack without a resting pose is taken to lie at the origin, and distances are measured from
  // there.
  return pose ? pose->pos : Vec2{};
}

// Indices ordered by a distance (a total order on the numbers), then by index.
void sort_by_distance(std::vector<std::pair<double, std::size_t>>& list) {
  std::ranges::stable_sort(list, [](const auto& a, const auto& b) {
    // strong_order ranks every double, NaN included, so the sort has a valid ordering where a
    // plain < would not. The entries (2.0, 3), (1.0, 5), (2.0, 1) come out as 5, 1, 3.
    const auto order = std::strong_order(a.first, b.first);
    return order < 0 || (order == 0 && a.second < b.second);
  });
}

}  // namespace

void stamp(std::vector<RackFix>& fixes, const EditorId& editor, std::uint64_t revision) {
  for (RackFix& fix : fixes) fix.offered = {editor.value(), revision};
}

// Lists only the warnings that were not there before. The text starts with a space so it can be
// put straight after a sentence, and it is empty when nothing new is left.
std::string rack_fix::warnings_left(std::span<const sim::Issue> before, std::span<const sim::Issue> after) {
  std::vector<std::string_view> left;
  for (const sim::Issue& w : after)
    if (!listed(before, w)) left.push_back(w.text);
  if (left.empty()) return {};
  std::string joined;
  for (const std::string_view text : left) {
    if (!joined.empty()) joined += "; ";
    joined += text;
  }
  if (left.size() == 1) return fmt::format(" It leaves a warning: {}.", joined);
  return fmt::format(" It leaves {} warnings: {}.", left.size(), joined);
}

Vec2 rack_fix::breech_centre(const sim::Vehicle& v, std::size_t gun) {
  const auto outline = sim::crew::breech_outline(v, gun);
  if (!outline) return {};
  Vec2 sum;
  for (const Vec2& p : *outline) sum += p;
  // The mean of the corners, which holds for an outline of four points. A gun with no outline
  // gives the origin.
  return sum * 0.25;
}

namespace {

// Why a fix passes no trial, in the words a grown rack's row gives: it
// changes nothing, the problems it would bring, or the issue it answers
// stays; none when it passes.
std::optional<std::string> trial_refusal(const EditorState& editor, const RackFix& fix, const sim::Issue* issue) {
  sim::Blueprint copy = editor.design;
  if (!fix.apply(copy)) return "it changes nothing";
  const sim::Vehicle v = rack_fix::compile_trial(copy);
  std::vector<std::string_view> brought;
  // Only new problems refuse a fix; new warnings do not.
  for (const sim::Issue& problem : v.issues)
    if (!listed(editor.compiled.vehicle.issues, problem)) brought.push_back(problem.text);
  if (brought.empty()) {
    // Without an issue to answer, bringing no new problem is enough. Otherwise the issue must be
    // gone from both lists, so a problem that merely turns into a warning of the same text is not
    // cured.
    if (!issue || (!listed(v.issues, *issue) && !listed(v.warnings, *issue))) return std::nullopt;
    return "the larger rack still could not hold all it stows";
  }
  std::string why = fmt::format("the larger rack: {}", brought[0]);
  if (brought.size() > 1) why += fmt::format("; and {}", brought[1]);
  // Two problems are quoted in full and the rest counted: five give two texts and "(and 3 more)".
  if (brought.size() > 2) why += fmt::format(" (and {} more)", brought.size() - 2);
  return why;
}

}  // namespace

// Each call copies and compiles the whole design, so the searches do their cheap arithmetic first.
bool EditorState::tried(const RackFix& fix, const sim::Issue* issue) const { return !trial_refusal(*this, fix, issue); }

// Offers, in this order, a larger rack, a move to another rack and taking the round out. An index
// outside the design gives no fixes.
std::vector<RackFix> EditorState::misfit_fixes(std::size_t r, const sim::Issue& issue) const {
  std::vector<RackFix> out;
  if (r >= design.racks.size()) return out;
  const AmmoRack& rack = design.racks[r];
  const auto offer = [&](RackFix::Resize f) { return RackFix{std::move(f), {}}; };
  for (const sim::RackLoad& line : rack.load) {
    const auto round = design.resolve_shell(line.shell);
    // The issue names its round only in its text, so the line is found by the opening words. This
    // depends on the compiler's exact wording.
    if (!round || !issue.text.starts_with(fmt::format("a {} round (", round->name))) continue;
    // The round must fail to fit even once by the plain count, without the autoloader rule, which
    // is the case this search answers.
    if (capacity_for(rack.length, rack.width, *round, false) != 0) continue;
    const std::string& name = round->name;
    const std::uint32_t n = rack_fix::held_of(rack, name);
    const bool autoloader = serves_autoloader(compiled.vehicle, r);

    bool resized = false;
    std::optional<sim::ShellDesign> shell;
    // The design's own shell goes before a stock round of the same name.
    for (const sim::ShellDesign& s : design.shells)
      if (s.name == name) {
        shell = s;
        break;
      }
    if (!shell) shell = sim::shell_model::stock_round(name);
    if (shell) {
      auto proposal = resize_rack_for(r, *shell);
      if (!proposal) {
        // The reason is shown as an offer that cannot be applied. resized stays false, so a grown
        // size is still looked for below.
        out.push_back(RackFix{RackFix::CannotResize{std::move(proposal.error()), r}, {}});
      } else if (RackFix fix = offer(RackFix::Resize{std::move(*proposal)}); tried(fix, &issue)) {
        out.push_back(std::move(fix));
        resized = true;
      }
    }
    if (!resized)
      if (const auto size = rack_fix::grown_size(design, rack, *round, autoloader)) {
        AmmoRack grown = rack;
        grown.length = size->first;
        grown.width = size->second;
        // At least one round, and at most what the rack stows now. It may come out below n, and
        // the label then says so.
        const std::uint32_t count =
            std::max<std::uint32_t>(1, rack_fix::most_that_fit(design, grown, *round, std::max<std::uint32_t>(n, 1), autoloader));
        RackFix fix{RackFix::Grow{name, r, size->first, size->second, count, false}, {}};
        if (tried(fix, &issue)) out.push_back(std::move(fix));
      }

    std::vector<std::pair<double, std::size_t>> others;
    const Vec2 here = rest_position(design, r);
    // Only racks with room for at least one such round when empty are considered, nearest first.
    for (std::size_t i = 0; i < design.racks.size(); ++i)
      if (i != r && capacity_for(design.racks[i].length, design.racks[i].width, *round, false) != 0)
        others.emplace_back(sim::geom::length(rest_position(design, i) - here), i);
    sort_by_distance(others);
    for (const auto& [distance, i] : others) {
      const std::uint32_t h = rack_fix::held_of(design.racks[i], name);
      const std::uint32_t m =
          rack_fix::most_that_fit(design, design.racks[i], *round,
                                  sim::saturating_add(std::max<std::uint32_t>(n, 1), h),
                                  serves_autoloader(compiled.vehicle, i));
      // m is the total the other rack could hold and h what it holds already, so only m - h can
      // arrive. With n = 12, h = 5 and m = 13, 8 are moved and the label reads 8 of the 12.
      const std::uint32_t k = std::min(n, m > h ? m - h : 0);
      if (k == 0) continue;
      RackFix fix{RackFix::Move{name, r, i, k, n}, {}};
      if (tried(fix, &issue)) {
        out.push_back(std::move(fix));
        // One destination is enough: the nearest that passes its trial.
        break;
      }
    }
    // Offered without a trial, so this choice is there even when the others fail.
    out.push_back(RackFix{RackFix::TakeOut{name, r}, {}});
    // held_of has already counted any further lines of this shell, so going on would only offer
    // the same fixes again.
    break;
  }
  stamp(out, id, revision);
  return out;
}

namespace {

// An overfull loadout: the rack made big enough for all it holds (or why it
// cannot be), then the round that takes the most of it taken out.
std::vector<RackFix> overfull_fixes(const EditorState& editor, std::size_t r, const sim::Issue& issue) {
  // The caller must have checked r, which is used here as an index straight away.
  const sim::Blueprint& design = editor.design;
  const AmmoRack& rack = design.racks[r];
  const bool autoloader = serves_autoloader(editor.compiled.vehicle, r);
  std::optional<sim::Shell> most;
  double share = 0.0;
  for (const sim::RackLoad& line : rack.load) {
    const auto round = design.resolve_shell(line.shell);
    if (!round || line.count == 0) continue;
    const std::uint32_t capacity = capacity_for(rack.length, rack.width, *round, autoloader);
    // Each round is weighed by the part of the rack it would fill by itself: 10 where 40 fit is
    // 0.25, while 6 where 12 fit is 0.5 and wins. A capacity of zero counts as no share, which
    // avoids dividing by it.
    const double s = capacity == 0 ? 0.0 : static_cast<double>(rack_fix::held_of(rack, round->name)) / capacity;
    if (!most || s > share) most = round, share = s;
  }
  std::vector<RackFix> out;
  if (!most) return out;
  const std::uint32_t n = rack_fix::held_of(rack, most->name);
  if (const auto size = rack_fix::grown_size(design, rack, *most, autoloader, n)) {
    RackFix fix{RackFix::Grow{most->name, r, size->first, size->second, n, false}, {}};
    // A refused size is still shown, with the reason, and the true flag makes the label speak of
    // making the rack big enough.
    if (std::optional<std::string> why = trial_refusal(editor, fix, &issue))
      out.push_back(RackFix{RackFix::CannotResize{std::move(*why), r, true}, {}});
    else
      out.push_back(std::move(fix));
  } else {
    out.push_back(RackFix{RackFix::CannotResize{fmt::format("no rack up to {0} m longer and {0} m wider holds all it stows",
                                                       sim::up_to(rack_fix::grow_steps / 100.0, 2)),
                                           r, true},
                      {}});
  }
  out.push_back(RackFix{RackFix::TakeOut{most->name, r}, {}});
  return out;
}

}  // namespace

std::vector<RackFix> EditorState::stow_fixes(std::size_t m, const sim::Issue& issue) const {
  // The search has several ways out; stamping here covers them all.
  std::vector<RackFix> out = stow_search(m, issue);
  stamp(out, id, revision);
  return out;
}

// Returns at most one fix: room in an existing rack, nearest to the breech first, then the nearest
// rack enlarged, and last a new rack on free floor.
std::vector<RackFix> EditorState::stow_search(std::size_t m, const sim::Issue& issue) const {
  const sim::Vehicle& v = compiled.vehicle;
  std::vector<std::size_t> dry;
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    if (v.guns[g].mount != m) continue;
    std::uint64_t stowed = 0;
    for (const sim::CompiledRack& c : v.racks)
      for (const auto& [shell, count] : c.rounds)
        if (std::fabs(shell.diameter - v.guns[g].gun.caliber) < 0.0005) stowed += count;
    if (stowed == 0) dry.push_back(g);
  }
  if (dry.empty()) return {};
  // With several empty guns on the mount, the one named in the issue's text is taken, or else the
  // first.
  std::size_t gun = dry.front();
  for (const std::size_t g : dry)
    if (issue.text.find(v.gun_name(g)) != std::string::npos) {
      gun = g;
      break;
    }
  const auto round = rack_fix::round_for_gun(v, gun);
  if (!round) return {};
  const Vec2 target = rack_fix::breech_centre(v, gun);

  if (!design.racks.empty()) {
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < design.racks.size(); ++i)
      order.emplace_back(sim::geom::length(rest_position(design, i) - target), i);
    sort_by_distance(order);
    for (const auto& [distance, i] : order) {
      const AmmoRack& rack = design.racks[i];
      const bool autoloader = serves_autoloader(v, i);
      const std::uint32_t c = capacity_for(rack.length, rack.width, *round, autoloader);
      if (c == 0) continue;
      const std::uint32_t h = rack_fix::held_of(rack, round->name);
      const std::uint32_t t = rack_fix::most_that_fit(design, rack, *round, sim::saturating_add(h, c), autoloader);
      // t is the new total and h the present one, so the fix adds the difference: holding 4 with
      // 10 possible stows 6. With no gain the next rack is tried.
      if (t <= h) continue;
      RackFix fix{RackFix::Stow{round->name, i, t - h}, {}};
      if (tried(fix, &issue)) return {std::move(fix)};
    }
    // Only the nearest rack is considered for enlarging, even if a farther one could grow.
    const std::size_t nearest = order.front().second;
    const AmmoRack& rack = design.racks[nearest];
    const bool autoloader = serves_autoloader(v, nearest);
    if (const auto size = rack_fix::grown_size(design, rack, *round, autoloader)) {
      AmmoRack grown = rack;
      grown.length = size->first;
      grown.width = size->second;
      const std::uint32_t count = std::max<std::uint32_t>(
          1, rack_fix::most_that_fit(design, grown, *round, capacity_for(size->first, size->second, *round, autoloader),
                                     autoloader));
      RackFix fix{RackFix::Grow{round->name, nearest, size->first, size->second, count, true}, {}};
      if (tried(fix, &issue)) return {std::move(fix)};
    }
  }
  const std::pair<std::size_t, sim::Shell> pair{gun, *round};
  if (auto fix = rack_on_free_floor(std::span(&pair, 1), target)) return {std::move(*fix)};
  return {};
}

// Two different problems share the rack loading kind, so their texts tell them apart. An issue
// that matches no branch gives an empty list.
std::vector<RackFix> EditorState::fixes_for(const sim::Issue& issue) const {
  std::vector<RackFix> out;
  const auto rack = std::get_if<sim::Subject::Rack>(&issue.subject.value);
  const auto mount = std::get_if<sim::Subject::Mount>(&issue.subject.value);
  if (issue.kind == rack_loading_kind && rack && rack->index < design.racks.size() &&
      issue.text.find("does not fit in this rack at all") != std::string::npos) {
    out = misfit_fixes(rack->index, issue);
  } else if (issue.kind == rack_loading_kind && rack && rack->index < design.racks.size() &&
             issue.text.starts_with("the loadout does not fit: it takes ")) {
    out = overfull_fixes(*this, rack->index, issue);
  } else if (issue.kind == no_round_kind && mount) {
    out = stow_fixes(mount->index, issue);
  } else if (issue.kind == no_rack_kind) {
    const sim::Vehicle& v = compiled.vehicle;
    std::vector<std::pair<std::size_t, sim::Shell>> pairs;
    for (std::size_t g = 0; g < v.guns.size(); ++g) {
      auto round = rack_fix::round_for_gun(v, g);
      if (!round) continue;
      // Guns whose first round has the same name share one entry, so the new rack is asked to hold
      // each round once. It is placed from the first such gun's breech.
      if (std::ranges::none_of(pairs, [&](const auto& p) { return p.second.name == round->name; }))
        pairs.emplace_back(g, std::move(*round));
    }
    if (!pairs.empty())
      if (auto fix = rack_on_free_floor(pairs, rack_fix::breech_centre(v, pairs.front().first))) out.push_back(std::move(*fix));
  }
  stamp(out, id, revision);
  return out;
}

// The revision alone would not do, since two editors may be at the same number; the editor's id
// has to match as well.
bool EditorState::rack_fixes_known() const {
  return rack_fix_cache.fixes && rack_fix_cache.revision == revision && rack_fix_cache.editor == id.value();
}

// Takes lists worked out by the caller into the cache, but only if they were made for this
// editor's current revision and no drag or compile is under way.
bool EditorState::take_rack_fixes(std::shared_ptr<const RackFixes> fixes, const OfferedFor& offered) const {
  if (!fixes || drag_start || compiling || offered != OfferedFor{id.value(), revision}) return false;
  rack_fix_cache = {std::move(fixes), revision, id.value()};
  return true;
}

// The empty answer given during a drag or a compile is not cached, so the next call afterwards
// works the fixes out.
std::shared_ptr<const RackFixes> EditorState::rack_fixes() const {
  if (rack_fixes_known()) return rack_fix_cache.fixes;
  // None during a drag, nor while the compile the fixes are worked from is being done.
  if (drag_start || compiling) return std::make_shared<const RackFixes>();
  auto fixes = std::make_shared<RackFixes>();
  // An entry is added for each issue, even an empty one, so that a list's index equals the index
  // of its problem or warning.
  for (const sim::Issue& problem : compiled.vehicle.issues) fixes->problems.push_back(fixes_for(problem));
  for (const sim::Issue& warning : compiled.vehicle.warnings) fixes->warnings.push_back(fixes_for(warning));
  rack_fix_cache = {std::move(fixes), revision, id.value()};
  // Returned from the cache because the local pointer has been moved from.
  return rack_fix_cache.fixes;
}

bool EditorState::apply_fix(const RackFix& fix) {
  // A fix holds rack indexes and sizes worked out for one revision; after another edit the same
  // index could mean a different rack.
  if (fix.offered != OfferedFor{id.value(), revision}) {
    pending_note = "Not applied: the design has changed since this fix was offered";
    return false;
  }
  sim::Blueprint copy = design;
  // The design is touched only through commit, so a fix that fails to apply leaves it as it was.
  if (!fix.apply(copy) || !commit(std::move(copy))) {
    pending_note = "Not applied: the fix changes nothing";
    return false;
  }
  return true;
}

}  // namespace client
