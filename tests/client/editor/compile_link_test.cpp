// The editor's rule for a compile done away from the frame, through a
// service the test holds back: what changes at the change and what waits
// for the compile, which compile is adopted, and which paths wait for it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "client/editor/compile_link.hpp"
#include "client/editor/compiled.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "tests/client/editor/held_compiles.hpp"

namespace {

using namespace client;
using client::test::HeldCompiles;

// The casemate tank has one mount; the twin gun carrier two; the plate none.
struct Held : ::testing::Test {
  HeldCompiles service;
  EditorState e{blueprint(Sample::Plate)};
  void SetUp() override { e.compiles.service = &service; }
};

TEST_F(Held, AChangeShowsTheLastCompileUntilItsOwnIsAdopted) {
  const std::uint64_t r0 = e.revision;
  e.load_sample(Sample::CasemateTank);
  // The design and its own indices now; the compile, the mounts' states
  // and what is read of the vehicle still the plate's.
  ASSERT_TRUE(e.compile_pending());
  EXPECT_EQ(e.design.mounts.size(), 1u);
  EXPECT_TRUE(e.compiled.vehicle.mounts.empty());
  EXPECT_TRUE(e.mount_states.empty());
  EXPECT_EQ(e.revision, r0 + 1);
  EXPECT_FALSE(e.take_compile());  // not done: nothing changes
  EXPECT_TRUE(e.compile_pending());

  service.finish();
  EXPECT_TRUE(e.take_compile());
  EXPECT_FALSE(e.compile_pending());
  EXPECT_EQ(e.compiled.vehicle.mounts.size(), 1u);
  EXPECT_EQ(e.compiled.vehicle.name, e.design.name);
  ASSERT_EQ(e.mount_states.size(), 1u);
  EXPECT_EQ(e.mount_states[0].angle, e.design.mounts[0].rest_angle);
  EXPECT_EQ(e.revision, r0 + 2);  // raised again: what was worked from the plate's compile goes
  EXPECT_EQ(service.waited, 0);
}

TEST_F(Held, TwoChangesInQuickSuccessionAdoptOnlyTheLast) {
  const std::uint64_t r0 = e.revision;
  e.load_sample(Sample::CasemateTank);
  e.load_sample(Sample::TwinGunCarrier);
  ASSERT_EQ(service.asks.size(), 2u);
  // The casemate's compile is no longer wanted: nothing comes of it.
  EXPECT_EQ(service.take(service.asks[0], std::nullopt, false), nullptr);
  service.finish();
  EXPECT_TRUE(e.take_compile());
  EXPECT_EQ(e.compiled.vehicle.mounts.size(), 2u);
  EXPECT_EQ(e.mount_states.size(), 2u);
  EXPECT_EQ(e.revision, r0 + 3);  // two changes, one adoption
  EXPECT_FALSE(e.take_compile());
}

TEST_F(Held, TheDesignsOwnIndicesArePutRightAtTheChange) {
  e.load_sample(Sample::TwinGunCarrier);
  (void)e.settled();
  e.mount = 1;
  e.part = std::pair{FittingKind::Rack, e.design.racks.size() - 1};
  // Undo goes back to the plate: no mount, no rack, at once.
  ASSERT_TRUE(e.undo());
  ASSERT_TRUE(e.compile_pending());
  EXPECT_FALSE(e.mount);
  EXPECT_FALSE(e.part);
  EXPECT_EQ(e.compiled.vehicle.mounts.size(), 2u);  // the carrier's, until the plate's comes
  EXPECT_EQ(e.mount_states.size(), 2u);             // one per mount of the compile shown
  EXPECT_TRUE(e.redo());
  service.finish();
  EXPECT_TRUE(e.take_compile());
  EXPECT_EQ(e.mount_states.size(), 2u);
}

TEST_F(Held, PathsThatReadTheCompileAgainstTheDesignWaitForIt) {
  e.load_sample(Sample::CasemateTank);
  ASSERT_TRUE(e.compile_pending());
  // settled(): the compile of the design as it stands.
  EXPECT_EQ(e.settled().vehicle.mounts.size(), 1u);
  EXPECT_EQ(service.waited, 1);

  // A commit's turn note reads the compiles before and after it: a commit
  // waits, and is in when it returns.
  e.load_sample(Sample::TwinGunCarrier);
  sim::Blueprint next = e.design;
  next.mounts.pop_back();
  ASSERT_TRUE(e.commit(next));
  EXPECT_FALSE(e.compile_pending());
  EXPECT_EQ(e.compiled.vehicle.mounts.size(), 1u);
  EXPECT_EQ(service.waited, 3);  // the carrier's, then the commit's own

  // A drag's steps do not wait; its end accounts for what it lost, and waits.
  e.drag_start = e.design;
  sim::Blueprint step = e.design;
  step.mounts.clear();
  ASSERT_TRUE(e.apply_edit(step));
  EXPECT_TRUE(e.compile_pending());
  EXPECT_EQ(service.waited, 3);
  e.end_interaction();
  EXPECT_FALSE(e.compile_pending());
  EXPECT_TRUE(e.compiled.vehicle.mounts.empty());
  EXPECT_EQ(e.undo_stack.size(), 4u);  // the two samples, the commit, the drag
}

TEST_F(Held, InvalidateKeepsTheMountsAnglesAsOnTheSpot) {
  e.load_sample(Sample::CasemateTank);
  (void)e.settled();
  e.mount_states[0].angle = 1.25;
  e.invalidate();
  EXPECT_TRUE(e.compile_pending());
  service.finish();
  EXPECT_TRUE(e.take_compile());
  EXPECT_EQ(e.mount_states[0].angle, 1.25);
  // An invalidate after a change still to adopt resets them, as the change would.
  e.mount_states[0].angle = 1.25;
  e.load_sample(Sample::CasemateTank);  // the same design: no change
  sim::Blueprint moved = e.design;
  moved.mounts[0].pivot.x += 0.1;
  e.drag_start = e.design;
  ASSERT_TRUE(e.apply_edit(moved));
  e.invalidate();
  service.finish();
  EXPECT_TRUE(e.take_compile());
  EXPECT_EQ(e.mount_states[0].angle, e.design.mounts[0].rest_angle);
}

TEST_F(Held, ARenameWhileTheCompileIsDoneNamesItsVehicle) {
  e.load_sample(Sample::CasemateTank);
  e.set_name("renamed meanwhile");
  service.finish();
  EXPECT_TRUE(e.take_compile());
  EXPECT_EQ(e.compiled.vehicle.name, "renamed meanwhile");
}

TEST_F(Held, ACopyOfAnEditorCompilesOnTheSpot) {
  e.load_sample(Sample::TwinGunCarrier);
  ASSERT_TRUE(e.compile_pending());
  EditorState copy = e;
  EXPECT_EQ(copy.compiles.service, nullptr);
  EXPECT_EQ(copy.settled().vehicle.mounts.size(), 2u);
  EXPECT_EQ(service.waited, 0);  // the copy took nothing of the original's
  EXPECT_TRUE(e.compile_pending());
  service.finish();
  EXPECT_TRUE(e.take_compile());
}

TEST_F(Held, ASynchronousServiceCompilesOnTheSpot) {
  service.synchronous = true;
  const std::uint64_t r0 = e.revision;
  e.load_sample(Sample::CasemateTank);
  EXPECT_FALSE(e.compile_pending());
  EXPECT_TRUE(service.asks.empty());
  EXPECT_EQ(e.compiled.vehicle.mounts.size(), 1u);
  EXPECT_EQ(e.revision, r0 + 1);  // one rebuild, one raise, as ever
}

}  // namespace
