#pragma once
// The plain functions every screen about rounds shares: the rows of a
// round's carrier tree and the paths that address its parts, rule problems
// tied to a row (`Issue`), a round fired from a gun, the gun a round is
// worked out for, and the short texts that name, group and summarise rounds,
// batches, throw directions and fuses. Nothing here draws; everything is pure.
//
// A path is a list of batch indices from the round down through carrier
// bodies; the empty path is the round itself.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/design/mount.hpp"
#include "sim/shell/shell_fix.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim {
struct Vehicle;
}
namespace sim::cost {
struct RoundPrice;
}

namespace client::ammo {

using Path = std::vector<std::size_t>;

// One row of a round's carrier tree.
struct Row {
  Path path;             // the part's path
  std::size_t depth = 0;  // path length; 0 for the round
  bool carrier = false;   // the part's body is a carrier, with batches or not
  bool folded = false;    // its path is in the folded set; never for a non-carrier
  bool operator==(const Row&) const = default;
};

// A problem of the rule checker tied to the tree.
struct Issue {
  sim::Problem problem;
  Path path;  // the problem's path, with the batch it names appended
  bool operator==(const Issue&) const = default;
};

// A round fired from one gun.
struct Fired {
  double velocity = 0.0;          // m/s
  double more_powder_gain = 0.0;  // % more velocity from 1.1 times the powder; 0 without velocity
  double chamber_calibres = 0.0;  // the gun's chamber
  double capacity_kg = 0.0;       // the powder the chamber holds
  double penetration = 0.0;       // steel square on at the muzzle, m; a shaped charge: its jet
  double energy = 0.0;            // J
  bool fits = false;              // the round's charge fits the chamber
};

struct NamedGun {
  sim::Gun gun;
  std::string name;
};

// How long one round of the design takes to load in the gun: a gun with an
// autoloader at the autoloader's pace, the time the Automation and Crew
// windows give for it; any other gun by hand.
struct Loading {
  double seconds = 0.0;
  double by_hand = 0.0;  // the round's own time by hand
  bool autoloader = false;
};
Loading loading_in(const sim::ShellDesign& round, const sim::Gun& gun);
// The round's loading row: ("Loading by hand", "5.9 s"), or with an
// autoloader ("Loading", "autoloader 3.5 s (by hand 5.9 s)").
std::pair<std::string, std::string> loading_row(const Loading& loading);

// The calibre in millimetres: no decimals within 0.05 of a whole number, else one.
std::string calibre_text(double metres);
// "{:.0} g" below a kilogram (in magnitude), else "{:.2} kg".
std::string mass_text(double kg);

// The tree in depth-first order, a part before its batches; a folded carrier's
// batches get no rows.
std::vector<Row> rows(const sim::ShellDesign& round, std::span<const Path> folded);
// The shell a path leads to, or null when a step names no batch of a carrier.
const sim::ShellDesign* shell_at(const sim::ShellDesign& round, std::span<const std::size_t> path);
sim::ShellDesign* shell_at(sim::ShellDesign& round, std::span<const std::size_t> path);
// The batch the last index names; none for the empty path or a broken one.
const sim::Batch* batch(const sim::ShellDesign& round, std::span<const std::size_t> path);
// The longest prefix of the path that names existing batches.
Path clamp_path(const sim::ShellDesign& round, std::span<const std::size_t> path);
Issue to_issue(const sim::Problem& problem);
// An issue's row: "{}: {}" ("Heads up, {}: {}" for advice) with the name of the
// shell at its path ("?" when none) and the rule's own sentence. The sentence
// goes without its sub-munition prefixes: the name in front already says which
// shell it is, and the whole text would repeat it ("pod: pod: ...").
std::string issue_text(const sim::ShellDesign& round, const Issue& issue, bool advice);
std::vector<Issue> to_issues(std::span<const sim::Problem> problems);
// For each row of the unfolded tree that has an issue, the first issue's text.
std::vector<std::pair<Path, std::string>> problems(const sim::ShellDesign& round, std::span<const Issue> issues);
// The speed, m/s, at which the part at the path starts on its own, or none.
std::optional<double> opening_speed(const sim::ShellDesign& round, std::span<const std::size_t> path,
                                    const sim::Gun& gun);
Fired fired_from(const sim::ShellDesign& round, const sim::Gun& gun);
// What the penetration of `fired_from` leaves out: for a round that bursts or
// carries a load, "by impact alone, not its burst" or "by impact alone, not
// what it carries" (a burst can break through a thicker plate than the
// shell's impact, and the munition benchmark's plates count it); empty for
// solid shot and shaped charges, whose figure is all they do to a plate.
std::string_view penetration_basis(const sim::ShellDesign& round);
// The preferred gun when it matches the calibre, else the first design gun
// that does, else a standard gun "a standard {} mm gun (L/48)".
NamedGun gun_for(const sim::Vehicle& vehicle, double calibre, std::optional<std::size_t> preferred);

// The name, with "{} mm " in front unless it holds "mm" already.
std::string with_calibre(const sim::ShellDesign& round);
std::string spread_text(double spread_deg);
std::string direction_text(double direction_deg, bool mirrored);
// "{} × {}" of the count and the shell, then its direction, fan and aim.
std::string batch_text(const sim::Batch& batch);
// `thrown`: the part is a sub-munition thrown out of a carrier.
std::string fuse_hint(const sim::Fuse& fuse, bool thrown);
// "{} mm, {}, {}; {}, {}": calibre, nose, body, mass and fuse.
std::string summary(const sim::ShellDesign& round);
// Rounds grouped by their calibre label, the groups in calibre order.
std::vector<std::pair<std::string, std::vector<std::size_t>>> group_by_calibre(std::span<const sim::ShellDesign> rounds);
// The price of one round (with the flag: its gunpowder and brass case too),
// kept per thread by the design's JSON text; the memory is emptied whenever
// it holds more than 512 rounds.
sim::cost::RoundPrice round_price_of(const sim::ShellDesign& design, bool complete);
// A price in credits: "{:.2} cr" below 1, "{:.1} cr" below 1,000, else in thousands.
std::string cr_text(double credits);
// The grouping sentence of a gun of the vehicle; none for a gun it has not.
std::optional<std::string> grouping_words(const sim::Vehicle& vehicle, std::size_t gun);

}  // namespace client::ammo
