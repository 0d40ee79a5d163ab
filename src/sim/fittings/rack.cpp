/*
 * Works out how many rounds an ammunition rack holds and which compiled shells its load lines
 * stand for. set_rack_load stores a load merged by name; compile_load turns such lines into
 * shells, asking capacity_as whether the rack takes even one; load_fill measures a list of rounds
 * as shares of capacity. The rack's size and the autoloader flag decide the capacity, so they must
 * agree between these calls.
 */
#include "sim/fittings/rack.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "sim/core/json.hpp"
#include "sim/fittings/stores.hpp"

namespace sim {

namespace {

constexpr std::uint32_t count_max = std::numeric_limits<std::uint32_t>::max();

// Adds two counts and stops at the maximum; comparing with count_max - a avoids the overflow that
// testing a + b would meet.
std::uint32_t add_held(std::uint32_t a, std::uint32_t b) { return b > count_max - a ? count_max : a + b; }

// A round belongs to a gun when the calibres differ by less than half a millimetre.
bool same_calibre(double a, double b) { return std::fabs(a - b) < 0.0005; }

}  // namespace

std::array<Vec2, 4> AmmoRack::outline() const { return stores::box_outline(pos, angle, length, width); }

// Fills a layer with rounds all lying one way, tries both ways and keeps the better. For a 1.0 by
// 0.5 m rack and a round 0.4 m long and 0.1 m wide, each takes 0.4 by 0.13 m: 2 × 3 = 6 along, 1 ×
// 7 = 7 across, so 7 a layer. Sizes that are zero or negative give 0.
std::uint32_t AmmoRack::capacity_as(double rack_length, double rack_width, double round_length,
                                    double round_width, bool autoloader) {
  const double c = geom::max_num(round_length, 0.0);
  if (!(c > 0.0)) return 0;
  const double e = geom::max_num(round_width, 0.0) * 1.3;
  if (!(e > 0.0) || rack_length <= 0.0 || rack_width <= 0.0) return 0;
  // A round wider than the box is high still lies in one layer.
  const double layers = geom::max_num(std::floor(height / e), 1.0);
  const double along = std::floor(rack_length / c) * std::floor(rack_width / e);
  const double across = std::floor(rack_width / c) * std::floor(rack_length / e);
  const double per_layer = geom::max_num(along, across);
  const double n = per_layer * layers;
  std::uint32_t count = 0;
  // Compared as a double first, because converting a value too large for the integer type is
  // undefined.
  if (n >= static_cast<double>(count_max)) count = count_max;
  else if (n > 0.0) count = static_cast<std::uint32_t>(n);
  // An autoloader's rack holds half, but never none when the full rack holds any.
  if (autoloader && count != 0) count = std::max<std::uint32_t>(count / 2, 1);
  return count;
}

namespace rack {

bool passes_shape_test(Vec2 pos, double angle, double length, double width) {
  // The finite tests matter for the sizes too: an infinite side would pass the 0.05 m minimum.
  return std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(angle) && std::isfinite(length) &&
         std::isfinite(width) && length >= 0.05 && width >= 0.05;
}

// Adds each kind's share of the rack as if it were stowed alone: 10 of a possible 20 and 5 of a
// possible 10 make 1.0, a full rack. No rounds give 0.
double load_fill(double rack_length, double rack_width, std::span<const RackRound> rounds, bool autoloader) {
  double fill = 0.0;
  for (const auto& [shell, count] : rounds) {
    if (count == 0) continue;
    const std::uint32_t cap =
        AmmoRack::capacity_as(rack_length, rack_width, shell.round.stowed.length, shell.diameter, autoloader);
    // A kind that does not fit at all makes the fill infinite, so it exceeds every finite limit.
    fill += cap == 0 ? std::numeric_limits<double>::infinity()
                     : static_cast<double>(count) / static_cast<double>(cap);
  }
  return fill;
}

// The first gun in list order that matches the calibre and whose chamber takes the charge sets the
// velocity, so reordering the guns can change the shell. With no such gun the standard gun of that
// calibre is used.
Shell compile_round(const ShellDesign& design, std::span<const Gun> guns) {
  for (const Gun& gun : guns) {
    if (!same_calibre(gun.caliber, design.caliber)) continue;
    if (!(design.charge_calibres <= shell_model::chamber_calibres(gun.caliber, gun.breech_length) + 1e-9)) continue;
    return design.to_shell_at(design.velocity(gun));
  }
  return design.to_shell_at(design.velocity(Gun::standard(design.caliber)));
}

// An own design hides a stock round of the same name.
std::optional<ShellDesign> resolve_design(std::span<const ShellDesign> own, std::string_view name) {
  for (const ShellDesign& d : own)
    if (d.name == name) return d;
  return shell_model::stock_round(name);
}

std::optional<Shell> resolve_shell(std::span<const ShellDesign> own, std::span<const Gun> guns,
                                   std::string_view name) {
  auto design = resolve_design(own, name);
  if (!design) return std::nullopt;
  return compile_round(*design, guns);
}

// Replaces one rack's load, or returns false and changes nothing when the index is outside the
// list. Lines of one name join at the first one's place: {A 2, B 0, A 3} becomes {A 5}.
bool set_rack_load(std::vector<AmmoRack>& racks, std::size_t index, std::vector<RackLoad> load) {
  if (index >= racks.size()) return false;
  std::vector<RackLoad> merged;
  // Reserved so that no element moves: the index keys view the names in place.
  merged.reserve(load.size());
  std::unordered_map<std::string_view, std::size_t> line_of;
  for (RackLoad& line : load) {
    if (line.count == 0) continue;
    if (auto it = line_of.find(line.shell); it != line_of.end()) {
      merged[it->second].count = add_held(merged[it->second].count, line.count);
      continue;
    }
    merged.push_back(std::move(line));
    // The key must view the name in `merged`, since the one in `line` has just been moved away.
    line_of.emplace(merged.back().shell, merged.size() - 1);
  }
  racks[index].load = std::move(merged);
  return true;
}

// Gives one entry per shell name, in order of first appearance. Names that lead to no usable shell
// are left out without an error, and counts are not cut to the rack's capacity.
std::vector<RackRound> compile_load(const AmmoRack& rack, std::span<const ShellDesign> own,
                                    std::span<const Gun> guns, bool autoloader) {
  std::vector<RackRound> rounds;
  // A load may repeat a name many times; each name is resolved and derived once.
  std::map<std::string, std::optional<Shell>, std::less<>> compiled;
  std::unordered_map<std::string, std::size_t> entry_of;
  for (const RackLoad& line : rack.load) {
    if (line.count == 0) continue;
    auto found = compiled.find(line.shell);
    if (found == compiled.end()) {
      std::optional<Shell> shell;
      const ShellDesign* mine = nullptr;
      for (const ShellDesign& d : own)
        if (d.name == line.shell) {
          mine = &d;
          break;
        }
      // A refused own design still hides the stock round of its name, so there is no falling back
      // to it.
      if (mine) {
        // An own design with a problem by the rules is not loaded at all.
        if (mine->is_valid_for(guns)) shell = compile_round(*mine, guns);
      } else if (auto stock = shell_model::stock_round(line.shell)) {
        shell = compile_round(*stock, guns);
      }
      if (shell && AmmoRack::capacity_as(rack.length, rack.width, shell->round.stowed.length, shell->diameter,
                                         autoloader) == 0)
        shell.reset();
      // Failures are stored as well, as an empty optional, so a refused name is not worked out
      // again.
      found = compiled.emplace(line.shell, std::move(shell)).first;
    }
    if (!found->second) continue;
    const Shell& shell = *found->second;
    // Keyed by the compiled shell's name rather than the line's, so lines that lead to the same
    // shell name share one entry.
    if (auto it = entry_of.find(shell.name); it != entry_of.end()) {
      rounds[it->second].second = add_held(rounds[it->second].second, line.count);
    } else {
      entry_of.emplace(shell.name, rounds.size());
      rounds.emplace_back(shell, line.count);
    }
  }
  return rounds;
}

}  // namespace rack

TAVROSEL_JSON_DEFINE(RackLoad);
TAVROSEL_JSON_DEFINE(AmmoRack);

}  // namespace sim
