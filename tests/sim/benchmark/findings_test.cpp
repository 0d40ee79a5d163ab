// The findings of a tank report: which rules speak, where their thresholds
// lie and the order of what they say.

#include <gtest/gtest.h>

#include "sim/benchmark/findings.hpp"
#include "sim/benchmark/tank_report.hpp"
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
            "hits set a rack off in what followed, 0 burnt it out.");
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

}  // namespace sim::benchmark
