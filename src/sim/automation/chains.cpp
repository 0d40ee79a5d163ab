/*
 * Walks depth first over racks, arms and rail stops to list the chains that can feed a gun.
 * gun_chains starts a walk at each rack with a fitting round; search tries the arms that touch a
 * resting round, or the loader's hands at a stop; from_arm tries the breech, the rails and other
 * arms for a round already held, and calls search again. The link list and the two used-flag
 * vectors are shared by the whole walk, so every push or flag must be undone once the call below
 * it returns.
 */
#include "sim/automation/chains.hpp"

#include <algorithm>
#include <cmath>

#include "sim/core/result.hpp"
#include "sim/fittings/rack.hpp"

namespace sim::automation {

namespace {

// The most links a chain may have.
constexpr std::size_t max_links = 6;
// A round fits a gun when their calibres differ by less than this, m.
constexpr double calibre_tolerance = 0.0005;

// Later pushes can move the vector's storage, so callers fetch this reference afresh for each
// write instead of keeping it.
Link::Arm& last_arm(std::vector<Link>& links) {
  auto* a = links.empty() ? nullptr : std::get_if<Link::Arm>(&links.back().value);
  if (!a) panic("a chain's arm step is not its last link");
  return *a;
}

void complete(std::vector<Candidate>& out, std::size_t gun, std::size_t rack, const std::vector<Link>& links,
              double carry) {
  // The links are copied here, so the walk may go on rewriting its own list without changing a
  // finished chain.
  out.push_back(Candidate{Chain{gun, rack, links}, carry});
}

// The round is in arm x's hand; the last link is x's, its `to` still open.
void from_arm(const AutomationLayout& layout, const Vehicle& v, std::size_t gun, std::size_t rack, std::size_t x,
              std::vector<Link>& links, std::vector<bool>& arms_used, std::vector<bool>& rails_used,
              const HandPasses& hands, std::vector<Candidate>& out, Work& work) {
  if (x >= layout.reach.size()) return;
  const ArmReach& reach = layout.reach[x];
  // Each place tried looks through the arm's touches and blocked swings.
  const std::uint64_t look = 1 + reach.touches.size() + reach.blocked_swings.size() + reach.breeches.size();
  if (!work.take(look)) return;
  // Held by value because `links` grows and shrinks below, while every swing of this arm is still
  // checked from where it took the round.
  const Spot taken = last_arm(links).from;
  const Spot breech = Spot::breech(gun);

  const auto cover = std::find_if(reach.breeches.begin(), reach.breeches.end(),
                                  [&](const BreechCover& c) { return c.gun == gun; });
  // Reaching the breech finishes one chain but does not end the walk; longer routes through rails
  // or other arms are still tried from here.
  if (cover != reach.breeches.end() && !swing_blocked(reach, taken, breech)) {
    last_arm(links).to = breech;
    complete(out, gun, rack, links, 0.0);
  }
  // A sixth link may still end at the breech above, but nothing can be added after it.
  if (links.size() > max_links - 1) return;

  for (std::size_t i = 0; i < v.rails.size() && i < rails_used.size(); ++i) {
    const std::size_t stops = v.rails[i].stop_distances.size();
    if (rails_used[i] || stops == 0 || reach.touches.empty()) continue;
    for (std::size_t j = 0; j < stops; ++j) {
      if (!work.take(look)) return;
      const Spot on = Spot::stop(i, j);
      if (!touches(reach, on) || swing_blocked(reach, taken, on)) continue;
      last_arm(links).to = on;
      // The rail stays marked for all its destinations, so a chain rides each rail at most once
      // and cannot loop between its stops.
      rails_used[i] = true;
      for (std::size_t l = 0; l < stops; ++l) {
        if (l == j) continue;
        links.push_back(Link{Link::Rail{i, j, l}});
        search(layout, v, gun, rack, Spot::stop(i, l), links, arms_used, rails_used, hands, out, work);
        links.pop_back();
      }
      rails_used[i] = false;
    }
  }

  for (std::size_t k = 0; k < v.arms.size() && k < arms_used.size(); ++k) {
    if (!work.take(look)) return;
    const Spot hand = Spot::arm(k);
    if (arms_used[k] || !touches(reach, hand) || swing_blocked(reach, taken, hand)) continue;
    last_arm(links).to = hand;
    arms_used[k] = true;
    // The breech is only a placeholder for the new arm's target; from_arm overwrites it before the
    // chain is completed or extended.
    links.push_back(Link{Link::Arm{k, Spot::arm(x), breech}});
    search(layout, v, gun, rack, hand, links, arms_used, rails_used, hands, out, work);
    links.pop_back();
    arms_used[k] = false;
  }
}

}  // namespace

bool swing_blocked(const ArmReach& arm, const Spot& p, const Spot& q) {
  return std::any_of(arm.blocked_swings.begin(), arm.blocked_swings.end(), [&](const ArmReach::SpotPair& s) {
    return (s.from == p && s.to == q) || (s.from == q && s.to == p);
  });
}

bool touches(const ArmReach& arm, const Spot& at) {
  return std::any_of(arm.touches.begin(), arm.touches.end(), [&](const ArmReach::Touch& t) { return t.spot == at; });
}

void search(const AutomationLayout& layout, const Vehicle& v, std::size_t gun, std::size_t rack, const Spot& at,
            std::vector<Link>& links, std::vector<bool>& arms_used, std::vector<bool>& rails_used,
            const HandPasses& hands, std::vector<Candidate>& out, Work& work) {
  if (out.size() >= AutomationLayout::max_chains || !work.take(1)) return;
  if (const auto* x = std::get_if<Spot::Arm>(&at.value)) {
    from_arm(layout, v, gun, rack, x->arm, links, arms_used, rails_used, hands, out, work);
    return;
  }
  // With six links a round lying on a stop is a dead end, since an arm or the loader would be the
  // seventh.
  if (std::holds_alternative<Spot::Breech>(at.value) || links.size() >= max_links) return;

  for (std::size_t k = 0; k < layout.reach.size() && k < arms_used.size(); ++k) {
    if (!work.take(1 + layout.reach[k].touches.size())) return;
    if (arms_used[k] || !touches(layout.reach[k], at)) continue;
    arms_used[k] = true;
    links.push_back(Link{Link::Arm{k, at, Spot::breech(gun)}});
    search(layout, v, gun, rack, Spot::arm(k), links, arms_used, rails_used, hands, out, work);
    links.pop_back();
    arms_used[k] = false;
  }

  // Only a stop can pass to the loader, and that link always ends its chain; the walking distance
  // is kept beside the chain as its carry.
  if (const auto* s = std::get_if<Spot::Stop>(&at.value)) {
    if (s->rail < hands.size() && s->stop < hands[s->rail].size() && hands[s->rail][s->stop].passable) {
      links.push_back(Link{Link::Hands{at}});
      complete(out, gun, rack, links, hands[s->rail][s->stop].carry);
      links.pop_back();
    }
  }
}

std::vector<Candidate> gun_chains(const AutomationLayout& layout, const Vehicle& v, std::size_t gun,
                                  const HandPasses& hands) {
  Work work;
  return gun_chains(layout, v, gun, hands, work);
}

std::vector<Candidate> gun_chains(const AutomationLayout& layout, const Vehicle& v, std::size_t gun,
                                  const HandPasses& hands, Work& work) {
  std::vector<Candidate> out;
  if (gun >= v.guns.size()) return out;
  const double calibre = v.guns[gun].gun.caliber;
  std::vector<Link> links;
  std::vector<bool> arms_used(v.arms.size(), false), rails_used(v.rails.size(), false);
  for (std::size_t r = 0; r < v.racks.size(); ++r) {
    const auto& rounds = v.racks[r].rounds;
    const bool holds = std::any_of(rounds.begin(), rounds.end(), [&](const RackRound& e) {
      // Entries with no rounds left are ignored. For a 0.075 m gun a 0.0754 m round fits, while a
      // 0.0756 m one does not.
      return e.second != 0 && std::fabs(e.first.diameter - calibre) < calibre_tolerance;
    });
    if (holds) search(layout, v, gun, r, Spot::rack(r), links, arms_used, rails_used, hands, out, work);
  }
  // The limit is tested on entry to search, so a chain added after deeper calls have filled the
  // list can overshoot it; this trims the excess.
  if (out.size() > AutomationLayout::max_chains) out.resize(AutomationLayout::max_chains);
  return out;
}

}  // namespace sim::automation
