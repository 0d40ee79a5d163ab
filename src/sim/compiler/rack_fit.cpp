// The rack fit of a design file being read: racks that feed an autoloader
// keep what half their hand-served capacity holds and pass the rest on.

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/compiler/autoloader.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/core/minmax.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::autoloader {

namespace {

// Both limits come from this figure: a feeding rack is measured against half_of it, a receiving
// rack against the whole.
std::uint32_t full_capacity(const AmmoRack& r, const Shell& s) {
  return AmmoRack::capacity_as(r.length, r.width, s.round.stowed.length, s.diameter, false);
}

// Turns a fractional room into whole rounds: 2.7 gives 2 and -0.3 gives 0. The negated test also
// sends NaN to 0, and the upper clamp comes before the cast because converting an out-of-range
// double is undefined.
std::uint32_t held_floor(double x) {
  const double f = std::floor(x);
  if (!(f > 0.0)) return 0;
  return f >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(f);
}

}  // namespace

// Edits d in place and returns one note for each rack it had to trim. A design without an
// autoloaded gun or without racks returns early and is not compiled at all.
std::vector<std::string> fit_autoloader_racks(Blueprint& d) {
  bool autoloaded = false;
  std::vector<Gun> guns;
  for (const Turret& t : d.turrets)
    for (const GunSlot& s : t.guns) {
      guns.push_back(s.gun);
      autoloaded = autoloaded || std::holds_alternative<Feed::Autoloader>(s.gun.feed.value);
    }
  if (!autoloaded || d.racks.empty()) return {};
  const Vehicle v = compiler::compile_vehicle(d);
  const auto resolve = [&](const std::string& name) { return rack::resolve_shell(d.shells, guns, name); };
  std::vector<bool> feeds(d.racks.size(), false);
  // Compiled racks can be fewer than the design's, since badly sized ones are skipped, so cr.index
  // and not the position in v.racks leads back to d.racks.
  for (const CompiledRack& cr : v.racks)
    if (cr.autoloader_rack && cr.index < feeds.size()) feeds[cr.index] = true;

  std::vector<std::string> notes;
  // Racks are trimmed one after another on the same design, so a later one finds the receivers
  // already filled by those before it.
  for (const CompiledRack& cr : v.racks) {
    if (!cr.autoloader_rack || cr.index >= d.racks.size()) continue;
    const std::size_t ri = cr.index;
    bool over = false;
    double sum = 0.0;
    for (const RackLoad& line : d.racks[ri].load) {
      if (line.count == 0) continue;
      const auto shell = resolve(line.shell);
      if (!shell) continue;
      const std::uint32_t full = full_capacity(d.racks[ri], *shell);
      if (full == 0) {
        over = true;
      } else {
        // Shells of different sizes share the rack by fractions: with half capacities of 20 and
        // 10, loads of 10 and 5 rounds add up to 0.5 + 0.5 = 1, which still fits.
        sum += static_cast<double>(line.count) / half_of(full);
      }
    }
    if (!over && !(sum > 1.000000001)) continue;

    std::vector<RackLoad> kept;
    std::vector<RackLoad> overflow;
    double used = 0.0;
    for (const RackLoad& line : d.racks[ri].load) {
      const auto shell = resolve(line.shell);
      const std::uint32_t full = shell ? full_capacity(d.racks[ri], *shell) : 0;
      if (full > 0) {
        const std::uint32_t h = half_of(full);
        // Earlier lines have first claim on the space. With half capacities 20 and 10 and loads 15
        // and 8, the first keeps 15 (0.75 used), the second floor(0.25 * 10) = 2 and passes on 6.
        // The small addend stops rounding from costing a whole round.
        const std::uint32_t k = std::min(line.count, held_floor((1.0 - used) * h + 0.000001));
        used += static_cast<double>(k) / h;
        if (k > 0) kept.emplace_back(line.shell, k);
        if (line.count > k) overflow.emplace_back(line.shell, line.count - k);
      } else if (line.count > 0) {
        overflow.push_back(line);
      }
    }
    rack::set_rack_load(d.racks, ri, std::move(kept));

    const AmmoRack& r = d.racks[ri];
    Vec2 place = r.pos;
    // A mounted rack's position is relative to its mount, so it is carried through the pivot and
    // rest angle before distances are measured.
    if (r.mount) {
      place = *r.mount < d.mounts.size()
                  ? Pose{d.mounts[*r.mount].pivot, d.mounts[*r.mount].rest_angle}.then(Pose{r.pos, r.angle}).pos
                  : Vec2{};
    }
    std::vector<std::pair<double, std::size_t>> receivers;
    for (std::size_t j = 0; j < d.racks.size(); ++j) {
      // Only hull racks that feed no autoloader may receive; otherwise rounds could be pushed into
      // another rack with the halved limit.
      if (j == ri || d.racks[j].mount || feeds[j]) continue;
      const auto at = d.at_rest(Content::rack(j));
      // A rack without a rest position sorts last but can still take rounds.
      receivers.emplace_back(at ? geom::length(at->pos - place) : inf, j);
    }
    std::stable_sort(receivers.begin(), receivers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::string> parts;
    for (const RackLoad& line : overflow) {
      std::uint32_t n = line.count;
      for (const auto& [dist, j] : receivers) {
        if (n == 0) break;
        const AmmoRack& c = d.racks[j];
        const auto shell = resolve(line.shell);
        const std::uint32_t full = shell ? full_capacity(c, *shell) : 0;
        // Worked out afresh for each overflow line, because the lines before it may have added
        // rounds to this rack. One stowed shell of zero capacity makes the use infinite, which
        // leaves no room.
        double used_c = 0.0;
        for (const RackLoad& l : c.load) {
          if (l.count == 0) continue;
          const auto s = resolve(l.shell);
          if (!s) continue;
          const std::uint32_t cap = full_capacity(c, *s);
          used_c = cap == 0 ? inf : used_c + static_cast<double>(l.count) / cap;
        }
        // With a full capacity of 30 and 0.4 of the rack used, 18 more rounds go in.
        const std::uint32_t room =
            std::isfinite(used_c) ? held_floor(static_cast<double>(full) * (1.0 - used_c) + 0.000001) : 0;
        const std::uint32_t m = std::min(n, room);
        if (m == 0) continue;
        std::vector<RackLoad> load = c.load;
        load.emplace_back(line.shell, m);
        const std::string receiver = c.name;
        rack::set_rack_load(d.racks, j, std::move(load));
        parts.push_back(std::to_string(m) + " x " + line.shell + " moved to '" + receiver + "'");
        n -= m;
      }
      // What no receiver could take is gone from the design; this note is its only trace.
      if (n > 0) parts.push_back(std::to_string(n) + " x " + line.shell + " left out");
    }
    std::string joined;
    for (const std::string& p : parts) joined += (joined.empty() ? "" : ", ") + p;
    notes.push_back("'" + d.racks[ri].name + "' feeds an autoloader, so it holds half the rounds of a hand-served rack "
                    "its size: " + joined);
  }
  return notes;
}

}  // namespace sim::autoloader
