// The crew floor view of sample designs, the stations and the person figure
// by scale, the hurt and the dead, and a unit's crew, recorded.
#include "client/drawings/crew_draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/labels.hpp"
#include "client/platform/recording_painter.hpp"
#include "sim/crew/layout.hpp"
#include "sim/crew/member.hpp"
#include "sim/unit/unit.hpp"

namespace client::crew_draw_test {

using crew_draw::FloorView;
using crew_draw::PersonLook;
using crew_draw::StationMarks;
using draw::ScreenMap;
using painter::Primitive;
using painter::RecordingPainter;
using painter::Rgba;
using painter::Shape;

constexpr std::size_t loader = 2;

TEST(CrewDraw, RolesHaveTheirColoursAndLetters) {
  EXPECT_EQ(crew_draw::role_colour(0), (Rgba{110, 175, 255, 255}));
  EXPECT_EQ(crew_draw::role_colour(loader), (Rgba{255, 185, 70, 255}));
  EXPECT_EQ(crew_draw::role_letter(3), "C");
  EXPECT_EQ(crew_draw::role_letter(99), "S");  // past the table: the last
}

TEST(CrewDraw, MixRoundsAndClamps) {
  EXPECT_EQ(crew_draw::mix(Rgba{0, 0, 0, 10}, Rgba{255, 255, 255, 255}, 0.5f), (Rgba{128, 128, 128, 255}));
  EXPECT_EQ(crew_draw::mix(Rgba{10, 20, 30, 255}, Rgba{200, 200, 200, 255}, 2.0f), (Rgba{200, 200, 200, 255}));
  EXPECT_EQ(crew_draw::mix(Rgba{10, 20, 30, 255}, Rgba{200, 200, 200, 255}, -1.0f), (Rgba{10, 20, 30, 255}));
}

TEST(CrewDraw, StationsByScale) {
  auto at = [](double scale, StationMarks marks = {}) {
    RecordingPainter p;
    crew_draw::draw_station(p, {{0, 0}, scale}, 0, 0, loader, marks);
    return p;
  };
  // Below 12 points per metre r stays 3; below 24 (r < 6) a plain disc.
  const RecordingPainter tiny = at(8), small = at(20), mid = at(30), big = at(40);
  ASSERT_EQ(tiny.count(Shape::Disc), 1u);
  EXPECT_EQ(tiny.of(Shape::Disc)[0]->radius, 3.0f);
  EXPECT_EQ(small.count(Shape::FillConvex), 0u);
  EXPECT_EQ(small.of(Shape::Disc)[0]->radius, 5.0f);
  // From r = 6 a body and head; the letter from r = 9 (36 points per metre).
  EXPECT_EQ(mid.count(Shape::FillConvex), 1u);
  EXPECT_TRUE(mid.texts().empty());
  EXPECT_EQ(big.texts(), std::vector<std::string>{"L"});
  // The dashed ring of a station the layout places: its letter from r = 9 too.
  EXPECT_EQ(at(30, {.outline = true}).count(Shape::Dashed), 1u);
  EXPECT_TRUE(at(30, {.outline = true}).texts().empty());
  EXPECT_EQ(at(40, {.outline = true}).texts(), std::vector<std::string>{"L"});
  // Its marks.
  const RecordingPainter marked = at(40, {.selected = true, .flagged = true, .on_turret = true, .marked = true});
  EXPECT_EQ(marked.count(Shape::Dashed), 1u);  // the edited mount's ring
  const auto rings = marked.of(Shape::Circle);
  EXPECT_TRUE(std::ranges::any_of(rings, [](const Primitive* c) { return c->colour == Rgba{255, 235, 120, 255}; }));
  EXPECT_TRUE(std::ranges::any_of(rings, [](const Primitive* c) { return c->colour == Rgba{255, 70, 60, 255}; }));
  // A faint station: the figure at 35 % and a ring.
  const RecordingPainter faint = at(40, {.faint = true});
  EXPECT_EQ(faint.of(Shape::FillConvex)[0]->colour, draw::times(crew_draw::role_colour(loader), 0.35f));
  // Greyed in a turret's scope.
  EXPECT_EQ(at(40, {.greyed = true}).of(Shape::FillConvex)[0]->colour, draw::greyed(crew_draw::role_colour(loader)));
}

// A letter across the canvas's edge would read as a bar or another letter.
TEST(CrewDraw, AStationsLetterShowsWholeOrNotAtAll) {
  struct Case {
    const char* what;
    labels::Box area;
    StationMarks marks;
    std::vector<std::string> texts;
  };
  // The station at the screen's origin, 10 points across its middle.
  const Case cases[] = {
      {"inside", {-50, -50, 50, 50}, {}, {"L"}},
      {"the canvas ends across the letter", {-50, -50, 50, 0}, {}, {}},
      {"the canvas starts across the letter", {1, -50, 50, 50}, {}, {}},
      {"a placed station's ring, inside", {-50, -50, 50, 50}, {.outline = true}, {"L"}},
      {"a placed station's ring, at the edge", {-50, -50, 50, 0}, {.outline = true}, {}},
  };
  for (const Case& c : cases) {
    RecordingPainter p;
    labels::Board board(c.area);
    p.set_board(&board);
    crew_draw::draw_station(p, {{0, 0}, 40}, 0, 0, loader, c.marks);
    EXPECT_EQ(p.texts(), c.texts) << c.what;
  }
}

TEST(CrewDraw, HurtAndDead) {
  auto person = [](PersonLook look) {
    RecordingPainter p;
    crew_draw::draw_person(p, 0, 0, 1, 0, 10, look, 1.0f);
    return p;
  };
  const RecordingPainter well = person({loader, 1.0f, false}), scratched = person({loader, 0.9f, false}),
                         hurt = person({loader, 0.5f, false}), down = person({loader, 0.0f, false}),
                         dead = person({loader, 0.0f, true});
  const Rgba role = crew_draw::role_colour(loader), red{225, 55, 45, 255};
  EXPECT_EQ(well.of(Shape::FillConvex)[0]->colour, role);
  EXPECT_EQ(well.of(Shape::Polyline)[0]->width, 1.0f);
  EXPECT_EQ(scratched.of(Shape::Polyline)[0]->width, 1.0f);  // 0.9 keeps the dark edge
  EXPECT_EQ(hurt.of(Shape::Polyline)[0]->width, 1.6f);
  EXPECT_EQ(hurt.of(Shape::Polyline)[0]->colour, red);
  EXPECT_EQ(down.of(Shape::FillConvex)[0]->colour, crew_draw::mix(role, red, 0.85f));
  EXPECT_EQ(dead.count(Shape::Line), 2u);  // crossed out
  EXPECT_TRUE(dead.texts().empty());
  EXPECT_EQ(well.texts(), std::vector<std::string>{"L"});
}

TEST(CrewDraw, AFigureBelowSixPointsIsADisc) {
  RecordingPainter p;
  crew_draw::figure(p, 0, 0, 1, 0, 5.9f, Rgba::opaque(200, 0, 0), {1.0f, Rgba::opaque(0, 0, 0)}, "D");
  EXPECT_EQ(p.count(Shape::Disc), 1u);
  EXPECT_EQ(p.count(Shape::Circle), 1u);
  EXPECT_TRUE(p.texts().empty());
}

// A crew member's letter on a canvas: painted where it shows whole, left
// out under a plate of the display standing over the canvas; the figure
// itself is drawn either way, and what is only kept clear hides nothing.
TEST(CrewDraw, AFiguresLetterIsLeftOutUnderAPlate) {
  const auto draw = [](const std::function<void(labels::Board&)>& with) {
    RecordingPainter p;
    labels::Board board({0, 0, 200, 200});
    with(board);
    p.set_board(&board);
    crew_draw::figure(p, 100, 100, 1, 0, 9, Rgba::opaque(200, 0, 0), {1.0f, Rgba::opaque(0, 0, 0)}, "D");
    p.set_board(nullptr);
    return p;
  };
  const RecordingPainter open = draw([](labels::Board&) {});
  const RecordingPainter kept = draw([](labels::Board& b) { b.keep_clear({90, 90, 110, 110}); });
  const RecordingPainter under = draw([](labels::Board& b) { b.cover({95, 40, 190, 103}); });
  EXPECT_EQ(open.texts(), std::vector<std::string>{"D"});
  EXPECT_EQ(kept.texts(), std::vector<std::string>{"D"});
  EXPECT_TRUE(under.texts().empty());
  EXPECT_EQ(under.count(Shape::FillConvex), open.count(Shape::FillConvex));
}

struct FloorOf : ::testing::TestWithParam<Sample::Plain> {};

TEST_P(FloorOf, TheCrewsFloorIsBuiltAndPainted) {
  const EditorState e{blueprint(GetParam())};
  const sim::Vehicle& v = e.compiled.vehicle;
  const FloorView view = FloorView::build_at(v, 7, v.rest_angles());
  EXPECT_EQ(view.revision, 7u);
  ASSERT_TRUE(view.layout);
  ASSERT_FALSE(view.floor.empty());
  EXPECT_TRUE(std::ranges::any_of(view.floor, [](const auto& run) { return run.second; }));
  for (const auto& [rect, connected] : view.floor) {
    EXPECT_LT(rect.first.x, rect.second.x);
    EXPECT_LT(rect.first.y, rect.second.y);
  }
  RecordingPainter p, faint;
  crew_draw::draw_floor(p, {{0, 0}, 60}, view);
  crew_draw::draw_floor(faint, {{0, 0}, 60}, view, 0.4f);
  EXPECT_GE(p.count(Shape::FillRect), view.floor.size());
  ASSERT_EQ(p.primitives.size(), faint.primitives.size());
  EXPECT_EQ(faint.primitives[0].colour, draw::times(p.primitives[0].colour, 0.4f));
  // Every loader way starts at a loader's station and has at least two points.
  for (const crew_draw::LoaderWay& way : view.ways) {
    ASSERT_GE(way.points.size(), 2u);
    EXPECT_TRUE(std::ranges::any_of(view.layout->stations, [&](const sim::LayoutStation& s) {
      return s.role.value.index() == loader && sim::geom::length(s.pos - way.points.front()) < 1e-9;
    }));
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, FloorOf,
                         ::testing::Values(Sample::CasemateTank, Sample::WedgeTank, Sample::CompartmentedCasemate,
                                           Sample::CasemateWithMedBay));

TEST(CrewDraw, TheFloorWithATurretTurned) {
  const EditorState e{blueprint(sim::StockDesign::LightTank)};
  const sim::Vehicle& v = e.compiled.vehicle;
  ASSERT_FALSE(v.mounts.empty());
  std::vector<double> turned = v.rest_angles();
  turned[0] += 1.2;
  const FloorView rest = FloorView::build_at(v, 1, v.rest_angles()), view = FloorView::build_at(v, 1, turned);
  EXPECT_EQ(view.angles, turned);
  for (const crew_draw::TurretView& t : view.turrets)
    if (t.mount == 0) {
      EXPECT_DOUBLE_EQ(t.angle, turned[0]);
    }
  // Past the end of the list a turret stands at rest.
  const FloorView none = FloorView::build_at(v, 1, {});
  for (const crew_draw::TurretView& t : none.turrets)
    EXPECT_DOUBLE_EQ(t.angle, v.mounts[t.mount].traverse.centre);
  EXPECT_EQ(rest.turrets.size(), view.turrets.size());
}

struct UnitCrew : ::testing::Test {
  sim::Unit unit;
  void SetUp() override {
    const EditorState e{blueprint(Sample::CasemateTank)};
    unit.vehicle = e.compiled.vehicle;
  }
  sim::CrewMember member(std::size_t role, sim::Vec2 pos, double health = 1.0) {
    sim::CrewMember m;
    m.id = static_cast<std::uint32_t>(unit.crew_members.size());
    if (role == loader) m.role.value = sim::CrewRole::Loader{};
    m.pos = pos;
    m.health = health;
    return m;
  }
  RecordingPainter drawn(double scale) {
    RecordingPainter p;
    crew_draw::draw_unit_crew(p, {{0, 0}, scale}, unit, 1.0f, true, 0.0);
    return p;
  }
};

TEST_F(UnitCrew, NoCrewBelowTenPointsPerMetre) {
  unit.crew_members = {member(loader, {0, 0})};
  EXPECT_TRUE(drawn(9.9).primitives.empty());
  EXPECT_FALSE(drawn(10).primitives.empty());
  // At 40 points per metre r = 8.5: a body and head, no letter yet; at 50 the letter.
  EXPECT_EQ(drawn(40).count(Shape::FillConvex), 1u);
  EXPECT_TRUE(drawn(40).texts().empty());
  EXPECT_EQ(drawn(50).texts(), std::vector<std::string>{"L"});
}

TEST_F(UnitCrew, TheDeadAreCrossedOutOrCarried) {
  unit.crew_members = {member(loader, {0, 0}), member(0, {1, 0}, 0.0)};
  const RecordingPainter lying = drawn(50);
  EXPECT_EQ(lying.count(Shape::Line), 2u);
  // Carried by his comrade: beside him and smaller, not where he lies.
  unit.crew_members[0].casualty = 1;
  const RecordingPainter carried = drawn(50);
  EXPECT_EQ(carried.count(Shape::Line), 0u);
  const auto bodies = carried.of(Shape::FillConvex);
  ASSERT_EQ(bodies.size(), 2u);
  for (const Primitive* body : bodies)
    for (const painter::Point& q : body->points) EXPECT_LT(std::abs(q.x), 40.0f);  // none out at x = 1 m
}

}  // namespace client::crew_draw_test
