// The status records and texts of a drive: part rows, guns, mending,
// numbers in texts, log fading and tracers.

#include <gtest/gtest.h>

#include <limits>

#include "client/drive/drive_state.hpp"
#include "client/editor/units.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/world/world.hpp"

namespace client {
namespace drive_status_test {

const sim::Vehicle& casemate() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

TEST(DriveStatus, NumbersInTexts) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, const char*> clocks[] = {
      {59.4, "59 s"}, {59.5, "1:00"}, {61.4, "1:01"}, {3599.6, "60:00"}, {-5.0, "0 s"}, {inf, "-"}};
  for (const auto& [s, text] : clocks) EXPECT_EQ(drive::clock_text(s), text) << s;
  // One length text for the drive and the tools, by the length's magnitude:
  // a negative length of metres is not written in millimetres, and a half
  // millimetre that is exact in binary rounds to even.
  const std::pair<double, const char*> lengths[] = {
      {0.5, "500 mm"}, {1.5, "1.500 m"},   {100.0, "100 m"}, {-0.02, "-20 mm"}, {0.9995, "1.000 m"},
      {-5.0, "-5.000 m"}, {-150.0, "-150 m"}, {0.0125, "12 mm"}, {-0.0001, "0 mm"}};
  for (const auto& [m, text] : lengths) EXPECT_EQ(units::format_length(m), text) << m;
  EXPECT_EQ(drive::calibre_text(75.0), "75");
  EXPECT_EQ(drive::calibre_text(12.7), "12.7");
  EXPECT_EQ(drive::calibre_text(20.04), "20");
  GunStatus gun;
  gun.mount_name = "main gun";
  gun.calibre_mm = 75.0;
  gun.round = "-";
  gun.main = true;
  EXPECT_EQ(drive::gun_line(gun), "main gun 75 mm: -  (left button)");
  gun.calibre_mm = 12.7;
  gun.round = "7.92 mm ball";
  gun.clip = 5;
  gun.rounds = 3;
  gun.main = false;
  EXPECT_EQ(drive::gun_line(gun), "main gun 12.7 mm: 7.92 mm ball, 3/5 in clip  (right button)");
}

// The health is named, so that it and what the damage costs the part do
// not read as a range ("16% - 27% pull").
TEST(DriveStatus, PartRows) {
  using K = PartStatus;
  struct Case {
    PartStatus row;
    const char* text;
  };
  const Case cases[] = {
      {{"gun", 0.5, drive::effect_of(0.5, false, 0.0), std::nullopt, false, K::Gun}, "health 50%, reload x1.33"},
      {{"gun", 0.1, 0.01, std::nullopt, false, K::Gun}, "health 10%, reload x20.00"},
      {{"door", 0.0, 0.0, std::nullopt, true, K::Door}, "JAMMED"},
      {{"wheel", 0.0, 0.0, std::nullopt, true, K::Wheel}, "DESTROYED"},
      {{"track 1", 0.0, 0.0, std::nullopt, true, K::Track}, "BROKEN"},
      {{"engine", 0.3, 0.9996, std::nullopt, false, K::Engine}, "30%"},
      {{"engine", 1.0, 0.5, std::string("mending"), false, K::Engine}, "health 100%, 50% power (holes: mending)"},
      {{"track 2", 0.8, 0.6, std::nullopt, false, K::Track}, "health 80%, 60% pull"},
      {{"arm", 0.8, 0.6, std::nullopt, false, K::Arm}, "health 80%, 60% speed"},
      {{"door", 0.8, 0.6, std::nullopt, false, K::Door}, "health 80%, 60% whole"},
      {{"wheel", 0.8, 0.6, std::nullopt, false, K::Wheel}, "health 80%, 60% air"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.row.text(), c.text) << c.row.name;
  EXPECT_DOUBLE_EQ(drive::effect_of(0.5, false, 0.0), 0.75);
  // Holes alone never take a part below a fifth of its curve.
  EXPECT_DOUBLE_EQ(drive::effect_of(1.0, false, 0.5), 0.2);
  EXPECT_EQ(drive::effect_of(1.0, true, 0.0), 0.0);
}

TEST(DriveStatus, MendingTexts) {
  MendReport r{1.0, 1, 75.0, 2.0, -1.0, 3, false, false, {}, {}};
  EXPECT_EQ(r.detail(), "mending - 1:15 left");
  r.waiting = true;
  EXPECT_EQ(r.detail(), "waiting for the crew (1:15 of work)");
  r.short_of_scrap = true;
  EXPECT_EQ(r.detail(), "not enough scrap");  // resupplying: no shortfall to count
  r.scrap_short = "2.0 kg short for the holes";
  EXPECT_EQ(r.detail(), "not enough scrap: 2.0 kg short for the holes");
  r.crew = 0;
  EXPECT_EQ(r.detail(), "nobody to mend it");
  // Nobody at the holes nor at a part: the work has no pace, and the line
  // gives no figure rather than a "-" inside its sentence.
  MendReport idle{1.0, 1, std::numeric_limits<double>::infinity(), 2.0, 5.0, 3, true, false, {}, {}};
  EXPECT_EQ(idle.detail(), "waiting for the crew");
  EXPECT_EQ(idle.clock(), "-");
  // Slower lately: why, after the time; the dial's clock of the same time.
  MendReport slower{1.0, 1, 293.4, 2.0, 5.0, 3, false, false, {}, "1 crew mending: the other is loading"};
  EXPECT_EQ(slower.detail(), "mending - 4:53 left; 1 crew mending: the other is loading");
  EXPECT_EQ(slower.clock(), "4:53");
  slower.work_left_s = 44.6;
  EXPECT_EQ(slower.clock(), "45");
}

// The mending's pace over the last seconds: what the holes lost over the
// window, a new hole counting as no work undone, worked out here from the
// samples as given; the members who mended in the window and do not now.
TEST(DriveStatus, TheMendingPaceIsWhatTheLastSecondsGotDone) {
  MendPace pace;
  EXPECT_FALSE(pace.rate());
  // Two members (bits 0 and 1) at 2 s of work a second for 4 s, then one
  // at 1 s a second; samples every 0.5 s.
  double work = 100.0;
  for (int k = 0; k <= 8; ++k, work -= 1.0) pace.note(3, 0.5 * k, work, 0b11);
  ASSERT_TRUE(pace.rate());
  EXPECT_NEAR(*pace.rate(), 2.0, 1e-12);
  EXPECT_EQ(pace.left_mending(), 0u);
  work += 1.0;
  for (int k = 9; k <= 28; ++k) pace.note(3, 0.5 * k, work -= 0.5, 0b01);
  // 14 s in, the last 10 s all went at 1 s a second; member 1 left at
  // their start.
  EXPECT_NEAR(*pace.rate(), 1.0, 1e-12);
  EXPECT_EQ(pace.left_mending(), 0b10u);
  // A new hole adds work: no work undone over that half second. Member 1
  // left longer ago than the window now reaches.
  pace.note(3, 14.5, work + 20.0, 0b01);
  EXPECT_NEAR(*pace.rate(), 9.5 / 10.0, 1e-12);
  EXPECT_EQ(pace.left_mending(), 0u);
  // Samples closer than a quarter second apart are one.
  const double before = *pace.rate();
  pace.note(3, 14.6, 0.0, 0b01);
  EXPECT_EQ(*pace.rate(), before);
  // Who left: member 2 mended a moment ago.
  pace.note(3, 15.0, work + 19.5, 0b101);
  pace.note(3, 15.5, work + 19.0, 0b001);
  EXPECT_EQ(pace.left_mending(), 0b100u);
  // Another unit, or time run back, starts again.
  pace.note(4, 16.0, 50.0, 0b1);
  EXPECT_FALSE(pace.rate());
  pace.note(4, 19.0, 47.0, 0b1);
  EXPECT_NEAR(*pace.rate(), 1.0, 1e-12);
  pace.note(4, 5.0, 47.0, 0b1);
  EXPECT_FALSE(pace.rate());
  // Under 2 s seen, no pace.
  pace.note(4, 6.75, 46.0, 0b1);
  EXPECT_FALSE(pace.rate());
  pace.note(4, 7.0, 45.0, 0b1);
  EXPECT_NEAR(*pace.rate(), 1.0, 1e-12);
}

// The scrap against all the repairs, as the scrap meter and the repairs
// plate's first row both read it: what is short, with its unit and rounded
// up as every shortfall is, or what the repairs need, in kilograms.

// A crew of three with `parts` kg of part repairs, two holes needing
// `holes` kg (none for 0) and `scrap` kg aboard.
sim::RepairAccount account_of(double parts, double holes, double scrap) {
  sim::RepairAccount a;
  a.crew = 3;
  a.parts_scrap = parts;
  a.scrap = scrap;
  if (holes > 0) {
    a.mend = sim::MendStatus{};
    a.mend->holes = 2;
    a.mend->scrap_needed = holes;
  }
  return a;
}

TEST(DriveStatus, TheScrapAgainstTheRepairsReadsOneFigureWithItsUnit) {
  struct Case {
    double parts, holes, scrap;  // kg; holes 0: none to mend
    bool resupplying;
    const char* text;
  };
  const Case cases[] = {
      {30, 16, 60, false, "repairs need 46 kg"},
      {30, 20, 40, false, "10 kg short"},
      {30, 20, 25, false, "25 kg short"},           // the parts' 5 kg and all the holes' 20
      {199.0, 278.0, 199.0, false, "278 kg short"},  // needs 477 kg with 199 kg at hand
      {0, 2, 0.5, false, "1.5 kg short"},
      {30, 20, 40, true, "repairs need 50 kg"},     // resupplying: nothing stays short
      {0.3, 0, 10, false, ""},
  };
  for (const Case& c : cases) {
    const sim::RepairAccount a = account_of(c.parts, c.holes, c.scrap);
    EXPECT_EQ(drive::scrap_need_text(a, c.resupplying), c.text) << c.parts << " + " << c.holes << " of " << c.scrap;
  }
}

// A leaking tank's alarm says whether anyone will mend it: only while a
// member is on the tank does the leak last "until the tank is repaired".
TEST(DriveStatus, ALeakSaysWhetherAnyoneWillRepairTheTank) {
  using H = sim::RepairHold;
  struct Case {
    bool listed;  // the tank is one of the jobs
    H hold;
    double scrap;
    bool resupplying;
    std::uint32_t crew;
    const char* text;
  };
  const Case cases[] = {
      {true, H::None, 100, false, 3, "until the tank is repaired"},
      {true, H::None, 1, false, 3, "the crew are repairing the tank: not enough scrap"},
      {true, H::NobodyFree, 100, false, 3, "nobody free to repair the tank"},
      {true, H::NoScrap, 0, false, 3, "no scrap aboard: the tank cannot be repaired"},
      {true, H::NoScrap, 0, true, 3, "the tank's repair is waiting for scrap"},
      {true, H::OutOfReach, 100, false, 3, "the tank is out of the crew's reach"},
      {true, H::NoCrew, 100, false, 0, "no crew to repair the tank"},
      {false, H::None, 100, false, 3, "until the tank is repaired, after the broken parts"},
      {false, H::None, 100, false, 0, "no crew to repair the tank"},
      {false, H::None, 0, false, 3, "no scrap aboard: the tank cannot be repaired"},
      {false, H::None, 0, true, 3, "until the tank is repaired, after the broken parts"},
  };
  for (const Case& c : cases) {
    sim::RepairAccount a;
    a.crew = c.crew;
    a.scrap = c.scrap;
    a.parts_scrap = 9.0;
    const sim::Part tank{sim::Part::Tank{0}};
    if (c.listed) a.jobs.push_back({tank, false, 9.0, 9.0, c.hold == H::None ? 1u : 0u, c.hold});
    else a.jobs.push_back({sim::Part{sim::Part::Track{0}}, true, 40.0, 9.0, 1, H::None});
    EXPECT_EQ(drive::leak_line(a, 0, c.resupplying), c.text) << c.text;
  }
}

// The parts take the scrap first and the holes what they leave; each
// shortfall rounded up, to 0.1 kg below 10 kg; 1e-6 kg forgiven.
TEST(DriveStatus, WhatTheScrapLeavesUnpaid) {
  struct Case {
    double parts, holes, scrap;  // kg; holes 0: none to mend
    bool resupplying, brief;
    const char* text;
  };
  const Case cases[] = {
      {30, 20, 60, false, false, ""},
      {30, 20, 50 - 1e-7, false, false, ""},
      {30, 20, 40, false, false, "10 kg short for the holes"},
      {30, 20, 40, false, true, "10 kg short"},
      {30, 20, 25, false, false, "5.0 kg short for the parts, none left for the holes"},
      {30, 20, 25, false, true, "5.0 kg short"},
      {30, 0, 25, false, false, "5.0 kg short for the parts"},
      {0, 20, 12.34, false, false, "7.7 kg short for the holes"},
      {0, 2, -5, false, false, "2.0 kg short for the holes"},
      {30, 20, 40, true, false, ""},
      {140.0, 182.5 - 140.0, 55.8, false, false, "85 kg short for the parts, none left for the holes"},
      {12.0, 170.5, 55.8, false, false, "127 kg short for the holes"},
  };
  for (const Case& c : cases) {
    const sim::RepairAccount a = account_of(c.parts, c.holes, c.scrap);
    EXPECT_EQ(drive::scrap_short_text(a, c.resupplying, c.brief), c.text)
        << c.parts << " + " << c.holes << " of " << c.scrap;
  }
}

TEST(DriveStatus, TheShownUnit) {
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  const auto guns = d.guns();
  ASSERT_EQ(guns.size(), casemate().guns.size());
  EXPECT_EQ(guns[0].calibre_mm, casemate().guns[0].gun.caliber * 1000.0);
  EXPECT_TRUE(guns[0].working);
  EXPECT_EQ(guns[0].mount_name, casemate().mounts[casemate().guns[0].mount].name);
  EXPECT_TRUE(d.warnings().empty());
  EXPECT_EQ(armour_headline(d), "holes: none");

  const auto bars = d.part_bars();
  ASSERT_EQ(bars.size(), casemate().guns.size() + casemate().engines.size() + casemate().tracks.size());
  EXPECT_EQ(bars.back().name, "track 2");

  // One hole, then two.
  sim::Unit& u = d.world->units[0];
  u.wound(sim::Part{sim::Part::Hull{}}, sim::Wound{{0, 0}, {0, 0}, 0.039});
  EXPECT_EQ(armour_headline(d), "holes: 0.2 L in 1 hole");
  u.wound(sim::Part{sim::Part::Hull{}}, sim::Wound{{1, 0}, {1, 0}, 0.039});
  EXPECT_EQ(armour_headline(d), "holes: 0.5 L in 2 holes");
  const auto marks = d.wound_marks_of(0);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1].a, u.pose.to_world({1, 0}));
  EXPECT_TRUE(d.wound_marks_of(3).empty());
  EXPECT_EQ(d.wound_marks(0, 3).size(), 2u);

  // Nothing to move with.
  sim::Blueprint bare = sim::samples::casemate_tank();
  bare.engines.clear();
  bare.tracks.clear();
  DriveState stuck = DriveState::test_drive(bare.compile_vehicle(), std::nullopt);
  EXPECT_EQ(stuck.warnings(), (std::vector<std::string>{"cannot move: no engine", "cannot move: no tracks"}));
}

// Under fog the battle log keeps what the side could not see: of an enemy it
// sees only from outside, only the lines its outside tells; of one it does
// not see, none; its own units' lines and the match's notices stay. Without
// a viewing side (a replay watched as everything) or without fog, every line.
TEST(DriveStatus, UnderFogTheLogTellsOfAnEnemyOnlyWhatItsOutsideShows) {
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  d.world->units[2].name = "Enemy casemate 2";  // a name that starts with another's
  d.world->units[1].name = "Enemy casemate";
  d.world->time = 20.0;
  const std::vector<std::string> texts = {
      "You: propellant burning in rack 'right rack'",               // 0 own
      "Enemy casemate: propellant burning in rack 'right rack'",   // 1 seen enemy, inside
      "Enemy casemate: ammunition cooking off in rack 'right rack'",  // 2
      "Enemy casemate: the gunner is back on his feet",             // 3
      "Enemy casemate: engine 'main' destroyed",                    // 4
      "Enemy casemate: track broken",                               // 5 outside
      "Enemy casemate: left front wheel destroyed",                 // 6
      "Enemy casemate is knocked out",                              // 7
      "Enemy casemate 2: track broken",                             // 8 unseen enemy
      "Enemy casemate 2: fire in rack 'left rack' put out",         // 9
      "You knocked out Enemy casemate",                             // 10 the match's notices
      "Player left",                                                // 11
  };
  d.world->log.clear();
  for (const std::string& t : texts) d.world->log.push_back({20.0, t});
  const auto shown = [&] {
    std::vector<std::string> out;
    for (const LogLine& l : d.log_lines()) out.push_back(l.text);
    return out;
  };
  const auto only = [&](std::initializer_list<std::size_t> keep) {
    std::vector<std::string> out;
    for (std::size_t k : keep) out.push_back(texts[k]);
    return out;
  };
  EXPECT_EQ(shown(), texts);  // no fog

  d.world->vision = sim::Vision{};
  d.world->vision->teams.push_back(sim::TeamVision{0, {1}, {}});
  ASSERT_EQ(d.known(1), DriveState::Known::Outside);
  ASSERT_EQ(d.known(2), DriveState::Known::Nothing);
  EXPECT_EQ(shown(), only({0, 5, 6, 7, 10, 11}));

  // A replay watched as everything shows every line; as the enemy's side,
  // its own lines whole and ours by what it sees of us.
  d.viewer.value = Viewer::Team{std::nullopt, 0, {}};
  EXPECT_EQ(shown(), texts);
  d.viewer.value = Viewer::Team{std::uint8_t{1}, 1, {}};
  d.world->vision->teams.push_back(sim::TeamVision{1, {}, {}});
  EXPECT_EQ(shown(), only({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(DriveStatus, LogFadesAndTracersGrow) {
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  d.world->time = 20.0;
  d.world->log = {{20.0 - 7.0, "seven"}, {20.0 - 9.5, "nine and a half"}, {20.0 - 12.0, "twelve"}};
  const auto lines = d.log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].alpha, 1.0f);
  EXPECT_FLOAT_EQ(lines[1].alpha, 0.5f);

  sim::Flying f;
  f.pos = {10, 0};
  f.dir = {1, 0};
  f.travelled = 1.5;
  f.shell.diameter = 0.075;
  d.world->flying = {f};
  f.travelled = 30;
  d.world->flying.push_back(f);
  const auto tracers = d.tracers();
  ASSERT_EQ(tracers.size(), 2u);
  EXPECT_EQ(tracers[0].tail, (sim::Vec2{8.5, 0}));
  EXPECT_EQ(tracers[1].tail, (sim::Vec2{6, 0}));
  EXPECT_EQ(tracers[0].diameter, 0.075);
}

TEST(DriveStatus, TracePointsFollowTheSpeed) {
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  sim::Shot shot;
  sim::TraceSegment s;
  s.a = {0, 0};
  s.b = {10, 0};
  s.t0 = 1.0;
  s.t1 = 2.0;
  s.speed0 = 10.0;
  s.speed1 = 10.0;
  shot.result.segments = {s};
  EXPECT_TRUE(d.trace_points(shot, 1.0).empty());
  ASSERT_EQ(d.trace_points(shot, 1.5).size(), 1u);
  EXPECT_EQ(d.trace_points(shot, 1.5)[0].b, (sim::Vec2{5, 0}));
  EXPECT_EQ(d.trace_points(shot, 3.0)[0].b, (sim::Vec2{10, 0}));
  // Slowing from 15 to 5 m/s: half the time covers more than half the way.
  shot.result.segments[0].speed0 = 15.0;
  shot.result.segments[0].speed1 = 5.0;
  EXPECT_DOUBLE_EQ(d.trace_points(shot, 1.5)[0].b.x, 10.0 * (-5.0 * 0.25 + 15.0 * 0.5) / 10.0);
}

}  // namespace drive_status_test
}  // namespace client
