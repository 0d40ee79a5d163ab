// The crew of a unit at work: part of the `crew_draw` module.
#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "client/drawings/crew_draw.hpp"
#include "sim/core/result.hpp"
#include "sim/crew/member.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/unit/unit.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::crew_draw {

namespace {

// Draws a unit's crew over its vehicle: walkers, workers, bed patients, the dead, and a progress
// badge for each treated med bay. draw_unit_crew first gathers each member's walk and goal point,
// then sorts the members into a painting order, and the helpers in that function read those lists
// by crew index. Positions and goals are in hull metres and become screen points through the
// unit's pose, so directions taken between screen points already have y pointing down. Within one
// member, the path and arms are painted first, then the body, then the carried round, since later
// strokes cover earlier ones. The badges follow in a second loop so that no figure hides them.
constexpr Rgba hurt{225, 55, 45, 255};
constexpr Rgba dead_body{88, 86, 82, 255};
constexpr Rgba head{52, 58, 44, 255};
constexpr Rgba sheet{225, 228, 220, 255};
constexpr Rgba sparks{255, 240, 170, 255};
constexpr Rgba attending_arm{120, 230, 150, 255};
constexpr Rgba treatment{120, 230, 150, 255};
constexpr Rgba white{255, 255, 255, 255};

// This factor multiplies with the view's own alpha applied later: at a view alpha of 0.5 the arm
// is painted at 0.425 of full strength.
Rgba loader_arm() { return draw::times(Rgba{255, 205, 110, 255}, 0.85f); }
Rgba repair_arm() { return draw::times(Rgba{110, 220, 130, 255}, 0.85f); }
Rgba mending_arm() { return draw::times(Rgba{110, 165, 225, 255}, 0.85f); }
Rgba water() { return draw::times(Rgba{140, 215, 255, 255}, 0.75f); }

struct Vec {
  float x = 0, y = 0;
};
// A vector too short to have a direction gives screen right, which avoids dividing by zero when
// two points coincide.
Vec unit_or_right(float x, float y) {
  const float l = std::hypot(x, y);
  return l < 1e-6f ? Vec{1, 0} : Vec{x / l, y / l};
}

// The variant's alternative index serves directly as the index into the role table, so the
// alternatives must stay in the order that role_colour and role_letter expect.
std::size_t role_of(const sim::CrewRole& role) { return role.value.index(); }

// Where the member's goal lies in the hull frame, when it names something.
std::optional<sim::Vec2> goal_point(const sim::Unit& unit, const sim::crew::Goal& goal) {
  const sim::Vehicle& v = unit.vehicle;
  // The unit's live angle comes first, then the centre of the mount's traverse when the unit has
  // no state for it, and 0 for a mount the vehicle lacks.
  auto mount_angle = [&](std::size_t m) {
    if (m < unit.mounts.size()) return unit.mounts[m].angle;
    return m < v.mounts.size() ? v.mounts[m].traverse.centre : 0.0;
  };
  auto turned = [](sim::Vec2 p, double a) {
    return sim::Vec2{p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
  };
  if (const auto* p = std::get_if<sim::crew::Goal::Point>(&goal.value)) return p->at;
  // A point aboard a turret is stored in the turret's frame, so it is turned by the mount's angle
  // and then moved to the pivot. At pivot (1, 0), a point (0.5, 0) on a turret turned a quarter
  // left lands at (1, 0.5).
  if (const auto* a = std::get_if<sim::Aboard>(&goal.value)) {
    if (a->mount >= v.mounts.size()) return std::nullopt;
    return v.mounts[a->mount].pivot + turned(a->at, mount_angle(a->mount));
  }
  const auto& thing = std::get<sim::crew::Goal::Near>(goal.value).thing.value;
  std::vector<double> angles;
  for (std::size_t m = 0; m < v.mounts.size(); ++m) angles.push_back(mount_angle(m));
  // The identity pose keeps the result in the hull frame; the live mount angles make a part that
  // stands on a turret follow its turning.
  auto part_at = [&](sim::Part part) { return v.part_pose(part, sim::Pose{}, angles).pos; };
  // Each indexed kind checks its index against the vehicle first and gives no point when it is out
  // of range. Callers then draw no arm towards it and fall back to the vehicle's heading.
  return std::visit(
      [&](const auto& t) -> std::optional<sim::Vec2> {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, sim::Thing::Breech>) {
          if (t.index >= v.guns.size()) return std::nullopt;
          const sim::CompiledGun& g = v.guns[t.index];
          if (g.mount >= v.mounts.size()) sim::panic("a gun stands on a mount the vehicle does not have");
          const double a = mount_angle(g.mount);
          // Two rotations are needed: the gun's offset turns with the mount alone, while the step
          // back to the middle of the breech also turns by the gun's own angle on it. A breech 1 m
          // long puts the goal 0.5 m behind the offset point.
          return v.mounts[g.mount].pivot + turned(g.offset, a) + turned({-g.gun.breech_length / 2, 0}, a + g.angle);
        } else if constexpr (std::is_same_v<T, sim::Thing::Mount>) {
          if (t.index >= v.mounts.size()) return std::nullopt;
          return v.mounts[t.index].pivot;
        } else if constexpr (std::is_same_v<T, sim::Thing::Rack>) {
          if (t.index >= v.racks.size()) return std::nullopt;
          return part_at(sim::Part{sim::Part::Rack{static_cast<std::uint32_t>(t.index)}});
        } else if constexpr (std::is_same_v<T, sim::Thing::ScrapBin>) {
          if (t.index >= v.scrap_bins.size()) return std::nullopt;
          return part_at(sim::Part{sim::Part::ScrapBin{static_cast<std::uint32_t>(t.index)}});
        } else if constexpr (std::is_same_v<T, sim::Thing::Tank>) {
          if (t.index >= v.tanks.size()) return std::nullopt;
          return v.tanks[t.index].pos;
        } else if constexpr (std::is_same_v<T, sim::Thing::Engine>) {
          if (t.index >= v.engines.size()) return std::nullopt;
          return v.engines[t.index].pos;
        } else if constexpr (std::is_same_v<T, sim::Thing::Arm>) {
          if (t.index >= v.arms.size()) return std::nullopt;
          return v.arms[t.index].pos;
        } else if constexpr (std::is_same_v<T, sim::Thing::Wheel>) {
          if (t.index >= v.wheels.size()) return std::nullopt;
          return v.wheels[t.index].pos;
        } else if constexpr (std::is_same_v<T, sim::Thing::Door>) {
          if (t.index >= v.doors.size()) return std::nullopt;
          return v.doors[t.index].pos;
        } else if constexpr (std::is_same_v<T, sim::Thing::MedBay>) {
          if (t.index >= v.medbays.size()) return std::nullopt;
          return v.medbays[t.index].pos;
        } else if constexpr (std::is_same_v<T, sim::Thing::Track>) {
          if (t.index >= v.tracks.size()) return std::nullopt;
          return (v.tracks[t.index].a + v.tracks[t.index].b) * 0.5;
        } else if constexpr (std::is_same_v<T, sim::Thing::Wound>) {
          // A wound carries its own two ends, so there is no list to check an index against.
          return (t.a + t.b) * 0.5;
        } else if constexpr (std::is_same_v<T, sim::Thing::Rail>) {
          if (t.index >= v.rails.size()) return std::nullopt;
          const auto& points = v.rails[t.index].rail.points;
          // Half the length measured along the polyline, which on a bent rail differs from the
          // midpoint between its ends.
          return draw::point_along(points, draw::polyline_length(points) / 2);
        } else if constexpr (std::is_same_v<T, sim::Thing::RailStop>) {
          if (t.rail >= v.rails.size() || t.stop >= v.rails[t.rail].stop_distances.size()) return std::nullopt;
          return draw::point_along(v.rails[t.rail].rail.points, v.rails[t.rail].stop_distances[t.stop]);
        } else {
          return std::nullopt;
        }
      },
      thing);
}

}  // namespace

Rgba mix(Rgba a, Rgba b, float t) {
  // NaN is the one value unequal to itself; it counts as 0 here, so the result is colour a rather
  // than an undefined conversion to a byte.
  const float k = t == t ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
  auto m = [k](std::uint8_t x, std::uint8_t y) {
    // The difference is taken in float because y may be less than x. From 200 to 100 at t = 0.25
    // gives 175.
    return static_cast<std::uint8_t>(std::clamp(std::round(x + (static_cast<float>(y) - x) * k), 0.0f, 255.0f));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

void round_mark(Painter& painter, Point base, Point tip, float width, Rgba warhead, float alpha) {
  // The brass takes the first 55 % of the length: a round 20 points long changes colour 11 points
  // from its base.
  const Point mid{base.x + (tip.x - base.x) * 0.55f, base.y + (tip.y - base.y) * 0.55f};
  painter.line(base, mid, {width, draw::times(draw::brass, alpha)});
  painter.line(mid, tip, {width, draw::times(warhead, alpha)});
}

void draw_person(Painter& painter, float x, float y, float dx, float dy, float r, PersonLook person, float alpha) {
  auto a = [alpha](Rgba c) { return draw::times(c, alpha); };
  // The dead are finished here, so their health is not read: a grey body without a letter, crossed
  // in red.
  if (person.dead) {
    figure(painter, x, y, dx, dy, r, a(dead_body), {1.0f, a(dark_edge)}, std::nullopt);
    const float k = 0.85f * r;
    const Stroke s{std::clamp(0.28f * r, 1.5f, 4.0f), a(hurt)};
    painter.line({x - k, y - k}, {x + k, y + k}, s);
    painter.line({x - k, y + k}, {x + k, y - k}, s);
    return;
  }
  Rgba base = role_colour(person.role);
  // Even at no health the tint stops at 85 % red, which leaves a trace of the role's colour.
  // Health 0.6 mixes in 0.4 × 0.85 = 0.34.
  if (person.health < 1) base = mix(base, hurt, (1 - person.health) * 0.85f);
  const Stroke edge = person.health >= 0.9f ? Stroke{1.0f, a(dark_edge)} : Stroke{1.6f, a(hurt)};
  figure(painter, x, y, dx, dy, r, a(base), edge, role_letter(person.role));
}

void draw_unit_crew(Painter& painter, const ScreenMap& map, const sim::Unit& unit, float alpha, bool show_paths,
                    double time) {
  const auto& crew = unit.crew_members;
  // Below 10 points per metre no crew is drawn, and neither are the med bay badges further down.
  if (crew.empty() || map.scale < 10) return;
  const sim::Vehicle& v = unit.vehicle;
  const float scale = static_cast<float>(map.scale);
  // The body radius is 0.2125 m, 8.5 points at 40 points per metre, but never under 3 points. Most
  // other sizes below are multiples of r and so keep their proportion to the figure.
  const float r = std::max(0.2125f * scale, 3.0f);
  auto alive = [&](std::size_t i) { return crew[i].health > 0; };
  // Finds the first living member whose casualty is i. A carrier who dies stops counting, so his
  // casualty is then drawn at its own position again.
  auto carrier_of = [&](std::size_t i) -> std::optional<std::size_t> {
    for (std::size_t c = 0; c < crew.size(); ++c)
      if (c != i && alive(c) && crew[c].casualty == i) return c;
    return std::nullopt;
  };
  auto screen = [&](sim::Vec2 hull) { return draw::place(map, unit.pose, hull); };
  // The screen's y runs down, hence the minus: a vehicle pointing at +90° faces up the screen.
  const Vec heading{static_cast<float>(std::cos(unit.pose.angle)), static_cast<float>(-std::sin(unit.pose.angle))};
  std::vector<std::vector<sim::Vec2>> walks(crew.size());
  std::vector<std::optional<sim::Vec2>> goals(crew.size());
  for (std::size_t i = 0; i < crew.size(); ++i) {
    walks[i] = unit.member_path_world(i);
    if (crew[i].goal) goals[i] = goal_point(unit, *crew[i].goal);
  }
  // The next point of the walk decides first, then the goal, then the vehicle's heading. A goal
  // within 5 cm is passed over, as so short a step gives no steady direction. The dead face along
  // the heading.
  auto facing = [&](std::size_t i, bool with_goal) {
    const Point p = screen(crew[i].pos);
    if (alive(i) && !walks[i].empty()) {
      const Point q = screen(walks[i].front());
      return unit_or_right(q.x - p.x, q.y - p.y);
    }
    if (with_goal && alive(i) && goals[i] && sim::geom::length(*goals[i] - crew[i].pos) > 0.05) {
      const Point q = screen(*goals[i]);
      return unit_or_right(q.x - p.x, q.y - p.y);
    }
    return unit_or_right(heading.x, heading.y);
  };
  auto a = [alpha](Rgba c, float k = 1.0f) { return draw::times(c, alpha * k); };

  std::vector<std::size_t> order(crew.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<int> key(crew.size());
  // Lower keys are painted first: the dead lying about, then the living, then whoever is being
  // carried, so a casualty shows above his carrier. The stable sort keeps crew order within a
  // group, which stops overlapping figures from swapping between frames.
  for (std::size_t i = 0; i < crew.size(); ++i) key[i] = carrier_of(i) ? 2 : alive(i) ? 1 : 0;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return key[x] < key[y]; });

  for (const std::size_t i : order) {
    const sim::CrewMember& m = crew[i];
    const Point p = screen(m.pos);
    const Vec f = facing(i, true);
    const std::size_t role = role_of(m.role);
    // Both the path and the legs must be used up; most work poses wait for this so that a man
    // still walking is not shown at work.
    const bool still = m.path.empty() && m.legs.empty();

    // In a bed.
    bool in_bed = false;
    // The loop needs the bay in both the unit's state and the vehicle's design, and it ends at the
    // first bed that holds him.
    for (std::size_t j = 0; j < unit.medbays.size() && j < v.medbays.size() && !in_bed; ++j) {
      if (unit.medbays[j].patient != i) continue;
      if (alive(i)) {
        const auto* treat = std::get_if<sim::Task::Treat>(&m.task.value);
        // A living patient must have this bay as his treatment task, have stopped walking and have
        // met any goal; until then he is drawn on foot.
        in_bed = treat && treat->bay == j && still && (!m.goal || unit.goal_met_by(m, *m.goal, 1e-9));
      } else {
        // A dead patient has no task to go by, so closeness to the bay decides: 0.6 m with a hair
        // of tolerance for rounding, and nobody still carrying him.
        in_bed = unit.reach_of(m, sim::Thing{sim::Thing::MedBay{j}}) <= 0.600001 && !carrier_of(i);
      }
      if (!in_bed) continue;
      const sim::MedBay& bay = v.medbays[j];
      const sim::Pose pose = unit.pose.then(sim::Pose{bay.pos, bay.angle});
      // The body is laid out along the bay's own x axis. A bay 2 m long gives l = 0.84, so the
      // sheet runs from -0.84 to 0.46 m and the head sits at 0.63 m; the 0.85 cap keeps a long bay
      // from stretching him.
      const double l = std::min(0.42 * bay.length, 0.85);
      const std::array<sim::Vec2, 4> corners{sim::Vec2{-l, -0.1875}, {0.55 * l, -0.1875}, {0.55 * l, 0.1875},
                                             {-l, 0.1875}};
      const Rgba fill = alive(i) ? a(mix(role_colour(role), sheet, 0.55f)) : a(mix(dead_body, sheet, 0.35f));
      painter.polygon(draw::place_all(map, pose, corners), fill, {1.0f, dark_edge});
      const Point h = draw::place(map, pose, {0.75 * l, 0});
      const float hr = std::max(0.15f * scale, 2.1f);
      painter.disc(h, hr, a(head));
      painter.circle(h, hr, {1.0f, dark_edge});
      if (hr >= 6) centred_letter(painter, h, 1.2f * hr, fill, role_letter(role));
    }
    // The bed drawing replaces everything else about him: path, arms, figure and carried round.
    if (in_bed) continue;

    if (!alive(i)) {
      if (const auto c = carrier_of(i)) {
        const Point q = screen(crew[*c].pos);
        // The goal is left out, so the carrier's side is found from his walk or the vehicle's
        // heading alone.
        const Vec g = facing(*c, false);
        // (-g.y, g.x) is a quarter turn clockwise on the screen, so the body lies at the carrier's
        // right, pointing away from him. With r = 10 its centre is 11 points from his.
        figure(painter, q.x + 1.1f * r * -g.y, q.y + 1.1f * r * g.x, -g.y, g.x, 0.85f * r, a(dead_body),
               {1.0f, dark_edge}, std::nullopt);
        continue;
      }
      draw_person(painter, p.x, p.y, f.x, f.y, r, {role, static_cast<float>(m.health), true}, alpha);
      continue;
    }

    if (show_paths && !walks[i].empty()) {
      std::vector<Point> walk{p};
      for (const sim::Vec2& w : walks[i]) walk.push_back(screen(w));
      painter.dashed(walk, false, {1.3f, a(role_colour(role), 0.55f)}, {5, 4});
      painter.circle(walk.back(), std::max(0.5f * r, 2.5f), {1.0f, a(role_colour(role), 0.6f)});
    }
    // An arm from him towards a point, at most 0.54 m long; its end.
    auto arm = [&](sim::Vec2 to, float width, Rgba colour) {
      const Point q = screen(to);
      const Vec d = unit_or_right(q.x - p.x, q.y - p.y);
      const float length = static_cast<float>(std::min(sim::geom::length(to - m.pos), 0.54)) * scale;
      const Point end{p.x + d.x * length, p.y + d.y * length};
      painter.line(p, end, {width, colour});
      return std::pair{end, d};
    };
    // The crew index shifts the phase, so two men at the same work do not flicker in step.
    const float seed = 1.7f * static_cast<float>(i) + 9.0f * static_cast<float>(time);
    const auto* load = std::get_if<sim::Task::Load>(&m.task.value);
    // Null unless he has a load task and that gun has a shell. The pointer refers into the unit
    // and is used only within this pass.
    const sim::Shell* gun_shell =
        load && load->gun < unit.shells.size() && unit.shells[load->gun] ? &*unit.shells[load->gun] : nullptr;
    if (still && m.state == sim::MemberState::loading && goals[i]) {
      const auto [end, d] = arm(*goals[i], std::max(0.35f * r, 1.5f), a(loader_arm()));
      if (load && gun_shell) {
        const double t = load->gun < unit.reload.size() ? unit.reload[load->gun] : 0.0;
        const double ram = load->gun < unit.gun_service.size() ? unit.gun_service[load->gun].ram : 0.0;
        const std::uint32_t staged = load->gun < unit.gun_service.size() ? unit.gun_service[load->gun].staged : 0;
        const float length = std::max(static_cast<float>(gun_shell->round.stowed.length) * scale, 1.4f * r);
        // The reload time counts down, so its last `ram` seconds are the ramming. The tiny
        // tolerance keeps the first moment, when t equals ram, inside the range.
        if (ram > 0 && t > 0 && t <= ram + 1e-9) {
          const float reach = std::hypot(end.x - p.x, end.y - p.y);
          // k runs from 0 to 1 as the round goes in: with a ram of 2 s and 0.5 s left it is 0.75.
          // For r = 10 and an arm of 20 points the round's base is then 6 + 9 = 15 points from his
          // centre.
          const float k = static_cast<float>(1 - t / std::max(ram, 1e-6));
          const Point base{p.x + d.x * (0.6f * r + 0.6f * k * reach), p.y + d.y * (0.6f * r + 0.6f * k * reach)};
          round_mark(painter, base, {base.x + d.x * length, base.y + d.y * length},
                     std::max(1.3f * static_cast<float>(gun_shell->diameter) * scale, 2.5f),
                     draw::warhead_colour(*gun_shell), alpha);
        } else if (staged != 0) {
          // With a round staged and no ramming under way, it is held crosswise in front of him,
          // centred 1.3 r ahead, and slightly fainter.
          const Point c{p.x + 1.3f * r * f.x, p.y + 1.3f * r * f.y};
          const Vec side{-f.y, f.x};
          round_mark(painter, {c.x - side.x * length / 2, c.y - side.y * length / 2},
                     {c.x + side.x * length / 2, c.y + side.y * length / 2},
                     std::max(1.3f * static_cast<float>(gun_shell->diameter) * scale, 2.0f),
                     draw::warhead_colour(*gun_shell), 0.8f * alpha);
        }
      }
    } else if (goals[i]) {
      const float width = std::max(0.3f * r, 1.5f);
      // Taking rounds is shown without waiting for him to stand still. The arm takes the warhead's
      // colour when his gun's shell is known, and brass otherwise.
      if (m.state == sim::MemberState::taking_rounds) {
        arm(*goals[i], width, a(gun_shell ? draw::warhead_colour(*gun_shell) : draw::brass, 0.85f));
      } else if ((m.state == sim::MemberState::repairing || m.state == sim::MemberState::mending) && still) {
        const auto [end, d] =
            arm(*goals[i], width, a(m.state == sim::MemberState::repairing ? repair_arm() : mending_arm()));
        for (int k = 0; k < 3; ++k) {
          // The three sparks stand 2.1 radians apart, about a third of a turn, and rotate together
          // while each one's length swings between nothing and full.
          const float phi = 7.0f * static_cast<float>(time) + 2.1f * static_cast<float>(k);
          const float l = std::max(0.7f * r, 4.0f) * (0.5f + 0.5f * std::sin(seed + 2.0f * static_cast<float>(k)));
          painter.line(end, {end.x + l * std::cos(phi), end.y + l * std::sin(phi)}, {1.3f, a(sparks)});
        }
      } else if (m.state == sim::MemberState::fighting_fire && still) {
        const Point q = screen(*goals[i]);
        const Vec d = unit_or_right(q.x - p.x, q.y - p.y);
        constexpr float spread[5] = {-0.32f, -0.16f, 0.0f, 0.16f, 0.32f};
        for (int k = -2; k <= 2; ++k) {
          const float o = spread[k + 2];
          // Adds a sideways share to the aim and scales back to unit length: a spread of 0.32
          // bends the outermost jets by about 18°.
          const Vec dk = unit_or_right(d.x + o * -d.y, d.y + o * d.x);
          // Each jet pulses between 70 % and 100 % of its length, with its own phase from k.
          const float l = std::max(0.9f * scale, 2.5f * r) *
                          (0.7f + 0.3f * (0.5f + 0.5f * std::sin(seed + static_cast<float>(k))));
          painter.line({p.x + r * d.x, p.y + r * d.y}, {p.x + l * dk.x, p.y + l * dk.y}, {1.4f, a(water())});
        }
      }
    }
    // This arm points at the bay itself, so it does not depend on the member having a goal point.
    if (const auto* attend = std::get_if<sim::Task::Attend>(&m.task.value);
        attend && m.state == sim::MemberState::attending && still && attend->bay < v.medbays.size())
      arm(v.medbays[attend->bay].pos, std::max(0.3f * r, 1.5f), a(attending_arm, 0.85f));

    // Painted after the arms, whose lines start at his centre, so the body covers their roots.
    draw_person(painter, p.x, p.y, f.x, f.y, r, {role, static_cast<float>(m.health), false}, alpha);

    // Both indices are checked because the rack and its entry are looked up in the vehicle's
    // design, not in the member.
    if (m.carrying && m.carrying->rack < v.racks.size() && m.carrying->entry < v.racks[m.carrying->rack].rounds.size()) {
      const sim::Shell& shell = v.racks[m.carrying->rack].rounds[m.carrying->entry].first;
      const Point c{p.x + 0.75f * r * f.x, p.y + 0.75f * r * f.y};
      const Vec side{-f.y, f.x};
      // h is half the round's drawn length, which is at least 1.7 r so that a small shell still
      // shows on both sides of its bearer.
      const float h = 0.5f * std::max(static_cast<float>(shell.round.stowed.length) * scale, 1.7f * r);
      const float w = std::max(1.3f * static_cast<float>(shell.diameter) * scale, 2.6f);
      const Point tip{c.x + h * side.x, c.y + h * side.y};
      round_mark(painter, {c.x - h * side.x, c.y - h * side.y}, tip, w, draw::warhead_colour(shell), alpha);
      // The count is left out for a single round and for figures under 6 points in radius, where
      // the text would outgrow them.
      if (r >= 6 && m.carrying->count >= 2)
        painter.text({tip.x + w * f.x, tip.y + w * f.y}, {painter::Across::Left, painter::Down::Centre}, 10.0f,
                     a(white), fmt::format("x{}", m.carrying->count));
    }
  }

  for (std::size_t n = 0; n < v.medbays.size(); ++n) {
    const auto treated = unit.treatment(n);
    if (!treated) continue;
    const auto [patient, value, attendant] = *treated;
    const sim::MedBay& bay = v.medbays[n];
    // The badge follows the bay's width within 6 to 26 points: a bay 0.8 m wide at 40 points per
    // metre gives 11.2.
    const float ring = std::clamp(0.35f * static_cast<float>(bay.width) * scale, 6.0f, 26.0f);
    const Point corner = draw::place(map, unit.pose.then(sim::Pose{bay.pos, bay.angle}), {-bay.length / 2, bay.width / 2});
    // The shift is made in screen points, up and to the left of the bay's corner whichever way the
    // vehicle is turned.
    const Point c{corner.x - 0.6f * ring, corner.y - 0.6f * ring};
    painter.disc(c, ring, Rgba{10, 20, 14, 170});
    painter.circle(c, ring, {1.0f, a(treatment, 0.5f)});
    // NaN becomes no progress, and the clamp keeps the pie within one full turn.
    const double progress = value == value ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (progress > 0) {
      // Up to 40 slices for the full circle, so its edge stays about equally smooth at each stage:
      // a quarter done takes 10 slices of 9°.
      const int steps = std::max(static_cast<int>(std::ceil(40.0 * progress)), 2);
      std::vector<Point> fan{c};
      std::vector<std::uint32_t> triangles;
      for (int k = 0; k <= steps; ++k) {
        // Starts at the top of the ring and, with y running down, fills clockwise.
        const double phi = -sim::half_pi + sim::two_pi * progress * k / steps;
        fan.push_back({c.x + (ring - 1.5f) * static_cast<float>(std::cos(phi)),
                       c.y + (ring - 1.5f) * static_cast<float>(std::sin(phi))});
        // Point 0 is the centre and rim point k is stored at index k + 1, so each slice joins the
        // centre to the rim point before and the one just added.
        if (k > 0) triangles.insert(triangles.end(), {0u, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k + 1)});
      }
      painter.fill_mesh(fan, triangles, a(treatment, 0.85f));
    }
    const Stroke cross{2.0f, a(Rgba{205, 45, 40, 255})};
    painter.line({c.x - 0.35f * ring, c.y}, {c.x + 0.35f * ring, c.y}, cross);
    painter.line({c.x, c.y - 0.35f * ring}, {c.x, c.y + 0.35f * ring}, cross);
    if (ring >= 14) {
      // The index is checked before alive reads the crew list, so a patient number outside it
      // counts as not dead.
      const bool dead = patient < crew.size() && !alive(patient);
      painter.text({c.x, c.y + ring + 2}, {painter::Across::Centre, painter::Down::Top}, 10.0f, a(white),
                   fmt::format("{}{} %", dead ? "+ " : "", sim::fixed(value * 100.0, 0)));
    }
  }
}

}  // namespace client::crew_draw
