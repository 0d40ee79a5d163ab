/*
 * Prices the edited design and answers cost questions about it. CostCache::refresh turns the
 * compiled vehicle into a list of priced items, and part_price and shown_credits work from such a
 * list, so asking for a part's price does not price the vehicle again. part_price first maps the
 * picked design part to compiled parts, then adds up the whole credits that shown_credits gave the
 * matching items. region_price_at needs no price list: it weighs the painted face under a point.
 * standing and Target::text put a price and its budget into words.
 */
#include "client/editor/costing.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/wheels.hpp"
#include "sim/crew/layout.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/format.hpp"

namespace client {

bool CostCache::refresh(const EditorState& editor, bool hold) {
  // An empty cache is priced even during a hold, so there is a breakdown after the first call.
  // Otherwise a hold keeps the old figures: cached at revision 7 with the editor at 9, held calls
  // return false, and the first call without hold prices once, for 9.
  if (breakdown && (hold || revision == editor.revision)) return false;
  // A fresh object is built each time instead of changing the old one, so anyone still holding the
  // previous shared pointer keeps a consistent set of items.
  auto priced_now = std::make_shared<sim::cost::PriceBreakdown>(editor.compiled.vehicle.price());
  double sum = 0.0;
  for (const sim::cost::PriceItem& item : priced_now->items) sum += item.price;
  breakdown = std::move(priced_now);
  revision = editor.revision;
  total = sum;
  ++priced;
  return true;
}

// Only the lobby has its own words for a missing budget; the other two pass the empty optional on
// to budget_text. The last line relies on Career being the one alternative left: a fourth added to
// the variant would make std::get throw there.
std::string Target::text() const {
  if (const auto* lobby = std::get_if<Lobby>(&value)) {
    if (!lobby->budget) return "the lobby has no budget";
    return fmt::format("{}, the lobby's budget", sim::cost::budget_text(lobby->budget));
  }
  if (const auto* own = std::get_if<Own>(&value)) return sim::cost::budget_text(own->budget);
  return fmt::format("{}, the career's budget", sim::cost::budget_text(std::get<Career>(value).budget));
}

namespace costing {

namespace {

using sim::Part;

std::uint32_t u32(std::size_t i) { return static_cast<std::uint32_t>(i); }

// The compiled parts a part of the design stands for.
std::vector<Part> compiled_parts(const EditorState& e, const Picked& p) {
  // The picked index counts in the design's lists, while prices refer to the compiled vehicle's
  // lists, which can be numbered differently. Guns, engines, tracks and mounts use the index
  // directly; the other kinds are looked up by equal fields, by a stored design index or through a
  // helper. An empty result means nothing compiled stands for the part.
  const sim::Blueprint& d = e.design;
  const sim::Vehicle& v = e.compiled.vehicle;
  std::vector<Part> out;
  // Takes the first match, so entries equal in every compared field resolve to the same compiled
  // one.
  const auto first_equal = [&](const auto& list, const auto& same) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < list.size(); ++k)
      if (same(list[k])) return k;
    return std::nullopt;
  };
  switch (p.kind) {
    case Picked::Kind::Gun:
      // The slot is a position within the mount, and the value found there is the gun's index in
      // the whole vehicle, which is what the part needs.
      if (p.index < v.mounts.size() && p.slot < v.mounts[p.index].guns.size())
        out.push_back(Part{Part::Gun{u32(v.mounts[p.index].guns[p.slot])}});
      break;
    case Picked::Kind::Engine: out.push_back(Part{Part::Engine{u32(p.index)}}); break;
    case Picked::Kind::Track: out.push_back(Part{Part::Track{u32(p.index)}}); break;
    case Picked::Kind::Mount:
      // A mount stands for several parts, its armour and each of its guns, so that part_price adds
      // all of them into one figure.
      out.push_back(Part{Part::MountArmour{u32(p.index)}});
      if (p.index < v.mounts.size())
        for (const std::size_t g : v.mounts[p.index].guns) out.push_back(Part{Part::Gun{u32(g)}});
      break;
    case Picked::Kind::Tank:
      if (p.index < d.tanks.size())
        if (const auto k = first_equal(v.tanks, [&](const sim::FuelTank& t) {
              const sim::FuelTank& o = d.tanks[p.index];
              return t.name == o.name && t.pos == o.pos && t.angle == o.angle && t.length == o.length &&
                     t.width == o.width;
            }))
          out.push_back(Part{Part::Tank{u32(*k)}});
      break;
    case Picked::Kind::Rack:
      if (const auto k = carried::compiled_index(d, StoreKind::Rack, p.index); k && *k < v.racks.size())
        out.push_back(Part{Part::Rack{u32(*k)}});
      break;
    case Picked::Kind::Arm:
      if (p.index < d.arms.size())
        if (const auto k = first_equal(v.arms, [&](const sim::LoaderArm& a) {
              const sim::LoaderArm& o = d.arms[p.index];
              return a.name == o.name && a.pos == o.pos && a.reach == o.reach && a.facing == o.facing &&
                     a.arc == o.arc && a.class_ == o.class_;
            }))
          out.push_back(Part{Part::Arm{u32(*k)}});
      break;
    case Picked::Kind::Rail:
      if (p.index < d.rails.size())
        if (const auto k = first_equal(v.rails, [&](const sim::CompiledRail& r) {
              const sim::Rail& o = d.rails[p.index];
              return r.rail.name == o.name && r.rail.points == o.points && r.rail.stops == o.stops;
            }))
          out.push_back(Part{Part::Rail{u32(*k)}});
      break;
    case Picked::Kind::Door:
      // A compiled door keeps the index of its design door, so no fields need comparing.
      if (const auto k = first_equal(v.doors, [&](const sim::CompiledDoor& c) { return c.index == p.index; }))
        out.push_back(Part{Part::Door{u32(*k)}});
      break;
    case Picked::Kind::Wheel:
      if (const auto k = wheels::vehicle_wheel(d.wheels, p.index)) out.push_back(Part{Part::Wheel{u32(*k)}});
      break;
    case Picked::Kind::MedBay:
      if (p.index < d.medbays.size())
        if (const auto k = first_equal(v.medbays, [&](const sim::MedBay& b) {
              const sim::MedBay& o = d.medbays[p.index];
              return b.name == o.name && b.pos == o.pos && b.angle == o.angle && b.length == o.length &&
                     b.width == o.width;
            }))
          out.push_back(Part{Part::MedBay{u32(*k)}});
      break;
    case Picked::Kind::ScrapBin:
      if (const auto k = carried::compiled_index(d, StoreKind::ScrapBin, p.index); k && *k < v.scrap_bins.size())
        out.push_back(Part{Part::ScrapBin{u32(*k)}});
      break;
    // A station has no compiled part; part_price answers for it before calling this.
    case Picked::Kind::Station: break;
  }
  return out;
}

}  // namespace

std::int64_t ShownCredits::of(sim::cost::Group group) const {
  for (const auto& [g, credits] : groups)
    if (g == group) return credits;
  return 0;
}

// Rounds from the top down: first the total, then the kinds so that they add up to it, then the
// items of each kind. Two items of 1.4 in one kind total 2.8, shown as 3; rounded separately they
// would read 1 and 1, which does not add up.
ShownCredits shown_credits(std::span<const sim::cost::PriceItem> items) {
  sim::cost::PriceBreakdown breakdown;
  breakdown.items.assign(items.begin(), items.end());
  ShownCredits out;
  // Casting a double that is infinite, NaN or too large for the integer is undefined, so those
  // become 0. Below 9e15 a double still holds every whole number exactly.
  const auto whole = [](double x) {
    const double r = std::round(x);
    return std::isfinite(r) && std::fabs(r) < 9e15 ? static_cast<std::int64_t>(r) : std::int64_t{0};
  };
  out.total = whole(breakdown.total());
  const std::vector<std::pair<sim::cost::Group, double>> groups = breakdown.by_group();
  std::vector<double> sums;
  for (const auto& [g, sum] : groups) sums.push_back(sum);
  const auto group_parts = sim::parts_of_total(sums, static_cast<double>(out.total), 0);
  // When no split is found, each kind falls back to its own rounding.
  for (std::size_t k = 0; k < groups.size(); ++k)
    out.groups.emplace_back(groups[k].first, group_parts ? group_parts->parts[k] : whole(groups[k].second));
  out.items.assign(items.size(), 0);
  // These separately rounded values stay only for items whose kind cannot be split below;
  // otherwise they are overwritten.
  for (std::size_t i = 0; i < items.size(); ++i) out.items[i] = whole(items[i].price);
  for (const auto& [group, credits] : out.groups) {
    std::vector<std::size_t> in;
    std::vector<double> prices;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].group == group) {
        // Remembers where each price came from. With items 0 and 3 in the kind, the second part
        // goes back to item 3.
        in.push_back(i);
        prices.push_back(items[i].price);
      }
    if (const auto shown = sim::parts_of_total(prices, static_cast<double>(credits), 0))
      for (std::size_t k = 0; k < in.size(); ++k) out.items[in[k]] = shown->parts[k];
  }
  return out;
}

std::optional<std::pair<std::string, double>> part_price(const EditorState& e,
                                                         std::span<const sim::cost::PriceItem> items,
                                                         const Picked& p) {
  const sim::Vehicle& v = e.compiled.vehicle;
  if (p.kind == Picked::Kind::Station) {
    const std::string role = p.index < e.design.stations.size()
                                 ? sim::crew::describe(e.design.stations[p.index].role, v)
                                 : std::string("crew station");
    return std::pair{fmt::format("{}: one of the crew", role), 400.0};
  }
  const std::vector<Part> parts = compiled_parts(e, p);
  // Rounded over the full list, not just this part's items, because an item's credits depend on
  // the others in its kind and must match what other lists show.
  const ShownCredits shown = shown_credits(items);
  const sim::cost::PriceItem* first = nullptr;
  double price = 0.0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const sim::cost::PriceItem& item = items[i];
    if (!item.part || std::ranges::find(parts, *item.part) == parts.end()) continue;
    // Also serves as the mark that something matched, so a part whose items cost 0 still gets a
    // label and price, while an unpriced one gives none.
    if (!first) first = &item;
    price += static_cast<double>(shown.items[i]);
  }
  if (!first) return std::nullopt;
  if (p.kind == Picked::Kind::Rack) {
    std::uint64_t rounds = 0;
    // The list of parts is not empty here, since an item has matched one of them.
    if (const auto* r = std::get_if<Part::Rack>(&parts.front().value); r && r->index < v.racks.size())
      for (const auto& [shell, count] : v.racks[r->index].rounds) rounds += count;
    return std::pair{fmt::format("{} with its {} rounds", first->name, rounds), price};
  }
  if (p.kind == Picked::Kind::Mount) {
    const std::string name = p.index < v.mounts.size() ? v.mounts[p.index].name : std::string();
    return std::pair{fmt::format("mount '{}' with its armour, drive and guns", name), price};
  }
  return std::pair{first->name, price};
}

std::optional<std::pair<std::string, double>> region_price_at(const EditorState& e, sim::Vec2 point) {
  const sim::Hull& shape = e.scope_hull();
  const sim::Vec2 at = e.to_scope(point);
  const sim::FaceId face = shape.arrangement.locate(at);
  if (face == 0 || face >= shape.face_material.size() || face >= shape.arrangement.faces.size()) return std::nullopt;
  const sim::MaterialId id = shape.face_material[face];
  if (id.value == 0) return std::nullopt;
  const auto& table = shape.table.materials;
  if (table.empty()) return std::nullopt;
  // A material id beyond the table falls back to the table's first entry.
  const sim::Material& material = id.value < table.size() ? table[id.value] : table.front();
  // A face with holes (a ring of wall round the floor) weighs its net area.
  const double area = shape.arrangement.faces[face].net_area;
  const double mass = 2.0 * sim::geom::max_num(area, 0.0) * material.density;
  // A material without a listed price counts as 5 credits per kg. An area of 0.5 at density 8000
  // gives 2 × 0.5 × 8000 = 8000 kg, hence 40000 credits.
  const double per_kg = sim::cost::material_price(material.name).value_or(5.0);
  return std::pair{fmt::format("{}: {} m\u00B2 ({} kg)", material.name, sim::fixed(area, 2),
                               sim::cost::thousands(mass)),
                   mass * per_kg};
}

std::pair<std::string, bool> standing(double price, std::optional<std::uint32_t> budget) {
  if (!budget) return {"no budget", false};
  // Rounded before comparing, so the verdict agrees with the whole credits shown. Against a budget
  // of 1000, a price of 1000.4 leaves 0 and is not over, while 1000.5 becomes 1001 and is 1 over.
  const double p = std::round(price);
  const double b = *budget;
  if (p > b) return {fmt::format("{} cr over", sim::cost::thousands(p - b)), true};
  // The divisor is at least 1, so a budget of 0 does not divide by zero.
  return {fmt::format("{} cr left ({} % used)", sim::cost::thousands(b - p),
                      sim::fixed(100.0 * p / std::max(b, 1.0), 0)), false};
}

}  // namespace costing

}  // namespace client
