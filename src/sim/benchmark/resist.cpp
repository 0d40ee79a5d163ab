/*
 * Turns the recorded tries of a cell into labels, shares and the examples worth showing. A try is
 * ranked by one severity number, which picks both the worst try and the typical one. Shares are
 * either taken as stored or recounted from the tries, to separate what the shot did at once from
 * what its aftermath added.
 */
#include "sim/benchmark/resist.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/json.hpp"

namespace sim::benchmark {

std::string_view measure_label(Measure m) {
  switch (m) {
    case Measure::Perforated: return "perforated";
    case Measure::Immobile: return "cannot move";
    case Measure::Silenced: return "cannot fire";
    case Measure::Out: return "out of the fight";
    case Measure::Disabled: return "disabled";
  }
  return "disabled";
}

std::string_view aspect_of(double bearing_deg) {
  // fmod keeps the sign, so -30 becomes 330 and reads as front. The diagonals belong to front and
  // rear: 45 and 315 are front, 135 and 225 rear.
  double b = std::fmod(bearing_deg, 360.0);
  if (b < 0.0) b += 360.0;
  if (b <= 45.0 || b >= 315.0) return "front";
  if (b >= 135.0 && b <= 225.0) return "rear";
  return "side";
}

// ---- Try -------------------------------------------------------------------

bool Try::has(Measure m) const {
  // A miss counts for no measure, whatever its other fields hold.
  if (!hit) return false;
  switch (m) {
    case Measure::Perforated: return perforated;
    case Measure::Immobile: return immobile;
    case Measure::Silenced: return silenced;
    case Measure::Out: return out;
    case Measure::Disabled: return immobile || silenced || out;
  }
  return false;
}

std::uint32_t Try::severity() const {
  if (!hit) return 0;
  // The classes lie 1000 apart and the additions below reach at most 509, so crew and part losses
  // rank tries only within a class. One crew member outweighs the capped nine parts: out of the
  // fight with 2 killed and 12 parts destroyed gives 4029.
  std::uint32_t s = out ? 4000 : (immobile || silenced) ? 3000 : perforated ? 2000 : 1000;
  s += 10 * std::min<std::uint32_t>(killed, 50);
  s += static_cast<std::uint32_t>(std::min<std::size_t>(destroyed.size(), 9));
  return s;
}

std::string Try::summary() const {
  if (!hit) return "miss";
  std::vector<std::string> items;
  bool disabling = true;
  if (out)
    items.emplace_back("out of the fight");
  else if (immobile && silenced)
    items.emplace_back("cannot move or fire");
  else if (immobile)
    items.emplace_back("cannot move");
  else if (silenced)
    items.emplace_back("cannot fire");
  else {
    disabling = false;
    items.emplace_back(perforated ? "perforated" : ricochet ? "glanced off" : "stopped by the armour");
  }
  // Added only after a disabling headline; otherwise the headline has already said it.
  if (perforated && disabling) items.emplace_back("perforated");
  // Three parts are named and the rest counted: five destroyed give three names and "2 more parts
  // destroyed".
  for (std::size_t i = 0; i < destroyed.size() && i < 3; ++i) items.push_back(fmt::format("{} destroyed", destroyed[i]));
  if (destroyed.size() > 3) items.push_back(fmt::format("{} more parts destroyed", destroyed.size() - 3));
  if (killed > 0) items.push_back(fmt::format("{} crew lost", killed));
  if (fires == 1) items.emplace_back("a fire");
  if (fires > 1) items.push_back(fmt::format("{} fires", fires));
  if (cook_offs > 0) items.emplace_back("cook-off");
  return fmt::format("{}", fmt::join(items, ", "));
}

// ---- ResistCell ------------------------------------------------------------

const Share& ResistCell::share(Measure m) const {
  switch (m) {
    case Measure::Perforated: return perforated;
    case Measure::Immobile: return immobile;
    case Measure::Silenced: return silenced;
    case Measure::Out: return out;
    case Measure::Disabled: return disabled;
  }
  return disabled;
}

std::optional<std::size_t> ResistCell::worst() const {
  if (tries.empty()) return std::nullopt;
  std::size_t best = 0;
  // The strict comparison keeps the earliest of equally severe tries.
  for (std::size_t i = 1; i < tries.size(); ++i)
    if (tries[i].severity() > tries[best].severity()) best = i;
  return best;
}

std::optional<std::size_t> ResistCell::typical(Measure m) const {
  if (tries.empty()) return std::nullopt;
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < tries.size(); ++i)
    if (tries[i].hit) candidates.push_back(i);
  // Misses stand in only when no try hit, so there is still something to show.
  if (candidates.empty()) {
    candidates.resize(tries.size());
    std::iota(candidates.begin(), candidates.end(), std::size_t{0});
  }
  std::vector<std::size_t> with, without;
  for (std::size_t i : candidates) (tries[i].has(m) ? with : without).push_back(i);
  // The larger group wins and a tie goes to the tries with the measure, so the chosen group is
  // never empty. With 3 of 5 hits immobile, the typical try is one of those three.
  std::vector<std::size_t>& group = 2 * with.size() < candidates.size() ? without : with;
  std::sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
    const std::uint32_t sa = tries[a].severity(), sb = tries[b].severity();
    // The index breaks ties, which makes the order, and so the chosen try, the same on each call.
    return sa != sb ? sa < sb : a < b;
  });
  // The median by severity; for an even count, the upper of the two middle ones, such as index 2
  // of 4.
  return group[group.size() / 2];
}

Share ResistCell::share_in(Measure m, ShareBasis basis) const {
  if (basis == ShareBasis::InTheEnd) return share(m);
  Share s;
  for (const Try& t : tries) {
    if (!t.hit) continue;
    ++s.n;
    // Perforation has no separate reading after the shot, so it belongs wholly to the shot and its
    // share from the aftermath has no yes.
    const bool by_shot = m == Measure::Perforated ? t.perforated
                         : m == Measure::Immobile ? t.shot.immobile
                         : m == Measure::Silenced ? t.shot.silenced
                         : m == Measure::Out      ? t.shot.out
                                                  : (t.shot.out || t.shot.immobile || t.shot.silenced);
    // Outside `ByShot`, a try counts only if the measure holds at the end and did not hold right
    // after the shot.
    if (basis == ShareBasis::ByShot ? by_shot : (t.has(m) && !by_shot)) ++s.yes;
  }
  return s;
}

// ---- WeakSpot --------------------------------------------------------------

std::string WeakSpot::where_text() const {
  // A stretch narrower than the tenth of a metre the text shows reads as
  // one place: "2.4 m", not "2.4 to 2.4 m".
  if (from < 0.0 && to > 0.0) {
    const std::string left = fixed(-from, 1), right = fixed(to, 1);
    if (left == "0.0" && right == "0.0") return "at the middle";
    return fmt::format("{} m left to {} m right of the middle", left, right);
  }
  // The midpoint picks the side. On the left the ends swap and lose their sign, so that the nearer
  // one comes first: from -2.4 to -1.1 reads "1.1 to 2.4 m left of the middle".
  const bool right = (from + to) / 2.0 >= 0.0;
  const std::string near = fixed(right ? from : -to, 1), far = fixed(right ? to : -from, 1);
  const std::string_view side = right ? "right" : "left";
  if (near == far) return fmt::format("{} m {} of the middle", near, side);
  return fmt::format("{} to {} m {} of the middle", near, far, side);
}

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DEFINE(benchmark::Try);
TAVROSEL_JSON_DEFINE(benchmark::ResistCell);
TAVROSEL_JSON_DEFINE(benchmark::Survive);
TAVROSEL_JSON_DEFINE(benchmark::WeakSpot);
}  // namespace sim
