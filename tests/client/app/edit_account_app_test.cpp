// What an edit costs the design, on the player's path through whole
// headless frames: a length typed into a dimension's box on the canvas, and
// Ctrl+A then A (On axis). The status line is read as the player reads it,
// and the design's facts after (its armour, its mass, its problems, the
// tracks clear of armour) are held by areas worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/editor/rectangle.hpp"
#include "client/editor/units.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/intake/design_fixes.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using sim::Vec2;

namespace edit_account_test {

// Steel 2 m tall: kg per m² of the drawing.
constexpr double steel_per_m2 = 2.0 * 7850.0;

// The same worked out from the trapezoids that fill its faces, 2 m tall at
// each material's density.
double quads_kg(const sim::Hull& h) {
  double kg = 0.0;
  for (const auto& [quad, material] : sim::solid_quads(h)) {
    double twice = 0.0;
    for (std::size_t k = 0; k < 4; ++k) twice += sim::geom::cross(quad[k], quad[(k + 1) % 4]);
    kg += std::fabs(twice) * h.table.materials[material.value].density;
  }
  return kg;
}

// The hull's armour, the turrets' aside.
double hull_armour(const app::TavroselApp& a) { return sim::armour_kg(a.editor.compiled.vehicle.hull); }

std::size_t kind_count(const std::vector<sim::Issue>& list, std::uint8_t kind) {
  return static_cast<std::size_t>(std::ranges::count_if(list, [&](const sim::Issue& i) { return i.kind == kind; }));
}

// A 6 x 3 m hull typed into the Rectangle tool (its length dimension 0),
// its walls 0.1 m thick: an offset of its sides, which the sketch holds to
// them, or a second rectangle drawn apart, which stays where it is when the
// outer one moves; painted; a track 0.45 m wide laid with symmetry on along
// the middle of its left wall from -x to x; then every problem repaired as
// Fix all repairs it, the runs through the walls cut for the tracks.
void walled_hull(app::TavroselApp& a, bool apart, double x) {
  a.new_design();
  EditorState& e = a.editor;
  RectangleRequest box;
  box.corners = {Vec2{-3, -1.5}, {3, -1.5}, {3, 1.5}, {-3, 1.5}};
  box.typed = std::pair{std::string("6"), std::string("3")};
  ASSERT_TRUE(e.add_rectangle(box));
  if (apart) {
    RectangleRequest inner;
    inner.corners = {Vec2{-2.9, -1.4}, {2.9, -1.4}, {2.9, 1.4}, {-2.9, 1.4}};
    ASSERT_TRUE(e.add_rectangle(inner));
  } else {
    e.select_all();
    ASSERT_TRUE(e.offset_selection("0.1"));
  }
  e.selection = Selection{};
  ASSERT_TRUE(e.paint({-2.95, 0.0}, sim::MaterialId{1}));
  e.symmetry = true;
  ASSERT_EQ(e.add_track({-x, 1.45}, {x, 1.45}, 0.45).size(), 2u);
  e.symmetry = false;
  for (int k = 0; k < 10 && !e.compiled.vehicle.issues.empty(); ++k) {
    sim::Blueprint d = e.design;
    bool fixed = false;
    for (const sim::Issue& i : e.compiled.vehicle.issues)
      if ((fixed = sim::blueprint::fix(d, i))) break;
    ASSERT_TRUE(fixed);
    e.commit(std::move(d));
  }
  ASSERT_TRUE(e.compiled.vehicle.issues.empty());
}

// Clicks dimension `index`'s value box on the canvas, clears it and types `text`, Enter.
void type_dimension(app_test::AppFrames& f, std::size_t index, std::string_view text) {
  app::TavroselApp& a = *f.app;
  f.frame();
  const auto label = std::ranges::find_if(a.sketch_layout.labels, [&](const auto& l) { return l.index == index; });
  ASSERT_NE(label, a.sketch_layout.labels.end());
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", (label->x0 + label->x1) / 2,
                    (label->y0 + label->y1) / 2));
  ASSERT_TRUE(a.tools.sketch.editing);
  f.frame();  // the box takes the keyboard
  std::string keys;
  const std::size_t n = a.tools.sketch.editing->text.size();
  for (std::size_t i = 0; i < n; ++i) keys += fmt::format("{} down Backspace\n{} up Backspace\n", 2 * i, 2 * i + 1);
  f.run(fmt::format("{}{} text {}\n{} key Enter\n{} mods\n", keys, 2 * n, text, 2 * n + 1, 2 * n + 2));
}

// The hull 6 x 3 m grown to 6.5 m about its middle by its typed length:
// the sides stretch by 6.5 / 6, so the tracks' ends and the cuts 0.5 mm
// beyond them go out by that ratio; the inner walls, offset, follow the
// outer ones 0.1 m in, or, drawn apart, stay 5.8 x 2.8 m. By hand, the armour
// is the ring between the walls less the two runs cut through the side
// walls; where the inner side wall ends before a run's cut would cross it,
// the cut crosses it 1 mm inside its end and the run is a trapezoid. The
// mass is the armour, the two tracks at 550 kg per m² of tread and metre
// of run, the four crew at 90 kg and 200 kg of scrap.
TEST(EditAccount, ATypedLengthKeepsTheRunsClosedAndSaysWhatItCost) {
  struct Case {
    const char* what;
    bool apart;
    double x;         // the tracks' half-length as laid
    double ring;      // m², the walls' area after
    double run_top;   // m, the run's length along the outer wall after
    double run_foot;  // m, along the inner wall
    const char* said;
    std::size_t in_armour;  // tracks running through armour after
  };
  const double ratio = 6.5 / 6.0;
  const Case cases[] = {
      {"offset walls, tracks 5.4 m", false, 2.7, 6.5 * 3.0 - 6.3 * 2.8, 2.0 * 2.7005 * ratio, 2.0 * 2.7005 * ratio,
       "Dimension set to 6.5 m: 2 tracks and 4 cut lines follow the walls", 0},
      {"walls drawn apart, tracks 5 m", true, 2.5, 6.5 * 3.0 - 5.8 * 2.8, 2.0 * 2.5005 * ratio,
       2.0 * 2.5005 * ratio, nullptr, 0},
      // The runs' cuts would cross the inner side walls past their ends
      // (2.926 m out, the walls ending at 2.9 m): they cross 1 mm inside,
      // the runs stay closed, and the tracks, grown past them, run into the
      // end walls, now 0.35 m thick.
      {"walls drawn apart, tracks 5.4 m", true, 2.7, 6.5 * 3.0 - 5.8 * 2.8, 2.0 * 2.7005 * ratio, 2.0 * 2.899,
       nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_test::AppFrames f;
    app::TavroselApp& a = *f.app;
    walled_hull(a, c.apart, c.x);
    a.fit_view_requested = true;
    f.frame();
    const double armour_before = hull_armour(a);
    const std::size_t marks = a.editor.design.paints.size();
    type_dimension(f, 0, "6.5");

    const double armour = (c.ring - 2.0 * 0.1 * (c.run_top + c.run_foot) / 2.0) * steel_per_m2;
    EXPECT_NEAR(hull_armour(a), armour, 1.0);
    const sim::Vehicle& v = a.editor.compiled.vehicle;
    const double track = 2.0 * c.x * ratio;
    EXPECT_NEAR(v.full_mass.mass, armour + 2.0 * 550.0 * track * 0.45 + 4 * 90.0 + 200.0, 1.0);
    for (const sim::Track& t : a.editor.design.tracks) EXPECT_NEAR(t.b.x - t.a.x, track, 1e-9);
    EXPECT_EQ(a.editor.design.paints.size(), marks) << "every face kept its paint: no run merged with the walls";
    EXPECT_EQ(kind_count(v.issues, 9), c.in_armour);
    EXPECT_EQ(v.issues.size(), c.in_armour);
    // The status: what followed, then what it cost, by the net figure.
    std::string said = c.said ? c.said : "";
    if (!c.said) {
      said = fmt::format("Dimension set to 6.5 m: 2 tracks and 4 cut lines follow the walls; {} of armour added{}: "
                         "Undo brings it back",
                         units::mass_text(armour - armour_before), c.in_armour ? ", 2 tracks in armour" : "");
    }
    EXPECT_EQ(a.status, said);
  }
}

// The casemate's armour, by hand: the 6 x 3 m outline less the notch of
// radius 1 m about (2.6, 0) inside it, less the room inside, 5.9 x 2.9 m
// less its notch of 1.05 m: each notch is its circle less the segment
// beyond the front wall (at 0.4 and 0.35 m from the centre).
double casemate_hull_m2() {
  const auto notch = [](double r, double to_wall) {
    const double half = std::acos(to_wall / r), theta = 2.0 * half;
    return std::numbers::pi * r * r - r * r / 2.0 * (theta - std::sin(theta));
  };
  return (6.0 * 3.0 - notch(1.0, 0.4)) - (5.9 * 2.9 - notch(1.05, 0.35));
}

// The tonnes a status figure gives: "15.61 t of armour lost" → 15.61.
double tonnes_in(const std::string& status, std::string_view before) {
  const std::size_t at = status.find(before);
  if (at == std::string::npos) return -1.0;
  const std::size_t end = at + before.size();
  const std::size_t start = status.rfind('(', at);
  return std::stod(status.substr(start + 1, end - start - 1));
}

// Every corner of the casemate put on the axis: its hull collapses to lines
// that close nothing. The status names the armour lost (the net figure, not
// the area within the outer edge the notch is cut from), the hull left with
// none, the tracks now off it and the crew's stations; the design has a
// problem, which the server's admission refuses too (net's tests).
TEST(EditAccount, OnAxisOnEveryCornerCollapsesTheHullAndSaysSo) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.load_sample(Sample::CasemateTank);
  a.fit_view_requested = true;
  f.frame();
  EXPECT_NEAR(hull_armour(a), casemate_hull_m2() * steel_per_m2, 20.0);
  ASSERT_TRUE(a.editor.compiled.vehicle.issues.empty());
  f.run("0 tool Select\n");
  f.tap(Key::A, {.ctrl = true});
  f.tap(Key::A);
  const sim::Vehicle& v = a.editor.compiled.vehicle;
  EXPECT_EQ(sim::armour_kg(v.hull), 0.0);
  ASSERT_EQ(kind_count(v.issues, sim::issue::no_armour), 1u);
  EXPECT_EQ(kind_count(v.warnings, sim::issue::apart_from_hull), 2u);
  // "…; the hull has no armour (15.61 t of armour lost), 2 tracks off the hull, …"
  const std::string lost = " t of armour lost)";
  EXPECT_NEAR(tonnes_in(a.status, lost) * 1000.0, casemate_hull_m2() * steel_per_m2, 20.0) << a.status;
  EXPECT_NE(a.status.find("; the hull has no armour ("), std::string::npos) << a.status;
  EXPECT_NE(a.status.find(" t of armour lost), 2 tracks off the hull, "), std::string::npos) << a.status;
  EXPECT_NE(a.status.find("crew station"), std::string::npos) << a.status;
  EXPECT_TRUE(a.status.ends_with(": Undo brings it back")) << a.status;
  // Where the line has little room it gives way to the same in few words.
  EXPECT_EQ(a.status_shorter.of, a.status);
  EXPECT_EQ(a.status_shorter.text, "4 on axis constraints added; the hull has no armour and 3 more: Undo brings it back");
  EXPECT_EQ(a.status_shorter.last, "The hull has no armour and 3 more: Undo brings it back");
  a.undo();
  EXPECT_TRUE(a.editor.compiled.vehicle.issues.empty());
}

// The casemate's inner 5.9 m line, given a dimension and typed to 6.5 m,
// runs through the outer walls: the status names every consequence, the
// crew's with them, the armour lost by its net figure.
TEST(EditAccount, TheCasematesInnerLineThroughItsWallsNamesTheCrewToo) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.load_sample(Sample::CasemateTank);
  EditorState& e = a.editor;
  const sim::StructLine inner = e.design.lines[6];
  ASSERT_NEAR(sim::geom::length(inner.b - inner.a), 5.9, 1e-9);
  const auto index = e.add_dimension(sim::Measure{sim::Measure::Length{inner.id}}, {0.0, -1.2});
  ASSERT_TRUE(index) << index.error();
  a.fit_view_requested = true;
  f.frame();
  const double before = quads_kg(a.editor.compiled.vehicle.hull);
  EXPECT_NEAR(before, casemate_hull_m2() * steel_per_m2, 20.0);
  type_dimension(f, *index, "6.5");
  EXPECT_EQ(a.status, fmt::format("Dimension set to 6.5 m; {} of armour lost, 1 track off the hull, the driver's "
                                  "station is cut off from the rest of the crew, 4 crew stations are in the open: "
                                  "Undo brings it back",
                                  units::mass_text(before - quads_kg(a.editor.compiled.vehicle.hull))));
}

// With symmetry on, a track laid beside the hull's side gets its twin on
// the far side, off a hull that is not about the axis: the twin touches no
// hull, and the crew, on the open deck of a hull open at its rear, stays
// where it stood; the status says the twin stands in the air and nothing of
// a move.
TEST(EditAccount, ATwinTrackApartFromTheHullLeavesTheCrewWhereItStood) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.new_design();
  sim::Blueprint d = a.editor.design;
  // A 4 x 2 m U of steel 0.1 m thick from y = 0.5 to 2.5, open at its rear.
  const Vec2 u[] = {{-2.0, 0.5}, {2.0, 0.5}, {2.0, 2.5},   {-2.0, 2.5},  {-2.0, 2.0},  {-1.9, 2.0},
                    {-1.9, 2.4}, {1.9, 2.4}, {1.9, 0.6},   {-1.9, 0.6},  {-1.9, 1.0},  {-2.0, 1.0}};
  for (std::size_t i = 0; i < std::size(u); ++i) d.lines.push_back({u[i], u[(i + 1) % std::size(u)], 0});
  d.paints.push_back({{1.95, 1.5}, sim::MaterialId{1}});
  d.tracks.push_back(sim::Track{{-1.8, 0.275}, {1.8, 0.275}, 0.4});
  d.engines.push_back(sim::Engine{"engine", {-1.0, 1.5}, 0.0, 60000.0});
  ASSERT_TRUE(a.editor.commit(std::move(d)));
  a.fit_view_requested = true;
  f.frame();
  const sim::CrewLayout& was = sim::crew::layout(a.editor.compiled.vehicle);
  ASSERT_TRUE(was.open);
  const std::vector<sim::LayoutStation> stations = was.stations;
  a.editor.symmetry = true;
  f.run("0 tool Track\n0 at -1.8 2.75\n1 press\n2 at 1.8 2.75\n3 release\n4 mods\n");
  ASSERT_EQ(a.editor.design.tracks.size(), 3u) << a.status;
  EXPECT_EQ(a.status, "2 tracks added (3.60 m each); track 3 touches no hull armour: it stands in the air");
  const sim::CrewLayout& now = sim::crew::layout(a.editor.compiled.vehicle);
  ASSERT_EQ(now.stations.size(), stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) EXPECT_EQ(now.stations[i].pos, stations[i].pos) << i;
}

}  // namespace edit_account_test
