// The crew window's requests and its station tool, without a window.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <numbers>
#include <regex>

#include "client/drawings/crew_draw.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/crew.hpp"
#include "sim/automation/automation.hpp"
#include "sim/automation/build.hpp"
#include "sim/core/format.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/door.hpp"
#include "sim/world/world.hpp"

namespace crew_window_test {

using client::EditorState;
namespace crew = client::windows::crew;
using sim::CrewRole;

TEST(CrewWindow, AHeldRoleIsPlacedAsASpareAndTheStatusSaysSo) {
  // The box hull has automatic stations only: the first placement takes them over.
  EditorState e(sim::samples::box_hull(6.0, 3.0, 0.05));
  ASSERT_TRUE(e.design.stations.empty());
  const std::size_t steps = e.undo_stack.size();
  const std::string status = crew::place_station(e, nullptr, CrewRole{CrewRole::Driver{}}, {1.0, 1.0});
  ASSERT_FALSE(e.design.stations.empty());
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  const auto driver = crew::holder_of(e.design, CrewRole{CrewRole::Driver{}});
  ASSERT_TRUE(driver);
  const sim::CrewStation& placed = e.design.stations.back();
  EXPECT_EQ(e.station, e.design.stations.size() - 1);
  if (*driver + 1 == e.design.stations.size()) {
    EXPECT_EQ(status, "The driver stands at (1.00 m, 1.00 m)");
  } else {
    // The automatic driver was there first: a spare, named as such, and the
    // station that drives.
    EXPECT_TRUE(std::holds_alternative<CrewRole::Spare>(placed.role.value));
    EXPECT_EQ(status, fmt::format("The spare stands at (1.00, 1.00): station {} is the driver already", *driver + 1));
  }
  // Once the design has its driver, another is a spare whatever came before,
  // and the line never says a driver stands where a spare does.
  const auto holder = crew::holder_of(e.design, CrewRole{CrewRole::Driver{}});
  ASSERT_TRUE(holder);
  const std::string again = crew::place_station(e, nullptr, CrewRole{CrewRole::Driver{}}, {-1.0, 0.5});
  EXPECT_TRUE(std::holds_alternative<CrewRole::Spare>(e.design.stations.back().role.value));
  EXPECT_EQ(again, fmt::format("The spare stands at (-1.00 m, 0.50 m): station {} is the driver already", *holder + 1));
  EXPECT_EQ(crew::station_status_text(e, e.design.stations.size()), "");
}

TEST(CrewWindow, MirrorTwinsOfPlacedStations) {
  struct Case {
    CrewRole role;
    sim::Vec2 at;
    std::size_t added;
  };
  const Case cases[] = {
      {CrewRole{CrewRole::Spare{}}, {0.5, 1.0}, 2},      // a spare gets a spare twin
      {CrewRole{CrewRole::Commander{}}, {0.5, 1.0}, 1},  // the commander none
      {CrewRole{CrewRole::Spare{}}, {0.5, 0.0004}, 1},   // nor anything on the axis
  };
  for (const Case& c : cases) {
    EditorState e(sim::samples::casemate_tank());
    e.symmetry = true;
    const std::size_t before = e.design.stations.size();
    crew::place_station(e, nullptr, c.role, c.at);
    ASSERT_EQ(e.design.stations.size(), before + c.added) << c.at.y;
    if (c.added == 2) {
      EXPECT_EQ(e.design.stations.back().pos, (sim::Vec2{c.at.x, -c.at.y}));
    }
  }
}

TEST(CrewWindow, EraseTakesTheNearestOwnStation) {
  sim::Blueprint d = sim::samples::casemate_tank();
  d.stations = {{CrewRole{CrewRole::Spare{}}, {-1.0, 0.5}, std::nullopt},
                {CrewRole{CrewRole::Driver{}}, {-1.0, -0.5}, std::nullopt},
                {CrewRole{CrewRole::Commander{}}, {0.5, 0.5}, std::nullopt}};
  EditorState e(d);
  std::string status;
  EXPECT_FALSE(crew::erase_station_at(e, status, {-2.5, -1.2}, 0.01));  // nothing within 0.25 m
  // As near the first as the second: the earlier one goes.
  EXPECT_TRUE(crew::erase_station_at(e, status, {-1.0, 0.0}, 0.6));
  EXPECT_EQ(status, "Crew station 1 (spare) erased");
  ASSERT_EQ(e.design.stations.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<CrewRole::Driver>(e.design.stations[0].role.value));
  // A small radius still reaches 0.25 m.
  EXPECT_TRUE(crew::erase_station_at(e, status, {0.5, 0.3}, 0.01));
  EXPECT_EQ(e.design.stations.size(), 1u);
  // Automatic stations are no design's stations to erase.
  EditorState box(sim::samples::box_hull(6.0, 3.0, 0.05));
  EXPECT_FALSE(crew::erase_station_at(box, status, {0, 0}, 10.0));
}

TEST(CrewWindow, StationsOwnOrAutomaticEachOneStep) {
  EditorState e(sim::samples::box_hull(6.0, 3.0, 0.05));
  const std::size_t steps = e.undo_stack.size();
  const std::size_t n = crew::take_automatic(e);
  EXPECT_EQ(e.design.stations.size(), n);
  EXPECT_GT(n, 0u);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_TRUE(crew::back_to_automatic(e));
  EXPECT_TRUE(e.design.stations.empty());
  EXPECT_FALSE(crew::back_to_automatic(e));
  e.undo();
  EXPECT_EQ(e.design.stations.size(), n);
  // People aboard: never more than 40, one step for the whole drag.
  const std::size_t before = e.undo_stack.size();
  for (const std::uint32_t people : {5u, 60u}) crew::set_people(e, people);
  e.end_interaction();
  EXPECT_EQ(e.design.crew, 40u);
  EXPECT_EQ(e.undo_stack.size(), before + 1);
}

// The Crew window's floor figures say what a player sees on the floor.
// The rail-fed casemate with a door in its rear wall behind the engine:
// the engine leaves the doorway no way to the crew, a piece of its own,
// and the cut-off line names it; no door joins two compartments, so no
// compartments' line (the walking grid makes a room of each of the
// doorway's cells). The same door a little aside opens on the crew's floor
// and pinches a corner off by the engine: still one compartment. The
// compartmented casemate's bulkhead and its two doors: two compartments.
TEST(CrewWindow, TheFloorFiguresCountTheCompartmentsAPlayerSees) {
  using client::Sample;
  const auto figures = [](const sim::Blueprint& d) {
    const sim::Vehicle v = d.compile_vehicle();
    return crew::floor_figures(client::crew_draw::floor_facts(v, sim::crew::layout(v)), v);
  };
  const auto with_rear_door = [](double y) {
    sim::Blueprint d = sim::samples::rail_casemate();
    d.add_door(sim::Door("rear door", {-2.975, y}, std::numbers::pi / 2, 0.65));
    return d;
  };
  const sim::Blueprint behind = with_rear_door(0.0);
  const sim::Vehicle v = behind.compile_vehicle();
  ASSERT_EQ(sim::crew::layout(v).hull.piece_count, 2u);
  ASSERT_GT(sim::crew::layout(v).hull.room_count, 10u);
  const std::vector<std::string> cut = figures(behind);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_TRUE(cut[0].ends_with(" m² of floor in 2 separate pieces")) << cut[0];
  EXPECT_EQ(cut[1], "Engine 'diesel' cuts the doorway of door 'rear door' off from the crew's floor");

  const std::vector<std::string> aside = figures(with_rear_door(0.9));
  ASSERT_EQ(aside.size(), 1u) << aside.back();
  EXPECT_TRUE(aside[0].ends_with(" m² of floor")) << aside[0];

  const std::vector<std::string> two = figures(client::blueprint(Sample::CompartmentedCasemate));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1], "2 compartments joined by doors: the crew walk through them (a shut door costs its opening time)");
}

// One gun, its loading times in three windows, each saying what it
// measures. The rail-fed casemate's gun, which its machines feed: the Crew
// window says so, with the machines' time and the loader's by hand, the
// same two figures the Automation window's verdict reads. The casemate
// tank's, loaded by hand from its racks: the loader handles the round in
// 0.9 of the round's own time, the ammunition window's "Loading by hand".
TEST(CrewWindow, TheLoadingLinesSayWhatTheyTime) {
  const sim::Vehicle fed = sim::samples::rail_casemate().compile_vehicle();
  const sim::AutomationLayout& machines = sim::automation::layout(fed);
  ASSERT_TRUE(machines.estimates[0] && machines.estimates[0]->chain);
  const std::string verdict = machines.estimates[0]->text;
  const std::vector<crew::LoadingLine> lines = crew::loading_lines(sim::crew::layout(fed), &machines, fed);
  ASSERT_EQ(lines.size(), 1u);
  std::smatch crew_said, automation_said;
  ASSERT_TRUE(std::regex_match(lines[0].text, crew_said,
                               std::regex(R"(.+: loaded by machine, about (\d+\.\d) s a round; by hand about (\d+\.\d) s: .*)")))
      << lines[0].text;
  ASSERT_TRUE(std::regex_search(verdict, automation_said, std::regex(R"(about (\d+\.\d) s a round \(by hand (\d+\.\d) s\))")))
      << verdict;
  EXPECT_EQ(crew_said[1].str(), automation_said[1].str());
  EXPECT_EQ(crew_said[2].str(), automation_said[2].str());

  const sim::Vehicle by_hand = sim::samples::casemate_tank().compile_vehicle();
  const std::vector<crew::LoadingLine> hand = crew::loading_lines(sim::crew::layout(by_hand), nullptr, by_hand);
  ASSERT_EQ(hand.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(hand[0].text, m, std::regex(R"(.+: about \d+\.\d s: (\d+\.\d) s handling \+ .*)")))
      << hand[0].text;
  const sim::LoadingEstimate& est = *sim::crew::layout(by_hand).estimates[0];
  const std::vector<sim::Shell> rounds = sim::world::ammunition_for(by_hand, by_hand.guns[0].gun);
  const auto round = std::ranges::find_if(rounds, [&](const sim::Shell& r) { return r.name == est.round; });
  ASSERT_NE(round, rounds.end());
  EXPECT_EQ(m[1].str(), sim::fixed(0.9 * round->round.stowed.hand_loading_time, 1));
}

// The loading line's total is the loader's true time rounded once, the
// figure the Automation window gives ("(by hand 5.9 s)"), not the sum of its
// two rounded parts ("about 5.8 s: 5.3 s handling + 0.5 s fetching" beside
// it read two times for one gun), and the parts shown add up to it (never
// "5.3 s + 0.5 s" beside 5.9 s); the Crew and Automation windows give the
// loader's time by hand in the same words, for every sample loaded by hand.
TEST(CrewWindow, TheLoadingLineGivesTheTrueTimeAsTheAutomationWindowDoes) {
  int fetched = 0;
  for (const sim::Blueprint& design : {sim::samples::casemate_tank(), sim::samples::armoured_car(),
                                       sim::samples::light_tank(), sim::samples::twin_gun_carrier()}) {
    SCOPED_TRACE(design.name);
    const sim::Vehicle v = design.compile_vehicle();
    const sim::AutomationLayout& machines = sim::automation::layout(v);
    const sim::CrewLayout& layout = sim::crew::layout(v);
    const std::vector<crew::LoadingLine> lines = crew::loading_lines(layout, &machines, v);
    std::size_t next = 0;
    for (std::size_t g = 0; g < layout.estimates.size(); ++g) {
      if (!layout.estimates[g]) continue;
      ASSERT_LT(next, lines.size());
      const crew::LoadingLine& line = lines[next++];
      std::smatch m;
      if (!std::regex_match(line.text, m, std::regex(R"(.+: about (\d+\.\d) s: (\d+\.\d) s handling \+ (\d+\.\d) s fetching.*)")))
        continue;
      ++fetched;
      const sim::LoadingEstimate& est = *layout.estimates[g];
      EXPECT_EQ(m[1].str(), sim::fixed(est.total, 1)) << line.text;
      // The parts add up to the total shown, each within a tenth of its
      // true time.
      const auto tenths = [](const std::string& t) { return std::lround(std::stod(t) * 10.0); };
      EXPECT_EQ(tenths(m[2].str()) + tenths(m[3].str()), tenths(m[1].str())) << line.text;
      EXPECT_LT(std::fabs(static_cast<double>(tenths(m[2].str())) - est.handling * 10.0), 1.0) << line.text;
      EXPECT_LT(std::fabs(static_cast<double>(tenths(m[3].str())) - est.fetching * 10.0), 1.0) << line.text;
      const std::string timing = line.text.substr(line.text.find(": ") + 2);
      ASSERT_LT(g, machines.estimates.size());
      ASSERT_TRUE(machines.estimates[g]);
      EXPECT_TRUE(machines.estimates[g]->text.ends_with(timing)) << machines.estimates[g]->text << " / " << timing;
    }
  }
  EXPECT_GT(fetched, 0) << "a gun whose rounds are fetched";
}

}  // namespace crew_window_test
