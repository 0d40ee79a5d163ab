// Stage 20, the autoloader check: each autoloaded gun's ready racks (racks
// beside its breech that turn with it, or for a gun that cannot traverse,
// hull racks in its compartment), and the problems of guns without one.

#include <cmath>
#include <limits>

#include "sim/compiler/compiler.hpp"
#include "sim/compiler/work.hpp"
#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/rack.hpp"

namespace sim::compiler {

namespace {

// 1.5 m, as the issue text says, plus a sliver so that rounding does not reject a corner at
// exactly that distance.
constexpr double reach = 1.500000001;

// Finds the gun's position with the mount at the middle of its traverse, then steps back along the
// barrel by the breech length. With the pivot at the origin, no rotation, an offset of (0.5, 0)
// and a breech length of 1.2, the breech is at (-0.7, 0).
Vec2 breech_point(const Vehicle& v, const CompiledGun& g) {
  const CompiledMount& m = v.mounts[g.mount];
  const double rest = m.traverse.centre;
  const Vec2 s = m.pivot + g.offset.rotated(rest);
  return s + Vec2{-g.gun.breech_length, 0.0}.rotated(rest + g.angle);
}

// A rack carried by a mount serves only the guns of that same mount. A hull rack serves only a gun
// whose mount is fixed, because a turning breech would move away from it, and the two must share a
// compartment.
bool serves(const Vehicle& v, const CompiledGun& g, Vec2 breech, const CompiledRack& r) {
  const geom::Box outline = r.rack.outline();
  // The farthest point of a box from anywhere is one of its corners, so testing the corners puts
  // the whole rack within reach. The negated comparison also turns down a distance that is not a
  // number.
  for (const Vec2 c : outline)
    if (!(geom::length(c - breech) <= reach)) return false;
  if (r.mount_pose) return r.mount_pose->first == g.mount;
  if (!fixed_mount(v.mounts[g.mount].traverse)) return false;
  // The mean of two opposite corners is the middle of the rack.
  return same_compartment(v, breech, (outline[0] + outline[2]) * 0.5);
}

// The mount's name is enough while it carries one gun; with more, the gun itself has to be named.
std::string label_of(const Vehicle& v, std::size_t gun) {
  const CompiledMount& m = v.mounts[v.guns[gun].mount];
  if (m.guns.size() > 1) return "the " + v.gun_name(gun);
  return "'" + m.name + "'";
}

// Share of the rack the rounds take, served by an autoloader or by hand;
// an entry that cannot be stowed at all makes it infinite.
std::pair<double, double> shares(const CompiledRack& r) {
  // Each kind of round takes its count divided by what the rack would hold of that kind alone, and
  // the shares add up, so 1.0 is a full rack. If 9 fit by hand, an autoloader rack holds 4: five
  // such rounds give 5/4 = 1.25 and 5/9 = 0.56.
  double auto_share = 0.0;
  double hand_share = 0.0;
  for (const RackRound& e : r.rounds) {
    const double l = e.first.round.stowed.length;
    const double d = e.first.diameter;
    // Lengths or diameters that are not positive never reach the capacity calculation and count as
    // a round that cannot be stowed.
    const std::uint32_t hand = (l > 0.0 && d > 0.0) ? AmmoRack::capacity_as(r.rack.length, r.rack.width, l, d, false) : 0;
    if (hand == 0) {
      auto_share = inf;
      hand_share = inf;
      continue;
    }
    // Halving rounds down, and the floor of 1 keeps a rack that holds a single round usable and
    // the division below away from zero.
    const std::uint32_t half = std::max<std::uint32_t>(hand / 2, 1);
    auto_share += static_cast<double>(e.second) / half;
    hand_share += static_cast<double>(e.second) / hand;
  }
  return {auto_share, hand_share};
}

}  // namespace

// Works on the compiled guns, mounts and racks, so those must be final. It first finds the ready
// racks of each autoloaded gun, then marks these racks, then checks the load of the marked ones.
void autoloader_check(Work& w) {
  Vehicle& v = w.v;
  // One list per gun always: the crew's ready-rack bookkeeping indexes it by
  // gun, with racks or without.
  v.ready_racks.assign(v.guns.size(), {});
  if (v.racks.empty()) return;
  // These counts tell at the end whether this stage added anything, since it appends straight to
  // the vehicle's lists.
  const std::size_t issues_before = v.issues.size();
  const std::size_t warnings_before = v.warnings.size();
  for (std::size_t gi = 0; gi < v.guns.size(); ++gi) {
    const CompiledGun& g = v.guns[gi];
    if (!std::holds_alternative<Feed::Autoloader>(g.gun.feed.value)) continue;
    const Vec2 breech = breech_point(v, g);
    std::vector<std::size_t> ready;
    for (std::size_t r = 0; r < v.racks.size(); ++r)
      if (serves(v, g, breech, v.racks[r])) ready.push_back(r);
    const CompiledMount& m = v.mounts[g.mount];
    const std::string label = label_of(v, gi);
    const Subject subject{Subject::Mount{u32(g.mount)}};
    if (ready.empty()) {
      // A mount whose turret index is out of range is named by itself instead.
      const std::string turret =
          m.turret < w.design.turrets.size() ? w.design.turrets[m.turret].name : m.name;
      // Follows the rule in serves: hull racks are offered as a remedy only where the mount is
      // fixed.
      const std::string where = fixed_mount(m.traverse) ? "in its turret or in its compartment of the hull" : "in its turret";
      v.issues.push_back(Issue{"the autoloader of " + label + " has no rack " + where +
                                   " within 1.5 m of the breech: add a rack to the turret '" + turret +
                                   "' beside the breech, or load the gun by hand or by arms",
                               subject, breech, 61});
    } else {
      // Diameters match within half a millimetre, so 75.0 and 75.4 mm are one calibre; an entry
      // with no rounds left does not count.
      const auto of_calibre = [&](const RackRound& e) {
        return e.second > 0 && std::fabs(e.first.diameter - g.gun.caliber) < 0.0005;
      };
      bool holds = false;
      for (const std::size_t r : ready)
        for (const RackRound& e : v.racks[r].rounds) holds = holds || of_calibre(e);
      if (!holds) {
        // The ready racks were just found to hold none, so whatever this sum over all racks finds
        // lies in racks the autoloader cannot reach. At zero the vehicle has no round of this
        // calibre and this warning does not apply.
        std::uint64_t elsewhere = 0;
        for (const CompiledRack& r : v.racks)
          for (const RackRound& e : r.rounds)
            if (std::fabs(e.first.diameter - g.gun.caliber) < 0.0005) elsewhere += e.second;
        if (elsewhere > 0)
          v.warnings.push_back(Issue{"the autoloader of " + label + " draws only from its ready rack, which holds no " +
                                         fixed(g.gun.caliber * 1000.0, 0) +
                                         " mm round (it is refilled only with the kinds it is loaded with): it cannot "
                                         "fire",
                                     subject, breech, 62});
      }
    }
    v.ready_racks[gi] = std::move(ready);
  }
  // Done after the gun loop because two guns may share a rack; setting the flag twice does no
  // harm.
  for (const auto& list : v.ready_racks)
    for (const std::size_t r : list) v.racks[r].autoloader_rack = true;
  for (const CompiledRack& r : v.racks) {
    if (!r.autoloader_rack || r.rounds.empty()) continue;
    if (!(r.rack.length > 0.0) || !(r.rack.width > 0.0)) continue;
    const auto [auto_share, hand_share] = shares(r);
    // Reports only loads that would fit by hand but not in half the space. A load too big even by
    // hand, including the infinite shares of a round that cannot be stowed, is passed over here.
    if (!(auto_share > 1.000000001 && hand_share <= 1.000000001)) continue;
    std::string items;
    for (const RackRound& e : r.rounds) {
      if (!items.empty()) items += ", ";
      items += std::to_string(e.second) + " x " + e.first.name + " (holds " +
               std::to_string(AmmoRack::capacity_as(r.rack.length, r.rack.width, e.first.round.stowed.length,
                                                    e.first.diameter, true)) +
               ")";
    }
    v.issues.push_back(Issue{"the loadout does not fit: it takes " + fixed(auto_share * 100.0, 0) +
                                 " % of the rack, an autoloader rack: half the rounds of a hand-served rack this size (" +
                                 items + ")",
                             Subject{Subject::Rack{u32(r.index)}}, r.rack.pos, 15});
  }
  // The added entries sit at the end of the list, so it has to be put back in order.
  if (v.issues.size() != issues_before) issue::sort(v.issues);
  if (v.warnings.size() != warnings_before) issue::sort(v.warnings);
}

}  // namespace sim::compiler
