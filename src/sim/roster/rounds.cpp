/*
 * Supplies the roster's own rounds to designs whose guns can fire them. The fixed list is made of
 * older-style shell records, and roster_shells_for converts those whose calibre matches a mounted
 * gun. A vehicle without such a gun gets an empty list.
 */
#include "sim/roster/rounds.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "sim/design/legacy_shell.hpp"

namespace sim::roster {

namespace {

Warhead solid() { return Warhead{Warhead::Solid{}}; }
Warhead explosive(double filler_kg) { return Warhead{Warhead::Explosive{filler_kg}}; }
Fuse no_fuse() { return Fuse{Fuse::None{}}; }
Fuse impact() { return Fuse{Fuse::Impact{}}; }
// The 122 mm APHE passes 0.0025 and 0.025: a 2.5 ms delay and a 25 mm sensitivity.
Fuse delayed(double delay_s, double sensitivity_m) { return Fuse{Fuse::Delayed{delay_s, sensitivity_m}}; }

// The eight rounds, in list order.
std::vector<Shell> round_list() {
  return {
      legacy_shell::record("57 mm AP", 0.057, 2.9, 820.0, 1.0, 68.0, solid(), no_fuse()),
      legacy_shell::record("57 mm HE", 0.057, 2.7, 650.0, 0.35, 80.0, explosive(0.2), impact()),
      legacy_shell::record("88 mm AP", 0.088, 10.2, 840.0, 1.0, 68.0, solid(), no_fuse()),
      legacy_shell::record("88 mm HE", 0.088, 9.4, 700.0, 0.35, 80.0, explosive(0.9), impact()),
      legacy_shell::record("105 mm AP", 0.105, 15.6, 760.0, 1.0, 68.0, solid(), no_fuse()),
      legacy_shell::record("105 mm HE", 0.105, 15.0, 470.0, 0.35, 80.0, explosive(2.2), impact()),
      legacy_shell::record("122 mm APHE", 0.122, 25.0, 800.0, 0.95, 67.0, explosive(0.25), delayed(0.0025, 0.025)),
      legacy_shell::record("122 mm HE", 0.122, 25.0, 600.0, 0.35, 80.0, explosive(3.6), impact()),
  };
}

}  // namespace

std::vector<ShellDesign> roster_shells_for(std::span<const Turret> turrets) {
  // Pointers into the caller's turrets, used only during this call.
  std::vector<const Gun*> guns;
  for (const Turret& t : turrets)
    for (const GunSlot& slot : t.guns) guns.push_back(&slot.gun);

  std::vector<ShellDesign> out;
  std::vector<std::string> notes;  // what the conversion adjusted; not kept
  for (const Shell& round : round_list()) {
    for (const Gun* gun : guns) {
      // Calibres are matched to within half a millimetre, not by exact equality of doubles.
      if (std::fabs(gun->caliber - round.diameter) < 0.0005) {
        out.push_back(shell_model::convert(round, *gun, true, notes));
        // Stopping at the first match keeps a round from appearing twice when several guns share
        // its calibre.
        break;
      }
    }
  }
  return out;
}

}  // namespace sim::roster
