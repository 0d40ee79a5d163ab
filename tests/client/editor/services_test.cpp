// Design file names and listing, mount labels, names and angles, shells and fixes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/editor/editor_state.hpp"
#include "client/editor/services.hpp"
#include "sim/core/angles.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
namespace fs = std::filesystem;

// Checks the helpers around the editor: file names and listings, mount labels and angles, saved
// shells, issue fixes, and the message about a mount that turns less than before. Some are free
// functions called on plain values, others are EditorState methods whose effect is read from the
// design, the mount states or the undo stack. Several traverses are written by hand instead of
// being compiled, so that the expected limits and texts follow from known numbers.
TEST(DesignPath, NamesAreCleaned) {
  const fs::path folder = "designs";
  // Colons, slashes and the numero sign become underscores, while accented, Cyrillic and Han
  // letters are kept. Spaces, tabs, line breaks and dots are trimmed from both ends, and a name
  // with nothing left becomes untitled.
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Warden: Mk. E", "Warden_ Mk. E.json"},
      {"a/b\\c", "a_b_c.json"},
      {" . Jackal . ", "Jackal.json"},
      {"...", "untitled.json"},
      {"", "untitled.json"},
      {"\t Ram Mk 2\n", "Ram Mk 2.json"},
      {"Šakal L-21 № 3", "Šakal L-21 _ 3.json"},
      {"Оса-2 Бастион", "Оса-2 Бастион.json"},
      {"九頭竜", "九頭竜.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(editor::design_path(folder, c.name), folder / c.file) << c.name;
}

TEST(ListDesigns, JsonFilesInAnyCaseSortedByName) {
  const fs::path dir = fs::temp_directory_path() / "tavrosel-list-designs-test";
  // Files left by an interrupted run would show up in the listing, so the folder is emptied first.
  fs::remove_all(dir);
  // A directory with a .json name, which the listing must leave out.
  fs::create_directories(dir / "folder.json");
  // A file called just .json has no extension by the rules of std::filesystem, so it is left out
  // like the text file. Of two.dots.json only the last extension is dropped.
  for (const char* f : {"b.json", "A.JSON", "two.dots.json", ".json", "notes.txt", "c.Json"}) std::ofstream(dir / f) << "{}";
  const auto list = editor::list_designs(dir);
  std::vector<std::string> names, files;
  for (const auto& e : list) {
    names.push_back(e.name);
    files.push_back(e.file);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c", "two.dots"}));
  EXPECT_EQ(files, (std::vector<std::string>{"A.JSON", "b.json", "c.Json", "two.dots.json"}));
  EXPECT_TRUE(editor::list_designs(dir / "missing").empty());
  fs::remove_all(dir);
}

TEST(Mounts, LabelsAndFreshNames) {
  Blueprint d = test::with_mount({1.0, 0.0});
  d.mounts[0].name = "mount 1";
  // Design 7 does not exist, so the label has to say so instead of looking up a name.
  d.mounts.push_back({"mount 3", {-1.0, 0.0}, 0.0, 7, true, sim::MountMode::Player});
  EditorState e(d);
  EXPECT_EQ(e.mount_label(0), "mount 1 (turret 1)");
  EXPECT_EQ(e.mount_label(1), "mount 3 (missing design, mirrored)");
  EXPECT_EQ(e.mount_label(2), "?");
  // With mounts 1 and 3 present the new name is number 4; the gap at 2 is not filled.
  EXPECT_EQ(EditorState::fresh_mount_name(e.design.mounts), "mount 4");
  EXPECT_EQ(EditorState::fresh_mount_name({}), "mount 1");
  EXPECT_TRUE(e.set_mount_design(1, 0));
  // Setting the design it already has changes nothing, and the return value says so.
  EXPECT_FALSE(e.set_mount_design(1, 0));
  // A string, not a literal: gcc 12 at -O3 warns of an overflow, wrongly, when a literal is assigned here.
  EXPECT_FALSE(e.edit_mount(5, [](sim::Mount& m) { m.name = std::string("x"); }));
}

TEST(Mounts, AnglesWithinTheTraverse) {
  EditorState e(test::with_mount({1.0, 0.0}));
  ASSERT_EQ(e.mount_states.size(), 1u);
  sim::Traverse t;
  t.room_neg = t.room_pos = 30.0 * pi / 180.0;
  // The limits are written straight into the compiled vehicle, so 1 radian is known to lie outside
  // the 30 degrees, about 0.52 radian, on either side.
  e.compiled.vehicle.mounts[0].traverse = t;
  e.set_mount_angle(0, 1.0);
  EXPECT_NEAR(e.mount_states[0].angle, t.room_pos, 1e-12);
  e.set_mount_angle(0, -1.0);
  EXPECT_NEAR(e.mount_states[0].angle, -t.room_neg, 1e-12);
  e.set_mount_angle(0, pi);  // half way between the limits: the left one
  EXPECT_NEAR(e.mount_states[0].angle, t.room_pos, 1e-12);
  e.set_mount_angle(0, 0.2);
  EXPECT_NEAR(e.mount_states[0].angle, 0.2, 1e-12);
  // A NaN angle is ignored and the last good one stays.
  e.set_mount_angle(0, std::nan(""));
  EXPECT_NEAR(e.mount_states[0].angle, 0.2, 1e-12);
  EXPECT_EQ(EditorState::mount_angles(e.mount_states), (std::vector<double>{e.mount_states[0].angle}));

  // A target on the pivot gives no direction, so no aim is set.
  e.aim_mounts_at({1.0, 0.0});  // the pivot itself
  EXPECT_FALSE(e.mount_aims[0]);
  e.aim_mounts_at({1.0, 2.0});
  ASSERT_TRUE(e.mount_aims[0]);
  // The aim is the direction asked for, not the one reached: 90 degrees is stored although the
  // traverse ends at 30.
  EXPECT_NEAR(*e.mount_aims[0], pi / 2, 1e-12);
  EXPECT_EQ(editor::describe_traverse(t), "30° left / 30° right (60° total)");
  // A barrel in a slot of its own size: hundredths, not "0° total".
  sim::Traverse held = t;
  held.room_neg = held.room_pos = 0.012 * sim::degree;
  EXPECT_EQ(editor::describe_traverse(held), "0.01° left / 0.01° right (0.02° total)");
  held.room_neg = 0.0;
  EXPECT_EQ(editor::describe_traverse(held), "0.01° left / 0.00° right (0.01° total)");
  // The total is the true sum rounded once, as the compiler's note writes
  // it, not the sum of the two rounded sides, and the sides shown add up to
  // it: the unit the two roundings lose goes to the left.
  held.room_neg = held.room_pos = 0.0174 * sim::degree;
  // The sum is 0.0348, shown as 0.03. Each side rounds down to 0.01, which leaves one hundredth
  // over for the left.
  EXPECT_EQ(editor::describe_traverse(held), "0.02° left / 0.01° right (0.03° total)");
  sim::Traverse wide = t;
  wide.room_neg = wide.room_pos = 10.4 * sim::degree;
  // 20.8 degrees in all reads 21, the sides round down to 10 and 10, and the left takes the
  // missing one. Wide turns are shown in whole degrees.
  EXPECT_EQ(editor::describe_traverse(wide), "11° left / 10° right (21° total)");
  wide.room_neg = wide.room_pos = 169.6 * sim::degree;  // rounded alone, "170° / 170° (339° total)"
  EXPECT_EQ(editor::describe_traverse(wide), "170° left / 169° right (339° total)");
  wide.room_pos = 100.7 * sim::degree;  // the larger remainder takes the unit
  wide.room_neg = 50.2 * sim::degree;
  // 150.9 reads 151, while the sides round down to 100 and 50. The left has 0.7 left over against
  // 0.2, so it becomes 101.
  EXPECT_EQ(editor::describe_traverse(wide), "101° left / 50° right (151° total)");
  t.full_circle = true;
  EXPECT_EQ(editor::describe_traverse(t), "full circle");
  // Both flags are now set, and being blocked takes precedence over the full circle.
  t.blocked = true;
  EXPECT_EQ(editor::describe_traverse(t), "blocked at rest");
}

TEST(SaveShell, ReplacesByNameInPlace) {
  Blueprint d = test::with_mount({1.0, 0.0});
  sim::ShellDesign a = *d.resolve_design("75 mm AP");
  a.name = "first";
  sim::ShellDesign b = a;
  b.name = "second";
  d.shells = {a, b};
  EditorState e(d);
  // The edited shell keeps the name "first", and that name decides which entry is replaced. The
  // second shell must keep its place.
  sim::ShellDesign changed = a;
  changed.length_calibres += 0.1;
  // Shows that the shell fits the gun, so a refusal by save_shell could not be blamed on its
  // validity.
  ASSERT_TRUE(changed.is_valid_for(std::vector<sim::Gun>{e.compiled.vehicle.guns[0].gun}));
  ASSERT_TRUE(e.save_shell(changed));
  ASSERT_EQ(e.design.shells.size(), 2u);
  EXPECT_EQ(e.design.shells[0], changed);
  EXPECT_EQ(e.design.shells[1].name, "second");
  EXPECT_FALSE(e.save_shell(changed));  // nothing changes the second time
  sim::ShellDesign broken = a;
  broken.name = "broken";
  broken.length_calibres = -1.0;
  ASSERT_FALSE(broken.is_valid_for(std::vector<sim::Gun>{e.compiled.vehicle.guns[0].gun}));
  EXPECT_FALSE(e.save_shell(broken));
  EXPECT_EQ(e.design.shells.size(), 2u);
}

TEST(FixIssue, OutOfRangeDoesNothing) {
  EditorState e(test::square());
  // The number of issues is the first index past the end.
  EXPECT_FALSE(e.fix_issue(e.compiled.vehicle.issues.size()));
  EXPECT_TRUE(e.undo_stack.empty());
}


TEST(NarrowedTurns, TurnsLessEitherWayOrLosingTheCircle) {
  // Takes the right side first, then the left, in degrees.
  const auto arc = [](double neg, double pos) {
    sim::Traverse t;
    t.room_neg = neg * sim::degree;
    t.room_pos = pos * sim::degree;
    return t;
  };
  sim::Traverse circle;
  circle.full_circle = true;
  sim::Traverse held;
  held.blocked = true;
  struct Case {
    sim::Traverse before, after;
    bool less;
  };
  const Case cases[] = {
      {arc(90, 90), arc(90, 90), false},  {arc(90, 90), arc(50, 90), true},  {arc(90, 90), arc(90, 33), true},
      {arc(50, 90), arc(90, 90), false},  {arc(90, 90), held, true},         {held, arc(10, 10), false},
      {held, held, false},                {circle, arc(179, 179), true},     {arc(10, 10), circle, false},
      {circle, circle, false},            {arc(90, 90), arc(89.999, 90), false},  // under what the text shows
  };
  // Losing room on either side counts, even if the other is unchanged. A mount already blocked has
  // nothing to lose, so it never counts as turning less, and giving up the full circle counts even
  // for 179 degrees each way.
  for (const Case& c : cases)
    EXPECT_EQ(editor::turns_less(c.before, c.after), c.less)
        << c.before.room_neg << " " << c.before.room_pos << " -> " << c.after.room_neg << " " << c.after.room_pos;
}

TEST(NarrowedTurns, NamesTheMountItsNewTurnAndThePartTheEditBrought) {
  Blueprint before = test::with_mount({1.0, 0.0});
  Blueprint after = before;
  sim::AmmoRack rack;
  rack.name = "rack 2";
  rack.pos = {2.5, 0.0};
  rack.length = 0.7;
  rack.width = 0.6;
  after.racks.push_back(rack);
  // The compiled mounts are made by hand, so the narrowing comes from these numbers and not from
  // the rack's real position.
  sim::CompiledMount was, now;
  was.name = now.name = "main gun";
  was.traverse.room_neg = was.traverse.room_pos = 90.0 * sim::degree;
  now.traverse = was.traverse;
  now.traverse.room_neg = 50.0 * sim::degree;
  const std::vector<sim::CompiledMount> a{was}, b{now};
  // The angles come from the mounts, the culprit from comparing the two designs: the rack is only
  // in the later one. 90 left and 50 right make 140.
  EXPECT_EQ(editor::narrowed_turns(before, a, after, b),
            "'main gun' now turns 90° left / 50° right (140° total): rack 'rack 2' stands in its way");
  // Nothing narrowed, nothing said; a wider turn neither.
  EXPECT_EQ(editor::narrowed_turns(before, a, after, a), "");
  EXPECT_EQ(editor::narrowed_turns(after, b, before, a), "");
  // Two parts moved: both named.
  Blueprint both = after;
  // This tank has no name, so the message uses its kind and its place counted from one.
  both.tanks.push_back(sim::FuelTank{});
  EXPECT_EQ(editor::narrowed_turns(before, a, both, b),
            "'main gun' now turns 90° left / 50° right (140° total): rack 'rack 2' or fuel tank 1 stand in its way");
  // The mount's own edit names no part; a mount renamed is another mount.
  Blueprint own = after;
  // The new rack is still in this design, yet it is not blamed once the mount itself was edited.
  own.mounts[0].rest_angle += 0.1;
  EXPECT_EQ(editor::narrowed_turns(before, a, own, b), "'main gun' now turns 90° left / 50° right (140° total)");
  std::vector<sim::CompiledMount> renamed = b;
  // Mounts are paired by name, so a renamed one has no earlier turn to compare with.
  renamed[0].name = "other";
  EXPECT_EQ(editor::narrowed_turns(before, a, after, renamed), "");
  // Held at rest.
  std::vector<sim::CompiledMount> blocked = b;
  // The angles are still filled in, but a blocked mount is reported without them.
  blocked[0].traverse.blocked = true;
  EXPECT_EQ(editor::narrowed_turns(before, a, after, blocked),
            "'main gun' is now blocked at rest: rack 'rack 2' stands in its way");
}

}  // namespace
}  // namespace client
