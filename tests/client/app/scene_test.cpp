// Scene names: every name of every family parses, names are exact, and
// equality tells the scenes apart.
#include "client/ui/scene.hpp"

#include "client/tutorial/tutorial.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using client::scenes::Scene;

namespace {

// Every fixed name, family by family, as the scene tables give them.
const std::vector<std::string> all_names = {
    // multiplayer
    "mp-connect", "mp-lobby", "mp-match-crossroads", "mp-match-steppe", "mp-scores", "mp-out", "mp-menu",
    "mp-results", "battle-chooser", "skirmish", "battle-chooser-rihour", "skirmish-rihour", "mp-lobby-waves",
    "battle-chooser-waves", "skirmish-waves", "skirmish-attack", "mp-lobby-budget", "battle-chooser-budget",
    "boss-lobby", "boss-hud", "boss-results", "mp-result-delay", "skirmish-waves-start",
    "skirmish-waves-start-steppe", "waves-results", "skirmish-results", "mp-out-decided", "mp-lobby-last-match",
    // ammunition fixes and replays
    "ammo-fields", "ammo-fix-filler", "ammo-fix-advice", "ammo-fix-cluster", "ammo-fix-menu", "ammo-fix-done",
    "ammo-fix-library", "ammo-fix-rack", "ammo-fix-rack-problem", "ammo-kept-round", "replays",
    "replays-verify", "replay-playback", "replay-fog", "replay-scores", "replay-decided", "replay-ended",
    // crew, automation, parts
    "crew-design", "crew-auto", "crew-walled", "crew-problems", "crew-drive", "crew-fire", "crew-repair",
    "crew-casualty", "crew-alarm", "crew-range", "crew-turret-design", "crew-turret-design-turned",
    "crew-turret-drive", "crew-turret-drive-right", "crew-repair-stopped", "crew-gunner-down",
    "crew-recruit-track", "crew-gun-parked", "crew-scrap-short", "auto-design", "auto-rail", "auto-draw", "auto-gap",
    "auto-drive", "auto-cart", "auto-hud", "auto-range", "door-tool", "door-floor", "door-arm",
    "door-range-shut", "door-range-open", "door-drive", "wheel-car", "wheel-place", "wheel-flat", "half-track",
    "perf", "medbay-design", "medbay-tool", "medbay-carry", "medbay-drive", "crew-zoom-far", "crew-zoom-mid",
    "crew-zoom-near", "recoil-floor", "wheel-rows", "auto-totals", "stores-rack-full", "wheel-overloaded",
    "door-range-ready", "wheel-turret",
    // designer
    "window-inspector", "window-summary", "window-problems", "window-materials", "window-sketch",
    "window-mounts", "window-engines", "window-doors", "window-stores", "window-crew", "window-automation",
    "window-view", "window-cost", "windows-menu", "layout-drawing", "layout-fitting", "rect-drag", "rect-typed",
    "scale-aids", "too-big", "scale-drag", "scale-circle", "sketch-follow", "big-file", "crew-doubles", "boss-designer",
    "boss-updating", "motion-arc", "motion-preview",
    "motion-cleared", "resize-rack", "resize-drag", "resize-stop", "resize-turret", "resize-wheel",
    "resize-engine", "resize-gun", "resize-track", "resize-multi", "resize-bin",
    // the tour's "Design a tank", a scene per step
    "tutorial-to_design", "tutorial-draw", "tutorial-paint", "tutorial-move_undo", "tutorial-engine",
    "tutorial-tracks", "tutorial-gun", "tutorial-traverse", "tutorial-problems", "tutorial-stores", "tutorial-cost",
    "tutorial-crew", "tutorial-automation", "tutorial-doors", "tutorial-wheels", "tutorial-medbay",
    // cost, benchmark, heads-up display
    "cost-window", "cost-over", "cost-hover", "cost-ammo", "cost-rack", "bench-munition", "bench-penetration",
    "bench-tank", "bench-rose", "bench-table", "bench-table-shot", "bench-shot", "bench-shot-kills",
    "bench-shot-clean", "bench-auto", "bench-rose-quarter", "bench-rose-half", "bench-weak-spots",
    "bench-aftermath", "bench-damage-control", "bench-shot-aftermath", "bench-crew-rose", "bench-crew-worst",
    "bench-against", "bench-wheels", "bench-coming-in", "hud-alarms", "hud-busy", "hud-compact", "hud-full", "hud-off",
    // hits, with and without a hold
    "hit-pierce", "hit-stopped", "hit-cluster", "hit-turret", "hit-heat", "hit-ricochet", "hit-burst",
    "hit-through", "hit-barrel", "hit-carrier", "hit-turret-rack", "hit-salvo", "hit-burst10", "hit-two",
    "hit-pierce@600", "hit-pierce@0", "hit-heat@4294967295",
    // shell drawings
    "shell-draw-solid", "shell-draw-aphe", "shell-draw-he", "shell-draw-heat", "shell-draw-carrier",
    "shell-draw-nested", "shell-draw-canister", "shell-draw-bore", "shell-draw-chamber", "shell-draw-drag",
    "shell-draw-fix", "shell-draw-overflow", "shell-draw-type", "shell-draw-flypast", "shell-draw-fuse-impact",
    "shell-draw-fuse-delay", "shell-draw-fuse-time", "shell-draw-fuse-proximity", "shell-draw-fuse-none",
    "shell-draw-reported", "shell-draw-reported-sub", "shell-draw-two-roses", "shell-draw-tooltip",
    "shell-draw-career", "shell-draw-career-bought", "shell-draw-career-menu", "shell-draw-career-bonus",
    "shell-draw-rack",
    // turrets, play, career, bug reports
    "turrets-plate", "turrets-hold", "turrets-inspector", "turret-contents", "turret-contents-moved",
    "turret-contents-traverse", "turret-contents-drive", "lean", "lean-further", "keys-azerty", "keys-qwerty",
    "options", "mp-change-tank", "mp-lobby-sandbox", "battle-chooser-sandbox", "mp-lobby-away",
    "skirmish-waves-names", "career-list", "career-missions", "career-research", "career-result",
    "career-designer", "career-lobby", "career-remembered", "career-remembered-gone", "career-started",
    "career-mission", "career-mission-menu", "career-leave", "career-left", "career-missions-take",
    "career-first-contact", "career-first-contact-close", "bug-drive",
    "bug-match",
    "bug-saved", "bug-sent", "bug-not-sent", "bug-designer", "bug-window", "bug-list", "bug-open",
    "bug-open-design", "bug-crash", "bug-button", "bug-enlarged", "bug-options",
    // top level
    "design", "mount", "traverse", "mount-traverse", "arc", "range", "drive", "damage", "turret", "twin-drive",
    "symmetry", "materials", "repair", "turret-hit", "gizmo", "gizmo-gun", "mending", "holed", "ammo", "feed",
    "ammo-tree", "ammo-deep", "ammo-library", "ammo-preview", "ammo-bulk", "select-node", "select-area",
    "select-paste", "fly-past", "ammo-aimed", "tutorial", "tutorial-range", "controls", "stores-rack",
    "stores-old", "stores-warnings", "stores-hud", "stores-fire", "stores-cookoff", "stores-empty",
    "stores-burnt", "stores-range", "stores-scrap", "stores-rack-fix",
    // battles and sketches
    "fog", "pve-waves", "pve-attack", "pve-victory", "fog-rihour", "fog-rihour-close", "pve-take", "pve-take-fog",
    "pve-under", "pve-contested", "sketch",
    "sketch-changed", "sketch-params", "sketch-circle", "sketch-dimension",
    // the status line after Drive's refusals, a replacement and a drive; a
    // tank too heavy to move off, in the designer and the drive; a floor
    // cut off; a tank held against a wall
    "drive-refused", "drive-empty", "new-unsaved", "drive-ended", "too-heavy", "too-heavy-drive",
    "floor-cut-off", "drive-blocked", "mending-slowed"};

}  // namespace

// The first loop checks names one at a time and the second checks them in pairs. The table holds
// 341 fixed names and three with a hold, so 344 scenes give 344 * 343 / 2 = 58996 comparisons. A
// name entered twice in the table fails here, since its two scenes are equal.
TEST(Scene, EveryNameParsesToItsOwnScene) {
  // Filled in table order, one scene per name, so that scenes[i] belongs to all_names[i]; the
  // messages of the pair loop rely on that.
  std::vector<Scene> scenes;
  for (const auto& name : all_names) {
    const auto s = Scene::parse(name);
    // ASSERT rather than EXPECT: the result is dereferenced next, and skipping a bad name would
    // shift the later scenes against their names.
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(*s, *Scene::parse(name)) << name;  // two parses of one name are equal
    // The table has "hit-pierce", "hit-pierce@600" and "hit-pierce@0", so equality has to take the
    // hold into account and tell no hold from a hold of 0.
    scenes.push_back(*s);
  }
  // No two names give equal scenes: every name round-trips to itself alone.
  for (std::size_t i = 0; i < scenes.size(); ++i)
    for (std::size_t j = i + 1; j < scenes.size(); ++j)
      EXPECT_FALSE(scenes[i] == scenes[j]) << all_names[i] << " == " << all_names[j];
}

// A name's first word does not settle its family, and the samples are picked to show it:
// "crew-zoom-far" is a PartScene but "crew-doubles" a DesignScene, and "mp-change-tank" is a
// PlayScene while "skirmish-waves-start-steppe" is an MpScene. Sorting names by prefix alone would
// fail here.
TEST(Scene, FamiliesTakeTheirNames) {
  using namespace client::scenes;
  EXPECT_TRUE(std::holds_alternative<ReplayScene>(Scene::parse("replay-fog")->value));
  EXPECT_TRUE(std::holds_alternative<PlayScene>(Scene::parse("mp-change-tank")->value));
  EXPECT_TRUE(std::holds_alternative<PartScene>(Scene::parse("crew-zoom-far")->value));
  EXPECT_TRUE(std::holds_alternative<DesignScene>(Scene::parse("crew-doubles")->value));
  // std::get throws std::bad_variant_access when the scene holds another family, so these lines
  // check the family and the value together.
  EXPECT_EQ(std::get<TopScene>(Scene::parse("stores-rack-fix")->value), TopScene::StoresRackFix);
  EXPECT_EQ(std::get<TopScene>(Scene::parse("sketch-dimension")->value), TopScene::SketchDimension);
  EXPECT_EQ(std::get<MpScene>(Scene::parse("skirmish-waves-start-steppe")->value),
            MpScene::SkirmishWavesStartSteppe);
  // A hit name comes apart at the '@': "hit-pierce" gives the kind and "600" the hold in
  // milliseconds.
  const auto hit = std::get<HitScene>(Scene::parse("hit-pierce@600")->value);
  EXPECT_EQ(hit.kind, HitScene::Kind::Pierce);
  EXPECT_EQ(hit.hold_ms, 600u);
  // A plus sign before the digits is allowed and "+12" reads as 12; a sign with no digits and a
  // negative number are refused, as UnknownNames checks.
  EXPECT_EQ(std::get<HitScene>(Scene::parse("hit-two@+12")->value).hold_ms, 12u);
  // These names carry two choices: "fuse" sets the kind and "time" the fuse. Both are needed, and
  // "shell-draw-fuse" by itself is no scene.
  const auto fuse = std::get<ShellScene>(Scene::parse("shell-draw-fuse-time")->value);
  EXPECT_EQ(fuse.kind, ShellScene::Kind::Fuse);
  EXPECT_EQ(fuse.fuse, ShellScene::Fuse::Time);
  // The window is kept as the text after "window-", in lower case, so "window-crew" gives "crew";
  // the tour's scenes keep their step in the same way.
  const auto window = std::get<DesignScene>(Scene::parse("window-crew")->value);
  EXPECT_EQ(window.window, "crew");
  EXPECT_EQ(std::get<client::scenes::TutorialScene>(Scene::parse("tutorial-doors")->value).step, "doors");
}

// The tour's scenes name every step of "Design a tank", in the chapter's
// order, and no other: the ids are written twice, here in the names and in
// the tour's table.
TEST(Scene, TheTourScenesAreTheStepsOfDesignATank) {
  // Collected in the order of scene_names() and left unsorted, because the comparison at the end
  // covers the order as well as the contents. Scenes are picked by the type they hold, not by the
  // "tutorial-" prefix.
  std::vector<std::string> staged;
  for (const std::string& name : client::scenes::scene_names())
    if (const auto scene = Scene::parse(name))
      if (const auto* t = std::get_if<client::scenes::TutorialScene>(&scene->value)) staged.push_back(t->step);
  std::vector<std::string> steps;
  // Only the chapter whose id is "design" counts, and its steps are taken in the order of the
  // table.
  for (const client::tutorial::Chapter& c : client::tutorial::chapters())
    if (c.id == "design")
      for (const client::tutorial::Step& s : c.steps) steps.emplace_back(s.id);
  // If that chapter's id changed, no step would be collected; this stops the test there, so that
  // two empty lists can never pass as equal.
  ASSERT_FALSE(steps.empty());
  // A new step therefore needs its scene at the same place in scene_names(), and also an entry in
  // all_names and a higher count in the last test.
  EXPECT_EQ(staged, steps);
}

// Only the hit scenes take a hold: "range" with one is no scene.
TEST(Scene, TheRangeSceneTakesNoHold) {
  // Checked first, because the refusals below would prove nothing about holds if "range" itself
  // did not parse.
  EXPECT_TRUE(Scene::parse("range"));
  // The numbers 0 and 4294967295 are valid holds on hit scenes, so it is the family that gets
  // these names refused, not the number.
  for (const char* name : {"range@0", "range@250", "range@+7", "range@4294967295", "range@", "ammo@1"})
    EXPECT_FALSE(Scene::parse(name)) << name;
}

TEST(Scene, UnknownNames) {
  // Near misses of real names: wrong case, a stray space or dashes, a prefix with nothing after
  // it, and a name cut short. Among the holds, 4294967296 is one more than a 32-bit unsigned
  // number can store, while 4294967295 still parses; "6x" shows that the whole text after the '@'
  // must be a number.
  for (const char* name : {"Design", "design ", "--design", "", "window-", "window-Crew", "window-crews",
                           "hit-pierce@", "hit-pierce@+", "hit-pierce@-1", "hit-pierce@4294967296",
                           "hit-pierce@600@1", "Hit-pierce", "hit-pierce@6x", "shell-draw-fuse", "crew-zoom",
                           "bench", "hud-", "tutorial-", "tutorial-Draw",
                           "tutorial-welcome", "tutorial-to_drive"})
    EXPECT_FALSE(Scene::parse(name)) << '"' << name << '"';
}

// The list the scene runner photographs by default: every fixed name once.
TEST(Scene, TheListOfNamesHoldsEveryNameOnce) {
  // Names with a hold are left out, since the list has fixed names only and a hold can be nearly
  // any number.
  std::vector<std::string> fixed;
  for (const auto& name : all_names)
    if (name.find('@') == std::string::npos) fixed.push_back(name);
  std::vector<std::string> listed = client::scenes::scene_names();
  // Adding or removing a fixed name means changing this count along with both lists. As an EXPECT
  // it lets the comparison below run too, which shows how the lists differ.
  EXPECT_EQ(listed.size(), 341u);
  // Both sides are sorted, so the table may group its names freely. Sorting keeps duplicates: a
  // name listed twice on one side only still makes the vectors unequal.
  std::ranges::sort(fixed);
  std::ranges::sort(listed);
  EXPECT_EQ(listed, fixed);
}
