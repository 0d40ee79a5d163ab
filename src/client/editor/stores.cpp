#include "client/editor/stores.hpp"

#include <cmath>

#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/design/design.hpp"

namespace client {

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
