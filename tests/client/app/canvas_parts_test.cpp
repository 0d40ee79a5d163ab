// Every part of every design of the Samples menu, the stock enemies among
// them, painted one by one into a recording painter: each paints something
// visible, and every kind of part is met on the way. In a turret's scope the
// hull's parts are drawn grey.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <map>
#include <string>

#include "client/app/app.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/recording_painter.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace client::canvas_parts_test {

using app::PartLayer;

namespace {

constexpr std::array all_layers{PartLayer::Track, PartLayer::Engine, PartLayer::Tank,    PartLayer::Rack,
                                PartLayer::ScrapBin, PartLayer::MedBay, PartLayer::Guns, PartLayer::Station,
                                PartLayer::Rail,  PartLayer::Arm,    PartLayer::Wheel,   PartLayer::Door};

const char* layer_name(PartLayer layer) {
  constexpr std::array names{"track", "engine", "tank", "rack", "scrap bin", "med bay",
                             "guns",  "station", "rail", "arm", "wheel",    "door"};
  return names[static_cast<std::size_t>(layer)];
}

std::size_t visible_count(const painter::RecordingPainter& p) {
  std::size_t n = 0;
  for (const painter::Primitive& prim : p.primitives) n += prim.visible() ? 1 : 0;
  return n;
}

}  // namespace

TEST(CanvasParts, EveryPartOfEverySampleAndStockDesignIsDrawn) {
  app_test::AppFrames frames;
  app::TavroselApp& a = *frames.app;
  std::map<PartLayer, std::size_t> parts, primitives;
  for (const Sample sample : menu_samples()) {
    a.load_sample(sample);
    frames.frame();
    const app::PartsFrame frame = a.parts_frame();
    for (const PartLayer layer : all_layers)
      for (std::size_t i = 0; i < a.part_count(layer); ++i) {
        painter::RecordingPainter p;
        a.draw_part(p, frame, layer, i);
        EXPECT_GT(visible_count(p), 0u) << label(sample) << ": " << layer_name(layer) << " " << i;
        ++parts[layer];
        primitives[layer] += p.primitives.size();
      }
  }
  for (const PartLayer layer : all_layers) {
    EXPECT_GT(parts[layer], 0u) << "no sample has a " << layer_name(layer);
    if (parts[layer] > 0)
      std::printf("%-10s %4zu parts, %6zu primitives, %.1f each\n", layer_name(layer), parts[layer],
                  primitives[layer], static_cast<double>(primitives[layer]) / parts[layer]);
  }
  // Past a list's end nothing is drawn.
  painter::RecordingPainter none;
  a.draw_part(none, a.parts_frame(), PartLayer::Tank, a.part_count(PartLayer::Tank));
  EXPECT_TRUE(none.primitives.empty());
}

TEST(CanvasParts, InATurretsScopeTheHullsPartsAreGrey) {
  app_test::AppFrames frames;
  app::TavroselApp& a = *frames.app;
  a.load_sample(Sample::CasemateTank);
  frames.frame();
  ASSERT_GT(a.part_count(PartLayer::Tank), 0u);
  auto colours = [&](PartLayer layer, std::size_t i) {
    painter::RecordingPainter p;
    a.draw_part(p, a.parts_frame(), layer, i);
    std::vector<painter::Rgba> out;
    for (const painter::Primitive& prim : p.primitives) out.push_back(prim.colour);
    return out;
  };
  const auto hull_tank = colours(PartLayer::Tank, 0);
  if (a.editor.design.turrets.empty()) GTEST_SKIP() << "the sample has no turret";
  a.editor.scope = Scope::of_turret(0);
  const auto turret_tank = colours(PartLayer::Tank, 0);
  ASSERT_EQ(hull_tank.size(), turret_tank.size());
  EXPECT_NE(hull_tank, turret_tank);
  // Grey: two thirds of the way to the canvas's background, so that no
  // channel is brighter than a third of full.
  for (const painter::Rgba& c : turret_tank)
    EXPECT_LE(std::max({c.r, c.g, c.b}), 100) << int(c.r) << " " << int(c.g) << " " << int(c.b);
}

}  // namespace client::canvas_parts_test
