/*
 * Works out the floor outlines, capacities and empty masses of a design's storage boxes. The
 * outline methods pass their pose and size to box_outline, while the capacity and mass formulas
 * put each side through size_of first. compile_stores gathers the boxes that pass the shape test
 * into one list, and spread_scrap shares out scrap by bin capacity.
 */
#include "sim/fittings/stores.hpp"

#include <cmath>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/rack.hpp"

namespace sim {

namespace {

// A size that is negative or not a number counts as nothing.
double size_of(double v) { return geom::max_num(v, 0.0); }

}  // namespace

namespace stores {

std::array<Vec2, 4> box_outline(Vec2 pos, double angle, double length, double width) {
  const double l = length / 2.0;
  const double w = width / 2.0;
  const double c = maths::cos(angle);
  const double s = maths::sin(angle);
  const auto place = [&](double x, double y) { return Vec2{pos.x + (x * c - y * s), pos.y + (x * s + y * c)}; };
  return {place(-l, -w), place(l, -w), place(l, w), place(-l, w)};
}

// Scrap beyond the total capacity appears in no bin, since the fraction stops at 1. With
// capacities of 600 and 1200 kg, 900 kg gives 900 / 1800 = 0.5, so the bins hold 300 and 600 kg.
std::vector<double> spread_scrap(std::span<const ScrapBin> bins, double scrap) {
  double total = 0.0;
  for (const ScrapBin& b : bins) total += b.scrap_capacity();
  const double s = std::isfinite(scrap) ? geom::max_num(scrap, 0.0) : 0.0;
  const double fraction = total > 0.0 ? geom::min_num(s / total, 1.0) : 0.0;
  std::vector<double> held;
  held.reserve(bins.size());
  for (const ScrapBin& b : bins) held.push_back(b.scrap_capacity() * fraction);
  return held;
}

// Each subject carries the box's position in its own input list, so a skipped box leaves a gap and
// later ones are not renumbered.
std::vector<PlacedStore> compile_stores(std::span<const FuelTank> tanks, std::span<const AmmoRack> racks,
                                        std::span<const ScrapBin> bins) {
  std::vector<PlacedStore> out;
  const auto index = [](std::size_t i) { return static_cast<std::uint32_t>(i); };
  for (std::size_t i = 0; i < tanks.size(); ++i)
    if (rack::passes_shape_test(tanks[i].pos, tanks[i].angle, tanks[i].length, tanks[i].width))
      out.push_back({Subject{Subject::Tank{index(i)}}, tanks[i].outline()});
  for (std::size_t i = 0; i < racks.size(); ++i)
    if (rack::passes_shape_test(racks[i].pos, racks[i].angle, racks[i].length, racks[i].width))
      out.push_back({Subject{Subject::Rack{index(i)}}, racks[i].outline()});
  for (std::size_t i = 0; i < bins.size(); ++i)
    if (rack::passes_shape_test(bins[i].pos, bins[i].angle, bins[i].length, bins[i].width))
      out.push_back({Subject{Subject::ScrapBin{index(i)}}, bins[i].outline()});
  return out;
}

// Clamping each side before multiplying keeps two negative sides from making a positive area.
double empty_rack_mass(double length, double width) { return 5.0 + 40.0 * (size_of(length) * size_of(width)); }

}  // namespace stores

std::array<Vec2, 4> FuelTank::outline() const { return stores::box_outline(pos, angle, length, width); }

double FuelTank::fuel_capacity() const {
  return (((size_of(length) * size_of(width)) * stores::height) * 0.95) * 1000.0;
}

double FuelTank::empty_mass() const { return 15.0 + 0.12 * fuel_capacity(); }

std::array<Vec2, 4> ScrapBin::outline() const { return stores::box_outline(pos, angle, length, width); }

double ScrapBin::scrap_capacity() const { return ((size_of(length) * size_of(width)) * stores::height) * 1500.0; }

double ScrapBin::empty_mass() const { return 10.0 + 30.0 * (size_of(length) * size_of(width)); }

TAVROSEL_JSON_DEFINE(FuelTank);
TAVROSEL_JSON_DEFINE(ScrapBin);

}  // namespace sim
