// Stages 10 and 12: the shell designs the vehicle may use, the rounds each
// gun fires, the tanks, racks and scrap bins the vehicle keeps, what each
// rack holds and whether it fits, and whether the scrap fits its bins.

#include <cmath>

#include "sim/compiler/work.hpp"
#include "sim/core/format.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/shell/shell_fix.hpp"

namespace sim::compiler {

namespace {

struct GunPlace {
  Gun gun;
  Vec2 place;  // hull frame, turret at rest
  std::size_t mount = 0;
  std::string name;
};

// Keeps the order of v.guns, which is also the order of each rack's gun_distances. The offset is
// turned by the centre of the traverse and added to the pivot to reach the hull frame.
std::vector<GunPlace> gun_places(const Vehicle& v) {
  std::vector<GunPlace> out;
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    const CompiledGun& cg = v.guns[g];
    const CompiledMount& m = v.mounts[cg.mount];
    out.push_back({cg.gun, m.pivot + cg.offset.rotated(m.traverse.centre), cg.mount, v.gun_name(g)});
  }
  return out;
}

// Calibres are in metres, so the limit is half a millimetre: 0.1200 and 0.1204 match, 0.1200 and
// 0.1206 do not.
bool same_calibre(double a, double b) { return std::fabs(a - b) < 0.0005; }

// A gun needs the shell's calibre and a chamber at least as long as its charge. With a gun calibre
// that is not a positive finite number there is no chamber to measure, so only a shell with
// practically no charge passes and calibres are not compared.
bool fires(const Gun& gun, const ShellDesign& d) {
  const double c = gun.caliber;
  if (!(std::isfinite(c) && c > 0.0)) return d.charge_calibres <= 1e-9;
  return same_calibre(d.caliber, c) && d.charge_calibres <= shell_model::chamber_calibres(c, gun.breech_length) + 1e-9;
}

double clamp_to(double x, double hi) { return geom::min_num(geom::max_num(x, 0.0), hi); }

// The chamber is the breech length in calibres less 1.5, and never below 0. For a 0.1 m gun with a
// 0.45 m breech that is 3 calibres, or 800 * 0.001 * 3 = 2.40 kg; a charge of 4 calibres weighs
// 3.20 kg and asks for a breech of 550 mm. Inputs are clamped so that absurd values do not blow up
// the masses, and the calibre is checked before it divides.
std::string chamber_text(const ShellDesign& d, double caliber, double breech) {
  const double dc = clamp_to(d.caliber, 10.0);
  const double charge = clamp_to(d.charge_calibres, 1000.0);
  const double c = clamp_to(caliber, 10.0);
  const double b = std::isfinite(breech) ? clamp_to(breech, 100.0) : 0.0;
  const double chamber = (std::isfinite(caliber) && caliber > 0.0) ? geom::max_num(b / c - 1.5, 0.0) : 0.0;
  return d.name + ": its charge is " + fixed(d.charge_calibres, 2) + " calibres long (" +
         fixed(800.0 * dc * dc * dc * charge, 2) + " kg of gunpowder); the gun's chamber is " + fixed(chamber, 2) +
         " calibres (" + fixed(800.0 * c * c * c * chamber, 2) + " kg). Shorten the charge, or lengthen the breech to " +
         fixed((d.charge_calibres + 1.5) * caliber * 1000.0, 0) + " mm";
}

// The fit check in compile_rack uses this figure for each rack; the half limit of autoloader racks
// is not applied here.
std::uint32_t hand_capacity(const AmmoRack& r, const Shell& s) {
  return AmmoRack::capacity_as(r.length, r.width, s.round.stowed.length, s.diameter, false);
}

// Serves tanks, racks and scrap bins alike. The finite test comes first because comparisons with
// NaN are false, so a NaN length would pass the size test below it.
template <class Item>
std::optional<std::string> size_problem(const Item& s, const char* owner, const char* item) {
  const bool finite = std::isfinite(s.pos.x) && std::isfinite(s.pos.y) && std::isfinite(s.angle) &&
                      std::isfinite(s.length) && std::isfinite(s.width);
  if (!finite) return std::string(owner) + " position or size is not a number";
  if (s.length < 0.05 || s.width < 0.05) return std::string(item) + " must be at least 50 mm on each side";
  return std::nullopt;
}

// Holds references only; racks_and_scrap owns the three lists and keeps them alive while the racks
// are compiled.
struct RackWork {
  const std::vector<Gun>& guns;
  const std::vector<GunPlace>& places;
  const std::vector<ShellDesign>& stock;
};

// A load line that fails is reported and skipped, while the rack itself is still returned with the
// lines that passed. cr.index keeps the design's numbering.
CompiledRack compile_rack(Work& w, const RackWork& rw, std::size_t i) {
  const Blueprint& d = w.design;
  const AmmoRack& rack = d.racks[i];
  const Subject subject{Subject::Rack{u32(i)}};
  CompiledRack cr;
  cr.rack = rack;
  cr.mount_pose = i < w.rack_frames.size() ? w.rack_frames[i] : std::nullopt;
  cr.index = i;
  double fraction = 0.0;
  std::vector<const ShellDesign*> stowed;
  for (const RackLoad& line : rack.load) {
    if (line.count == 0) continue;
    if (!d.shells.empty()) {
      const ShellDesign* own = nullptr;
      for (const ShellDesign& s : d.shells)
        if (s.name == line.shell) {
          own = &s;
          break;
        }
      // A faulty shell of the design is reported here and the line dropped. Without this step the
      // search below, which sees only the sound designs in w.v.shells, could quietly take a stock
      // shell of the same name.
      if (own) {
        const auto problems = own->problems_for(rw.guns);
        if (!problems.empty()) {
          w.issue("rack '" + rack.name + "' holds '" + line.shell + "', which cannot be fired: " + problems.front().text,
                  subject, rack.pos, 17);
          continue;
        }
      }
    }
    const ShellDesign* design = nullptr;
    for (const ShellDesign& s : w.v.shells)
      if (s.name == line.shell) {
        design = &s;
        break;
      }
    // Stock shells are searched second, so a design's own shell wins over a stock one with its
    // name.
    if (!design)
      for (const ShellDesign& s : rw.stock)
        if (s.name == line.shell) {
          design = &s;
          break;
        }
    if (!design) {
      w.issue("there is no shell called '" + line.shell + "' (neither the design's own nor a stock one)", subject,
              rack.pos, 16);
      continue;
    }
    // The first gun able to fire the shell sets the velocity the round is built with, so the order
    // of the guns matters.
    std::optional<Gun> gun;
    for (const Gun& g : rw.guns)
      if (fires(g, *design)) {
        gun = g;
        break;
      }
    // When no gun fires the shell, one is made up in proportion to the calibre (0.1 gives 4.8, 0.6
    // and 0.45), so that the round can still be built and measured. The warning about it follows
    // after the loop.
    if (!gun) {
      const double c = design->caliber;
      gun = Gun{c, 48.0 * c, 6.0 * c, 4.5 * c, Feed{}};
    }
    Shell round = design->to_shell_at(design->velocity(*gun));
    const std::uint32_t capacity = hand_capacity(rack, round);
    // Leaving here also keeps the division by capacity below from meeting a zero.
    if (capacity == 0) {
      w.issue("a " + round.name + " round (" + fixed(geom::max_num(round.round.stowed.length, 0.0), 2) + " m long, " +
                  fixed(1.3 * round.diameter * 1000.0, 0) + " mm wide) does not fit in this rack at all",
              subject, rack.pos, 15);
      continue;
    }
    // Lines naming the same shell become one entry. The sum is taken in 64 bits and held at the
    // 32-bit maximum instead of wrapping round to a small count.
    bool merged = false;
    for (RackRound& entry : cr.rounds) {
      if (entry.first.name != round.name) continue;
      const std::uint64_t sum = std::uint64_t{entry.second} + line.count;
      entry.second = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, 4294967295u));
      merged = true;
      break;
    }
    if (!merged) {
      cr.rounds.emplace_back(std::move(round), line.count);
      // Added only for a new entry, so each shell is warned about once. The pointers lead into
      // w.v.shells or the stock list, and neither is changed while this function runs.
      stowed.push_back(design);
    }
    // Each line adds its share of the rack: 12 rounds of a possible 40 and 21 of a possible 30
    // make 0.3 + 0.7, just full.
    fraction += static_cast<double>(line.count) / static_cast<double>(capacity);
  }
  // An overfull rack raises one issue for the whole load and keeps its rounds; the small excess
  // allowed covers rounding in the sum.
  if (fraction > 1.000000001) {
    std::string items;
    for (const RackRound& entry : cr.rounds) {
      if (!items.empty()) items += ", ";
      items += std::to_string(entry.second) + " x " + entry.first.name + " (holds " +
               std::to_string(hand_capacity(rack, entry.first)) + ")";
    }
    w.issue("the loadout does not fit: it takes " + fixed(fraction * 100.0, 0) + " % of the rack (" + items + ")",
            subject, rack.pos, 15);
  }
  for (const ShellDesign* s : stowed) {
    bool fired = false;
    for (const Gun& g : rw.guns) fired = fired || fires(g, *s);
    if (fired) continue;
    std::string tail;
    // For a gun of valid calibre, a match here means that the charge is too long for the chamber,
    // so the text gives the figures. Without a match the warning ends at the plain statement.
    for (const Gun& g : rw.guns)
      if (same_calibre(g.caliber, s->caliber)) {
        tail = ": " + chamber_text(*s, g.caliber, g.breech_length);
        break;
      }
    w.warning("rack '" + rack.name + "' holds " + s->name + " rounds that no gun of this design fires" + tail,
              subject, rack.pos, 21);
  }
  const geom::Box outline = rack.outline();
  // One distance per gun, in the order of places.
  for (const GunPlace& p : rw.places)
    cr.gun_distances.push_back(geom::max_num(geom::point_convex_distance(p.place, outline), 0.0));
  return cr;
}

}  // namespace

// Needs the guns in w.v already, and must run before racks_and_scrap, whose racks look their
// shells up in w.v.shells. Only designs without any finding get in, and each gun's rounds are
// chosen from that list.
void shells_and_gun_rounds(Work& w) {
  std::vector<Gun> guns;
  for (const CompiledGun& g : w.v.guns) guns.push_back(g.gun);
  for (const ShellDesign& s : w.design.shells)
    if (s.find_all(guns).empty()) w.v.shells.push_back(s);
  for (CompiledGun& g : w.v.guns) g.rounds = rounds_for_gun(w.v.shells, g.gun);
}

// Tanks, racks and bins that fail the size check are reported under their design index and left
// out of the vehicle, so positions in the vehicle's lists can be lower than in the design.
void racks_and_scrap(Work& w) {
  const Blueprint& d = w.design;
  Vehicle& v = w.v;
  for (std::size_t i = 0; i < d.tanks.size(); ++i) {
    if (auto e = size_problem(d.tanks[i], "a fuel tank's", "a fuel tank")) {
      w.issue(*e, Subject{Subject::Tank{u32(i)}}, d.tanks[i].pos, 12);
    } else {
      v.tanks.push_back(d.tanks[i]);
    }
  }

  std::vector<Gun> guns;
  for (const CompiledGun& g : v.guns) guns.push_back(g.gun);
  const std::vector<GunPlace> places = gun_places(v);
  const std::vector<ShellDesign> stock = shell_model::stock_rounds();
  const RackWork rw{guns, places, stock};
  for (std::size_t i = 0; i < d.racks.size(); ++i) {
    if (auto e = size_problem(d.racks[i], "an ammunition rack's", "an ammunition rack")) {
      w.issue(*e, Subject{Subject::Rack{u32(i)}}, d.racks[i].pos, 14);
      continue;
    }
    v.racks.push_back(compile_rack(w, rw, i));
  }

  // Looks at the tanks kept, so a design whose tanks were all rejected gets this warning too.
  if (!d.engines.empty() && v.tanks.empty())
    w.warning("no fuel tank: fuel is unlimited for now", Subject{}, std::nullopt, 18);
  if (!v.guns.empty()) {
    if (v.racks.empty()) {
      w.warning("no ammunition rack: ammunition is unlimited for now", Subject{}, std::nullopt, 19);
    } else {
      // Once there is a rack, each gun must find a round of its calibre in one of them. Calibre
      // alone counts here; a charge too long for the gun is warned about in compile_rack.
      for (const GunPlace& p : places) {
        bool stowed = false;
        for (const CompiledRack& r : v.racks)
          for (const RackRound& e : r.rounds) stowed = stowed || (e.second > 0 && same_calibre(e.first.diameter, p.gun.caliber));
        if (!stowed)
          w.warning("no round stowed for the " + p.name + ": it cannot fire",
                    Subject{Subject::Mount{u32(p.mount)}}, p.place, 20);
      }
    }
  }

  for (std::size_t i = 0; i < d.scrap_bins.size(); ++i) {
    if (auto e = size_problem(d.scrap_bins[i], "a scrap bin's", "a scrap bin")) {
      w.issue(*e, Subject{Subject::ScrapBin{u32(i)}}, d.scrap_bins[i].pos, 55);
      continue;
    }
    v.scrap_bins.push_back(d.scrap_bins[i]);
    // Pushed together with the bin, so both lists share one index even after a bin was skipped.
    v.scrap_bin_mounts.push_back(i < w.bin_frames.size() ? w.bin_frames[i] : std::nullopt);
  }

  // Only kept bins count towards the capacity.
  double capacity = 0.0;
  for (const ScrapBin& b : v.scrap_bins) capacity += b.scrap_capacity();
  const double asked = w.asked_scrap;
  if ((!v.guns.empty() || !d.engines.empty()) && v.scrap_bins.empty() && asked > 0.0)
    w.warning("no scrap bin: its " + grouped(asked, 0) + " kg of scrap are free for now, and in a match with a budget it "
              "has none",
              Subject{}, std::nullopt, 56);
  // Cannot occur together with the warning above, which requires that there are no bins. Asking
  // for 500 kg with room for 320 reports 180 kg left behind.
  if (!v.scrap_bins.empty() && asked > capacity + 1e-6)
    w.warning("the scrap bins hold " + grouped(capacity, 0) + " kg; " + grouped(asked, 0) + " kg of scrap asked for: " +
                  grouped(asked - capacity, 0) + " kg left behind",
              Subject{}, std::nullopt, 57);
}

}  // namespace sim::compiler
