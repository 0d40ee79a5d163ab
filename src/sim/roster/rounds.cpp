#include "sim/roster/rounds.hpp"

#include <cmath>
#include <string>
#include <utility>

namespace sim::roster {

namespace {

Warhead solid() { return Warhead{Warhead::Solid{}}; }
Warhead explosive(double filler_kg) { return Warhead{Warhead::Explosive{filler_kg}}; }
Fuse no_fuse() { return Fuse{Fuse::None{}}; }
Fuse impact() { return Fuse{Fuse::Impact{}}; }
Fuse delayed(double delay_s, double sensitivity_m) { return Fuse{Fuse::Delayed{delay_s, sensitivity_m}}; }

// The eight rounds, in list order.
std::vector<Shell> round_list() {
  return {
      old_round("57 mm AP", 0.057, 2.9, 820.0, 1.0, 68.0, solid(), no_fuse()),
      old_round("57 mm HE", 0.057, 2.7, 650.0, 0.35, 80.0, explosive(0.2), impact()),
      old_round("88 mm AP", 0.088, 10.2, 840.0, 1.0, 68.0, solid(), no_fuse()),
      old_round("88 mm HE", 0.088, 9.4, 700.0, 0.35, 80.0, explosive(0.9), impact()),
      old_round("105 mm AP", 0.105, 15.6, 760.0, 1.0, 68.0, solid(), no_fuse()),
      old_round("105 mm HE", 0.105, 15.0, 470.0, 0.35, 80.0, explosive(2.2), impact()),
      old_round("122 mm APHE", 0.122, 25.0, 800.0, 0.95, 67.0, explosive(0.25), delayed(0.0025, 0.025)),
      old_round("122 mm HE", 0.122, 25.0, 600.0, 0.35, 80.0, explosive(3.6), impact()),
  };
}

}  // namespace

Shell old_round(std::string name, double diameter, double mass, double muzzle_velocity, double quality,
                double ricochet_deg, Warhead warhead, Fuse fuse) {
  Shell s;
  s.name = std::move(name);
  s.diameter = diameter;
  s.mass = mass;
  s.muzzle_velocity = muzzle_velocity;
  s.penetrator_quality = quality;
  s.ricochet_angle_deg = ricochet_deg;
  s.overmatch_ratio = 3.0;
  s.warhead = std::move(warhead);
  s.fuse = std::move(fuse);
  return s;
}

std::vector<ShellDesign> roster_shells_for(std::span<const Turret> turrets) {
  std::vector<const Gun*> guns;
  for (const Turret& t : turrets)
    for (const GunSlot& slot : t.guns) guns.push_back(&slot.gun);

  std::vector<ShellDesign> out;
  std::vector<std::string> notes;  // what the conversion adjusted; not kept
  for (const Shell& round : round_list()) {
    for (const Gun* gun : guns) {
      if (std::fabs(gun->caliber - round.diameter) < 0.0005) {
        out.push_back(shell_model::convert(round, *gun, true, notes));
        break;
      }
    }
  }
  return out;
}

}  // namespace sim::roster
