#pragma once
// The drawing board's numbers and texts: the figures the summary column
// shows beside the drawing, the callout text and the typing box's starting
// text of one dimension, and which part of the drawing a problem concerns.
// All take the root round and the path of the drawn shell; the gun, the
// charge, the flight and the stowage are always the root round's.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/shellboard/screen.hpp"

namespace sim {
struct AmmoRack;
}

namespace client::shellboard {

struct Figures {
  std::optional<std::pair<std::uint32_t, double>> fragments;  // count and speed, m/s
  std::optional<double> jet_mm;                               // a shaped charge's jet
  std::vector<std::pair<std::string, std::uint32_t>> racks;   // rounds each rack holds
  double mass = 0.0;  // of the drawn shell, kg
  double steel_kg = 0.0, tnt_kg = 0.0, liner_kg = 0.0, fuse_kg = 0.0, payload_kg = 0.0, throwing_tnt_kg = 0.0;
  double hollow = 0.0;       // share of the outer volume that is cavity
  double quality = 0.0;      // penetrator quality
  double glance_deg = 0.0;   // glances off beyond this
  std::uint64_t submunitions = 0;
  double velocity = 0.0;     // of the root round from the setting's gun, m/s
  double gunpowder_kg = 0.0;
  double chamber_share = 0.0;  // of a full chamber
  double efficiency = 0.0;     // of the gunpowder's energy turned into motion
  double energy_j = 0.0;
  std::array<double, 3> penetration_mm{};  // at the muzzle, 500 m and 1,000 m
  double time_to_500 = 0.0;                // s
  double more_charge_velocity = 0.0;       // with half a calibre more powder, m/s
  double stowed_length = 0.0, stowed_mass = 0.0, hand_loading_time = 0.0;
  double loading_time = 0.0;  // in the setting's gun: its autoloader's when it has one, else by hand
  bool autoloader = false;
  double price = 0.0;  // one complete round, credits
};

// Each rack with the flag handed to `AmmoRack::capacity_as`.
Figures figures(const sim::ShellDesign& root, std::span<const std::size_t> path, const Setting& setting,
                std::span<const std::pair<sim::AmmoRack, bool>> racks);
// A callout's text; empty when the path leads nowhere or the shell has no such value.
std::string text(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value, double gun_calibre,
                 double gun_breech);
// The typing box's starting text; empty under the same conditions.
std::string edit_text(const sim::ShellDesign& root, std::span<const std::size_t> path, Value value);
// The part of the drawing of `drawn` a problem concerns, or none.
std::optional<Anchor> part_of(std::span<const std::size_t> problem_path, bool batch_flag, std::size_t batch,
                              std::uint8_t subject, std::span<const std::size_t> drawn);
// The chamber of a gun in calibres, 0 for a calibre that is not above 0 or not finite.
double chamber_of(double gun_calibre, double gun_breech);

}  // namespace client::shellboard
