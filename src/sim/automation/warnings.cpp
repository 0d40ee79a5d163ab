/*
 * Turns a finished layout into sentences about machinery that is blocked, idle, cut off from the
 * chains or too weak. add_warnings reads the reach, stops and chains, which must be filled
 * beforehand, and appends to the warnings already there. It goes through the arms twice, then the
 * rails, then each gun's rounds against the links of its chains. Texts double as identity, since
 * an issue is dropped when its subject and text are already known. Only the naming of obstacles
 * spends the work budget, so running out makes texts vaguer without losing a warning.
 */
#include "sim/automation/warnings.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sim/automation/cycle.hpp"
#include "sim/automation/reach.hpp"
#include "sim/core/format.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell.hpp"

namespace sim::automation {

namespace {

// What the cart of every rail carries, kg.
constexpr double cart_lift = 20000.0;

// Where along p->q the segment a-b crosses it, as a parameter of p->q.
std::optional<double> crossing(Vec2 p, Vec2 q, Vec2 a, Vec2 b) {
  // Solves p + t·v = a + u·e with cross products. For p (0, 0), q (4, 0), a (1, -1), b (1, 1) the
  // denominator is 8, t = 2/8 = 0.25 and u = 4/8 = 0.5. Parallel segments, overlapping ones
  // included, count as not crossing.
  const Vec2 v = q - p, e = b - a, w = a - p;
  const double den = geom::cross(v, e);
  if (std::fabs(den) < 1e-14) return std::nullopt;
  const double t = geom::cross(w, e) / den, u = geom::cross(w, v) / den;
  if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) return t;
  return std::nullopt;
}

Subject arm_subject(std::size_t a) { return Subject{Subject::Arm{static_cast<std::uint32_t>(a)}}; }
Subject rail_subject(std::size_t r) { return Subject{Subject::Rail{static_cast<std::uint32_t>(r)}}; }

// Gives a rail's warning its place; calling front() on a rail without points would be undefined.
Vec2 first_point(const CompiledRail& r) { return r.rail.points.empty() ? Vec2{} : r.rail.points.front(); }

template <class Pred>
bool any_link(const AutomationLayout& layout, Pred pred) {
  for (const auto& gun : layout.chains)
    for (const Candidate& c : gun)
      if (std::any_of(c.chain.links.begin(), c.chain.links.end(), pred)) return true;
  return false;
}

std::string kilograms(double kg) { return grouped(kg, 0); }

}  // namespace

std::string spot_name(const Vehicle& v, const Spot& spot) {
  if (const auto* r = std::get_if<Spot::Rack>(&spot.value))
    return r->rack < v.racks.size() ? fmt::format("rack '{}'", v.racks[r->rack].rack.name) : "a rack";
  if (const auto* s = std::get_if<Spot::Stop>(&spot.value))
    return s->rail < v.rails.size()
               ? fmt::format("{} of rail '{}'", v.rails[s->rail].stop_name(s->stop), v.rails[s->rail].rail.name)
               : "a rail stop";
  if (const auto* a = std::get_if<Spot::Arm>(&spot.value))
    return a->arm < v.arms.size() ? fmt::format("arm '{}'", v.arms[a->arm].name) : "an arm";
  // The breech is what remains after the three tests above; std::get throws if the spot holds some
  // other alternative.
  return fmt::format("the breech of the {}", v.gun_name(std::get<Spot::Breech>(spot.value).gun));
}

// Kind and place take no part in the comparison, so the first issue with a given text keeps its
// own. The scan is linear in the number of warnings.
void warn(AutomationLayout& layout, Subject subject, std::uint8_t kind, Vec2 at, std::string text) {
  const bool known = std::any_of(layout.warnings.begin(), layout.warnings.end(),
                                 [&](const Issue& i) { return i.subject == subject && i.text == text; });
  if (!known) layout.warnings.push_back(Issue{std::move(text), subject, at, kind});
}

std::string obstacle(const Vehicle& v, Vec2 from, Vec2 to) {
  Work work;
  return obstacle(v, from, to, work);
}

// Mounts are tried before the hull, and the first one in list order that is crossed gives the
// name, even if another lies nearer. For the hull, the wall nearest to `from` is found, followed
// through to its far side, and named by what lies there.
std::string obstacle(const Vehicle& v, Vec2 from, Vec2 to, Work& work) {
  for (const CompiledMount& m : v.mounts) {
    // The cost is taken before the edges are gone through, so a spent budget ends the search here
    // with the general word.
    if (!work.take(1 + 2 * m.hull.arrangement.edges.size())) return "armour";
    // Mounts are posed at the middle of their traverse, not at an angle from a running state.
    const Pose at{m.pivot, m.traverse.centre};
    for (const auto& [a, b] : door::boundary_edges(m.hull))
      if (crossing(from, to, at.to_world(a), at.to_world(b))) return fmt::format("the armour of '{}'", m.name);
  }
  const Arrangement& arr = v.hull.arrangement;
  if (!work.take(1 + 2 * arr.edges.size())) return "armour";
  std::optional<double> first;
  for (const auto& [a, b] : door::boundary_edges(v.hull))
    if (const auto t = crossing(from, to, a, b); t && (!first || *t < *first)) first = t;
  if (!first) return "armour";
  const Vec2 d = to - from;
  const double len = geom::length(d);
  const Vec2 u = len < 1e-12 ? Vec2{} : Vec2{d.x / len, d.y / len};
  // Starts 0.1 mm beyond the crossed face, so that the ray sets out inside the armour and not on
  // its boundary.
  const Vec2 start = from + d * *first + u * 0.0001;
  // Walk through the armour from face to face until the ray comes out of it.
  Vec2 p = start;
  double travelled = 0.0;
  // Armour may consist of several faces side by side, so the walk goes on while the face entered
  // has a material. It ends at the first face without one, when nothing is hit, or after 256
  // crossings, which bounds the loop.
  for (int crossings = 0; crossings < 256; ++crossings) {
    // A ray is cast over every edge, and where it enters is looked up among the faces.
    if (!work.take(1 + arr.edges.size() + arr.faces.size())) return "armour";
    const auto hit = arr.raycast(p, u, 1e-6);
    if (!hit) break;
    travelled += hit->t;
    p = hit->point;
    const bool armoured = hit->face < v.hull.face_material.size() && v.hull.face_material[hit->face].value != 0;
    if (!armoured) break;
  }
  // A point 2 mm past the far side. With the pivot at x = 0 and a wall from 0.5 to 0.52, the start
  // is 0.5001, the distance travelled 0.0199 and the point 0.522. If a face other than 0 lies
  // there the wall is a bulkhead; face 0 or a point outside the bounds makes it the hull's wall.
  const Vec2 r = start + u * (travelled + 0.002);
  const bool within = arr.bounds && r.x >= arr.bounds->first.x && r.y >= arr.bounds->first.y &&
                      r.x <= arr.bounds->second.x && r.y <= arr.bounds->second.y;
  if (!work.take(1 + arr.faces.size())) return "armour";
  return within && arr.locate(r) != 0 ? "the bulkhead" : "the hull's wall";
}

void add_warnings(AutomationLayout& layout, const Vehicle& v) {
  Work work;
  add_warnings(layout, v, work);
}

void add_warnings(AutomationLayout& layout, const Vehicle& v, Work& work) {
  // What is said already, so that saying it again is found in a logarithmic
  // number of steps however many warnings there are.
  std::set<std::pair<Subject, std::string>> said;
  for (const Issue& i : layout.warnings) said.emplace(i.subject, i.text);
  // Hides the free function of the same name within this function. The set stores its own copy of
  // the text before the text is moved into the issue, so the order of the two steps matters.
  const auto warn = [&](AutomationLayout& into, Subject subject, std::uint8_t kind, Vec2 at, std::string text) {
    if (said.emplace(subject, text).second) into.warnings.push_back(Issue{std::move(text), subject, at, kind});
  };
  for (std::size_t a = 0; a < v.arms.size() && a < layout.reach.size(); ++a) {
    const LoaderArm& arm = v.arms[a];
    const ArmReach& reach = layout.reach[a];
    for (const ArmReach::Blocked& b : reach.blocked)
      warn(layout, arm_subject(a), obstructed, b.point,
           fmt::format("arm '{}' cannot reach {}: {} is in the way", arm.name, spot_name(v, b.spot),
                       obstacle(v, arm.pos, b.point, work)));
    for (const ArmReach::SpotPair& s : reach.blocked_swings) {
      // A blocked swing from one breech to another is passed over; one with a rack, stop or arm at
      // either end is reported.
      if (std::holds_alternative<Spot::Breech>(s.from.value) && std::holds_alternative<Spot::Breech>(s.to.value))
        continue;
      warn(layout, arm_subject(a), obstructed, arm.pos,
           fmt::format("arm '{}' cannot swing between {} and {}: armour is in the way", arm.name,
                       spot_name(v, s.from), spot_name(v, s.to)));
    }
  }
  for (std::size_t a = 0; a < v.arms.size() && a < layout.reach.size(); ++a) {
    const LoaderArm& arm = v.arms[a];
    const ArmReach& reach = layout.reach[a];
    // Such an arm gets this one warning only; the `continue` keeps it from also being reported as
    // outside every chain.
    if (reach.touches.empty() && reach.breeches.empty()) {
      warn(layout, arm_subject(a), idle_arm, arm.pos,
           fmt::format("arm '{}' reaches nothing it could take a round from or put one down on", arm.name));
      continue;
    }
    // One link in any candidate chain of any gun is enough for the arm to count as used.
    const bool used = any_link(layout, [&](const Link& l) {
      const auto* x = std::get_if<Link::Arm>(&l.value);
      return x && x->arm == a;
    });
    if (used) continue;
    std::string text;
    // The breech case is tested first, so an arm that reaches both a breech and a rack gets this
    // text. Several guns are joined into one phrase, as in "the A and the B".
    if (!reach.breeches.empty()) {
      std::string guns;
      for (const BreechCover& c : reach.breeches) guns += (guns.empty() ? "" : " and the ") + v.gun_name(c.gun);
      text = fmt::format("arm '{}' can load the {} but nothing brings it rounds", arm.name, guns);
    } else if (std::any_of(reach.touches.begin(), reach.touches.end(), [](const ArmReach::Touch& t) {
                 return std::holds_alternative<Spot::Rack>(t.spot.value);
               })) {
      text = fmt::format("arm '{}' can take rounds from a rack but cannot pass them on towards any gun", arm.name);
    } else {
      text = fmt::format("arm '{}' is not part of any chain from a rack to a breech", arm.name);
    }
    warn(layout, arm_subject(a), not_in_chain, arm.pos, std::move(text));
  }
  for (std::size_t r = 0; r < v.rails.size(); ++r) {
    const CompiledRail& rail = v.rails[r];
    if (r < layout.stops.size())
      for (std::size_t j = 0; j < layout.stops[r].size(); ++j) {
        const StopReach& s = layout.stops[r][j];
        // A stop is served if either an arm or the crew can reach it; only one with neither is
        // reported.
        if (s.arms.empty() && !s.crew)
          warn(layout, rail_subject(r), stop_out_of_reach, s.at,
               fmt::format("{} of rail '{}' is out of everyone's reach", rail.stop_name(j), rail.rail.name));
      }
    const bool used = any_link(layout, [&](const Link& l) {
      const auto* x = std::get_if<Link::Rail>(&l.value);
      return x && x->rail == r;
    });
    if (!used)
      warn(layout, rail_subject(r), not_in_chain, first_point(rail),
           fmt::format("rail '{}' is not part of any chain from a rack to a breech", rail.rail.name));
  }
  for (std::size_t g = 0; g < v.guns.size() && g < layout.chains.size(); ++g) {
    const Gun& gun = v.guns[g].gun;
    // Collects the gun's rounds that some rack really holds, once per name. Rounds with a count of
    // 0 in every rack are left out and so cause no weight warnings. The pointers lead into the
    // vehicle, which stays unchanged here.
    std::vector<const Shell*> rounds;
    for (const Shell& s : v.guns[g].rounds) {
      if (std::any_of(rounds.begin(), rounds.end(), [&](const Shell* k) { return k->name == s.name; })) continue;
      const bool stowed = std::any_of(v.racks.begin(), v.racks.end(), [&](const CompiledRack& rack) {
        return std::any_of(rack.rounds.begin(), rack.rounds.end(),
                           [&](const RackRound& e) { return e.second != 0 && e.first.name == s.name; });
      });
      if (stowed) rounds.push_back(&s);
    }
    const auto* clip = std::get_if<Feed::Clip>(&gun.feed.value);
    // A clip is lifted whole, so its count multiplies the weight. The clamp turns a clip of 0 into
    // 1 and caps it at 60; other feeds move one round at a time.
    const std::uint32_t n = clip ? std::clamp<std::uint32_t>(clip->rounds, 1, 60) : 1;
    for (const Candidate& c : layout.chains[g])
      for (const Shell* s : rounds) {
        // The stowed mass is preferred; when it is not positive the shell's own mass stands in,
        // with negative values raised to 0.
        const double one = s->round.stowed.mass > 0.0 ? s->round.stowed.mass : geom::max_num(s->mass, 0.0);
        const double mass = static_cast<double>(n) * one;
        const std::string load = n == 1 ? fmt::format("a {} round ({} kg)", s->name, kilograms(mass))
                                        : fmt::format("a clip of {} {} rounds ({} kg)", n, s->name, kilograms(mass));
        // The same arm or rail often appears in several candidates; the repeated text is then
        // dropped by `warn`.
        for (const Link& l : c.chain.links) {
          if (const auto* a = std::get_if<Link::Arm>(&l.value)) {
            if (a->arm >= v.arms.size()) continue;
            const LoaderArm& arm = v.arms[a->arm];
            // The small tolerance keeps rounding from flagging an exact fit: five rounds of 12 kg
            // make 60 kg, which an arm lifting 60 kg carries without a warning and one lifting 50
            // kg does not.
            if (arm.rating().lift_kg < mass - 1e-9)
              warn(layout, arm_subject(a->arm), too_heavy, arm.pos,
                   fmt::format("{} is too heavy for arm '{}' ({}, lifts {} kg)", load, arm.name,
                               names_of(ArmClass{})[static_cast<std::size_t>(arm.class_) % 4],
                               kilograms(arm.rating().lift_kg)));
          } else if (const auto* r = std::get_if<Link::Rail>(&l.value)) {
            // Carts have no rating of their own here; one limit holds for every rail. The index is
            // checked first because a link may name a rail the vehicle lacks.
            if (r->rail >= v.rails.size() || !(mass - 1e-9 > cart_lift)) continue;
            warn(layout, rail_subject(r->rail), too_heavy, first_point(v.rails[r->rail]),
                 fmt::format("{} is too heavy for the cart of rail '{}' (carries {} kg)", load,
                             v.rails[r->rail].rail.name, kilograms(cart_lift)));
          }
        }
      }
  }
}

}  // namespace sim::automation
