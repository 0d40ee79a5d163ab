// Tanks, bins and racks with their contents, fires and flashes, recorded.
#include "client/drawings/stores_draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/drawings/medbay_draw.hpp"
#include "client/platform/recording_painter.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/shell/shell.hpp"

namespace client::stores_draw_test {

using draw::ScreenMap;
using painter::Point;
using painter::Primitive;
using painter::RecordingPainter;
using painter::Rgba;
using painter::Shape;
using stores_draw::RackShare;
using stores_draw::StoreLook;

sim::Shell round_of(double diameter, double length, bool explosive = false) {
  sim::Shell s;
  s.name = explosive ? "HE" : "AP";
  s.diameter = diameter;
  s.round.stowed.length = length;
  if (explosive) s.warhead.value = sim::Warhead::Explosive{};
  return s;
}

sim::AmmoRack rack_of(double length, double width) {
  sim::AmmoRack r;
  r.length = length;
  r.width = width;
  return r;
}

TEST(StoresDraw, TankFuelBox) {
  sim::FuelTank tank;
  tank.length = 1.0;
  tank.width = 0.4;
  const ScreenMap map{{0, 0}, 100};
  RecordingPainter p;
  stores_draw::draw_tank(p, map, tank, {}, 0.0, 0.0, {}, 0.0);
  EXPECT_EQ(p.count(Shape::FillConvex), 1u);  // the body alone
  p.clear();
  stores_draw::draw_tank(p, map, tank, {}, 1.0, 200.0, {.labelled = true}, 0.0);
  ASSERT_EQ(p.count(Shape::FillConvex), 2u);
  // Inset 0.03 m at both ends: from -47 to 47 points.
  const Primitive* fuel = p.of(Shape::FillConvex)[1];
  EXPECT_FLOAT_EQ(fuel->points[0].x, -47.0f);
  EXPECT_FLOAT_EQ(fuel->points[1].x, 47.0f);
  EXPECT_EQ(fuel->colour, (Rgba{214, 168, 48, 255}));
  EXPECT_EQ(p.texts(), std::vector<std::string>{"200 L"});
  // Leaking: a glow and a dashed outline before the edge.
  p.clear();
  stores_draw::draw_tank(p, map, tank, {}, 0.5, 0.0, {.leaking = true}, 0.0);
  ASSERT_EQ(p.count(Shape::Dashed), 1u);
  EXPECT_EQ(p.of(Shape::Dashed)[0]->dash, (painter::Dash{4, 3}));
  EXPECT_EQ(p.primitives.back().shape, Shape::Polyline);
}

TEST(StoresDraw, ScrapBinLoad) {
  sim::ScrapBin bin;
  bin.length = 0.5;
  bin.width = 0.5;
  RecordingPainter p;
  stores_draw::draw_scrap_bin(p, {{0, 0}, 100}, bin, {}, 0.0, {.labelled = true}, 0.0);
  EXPECT_EQ(p.count(Shape::FillConvex), 1u);
  EXPECT_EQ(p.texts(), std::vector<std::string>{"0 kg"});
  // 300 kg of a capacity of 300 kg fills it; one of zero length never shows a load.
  p.clear();
  stores_draw::draw_scrap_bin(p, {{0, 0}, 100}, bin, {}, 300.0, {}, 0.0);
  EXPECT_EQ(p.count(Shape::FillConvex), 2u);
  bin.length = 0;
  p.clear();
  stores_draw::draw_scrap_bin(p, {{0, 0}, 100}, bin, {}, 300.0, {}, 0.0);
  EXPECT_EQ(p.count(Shape::FillConvex), 1u);
}

TEST(StoresDraw, RackRounds) {
  const sim::Shell ap = round_of(0.1, 0.5), he = round_of(0.1, 0.5, true);
  const ScreenMap map{{0, 0}, 50};
  struct Case {
    double length, width;
    std::vector<RackShare> shares;
    std::size_t symbols;
  };
  const std::vector<Case> cases{
      {2.0, 1.3, {{&ap, 0.5}}, 20},                // 40 slots along
      {5.0, 1.3, {{&ap, 0.004}, {&he, 0.003}}, 1},  // no share rounds to a slot
      {5.0, 1.3, {{&ap, 0.3}, {&he, 0.3}}, 60},
      {10.0, 13.0, {{&ap, 0.5}}, 0},              // 2000 slots: a fill bar
  };
  for (const Case& c : cases) {
    RecordingPainter p;
    stores_draw::draw_rack(p, map, rack_of(c.length, c.width), {}, c.shares, 10, {}, 0.0);
    EXPECT_EQ(p.count(Shape::Line), 2 * c.symbols) << c.length << " x " << c.width;
    EXPECT_EQ(p.count(Shape::FillConvex), c.symbols ? 1u : 2u);
  }
  // The lone symbol takes the first share's colour, the case in brass.
  RecordingPainter p;
  const RackShare tiny[] = {{&he, 0.004}, {&ap, 0.003}};
  stores_draw::draw_rack(p, map, rack_of(5.0, 1.3), {}, tiny, 1, {}, 0.0);
  ASSERT_EQ(p.count(Shape::Line), 2u);
  EXPECT_EQ(p.of(Shape::Line)[0]->colour, draw::brass);
  EXPECT_EQ(p.of(Shape::Line)[1]->colour, Rgba::opaque(196, 190, 70));
  // Rounds thinner than 2.5 points: a fill bar in the warhead's colour dimmed.
  p.clear();
  const RackShare half[] = {{&he, 0.5}};
  stores_draw::draw_rack(p, {{0, 0}, 10}, rack_of(2.0, 1.3), {}, half, 1, {}, 0.0);
  EXPECT_EQ(p.count(Shape::Line), 0u);
  EXPECT_EQ(p.of(Shape::FillConvex)[1]->colour, (Rgba{137, 133, 49, 179}));
  // The label on its plate.
  p.clear();
  stores_draw::draw_rack(p, {{0, 0}, 100}, rack_of(2.0, 1.3), {}, half, 12, {.labelled = true}, 0.0);
  EXPECT_EQ(p.texts(), std::vector<std::string>{"12 rds"});
  EXPECT_EQ(p.of(Shape::FillRect)[0]->colour, (Rgba{0, 0, 0, 150}));
}

TEST(StoresDraw, Edges) {
  EXPECT_EQ((StoreLook{.selected = true, .flagged = true}.edge({1, 2, 3}, 0.0)), draw::flagged_edge);
  EXPECT_EQ((StoreLook{.selected = true}.edge({1, 2, 3}, 0.0)), draw::selected_edge);
  // A warning edge pulses between 0.55 and 1 of its colour.
  const StoreLook warning{.warning = true};
  EXPECT_EQ(warning.edge({1, 2, 3}, 0.0).colour, draw::fade(255, 210, 120, 0.55f));
  EXPECT_EQ(warning.edge({1, 2, 3}, 0.0).width, 2.5f);
  EXPECT_EQ(warning.edge({1, 2, 3}, 3.14159265358979 / 46).colour.a, 255);
  EXPECT_EQ((StoreLook{.fade = 0.5f}.edge({170, 135, 55}, 0.0)), (painter::Stroke{1.2f, draw::fade(170, 135, 55, 0.5f)}));
  // A wrecked store gets its cross.
  sim::FuelTank tank;
  tank.length = tank.width = 1;
  RecordingPainter p;
  stores_draw::draw_tank(p, {{0, 0}, 10}, tank, {}, 1.0, 0.0, {.destroyed = true}, 0.0);
  EXPECT_EQ(p.count(Shape::Line), 2u);
}

TEST(StoresDraw, FiresKeepTheirShapes) {
  std::vector<sim::Fire> fires(2);
  fires[0].strength = 0.0;
  fires[1].strength = 0.7;
  fires[1].pos = {1, 0};
  RecordingPainter with_dead, alone;
  stores_draw::draw_fires(with_dead, {{0, 0}, 40}, fires, {}, 1.25);
  // Five puffs, eight glow discs, eleven flames, two core discs.
  EXPECT_EQ(with_dead.count(Shape::Disc), 15u);
  EXPECT_EQ(with_dead.count(Shape::FillConcave), 11u);
  // The fire keeps its place in the list: drawn second, it looks the same
  // as when the first one burnt too.
  fires[0].strength = 0.5;
  RecordingPainter both;
  stores_draw::draw_fires(both, {{0, 0}, 40}, fires, {}, 1.25);
  ASSERT_EQ(both.primitives.size(), 52u);
  EXPECT_TRUE(std::equal(with_dead.primitives.begin(), with_dead.primitives.end(), both.primitives.begin() + 26));
}

TEST(StoresDraw, FlashFadesOut) {
  RecordingPainter p;
  stores_draw::draw_flash(p, {{0, 0}, 10}, {0, 0}, 0.0);
  EXPECT_FLOAT_EQ(p.primitives[0].radius, 8.0f);
  EXPECT_EQ(p.primitives[0].colour.a, 110);
  p.clear();
  stores_draw::draw_flash(p, {{0, 0}, 10}, {0, 0}, 0.7);
  ASSERT_EQ(p.primitives.size(), 4u);
  for (const Primitive& prim : p.primitives) EXPECT_FALSE(prim.visible());
}

TEST(StoresDraw, TurretMark) {
  const std::array<Point, 4> corners{Point{0, 20}, {20, 20}, {20, 0}, {0, 0}};
  RecordingPainter p;
  stores_draw::turret_mark(p, std::nullopt, 0, corners);
  EXPECT_TRUE(p.primitives.empty());
  stores_draw::turret_mark(p, 1, 0, corners);
  ASSERT_EQ(p.primitives.size(), 3u);  // the badge alone
  // At the highest corner, (20, 0), 9.9 points towards the middle.
  EXPECT_NEAR(p.primitives[0].points[0].x, 20 - 9.9 / std::sqrt(2.0), 1e-4);
  EXPECT_NEAR(p.primitives[0].points[0].y, 9.9 / std::sqrt(2.0), 1e-4);
  p.clear();
  stores_draw::turret_mark(p, 1, 1, corners);
  ASSERT_EQ(p.primitives[0].shape, Shape::Dashed);
  EXPECT_NEAR(p.primitives[0].points[0].x, -4 / std::sqrt(2.0), 1e-4);
}

TEST(MedbayDraw, CrossAndEdges) {
  struct Case {
    double length, width;
    double cross_from_back;  // m
  };
  for (const Case c : {Case{1, 1, 0.25}, Case{2, 1, 0.5}, Case{5, 0.5, 0.25}}) {
    sim::MedBay bay;
    bay.length = c.length;
    bay.width = c.width;
    RecordingPainter p;
    medbay_draw::draw_medbay(p, {{0, 0}, 100}, bay, {}, {});
    const auto lines = p.of(Shape::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[1]->points[0].x, 100 * (c.cross_from_back - c.length / 2), 1e-3);
  }
  sim::MedBay bay;
  bay.length = bay.width = 0.5;
  RecordingPainter p;
  // Small on screen: the cross keeps 1.5 points; flagged and selected is red.
  medbay_draw::draw_medbay(p, {{0, 0}, 1}, bay, {}, {.selected = true, .flagged = true, .destroyed = true});
  EXPECT_FLOAT_EQ(p.of(Shape::Line)[0]->width, 1.5f);
  EXPECT_EQ(p.of(Shape::Line)[0]->colour, (Rgba{82, 18, 16, 102}));
  EXPECT_EQ(p.of(Shape::Polyline)[1]->colour, (Rgba{255, 70, 60, 255}));
  EXPECT_EQ(p.count(Shape::Line), 4u);  // and the wreck's diagonals
}

}  // namespace client::stores_draw_test
