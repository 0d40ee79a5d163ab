/*
 * Edits copies of one sample tank, writes them out as JSON and compares what check_design makes of
 * the text: the refusal, or the name, notes and kept text of the accepted design. The edits set
 * one fault at a time, so that the expected words can be traced to it. The budget and stores
 * checks are called apart from that, on hand-made price items and on a design filled in by the
 * test. Most messages are compared whole, so a change of wording in admission fails here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/admission/admission.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/running.hpp"

namespace net {
namespace {

std::string casemate() { return sim::samples::casemate_tank().to_json(); }

std::string refusal(const std::string& text) {
  auto r = check_design(text);
  return r ? std::string("accepted") : r.error();
}

TEST(CheckDesign, TheFileSizeLimitIsInclusive) {
  std::string text = casemate();
  // Guards the subtraction below: sizes are unsigned, and a longer text would wrap round to a huge
  // padding.
  ASSERT_LT(text.size(), 262144u);
  // Spaces after the closing brace mean nothing in JSON, so the padding changes the size and not
  // the design.
  text.append(262144 - text.size(), ' ');
  EXPECT_EQ(refusal(text), "accepted");
  text.push_back(' ');
  // 262145 bytes are just over 256 KB and the message says 257: the size is rounded up, so that it
  // cannot read the same as the limit.
  EXPECT_EQ(refusal(text), "the design file is too big (257 KB; the limit is 256 KB)");
  EXPECT_EQ(refusal("{").rfind("the design file could not be read: ", 0), 0u);
}

TEST(CheckDesign, MaterialsAreHeldToTheServersOwn) {
  // Unchanged: accepted as it stands, byte for byte, with no notes.
  const std::string text = casemate();
  auto plain = check_design(text);
  ASSERT_TRUE(plain.has_value()) << plain.error();
  EXPECT_EQ(plain->json, text);
  EXPECT_EQ(plain->name, "casemate tank");

  // The name differs from the stock one in its letter case and the figures are equal: no note, and
  // the text keeps its capitals.
  sim::Blueprint renamed = sim::samples::casemate_tank();
  renamed.materials.materials[1].name = "STEEL";
  auto same_figures = check_design(renamed.to_json());
  ASSERT_TRUE(same_figures.has_value());
  EXPECT_TRUE(same_figures->notes.empty());
  EXPECT_EQ(same_figures->json, renamed.to_json());

  sim::Blueprint heavier = sim::samples::casemate_tank();
  heavier.materials.materials[1].name = "Steel";
  heavier.materials.materials[1].density *= 2;
  auto corrected = check_design(heavier.to_json());
  ASSERT_TRUE(corrected.has_value());
  ASSERT_EQ(corrected->notes.size(), 1u);
  EXPECT_EQ(corrected->notes[0], "the server used its own figures for steel (the design's file had others)");
  // Reading the kept text back shows that the correction is in the design itself and not just in
  // the note.
  auto written = sim::Blueprint::from_json(corrected->json);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->materials.materials[1], sim::MaterialTable::standard().materials[1]);

  sim::Blueprint unknown = sim::samples::casemate_tank();
  unknown.materials.materials.push_back(sim::Material{"unobtainium", 1, 1, 1, 0.1, {1, 2, 3}});
  EXPECT_EQ(refusal(unknown.to_json()), "accepted");  // no mark uses it
  ASSERT_FALSE(unknown.paints.empty());
  // The added material is the last, so its id is the size less one; painting with it turns an idle
  // entry into a used one.
  unknown.paints[0].material = sim::MaterialId(static_cast<std::uint16_t>(unknown.materials.materials.size() - 1));
  EXPECT_EQ(refusal(unknown.to_json()),
            "the design uses a material this server does not know, 'unobtainium': only the stock materials can be "
            "used (steel, hardened steel, aluminium, composite, wood)");
}

TEST(CheckDesign, ABlankNameAndTheVehicleItNeeds) {
  sim::Blueprint blank = sim::samples::casemate_tank();
  blank.name = "  \u00a0 ";
  auto a = check_design(blank.to_json());
  ASSERT_TRUE(a.has_value()) << a.error();
  EXPECT_EQ(a->name, "unnamed design");

  sim::Blueprint no_engine = sim::samples::casemate_tank();
  no_engine.engines.clear();
  const std::string r = refusal(no_engine.to_json());
  EXPECT_TRUE(r == "the design has no engine: it could neither move nor turn its guns" || r.starts_with("the design has "))
      << r;
  EXPECT_EQ(refusal(sim::Blueprint("empty").to_json()).rfind("the design has ", 0), 0u);
}

// A design that could not roll off from a standstill is refused in the
// designer's own words: too heavy for its engine, with the power it needs.
TEST(CheckDesign, ADesignThatCannotMoveOffIsRefused) {
  sim::Blueprint weak = sim::samples::casemate_tank();
  ASSERT_FALSE(weak.engines.empty());
  // Power is in watts: 9000.0 is the 9 kW of the message.
  weak.engines[0].power = 9000.0;
  const std::string r = refusal(weak.to_json());
  const std::vector<std::string> designer = sim::running::cannot_move(weak.compile_vehicle());
  // With exactly one reason, the refusal is that reason behind "the design "; the check also keeps
  // designer[0] within range.
  ASSERT_EQ(designer.size(), 1u);
  EXPECT_EQ(r, "the design " + designer[0]);
  EXPECT_TRUE(r.starts_with("the design cannot move: too heavy for its 9 kW (needs ")) << r;
  EXPECT_TRUE(r.ends_with(" kW to move off)")) << r;
  // A recording that holds such a design, made before the rule, still
  // plays back with it.
  EXPECT_TRUE(check_recorded_design(weak.to_json()).has_value());
  // With its own engine it moves off and is admitted.
  EXPECT_TRUE(check_design(casemate()).has_value());
}

// A hull whose drawing closes no armour (every corner put on the axis) is
// a problem, and a problem is refused: nothing would stop a shot at it.
TEST(CheckDesign, AHullWithNoArmourIsRefused) {
  sim::Blueprint flat = sim::samples::casemate_tank();
  // The loop below flattens the straight lines alone, so the arcs have to go or they could still
  // enclose something.
  flat.arcs.clear();
  for (sim::StructLine& l : flat.lines) l.a.y = l.b.y = 0.0;
  EXPECT_EQ(refusal(flat.to_json()),
            "the design has 1 problem: the hull has no armour: its lines close no painted region; draw a closed "
            "outline and paint it");
}

sim::cost::PriceItem item(std::string name, double price) {
  sim::cost::PriceItem i;
  i.name = std::move(name);
  i.price = price;
  return i;
}

TEST(Budget, TheTotalIsRoundedAndNamesTheDearestItems) {
  // The sum is 1500.6, rounded to 1,501: a budget of 1,501 is met exactly and one of 1,500 is
  // missed by 1. The items are rounded singly, so the two listed add up to 1,500.
  const std::vector<sim::cost::PriceItem> items = {item("hull", 1000.4), item("gun", 500.2)};
  EXPECT_FALSE(budget_refusal(items, 1501).has_value());
  EXPECT_FALSE(budget_refusal(items, std::nullopt).has_value());
  EXPECT_FALSE(budget_refusal({}, 1).has_value());
  EXPECT_EQ(budget_refusal(items, 1500).value(),
            "the design costs 1,501 cr; this match allows 1,500 cr: 1 cr over. The most expensive items: hull 1,000 cr, gun 500 cr");
}

TEST(Stores, ABudgetedMatchGivesNothingForFree) {
  AcceptedDesign d;
  EXPECT_EQ(stores_refusal(d).value(),
            "this match has a budget, so nothing is free: the design needs an ammunition rack (without one it would "
            "have nothing to fire)");
  // Fuel is asked for once there is an engine to burn it; both needs then share one sentence.
  d.vehicle.engines.resize(1);
  EXPECT_EQ(stores_refusal(d).value(),
            "this match has a budget, so nothing is free: the design needs a fuel tank (without one it would have no "
            "fuel) and an ammunition rack (without one it would have nothing to fire)");
  auto tank = check_design(casemate());
  ASSERT_TRUE(tank.has_value());
  // The message after << is evaluated when the expectation fails, so the optional it reads holds a
  // value then.
  EXPECT_FALSE(stores_refusal(*tank).has_value()) << *stores_refusal(*tank);
}

}  // namespace
}  // namespace net
