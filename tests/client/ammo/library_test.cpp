// The ammunition window's operations without the window: repairing rounds,
// the frame's fix commands, copy names, saving, renaming and the tree edits.
#include "client/ammo/library.hpp"

#include <gtest/gtest.h>

#include "client/ammo/ammo_ui.hpp"
#include "client/ammo/fields.hpp"
#include "client/ammo/window.hpp"
#include "client/shellboard/drag.hpp"
#include "client/ui/scene.hpp"
#include "client/editor/editor_state.hpp"
#include "client/range/range.hpp"
#include "sim/design/design.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/ammo/ammo_fixtures.hpp"

namespace ammo_library_test {

namespace ammo = client::ammo;
using client::range::RangeState;

// `value()` insists that the stock round exists, so a misspelt name fails here and not in a later
// check.
sim::ShellDesign stock(std::string_view name) { return sim::shell_model::stock_round(name).value(); }

// The result doubles as a flag: no sentence means that nothing needed repair and the round is
// untouched. One repair is told in its own words, and only a longer repair opens with "Fixed
// everything".
TEST(AmmoRepair, FixEverythingSentences) {
  sim::ShellDesign fine = stock("75 mm AP");
  const sim::ShellDesign kept = fine;
  EXPECT_FALSE(ammo::fix_everything(fine, {}));
  EXPECT_EQ(fine, kept);

  sim::ShellDesign thick = stock("75 mm HE");
  // Two walls of 0.04 m need 0.08 m, more than the 0.075 m a 75 mm round has across.
  thick.wall = 0.04;
  const auto one = ammo::fix_everything(thick, {});
  ASSERT_TRUE(one);
  EXPECT_TRUE(thick.problems_for({}).empty());
  EXPECT_EQ(one->find("Fixed everything"), std::string::npos) << *one;

  sim::ShellDesign broken = client::test::broken_carrier();
  ASSERT_FALSE(broken.problems_for({}).empty());
  const auto many = ammo::fix_everything(broken, {});
  ASSERT_TRUE(many);
  // `rfind` with position 0 can match only at the start, so this checks the prefix, where the
  // `find` above looked through the whole sentence.
  EXPECT_EQ(many->rfind("Fixed everything", 0), 0u) << *many;
  EXPECT_TRUE(broken.is_valid_for({}));
}

// Commands gathered in one frame refer to the problem list as it stood before any of them ran.
// Once the first has changed the round, the indices of the others may no longer fit, so the rest
// of the frame's list is dropped.
TEST(AmmoRepair, OnlyTheFirstCommandOfAFrame) {
  ammo::AmmoUi ui;
  sim::ShellDesign round = stock("75 mm HE");
  round.wall = 0.04;
  const sim::ShellDesign before = round;
  const std::vector<ammo::Issue> problems = ammo::to_issues(round.problems_for({}));
  ASSERT_FALSE(problems.empty());
  ui.fix_menu = true;
  // A marker text: a command that does nothing must leave it standing, which an empty string would
  // show less clearly.
  std::string status = "was";
  using K = ammo::FixCommand::Kind;
  // A fix index past the issue's fixes and an issue past the list do nothing
  // but close the menu.
  ammo::run_fix_commands(ui, round, problems, {}, {}, std::vector<ammo::FixCommand>{{K::ApplyFix, false, 9, 0}}, status);
  EXPECT_FALSE(ui.fix_menu);
  EXPECT_EQ(round, before);
  EXPECT_EQ(status, "was");
  // Both commands would change the round if run. The status naming just the first fix, and the
  // single undo step below, show that FixEverything was passed over.
  const std::vector<ammo::FixCommand> two{{K::ApplyFix, false, 0, 0}, {K::FixEverything, false, 0, 0}};
  ammo::run_fix_commands(ui, round, problems, {}, {}, two, status);
  EXPECT_NE(round, before);
  EXPECT_EQ(status, ammo::past(problems.front().problem.fixes.front().describe()));
  ASSERT_EQ(ui.history.undo.size(), 1u);
  // Undo and redo travel through the same command list as the fixes, so they too replace the
  // status and act on the round passed in.
  ammo::run_fix_commands(ui, round, problems, {}, {}, std::vector<ammo::FixCommand>{{K::UndoStep}}, status);
  EXPECT_EQ(round, before);
  EXPECT_EQ(status, "Undid the last change");
  ammo::run_fix_commands(ui, round, problems, {}, {}, std::vector<ammo::FixCommand>{{K::RedoStep}}, status);
  EXPECT_NE(round, before);
  EXPECT_EQ(status, "Redid the change");
}

TEST(AmmoRepair, FixSceneNamesInOrder) {
  using client::scenes::FixScene;
  EXPECT_EQ(client::scenes::parse_fix_scene("ammo-fix-filler"), FixScene::AmmoFixFiller);
  EXPECT_EQ(client::scenes::parse_fix_scene("ammo-fix-cluster"), FixScene::AmmoFixCluster);
  EXPECT_EQ(client::scenes::parse_fix_scene("ammo-fix-library"), FixScene::AmmoFixLibrary);
  // The cast pins the place of this name in the enumeration: putting a new scene ahead of it
  // shifts the number and fails here. The names must also match whole and in the same case, as the
  // two refusals below show.
  EXPECT_EQ(static_cast<int>(*client::scenes::parse_fix_scene("ammo-fields")), 6);
  EXPECT_FALSE(client::scenes::parse_fix_scene("ammo-fix"));
  EXPECT_FALSE(client::scenes::parse_fix_scene("Ammo-Fix-Done"));
}

// The name is trimmed, " copy" is appended, and numbers from 2 up are tried until one is free. For
// "AP" both "AP copy" and "AP copy 2" are taken, which gives 3. An existing " copy" is not
// stripped, so "A copy" leads to "A copy copy 2". A blank name leaves just "copy", which is taken,
// hence "copy 2".
TEST(AmmoLibrary, CopyNames) {
  const std::vector<std::string> taken{"AP copy", "AP copy 2", "copy", "A copy copy"};
  const auto is_taken = [&](std::string_view n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
  EXPECT_EQ(ammo::copy_name("AP", is_taken), "AP copy 3");
  EXPECT_EQ(ammo::copy_name("HE", is_taken), "HE copy");
  EXPECT_EQ(ammo::copy_name("A copy", is_taken), "A copy copy 2");
  EXPECT_EQ(ammo::copy_name("  ", is_taken), "copy 2");
}

// An editor holding the sample design with one saved shell, "Mine".
struct Saved {
  client::EditorState editor{sim::Blueprint{}};
  RangeState range;
  ammo::AmmoUi ui;
  std::string status;
  // gtest's ASSERT macros return from the function and so cannot be used in a constructor; a
  // failed save is therefore only reported by EXPECT, and the test goes on.
  Saved() {
    editor.load_sample(client::Sample::CasemateTank);
    sim::ShellDesign mine = stock("75 mm APHE");
    mine.name = "Mine";
    EXPECT_TRUE(editor.save_shell(mine));
    // The design is changed on a copy and handed to `commit`, so that the rack load goes through
    // the editor like any other edit. The load names the shell by its text, which is what the
    // rename and delete tests rely on.
    sim::Blueprint copy = editor.design;
    if (!copy.racks.empty()) copy.racks.front().load.push_back({"Mine", 4});
    editor.commit(copy);
  }
};

TEST(AmmoLibrary, AStockRoundNeverReplacesASavedShell) {
  Saved s;
  // Taken by value, because the save below appends to this very list and a reference into it could
  // be left dangling.
  const sim::ShellDesign mine = s.editor.design.shells.back();
  s.range.select_preset(0);
  // Only the name now equals that of the saved shell; the preset still marks a stock round.
  // Whether a round belongs to the design must follow from the marker as well as the name,
  // otherwise saving would overwrite "Mine".
  s.range.shell.name = "Mine";
  EXPECT_FALSE(ammo::is_design_shell(s.range, s.editor.design.shells));
  EXPECT_EQ(ammo::origin_text(s.range, s.editor.design.shells, true),
            "edited copy of the stock " + sim::shell_model::stock_rounds()[0].name);
  ASSERT_TRUE(ammo::save_to_design(s.range, s.editor, s.status));
  const auto& shells = s.editor.design.shells;
  ASSERT_GE(shells.size(), 2u);
  // The new shell is appended, so the old last one is now second to last and must be equal in
  // every compared field.
  EXPECT_EQ(shells[shells.size() - 2], mine);
  EXPECT_EQ(shells.back().name, "Mine copy");
  EXPECT_EQ(s.range.shell.name, "Mine copy");
  // After the save the range holds the design's own shell, so its marker changes along with its
  // name.
  EXPECT_EQ(s.range.preset, RangeState::design_marker);
  EXPECT_NE(s.status.find("Mine copy"), std::string::npos) << s.status;
  EXPECT_NE(s.status.find("a shell named Mine"), std::string::npos) << s.status;
  // Deleting the stock-named round does not touch the saved one either: it is
  // not a design shell, and the window offers no Delete.
  s.range.open(stock("75 mm AP"), RangeState::unsaved_marker);
  s.range.shell.name = "Mine";
  EXPECT_FALSE(ammo::is_design_shell(s.range, s.editor.design.shells));
}

TEST(AmmoLibrary, RenameFollowsRacksAndDeleteNotes) {
  Saved s;
  s.range.open(s.editor.design.shells.back(), RangeState::design_marker);
  // A blank name and the present name are both refused. An accepted name is trimmed first, so "
  // Mine long " is stored without its outer spaces.
  EXPECT_FALSE(ammo::rename_shell(s.range, s.editor, "   ", s.status));
  EXPECT_FALSE(ammo::rename_shell(s.range, s.editor, "Mine", s.status));
  ASSERT_TRUE(ammo::rename_shell(s.range, s.editor, " Mine long ", s.status));
  EXPECT_EQ(s.status, "Shell renamed: Mine -> Mine long");
  EXPECT_EQ(s.range.shell.name, "Mine long");
  EXPECT_EQ(s.editor.design.shells.back().name, "Mine long");
  if (!s.editor.design.racks.empty()) {
    // Racks refer to shells by name, so the rename must rewrite every load too, or the rack would
    // ask for a shell that the design no longer has.
    EXPECT_EQ(s.editor.design.racks.front().load.back().shell, "Mine long");
    for (const sim::RackLoad& l : s.editor.design.racks.front().load) EXPECT_NE(l.shell, "Mine");
  }
  ASSERT_TRUE(ammo::duplicate_shell(s.range, s.editor, s.status));
  EXPECT_EQ(s.status, "Shell copied: Mine long copy");
  // The copy was appended and is the last shell, so the renamed original has to be opened again
  // from the place before it.
  s.range.open(s.editor.design.shells[s.editor.design.shells.size() - 2], RangeState::design_marker);
  ASSERT_TRUE(ammo::delete_shell(s.range, s.editor, s.status));
  EXPECT_EQ(s.range.preset, RangeState::unsaved_marker);
  if (!s.editor.design.racks.empty()) {
    // Deleting does not touch the racks: their loads keep the removed name, and the status says
    // which rack still holds it. The round itself stays on the range, now marked as unsaved.
    EXPECT_EQ(s.status, "Shell removed from the design: Mine long. Still loaded in rack '" +
                            s.editor.design.racks.front().name + "': see Problems");
  }
}

// The drawing board's setting names the racks an autoloaded gun of the
// design draws from as its ready racks, whichever way the board's gun pick
// finds that gun; a standard gun has none, and every other rack is a plain
// one. The racks are the compiled vehicle's, each with the longest round it
// takes.
TEST(AmmoDrawing, TheSettingNamesTheAutoloadersReadyRacks) {
  client::EditorState editor{sim::roster::medium_tank()};
  const sim::Vehicle& v = editor.compiled.vehicle;
  ASSERT_FALSE(v.guns.empty());
  ASSERT_TRUE(std::holds_alternative<sim::Feed::Autoloader>(v.guns[0].gun.feed.value));
  // `ready_racks` runs parallel to `guns`: entry i lists the racks that gun i draws from, as
  // indices into `racks`. The expected labels below are built on that.
  ASSERT_EQ(v.ready_racks.size(), v.guns.size());
  ASSERT_EQ(v.ready_racks[0].size(), 1u);
  const std::size_t ready = v.ready_racks[0][0];
  RangeState range;
  range.shell = stock("75 mm AP");
  const std::string gun = v.gun_name(0);
  const auto labels = [&](const client::shellboard::Setting& s) {
    std::vector<std::string> out;
    for (const auto& [label, longest] : s.racks) out.push_back(label);
    return out;
  };
  std::vector<std::string> plain;
  for (const sim::CompiledRack& r : v.racks) plain.push_back("rack '" + r.rack.name + "'");
  std::vector<std::string> with_ready = plain;
  // Only the label at the ready rack's index is replaced, so the comparisons also check that the
  // setting lists the racks in the vehicle's order.
  with_ready[ready] = "ready rack '" + v.racks[ready].rack.name + "' (all the autoloader of " + gun + " loads from)";

  ammo::AmmoUi ui;
  using client::shellboard::GunPick;
  const ammo::NamedGun drawn = ammo::gun_for(v, range.shell.caliber, std::nullopt);
  ui.draw.gun_pick.value = GunPick::DesignGun{0};
  const client::shellboard::Setting design_gun = ammo::drawing_setting(ui, range, editor, drawn);
  EXPECT_EQ(labels(design_gun), with_ready);
  // A round may lie along either side of the rack, so the longer one counts: a rack of 0.5 by 0.8
  // m gives 0.8.
  EXPECT_EQ(design_gun.racks[ready].second,
            std::max(v.racks[ready].rack.length, v.racks[ready].rack.width));
  // A drag of the round's length is held where the ready rack stops taking it.
  using client::shellboard::Value;
  const client::shellboard::Handle length{{Value::Kind::Length},
                                          {client::shellboard::Grab::Mode::Along, 20, 1, 0, 0}, {0, 0}, 9};
  const auto drag = client::shellboard::Drag::begin(range.shell, {}, length, {0, 0}, design_gun, {});
  ASSERT_TRUE(drag);
  // The limit's text must begin with the same label as the setting's, so the drag has to take its
  // racks from the setting it was given.
  EXPECT_TRUE(std::ranges::any_of(drag->soft, [&](const client::shellboard::Limit& l) {
    return l.text.starts_with(with_ready[ready] + " takes rounds up to ");
  }));
  ui.draw.gun_pick.value = GunPick::Range{};  // found as the vehicle's gun equal to gun_for's
  EXPECT_EQ(labels(ammo::drawing_setting(ui, range, editor, drawn)), with_ready);
  ui.draw.gun_pick.value = GunPick::DesignGun{7};  // no such gun: gun_for's again
  EXPECT_EQ(labels(ammo::drawing_setting(ui, range, editor, drawn)), with_ready);
  ui.draw.gun_pick.value = GunPick::Standard{};
  EXPECT_EQ(labels(ammo::drawing_setting(ui, range, editor, drawn)), plain);
}

// A rack resize reports every rack of the design it names, and only once
// the editor took the resized design.
TEST(AmmoRacks, TheResizeSaysWhatTheCommitDid) {
  client::EditorState editor{sim::Blueprint{}};
  editor.load_sample(client::Sample::CasemateTank);
  ASSERT_GE(editor.design.racks.size(), 2u);
  // These references serve only to build the requests. Once the resize has been committed, the
  // checks read the racks from the editor's design again.
  const sim::AmmoRack& a = editor.design.racks[0];
  const sim::AmmoRack& b = editor.design.racks[1];
  // Builds a request that changes the length alone; the old size is recorded beside the new one,
  // while width and position stay as they are.
  const auto resize = [](const sim::AmmoRack& rack, std::size_t index, double length) {
    client::RackResize z;
    z.shell = "75 mm AP";
    z.rack = index;
    z.length = rack.length;
    z.width = rack.width;
    z.new_length = length;
    z.new_width = rack.width;
    z.new_pos = rack.pos;
    return z;
  };
  ammo::AmmoUi ui;
  std::string status = "before";
  // The second rack is already that size: it is named all the same.
  ui.draw.pending_resizes = std::vector<client::RackResize>{resize(a, 0, a.length + 0.2), resize(b, 1, b.length),
                                                            resize(b, 9, 1.0)};
  const std::uint64_t revision = editor.revision;
  ammo::resize_racks(ui, editor, status);
  // The requests are used up by the call, so the next frame does not apply them again.
  EXPECT_FALSE(ui.draw.pending_resizes);
  EXPECT_NE(editor.revision, revision);
  // Both racks are named, the second although its size did not change, while the request for index
  // 9 leaves no trace in the sentence.
  EXPECT_EQ(status, "Resized racks '" + editor.design.racks[0].name + "', '" + editor.design.racks[1].name +
                        "' to take the round");

  // A resize the editor refuses (a length that is not a number) changes
  // nothing and says nothing.
  status = "before";
  const sim::Blueprint kept = editor.design;
  ui.draw.pending_resizes = std::vector<client::RackResize>{resize(editor.design.racks[0], 0, std::nan(""))};
  ammo::resize_racks(ui, editor, status);
  EXPECT_EQ(status, "before");
  // This would also catch a length that slipped in, since a value that is not a number never
  // compares equal, not even to itself.
  EXPECT_EQ(editor.design, kept);
}

TEST(AmmoTree, ActionsAndTheirUndoStep) {
  ammo::AmmoUi ui;
  sim::ShellDesign round = stock("75 mm AP-cluster");
  // Looks the list up anew at each call, because the actions may replace the body or move the
  // batches, and a kept reference would then be stale.
  const auto batches = [&]() -> std::vector<sim::Batch>& {
    return std::get<sim::Body::Carrier>(round.body.value).batches;
  };
  ASSERT_EQ(batches().size(), 1u);
  using K = ammo::Action::Kind;
  // Removing the only batch and moving it anywhere does nothing, and takes no step.
  ammo::run_actions(ui, round, std::vector<ammo::Action>{{K::Remove, {0}, 0}, {K::Move, {0}, -1}, {K::Move, {0}, 1}});
  EXPECT_EQ(batches().size(), 1u);
  EXPECT_TRUE(ui.history.undo.empty());
  ui.folded = {{}};
  // One list of actions is one undo step, however many it holds: two additions take the count from
  // 1 to 3 but leave a single entry. The path ends on the batch added last, {2}.
  ammo::run_actions(ui, round, std::vector<ammo::Action>{{K::AddBatch, {}, 0}, {K::AddBatch, {}, 0}});
  EXPECT_EQ(batches().size(), 3u);
  EXPECT_TRUE(ui.folded.empty());
  EXPECT_EQ(ui.path, (ammo::Path{2}));
  EXPECT_EQ(ui.history.undo.size(), 1u);
  // The count 7 marks this batch, so that the moves and removals below can be told apart by
  // content and not only by list length.
  batches()[2].count = 7;
  ammo::run_actions(ui, round, std::vector<ammo::Action>{{K::Move, {2}, -1}});
  EXPECT_EQ(batches()[1].count, 7u);
  EXPECT_EQ(ui.path, (ammo::Path{1}));
  // The path names a batch by its place, so it must follow the edits. Removing {2}, behind the
  // selected {1}, leaves it alone; removing {0}, in front of it, shifts it to {0}, still on the
  // batch with count 7.
  ammo::run_actions(ui, round, std::vector<ammo::Action>{{K::Remove, {2}, 0}});
  EXPECT_EQ(ui.path, (ammo::Path{1}));
  ammo::run_actions(ui, round, std::vector<ammo::Action>{{K::Remove, {0}, 0}});
  EXPECT_EQ(ui.path, (ammo::Path{0}));
  EXPECT_EQ(batches().front().count, 7u);
  // The copy lands right behind its source and becomes the selected one, at {1}. The addition at
  // {0, 0} that follows neither lengthens the outer list nor moves the selection.
  ammo::run_actions(ui, round, std::vector<ammo::Action>{{K::Duplicate, {0}, 0}, {K::AddBatch, {0, 0}, 0}});
  EXPECT_EQ(batches().size(), 2u);
  EXPECT_EQ(ui.path, (ammo::Path{1}));
}

TEST(AmmoFields, ChoicesKeepTheShellWhole) {
  sim::ShellDesign carrier = stock("75 mm AP-cluster");
  // A ball cannot stay a carrier: choosing this nose also resets the body to solid, removes the
  // fuse and sets the length to one calibre.
  ammo::set_nose(carrier, sim::Nose::Ball);
  EXPECT_TRUE(std::holds_alternative<sim::Body::Solid>(carrier.body.value));
  EXPECT_TRUE(std::holds_alternative<sim::Fuse::None>(carrier.fuse.value));
  EXPECT_EQ(carrier.length_calibres, 1.0);
  sim::ShellDesign blunt = stock("75 mm AP");
  blunt.nose = sim::Nose::Blunt;
  blunt.length_calibres = 1.5;
  // A pointed nose needs at least 2 calibres, so 1.5 is raised to 2.0. Going back to blunt at 4
  // shows that a length which already fits is kept.
  ammo::set_nose(blunt, sim::Nose::Pointed);
  EXPECT_EQ(blunt.length_calibres, 2.0);
  blunt.length_calibres = 4;
  ammo::set_nose(blunt, sim::Nose::Blunt);
  EXPECT_EQ(blunt.length_calibres, 4.0);

  ammo::set_fuse(blunt, 3, 0);
  EXPECT_EQ(std::get<sim::Fuse::Timed>(blunt.fuse.value), (sim::Fuse::Timed{1.0, true, 0.0}));
  // The last argument picks the variant of the timed fuse. The whole value is replaced, so nothing
  // of the 1.0 set just before survives.
  ammo::set_fuse(blunt, 3, 1);
  EXPECT_EQ(std::get<sim::Fuse::Timed>(blunt.fuse.value), (sim::Fuse::Timed{0.01, false, 0.0}));

  sim::Gun stubby;
  stubby.caliber = 0.075;
  // The chamber is the breech length in calibres less 1.5, and never below zero: 0.1 / 0.075 is
  // about 1.33, which would come out negative and gives 0, while 0.75 / 0.075 = 10 gives 8.5. A
  // calibre that is not a number gives 0 as well.
  stubby.breech_length = 0.1;
  EXPECT_EQ(ammo::chamber_calibres(stubby), 0.0);
  stubby.breech_length = 0.75;
  EXPECT_NEAR(ammo::chamber_calibres(stubby), 8.5, 1e-12);
  stubby.caliber = std::nan("");
  EXPECT_EQ(ammo::chamber_calibres(stubby), 0.0);
}

}  // namespace ammo_library_test
