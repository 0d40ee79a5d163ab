/*
 * Turns the numbers of a tank report into ranked sentences. Each rule below reads the report, and
 * some the vehicle too, and appends to one shared vector a Candidate, a sentence with a priority,
 * when its own threshold is met; otherwise it adds nothing. The function findings runs the rules,
 * adds several shorter candidates itself, sorts by falling priority and returns the texts alone.
 * The rules do not read each other's candidates, so their order of calling decides only how equal
 * priorities are placed.
 */
#include "sim/benchmark/findings.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include <fmt/format.h>

#include "sim/benchmark/stand.hpp"
#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/hit_report/build.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::benchmark {

namespace {

using geom::less_total;

// The higher priority is told first. Most rules start from a base that ranks their subject and add
// a term that grows with how bad the figure is, so a severe case of a lower subject can overtake a
// mild one of a higher.
struct Candidate {
  double priority = 0.0;
  std::string text;
};

// Takes a fraction, not a percentage: 0.25 gives 25. The sentences add the % sign themselves.
std::string pct(double share) { return fixed(100.0 * share, 0); }
std::string deg(double bearing) { return fixed(bearing, 0); }
// A count as the report's tables write it, with thousands separators.
std::string count(std::uint64_t n) { return cost::thousands(static_cast<double>(n)); }

// The common denominator of the parts, engine and rack findings. It may be 0, so a caller has to
// check before dividing by it.
std::uint32_t panel_hits(const TankReport& r) {
  std::uint32_t n = 0;
  for (const ResistCell& c : r.cells) n += c.hits.yes;
  return n;
}

// The share of a measure over the cells that pass the filter; 0 without any.
template <class Keep>
double share_over(const TankReport& r, Measure m, Keep keep) {
  // Hits are pooled before dividing, so a cell weighs by its number of hits. Cells with 1 of 2 and
  // 9 of 90 give 10 / 92, about 11 %, where averaging their shares would give 30 %.
  double yes = 0.0, n = 0.0;
  for (const ResistCell& c : r.cells)
    if (keep(c)) {
      yes += c.share(m).yes;
      n += c.share(m).n;
    }
  return n == 0.0 ? 0.0 : yes / n;
}

double disabled_share(const TankReport& r) {
  return share_over(r, Measure::Disabled, [](const ResistCell&) { return true; });
}

// 1.
void weak_damage_control(const TankReport& r, std::vector<Candidate>& out) {
  std::optional<std::pair<std::string_view, DamageControl>> chosen;
  double best = 0.0;
  // Keeps the side with the highest ratio of vehicles lost afterwards to shots survived. The
  // comparison is strict, so on a tie the earlier side in this list stays.
  for (std::string_view side : {"front", "side", "rear"}) {
    const DamageControl dc = r.damage_control(side);
    // Under 20 survived shots the ratio would swing too much on a single loss. The check also
    // keeps the divisor below from being 0.
    if (dc.survived_shot < 20) continue;
    const double ratio = static_cast<double>(dc.then_lost) / dc.survived_shot;
    if (!(ratio > 0.03)) continue;
    if (!chosen || ratio > best) {
      chosen.emplace(side, dc);
      best = ratio;
    }
  }
  if (!chosen) return;
  const DamageControl& dc = chosen->second;
  // A double, so that the share of survived hits further down is not an integer division; 1 stands
  // in for 0 hits.
  const double hits = dc.hits == 0 ? 1.0 : dc.hits;
  // A ratio of 0.04 gives 85 + 4 = 89, and every further point of loss adds one.
  out.push_back({85.0 + 100.0 * best,
                 fmt::format("It survives {} % of {} hits (the shot itself); {} % of those are then lost to what "
                             "follows: fire, cook-off, wounds. Its damage control (crew free to fight fires, "
                             "extinguishing, bulkheads round the racks, where the rounds and fuel are stowed) is what "
                             "fails it there.",
                             pct(dc.survived_shot / hits), chosen->first, pct(best))});
}

// 2.
void fires(const TankReport& r, std::vector<Candidate>& out) {
  const DamageControl dc = r.damage_control("");
  // Fewer than five fires say too little for a percentage, and none at all would divide by zero.
  if (dc.fires_started < 5) return;
  const double under = static_cast<double>(dc.under_control) / dc.fires_started;
  // The average is left out of the sentence when no fire was timed, as there is no mean to quote.
  const std::string average =
      dc.time_to_put_out.n != 0 ? fmt::format(", in {} s on average", fixed(dc.time_to_put_out.mean, 0)) : "";
  // Runs from 58 with every fire controlled to 88 with none: 4 of 10 under control gives 58 + 30 *
  // 0.6 = 76.
  out.push_back({58.0 + 30.0 * (1.0 - under),
                 fmt::format("Fires: {} hits set something alight; the crew got {} of them under control ({} %){}; "
                             "{} hits went on to burn or cook off a rack's rounds, {} to burn it out.",
                             count(dc.fires_started), count(dc.under_control), pct(under), average,
                             count(dc.racks_after), count(dc.burnt_out))});
}

// 3.
void crew_per_hit(const TankReport& r, std::vector<Candidate>& out) {
  if (r.crew < 2 || r.bearings.empty() || r.rounds.empty() || r.ranges.empty()) return;
  // The hits of one bearing and one round, pooled over all ranges. The last of the four counts
  // gathers every hit that killed three or more.
  struct Pair {
    std::size_t bearing = 0, round = 0;
    double mean = 0.0;
    std::uint32_t worst = 0;
    std::array<std::uint32_t, 4> counts{};
  };
  std::optional<Pair> chosen;
  for (std::size_t b = 0; b < r.bearings.size(); ++b)
    for (std::size_t round = 0; round < r.rounds.size(); ++round) {
      Pair p{b, round};
      std::uint32_t k = 0;
      double sum = 0.0;
      for (std::size_t g = 0; g < r.ranges.size(); ++g)
        if (const ResistCell* c = r.cell(b, g, round))
          for (const Try& t : c->tries) {
            // Tries that missed are left out of both the mean and the counts, so the figures are
            // per hit, not per shot.
            if (!t.hit) continue;
            ++k;
            sum += t.killed;
            p.worst = std::max(p.worst, t.killed);
            // Capping at 3 keeps the index inside the array: a hit that killed five lands in the
            // last count.
            ++p.counts[std::min<std::uint32_t>(t.killed, 3)];
          }
      // A pair with fewer than five hits is not compared, so one lucky shot cannot become the
      // worst case; it also rules out dividing by zero.
      if (k < 5) continue;
      p.mean = sum / k;
      // The small margin stops a mere rounding difference from replacing the pair already held. On
      // a tie the earlier bearing wins, then the earlier round.
      if (!chosen || p.mean > chosen->mean + 1e-12) chosen = p;
    }
  if (!chosen || !(chosen->mean >= 0.5)) return;
  const Pair& p = *chosen;
  const double bearing = r.bearings[p.bearing];
  out.push_back({76.0 + 10.0 * p.mean / r.crew,
                 fmt::format("From the {} ({}\u00b0) a {} hit kills {} of {} crew on average (with what follows it); "
                             "one shot killed {}. Hits that killed none, one, two, three or more: {}, {}, {}, {}.",
                             bearing_name(bearing), deg(bearing), r.rounds[p.round], fixed(p.mean, 1), r.crew, p.worst,
                             count(p.counts[0]), count(p.counts[1]), count(p.counts[2]), count(p.counts[3]))});
}

// 4.
void weakest_bearing(const TankReport& r, std::vector<Candidate>& out) {
  if (r.bearings.empty()) return;
  std::vector<std::pair<double, double>> order;  // (bearing, disabled share)
  for (double b : r.bearings)
    order.emplace_back(b, share_over(r, Measure::Disabled, [&](const ResistCell& c) { return c.bearing == b; }));
  // Largest share first, hence the swapped arguments, and equal shares by rising bearing: 0.4 at
  // 90, 0.4 at 30 and 0.1 at 0 come out as 30, 90, 0. The front of the list is then the weakest
  // bearing and the back the strongest, which the lines below rely on.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    if (std::strong_order(a.second, b.second) != 0) return less_total(b.second, a.second);
    return less_total(a.first, b.first);
  });
  const auto [weakest, share] = order.front();
  const auto [strongest, strong_share] = order.back();
  const auto at_weakest = [&](const ResistCell& c) { return c.bearing == weakest; };
  std::vector<std::pair<Measure, double>> kinds;
  for (Measure m : {Measure::Immobile, Measure::Silenced, Measure::Out}) kinds.emplace_back(m, share_over(r, m, at_weakest));
  // Ranks the three ways of being disabled at the weakest bearing, as the sentence names them in
  // falling order. Equal shares keep the order they were added in.
  std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return less_total(b.second, a.second); });
  std::string text = fmt::format(
      "Weakest from the {} ({}\u00b0): {} % of panel hits there disable it, against {} % from the {} ({}\u00b0). "
      "Mostly: {} ({} % of hits there), then {} {} % and {} {} %.",
      bearing_name(weakest), deg(weakest), pct(share), pct(strong_share), bearing_name(strongest), deg(strongest),
      measure_label(kinds[0].first), pct(kinds[0].second), measure_label(kinds[1].first), pct(kinds[1].second),
      measure_label(kinds[2].first), pct(kinds[2].second));
  // Looks for the first round, in the report's order, that disables in at least half the hits of
  // some cell at this bearing. One range is enough, and later rounds are not named.
  for (std::size_t round = 0; round < r.rounds.size(); ++round) {
    const bool disables = std::any_of(r.cells.begin(), r.cells.end(), [&](const ResistCell& c) {
      return c.bearing == weakest && c.round == round && c.disabled.n != 0 &&
             static_cast<double>(c.disabled.yes) / c.disabled.n >= 0.5;
    });
    if (disables) {
      text += fmt::format(" Already {} disables it there half the time or more.", r.rounds[round]);
      break;
    }
  }
  // Two bearings of one name (75° and 105° are both the left side) are one
  // entry, so that the sentence never names one side twice alike.
  struct Next {
    std::string_view name;
    // Grouped by the percentage as printed. Bearings 75 and 105 both at 40 give one part, 40 %
    // (75° and 105°); at 40 and 35 they give two parts joined by "and".
    std::vector<std::pair<std::string, std::vector<std::string>>> shares;  // (percentage, bearings)
  };
  std::vector<Next> next;
  // Entry 0 is the weakest bearing, already described, so this takes up to two that follow it.
  for (std::size_t i = 1; i < order.size() && i <= 2; ++i) {
    if (!(order[i].second > 0.0)) continue;
    const std::string_view name = bearing_name(order[i].first);
    const std::string share = pct(order[i].second), at = deg(order[i].first) + "\u00b0";
    auto same = std::find_if(next.begin(), next.end(), [&](const Next& n) { return n.name == name; });
    // The iterator must be taken from insert, because growing the vector may invalidate the one
    // found before.
    if (same == next.end()) same = next.insert(next.end(), Next{name, {}});
    auto alike = std::find_if(same->shares.begin(), same->shares.end(), [&](const auto& s) { return s.first == share; });
    if (alike == same->shares.end()) same->shares.push_back({share, {at}});
    else alike->second.push_back(at);
  }
  std::vector<std::string> entries;
  for (const Next& n : next) {
    std::vector<std::string> parts;
    for (const auto& [share, at] : n.shares) parts.push_back(fmt::format("{} % ({})", share, fmt::join(at, " and ")));
    entries.push_back(fmt::format("{} {}", n.name, fmt::join(parts, " and ")));
  }
  if (!entries.empty()) text += fmt::format(" Next weakest: {}.", fmt::join(entries, ", "));
  out.push_back({100.0 + 100.0 * share, std::move(text)});
}

// 5.
void first_weak_spot(const TankReport& r, std::vector<Candidate>& out) {
  if (r.weak_spots.empty()) return;
  const WeakSpot& w = r.weak_spots.front();
  // A round index past the end of the list gives an empty name instead of reading outside it.
  const std::string name = w.round < r.rounds.size() ? r.rounds[w.round] : "";
  const std::string more =
      r.weak_spots.size() > 1 ? fmt::format(" {} more in the list of weak spots.", r.weak_spots.size() - 1) : "";
  // Loses 4 for each place the round stands further down the report's list: index 0 gives 95,
  // index 2 gives 87.
  out.push_back({95.0 - 4.0 * static_cast<double>(w.round),
                 fmt::format("Weak spot: from the {} ({}\u00b0), {} as the shooter sees it, {} disabled it with {} of "
                             "{} hits there ({} out of the fight), against {} % elsewhere on that side.{}",
                             bearing_name(w.bearing), deg(w.bearing), w.where_text(), name, count(w.disabled),
                             count(w.hits), count(w.out), pct(w.elsewhere), more)});
}

// 6.
void front_weaker(const TankReport& r, std::vector<Candidate>& out) {
  const double front =
      share_over(r, Measure::Disabled, [](const ResistCell& c) { return aspect_of(c.bearing) == "front"; });
  const double rear =
      share_over(r, Measure::Disabled, [](const ResistCell& c) { return aspect_of(c.bearing) == "rear"; });
  // The front has to be worse by more than five points. With 0.30 against 0.20 the finding is
  // made, at priority 60 + 10 = 70.
  if (!(front - rear > 0.05)) return;
  out.push_back({60.0 + 100.0 * (front - rear),
                 fmt::format("It is weaker from the front ({} % of hits disable it) than from the rear ({} %): the "
                             "front is where enemies are; look at the front plate and the mantlet.",
                             pct(front), pct(rear))});
}

// Adds up each part's losses over all cells by name: an engine lost 4 times in one cell and 3 in
// another is one entry of 7. The most often lost come first and equal counts go by name, so
// parts_lost can simply take the head of the list.
std::vector<std::pair<std::string, std::uint32_t>> merged_parts(const TankReport& r) {
  std::vector<std::pair<std::string, std::uint32_t>> merged;
  for (const ResistCell& c : r.cells)
    for (const auto& [name, count] : c.parts) {
      auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& m) { return m.first == name; });
      if (it == merged.end())
        merged.emplace_back(name, count);
      else
        it->second += count;
    }
  std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return merged;
}

// The vehicle's part of that name in a hit's parts list, when it has one.
const Part* part_named(const Vehicle& v, std::string_view name) {
  // Names are built with the same function for every part, so the match is exact text. The pointer
  // refers into the vehicle and lasts no longer than it does.
  for (const Part& p : v.parts)
    if (hit_report::part_name(v, p) == name) return &p;
  return nullptr;
}

// What losing a track or a wheel does, as the drive test that broke one
// measured it: the speed left, or that it cannot drive when none is.
std::string running_gear_note(const Mobility& m) {
  if (!m.crippled_speed) return ": it cannot drive";
  const std::string speed = fixed(3.6 * *m.crippled_speed, 1);
  // Tested on the printed text, so a speed too small to show, such as 0.01 m/s or 0.036 km/h,
  // reads as unable to drive rather than as 0.0 km/h.
  if (speed == "0.0") return ": it cannot drive";
  return fmt::format(": {} km/h until mended", speed);
}

// 7.
void parts_lost(const TankReport& r, const Vehicle& v, const std::vector<std::pair<std::string, std::uint32_t>>& merged,
                std::vector<Candidate>& out) {
  const std::uint32_t hits = panel_hits(r);
  if (merged.empty() || hits == 0) return;
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < merged.size() && i < 3; ++i) {
    const std::string& name = merged[i].first;
    std::string note;
    // The note is chosen by how the name begins, so a change in how parts are named has to be
    // followed here. A name that fits no branch is still listed, just without a note.
    if (name.starts_with("engine")) {
      note = v.engines.size() >= 2 ? ": less power" : ": it stops";
    } else if (name.starts_with("track")) {
      note = running_gear_note(r.mobility);
    } else if (name.starts_with("rack")) {
      note = ": rounds lost, may cook off";
    } else if (name.starts_with("fuel tank")) {
      note = ": fuel lost, may burn";
    } else if (name.starts_with("the ")) {
      // "the " begins the names of the hull, mount armour and wheels as
      // well as of guns: the part itself tells which.
      const Part* part = part_named(v, name);
      // Hull and mount armour get no note. A wheel gets one only on a vehicle that runs on wheels
      // alone.
      if (part && std::holds_alternative<Part::Gun>(part->value)) note = ": a gun silent";
      else if (part && std::holds_alternative<Part::Wheel>(part->value) && r.mobility.wheels_only)
        note = running_gear_note(r.mobility);
    }
    // 7 losses in 50 panel hits are written as 14 per 100.
    entries.push_back(fmt::format("{} ({} per 100 hits{})", name, fixed(100.0 * merged[i].second / hits, 0), note));
  }
  out.push_back({70.0, fmt::format("Parts lost most often: {}.", fmt::join(entries, "; "))});
}

// 8.
void one_engine(const TankReport& r, const Vehicle& v, const std::vector<std::pair<std::string, std::uint32_t>>& merged,
                std::vector<Candidate>& out) {
  // A vehicle without engines gets its own sentence in findings, and one with several does not
  // stop at the first loss.
  if (v.engines.size() != 1) return;
  std::uint32_t e = 0;
  for (const auto& [name, count] : merged)
    if (name.starts_with("engine")) e += count;
  const std::uint32_t hits = panel_hits(r);
  // Without panel hits the divisor becomes 1 and the figure 0, so the sentence is still made. 3
  // losses in 60 hits give 5 %, which adds 25 to the base of 65.
  const double percent = 100.0 * e / (hits == 0 ? 1.0 : hits);
  const bool autoloaded = std::any_of(v.guns.begin(), v.guns.end(), [](const CompiledGun& g) {
    return std::holds_alternative<Feed::Autoloader>(g.gun.feed.value);
  });
  out.push_back({65.0 + 5.0 * percent,
                 fmt::format("One engine: losing it stops the vehicle{}; it was destroyed by {} of every 100 panel "
                             "hits ({} of {}).",
                             autoloaded ? " and its autoloaders" : "", fixed(percent, 1), count(e), count(hits))});
}

// 9.
void racks_near_crew(const TankReport& r, const Vehicle& v, std::vector<Candidate>& out) {
  const CrewLayout& layout = crew::layout(v);
  std::vector<std::string> entries;
  for (const CompiledRack& rack : v.racks) {
    const LayoutStation* nearest = nullptr;
    // Starting from infinity lets the first station always be taken; with no stations nearest
    // stays null and the rack is passed over.
    double best = inf;
    for (const LayoutStation& s : layout.stations) {
      const double d = geom::length(rack.rack.pos - s.pos);
      if (d < best) {
        best = d;
        nearest = &s;
      }
    }
    // The distance runs between the two stored positions, not between the edges of rack and seat.
    // Each rack is named at most once, with its nearest station.
    if (nearest && best < 1.2)
      entries.push_back(fmt::format("'{}' {} m from the {}", rack.rack.name, fixed(best, 1), crew::describe(nearest->role, v)));
  }
  if (entries.empty()) return;
  std::uint32_t cook_offs = 0;
  for (const ResistCell& c : r.cells) cook_offs += c.cook_offs;
  const std::uint32_t hits = panel_hits(r);
  // The counts the damage-control table gives: the hits whose shot set a
  // rack off (cook_offs counts the racks), and those after which a rack's
  // rounds went in the fire or the blasts that followed.
  const DamageControl dc = r.damage_control("");
  const std::string by_shot =
      dc.racks_by_shot == 0
          ? fmt::format("no shot set a rack off in {} panel hits", count(hits))
          : fmt::format("the shot itself set {} rack{} off in {} of {} panel hits", count(cook_offs),
                        cook_offs == 1 ? "" : "s", count(dc.racks_by_shot), count(hits));
  const std::string after =
      dc.racks_after == 0 ? ""
                          : fmt::format(", and {} hit{} went on to burn or cook off a rack's rounds",
                                        count(dc.racks_after), dc.racks_after == 1 ? "" : "s");
  // Rises by 5 for each rack set off per 100 panel hits: 2 in 50 gives 55 + 20 = 75.
  out.push_back({55.0 + 500.0 * cook_offs / (hits == 0 ? 1.0 : hits),
                 fmt::format("Rack{} next to the crew: {}. A rack that cooks off there kills those beside it; {}{}.",
                             entries.size() > 1 ? "s" : "", fmt::join(entries, ", "), by_shot, after)});
}

// 13.
void price_comparison(const TankReport& r, std::vector<Candidate>& out) {
  if (r.references.empty()) return;
  std::vector<std::string> entries;
  for (const TankReport& ref : r.references)
    entries.push_back(fmt::format("the {} ({} cr): {} % of hits disable it, {} km/h", ref.name, cost::thousands(ref.price),
                                  pct(disabled_share(ref)), fixed(3.6 * ref.mobility.top_speed, 0)));
  out.push_back({50.0, fmt::format("At {} cr, {} % of panel hits disable it and it makes {} km/h; compare {}.",
                                   cost::thousands(r.price), pct(disabled_share(r)), fixed(3.6 * r.mobility.top_speed, 0),
                                   fmt::join(entries, "; "))});
}

// 14.
void perforated_at_300(const TankReport& r, std::vector<Candidate>& out) {
  // An exact comparison: the finding needs a range of precisely 300 m in the report, and a near
  // one does not serve.
  const auto range = std::find(r.ranges.begin(), r.ranges.end(), 300.0);
  if (range == r.ranges.end() || r.rounds.empty() || r.cells.empty()) return;
  const std::size_t g = static_cast<std::size_t>(range - r.ranges.begin());
  for (const auto& [aspect, bearing] : {std::pair<std::string_view, double>{"front", 0.0}, {"left side", 90.0},
                                        {"right side", 270.0}, {"rear", 180.0}}) {
    const auto at = std::find(r.bearings.begin(), r.bearings.end(), bearing);
    if (at == r.bearings.end()) continue;
    const std::size_t b = static_cast<std::size_t>(at - r.bearings.begin());
    // Stops at the first round in the report's order that perforates in more than half its hits,
    // so each of the four sides yields at most one sentence.
    for (std::size_t round = 0; round < r.rounds.size(); ++round) {
      const ResistCell* c = r.cell(b, g, round);
      if (!c || c->perforated.n == 0) continue;
      const double share = static_cast<double>(c->perforated.yes) / c->perforated.n;
      if (!(share > 0.5)) continue;
      std::string text = fmt::format("The {} is perforated by {} at 300 m ({} % of hits)", aspect, r.rounds[round], pct(share));
      // The value is in metres and is shown in whole millimetres, rounded up with at least one to
      // spare: 0.0124 gives ceil(13.4) = 14. From 0.3 m on, or with no value, the sentence ends
      // without advice on plate.
      if (c->spare && *c->spare < 0.3)
        text += fmt::format(": about {} mm more plate there would stop it.", fixed(std::ceil(1.0 + 1000.0 * *c->spare), 0));
      else
        text += ".";
      // An earlier round ranks higher: of three rounds, the first gives 70 and the last 50.
      out.push_back({40.0 + 10.0 * static_cast<double>(r.rounds.size() - round), std::move(text)});
      break;
    }
  }
}

}  // namespace

std::vector<std::string> findings(const TankReport& r, const Vehicle& v) {
  std::vector<Candidate> c;
  weak_damage_control(r, c);
  fires(r, c);
  crew_per_hit(r, c);
  weakest_bearing(r, c);
  first_weak_spot(r, c);
  front_weaker(r, c);
  const auto merged = merged_parts(r);
  parts_lost(r, v, merged, c);
  one_engine(r, v, merged, c);
  racks_near_crew(r, v, c);
  for (const std::string& entry : r.unreachable) c.push_back({80.0, fmt::format("Out of the crew's reach: {}.", entry)});
  for (const Repair& job : r.repairs)
    if (!job.done) c.push_back({75.0, fmt::format("{} was not put right: {}.", job.job, job.note)});
  if (v.engines.empty()) c.push_back({90.0, "No engine: it cannot move at all."});
  price_comparison(r, c);
  perforated_at_300(r, c);
  const Mobility& m = r.mobility;
  // Speaks only when less than a fifth of the top speed is left: from 10 m/s, 1.5 m/s passes and
  // reads 5.4 km/h (from 36). The floor of 0.1 keeps the limit above zero for a top speed of zero.
  if (m.drivable && m.crippled_speed && !v.tracks.empty() && *m.crippled_speed < 0.2 * geom::max_num(m.top_speed, 0.1)) {
    // What it makes on one track is what the sentence says of a broken one.
    const std::string crippled = fixed(3.6 * *m.crippled_speed, 1), top = fixed(3.6 * m.top_speed, 0);
    c.push_back({30.0, fmt::format("With {} broken it makes {} km/h (from {}): a broken track {} until repaired.",
                                   m.lost, crippled, top,
                                   crippled == "0.0" ? "stops it" : "leaves it crawling")});
  }
  if (r.firepower.first_shot && *r.firepower.first_shot > 8.0)
    c.push_back({35.0, fmt::format("Its first round at a target 90\u00b0 off leaves after {} s: a wider traverse or a "
                                   "quicker mount drive would answer sooner.",
                                   fixed(*r.firepower.first_shot, 1))});
  // The counterpart of the slow first shot above: no time was recorded although there are guns. A
  // vehicle without guns gets neither sentence.
  if (!r.firepower.first_shot && !v.guns.empty())
    c.push_back({45.0, "It fired no round at a target 90\u00b0 off within a minute."});

  // Stable, so equal priorities, such as several failed repairs at 75, keep the order in which
  // they were added.
  std::stable_sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) { return less_total(b.priority, a.priority); });
  std::vector<std::string> out;
  out.reserve(c.size());
  for (Candidate& x : c) out.push_back(std::move(x.text));
  return out;
}

}  // namespace sim::benchmark
