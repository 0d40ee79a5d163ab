// What the crew's walking floor comes to: part of the `crew_draw` module.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "client/drawings/crew_draw.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/nav/nav_grid.hpp"
#include "sim/vehicle/thing.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::crew_draw {

namespace {

// Square metres of floor, outside doorways, that make a room a compartment.
constexpr double standing_room = 0.25;

// A fitting that stands in the hull, by name, with its outline there.
struct Fitting {
  std::string name;
  sim::Shape shape;
};

template <class Corners>
sim::Shape outline_of(const Corners& corners) {
  return sim::Shape{sim::Shape::Polygon{0.0, std::vector<sim::Vec2>(corners.begin(), corners.end())}};
}

// What stands on the hull's floor and may cut a piece of it off: what the
// turrets carry turns with them and is left out.
std::vector<Fitting> hull_fittings(const sim::Vehicle& v) {
  std::vector<Fitting> out;
  for (const sim::Engine& e : v.engines) out.push_back({fmt::format("engine '{}'", e.name), outline_of(e.outline())});
  for (const sim::FuelTank& t : v.tanks) out.push_back({fmt::format("fuel tank '{}'", t.name), outline_of(t.outline())});
  for (const sim::CompiledRack& r : v.racks)
    if (!r.mount_pose) out.push_back({fmt::format("rack '{}'", r.rack.name), outline_of(r.rack.outline())});
  for (std::size_t i = 0; i < v.scrap_bins.size(); ++i)
    if (i >= v.scrap_bin_mounts.size() || !v.scrap_bin_mounts[i])
      out.push_back({fmt::format("scrap bin '{}'", v.scrap_bins[i].name), outline_of(v.scrap_bins[i].outline())});
  for (const sim::MedBay& b : v.medbays) out.push_back({fmt::format("med bay '{}'", b.name), outline_of(b.outline())});
  for (const sim::LoaderArm& a : v.arms)
    out.push_back({fmt::format("loader arm '{}'", a.name), outline_of(a.pedestal_outline())});
  for (std::size_t t = 0; t < v.tracks.size(); ++t)
    out.push_back({fmt::format("track {}", t + 1), outline_of(v.tracks[t].outline())});
  for (std::size_t w = 0; w < v.wheels.size(); ++w)
    out.push_back({v.wheel_name(w), outline_of(v.wheels[w].outline(0.0))});
  for (std::size_t g = 0; g < v.guns.size(); ++g)
    if (const auto breech = sim::crew::breech_outline(v, g))
      out.push_back({fmt::format("the breech of the {}", v.gun_name(g)), outline_of(*breech)});
  return out;
}

// Whether a floor cell of the piece stands beside the shape: no farther
// from it than the walking grid keeps clear of walls, and a cell more.
bool beside(const sim::NavGrid& g, std::span<const std::size_t> cells, const sim::Shape& shape) {
  const double near = sim::nav::CLEAR_FROM + g.cell;
  return std::ranges::any_of(cells, [&](std::size_t c) { return shape.distance(g.centre(c)) <= near; });
}

// The piece the crew walk on: the layout's home, or the largest.
std::uint32_t crew_piece(const sim::CrewLayout& layout, std::span<const std::vector<std::size_t>> cells) {
  if (layout.home && *layout.home < cells.size()) return *layout.home;
  std::uint32_t best = 0;
  for (std::uint32_t p = 1; p < cells.size(); ++p)
    if (cells[p].size() > cells[best].size()) best = p;
  return best;
}

std::size_t joined_compartments(const sim::NavGrid& g) {
  if (g.room.empty()) return 0;
  std::vector<std::size_t> standing(g.room_count, 0);
  for (std::size_t c = 0; c < g.size(); ++c)
    if (g.is_floor(c) && g.door_of(c) == sim::nav::NO_DOOR && g.room[c] < standing.size()) ++standing[g.room[c]];
  const double cells = standing_room / (g.cell * g.cell);
  const auto compartment = [&](std::uint32_t r) { return r < standing.size() && static_cast<double>(standing[r]) >= cells; };
  std::vector<bool> joined(g.room_count, false);
  for (const std::vector<std::uint32_t>& rooms : g.door_rooms) {
    std::vector<std::uint32_t> those;
    for (const std::uint32_t r : rooms)
      if (compartment(r)) those.push_back(r);
    if (those.size() < 2) continue;
    for (const std::uint32_t r : those) joined[r] = true;
  }
  return static_cast<std::size_t>(std::ranges::count(joined, true));
}

}  // namespace

FloorFacts floor_facts(const sim::Vehicle& vehicle, const sim::CrewLayout& layout) {
  const sim::NavGrid& g = layout.hull;
  FloorFacts facts;
  facts.pieces = g.piece_count;
  // Each piece's cells, and its edge: the cells beside a cell that is not
  // of the piece, the only ones a fitting beside the piece can be near.
  std::vector<std::vector<std::size_t>> cells(g.piece_count), edges(g.piece_count);
  const auto same_piece = [&](std::size_t c, std::ptrdiff_t dc, std::ptrdiff_t dr) {
    const auto col = static_cast<std::ptrdiff_t>(c % g.cols) + dc, row = static_cast<std::ptrdiff_t>(c / g.cols) + dr;
    if (col < 0 || row < 0 || col >= static_cast<std::ptrdiff_t>(g.cols) || row >= static_cast<std::ptrdiff_t>(g.rows))
      return false;
    return g.piece[static_cast<std::size_t>(row) * g.cols + static_cast<std::size_t>(col)] == g.piece[c];
  };
  for (std::size_t c = 0; c < g.size(); ++c) {
    if (!g.is_floor(c) || g.piece[c] >= cells.size()) continue;
    cells[g.piece[c]].push_back(c);
    if (!same_piece(c, 1, 0) || !same_piece(c, -1, 0) || !same_piece(c, 0, 1) || !same_piece(c, 0, -1))
      edges[g.piece[c]].push_back(c);
  }
  std::size_t floor = 0;
  for (const auto& piece : cells) floor += piece.size();
  facts.area = static_cast<double>(floor) * g.cell * g.cell;
  facts.compartments = joined_compartments(g);
  if (g.piece_count < 2) return facts;

  const std::uint32_t crew = crew_piece(layout, cells);
  const std::vector<Fitting> fittings = hull_fittings(vehicle);
  for (std::uint32_t p = 0; p < cells.size(); ++p) {
    if (p == crew) continue;
    CutOff cut;
    cut.area = static_cast<double>(cells[p].size()) * g.cell * g.cell;
    const std::uint16_t door = cells[p].empty() ? sim::nav::NO_DOOR : g.door_of(cells[p].front());
    if (door != sim::nav::NO_DOOR && std::ranges::all_of(cells[p], [&](std::size_t c) { return g.door_of(c) == door; }))
      cut.doorway = door;
    // A sliver the grid leaves along the armour, under a tenth of a square
    // metre, is not floor the crew lose: it would read "0.0 m² cut off".
    if (!cut.doorway && cut.area < 0.05) {
      --facts.pieces;
      continue;
    }
    for (const Fitting& f : fittings)
      if (beside(g, edges[p], f.shape) && beside(g, edges[crew], f.shape)) cut.by.push_back(f.name);
    facts.cut_off.push_back(std::move(cut));
  }
  return facts;
}

}  // namespace client::crew_draw
