#pragma once
// Designs a hostile peer may send, as the text it sends: each one pushes one
// stage of admission (reading, the upgrade of older files, compiling, the
// crew layout, the automation layout) as far as the peer limits let it. The
// stress test holds each to "refused with a sentence or finishes"; the
// admission benchmark times the ones that are admitted.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sim/design/design.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/samples.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"

namespace sim::admission_designs {

inline constexpr MaterialId steel{1};

// A steel box hull, `length` × `width`, walls 5 cm thick.
inline Blueprint box(double length, double width) { return samples::box_hull(length, width, 0.05); }

// `n` lines that all cross each other: tangents of a parabola, each running
// over the whole width, so every pair meets once and at its own point.
inline void add_crossing_lines(std::vector<StructLine>& lines, std::size_t n, double scale) {
  for (std::size_t i = 0; i < n; ++i) {
    const double t = n == 1 ? 0.0 : -1.0 + 2.0 * static_cast<double>(i) / static_cast<double>(n - 1);
    const auto y = [&](double x) { return 2.0 * t * x - t * t; };
    lines.push_back({{-scale, y(-1.0) * scale * 0.5}, {scale, y(1.0) * scale * 0.5}, 0});
  }
}

inline Blueprint crossing_lines(std::size_t n) {
  Blueprint d = box(8.0, 4.0);
  d.name = fmt::format("{} crossing lines", n);
  add_crossing_lines(d.lines, n, 1.5);
  return d;
}

// `n` lines across the hull, side by side and 0.5 mm apart: no two cross, but
// every pair overlaps along the hull's length.
// With `half_length` past the hull, the lines run that far either way.
inline Blueprint parallel_lines(std::size_t n, double half_length = 3.9) {
  Blueprint d = box(8.0, 4.0);
  d.name = fmt::format("{} parallel lines", n);
  for (std::size_t i = 0; i < n; ++i) {
    // Rounded to 0.1 mm, so that each number is short in the text.
    const double y = std::round((-1.0 + 0.0005 * static_cast<double>(i)) * 1e4) / 1e4;
    d.lines.push_back({{-half_length, y}, {half_length, y}, 0});
  }
  return d;
}

// `n` lines from wall to wall of the hull, each cutting off a strip of its floor.
inline Blueprint strips(std::size_t n) {
  Blueprint d = box(8.0, 4.0);
  d.name = fmt::format("{} strips", n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = -3.9 + 7.8 * (static_cast<double>(i) + 0.5) / static_cast<double>(n);
    d.lines.push_back({{x, -1.95}, {x, 1.95}, 0});
  }
  return d;
}

// `n` full circles of radius `radius` about nearby centres, each cut into
// the most chords an arc may have.
inline Blueprint circles(std::size_t n, double radius) {
  Blueprint d("circles");
  for (std::size_t i = 0; i < n; ++i)
    d.arcs.push_back({{static_cast<double>(i) * 0.37, static_cast<double>(i) * 0.11}, radius, 0.0,
                      sim::two_pi, 0});
  d.paints.push_back({{0.0, 0.0}, steel});
  return d;
}

// A design file of version 9 whose upgrade compiles the vehicle (a station
// without a mount is adopted by a turret when it stands on one): one mount
// with its turret and gun inline, one such station, `lines` hull lines that
// all cross each other, and, when `arc_radius` is positive, one arc of it.
inline std::string old_adopting(std::size_t lines, double arc_radius = 0.0) {
  std::string text = R"({"version": 9, "name": "old", "lines": [)";
  std::vector<StructLine> drawn;
  drawn.push_back({{-3.0, -1.5}, {3.0, -1.5}, 0});
  drawn.push_back({{3.0, -1.5}, {3.0, 1.5}, 0});
  drawn.push_back({{3.0, 1.5}, {-3.0, 1.5}, 0});
  drawn.push_back({{-3.0, 1.5}, {-3.0, -1.5}, 0});
  if (lines > 4) add_crossing_lines(drawn, lines - 4, 2.5);
  for (std::size_t i = 0; i < drawn.size() && i < lines; ++i)
    text += fmt::format("{}[[{:.4f},{:.4f}],[{:.4f},{:.4f}]]", i ? "," : "", drawn[i].a.x, drawn[i].a.y, drawn[i].b.x,
                        drawn[i].b.y);
  text += "]";
  if (arc_radius > 0.0) text += fmt::format(R"(, "arcs": [[[0, 0], {}, 0, 6.2832]])", arc_radius);
  text += R"(, "paints": [[[-2.9, 0], 1]], "mounts": [{"name": "m1", "pivot": {"x": 1, "y": 0}, "rest_angle": 0,)"
          R"( "lines": [[[-0.6,-0.6],[0.6,-0.6]],[[0.6,-0.6],[0.6,0.6]],[[0.6,0.6],[-0.6,0.6]],[[-0.6,0.6],[-0.6,-0.6]]],)"
          R"( "paints": [[[0, 0], 1]],)"
          R"( "gun": {"caliber": 0.075, "barrel_length": 3.6, "breech_length": 0.45, "recoil_length": 0.3}}],)"
          R"( "stations": [{"role": {"gunner": {"mount": 0}}, "pos": [1, 0]}]})";
  return text;
}

// The rail-fed casemate with a crew of `crew`.
inline Blueprint crewed_casemate(std::uint32_t crew) {
  Blueprint d = samples::rail_casemate();
  d.crew = crew;
  return d;
}

// Every kind of part at a count: `mounts` mounts of one turret design each
// (a square shield with `guns` hand-fed 75 mm guns), `parts` racks of eight
// load lines, loader arms that reach each other, the racks and the rails,
// crew stations, doors, engines, tanks, wheels, med bays and scrap bins, and
// `rails` rails of `rail_points` points, all in one large hull.
inline Blueprint every_part(std::size_t mounts, std::size_t guns, std::size_t parts, std::size_t rails,
                            std::size_t rail_points) {
  const double length = 24.0, width = 12.0;
  Blueprint d = box(length, width);
  d.name = "every part";
  const std::vector<std::string> rounds = {"75 mm AP", "75 mm APHE", "75 mm HE", "75 mm AP-cluster",
                                           "75 mm canister", "75 mm AP", "75 mm HE", "75 mm APHE"};
  for (std::size_t m = 0; m < mounts; ++m) {
    Turret t;
    t.name = fmt::format("turret {}", m);
    const double h = 0.7;
    t.lines = {{{-h, -h}, {h, -h}, 0}, {{h, -h}, {h, h}, 0}, {{h, h}, {-h, h}, 0}, {{-h, h}, {-h, -h}, 0}};
    t.paints = {{{0.0, 0.0}, steel}};
    for (std::size_t g = 0; g < guns; ++g) {
      GunSlot slot;
      slot.gun.caliber = 0.075;
      slot.gun.barrel_length = 2.4;
      slot.gun.breech_length = 0.3;
      slot.gun.recoil_length = 0.2;
      slot.offset = {0.3, -0.6 + 1.2 * (static_cast<double>(g) + 0.5) / static_cast<double>(guns)};
      t.guns.push_back(slot);
    }
    d.turrets.push_back(std::move(t));
    const double x = -length / 2 + 2.0 + 2.5 * static_cast<double>(m % 8);
    const double y = -width / 2 + 2.0 + 2.6 * static_cast<double>(m / 8);
    d.mounts.push_back(Mount{fmt::format("mount {}", m), {x, y}, 0.0, static_cast<std::uint32_t>(m), false,
                             MountMode::Player});
  }
  // A point of a lattice over the hull's floor for part k of `of`.
  const auto spot = [&](std::size_t k, std::size_t of, double phase) {
    const std::size_t cols = 16;
    const std::size_t rows = (of + cols - 1) / cols;
    const double x = -length / 2 + 0.8 + (length - 1.6) * (static_cast<double>(k % cols) + phase) / cols;
    const double y = -width / 2 + 0.8 + (width - 1.6) * (static_cast<double>(k / cols) + phase) / double(rows ? rows : 1);
    return Vec2{x, y};
  };
  for (std::size_t k = 0; k < parts; ++k) {
    std::vector<RackLoad> load;
    for (const std::string& r : rounds) load.push_back({r, 2});
    d.racks.push_back(samples::rack(fmt::format("rack {}", k), spot(k, parts, 0.1), 0.7, 0.5, std::move(load)));
    LoaderArm a;
    a.name = fmt::format("arm {}", k);
    a.pos = spot(k, parts, 0.55);
    a.reach = 2.5;
    d.arms.push_back(std::move(a));
    d.stations.push_back(samples::station(k % 3 == 0 ? samples::gunner(static_cast<std::uint32_t>(k % (mounts ? mounts : 1)))
                                                     : samples::loader(static_cast<std::uint32_t>(k % (mounts ? mounts : 1)),
                                                                       static_cast<std::uint32_t>(k % (guns ? guns : 1))),
                                          spot(k, parts, 0.8)));
    d.engines.push_back(Engine{fmt::format("engine {}", k), spot(k, parts, 0.3), 0.0, 100000.0});
    d.tanks.push_back(FuelTank{fmt::format("tank {}", k), spot(k, parts, 0.7), 0.0, 0.4, 0.3});
    d.doors.push_back(Door(fmt::format("door {}", k), {-length / 2 + 0.3 + (length - 0.6) * double(k) / double(parts), width / 2}, 0.0, 0.5));
    MedBay bay;
    bay.name = fmt::format("bay {}", k);
    bay.pos = spot(k, parts, 0.9);
    bay.length = 0.4;
    bay.width = 0.3;
    d.medbays.push_back(std::move(bay));
    ScrapBin bin;
    bin.name = fmt::format("bin {}", k);
    bin.pos = spot(k, parts, 0.4);
    bin.length = 0.2;
    bin.width = 0.2;
    d.scrap_bins.push_back(std::move(bin));
    d.tracks.push_back(Track{{-length / 2 + 0.2, -width / 2 + 0.1 + 0.001 * double(k)},
                             {length / 2 - 0.2, -width / 2 + 0.1 + 0.001 * double(k)}, 0.3});
  }
  for (std::size_t r = 0; r < rails; ++r) {
    Rail rail;
    rail.name = fmt::format("rail {}", r);
    const double y = -width / 2 + 1.0 + (width - 2.0) * (static_cast<double>(r) + 0.5) / static_cast<double>(rails);
    for (std::size_t p = 0; p < rail_points; ++p)
      rail.points.push_back({-length / 2 + 1.0 + (length - 2.0) * static_cast<double>(p) / double(rail_points - 1),
                             y + (p % 2 ? 0.05 : -0.05)});
    d.rails.push_back(std::move(rail));
  }
  d.crew = static_cast<std::uint32_t>(parts);
  return d;
}

// A round turret turning inside a ring of hull armour `gap` wider than it:
// every step of the mount sweep is small and tests hundreds of pairs of
// quads. `turret_pieces` > 0 draws the turret with that many lines instead
// of one arc.
inline Blueprint tight_ring(double gap, std::size_t turret_pieces = 0) {
  Blueprint d = box(6.0, 3.4);
  d.name = "tight ring";
  const Vec2 pivot{1.0, 0.0};
  d.arcs.push_back({pivot, 1.0 + gap, 0.0, sim::two_pi, 0});
  d.arcs.push_back({pivot, 1.15, 0.0, sim::two_pi, 0});
  d.paints.push_back({{pivot.x + 1.0 + gap + 0.05, 0.0}, steel});
  Turret t;
  t.name = "round";
  if (turret_pieces == 0) {
    t.arcs.push_back({{0.0, 0.0}, 1.0, 0.0, sim::two_pi, 0});
    t.arcs.push_back({{0.0, 0.0}, 0.95, 0.0, sim::two_pi, 0});
  } else {
    for (const double r : {1.0, 0.95})
      for (std::size_t k = 0; k < turret_pieces; ++k) {
        const double a0 = sim::two_pi * static_cast<double>(k) / static_cast<double>(turret_pieces);
        const double a1 = sim::two_pi * static_cast<double>(k + 1) / static_cast<double>(turret_pieces);
        t.lines.push_back({{r * maths::cos(a0), r * maths::sin(a0)}, {r * maths::cos(a1), r * maths::sin(a1)}, 0});
      }
  }
  t.paints.push_back({{0.975, 0.0}, steel});
  GunSlot slot;
  slot.gun.caliber = 0.075;
  slot.gun.barrel_length = 0.3;
  slot.gun.breech_length = 0.2;
  slot.gun.recoil_length = 0.1;
  slot.offset = {0.4, 0.0};
  t.guns.push_back(slot);
  d.mount_turret("ring", pivot.x, std::move(t));
  return d;
}

// The design's name: `bytes` bytes holding "../", NUL and ESC.
inline Blueprint hostile_name(std::size_t bytes) {
  Blueprint d = samples::casemate_tank();
  d.name.assign("../\0\x1b", 5);
  d.name.resize(bytes, 'a');
  return d;
}

// `depth` nested brackets where the sketch stands.
inline std::string deep_sketch(std::size_t depth) {
  std::string text = samples::casemate_tank().to_compact_json();
  text.pop_back();  // the closing brace
  text += R"(,"sketch":)";
  text += std::string(depth, '[');
  text += std::string(depth, ']');
  text += "}";
  return text;
}

// The rail-fed casemate with `token` (a bare NaN, an infinity or a number too
// large for a double) as its first arm's reach.
inline std::string arm_reach_of(std::string_view token) {
  std::string text = samples::rail_casemate().to_json();
  const std::string key = "\"reach\": ";
  const std::size_t at = text.find(key);
  const std::size_t end = text.find_first_of(",\n}", at + key.size());
  return text.substr(0, at + key.size()) + std::string(token) + text.substr(end);
}

}  // namespace sim::admission_designs
