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

namespace client::stores_ui {

std::string FireReport::crew_text() const {
  const std::string subject = count == 1 ? std::string("the fire") : fmt::format("{} fires", count);
  if (crew == 0) return fmt::format("nobody aboard to fight {}", subject);
  if (fighting == 0) return fmt::format("nobody fighting {}", subject);
  return fmt::format("crew fighting {}: out in about {} s", subject, sim::fixed(std::ceil(out_in), 0));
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
  // The time counts the members at the fires, each at his pace (a hurt man
  // works slower), not the whole crew: crew at their posts, or none at
  // all, put nothing out, and a time that stood still while the fire grew
  // told the player it was being fought.
  double effort = 0.0;
  for (const sim::CrewMember& m : unit.crew_members) {
    const auto* task = std::get_if<sim::Task::FightFire>(&m.task.value);
    if (r.crew == 0 || !(m.health > 0.0) || !task) continue;
    if (std::none_of(fires.begin(), fires.end(), [&](const sim::Fire& f) { return f.source == task->source; })) continue;
    ++r.fighting;
    effort += 0.4 + 0.6 * sim::geom::min_num(m.health, 1.0);
  }
  r.out_in = effort > 0.0 ? sum / (effort * 0.02) : std::numeric_limits<double>::infinity();
  r.burn = sim::geom::clamp_unit(unit.stores.fire_seconds / 60.0);
  return r;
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
  return fmt::format("{:.1f} L/s", litres_per_s);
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
