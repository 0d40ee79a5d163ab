/*
 * Checks operations in two halves: that an Op keeps its value through JSON and that malformed text
 * is refused, then that ops::apply either changes a World as asked or returns an error text. The
 * Apply tests start from a fresh world made by three_units and send operations through refusal,
 * which turns success and failure into one string to compare. They then read the world's units
 * directly to see what changed, or that nothing did. The design list is built once and shared,
 * while worlds are local to their tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <numbers>

#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "sim/core/json.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/world/world.hpp"

namespace net {
namespace {

using sim::json::from_str;
using sim::json::to_string;

// Built on the first call and kept for the whole run. Spawns name a design by its index in this
// list, and with one entry only index 0 exists.
const std::vector<Design>& designs() {
  static const std::vector<Design> d = [] {
    auto a = check_design(sim::samples::casemate_tank().to_json());
    EXPECT_TRUE(a.has_value()) << a.error();
    return std::vector<Design>{Design{a->vehicle, a->name, a->json}};
  }();
  return d;
}

// Everything but the number and x is fixed: team 0, design 0, y 0 and angle 0. The number decides
// whether ops::apply adds a unit or replaces one.
Op spawn(std::uint64_t unit, double x = 0.0) {
  return Op{Op::Spawn{unit, "Tank", 0, sim::Brain{}, 0, sim::Pose{{x, 0.0}, 0.0}}};
}

// Units 0, 1 and 2 stand at x 0, 20 and 40. They must be spawned in rising order, because a number
// past the current count is refused.
sim::World three_units() {
  sim::World w = sim::World::from_map(*sim::maps::by_name("Crossroads"), 1);
  for (std::uint64_t i = 0; i < 3; ++i) EXPECT_TRUE(ops::apply(w, designs(), spawn(i, 20.0 * i)).has_value());
  return w;
}

// Gives "applied" on success and the error text otherwise, so one EXPECT_EQ checks both the
// outcome and the wording. The world is changed when the operation applies.
std::string refusal(sim::World& w, const Op& op) {
  auto r = ops::apply(w, designs(), op);
  return r ? std::string("applied") : r.error();
}

// ---- The JSON form ----

TEST(Op, SetupWritesFogAndScenarioAlwaysAndBudgetedOnlyWhenTrue) {
  // An absent fog or scenario is still written, as null, while a false budgeted leaves no trace in
  // the text.
  EXPECT_EQ(to_string(Op{Op::Setup{}}), R"({"setup":{"fog":null,"scenario":null}})");
  EXPECT_EQ(*from_str<Op>(R"({"setup":{}})"), Op{Op::Setup{}});
  // The fields may also come as an array in their written order. The third, budgeted, is missing
  // here and falls back to false.
  EXPECT_EQ(*from_str<Op>(R"({"setup":[null,null]})"), Op{Op::Setup{}});
  Op::Setup budgeted;
  budgeted.budgeted = true;
  budgeted.fog = sim::FogSettings{};
  const std::string text = to_string(Op{budgeted});
  // The expected tail is exactly 33 characters long. Looking only at the end keeps the default fog
  // numbers, which come before it, out of the test.
  EXPECT_EQ(text.substr(text.size() - 33), R"("scenario":null,"budgeted":true}})");
  EXPECT_EQ(*from_str<Op>(text), Op{budgeted});
}

TEST(Op, ReadingRefusesWhatIsMissingRepeatedOrOutOfRange) {
  // An unknown field is skipped together with its whole value, here an array, and does not refuse
  // the operation.
  EXPECT_EQ(*from_str<Op>(R"({"wreck":{"unit":4,"why":[1,2]}})"), Op{Op::Wreck{4}});
  // In turn: a bare name without fields, two operations in one object, a missing brain, a missing
  // pose, a repeated unit, a team above 255, a negative unit, a fractional gun and a name in the
  // wrong case.
  for (const char* bad :
       {R"("wreck")", R"({"wreck":{"unit":1},"log":{"text":"x"}})", R"({"brain":{"unit":1}})",
        R"({"spawn":{"unit":0,"name":"a","team":1,"brain":"Player","design":0}})",
        R"({"wreck":{"unit":1,"unit":2}})", R"({"spawn":{"unit":0,"name":"a","team":300,"brain":"Player","design":0,"pose":{"pos":{"x":0,"y":0},"angle":0}}})",
        R"({"wreck":{"unit":-1}})", R"({"select_shell":{"unit":0,"gun":0.5,"shell":"AP"}})", R"({"Wreck":{"unit":1}})"})
    EXPECT_FALSE(from_str<Op>(bad).has_value()) << bad;
  // The error has to name the field, so that a missing one and a repeated one can be told apart
  // from the text alone.
  EXPECT_NE(from_str<Op>(R"({"brain":{"unit":1}})").error().find("missing field `brain`"), std::string::npos);
  EXPECT_NE(from_str<Op>(R"({"wreck":{"unit":1,"unit":2}})").error().find("duplicate field `unit`"), std::string::npos);
}

TEST(Op, EveryOperationReadsBackFieldForField) {
  sim::Controls c;
  // The sum is 0.30000000000000004 as a double, which takes 17 significant digits. Writing fewer
  // would read back as a different number and fail the comparison.
  c.throttle = 0.1 + 0.2;
  c.steer = -1e-300;
  c.aim = sim::Vec2{1.0 / 3.0, -2.5};
  c.fire_secondary = true;
  sim::Upgrades up;
  up.tuning = 2;
  up.drill = 1;
  Op::Setup setup;
  setup.fog = sim::FogSettings{250, 25, 2, 400, 30};
  setup.scenario = sim::Scenario::wave_defence(*sim::maps::by_name("Crossroads"), sim::WaveSettings{10, sim::Difficulty::Hard, 3}, 0.0);
  // The values are picked to strain the text form: quotes and a line break that need escaping, the
  // largest team 255, the next double above 1.0 and a negative zero.
  const Op all[] = {
      Op{Op::Spawn{7, "Ann \"the\" tank", 255, sim::Brain{sim::Brain::Hunter{sim::AiSkill::Hard}}, 3,
                   sim::Pose{{std::nextafter(1.0, 2.0), -0.0}, std::numbers::pi}}},
      Op{Op::Controls{1, c}},
      Op{Op::Brain{2, sim::Brain{sim::Brain::Gunner{}}}},
      Op{Op::CycleShell{3}},
      Op{Op::SelectShell{4, 1, "HE"}},
      Op{Op::Wreck{5}},
      Op{Op::CrewPriorities{6, {sim::priorities::Job::Heal, sim::priorities::Job::Drive}}},
      Op{Op::Log{"line\nwith break"}},
      Op{setup},
      Op{Op::MountMode{8, 1, sim::MountMode::Automatic}},
      Op{Op::HoldFire{9, true}},
      Op{Op::Upgrade{10, up}},
  };
  for (const Op& op : all) {
    auto back = from_str<Op>(to_string(op));
    // Must stop the test here, because the lines below dereference the result.
    ASSERT_TRUE(back.has_value()) << to_string(op) << ": " << back.error();
    EXPECT_EQ(*back, op) << to_string(op);
    // As plain doubles -0.0 and 0.0 compare equal, so a sign lost on the way could show only in
    // the text.
    EXPECT_EQ(to_string(*back), to_string(op));
  }
  // Index 5 is the Wreck and index 4 the SelectShell of the list above; reordering the list breaks
  // these two checks.
  EXPECT_EQ(all[5].debug_text().rfind("Wreck", 0), 0u) << all[5].debug_text();
  EXPECT_NE(all[4].debug_text().find("\"HE\""), std::string::npos) << all[4].debug_text();
}

// ---- Applying ----

TEST(Apply, ANumberThatIsNotFiniteIsRefusedBeforeItCanCorruptARecording) {
  sim::World w = three_units();
  sim::Controls c;
  c.throttle = std::numeric_limits<double>::quiet_NaN();
  const Op op{Op::Controls{0, c}};
  // JSON has no way to write NaN. It comes out as null, which the reader then refuses for
  // throttle, so such an operation could be written but not read back.
  EXPECT_NE(to_string(op).find("\"throttle\":null"), std::string::npos);
  EXPECT_FALSE(from_str<Op>(to_string(op)).has_value());
  EXPECT_EQ(refusal(w, op), "the operation holds controls.throttle, which is not a finite number");
  // The refusal comes before any change: the unit still has the throttle it was spawned with.
  EXPECT_EQ(w.units[0].controls.throttle, 0.0);
  Op far = spawn(3);
  std::get<Op::Spawn>(far.value).pose.angle = INFINITY;
  EXPECT_NE(refusal(w, far), "applied");
  // Unit 3 was the next free number, so an accepted spawn would have made this 4.
  EXPECT_EQ(w.units.size(), 3u);
}

// Every number of the operation is looked at, wherever it stands, and only
// a number that is not finite refuses it: the largest, the smallest and a
// negative zero apply.
TEST(Apply, EveryNumberOfTheOperationIsCheckedWhereverItStands) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    // A plain function pointer can hold only lambdas without captures, so the cases spell out
    // numeric_limits instead of using nan and inf from above.
    void (*spoil)(sim::Controls&);
    const char* refusal;
  };
  const Case cases[] = {
      {[](sim::Controls& c) { c.throttle = -std::numeric_limits<double>::infinity(); },
       "the operation holds controls.throttle, which is not a finite number"},
      {[](sim::Controls& c) { c.steer = std::numeric_limits<double>::quiet_NaN(); },
       "the operation holds controls.steer, which is not a finite number"},
      {[](sim::Controls& c) { c.aim = sim::Vec2{std::numeric_limits<double>::infinity(), 1.0}; },
       "the operation holds controls.aim.x, which is not a finite number"},
      {[](sim::Controls& c) { c.aim = sim::Vec2{1.0, -std::numeric_limits<double>::quiet_NaN()}; },
       "the operation holds controls.aim.y, which is not a finite number"},
      {[](sim::Controls& c) { c.throttle = std::numeric_limits<double>::max(); }, "applied"},
      {[](sim::Controls& c) { c.steer = std::numeric_limits<double>::denorm_min(); }, "applied"},
      {[](sim::Controls& c) { c.aim = sim::Vec2{-0.0, -std::numeric_limits<double>::max()}; }, "applied"},
  };
  for (const Case& k : cases) {
    // A new world for each case, so that controls applied by one case cannot affect the next.
    sim::World w = three_units();
    sim::Controls c;
    // A new unit has throttle 0, so this sets c apart from what the unit already holds. Otherwise
    // a case that was not applied might still compare equal.
    c.throttle = 0.5;
    k.spoil(c);
    EXPECT_EQ(refusal(w, Op{Op::Controls{1, c}}), k.refusal);
    const bool applied = std::string_view(k.refusal) == "applied";
    EXPECT_EQ(w.units[1].controls == c, applied) << k.refusal;
  }
  // One world is enough for all three values: a refused spawn adds nothing, so 3 stays the next
  // free number.
  sim::World w = three_units();
  for (double bad : {nan, inf, -inf}) {
    Op far = spawn(3);
    std::get<Op::Spawn>(far.value).pose.pos.y = bad;
    EXPECT_EQ(refusal(w, far), "the operation holds pose.pos.y, which is not a finite number");
  }
  EXPECT_EQ(w.units.size(), 3u);
}

TEST(Apply, SpawnAddsReplacesOrRefuses) {
  sim::World w = three_units();
  // Emptied by hand, so that the crew found after the replacing spawn can only have come from that
  // spawn.
  w.units[1].crew = 0;
  // With units 0 to 2 present, 3 would append and 4 would leave a gap, which is refused.
  EXPECT_EQ(refusal(w, spawn(4)), "unit 4 is past the end (3 units)");
  // A number already in use replaces that unit in place: the count stays 3 and the new pose is
  // taken.
  EXPECT_EQ(refusal(w, spawn(1, 5.0)), "applied");
  EXPECT_EQ(w.units.size(), 3u);
  EXPECT_EQ(w.units[1].crew, designs()[0].vehicle.crew == 0 ? 0u : w.units[1].crew);
  EXPECT_GT(w.units[1].crew, 0u);
  EXPECT_EQ(w.units[1].pose.pos.x, 5.0);
  EXPECT_EQ(refusal(w, spawn(3)), "applied");
  EXPECT_EQ(w.units.size(), 4u);
  // Unit 4 is the next free number at this point, so only the empty design list can be the reason
  // for the refusal.
  EXPECT_EQ(ops::apply(w, {}, spawn(4)).error(), "there is no design 0");

  // What a spawn gets without a budget, kept to compare with unit 5 below.
  const double free_scrap = w.units[0].scrap;
  // The budgeted setting affects the spawns that follow it: unit 4 starts with no scrap and with
  // stores limited by scrap.
  EXPECT_EQ(refusal(w, Op{Op::Setup{std::nullopt, std::nullopt, true}}), "applied");
  EXPECT_EQ(refusal(w, spawn(4)), "applied");
  EXPECT_EQ(w.units[4].scrap, 0.0);
  EXPECT_TRUE(w.units[4].stores.scrap_limited);
  // A setup replaces the earlier one as a whole. Its budgeted is false by default, so unit 5
  // starts with the same scrap as unit 0.
  EXPECT_EQ(refusal(w, Op{Op::Setup{}}), "applied");
  EXPECT_EQ(refusal(w, spawn(5)), "applied");
  EXPECT_EQ(w.units[5].scrap, free_scrap);
}

TEST(Apply, UnitOperationsFindTheirUnitFirst) {
  sim::World w = three_units();
  sim::Controls c;
  c.throttle = 7.0;  // stored as given: the match quantises before it asks
  EXPECT_EQ(refusal(w, Op{Op::Controls{3, c}}), "there is no unit 3 (there are 3)");
  EXPECT_EQ(refusal(w, Op{Op::Controls{1, c}}), "applied");
  EXPECT_EQ(w.units[1].controls.throttle, 7.0);
  // Six kinds of operation give the same text for a missing unit, whatever else they carry.
  for (const Op& op : {Op{Op::Wreck{9}}, Op{Op::Brain{9, {}}}, Op{Op::HoldFire{9, true}}, Op{Op::CycleShell{9}},
                       Op{Op::Upgrade{9, {}}}, Op{Op::MountMode{9, 0, sim::MountMode::Player}}})
    EXPECT_EQ(refusal(w, op), "there is no unit 9 (there are 3)");
}

TEST(Apply, WreckLeavesAWreckAndASecondChangesNothing) {
  sim::World w = three_units();
  // Set so that the reset to default controls is a visible change.
  w.units[2].controls.throttle = 1.0;
  ASSERT_EQ(refusal(w, Op{Op::Wreck{2}}), "applied");
  const sim::Unit& u = w.units[2];
  EXPECT_TRUE(u.brain.is<sim::Brain::Dummy>());
  EXPECT_EQ(u.controls, sim::Controls{});
  EXPECT_EQ(u.crew, 0u);
  EXPECT_EQ(u.scrap, 0.0);
  for (const auto& e : u.engines) EXPECT_TRUE(e.broken && e.health == 0.0);
  // The whole unit is compared as text, so a second wreck that altered any written field would
  // show, not just the ones checked above.
  const std::string once = to_string(w.units[2]);
  ASSERT_EQ(refusal(w, Op{Op::Wreck{2}}), "applied");
  EXPECT_EQ(to_string(w.units[2]), once);
}

TEST(Apply, UpgradesAreCappedOnceAndTuningRaisesEnginePower) {
  sim::World w = three_units();
  // Copied before the upgrade, which changes the unit's own engine.
  const double power = w.units[0].vehicle.engines.at(0).power;
  sim::Upgrades up;
  // All three are above their caps: 9 becomes 3 for sturdy and tuning, and 5 becomes 1 for
  // medicine.
  up.sturdy = 9;
  up.tuning = 9;
  up.medicine = 5;
  ASSERT_EQ(refusal(w, Op{Op::Upgrade{0, up}}), "applied");
  EXPECT_EQ(w.units[0].upgrades.sturdy, 3);
  EXPECT_EQ(w.units[0].upgrades.tuning, 3);
  EXPECT_EQ(w.units[0].upgrades.medicine, 1);
  // Tuning counts after capping, so the factor is 1.3 for level 3 and not one for level 9. The
  // comparison is exact, so arithmetic that rounds differently would fail.
  EXPECT_EQ(w.units[0].vehicle.engines.at(0).power, power * 1.3);
  EXPECT_EQ(designs()[0].vehicle.engines.at(0).power, power);  // the design is untouched
  // A unit takes one upgrade operation. A second is refused even when it asks for nothing.
  EXPECT_EQ(refusal(w, Op{Op::Upgrade{0, {}}}), "this vehicle is already improved");
  EXPECT_EQ(refusal(w, Op{Op::Upgrade{1, {}}}), "applied");
  EXPECT_TRUE(w.units[1].upgrades.is_none());
}

TEST(Apply, LogSetupMountsAndHoldFire) {
  sim::World w = three_units();
  // Stepped first, so that the time of the log entry is compared with that of a running world and
  // not a fresh one.
  for (int i = 0; i < 3; ++i) w.step();
  ASSERT_EQ(refusal(w, Op{Op::Log{"hello"}}), "applied");
  EXPECT_EQ(w.log.back().time, w.time);
  EXPECT_EQ(w.log.back().text, "hello");

  ASSERT_EQ(refusal(w, Op{Op::Setup{sim::FogSettings{}, sim::Scenario{}, false}}), "applied");
  EXPECT_TRUE(w.vision.has_value());
  EXPECT_TRUE(w.scenario.has_value());
  // Absent fog and scenario switch both off; they do not mean "leave as it is".
  ASSERT_EQ(refusal(w, Op{Op::Setup{}}), "applied");
  EXPECT_FALSE(w.vision.has_value());
  EXPECT_FALSE(w.scenario.has_value());

  // A reference into unit 0, valid because no later line adds or replaces units. It also serves
  // for unit 1, which has the same design.
  const auto& mounts = w.units[0].vehicle.mounts;
  ASSERT_FALSE(mounts.empty());
  // The size is the first index past the end.
  EXPECT_EQ(refusal(w, Op{Op::MountMode{0, mounts.size(), sim::MountMode::Automatic}}), "there is no such mount");
  // Player mode on a unit without automatic settings creates none, while Automatic creates them
  // with one mode for each mount.
  ASSERT_EQ(refusal(w, Op{Op::MountMode{0, 0, sim::MountMode::Player}}), "applied");
  EXPECT_FALSE(w.units[0].auto_.has_value());
  ASSERT_EQ(refusal(w, Op{Op::MountMode{0, 0, sim::MountMode::Automatic}}), "applied");
  ASSERT_TRUE(w.units[0].auto_.has_value());
  EXPECT_EQ(w.units[0].auto_->modes.size(), mounts.size());
  EXPECT_EQ(w.units[0].auto_->modes[0], sim::MountMode::Automatic);

  // The same rule for holding fire: false leaves the settings absent, true creates them with one
  // gunner for each mount.
  ASSERT_EQ(refusal(w, Op{Op::HoldFire{1, false}}), "applied");
  EXPECT_FALSE(w.units[1].auto_.has_value());
  ASSERT_EQ(refusal(w, Op{Op::HoldFire{1, true}}), "applied");
  ASSERT_TRUE(w.units[1].auto_.has_value());
  EXPECT_TRUE(w.units[1].auto_->hold_fire);
  EXPECT_EQ(w.units[1].auto_->gunners.size(), mounts.size());
}

TEST(Apply, RoundsAreChosenByExactNameAndCycledWithWrapping) {
  sim::World w = three_units();
  sim::Unit& u = w.units[0];
  // Starts at the gun count, which stands for "no main gun", and ends at the lowest index of a
  // main gun. The assertion after the loop rules out the first case.
  std::size_t main = u.vehicle.guns.size();
  for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g)
    if (u.vehicle.guns[g].main) main = std::min(main, g);
  ASSERT_LT(main, u.vehicle.guns.size());
  const auto choices = u.shell_choices(main);
  ASSERT_FALSE(choices.empty());
  // The round's name is valid for the main gun, so the refusal can only come from the gun index.
  EXPECT_EQ(refusal(w, Op{Op::SelectShell{0, u.vehicle.guns.size(), choices[0].name}}), "there is no such gun");
  std::string shouted = choices[0].name;
  for (char& ch : shouted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // A name already in capitals, such as "AP", is unchanged by toupper and would be accepted, so
  // there is nothing to refuse.
  if (shouted != choices[0].name) {
    EXPECT_EQ(refusal(w, Op{Op::SelectShell{0, main, shouted}}), "that gun cannot fire '" + shouted + "'");
  }
  // Every round cycled to can be chosen by name, and the last goes back to the first.
  ASSERT_EQ(refusal(w, Op{Op::SelectShell{0, main, choices.back().name}}), "applied");
  auto next = game::cycle_shell(w.units[0]);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, choices.front().name);
  for (const auto& s : choices) EXPECT_EQ(refusal(w, Op{Op::SelectShell{0, main, s.name}}), "applied") << s.name;

  // A copy, so that the world's own unit keeps its main gun.
  sim::Unit bare = w.units[1];
  for (auto& g : bare.vehicle.guns) g.main = false;
  EXPECT_FALSE(game::cycle_shell(bare).has_value());
}

}  // namespace
}  // namespace net
