#include "client/drawings/crew_ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/platform/recording_painter.hpp"
#include "net/ops/ops.hpp"
#include "sim/world/world.hpp"
#include <fmt/format.h>
#include "sim/ballistics/shot.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "tests/client/drawings/drawings_fixtures.hpp"

namespace client::crew_ui_test {
namespace {

using namespace client::crew_ui;
using namespace client::drawings_test;
using sim::CrewRole;
using sim::MemberState;
using sim::Task;

std::vector<std::string> labels(const sim::Unit& u) {
  std::vector<std::string> out;
  for (const RosterLine& line : roster(u)) out.push_back(line.label);
  return out;
}

TEST(CrewRoster, LabelsNameTheMountOnlyWhereThereIsAChoice) {
  sim::Unit one = unit_of(light_tank());
  EXPECT_EQ(labels(one), (std::vector<std::string>{"Gunner", "Driver", "Loader", "Commander"}));
  const std::size_t g = member_with<CrewRole::Gunner>(one);
  one.crew_members[g].state = MemberState::laying;
  one.crew_members[g].task = Task{Task::Lay{0}};
  EXPECT_EQ(roster(one)[g].doing, "on the gun");
  EXPECT_EQ(roster(one)[g].tone, RosterTone::Quiet);

  // Two armed turrets, each with a 37 mm gun loaded by hand.
  sim::Unit two = unit_of(twin_gun_carrier());
  EXPECT_EQ(labels(two), (std::vector<std::string>{"Gunner 'left turret'", "Gunner 'right turret'", "Driver",
                                                   "Loader, 37 mm gun of 'left turret'"}));
  two.crew_members[1].state = MemberState::laying;
  two.crew_members[1].task = Task{Task::Lay{1}};
  EXPECT_EQ(roster(two)[1].doing, "laying 'right turret'");
}

TEST(CrewRoster, AnIdleGunnerSaysWhyFirst) {
  sim::Unit u = unit_of(light_tank());
  const std::size_t g = member_with<CrewRole::Gunner>(u);
  u.crew_members[g].state = MemberState::at_station;
  u.crew_members[g].task = Task{Task::Idle{}};
  u.gun_idle.resize(u.vehicle.mounts.size());
  u.gun_idle[0].away = sim::priorities::Idle::NoTarget;
  EXPECT_EQ(roster(u)[g].doing, "no target in arc, at his station");
  // Laying his own mount he gives no reason.
  u.crew_members[g].task = Task{Task::Lay{0}};
  EXPECT_EQ(roster(u)[g].doing, "at his station");
}

TEST(CrewRoster, AMemberDoingAnotherRolesJobCoversForIt) {
  sim::Unit u = unit_of(light_tank());
  const std::size_t driver = member_with<CrewRole::Driver>(u);
  const std::size_t loader = member_with<CrewRole::Loader>(u);
  u.crew_members[driver].health = 0.0;
  u.crew_members[driver].state = MemberState::dead;
  u.crew_members[loader].state = MemberState::walking;
  u.crew_members[loader].task = Task{Task::Drive{}};
  const std::vector<RosterLine> lines = roster(u);
  EXPECT_EQ(lines[loader].doing, "going to the controls (covering for the driver)");
  EXPECT_EQ(lines[loader].tone, RosterTone::Busy);
  EXPECT_EQ(lines[driver].doing, "dead");
  EXPECT_EQ(lines[driver].tone, RosterTone::Dead);

  // The gunner laying another mount covers for its gunner; the loader
  // loading a gun that is not his own covers for its loader.
  sim::Unit two = unit_of(twin_gun_carrier());
  two.crew_members[0].state = MemberState::laying;
  two.crew_members[0].task = Task{Task::Lay{1}};
  EXPECT_EQ(roster(two)[0].doing, "laying 'right turret' (covering for the gunner)");
  two.crew_members[3].state = MemberState::loading;
  two.crew_members[3].task = Task{Task::Load{2}};
  EXPECT_EQ(roster(two)[3].doing, "at the breech (covering for the loader)");
}

TEST(CrewRoster, CarryingCountsTheRoundsAndNamesTheGunWhenThereIsAChoice) {
  struct Case {
    const sim::Vehicle* vehicle;
    std::uint32_t count;
    std::string text;
  };
  const std::vector<Case> cases = {
      {&twin_gun_carrier(), 3, "bringing 3 x 37 mm AP to the 37 mm gun of 'left turret'"},
      {&light_tank(), 3, "bringing 3 x 37 mm AP"},  // one gun needs a loader: no gun named
      {&light_tank(), 1, "bringing a 37 mm AP"},
  };
  for (const Case& c : cases) {
    sim::Unit u = unit_of(*c.vehicle);
    const std::size_t loader = member_with<CrewRole::Loader>(u);
    sim::CrewMember& m = u.crew_members[loader];
    m.state = MemberState::carrying;
    m.task = Task{Task::Load{0}};
    m.carrying = sim::Carried{0, 0, 0, c.count, false};
    EXPECT_EQ(roster(u)[loader].doing, c.text);
  }
  // Nothing in his hands, or an entry the rack has not: "rounds".
  sim::Unit u = unit_of(light_tank());
  const std::size_t loader = member_with<CrewRole::Loader>(u);
  u.crew_members[loader].state = MemberState::carrying;
  EXPECT_EQ(roster(u)[loader].doing, "bringing a rounds");
  u.crew_members[loader].carrying = sim::Carried{0, 0, 9, 4, false};
  EXPECT_EQ(roster(u)[loader].doing, "bringing 4 x rounds");
}

TEST(CrewRoster, FetchingNamesTheRoundAndTheRack) {
  sim::Unit u = unit_of(light_tank());
  const std::size_t loader = member_with<CrewRole::Loader>(u);
  sim::CrewMember& m = u.crew_members[loader];
  m.task = Task{Task::Load{0}};
  m.goal = sim::crew::Goal{sim::crew::Goal::Near{sim::Thing{sim::Thing::Rack{0}}}};
  m.state = MemberState::walking;
  EXPECT_EQ(roster(u)[loader].doing, "fetching a 37 mm AP from '37 mm rack'");
  m.state = MemberState::taking_rounds;
  EXPECT_EQ(roster(u)[loader].doing, "taking a 37 mm AP out of '37 mm rack'");
  m.goal.reset();
  EXPECT_EQ(roster(u)[loader].doing, "taking a 37 mm AP out of a rack");
  u.shells[0].reset();
  EXPECT_EQ(roster(u)[loader].doing, "taking a round out of a rack");
}

TEST(CrewRoster, TheLoaderAtTheBreechRamsOrWaitsWithARound) {
  sim::Unit u = unit_of(casemate());
  const std::size_t loader = member_with<CrewRole::Loader>(u);
  u.crew_members[loader].state = MemberState::loading;
  u.crew_members[loader].task = Task{Task::Load{0}};
  u.gun_service[0].ram = 2.0;
  u.gun_service[0].staged = 0;
  u.reload[0] = 1.5;
  EXPECT_EQ(roster(u)[loader].doing, "ramming a round home");
  EXPECT_EQ(roster(u)[loader].tone, RosterTone::Busy);
  u.reload[0] = 2.5;
  EXPECT_EQ(roster(u)[loader].doing, "at the breech");
  u.gun_service[0].staged = 1;
  EXPECT_EQ(roster(u)[loader].doing, "at the breech, a round ready");
  u.gun_service.clear();
  EXPECT_EQ(roster(u)[loader].doing, "at the breech");
}

TEST(CrewRoster, ADeadMemberInADestroyedBayShowsHisRecovery) {
  sim::Unit u = unit_of(casemate_with_bay());
  const std::size_t gunner = member_with<CrewRole::Gunner>(u);
  sim::CrewMember& m = u.crew_members[gunner];
  m.health = 0.0;
  m.state = MemberState::dead;
  m.pos = u.vehicle.medbays[0].pos;
  m.recovery = 0.456;
  u.medbays[0].patient = gunner;
  u.medbays[0].part.broken = true;
  RosterLine line = roster(u)[gunner];
  EXPECT_EQ(line.doing, "casualty in the med bay, 46 % (the bay is destroyed)");
  EXPECT_EQ(line.tone, RosterTone::Dead);
  EXPECT_EQ(tone_colour(line.tone), (painter::Rgba{255, 100, 90, 255}));
  u.medbays[0].part.broken = false;
  EXPECT_EQ(roster(u)[gunner].doing, "casualty in the med bay, 46 % (nobody attending)");
  // Carried there by a living member.
  u.crew_members[member_with<CrewRole::Driver>(u)].casualty = gunner;
  EXPECT_EQ(roster(u)[gunner].doing, "dead, being carried to the med bay");
}

TEST(CrewRoster, AWoundedMemberAtRestIsAWarning) {
  sim::Unit u = unit_of(light_tank());
  u.crew_members[0].health = 0.5;
  u.crew_members[1].health = 1.4;
  const std::vector<RosterLine> lines = roster(u);
  EXPECT_EQ(lines[0].tone, RosterTone::Warning);
  EXPECT_EQ(lines[0].health, 0.5);
  EXPECT_EQ(lines[1].tone, RosterTone::Quiet);
  EXPECT_EQ(lines[1].health, 1.0);
}

TEST(CrewWords, ARoundTakesItsArticle) {
  EXPECT_EQ(a_round("AP shot"), "an AP shot");
  EXPECT_EQ(a_round("HE shell"), "a HE shell");
  EXPECT_EQ(a_round("Uranium dart"), "a Uranium dart");  // "U" takes "a"
  EXPECT_EQ(a_round("uranium dart"), "an uranium dart");  // "u" takes "an"
  EXPECT_EQ(a_round("oddity"), "an oddity");
  EXPECT_EQ(a_round(""), "a ");
}

TEST(CrewWords, PartWordsWithTheirFallbacks) {
  using sim::Part;
  const sim::Vehicle& v = light_tank();
  const std::vector<std::pair<Part, std::string>> cases = {
      {Part{Part::Hull{}}, "the hull"},
      {Part{Part::MountArmour{0}}, "the armour of 'turret'"},
      {Part{Part::MountArmour{4}}, "the armour of mount 5"},
      {Part{Part::Gun{1}}, "the 7.92 mm gun of 'turret'"},
      {Part{Part::Engine{0}}, "the engine 'petrol engine'"},
      {Part{Part::Engine{3}}, "engine 4"},
      {Part{Part::Track{1}}, "track 2"},
      {Part{Part::Tank{0}}, "fuel tank 'fuel tank'"},
      {Part{Part::Rack{1}}, "rack 'belt box'"},
      {Part{Part::Rack{7}}, "rack 8"},
      {Part{Part::Arm{0}}, "loader arm 1"},
      {Part{Part::Rail{0}}, "rail 1"},
      {Part{Part::Wheel{2}}, "wheel 3"},
      {Part{Part::Door{0}}, "door 1"},
      {Part{Part::MedBay{0}}, "med bay 1"},
      {Part{Part::ScrapBin{0}}, "scrap bin 'scrap bin'"},
  };
  for (const auto& [part, words] : cases) EXPECT_EQ(part_words(v, part), words);
  // A part the design left unnamed is named by its number, as the player
  // reads it elsewhere: never "walking to the : back when you fire".
  sim::Vehicle unnamed = v;
  unnamed.engines[0].name.clear();
  unnamed.tanks[0].name.clear();
  unnamed.mounts[0].name.clear();
  const std::vector<std::pair<Part, std::string>> nameless = {
      {Part{Part::Engine{0}}, "engine 1"},
      {Part{Part::Tank{0}}, "fuel tank 1"},
      {Part{Part::MountArmour{0}}, "the armour of mount 1"},
      {Part{Part::Gun{0}}, "gun 1"},
  };
  for (const auto& [part, words] : nameless) EXPECT_EQ(part_words(unnamed, part), words);
  // Wheels go by the place the wheel plate gives them, else by number.
  sim::Vehicle car = v;
  car.wheel_labels = {"front left wheel", ""};
  EXPECT_EQ(part_words(car, Part{Part::Wheel{0}}), "the front left wheel");
  EXPECT_EQ(part_words(car, Part{Part::Wheel{1}}), "wheel 2");
  EXPECT_EQ(rack_name(v.racks, 0), "'37 mm rack'");
  EXPECT_EQ(rack_name(v.racks, 2), "a rack");
}

sim::TraceSegment segment(sim::ProjectileKind kind, sim::Vec2 a, sim::Vec2 b, double speed, double mass) {
  sim::TraceSegment s;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.speed0 = speed;
  s.speed1 = speed * 0.5;
  s.mass = mass;
  return s;
}

TEST(CrewWords, CauseAtTakesTheMostEnergeticPieceInTheOpenNearby) {
  using K = sim::ProjectileKind;
  const sim::Vec2 p{1.0, 0.0};
  // A light jet beats a heavy fast shell: a jet's score is infinite.
  const std::vector<sim::TraceSegment> both = {segment(K::Shell, {0, -1}, {2, -1}, 900.0, 7.0),
                                               segment(K::Shell, {0, 0.1}, {2, 0.1}, 900.0, 7.0),
                                               segment(K::Jet, {1.2, -1}, {1.2, 1}, 10.0, 0.001)};
  EXPECT_EQ(cause_at(both, p), "the jet");
  // Nothing within 0.25 m: blast; a piece inside armour does not count.
  std::vector<sim::TraceSegment> far = {segment(K::Shell, {0, 0.3}, {2, 0.3}, 900.0, 7.0)};
  EXPECT_EQ(cause_at(far, p), "blast");
  far.push_back(segment(K::Spall, {1, 0}, {1, 0}, 100.0, 0.1));  // a point, measured to its end
  EXPECT_EQ(cause_at(far, p), "spall");
  far.back().medium = sim::MaterialId{3};
  EXPECT_EQ(cause_at(far, p), "blast");
  // Equal scores keep the earlier piece.
  const std::vector<sim::TraceSegment> tie = {segment(K::Fragment, {0, 0}, {2, 0}, 300.0, 0.02),
                                              segment(K::Submunition, {0, 0}, {2, 0}, 300.0, 0.02)};
  EXPECT_EQ(cause_at(tie, p), "a fragment");
  EXPECT_EQ(cause_at({}, p), "blast");
}

TEST(CrewWords, TheGunLoadingPlatesPieces) {
  sim::Unit u = unit_of(light_tank());
  sim::CrewMember m = u.crew_members[0];
  EXPECT_EQ(remaining_walk(u, m), 0.0);  // standing still
  m.id = 999;
  EXPECT_EQ(remaining_walk(u, m), 0.0);  // not of this unit
  EXPECT_EQ(fetching_line(u.vehicle.racks, "the loader", 0),
            (std::pair<std::string, bool>{"the loader fetching the next round from '37 mm rack'", true}));
  EXPECT_EQ(fetching_line(u.vehicle.racks, "the gunner", 5).first, "the gunner fetching the next round from a rack");
}

}  // namespace
}  // namespace client::crew_ui_test

namespace client::crew_ui_test {
namespace {

using painter::RecordingPainter;
using painter::Shape;

TEST(RosterPanel, EachLineHasADotALabelAWoundNoteAndItsDoing) {
  sim::Unit u = unit_of(light_tank());
  u.crew_members[0].health = 0.004;
  u.crew_members[1].health = 0.996;
  u.crew_members[2].health = 0.0;
  u.crew_members[2].state = MemberState::dead;
  RecordingPainter p;
  const hud_layout::Rect rect{10, 20, 410, 220};
  draw_roster(p, rect, u);
  const auto texts = p.texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Crew   3 of 4 alive");
  EXPECT_EQ(p.of(Shape::Text)[0]->colour, (painter::Rgba{255, 200, 80, 255}));  // someone is down
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "wounded 1 %"), 1);            // 0.4 % shows as 1
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "wounded 99 %"), 1);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("wounded"); }), 2);
  // The panel, then a dot per member; the dead one grey with a red cross.
  EXPECT_EQ(p.of(Shape::FillRect)[0]->colour, (painter::Rgba{0, 0, 0, 150}));
  const auto dots = p.of(Shape::Disc);
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_EQ(dots[0]->points[0], (painter::Point{22, 25 + 20 + 7.5f}));
  EXPECT_EQ(dots[0]->colour, role_colour(u.crew_members[0].role));
  EXPECT_EQ(dots[2]->colour, (painter::Rgba{80, 80, 80, 255}));
  EXPECT_EQ(p.count(Shape::Line), 2u);
  EXPECT_EQ(p.of(Shape::Line)[0]->width, 1.5f);
  // The dead member's label is grey; the wound notes stand against the right edge.
  for (const painter::Primitive* t : p.of(Shape::Text)) {
    if (t->text == "Loader") {
      EXPECT_EQ(t->colour, (painter::Rgba{150, 156, 166, 255}));
    }
    if (t->text == "wounded 1 %") {
      EXPECT_EQ(t->points[0].x, 402.0f);
      EXPECT_EQ(t->anchor.across, painter::Across::Right);
      EXPECT_EQ(t->colour, (painter::Rgba{255, 100, 90, 255}));
    }
  }
}

// The recording painter measures 7.2 points a character at size 12.
TEST(RosterPanel, LongTextsWrapAndMembersBeyondTheBottomAreLeftOut) {
  sim::Unit u = unit_of(twin_gun_carrier());
  RecordingPainter p;
  // 200 wide: the label column is 0.4 of it, too narrow for "Gunner 'left
  // turret'"; the label takes the line and what he does goes below it,
  // indented. The second member's two lines would end below the bottom.
  draw_roster(p, hud_layout::Rect{0, 0, 200, 70}, u);
  EXPECT_EQ(p.count(Shape::Disc), 1u);
  const auto texts = p.of(Shape::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1]->text, "Gunner 'left turret'");
  EXPECT_EQ(texts[1]->points[0], (painter::Point{20, 25}));
  EXPECT_EQ(texts[2]->text, "at his station");
  EXPECT_EQ(texts[2]->points[0], (painter::Point{30, 39}));
  for (const painter::Primitive* t : texts) EXPECT_LE(t->points[0].x + p.text_size(t->size, t->text).x, 192.0f) << t->text;

  // As tall as its lines: every member shows, every text whole.
  const painter::Point size = roster_extent(p, u, 200, 200);
  EXPECT_EQ(size.x, 200.0f);
  p.clear();
  draw_roster(p, hud_layout::Rect{0, 0, size.x, size.y}, u);
  EXPECT_EQ(p.count(Shape::Disc), u.crew_members.size());
  for (const std::string& t : p.texts()) EXPECT_FALSE(t.ends_with("…")) << t;
  // Wide enough, both columns on one line: the width the longest line needs.
  const painter::Point wide = roster_extent(p, u, 200, 2000);
  EXPECT_GT(wide.x, 200.0f);
  EXPECT_EQ(wide.y, 25.0f + 17.0f * static_cast<float>(u.crew_members.size()) + 6.0f);

  // A word longer than its room is cut, with the ellipsis.
  p.clear();
  draw_roster(p, hud_layout::Rect{0, 0, 60, 400}, u);
  EXPECT_TRUE(std::ranges::any_of(p.texts(), [](const std::string& t) { return t == "Gun…"; }));

  sim::Unit empty = unit_of(light_tank());
  empty.crew_members.clear();
  p.clear();
  draw_roster(p, hud_layout::Rect{0, 0, 200, 70}, empty);
  EXPECT_TRUE(p.primitives.empty());  // not even the panel
}

}  // namespace
}  // namespace client::crew_ui_test

namespace client::crew_ui {
namespace {

using drawings_test::casemate;

// The read-out's whole is the vehicle's crew: a member leaves the roster
// only by dying, save that a knocked-out vehicle's wreck sends its able
// crew off. With one of the casemate's crew dead and the rest gone with
// the wreck, it reads "0 of" the whole crew, never "0 of" the dead alone.
TEST(CrewCount, TheWholeIsTheVehiclesCrewThroughAWreck) {
  sim::World world = sim::World::proving_ground(casemate(), 7);
  sim::Unit& u = world.units[0];
  const std::size_t whole = casemate().crew;
  ASSERT_GE(whole, 2u);
  ASSERT_EQ(u.crew_members.size(), whole);
  EXPECT_EQ(crew_count(u), (CrewCount{whole, 0, whole}));
  u.crew_members[0].health = 0.0;
  u.crew_members[0].state = sim::MemberState::dead;
  u.crew -= 1;
  u.crew_members[1].health = 0.5;
  for (int i = 0; i < 10; ++i) world.step();
  EXPECT_EQ(crew_count(u), (CrewCount{whole - 1, 1, whole}));

  ASSERT_TRUE(net::ops::apply(world, {}, net::Op{net::Op::Wreck{0}}));
  for (int i = 0; i < 10; ++i) world.step();
  const sim::Unit& wreck = world.units[0];
  ASSERT_LT(wreck.crew_members.size(), whole);  // the able left the list with the wreck
  EXPECT_EQ(crew_count(wreck), (CrewCount{0, 0, whole}));
  painter::RecordingPainter p;
  draw_roster(p, hud_layout::Rect{0, 0, 400, 300}, wreck);
  ASSERT_FALSE(p.texts().empty());
  EXPECT_EQ(p.texts()[0], fmt::format("Crew   0 of {} alive", whole));
}

}  // namespace
}  // namespace client::crew_ui
