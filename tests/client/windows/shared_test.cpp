// The routines the designer windows share: the carried line, the loader's
// words, capitals, the status text of a picked door or wheel, and showing
// the part a note is about.
#include <gtest/gtest.h>

#include "client/app/app.hpp"
#include "client/windows/shared.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/issue.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using client::app::TavroselApp;

namespace shared_window_test {

// The first character is a whole UTF-8 code point, not a byte: the two bytes c3 bc turn into c3
// 9c. The result can also be longer than the input, since c3 9f has no single capital here and
// becomes "SS", and an empty string stays empty.
TEST(SharedWindows, CapitalUpperCasesTheFirstCharacterOnly) {
  // One literal is split after \xbc because the b and e that follow are hex digits and would be
  // read as part of the escape.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"hatch", "Hatch"}, {"door", "Door"}, {"", ""}, {"\xc3\xbc" "ber", "\xc3\x9c" "ber"},
      {"Already", "Already"}, {"7 doors", "7 doors"}, {"\xc3\x9f" "x", "SSx"}, {"a b c", "A b c"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(doors_panel::capital(in), out) << in;
}

// With no rack index set, the words speak of rounds at hand and give no walk. An index inside the
// list brings in the rack's quoted name, and one outside it falls back to "a rack" with the same
// figures.
TEST(SharedWindows, WalkWordsNameTheRackTheTripAndTheRoundsPerTrip) {
  sim::CompiledRack rack;
  rack.rack.name = "Hull rack";
  const std::vector<sim::CompiledRack> racks{rack};
  sim::LoadingEstimate e;
  e.round = "75mm AP";
  EXPECT_EQ(crew_panel::walk_words(e, racks), "Timed for 75mm AP: rounds at hand (no racks: unlimited ammunition).");
  e.rack = 0;
  // 1.25 is exact in binary, so one decimal is a tie and goes to the even digit, 1.2. The 3.04
  // below simply rounds down to 3.0.
  e.walk = 1.25;
  e.trip = 3.04;
  e.per_trip = 1;
  EXPECT_EQ(crew_panel::walk_words(e, racks),
            "Timed for 75mm AP. The loader fetches from 'Hull rack', 1.2 m each way: 3.0 s a trip with 1 round. The "
            "gun waits for him when the trip takes longer than the handling.");
  e.per_trip = 2;
  e.rack = 5;  // past the vehicle's racks
  EXPECT_EQ(crew_panel::walk_words(e, racks),
            "Timed for 75mm AP. The loader fetches from a rack, 1.2 m each way: 3.0 s a trip with 2 rounds. The gun "
            "waits for him when the trip takes longer than the handling.");
}

// Only a mount index that exists gives the turret's words. A part with no mount, a part index past
// its list and a mount index past the mounts all get the hull's text.
TEST(SharedWindows, CarriedWordsTellTurretFromHull) {
  sim::Blueprint d;
  d.mounts.resize(1);
  d.mounts[0].name = "Main";
  d.stations.resize(2);
  d.stations[0].mount = 0;
  d.racks.resize(1);
  d.scrap_bins.resize(1);
  d.scrap_bins[0].mount = 3;  // beyond the mounts
  const std::string hull = "Part of the hull. Drop it wholly inside a turret for the turret to carry it.";
  using C = crew_panel::Carried;
  const crew_panel::CarriedWords turret = crew_panel::carried_words(d, C::Station, 0);
  EXPECT_EQ(turret.text,
            "Carried by turret 'Main': it turns with it. Drag it out of the turret to hand it to the hull.");
  EXPECT_FALSE(turret.hover.empty());
  EXPECT_EQ(crew_panel::carried_words(d, C::Station, 1).text, hull);
  EXPECT_EQ(crew_panel::carried_words(d, C::Station, 9).text, hull);
  EXPECT_EQ(crew_panel::carried_words(d, C::Rack, 0).text, hull);
  EXPECT_EQ(crew_panel::carried_words(d, C::ScrapBin, 0).text, hull);
  d.racks[0].mount = 0;
  // This compares the whole result, hover text included, so a rack and a station on the same mount
  // must read alike.
  EXPECT_EQ(crew_panel::carried_words(d, C::Rack, 0), turret);
}

// The two doors differ only in name and last number: 0.45 reads as a door and 0.4499 as a hatch,
// so the limit itself belongs to doors. An index past its list, or a kind without such a text,
// gives an empty string.
TEST(SharedWindows, PartStatusTextNamesDoorsHatchesAndWheels) {
  app_test::AppFrames f;
  TavroselApp& app = *f.app;
  sim::Blueprint d = app.editor.design;
  d.doors = {sim::Door("front", {0, 0}, 0, 0.45), sim::Door("feed", {0, 0}, 0, 0.4499)};
  d.wheels.resize(1);
  app.editor.commit(d);
  EXPECT_EQ(app.part_status_text(Picked::Kind::Door, 0),
            "Door 'front' selected: drag it along its wall, drag its ends for its width");
  EXPECT_EQ(app.part_status_text(Picked::Kind::Door, 1),
            "Hatch 'feed' selected: drag it along its wall, drag its ends for its width");
  EXPECT_EQ(app.part_status_text(Picked::Kind::Wheel, 0),
            "The " + EditorState::wheel_label(app.editor.design.wheels, 0) +
                " selected: drag it, turn it with R, drag its handles for its size");
  EXPECT_EQ(app.part_status_text(Picked::Kind::Door, 2), "");
  EXPECT_EQ(app.part_status_text(Picked::Kind::Wheel, 1), "");
  EXPECT_EQ(app.part_status_text(Picked::Kind::Engine, 0), "");
}

TEST(SharedWindows, ShowSubjectSelectsAndCentresOnlyOnADrawnCanvas) {
  app_test::AppFrames f;
  TavroselApp& app = *f.app;
  ASSERT_FALSE(app.editor.design.engines.empty());
  // A copy, because app.view itself is what show_subject may move.
  const workplace::View before = app.view;
  // Before the first frame the canvas rectangle is empty: selected, not moved.
  app.show_subject(sim::Subject{sim::Subject::Engine{0}}, sim::Vec2{2, 1});
  EXPECT_EQ(app.editor.part, std::pair(FittingKind::Engine, std::size_t{0}));
  EXPECT_EQ(app.view, before);

  // Running a frame gives the canvas its rectangle, without which there is no middle to centre on.
  f.frame();
  ASSERT_TRUE(app.canvas_rect.proper());
  const auto centre = [&] {
    return sim::Vec2{0.5 * (app.canvas_rect.x0 + app.canvas_rect.x1), 0.5 * (app.canvas_rect.y0 + app.canvas_rect.y1)};
  };
  // A med bay selects nothing but the view still centres on its place.
  app.tools.line_start = sim::Vec2{0.5, 0.5};
  app.show_subject(sim::Subject{sim::Subject::MedBay{0}}, sim::Vec2{2, 1});
  EXPECT_FALSE(app.tools.line_start);
  // Engine 0 is still selected from the first call.
  EXPECT_EQ(app.editor.part, std::pair(FittingKind::Engine, std::size_t{0}));
  const sim::Vec2 at = workplace::to_screen(app.view, {2, 1});
  EXPECT_NEAR(at.x, centre().x, 1e-9);
  EXPECT_NEAR(at.y, centre().y, 1e-9);
  // The whole design without a place only drops the tools' input.
  const workplace::View centred = app.view;
  app.tools.line_start = sim::Vec2{0.5, 0.5};
  app.show_subject(sim::Subject{}, std::nullopt);
  EXPECT_EQ(app.view, centred);
  EXPECT_FALSE(app.tools.line_start);
  // A mount: the editor works on its turret, and a gun slot of another mount goes.
  ASSERT_FALSE(app.editor.design.mounts.empty());
  const std::size_t last = app.editor.design.mounts.size() - 1;
  // One past the last mount is sure to differ from the mount shown, so gun slot 0 must be dropped.
  // With a single mount, last is 0 and the editor starts at 1.
  app.editor.mount = last + 1;
  app.editor.gun = 0;
  app.show_subject(sim::Subject{sim::Subject::Mount{static_cast<std::uint32_t>(last)}}, std::nullopt);
  EXPECT_EQ(app.editor.mount, last);
  EXPECT_FALSE(app.editor.gun);
  EXPECT_EQ(app.editor.scope, Scope::of_turret(app.editor.design.mounts[last].turret));
  // The editor is already on this mount, so the same call now has to keep the gun slot.
  app.editor.gun = 0;
  app.show_subject(sim::Subject{sim::Subject::Mount{static_cast<std::uint32_t>(last)}}, std::nullopt);
  EXPECT_EQ(app.editor.gun, std::size_t{0});
  // A mount past the list changes nothing of the selection.
  app.show_subject(sim::Subject{sim::Subject::Mount{99}}, std::nullopt);
  EXPECT_EQ(app.editor.mount, last);
}

}  // namespace shared_window_test
