/*
 * Stages every listed board scene, draws it twice and checks the second frame. stage() does the
 * set-up: it parses the name, fetches the scene and copies its path, racks, drag, edit and career
 * into a new Board. That copying has to come before the first frame, because both frames are drawn
 * from the state it leaves. One test holds all the names to the same layout limits, another checks
 * what single scenes show, and the last covers the parsing of names and the stock lookup.
 */
#include "client/shellboard/scenes.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "client/ui/scene.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/rack.hpp"
#include "tests/client/shellboard/board_fixture.hpp"

namespace scenes_test {

using namespace client::shellboard;
using shellboard_fixture::Board;
namespace scenes = client::shell_scenes;

// The size is written out, so a name too many does not compile, while a name too few leaves an
// empty string_view at the end that stage() would try to parse.
constexpr std::array<std::string_view, 28> names{
    "shell-draw-solid",          "shell-draw-aphe",         "shell-draw-he",           "shell-draw-heat",
    "shell-draw-carrier",        "shell-draw-nested",       "shell-draw-canister",     "shell-draw-bore",
    "shell-draw-chamber",        "shell-draw-drag",         "shell-draw-fix",          "shell-draw-overflow",
    "shell-draw-type",           "shell-draw-flypast",      "shell-draw-fuse-impact",  "shell-draw-fuse-delay",
    "shell-draw-fuse-time",      "shell-draw-fuse-proximity", "shell-draw-fuse-none",  "shell-draw-reported",
    "shell-draw-reported-sub",   "shell-draw-two-roses",    "shell-draw-tooltip",      "shell-draw-career",
    "shell-draw-career-bought",  "shell-draw-career-menu",  "shell-draw-career-bonus", "shell-draw-rack"};

// The board of a scene after its first two frames, in the casemate tank's
// 75 mm gun (bound) unless the round is of another calibre.
struct Staged {
  scenes::Staged scene;
  // Held by pointer, so the Board keeps its address when a Staged is moved.
  std::unique_ptr<Board> board;
  Frame first, second;
};

// The name must be one that parse_shell_scene accepts, since the result is dereferenced unchecked.
Staged stage(std::string_view name) {
  Staged s;
  s.scene = scenes::staged(*client::scenes::parse_shell_scene(name), 0.075);
  s.board = std::make_unique<Board>(s.scene.round);
  Board& b = *s.board;
  b.ammo.path = s.scene.path;
  // Half a millimetre of tolerance: 0.0752 still gets the bound gun, 0.076 gets a standard gun of
  // its own calibre. The gun's name matters, as the bore scene's note quotes it.
  if (std::abs(s.scene.round.caliber - 0.075) < 0.0005) {
    b.setting = Setting::standard(0.075);
    b.setting.name = "gun of 'casemate'";
    b.setting.bound = true;
  } else {
    b.setting = Setting::standard(s.scene.round.caliber);
  }
  // The longer side counts, whichever way the rack lies: 0.4 by 0.6 is entered as 1.2.
  if (s.scene.design)
    for (const sim::AmmoRack& r : s.scene.design->racks)
      b.setting.racks.emplace_back(fmt::format("rack '{}'", r.name), std::max(r.length, r.width) * 2);
  b.ammo.draw.staged_drag = s.scene.drag;
  b.ammo.draw.staged_edit = s.scene.edit;
  if (s.scene.career)
    b.ammo.career = client::ammo::CareerLink{sim::Research::from_bought(s.scene.career->bought), *s.scene.career};
  s.first = b.frame();
  s.second = b.frame();
  return s;
}

TEST(ShellScenes, EveryBoardBuildsAndFits) {
  for (const std::string_view name : names) {
    // Names the scene in a failure, which the loop's checks would not tell.
    SCOPED_TRACE(name);
    const Staged s = stage(name);
    EXPECT_TRUE(s.second.drawn);
    const Fitted& fit = s.second.fitted;
    EXPECT_TRUE(fit.fits);
    EXPECT_LE(fit.passes, 10u);
    EXPECT_LE(fit.layouts, 60u);
    const Screen& screen = fit.screen;
    EXPECT_FALSE(screen.labels.empty());
    for (const Label& l : screen.labels) {
      EXPECT_FALSE(l.text.empty());
      // Half a unit of slack at either side; only the horizontal extent is checked.
      EXPECT_GE(l.rect.x0, screen.area.x0 - 0.5f) << l.text;
      EXPECT_LE(l.rect.x1, screen.area.x1 + 0.5f) << l.text;
    }
    EXPECT_TRUE(screen.label(Key::of(Value{Value::Kind::Calibre})));
    EXPECT_FALSE(s.board->painter.primitives.empty());
  }
}

TEST(ShellScenes, WhatEachSceneShows) {
  const Staged bore = stage("shell-draw-bore");
  // Asserted, not expected, because the next line dereferences the drag.
  ASSERT_TRUE(bore.board->ammo.draw.drag);
  EXPECT_TRUE(bore.board->ammo.draw.drag->dragged.note->starts_with("gun of 'casemate' has a 75 mm bore"));
  // The drag leaves the calibre at the bound gun's bore, and the note above says which gun holds
  // it there.
  EXPECT_DOUBLE_EQ(bore.board->range.shell.caliber, 0.075);

  const Staged chamber = stage("shell-draw-chamber");
  ASSERT_TRUE(chamber.board->ammo.draw.drag);
  EXPECT_GT(chamber.board->range.shell.charge_calibres, 3.6);

  const Staged drag = stage("shell-draw-drag");
  EXPECT_LT(drag.board->range.shell.length_calibres, scenes::stock("75 mm HE").length_calibres);

  const Staged type = stage("shell-draw-type");
  ASSERT_TRUE(type.board->ammo.draw.editing);
  EXPECT_EQ(type.board->ammo.draw.editing->value.kind, Value::Kind::Wall);
  EXPECT_TRUE(type.second.box);

  const Staged nested = stage("shell-draw-nested");
  EXPECT_TRUE(nested.second.fitted.screen.label(Key::note()));  // the room in the carrier

  const Staged two = stage("shell-draw-two-roses");
  EXPECT_EQ(two.second.fitted.screen.roses.size(), 2u);
  EXPECT_EQ(two.scene.round.submunition_count(), 8u * 2 + 4);

  const Staged career = stage("shell-draw-career");
  EXPECT_EQ(career.scene.career->points, 120u);
  EXPECT_TRUE(std::ranges::any_of(career.second.callouts, [](const Callout& c) { return c.text.starts_with("Career: "); }));

  const Staged fix = stage("shell-draw-fix");
  EXPECT_FALSE(fix.second.callouts.empty());

  const Staged rack = stage("shell-draw-rack");
  ASSERT_TRUE(rack.scene.design);
  EXPECT_EQ(rack.scene.design->shells.back().name, "75 mm AP long");
  // back() needs a load in each rack; the long round must be the last entry there, as it is the
  // last of the design's shells.
  for (const sim::AmmoRack& r : rack.scene.design->racks) EXPECT_EQ(r.load.back().shell, "75 mm AP long");
}

TEST(ShellScenes, NamesAndStockLookup) {
  EXPECT_FALSE(client::scenes::parse_shell_scene("shell-draw-fuse"));
  EXPECT_FALSE(client::scenes::parse_shell_scene("Shell-draw-solid"));
  EXPECT_EQ(scenes::stock("75 MM ap").name, "75 mm AP");
  const auto impact = *client::scenes::parse_shell_scene("shell-draw-fuse-impact");
  const auto none = *client::scenes::parse_shell_scene("shell-draw-fuse-none");
  // The fuse scenes share one kind, so only comparing the whole value tells them apart.
  EXPECT_EQ(impact.kind, none.kind);
  EXPECT_FALSE(impact == none);
}

}  // namespace scenes_test
