// A part's figures while it is sized, and what a size change would spoil.
#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/rack_resize.hpp"
#include "client/editor/units.hpp"
#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client {

using sim::Vec2;

namespace {

std::string mass_text(double kg) { return sim::cost::thousands(kg) + " kg"; }
std::string price_text(double cr) { return sim::cost::thousands(cr) + " cr"; }
// A negative size counts as 0, so a figure built from it doesn't sink below its fixed part.
double positive(double v) { return sim::geom::max_num(v, 0.0); }

// Gives a pointer into the list, or null past its end, which lets a case leave with no figures
// when the picked index is out of range. The pointer holds only while the list is unchanged.
template <class T>
const T* entry(const std::vector<T>& list, std::size_t i) {
  return i < list.size() ? &list[i] : nullptr;
}

// wrap goes round the mass alone, as in "{} full". It is a runtime pattern that fmt can't check
// while compiling, so it must be valid and take one argument; fmt throws on a bad one.
void mass_and_price(std::vector<SizeFigure>& out, double mass, double price, std::string_view wrap = "{}") {
  out.push_back({"mass", fmt::format(fmt::runtime(wrap), mass_text(mass)), mass});
  out.push_back({"price", price_text(price), price});
}

}  // namespace

std::vector<std::size_t> EditorState::autoloaders_fed_by(std::size_t rack) const {
  std::vector<std::size_t> guns;
  const sim::Vehicle& v = compiled.vehicle;
  // Two kinds of index meet here: ready_racks[g] holds places in v.racks, and the index stored in
  // a compiled rack is its place in the design, which is what the caller passes. The guns returned
  // are compiled gun indices in rising order.
  for (std::size_t g = 0; g < v.ready_racks.size(); ++g)
    for (const std::size_t k : v.ready_racks[g])
      if (k < v.racks.size() && v.racks[k].index == rack) {
        // The break leaves the inner loop only, so a gun is listed once and the search goes on
        // with the next gun.
        guns.push_back(g);
        break;
      }
  return guns;
}

// Each figure carries a label, its text and the unrounded number behind the text. Sizes are read
// from the design, while the rounds a gun fires and the shells a rack holds come from the compiled
// vehicle. An index out of range, or a kind with no case, gives an empty list.
std::vector<SizeFigure> EditorState::size_figures(const Picked& p) const {
  std::vector<SizeFigure> out;
  const sim::Blueprint& d = design;
  const sim::Vehicle& v = compiled.vehicle;
  switch (p.kind) {
    case Picked::Kind::Gun: {
      if (p.index >= d.mounts.size() || d.mounts[p.index].turret >= d.turrets.size()) return out;
      const auto& slots = d.turrets[d.mounts[p.index].turret].guns;
      if (p.slot >= slots.size()) return out;
      const sim::Gun& g = slots[p.slot].gun;
      // The compiled gun of this mount and slot, for the rounds it can fire.
      std::optional<std::size_t> compiled_gun;
      // The compiled lists are tested apart from the design's, as they need not be as long.
      // Without a match the gun counts 0 rounds.
      if (p.index < v.mounts.size() && p.slot < v.mounts[p.index].guns.size())
        compiled_gun = v.mounts[p.index].guns[p.slot];
      const std::uint32_t rounds = compiled_gun ? v.rounds_for_gun(*compiled_gun) : 0;
      out.push_back({"rounds",
                     rounds == 0 ? std::string("fires none of the rounds stowed")
                                 : fmt::format("fires {} of the rounds stowed", rounds),
                     static_cast<double>(rounds)});
      // The lower bound on the calibre prevents a division by zero. A barrel of 3.6 with a calibre
      // of 0.075 gives 48, shown as "L/48".
      const double ratio = g.barrel_length / sim::geom::max_num(g.caliber, 1e-9);
      out.push_back({"barrel", fmt::format("barrel L/{}", sim::fixed(ratio, 0)), ratio});
      const double mass = g.mass();
      out.push_back({"mass", units::kg_text(mass), mass});
      const double c = g.caliber;
      // The sum takes a ring between diameters c and 1.6 c along the barrel, and a term on 3 c
      // along the breech. The 200 is added before the feed is looked at, so the factors below
      // scale it too.
      double price = 8.0 * 7850.0 *
                         (pi / 4.0 * ((1.6 * c) * (1.6 * c) - c * c) * g.barrel_length +
                          0.6 * (3.0 * c) * (3.0 * c) * g.breech_length) +
                     200.0;
      // From 1000 cr, a clip gives 1150 and an autoloader 1000 * 1.5 + 1500 = 3000. Other feeds
      // leave the price as it is.
      if (std::holds_alternative<sim::Feed::Clip>(g.feed.value)) price *= 1.15;
      else if (std::holds_alternative<sim::Feed::Autoloader>(g.feed.value)) price = price * 1.5 + 1500.0;
      out.push_back({"price", price_text(price), price});
      return out;
    }
    case Picked::Kind::Engine: {
      const auto* e = entry(d.engines, p.index);
      if (!e) return out;
      const double l = units::engine_size(e->power);
      // A power of 500000 gives 500 * 0.006 + 0.4 = 3.4 m² here, and 500 * 4.5 + 200 = 2450 kg
      // below.
      const double area = positive(e->power) / 1000.0 * 0.006 + 0.4;
      out.push_back({"footprint",
                     fmt::format("{} x {} of floor ({} m\u00B2)", units::metres(l), units::metres(l / 1.6),
                                 sim::fixed(area, 2)),
                     area});
      mass_and_price(out, positive(e->power) / 1000.0 * 4.5 + 200.0, e->power / 1000.0 * 25.0 + 1000.0);
      return out;
    }
    case Picked::Kind::Track: {
      const auto* t = entry(d.tracks, p.index);
      if (!t) return out;
      // A track 0.5 wide and 6 long covers 3 m², which makes 1650 kg and 1980 cr.
      const double area = positive(t->width) * sim::geom::length(t->b - t->a);
      out.push_back({"contact", fmt::format("{} m\u00B2 on the ground", sim::fixed(area, 2)), area});
      const double mass = 550.0 * area;
      mass_and_price(out, mass, 1.2 * mass);
      return out;
    }
    case Picked::Kind::Tank: {
      const auto* t = entry(d.tanks, p.index);
      if (!t) return out;
      const double f = t->fuel_capacity();
      out.push_back({"fuel", units::whole_litres(f) + " L", f});
      // For 100 L the mass is 84 + 12 + 15 = 111 kg and the price 70 + 100 = 170 cr.
      mass_and_price(out, 0.84 * f + 0.12 * f + 15.0, 0.7 * f + 100.0, "{} full");
      return out;
    }
    case Picked::Kind::Rack: {
      const auto* r = entry(d.racks, p.index);
      if (!r) return out;
      const double l = positive(r->length), w = positive(r->width);
      // Compiled racks are matched by the design index they carry, not by their place in the list.
      // The shells come from the compiled rounds, but the capacity is worked out afresh from the
      // present length and width. Each row is for that shell alone, so the rows are alternatives
      // and don't add up. A rack with no compiled rounds shows just mass and price.
      for (const sim::CompiledRack& cr : v.racks) {
        if (cr.index != p.index) continue;
        for (const auto& [shell, count] : cr.rounds) {
          const std::uint32_t n = sim::AmmoRack::capacity_as(l, w, shell.round.stowed.length, shell.diameter,
                                                             cr.autoloader_rack);
          out.push_back({fmt::format("rounds of '{}'", shell.name),
                         fmt::format("holds {} of '{}'{}", sim::grouped(std::int64_t{n}), shell.name,
                                     cr.autoloader_rack ? " (an autoloader's rack: half)" : ""),
                         static_cast<double>(n)});
        }
      }
      mass_and_price(out, rack_resize::rack_mass(l, w), rack_resize::rack_price(l, w), "{} empty");
      return out;
    }
    case Picked::Kind::ScrapBin: {
      const auto* b = entry(d.scrap_bins, p.index);
      if (!b) return out;
      const double l = positive(b->length), w = positive(b->width);
      const double scrap = b->scrap_capacity();
      out.push_back({"scrap", fmt::format("holds {} of scrap", mass_text(scrap)), scrap});
      // The scrap itself is left out of the mass: a 2 by 1 bin is 70 kg empty and costs 240 cr.
      mass_and_price(out, 30.0 * l * w + 10.0, 100.0 * l * w + 40.0, "{} empty");
      return out;
    }
    case Picked::Kind::MedBay: {
      const auto* b = entry(d.medbays, p.index);
      if (!b) return out;
      const double l = positive(b->length), w = positive(b->width);
      mass_and_price(out, 40.0 * l * w + 20.0, 100.0 * l * w + 1000.0);
      return out;
    }
    case Picked::Kind::Wheel: {
      const auto* wh = entry(d.wheels, p.index);
      if (!wh) return out;
      const double load = 8000.0 * wh->diameter * wh->width;
      out.push_back({"load", fmt::format("carries {}", mass_text(load)), load});
      const double mass = 450.0 * wh->diameter * wh->width;
      // A driven, steered wheel of 0.8 by 0.3 has a mass of 108 kg and costs 108 * 1.2 + 150 =
      // 279.6 cr. The steering charge is flat and doesn't grow with the size.
      mass_and_price(out, mass, mass * (wh->driven ? 1.2 : 0.8) + (wh->steered ? 150.0 : 0.0));
      return out;
    }
    default: return out;
  }
}

// ---- Troubles -------------------------------------------------------------------------

namespace {

constexpr double ray_tolerance = 1e-6;

// A point of the hull's open floor: inside a face that is not armour, with
// the hull met along all four axis directions.
bool on_open_floor(const sim::Hull& hull, Vec2 p) {
  if (hull.arrangement.locate(p) == 0 || hull.material_at(p).value != 0) return false;
  // A ray that meets nothing means the hull is open on that side of the point.
  for (const Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
    if (!hull.arrangement.raycast(p, d, ray_tolerance)) return false;
  return true;
}

bool all_on_open_floor(const sim::Hull& hull, std::span<const Vec2> corners) {
  // No corners means there is no part to judge, and that counts as not on the floor. Without this
  // test the loop would pass an empty outline.
  if (corners.empty()) return false;
  for (const Vec2& c : corners)
    if (!on_open_floor(hull, c)) return false;
  return true;
}

// The four outline corners of an engine, tank or med bay (the floor's kinds).
std::vector<Vec2> floor_corners(const sim::Blueprint& d, const Picked& p) {
  const auto corners = [](const auto& list, std::size_t i) -> std::vector<Vec2> {
    if (i >= list.size()) return {};
    // The outline is kept in a local so that begin and end come from the same object.
    const auto c = list[i].outline();
    return {c.begin(), c.end()};
  };
  switch (p.kind) {
    case Picked::Kind::Engine: return corners(d.engines, p.index);
    case Picked::Kind::Tank: return corners(d.tanks, p.index);
    case Picked::Kind::MedBay: return corners(d.medbays, p.index);
    default: return {};
  }
}

std::optional<sim::Content> content_of(const Picked& p) {
  // These kinds can ride in a turret, unlike the floor's kinds above. For any other kind the empty
  // result makes placement_trouble report nothing.
  switch (p.kind) {
    case Picked::Kind::Rack: return sim::Content::rack(p.index);
    case Picked::Kind::ScrapBin: return sim::Content::scrap_bin(p.index);
    case Picked::Kind::Station: return sim::Content::station(p.index);
    default: return std::nullopt;
  }
}

std::optional<std::size_t> carrier_of(const sim::Blueprint& d, sim::Content c) {
  // An empty result means either that the part is carried by no mount or that its index is out of
  // range.
  switch (c.kind) {
    case sim::Content::Kind::Rack: return c.index < d.racks.size() ? d.racks[c.index].mount : std::nullopt;
    case sim::Content::Kind::ScrapBin: return c.index < d.scrap_bins.size() ? d.scrap_bins[c.index].mount : std::nullopt;
    case sim::Content::Kind::Station: return c.index < d.stations.size() ? d.stations[c.index].mount : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> resize::placement_trouble(const sim::Hull& hull, const sim::Blueprint& next,
                                                     const sim::Blueprint& start, const Picked& p,
                                                     std::string_view name) {
  const auto floor_trouble = [&](std::span<const Vec2> was, std::span<const Vec2> now) -> std::optional<std::string> {
    // Only a step from on the floor to off it is trouble. A part that began off the floor can
    // still be sized, where a plain test of the new outline would refuse each step.
    if (all_on_open_floor(hull, was) && !all_on_open_floor(hull, now))
      return fmt::format("{} would leave the hull's open floor", name);
    return std::nullopt;
  };
  if (p.kind == Picked::Kind::Engine || p.kind == Picked::Kind::Tank || p.kind == Picked::Kind::MedBay) {
    const auto was = floor_corners(start, p), now = floor_corners(next, p);
    return floor_trouble(was, now);
  }
  const auto content = content_of(p);
  if (!content) return std::nullopt;
  const std::vector<Vec2> footprint = next.footprint_at_rest(*content);
  // The answer has two layers. An empty outer value is trouble whether or not the part has a
  // carrier; an empty inner value means the footprint is in no turret, and a filled one is
  // compared with the carrier's mount index.
  const auto inside = next.turret_for(footprint);
  const auto carrier = carrier_of(next, *content);
  if (!carrier) {
    if (!inside || inside->has_value()) return fmt::format("{} would reach into a turret", name);
    // A station without a carrier must keep out of the turrets but isn't held to the open floor.
    if (p.kind == Picked::Kind::Station) return std::nullopt;
    return floor_trouble(start.footprint_at_rest(*content), footprint);
  }
  // The inner optional is compared as a whole, so lying in no turret fails just as lying in
  // another mount's turret does.
  if (!inside || *inside != carrier) {
    const std::string mount = *carrier < next.mounts.size() ? next.mounts[*carrier].name : std::string("?");
    return fmt::format("{} would not fit in the turret of '{}'", name, mount);
  }
  return std::nullopt;
}

namespace {

bool key_in(std::span<const IssueKey> keys, const IssueKey& k) {
  for (const IssueKey& e : keys)
    if (e == k) return true;
  return false;
}

}  // namespace

namespace resize {

// The pointers must not be null, and their issues must outlive the call. At most two texts are
// written out: five added warnings give the first two and "(and 3 more)".
std::optional<std::string> warning_text(std::span<const sim::Issue* const> added) {
  if (added.empty()) return std::nullopt;
  if (added.size() == 1) return added[0]->text;
  if (added.size() == 2) return fmt::format("{}; and {}", added[0]->text, added[1]->text);
  return fmt::format("{}; and {} (and {} more)", added[0]->text, added[1]->text, added.size() - 2);
}

}  // namespace resize

Trouble EditorState::size_troubles(const sim::Blueprint& next, const sim::Blueprint& start,
                                   std::span<const Picked> parts, std::span<const IssueKey> start_problems,
                                   std::span<const IssueKey> start_warnings, std::span<const std::size_t> fed_guns,
                                   std::string_view name) const {
  Trouble t;
  // The hull already compiled serves for judging both start and next.
  const sim::Hull& hull = compiled.vehicle.hull;
  // Placement is tested first because it needs no compiled vehicle, so a hit saves compiling next.
  // Whichever hard trouble is found first ends the work, with the added warnings and their text
  // left empty.
  for (const Picked& p : parts)
    if (auto hard = resize::placement_trouble(hull, next, start, p, name)) {
      t.hard = std::move(hard);
      return t;
    }
  const sim::Vehicle v = next.compile_vehicle();
  // Problems that were there at the start are let through, so a design that already has some can
  // still be sized.
  for (const sim::Issue& problem : v.issues)
    if (!key_in(start_problems, IssueKey::of(problem))) {
      t.hard = problem.text;
      return t;
    }
  // Only the first part is looked at here. fed_guns holds gun indices, which are used directly on
  // the newly compiled vehicle, so they must mean the same guns there.
  if (!parts.empty() && parts.front().kind == Picked::Kind::Rack && !fed_guns.empty()) {
    const std::size_t rack = parts.front().index;
    for (const std::size_t g : fed_guns) {
      // Stays false when the gun has no entry in ready_racks, so a gun missing from the new
      // vehicle counts as no longer fed.
      bool still = false;
      if (g < v.ready_racks.size())
        for (const std::size_t k : v.ready_racks[g]) still = still || (k < v.racks.size() && v.racks[k].index == rack);
      if (!still) {
        t.hard = fmt::format("{} would no longer be within {} m of the breech of {}, the autoloader it feeds", name,
                             sim::shortest(1.5), g < v.guns.size() ? v.gun_name(g) : std::string("?"));
        return t;
      }
    }
  }
  // These pointers lead into v.warnings, so the text has to be built before v is destroyed at the
  // return. The keys in t.added are values of their own and outlast it.
  std::vector<const sim::Issue*> added;
  for (const sim::Issue& w : v.warnings) {
    IssueKey k = IssueKey::of(w);
    if (key_in(start_warnings, k)) continue;
    // The key is moved away here, so the search in start_warnings has to come first.
    t.added.push_back(std::move(k));
    added.push_back(&w);
  }
  t.text = resize::warning_text(added);
  return t;
}

}  // namespace client
