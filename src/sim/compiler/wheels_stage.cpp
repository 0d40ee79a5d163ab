// Stage 5, the wheels against the armour, full lock, the fittings and each
// other; and stage 19, the wheels finish: names, turning, top speed and the
// running gear's problems.

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "sim/compiler/work.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/running.hpp"

namespace sim::compiler {

// Only wheels that fail validate() are left out of v.wheels; those with overlaps are reported and
// kept. The position of a wheel in v.wheels can therefore differ from its design index, which the
// labels and subjects here use.
void wheels_check(Work& w) {
  const Blueprint& d = w.design;
  const auto& wheels = d.wheels;
  std::vector<bool> valid(wheels.size());
  for (std::size_t i = 0; i < wheels.size(); ++i) valid[i] = wheels[i].validate().has_value();
  const std::vector<std::string> labels = wheels::wheel_labels(wheels);
  const bool steering = d.steering == SteeringKind::Steered;
  // All outlines are made before the main loop because the pair test looks ahead to wheels not yet
  // visited.
  std::vector<Outline> outlines(wheels.size());
  for (std::size_t i = 0; i < wheels.size(); ++i)
    if (valid[i]) outlines[i] = wheels[i].outline(0.0);
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const Wheel& wh = wheels[i];
    const Subject subject{Subject::Wheel{u32(i)}};
    if (auto ok = wh.validate(); !ok) {
      w.issue(ok.error(), subject, at_if_finite(wh.pos), 36);
      continue;
    }
    const Outline& outline = outlines[i];
    const SolidQuad* hit = first_overlap(outline, w.solids);
    // The three tests form a chain, so a wheel gets at most one of these messages: one that runs
    // through armour while straight is not reported again at full lock.
    if (hit) {
      w.issue("the " + labels[i] + " runs through armour; wheels sit outside it or in an open well", subject,
              geom::box_centre(hit->first), 33);
    } else if (apart_from_hull(w, wh.pos, wh.angle, wh.diameter, wh.width)) {
      w.warning("the " + labels[i] + " touches no hull armour: it stands apart from the vehicle; set it beside the hull",
                subject, wh.pos, issue::apart_from_hull);
    } else if (wh.steered && steering) {
      // Both directions are tried, since armour may stand on one side only. This applies just when
      // the design steers by its wheels; otherwise the marked wheels stay straight.
      const Outline plus = wh.outline(wh.lock);
      const Outline minus = wh.outline(-wh.lock);
      for (const SolidQuad& q : w.solids) {
        if (overlaps(plus, q.first) || overlaps(minus, q.first)) {
          w.issue("turned to full lock the " + labels[i] + " hits armour; give it room or less lock", subject,
                  geom::box_centre(q.first), 34);
          break;
        }
      }
    }
    // There is no break here: the wheel gets an issue for each named part it overlaps.
    for (const Named& n : w.named)
      if (overlaps(outline, n.outline)) w.issue("the " + labels[i] + " overlaps " + n.label, subject, wh.pos, 35);
    // Starting at i + 1 reports each pair once, on the wheel with the lower index, halfway between
    // the two.
    for (std::size_t j = i + 1; j < wheels.size(); ++j) {
      if (!valid[j]) continue;
      if (overlaps(outline, outlines[j]))
        w.issue("the " + labels[i] + " overlaps the " + labels[j], subject, (wh.pos + wheels[j].pos) * 0.5, 35);
    }
    w.v.wheels.push_back(wh);
  }
  // Reads the compiled list, so wheels that failed validation leave no swept outline behind.
  for (const Wheel& wh : w.v.wheels)
    for (const Outline& o : wh.swept_outlines()) w.wheel_swept.push_back(o);
}

namespace {

// Loads and masses in tonnes, as the designer writes a mass of a ton or more.
std::string tonnes(double kg) { return fixed(kg / 1000.0, 2); }
// Two of them set against each other: to the kilogram where two decimals
// would write them alike ("carry 4.48 t; weighs 4.48 t" of an overload).
std::pair<std::string, std::string> tonnes_apart(double a, double b) {
  // Both figures get the same number of decimals: 4481 and 4484 kg would both read 4.48, so they
  // become 4.481 and 4.484, while 4500 and 4600 kg stay 4.50 and 4.60.
  if (tonnes(a) != tonnes(b)) return {tonnes(a), tonnes(b)};
  return {fixed(a / 1000.0, 3), fixed(b / 1000.0, 3)};
}

double farthest_corner(Vec2 from, const std::array<Vec2, 4>& corners) {
  double best = 0.0;
  for (const Vec2 c : corners) best = geom::max_num(best, geom::length(c - from));
  return best;
}

// The drive leaves a vehicle its engines cannot roll off from a standstill
// standing with the throttle open, whatever top speed its power would hold
// once it rolled: a note that says so, and what it would take.
void moving_off_note(Vehicle& v) {
  // The mass test is written as a negation so that NaN also leaves early, along with zero.
  if (v.engines.empty() || (v.tracks.empty() && v.wheels.empty()) || !(v.full_mass.mass > 0.0)) return;
  const StandingStart start = running::standing_start(v);
  if (!start.stalls()) return;
  std::string text;
  // An empty result means no amount of power would do, so grip is the limit and the advice
  // changes. The need is rounded up to whole kilowatts, so 151200 W reads as 152 kW and the figure
  // given is not short of what it takes.
  if (const std::optional<double> needed = start.power_needed()) {
    text = "too heavy for its engines to move off: rolling it from a standstill takes " +
           fixed(std::ceil(*needed / 1000.0), 0) + " kW and they give " + fixed(start.power / 1000.0, 0) +
           " kW; make it lighter, add power or spread its weight over more track or tyre";
  } else {
    text = "its tracks and driven wheels cannot grip hard enough to roll it from a standstill, whatever its power: "
           "make it lighter, spread its weight over more track or tyre, or drive more wheels";
  }
  v.warnings.push_back(Issue{std::move(text), Subject{}, std::nullopt, 44});
}

}  // namespace

// Needs the compiled tracks, wheels, engines, outline and full mass. The labels are made anew from
// v.wheels because wheels dropped by wheels_check are no longer in the list.
void wheels_finish(Work& w) {
  Vehicle& v = w.v;
  v.wheel_labels = wheels::wheel_labels(v.wheels);

  double sum_y = 0.0;
  std::size_t count = 0;
  for (const Track& t : v.tracks) {
    sum_y += ((t.a + t.b) * 0.5).y;
    ++count;
  }
  for (const Wheel& wh : v.wheels) {
    sum_y += wh.pos.y;
    ++count;
  }
  Turning turning;
  // The mean of track midpoints and wheel positions, one share each whatever their size; 0 when
  // there is no running gear.
  turning.centre_y = count > 0 ? sum_y / static_cast<double>(count) : 0.0;
  // Without wheels the turning is worked out as differential. v.steering itself is left alone, so
  // the check further down can still report a design that asks for steered wheels.
  const SteeringKind s = v.wheels.empty() ? SteeringKind::Differential : v.steering;
  if (s == SteeringKind::Differential) {
    // The vehicle turns on its centre of mass, so the farthest outline corner sets the circle:
    // corners at 3 m and 2 m from it along the axes are 3.61 m away and sweep 7.21 m.
    turning.swept_diameter = 2.0 * farthest_corner(v.full_mass.centre, v.outline);
    turning.pivots = true;
  } else {
    // The fixed axle line is the mean x of tracks, weighted by length, and unsteered wheels,
    // weighted by diameter. Wheels of diameter 1 at x = -2 and 0.5 at x = 1 give (-2 + 0.5) / 1.5
    // = -1.
    double weighted = 0.0;
    double weights = 0.0;
    bool any = false;
    for (const Track& t : v.tracks) {
      weighted += ((t.a + t.b) * 0.5).x * t.length();
      weights += t.length();
      any = true;
    }
    for (const Wheel& wh : v.wheels) {
      if (wh.steered) continue;
      weighted += wh.pos.x * wh.diameter;
      weights += wh.diameter;
      any = true;
    }
    if (any) {
      // The floor under the weights prevents a division by zero.
      turning.pivot_x = weighted / geom::max_num(weights, 1e-9);
    } else {
      // Every wheel is steered and there are no tracks, so the plain mean is used. The list cannot
      // be empty here, as a vehicle without wheels took the differential branch.
      double sx = 0.0;
      for (const Wheel& wh : v.wheels) sx += wh.pos.x;
      turning.pivot_x = sx / static_cast<double>(v.wheels.size());
    }
    // Starts at infinity so that the smallest value wins: the steered wheel that allows the least
    // turn limits the whole vehicle.
    double curvature = inf;
    double wheelbase = 0.0;
    for (const Wheel& wh : v.wheels) {
      if (!wh.steered) continue;
      const double dx = std::fabs(wh.pos.x - turning.pivot_x);
      // A steered wheel within 5 cm of the fixed axle line, measured along x, has no useful lever
      // and is left out.
      if (dx < 0.05) continue;
      // The lock is held between 0 and 60 degrees, which keeps the tangent finite and not
      // negative.
      const double t = maths::tan(geom::min_num(geom::max_num(wh.lock, 0.0), (std::numbers::pi / 3.0)));
      // The radius is the sideways offset plus dx / t, written here as its inverse so that zero
      // lock gives 0 instead of a division by zero. With dx 3 m, offset 1 m and 45 degrees of
      // lock, t is 1 and the curvature 1 / 4, a radius of 4 m.
      curvature = geom::min_num(curvature, t / (std::fabs(wh.pos.y - turning.centre_y) * t + dx));
      wheelbase = geom::max_num(wheelbase, dx);
    }
    turning.wheelbase = wheelbase;
    // Infinity means no steered wheel qualified, and 0 means one has no lock. Either way the
    // vehicle cannot turn, which the issue about the fixed axle below picks up from the zero
    // curvature.
    if (!(std::isfinite(curvature) && curvature > 0.0)) {
      turning.curvature = 0.0;
      turning.min_radius = inf;
      turning.swept_diameter = inf;
    } else {
      turning.curvature = curvature;
      turning.min_radius = 1.0 / curvature;
      // The turning centre lies on the fixed axle line, one radius to the side of the running
      // gear's middle.
      turning.swept_diameter =
          2.0 * farthest_corner(Vec2{turning.pivot_x, turning.centre_y + turning.min_radius}, v.outline);
    }
    turning.pivots = false;
  }
  turning.steering = s;
  v.turning = turning;

  // The rest needs wheels, so a vehicle without any gets only the steering check and the
  // moving-off note.
  if (v.wheels.empty()) {
    if (v.steering == SteeringKind::Steered && !v.tracks.empty())
      v.issues.push_back(Issue{"steering drive needs steered wheels; this design has none (choose differential drive)",
                               Subject{}, std::nullopt, 39});
    moving_off_note(v);
    return;
  }
  const std::vector<WheelState> fresh(v.wheels.size());
  double power = 0.0;
  for (const Engine& e : v.engines) power += e.power;
  v.top_speed = running::top_speed_with(v, v.full_mass, fresh, power);
  const RunningReport report = v.running_report();
  bool any_driven = false;
  bool any_steered = false;
  for (const Wheel& wh : v.wheels) {
    any_driven = any_driven || wh.driven;
    any_steered = any_steered || wh.steered;
  }
  // Tracks count as drive, so undriven wheels beside tracks raise nothing.
  if (!any_driven && v.tracks.empty())
    v.issues.push_back(Issue{"no wheel is driven: nothing pushes the vehicle", Subject{}, std::nullopt, 38});
  if (v.steering == SteeringKind::Steered && !(turning.curvature > 0.0))
    v.issues.push_back(Issue{"steering drive needs a steered wheel away from the fixed axle; this design cannot turn",
                             Subject{}, std::nullopt, 39});
  const double c = report.wheel_capacity_kg;
  const double l = report.wheel_load_kg;
  if (l > c) {
    // Without tracks the wheels bear everything, so the message quotes the full mass; with tracks
    // it quotes only the share resting on the wheels.
    const auto [carry, weighs] = tonnes_apart(c, v.tracks.empty() ? report.mass : l);
    const std::string text = "the wheels carry " + carry +
                             (v.tracks.empty() ? " t; the vehicle weighs " + weighs + " t"
                                               : " t; the vehicle puts " + weighs + " t on them");
    v.issues.push_back(Issue{text, Subject{}, std::nullopt, 37});
  } else {
    // Single wheels are looked at only when the total fits, since an overload of all wheels is
    // already an issue. One wheel can still bear too much if the weight lies close to it.
    for (std::size_t i = 0; i < report.wheel_reports.size(); ++i) {
      const WheelReport& r = report.wheel_reports[i];
      if (!(r.load_share > 1.0)) continue;
      const std::optional<Vec2> at = i < v.wheels.size() ? std::optional<Vec2>{v.wheels[i].pos} : std::nullopt;
      const auto [bears, can] = tonnes_apart(r.load_kg, r.capacity_kg);
      v.warnings.push_back(Issue{"the " + r.label + " bears " + bears + " t of the " + can +
                                     " t it can carry: it is slower and its tyre wears; move weight or use a bigger wheel",
                                 Subject{Subject::Wheel{u32(i)}}, at, 40});
    }
    // With a capacity of 4000 kg, a load above 3000 and up to 4000 kg gives this warning, and
    // anything over 4000 gives the issue above instead.
    if (l > 0.75 * c) {
      const auto [carry, bear] = tonnes_apart(c, l);
      v.warnings.push_back(Issue{"the wheels carry " + carry + " t and bear " + bear +
                                     " t: near their limit the vehicle is slower and its tyres burst more easily",
                                 Subject{}, std::nullopt, 41});
    }
  }
  if (v.steering == SteeringKind::Differential) {
    if (any_steered)
      v.warnings.push_back(Issue{"some wheels are marked steered but the design uses differential drive: they stay "
                                 "straight",
                                 Subject{}, std::nullopt, 42});
    if (!report.pivots)
      v.warnings.push_back(Issue{"the tyres grip too well for the driven wheels to turn the vehicle on the spot: put "
                                 "the wheels closer together along the hull, add a middle axle or use steering drive",
                                 Subject{}, std::nullopt, 43});
  }
  // Has to come before the sorts, so that its warning is put in order with the others.
  moving_off_note(v);
  issue::sort(v.issues);
  issue::sort(v.warnings);
}

}  // namespace sim::compiler
