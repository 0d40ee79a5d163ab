// The engines and running gear window's rows and requests, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/engines.hpp"
#include "sim/core/format.hpp"
#include "sim/vehicle/running.hpp"

using namespace client;
namespace engines = client::windows::engines;

namespace engines_window_test {

TEST(EnginesWindow, SizeLinesOfEnginesTracksAndNewWheels) {
  // Zero power still gives an engine of 200 kg, and a negative power is treated as zero.
  EXPECT_EQ(engines::engine_size_line(0.0), "Size 0.80 x 0.50 m, mass 200 kg");
  EXPECT_EQ(engines::engine_size_line(-5.0), "Size 0.80 x 0.50 m, mass 200 kg");
  EXPECT_EQ(engines::engine_size_line(400000.0), "Size 2.12 x 1.32 m, mass 2.00 t");
  // The ends make a 3-4-5 triangle, hence the 5.00 m. The negative width counts as none, so
  // contact and mass are zero rather than negative.
  sim::Track t{{0, 0}, {3, 4}, -0.5};
  EXPECT_EQ(engines::track_size_line(t), "Length 5.00 m, contact 0.00 m², mass 0 kg");
  t.width = 0.5;
  // 5.00 m by 0.5 m is 2.50 m², and 1,375 kg over that is 550 kg for each square metre.
  EXPECT_EQ(engines::track_size_line(t), "Length 5.00 m, contact 2.50 m², mass 1,375 kg");
  EXPECT_EQ(engines::new_wheel_line(1.0, 0.3), "A new wheel carries 2.4 t, weighs 135 kg; with symmetry a pair is placed.");
  EXPECT_EQ(engines::load_colour(0.75), engines::gear_green);
  // A wheel loaded to exactly its capacity is still amber; red starts just above it.
  EXPECT_EQ(engines::load_colour(1.0), engines::gear_amber);
  EXPECT_EQ(engines::load_colour(1.0001), engines::gear_red);
}

TEST(EnginesWindow, WheelEditsReachTheTwinOnlyUnderSymmetry) {
  EditorState e(blueprint(Sample::BoxHull));
  sim::Blueprint d = e.design;
  d.wheels.assign(4, sim::Wheel{});
  // The first two wheels mirror each other but lie 0.4 mm from the axis, so they do not pair. The
  // last two miss an exact mirror by 0.05 mm and must still be taken as twins.
  const sim::Vec2 at[] = {{1, 0.0004}, {1, -0.0004}, {-1, 1.2}, {-1, -1.20005}};
  for (std::size_t i = 0; i < 4; ++i) {
    d.wheels[i].pos = at[i];
    d.wheels[i].diameter = 1.0;
    d.wheels[i].width = 0.3;
  }
  d.wheels[3].name = "spare";
  e.commit(d);
  e.symmetry = true;
  using W = engines::WheelEdit;
  // A WheelEdit carries one kind of change at a time, here the diameter and width together.
  EXPECT_TRUE(engines::edit_wheel(e, 0, W{W::Size{1.5, 0.4}}));
  EXPECT_EQ(e.design.wheels[0].diameter, 1.5);
  EXPECT_EQ(e.design.wheels[1].diameter, 1.0);  // too near the axis to have a twin
  EXPECT_TRUE(engines::edit_wheel(e, 2, W{W::Size{9.0, 0.01}}));
  EXPECT_EQ(e.design.wheels[2].diameter, 3.0);  // held within its range
  EXPECT_EQ(e.design.wheels[3].diameter, 3.0);
  EXPECT_EQ(e.design.wheels[3].width, 0.05);
  // Angles are given in degrees and stored in radians, with a half turn kept as -pi. Mirroring
  // negates the angle, and the resulting +pi wraps back to -pi, so both wheels hold the same
  // value.
  EXPECT_TRUE(engines::edit_wheel(e, 2, W{W::Angle{180.0}}));
  EXPECT_EQ(e.design.wheels[2].angle, -std::numbers::pi);
  EXPECT_EQ(e.design.wheels[3].angle, -std::numbers::pi);
  // The twin stays the twin: it follows the centre mirrored.
  EXPECT_TRUE(engines::edit_wheel(e, 2, W{W::Centre{{-1.5, 1.0}}}));
  // The twin is set to the exact mirror of the new centre, so the earlier 0.05 mm mismatch is
  // gone.
  EXPECT_EQ(e.design.wheels[3].pos, (sim::Vec2{-1.5, -1.0}));
  // Names: another wheel's is refused, blanks clear it, and the twin keeps its own.
  EXPECT_FALSE(engines::edit_wheel(e, 2, W{W::Name{" spare "}}));
  EXPECT_TRUE(engines::edit_wheel(e, 2, W{W::Name{"  left rear "}}));
  EXPECT_EQ(e.design.wheels[2].name, "left rear");
  EXPECT_EQ(e.design.wheels[3].name, "spare");
  EXPECT_TRUE(engines::edit_wheel(e, 2, W{W::Name{"   "}}));
  EXPECT_EQ(e.design.wheels[2].name, "");
  // Field edits leave an interaction open. Closing it here keeps them out of the step count taken
  // for the checkbox.
  e.end_interaction();
  // A checkbox is its own undo step.
  const std::size_t steps = e.undo_stack.size();
  EXPECT_TRUE(engines::edit_wheel(e, 2, W{W::Steered{true}}));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_TRUE(e.design.wheels[3].steered);
  e.symmetry = false;
  EXPECT_TRUE(engines::edit_wheel(e, 2, W{W::Lock{90.0}}));
  // The lock is held to 60 degrees, so the 90 asked for is stored as pi / 3.
  EXPECT_DOUBLE_EQ(e.design.wheels[2].lock, std::numbers::pi / 3);
  EXPECT_NE(e.design.wheels[3].lock, e.design.wheels[2].lock);
  // Only four wheels exist, so index 9 is refused with false instead of being read.
  EXPECT_FALSE(engines::edit_wheel(e, 9, W{W::Driven{false}}));
}

TEST(EnginesWindow, RunningGearBlockReadsTheReport) {
  // The report is filled by hand, so each line of the view can be traced to its numbers without
  // compiling a vehicle.
  sim::RunningReport r;
  r.wheel_capacity_kg = 8000;
  r.wheel_load_kg = 6000;
  r.top_speed = 10.0;
  // 1.25 is exact in binary, a true tie at one decimal, and it goes to the even digit: the line
  // shows 1.2. The radius of 7.25 below shows as 7.2 for the same reason.
  r.launch = 1.25;
  r.wheel_reports.resize(2);
  r.wheel_reports[0].ground_pressure = 210000;
  // A wheel without a usable pressure must not spoil the maximum: the line still shows the other
  // wheel's 210000 Pa as 210 kPa.
  r.wheel_reports[1].ground_pressure = std::nan("");
  r.turning.steering = sim::SteeringKind::Differential;
  r.turning.pivots = true;
  // The two flags differ on purpose: the steering could pivot, but the vehicle as a whole cannot,
  // and that pair selects the message about the tyres' grip.
  r.pivots = false;
  engines::RunningView v = engines::running_view(r);
  EXPECT_EQ(v.bar_text, "6.0 t on 8.0 t of wheels (75 %)");
  EXPECT_EQ(v.colour, engines::gear_green);
  EXPECT_FALSE(v.tracks_line);
  EXPECT_EQ(v.pressure_line, "Ground pressure up to 210 kPa");
  // 10 m/s times 3.6 is 36 km/h. No time to 30 km/h has been set yet, which reads as never
  // reaching it.
  EXPECT_EQ(v.speed_line, "Top speed 36 km/h, 1.2 m/s² off the line, never reaches 30 km/h");
  EXPECT_EQ(v.turning_line, "Cannot turn on the spot: the tyres grip too well");
  EXPECT_TRUE(v.turning_amber);
  EXPECT_FALSE(v.steered);
  r.time_to_30 = 4.04;
  // Loads and capacities are summed over the tracks: 1000 + 1500 kg gives 2.5 t, and twice 5000 kg
  // gives 10.0 t.
  r.track_loads_kg = {1000, 1500};
  r.track_capacity_kg = {5000, 5000};
  r.turning.steering = sim::SteeringKind::Steered;
  r.turning.wheelbase = 3.0;
  r.turning.min_radius = 7.25;
  r.turning.swept_diameter = 17.04;
  v = engines::running_view(r);
  EXPECT_EQ(v.speed_line, "Top speed 36 km/h, 1.2 m/s² off the line, 0 to 30 km/h in 4.0 s");
  EXPECT_EQ(v.tracks_line, "The tracks bear 2.5 t (they carry 10.0 t)");
  EXPECT_EQ(v.turning_line, "Circle 17.0 m wall to wall (tightest radius 7.2 m)");
  EXPECT_FALSE(v.turning_amber);
  EXPECT_TRUE(v.steered);
  // A zero wheelbase wins over the radius and circle still set in the report, so the line says
  // that it cannot turn.
  r.turning.wheelbase = 0.0;
  EXPECT_EQ(engines::running_view(r).turning_line, "Cannot turn: no steered wheel away from the fixed axle");
  // With no wheel capacity the load cannot be divided by it, so the bar's fill must be 0 and not
  // infinite or NaN.
  r.wheel_capacity_kg = 0;
  EXPECT_EQ(engines::running_view(r).fill, 0.0);
}

TEST(EnginesWindow, WheeledSamplesListTheirWheelsWithBarsAndTheirGearProblems) {
  EditorState e(blueprint(Sample::WheeledCarrier));
  ASSERT_FALSE(e.design.wheels.empty());
  const sim::RunningReport report = e.compiled.vehicle.running_report();
  const auto rows = engines::wheel_rows(e, &report);
  ASSERT_EQ(rows.size(), e.design.wheels.size());
  for (const auto& row : rows) {
    EXPECT_TRUE(row.bar);
    EXPECT_FALSE(row.row.selected);
  }
  EXPECT_TRUE(engines::wheel_report_line(e.design, &report, 0));
  // The report is passed by pointer and may be null; the line is then left out.
  EXPECT_FALSE(engines::wheel_report_line(e.design, nullptr, 0));
  e.select_picked(Picked::of(Picked::Kind::Wheel, 1));
  EXPECT_EQ(engines::selected_wheel(e), std::size_t{1});
  EXPECT_TRUE(engines::wheel_rows(e, &report)[1].row.selected);
  // No wheel driven: a design-wide problem of the running gear.
  sim::Blueprint d = e.design;
  for (sim::Wheel& w : d.wheels) w.driven = false;
  // The problem lists read the compiled vehicle, so the undriven wheels show up there only after
  // the commit.
  e.commit(d);
  const auto problems = engines::gear_issues(e.design, e.compiled.vehicle, false);
  EXPECT_TRUE(std::ranges::any_of(problems, [](const engines::GearIssue& g) {
    return g.text == "no wheel is driven: nothing pushes the vehicle";
  }));
  // Engines and tracks have no place in those lists.
  for (const auto& g : problems)
    EXPECT_FALSE(std::holds_alternative<sim::Subject::Engine>(g.subject.value)) << g.text;
}

TEST(EnginesWindow, SteeringAndListsOfEnginesAndTracks) {
  EditorState e(blueprint(Sample::CasemateTank));
  ASSERT_FALSE(e.design.engines.empty());
  const auto engines_list = engines::engine_rows(e);
  EXPECT_EQ(engines_list[0].text, e.design.engines[0].name + "  (" +
                                      sim::fixed(e.design.engines[0].power / 1000.0, 0) + " kW)");
  ASSERT_FALSE(e.design.tracks.empty());
  // Tracks are numbered from one in the list, so index 0 is "track 1".
  EXPECT_TRUE(engines::track_rows(e)[0].text.starts_with("track 1  ("));
  e.select_picked(Picked::of(Picked::Kind::Track, 0));
  EXPECT_TRUE(engines::track_rows(e)[0].selected);
  // Choosing the steering already in use returns nothing; a real change returns the text for the
  // status line.
  EXPECT_FALSE(engines::set_steering(e, e.design.steering));
  EXPECT_EQ(engines::set_steering(e, sim::SteeringKind::Steered), "Steering: steered wheels");
  EXPECT_EQ(e.design.steering, sim::SteeringKind::Steered);
  // A grid's drag is one interaction.
  sim::Engine g = e.design.engines[0];
  g.power = 123000;
  EXPECT_TRUE(engines::edit_engine(e, 0, g));
  EXPECT_TRUE(e.drag_start);
  // The same values again change nothing, so the edit returns false even while the interaction is
  // open.
  EXPECT_FALSE(engines::edit_engine(e, 0, g));
  EXPECT_FALSE(engines::edit_engine(e, 99, g));
}

}  // namespace engines_window_test
