// The fog of war view: cell sizes, the raster's coverage, which views are
// computed again, and when the texture is made again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include <numbers>

#include "client/drive/drive_state.hpp"
#include "client/drive/fog_ui.hpp"
#include "client/platform/recording_painter.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace client {
namespace fog_ui_test {

using painter::RecordingPainter;
using painter::Shape;

const sim::Vehicle& casemate() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

// A bare map with fog, `count` units of team 0 standing 30 m apart along x.
DriveState fogged(std::size_t count, double half_size = 1000.0) {
  sim::World w = *sim::World::make(half_size, 1);
  for (std::size_t i = 0; i < count; ++i)
    w.add_unit(sim::Unit("viewer", 0, sim::Brain{sim::Brain::Dummy{}}, casemate(),
                         sim::Pose{{30.0 * static_cast<double>(i), 0.0}, 0.0}));
  w.vision = sim::Vision{};
  return DriveState::remote(std::move(w), 0);
}

const drive_ui::ScreenRect screen{0, 0, 800, 600};
const drive_ui::WorldToScreen centred{{400, 300}, 4.0};

TEST(FogUi, CellSizeIsAboutFourPoints) {
  EXPECT_EQ(fog_ui::cell_size(4.0), 1.0);
  EXPECT_EQ(fog_ui::cell_size(32.0), 0.125);
  EXPECT_EQ(fog_ui::cell_size(1.0), 2.0);  // 4 m, clamped
  EXPECT_EQ(fog_ui::cell_size(3.0), 1.0);  // 2^round(0.415)
  EXPECT_EQ(fog_ui::cell_size(0.0), 2.0);
  EXPECT_EQ(fog_ui::cell_size(1000.0), 0.125);
}

TEST(FogUi, RasterCoversByArea) {
  fog_ui::Raster r;
  r.width = 4;
  r.height = 4;
  r.stride = 6;
  r.cells.assign(24, 0.0f);
  const auto covered = [&] {
    std::vector<float> out;
    for (std::uint32_t row = 0; row < r.height; ++row) {
      float sum = 0;
      for (std::uint32_t col = 0; col < r.width; ++col) out.push_back(std::abs(sum += r.cells[row * r.stride + col]));
    }
    std::fill(r.cells.begin(), r.cells.end(), 0.0f);
    return out;
  };
  // A whole cell; then a cell's worth straddling four cells; then a
  // triangle over the right edge, whose spill lands in the spare cells.
  const std::array<std::array<float, 2>, 4> whole{{{1, 1}, {2, 1}, {2, 2}, {1, 2}}};
  r.polygon(whole);
  std::vector<float> c = covered();
  for (std::size_t i = 0; i < c.size(); ++i) EXPECT_NEAR(c[i], i == 5 ? 1.0f : 0.0f, 1e-6f) << i;
  const std::array<std::array<float, 2>, 4> straddle{{{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}};
  r.polygon(straddle);
  c = covered();
  for (const std::size_t i : {0u, 1u, 4u, 5u}) EXPECT_NEAR(c[i], 0.25f, 1e-6f);
  EXPECT_NEAR(c[2], 0.0f, 1e-6f);
  const std::array<std::array<float, 2>, 3> sloped{{{0, 0}, {8, 4}, {0, 4}}};
  r.polygon(sloped);
  c = covered();
  float total = 0;
  for (const float v : c) total += v;
  EXPECT_NEAR(total, 12.0f, 1e-4f);  // the part within the raster: 16 less the corner triangle of 4
  EXPECT_NEAR(c[3], 0.0f, 1e-6f);    // the top right cell lies above the edge
  EXPECT_NEAR(c[12], 1.0f, 1e-6f);

  // An edge that ends on the left side after eight rows: summed row by
  // row, its running x drifts below 0 by a rounding error, which must not
  // reach a cell left of the row.
  r.width = 273;
  r.height = 20;
  r.stride = 275;
  r.cells.assign(275 * 20, 0.0f);
  const std::array<std::array<float, 2>, 3> drifting{{{3.86428142f, 2.13837004f}, {0.0f, 8.24073792f}, {-2.0f, 2.0f}}};
  r.polygon(drifting);
  total = 0;
  for (const float v : covered()) total += v;
  // The triangle cut at x = 0, where its third edge meets the side at y0.
  const float y0 = 2.0f + 0.13837004f * 2.0f / 5.86428142f;
  EXPECT_NEAR(std::abs(total), 0.5f * 3.86428142f * (8.24073792f - y0), 0.01f);
  r.width = 20;
  r.height = 40;
  r.stride = 22;
  r.cells.assign(22 * 40, 0.0f);
  std::vector<std::array<float, 2>> circle;
  for (int j = 0; j < 48; ++j) {
    const double a = 2.0 * std::numbers::pi * j / 48.0;
    circle.push_back({static_cast<float>(0.3 + 10.0 * std::cos(a)), static_cast<float>(20.0 + 10.0 * std::sin(a))});
  }
  r.polygon(circle);
  c = covered();
  total = 0;
  for (const float v : c) total += std::min(v, 1.0f);
  EXPECT_NEAR(total, 160.0f, 6.0f);  // a little over half of a 48-gon's 312 m²
}

TEST(FogUi, NothingWithoutFogOrAViewingTeam) {
  fog_ui::reset_cache();
  DriveState d = fogged(1);
  RecordingPainter p;
  d.world->vision.reset();
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_TRUE(p.primitives.empty());
  d.world->vision = sim::Vision{};
  d.viewer = Viewer{Viewer::Team{std::nullopt, 0, {}}};
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_TRUE(p.primitives.empty());
  // A team with no living unit sees nothing: the whole visible map is fogged.
  d.viewer = Viewer{Viewer::Team{std::uint8_t{3}, 0, {}}};
  fog_ui::draw_fog(p, screen, centred, d);
  ASSERT_EQ(p.count(Shape::FillRect), 1u);
  EXPECT_EQ(p.of(Shape::FillRect)[0]->colour, (painter::Rgba{0, 0, 0, 150}));
  EXPECT_EQ(p.of(Shape::FillRect)[0]->points, (std::vector<painter::Point>{{0, 0}, {800, 600}}));
}

TEST(FogUi, AWideViewDoublesItsCells) {
  fog_ui::reset_cache();
  DriveState d = fogged(1, 5000.0);
  d.world->vision->settings.view_range = 2000.0;
  RecordingPainter p;
  // 3840 points at 4 a metre: 960 m across from −480 m, a fifth more each side.
  fog_ui::draw_fog(p, {0, 0, 3840, 400}, {{1920, 200}, 4.0}, d);
  const fog_ui::Report& r = fog_ui::last_report();
  EXPECT_EQ(r.cell, 2.0);
  EXPECT_EQ(r.width, 672u);
  EXPECT_EQ(r.bounds[0], -672.0);
  EXPECT_EQ(r.bounds[2], 672.0);
  ASSERT_EQ(p.counted.loads, 1u);
  EXPECT_EQ(p.counted.names, std::vector<std::string>{"fog of war"});
  EXPECT_EQ(p.counted.last_width, 672u);
  EXPECT_EQ(p.count(Shape::Image), 1u);
}

TEST(FogUi, ViewsAreComputedAgainOnlyWhenTheirUnitsMove) {
  fog_ui::reset_cache();
  DriveState d = fogged(5);
  RecordingPainter p;
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_EQ(fog_ui::last_report().computed, 5u);
  EXPECT_EQ(p.counted.loads, 1u);

  // Standing still: no view and no texture made again; the mask is drawn again.
  p.clear();
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_EQ(fog_ui::last_report().computed, 0u);
  EXPECT_FALSE(fog_ui::last_report().rebuilt);
  EXPECT_EQ(p.counted.replaces, 0u);
  EXPECT_EQ(p.count(Shape::Image), 1u);

  // Everyone 0.5 m on: four this frame, the fifth in the next.
  for (sim::Unit& u : d.world->units) u.pose.pos.y += 0.5;
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_EQ(fog_ui::last_report().computed, 4u);
  EXPECT_EQ(p.counted.replaces, 1u);
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_EQ(fog_ui::last_report().computed, 1u);
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_EQ(fog_ui::last_report().computed, 0u);
  // Past a metre every mover counts.
  for (sim::Unit& u : d.world->units) u.pose.pos.y += 1.5;
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_EQ(fog_ui::last_report().computed, 5u);
  // New fog settings drop every view.
  d.world->vision->settings.hearing = 40.0;
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_EQ(fog_ui::last_report().computed, 5u);
  EXPECT_EQ(p.counted.loads, 1u);  // the texture is overwritten in place
}

// The alpha of the fog mask at a world point, from the last image made.
int alpha_at(const RecordingPainter& p, sim::Vec2 at) {
  const fog_ui::Report& r = fog_ui::last_report();
  const auto col = static_cast<std::size_t>((at.x - r.bounds[0]) / r.cell);
  const auto row = static_cast<std::size_t>((r.bounds[3] - at.y) / r.cell);
  return p.counted.last_rgba[(row * r.width + col) * 4 + 3];
}

TEST(FogUi, HearingAndOverlappingViewsClearTheFog) {
  fog_ui::reset_cache();
  DriveState d = fogged(2);
  RecordingPainter p;
  // Two viewers 30 m apart whose sight overlaps: the overlap is clear, not
  // cleared twice; far off it is fogged.
  fog_ui::draw_fog(p, screen, centred, d);
  EXPECT_EQ(alpha_at(p, {15.0, 5.0}), 0);
  EXPECT_EQ(alpha_at(p, {0.5, 0.5}), 0);
  // No sight and no hearing: fogged everywhere.
  d.world->vision->settings.view_range = 0.0;
  d.world->vision->settings.hearing = 0.0;
  fog_ui::draw_fog(p, screen, centred, d);
  // The sight box is empty: the visible map is fogged flat.
  ASSERT_GE(p.primitives.size(), 2u);
  EXPECT_EQ(p.primitives.back().shape, Shape::Unclip);
  EXPECT_EQ(p.primitives[p.primitives.size() - 2].shape, Shape::FillRect);
  // Hearing alone clears a circle round each viewer.
  d.world->vision->settings.hearing = 10.0;
  fog_ui::draw_fog(p, screen, centred, d);
  const sim::Vec2 eye = d.world->units[0].com();
  EXPECT_EQ(alpha_at(p, eye + sim::Vec2{0.5, 0.5}), 0);
  EXPECT_EQ(alpha_at(p, eye + sim::Vec2{9.0, 9.0}), 150);
}

}  // namespace fog_ui_test
}  // namespace client
