// The measuring run: the texts of gun and round, the reload and the tasks
// of an entry, the assembly of a report from its pieces, and whole runs on
// a panel of one vehicle: the same report on any number of threads, and
// nothing once halted.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "sim/benchmark/munition_run.hpp"
#include "sim/benchmark/text.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::benchmark::munition {
namespace munition_run_test {

// The scout car alone: the smallest panel that has every kind of task.
std::shared_ptr<const Panel> scout_panel() {
  static const auto p =
      std::make_shared<const Panel>(Panel::make(std::span(panel_on(1)).first(1), 1, 1));
  return p;
}

Prepared entry_on(std::string_view name, std::shared_ptr<const Panel> panel, Level level = Level::Quick) {
  const ShellDesign d = *shell_model::stock_round(name);
  return *Prepared::make(d, Gun::standard(d.caliber), level, 1, std::move(panel));
}

Submunition batch(std::uint32_t count, std::string name, bool mirrored) {
  Submunition s;
  s.count = count;
  s.shell.name = std::move(name);
  s.mirrored = mirrored;
  return s;
}

RunRecord run(bool first_hit, bool first_perforated, bool out, std::uint32_t shots, std::vector<HitTally> hits) {
  RunRecord r;
  r.first_hit = first_hit;
  r.first_perforated = first_perforated;
  r.first_out = out && shots == 1;
  r.out = out;
  r.shots = out ? shots : 0;
  r.hits = std::move(hits);
  return r;
}

}  // namespace munition_run_test

using namespace munition_run_test;

TEST(MunitionRun, GunAndRoundTexts) {
  Gun gun{0.075, 3.6, 0.45, 0.3, Feed{Feed::Clip{5}}};
  EXPECT_EQ(gun_text(gun), "75 mm L/48, clips of 5");
  gun.feed = Feed{};
  EXPECT_EQ(gun_text(gun), "75 mm L/48, hand-loaded");
  gun.feed = Feed{Feed::Autoloader{}};
  EXPECT_EQ(gun_text(gun), "75 mm L/48, autoloader");

  Shell s;
  s.diameter = 0.075;
  s.mass = 6.789;
  s.muzzle_velocity = 619.5;
  EXPECT_EQ(summary_text(s), "75 mm, 6.79 kg, 620 m/s, solid shot");  // no fuse: ends at the payload
  s.warhead = Warhead{Warhead::Explosive{0.675}};
  s.fuse = Fuse{Fuse::Impact{}};
  EXPECT_EQ(summary_text(s), "75 mm, 6.79 kg, 620 m/s, 0.68 kg of TNT, impact fuse");
  s.warhead = Warhead{Warhead::Cluster{{batch(4, "bomblet", true), batch(2, "mine", false)}}};
  s.fuse = Fuse{Fuse::Delayed{}};
  EXPECT_EQ(summary_text(s), "75 mm, 6.79 kg, 620 m/s, carries 8 x bomblet + 2 x mine, delay fuse");
  s.warhead = Warhead{Warhead::Cluster{{batch(3000000000u, "dart", true)}}};
  s.fuse = Fuse{Fuse::Proximity{}};
  EXPECT_EQ(summary_text(s), "75 mm, 6.79 kg, 620 m/s, carries 4294967295 x dart, proximity fuse");
  s.warhead = Warhead{Warhead::ShapedCharge{5.0}};
  s.fuse = Fuse{Fuse::Timed{}};
  EXPECT_EQ(summary_text(s), "75 mm, 6.79 kg, 620 m/s, shaped charge, time fuse");
}

TEST(MunitionRun, ReloadAndTasks) {
  Shell s;
  s.round.stowed.mass = 9.0;
  s.round.stowed.hand_loading_time = 4.0;
  EXPECT_EQ(reload_time(s, Gun::standard(0.075)), 4.0);
  EXPECT_DOUBLE_EQ(reload_time(s, Gun{0.075, 3.6, 0.45, 0.3, Feed{Feed::Clip{5}}}), 9.6);
  EXPECT_EQ(reload_time(s, Gun{0.075, 3.6, 0.45, 0.3, Feed{Feed::Clip{0}}}), 4.0);
  EXPECT_EQ(reload_time(s, Gun{0.075, 3.6, 0.45, 0.3, Feed{Feed::Clip{100}}}), 15.0);
  EXPECT_DOUBLE_EQ(reload_time(s, Gun{0.075, 3.6, 0.45, 0.3, Feed{Feed::Autoloader{}}}), 2.4);
  s.round.stowed.hand_loading_time = 0.2;
  EXPECT_EQ(reload_time(s, Gun::standard(0.075)), 1.0);
  EXPECT_EQ(cell_number(4, 2, 1), 1421u);

  const Prepared quick = entry_on("75 mm AP", scout_panel());
  const std::vector<Task<Piece>> tasks = entry_tasks(quick);
  ASSERT_EQ(tasks.size(), 1u + 1u * 3u * 2u * 3u);
  EXPECT_EQ(tasks[0].label, label_plates);
  EXPECT_EQ(tasks[0].cost, 1500.0);
  EXPECT_EQ(tasks[0].order, -1500);
  const double reload = reload_time(quick.shell, *quick.gun);
  for (std::size_t i = 1; i < tasks.size(); ++i) {
    EXPECT_EQ(tasks[i].label, label_panel);
    EXPECT_EQ(tasks[i].priority, 1u);
    EXPECT_EQ(tasks[i].cost, std::min(reload * 60.0, 400.0) * 8.0);
    EXPECT_EQ(tasks[i].order, -static_cast<std::int64_t>(tasks[i].cost));
  }
  EXPECT_EQ(entry_tasks(entry_on("75 mm AP", scout_panel(), Level::Full)).size(), 1u + 3u * 2u * 12u);
  EXPECT_EQ(entry_tasks(entry_on("75 mm AP", std::make_shared<const Panel>())).size(), 1u);

  // Aimed across the line of fire at the middle of what the gun sees.
  const Stand& scout = scout_panel()->stands[0].second;
  double lo = 1e9, hi = -1e9;
  for (const Vec2& c : scout.vehicle->outline) {
    lo = std::min(lo, c.y);
    hi = std::max(hi, c.y);
  }
  const Vec2 front = aim_point(scout, 0.0);
  EXPECT_DOUBLE_EQ(front.x, 0.0);
  EXPECT_DOUBLE_EQ(front.y, (lo + hi) / 2.0);
}

TEST(MunitionRun, AssemblyFromPieces) {
  const Prepared entry = entry_on("75 mm HE", scout_panel());
  std::vector<Piece> pieces;
  Plates plates;
  plates.bare = std::numeric_limits<double>::quiet_NaN();  // a figure gone wrong is kept finite
  plates.ricochet = {40.0, 42.0};
  plates.blast = Blast{};
  pieces.emplace_back(plates);
  const HitTally hit{2, 1, 1, 0, false}, glance{0, 0, 0, 0, true};
  // Cell by cell: front 100 m, front 300 m, side 100 m, side 300 m, rear 100 m, rear 300 m.
  const std::vector<std::vector<RunRecord>> cells = {
      {run(true, true, true, 1, {hit}), run(true, false, true, 3, {glance, glance, hit}),
       run(false, false, true, 3, {glance, hit})},
      {run(false, false, false, 0, {}), run(false, false, false, 0, {}), run(false, false, false, 0, {})},
      {run(true, true, false, 0, {hit}), run(true, true, false, 0, {hit}), run(true, true, false, 0, {hit})},
      {}, {}, {}};
  for (const std::vector<RunRecord>& c : cells)
    for (std::size_t k = 0; k < 3; ++k) pieces.emplace_back(k < c.size() ? c[k] : RunRecord{});

  const MunitionReport r = assemble(entry, pieces);
  EXPECT_EQ(r.round, "75 mm HE");
  EXPECT_EQ(r.caliber_mm, 75.0);
  EXPECT_EQ(r.gun, "75 mm L/48, hand-loaded");
  EXPECT_TRUE(r.summary.ends_with("kg of TNT, impact fuse")) << r.summary;
  EXPECT_EQ(r.seed, 1u);
  EXPECT_EQ(r.handling, entry.handling);
  EXPECT_EQ(r.ricochet_from.n, 2u);
  EXPECT_EQ(r.ricochet_from.mean, 41.0);
  EXPECT_EQ(r.bare, 0.0);
  EXPECT_TRUE(r.blast);
  EXPECT_TRUE(r.references.empty());
  ASSERT_EQ(r.targets.size(), 6u);
  const char* const aspects[] = {"front", "front", "side", "side", "rear", "rear"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(r.targets[i].vehicle, "Wasp scout car");
    EXPECT_EQ(r.targets[i].aspect, aspects[i]);
    EXPECT_EQ(r.targets[i].range, i % 2 == 0 ? 100.0 : 300.0);
    EXPECT_EQ(r.targets[i].cap, 8u);
  }
  const TargetCell& ko = r.targets[0];
  EXPECT_EQ(ko.hits, (Share{2, 3}));
  EXPECT_EQ(ko.perforated, (Share{1, 2}));
  EXPECT_EQ(ko.one_shot, (Share{1, 2}));
  EXPECT_EQ(ko.shots_to_ko.n, 3u);
  EXPECT_DOUBLE_EQ(ko.shots_to_ko.mean, 7.0 / 3.0);
  EXPECT_EQ(ko.capped, 0u);
  EXPECT_EQ(ko.per_hit.hits, 6u);
  EXPECT_DOUBLE_EQ(ko.per_hit.destroyed, 6.0 / 6.0);
  EXPECT_DOUBLE_EQ(ko.per_hit.killed, 3.0 / 6.0);
  EXPECT_EQ(ko.per_hit.ricochets, (Share{3, 6}));
  EXPECT_DOUBLE_EQ(*ko.price_per_ko, entry.handling.price * 7.0 / 3.0);
  // No first shot hit: nothing of first hits counted.
  const TargetCell& missed = r.targets[1];
  EXPECT_EQ(missed.hits, (Share{0, 3}));
  EXPECT_EQ(missed.perforated, (Share{0, 0}));
  EXPECT_EQ(missed.one_shot, (Share{0, 0}));
  EXPECT_EQ(missed.per_hit, (PerHit{}));
  // Never out: no shots to knock out, every run capped, no price.
  const TargetCell& never = r.targets[2];
  EXPECT_EQ(never.shots_to_ko, Stat{});
  EXPECT_EQ(never.capped, 3u);
  EXPECT_FALSE(never.price_per_ko);

  const Result<MunitionReport> back = MunitionReport::from_json(r.to_json());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);
}

// Two runs of one entry on a panel of one vehicle: about 2 s with the
// sanitizers.
TEST(MunitionRun, SameReportOnAnyThreadCount) {
  const Prepared entry = entry_on("20 mm AP", scout_panel());
  Ticker one = Ticker::make(Halt{}, 1);
  const Cancellable<std::vector<MunitionReport>> a = run_prepared(std::span(&entry, 1), one);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->size(), 1u);
  EXPECT_EQ(a->front().targets.size(), 6u);
  Ticker four = Ticker::make(Halt{}, 4);
  std::string label;
  four.callback = [&](double, std::string_view l) { label = l; };
  const Cancellable<std::vector<MunitionReport>> b = run_prepared(std::span(&entry, 1), four);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->front().to_json(), a->front().to_json());
  EXPECT_EQ(four.shown, 1.0);
  EXPECT_TRUE(label == label_plates || label == label_panel) << label;
}

// Every stock round's plates, behind-the-armour and blast measurements in
// one run (the panel, measured the same way for every round, left out: a
// second or two with the sanitizers); each report reads back equal and has
// its text.
TEST(MunitionRun, EveryStockRoundWritesReadsBackAndHasItsText) {
  std::vector<Prepared> entries;
  for (const ShellDesign& d : shell_model::stock_rounds())
    entries.push_back(*Prepared::make(d, Gun::standard(d.caliber), Level::Quick, 1, std::make_shared<const Panel>()));
  ASSERT_EQ(entries.size(), 15u);
  Ticker ticker = Ticker::make(Halt{}, 4);
  const Cancellable<std::vector<MunitionReport>> reports = run_prepared(entries, ticker);
  ASSERT_TRUE(reports);
  ASSERT_EQ(reports->size(), 15u);
  std::size_t blasts = 0;
  for (std::size_t i = 0; i < 15; ++i) {
    const MunitionReport& r = (*reports)[i];
    EXPECT_EQ(r.round, entries[i].design->name);
    EXPECT_EQ(r.range_pen.size(), 5u);
    EXPECT_EQ(r.behind.size(), 3u);
    EXPECT_TRUE(r.targets.empty());
    if (r.blast) ++blasts;
    const Result<MunitionReport> back = MunitionReport::from_json(r.to_json());
    ASSERT_TRUE(back) << r.round << ": " << back.error();
    EXPECT_EQ(*back, r) << r.round;
    const std::string markdown = text::munition(r);
    EXPECT_TRUE(markdown.starts_with("# Munition benchmark: " + r.round + "\n\n")) << r.round;
    EXPECT_NE(markdown.find("## Handling"), std::string::npos) << r.round;
  }
  EXPECT_GE(blasts, 8u);  // every round with explosive but the solid shot, slug and ball
  const MunitionReport& cluster = (*reports)[9];
  EXPECT_EQ(cluster.round, "75 mm AP-cluster");
  EXPECT_NE(cluster.summary.find("carries 6 x 20 mm bomblet"), std::string::npos) << cluster.summary;
}

TEST(MunitionRun, NothingOnceHalted) {
  Ticker idle = Ticker::make(Halt{}, 2);
  const Cancellable<std::vector<MunitionReport>> none = run_prepared({}, idle);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto set = std::make_shared<std::atomic<bool>>(true);
  Ticker halted = Ticker::make(Halt{set}, 2);
  EXPECT_FALSE(run_prepared({}, halted));

  // Halted during the panel runs: nothing, though the plates may be done.
  const Prepared entry = entry_on("20 mm AP", scout_panel());
  auto flag = std::make_shared<std::atomic<bool>>(false);
  Ticker ticker = Ticker::make(Halt{flag}, 2);
  ticker.callback = [&](double p, std::string_view) {
    if (p > 0.2) flag->store(true);
  };
  EXPECT_FALSE(run_prepared(std::span(&entry, 1), ticker));
}

}  // namespace sim::benchmark::munition
