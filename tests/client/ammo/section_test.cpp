// The cut-open round painted into a recording painter: its outline, the
// shaped charge's front, a huge batch's bound and label, throw arrows.
#include "client/ammo/section.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "client/platform/recording_painter.hpp"
#include "sim/shell/shell_model.hpp"

namespace ammo_section_test {

using client::ammo::SectionView;
using client::painter::Primitive;
using client::painter::RecordingPainter;
using client::painter::Rgba;
using client::painter::Shape;

sim::ShellDesign stock(std::string_view name) { return sim::shell_model::stock_round(name).value(); }

std::vector<Primitive> painted(const sim::ShellDesign& round, float scale = 2000) {
  RecordingPainter p;
  client::ammo::paint_section(p, {{0, 0}, scale}, round, 0);
  return p.primitives;
}

std::size_t count_colour(const std::vector<Primitive>& all, Shape shape, Rgba colour) {
  return static_cast<std::size_t>(
      std::ranges::count_if(all, [&](const Primitive& x) { return x.shape == shape && x.colour == colour; }));
}

TEST(RoundSection, OutlineAndBodies) {
  const SectionView view{{10, 50}, 1000};
  const auto outline = client::ammo::body_outline(view, 0.1, 1.0, 0.5, 8);
  ASSERT_EQ(outline.size(), 20u);
  EXPECT_EQ(outline.front().x, 10.0f);
  EXPECT_NEAR(outline.front().y, 50 - 42.5f, 1e-3f);  // the base is 85 % of the width
  // A ball: half a calibre of cylinder, then a half-calibre nose to the tip.
  EXPECT_NEAR(outline[1].x, 60.0f, 1e-3f);
  EXPECT_NEAR(outline[9].x, 110.0f, 1e-3f);
  EXPECT_NEAR(outline[9].y, 50.0f, 1e-3f);

  // Solid shot: its body and no cavity.
  const std::vector<Primitive> ap = painted(stock("75 mm AP"));
  EXPECT_EQ(ap.front().shape, Shape::FillConvex);
  EXPECT_EQ(ap.front().colour, Rgba::opaque(112, 120, 132));
  EXPECT_EQ(std::ranges::count_if(ap, [](const Primitive& x) { return x.shape == Shape::FillRect; }), 0);

  // A shaped charge with a stand-off past 2 calibres: its charge stops 2
  // calibres short of the cavity's end.
  sim::ShellDesign heat = stock("105 mm HEAT");
  auto* shaped = std::get_if<sim::Body::ShapedCharge>(&heat.body.value);
  ASSERT_TRUE(shaped);
  shaped->standoff_calibres = 3;
  const std::vector<Primitive> h = painted(heat, 1000);
  std::vector<const Primitive*> rects;
  for (const Primitive& x : h)
    if (x.shape == Shape::FillRect) rects.push_back(&x);
  ASSERT_GE(rects.size(), 2u);
  EXPECT_NEAR(rects[0]->points[1].x - rects[1]->points[1].x, 2 * 105.0f, 1e-2f);
}

// A carrier of one batch of `count` small bomblets.
sim::ShellDesign storm(std::uint32_t count, bool mirrored, double direction, double spread) {
  sim::ShellDesign bomblet = stock("75 mm HE");
  bomblet.name = "bomblet";
  bomblet.caliber = 0.008;
  sim::ShellDesign c = stock("75 mm AP-cluster");
  auto* carrier = std::get_if<sim::Body::Carrier>(&c.body.value);
  EXPECT_TRUE(carrier);
  carrier->batches = {sim::Batch{count, bomblet, spread, direction, mirrored, false, 60}};
  return c;
}

TEST(RoundSection, PackingBoundAndLabel) {
  const Rgba explosive = Rgba::opaque(216, 119, 34);
  const std::vector<Primitive> many = painted(storm(20000, false, 0, 360), 2000);
  EXPECT_LE(count_colour(many, Shape::FillConvex, explosive), client::ammo::most_drawn);
  EXPECT_GT(count_colour(many, Shape::FillConvex, explosive), 100u);
  const auto label = std::ranges::find_if(many, [](const Primitive& x) { return x.shape == Shape::Text; });
  ASSERT_NE(label, many.end());
  EXPECT_EQ(label->text, "× 20000");
  const std::vector<Primitive> twice = painted(storm(20000, true, 0, 360), 2000);
  EXPECT_TRUE(std::ranges::any_of(twice, [](const Primitive& x) { return x.text == "× 40000"; }));
}

TEST(RoundSection, ThrowArrows) {
  const Rgba arrow = Rgba::opaque(255, 140, 40);
  const auto arrows = [&](bool mirrored, double direction, double spread) {
    return count_colour(painted(storm(4, mirrored, direction, spread), 2000), Shape::Line, arrow);
  };
  EXPECT_EQ(arrows(true, 0, 60), 1u);
  EXPECT_EQ(arrows(true, 90, 60), 2u);
  EXPECT_EQ(arrows(false, 90, 60), 1u);
  EXPECT_EQ(arrows(true, 90, 360), 0u);
  EXPECT_EQ(arrows(false, 0, 60), 0u);
}

}  // namespace ammo_section_test
