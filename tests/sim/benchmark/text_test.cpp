// The Markdown text of a tank report and the headline table.

#include <gtest/gtest.h>

#include "sim/benchmark/tank_report.hpp"
#include "sim/benchmark/text.hpp"

namespace sim::benchmark {
namespace text_test {

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The line of the text that starts with the prefix, or empty.
std::string line_of(const std::string& text, std::string_view prefix) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // The last line may lack a newline, in which case it runs to the end of the text.
    const std::string_view line(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
    if (line.starts_with(prefix)) return std::string(line);
    // Needed before the step below: npos + 1 wraps to 0 and the search would start over without
    // end.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // An absent line reads as empty, which the sections test uses to show that a row was left out.
  return {};
}

// Sets the state right after the shot apart from the state in the end, so one try can be disabled
// by the shot or only later. Harm is set equal to the dead, one for each.
Try a_try(bool hit, bool shot_disabled, bool end_disabled, std::uint32_t killed = 0, std::uint32_t shot_killed = 0) {
  Try t;
  t.hit = hit;
  t.shot.immobile = shot_disabled;
  t.immobile = end_disabled;
  t.killed = killed;
  t.shot.killed = shot_killed;
  t.harm = killed;
  return t;
}

}  // namespace text_test

using namespace text_test;

TEST(BenchmarkText, AnEmptyReportHasEveryFixedPart) {
  TankReport r;
  r.name = "empty";
  const std::string t = text::tank(r);
  EXPECT_TRUE(t.starts_with("# Tank benchmark: empty\n\nPrice 0 cr. Level: quick, seed 0.\n\n## Summary\n\n"
                            "| Figure | Value | Reference | Rating | How measured |\n|---|---:|---:|---|---|\n"));
  // Shares and means with nothing to divide by read as a dash, while plain counts read 0, so an
  // empty report cannot be taken for a measured 0 %.
  for (std::string_view part :
       {"\n## Findings\n\nNothing stands out.\n", "\n## Mobility\n\n", "full throttle with nothing broken",
        "| Ground pressure | \u2013 |\n| Drives | no (no engine or no running gear) |\n\n## Firepower\n\n",
        "First round at a target 50 m off on the left (90\u00b0): none within a minute.\n\n\n## Repair\n\n",
        "| Job | Time | Scrap | Note |\n|---|---:|---:|---|\n\n### Damage control after hits\n\n",
        "| all | 0 | 0 | \u2013 | \u2013 | 0 | 0 | 0 | 0 | 0 | \u2013 | \u2013 |\n",
        "at least 0 pass", "0 from these bearings",
        "### By bearing (all rounds, both ranges)\n\n| Bearing | Hits | Disabled | Cannot move | Cannot fire | Out of the "
        "fight | Perforated |\n|---|---:|---:|---:|---:|---:|---:|\n\n### Crew per hit\n\n",
        "\n### Weak spots found\n\nNone: from no bearing",
        "| Round | Front | Side | Rear |\n|---|---:|---:|---:|\n"})
    EXPECT_TRUE(has(t, part)) << part;
  // These parts appear only when there is data for them, unlike the fixed headings above.
  EXPECT_FALSE(has(t, "Partial report"));
  EXPECT_FALSE(has(t, "References:"));
  EXPECT_FALSE(has(t, "| Gun |"));
  EXPECT_FALSE(has(t, "### Disabled"));
  EXPECT_TRUE(t.ends_with("| Round | Front | Side | Rear |\n|---|---:|---:|---:|\n"));
  // With no rounds a matrix is a one-column table.
  EXPECT_TRUE(has(t, "| Bearing |\n|---|\n\n### Detail"));
}

TEST(BenchmarkText, HeadlineRatings) {
  std::string out;
  std::vector<Headline> h(5);
  // 48 against 50 is 4 % off and still similar; 46 in the next row is 8 % off and worse. The time
  // further down leaves higher_is_better unset, so 9 against 10 is better.
  h[0] = Headline{.label = "Share", .value = 48.0, .reference = 50.0, .pm = std::nullopt, .note = "", .how = "how",
                  .unit = "%", .higher_is_better = true};
  h[1] = h[0];
  h[1].value = 46.0;
  h[2] = Headline{.label = "Time", .value = 9.0, .reference = 10.0, .pm = std::nullopt, .note = "", .how = "timed",
                  .unit = "s", .decimals = 1};
  // Without a value there is nothing to rate, so the rating is blank, though the reference and the
  // note are still printed.
  h[3] = Headline{.label = "None", .value = std::nullopt, .reference = 3.0, .pm = std::nullopt, .note = "12 hits",
                  .how = "counted", .unit = "hits"};
  h[4] = Headline{.label = "Nan", .value = std::numeric_limits<double>::quiet_NaN(), .reference = 1.0,
                  .pm = std::nullopt, .note = "", .how = "", .unit = "s"};
  text::headlines_table(out, h, "Stock designs (mean)");
  EXPECT_EQ(out,
            "| Figure | Value | Stock designs (mean) | Rating | How measured |\n|---|---:|---:|---|---|\n"
            "| Share | 48 % | 50 % | similar | how |\n"
            "| Share | 46 % | 50 % | worse | how |\n"
            "| Time | 9.0 s | 10.0 s | better | timed |\n"
            "| None | \u2013 | 3 hits |  | counted (12 hits; \u00b1 is the 95 % interval) |\n"
            "| Nan | \u2013 | 1 s | similar |  |\n");
}

TEST(BenchmarkText, SectionsOfAMeasuredReport) {
  TankReport r;
  r.name = "tank";
  r.price = 1234567.0;
  r.level = Level::Thorough;
  r.seed = 42;
  // The two pending tests become the "2 other tests" of the text, and the last flag chooses
  // "stopped before its end" over "saved while the run was still going".
  r.partial = Partial{{Pending{Pending::FirstShot{}}, Pending{Pending::Mount{0}}}, 3, 2, true};
  TankReport reference{};
  reference.name = "light tank";
  reference.price = 20000.0;
  r.references = {reference};
  r.findings = {"One.", "Two."};
  Mobility& m = r.mobility;
  m.drivable = true;
  m.mass_t = 25.04;
  m.power_to_weight = 6.0;
  m.power_kw = 150.0;
  m.top_speed = 10.0;
  m.reverse_speed = 5.0;
  m.lost = "track 1";
  m.fuel_litres = 400.0;
  m.endurance_s = 1800.0;
  m.burn_rate = 0.25;
  r.firepower.first_shot = 5.25;
  r.firepower.moving_speed = 5.0;
  r.firepower.guns = {GunFire{.gun = "gun", .primary = true, .round = "75 mm AP", .seconds = 60.0,
                              .rounds_per_minute = 9.0, .rounds_aboard = 90, .lasts_min = 10.0, .ran_dry = true,
                              .group_still = {1.0, 3.0}, .group_moving = {2.0, 6.0}}};
  r.repairs = {Repair{"Broken track", true, 12.4, 30.0, ""}, Repair{"Broken gun", false, std::nullopt, 0.0, "nobody"}};
  r.unreachable = {"gun 'x' cannot be reached"};
  r.rounds = {"20 mm AP", "75 mm AP"};
  r.bearings = {0.0, 90.0};
  r.ranges = {100.0};
  // The text gives the smallest and largest of these, 9 to 14, beside the limits from the sampling
  // settings, 6 and 12.
  r.strips = {9, 14, 12};
  r.sampling = Sampling{.spacing = 0.5, .min_strips = 6, .max_strips = 12, .min_passes = 1, .max_tries = 24,
                        .target = 0.15, .runs_min = 2, .runs_max = 12, .survive_target = 1.0, .survive_rel = 0.2,
                        .survive_shots = 24};
  r.crew = 4;
  // The counts are entered by hand here and must match the tries below: 4 shots, 3 hits, 2 of them
  // disabled in the end, 2 + 1 crew killed.
  ResistCell c;
  c.bearing = 90.0;
  c.range = 100.0;
  c.round = 1;
  c.hits = {3, 4};
  c.disabled = {2, 3};
  c.immobile = {2, 3};
  c.perforated = {1, 3};
  c.killed = 3;
  c.worst_part = std::pair<std::string, std::uint32_t>{"engine", 2};
  // The first try is disabled by the shot, the second only in the aftermath, the third not at all,
  // and the fourth misses. By the shot alone that is 1 of 3 hits, or 33 %. Of the three dead, one
  // fell to the shot and two after it, printed as 1 / 2 in the detail row.
  c.tries = {a_try(true, true, true, 2, 1), a_try(true, false, true, 1, 0), a_try(true, false, false), a_try(false, false, false)};
  r.cells = {c};
  // The side row counts its capped run as 12 hits: (3 x 3.0 + 12) / 4 = 5.25, printed as 5.2. The
  // four runs then have a sample deviation of about 4.57, and 1.96 x 4.57 / 2 gives the 4.5 after
  // the sign.
  r.survive = {Survive{1, "front", Stat{4.0, 0.0, 4.0, 4.0, 1}, 0, 12},
               Survive{1, "side", Stat{3.0, 1.0, 2.0, 4.0, 3}, 1, 12, true, 2}};
  r.weak_spots = {WeakSpot{90.0, 1, 0.2, 0.9, 6, 4, 1, 0.25, {}}};

  const std::string t = text::tank(r);
  EXPECT_TRUE(t.starts_with("# Tank benchmark: tank\n\nPrice 1,234,567 cr. Level: thorough, seed 42.\n\n"
                            "**Partial report**: the run was stopped before its end. 3 resistance cells and 2 "
                            "hits-survived rows could still have taken more shots, and 2 other tests had not finished; "
                            "figures shown as \u2013 were not measured;"));
  EXPECT_TRUE(has(t, "| Figure | Value | Stock designs (mean) | Rating |"));
  EXPECT_TRUE(has(t, "\nReferences: the stock designs nearest its price, quick level: light tank (20,000 cr).\n"));
  EXPECT_TRUE(has(t, "\n## Findings\n\n1. One.\n2. Two.\n"));
  EXPECT_EQ(line_of(t, "| Mass"), "| Mass | 25.0 t |");
  // Speeds are held in metres per second and printed in km/h: 10 x 3.6 = 36, and the moving speed
  // of 5 becomes 18.
  EXPECT_EQ(line_of(t, "| Top speed forward"), "| Top speed forward | 36.0 km/h |");
  EXPECT_EQ(line_of(t, "| Full turn"), "| Full turn on the spot | cannot |");
  EXPECT_EQ(line_of(t, "| Turning circle"), "| Turning circle at half steering, full throttle (diameter) | \u2013 at \u2013 |");
  EXPECT_EQ(line_of(t, "| Fuel endurance"), "| Fuel endurance at full throttle | 30 min, 0 km (400 l at 0.25 l/s) |");
  // The closing bar in the prefix keeps it from matching the "Fuel endurance" row.
  EXPECT_EQ(line_of(t, "| Fuel |"), "");
  EXPECT_TRUE(has(t, "for 60 s with crew, racks and loaders as designed. Groups hold 19 shots in 20, standing and moving at 18.0 km/h."));
  EXPECT_EQ(line_of(t, "| gun"), "| gun (main) | 75 mm AP | 9.0 (ran dry) | 90 | 10.0 min | 1.00 m | 3.00 m | 2.00 m | 6.00 m |");
  EXPECT_EQ(line_of(t, "| Broken track"), "| Broken track | 12 s | 30.0 kg |  |");
  EXPECT_EQ(line_of(t, "| Broken gun"), "| Broken gun | not done | 0.0 kg | nobody |");
  EXPECT_TRUE(has(t, "\nOut of the crew's reach:\n\n- gun 'x' cannot be reached\n"));
  EXPECT_EQ(line_of(t, "| sides"), "| sides | 3 | 0 | \u2013 | \u2013 | 0 | 0 | 0 | 1 | 2 | 3 (100 %) | 0 (0 %) |");
  EXPECT_TRUE(has(t, "Shot from 2 bearings at 100 m by each round"));
  EXPECT_TRUE(has(t, ": 4 shots, 3 hits."));
  EXPECT_TRUE(has(t, "(at least 6, at most 12 a pass; 9 to 14 from these bearings)"));
  EXPECT_TRUE(has(t, "gets at least 1 pass over its strips"));
  EXPECT_TRUE(has(t, "wider than \u00b1 15 points, up to 24 shots."));
  // Cannot fire and out of the fight were not counted for this cell, so their base is 0 and they
  // read as a dash, not 0 %. 2 of 3 and 1 of 3 have the same interval, since Wilson's half-width
  // is symmetric about one half.
  EXPECT_EQ(line_of(t, "| 90\u00b0 left side | 3 |"),
            "| 90\u00b0 left side | 3 | 67 % \u00b1 37 | 67 % \u00b1 37 | \u2013 | \u2013 | 33 % \u00b1 37 |");
  // The one cell is at 90° with the second round; each other pairing of bearing and round has no
  // shots and gets a dash.
  EXPECT_TRUE(has(t, "### Disabled, 100 m\n\n| Bearing | 20 mm AP | 75 mm AP |\n|---|---:|---:|\n"
                     "| 0\u00b0 front | \u2013 | \u2013 |\n| 90\u00b0 left side | \u2013 | 67 % |\n\n"));
  EXPECT_TRUE(has(t, "### Disabled by the shot alone, 100 m\n\n"));
  EXPECT_TRUE(has(t, "| 90\u00b0 left side | \u2013 | 33 % |\n\n### Disabled only in the aftermath, 100 m"));
  EXPECT_TRUE(has(t, "| 90\u00b0 left side | \u2013 | 50 % |\n\n### Crew per hit"));
  // Means are per hit, not per shot: 3 killed over 3 hits is 1.00, where the miss would have made
  // it 0.75.
  EXPECT_TRUE(has(t, "| 90\u00b0 left side | \u2013 | 1.00 killed, 1.00 harmed, worst 2 |"));
  EXPECT_EQ(line_of(t, "| 75 mm AP | 100 m"),
            "| 75 mm AP | 100 m | 90\u00b0 | 4 | 3 | 33 % | 67 % | \u2013 | \u2013 | 67 % | 37 | 33 % | 3 | 1 / 2 | 1.00 | 2 "
            "| 0 | 0 | engine (2) |");
  EXPECT_EQ(line_of(t, "| 90\u00b0 left side | 0.2"),
            "| 90\u00b0 left side | 0.2 to 0.9 m right of the middle | 75 mm AP | 4 of 6 hits | 1 | 25 % |");
  // One run: no ±; four runs with one capped and two put out by the aftermath.
  EXPECT_EQ(line_of(t, "| 75 mm AP | 4.0"),
            "| 75 mm AP | 4.0 (1 runs) | 5.2 \u00b1 4.5 (4 runs, 1 not out in 12, 2 put out in the aftermath of the last "
            "hit) | \u2013 |");
  // A round without a hits-survived row still gets its line, so the table lists each round of the
  // report.
  EXPECT_EQ(line_of(t, "| 20 mm AP | \u2013"), "| 20 mm AP | \u2013 | \u2013 | \u2013 |");
}

TEST(BenchmarkText, StripsAndPasses) {
  TankReport r;
  r.sampling.min_passes = 2;
  // Equal strip counts collapse to one number instead of "12 to 12", and two passes take the
  // plural that one pass did not.
  r.strips = {12, 12, 12};
  std::string t = text::tank(r);
  EXPECT_TRUE(has(t, "; 12 from these bearings)"));
  EXPECT_TRUE(has(t, "at least 2 passes over"));
  // A default Partial is not cancelled and has nothing pending, so the wording changes and the
  // clause about other tests drops out, while the zero counts are still printed.
  r.partial = Partial{};
  t = text::tank(r);
  EXPECT_TRUE(has(t, "**Partial report**: saved while the run was still going. 0 resistance cells and 0 hits-survived "
                     "rows could still have taken more shots; figures"));
}

}  // namespace sim::benchmark
