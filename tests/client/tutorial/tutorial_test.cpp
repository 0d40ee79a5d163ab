// The tour's table, its progress and every done test run through the
// frame's evaluation, as the Help window's frames would run them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "client/tutorial/tutorial.hpp"
#include "client/tutorial/targets.hpp"
#include "client/tutorial/tutorial_ui.hpp"

using namespace client;
using tutorial::Page;
using tutorial::Snapshot;
using tutorial::Tutorial;

namespace {

using Strings = std::vector<std::string>;

// A tutorial on that step whose first open frame saw `start`.
Tutorial on_step(std::string_view id, const Snapshot& start = {}) {
  Tutorial t;
  t.go(*tutorial::index_of(id));
  t.evaluate(start);
  t.save_pending = false;
  return t;
}

}  // namespace

TEST(TutorialSteps, ChaptersPositionsAndLookups) {
  const auto chapters = tutorial::chapters();
  ASSERT_EQ(chapters.size(), 5u);
  const std::size_t sizes[] = {3, 6, 16, 6, 5};
  const std::size_t firsts[] = {0, 3, 9, 25, 31};
  for (std::size_t c = 0; c < 5; ++c) {
    EXPECT_EQ(chapters[c].steps.size(), sizes[c]) << chapters[c].id;
    EXPECT_EQ(tutorial::first_step_of(c), firsts[c]);
  }
  EXPECT_EQ(chapters[1].title, "2. Shoot a design");
  std::set<std::string_view> ids;
  std::size_t untested = 0;
  for (const tutorial::Placed& p : tutorial::all_steps()) {
    ids.insert(p.step->id);
    untested += p.step->done_test == nullptr;
  }
  EXPECT_EQ(ids.size(), 36u);
  EXPECT_EQ(untested, 8u);
  const auto last = tutorial::step_at(35);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->chapter->id, "friends");
  EXPECT_EQ(last->step->id, "finish");
  EXPECT_FALSE(tutorial::step_at(36));
  EXPECT_EQ(tutorial::index_of("place_gun"), 4u);
  EXPECT_FALSE(tutorial::index_of("Place_gun"));
  EXPECT_FALSE(tutorial::index_of("place_gun "));
}

TEST(TutorialProgress, StageGoAndStartUp) {
  Tutorial t;
  t.stage("place_gun", Page::Tutorial);
  EXPECT_EQ(t.progress.done, (Strings{"welcome", "samples", "navigate", "to_range"}));
  EXPECT_EQ(t.progress.current, "place_gun");
  EXPECT_TRUE(t.open && t.restage);
  EXPECT_FALSE(t.save_pending);
  // Staging appends without looking; an unknown id leaves the progress.
  t.stage("to_range", Page::Controls);
  EXPECT_EQ(t.progress.done.size(), 7u);
  EXPECT_EQ(t.page, Page::Controls);
  const tutorial::Progress before = t.progress;
  t.stage("nowhere", Page::Tutorial);
  EXPECT_EQ(t.progress, before);
  Tutorial w;
  w.stage("welcome", Page::Tutorial);
  EXPECT_TRUE(w.progress.done.empty());
  w.save_pending = false;
  w.go(36);
  EXPECT_EQ(w.progress.current, "welcome");
  EXPECT_FALSE(w.save_pending);
  w.go(35);
  EXPECT_EQ(w.progress.current, "finish");
  EXPECT_TRUE(w.save_pending && w.restage);

  struct Case {
    tutorial::Progress read;
    bool picture;
    bool open, saves;
    tutorial::Progress after;
  };
  const Case cases[] = {
      {{}, false, true, true, {"welcome", {}, false, true}},                       // the first start
      {{"fire", {"welcome"}, false, true}, false, true, false, {"fire", {"welcome"}, false, true}},
      {{"fire", {"welcome"}, true, true}, false, false, false, {"fire", {"welcome"}, true, true}},  // dismissed
      {{"gone", {"welcome"}, true, true}, false, false, false, {"welcome", {}, true, true}},  // unknown step
      {{}, true, false, false, {"welcome", {}, false, false}},                     // a picture run
  };
  for (const Case& c : cases) {
    Tutorial s;
    s.progress = c.read;
    s.start_up(c.picture);
    EXPECT_EQ(s.open, c.open) << c.read.current;
    EXPECT_EQ(s.save_pending, c.saves) << c.read.current;
    EXPECT_EQ(s.progress, c.after) << c.read.current;
    EXPECT_TRUE(s.restage);
  }
}

// Each done test, from the step's first frame: false for a frame that has
// not done what the step asks, true for one that has.
TEST(TutorialDoneTests, EachTestAgainstTheStepsStart) {
  using Change = std::function<void(Snapshot&)>;
  struct Case {
    std::string_view step;
    Snapshot start;
    Change not_yet, done;
  };
  Snapshot designed;
  designed.lines = 6;
  designed.engines = designed.tracks = designed.mounts = 1;
  Snapshot driving;
  driving.mode = 2;
  driving.loaded_round = "75 mm AP";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {"samples", {}, [](Snapshot&) {}, [](Snapshot& s) { s.samples_loaded = 1; }},
      {"navigate", {}, [](Snapshot& s) { s.mode = 1; }, [nan](Snapshot& s) { s.view[1] = nan; }},
      {"to_range", {}, [](Snapshot& s) { s.mode = 3; }, [](Snapshot& s) { s.mode = 1; }},
      {"place_gun", {}, [](Snapshot&) {}, [](Snapshot& s) { s.range_gun[3] = 0.5; }},
      {"fire", {}, [](Snapshot& s) { s.range_shell = "75 mm HE"; }, [](Snapshot& s) { s.shots_fired = 1; }},
      {"other_shell", {}, [](Snapshot& s) { s.shots_fired = 1; },
       [](Snapshot& s) { s.shots_fired = 1, s.range_shell = "75 mm HE"; }},
      {"ammo_editor", {}, [](Snapshot&) {}, [](Snapshot& s) { s.ammo_window_open = true; }},
      {"to_design", designed, [](Snapshot& s) { s.lines = 0, s.engines = 0, s.tracks = 0, s.mode = 3; },
       [](Snapshot& s) { s.lines = 0, s.engines = 0, s.tracks = 0, s.mounts = 0; }},
      // One outline is not yet a wall; an outline inside it is.
      {"draw", {}, [](Snapshot& s) { s.lines = 4, s.regions = 1; }, [](Snapshot& s) { s.lines = 8, s.regions = 2; }},
      // Painted solid, nothing is left open inside; the ring alone painted is walls.
      {"paint", {}, [](Snapshot& s) { s.regions = 2, s.painted = 2; }, [](Snapshot& s) { s.regions = 2, s.painted = 1; }},
      {"move_undo", {}, [](Snapshot&) {}, [](Snapshot& s) { s.redo_available = true; }},
      {"engine", {}, [](Snapshot&) {}, [](Snapshot& s) { s.engines = 1; }},
      {"tracks", {}, [](Snapshot&) {}, [](Snapshot& s) { s.tracks = 2; }},
      {"gun", {}, [](Snapshot& s) { s.mounts = 1; }, [](Snapshot& s) { s.guns = 1; }},
      {"traverse", {}, [nan](Snapshot& s) { s.turn = nan; }, [](Snapshot& s) { s.turn = 5.0; }},
      {"problems", designed, [](Snapshot& s) { s.problems = 1, s.guns = 1; }, [](Snapshot& s) { s.guns = 1; }},
      {"stores", {}, [](Snapshot&) {}, [](Snapshot& s) { s.stores = 1; }},
      {"automation", {}, [](Snapshot&) {}, [](Snapshot& s) { s.arms = 1; }},
      {"doors", {}, [](Snapshot&) {}, [](Snapshot& s) { s.doors = 1; }},
      {"wheels", {}, [](Snapshot&) {}, [](Snapshot& s) { s.wheels = 2; }},
      {"to_drive", {}, [](Snapshot& s) { s.mode = 1; }, [](Snapshot& s) { s.mode = 2; }},
      {"shoot", {}, [](Snapshot& s) { s.firing_machine_guns = true; }, [](Snapshot& s) { s.firing_main = true; }},
      // A string, not a literal: gcc 12 at -O3 warns of an overflow, wrongly, when a literal is assigned here.
      {"switch", driving, [](Snapshot&) {}, [](Snapshot& s) { s.loaded_round = std::string("-"); }},
      {"skirmish", {}, [](Snapshot& s) { s.skirmish = true; }, [](Snapshot& s) { s.skirmish = s.in_match = true; }},
      {"connect", {}, [](Snapshot& s) { s.connected = s.skirmish = true; }, [](Snapshot& s) { s.connected = true; }},
      {"pick_design", {}, [](Snapshot& s) { s.design_accepted = true; },
       [](Snapshot& s) { s.connected = s.design_accepted = true; }},
      {"ready", {}, [](Snapshot& s) { s.connected = s.skirmish = s.in_match = true; },
       [](Snapshot& s) { s.connected = s.in_match = true; }},
  };
  std::set<std::string_view> tested;
  for (const Case& c : cases) {
    Tutorial t = on_step(c.step, c.start);
    EXPECT_FALSE(t.current_done()) << c.step << " on its first frame";
    Snapshot now = c.start;
    c.not_yet(now);
    t.evaluate(now);
    EXPECT_FALSE(t.current_done()) << c.step;
    EXPECT_FALSE(t.save_pending) << c.step;
    now = c.start;
    c.done(now);
    t.evaluate(now);
    EXPECT_TRUE(t.current_done()) << c.step;
    EXPECT_TRUE(t.save_pending) << c.step;
    // Done once: never appended again.
    t.evaluate(now);
    EXPECT_EQ(std::count(t.progress.done.begin(), t.progress.done.end(), c.step), 1) << c.step;
    tested.insert(c.step);
  }
  EXPECT_EQ(tested.size(), 27u);  // with "move" below, every step that has a test
}

TEST(TutorialDoneTests, DrivenDistanceTurnAndEarlierShots) {
  const auto at = [](double x) {
    Snapshot s;
    s.mode = 2;
    s.drive_position = tutorial::Point{x, 0.0};
    return s;
  };
  Tutorial t = on_step("move", at(0.0));
  t.evaluate(at(19.9));
  t.evaluate(at(0.0));
  EXPECT_FALSE(t.current_done());
  // Out of the drive and back: measured afresh from where it came back, the
  // farthest kept.
  t.evaluate(Snapshot{});
  t.evaluate(at(100.0));
  t.evaluate(at(110.0));
  EXPECT_FALSE(t.current_done());
  t.evaluate(at(120.0));
  EXPECT_TRUE(t.current_done());
  EXPECT_DOUBLE_EQ(t.farthest, 20.0);

  Tutorial turned = on_step("traverse");
  Snapshot s;
  s.turn = 5.0;
  turned.evaluate(s);
  turned.progress.done.clear();
  s.turn = 0.0;
  turned.evaluate(s);
  EXPECT_TRUE(turned.current_done());  // the widest turn is kept

  // A shot before the step began does not count; the next one does.
  Snapshot before;
  before.shots_fired = 3;
  Tutorial fire = on_step("fire", before);
  fire.evaluate(before);
  EXPECT_FALSE(fire.current_done());
  before.shots_fired = 4;
  fire.evaluate(before);
  EXPECT_TRUE(fire.current_done());
  // The counters wrap.
  Snapshot top;
  top.shots_fired = std::numeric_limits<std::uint32_t>::max();
  Tutorial wrapped = on_step("fire", top);
  top.shots_fired = 0;
  wrapped.evaluate(top);
  EXPECT_FALSE(wrapped.current_done());
}

TEST(TutorialWindow, ButtonsMarksAndControlsOrder) {
  using tutorial_ui::Mark;
  Tutorial t;
  EXPECT_EQ(tutorial_ui::forward_button(t).label, "Next \u2192");
  EXPECT_TRUE(tutorial_ui::forward_button(t).filled);
  tutorial_ui::skip_chapter(t);
  EXPECT_EQ(t.progress.current, "to_range");

  Tutorial fire = on_step("fire");
  EXPECT_EQ(tutorial_ui::forward_button(fire).label, "Next");
  EXPECT_FALSE(tutorial_ui::forward_button(fire).filled);
  Snapshot shot;
  shot.shots_fired = 1;
  fire.evaluate(shot);
  EXPECT_EQ(tutorial_ui::forward_button(fire).label, "Next \u2192");

  // Next on a step whose test never passed marks it done all the same.
  Snapshot drawn;
  drawn.lines = 4;
  Tutorial design = on_step("to_design", drawn);
  EXPECT_EQ(tutorial_ui::chapter_count(design, 2), "0/16");
  tutorial_ui::press_forward(design);
  EXPECT_EQ(design.progress.current, "draw");
  EXPECT_EQ(tutorial_ui::chapter_count(design, 2), "1/16");

  Tutorial last = on_step("finish");
  EXPECT_EQ(tutorial_ui::forward_button(last).label, "Finish");
  last.open = true;
  tutorial_ui::press_forward(last);
  tutorial_ui::press_forward(last);
  EXPECT_EQ(last.progress.done, (Strings{"finish"}));
  EXPECT_FALSE(last.open);
  EXPECT_TRUE(last.progress.dismissed && last.save_pending);
  EXPECT_EQ(last.progress.current, "finish");

  Tutorial friends = on_step("connect");
  tutorial_ui::skip_chapter(friends);
  EXPECT_EQ(friends.progress.current, "connect");

  Tutorial restarted;
  restarted.stage("fire", Page::Tutorial);
  restarted.restart();
  EXPECT_EQ(restarted.progress, (tutorial::Progress{"welcome", {}, false, true}));
  EXPECT_EQ(tutorial_ui::chapter_mark(restarted, 0), Mark::Current);
  for (std::size_t c = 1; c < 5; ++c) EXPECT_EQ(tutorial_ui::chapter_mark(restarted, c), Mark::Waiting);
  restarted.stage("to_range", Page::Tutorial);
  EXPECT_EQ(tutorial_ui::chapter_mark(restarted, 0), Mark::Done);

  const auto titles = [](std::uint8_t mode) {
    std::vector<std::string_view> out;
    for (std::size_t i : tutorial_ui::section_order(mode)) out.push_back(tutorial_ui::sections()[i].title);
    return out;
  };
  using Titles = std::vector<std::string_view>;
  EXPECT_EQ(titles(0), (Titles{"Design", "Firing range", "Drive", "Multiplayer lobby", "In a match", "Replays"}));
  EXPECT_EQ(titles(1), (Titles{"Firing range", "Drive", "Design", "Multiplayer lobby", "In a match", "Replays"}));
  EXPECT_EQ(titles(2), (Titles{"Drive", "Design", "Firing range", "Multiplayer lobby", "In a match", "Replays"}));
  EXPECT_EQ(titles(3), (Titles{"Multiplayer lobby", "In a match", "Design", "Firing range", "Drive", "Replays"}));
  std::size_t rows = 0;
  for (const tutorial_ui::Section& s : tutorial_ui::sections()) rows += s.rows.size();
  EXPECT_EQ(rows, 95u);
  // The match's keys are listed in every mode, the sandbox too, where
  // abandoning a vehicle is no death: no row tells its cost.
  for (const tutorial_ui::KeyRow& row : tutorial_ui::match_keys())
    EXPECT_EQ(row.description.find("death"), std::string_view::npos) << row.description;
}

// Where a Help window too tall to pass under anything stands: at its own
// place while that covers nothing, and while it covers less of a window
// there than anywhere else; but off a box it keeps clear of first (the
// player's vehicle), even where that covers more of the windows.
TEST(TutorialWindow, TheClearSpotKeepsOffTheFirstBoxesBeforeTheOthers) {
  using tutorial_ui::Box;
  const Box screen{0, 0, 1000, 800};
  const tutorial_ui::Spot own{600, 44};
  const Box under{650, 100, 700, 150};  // under the window's own place
  const Box panel{0, 44, 560, 756};     // a wide panel down the left
  const struct {
    const char* what;
    std::vector<Box> clear, first;
    bool at_own;
  } cases[] = {
      {"nothing there", {panel}, {}, true},
      {"a window there", {panel, under}, {}, true},
      {"the vehicle there", {panel}, {under}, false},
  };
  for (const auto& c : cases) {
    const tutorial_ui::Spot at = tutorial_ui::clear_spot(screen, 380, 700, c.clear, own, c.first);
    EXPECT_EQ(at.x == own.x && at.y == own.y, c.at_own) << c.what << ": " << at.x << "," << at.y;
    const bool on_under = at.x < under.x1 && under.x0 < at.x + 380 && at.y < under.y1 && under.y0 < at.y + 700;
    EXPECT_EQ(on_under, c.at_own) << c.what;
  }
}

// The table of what each step names has one row per step, in the steps'
// order, so a step renamed or added is not left naming nothing.
TEST(TutorialTargets, EveryStepHasItsRowInOrder) {
  std::vector<std::string_view> ids;
  for (const tutorial::Placed& p : tutorial::all_steps()) ids.push_back(p.step->id);
  EXPECT_EQ(tutorial::listed_steps(), ids);
  EXPECT_TRUE(tutorial::targets_of("no such step").empty());
  EXPECT_FALSE(tutorial::targets_of("ammo_editor").empty());
}
