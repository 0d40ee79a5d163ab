// Doors: a unit's in their running state, the design's fitted and unfitted
// ones, the door tool's preview and its labels, and an arm's reach with the
// doors shut and open, recorded.
#include "client/drawings/doors_draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "client/platform/recording_painter.hpp"
#include "sim/automation/automation.hpp"
#include "sim/armour/material.hpp"
#include "sim/fittings/door.hpp"
#include "sim/unit/unit.hpp"
#include "sim/core/angles.hpp"

namespace client::doors_draw_test {

using doors_draw::DoorPreview;
using draw::ScreenMap;
using painter::Point;
using painter::Primitive;
using painter::RecordingPainter;
using painter::Rgba;
using painter::Shape;
using sim::Vec2;

// The greatest distance across the leaf: from its first corner to its last.
float across(const Primitive& leaf) {
  return std::hypot(leaf.points[3].x - leaf.points[0].x, leaf.points[3].y - leaf.points[0].y);
}

sim::CompiledDoor door_of(double width = 0.6, double thickness = 0.02, bool crew_fit = true) {
  sim::CompiledDoor d;
  d.name = "Rear {}";
  d.dir = {1, 0};
  d.width = width;
  d.thickness = thickness;
  d.crew_fit = crew_fit;
  d.travel_time = 2.0;
  d.quad = {Vec2{-width / 2, -thickness / 2}, {width / 2, -thickness / 2}, {width / 2, thickness / 2},
            {-width / 2, thickness / 2}};
  return d;
}

TEST(DoorsDraw, PreviewLabels) {
  DoorPreview p;
  p.width = 0.6;
  p.fits = p.passable = true;
  EXPECT_EQ(doors_draw::preview_text(p), "0.60 m: the crew fit");
  p.width = 0.4;
  p.passable = false;
  EXPECT_EQ(doors_draw::preview_text(p), "0.40 m: machines only (crew need 0.45 m)");
  p.width = 0.9;
  p.fits = false;
  EXPECT_EQ(doors_draw::preview_text(p), "0.90 m: does not fit");
}

TEST(DoorsDraw, ThePreviewWithItsPocketAndLabel) {
  DoorPreview p;
  p.width = 0.6;
  p.thickness = 0.05;
  p.fits = p.passable = true;
  RecordingPainter shown, faint, misfit;
  doors_draw::draw_door_preview(shown, {{0, 0}, 100}, p, 1.0f);
  EXPECT_EQ(shown.count(Shape::Dashed), 1u);
  EXPECT_EQ(shown.texts(), std::vector<std::string>{"0.60 m: the crew fit"});
  doors_draw::draw_door_preview(faint, {{0, 0}, 100}, p, 0.5f);
  EXPECT_TRUE(faint.texts().empty());
  p.fits = false;
  doors_draw::draw_door_preview(misfit, {{0, 0}, 100}, p, 1.0f);
  EXPECT_EQ(misfit.count(Shape::Dashed), 0u);
  EXPECT_EQ(misfit.of(Shape::Polyline)[0]->colour, Rgba::opaque(255, 90, 80));
}

TEST(DoorsDraw, ALeafIsNeverThinnerThanFivePoints) {
  const std::array<Vec2, 4> thin{Vec2{-0.3, -0.001}, {0.3, -0.001}, {0.3, 0.001}, {-0.3, 0.001}};
  for (const double scale : {1.0, 20.0, 100.0}) {
    RecordingPainter p;
    doors_draw::draw_leaf(p, {{0, 0}, scale}, {}, thin, Rgba::opaque(90, 90, 90), {1.0f, Rgba::opaque(0, 0, 0)});
    ASSERT_EQ(p.count(Shape::FillConvex), 1u);
    EXPECT_GE(across(*p.of(Shape::FillConvex)[0]), 5.0f - 1e-3f) << scale;
  }
}

// The range's "open" or "shut" stands clear of its door whatever way the
// wall runs: every corner of the word's box lies at least 0.1 m (and 3
// points) beyond the doorway's side, to the right of the opening direction.
TEST(DoorsDraw, TheStateWordStandsClearOfTheDoor) {
  struct Case {
    Vec2 dir;
    double thickness, scale;
  };
  const Case cases[] = {
      {{0, 1}, 0.1, 30.0}, {{1, 0}, 0.1, 30.0}, {{0.6, 0.8}, 0.05, 45.0}, {{-1, 0}, 0.02, 80.0}, {{0, -1}, 0.3, 30.0},
  };
  for (const Case& c : cases) {
    sim::CompiledDoor d = door_of(0.6, c.thickness);
    d.pos = {1.0, -0.5};
    d.dir = c.dir;
    RecordingPainter p;
    const ScreenMap map{{400, 300}, c.scale};
    doors_draw::draw_state_word(p, map, d, Rgba::opaque(255, 190, 80), "shut");
    ASSERT_EQ(p.count(Shape::Text), 1u);
    const Primitive& word = *p.of(Shape::Text)[0];
    EXPECT_EQ(word.text, "shut");
    const Point size = p.text_size(word.size, word.text);
    const Point mid = map.to_screen(d.pos);
    // The right of the opening direction on the screen, whose y runs down.
    const float ux = static_cast<float>(c.dir.y), uy = static_cast<float>(c.dir.x);
    const float clear = std::max(static_cast<float>(c.thickness * c.scale / 2), 2.5f) +
                        std::max(static_cast<float>(0.1 * c.scale), 3.0f);
    for (const float sx : {-0.5f, 0.5f})
      for (const float sy : {-0.5f, 0.5f}) {
        const float x = word.points[0].x + sx * size.x - mid.x, y = word.points[0].y + sy * size.y - mid.y;
        EXPECT_GE(x * ux + y * uy, clear - 1e-3f) << c.dir.x << ", " << c.dir.y;
      }
  }
}

TEST(DoorsDraw, AnArrowShorterThanAPointIsABareSegment) {
  RecordingPainter p;
  doors_draw::arrow(p, {0, 0}, {0.5f, 0}, {1.5f, Rgba::opaque(255, 255, 255)});
  EXPECT_EQ(p.count(Shape::Line), 1u);
  EXPECT_EQ(p.count(Shape::FillConvex), 0u);
  doors_draw::arrow(p, {0, 0}, {20, 0}, {1.5f, Rgba::opaque(255, 255, 255)});
  EXPECT_EQ(p.count(Shape::FillConvex), 1u);
}

struct UnitDoors : ::testing::Test {
  sim::Unit unit;
  void SetUp() override {
    unit.vehicle.doors = {door_of()};
    unit.doors.resize(1);
  }
  RecordingPainter drawn(double scale) {
    RecordingPainter p;
    doors_draw::draw_unit_doors(p, {{0, 0}, scale}, unit, 1.0f);
    return p;
  }
};

TEST_F(UnitDoors, AHairOpenDoorShowsItsOpeningAtLeastFivePointsThick) {
  unit.doors[0].open = 2e-6;
  unit.doors[0].opening = true;
  const RecordingPainter p = drawn(10);
  ASSERT_EQ(p.count(Shape::FillConvex), 2u);  // the dark opening, then the leaf
  EXPECT_EQ(p.of(Shape::FillConvex)[0]->colour.a, 120);
  EXPECT_GE(across(*p.of(Shape::FillConvex)[0]), 5.0f - 1e-3f);
  EXPECT_GE(across(*p.of(Shape::FillConvex)[1]), 5.0f - 1e-3f);
  // Below 25 points per metre no arrow.
  EXPECT_EQ(p.count(Shape::Line), 0u);
}

TEST_F(UnitDoors, TheArrowAndItsTimerByScale) {
  unit.doors[0].open = 0.35;
  unit.doors[0].opening = true;
  const RecordingPainter mid = drawn(40), near = drawn(80);
  EXPECT_EQ(mid.count(Shape::Line), 1u);
  EXPECT_TRUE(mid.texts().empty());
  EXPECT_EQ(near.texts(), std::vector<std::string>{"opening 1.3 s"});
  // Standing open or shut: no arrow and no cross.
  unit.doors[0].open = 1.0;
  EXPECT_EQ(drawn(80).count(Shape::Line), 0u);
  unit.doors[0].open = 0.0;
  unit.doors[0].opening = false;
  EXPECT_EQ(drawn(80).count(Shape::Line), 0u);
}

TEST_F(UnitDoors, AJammedDoorIsCrossedOut) {
  unit.doors[0].part.broken = true;
  EXPECT_EQ(drawn(80).count(Shape::Line), 2u);
  EXPECT_EQ(drawn(20).count(Shape::Line), 0u);
}

TEST_F(UnitDoors, WaitingRingsAndTheirDots) {
  for (std::uint32_t id = 0; id < 5; ++id) unit.doors[0].wanted.push_back({sim::DoorUser::Crew{id}});
  RecordingPainter five = drawn(80);
  EXPECT_EQ(five.count(Shape::Circle), 1u);
  EXPECT_EQ(five.count(Shape::Disc), 4u);
  unit.doors[0].wanted = {{sim::DoorUser::Arm{0}}};
  RecordingPainter arm = drawn(80);
  EXPECT_EQ(arm.count(Shape::Circle), 1u);
  EXPECT_EQ(arm.count(Shape::Disc), 0u);
  unit.doors[0].open = 1.0;
  unit.doors[0].opening = true;
  EXPECT_EQ(drawn(80).count(Shape::Circle), 0u);
}

TEST(DoorsDraw, ADesignDoorWithABadMaterialTakesTheFirstMaterialsColour) {
  sim::MaterialTable table;
  table.materials.resize(2);
  table.materials[0].color = {10, 20, 30};
  table.materials[1].color = {200, 100, 50};
  sim::CompiledDoor d = door_of();
  d.material = sim::MaterialId{7};
  RecordingPainter p;
  doors_draw::draw_compiled_door(p, {{0, 0}, 100}, table, d, {});
  EXPECT_EQ(p.of(Shape::FillConvex)[0]->colour, draw::times(Rgba::opaque(10, 20, 30), 0.75f));
  EXPECT_EQ(p.texts(), std::vector<std::string>{"Rear {}"});
  // A crew door is marked across with a dashed line, a hatch with a short solid one.
  EXPECT_EQ(p.count(Shape::Dashed), 2u);
  RecordingPainter hatch;
  doors_draw::draw_compiled_door(hatch, {{0, 0}, 100}, table, door_of(0.4, 0.02, false), {});
  EXPECT_EQ(hatch.count(Shape::Dashed), 1u);
  EXPECT_EQ(hatch.of(Shape::Polyline)[0]->colour, Rgba::opaque(255, 120, 90));
}

TEST(DoorsDraw, AnUnfittedDoorIsDashedRedAndShowsTheDesignersHighlight) {
  const sim::Door door{"Side", {1, 0}, 0.0, 0.6};
  using Look = doors_draw::DesignLook;
  const struct {
    Look look;
    Rgba colour;
    const char* why;
  } cases[] = {
      {{}, {255, 60, 60, 255}, "it does not fit"},
      {{.flagged = true}, {255, 60, 60, 255}, "the problem that names it is the same red"},
      {{.selected = true, .flagged = true}, {255, 235, 120, 255}, "selected over its red"},
      {{.hovered = true, .flagged = true}, {255, 255, 255, 255}, "under the pointer"},
      {{.flagged = true, .greyed = true}, {255, 60, 60, 255}, "a problem's red is never greyed"},
      {{.greyed = true}, draw::greyed({255, 60, 60, 255}), "another scope"},
  };
  for (const auto& c : cases) {
    RecordingPainter p;
    doors_draw::draw_unfitted_door(p, {{0, 0}, 100}, door, c.look);
    ASSERT_EQ(p.count(Shape::Dashed), 1u) << c.why;
    EXPECT_EQ(p.of(Shape::Dashed)[0]->colour, c.colour) << c.why;
  }
}

std::vector<sim::BoomRay> rays_of(std::size_t n, double span, double to_wall, double to_door) {
  std::vector<sim::BoomRay> out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back({span * static_cast<double>(i) / static_cast<double>(n - 1), to_wall, to_door});
  return out;
}

TEST(DoorsDraw, TheReachProfile) {
  sim::LoaderArm arm;
  arm.reach = 1.5;
  arm.arc = sim::two_pi;
  // A full circle whose reach no door changes: no dashed open line, no doorway band, no edges.
  const auto plain = rays_of(9, sim::two_pi, 1.0, 1.0);
  RecordingPainter full;
  doors_draw::draw_reach_profile(full, {{0, 0}, 100}, arm, plain, 1.0f, false);
  EXPECT_EQ(full.count(Shape::FillMesh), 2u);  // reached, and blocked beyond the walls
  EXPECT_EQ(full.count(Shape::Dashed), 1u);    // the reach itself
  EXPECT_EQ(full.count(Shape::Line), 0u);
  // A sector whose doors open further: the doorway band, the dashed open line and both edges.
  arm.arc = 1.0;
  const auto doors = rays_of(5, 1.0, 1.2, 0.8);
  RecordingPainter sector;
  doors_draw::draw_reach_profile(sector, {{0, 0}, 100}, arm, doors, 1.0f, false);
  EXPECT_EQ(sector.count(Shape::FillMesh), 3u);
  EXPECT_EQ(sector.count(Shape::Dashed), 2u);
  EXPECT_EQ(sector.count(Shape::Line), 2u);
  // Nothing at strength 0 or with one ray.
  RecordingPainter none;
  doors_draw::draw_reach_profile(none, {{0, 0}, 100}, arm, doors, 0.0f, false);
  doors_draw::draw_reach_profile(none, {{0, 0}, 100}, arm, std::span(doors).first(1), 1.0f, false);
  EXPECT_TRUE(none.primitives.empty());
}

}  // namespace client::doors_draw_test
