#pragma once
// What the range panel says about its round: the gun the round is judged
// against, the round as fired from that gun, and its one-line summary.

#include <cstddef>
#include <optional>
#include <string>

#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/mount.hpp"

namespace sim {
struct Vehicle;
}

namespace client::range {

struct NamedGun {
  sim::Gun gun;
  std::string name;
};

// The round as fired from a gun.
struct Fired {
  double velocity = 0.0;          // m/s
  double energy = 0.0;            // J
  double penetration = 0.0;       // steel at the muzzle, m
  double more_powder_gain = 0.0;  // % more velocity from a tenth more powder
  double chamber_calibres = 0.0;  // the longest charge the chamber takes
  double capacity_kg = 0.0;       // the powder the chamber holds
  bool fits = false;              // the round's charge fits the chamber
};

// A calibre in millimetres: no decimals within 0.05 of a whole number, else one.
std::string calibre_text(double metres);
// "{:.0} g" below a kilogram, else "{:.2} kg".
std::string mass_text(double kg);

// The preferred gun when it matches the calibre, else the first design gun
// that does, else a standard gun "a standard {} mm gun (L/48)".
NamedGun gun_for(const sim::Vehicle& vehicle, double calibre, std::optional<std::size_t> preferred);
Fired fired_from(const sim::ShellDesign& round, const sim::Gun& gun);
// "{} mm, {}, {}; {}, {}": calibre, nose, body, mass and fuse.
std::string summary(const sim::ShellDesign& round);

}  // namespace client::range
