/*
 * Draws hit pictures of a small made-up vehicle into a RecordingPainter and checks the shapes that
 * come out. The helpers build a hull with an engine and hits on its front edge; a test then
 * changes the reports, the pin or the clock before calling draw_picture. Shapes are told apart by
 * line width or radius, since the recorder keeps no link to the part or hit they stand for. Most
 * tests use the still clock, and the last one freezes a frame of the lead-in.
 */
#include "client/range/hit_picture.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "client/platform/recording_painter.hpp"

namespace hit_picture_test {

namespace hp = client::hit_preview;
namespace hr = sim::hit_report;
using client::painter::Point;
using client::painter::Primitive;
using client::painter::RecordingPainter;
using client::painter::Shape;

// An axis-aligned part with one filled quad and four outline edges, so a drawn part adds four
// lines to the counts. The corners go round in order, and the modulo joins the last back to the
// first.
hp::PartShape box(sim::Part part, sim::Vec2 lo, sim::Vec2 hi) {
  hp::PartShape s;
  s.part = part;
  const std::array<sim::Vec2, 4> c{sim::Vec2{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  s.quads.push_back({c, client::painter::Rgba::opaque(120, 120, 120)});
  for (std::size_t k = 0; k < 4; ++k) s.edges.push_back({c[k], c[(k + 1) % 4]});
  return s;
}

// A hull of 4 m by 2 m with an engine in its back half.
std::shared_ptr<const hp::Geometry> geometry() {
  auto g = std::make_shared<hp::Geometry>();
  g->parts = {box(sim::Part{sim::Part::Hull{}}, {-2, -1}, {2, 1}),
              box(sim::Part{sim::Part::Engine{0}}, {-1.8, -0.5}, {-0.8, 0.5})};
  // The bounds are the hull's, which also enclose the engine.
  g->min = {-2, -1};
  g->max = {2, 1};
  return g;
}

// One penetrating path flying towards negative x. It names no damaged parts, so the engine counts
// as untouched until a test fills in `parts`.
sim::HitReport hit(sim::Vec2 entry) {
  sim::HitReport r;
  r.shell = "75 mm AP";
  r.outcome = hr::Outcome::Penetrated;
  hr::HitPath p;
  p.name = r.shell;
  p.outcome = hr::Outcome::Penetrated;
  p.entry = entry;
  p.dir_in = {-1, 0};
  r.paths.push_back(p);
  return r;
}

hp::Picture picture(std::size_t hits) {
  hp::Picture p;
  p.geometry = geometry();
  // Entries lie 0.1 m apart, so labels do not share a point unless a test makes them.
  for (std::size_t i = 0; i < hits; ++i) p.hits.emplace_back(hit({2.0, 0.1 * static_cast<double>(i)}), i + 1);
  return p;
}

// At 60 points a metre the 4 m hull takes 240 of the 300 points in height, leaving 30 at either
// end. Positive x points up, so the entry at (2, 0) lands on (100, 30).
constexpr hp::Rect rect{{0, 0}, {200, 300}};
const hp::PlayClock still{hp::PlayClock::Still{}};

// Widths are compared exactly, so the figure passed in must be the very one the drawing uses.
std::size_t lines_of_width(const RecordingPainter& p, float width) {
  std::size_t n = 0;
  for (const Primitive* l : p.of(Shape::Line))
    if (l->width == width) ++n;
  return n;
}

TEST(HitPicture, OneHitHasNoLabelAndAnUntouchedEngineIsLeftOut) {
  RecordingPainter p;
  hp::draw_picture(p, rect, picture(1), 1.0f, still);
  EXPECT_TRUE(p.texts().empty());
  EXPECT_EQ(lines_of_width(p, 1.0f), 4u);  // the hull's outline
  EXPECT_EQ(lines_of_width(p, 0.8f), 0u);  // no engine
  EXPECT_EQ(p.count(Shape::FillMesh), 1u);
  // The entry ring.
  ASSERT_EQ(p.count(Shape::Circle), 1u);
  EXPECT_EQ(p.of(Shape::Circle)[0]->radius, 3.5f);

  hp::Picture all = picture(1);
  all.all_parts = true;
  // The recorder adds up what it is given, so it is emptied before a second drawing is counted.
  p.clear();
  hp::draw_picture(p, rect, all, 1.0f, still);
  EXPECT_EQ(lines_of_width(p, 0.8f), 4u);
}

TEST(HitPicture, APartDamagedThenDestroyedIsDrawnDestroyedAboveTheRest) {
  hp::Picture pic = picture(2);
  pic.hits[0].report.parts = {{sim::Part{sim::Part::Engine{0}}, "the engine", 0.2, false, 0.0}};
  pic.hits[1].report.parts = {{sim::Part{sim::Part::Engine{0}}, "the engine", 0.5, true, 0.0}};
  RecordingPainter p;
  hp::draw_picture(p, rect, pic, 1.0f, still);
  // The two reports disagree on the engine; the destroyed state wins, and the part is outlined
  // once, not once per hit.
  EXPECT_EQ(lines_of_width(p, 2.0f), 4u);
  EXPECT_EQ(lines_of_width(p, 1.5f), 0u);
  const auto lines = p.of(Shape::Line);
  EXPECT_EQ(lines[7]->width, 2.0f);  // the hull's four, then the engine's, widest last
  EXPECT_EQ(lines[7]->colour, client::painter::Rgba::opaque(255, 100, 90));
}

TEST(HitPicture, LabelsOnOnePointStepRight) {
  hp::Picture pic = picture(2);
  // Both hits now enter at the same point, which would put their labels on top of each other.
  pic.hits[1].report.paths[0].entry = pic.hits[0].report.paths[0].entry;
  RecordingPainter p;
  hp::draw_picture(p, rect, pic, 1.0f, still);
  const auto texts = p.of(Shape::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text, "1");
  EXPECT_EQ(texts[1]->text, "2");
  EXPECT_FLOAT_EQ(texts[1]->points[0].x - texts[0]->points[0].x, 13.0f);
  EXPECT_FLOAT_EQ(texts[1]->points[0].y, texts[0]->points[0].y);
  pic.pinned = 2;
  p.clear();
  hp::draw_picture(p, rect, pic, 1.0f, still);
  // A pinned hit is shown alone, so it needs no number.
  EXPECT_TRUE(p.texts().empty());
}

TEST(HitPicture, OlderHitsAreDots) {
  RecordingPainter p;
  hp::draw_picture(p, rect, picture(6), 1.0f, still);
  std::size_t dots = 0;
  for (const Primitive* d : p.of(Shape::Disc))
    if (d->radius == 2.2f) ++dots;
  // Six hits less the four recent ones leaves two dots, which get neither ring nor label.
  EXPECT_EQ(dots, 2u);
  EXPECT_EQ(p.count(Shape::Circle), 4u);  // entry rings of the four recent hits
  EXPECT_EQ(p.texts().size(), 4u);
}

TEST(HitPicture, TheLeadInDrawsOnlyTheIncomingShell) {
  hp::Picture pic = picture(1);
  // The timeline is copied, changed and put back rather than edited in place.
  auto t = std::make_shared<hp::Timeline>(*pic.hits[0].timeline);
  t->paths.resize(1);
  t->paths[0].arrives = true;
  t->paths[0].at = {2.0, 0.0};
  pic.hits[0].timeline = t;
  // This piece gives the drawing something to hold back: it must not show before the shell has
  // arrived.
  pic.hits[0].report.paths[0].pieces = {{sim::Vec2{2.0, 0.0}, sim::Vec2{0.0, 0.0}, true}};
  // Half way through the lead-in: progress stays at -1 and flight time at 0 until the flight
  // itself starts.
  const hp::HitPlay::Playing lead{0.5, -1.0, 0.0, 2.15, hp::Pace::Slow};
  RecordingPainter p;
  hp::draw_picture(p, rect, pic, 1.0f, hp::PlayClock{hp::PlayClock::Frame{lead}});
  EXPECT_EQ(p.count(Shape::Circle), 0u);  // no entry ring yet
  EXPECT_EQ(lines_of_width(p, 3.2f), 0u);  // no piece
  EXPECT_EQ(lines_of_width(p, 1.2f), 1u);  // the trail
  EXPECT_EQ(lines_of_width(p, 2.4f), 1u);  // its bright tail
  ASSERT_EQ(p.count(Shape::Disc), 1u);
  // 60 points a metre; the arrival at (100, 30) is 0.5 m below the top
  // edge, so the trail starts 0.8 m back, at -18, and the shell is halfway.
  const Primitive* trail = nullptr;
  for (const Primitive* l : p.of(Shape::Line))
    if (l->width == 1.2f) trail = l;
  // Stops the test here if no trail was drawn, before the pointer is used.
  ASSERT_TRUE(trail);
  EXPECT_NEAR(trail->points[0].x, 100.0f, 1e-3);
  EXPECT_NEAR(trail->points[0].y, -18.0f, 1e-3);
  // The trail's far end is the shell: half of the 48 points from -18 to 30 is 24, and -18 + 24 =
  // 6.
  EXPECT_NEAR(trail->points[1].y, 6.0f, 1e-3);
}

}  // namespace hit_picture_test
