// The Problems window's model and fixes: the names its rows show, the count
// behind "Fix all", Fix all itself, the career's lock fixes, the content and
// rack fixes' sentences and the automation warnings' numbering.
#include "client/windows/problems.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "client/editor/editor_state.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/windows/fix_search.hpp"
#include "client/windows/problems_window.hpp"
#include "sim/career/gate.hpp"
#include "sim/design/design.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/design/samples.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/wait_until.hpp"

using namespace client;
using namespace client::windows;

namespace problems_window_test {

// A 5 x 2.6 m box with an engine and an empty rack across its front wall,
// and a second rack too short for the 0.6 m rounds it holds: three problems
// a Fix button answers.
sim::Blueprint troubled_box() {
  sim::Blueprint d = sim::samples::box_hull(5.0, 2.6, 0.05);
  // The box is 5 m long, so half its length puts the front wall at x = 2.5; the engine at 2.4 and
  // the rack at 2.45 both stand across it.
  d.engines.push_back(sim::Engine{"engine", {2.4, 0.0}, 0.0, 100000.0});
  d.racks.push_back(sim::samples::rack("front rack", {2.45, 0.9}, 0.3, 0.3, {}));
  sim::ShellDesign long_round;
  // The round's length is its shell and charge together, in calibres: 0.1 * (5.0 + 1.0) = 0.6 m.
  // The rack for it below measures 0.5 by 0.4, so the round fits along neither side.
  long_round.name = "long";
  long_round.caliber = 0.1;
  long_round.length_calibres = 5.0;
  long_round.charge_calibres = 1.0;
  // Rack loads refer to a round by name, so the design has to list "long" for the second rack's
  // ten rounds to mean anything.
  d.shells.push_back(long_round);
  d.racks.push_back(sim::samples::rack("short rack", {-1.0, 0.0}, 0.5, 0.4, {{"long", 10}}));
  return d;
}

TEST(ProblemsModel, SubjectNamesComeFromTheDesignsLists) {
  sim::Blueprint d = troubled_box();
  using S = sim::Subject;
  // Engines and racks go by their own names, while tracks, wheels and crew stations are numbered
  // from one, so Wheel{3} reads "wheel 4". The design has two racks, which makes Rack{2} one past
  // the end and gives "?".
  const std::pair<S, std::string_view> cases[] = {
      {S{S::Engine{0}}, "engine"},          {S{S::Rack{1}}, "short rack"},  {S{S::Rack{2}}, "?"},
      {S{S::Track{0}}, "track 1"},          {S{S::Wheel{3}}, "wheel 4"},    {S{S::Station{1}}, "crew station 2"},
      {S{S::Design{}}, "design"},           {S{S::Mount{0}}, "?"},          {S{S::MedBay{0}}, "?"},
  };
  for (const auto& [subject, name] : cases) EXPECT_EQ(subject_name(d, subject), name);
}

TEST(ProblemsModel, FixAllLeavesNoFixableProblemInOneUndoStep) {
  EditorState e(troubled_box());
  const auto fixes = e.rack_fixes();
  ASSERT_NE(fixes, nullptr);
  const std::size_t before = fixable_count(e, *fixes);
  EXPECT_GE(before, 3u);
  const std::size_t steps = e.undo_stack.size();

  const std::string status = fix_all(e);
  EXPECT_TRUE(status.starts_with("Fixed: ")) << status;
  EXPECT_TRUE(status.ends_with(" changes made")) << status;
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  // The offers are asked for anew, since those in `fixes` belong to the design as it was before
  // the repair.
  EXPECT_EQ(fixable_count(e, *e.rack_fixes()), 0u);
  for (const sim::Issue& issue : e.compiled.vehicle.issues) EXPECT_FALSE(sim::blueprint::can_fix(e.design, issue)) << issue.text;

  // Nothing left to do: the same sentence as a repair that fails, and no step.
  EXPECT_EQ(fix_all(e), "Nothing to cut away: move one of them instead");
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  // A single undo has to bring the engine back to where troubled_box put it, which shows that the
  // one step holds the whole repair.
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.design.engines[0].pos.x, 2.4);
}

TEST(ProblemsModel, OneChangeIsWordedInTheSingularAndTheBoundsHold) {
  sim::Blueprint d = sim::samples::box_hull(5.0, 2.6, 0.05);
  // The engine across the front wall is the only trouble added here, so the sentence has to say
  // "change" and not "changes".
  d.engines.push_back(sim::Engine{"engine", {2.4, 0.0}, 0.0, 100000.0});
  EditorState e(d);
  EXPECT_EQ(fix_all(e), "Fixed: 1 change made");

  sim::Blueprint work = troubled_box();
  // This form works on a bare design and its issues, without an undo stack, and reports how many
  // compiles and editors it spent. Both are bounded, so a design whose repairs keep raising new
  // problems cannot hold it for ever.
  const FixAllReport report = fix_all_design(work, work.compile_vehicle().issues);
  EXPECT_LE(report.compiles, fix_all_repairs);
  EXPECT_LE(report.editors, fix_all_rack_fixes);
  // Each compile and each editor stands for one change, except the editor that ends the search: 2
  // compiles and 2 editors, for example, would make 3 changes.
  EXPECT_EQ(report.changes, report.compiles + report.editors - 1);  // the last editor found nothing more
}

TEST(ProblemsModel, EngineLockFixShares) {
  sim::Blueprint d("two engines");
  d.engines.push_back(sim::Engine{"a", {}, 0.0, 300000.0});
  d.engines.push_back(sim::Engine{"b", {}, 0.0, 100000.0});
  // A limit of 400 kW is just what the engines give together (300 + 100), so the fix reports no
  // change. It is tried on a copy, to leave `d` whole for the lower limit.
  sim::Blueprint high = d;
  EXPECT_FALSE(apply_lock_fix(high, sim::LockFix{sim::LockFix::Engines{400}}));
  EXPECT_EQ(high.engines[0].power, 300000.0);
  // Every engine is cut by the same share, 200 / 400 = 0.5, so 300 kW becomes 150 and 100 becomes
  // 50. The limit is in kilowatts, the engines' power in watts.
  ASSERT_TRUE(apply_lock_fix(d, sim::LockFix{sim::LockFix::Engines{200}}));
  EXPECT_EQ(d.engines[0].power, 150000.0);
  EXPECT_EQ(d.engines[1].power, 50000.0);

  sim::Blueprint crew("crew");
  EXPECT_TRUE(apply_lock_fix(crew, sim::LockFix{sim::LockFix::Crew{3}}));
  EXPECT_FALSE(apply_lock_fix(crew, sim::LockFix{sim::LockFix::Crew{3}}));
  EXPECT_EQ(crew.crew, 3u);
  // The editor starts with the crew of 3 set above, so asking for 2 is a change; asking again
  // finds it done and gives no sentence at all.
  EditorState e(crew);
  EXPECT_EQ(lock_fix(e, sim::LockFix{sim::LockFix::Crew{2}}), "Fixed for the career: crew to 2");
  EXPECT_EQ(lock_fix(e, sim::LockFix{sim::LockFix::Crew{2}}), std::nullopt);

  // The whole label is lower-cased, its unit too.
  sim::Blueprint engines("engines");
  engines.engines.push_back(sim::Engine{"a", {}, 0.0, 300000.0});
  EditorState ee(engines);
  EXPECT_EQ(lock_fix(ee, sim::LockFix{sim::LockFix::Engines{200}}), "Fixed for the career: engines down to 200 kw");
}

TEST(ProblemsModel, SolidShotReplacesRoundsThatNeedResearch) {
  // A calibre no stock solid shot has: the design gets its own plain shot.
  const double calibre = 0.063;
  // Guards the premise of the test: if the stock list gained a solid shot within 1e-6 m of this
  // calibre, the checks on the design's own shot below would no longer apply.
  ASSERT_TRUE(std::ranges::none_of(sim::shell_model::stock_rounds(), [&](const sim::ShellDesign& s) {
    return std::holds_alternative<sim::Body::Solid>(s.body.value) && std::abs(s.caliber - calibre) <= 1e-6;
  }));
  sim::Blueprint d("solid");
  sim::ShellDesign he;
  he.name = "63 HE";
  he.caliber = calibre;
  he.length_calibres = 4.0;
  he.body.value = sim::Body::Explosive{};
  // The shell must need some research, or the fix would have no reason to replace it and the test
  // would prove nothing.
  ASSERT_FALSE(sim::gate::ammo_of(he).empty());
  d.shells.push_back(he);
  // Both racks must end with one entry of six. The first holds the shell twice, 4 + 2; the second
  // already holds one round under the new shot's name, which the five replaced ones have to join:
  // 1 + 5.
  d.racks.push_back(sim::samples::rack("a", {}, 1.0, 1.0, {{"63 HE", 4}, {"63 HE", 2}}));
  d.racks.push_back(sim::samples::rack("b", {}, 1.0, 1.0, {{"63 mm solid shot", 1}, {"63 HE", 5}}));
  ASSERT_TRUE(apply_lock_fix(d, sim::LockFix{sim::LockFix::SolidShot{}}));
  ASSERT_EQ(d.shells.size(), 2u);
  EXPECT_EQ(d.shells[1].name, "63 mm solid shot");
  EXPECT_TRUE(std::holds_alternative<sim::Body::Solid>(d.shells[1].body.value));
  EXPECT_EQ(d.shells[1].charge_calibres, 4.5);  // no gun of the calibre
  EXPECT_EQ(d.racks[0].load, (std::vector<sim::RackLoad>{{"63 mm solid shot", 6}}));
  EXPECT_EQ(d.racks[1].load, (std::vector<sim::RackLoad>{{"63 mm solid shot", 6}}));
  // No round in the racks needs research any more, so a second run changes nothing and says so.
  EXPECT_FALSE(apply_lock_fix(d, sim::LockFix{sim::LockFix::SolidShot{}}));
}

TEST(ProblemsModel, ContentFixLabelsAndRackFixSentences) {
  sim::Issue gunner;
  gunner.kind = issue_kind::gunner_seat;
  sim::Issue loader;
  loader.kind = issue_kind::loader_seat;
  using sim::contents::ContentFix;
  // The kind of the issue picks who is named in the label; an issue of neither seat kind gets the
  // wording without a person.
  EXPECT_EQ(content_fix_label(ContentFix::IntoTurret, gunner).first, "Move the gunner into the turret");
  EXPECT_EQ(content_fix_label(ContentFix::IntoTurret, loader).first, "Move the loader into the turret");
  EXPECT_EQ(content_fix_label(ContentFix::IntoTurret, sim::Issue{}).first, "Move into the turret");
  EXPECT_EQ(content_fix_label(ContentFix::LoadByHand, sim::Issue{}).first, "Load the gun by hand");

  EditorState e(troubled_box());
  // The number is the rack's place in the design's list, so 1 means "short rack", and the sentence
  // names the rack instead of its number.
  const RackFix out{RackFix::TakeOut{"long", 1}, {}};
  const std::size_t steps = e.undo_stack.size();
  EXPECT_EQ(rack_fix_status(e, out), "Fixed: Take the long rounds out of 'short rack'.");
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_TRUE(e.design.racks[1].load.empty());
  // The rack is already empty, so the same fix changes nothing and must not leave an empty undo
  // step.
  EXPECT_EQ(rack_fix_status(e, out), "Nothing to change");
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
}

TEST(ProblemsModel, AutomationWarningsNameTheDesignsArms) {
  sim::Blueprint d("arms");
  // The layout numbers only the valid arms, and the first two here reach too short to count. Its
  // arm 0 is therefore the design's arm 2, and its arm 1 the design's arm 3.
  for (const double reach : {0.2, 0.2, 1.0, 1.5}) {
    sim::LoaderArm arm;
    arm.name = "arm";
    arm.reach = reach;
    d.arms.push_back(arm);
  }
  const std::vector<sim::Issue> layout{
      sim::Issue{"a", sim::Subject{sim::Subject::Arm{0}}, std::nullopt, 29},
      sim::Issue{"b", sim::Subject{sim::Subject::Arm{1}}, std::nullopt, 29},
      sim::Issue{"c", sim::Subject{sim::Subject::Arm{5}}, std::nullopt, 29},
      sim::Issue{"d", sim::Subject{sim::Subject::Engine{1}}, std::nullopt, 29},
  };
  // An arm number beyond the valid ones is passed through as it is, and a warning about something
  // other than an arm keeps its subject.
  const std::vector<sim::Issue> shown = automation_warnings(layout, d);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].subject, (sim::Subject{sim::Subject::Arm{2}}));
  EXPECT_EQ(shown[1].subject, (sim::Subject{sim::Subject::Arm{3}}));
  EXPECT_EQ(shown[2].subject, (sim::Subject{sim::Subject::Arm{5}}));  // fewer valid arms: kept
  EXPECT_EQ(shown[3], layout[3]);
}

// The fix search as the frames use it: poll, then ask, until `done` says
// so, for at most a minute of the thread's work.
template <class Done>
void frames_until(FixSearch& search, EditorState& e, std::optional<std::string>& status, Done done) {
  (void)waiting::wait_until([&] {
    // Tested before the poll, so that a condition already met takes no further answer, and again
    // after it, since the poll may be what fulfils it. Running out of time is not reported here:
    // callers check the outcome themselves.
    if (done()) return true;
    // A poll without news leaves the last sentence in place, so a caller can still read it after
    // the loop.
    if (std::optional<std::string> s = search.poll(e)) status = std::move(s);
    return static_cast<bool>(done());
  }, std::chrono::minutes(1));
}

TEST(FixSearch, TheThreadsOffersAreTheEditorsOwnAndComeAnIssueAtATime) {
  EditorState e(troubled_box());
  const EditorState copy = e;  // a copy searches as the editor would, under its own name
  RackFixes expected = *copy.rack_fixes();
  // The copy's offers carry the copy's id, so they are stamped again with the editor's id and
  // revision; without that they would never compare equal to the search's.
  for (auto* lists : {&expected.problems, &expected.warnings})
    for (std::vector<RackFix>& list : *lists) stamp(list, e.id, e.revision);
  ASSERT_FALSE(expected.problems.empty());

  FixSearch search;
  search.first_wait = std::chrono::milliseconds(0);
  KnownOffers known = search.offers(e);
  std::optional<std::string> status;
  frames_until(search, e, status, [&] {
    if (!known.complete) {
      // What is shown before the end is the start of the lists, never another revision's.
      const RackFixes& so_far = *known.fixes;
      EXPECT_LE(so_far.problems.size(), expected.problems.size());
      for (std::size_t i = 0; i < so_far.problems.size() && i < expected.problems.size(); ++i)
        EXPECT_EQ(so_far.problems[i], expected.problems[i]) << i;
      // Warnings come only once every problem has its list, so a warning beside a shorter problems
      // list would mean the order was broken.
      EXPECT_TRUE(so_far.warnings.empty() || so_far.problems.size() == expected.problems.size());
      // What was returned earlier does not grow by itself, so the offers are asked for again after
      // each poll.
      known = search.offers(e);
    }
    return known.complete;
  });
  ASSERT_TRUE(known.complete);
  EXPECT_EQ(*known.fixes, expected);
  EXPECT_TRUE(e.rack_fixes_known());
  // Pointers are compared here: the editor holds the very lists the search showed, not an equal
  // set worked out a second time.
  EXPECT_EQ(e.rack_fixes(), known.fixes);
  EXPECT_FALSE(search.busy());

  // Applied, a fix is the editor's; the next revision refuses it.
  const auto offered = std::ranges::find_if(expected.problems, [](const auto& list) { return !list.empty(); });
  ASSERT_NE(offered, expected.problems.end());
  const RackFix first = offered->front();
  ASSERT_TRUE(e.apply_fix(first));
  EXPECT_FALSE(e.apply_fix(first));
  EXPECT_EQ(e.pending_note, "Not applied: the design has changed since this fix was offered");
}

TEST(FixSearch, OffersOfARevisionTheDesignLeftAreNotTaken) {
  EditorState e(troubled_box());
  const OfferedFor now{e.id.value(), e.revision};
  const auto some = std::make_shared<const RackFixes>();
  // Offers are taken only when both the editor and the revision match; each is put off by one in
  // turn, and neither attempt may leave the editor with known fixes.
  EXPECT_FALSE(e.take_rack_fixes(some, {now.editor, now.revision + 1}));
  EXPECT_FALSE(e.take_rack_fixes(some, {now.editor + 1, now.revision}));
  EXPECT_FALSE(e.rack_fixes_known());

  // Asked, then the design changes before the answer is taken: the next
  // revision gets offers of its own, its own editor's search.
  FixSearch search;
  search.first_wait = std::chrono::milliseconds(0);
  (void)search.offers(e);
  sim::Blueprint moved = e.design;
  moved.racks[1].pos.x -= 0.1;
  ASSERT_TRUE(e.commit(std::move(moved)));
  std::optional<std::string> status;
  frames_until(search, e, status, [&] { return !search.busy(); });
  // The search has come to rest, yet its answer was for the revision before the rack moved, so the
  // editor must not have taken it.
  EXPECT_FALSE(e.rack_fixes_known());
  const EditorState copy = e;
  RackFixes expected = *copy.rack_fixes();
  for (auto* lists : {&expected.problems, &expected.warnings})
    for (std::vector<RackFix>& list : *lists) stamp(list, e.id, e.revision);
  KnownOffers known = search.offers(e);
  // Asking inside the condition is what gets the new revision searched; polling alone would not
  // ask for it.
  frames_until(search, e, status, [&] { return (known = search.offers(e)).complete; });
  EXPECT_EQ(*known.fixes, expected);
}

TEST(FixSearch, FixAllOnTheThreadIsTheSameStepAndRefusesAChangedDesign) {
  EditorState here(troubled_box());
  // The blocking form, run on an equal design, gives the sentence and the result that the thread
  // has to match.
  const std::string said = fix_all(here);

  EditorState e(troubled_box());
  const std::size_t steps = e.undo_stack.size();
  FixSearch search;
  // No sentence yet means the work has begun; it comes later through poll, which is also where the
  // repaired design is applied.
  EXPECT_EQ(search.fix_all(e), std::nullopt);
  EXPECT_TRUE(search.fixing(e));
  std::optional<std::string> status;
  frames_until(search, e, status, [&] { return status.has_value(); });
  EXPECT_EQ(status, said);
  EXPECT_EQ(e.design, here.design);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_FALSE(search.fixing(e));

  // The player changed the design while Fix all worked: nothing of it is applied.
  EditorState moved(troubled_box());
  EXPECT_EQ(search.fix_all(moved), std::nullopt);
  sim::Blueprint changed = moved.design;
  changed.engines[0].pos.x -= 0.5;
  // The change is committed before the first poll, so even a thread that has already finished
  // finds a newer revision when its answer is taken.
  ASSERT_TRUE(moved.commit(changed));
  // Cleared because the loop below waits for any sentence; the one left from the first run would
  // end it at once.
  status.reset();
  frames_until(search, moved, status, [&] { return status.has_value(); });
  EXPECT_EQ(status, "Not applied: the design has changed since Fix all began");
  EXPECT_EQ(moved.design, changed);

  // Synchronous, it answers at once, as before.
  EditorState at_once(troubled_box());
  search.synchronous = true;
  EXPECT_EQ(search.fix_all(at_once), said);
}

}  // namespace problems_window_test
