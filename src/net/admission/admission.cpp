/*
 * Decides whether a design's text may enter a match, and gives back either the accepted design or
 * a refusal worded for the player. The text passes a size check, parsing, a comparison of its
 * materials with the standard table, compilation, and then tests on the compiled vehicle; the
 * first failure ends the run. Repairs that need no refusal are made on the parsed design and
 * mostly leave a note. The budget and stores refusals are separate questions, asked of price items
 * or an already compiled vehicle, and return nothing when there is no objection.
 */
#include "net/admission/admission.hpp"

#include <cmath>
#include <exception>
#include <set>

#include <fmt/format.h>

#include "sim/vehicle/running.hpp"
#include "sim/armour/material.hpp"
#include "sim/core/format.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/intake/design_file.hpp"

namespace net {

namespace {

// Folds only A to Z, so "STEEL" matches "steel" while bytes outside ASCII must be identical.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The four figures as exact 64-bit values; a NaN never equals anything.
bool same_figures(const sim::Material& a, const sim::Material& b) {
  // Exact comparison is meant: the slightest difference, or a NaN on either side, makes the caller
  // put the standard figures in.
  return a.density == b.density && a.specific_energy == b.specific_energy && a.ricochet_factor == b.ricochet_factor &&
         a.spall_fraction == b.spall_fraction;
}

void take_standard(sim::Material& m, const sim::Material& standard) {
  m.name = standard.name;
  m.density = standard.density;
  m.specific_energy = standard.specific_energy;
  m.ricochet_factor = standard.ricochet_factor;
  m.spall_fraction = standard.spall_fraction;
}

// Unicode white space at both ends, as the player sees it.
std::string trimmed(std::string_view s) {
  // Going forward, `i` is the first byte of the candidate; from the end, it is one past the last
  // byte, hence `s[i - 1]`. `len` is set only on true and gives the bytes to drop, which is more
  // than one for the spaces outside ASCII.
  auto space_at = [&](std::size_t i, bool from_end, std::size_t& len) -> bool {
    // ASCII white space and the common Unicode spaces in UTF-8.
    static constexpr std::string_view multi[] = {"\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                                 "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
                                                 "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
    const unsigned char c = static_cast<unsigned char>(from_end ? s[i - 1] : s[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      len = 1;
      return true;
    }
    for (std::string_view m : multi) {
      if (!from_end && s.substr(i).starts_with(m)) return len = m.size(), true;
      if (from_end && s.substr(0, i).ends_with(m)) return len = m.size(), true;
    }
    return false;
  };
  // The range [b, e) only shrinks, and both loops stop when it is empty, so a name of nothing but
  // spaces gives an empty string.
  std::size_t b = 0, e = s.size(), len = 0;
  while (b < e && space_at(b, false, len)) b += len;
  while (e > b && space_at(e, true, len)) e -= len;
  return std::string(s.substr(b, e - b));
}

}  // namespace

// The plain sum, not rounded, unlike the total that budget_refusal compares.
double price_total(const sim::cost::PriceBreakdown& price) {
  double total = 0.0;
  for (const auto& item : price.items) total += item.price;
  return total;
}

namespace {

// `must_move` adds the test that the vehicle can roll off; everything else is the same for both
// callers. `changed` records whether the design still matches the text it came from, which decides
// the JSON handed back.
sim::Result<AcceptedDesign> check_admitting(std::string_view text, bool must_move) {
  // Comes before the parser, so that a text refused for its size is never parsed.
  if (auto size = sim::design_file::check_size(text); !size) return std::unexpected(size.error());
  auto read = sim::design_file::from_peer(text);
  if (!read) return std::unexpected("the design file could not be read: " + read.error());
  sim::Blueprint design = std::move(*read);
  AcceptedDesign out;
  bool changed = false;

  // Materials: every entry a paint mark uses must be one of the server's, with its figures.
  const sim::MaterialTable standard = sim::MaterialTable::standard();
  // Indices into the design's own material table, gathered from the hull's paints and the turrets'
  // paints alike.
  std::set<std::size_t> used;
  for (const auto& p : design.paints) used.insert(p.material.value);
  for (const auto& t : design.turrets)
    for (const auto& p : t.paints) used.insert(p.material.value);
  auto& table = design.materials.materials;
  for (std::size_t k = 0; k < table.size(); ++k) {
    sim::Material& m = table[k];
    // Entry 0 is matched by position rather than by name, and is put right without a note, whether
    // or not a paint uses it.
    if (k == 0) {
      if (!standard.materials.empty() && (!same_figures(m, standard.materials[0]) || m.name != standard.materials[0].name)) {
        take_standard(m, standard.materials[0]);
        changed = true;
      }
      continue;
    }
    const sim::Material* found = nullptr;
    for (const sim::Material& s : standard.materials)
      if (ascii_equal_ignoring_case(s.name, m.name)) {
        found = &s;
        break;
      }
    if (found) {
      // With equal figures the entry is left alone, even when its name differs in case, so the
      // text can still go back unchanged.
      if (!same_figures(m, *found)) {
        take_standard(m, *found);
        out.notes.push_back(
            fmt::format("the server used its own figures for {} (the design's file had others)", found->name));
        changed = true;
      }
    } else if (used.contains(k)) {
      std::string names;
      // Starts at 1, so entry 0 is not offered among the stock materials.
      for (std::size_t i = 1; i < standard.materials.size(); ++i) {
        if (i > 1) names += ", ";
        names += standard.materials[i].name;
      }
      return std::unexpected(fmt::format(
          "the design uses a material this server does not know, '{}': only the stock materials can be used ({})",
          m.name, names));
    }
  }

  for (const std::string& n : design.shell_notes) out.notes.push_back("converted from an older file: " + n);
  for (const std::string& n : design.load_notes) out.notes.push_back(n);
  // A converted design no longer matches its text, so it must be written out anew.
  if (!design.shell_notes.empty() || !design.load_notes.empty()) changed = true;

  sim::Vehicle vehicle;
  try {
    vehicle = design.compile_vehicle();
  } catch (...) {
    // A peer's design must never end the host.
    return std::unexpected("the design could not be built (the simulation failed on it)");
  }

  // All the issues go into one refusal, so the player can mend them in one go.
  if (!vehicle.issues.empty()) {
    std::string texts;
    for (std::size_t i = 0; i < vehicle.issues.size(); ++i) {
      if (i) texts += "; ";
      texts += vehicle.issues[i].text;
    }
    return std::unexpected(fmt::format("the design has {} problem{}: {}", vehicle.issues.size(),
                                       vehicle.issues.size() == 1 ? "" : "s", texts));
  }
  if (vehicle.scrap_bins.empty() && vehicle.scrap > 0.0)
    out.notes.push_back(fmt::format("it has no scrap bin: its {} kg of scrap are free in a match without a budget, "
                                    "and in a match with a budget it has none to repair with",
                                    sim::fixed(vehicle.scrap, 0)));
  if (vehicle.engines.empty()) return std::unexpected("the design has no engine: it could neither move nor turn its guns");
  if (vehicle.tracks.empty() && vehicle.wheels.empty())
    return std::unexpected("the design has no tracks or wheels: it could not move");
  // Engines and running gear that cannot roll it off from a standstill: it
  // would stand where it spawned. The designer's own words, which the
  // player has read there.
  if (must_move)
    if (const std::vector<std::string> stuck = sim::running::cannot_move(vehicle); !stuck.empty())
      return std::unexpected(fmt::format("the design {}", stuck.front()));
  if (vehicle.guns.empty()) return std::unexpected("the design has no gun");

  // Two neighbouring sides, from corner 0 to 1 and from 1 to 2, measure the outline whichever way
  // it is turned. A side of exactly `max_extent` passes.
  const auto& o = vehicle.outline;
  const double a = sim::geom::length(sim::Vec2{o[1].x - o[0].x, o[1].y - o[0].y});
  const double b = sim::geom::length(sim::Vec2{o[2].x - o[1].x, o[2].y - o[1].y});
  double longest = 0.0;
  for (double side : {a, b})
    if (side > longest) longest = side;  // a NaN side never passes the test
  if (longest > admission::max_extent)
    return std::unexpected(
        fmt::format("the design is {} m by {} m; at most {} m either way is allowed", sim::fixed(a, 1),
                    sim::fixed(b, 1), sim::fixed(admission::max_extent, 0)));

  // Only the name shown is trimmed; the JSON keeps the design's own.
  out.name = trimmed(design.name);
  if (out.name.empty()) out.name = "unnamed design";
  // Must be read before the vehicle is moved into `out` below.
  out.price = vehicle.price();
  // An untouched design goes back as the very text received, byte for byte; a changed one is
  // written from the repaired blueprint.
  out.json = changed ? design.to_json() : std::string(text);
  out.vehicle = std::move(vehicle);
  return out;
}

}  // namespace

sim::Result<AcceptedDesign> check_design(std::string_view text) { return check_admitting(text, true); }

// Leaves out only the cannot_move test; a recorded design still needs an engine, tracks or wheels,
// and a gun.
sim::Result<AcceptedDesign> check_recorded_design(std::string_view text) { return check_admitting(text, false); }

std::optional<std::string> budget_refusal(const std::vector<sim::cost::PriceItem>& items,
                                          std::optional<std::uint32_t> budget) {
  // No budget means no limit, and without items there is nothing to pay for.
  if (!budget || items.empty()) return std::nullopt;
  double sum = 0.0;
  for (const auto& item : items) sum += item.price;
  // The sum is rounded once, after adding: items of 700.3 and 300.1 make 1000.4, so a budget of
  // 1000 covers them, while 700.3 and 300.4 make 1001 and are refused as 1 cr over.
  const double total = std::round(sum);
  if (static_cast<double>(*budget) >= total) return std::nullopt;
  sim::cost::PriceBreakdown b;
  b.items = items;
  std::string dearest;
  for (const sim::cost::PriceItem* item : b.top(3)) {
    if (!dearest.empty()) dearest += ", ";
    dearest += fmt::format("{} {} cr", item->name, sim::cost::thousands(item->price));
  }
  return fmt::format("the design costs {} cr; this match allows {} cr: {} cr over. The most expensive items: {}",
                     sim::cost::thousands(total), sim::cost::thousands(*budget),
                     sim::cost::thousands(total - static_cast<double>(*budget)), dearest);
}

std::optional<std::string> stores_refusal(const AcceptedDesign& design) { return stores_refusal(design.vehicle); }

std::optional<std::string> stores_refusal(const sim::Vehicle& v) {
  std::vector<std::string_view> lacks;
  // A tank is asked for only when there is an engine to feed.
  if (v.tanks.empty() && !v.engines.empty()) lacks.push_back("a fuel tank (without one it would have no fuel)");
  if (v.racks.empty()) {
    lacks.push_back("an ammunition rack (without one it would have nothing to fire)");
  } else if (!v.guns.empty()) {
    // One round that fits one gun is enough; guns without any do not matter then. A diameter fits
    // within 0.0005 of the calibre: 0.0754 fits a 0.075 gun, 0.076 does not. Entries with a count
    // of zero are passed over.
    bool stowed = false;
    for (const auto& rack : v.racks)
      for (const auto& [shell, count] : rack.rounds)
        for (const auto& gun : v.guns)
          if (count != 0 && std::fabs(shell.diameter - gun.gun.caliber) <= 0.0005) stowed = true;
    if (!stowed) lacks.push_back("rounds for its guns in its racks (none of its guns has a round stowed)");
  }
  if (lacks.empty()) return std::nullopt;
  std::string joined;
  // Everything lacking is named in one refusal, joined by " and ".
  for (std::size_t i = 0; i < lacks.size(); ++i) {
    if (i) joined += " and ";
    joined += lacks[i];
  }
  return "this match has a budget, so nothing is free: the design needs " + joined;
}

}  // namespace net
