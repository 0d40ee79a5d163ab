// The protection records of a tank report and what is read from them: the
// harm of a try, the worst and typical tries of a cell, shares by the shot
// and after it, weak-spot places, sides, hits survived, damage control and
// the headline figures.

#include <gtest/gtest.h>

#include "sim/benchmark/resist.hpp"
#include "sim/benchmark/tank_report.hpp"

namespace sim::benchmark {
namespace resist_test {

// The shot part of the try keeps its defaults, so harm set here counts as the state in the end,
// not as done by the shot, until a test fills shot itself.
Try a_hit(bool immobile = false, std::uint32_t killed = 0, bool perforated = false) {
  Try t;
  t.hit = true;
  t.immobile = immobile;
  t.killed = killed;
  t.perforated = perforated;
  return t;
}

// Derives the counts from the tries so that the two agree: hits is counted over each try, disabled
// and out over the hits alone. One hit and one miss give hits 1 of 2 but disabled.n 1. Other
// counts of the cell stay at their defaults.
ResistCell cell_at(double bearing, std::vector<Try> tries) {
  ResistCell c;
  c.bearing = bearing;
  c.range = 100.0;
  for (const Try& t : tries) {
    ++c.hits.n;
    if (!t.hit) continue;
    ++c.hits.yes;
    ++c.disabled.n;
    ++c.out.n;
    if (t.has(Measure::Disabled)) ++c.disabled.yes;
    if (t.out) ++c.out.yes;
  }
  c.tries = std::move(tries);
  return c;
}

}  // namespace resist_test

using namespace resist_test;

TEST(BenchmarkTry, SeverityAndSummary) {
  EXPECT_EQ(Try{}.severity(), 0u);
  EXPECT_EQ(Try{}.summary(), "miss");
  Try t = a_hit(true, 2, true);
  t.destroyed = {"engine", "gun", "track", "rack", "radio"};
  t.fires = 1;
  // A plain hit is worth 1000 and this one 3000. Each crew member lost adds 10 and each destroyed
  // part 1, so 2 crew and 5 parts make 3025; the fire adds nothing.
  EXPECT_EQ(t.severity(), 3000u + 20u + 5u);
  EXPECT_EQ(t.summary(),
            "cannot move, perforated, engine destroyed, gun destroyed, track destroyed, 2 more parts destroyed, 2 crew "
            "lost, a fire");
  Try many = a_hit();
  many.killed = 80;
  many.destroyed.assign(20, "x");
  // Both terms are capped: 80 crew count 500 instead of 800, and 20 parts count 9. So the extras
  // stay below the next thousand, and parts below one crew member.
  EXPECT_EQ(many.severity(), 1000u + 500u + 9u);
  Try glance = a_hit();
  glance.ricochet = true;
  EXPECT_EQ(glance.summary(), "glanced off");
}

TEST(BenchmarkResistCell, WorstTypicalAndShares) {
  const ResistCell empty;
  EXPECT_FALSE(empty.worst());
  EXPECT_FALSE(empty.typical(Measure::Disabled));
  EXPECT_EQ(empty.share_in(Measure::Disabled, ShareBasis::ByShot), Share{});

  // All missed: the middle one of all tries.
  const ResistCell missed = cell_at(0, {Try{}, Try{}, Try{}, Try{}, Try{}});
  EXPECT_EQ(missed.typical(Measure::Disabled), 2u);
  EXPECT_EQ(missed.worst(), 0u);

  // Four hits, two disabling: the disabled pair, the more severe of the two.
  ResistCell c = cell_at(0, {a_hit(), a_hit(true, 0), Try{}, a_hit(true, 2), a_hit()});
  // The index counts the whole list, the miss at 2 included. Tries 1 and 3 are the disabled ones,
  // and the two crew lost put 3 ahead by 20.
  EXPECT_EQ(c.typical(Measure::Disabled), 3u);
  EXPECT_EQ(c.worst(), 3u);
  const ResistCell equal = cell_at(0, {a_hit(true), a_hit(true)});
  EXPECT_EQ(equal.worst(), 0u);

  // The shot left one of the two disabled ones so; the other only later.
  c.tries[1].shot.immobile = true;
  // The two bases split the final share: 1 of 4 by the shot and 1 of 4 after it make the 2 of 4 in
  // c.disabled. The miss stays out of the base.
  EXPECT_EQ(c.share_in(Measure::Disabled, ShareBasis::ByShot), (Share{1, 4}));
  EXPECT_EQ(c.share_in(Measure::Disabled, ShareBasis::After), (Share{1, 4}));
  EXPECT_EQ(c.share_in(Measure::Disabled, ShareBasis::InTheEnd), c.disabled);
}

TEST(BenchmarkWeakSpot, WhereText) {
  const auto spot = [](double from, double to) {
    WeakSpot s{};
    s.from = from;
    s.to = to;
    return s;
  };
  EXPECT_EQ(spot(-0.4, 1.1).where_text(), "0.4 m left to 1.1 m right of the middle");
  EXPECT_EQ(spot(0.2, 0.9).where_text(), "0.2 to 0.9 m right of the middle");
  // On the left the nearer end is read first, so the ends swap and lose their signs.
  EXPECT_EQ(spot(-1.5, -0.5).where_text(), "0.5 to 1.5 m left of the middle");
  // Ends that read alike are one place, not "2.4 to 2.4 m".
  EXPECT_EQ(spot(-2.44, -2.36).where_text(), "2.4 m left of the middle");
  EXPECT_EQ(spot(0.51, 0.54).where_text(), "0.5 m right of the middle");
  // The rounded texts are compared, not the distance: these ends are 2 cm apart but read 0.5 and
  // 0.6, while 0.51 and 0.54 above both read 0.5.
  EXPECT_EQ(spot(0.54, 0.56).where_text(), "0.5 to 0.6 m right of the middle");
  EXPECT_EQ(spot(-0.02, 0.03).where_text(), "at the middle");
  EXPECT_EQ(spot(-0.02, 0.06).where_text(), "0.0 m left to 0.1 m right of the middle");
}

TEST(BenchmarkReport, SidesHitsSurvivedAndDamageControl) {
  EXPECT_EQ(aspect_of(-30.0), "front");
  // The shared edges go to front and rear, so a side bearing lies strictly between 45 and 135 or
  // between 225 and 315.
  EXPECT_EQ(aspect_of(45.0), "front");
  EXPECT_EQ(aspect_of(134.9), "side");
  EXPECT_EQ(aspect_of(135.0), "rear");
  EXPECT_EQ(aspect_of(225.0), "rear");
  EXPECT_EQ(aspect_of(315.0), "front");

  TankReport r;
  r.rounds = {"20 mm AP", "75 mm AP"};
  EXPECT_FALSE(r.hits_survived());
  r.survive.push_back(Survive{1, "side", Stat{1, 0, 1, 1, 1}, 0, 12});
  EXPECT_FALSE(r.hits_survived());  // no front row
  r.survive.push_back(Survive{1, "front", Stat{}, 0, 12});
  EXPECT_FALSE(r.hits_survived());  // nothing ended and nothing capped
  r.survive.back() = Survive{1, "front", Stat{4.0, 1.0, 3.0, 5.0, 3}, 1, 12};
  // A capped run counts as its full 12 shots: (3 runs x 4.0 + 1 x 12) / 4 runs = 6.0. Leaving it
  // out would give 4.0 and hide the run the tank outlasted.
  EXPECT_EQ(r.hits_survived(), 6.0);

  Try fire = a_hit();
  fire.aftermath = Aftermath{.seconds = 20.0, .fire = true, .fires_out = 12.0};
  Try burnt = a_hit();
  // shot.out stays false, so this tank outlived the shot and was lost to what followed: it counts
  // in survived_shot and in then_lost.
  burnt.out = true;
  burnt.killed = 3;
  // One of the three dead fell to the shot itself, which leaves 3 - 1 = 2 for crew_after.
  burnt.shot.killed = 1;
  burnt.cook_offs = 1;
  burnt.aftermath = Aftermath{.seconds = 30.0, .fire = true, .fires_out = std::nullopt, .cooked = 1, .burnt_out = true};
  Try knocked = a_hit();
  knocked.out = true;
  knocked.shot.out = true;
  // Bearings 0, 90 and 180 fall to front, side and rear. The miss does not enter hits, so they
  // have 2, 2 and 1.
  r.cells = {cell_at(0.0, {fire, burnt, Try{}}), cell_at(90.0, {knocked, a_hit()}), cell_at(180.0, {fire})};
  const DamageControl front = r.damage_control("front");
  EXPECT_EQ(front.hits, 2u);
  EXPECT_EQ(front.fires_started, 2u);
  EXPECT_EQ(front.under_control, 1u);
  // The mean covers the one fire that was put out. The burnt tank's fire has no such time and must
  // not count as 0 or 30 s.
  EXPECT_EQ(front.time_to_put_out.mean, 12.0);
  EXPECT_EQ(front.racks_by_shot, 1u);
  EXPECT_EQ(front.racks_after, 1u);
  EXPECT_EQ(front.burnt_out, 1u);
  EXPECT_EQ(front.crew_by_shot, 1u);
  EXPECT_EQ(front.crew_after, 2u);
  EXPECT_EQ(front.survived_shot, 2u);
  EXPECT_EQ(front.then_lost, 1u);
  const DamageControl all = r.damage_control("");
  // An empty side name takes in the whole report, 2 + 2 + 1 hits, while a name that matches no
  // cell gives zero counts.
  EXPECT_EQ(all.hits, 5u);
  EXPECT_EQ(all.survived_shot, 4u);
  EXPECT_EQ(r.damage_control("sideways").hits, 0u);
}

TEST(BenchmarkHeadlines, FiguresAndTheirReferences) {
  TankReport r;
  r.price = 30000.0;
  r.mobility.top_speed = 10.0;
  r.rounds = {"75 mm AP"};
  r.repairs = {Repair{"Broken wheel (the left wheel)", true, 40.0, {}, {}}};
  // The mg stands ahead of the main gun, so the rate headline has to go by primary and not by
  // position: 8, not 300.
  r.firepower.guns = {GunFire{.gun = "mg", .round = "", .rounds_per_minute = 300.0, .rounds_aboard = std::nullopt,
                              .lasts_min = std::nullopt},
                      GunFire{.gun = "main", .primary = true, .round = "", .rounds_per_minute = 8.0,
                              .rounds_aboard = std::nullopt, .lasts_min = std::nullopt}};
  r.survive = {Survive{0, "front", Stat{2.0, 0.0, 2.0, 2.0, 1}, 0, 12}};
  r.cells = {cell_at(45.0, {a_hit(true), a_hit()}), cell_at(135.0, {a_hit(true)})};

  std::vector<Headline> h = r.headlines();
  ASSERT_EQ(h.size(), 10u);
  for (const Headline& x : h) EXPECT_FALSE(x.reference) << x.label;
  EXPECT_EQ(h[0].value, 30000.0);
  EXPECT_EQ(h[1].value, 36.0);
  EXPECT_EQ(h[2].value, 50.0);  // 45° is front
  EXPECT_EQ(h[2].note, "2 hits");
  EXPECT_FALSE(h[3].value);     // no side cell was hit
  EXPECT_FALSE(h[3].pm);
  EXPECT_EQ(h[3].note, "");
  EXPECT_EQ(h[4].value, 100.0);  // 135° is rear
  EXPECT_EQ(h[6].value, 2.0);
  // A single run has no spread and gives 0, whereas the side row above, without a hit, has no pm
  // at all.
  EXPECT_EQ(h[6].pm, 0.0);
  EXPECT_EQ(h[6].note, "1 run");
  EXPECT_EQ(h[7].label, "Wheel repair");  // no track job: the wheel's, named so
  EXPECT_EQ(h[7].value, 40.0);
  EXPECT_EQ(h[8].value, 8.0);
  EXPECT_FALSE(h[9].value);

  TankReport cheap, dear;
  cheap.price = 10000.0;
  dear.price = 20000.0;
  r.references = {cheap, dear};
  // Pending tests blank their figures: the top speed of 10 and the main gun's rate of 8 are still
  // in the report but must not be shown as final.
  r.partial = Partial{{Pending{Pending::Drive{DriveTest::Forward}}, Pending{Pending::Mount{0}}}, 0, 0, false};
  h = r.headlines();
  EXPECT_EQ(h[0].reference, 15000.0);
  EXPECT_FALSE(h[1].value);  // the forward drive test is still running
  EXPECT_FALSE(h[8].value);  // and so is a mount test
}

// The running gear's row: a tracked design's broken track against the
// stock designs' tracks, a design on wheels alone its broken wheel against
// the stock designs on wheels only, never a wheel rated against a track.
TEST(BenchmarkHeadlines, ARepairIsRatedAgainstItsOwnKind) {
  const auto on = [](std::vector<Repair> jobs) {
    TankReport r;
    r.repairs = std::move(jobs);
    return r;
  };
  const TankReport tracked_20 = on({Repair{"Broken track", true, 20.0, {}, {}}});
  const TankReport tracked_40 = on({Repair{"Broken track", true, 40.0, {}, {}}, Repair{"Broken gun", true, 9.0, {}, {}}});
  const TankReport wheeled_16 = on({Repair{"Broken wheel (wheel 1)", true, 16.0, {}, {}}});
  const TankReport track_not_mended = on({Repair{"Broken track", false, std::nullopt, 0.0, "ran out of scrap"}});
  // With no repair to read the kind from, wheels_only has to settle the label.
  TankReport wheels_running = on({});
  wheels_running.mobility.wheels_only = true;

  struct Case {
    const char* what;
    TankReport report;
    std::vector<TankReport> stock;
    const char* label;
    std::optional<double> value, reference;
  };
  // The reference is the mean over stock designs with a job of the same kind: 20 and 40 give 30.
  // Where no stock design has one, it is missing. A report with neither a job nor wheels_only
  // falls back to the track label.
  const Case cases[] = {
      {"tracked, tracked stock", tracked_40, {tracked_20, tracked_40}, "Track repair", 40.0, 30.0},
      {"on wheels, tracked stock", wheeled_16, {tracked_20, tracked_40}, "Wheel repair", 16.0, std::nullopt},
      {"on wheels, one stock design on wheels", on({Repair{"Broken wheel (left front wheel)", true, 10.0, {}, {}}}),
       {tracked_20, wheeled_16}, "Wheel repair", 10.0, 16.0},
      {"tracked, a stock design on wheels among them", tracked_20, {wheeled_16, tracked_40}, "Track repair", 20.0,
       40.0},
      {"a track not put right", track_not_mended, {tracked_20}, "Track repair", std::nullopt, 20.0},
      {"no running gear to break", on({}), {tracked_20}, "Track repair", std::nullopt, 20.0},
      {"on wheels, its repair not timed yet", wheels_running, {tracked_20}, "Wheel repair", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    TankReport r = c.report;
    r.references = c.stock;
    const Headline h = r.headlines()[7];
    EXPECT_EQ(h.label, c.label) << c.what;
    EXPECT_EQ(h.value, c.value) << c.what;
    EXPECT_EQ(h.reference, c.reference) << c.what;
    EXPECT_EQ(h.how, std::string("crew and scrap as designed bring a broken ") +
                         (std::string_view(c.label) == "Wheel repair" ? "wheel" : "track") + " back")
        << c.what;
  }
}

}  // namespace sim::benchmark
