// The findings of a tank report: which rules speak, where their thresholds
// lie and the order of what they say.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "sim/benchmark/findings.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/hit_report/build.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::benchmark {
namespace findings_test {

const Vehicle& findings_casemate() {
  static const Vehicle v = roster::blueprint(StockDesign::CasemateTank).compile_vehicle();
  return v;
}

// The first finding that starts with the text, or none.
std::optional<std::string> starting(const std::vector<std::string>& findings, std::string_view start) {
  for (const std::string& f : findings)
    if (f.starts_with(start)) return f;
  return std::nullopt;
}

Try hit(bool out_after = false, bool fire = false) {
  Try t;
  t.hit = true;
  t.out = out_after;
  if (fire) t.aftermath = Aftermath{.seconds = 10.0, .fire = true, .fires_out = 5.0};
  return t;
}

// A cell at a bearing holding the tries, its shares tallied.
ResistCell cell_of(double bearing, std::vector<Try> tries, std::uint64_t round = 0, double range = 100.0) {
  ResistCell c;
  c.bearing = bearing;
  c.range = range;
  c.round = round;
  for (const Try& t : tries) {
    ++c.hits.n;
    if (!t.hit) continue;
    ++c.hits.yes;
    for (Share* s : {&c.perforated, &c.immobile, &c.silenced, &c.out, &c.disabled}) ++s->n;
    if (t.perforated) ++c.perforated.yes;
    if (t.immobile) ++c.immobile.yes;
    if (t.out) ++c.out.yes;
    if (t.has(Measure::Disabled)) ++c.disabled.yes;
  }
  c.tries = std::move(tries);
  return c;
}

}  // namespace findings_test

using namespace findings_test;

TEST(BenchmarkFindings, AReportWithoutCells) {
  TankReport r;
  r.unreachable = {"first problem", "second problem"};
  r.repairs = {Repair{"Broken track", false, std::nullopt, 0.0, "ran out of scrap"}};
  r.firepower.first_shot = 8.0;  // exactly 8 s says nothing
  Vehicle bare;
  const std::vector<std::string> f = findings(r, bare);
  EXPECT_EQ(f, (std::vector<std::string>{"No engine: it cannot move at all.", "Out of the crew's reach: first problem.",
                                         "Out of the crew's reach: second problem.",
                                         "Broken track was not put right: ran out of scrap."}));
  r.firepower.first_shot = 8.5;
  EXPECT_TRUE(starting(findings(r, bare), "Its first round at a target 90\u00b0 off leaves after 8.5 s"));
}

TEST(BenchmarkFindings, DamageControlAndFireThresholds) {
  const Vehicle& v = findings_casemate();
  TankReport r;
  r.bearings = {0.0};
  std::vector<Try> tries(19, hit());
  tries.push_back(hit(true));
  r.cells = {cell_of(0.0, tries)};
  // 20 hits that survived the shot, one of them lost after (5 %).
  EXPECT_TRUE(starting(findings(r, v), "It survives 100 % of front hits (the shot itself); 5 % of those"));
  r.cells = {cell_of(0.0, std::vector<Try>(tries.begin() + 1, tries.end()))};
  EXPECT_FALSE(starting(findings(r, v), "It survives"));

  r.cells = {cell_of(0.0, std::vector<Try>(4, hit(false, true)))};
  EXPECT_FALSE(starting(findings(r, v), "Fires:"));
  r.cells = {cell_of(0.0, std::vector<Try>(5, hit(false, true)))};
  EXPECT_EQ(starting(findings(r, v), "Fires:"),
            "Fires: 5 hits set something alight; the crew got 5 of them under control (100 %), in 5 s on average; 0 "
            "hits went on to burn or cook off a rack's rounds, 0 to burn it out.");
}

TEST(BenchmarkFindings, BearingsAndSides) {
  const Vehicle& v = findings_casemate();
  TankReport r;
  r.rounds = {"75 mm AP"};
  r.bearings = {90.0};
  Try disabling = hit();
  disabling.immobile = true;
  r.cells = {cell_of(90.0, {disabling, hit()})};
  const std::optional<std::string> one = starting(findings(r, v), "Weakest");
  ASSERT_TRUE(one);
  EXPECT_TRUE(one->starts_with("Weakest from the left side (90\u00b0): 50 % of panel hits there disable it, against 50 % "
                               "from the left side (90\u00b0)."))
      << *one;
  EXPECT_NE(one->find("Already 75 mm AP disables it there half the time or more."), std::string::npos);

  r.bearings = {270.0, 90.0};
  r.cells.push_back(cell_of(270.0, {disabling, hit()}));
  EXPECT_TRUE(starting(findings(r, v), "Weakest from the left side (90\u00b0)"));

  // Front against rear: a margin of more than 5 points.
  const auto sides = [&](int front_disabled, int rear_disabled) {
    std::vector<Try> front(100, hit()), rear(100, hit());
    for (int i = 0; i < front_disabled; ++i) front[i].immobile = true;
    for (int i = 0; i < rear_disabled; ++i) rear[i].immobile = true;
    r.bearings = {0.0, 180.0};
    r.cells = {cell_of(0.0, front), cell_of(180.0, rear)};
    return starting(findings(r, v), "It is weaker from the front");
  };
  EXPECT_FALSE(sides(50, 45));
  EXPECT_EQ(sides(50, 44), "It is weaker from the front (50 % of hits disable it) than from the rear (44 %): the front "
                           "is where enemies are; look at the front plate and the mantlet.");
}

TEST(BenchmarkFindings, PerforationAndParts) {
  const Vehicle& v = findings_casemate();
  TankReport r;
  r.rounds = {"75 mm AP"};
  r.bearings = {0.0};
  r.ranges = {100.0, 300.0};
  Try through = hit();
  through.perforated = true;
  ResistCell c = cell_of(0.0, {through, through, hit()}, 0, 300.0);
  c.spare = 0.0123;
  c.parts = {{"tracks left", 2}, {"racking", 2}};
  r.cells = {c};
  std::vector<std::string> f = findings(r, v);
  EXPECT_EQ(starting(f, "The front"), "The front is perforated by 75 mm AP at 300 m (67 % of hits): about 14 mm more "
                                      "plate there would stop it.");
  EXPECT_EQ(starting(f, "Parts lost most often"),
            "Parts lost most often: racking (67 per 100 hits: rounds lost, may cook off); tracks left (67 per 100 "
            "hits: it cannot drive).");
  r.cells[0].spare = 0.3;
  EXPECT_EQ(starting(findings(r, v), "The front"), "The front is perforated by 75 mm AP at 300 m (67 % of hits).");
  r.ranges = {100.0};
  EXPECT_FALSE(starting(findings(r, v), "The front"));
}

// The parts a hit loses are told by what they are: a wheel is no gun though
// its name begins "the " as a gun's does, and a lost track or wheel leaves
// the speed the drive test measured with one broken, as the Mobility tab
// says, rather than "it cannot drive".
TEST(BenchmarkFindings, LostPartsSayWhatTheyCost) {
  const Vehicle car = samples::armoured_car().compile_vehicle();
  std::string wheel, gun;
  for (const Part& p : car.parts) {
    if (wheel.empty() && std::holds_alternative<Part::Wheel>(p.value)) wheel = hit_report::part_name(car, p);
    if (gun.empty() && std::holds_alternative<Part::Gun>(p.value)) gun = hit_report::part_name(car, p);
  }
  ASSERT_TRUE(wheel.starts_with("the ") && gun.starts_with("the ")) << wheel << " / " << gun;
  TankReport r;
  r.bearings = {0.0};
  ResistCell c = cell_of(0.0, std::vector<Try>(10, hit()));
  c.parts = {{wheel, 3}, {gun, 2}, {"the hull", 1}};
  r.cells = {c};
  r.mobility.drivable = true;
  r.mobility.wheels_only = true;
  r.mobility.top_speed = 25.0;
  r.mobility.crippled_speed = 26.43 / 3.6;
  EXPECT_EQ(starting(findings(r, car), "Parts lost most often"),
            fmt::format("Parts lost most often: {} (30 per 100 hits: 26.4 km/h until mended); {} (20 per 100 hits: a "
                        "gun silent); the hull (10 per 100 hits).",
                        wheel, gun));

  // A track, with the speed on one track measured, none measured, or none left.
  const Vehicle& casemate = findings_casemate();
  r.cells[0].parts = {{"track 1", 2}};
  r.mobility.wheels_only = false;
  r.mobility.top_speed = 34.1 / 3.6;
  r.mobility.lost = "track 1";
  struct Case {
    std::optional<double> crippled_kmh;
    std::string note, last;
  };
  const Case cases[] = {
      {6.42, "6.4 km/h until mended",
       "With track 1 broken it makes 6.4 km/h (from 34): a broken track leaves it crawling until repaired."},
      {std::nullopt, "it cannot drive", ""},
      {0.01, "it cannot drive",
       "With track 1 broken it makes 0.0 km/h (from 34): a broken track stops it until repaired."},
  };
  for (const Case& k : cases) {
    r.mobility.crippled_speed.reset();
    if (k.crippled_kmh) r.mobility.crippled_speed = *k.crippled_kmh / 3.6;
    const std::vector<std::string> f = findings(r, casemate);
    EXPECT_EQ(starting(f, "Parts lost most often"), "Parts lost most often: track 1 (20 per 100 hits: " + k.note + ").");
    if (k.last.empty()) EXPECT_FALSE(starting(f, "With track 1 broken"));
    else EXPECT_EQ(starting(f, "With track 1 broken"), k.last);
  }
}

// The racks' sentence counts what the damage-control table counts: the
// hits whose shot set a rack off (with the racks it set off, as the
// resistance table's cook-offs add up) and those that went on to burn or
// cook off a rack's rounds; counts over a thousand are written as the
// tables write them.
TEST(BenchmarkFindings, RacksAndCountsAgreeWithTheTables) {
  const Vehicle& v = findings_casemate();
  const auto racks_sentence = [&](const TankReport& r) {
    const std::optional<std::string> f = starting(findings(r, v), "Rack");
    EXPECT_TRUE(f);
    return f ? f->substr(f->find(" A rack that cooks off")) : std::string();
  };
  TankReport r;
  r.bearings = {0.0};
  std::vector<Try> tries(1200, hit());
  for (int i = 0; i < 3; ++i) tries[i].cook_offs = i == 0 ? 2 : 1;  // 4 racks in 3 hits
  for (int i = 10; i < 15; ++i)
    tries[i].aftermath = Aftermath{.seconds = 20.0, .fire = true, .fires_out = std::nullopt, .cooked = 1};
  ResistCell c = cell_of(0.0, tries);
  c.cook_offs = 4;
  r.cells = {c};
  const DamageControl dc = r.damage_control("");
  ASSERT_EQ(dc.racks_by_shot, 3u);
  ASSERT_EQ(dc.racks_after, 5u);
  EXPECT_EQ(racks_sentence(r), " A rack that cooks off there kills those beside it; the shot itself set 4 racks off in "
                               "3 of 1,200 panel hits, and 5 hits went on to burn or cook off a rack's rounds.");
  for (Try& t : r.cells[0].tries) t.cook_offs = 0;
  r.cells[0].cook_offs = 0;
  EXPECT_EQ(racks_sentence(r), " A rack that cooks off there kills those beside it; no shot set a rack off in 1,200 "
                               "panel hits, and 5 hits went on to burn or cook off a rack's rounds.");
  for (Try& t : r.cells[0].tries) t.aftermath.reset();
  EXPECT_EQ(racks_sentence(r), " A rack that cooks off there kills those beside it; no shot set a rack off in 1,200 "
                               "panel hits.");

  // The one engine's share of 21,637 hits.
  r.cells[0].hits.yes = 21637;
  r.cells[0].parts = {{"engine 'diesel'", 1181}};
  EXPECT_EQ(starting(findings(r, v), "One engine"),
            "One engine: losing it stops the vehicle; it was destroyed by 5.5 of every 100 panel hits (1,181 of "
            "21,637).");
}

// Two of the next weakest bearings of one name are one entry, so that the
// sentence does not read "left side 61 % (75°), left side 61 % (105°)".
TEST(BenchmarkFindings, TheNextWeakestNameEachSideOnce) {
  const Vehicle& v = findings_casemate();
  const auto disabling = [](int disabled, int of) {
    std::vector<Try> tries(of, hit());
    for (int i = 0; i < disabled; ++i) tries[i].immobile = true;
    return tries;
  };
  const auto next = [&](int at_105) {
    TankReport r;
    r.bearings = {0.0, 75.0, 105.0, 180.0};
    r.cells = {cell_of(0.0, disabling(80, 100)), cell_of(75.0, disabling(61, 100)),
               cell_of(105.0, disabling(at_105, 100)), cell_of(180.0, disabling(10, 100))};
    const std::optional<std::string> f = starting(findings(r, v), "Weakest");
    EXPECT_TRUE(f);
    return f ? f->substr(f->find(" Next weakest")) : std::string();
  };
  EXPECT_EQ(next(61), " Next weakest: left side 61 % (75\u00b0 and 105\u00b0).");
  EXPECT_EQ(next(58), " Next weakest: left side 61 % (75\u00b0) and 58 % (105\u00b0).");
  EXPECT_EQ(next(5), " Next weakest: left side 61 % (75\u00b0), rear 10 % (180\u00b0).");
}

}  // namespace sim::benchmark
