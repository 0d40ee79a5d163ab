// Tyres by their pressure and state, a unit's wheels, a design's wheels with
// their steering lock, and the turning circle, recorded.
#include "client/drawings/wheels_draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/platform/recording_painter.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/unit/unit.hpp"

namespace client::wheels_draw_test {

using draw::ScreenMap;
using painter::Primitive;
using painter::RecordingPainter;
using painter::Rgba;
using painter::Shape;
using wheels_draw::TyreLook;

// Sets just the size; every other field, the steering included, keeps its sim::Wheel default, so a
// test that needs more sets it on the returned copy.
sim::Wheel wheel_of(double diameter, double width = 0.3) {
  sim::Wheel w;
  w.diameter = diameter;
  w.width = width;
  return w;
}

// The tyre's outline: the first closed polygon's edge.
const Primitive& edge_of(const RecordingPainter& p) { return *p.of(Shape::Polyline).front(); }

TEST(WheelsDraw, PressureShowsInTheEdgeTheFillAndTheFootprint) {
  // At 100 points to the metre the 0.3 m width comes out as 30 points, which the footprint checks
  // below rely on.
  const ScreenMap map{{0, 0}, 100};
  RecordingPainter full, low, flat;
  wheels_draw::draw_tyre(full, map, {}, wheel_of(0.9), 0.0, {.pressure = 1.0});
  wheels_draw::draw_tyre(low, map, {}, wheel_of(0.9), 0.0, {.pressure = 0.9});
  wheels_draw::draw_tyre(flat, map, {}, wheel_of(0.9), 0.0, {.pressure = 0.1});
  EXPECT_EQ(edge_of(full).width, 1.0f);
  EXPECT_EQ(edge_of(full).colour, Rgba::opaque(130, 134, 142));
  EXPECT_EQ(full.of(Shape::FillConvex).front()->colour, Rgba::opaque(46, 46, 50));
  EXPECT_EQ(edge_of(low).width, 1.5f);
  EXPECT_EQ(edge_of(low).colour, Rgba::opaque(255, 190, 80));
  // Held only to differ from the full tyre's fill, so the exact blend may change without breaking
  // this.
  EXPECT_NE(low.of(Shape::FillConvex).front()->colour, Rgba::opaque(46, 46, 50));
  // The footprint is 2.5 % wider at 90 %: 0.3 m → 0.3075 m across.
  const auto across = [](const Primitive& fill) { return std::abs(fill.points[2].y - fill.points[1].y); };
  // With the wheel at angle 0 its width lies along y, and fill points 1 and 2 are the two ends of
  // one such side. 0.3 m × 1.025 × 100 gives 30.75. Drawing the corners in another order would
  // break this measure, not the footprint.
  EXPECT_NEAR(across(*low.of(Shape::FillConvex).front()), 30.75f, 1e-3);
  EXPECT_NEAR(across(*full.of(Shape::FillConvex).front()), 30.0f, 1e-3);
  // Below 15 % a red edge and the rim.
  EXPECT_EQ(edge_of(flat).width, 1.8f);
  EXPECT_EQ(edge_of(flat).colour, Rgba::opaque(255, 90, 70));
  // Counted against the full tyre, so the one extra convex fill is the rim, whatever else both
  // tyres draw.
  EXPECT_EQ(flat.count(Shape::FillConvex), full.count(Shape::FillConvex) + 1);
  // The tread fades with the pressure.
  EXPECT_LT(low.of(Shape::Line).front()->colour.a, full.of(Shape::Line).front()->colour.a);
}

TEST(WheelsDraw, ADestroyedTyreShowsAFaintFillADashedRedOutlineAndACross) {
  RecordingPainter p;
  wheels_draw::draw_tyre(p, {{0, 0}, 100}, {}, wheel_of(0.9), 0.0, {.destroyed = true});
  EXPECT_EQ(p.count(Shape::FillConvex), 1u);
  EXPECT_EQ(p.count(Shape::Dashed), 1u);
  EXPECT_EQ(p.count(Shape::Line), 2u);  // the cross, and no tread
  // Counts cannot be negative, so a sum of zero means neither shape was drawn.
  EXPECT_EQ(p.count(Shape::Disc) + p.count(Shape::Circle), 0u);  // no hub
  EXPECT_EQ(p.of(Shape::Dashed)[0]->colour, Rgba::opaque(255, 90, 70));
}

TEST(WheelsDraw, TreadDivisions) {
  RecordingPainter small, big, far;
  wheels_draw::draw_tyre(small, {{0, 0}, 100}, {}, wheel_of(0.1), 0.0, {});
  wheels_draw::draw_tyre(big, {{0, 0}, 100}, {}, wheel_of(0.9), 0.0, {});
  EXPECT_EQ(small.count(Shape::Line), 1u);
  // 0.9 m in steps of 0.09 m makes ten divisions with nine lines between them. The 0.1 m wheel
  // above has room for barely one step and still gets a line.
  EXPECT_EQ(big.count(Shape::Line), 9u);
  // Under 3 points per 0.09 m there is no tread.
  wheels_draw::draw_tyre(far, {{0, 0}, 33}, {}, wheel_of(0.9), 0.0, {});
  // 33 points per metre × 0.09 m is 2.97, just under the limit; at 100 the same step is 9 points.
  EXPECT_EQ(far.count(Shape::Line), 0u);
}

TEST(WheelsDraw, AUnitsWheelsShowPressureArcsByScale) {
  sim::Unit unit;
  unit.vehicle.wheels = {wheel_of(0.9)};
  sim::WheelStatus s;
  s.pressure = 0.371;
  s.condition = sim::WheelCondition::Inflating;
  // Statuses pair with the vehicle's wheels by index: one wheel, one status.
  const std::array statuses{s};
  RecordingPainter near, mid, far;
  // One wheel at three scales: 50 shows the arc with its figure, 30 the arc alone, 15 neither. The
  // pressure 0.371 is written rounded, as 37 %.
  wheels_draw::draw_unit_wheels(near, {{0, 0}, 50}, unit, statuses, 1.0f);
  wheels_draw::draw_unit_wheels(mid, {{0, 0}, 30}, unit, statuses, 1.0f);
  wheels_draw::draw_unit_wheels(far, {{0, 0}, 15}, unit, statuses, 1.0f);
  EXPECT_EQ(near.texts(), std::vector<std::string>{"37 %"});
  EXPECT_TRUE(mid.texts().empty());
  EXPECT_EQ(mid.count(Shape::Polyline), near.count(Shape::Polyline));  // the arc without its figure
  EXPECT_EQ(far.count(Shape::Polyline), near.count(Shape::Polyline) - 1);  // the tyre alone
  // A status past the last wheel is left out.
  const std::array two{s, s};
  RecordingPainter extra;
  wheels_draw::draw_unit_wheels(extra, {{0, 0}, 50}, unit, two, 1.0f);
  // The whole recordings are compared, so the surplus status may not add even a stray mark.
  EXPECT_EQ(extra.primitives, near.primitives);
}

TEST(WheelsDraw, TheSteeringLockShowsOnlyOnASteeredWheelWhenAsked) {
  sim::Wheel w = wheel_of(0.9);
  RecordingPainter plain, asked, steered_off;
  // Drawn before steered is set, so this is the unsteered wheel with the lock asked for.
  wheels_draw::draw_design_wheel(plain, {{0, 0}, 100}, w, true, {});
  w.steered = true;
  wheels_draw::draw_design_wheel(asked, {{0, 0}, 100}, w, true, {});
  wheels_draw::draw_design_wheel(steered_off, {{0, 0}, 100}, w, false, {});
  EXPECT_EQ(plain.count(Shape::Dashed), 0u);
  EXPECT_TRUE(plain.texts().empty());
  // Equal recordings mean that switching the lock off hides both its lines and its label, and
  // leaves the wheel itself unchanged.
  EXPECT_EQ(steered_off.primitives, plain.primitives);
  EXPECT_EQ(asked.count(Shape::Dashed), 2u);
  // No lock angle is set here, so 35° comes from a default, and changing that default changes this
  // text.
  EXPECT_EQ(asked.texts(), std::vector<std::string>{"35°"});
}

TEST(WheelsDraw, TheTurningCircleOnlyForAVehicleThatSteersItsWheels) {
  sim::Turning t;
  t.pivot_x = -1.0;
  t.centre_y = 0.0;
  // Curvature and radius have to agree: 1 / 0.125 = 8 m.
  t.curvature = 0.125;
  t.min_radius = 8.0;
  t.swept_diameter = 19.4;
  t.steering = sim::SteeringKind::Steered;
  t.pivots = false;
  RecordingPainter p;
  wheels_draw::draw_turning_circle(p, {{0, 0}, 10}, t);
  EXPECT_EQ(p.count(Shape::Dashed), 1u);
  EXPECT_EQ(p.count(Shape::Polyline), 1u);
  // The label gives the swept diameter, 19.4 m, and not twice the radius, which would be 16 m.
  EXPECT_EQ(p.texts(), std::vector<std::string>{"turning circle 19.4 m"});
  // The centre stands R to the left of the reference point: y up is screen up.
  ASSERT_EQ(p.count(Shape::Disc), 1u);
  // x is pivot_x × 10 = -10. y is (centre_y + 8 m) × 10 = 80, negated because screen y grows
  // downwards.
  EXPECT_FLOAT_EQ(p.of(Shape::Disc)[0]->points[0].x, -10.0f);
  EXPECT_FLOAT_EQ(p.of(Shape::Disc)[0]->points[0].y, -80.0f);

  // Each pass changes one condition on a fresh copy of the turning that did draw, so each is shown
  // to suppress the circle by itself.
  for (int k = 0; k < 3; ++k) {
    sim::Turning off = t;
    if (k == 0) off.steering = sim::SteeringKind::Differential;
    // The comma keeps both assignments under the one if; as two statements the infinite radius
    // would apply to every k. Zero curvature goes with an infinite radius, which must not reach
    // the painter.
    if (k == 1) off.curvature = 0, off.min_radius = std::numeric_limits<double>::infinity();
    if (k == 2) off.pivots = true;
    RecordingPainter none;
    wheels_draw::draw_turning_circle(none, {{0, 0}, 10}, off);
    EXPECT_TRUE(none.primitives.empty()) << k;
  }
}

}  // namespace client::wheels_draw_test
