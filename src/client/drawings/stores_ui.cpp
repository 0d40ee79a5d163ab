#include "client/drawings/stores_ui.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/unit/unit.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/unit_status.hpp"

namespace client::stores_ui {

std::string FireReport::crew_text() const {
  // "the fire", "{} fires", or "{} of {} fires" for some of them.
  const auto fires = [&](std::uint32_t some) {
    if (count == 1) return std::string("the fire");
    return some == count ? fmt::format("{} fires", count) : fmt::format("{} of {} fires", some, count);
  };
  if (crew == 0) return fmt::format("nobody aboard to fight {}", fires(count));
  if (fought > 0 && std::isfinite(out_in))
    return fmt::format("crew fighting {}: out in about {} s", fires(count), sim::fixed(std::ceil(out_in), 0));
  if (fought > 0) return fmt::format("crew fighting {}", fires(fought));
  if (approached > 0) return fmt::format("crew on the way to {}", fires(approached));
  return fmt::format("nobody fighting {}", fires(count));
}

std::string FireReport::crew_words() const {
  const std::string t = crew_text();
  return t.substr(0, t.find(':'));
}

std::optional<FireReport> fire_report(const sim::Unit& unit) {
  const std::vector<sim::Fire>& fires = unit.stores.fires;
  if (fires.empty()) return std::nullopt;
  const sim::Vehicle& v = unit.vehicle;
  FireReport r;
  double sum = 0.0;
  for (const sim::Fire& f : fires) {
    if (const auto* rack = std::get_if<sim::Store::Rack>(&f.source.value))
      r.places.push_back(fmt::format("rack '{}'", rack->index < v.racks.size() ? std::string_view(v.racks[rack->index].rack.name) : "?"));
    else
      r.places.push_back(sim::world::store_name(v, f.source));
    r.peak = sim::geom::max_num(r.peak, f.strength);
    sum += sim::geom::max_num(f.strength, 0.0);
  }
  r.count = static_cast<std::uint32_t>(fires.size());
  r.mean = sum / static_cast<double>(r.count);
  r.crew = unit.crew;
  // The time is the unit's fire status, fire by fire with the members at
  // each: crew at their posts or on their way put nothing out, and a fire
  // nobody is at never goes out, so a time summed over every fire and every
  // fighter stood still while they walked and counted down to nothing while
  // one fire burnt on.
  const std::optional<sim::FireStatus> status = unit.fire_status();
  r.out_in = status ? status->eta : std::numeric_limits<double>::infinity();
  r.fought = status ? status->fought : 0;
  r.approached = status ? status->approached : 0;
  r.burn = sim::geom::clamp_unit(unit.stores.fire_seconds / 60.0);
  return r;
}

std::uint32_t rounds_stowed(const sim::Vehicle& vehicle) {
  std::uint32_t n = 0;
  for (const sim::CompiledRack& r : vehicle.racks)
    for (const auto& load : r.rounds)
      n = load.second > std::numeric_limits<std::uint32_t>::max() - n ? std::numeric_limits<std::uint32_t>::max() : n + load.second;
  return n;
}

std::optional<GunRounds> gun_rounds(const sim::Unit& unit, std::size_t gun) {
  const sim::Vehicle& v = unit.vehicle;
  if (gun >= v.guns.size() || !unit.stores.ammo_limited) return std::nullopt;
  GunRounds out;
  if (gun < unit.shells.size() && unit.shells[gun]) out.name = unit.shells[gun]->name;
  out.of_name = unit.count_rounds(out.name, true);
  const double calibre = v.guns[gun].gun.caliber;
  // Summed wide: counts from a peer's design may overflow 32 bits together.
  // Each round name of the calibre is counted once, wherever it lies.
  std::uint64_t total = 0;
  std::vector<std::string_view> counted;
  for (const sim::CompiledRack& rack : v.racks)
    for (const auto& entry : rack.rounds) {
      if (!(std::fabs(entry.first.diameter - calibre) < 0.0005)) continue;
      if (std::find(counted.begin(), counted.end(), entry.first.name) != counted.end()) continue;
      counted.push_back(entry.first.name);
      total += unit.count_rounds(entry.first.name, true);
    }
  out.of_calibre = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
  return out;
}

std::string leak_rate_text(double litres_per_s) {
  if (litres_per_s < 0.05) return "under 0.1 L/s";
  return fmt::format("{} L/s", sim::fixed(litres_per_s, 1));
}

std::optional<painter::Rgba> log_color(std::string_view line) {
  std::string lower(line);
  // ASCII case folding: every piece searched for is ASCII, and a byte of a
  // longer UTF-8 sequence never equals an ASCII letter.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  struct Rule {
    std::array<std::string_view, 7> pieces;
    painter::Rgba colour;
  };
  static constexpr std::array<Rule, 3> rules{{
      {{"cooking off", "on fire", "burning", "spreads", "burnt out", "crew killed", "crew is dead"}, {255, 130, 40, 255}},
      {{"put out", "burnt itself out"}, {110, 220, 130, 255}},
      {{"out of fuel", "fuel tank", "rack '"}, {255, 200, 80, 255}},
  }};
  for (const Rule& rule : rules)
    for (std::string_view piece : rule.pieces)
      if (!piece.empty() && lower.find(piece) != std::string::npos) return rule.colour;
  return std::nullopt;
}

}  // namespace client::stores_ui
