// Symmetry's mirror twins as a player meets them: a door clicked on the
// centre line, a tyre width and a track end typed into the Engines and
// running gear window's fields. Event scripts through the headless shell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/editor/wheels.hpp"
#include "client/windows/stores.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using client::app::TavroselApp;
using sim::Vec2;

namespace mirror_twin_test {

void click_world(app_test::AppFrames& f, double x, double y) {
  f.run(fmt::format("0 at {} {}\n1 press\n2 release\n3 mods\n", x, y));
}

// Types `text` into the number field `field` of the grid `grid` of the
// designer window `id`, as
// a player does: the window scrolled until the field shows, Ctrl and a click
// on it open it for typing, Enter takes the text. Whether it was found.
bool type_into(app_test::AppFrames& f, std::string_view id, const char* grid, const char* field,
               std::string_view text) {
  for (float scroll = 0.0f; scroll < 3000.0f; scroll += 120.0f) {
    f.app->designer.windows.scroll = windows::DesignerWindows::Scroll{std::string(id), scroll, 2};
    f.frame();
    f.frame();
    ImGuiWindow* body = app_test::designer_body(id);
    if (!body) return false;
    // A grid's fields have their ids under the grid's.
    const ImGuiID item = ImHashStr(field, 0, body->GetID(grid));
    for (float y = body->Pos.y + 2.0f; y < body->Pos.y + body->Size.y; y += 3.0f)
      for (float x = body->Pos.x + 100.0f; x < body->Pos.x + body->Size.x; x += 40.0f) {
        f.frame({PointerMove{x, y}});
        if (ImGui::GetCurrentContext()->HoveredId != item) continue;
        const Modifiers ctrl{false, true, false, false};
        f.frame({ModifiersEvent{ctrl}, ButtonEvent{Button::Primary, true, ctrl}});
        f.frame({ButtonEvent{Button::Primary, false, ctrl}, ModifiersEvent{{}}});
        f.frame({TextEvent{std::string(text)}});
        f.tap(Key::Enter);
        f.frame();
        return true;
      }
  }
  return false;
}

// A door clicked a millimetre off the centre line of the rear wall, with
// the grid's snap and without it, lands on the line and has no twin; one
// clicked well off it has its twin across the line.
TEST(MirrorTwins, ADoorOnTheCentreLineIsItsOwnTwin) {
  for (const bool snap : {true, false}) {
    app_test::AppFrames f;
    TavroselApp& a = *f.app;
    a.load_sample(Sample::BoxHull);  // its rear wall stands from x = -3 to -2.95
    f.frame();
    a.editor.symmetry = true;
    a.editor.grid_snap = snap;
    f.run("0 tool Door\n0 mods\n");
    click_world(f, -2.975, -0.0012);
    ASSERT_EQ(a.editor.design.doors.size(), 1u) << snap << ": " << a.status;
    const sim::Door& door = a.editor.design.doors[0];
    EXPECT_EQ(door.pos.y, 0.0) << snap;
    EXPECT_FALSE(std::signbit(door.pos.y)) << snap;  // stored as +0
    EXPECT_TRUE(a.editor.compiled.vehicle.issues.empty()) << a.editor.compiled.vehicle.issues.front().text;

    click_world(f, -1.0, 1.475);  // in the side wall
    ASSERT_EQ(a.editor.design.doors.size(), 3u) << snap << ": " << a.status;
    EXPECT_EQ(a.editor.design.doors[2].pos, (Vec2{a.editor.design.doors[1].pos.x, -a.editor.design.doors[1].pos.y}));
  }
}

// On a slanting wall across the centre line the door's centre is not
// brought to the line; the twin it would have overlaps it, and none is made.
TEST(MirrorTwins, NoTwinOnTopOfADoorAcrossTheCentreLine) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  sim::Blueprint d("slanted nose");
  const auto chain = [&](std::initializer_list<Vec2> points) {
    const std::vector<Vec2> p(points);
    for (std::size_t i = 0; i < p.size(); ++i) d.lines.push_back({p[i], p[(i + 1) % p.size()], 0});
  };
  // The front wall runs from (3, -1.5) to (2.4, 1.5), 50 mm thick across it.
  const double inset = 0.05 * std::hypot(0.6, 3.0) / 3.0;
  chain({{-3.0, -1.5}, {3.0, -1.5}, {2.4, 1.5}, {-3.0, 1.5}});
  chain({{-2.95, -1.45}, {3.0 - inset - 0.01, -1.45}, {2.4 - inset + 0.01, 1.45}, {-2.95, 1.45}});
  d.paints.push_back({{-2.975, 0.0}, sim::MaterialId{1}});
  ASSERT_TRUE(a.editor.commit(d));
  f.frame();
  a.editor.symmetry = true;
  a.editor.grid_snap = false;
  f.run("0 tool Door\n0 mods\n");
  click_world(f, 2.7 - inset / 2.0, 0.004);
  ASSERT_EQ(a.editor.design.doors.size(), 1u) << a.status;
  EXPECT_GE(std::fabs(a.editor.design.doors[0].pos.y), 0.0005);  // off the line, past the no-twin limit
  for (const sim::Issue& i : a.editor.compiled.vehicle.issues)
    EXPECT_EQ(i.text.find("overlaps door"), std::string::npos) << i.text;
}

// The tyre width typed for one rear wheel of the armoured car is its twin's
// too, and so is a track end typed for one track of the half-track.
TEST(MirrorTwins, AWheelAndATrackTypedIntoTheirFieldsChangeTheirTwins) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::ArmouredCar);
  a.designer.windows.show("engines");
  a.editor.symmetry = true;
  std::size_t rear = 0;
  for (std::size_t i = 0; i < a.editor.design.wheels.size(); ++i)
    if (a.editor.design.wheels[i].pos.x < 0 && a.editor.design.wheels[i].pos.y > 0) rear = i;
  const auto twin = wheels::wheel_twin(a.editor.design.wheels, rear);
  ASSERT_TRUE(twin);
  a.editor.select_picked(Picked::of(Picked::Kind::Wheel, rear));
  for (int i = 0; i < 4; ++i) f.frame();
  ASSERT_TRUE(type_into(f, "engines", "##wheel_fields", "##wheel_w", "0.6"));
  EXPECT_DOUBLE_EQ(a.editor.design.wheels[rear].width, 0.6);
  EXPECT_DOUBLE_EQ(a.editor.design.wheels[*twin].width, 0.6);

  a.load_sample(Sample::HalfTrack);
  a.editor.symmetry = true;
  ASSERT_EQ(a.editor.design.tracks.size(), 2u);
  const std::size_t left = a.editor.design.tracks[0].a.y > 0 ? 0 : 1;
  a.editor.select_picked(Picked::of(Picked::Kind::Track, left));
  for (int i = 0; i < 4; ++i) f.frame();
  ASSERT_TRUE(type_into(f, "engines", "##track_fields", "##rear_y", "1.25"));
  const sim::Track& moved = a.editor.design.tracks[left];
  const sim::Track& mirror = a.editor.design.tracks[1 - left];
  EXPECT_DOUBLE_EQ(moved.a.y, 1.25);
  EXPECT_DOUBLE_EQ(mirror.a.y, -1.25);
  EXPECT_EQ(mirror.b, (Vec2{moved.b.x, -moved.b.y}));
  // One undo step takes both back.
  a.editor.undo();
  EXPECT_DOUBLE_EQ(a.editor.design.tracks[left].a.y, 1.3);
  EXPECT_DOUBLE_EQ(a.editor.design.tracks[1 - left].a.y, -1.3);
}

// A field of a fuel tank, a rack, a scrap bin or a med bay typed in the
// Fuel and ammunition window is its mirror twin's too, mirrored, in the
// same undo step; the twin keeps its own name.
TEST(MirrorTwins, AStoreTypedIntoItsFieldsChangesItsTwin) {
  struct Case {
    const char* what;
    StoreKind kind;
    Picked::Kind pick;
    const char* field;
    const char* typed;
  };
  const Case cases[] = {
      {"fuel tank", StoreKind::Tank, Picked::Kind::Tank, "##store_x", "-1.8"},
      {"rack", StoreKind::Rack, Picked::Kind::Rack, "##store_length", "0.8"},
      {"scrap bin", StoreKind::ScrapBin, Picked::Kind::ScrapBin, "##store_y", "1.0"},
      {"med bay", StoreKind::MedBay, Picked::Kind::MedBay, "##store_angle", "10"},
  };
  for (const Case& c : cases) {
    app_test::AppFrames f;
    TavroselApp& a = *f.app;
    a.load_sample(Sample::CasemateTank);
    a.editor.symmetry = true;
    if (c.kind == StoreKind::MedBay) a.editor.add_medbay({-0.8, 0.75});
    a.designer.windows.show("stores");
    const std::optional<Picked> twin = a.editor.find_twin(Picked::of(c.pick, 0));
    ASSERT_TRUE(twin) << c.what;
    const auto before = windows::stores::store_place(a.editor.design, c.kind, 0);
    const auto twin_before = windows::stores::store_place(a.editor.design, c.kind, twin->index);
    ASSERT_TRUE(before && twin_before) << c.what;
    a.editor.select_picked(Picked::of(c.pick, 0));
    for (int i = 0; i < 4; ++i) f.frame();
    const std::string grid = fmt::format("##store_fields{}", static_cast<int>(c.kind));
    ASSERT_TRUE(type_into(f, "stores", grid.c_str(), c.field, c.typed)) << c.what;
    const auto after = windows::stores::store_place(a.editor.design, c.kind, 0);
    const auto mirror = windows::stores::store_place(a.editor.design, c.kind, twin->index);
    ASSERT_TRUE(after && mirror) << c.what;
    EXPECT_NE(*after, *before) << c.what;
    EXPECT_NEAR(mirror->pos.x, after->pos.x, 1e-9) << c.what;
    EXPECT_NEAR(mirror->pos.y, -after->pos.y, 1e-9) << c.what;
    EXPECT_NEAR(mirror->degrees, -after->degrees, 1e-9) << c.what;
    EXPECT_NEAR(mirror->length, after->length, 1e-9) << c.what;
    EXPECT_NEAR(mirror->width, after->width, 1e-9) << c.what;
    EXPECT_EQ(mirror->name, twin_before->name) << c.what;
    // One undo step takes both back.
    a.editor.undo();
    EXPECT_EQ(windows::stores::store_place(a.editor.design, c.kind, 0), before) << c.what;
    EXPECT_EQ(windows::stores::store_place(a.editor.design, c.kind, twin->index), twin_before) << c.what;
  }
}

// A store renamed in its fields keeps its twin's name as it was: two
// stores of one name would be one to every list that names them.
TEST(MirrorTwins, ARenamedStoresTwinKeepsItsName) {
  EditorState e(sim::samples::casemate_tank());
  e.symmetry = true;
  auto place = windows::stores::store_place(e.design, StoreKind::Tank, 0);
  ASSERT_TRUE(place);
  const std::string other = e.design.tanks[1].name;
  place->name = "front tank";
  ASSERT_TRUE(windows::stores::edit_store(e, StoreKind::Tank, 0, *place));
  EXPECT_EQ(e.design.tanks[0].name, "front tank");
  EXPECT_EQ(e.design.tanks[1].name, other);
  EXPECT_EQ(e.design.tanks[1].pos, (Vec2{place->pos.x, -place->pos.y}));
}

}  // namespace mirror_twin_test
