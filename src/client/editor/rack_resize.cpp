/*
 * Finds the smallest enlargement that lets a rack take a round, and says in words what it changes.
 * racks_to_resize goes through the design's racks and hands those that take none of the round to
 * resize_rack_for, which picks a size, shifts the centre and tries the result on a copy of the
 * blueprint. rack_troubles judges that copy against the issues the present vehicle already has.
 * The design itself is left unchanged: the outcome is a RackResize or a sentence saying why there
 * is none.
 */
#include "client/editor/rack_resize.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/rack_fix.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/thing.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/format.hpp"

namespace client {

using sim::Vec2;

namespace rack_resize {

double rack_mass(double length, double width) { return sim::stores::empty_rack_mass(length, width); }

// Each side is clamped separately, so two negative sides cannot multiply into a positive area. A
// rack of 1 by 0.5 costs 150 * 0.5 + 50 = 125.
double rack_price(double length, double width) {
  return (sim::geom::max_num(length, 0.0) * 150.0) * sim::geom::max_num(width, 0.0) + 50.0;
}

}  // namespace rack_resize

std::string RackResize::describe() const {
  std::string parts;
  // A side that did not change is left out of the sentence; the tolerance keeps rounding
  // remainders from showing up as a change.
  if (std::fabs(new_length - length) > 0.000000001)
    parts = fmt::format("length {} m \u2192 {} m", sim::fixed(length, 2), sim::fixed(new_length, 2));
  if (std::fabs(new_width - width) > 0.000000001) {
    if (!parts.empty()) parts += ", ";
    parts += fmt::format("width {} m \u2192 {} m", sim::fixed(width, 2), sim::fixed(new_width, 2));
  }
  const std::string_view grows = symmetric ? "it grows the same either side" : "the end nearer the breech stays where it is";
  const std::string tail = rounds_kept != 0 ? fmt::format(", its {} rounds stay", sim::grouped(std::int64_t{rounds_kept})) : std::string();
  return fmt::format("{} ({}); holds {} \u2192 {} of '{}'{}; +{} kg, +{} cr. One undo step.", parts, grows,
                     sim::grouped(std::int64_t{held_before}), sim::grouped(std::int64_t{held_after}), shell, tail, sim::fixed(added_kg, 1), sim::cost::thousands(added_cr));
}

namespace {

// Up to whole centimetres, with a hair taken off first so that 0.14 stays 0.14.
double up_to_cm(double v) { return std::ceil(v / 0.01 - 0.000000001) * 0.01; }

// Zero means that the rack cannot take the round at all, which is the test the callers make with
// autoloader false.
std::uint32_t holds_of(double length, double width, const sim::Shell& round, bool autoloader) {
  return sim::AmmoRack::capacity_as(length, width, round.round.stowed.length, round.diameter, autoloader);
}

bool has_key(std::span<const IssueKey> keys, const IssueKey& k) {
  for (const IssueKey& e : keys)
    if (e == k) return true;
  return false;
}

// Needs at least one entry, which rack_troubles ensures by returning earlier on an empty list. Two
// are written out and the rest counted: four give "a; and b (and 2 more)".
std::string joined_troubles(const std::vector<std::string>& t) {
  if (t.size() == 1) return t[0];
  if (t.size() == 2) return fmt::format("{}; and {}", t[0], t[1]);
  return fmt::format("{}; and {} (and {} more)", t[0], t[1], t.size() - 2);
}

}  // namespace

// Gives the reasons why `next` is not acceptable, or nothing when it is. `present` holds the
// issues to overlook because they existed before, and `fed` the guns whose autoloaders must still
// reach the rack.
std::optional<std::string> EditorState::rack_troubles(const sim::Blueprint& next, std::span<const IssueKey> present,
                                                      std::size_t rack, std::span<const std::size_t> fed,
                                                      std::string_view name, std::string_view lead) const {
  const Picked part = Picked::of(Picked::Kind::Rack, rack);
  // Placement comes first and returns alone, so a rack that cannot stand there costs no trial
  // compile.
  if (auto placement = resize::placement_trouble(compiled.vehicle.hull, next, design, part, name)) return placement;
  const sim::Vehicle v = rack_fix::compile_trial(next);
  std::vector<std::string> troubles;
  // ready_racks lists positions among the compiled racks, not the design's, so each is translated
  // through its index before it is compared with `rack`.
  for (const std::size_t g : fed) {
    bool still = false;
    if (g < v.ready_racks.size())
      for (const std::size_t k : v.ready_racks[g]) still = still || (k < v.racks.size() && v.racks[k].index == rack);
    if (!still)
      troubles.push_back(fmt::format("{} would no longer be within {} m of the breech of {}, the autoloader it feeds",
                                     name, sim::up_to(1.5, 1), g < v.guns.size() ? v.gun_name(g) : std::string("?")));
  }
  for (const sim::Issue& problem : v.issues) {
    if (has_key(present, IssueKey::of(problem))) continue;
    const auto* about = std::get_if<sim::Subject::Rack>(&problem.subject.value);
    // A complaint that some round does not fit this rack at all does not stop the resize. It is
    // recognised by its wording, so this text must change together with the message.
    if (about && about->index == rack && problem.text.find("does not fit in this rack at all") != std::string::npos)
      continue;
    troubles.push_back(fmt::format("{}{}", lead, problem.text));
  }
  if (troubles.empty()) return std::nullopt;
  return joined_troubles(troubles);
}

sim::Result<RackResize> EditorState::resize_rack_for(std::size_t r, const sim::ShellDesign& shell) const {
  if (r >= design.racks.size()) return std::unexpected(std::string("there is no such rack"));
  const sim::AmmoRack& rack = design.racks[r];
  const sim::Vehicle& v = compiled.vehicle;
  std::vector<sim::Gun> guns;
  for (const sim::CompiledGun& g : v.guns) guns.push_back(g.gun);
  const sim::Shell round = sim::rack::compile_round(shell, guns);
  // Tested with the full capacity, not the autoloader's. Getting past this line is also why
  // held_before can be set to 0 below.
  if (holds_of(rack.length, rack.width, round, false) != 0)
    return std::unexpected(fmt::format("rack '{}' already takes it", rack.name));

  const sim::Stowed stowed = shell.stowed();
  // Two ways to lay the round are compared, along the rack's length and across it, and the smaller
  // area wins; a tie keeps the first. For a rack of 0.3 by 0.7 and a round of 0.8 by 0.1, along
  // gives 0.8 by 0.7 = 0.56 and across gives 0.3 by 0.8 = 0.24, so across is taken.
  double nl = up_to_cm(sim::geom::max_num(rack.length, stowed.length));
  double nw = up_to_cm(sim::geom::max_num(rack.width, stowed.width));
  const double bl = up_to_cm(sim::geom::max_num(rack.length, stowed.width));
  const double bw = up_to_cm(sim::geom::max_num(rack.width, stowed.length));
  if (bl * bw < nl * nw) {
    nl = bl;
    nw = bw;
  }
  if (holds_of(nl, nw, round, false) == 0) return std::unexpected(fmt::format("no rack of {} x {} m takes it",
                                                                              sim::fixed(nl, 2), sim::fixed(nw, 2)));
  const auto placed = carried::rack_placed(design, r);
  if (!placed) return std::unexpected(std::string("the rack has no place"));

  std::vector<std::size_t> served = autoloaders_fed_by(r);
  // Copied before the fallback below adds guns of matching calibre: those only help choose a
  // breech, while the reach check must cover just the autoloaders the rack really feeds.
  const std::vector<std::size_t> fed = served;
  if (served.empty())
    for (std::size_t g = 0; g < v.guns.size(); ++g)
      if (std::fabs(v.guns[g].gun.caliber - shell.caliber) < 0.0005) served.push_back(g);
  // The nearest breech among the served guns decides the direction of growth; guns without a
  // breech outline are passed over, and on equal distance the lower index stays.
  std::optional<Vec2> breech;
  double nearest = 0.0;
  for (const std::size_t g : served) {
    if (!sim::crew::breech_outline(v, g)) continue;
    const Vec2 c = rack_fix::breech_centre(v, g);
    const double d = sim::geom::length(c - placed->pos);
    if (!breech || d < nearest) {
      breech = c;
      nearest = d;
    }
  }

  Vec2 centre = rack.pos;
  const double dl = nl - rack.length, dw = nw - rack.width;
  if (breech) {
    const Vec2 to = *breech - placed->pos;
    // Two frames are in play. The side the breech lies on is judged with the placed angle, while
    // the shift is made with the rack's own angle because rack.pos is stored in that frame.
    const double cf = sim::maths::cos(placed->angle), sf = sim::maths::sin(placed->angle);
    const double ca = sim::maths::cos(rack.angle), sa = sim::maths::sin(rack.angle);
    if (dl > 0.000000000001) {
      // Moving the centre by half the growth keeps the near end still. From 0.6 to 0.8 with the
      // breech on the positive side, the centre moves back 0.1 and the near end stays at -0.1 +
      // 0.4 = 0.3 from the old centre.
      const double s = to.x * cf + to.y * sf >= 0.0 ? dl : -dl;
      centre = centre - Vec2{ca, sa} * (s / 2.0);
    }
    if (dw > 0.000000000001) {
      const double s = to.y * cf - to.x * sf >= 0.0 ? dw : -dw;
      centre = centre - Vec2{-sa, ca} * (s / 2.0);
    }
  }

  const bool autoloader = std::ranges::any_of(v.racks, [&](const sim::CompiledRack& c) {
    return c.index == r && c.autoloader_rack;
  });
  // Summed in 64 bits so that many full lines cannot wrap; the total is capped when it is stored
  // in the 32-bit field.
  std::uint64_t kept = 0;
  for (const sim::RackLoad& line : rack.load) kept += line.count;

  sim::Blueprint next = design;
  next.racks[r].length = nl;
  next.racks[r].width = nw;
  next.racks[r].pos = centre;
  // Taken from the vehicle as it is now, so that only problems the larger rack brings can refuse
  // it.
  const std::vector<IssueKey> present = IssueKey::all(v.issues);
  if (auto trouble = rack_troubles(next, present, r, fed, "the larger rack", "the larger rack: "))
    return std::unexpected(std::move(*trouble));

  RackResize out;
  out.shell = shell.name;
  out.rack = r;
  out.length = rack.length;
  out.width = rack.width;
  out.new_length = nl;
  out.new_width = nw;
  out.new_pos = centre;
  out.held_before = 0;
  out.held_after = holds_of(nl, nw, round, autoloader);
  out.added_kg = rack_resize::rack_mass(nl, nw) - rack_resize::rack_mass(rack.length, rack.width);
  out.added_cr = rack_resize::rack_price(nl, nw) - rack_resize::rack_price(rack.length, rack.width);
  out.rounds_kept = kept > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                     : static_cast<std::uint32_t>(kept);
  out.symmetric = !breech;
  return out;
}

// Refusals are kept in the list beside the proposals, each with its rack index, so a caller can
// tell why a rack cannot be enlarged.
std::vector<std::pair<std::size_t, sim::Result<RackResize>>> EditorState::racks_to_resize(
    const sim::ShellDesign& shell) const {
  std::vector<sim::Gun> guns;
  for (const sim::CompiledGun& g : compiled.vehicle.guns) guns.push_back(g.gun);
  const sim::Shell round = sim::rack::compile_round(shell, guns);
  std::vector<std::pair<std::size_t, sim::Result<RackResize>>> out;
  for (std::size_t i = 0; i < design.racks.size(); ++i) {
    const sim::AmmoRack& rack = design.racks[i];
    // With a side of zero or less the capacity test is skipped, and the rack is passed on to
    // resize_rack_for instead of being dropped here.
    const bool sized = rack.length > 0.0 && rack.width > 0.0 && round.round.stowed.length > 0.0 && round.diameter > 0.0;
    if (sized && holds_of(rack.length, rack.width, round, false) != 0) continue;
    out.emplace_back(i, resize_rack_for(i, shell));
  }
  return out;
}

}  // namespace client
