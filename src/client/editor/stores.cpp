/*
 * Adds, finds and queries the fuel tanks, racks and scrap bins of a design, and passes med bays on
 * to add_medbay. Edits are made on a copy of the blueprint, which goes to commit or apply_edit
 * once complete, so a refused change leaves the design as it was. Stores are named by kind and
 * index into the design's lists, and with symmetry on an edit also covers the mirror twin.
 */
#include "client/editor/stores.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/names.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Vec2;

namespace stores {

namespace {

// Pose and size in the form store_twin compares, so one test serves tanks, racks and bins.
struct Placed {
  sim::Vec2 pos;
  double angle = 0.0;
  double length = 0.0;
  double width = 0.0;
};

// A tank's pose is read straight from the blueprint, while racks and bins are placed through
// carried, which may yield none. An index past the end of the tanks also gives none.
std::optional<Placed> placed(const sim::Blueprint& d, StoreKind kind, std::size_t i) {
  switch (kind) {
    case StoreKind::Tank:
      if (i < d.tanks.size()) return Placed{d.tanks[i].pos, d.tanks[i].angle, d.tanks[i].length, d.tanks[i].width};
      return std::nullopt;
    case StoreKind::Rack:
      if (const auto r = carried::rack_placed(d, i)) return Placed{r->pos, r->angle, r->length, r->width};
      return std::nullopt;
    case StoreKind::ScrapBin:
      if (const auto b = carried::bin_placed(d, i)) return Placed{b->pos, b->angle, b->length, b->width};
      return std::nullopt;
    case StoreKind::MedBay:
      return std::nullopt;
  }
  return std::nullopt;
}

std::size_t count(const sim::Blueprint& d, StoreKind kind) {
  switch (kind) {
    case StoreKind::Tank: return d.tanks.size();
    case StoreKind::Rack: return d.racks.size();
    case StoreKind::ScrapBin: return d.scrap_bins.size();
    case StoreKind::MedBay: return 0;
  }
  return 0;
}

}  // namespace

std::optional<std::size_t> store_twin(const sim::Blueprint& d, StoreKind kind, std::size_t index) {
  const auto me = placed(d, kind, index);
  if (!me) return std::nullopt;
  const sim::Vec2 mirror{me->pos.x, -me->pos.y};
  for (std::size_t j = 0; j < count(d, kind); ++j) {
    // A store on the centre line at angle 0 is its own mirror image and would otherwise be found
    // as its own twin.
    if (j == index) continue;
    const auto other = placed(d, kind, j);
    // Written as a negated comparison so that a NaN distance is rejected too.
    if (!other || !(sim::geom::length(other->pos - mirror) < 1e-6)) continue;
    // Mirrored angles add up to a whole number of turns. Adding pi moves a match to the middle of
    // the range, away from the wrap at 0: 0.3 with -0.3, or with two_pi - 0.3, both give r = pi.
    // fmod keeps the sign of its input, hence the correction below.
    double r = std::fmod(other->angle + me->angle + pi, two_pi);
    if (r < 0.0) r += two_pi;
    if (std::fabs(r - pi) < 1e-6 && std::fabs(other->length - me->length) < 1e-9 &&
        std::fabs(other->width - me->width) < 1e-9)
      return j;
  }
  return std::nullopt;
}

}  // namespace stores

// Bins are tried before racks and racks before tanks, each list from its end, so among overlapping
// stores of one kind the last in the list is picked.
std::optional<std::pair<FittingKind, std::size_t>> EditorState::pick_store(sim::Vec2 point) const {
  for (std::size_t i = design.scrap_bins.size(); i-- > 0;)
    if (const auto b = carried::bin_placed(design, i); b && outline_holds(b->outline(), point))
      return std::pair{FittingKind::ScrapBin, i};
  for (std::size_t i = design.racks.size(); i-- > 0;)
    if (const auto r = carried::rack_placed(design, i); r && outline_holds(r->outline(), point))
      return std::pair{FittingKind::Rack, i};
  for (std::size_t i = design.tanks.size(); i-- > 0;)
    if (outline_holds(design.tanks[i].outline(), point)) return std::pair{FittingKind::Tank, i};
  return std::nullopt;
}

}  // namespace client

// ---- Adding stores -------------------------------------------------------------------------

namespace client {

namespace {

// Appends the entry, freshly named, and with `twin` its mirror image about
// y = 0 with the next fresh name.
template <class T>
void append_with_twin(std::vector<T>& list, T entry, std::string_view word, bool twin) {
  entry.name = names::fresh_in(std::span<const T>(list), word);
  list.push_back(entry);
  if (!twin) return;
  T mirror = entry;
  mirror.pos.y = -entry.pos.y;
  mirror.angle = -entry.angle;
  // Named after the first entry is in the list, so that the two names differ.
  mirror.name = names::fresh_in(std::span<const T>(list), word);
  list.push_back(mirror);
}

// How many of this round the rack would hold if it carried nothing else.
std::uint32_t capacity_in(const sim::AmmoRack& rack, const sim::Shell& round, bool ready) {
  return sim::AmmoRack::capacity_as(rack.length, rack.width, round.round.stowed.length, round.diameter, ready);
}

}  // namespace

// Returns the index of the store at the point, not of its twin, or none when the placing is
// refused.
std::optional<std::size_t> EditorState::add_store(StoreKind kind, Vec2 point) {
  if (kind == StoreKind::MedBay) return add_medbay(point);
  sim::Blueprint work = design;
  // Within axis_tolerance of the centre line a twin would lie almost on top of the store, so none
  // is made.
  const bool twin = symmetry && std::fabs(point.y) >= axis_tolerance;
  if (kind == StoreKind::Tank) {
    const std::size_t i = work.tanks.size();
    append_with_twin(work.tanks, sim::FuelTank{{}, point, 0.0, 0.9, 0.3}, "fuel tank", twin);
    const auto c = work.tanks[i].outline();
    // Worked out before commit, which takes work away. The note does not stop the tank from being
    // added, unlike a refusal for a rack or bin.
    const auto note = cannot_carry_note(work, "fuel tank", std::vector<Vec2>(c.begin(), c.end()));
    commit(std::move(work));
    select_picked(Picked::of(Picked::Kind::Tank, i));
    if (note && !note->empty()) pending_note = *note;
    return i;
  }
  std::vector<sim::Content> added;
  std::size_t i = 0;
  if (kind == StoreKind::Rack) {
    i = work.racks.size();
    sim::AmmoRack rack;
    rack.pos = point;
    rack.length = 0.7;
    rack.width = 0.6;
    append_with_twin(work.racks, rack, "rack", twin);
    // Covers the twin as well when there is one, so both are settled together and a refusal drops
    // both.
    for (std::size_t k = i; k < work.racks.size(); ++k) added.push_back(sim::Content::rack(k));
  } else {
    i = work.scrap_bins.size();
    sim::ScrapBin bin;
    bin.pos = point;
    bin.length = 0.5;
    bin.width = 0.5;
    append_with_twin(work.scrap_bins, bin, "scrap bin", twin);
    for (std::size_t k = i; k < work.scrap_bins.size(); ++k) added.push_back(sim::Content::scrap_bin(k));
  }
  if (auto refused = settle_next(work, added, {})) {
    pending_note = fmt::format("Not placed: {}", *refused);
    return std::nullopt;
  }
  commit(std::move(work));
  select_picked(Picked::of(kind == StoreKind::Rack ? Picked::Kind::Rack : Picked::Kind::ScrapBin, i));
  return i;
}

// None means an unknown rack or round; 0 means the rack has no room for it.
std::optional<std::uint32_t> EditorState::room_for(std::size_t rack, std::string_view round) const {
  if (rack >= design.racks.size()) return std::nullopt;
  const auto shell = design.resolve_shell(round);
  if (!shell) return std::nullopt;
  const sim::AmmoRack& r = design.racks[rack];
  // Capacity depends on whether the rack serves an autoloader, which is read from the compiled
  // vehicle and matched by the design's rack index.
  const bool ready = std::ranges::any_of(compiled.vehicle.racks, [&](const sim::CompiledRack& c) {
    return c.index == rack && c.autoloader_rack;
  });
  const std::uint32_t h = capacity_in(r, *shell, ready);
  // The share of the rack in use, summed over its loads. If 10 rounds of a kind that fits 20 are
  // loaded, fill is 0.5, and a round with capacity 30 has room for 15.
  double fill = 0.0;
  for (const sim::RackLoad& line : r.load) {
    // Without this skip, an empty line for a round that does not fit would make fill infinite.
    if (line.count == 0) continue;
    const auto other = design.resolve_shell(line.shell);
    if (!other) continue;
    const std::uint32_t c = capacity_in(r, *other, ready);
    fill += c == 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(line.count) / c;
  }
  if (!std::isfinite(fill)) return 0;
  // The small addition makes up for rounding: with 27 of 30 loaded, 30 * (1 - 0.9) comes out just
  // under 3 and would floor to 2.
  const double room = std::floor(static_cast<double>(h) * (1.0 - fill) + 0.000001);
  if (!(room > 0.0)) return 0;
  // Converting a double too large for 32 bits is undefined, so it is capped first.
  return room >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(room);
}

void EditorState::drop_unknown_rounds(std::size_t rack) {
  if (rack >= design.racks.size()) return;
  sim::Blueprint copy = design;
  std::vector<sim::RackLoad>& load = copy.racks[rack].load;
  const std::size_t before = load.size();
  std::erase_if(load, [&](const sim::RackLoad& l) { return !copy.resolve_shell(l.shell); });
  // Nothing was dropped, so no edit is made.
  if (load.size() == before) return;
  // The twin's load is replaced as a whole by the cleaned one. Its index, found in design, holds
  // in copy because no rack was added or removed.
  if (symmetry)
    if (const auto twin = stores::store_twin(design, StoreKind::Rack, rack)) copy.racks[*twin].load = load;
  apply_edit(std::move(copy));
}

std::string EditorState::removed_shell_note(std::string_view round) const {
  std::vector<std::string> holding;
  for (const sim::AmmoRack& r : design.racks)
    if (std::ranges::any_of(r.load, [&](const sim::RackLoad& l) { return l.shell == round; }))
      holding.push_back(fmt::format("'{}'", r.name));
  // No note when the name still resolves, since the loaded rounds then remain valid.
  if (holding.empty() || design.resolve_shell(round)) return {};
  return fmt::format(". Still loaded in rack {}: see Problems", fmt::join(holding, ", "));
}

// Taken from the compiled vehicle, in its order, rather than from the blueprint.
std::vector<sim::Gun> EditorState::design_guns() const {
  std::vector<sim::Gun> guns;
  for (const sim::CompiledGun& g : compiled.vehicle.guns) guns.push_back(g.gun);
  return guns;
}

}  // namespace client
