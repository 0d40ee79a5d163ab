// Rack fixes: how many rounds a rack holds, the fixes offered for rounds
// that do not fit, and that a fix is applied only to the design it was
// offered for.

#include "client/editor/rack_fix.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "tests/client/editor/editor_fixtures.hpp"
#include "client/editor/samples.hpp"
#include "sim/compiler/autoloader.hpp"
#include "sim/design/design.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client {
namespace {

// A round of 0.1 m calibre whose body is `calibres` and its charge `charge`
// calibres long: stowed (calibres + charge) / 10 m long.
sim::ShellDesign fix_round(std::string name, double calibres, double charge = 0.0) {
  sim::ShellDesign s;
  s.name = std::move(name);
  s.caliber = 0.1;
  s.length_calibres = calibres;
  s.charge_calibres = charge;
  return s;
}

// The square hull with one rack of that size at (-1, 0) holding `count` of
// `shell`, which the design knows.
sim::Blueprint fix_design(double length, double width, const sim::ShellDesign& shell, std::uint32_t count) {
  sim::Blueprint d = test::open_box();
  d.shells.push_back(shell);
  sim::AmmoRack rack;
  rack.name = "rack 1";
  rack.pos = {-1.0, 0.0};
  rack.length = length;
  rack.width = width;
  if (count > 0) rack.load.push_back({shell.name, count});
  d.racks.push_back(rack);
  return d;
}

TEST(RackRoom, RoundsThatFitBesideTheLoad) {
  const sim::ShellDesign shell = fix_round("long", 5.0);
  ASSERT_NEAR(shell.stowed().length, 0.5, 1e-9);
  EditorState empty(fix_design(0.7, 0.6, shell, 0));
  EXPECT_EQ(empty.room_for(0, "long"), 30u);
  const sim::Shell round = *empty.design.resolve_shell("long");
  EXPECT_EQ(rack_fix::most_that_fit(empty.design, empty.design.racks[0], round, 100, false), 30u);
  EXPECT_EQ(rack_fix::most_that_fit(empty.design, empty.design.racks[0], round, 100, true), 15u);
  EXPECT_EQ(rack_fix::most_that_fit(empty.design, empty.design.racks[0], round, 7, false), 7u);

  EditorState loaded(fix_design(0.7, 0.6, shell, 12));
  EXPECT_EQ(loaded.room_for(0, "long"), 18u);
  EXPECT_FALSE(loaded.room_for(1, "long"));
  EXPECT_FALSE(loaded.room_for(0, "no such round"));
}

TEST(RackRoom, AnAutoloadersRackHoldsHalf) {
  // The first sample whose guns, fed by an autoloader, get a ready rack,
  // that rack made 0.7 by 0.6 m and emptied.
  for (const Sample sample : plain_samples) {
    sim::Blueprint d = blueprint(sample);
    for (sim::Turret& t : d.turrets)
      for (sim::GunSlot& slot : t.guns) slot.gun.feed.value = sim::Feed::Autoloader{};
    d = sim::autoloader::with_ready_racks(d);
    const EditorState fed(d);
    const auto& racks = fed.compiled.vehicle.racks;
    const auto ready = std::ranges::find_if(racks, [](const sim::CompiledRack& r) { return r.autoloader_rack; });
    if (ready == racks.end()) continue;
    const std::size_t r = ready->index;
    d.shells.push_back(fix_round("long", 5.0));
    d.racks[r].length = 0.7;
    d.racks[r].width = 0.6;
    d.racks[r].load.clear();
    EditorState e(d);
    ASSERT_TRUE(std::ranges::any_of(e.compiled.vehicle.racks, [&](const sim::CompiledRack& c) {
      return c.index == r && c.autoloader_rack;
    })) << label(sample);
    EXPECT_EQ(e.room_for(r, "long"), 15u) << label(sample);
    return;
  }
  FAIL() << "no sample has a ready rack";
}

TEST(RackFixes, AMisfitRoundIsResizedForInOneStep) {
  // 0.6 m rounds in a 0.5 m rack: the resize is listed first, then the way out.
  EditorState e(fix_design(0.5, 0.4, fix_round("long", 5.0, 1.0), 10));
  const auto problem = std::ranges::find_if(e.compiled.vehicle.issues, [](const sim::Issue& i) {
    return i.text.find("does not fit in this rack at all") != std::string::npos;
  });
  ASSERT_NE(problem, e.compiled.vehicle.issues.end());
  const std::vector<RackFix> fixes = e.fixes_for(*problem);
  ASSERT_GE(fixes.size(), 2u);
  const auto* resize = std::get_if<RackFix::Resize>(&fixes[0].value);
  ASSERT_NE(resize, nullptr);
  EXPECT_TRUE(std::holds_alternative<RackFix::TakeOut>(fixes.back().value));
  const auto [caption, why] = fixes[0].label(e.design);
  EXPECT_EQ(caption, "Resize rack 'rack 1' to take this round");
  EXPECT_EQ(why, resize->resize.describe());

  // The same fixes again from the per-revision cache, shared between calls.
  const auto cached = e.rack_fixes();
  EXPECT_EQ(cached, e.rack_fixes());
  const auto at = static_cast<std::size_t>(problem - e.compiled.vehicle.issues.begin());
  ASSERT_LT(at, cached->problems.size());
  EXPECT_EQ(cached->problems[at], fixes);
  // A copy offers its own fixes, which it can apply.
  EditorState copy = e;
  const auto own = copy.rack_fixes();
  EXPECT_NE(own, cached);
  ASSERT_LT(at, own->problems.size());
  ASSERT_FALSE(own->problems[at].empty());
  EXPECT_FALSE(copy.apply_fix(fixes[0]));
  EXPECT_TRUE(copy.apply_fix(own->problems[at][0]));

  const std::size_t steps = e.undo_stack.size();
  ASSERT_TRUE(e.apply_fix(fixes[0]));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_NEAR(e.design.racks[0].length, 0.6, 1e-9);
  EXPECT_NEAR(e.design.racks[0].width, 0.4, 1e-9);
  EXPECT_EQ(e.design.racks[0].load, (std::vector<sim::RackLoad>{{"long", 10}}));
  EXPECT_TRUE(std::ranges::none_of(e.compiled.vehicle.issues, [](const sim::Issue& i) {
    return i.text.find("does not fit in this rack at all") != std::string::npos;
  }));
  EXPECT_NE(e.rack_fixes(), cached);
}

TEST(RackFixes, MisfitRoundsMoveToTheRackBeside) {
  // Rack 2 stands empty beside the misfit rack: 0.7 by 0.6 m holds 30 of
  // the 0.6 m round, 0.7 by 0.3 m only 12. A 0.6 by 0.4 m rack 1 would hold
  // 18, too few for 20: the resize is refused and a grow offered instead.
  const struct {
    double width;
    std::uint32_t count, moved;
    const char* kinds;  // the fixes' variants: Grow, TakeOut, Move, Stow, AddRack, Resize, CannotResize
    const char* explanation;
  } cases[] = {
      {0.6, 10, 10, "RMT", "Move the long rounds to 'rack 2'. One undo step."},
      {0.3, 20, 12, "CGMT", "Move 12 of the 20 long rounds to 'rack 2', all it has room for; the rest are dropped. "
                    "One undo step."},
  };
  for (const auto& c : cases) {
    sim::Blueprint d = fix_design(0.5, 0.4, fix_round("long", 5.0, 1.0), c.count);
    sim::AmmoRack beside;
    beside.name = "rack 2";
    beside.pos = {1.0, 0.0};
    beside.length = 0.7;
    beside.width = c.width;
    d.racks.push_back(beside);
    EditorState e(d);
    const auto problem = std::ranges::find_if(e.compiled.vehicle.issues, [](const sim::Issue& i) {
      return i.text.find("does not fit in this rack at all") != std::string::npos;
    });
    ASSERT_NE(problem, e.compiled.vehicle.issues.end()) << c.width;
    const std::vector<RackFix> fixes = e.fixes_for(*problem);
    const auto move = std::ranges::find_if(fixes, [](const RackFix& f) {
      return std::holds_alternative<RackFix::Move>(f.value);
    });
    ASSERT_NE(move, fixes.end()) << c.width;
    EXPECT_EQ(std::get<RackFix::Move>(move->value), (RackFix::Move{"long", 0, 1, c.moved, c.count}));
    EXPECT_EQ(move->label(e.design), (std::pair<std::string, std::string>{"Move it to 'rack 2'", c.explanation}));
    // In order: the resize, or its refusal and then a grow; the move; taking out.
    std::string kinds;
    for (const RackFix& f : fixes) kinds += "GTMSARC"[f.value.index()];
    EXPECT_EQ(kinds, c.kinds) << fixes[0].label(e.design).second;
    EXPECT_EQ(fixes.back().label(e.design),
              (std::pair<std::string, std::string>{"Take the round out of this rack",
                                                   "Take the long rounds out of 'rack 1'. One undo step."}));
    ASSERT_TRUE(e.apply_fix(*move));
    EXPECT_EQ(e.design.racks[0].load, std::vector<sim::RackLoad>{});
    EXPECT_EQ(e.design.racks[1].load, (std::vector<sim::RackLoad>{{"long", c.moved}}));
  }
}

TEST(RackFixes, NoneWorkedOutDuringADrag) {
  EditorState e(fix_design(0.5, 0.4, fix_round("long", 5.0, 1.0), 10));
  e.grid_snap = false;
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Rack, 0)));
  const sim::Vec2 start = *e.part_anchor_hull(Picked::of(Picked::Kind::Rack, 0));
  ASSERT_TRUE(e.begin_move(Handle::of(Handle::Kind::Centre), start));
  ASSERT_TRUE(e.drag_move(start + sim::Vec2{0.05, 0.0}, false));
  const auto during = e.rack_fixes();
  EXPECT_TRUE(during->problems.empty() && during->warnings.empty());
  EXPECT_FALSE(e.rack_fix_cache.fixes);
  e.end_move();
  EXPECT_FALSE(e.rack_fixes()->problems.empty());
}

TEST(RackFixes, AKeptFixIsRefusedOnceTheDesignHasChanged) {
  // Two racks of misfit rounds; the second rack's fix is kept while the
  // first rack is removed, so its index would now name the other rack.
  sim::Blueprint d = fix_design(0.5, 0.4, fix_round("long", 5.0, 1.0), 4);
  d.racks.push_back(d.racks[0]);
  d.racks[1].name = "rack 2";
  d.racks[1].pos = {1.0, 0.0};
  d.racks[1].length = 0.45;
  EditorState e(d);
  std::optional<RackFix> kept;
  for (const sim::Issue& problem : e.compiled.vehicle.issues)
    for (const RackFix& fix : e.fixes_for(problem))
      if (const auto* r = std::get_if<RackFix::Resize>(&fix.value); r && r->resize.rack == 1) kept = fix;
  ASSERT_TRUE(kept);
  ASSERT_TRUE(e.remove_rack(0));
  const sim::Blueprint before = e.design;
  const std::size_t steps = e.undo_stack.size();
  e.pending_note.reset();
  EXPECT_FALSE(e.apply_fix(*kept));
  EXPECT_EQ(e.design, before);
  EXPECT_EQ(e.undo_stack.size(), steps);
  EXPECT_EQ(e.pending_note, "Not applied: the design has changed since this fix was offered");

  // A fix of another editor holding the same design is refused too.
  EditorState other(e.design);
  EditorState copy = other;
  for (const sim::Issue& problem : other.compiled.vehicle.issues)
    for (const RackFix& fix : other.fixes_for(problem)) {
      EXPECT_FALSE(copy.apply_fix(fix));
      EXPECT_EQ(copy.design, other.design);
    }

  // A fix that changes nothing is refused with its sentence.
  std::vector<RackFix> nothing{RackFix{RackFix::TakeOut{"not held", 0}, {}}};
  stamp(nothing, e.id, e.revision);
  EXPECT_FALSE(e.apply_fix(nothing[0]));
  EXPECT_EQ(e.pending_note, "Not applied: the fix changes nothing");
  EXPECT_EQ(e.undo_stack.size(), steps);
}

TEST(RackFixes, FixAllTakesFreshOffersOnAWorkingCopy) {
  // Fixing every problem one after the other: each round asks a fresh
  // editor on the working copy for its offers and applies the first there.
  sim::Blueprint d = fix_design(0.5, 0.4, fix_round("long", 5.0, 1.0), 4);
  d.racks.push_back(d.racks[0]);
  d.racks[1].name = "rack 2";
  d.racks[1].pos = {1.0, 0.0};
  sim::Blueprint work = d;
  int applied = 0;
  for (int round = 0; round < 10; ++round) {
    EditorState fresh(work);
    std::optional<RackFix> first;
    for (const sim::Issue& problem : fresh.compiled.vehicle.issues)
      for (const RackFix& fix : fresh.fixes_for(problem))
        if (!first && !std::holds_alternative<RackFix::CannotResize>(fix.value)) first = fix;
    if (!first) break;
    ASSERT_TRUE(fresh.apply_fix(*first));
    work = fresh.design;
    ++applied;
  }
  EXPECT_EQ(applied, 2);
  EXPECT_NEAR(work.racks[0].length, 0.6, 1e-9);
  EXPECT_NEAR(work.racks[1].length, 0.6, 1e-9);
  EXPECT_TRUE(EditorState(work).compiled.vehicle.issues.empty());
}

TEST(RackFixes, AnOverfullRackIsMadeBigEnoughForAllItStows) {
  // 0.6 m rounds: a 0.7 by 0.6 m rack holds 30 of them and stows 36.
  EditorState e(fix_design(0.7, 0.6, fix_round("long", 5.0, 1.0), 36));
  const auto overfull = [](const EditorState& s) {
    return std::ranges::find_if(s.compiled.vehicle.issues, [](const sim::Issue& i) {
      return i.text.starts_with("the loadout does not fit: it takes 120 % of the rack");
    });
  };
  const auto problem = overfull(e);
  ASSERT_NE(problem, e.compiled.vehicle.issues.end());
  const std::vector<RackFix> fixes = e.fixes_for(*problem);
  ASSERT_EQ(fixes.size(), 2u);
  const auto* grow = std::get_if<RackFix::Grow>(&fixes[0].value);
  ASSERT_NE(grow, nullptr);
  EXPECT_EQ(grow->count, 36u);  // all it stows, none dropped
  EXPECT_FALSE(grow->stow);
  EXPECT_EQ(fixes[0].label(e.design).first, "Make the rack big enough");
  EXPECT_EQ(fixes[1], (RackFix{RackFix::TakeOut{"long", 0}, fixes[1].offered}));

  // One step: the rack holds all 36, and the problem is gone.
  ASSERT_TRUE(e.apply_fix(fixes[0]));
  EXPECT_EQ(overfull(e), e.compiled.vehicle.issues.end());
  EXPECT_GT(e.design.racks[0].length * e.design.racks[0].width, 0.7 * 0.6);
  ASSERT_EQ(e.compiled.vehicle.racks.size(), 1u);
  EXPECT_EQ(e.compiled.vehicle.racks[0].rounds.front().second, 36u);
}

// A rack that cannot grow where it stands (a turret's ready rack, which,
// larger, would stick out of its turret) shows the grow refused and why,
// then the way out.
TEST(RackFixes, AnOverfullRackThatCannotGrowSaysWhy) {
  sim::Blueprint d = blueprint(sim::StockDesign::MediumTank);
  const auto ready = std::ranges::find(d.racks, std::string("ready rack"), &sim::AmmoRack::name);
  ASSERT_NE(ready, d.racks.end());
  for (sim::RackLoad& line : ready->load) line.count *= 2;
  EditorState e(d);
  const auto problem = std::ranges::find_if(e.compiled.vehicle.issues, [](const sim::Issue& i) {
    return i.text.starts_with("the loadout does not fit: it takes 200 % of the rack");
  });
  ASSERT_NE(problem, e.compiled.vehicle.issues.end());
  const std::vector<RackFix> fixes = e.fixes_for(*problem);
  ASSERT_EQ(fixes.size(), 2u);
  const auto* cannot = std::get_if<RackFix::CannotResize>(&fixes[0].value);
  ASSERT_NE(cannot, nullptr);
  EXPECT_TRUE(cannot->grow);
  EXPECT_EQ(fixes[0].label(e.design),
            (std::pair<std::string, std::string>{
                "Make the rack big enough",
                "Cannot: the larger rack: rack 'ready rack' belongs to turret 'main gun' but is not wholly inside it: "
                "move it back in, or hand it to the hull."}));
  EXPECT_TRUE(std::holds_alternative<RackFix::TakeOut>(fixes[1].value));
  EXPECT_FALSE(e.apply_fix(fixes[0]));
}

TEST(RackFixes, GrownSizeAndCounts) {
  const sim::ShellDesign shell = fix_round("long", 5.0, 1.0);
  const sim::Blueprint d = fix_design(0.5, 0.4, shell, 0);
  const sim::Shell round = *d.resolve_shell("long");
  const auto grown = rack_fix::grown_size(d, d.racks[0], round, false);
  ASSERT_TRUE(grown);
  EXPECT_GE(grown->first, 0.6 - 1e-9);
  EXPECT_LE(grown->first, 0.61);
  EXPECT_NEAR(grown->second, 0.4, 1e-9);
  EXPECT_EQ(rack_fix::count_text(1), "1 round");
  EXPECT_EQ(rack_fix::count_text(12), "12 rounds");
  sim::AmmoRack rack;
  rack_fix::add_rounds(rack, "AP", 4);
  rack_fix::add_rounds(rack, "AP", 4294967295u);
  EXPECT_EQ(rack.load, (std::vector<sim::RackLoad>{{"AP", 4294967295u}}));
  rack.load.push_back({"AP", 3});
  rack_fix::set_rounds(rack, "AP", 2);
  EXPECT_EQ(rack.load, (std::vector<sim::RackLoad>{{"AP", 2}}));
}

}  // namespace
}  // namespace client
