#include "client/editor/stores.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Vec2;

namespace stores {

namespace {

struct Placed {
  sim::Vec2 pos;
  double angle = 0.0;
  double length = 0.0;
  double width = 0.0;
};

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
    if (j == index) continue;
    const auto other = placed(d, kind, j);
    if (!other || !(sim::geom::length(other->pos - mirror) < 1e-6)) continue;
    double r = std::fmod(other->angle + me->angle + pi, two_pi);
    if (r < 0.0) r += two_pi;
    if (std::fabs(r - pi) < 1e-6 && std::fabs(other->length - me->length) < 1e-9 &&
        std::fabs(other->width - me->width) < 1e-9)
      return j;
  }
  return std::nullopt;
}

}  // namespace stores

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

// "{word} {n}" from the count plus one, the first that no entry of the list has.
template <class T>
std::string fresh_name(const std::vector<T>& list, std::string_view word, std::size_t from) {
  for (std::size_t n = from;; ++n) {
    std::string name = fmt::format("{} {}", word, n);
    if (std::none_of(list.begin(), list.end(), [&](const T& e) { return e.name == name; })) return name;
  }
}

// Appends the entry at the point and, with symmetry off the centre line, its
// mirror twin; both named afresh.
template <class T>
void append_with_twin(std::vector<T>& list, T entry, std::string_view word, bool twin) {
  entry.name = fresh_name(list, word, list.size() + 1);
  list.push_back(entry);
  if (!twin) return;
  T mirror = entry;
  mirror.pos.y = -entry.pos.y;
  mirror.angle = -entry.angle;
  mirror.name = fresh_name(list, word, list.size() + 1);
  list.push_back(mirror);
}

}  // namespace

std::size_t EditorState::add_store(StoreKind kind, Vec2 point) {
  if (kind == StoreKind::MedBay) return add_medbay(point);
  sim::Blueprint work = design;
  const bool twin = symmetry && std::fabs(point.y) >= axis_tolerance;
  if (kind == StoreKind::Tank) {
    const std::size_t i = work.tanks.size();
    append_with_twin(work.tanks, sim::FuelTank{{}, point, 0.0, 0.9, 0.3}, "fuel tank", twin);
    const auto c = work.tanks[i].outline();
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
  auto settled = settle(work, added);
  if (!settled) {
    pending_note = fmt::format("Not placed: {}", settled.error());
    return i;
  }
  commit(std::move(work));
  select_picked(Picked::of(kind == StoreKind::Rack ? Picked::Kind::Rack : Picked::Kind::ScrapBin, i));
  if (!settled->empty()) pending_note = fmt::format("{}", fmt::join(*settled, "; "));
  return i;
}

std::size_t EditorState::add_medbay(Vec2 point) {
  sim::Blueprint work = design;
  const std::size_t i = work.medbays.size();
  sim::MedBay bay;
  bay.pos = point;
  bay.length = 1.8;
  bay.width = 0.6;
  append_with_twin(work.medbays, bay, "med bay", symmetry && std::fabs(point.y) >= axis_tolerance);
  const auto c = work.medbays[i].outline();
  const auto note = cannot_carry_note(work, "med bay", std::vector<Vec2>(c.begin(), c.end()));
  commit(std::move(work));
  select_picked(Picked::of(Picked::Kind::MedBay, i));
  if (note && !note->empty()) pending_note = *note;
  return i;
}

}  // namespace client
