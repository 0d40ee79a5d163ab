/*
 * Computes what the stores panels show and carries out what the player asks of them, without
 * drawing anything. Figures are worked out anew from two sources: the blueprint, which holds the
 * stores as designed, and the compiled vehicle, which knows the guns, issues and autoloaders.
 * Edits that change a store's place, its load or the scrap are made in a copy of the design that
 * is then handed to the editor, which may refuse it. Edits that a held field repeats first keep
 * the design from before in drag_start.
 */
#include "client/windows/stores.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "client/windows/context.hpp"
#include "client/drawings/aftermath.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/editor/units.hpp"
#include "sim/core/counts.hpp"
#include "sim/core/format.hpp"
#include "sim/design/design.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"

namespace client::windows::stores {

namespace {

// The first turns radians into degrees, the second degrees into radians.
constexpr double stores_degrees = sim::degrees_per_radian, stores_radians = sim::degree;

bool same_bore(double a, double b) { return std::fabs(a - b) < 0.0005; }

// A count of rounds with its thousands separated, as a price's are.
std::string count_text(std::uint64_t n) {
  // Capped before the cast, as a count above the signed maximum would otherwise turn negative.
  return sim::grouped(static_cast<std::int64_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::int64_t>::max())));
}

// True when the compiled vehicle reports an issue about the store of type S at this index; issues
// about other subjects give a null pointer and are passed over.
template <class S>
bool store_named(const sim::Vehicle& v, std::size_t i) {
  return std::ranges::any_of(v.issues, [&](const sim::Issue& issue) {
    const auto* s = std::get_if<S>(&issue.subject.value);
    return s && s->index == i;
  });
}

FittingKind store_fitting(StoreKind kind) {
  switch (kind) {
    case StoreKind::Tank: return FittingKind::Tank;
    case StoreKind::Rack: return FittingKind::Rack;
    case StoreKind::MedBay: return FittingKind::MedBay;
    case StoreKind::ScrapBin: return FittingKind::ScrapBin;
  }
  return FittingKind::Tank;
}

// The design's names of that kind of store, in list order.
std::vector<std::string_view> store_names(const sim::Blueprint& d, StoreKind kind) {
  // The views point into the design's own strings, so the result must not be kept across an edit.
  std::vector<std::string_view> out;
  const auto take = [&](const auto& list) {
    for (const auto& s : list) out.push_back(s.name);
  };
  switch (kind) {
    case StoreKind::Tank: take(d.tanks); break;
    case StoreKind::Rack: take(d.racks); break;
    case StoreKind::MedBay: take(d.medbays); break;
    case StoreKind::ScrapBin: take(d.scrap_bins); break;
  }
  return out;
}

// The round's mass as stowed, or the projectile's when no stowed mass is given.
double round_stowed_kg(const sim::Shell& s) {
  // A negative projectile mass counts as zero, which keeps the sums from shrinking.
  return s.round.stowed.mass > 0.0 ? s.round.stowed.mass : std::max(s.mass, 0.0);
}

bool rack_feeds_autoloader(const sim::Vehicle& v, std::size_t rack) {
  // Compiled racks are matched by the design index they carry, not by their position in the
  // vehicle's list.
  return std::ranges::any_of(v.racks, [&](const sim::CompiledRack& c) { return c.index == rack && c.autoloader_rack; });
}

// Whether the gun fires the round: its calibre, and a charge its chamber takes.
bool gun_fires(const sim::Gun& gun, const sim::ShellDesign& round) {
  // The small margin on the chamber lets a charge that just fills it pass despite rounding.
  return same_bore(gun.caliber, round.caliber) &&
         round.charge_calibres <= sim::shell_model::chamber_calibres(gun.caliber, gun.breech_length) + 0.000000001;
}

}  // namespace

std::string_view store_word(StoreKind kind) {
  switch (kind) {
    case StoreKind::Tank: return "fuel tank";
    case StoreKind::Rack: return "rack";
    case StoreKind::MedBay: return "med bay";
    case StoreKind::ScrapBin: return "scrap bin";
  }
  return "store";
}

std::string rounds_entry(std::string_view name, std::uint64_t count) {
  return fmt::format("{} {}", count_text(count), name);
}

// Adds up fuel, endurance and ammunition for the whole vehicle. Amounts come from the compiled
// vehicle, while the numbers of tanks and racks in the text come from the blueprint. With no
// compiled tanks or racks the matching text stays empty.
Summary summary(const sim::Blueprint& d, const sim::Vehicle& v) {
  Summary s;
  double litres = 0.0;
  for (const sim::FuelTank& t : v.tanks) litres += t.fuel_capacity();
  double power = 0.0;
  for (const sim::Engine& g : v.engines) power += g.power;
  // Litres per second at full power. Engines adding up to 360000 burn 0.65 L/s, so 390 L last 600
  // s and read as "10 min".
  const double burn = power / 3600000.0 * 6.5;
  const auto plural = [](std::size_t n) { return n == 1 ? "" : "s"; };
  if (!v.tanks.empty())
    s.fuel = fmt::format("{} L ({}) in {} tank{}", units::whole_litres(litres), units::mass_text(litres * 0.84),
                         d.tanks.size(), plural(d.tanks.size()));
  // A positive burn is required because it is the divisor. The other branch tells a vehicle
  // without tanks from one without a working engine.
  if (!v.tanks.empty() && burn > 0.0) {
    s.endurance_finite = true;
    s.endurance = fmt::format("{} min at full power ({} L/s)", sim::fixed(litres / burn / 60.0, 0),
                              sim::fixed(burn, 2));
  } else {
    s.endurance = v.tanks.empty() ? "-" : "no engine to burn it";
  }
  std::uint64_t rounds = 0;
  double mass = 0.0;
  for (const sim::CompiledRack& r : v.racks)
    for (const auto& [shell, count] : r.rounds) {
      rounds += count;
      mass += static_cast<double>(count) * round_stowed_kg(shell);
      // The same round in several racks becomes one entry, in the order first met: 10 in one rack
      // and 5 in another give 15.
      const auto it = std::ranges::find(s.by_name, shell.name, &std::pair<std::string, std::uint64_t>::first);
      if (it != s.by_name.end()) it->second += count;
      else s.by_name.emplace_back(shell.name, count);
    }
  if (!v.racks.empty()) {
    s.rounds = fmt::format("{} ({}) in {} rack{}", count_text(rounds), units::mass_text(mass), d.racks.size(),
                           plural(d.racks.size()));
    // Rounds are matched to guns by calibre and counted anew for each gun, so two guns of one
    // calibre both report the same 40 rounds.
    for (std::size_t g = 0; g < v.guns.size(); ++g) {
      std::uint64_t n = 0;
      for (const sim::CompiledRack& r : v.racks)
        for (const auto& [shell, count] : r.rounds)
          if (same_bore(shell.diameter, v.guns[g].gun.caliber)) n += count;
      if (n > 0) s.guns.push_back({fmt::format("The {}: {} rounds it can fire", v.gun_name(g), count_text(n)), false});
      else s.guns.push_back({fmt::format("The {}: nothing it can fire", v.gun_name(g)), true});
    }
  }
  for (const sim::Issue& w : v.warnings) s.notes.push_back(w.text);
  return s;
}

// Gives the selected part's index when it is a store of this kind and still in the list; a
// selection left over from a longer list yields none.
std::optional<std::size_t> picked_store(const EditorState& e, StoreKind kind) {
  if (!e.part || e.part->first != store_fitting(kind)) return std::nullopt;
  if (e.part->second >= store_names(e.design, kind).size()) return std::nullopt;
  return e.part->second;
}

std::vector<StoreRow> store_rows(const EditorState& e, StoreKind kind) {
  std::vector<StoreRow> out;
  const sim::Blueprint& d = e.design;
  const sim::Vehicle& v = e.compiled.vehicle;
  // An empty selection compares unequal to every pair, so no row is marked then.
  const auto picked = [&](std::size_t i) { return e.part == std::pair{store_fitting(kind), i}; };
  switch (kind) {
    case StoreKind::Tank:
      for (std::size_t i = 0; i < d.tanks.size(); ++i)
        out.push_back({fmt::format("{}  ({} L)", d.tanks[i].name, units::whole_litres(d.tanks[i].fuel_capacity())),
                       picked(i), store_named<sim::Subject::Tank>(v, i)});
      break;
    case StoreKind::Rack:
      for (std::size_t i = 0; i < d.racks.size(); ++i) {
        // Summed in 64 bits, so that several large rows do not wrap round.
        std::uint64_t n = 0;
        for (const sim::RackLoad& l : d.racks[i].load) n += l.count;
        out.push_back({fmt::format("{}  ({} rounds)", d.racks[i].name, count_text(n)), picked(i),
                       store_named<sim::Subject::Rack>(v, i)});
      }
      break;
    case StoreKind::MedBay:
      for (std::size_t i = 0; i < d.medbays.size(); ++i)
        out.push_back({fmt::format("{}  ({} x {} m)", d.medbays[i].name, sim::fixed(d.medbays[i].length, 1),
                                   sim::fixed(d.medbays[i].width, 1)),
                       picked(i), store_named<sim::Subject::MedBay>(v, i)});
      break;
    case StoreKind::ScrapBin:
      for (std::size_t i = 0; i < d.scrap_bins.size(); ++i)
        out.push_back({fmt::format("{}  (holds {} kg)", d.scrap_bins[i].name,
                                   sim::grouped(d.scrap_bins[i].scrap_capacity(), 0)),
                       picked(i), store_named<sim::Subject::ScrapBin>(v, i)});
      break;
  }
  return out;
}

// ---- A rack's figures ----------------------------------------------------------------

std::uint32_t rack_capacity(const sim::AmmoRack& rack, const sim::Shell& round, bool autoloader) {
  // How many rounds the rack holds when it holds this kind alone; an autoloader's rack is reckoned
  // differently, hence the flag.
  return sim::AmmoRack::capacity_as(rack.length, rack.width, round.round.stowed.length, round.diameter, autoloader);
}

// Works out a rack's mass, price and fill, with one row per line of its load. Problems are written
// as notes on the row or the rack, and the remaining lines are still worked through, so the panel
// can show a broken loadout whole. None is returned only for an index past the list.
std::optional<RackFigures> rack_figures(const sim::Blueprint& d, const sim::Vehicle& v, std::size_t i) {
  if (i >= d.racks.size()) return std::nullopt;
  const sim::AmmoRack& rack = d.racks[i];
  RackFigures f;
  f.autoloader = rack_feeds_autoloader(v, i);
  const double L = std::max(rack.length, 0.0), W = std::max(rack.width, 0.0);
  // A rack of 2 by 1 m weighs 85 empty and its shelving costs 350. Negative sides count as zero,
  // leaving the fixed 5 and 50.
  f.empty_mass = L * W * 40.0 + 5.0;
  f.loaded_mass = f.empty_mass;
  f.shelving_price = W * L * 150.0 + 50.0;
  bool summing = true;
  for (const sim::RackLoad& line : rack.load) {
    RackRow row;
    row.shell = line.shell;
    row.count = line.count;
    f.total += line.count;
    const std::optional<sim::Shell> shell = d.resolve_shell(line.shell);
    // A line whose shell is gone still counts towards the total, but adds no mass and no fill
    // since nothing is known of its size.
    if (!shell) {
      row.note = fmt::format("there is no shell called '{}' any more", line.shell);
      f.rows.push_back(std::move(row));
      continue;
    }
    const std::uint32_t alone = rack_capacity(rack, *shell, f.autoloader);
    row.alone = alone;
    row.calibre_gun = std::ranges::any_of(v.guns, [&](const sim::CompiledGun& g) {
      return same_bore(g.gun.caliber, shell->diameter);
    });
    // Capacity 0 must be caught before the divisions below. The share becomes infinite when the
    // line holds rounds and 0 when it holds none, so an empty line does no harm.
    if (alone == 0) {
      // The width shown is 1.3 times the diameter, turned from metres into millimetres: 0.1 m
      // reads as "130 mm".
      row.note = fmt::format("does not fit: the round is {} m long and {} wide; the rack is {} x {} m",
                             sim::fixed(std::max(shell->round.stowed.length, 0.0), 2),
                             fmt::format("{} mm", sim::fixed(1000.0 * 1.3 * std::max(shell->diameter, 0.0), 0)),
                             sim::fixed(rack.length, 2), sim::fixed(rack.width, 2));
      row.share = line.count != 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else {
      if (!row.calibre_gun) row.note = "no gun of this design fires it";
      row.share = static_cast<double>(line.count) / alone;
    }
    // Fill is the sum of each kind's fraction of its own capacity: 20 rounds of 40 and 15 of 30
    // give 0.5 + 0.5, a full rack. Once a loaded round does not fit, the fill stays infinite and
    // the summing stops.
    if (line.count != 0 && summing) {
      if (alone == 0) {
        f.fill = std::numeric_limits<double>::infinity();
        summing = false;
      } else {
        f.fill += static_cast<double>(line.count) / alone;
      }
    }
    f.loaded_mass += static_cast<double>(line.count) * round_stowed_kg(*shell);
    f.rows.push_back(std::move(row));
  }
  // Infinity is tested first, as it has no percentage to print. The margin above 1 keeps fractions
  // that add up to a full rack from being called overfull through rounding.
  if (std::isinf(f.fill)) f.note = "a round in it does not fit at all";
  else if (f.fill > 1.000000001)
    f.note = fmt::format("overfull: the loadout takes {} % of the rack", sim::fixed(f.fill * 100.0, 0));
  return f;
}

std::string fill_text(const RackFigures& f) {
  // Callers can pass an infinite fill, which would make no sense as a percentage.
  if (std::isinf(f.fill)) return "a round does not fit";
  return fmt::format("{} % full, {} rounds", sim::fixed(f.fill * 100.0, 0), count_text(f.total));
}

std::vector<FillOffer> fill_offers(const EditorState& e, std::size_t rack, std::span<const RoundChoice> choices) {
  std::vector<FillOffer> out;
  for (const RoundChoice& c : choices)
    if (c.fired) out.push_back({c.name, e.room_for(rack, c.name).value_or(0)});
  return out;
}

// Explains why none of the offers can be used, or returns none when at least one has room. The
// order matters: an empty list of offers comes before any look at the fill, and an infinite fill
// before the loaded rows are counted.
std::optional<std::string> fill_refusal(const RackFigures& f, std::span<const FillOffer> offers) {
  if (std::ranges::any_of(offers, [](const FillOffer& o) { return o.room > 0; })) return std::nullopt;
  if (offers.empty()) return "No gun of this design fires a round to fill it with";
  if (std::isinf(f.fill)) return "No room left: a round in it does not fit at all";
  // Nothing loaded takes up space and still no offer has room, so the rounds themselves are too
  // large for the rack.
  if (!(f.fill > 0.0)) return "No round its guns fire fits in this rack";
  std::vector<const RackRow*> loaded;
  for (const RackRow& r : f.rows)
    if (r.count > 0) loaded.push_back(&r);
  // With a single kind loaded the capacity is a plain number and can be named, as in "40 of 40";
  // mixed loads have no single capacity, so only the count is given.
  if (loaded.size() == 1 && loaded.front()->alone)
    return fmt::format("The rack is full ({} of {})", loaded.front()->count, *loaded.front()->alone);
  return fmt::format("The rack is full ({} rounds)", count_text(f.total));
}

// Lists the design's own shells whether or not a gun fires them, then the stock rounds that some
// gun fires.
std::vector<RoundChoice> round_choices(const sim::Blueprint& d, const sim::Vehicle& v) {
  std::vector<RoundChoice> out;
  const auto fired = [&](const sim::ShellDesign& s) {
    return std::ranges::any_of(v.guns, [&](const sim::CompiledGun& g) { return gun_fires(g.gun, s); });
  };
  for (const sim::ShellDesign& s : d.shells) out.push_back({s.name, fired(s)});
  for (const sim::ShellDesign& s : sim::shell_model::stock_rounds()) {
    if (!fired(s)) continue;
    // A stock round whose name the design already uses is left out, since loads refer to shells by
    // name and two alike could not be told apart.
    if (std::ranges::any_of(d.shells, [&](const sim::ShellDesign& own) { return own.name == s.name; })) continue;
    out.push_back({s.name, true});
  }
  return out;
}

// ---- Requests ------------------------------------------------------------------------

void toggle_add(Context& c, StoreKind kind) {
  workplace::Tools& t = c.tools;
  // Compared before anything is cleared: asking for the same kind a second time puts the tool away
  // instead of starting over.
  const bool again = t.placing_store == kind;
  t.placing_store = again ? std::nullopt : std::optional(kind);
  // The other things waiting to be placed are dropped, so that one click on the canvas cannot mean
  // two of them.
  t.placing_mount = t.placing_engine = false;
  t.mount_design.reset();
  t.placing_station.reset();
  c.own.automation_panel.cancel();
  t.clear_pending();
}

void toggle_medbay_tool(Context& c) {
  workplace::Tools& t = c.tools;
  t.placing_mount = t.placing_engine = false;
  t.mount_design.reset();
  t.placing_store.reset();
  t.placing_station.reset();
  c.own.automation_panel.cancel();
  // Med bays use a canvas tool instead of placing_store; a second press goes back to Select.
  c.tool = c.tool == Tool::MedBay ? Tool::Select : Tool::MedBay;
}

std::optional<StorePlace> store_place(const sim::Blueprint& d, StoreKind kind, std::size_t i) {
  const auto of = [](const auto& s) {
    return StorePlace{s.name, s.pos, s.angle * stores_degrees, s.length, s.width};
  };
  switch (kind) {
    case StoreKind::Tank:
      if (i < d.tanks.size()) return of(d.tanks[i]);
      break;
    case StoreKind::MedBay:
      if (i < d.medbays.size()) return of(d.medbays[i]);
      break;
    case StoreKind::Rack:
      // Racks and bins can be carried on a mount, so their pose is asked of carried instead of
      // being read from the list.
      if (const auto r = carried::rack_placed(d, i)) return of(*r);
      break;
    case StoreKind::ScrapBin:
      if (const auto b = carried::bin_placed(d, i)) return of(*b);
      break;
  }
  return std::nullopt;
}

namespace {

Picked::Kind picked_kind(StoreKind kind) {
  switch (kind) {
    case StoreKind::Tank: return Picked::Kind::Tank;
    case StoreKind::Rack: return Picked::Kind::Rack;
    case StoreKind::MedBay: return Picked::Kind::MedBay;
    case StoreKind::ScrapBin: return Picked::Kind::ScrapBin;
  }
  return Picked::Kind::Tank;
}

// Store i of the copy set to the place; a rack or bin placed where it now
// stands (the content moved). The name only when `named`.
std::optional<sim::Content> write_store(sim::Blueprint& copy, StoreKind kind, std::size_t i, const StorePlace& place,
                                        bool named) {
  // Undoes the conversion to degrees made by store_place. The index is not checked here;
  // edit_store has already found the store, or its twin, in the design.
  const double angle = place.degrees * stores_radians;
  const auto set = [&](auto& s) {
    if (named) s.name = place.name;
    s.pos = place.pos;
    s.angle = angle;
    s.length = place.length;
    s.width = place.width;
  };
  switch (kind) {
    case StoreKind::Tank: set(copy.tanks[i]); return std::nullopt;
    case StoreKind::MedBay: set(copy.medbays[i]); return std::nullopt;
    case StoreKind::Rack: {
      set(copy.racks[i]);
      // The new pose is also placed through the mount, and the content is returned so that the
      // caller can settle it. Tanks and med bays have no such step and return none.
      const sim::Content content = sim::Content::rack(i);
      copy.place_in(content, copy.racks[i].mount, sim::Pose{place.pos, angle});
      return content;
    }
    case StoreKind::ScrapBin: {
      set(copy.scrap_bins[i]);
      const sim::Content content = sim::Content::scrap_bin(i);
      copy.place_in(content, copy.scrap_bins[i].mount, sim::Pose{place.pos, angle});
      return content;
    }
  }
  return std::nullopt;
}

}  // namespace

// Moves, resizes or renames a store and takes its mirror twin along. Nothing happens when the
// store does not exist or already matches the place asked for.
bool edit_store(EditorState& e, StoreKind kind, std::size_t i, const StorePlace& place) {
  const auto before = store_place(e.design, kind, i);
  if (!before || *before == place) return false;
  // The mirror twin as the canvas's drags find it, looked for before the
  // edit moves the store away from it. It keeps its own name.
  const std::optional<Picked> twin = e.find_twin(Picked::of(picked_kind(kind), i));
  // The old name is put in so that the comparison sees only position, angle and size: a mere
  // rename leaves the twin alone.
  StorePlace unnamed = place;
  unnamed.name = before->name;
  const bool placed = unnamed != *before;
  // Set only by the first edit of a drag, so later ones keep the design from before the whole
  // gesture.
  if (!e.drag_start) e.drag_start = e.design;
  sim::Blueprint copy = e.design;
  std::vector<sim::Content> moved;
  if (const auto content = write_store(copy, kind, i, place, true)) moved.push_back(*content);
  if (twin && placed) {
    // Mirrored across the x axis: a store at (1.2, 0.5) turned 30 degrees has its twin at (1.2,
    // -0.5) turned -30. The name given here is not written.
    const StorePlace mirror{place.name, {place.pos.x, -place.pos.y}, -place.degrees, place.length, place.width};
    if (const auto content = write_store(copy, kind, twin->index, mirror, false)) moved.push_back(*content);
  }
  if (!moved.empty()) {
    // A store left straddling a turret's edge stays with its carrier: the
    // problem list says so and offers the fix, and the field the player is
    // dragging follows the pointer rather than sticking at the edge.
    const auto settled = e.settle(copy, moved);
    if (settled && !settled->empty()) e.pending_note = fmt::format("{}", fmt::join(*settled, "; "));
  }
  return e.apply_edit(std::move(copy));
}

bool set_scrap(EditorState& e, double kg) {
  if (!e.drag_start) e.drag_start = e.design;
  sim::Blueprint copy = e.design;
  // Finiteness is tested first because clamp would let a NaN through. Infinity becomes 0 and not
  // the upper limit; 2500 becomes 2000.
  copy.scrap = std::isfinite(kg) ? std::clamp(kg, 0.0, 2000.0) : 0.0;
  return e.apply_edit(std::move(copy));
}

std::optional<std::string> delete_store(EditorState& e, StoreKind kind) {
  // Going through picked_store ensures that the index is still in the list when the removal is
  // called.
  const auto i = picked_store(e, kind);
  if (!i) return std::nullopt;
  switch (kind) {
    case StoreKind::Tank: e.remove_tank(*i); return "Fuel tank deleted";
    case StoreKind::Rack: e.remove_rack(*i); return "Rack deleted";
    case StoreKind::MedBay: e.remove_medbay(*i); return "Med bay deleted";
    case StoreKind::ScrapBin: e.remove_scrap_bin(*i); return "Scrap bin deleted";
  }
  return std::nullopt;
}

// Carries out one change to a rack's load and returns the sentence for the status line. None means
// that there is nothing to report: the rack or row does not exist, a count was set, or the rack
// was already empty.
std::optional<std::string> load_request(EditorState& e, std::size_t i, const LoadRequest& request) {
  if (i >= e.design.racks.size()) return std::nullopt;
  const std::optional<std::size_t> twin =
      e.symmetry ? ::client::stores::store_twin(e.design, StoreKind::Rack, i) : std::nullopt;
  sim::Blueprint copy = e.design;
  // Refers into the copy, which apply moves away, so load must not be read after apply has run.
  std::vector<sim::RackLoad>& load = copy.racks[i].load;
  // The copy, its twin loaded the same, handed to the editor: none when it
  // took it, else why not. Every request but a count's says which.
  const auto apply = [&]() -> std::optional<std::string> {
    // The twin receives the whole load in place of its own, not just the changed row.
    if (twin && *twin < copy.racks.size() && *twin != i) copy.racks[*twin].load = copy.racks[i].load;
    if (const auto why = e.try_edit(std::move(copy))) return std::string(*why);
    return std::nullopt;
  };
  const auto line_ok = [&](std::size_t j) { return j < load.size(); };
  if (const auto* c = std::get_if<LoadRequest::Count>(&request.value)) {
    if (!line_ok(c->line)) return std::nullopt;
    // A count field sends many edits while it is held, so the design from before is kept once and
    // a refusal is dropped without a message.
    if (!e.drag_start) e.drag_start = e.design;
    load[c->line].count = c->count;
    apply();
    return std::nullopt;
  }
  if (const auto* r = std::get_if<LoadRequest::Round>(&request.value)) {
    if (!line_ok(r->line)) return std::nullopt;
    // Copied now because the row may be overwritten or erased before the message is written.
    const std::string was = load[r->line].shell;
    // Choosing a shell that another row already holds merges the two: with A 10 and B 5, setting
    // the second row to A leaves one row of A 15. Comparing addresses keeps the row from finding
    // itself.
    const auto other = std::ranges::find_if(load, [&](const sim::RackLoad& l) {
      return &l != &load[r->line] && l.shell == r->shell;
    });
    if (other != load.end()) {
      // The count is added before the erase, which may invalidate the iterator, and it stops at
      // the largest value instead of wrapping.
      other->count = sim::saturating_add(other->count, load[r->line].count);
      load.erase(load.begin() + static_cast<std::ptrdiff_t>(r->line));
    } else {
      load[r->line].shell = r->shell;
    }
    if (const auto refused = apply()) return fmt::format("Row {} still holds {}: {}", r->line + 1, was, *refused);
    return fmt::format("Row {} now holds {}", r->line + 1, r->shell);
  }
  if (const auto* t = std::get_if<LoadRequest::TakeOut>(&request.value)) {
    if (!line_ok(t->line)) return std::nullopt;
    load.erase(load.begin() + static_cast<std::ptrdiff_t>(t->line));
    if (const auto refused = apply()) return fmt::format("Row {} stays in the rack: {}", t->line + 1, *refused);
    return "Row taken out of the rack";
  }
  if (const auto* a = std::get_if<LoadRequest::Add>(&request.value)) {
    std::uint32_t n = e.room_for(i, a->shell).value_or(0);
    // With no room left one round is added all the same, and the editor decides whether to take
    // it.
    if (n == 0) n = 1;
    const auto it = std::ranges::find(load, a->shell, &sim::RackLoad::shell);
    if (it != load.end()) it->count = sim::saturating_add(it->count, n);
    else load.emplace_back(a->shell, n);
    if (const auto refused = apply()) return fmt::format("Nothing added to the rack: {}", *refused);
    return fmt::format("Added {} to the rack", a->shell);
  }
  if (const auto* f = std::get_if<LoadRequest::Fill>(&request.value)) {
    const std::uint32_t n = e.room_for(i, f->shell).value_or(0);
    // Unlike adding, filling a rack without room makes no edit at all.
    if (n == 0) return fmt::format("Filled the rack with 0 x {}", f->shell);
    const std::uint32_t before = rack_fix::held_of(copy.racks[i], f->shell);
    std::vector<sim::RackLoad> lines = load;
    // The rounds are appended as a row of their own even when the shell is already loaded, so what
    // was gained is measured through held_of: 10 before and 30 after report 20.
    lines.emplace_back(f->shell, n);
    if (!copy.set_rack_load(i, std::move(lines))) return "The rack was not filled: its load was refused";
    // What the rack holds more, which a row holding nearly all it can count
    // makes fewer than the room.
    const std::uint32_t added = rack_fix::held_of(copy.racks[i], f->shell) - before;
    if (const auto refused = apply()) return fmt::format("The rack was not filled: {}", *refused);
    return fmt::format("Filled the rack with {} x {}", added, f->shell);
  }
  // The one request left is to empty the rack, which does nothing when no rows are there.
  if (load.empty()) return std::nullopt;
  load.clear();
  if (const auto refused = apply()) return fmt::format("The rack was not emptied: {}", *refused);
  return "Rack emptied";
}

std::string store_status_text(const sim::Blueprint& d, StoreKind kind, std::size_t i) {
  const auto names = store_names(d, kind);
  // An index past the list still gives a sentence, with "?" for the name.
  const std::string_view name = i < names.size() ? names[i] : std::string_view("?");
  switch (kind) {
    case StoreKind::Tank: return fmt::format("Fuel tank '{}' selected", name);
    case StoreKind::Rack: return fmt::format("Rack '{}' selected", name);
    case StoreKind::MedBay: return fmt::format("Med bay '{}' selected", name);
    case StoreKind::ScrapBin: return fmt::format("Scrap bin '{}' selected", name);
  }
  return {};
}

// ---- The after-hit hooks ----------------------------------------------------------------

bool tick_aftermath(aftermath::Aftermath& after, double dt) { return after.advance(std::min(dt, 0.1)); }

sim::Pose shot_pose(const std::vector<sim::Pose>& poses, std::size_t frame) {
  // A frame past the recorded poses gets a default pose instead of reading beyond the list.
  return frame < poses.size() ? poses[frame] : sim::Pose{};
}

}  // namespace client::windows::stores
