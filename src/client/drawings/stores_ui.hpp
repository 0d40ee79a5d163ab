#pragma once
// The stores of a running unit in words: its fires and how soon the crew
// put them out, the rounds left for a gun, the colour of a battle-log line,
// and the alarm and status-bar records the heads-up display lists.
//
// Pure reads of the unit, made on the UI thread every frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/platform/painter.hpp"
#include "client/ui/hud_plate.hpp"

namespace sim {
struct Unit;
struct Vehicle;
}  // namespace sim

namespace client::stores_ui {

// The alarm lines the heads-up display lists are its plates' records.
using hud_plate::Alarm;
using hud_plate::AlarmLevel;

// One status bar.
struct StoreBar {
  std::string label;
  double value = 0.0;   // the health of the part the bar stands for
  double fill = 0.0;    // 0..1
  double extra = 0.0;
  bool broken = false;
  std::uint8_t kind = 0;  // 3 loader arm, 4 door, 5 tyre
  bool operator==(const StoreBar&) const = default;
};

// The fires burning in a unit.
struct FireReport {
  std::vector<std::string> places;  // per fire: "rack '{}'" or "fuel tank '{}'"
  std::uint32_t count = 0;
  double peak = 0.0;                // the largest strength
  double mean = 0.0;                // of the strengths, each at least 0
  // s until the last fire is out, each at the pace of the members at it;
  // infinity while one has nobody at it (`sim::FireStatus::eta`).
  double out_in = 0.0;
  double burn = 0.0;                // how far the vehicle has burnt out, 0..1
  std::uint32_t crew = 0;           // the unit's able crew
  std::uint32_t fought = 0;         // fires with a member at them
  std::uint32_t approached = 0;     // of the others, fires a member is on his way to

  // "crew fighting {}: out in about {} s" once every fire has a member at
  // it; else "crew fighting {}" for the fires that have, "crew on the way
  // to {}", "nobody fighting {}" or "nobody aboard to fight {}". The fires
  // are "the fire", "{} fires" or, for some of them, "{} of {} fires".
  std::string crew_text() const;
  // The crew's work at the fires, as the dial's caption and the repairs
  // plate read it beside the alarm's `crew_text`: that text up to its ":"
  // ("crew fighting the fire", "nobody fighting 2 fires").
  std::string crew_words() const;
  // Some member is at a fire or on his way to one: the fires take him from
  // the repairs.
  bool crew_at_fires() const { return crew > 0 && (fought > 0 || approached > 0); }
  bool operator==(const FireReport&) const = default;
};

// The rounds a gun has to fire.
struct GunRounds {
  std::string name = "-";        // the round it has selected, or "-"
  // Both count the rounds that can still be fired: in racks that are not
  // wrecked, and those already on their way to a gun or in its breech, so
  // that the selected round's count never exceeds the calibre's.
  std::uint32_t of_name = 0;     // rounds of that name
  std::uint32_t of_calibre = 0;  // rounds of the gun's calibre
  bool operator==(const GunRounds&) const = default;
};

// The unit's fires, or none when nothing burns.
std::optional<FireReport> fire_report(const sim::Unit& unit);

// None for a gun the vehicle has not, or when the unit's rounds are not counted.
std::optional<GunRounds> gun_rounds(const sim::Unit& unit, std::size_t gun);

// The rounds the vehicle's racks were loaded with as designed; none stowed
// reads "none stowed" on the Rounds meter and "no rounds were stowed in the
// racks" under OUT OF AMMUNITION, never as rounds fired.
std::uint32_t rounds_stowed(const sim::Vehicle& vehicle);

// A leak's rate for the display: "{:.1f} L/s", or "under 0.1 L/s" for a
// leak too slow to show at one decimal (never "0.0 L/s").
std::string leak_rate_text(double litres_per_s);

// The colour of a battle-log line: orange for fire, green for fires put
// out, amber for fuel and racks; none for the caller's default colour.
std::optional<painter::Rgba> log_color(std::string_view line);

}  // namespace client::stores_ui
