#pragma once
// Small designs the compiler tests build on: a steel box hull and square
// steel turrets, with nothing else unless a test adds it.

#include <cstdint>
#include <string>

#include "sim/compiler/compiler.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::test {

inline constexpr MaterialId steel{1};  // of the standard table, 7850 kg/m³

// An empty design: no hull, no crew, no scrap.
inline Blueprint bare_design() {
  Blueprint d("test");
  d.crew = 0;
  d.scrap = 0.0;
  return d;
}

// A square of steel armour, side `side`, centred on `centre`.
inline void add_steel_square(std::vector<StructLine>& lines, std::vector<PaintMark>& paints, Vec2 centre,
                             double side) {
  const double h = side / 2.0;
  const Vec2 a{centre.x - h, centre.y - h}, b{centre.x + h, centre.y - h}, c{centre.x + h, centre.y + h},
      e{centre.x - h, centre.y + h};
  lines.push_back({a, b, 0});
  lines.push_back({b, c, 0});
  lines.push_back({c, e, 0});
  lines.push_back({e, a, 0});
  paints.push_back({centre, steel});
}

// A turret of one square steel plate round its pivot.
inline Turret square_turret(double side) {
  Turret t;
  t.name = "square";
  add_steel_square(t.lines, t.paints, {0.0, 0.0}, side);
  return t;
}

inline Gun gun_of(double caliber) {
  Gun g;
  g.caliber = caliber;
  g.barrel_length = 40.0 * caliber;
  g.breech_length = 6.0 * caliber;
  g.recoil_length = 4.0 * caliber;
  return g;
}

inline std::size_t count_kind(const std::vector<Issue>& list, std::uint8_t kind) {
  std::size_t n = 0;
  for (const Issue& i : list) n += i.kind == kind ? 1 : 0;
  return n;
}

inline const Issue* find_kind(const std::vector<Issue>& list, std::uint8_t kind) {
  for (const Issue& i : list)
    if (i.kind == kind) return &i;
  return nullptr;
}

}  // namespace sim::test
