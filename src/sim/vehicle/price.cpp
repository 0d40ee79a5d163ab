/*
 * Turns a vehicle into an itemised bill in credits and supplies the sums, rankings, texts and
 * round prices that go with it. Vehicle::price walks the vehicle's lists in a fixed order and
 * appends one item per cost, tagged with its group and, where there is one, the part it belongs
 * to. total, by_group and top then work from those items without changing them. Ammunition lines
 * take their unit price from round_price, which calls itself for the rounds inside a carrier. Many
 * sizes pass through pos first, so a negative or NaN one adds nothing to the base price.
 */
#include "sim/vehicle/price.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include <fmt/format.h>
#include <numbers>

#include "sim/core/format.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/part.hpp"

namespace sim::cost {

namespace {

// The dearest price on the list, charged for any material not on it.
constexpr double dearest = 5.0;


// x when above 0, else 0 (a NaN included).
double pos(double x) { return x > 0.0 ? x : 0.0; }

double price_per_kg(std::string_view name) { return material_price(name).value_or(dearest); }

// Returns a reference into the table, so the table must outlive its use. The fallback row is
// static for the same reason.
const Material& material_row(const MaterialTable& table, MaterialId id) {
  // An id past the table names row 0; a table without rows has nothing to name.
  static const Material none{};
  if (id.value < table.materials.size()) return table.materials[id.value];
  return table.materials.empty() ? none : table.materials[0];
}

// One line per painted material of a shape, in ascending id order.
void armour_rows(PriceBreakdown& out, std::vector<std::string>& unpriced, const Hull& shape, std::string_view label,
                 std::optional<Part> part) {
  // Mass is summed per material id before any line is written, so many faces of one material give
  // one line. The ordered map gives the ascending id order.
  std::map<std::uint16_t, double> mass;
  const auto& faces = shape.arrangement.faces;
  // Starts at face 1, and stops at the shorter of the two lists so that neither is read past its
  // end.
  for (std::size_t f = 1; f < faces.size() && f < shape.face_material.size(); ++f) {
    const MaterialId m = shape.face_material[f];
    // Material id 0 means the face is not painted and costs nothing.
    if (m.value == 0) continue;
    mass[m.value] += face_armour_kg(shape, f);
  }
  for (const auto& [id, kg] : mass) {
    const Material& material = material_row(shape.table, MaterialId{id});
    const auto listed = material_price(material.name);
    // The caller passes the same list for the hull and every mount, so a material is noted once
    // per vehicle however many shapes use it.
    if (!listed && std::find(unpriced.begin(), unpriced.end(), material.name) == unpriced.end())
      unpriced.push_back(material.name);
    out.items.push_back({part, fmt::format("{}: {}", label, material.name), kg_text(kg),
                         kg * listed.value_or(dearest), Group::Armour});
  }
}

// The round a rack entry names: the vehicle's own design of exactly that
// name, else the first stock round of it in any ASCII letter case.
std::optional<ShellDesign> find_round(const Vehicle& v, const std::vector<ShellDesign>& stock,
                                      std::string_view name) {
  // The vehicle's own designs come first, so one that shares a stock round's name hides it. An own
  // design spelt in another case does not match here and the search moves on to the stock.
  for (const ShellDesign& d : v.shells)
    if (d.name == name) return d;
  for (const ShellDesign& d : stock)
    if (ascii_iequal(d.name, name)) return d;
  return std::nullopt;
}

// Indexed by the numeric value of Group, so the order must follow its enumerators. The length also
// sizes the sums in by_group, so a new group needs a label here.
constexpr std::array<std::string_view, 12> group_labels = {
    "armour", "doors", "guns", "turret drives", "engines", "running gear", "fuel and tanks",
    "racks",  "ammunition", "automation", "crew", "scrap"};

}  // namespace

std::string_view label(Group group) { return group_labels[static_cast<std::size_t>(group)]; }

// ---- The breakdown ----

void PriceBreakdown::add(Group group, std::string_view name, std::string detail, double price) {
  // For costs that belong to no single part, such as the crew or the tyre compressor; the part
  // stays empty.
  items.push_back({std::nullopt, std::string(name), std::move(detail), price, group});
}

// The n dearest items, dearest first, or all of them when there are fewer. The pointers lead into
// items, so they are valid only while this breakdown lives and its items are not added to or
// moved.
std::vector<const PriceItem*> PriceBreakdown::top(std::size_t n) const {
  std::vector<const PriceItem*> out;
  out.reserve(items.size());
  for (const PriceItem& item : items) out.push_back(&item);
  // strong_order gives a total order even with a NaN price, which a plain comparison would not,
  // and std::stable_sort needs a consistent order. Items of equal price keep the order they were
  // added in.
  std::stable_sort(out.begin(), out.end(), [](const PriceItem* a, const PriceItem* b) {
    return std::strong_order(a->price, b->price) > 0;
  });
  if (out.size() > n) out.resize(n);
  return out;
}

std::vector<std::pair<Group, double>> PriceBreakdown::by_group() const {
  std::array<double, group_labels.size()> sums;
  // Negative zero is the exact neutral start of a floating-point sum: adding -0.0 to it keeps
  // -0.0, where a start of 0.0 would turn it into 0.0.
  sums.fill(-0.0);
  for (const PriceItem& item : items) sums[static_cast<std::size_t>(item.group)] += item.price;
  std::vector<std::pair<Group, double>> out;
  // Groups whose sum is 0, negative or NaN are left out. Equal sums stay in enumerator order
  // through the stable sort below.
  for (std::size_t g = 0; g < sums.size(); ++g)
    if (sums[g] > 0.0) out.emplace_back(static_cast<Group>(g), sums[g]);
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return std::strong_order(a.second, b.second) > 0; });
  return out;
}

// Sums in item order, so the same items in the same order give the same result. Without items the
// result is -0.0, which compares equal to 0.
double PriceBreakdown::total() const {
  double sum = -0.0;
  for (const PriceItem& item : items) sum += item.price;
  return sum;
}

// The limit itself is allowed: 20000 fits a budget of 20000. An infinite or NaN price is refused
// even when there is no budget.
bool within_budget(double price, std::optional<std::uint32_t> budget) {
  if (!std::isfinite(price)) return false;
  return !budget || price <= static_cast<double>(*budget);
}

}  // namespace sim::cost

namespace sim {

// Every priced line, in a fixed order; never fails.
cost::PriceBreakdown Vehicle::price() const {
  using namespace cost;
  const Vehicle& v = *this;
  PriceBreakdown out;
  std::vector<std::string> unpriced;

  armour_rows(out, unpriced, v.hull, "hull armour", std::nullopt);
  for (std::size_t k = 0; k < v.mounts.size(); ++k)
    armour_rows(out, unpriced, v.mounts[k].hull, fmt::format("armour of '{}'", v.mounts[k].name),
                Part{Part::MountArmour{static_cast<std::uint32_t>(k)}});

  // A door costs its mass at the material's price plus 100 for fittings: 50 kg of hardened steel
  // comes to 50 * 2 + 100 = 200.
  for (std::size_t k = 0; k < v.doors.size(); ++k) {
    const CompiledDoor& door = v.doors[k];
    const Material& m = material_row(v.hull.table, door.material);
    out.items.push_back({Part{Part::Door{static_cast<std::uint32_t>(k)}}, fmt::format("door '{}'", door.name),
                         fmt::format("{} of {} + fittings", kg_text(door.mass), m.name),
                         door.mass * price_per_kg(m.name) + 100.0, Group::Doors});
  }

  for (std::size_t k = 0; k < v.guns.size(); ++k) {
    const Gun& g = v.guns[k].gun;
    const double d = g.caliber;
    // The mass is estimated from the calibre: a breech block three calibres square, scaled by 0.6,
    // plus a barrel tube 1.6 calibres across around a bore of one. With a calibre of 0.1 m, a
    // breech of 0.5 m and a barrel of 5 m this gives about 212 + 481 = 693 kg.
    const double m = ((d * 3.0) * (d * 3.0) * g.breech_length * 0.6 * 7850.0) +
                     (((d * 1.6) * (d * 1.6) - d * d) * (std::numbers::pi / 4.0) * g.barrel_length * 7850.0);
    // The feed's surcharge builds on this base price. At a base of 2000, clips make 2300 and an
    // autoloader 2000 + 1000 + 1500 = 4500; other feeds add nothing.
    const double b = m * 8.0 + 200.0;
    std::string feed;
    double price = b;
    if (const auto* clip = std::get_if<Feed::Clip>(&g.feed.value)) {
      feed = fmt::format(", clips of {}", clip->rounds);
      price = b + b * 0.15;
    } else if (std::holds_alternative<Feed::Autoloader>(g.feed.value)) {
      feed = ", autoloader";
      price = b + (b * 0.5 + 1500.0);
    }
    out.items.push_back({Part{Part::Gun{static_cast<std::uint32_t>(k)}}, v.gun_name(k),
                         fmt::format("{} mm L/{}, {}{}", up_to(d * 1000.0, 2), up_to(g.barrel_length / d, 1),
                                     kg_text(m), feed),
                         price, Group::Guns});
  }

  for (std::size_t k = 0; k < v.mounts.size(); ++k) {
    // Power is in watts, so this charges 150 per kW plus 300: a 2 kW drive costs 600. A mount with
    // no power still pays the 300.
    const double p = v.mounts[k].power;
    out.items.push_back({Part{Part::MountArmour{static_cast<std::uint32_t>(k)}},
                         fmt::format("drive of '{}'", v.mounts[k].name), fmt::format("{} kW", fixed(p / 1000.0, 1)),
                         (p * 150.0) / 1000.0 + 300.0, Group::TurretDrives});
  }

  for (std::size_t k = 0; k < v.engines.size(); ++k) {
    // 25 per kW plus 1000, so 300 kW costs 8500.
    const double p = v.engines[k].power;
    out.items.push_back({Part{Part::Engine{static_cast<std::uint32_t>(k)}},
                         fmt::format("engine '{}'", v.engines[k].name), fmt::format("{} kW", up_to(p / 1000.0, 1)),
                         (p * 25.0) / 1000.0 + 1000.0, Group::Engines});
  }

  for (std::size_t k = 0; k < v.tracks.size(); ++k) {
    const Track& t = v.tracks[k];
    const double dx = t.a.x - t.b.x, dy = t.a.y - t.b.y;
    // The length is the distance between the track's two end points. A track 4 m long and 0.4 m
    // wide weighs 4 * 0.4 * 550 = 880 kg and costs 1056.
    const double l = std::sqrt(dx * dx + dy * dy);
    const double kg = (pos(t.width) * l) * 550.0;
    out.items.push_back({Part{Part::Track{static_cast<std::uint32_t>(k)}}, fmt::format("track {}", k + 1),
                         fmt::format("{} × {} m, {}", fixed(l, 2), fixed(t.width, 2), kg_text(kg)), kg * 1.2,
                         Group::RunningGear});
  }

  for (std::size_t k = 0; k < v.wheels.size(); ++k) {
    const Wheel& w = v.wheels[k];
    // A wheel 1 m across and 0.3 m wide weighs 135 kg. It costs 108 when free, 162 when driven and
    // 312 when driven and steered.
    const double m = (pos(w.width) * pos(w.diameter)) * 450.0;
    const char* drive = w.driven ? (w.steered ? ", driven, steered" : ", driven") : (w.steered ? ", steered" : ", free");
    // Labels may be fewer than wheels; the rest are numbered from 1.
    const std::string name = k < v.wheel_labels.size() ? v.wheel_labels[k] : fmt::format("wheel {}", k + 1);
    out.items.push_back({Part{Part::Wheel{static_cast<std::uint32_t>(k)}}, name,
                         fmt::format("{} × {} m, {}{}", fixed(w.diameter, 2), fixed(w.width, 2), kg_text(m), drive),
                         (w.driven ? 1.2 : 0.8) * m + (w.steered ? 150.0 : 0.0), Group::RunningGear});
  }
  // Charged once per vehicle, however many wheels it has.
  if (!v.wheels.empty()) out.add(Group::RunningGear, "tyre compressor", "fills repaired tyres", 250.0);

  for (std::size_t k = 0; k < v.tanks.size(); ++k) {
    const FuelTank& t = v.tanks[k];
    // The price follows capacity: 200 L costs 200 * 0.7 + 100 = 240.
    const double litres = pos(t.fuel_capacity());
    out.items.push_back({Part{Part::Tank{static_cast<std::uint32_t>(k)}}, fmt::format("fuel tank '{}'", t.name),
                         fmt::format("{} L, full", fixed(litres, 0)), litres * 0.7 + 100.0, Group::FuelAndTanks});
  }

  // Each distinct round name is priced once per call.
  const std::vector<ShellDesign> stock = shell_model::stock_rounds();
  // Keyed by the name as the rack spells it. A name that matches no design is stored as nullopt,
  // so the failed search is not repeated either.
  std::map<std::string, std::optional<double>, std::less<>> round_cache;
  for (std::size_t k = 0; k < v.racks.size(); ++k) {
    const AmmoRack& r = v.racks[k].rack;
    const Part part{Part::Rack{static_cast<std::uint32_t>(k)}};
    out.items.push_back({part, fmt::format("rack '{}'", r.name),
                         fmt::format("{} × {} m", fixed(r.length, 2), fixed(r.width, 2)),
                         (pos(r.length) * 150.0) * pos(r.width) + 50.0, Group::Racks});
    for (const RackLoad& entry : r.load) {
      if (entry.count == 0) continue;
      auto it = round_cache.find(entry.shell);
      if (it == round_cache.end()) {
        std::optional<double> each;
        // Rounds in a rack are priced with their case and gunpowder, unlike the rounds inside a
        // carrier.
        if (auto design = find_round(v, stock, entry.shell)) each = round_price(*design, true).total;
        it = round_cache.emplace(entry.shell, each).first;
      }
      // An unknown round adds no line and so does not count towards the total.
      if (!it->second) continue;
      const double e = *it->second;
      out.items.push_back({part, fmt::format("{}: {} × {}", r.name, entry.count, entry.shell),
                           fmt::format("{} cr each", fixed(e, 1)), static_cast<double>(entry.count) * e,
                           Group::Ammunition});
    }
  }

  for (std::size_t k = 0; k < v.arms.size(); ++k) {
    const LoaderArm& a = v.arms[k];
    // Price per metre of reach and base price, in the order of the arm's class values. The second
    // class with a reach of 2 m costs 2 * 1200 + 3500 = 5900. A class past the end takes the first
    // row.
    static constexpr std::array<std::pair<double, double>, 4> rates = {
        std::pair{500.0, 1500.0}, std::pair{1200.0, 3500.0}, std::pair{3000.0, 8000.0}, std::pair{12000.0, 30000.0}};
    const auto c = static_cast<std::size_t>(a.class_);
    const auto [per_m, base] = rates[c < rates.size() ? c : 0];
    const auto names = names_of(a.class_);
    out.items.push_back({Part{Part::Arm{static_cast<std::uint32_t>(k)}}, fmt::format("arm '{}'", a.name),
                         fmt::format("{}, reach {} m", names[c < names.size() ? c : 0], fixed(a.reach, 2)),
                         pos(a.reach) * per_m + base, Group::Automation});
  }

  for (std::size_t k = 0; k < v.rails.size(); ++k) {
    // 300 per metre plus 800, so a 3 m rail costs 1700.
    const CompiledRail& r = v.rails[k];
    out.items.push_back({Part{Part::Rail{static_cast<std::uint32_t>(k)}}, fmt::format("rail '{}'", r.rail.name),
                         fmt::format("{} m", fixed(r.length, 2)), pos(r.length) * 300.0 + 800.0, Group::Automation});
  }

  if (v.crew > 0)
    out.add(Group::Crew, "crew", fmt::format("{} aboard", v.crew), static_cast<double>(v.crew) * 400.0);

  for (std::size_t k = 0; k < v.medbays.size(); ++k) {
    const MedBay& b = v.medbays[k];
    out.items.push_back({Part{Part::MedBay{static_cast<std::uint32_t>(k)}}, fmt::format("med bay '{}'", b.name),
                         fmt::format("{} × {} m", fixed(b.length, 2), fixed(b.width, 2)),
                         (pos(b.length) * 100.0) * pos(b.width) + 1000.0, Group::Crew});
  }

  for (std::size_t k = 0; k < v.scrap_bins.size(); ++k) {
    const ScrapBin& b = v.scrap_bins[k];
    // The capacity in kg serves only the text; the price below follows the floor area. A bin of 1
    // × 0.5 m holds 600 kg and costs 90.
    const double holds = pos(((pos(b.width) * pos(b.length)) * 0.8) * 1500.0);
    out.items.push_back({Part{Part::ScrapBin{static_cast<std::uint32_t>(k)}},
                         fmt::format("scrap bin '{}'", b.name),
                         fmt::format("{} × {} m, holds {}", fixed(b.length, 2), fixed(b.width, 2), kg_text(holds)),
                         (pos(b.length) * 100.0) * pos(b.width) + 40.0, Group::Scrap});
  }

  // Loose scrap is priced at 1 credit per kg, so its mass is passed as the price.
  if (v.scrap > 0.0) out.add(Group::Scrap, "scrap", kg_text(v.scrap), v.scrap);

  // One note per material, in the order the armour lines first met it, the hull before the mounts.
  for (const std::string& name : unpriced)
    out.notes.push_back(fmt::format("'{}' is not on the price list: priced as the dearest material ({} cr/kg)", name,
                                    shortest(dearest)));
  return out;
}

}  // namespace sim

namespace sim::cost {

// ---- Price texts ----

std::optional<double> material_price(std::string_view name) {
  // Names match in any ASCII letter case. An unlisted name gives nullopt rather than a price,
  // which lets armour_rows both charge the dearest rate and write a note.
  static constexpr std::array<std::pair<std::string_view, double>, 5> list = {
      std::pair{"steel", 1.0}, std::pair{"hardened steel", 2.0}, std::pair{"aluminium", 1.4},
      std::pair{"composite", 5.0}, std::pair{"wood", 0.2}};
  for (const auto& [n, p] : list)
    if (ascii_iequal(n, name)) return p;
  return std::nullopt;
}

// Rounds to the nearest whole number, halves away from zero, then groups the digits.
std::string thousands(double x) {
  const double r = std::round(x);
  std::int64_t n = 0;
  // Converting a NaN or an out-of-range double to an integer is undefined, so these cases are
  // settled before the cast. The upper literal rounds to 2^63 as a double, the first value that no
  // longer fits, hence >=. NaN must be tested first because it fails both range comparisons.
  if (std::isnan(r)) n = 0;
  else if (r >= 9223372036854775807.0) n = std::numeric_limits<std::int64_t>::max();
  else if (r <= -9223372036854775808.0) n = std::numeric_limits<std::int64_t>::min();
  else n = static_cast<std::int64_t>(r);
  return grouped(n);
}

std::string budget_text(std::optional<std::uint32_t> budget) {
  if (!budget) return "unlimited";
  static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 3> classes = {
      std::pair{20000u, "Light"}, std::pair{40000u, "Medium"}, std::pair{60000u, "Heavy"}};
  const std::string credits = thousands(static_cast<double>(*budget));
  // Only the exact amounts carry a class name: 40000 is shown as Medium, while 45000 is shown as
  // the amount alone.
  for (const auto& [b, name] : classes)
    if (*budget == b) return fmt::format("{} ({} cr)", name, credits);
  return credits + " cr";
}

std::string kg_text(double kg) {
  // One decimal below 10 kg, whole kilograms from there on. A NaN fails the comparison and goes to
  // thousands, which treats it as 0.
  if (kg < 10.0) return fixed(kg, 1) + " kg";
  return thousands(kg) + " kg";
}

// ---- Round prices ----

void RoundPrice::add(std::string_view label, double price) {
  // Drops lines that cost nothing, such as the copper of a round without a liner, so callers need
  // not test for them. Adding through here keeps total in step with items.
  if (price == 0.0) return;
  items.push_back({std::string(label), price});
  total += price;
}

// Materials are charged by mass: steel at 2 per kg, TNT at 8, copper at 20, gunpowder at 3 and
// brass at 4. Fixed sums for the body, fuse, cap and liner or carrier follow.
RoundPrice round_price(const ShellDesign& design, bool with_case) {
  RoundPrice out;
  const Derived d = design.derive();
  // TNT is the sum of two charges in the derived design, shown as a single line.
  const double s = d.steel_kg, c = d.liner_kg, t = d.tnt_kg + d.throwing_tnt_kg;
  out.add(fmt::format("steel {} kg", fixed(s, 2)), s + s);
  out.add(fmt::format("TNT {} kg", fixed(t, 3)), t * 8.0);
  out.add(fmt::format("copper liner {} kg", fixed(c, 3)), c * 20.0);
  if (with_case) {
    const Stowed st = design.stowed();
    out.add(fmt::format("gunpowder {} kg", fixed(st.gunpowder_kg, 3)), st.gunpowder_kg * 3.0);
    out.add(fmt::format("brass case {} kg", fixed(st.brass_kg, 3)), st.brass_kg * 4.0);
  }
  out.add("body", 0.1);

  std::visit(
      [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        // The alternatives are told apart at compile time; a fuse type not listed here adds no
        // line.
        if constexpr (std::is_same_v<F, Fuse::Impact>) out.add("impact fuse", 4.0);
        else if constexpr (std::is_same_v<F, Fuse::Delayed>) out.add("delay fuse", 6.0);
        else if constexpr (std::is_same_v<F, Fuse::Timed>) {
          if (f.set_by_aim) out.add("time fuse set by the gunner", 25.0);
          else out.add("time fuse", 15.0);
        } else if constexpr (std::is_same_v<F, Fuse::Proximity>) out.add("proximity fuse", 50.0);
      },
      design.fuse.value);

  if (design.nose == Nose::Capped) out.add("cap", 2.0);

  if (const auto* shaped = std::get_if<Body::ShapedCharge>(&design.body.value)) {
    if (shaped->liner == Liner::Precision) out.add("precision liner", 12.0);
    else out.add("standard liner", 4.0);
  } else if (const auto* carrier = std::get_if<Body::Carrier>(&design.body.value)) {
    out.add("carrier", 5.0);
    for (const Batch& b : carrier->batches) {
      // A batch counts as aimed when it has a direction, is mirrored or works over the ground.
      // Writing the test as not equal to zero means a NaN direction counts as aimed too.
      const bool aimed = !(b.direction_deg == 0.0) || b.mirrored || b.over_ground;
      if (aimed) out.add("aimed batch", 6.0);
      else out.add("batch", 3.0);
      std::uint64_t n = b.count;
      // Mirroring doubles the number of rounds. The count is held in 64 bits so the doubling
      // cannot wrap, then capped at the largest 32-bit value.
      if (b.mirrored) n = std::min<std::uint64_t>(n * 2, 4294967295u);
      // The inner round is priced without a case, plus 0.2 for each piece. If that makes 5.0 each,
      // a mirrored batch of 10 costs 20 * 5.0 = 100 on top of the 6 for aiming. A carrier inside a
      // carrier is priced by the same recursion.
      const double each = round_price(b.shell, false).total + 0.2;
      out.add(fmt::format("{} × {} ({} cr each)", n, b.shell.name, fixed(each, 2)), static_cast<double>(n) * each);
    }
  }
  return out;
}

}  // namespace sim::cost
