/*
 * Rebuilds old fired-shell records as shell designs. The function convert tries its routes in
 * turn: an unchanged built-in munition becomes a stock round, another record is mapped by its
 * figures, and a mapped design that breaks the shell rules is repaired. The old munitions to
 * compare with come from presets, which builds them with record and the small warhead and fuse
 * helpers.
 */
#include "sim/design/legacy_shell.hpp"

#include <string_view>
#include <utility>

#include "sim/core/format.hpp"
#include "sim/shell/shell_fix.hpp"

namespace sim::legacy_shell {

namespace {

// Changes the bytes A to Z alone, so multi-byte UTF-8 characters pass through untouched.
std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

Warhead solid() { return Warhead{}; }
Warhead explosive(double filler) {
  Warhead w;
  w.value = Warhead::Explosive{filler};
  return w;
}
Warhead shaped() {
  Warhead w;
  w.value = Warhead::ShapedCharge{3.5};
  return w;
}
// The payload is a single entry that carries the number itself: ten bomblets are one Submunition
// with a count of 10.
Warhead cluster(std::uint32_t count, Shell shell, double spread, double direction, bool mirrored, bool over_ground) {
  Warhead w;
  Warhead::Cluster c;
  c.payload.push_back(Submunition{count, std::move(shell), spread, direction, mirrored, over_ground});
  w.value = std::move(c);
  return w;
}
Fuse no_fuse() { return Fuse{}; }
Fuse impact() { return Fuse{Fuse::Impact{}}; }
Fuse delayed(double delay, double sensitivity) { return Fuse{Fuse::Delayed{delay, sensitivity}}; }
Fuse timed(double time, bool by_aim) { return Fuse{Fuse::Timed{time, by_aim, 0.0}}; }
Fuse proximity(double distance, double arming) { return Fuse{Fuse::Proximity{distance, arming, false}}; }

}  // namespace

// Lengths are in metres and the ricochet angle in degrees, so a 75 mm round passes 0.075. Fields
// not set here keep the defaults of Shell.
Shell record(std::string name, double diameter, double mass, double velocity, double quality, double ricochet,
             Warhead warhead, Fuse fuse) {
  Shell s;
  s.name = std::move(name);
  s.diameter = diameter;
  s.mass = mass;
  s.muzzle_velocity = velocity;
  s.penetrator_quality = quality;
  s.ricochet_angle_deg = ricochet;
  s.overmatch_ratio = 3.0;
  s.warhead = std::move(warhead);
  s.fuse = std::move(fuse);
  return s;
}

// These figures serve as keys: convert compares an old record with them by ==. Altering a name or
// number here would send that munition, unchanged in its file, through the mapping instead of to
// its stock round.
std::vector<Shell> presets() {
  const Shell bomblet = record("20 mm bomblet", 0.02, 0.12, 150.0, 0.3, 80.0, shaped(), impact());
  const Shell ball = record("15 mm ball", 0.015, 0.09, 120.0, 0.6, 60.0, solid(), no_fuse());
  const Shell side_charge = record("40 mm side charge", 0.04, 0.8, 450.0, 0.3, 85.0, shaped(), impact());
  return {
      record("7.92 mm ball", 0.00792, 0.0115, 760.0, 0.8, 60.0, solid(), no_fuse()),
      record("12.7 mm AP", 0.0127, 0.046, 890.0, 1.0, 62.0, solid(), no_fuse()),
      record("37 mm AP", 0.037, 0.685, 760.0, 1.0, 66.0, solid(), no_fuse()),
      record("20 mm AP", 0.02, 0.148, 780.0, 1.0, 65.0, solid(), no_fuse()),
      record("75 mm AP", 0.075, 6.8, 790.0, 1.0, 68.0, solid(), no_fuse()),
      record("75 mm APHE", 0.075, 6.8, 790.0, 0.92, 66.0, explosive(0.08), delayed(0.0025, 0.015)),
      record("75 mm HE", 0.075, 6.2, 550.0, 0.35, 80.0, explosive(0.68), impact()),
      record("88 mm APHE", 0.088, 10.2, 773.0, 1.05, 67.0, explosive(0.11), delayed(0.0025, 0.02)),
      record("105 mm HEAT", 0.105, 10.5, 500.0, 0.3, 78.0, shaped(), impact()),
      record("75 mm AP-cluster", 0.075, 6.8, 760.0, 0.9, 66.0, cluster(10, bomblet, 360.0, 0.0, false, false),
             delayed(0.0025, 0.015)),
      record("75 mm canister", 0.075, 5.0, 620.0, 0.3, 70.0, cluster(40, ball, 20.0, 0.0, false, false),
             timed(0.004, false)),
      record("152 mm HE", 0.152, 43.5, 600.0, 0.4, 82.0, explosive(5.8), impact()),
      record("75 mm HE proximity", 0.075, 6.2, 550.0, 0.35, 80.0, explosive(0.68), proximity(3.0, 20.0)),
      record("75 mm HE airburst", 0.075, 6.2, 550.0, 0.35, 80.0, explosive(0.68), timed(1.0, true)),
      record("75 mm fly-past", 0.075, 7.0, 350.0, 0.35, 75.0, cluster(1, side_charge, 0.0, 90.0, true, true),
             proximity(5.0, 20.0)),
  };
}

// Starts a fresh budget for this one shell. A caller with several shells has to pass its own
// budget for them to share it.
Converted convert(const Shell& old, const std::optional<Gun>& gun) {
  shell_model::ConversionBudget budget;
  return convert(old, gun, budget);
}

Converted convert(const Shell& old, const std::optional<Gun>& gun, shell_model::ConversionBudget& budget) {
  // An old built-in munition, unchanged, is today's stock round of its name.
  for (const Shell& preset : presets()) {
    // The name, compared without regard to ASCII case, merely finds the candidate; the comparison
    // of the whole records decides.
    if (!ascii_iequal(preset.name, old.name)) continue;
    if (preset == old)
      if (auto stock = shell_model::stock_round(old.name)) return {std::move(*stock), {}};
    // The preset names all differ, so no later one can match. An altered record and a name without
    // a stock round both leave the loop here and go on to the mapping.
    break;
  }

  const Gun used = gun ? *gun : Gun::standard(old.diameter);
  Converted out;
  out.design = shell_model::convert(old, used, gun.has_value(), out.notes, budget);

  // The standard gun stands in only for the mapping's chamber: the design is
  // judged against the design's own gun, or against none.
  std::vector<Gun> guns;
  if (gun) guns.push_back(*gun);
  if (out.design.is_valid_for(guns)) return out;

  // The repair works on out.design itself, and the report only settles the wording of the one note
  // that follows.
  const FixReport report = out.design.fix_all_for(guns);
  if (report.replaced) {
    out.notes.push_back(old.name + ": no shape gives these numbers; replaced by a plain solid shot");
  } else {
    std::string fixes;
    // The changes are joined into one sentence: "Wall thickened" and "Cap removed" would read
    // "wall thickened; cap removed".
    for (const FixChange& change : report.changes) {
      if (!fixes.empty()) fixes += "; ";
      fixes += ascii_lower(change.sentence);
    }
    out.notes.push_back(old.name + ": no shape gives these numbers; then fixed: " + fixes);
  }
  return out;
}

}  // namespace sim::legacy_shell
