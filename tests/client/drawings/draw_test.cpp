// The drawing primitives and part looks, shot traces and damage, recorded.
#include "client/drawings/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <numbers>

#include "client/editor/editor_state.hpp"
#include "client/platform/recording_painter.hpp"
#include "sim/ballistics/shot.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/design/mount.hpp"
#include "sim/core/angles.hpp"

namespace client::draw_test {

using draw::ScreenMap;
using painter::Point;
using painter::RecordingPainter;
using painter::Rgba;
using painter::Shape;

TEST(Draw, GreyedAndFaded) {
  // White ends a third of the way from (18, 20, 24) to itself: 18 + 237/3 = 97, 20 + 235/3 = 98
  // and 24 + 231/3 = 101. The colour (18, 20, 24) is therefore the fixed point two lines down.
  EXPECT_EQ(draw::greyed({255, 255, 255, 255}), (Rgba{97, 98, 101, 255}));
  EXPECT_EQ(draw::greyed({0, 0, 0, 0}), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(draw::greyed(Rgba::opaque(18, 20, 24)), Rgba::opaque(18, 20, 24));
  EXPECT_EQ(draw::greyed(Rgba::opaque(0, 0, 0)).a, 255);
  // A translucent colour: its stored channels are multiplied by its alpha again.
  EXPECT_EQ(draw::greyed({255, 255, 255, 128}), (Rgba{49, 49, 51, 128}));
  // The channels are multiplied by the fade along with the alpha, then rounded: 215 x 0.85 =
  // 182.75 gives 183, and 255 x 0.85 = 216.75 gives 217 for both red and alpha.
  EXPECT_EQ(draw::fade(255, 215, 70, 0.85f), (Rgba{217, 183, 60, 217}));
  EXPECT_EQ(draw::fade(10, 20, 30, 0.0f), (Rgba{0, 0, 0, 0}));
  // A factor above 1 is not cut back to 1: the channels double, and the alpha stops at 255.
  EXPECT_EQ(draw::fade(10, 20, 30, 2.0f), (Rgba{20, 40, 60, 255}));
}

TEST(Draw, LabelSitsOnItsPlate) {
  RecordingPainter p;
  draw::label(p, {100, 100}, {painter::Across::Right, painter::Down::Bottom}, "Tank", Rgba::opaque(1, 2, 3));
  ASSERT_EQ(p.primitives.size(), 2u);
  const painter::Primitive& plate = p.primitives[0];
  const painter::Primitive& text = p.primitives[1];
  ASSERT_EQ(plate.shape, Shape::FillRect);
  EXPECT_EQ(plate.colour, (Rgba{0, 0, 0, 190}));
  EXPECT_FLOAT_EQ(plate.radius, 3.0f);
  // The size comes from the same painter that recorded the label, so the expected corners follow
  // its text measure instead of fixed numbers.
  const Point extent = p.text_size(13, "Tank");
  // The text's bottom-right corner at the anchor, the plate 3 points beyond.
  EXPECT_EQ(text.points[0], (Point{100 - extent.x, 100 - extent.y}));
  EXPECT_FLOAT_EQ(text.size, 13.0f);
  EXPECT_EQ(plate.points[0], (Point{100 - extent.x - 3, 100 - extent.y - 3}));
  EXPECT_EQ(plate.points[1], (Point{103, 103}));
  // An empty text still has its plate, 6 points wide.
  p.clear();
  draw::label(p, {0, 0}, {}, "", Rgba::opaque(1, 2, 3));
  // With no text the width is the 3 point margin on both sides, 3 + 3.
  EXPECT_FLOAT_EQ(p.primitives[0].points[1].x - p.primitives[0].points[0].x, 6.0f);
}

TEST(Draw, FullCirclesClose) {
  const ScreenMap map{{100, 100}, 50};
  RecordingPainter p;
  sim::StructArc full{{0, 0}, 1.0, 0.0, sim::two_pi, 0};
  sim::StructArc half{{0, 0}, 1.0, 0.0, std::numbers::pi, 0};
  draw::draw_arc(p, map, full, {}, {1.5f, Rgba::opaque(255, 255, 255)});
  draw::draw_arc(p, map, half, {}, {1.5f, Rgba::opaque(255, 255, 255)});
  ASSERT_EQ(p.primitives.size(), 2u);
  // Compared exactly, not within a tolerance: the last point of a full turn has to coincide with
  // the first, or the circle would show a gap.
  EXPECT_EQ(p.primitives[0].points.front(), p.primitives[0].points.back());
  EXPECT_NE(p.primitives[1].points.front(), p.primitives[1].points.back());
  // Half a turn from (150, 100) about the centre (100, 100) with a radius of 1 m x 50 points ends
  // at x = 100 - 50.
  EXPECT_EQ(p.primitives[1].points.back(), (Point{50, 100}));
  // The arc points map y upward.
  const auto pts = draw::arc_points(map, {0, 0}, 1.0, 0.0, std::numbers::pi / 2, 2);
  // Two steps make three points, since both ends of the arc are included.
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0], (Point{150, 100}));
  // A quarter turn points up in the world, which is a smaller y on the screen: 100 - 50 = 50.
  EXPECT_NEAR(pts[2].y, 50, 1e-4);
}

TEST(Draw, Wounds) {
  const ScreenMap map{{0, 0}, 100};
  RecordingPainter p;
  // The first mark starts and ends at one point with radius 0. The second is 0.5 m long with a
  // radius of 0.02 m, 2 points at this scale, hence the widths 2 x 2 + 2 = 6 and 2 x 2 = 4 below.
  const draw::WoundMark marks[] = {{{1, 1}, {1, 1}, 0.0, 0.0}, {{0, 0}, {0.5, 0}, 0.0, 0.02}};
  draw::draw_wounds(p, map, marks);
  // Two primitives for the point wound, then six for the channel. Its rim starts at index 2 and
  // its hole at index 5, so the hole is painted over the rim and leaves a border of 1 point a
  // side.
  ASSERT_EQ(p.primitives.size(), 2u + 6u);
  // A point wound of radius 0: two discs, 2.5 and 1.5 points.
  EXPECT_EQ(p.primitives[0].shape, Shape::Disc);
  EXPECT_FLOAT_EQ(p.primitives[0].radius, 2.5f);
  EXPECT_EQ(p.primitives[0].colour, (Rgba{150, 70, 30, 255}));
  EXPECT_FLOAT_EQ(p.primitives[1].radius, 1.5f);
  // A channel: its rim 2r + 2 wide, then its hole 2r.
  EXPECT_EQ(p.primitives[2].shape, Shape::Line);
  EXPECT_FLOAT_EQ(p.primitives[2].width, 6.0f);
  EXPECT_FLOAT_EQ(p.primitives[5].width, 4.0f);
  EXPECT_EQ(p.primitives[5].colour, (Rgba{14, 14, 16, 255}));
}

TEST(Draw, TrackLinksAndEdges) {
  struct Case {
    double length;
    double scale;
    std::size_t links;
  };
  // The first and third tracks are both 50 points long on the screen, yet have 2 links and none,
  // so the length on the screen alone does not settle the count. The first and last are the same
  // track at two scales: zoomed out, its links go.
  for (const Case c : {Case{0.5, 100, 2}, Case{10, 100, 13}, Case{10, 5, 0}, Case{0.5, 20, 0}}) {
    RecordingPainter p;
    sim::Track t{{0, 0}, {c.length, 0}, 0.4};
    draw::draw_track(p, {{0, 0}, c.scale}, t, {}, {});
    // Lines stand for links here, so this count also requires that the outline is not drawn with
    // Line primitives.
    EXPECT_EQ(p.count(Shape::Line), c.links) << c.length << " m at " << c.scale;
    // The fill has to come first and the edge last, as later primitives cover earlier ones.
    EXPECT_EQ(p.primitives.front().shape, Shape::FillConvex);
    EXPECT_EQ(p.primitives.back().width, 1.2f);
  }
  RecordingPainter p;
  draw::PartLook look;
  // With both flags set the edge still has a single colour, the same red that the engine test
  // expects for this pair.
  look.flagged = look.selected = true;
  draw::draw_track(p, {{0, 0}, 50}, sim::Track{{0, 0}, {2, 0}, 0.4}, {}, look);
  EXPECT_EQ(p.primitives.back().width, 2.0f);
  EXPECT_EQ(p.primitives.back().colour, (Rgba{255, 60, 60, 255}));
}

TEST(Draw, EngineLabelOnlyWhenItFits) {
  sim::Engine e{"main", {0, 0}, 0.0, 300000.0};
  // P = 2.2, L = 1.876: 44 points need a scale of at least 23.45, 11 points
  // across (P/L = 1.173 m) less.
  struct Case {
    double scale;
    float fade;
    bool label;
  };
  // At 30 the engine is 1.876 x 30 = 56 points long and 35 across, enough for the label; at 20 it
  // is 37.5 points long, short of 44. The last case has the room but is too faded to be labelled.
  for (const Case c : {Case{30, 1.0f, true}, Case{20, 1.0f, false}, Case{30, 0.3f, false}}) {
    RecordingPainter p;
    draw::draw_engine(p, {{0, 0}, c.scale}, e, {}, {.fade = c.fade});
    EXPECT_EQ(p.texts(), c.label ? std::vector<std::string>{"300 kW"} : std::vector<std::string>{});
  }
  RecordingPainter p;
  draw::draw_engine(p, {{0, 0}, 30}, e, {}, {.selected = true, .flagged = true});
  EXPECT_EQ(p.of(Shape::Polyline)[0]->colour, (Rgba{255, 60, 60, 255}));
}

TEST(Draw, GunLook) {
  sim::Gun g = sim::Gun::standard(0.1);
  RecordingPainter p;
  draw::draw_gun_look(p, {{0, 0}, 100}, g, {}, {.highlighted = true});
  // The recoil space outline, then the breech and the barrel filled and edged.
  ASSERT_EQ(p.count(Shape::FillConvex), 2u);
  // One outline more than there are fills: the recoil space is edged but not filled.
  ASSERT_EQ(p.count(Shape::Polyline), 3u);
  // The recoil outline keeps its faint grey although the gun is highlighted; index 2, the breech's
  // edge after its fill at index 1, takes the highlight colour.
  EXPECT_EQ(p.primitives[0].colour, draw::fade(122, 130, 142, 0.45f));
  EXPECT_EQ(p.primitives[2].colour, (Rgba{255, 235, 120, 255}));
  // The barrel is 1.6 calibres wide: 16 points at 100 points per metre.
  const auto* barrel = p.of(Shape::FillConvex)[1];
  // Negative because point 3 lies above point 0 and screen y grows downward; 1.6 x 0.1 m x 100 =
  // 16.
  EXPECT_FLOAT_EQ(barrel->points[3].y - barrel->points[0].y, -16.0f);
}

TEST(Draw, PartOutlines) {
  sim::Blueprint d("doors");
  d.add_rect(-2, -1, 2, 1);
  d.doors.push_back(sim::Door("side", {0, 1}, 0.0, 0.6));
  EditorState editor(d);
  RecordingPainter p;
  const painter::Stroke white{2.0f, Rgba::opaque(255, 255, 255)};
  draw::draw_part_outline(p, {{0, 0}, 10}, editor, Picked::of(Picked::Kind::Tank, 3), white);
  // Index 1 is one past the single door. A pick that names no part of the design must draw
  // nothing, since the checks below count on an empty recording.
  draw::draw_part_outline(p, {{0, 0}, 10}, editor, Picked::of(Picked::Kind::Door, 1), white);
  EXPECT_TRUE(p.primitives.empty());
  // At 10 points per metre a door of 9 cm is drawn 5 points thick.
  draw::draw_part_outline(p, {{0, 0}, 10}, editor, Picked::of(Picked::Kind::Door, 0), white);
  ASSERT_EQ(p.primitives.size(), 1u);
  const auto& q = p.primitives[0].points;
  // Points 0 and 3 span the thickness, where 0.09 m x 10 = 0.9 points is raised to 5. Points 0 and
  // 1 span the width, 0.6 m x 10 = 6 points, which is left as it is.
  EXPECT_NEAR(std::hypot(q[3].x - q[0].x, q[3].y - q[0].y), 5.0, 1e-4);
  EXPECT_NEAR(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y), 6.0, 1e-4);
}

TEST(Draw, ShotTrace) {
  sim::ShotResult r;
  sim::TraceSegment inside;
  // A segment with a medium counts as armour; the default one after it is the flight through air.
  inside.medium = sim::MaterialId{2};
  r.segments = {inside, sim::TraceSegment{}};
  auto event = [](sim::EventKind kind, std::uint32_t projectile) {
    sim::Event e;
    e.event = std::move(kind);
    e.projectile = projectile;
    return e;
  };
  r.events = {event({sim::EventKind::Impact{}}, 0), event({sim::EventKind::Perforation{}}, 0),
              event({sim::EventKind::Perforation{}}, 3), event({sim::EventKind::Detonation{sim::BurstSite::Buried}}, 0),
              event({sim::EventKind::Detonation{}}, 0)};
  draw::TracePoints points;
  // The middle number is an index into the result's segments. There are two of those, so 7 is out
  // of range and that piece has to be skipped.
  points.segments = {{{0, 0}, 0, {1, 0}}, {{1, 0}, 1, {2, 0}}, {{1, 0}, 7, {2, 0}}};
  for (std::size_t i = 0; i < r.events.size(); ++i) points.events.push_back({i, {1, 1}});
  RecordingPainter p;
  draw::draw_shot_trace(p, {{0, 0}, 10}, r, points, 1.0f);
  // In armour 4 points wide and lightened; in the air 1.8 points and faded.
  EXPECT_EQ(p.primitives[0].width, 4.0f);
  // Halfway from the trace colour (255, 215, 70) to white: (215 + 255) / 2 = 235 and (70 + 255) /
  // 2 = 162, rounded down.
  EXPECT_EQ(p.primitives[0].colour, (Rgba{255, 235, 162, 255}));
  EXPECT_EQ(p.primitives[1].width, 1.8f);
  EXPECT_EQ(p.primitives[1].colour, (Rgba{217, 183, 60, 217}));
  // The third piece names no segment; the impact has no mark.
  ASSERT_EQ(p.primitives[2].shape, Shape::Circle);
  // Projectile 0's perforation has a ring of 6 points, projectile 3's one of 3.
  EXPECT_FLOAT_EQ(p.primitives[2].radius, 6.0f);
  EXPECT_FLOAT_EQ(p.primitives[3].radius, 3.0f);
  // A buried burst's rays run from 4 to 8 points, any other's to 11.
  auto ray_length = [](const painter::Primitive& l) {
    return std::hypot(l.points[1].x - l.points[0].x, l.points[1].y - l.points[0].y);
  };
  EXPECT_NEAR(ray_length(p.primitives[4]), 4.0, 1e-4);
  EXPECT_NEAR(ray_length(p.primitives[13]), 7.0, 1e-4);
  // Two trace lines and two rings, then nine primitives per burst, which is why the second burst's
  // first ray is at index 13.
  EXPECT_EQ(p.primitives.size(), 4u + 9u + 9u);
  // Faded to nothing, nothing is visible.
  p.clear();
  draw::draw_shot_trace(p, {{0, 0}, 10}, r, points, 0.0f);
  // Primitives may still be recorded at fade 0, so the test asks whether they can be seen, not
  // whether the list is empty.
  for (const auto& prim : p.primitives) EXPECT_FALSE(prim.visible());
}

TEST(Draw, ShotDamage) {
  sim::ShotResult r;
  r.craters = {{0, {0, 0}, 0.0, 2.0, 0}, {1, {0, 0}, 0.1, 0.5, 0}};
  r.holes = {{0, {0, 0}, {1, 0}, 0.001, true, 0.5, 0}, {1, {0, 0}, {1, 0}, 0.001, false, 0.5, 0}};
  // Target 0 stands 1 m along x and target 1 has no pose, so damage recorded on target 1 cannot be
  // placed and is left out.
  auto pose_of = [](std::size_t target) -> std::optional<sim::Pose> {
    if (target == 0) return sim::Pose{{1, 0}, 0.0};
    return std::nullopt;
  };
  RecordingPainter p;
  draw::draw_shot_damage(p, {{0, 0}, 100}, r, pose_of, 1.9, {18, 20, 24}, 1.0f);
  // The crater made at 2 s waits; the other crater and hole have no pose.
  ASSERT_EQ(p.primitives.size(), 1u);
  // The hole's 0.001 m is a tenth of a point at this scale, so the width is held at a minimum of
  // 1.5 points.
  EXPECT_FLOAT_EQ(p.primitives[0].width, 1.5f);
  // Damage is stored in the target's own frame: (0, 0) there is 1 m along x in the world, 100
  // points on the screen.
  EXPECT_EQ(p.primitives[0].points[0], (Point{100, 0}));
  p.clear();
  // An infinite time lets through damage of whatever time, so the crater of 2 s now joins the hole
  // of 0.5 s.
  draw::draw_shot_damage(p, {{0, 0}, 100}, r, pose_of, INFINITY, {18, 20, 24}, 1.0f);
  ASSERT_EQ(p.primitives.size(), 3u);
  // The crater is drawn ahead of the hole and, although its size is 0, still 2 points in radius,
  // in the colour passed to the call.
  EXPECT_FLOAT_EQ(p.primitives[0].radius, 2.0f);
  EXPECT_EQ(p.primitives[0].colour, Rgba::opaque(18, 20, 24));
}

}  // namespace client::draw_test
