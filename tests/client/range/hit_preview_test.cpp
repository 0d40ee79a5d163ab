#include "client/range/hit_preview.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/world/world.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace hit_preview_test {

namespace hp = client::hit_preview;
namespace hr = sim::hit_report;
using hp::HitPlay;
using hp::Pace;
using hp::PlayClock;

// Sets the pace for one test and puts the default back after it.
struct PaceIs {
  explicit PaceIs(Pace p) { hp::PACE = p; }
  ~PaceIs() { hp::PACE = Pace::Slow; }
};

sim::HitReport report(double time, const char* shell = "75 mm AP") {
  sim::HitReport r;
  r.time = time;
  r.shell = shell;
  r.knocked_out = false;
  return r;
}

// A picture whose hits have these times and span factors.
hp::Picture picture(std::vector<std::pair<double, double>> hits) {
  hp::Picture p;
  std::uint32_t n = 1;
  for (const auto& [time, span] : hits) {
    hp::Shown s(report(time), n++);
    auto t = std::make_shared<hp::Timeline>(*s.timeline);
    t->span = span;
    s.timeline = t;
    p.hits.push_back(std::move(s));
  }
  if (!p.hits.empty()) p.first = p.last = p.hits.front().report.time;
  if (!p.hits.empty()) p.last = p.hits.back().report.time;
  return p;
}

PlayClock at(double s) { return {PlayClock::At{s}}; }

TEST(HitPreviewTiming, EaseRunsFromZeroToOneSteeplyAtFirst) {
  EXPECT_DOUBLE_EQ(hp::ease(0.0), 0.0);
  EXPECT_DOUBLE_EQ(hp::ease(1.0), 1.0);
  EXPECT_DOUBLE_EQ(hp::ease(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(hp::ease(2.0), 1.0);
  EXPECT_GT(hp::ease(0.1), 0.25);
}

TEST(HitPreviewTiming, PaceOffShowsEverythingAtOnce) {
  const PaceIs off(Pace::Off);
  const hp::Picture p = picture({{10.0, 0.5}, {10.4, 0.5}});
  EXPECT_FALSE(p.play_frame(0.1));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(p.hit_play(i, at(0.0)), HitPlay{HitPlay::Complete{}});
    EXPECT_EQ(p.hit_play(i, at(-0.1)), HitPlay{HitPlay::NotYet{}});
    EXPECT_EQ(p.offset(i), 0.0);
  }
  EXPECT_EQ(p.play_len(), 0.0);
}

TEST(HitPreviewTiming, SlowShortSpanIsClampedAndLeadsIn) {
  const hp::Picture p = picture({{3.0, 0.1}});
  EXPECT_NEAR(p.play_len(), 0.952, 1e-12);
  const auto lead = std::get<HitPlay::Playing>(p.hit_play(0, at(0.2)).value);
  EXPECT_DOUBLE_EQ(lead.lead, 0.2 / 0.35);
  EXPECT_EQ(lead.progress, -1.0);
  EXPECT_EQ(lead.flight_t, 0.0);
  EXPECT_NEAR(lead.flight_len, 0.602, 1e-12);
  EXPECT_EQ(lead.pace, Pace::Slow);
  EXPECT_EQ(p.hit_play(0, at(0.953)), HitPlay{HitPlay::Complete{}});
  EXPECT_TRUE(std::holds_alternative<HitPlay::Playing>(p.hit_play(0, at(0.951)).value));
  // play_frame at a negative time: the lead-in at 0.
  const auto early = p.play_frame(-1.0);
  ASSERT_TRUE(early);
  EXPECT_EQ(early->lead, 0.0);
  EXPECT_FALSE(p.play_frame(0.96));
}

TEST(HitPreviewTiming, SlowerQuarterFlightCoversATenth) {
  const PaceIs slower(Pace::Slower);
  const hp::Picture p = picture({{0.0, 2.0}});
  EXPECT_EQ(p.hit_play(0, at(5.0)), HitPlay{HitPlay::Complete{}});
  const auto q = std::get<HitPlay::Playing>(p.hit_play(0, at(0.6 + 1.1)).value);
  EXPECT_NEAR(q.flight_len, 4.4, 1e-12);
  EXPECT_NEAR(q.progress, 0.1, 0.02);
  EXPECT_NEAR(hp::ease(q.progress), 0.25, 1e-9);
}

TEST(HitPreviewTiming, SixHitsPlayTheLastFourInTurn) {
  const hp::Picture p = picture({{1.0, 1}, {1.1, 1}, {1.2, 1}, {1.4, 1}, {1.6, 1}, {2.0, 1}});
  EXPECT_EQ(p.hit_play(0, at(0.0)), HitPlay{HitPlay::Complete{}});
  EXPECT_EQ(p.hit_play(1, at(0.0)), HitPlay{HitPlay::Complete{}});
  EXPECT_NEAR(p.offset(2), 0.2 * 1.5, 1e-12);
  EXPECT_NEAR(p.offset(5), 1.0 * 1.5, 1e-12);
  EXPECT_TRUE(std::holds_alternative<HitPlay::Playing>(p.hit_play(2, at(0.31)).value));
  EXPECT_EQ(p.hit_play(5, at(0.31)), HitPlay{HitPlay::NotYet{}});
  EXPECT_NEAR(p.play_len(), 1.5 + 0.35 + 2.15, 1e-12);
  EXPECT_EQ(p.hit_play(6, at(1.0)), HitPlay{HitPlay::Hidden{}});
  EXPECT_EQ(p.hit_play(6, PlayClock{PlayClock::Still{}}), HitPlay{HitPlay::Hidden{}});
}

TEST(HitPreviewTiming, APinnedHitPlaysAlone) {
  hp::Picture p = picture({{1.0, 1}, {1.1, 1}, {1.2, 1}, {1.4, 1}, {1.6, 1}, {2.0, 0.5}});
  p.pinned = 6;
  EXPECT_EQ(p.hit_play(4, at(0.5)), HitPlay{HitPlay::Hidden{}});
  EXPECT_EQ(p.offset(5), 0.0);
  EXPECT_NEAR(p.play_len(), 0.35 + 0.5 * 2.15, 1e-12);
  p.pinned = 1;  // not among the last four
  EXPECT_EQ(p.play_len(), 0.0);
}

TEST(HitPreviewTiming, AFrameClockAppliesToTheLastHit) {
  const hp::Picture p = picture({{1.0, 1}, {1.2, 1}});
  const auto state = p.play_frame(1.0);
  ASSERT_TRUE(state);
  EXPECT_EQ(p.hit_play(1, PlayClock{PlayClock::Frame{*state}}), HitPlay{*state});
  EXPECT_EQ(p.hit_play(0, PlayClock{PlayClock::Frame{*state}}), HitPlay{HitPlay::Complete{}});
}

// ---- Captions -------------------------------------------------------------------------

hr::Stage stage(hr::StageResult result, const char* material, double cut, double could, sim::Part part = {}) {
  hr::Stage s;
  s.part = part;
  s.material = material;
  s.cut = cut;
  s.thickness = cut;
  s.could_pierce.m = could;
  s.result = result;
  return s;
}

hr::HitPath path(hr::Outcome o, std::vector<hr::Stage> stages, const char* name = "75 mm AP") {
  hr::HitPath p;
  p.name = name;
  p.outcome = o;
  p.stages = std::move(stages);
  return p;
}

TEST(HitCaptions, OutcomeSentences) {
  sim::HitReport r = report(0.0);
  EXPECT_EQ(hp::outcome_text(r), "fragments struck");
  r.paths = {path(hr::Outcome::Fragments, {stage({hr::StageResult::Stopped{}}, "steel", 0.01, 0.02)})};
  EXPECT_EQ(hp::outcome_text(r), "75 mm AP: fragments struck");
  r.paths[0].name = "spall";
  EXPECT_EQ(hp::outcome_text(r), "75 mm AP (spall): fragments struck");
  r.paths = {path(hr::Outcome::Penetrated, {stage({hr::StageResult::Pierced{}}, "steel", 0.0452, 0.12)})};
  EXPECT_EQ(hp::outcome_text(r), "75 mm AP: went through 45 mm of steel (could pierce 120 mm)");
  for (const double cut : {12.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    r.paths[0].stages[0].cut = cut;
    EXPECT_EQ(hp::outcome_text(r), "75 mm AP: went through >9999 mm of steel (could pierce 120 mm)");
  }
  r.paths[0].stages[0].cut = 9.999;
  EXPECT_EQ(hp::outcome_text(r), "75 mm AP: went through 9999 mm of steel (could pierce 120 mm)");
}

// A stopped round says how far into the plate it got and how thick the
// plate was, and what it could pierce only where that is less than the
// plate and not the depth it reached: a round that could pierce more than
// it met and still stopped would read as a contradiction, and one that
// could pierce what it reached says nothing new. A fitting is named: its
// depth in millimetres of a soft block says nothing to a player.
TEST(HitCaptions, HowFarAStoppedRoundGotAndWhatItCouldPierce) {
  using P = sim::Part;
  struct Case {
    P part;
    const char* material;
    double thickness, cut, could;
    bool jet;
    const char* text;
  };
  const Case cases[] = {
      // A 75 mm round stopped 107 mm into a 120 mm plate: what it could pierce is the depth it reached.
      {P{P::Hull{}}, "steel", 0.120, 0.107, 0.107, false, "stopped 107 mm into 120 mm of steel"},
      {P{P::Hull{}}, "steel", 0.120, 0.080, 0.107, false, "stopped 80 mm into 120 mm of steel (could pierce 107 mm)"},
      {P{P::MountArmour{0}}, "steel", 0.200, 0.120, 0.110, false,
       "stopped 120 mm into 200 mm of steel (could pierce 110 mm)"},
      {P{P::Door{1}}, "steel", 0.050, 0.050, 0.0504, false, "stopped 50 mm into 50 mm of steel"},
      {P{P::Hull{}}, "armour", 0.030, 0.010, std::numeric_limits<double>::infinity(), false,
       "stopped 10 mm into 30 mm of armour"},
      // Through the plate into the armour behind it, where it came to rest.
      {P{P::Hull{}}, "steel", 0.100, 0.130, 0.125, false, "stopped 130 mm into the armour, past 100 mm of steel"},
      // No later event tells how far it got.
      {P{P::Hull{}}, "steel", 0.050, 0.0, 0.200, false, "stopped by 50 mm of steel"},
      {P{P::Hull{}}, "steel", 0.300, 0.0, 0.120, true, "its jet stopped by 300 mm of steel (could pierce 120 mm)"},
      // A spall splinter that stopped at the plate's face: a depth of no whole millimetre.
      {P{P::Hull{}}, "steel", 0.050, 0.0003, 0.010, false, "stopped by 50 mm of steel (could pierce 10 mm)"},
      // 866 mm of track along the path, 120 mm of it reached, 1919 mm "it could pierce" of so soft a block.
      {P{P::Track{0}}, "track", 0.866, 0.120, 1.919, false, "stopped in the track"},
      {P{P::Track{1}}, "track", 1.184, 1.225, 0.900, false, "stopped in the armour behind the track"},
      {P{P::Engine{0}}, "machinery", 0.600, 0.0, 0.100, true, "its jet stopped in the engine"},
      {P{P::Rack{0}}, "ammunition", 0.300, 0.050, 0.050, false, "stopped in the ammunition rack"},
  };
  for (const Case& c : cases) {
    sim::HitReport r = report(0.0);
    hr::Stage s = stage({hr::StageResult::Stopped{}}, c.material, c.cut, c.could, c.part);
    s.thickness = c.thickness;
    s.jet = c.jet;
    r.paths = {path(hr::Outcome::Stopped, {s})};
    EXPECT_EQ(hp::outcome_text(r), fmt::format("75 mm AP: {}", c.text));
  }
}

// What a round went through, burst in, stopped in or glanced off: a plate
// by its thickness and material, a fitting by name. The short wording a
// narrow form takes keeps every figure, what the round could pierce among
// them, and drops the plate's material and the verb; the bare one the
// round's name too.
TEST(HitCaptions, AFittingIsNamedAndAPlateMeasured) {
  using P = sim::Part;
  using O = hr::Outcome;
  using R = hr::StageResult;
  struct Case {
    O outcome;
    R result;
    P part;
    const char* material;
    double thickness, cut, could;
    const char* whole;
    const char* brief;  // the short wording
  };
  const Case cases[] = {
      {O::Penetrated, {R::Pierced{}}, P{P::Track{0}}, "track", 0.394, 0.394, 2.0, "went through the track",
       "through the track"},
      {O::Overpenetrated, {R::Pierced{}}, P{P::Engine{0}}, "machinery", 0.04, 0.04, 0.09,
       "went right through the engine", "right through the engine"},
      {O::Penetrated, {R::Pierced{}}, P{P::Hull{}}, "steel", 0.050, 0.050, 0.107,
       "went through 50 mm of steel (could pierce 107 mm)", "through 50 mm (could pierce 107 mm)"},
      {O::Overpenetrated, {R::Pierced{}}, P{P::Door{0}}, "steel", 0.050, 0.050, 0.107,
       "went right through 50 mm of steel (could pierce 107 mm)", "right through 50 mm (could pierce 107 mm)"},
      {O::DetonatedInside, {R::Pierced{}}, P{P::Wheel{2}}, "rubber", 0.04, 0.04, 0.09, "burst inside, through the wheel",
       "burst inside, through the wheel"},
      {O::DetonatedInside, {R::Pierced{}}, P{P::Hull{}}, "steel", 0.04, 0.04, 0.09, "burst inside after 40 mm of steel",
       "burst inside after 40 mm"},
      {O::DetonatedInArmour, {R::Burst{}}, P{P::Tank{0}}, "fuel tank", 0.04, 0.0, 0.09, "burst in the fuel tank",
       "burst in the fuel tank"},
      {O::DetonatedInArmour, {R::Burst{}}, P{P::Door{0}}, "steel", 0.04, 0.0, 0.09,
       "burst in the armour (40 mm of steel)", "burst in the armour (40 mm)"},
      {O::Stopped, {R::Stopped{}}, P{P::Hull{}}, "steel", 0.120, 0.080, 0.107,
       "stopped 80 mm into 120 mm of steel (could pierce 107 mm)", "stopped 80 mm into 120 mm (could pierce 107 mm)"},
      {O::Stopped, {R::Stopped{}}, P{P::Hull{}}, "steel", 0.100, 0.130, 0.125,
       "stopped 130 mm into the armour, past 100 mm of steel", "stopped 130 mm into the armour, past 100 mm"},
      {O::Stopped, {R::Stopped{}}, P{P::Track{0}}, "track", 0.866, 0.120, 1.919, "stopped in the track",
       "stopped in the track"},
      {O::Ricochet, {R::Ricochet{}}, P{P::Track{0}}, "track", 0.04, 0.0, 0.09, "ricochet off the track at 70°",
       "ricochet off the track at 70°"},
      {O::Ricochet, {R::Ricochet{}}, P{P::MountArmour{0}}, "steel", 0.04, 0.0, 0.09, "ricochet off steel at 70°",
       "ricochet off steel at 70°"},
  };
  for (const Case& c : cases) {
    sim::HitReport r = report(0.0);
    hr::Stage s = stage(c.result, c.material, c.cut, c.could, c.part);
    s.thickness = c.thickness;
    s.angle_deg = 70.0;
    r.paths = {path(c.outcome, {s})};
    EXPECT_EQ(hp::outcome_text(r), fmt::format("75 mm AP: {}", c.whole));
    EXPECT_EQ(hp::outcome_text(r, hp::Wording::Short), fmt::format("75 mm AP: {}", c.brief));
    EXPECT_EQ(hp::outcome_text(r, hp::Wording::Bare), c.brief);
  }
}

// A plate a round went through is told as it stands, its own thickness
// and the angle it was struck at, with why it let the round through: a
// round more than three times the plate's thickness overmatches it, else
// what the round could pierce. The depth along the path (426 mm through a
// 16 mm side at 88°) is no figure to read beside "could pierce 50 mm".
TEST(HitCaptions, APiercedPlateIsToldAsItStandsWithWhyItGaveWay) {
  struct Case {
    double calibre_mm, normal, along, angle;
    bool jet;
    const char* whole;
    const char* brief;
  };
  const Case cases[] = {
      // 75 mm against 16 mm: more than three times, overmatched.
      {75, 0.016, 0.458, 88.0, false, "went right through 16 mm of steel at 88°, overmatched",
       "right through 16 mm at 88°, overmatched"},
      // 75 mm against 25 mm: exactly three times is no overmatch.
      {75, 0.025, 0.0326, 40.0, false, "went right through 25 mm of steel at 40° (could pierce 50 mm)",
       "right through 25 mm at 40° (could pierce 50 mm)"},
      // Struck square on, or so nearly that the path is no thicker than
      // the plate in whole millimetres: no angle to tell.
      {75, 0.020, 0.020, 0.4, false, "went right through 20 mm of steel, overmatched", "right through 20 mm, overmatched"},
      {75, 0.050, 0.05001, 1.2, false, "went right through 50 mm of steel (could pierce 50 mm)",
       "right through 50 mm (could pierce 50 mm)"},
      // A jet is no round of that calibre.
      {75, 0.016, 0.458, 88.0, true, "its jet went right through 16 mm of steel at 88° (could pierce 50 mm)",
       "its jet right through 16 mm at 88° (could pierce 50 mm)"},
  };
  for (const Case& c : cases) {
    sim::HitReport r = report(0.0);
    r.caliber_mm = c.calibre_mm;
    hr::Stage s = stage({hr::StageResult::Pierced{}}, "steel", 0.426, 0.05);
    s.thickness = c.along;
    s.normal_thickness = c.normal;
    s.angle_deg = c.angle;
    s.jet = c.jet;
    r.paths = {path(hr::Outcome::Overpenetrated, {s})};
    EXPECT_EQ(hp::outcome_text(r), fmt::format("75 mm AP: {}", c.whole));
    EXPECT_EQ(hp::outcome_text(r, hp::Wording::Short), fmt::format("75 mm AP: {}", c.brief));
  }
}

// The remark on a target already out follows the effects without a comma.
TEST(HitCaptions, AlreadyOutFollowsTheEffectsWithoutAComma) {
  hp::Picture one = picture({{1.0, 1}});
  sim::HitReport& h = one.hits[0].report;
  h.outcome = hr::Outcome::Penetrated;
  h.was_out = true;
  h.parts = {{sim::Part{sim::Part::Hull{}}, "the hull", 0.1, false, std::nullopt}};
  std::vector<hp::CaptionLine> lines = hp::caption_lines(one, 4);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "hull damaged (already out of the fight)");
  h.parts.clear();
  lines = hp::caption_lines(one, 4);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "(already out of the fight)");
}

TEST(HitCaptions, HullStagesComeFirstAndTheGravestPathSpeaks) {
  sim::HitReport r = report(0.0);
  r.paths = {path(hr::Outcome::Penetrated,
                  {stage({hr::StageResult::Pierced{}}, "engine plate", 0.01, 0.1, sim::Part{sim::Part::Engine{0}}),
                   stage({hr::StageResult::Pierced{}}, "steel", 0.03, 0.09, sim::Part{sim::Part::Hull{}})})};
  EXPECT_EQ(hp::outcome_text(r), "75 mm AP: went through 30 mm of steel (could pierce 90 mm)");
  r.paths.push_back(path(hr::Outcome::DetonatedInside,
                         {stage({hr::StageResult::Pierced{}}, "steel", 0.02, 0.09, sim::Part{sim::Part::Hull{}})},
                         "spall"));
  EXPECT_EQ(hp::outcome_text(r), "75 mm AP, 2 struck: burst inside after 20 mm of steel");
  EXPECT_EQ(hp::outcome_text(r, hp::Wording::Bare), "2 struck: burst inside after 20 mm");
  r.paths = {path(hr::Outcome::DetonatedOutside, {stage({hr::StageResult::Ricochet{}}, "steel", 0, 0),
                                                  stage({hr::StageResult::Jet{}}, "steel", 0, 0)})};
  EXPECT_EQ(hp::outcome_text(r), "75 mm AP: its jet did not get through");
}

TEST(HitCaptions, LinesOfAPicture) {
  hp::Picture one = picture({{1.0, 1}});
  one.hits[0].report.paths = {path(hr::Outcome::Stopped, {stage({hr::StageResult::Stopped{}}, "steel", 0.05, 0.04)})};
  one.hits[0].report.outcome = hr::Outcome::Stopped;
  const auto single = hp::caption_lines(one, 4);
  ASSERT_EQ(single.size(), 1u);  // stopped with no effects: no effects line
  EXPECT_EQ(single[0].text, "75 mm AP: stopped 50 mm into 50 mm of steel (could pierce 40 mm)");

  hp::Picture three = picture({{1.0, 1}, {1.2, 1}, {1.4, 1}});
  for (auto& h : three.hits) h.report.outcome = hr::Outcome::Penetrated;
  three.hits[2].report.parts = {{sim::Part{}, "the engine", 0.1, false, std::nullopt},
                                {sim::Part{}, "fuel tank 'Rear'", 0.1, false, std::nullopt}};
  const auto lines = hp::caption_lines(three, 4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "3  fragments struck");
  EXPECT_EQ(lines[0].colour, hp::outcome_colour(hr::Outcome::Penetrated));
  EXPECT_EQ(lines[1].text, "    engine and fuel tank 'Rear' damaged");
  EXPECT_EQ(lines[2].text, "2  fragments struck");
  EXPECT_EQ(lines[3].text, "1  fragments struck");
  EXPECT_EQ(lines[3].colour, client::painter::Rgba::opaque(150, 156, 166));
  three.hits[2].report.parts.push_back({sim::Part{}, "the radio", 0.1, false, std::nullopt});
  EXPECT_EQ(hp::caption_lines(three, 4)[1].text, "    3 parts damaged");
  EXPECT_EQ(hp::caption_lines(three, 1).size(), 1u);
  three.pinned = 9;
  EXPECT_TRUE(hp::caption_lines(three, 4).empty());
}

// ---- The model ---------------------------------------------------------------------------

// The player (unit 0, team 0) and an enemy (unit 1, team 1) and a friend
// (unit 2, team 0) on the square.
sim::World battle() {
  sim::World w = sim::test::square();
  w.add_unit(sim::test::manned("player", 0, sim::Brain{sim::Brain::Player{}}, sim::test::light_tank(),
                               sim::Pose{{0, 0}, 0}));
  w.add_unit(sim::test::manned("enemy", 1, sim::Brain{sim::Brain::Hunter{}}, sim::test::casemate(),
                               sim::Pose{{30, 0}, 0}));
  w.add_unit(sim::test::manned("friend", 0, sim::Brain{sim::Brain::Player{}}, sim::test::light_tank(),
                               sim::Pose{{0, 30}, 0}));
  return w;
}

struct Reports {
  sim::World& w;
  std::uint64_t tick = 1;
  void hit(double time, std::size_t target, std::size_t shooter = 0, std::vector<double> angles = {}) {
    sim::HitReport r = report(time);
    r.tick = tick++;
    r.target = target;
    r.shooter = shooter;
    r.design = w.units[target].vehicle.name;
    r.knocked_out = true;
    r.mount_angles = angles.empty() ? std::vector<double>(w.units[target].vehicle.mounts.size(), 0.0) : angles;
    w.reports.push_back(std::move(r));
  }
};

hp::Sight sight_of(const sim::World& w) {
  hp::Sight s;
  s.world = &w;
  s.viewer = 0;
  return s;
}

// A crew harm's progress is when a piece first passes near him; a report
// whose pieces and piece times differ in number says nothing of when, and
// its harms take the default, as its part damages do.
TEST(HitPreviewModel, CrewHarmsOfAnInconsistentReportTakeTheDefault) {
  sim::HitReport r = report(1.0);
  hr::HitPath path;
  path.pieces = {{{0, 0}, {2, 0}, false}, {{2, 0}, {4, 0}, true}};
  path.times = {{1.0, 1.1}, {1.1, 1.3}};
  path.stages = {hr::Stage{}};
  path.stages.front().time = 1.0;
  r.paths = {path};
  hr::CrewHarm harm;
  harm.pos = {3, 0.2};  // half way along the second piece
  r.crew = {harm};
  r.parts = {hr::PartDamage{}};
  const hp::Shown timed(r, 1);
  ASSERT_EQ(timed.timeline->crew.size(), 1u);
  EXPECT_NEAR(timed.timeline->crew[0], 2.0 / 3.0, 1e-9);  // from 1/3 to 1, half way

  r.paths[0].times.pop_back();
  const hp::Shown inconsistent(r, 1);
  EXPECT_EQ(inconsistent.timeline->parts, std::vector<double>{0.5});
  EXPECT_EQ(inconsistent.timeline->crew, std::vector<double>{0.5});
}

TEST(HitPreviewModel, HitsCloseTogetherJoinOnePicture) {
  sim::World w = battle();
  Reports add{w};
  hp::HitPreview preview;
  for (int k = 0; k < 7; ++k) {  // 0 to 3 s after the first, 0.5 s apart
    w.time = 10.0 + 0.5 * k;
    add.hit(w.time, 1);
    preview.update(sight_of(w));
  }
  ASSERT_TRUE(preview.current);
  EXPECT_EQ(preview.current->hits.size(), 7u);
  EXPECT_EQ(preview.current->target, "enemy");
  EXPECT_EQ(preview.current->hits.back().number, 7u);
  EXPECT_TRUE(preview.current->all_parts);  // a computer's unit
  const std::shared_ptr<hp::Picture> old = preview.current;
  w.time = 13.9;  // 0.9 s after the last
  add.hit(w.time, 1);
  preview.update(sight_of(w));
  EXPECT_NE(preview.current, old);
  EXPECT_EQ(preview.current->hits.size(), 1u);
  EXPECT_TRUE(preview.others.empty());  // the old picture was of the same unit
  // Seen reports are not taken again.
  preview.update(sight_of(w));
  EXPECT_EQ(preview.current->hits.size(), 1u);
}

TEST(HitPreviewModel, TheTwentyFifthHitDropsTheOldest) {
  sim::World w = battle();
  Reports add{w};
  hp::HitPreview preview;
  w.time = 5.0;
  for (int k = 0; k < 25; ++k) add.hit(5.0 + 0.01 * k, 1);
  w.time = 5.3;
  preview.update(sight_of(w));
  ASSERT_TRUE(preview.current);
  EXPECT_EQ(preview.current->hits.size(), 24u);
  EXPECT_EQ(preview.current->earlier, 1u);
  EXPECT_EQ(preview.current->hits.front().number, 2u);
}

TEST(HitPreviewModel, ReportsThatMakeNoPicture) {
  sim::World w = battle();
  Reports add{w};
  hp::HitPreview preview;
  w.time = 20.0;
  add.hit(20.0, 0);     // on the viewer
  add.hit(20.0, 1, 2);  // by another unit
  add.hit(20.0, 2);     // on a friend
  add.hit(15.9, 1);     // older than 4 s
  add.hit(20.0, 1);
  w.reports.back().knocked_out = false;  // nothing to show
  preview.update(sight_of(w));
  EXPECT_FALSE(preview.current);
  EXPECT_EQ(preview.last_seen->first, add.tick - 1);
}

TEST(HitPreviewModel, ModeOffOnlyMarksReportsSeen) {
  sim::World w = battle();
  Reports add{w};
  hp::HitPreview preview;
  hp::MODE = hp::HitPreviewMode::Off;
  w.time = 1.0;
  add.hit(1.0, 1);
  preview.update(sight_of(w));
  hp::MODE = hp::HitPreviewMode::WhatWasHit;
  EXPECT_FALSE(preview.current);
  preview.update(sight_of(w));
  EXPECT_FALSE(preview.current);
}

TEST(HitPreviewModel, TurningTheTurretRebuildsTheGeometryPastATolerance) {
  sim::World w = battle();
  Reports add{w};
  hp::HitPreview preview;
  const std::size_t mounts = w.units[1].vehicle.mounts.size();
  ASSERT_GE(mounts, 1u);
  w.time = 2.0;
  add.hit(2.0, 1, 0, std::vector<double>(mounts, 0.0));
  preview.update(sight_of(w));
  const auto first = preview.current->geometry;
  w.time = 2.2;
  add.hit(2.2, 1, 0, std::vector<double>(mounts, 0.02));
  preview.update(sight_of(w));
  EXPECT_EQ(preview.current->geometry, first);
  w.time = 2.4;
  add.hit(2.4, 1, 0, std::vector<double>(mounts, 0.05));
  preview.update(sight_of(w));
  EXPECT_NE(preview.current->geometry, first);
  EXPECT_EQ(preview.current->hits.size(), 3u);
}

}  // namespace hit_preview_test
