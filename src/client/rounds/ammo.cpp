/*
 * Turns shell designs into what a player reads and edits: the tree of a round and its carried
 * shells, the figures of firing it, and short texts. A path of batch indices names one shell in
 * that tree, with the empty path standing for the round itself, and the tree functions share this
 * scheme. Problems from the simulation are converted to issues first, so that they can be matched
 * to rows by path. The firing figures clamp or test their inputs because a design may hold values
 * that are not finite. Round prices are remembered per thread; the other functions keep no state
 * between calls.
 */
#include "client/rounds/ammo.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <numbers>

#include <fmt/format.h>

#include "sim/automation/cycle.hpp"
#include "sim/ballistics/sim.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/unit/unit.hpp"
#include "sim/shell/shell.hpp"
#include "sim/core/format.hpp"

namespace client::ammo {

namespace {

double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

const sim::Body::Carrier* carrier_of(const sim::ShellDesign& s) { return std::get_if<sim::Body::Carrier>(&s.body.value); }

}  // namespace

// Within 0.05 mm of a whole number the decimal is dropped: 0.088 m reads "88" and 0.0762 m reads
// "76.2".
std::string calibre_text(double metres) {
  const double mm = metres * 1000.0;
  if (std::fabs(mm - std::round(mm)) < 0.05) return sim::fixed(mm, 0);
  return sim::fixed(mm, 1);
}

std::string mass_text(double kg) {
  if (std::fabs(kg) < 1.0) return fmt::format("{} g", sim::fixed(kg * 1000.0, 0));
  return fmt::format("{} kg", sim::fixed(kg, 2));
}

// Lists a shell before what it carries. A round with a solid shell and a carrier of one shell
// gives the paths [], [0], [1] and [1, 0]; with [1] folded, the last row is missing but [1] keeps
// its row.
std::vector<Row> rows(const sim::ShellDesign& round, std::span<const Path> folded) {
  // Depth first with an explicit stack: a round may come from a peer.
  struct Frame {
    const sim::ShellDesign* shell;
    std::size_t next;
  };
  std::vector<Row> out;
  Path path;
  std::vector<Frame> stack;
  // Adds the row for the current path and tells whether the walk went down into the shell. Only an
  // unfolded carrier gets a frame, so the path is one shorter than the stack whenever the loop
  // turns.
  const auto visit = [&](const sim::ShellDesign& s) {
    const bool carrier = carrier_of(s) != nullptr;
    const bool is_folded = carrier && !folded.empty() && std::ranges::find(folded, path) != folded.end();
    out.push_back({path, path.size(), carrier, is_folded});
    if (carrier && !is_folded) stack.push_back({&s, 0});
    return carrier && !is_folded;
  };
  if (!visit(round)) return out;
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& batches = carrier_of(*top.shell)->batches;
    if (top.next >= batches.size()) {
      stack.pop_back();
      // The round's own frame added no index, so the path is already empty when that frame goes.
      if (!path.empty()) path.pop_back();
      continue;
    }
    // The index is taken and advanced before the visit, which may grow the stack and leave the
    // frame reference dangling. The batches belong to the design and stay where they are.
    const std::size_t i = top.next++;
    path.push_back(i);
    // A shell that was not entered has no frame to take its index off later, so it comes off at
    // once.
    if (!visit(batches[i].shell)) path.pop_back();
  }
  return out;
}

// Gives null as soon as an index is past the batches or leads into a shell that carries nothing.
// The pointer reaches into the design and lasts only while its batches are not changed.
const sim::ShellDesign* shell_at(const sim::ShellDesign& round, std::span<const std::size_t> path) {
  const sim::ShellDesign* s = &round;
  for (const std::size_t i : path) {
    const auto* carrier = carrier_of(*s);
    if (!carrier || i >= carrier->batches.size()) return nullptr;
    s = &carrier->batches[i].shell;
  }
  return s;
}

sim::ShellDesign* shell_at(sim::ShellDesign& round, std::span<const std::size_t> path) {
  // Casting const away is valid because the round was passed in as non-const; the search is thus
  // written once.
  return const_cast<sim::ShellDesign*>(shell_at(std::as_const(round), path));
}

std::string issue_text(const sim::ShellDesign& round, const Issue& issue, bool advice) {
  // Uses the problem's own path and not the issue's, which may go one step further to a batch. If
  // the design has changed and the path leads nowhere, the name becomes "?".
  const sim::ShellDesign* at = shell_at(round, issue.problem.path);
  const std::string_view name = at ? std::string_view(at->name) : std::string_view("?");
  std::string_view sentence = issue.problem.own_text;
  // The chamber's sentence begins with the shell's own name, as the range's
  // refusal quotes it; the row names the shell in front already.
  if (sentence.starts_with(name) && sentence.substr(name.size()).starts_with(": "))
    sentence.remove_prefix(name.size() + 2);
  return advice ? fmt::format("Heads up, {}: {}", name, sentence) : fmt::format("{}: {}", name, sentence);
}

// The batch belongs to the parent, so the path without its last index finds the carrier and the
// last index picks the batch. The round itself lies in no batch and gives null.
const sim::Batch* batch(const sim::ShellDesign& round, std::span<const std::size_t> path) {
  if (path.empty()) return nullptr;
  const sim::ShellDesign* parent = shell_at(round, path.first(path.size() - 1));
  if (!parent) return nullptr;
  const auto* carrier = carrier_of(*parent);
  if (!carrier || path.back() >= carrier->batches.size()) return nullptr;
  return &carrier->batches[path.back()];
}

// Keeps the longest leading part that still exists: [1, 4] becomes [1] if shell 1 has only three
// batches. The result can be empty, which is the round itself.
Path clamp_path(const sim::ShellDesign& round, std::span<const std::size_t> path) {
  Path out;
  const sim::ShellDesign* s = &round;
  for (const std::size_t i : path) {
    const auto* carrier = carrier_of(*s);
    if (!carrier || i >= carrier->batches.size()) break;
    out.push_back(i);
    s = &carrier->batches[i].shell;
  }
  return out;
}

Issue to_issue(const sim::Problem& problem) {
  Issue issue{problem, Path(problem.path.begin(), problem.path.end())};
  // A problem with a batch names the carrier and the batch apart; joined, they give the path of
  // that batch's row. Path [0] with batch 2 becomes [0, 2].
  if (problem.batch) issue.path.push_back(*problem.batch);
  return issue;
}

std::vector<Issue> to_issues(std::span<const sim::Problem> problems) {
  std::vector<Issue> out;
  out.reserve(problems.size());
  for (const sim::Problem& p : problems) out.push_back(to_issue(p));
  return out;
}

// Follows the order of the rows with nothing folded and takes the first issue found for each.
// Issues whose path has no row are left out.
std::vector<std::pair<Path, std::string>> problems(const sim::ShellDesign& round, std::span<const Issue> issues) {
  std::vector<std::pair<Path, std::string>> out;
  for (const Row& row : rows(round, {})) {
    const auto it = std::ranges::find_if(issues, [&](const Issue& i) { return i.path == row.path; });
    if (it != issues.end()) out.emplace_back(row.path, it->problem.text);
  }
  return out;
}

// Works from the barrel outwards: the parent's opening speed is found first, by recursion, and the
// throw is added to it. If any step has no speed or no batch, the whole result is empty.
std::optional<double> opening_speed(const sim::ShellDesign& round, std::span<const std::size_t> path,
                                    const sim::Gun& gun) {
  if (path.empty()) return round.velocity(gun);
  const std::optional<double> s = opening_speed(round, path.first(path.size() - 1), gun);
  if (!s) return std::nullopt;
  const sim::Batch* b = batch(round, path);
  if (!b) return std::nullopt;
  const double a = b->direction_deg * (std::numbers::pi / 180.0);
  const sim::Vec2 v = sim::ballistics::throw_(*s, {sim::maths::cos(a), sim::maths::sin(a)}, b->throw_speed,
                                              b->over_ground);
  // The carrier flies along x, so its speed adds to that part only. At 400 m/s, a throw of 30 m/s
  // straight to the side gives about 401 m/s.
  return std::hypot(*s + v.x, v.y);
}

Loading loading_in(const sim::ShellDesign& round, const sim::Gun& gun) {
  Loading out;
  out.by_hand = round.stowed().hand_loading_time;
  // The hand time stands unless the gun has an autoloader. It is kept beside the machine's time
  // because the row shows both.
  out.seconds = out.by_hand;
  out.autoloader = std::holds_alternative<sim::Feed::Autoloader>(gun.feed.value);
  if (out.autoloader) {
    const sim::Gun guns[1] = {gun};
    out.seconds = sim::automation::gun_load(gun, sim::rack::compile_round(round, guns)).time;
  }
  return out;
}

std::pair<std::string, std::string> loading_row(const Loading& loading) {
  if (!loading.autoloader) return {"Loading by hand", fmt::format("{} s", sim::fixed(loading.seconds, 1))};
  return {"Loading", fmt::format("autoloader {} s (by hand {} s)", sim::fixed(loading.seconds, 1),
                                 sim::fixed(loading.by_hand, 1))};
}

Fired fired_from(const sim::ShellDesign& round, const sim::Gun& gun) {
  Fired f;
  // Values that are not finite become 0 and the rest are held within bounds, so the cubes below
  // stay finite.
  const double d = std::clamp(finite_or_zero(round.caliber), 0.0, 10.0);
  const double c = std::clamp(finite_or_zero(round.charge_calibres), 0.0, 1000.0);
  // Powder mass grows with the cube of the calibre: 0.1 m and a charge of 3 calibres give 800 ×
  // 0.001 × 3 = 2.4 kg.
  const double powder = 800.0 * d * d * d * c;
  const sim::Derived derived = round.derive();
  const double m = derived.mass;
  f.velocity = sim::shell_model::muzzle_velocity(gun, m, powder);
  // Fires once more with a tenth more powder to tell what a bigger charge would bring: 800 m/s
  // growing to 824 is a gain of 3 percent. A round that does not move gains 0, which also avoids
  // the division.
  const double w = sim::shell_model::muzzle_velocity(gun, m, 1.1 * powder);
  f.more_powder_gain = f.velocity > 0.0 ? (w / f.velocity - 1.0) * 100.0 : 0.0;
  const double g = gun.caliber;
  if (std::isfinite(g) && g > 0.0) {
    const double b = std::isfinite(gun.breech_length) ? gun.breech_length : 0.0;
    // A breech of 0.6 m on a 0.1 m gun is 6 calibres long, and less 1.5 leaves a chamber of 4.5,
    // which holds 3.6 kg of powder. A breech shorter than 1.5 calibres leaves none.
    f.chamber_calibres = std::max(std::min(std::max(b, 0.0), 100.0) / std::min(g, 10.0) - 1.5, 0.0);
    const double k = std::min(std::max(g, 0.0), 10.0);
    f.capacity_kg = 800.0 * k * k * k * f.chamber_calibres;
  }
  // The small margin lets a charge that exactly fills the chamber pass despite rounding. The
  // unclamped charge is compared, so one that is not a number does not fit.
  f.fits = f.chamber_calibres + 1e-9 >= round.charge_calibres;
  f.energy = 0.5 * m * f.velocity * f.velocity;
  if (std::holds_alternative<sim::Body::ShapedCharge>(round.body.value)) {
    f.penetration = derived.jet_calibres * round.caliber;
  } else {
    // Energy over area, scaled by the shell's quality: 3.2 MJ on 0.00785 square metres at quality
    // 1 gives about 0.09 m. A calibre of 0 would divide by zero, and the result is then set to 0.
    // The shaped charge above depends on its jet and not on speed.
    const double p = f.energy * derived.quality / (4.5e9 * sim::cross_section(round.caliber));
    f.penetration = std::isfinite(p) ? p : 0.0;
  }
  return f;
}

std::string_view penetration_basis(const sim::ShellDesign& round) {
  if (std::holds_alternative<sim::Body::Explosive>(round.body.value)) return "by impact alone, not its burst";
  if (carrier_of(round)) return "by impact alone, not what it carries";
  return {};
}

// The preferred gun wins if it exists and has the calibre, then the first gun that matches, and
// last a standard gun made for the round. Calibres match when they differ by less than half a
// millimetre.
NamedGun gun_for(const sim::Vehicle& vehicle, double calibre, std::optional<std::size_t> preferred) {
  const auto matches = [&](std::size_t i) { return std::fabs(vehicle.guns[i].gun.caliber - calibre) < 0.0005; };
  if (preferred && *preferred < vehicle.guns.size() && matches(*preferred))
    return {vehicle.guns[*preferred].gun, vehicle.gun_name(*preferred)};
  for (std::size_t i = 0; i < vehicle.guns.size(); ++i)
    if (matches(i)) return {vehicle.guns[i].gun, vehicle.gun_name(i)};
  return {sim::Gun::standard(std::max(calibre, 0.001)),
          fmt::format("a standard {} mm gun (L/48)", calibre_text(calibre))};
}

std::string with_calibre(const sim::ShellDesign& round) {
  // A name that already contains "mm" is left alone, so the calibre is not written twice.
  if (round.name.find("mm") != std::string::npos) return round.name;
  return fmt::format("{} mm {}", calibre_text(round.caliber), round.name);
}

std::string spread_text(double spread_deg) {
  // The limits follow the rounding of the number: from 359.5 it would read 360, and below 0.5 it
  // would read 0.
  if (spread_deg >= 359.5) return "all round";
  if (spread_deg < 0.5) return "straight ahead";
  return fmt::format("{}° fan", sim::fixed(spread_deg, 0));
}

std::string direction_text(double direction_deg, bool mirrored) {
  // Positive angles are to the left. The sign is dropped for a mirrored batch, which is thrown to
  // both sides: 30 reads "30° left", and mirrored "30° left and right".
  const double a = std::fabs(direction_deg);
  if (a < 0.5) return "ahead";
  if (a > 179.5) return "backwards";
  if (mirrored) return fmt::format("{}° left and right", sim::fixed(a, 0));
  return fmt::format("{}° {}", sim::fixed(a, 0), direction_deg > 0.0 ? "left" : "right");
}

std::string batch_text(const sim::Batch& b) {
  std::string out = fmt::format("{} × {}", b.count, with_calibre(b.shell));
  // A batch thrown all round has no direction worth naming, so only its spread is told. A single
  // batch thrown ahead also goes by its spread, which reads "straight ahead" when narrow.
  if (b.spread_deg < 359.5 && (std::fabs(b.direction_deg) >= 0.5 || b.mirrored)) {
    out += ", " + direction_text(b.direction_deg, b.mirrored);
    if (b.spread_deg >= 0.5) out += fmt::format(", {}° fan", sim::fixed(b.spread_deg, 0));
  } else {
    out += ", " + spread_text(b.spread_deg);
  }
  if (b.spread_deg < 359.5 && b.over_ground) out += ", over the ground";
  return out;
}

std::string fuse_hint(const sim::Fuse& fuse, bool thrown) {
  using F = sim::Fuse;
  if (std::holds_alternative<F::None>(fuse.value)) return "Never goes off.";
  if (std::holds_alternative<F::Impact>(fuse.value)) return "Goes off on first contact with solid material.";
  if (std::holds_alternative<F::Delayed>(fuse.value))
    return "Arms after biting in 'sensitivity' deep, goes off after the delay.";
  if (const auto* t = std::get_if<F::Timed>(&fuse.value)) {
    if (t->set_by_aim) {
      const double o = t->offset_m;
      std::string where = "at the distance of the point aimed at";
      // An offset below 0.05 m would print as 0.0, so it counts as the aimed point itself.
      if (std::fabs(o) >= 0.05)
        where = o > 0.0 ? fmt::format("{} m beyond the point aimed at", sim::fixed(o, 1))
                        : fmt::format("{} m short of the point aimed at", sim::fixed(-o, 1));
      return fmt::format("The gunner sets it as the shell is fired, to go off {}, allowing for the shell slowing down.",
                         where);
    }
    return thrown ? "Goes off a set time after being thrown out." : "Goes off a set time after leaving the barrel.";
  }
  // The four other kinds have returned by now, so this access finds its value.
  const auto& p = std::get<F::Proximity>(fuse.value);
  const std::string how = p.on_entry
                              ? fmt::format("as soon as any vehicle or obstacle is within {} m",
                                            sim::fixed(p.distance_m, 1))
                              : fmt::format("level with any vehicle or obstacle it passes within {} m",
                                            sim::fixed(p.distance_m, 1));
  const char* from = thrown ? "where it is thrown out" : "the muzzle";
  // Compares the two distances of a fired shell: arming at 5 m while sensing at 8 m brings the
  // warning. A thrown shell starts away from the vehicle and gets none.
  const char* warning = !thrown && p.arming_m < p.distance_m
                            ? " It arms closer than it senses, so it may go off beside its own vehicle."
                            : "";
  return fmt::format("Goes off {}, once {} m from {}; striking something sets it off too.{}", how,
                     sim::fixed(p.arming_m, 0), from,
                     warning);
}

std::string summary(const sim::ShellDesign& round) {
  const sim::Derived derived = round.derive();
  std::string nose = "a ball";
  if (round.nose != sim::Nose::Ball) {
    // Indexed by the value of the nose, so the names must keep the order of the enum; the ball has
    // been dealt with before.
    constexpr std::array<std::string_view, 3> names{"pointed", "capped", "blunt"};
    nose = fmt::format("{} nose, {} calibres", names[static_cast<std::size_t>(round.nose)],
                       sim::fixed(round.length_calibres, 2));
  }
  std::string body = "solid";
  if (std::holds_alternative<sim::Body::Explosive>(round.body.value)) {
    body = fmt::format("{} of TNT", mass_text(derived.tnt_kg));
  } else if (std::holds_alternative<sim::Body::ShapedCharge>(round.body.value)) {
    body = fmt::format("shaped charge, jet {} mm", sim::fixed(derived.jet_calibres * round.caliber * 1000.0, 0));
  } else if (const auto* carrier = carrier_of(round)) {
    std::string load;
    for (const sim::Batch& b : carrier->batches) {
      std::uint64_t n = b.count;
      // A mirrored batch throws its count to each side, so 3 shows as 6. The doubling is done in
      // 64 bits, where it cannot overflow, and then capped at the 32-bit maximum.
      if (b.mirrored) n = std::min<std::uint64_t>(2 * n, std::numeric_limits<std::uint32_t>::max());
      load += fmt::format("{}{} × {}", load.empty() ? "" : " + ", n, b.shell.name);
    }
    body = fmt::format("carries {}", load);
  }
  // In the order of the fuse variant's alternatives, whose index picks the name. The cap at 4
  // keeps the access inside the array for any index.
  constexpr std::array<std::string_view, 5> fuses{"no fuse", "impact fuse", "delayed fuse", "timed fuse",
                                                  "proximity fuse"};
  return fmt::format("{} mm, {}, {}; {}, {}", calibre_text(round.caliber), nose, body, mass_text(derived.mass),
                     fuses[std::min<std::size_t>(round.fuse.value.index(), 4)]);
}

std::vector<std::pair<std::string, std::vector<std::size_t>>> group_by_calibre(
    std::span<const sim::ShellDesign> rounds) {
  struct Group {
    std::string label;
    double calibre;
    std::vector<std::size_t> members;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    std::string label = fmt::format("{} mm", calibre_text(rounds[i].caliber));
    // Rounds belong together when their printed calibres agree, so 88.00 and 88.01 mm share a
    // group. The group sorts by the calibre of its first member, and members keep their order in
    // the input.
    const auto it = std::ranges::find_if(groups, [&](const Group& g) { return g.label == label; });
    if (it != groups.end()) {
      it->members.push_back(i);
    } else {
      groups.push_back({std::move(label), rounds[i].caliber, {i}});
    }
  }
  std::ranges::stable_sort(groups, [](const Group& a, const Group& b) {
    // A strong order ranks even values that are not numbers, which a plain less-than would not,
    // and the sort needs a consistent order.
    return std::strong_order(a.calibre, b.calibre) < 0;
  });
  std::vector<std::pair<std::string, std::vector<std::size_t>>> out;
  for (Group& g : groups) out.emplace_back(std::move(g.label), std::move(g.members));
  return out;
}

// Remembers prices by the design's full JSON text and the flag, so any edit to the design makes a
// new key. Each thread has its own memory and needs no lock. It is emptied once it holds more than
// 512 entries, and the price is returned by value, so clearing leaves earlier results intact.
sim::cost::RoundPrice round_price_of(const sim::ShellDesign& design, bool complete) {
  thread_local std::map<std::pair<std::string, bool>, sim::cost::RoundPrice> memory;
  if (memory.size() > 512) memory.clear();
  std::pair<std::string, bool> key{sim::json::to_string(design), complete};
  if (const auto it = memory.find(key); it != memory.end()) return it->second;
  sim::cost::RoundPrice price = sim::cost::round_price(design, complete);
  memory.emplace(std::move(key), price);
  return price;
}

// Decimals shrink as the price grows: 0.5 reads "0.50 cr" and 12.34 reads "12.3 cr". From 1000 on,
// the price is written with grouped thousands.
std::string cr_text(double credits) {
  if (credits < 1.0) return fmt::format("{} cr", sim::fixed(credits, 2));
  if (credits < 1000.0) return fmt::format("{} cr", sim::fixed(credits, 1));
  return fmt::format("{} cr", sim::cost::thousands(credits));
}

std::optional<std::string> grouping_words(const sim::Vehicle& vehicle, std::size_t gun) {
  const std::optional<sim::Grouping> g = sim::world::grouping(vehicle, gun);
  if (!g) return std::nullopt;
  const std::string with = g->round ? fmt::format(" with {}", *g->round) : std::string();
  std::string rapid;
  // Rapid fire is mentioned only when it widens the group by more than 1 percent. The test for a
  // positive sigma comes first because it is the divisor: 0.5 against 0.2 reads "2.5 x wider".
  if (g->sigma > 0.0 && g->rapid > 1.01 * g->sigma) rapid = fmt::format("; rapid fire {} x wider",
                                                                        sim::fixed(g->rapid / g->sigma, 1));
  std::string automatic;
  const std::size_t mount = vehicle.guns[gun].mount;
  // The mount index is checked before use, and without a mount the automatic part is left out. The
  // factor 5 stands in both the words and the figure and must be changed in both: 0.12 m at 100 m
  // becomes 0.60 m.
  if (mount < vehicle.mounts.size() && vehicle.mounts[mount].mode == sim::MountMode::Automatic)
    automatic = fmt::format("; automatic {} x wider: {} m at 100 m", sim::fixed(5.0, 0),
                            sim::fixed(5.0 * g->at_100, 2));
  return fmt::format("Grouping{}: {} m at 100 m, {} m at 500 m (aimed, standing){}{}", with, sim::fixed(g->at_100, 2),
                     sim::fixed(g->at_500, 1), rapid, automatic);
}

}  // namespace client::ammo
