// The design's layers on the Design and Firing range canvas, read back from
// what a headless frame drew (the colours of its vertices) or from the
// canvas's parts painted into a recording painter: the mounts turning to
// their aim, the guns at the angle their mounts stand at, the hit vehicle's
// stores as they stand, the wounds the range keeps, the Erase tool's
// target, the arcs' centres, the turrets' markers, the problems' markers,
// the range's doors and crew, and the designer's machinery previews.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/drawings/draw.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/recording_painter.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::canvas_layers_test {

using app::Mode;
using app::PartLayer;
using app::TavroselApp;
using painter::Primitive;
using painter::RecordingPainter;
using painter::Rgba;
using painter::Shape;
using sim::Vec2;

namespace {

constexpr float step = app_test::AppFrames::step;

// One frame; its draw data, valid until the next.
const ImDrawData* frame_data(app_test::AppFrames& f, const std::vector<InputEvent>& events = {}) {
  const auto pass = f.shell.pass(f.time, step, events, [&](Shell& s) { f.app->ui(s); });
  f.time += step;
  return pass.draw_data;
}

// Whether some vertex of the frame has the colour, as the painter hands it
// to the toolkit.
bool drawn_in(const ImDrawData* data, Rgba colour) {
  const ImU32 c = colour.to_imgui();
  for (int i = 0; data && i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
      if (v.col == c) return true;
  return false;
}

// Nothing but the canvas: the designer windows draw colours of their own.
void close_windows(TavroselApp& a) {
  for (const auto& row : windows::table()) a.designer.windows.close(row.id);
}

// The after-hit world with the design's vehicle in it, as a test shot leaves it.
sim::Unit& hit_world(TavroselApp& a) {
  auto world = sim::World::make(60.0, 1);
  a.aftermath.world = std::make_unique<sim::World>(world ? std::move(*world) : sim::World{});
  a.aftermath.world->add_unit(
      sim::Unit("Target", 0, sim::Brain{sim::Brain::Dummy{}}, a.editor.compiled.vehicle, sim::Pose{}));
  return a.aftermath.world->units.front();
}

std::size_t first_of(const RecordingPainter& p, auto test) {
  const auto it = std::ranges::find_if(p.primitives, test);
  return static_cast<std::size_t>(it - p.primitives.begin());
}

}  // namespace

// ---- Mounts and guns ----------------------------------------------------------

TEST(CanvasLayers, AMountSpeedsUpAndBrakesOntoItsAim) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  f.frame();
  ASSERT_FALSE(e.compiled.vehicle.mounts.empty());
  const sim::CompiledMount& m = e.compiled.vehicle.mounts[0];
  ASSERT_GT(m.speed, 0.0);
  ASSERT_GT(m.accel, 0.0);
  const double start = e.mount_states[0].angle;
  const double aim = m.traverse.clamp(start + 0.6);
  e.mount_aims[0] = aim;
  f.frame();
  // From rest it gathers speed as its drive allows: the first frame's step
  // is the drive's own, far short of top speed for a whole frame.
  const auto [angle, speed] = m.traverse.drive(start, 0.0, aim, m.speed, m.accel, step);
  EXPECT_EQ(e.mount_states[0].angle, angle);
  EXPECT_EQ(e.mount_states[0].velocity, speed);
  EXPECT_LT(std::fabs(angle - start), m.speed * step);
  // It comes to a stop on its aim, and the aim is forgotten.
  for (int k = 0; k < 1200 && e.mount_aims[0]; ++k) f.frame();
  EXPECT_FALSE(e.mount_aims[0]);
  EXPECT_NEAR(e.mount_states[0].angle, aim, 1e-9);
  EXPECT_EQ(e.mount_states[0].velocity, 0.0);
}

TEST(CanvasLayers, OnTheRangeAGunStandsAtItsMountsAngle) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  f.frame();
  const sim::Vehicle& v = e.compiled.vehicle;
  ASSERT_FALSE(v.mounts.empty());
  ASSERT_FALSE(v.mounts[0].guns.empty());
  a.mode = Mode::Range;
  const double turned = v.mounts[0].traverse.centre + 0.4;
  e.mount_states[0].angle = turned;
  RecordingPainter p;
  a.draw_part(p, a.parts_frame(), PartLayer::Guns, 0);
  // The barrel: the second filled box, its far corner below the bore.
  const sim::CompiledGun& g = v.guns[v.mounts[0].guns[0]];
  const sim::Pose pose{v.mounts[0].pivot + g.offset.rotated(turned), g.angle + turned};
  const draw::ScreenMap map{{a.view.ox, a.view.oy}, a.view.ppm};
  const draw::Point tip = draw::place(map, pose, {g.gun.barrel_length, -0.8 * g.gun.caliber});
  const auto boxes = p.of(Shape::FillConvex);
  ASSERT_GE(boxes.size(), 2u);
  const auto& barrel = boxes[1]->points;
  EXPECT_TRUE(std::ranges::any_of(barrel, [&](draw::Point q) { return std::hypot(q.x - tip.x, q.y - tip.y) < 0.01f; }))
      << "the barrel stays at rest while its turret turns";
}

TEST(CanvasLayers, TheRangeOfMotionLiesUnderTheDesignersOverlays) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  close_windows(a);
  f.frame();
  ASSERT_TRUE(a.editor.select_picked(Picked::of(Picked::Kind::Mount, 0)));
  f.run("0 tool Traverse\n");
  ASSERT_TRUE(a.editor.compiled.centre);
  const ImDrawData* data = frame_data(f);
  // The handles' dark edge and the centre of mass's marker, in one list.
  // (Picking the mount edits its turret: the marker is dimmed.)
  const ImU32 handle = Rgba{20, 30, 40, 255}.to_imgui();
  const ImU32 mass = (a.editor.scope.is_hull() ? Rgba{255, 200, 60, 255} : Rgba{97, 80, 36, 255}).to_imgui();
  bool found = false;
  for (int i = 0; i < data->CmdListsCount; ++i) {
    const ImVector<ImDrawVert>& v = data->CmdLists[i]->VtxBuffer;
    const auto at = [&](ImU32 c) { return std::find_if(v.begin(), v.end(), [&](const ImDrawVert& x) { return x.col == c; }); };
    if (at(handle) == v.end() || at(mass) == v.end()) continue;
    found = true;
    EXPECT_LT(at(handle), at(mass));
  }
  EXPECT_TRUE(found) << "no range of motion with the centre of mass";
}

// ---- The hit vehicle's stores ---------------------------------------------------

TEST(CanvasLayers, AfterAHitTheStoresShowHowTheyStand) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::CasemateTank);
  f.frame();
  const sim::Vehicle& v = a.editor.compiled.vehicle;
  ASSERT_FALSE(v.tanks.empty());
  ASSERT_FALSE(v.racks.empty());
  a.mode = Mode::Range;
  sim::Unit& unit = hit_world(a);
  // A holed tank half full, a rack with three rounds left that is cooking off, a fire.
  unit.stores.fuel[0] = 0.5 * unit.store_status().tanks[0].capacity;
  unit.stores.holes[0] = 0.01;
  for (auto& count : unit.stores.rounds[0]) count = 0;
  unit.stores.rounds[0][0] = 3;
  sim::CookOff cook;
  cook.rack = 0;
  unit.stores.cook_offs.push_back(cook);
  unit.stores.fires.push_back(sim::Fire{sim::Store{sim::Store::Tank{0}}, v.tanks[0].pos, 1.0});
  const app::PartsFrame frame = a.parts_frame();
  ASSERT_TRUE(frame.stores);

  RecordingPainter tank;
  a.draw_part(tank, frame, PartLayer::Tank, 0);
  // The leak's dashed outline pulses at the after-hit world's clock (0 s).
  ASSERT_EQ(tank.count(Shape::Dashed), 1u);
  EXPECT_EQ(tank.of(Shape::Dashed)[0]->colour, draw::fade(214, 168, 48, 0.6f));
  // Whole litres rounded down, as the range's gauge reads the same tank.
  EXPECT_EQ(tank.texts(), std::vector<std::string>{fmt::format("{} L", static_cast<long>(std::floor(unit.stores.fuel[0])))});

  RecordingPainter rack;
  a.draw_part(rack, frame, PartLayer::Rack, 0);
  EXPECT_TRUE(std::ranges::any_of(rack.texts(), [](const std::string& t) { return t == "3 rds"; }));
  // The cook-off's warning edge.
  EXPECT_LT(first_of(rack, [](const Primitive& q) { return q.width == 2.5f && q.colour == draw::fade(255, 210, 120, 0.55f); }),
            rack.primitives.size());

  // The fire, over the stores.
  RecordingPainter all;
  a.draw_parts(all, frame);
  EXPECT_EQ(std::ranges::count_if(all.primitives,
                                  [](const Primitive& q) { return q.shape == Shape::Disc && q.colour == Rgba{235, 229, 198, 235}; }),
            1);
  // A broken tank is drawn wrecked.
  unit.stores.tanks[0].broken = true;
  RecordingPainter wrecked;
  a.draw_part(wrecked, a.parts_frame(), PartLayer::Tank, 0);
  EXPECT_EQ(wrecked.of(Shape::FillConvex)[0]->colour, (Rgba{96, 34, 28, 255}));
}

// ---- The range's damage -------------------------------------------------------

TEST(CanvasLayers, TheRangeShowsTheWoundsItKeeps) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  close_windows(a);
  f.frame();
  a.mode = Mode::Range;
  const std::size_t parts = a.editor.compiled.vehicle.parts.size();
  ASSERT_GT(parts, 0u);
  a.range.wounds.assign(parts, {});
  a.range.wounds[0].push_back({{0.0, 0.0}, {0.3, 0.1}, 0.02});
  const ImDrawData* kept = frame_data(f);
  EXPECT_TRUE(drawn_in(kept, Rgba{14, 14, 16, 255}));
  EXPECT_TRUE(drawn_in(kept, Rgba{150, 70, 30, 255}));
  a.range.keep_damage = false;
  EXPECT_FALSE(drawn_in(frame_data(f), Rgba{14, 14, 16, 255}));
}

TEST(CanvasLayers, AShotsMarksForAFrameItDidNotRecordStandAtTheOrigin) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  sim::ShotResult result;
  result.craters.push_back(sim::Crater{.target = 3, .center = {0.5, 0.25}, .radius = 0.05});
  a.range.shots.push_back(range::Shot("test", result, {}, {}, 1));
  a.range.time = a.range.shots.back().duration;
  RecordingPainter p;
  a.draw_range_damage(p);
  const draw::ScreenMap map{{a.view.ox, a.view.oy}, a.view.ppm};
  ASSERT_EQ(p.count(Shape::Disc), 1u);
  EXPECT_EQ(p.of(Shape::Disc)[0]->points[0], map.to_screen({0.5, 0.25}));
}

// ---- The drawing ---------------------------------------------------------------

TEST(CanvasLayers, TheEraseTargetIsRedAndArcsShowTheirCentres) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  close_windows(a);
  f.frame();
  ASSERT_FALSE(e.design.lines.empty());
  const Rgba cross{160, 200, 255, 255};
  if (e.design.arcs.empty()) {
    sim::Blueprint d = e.design;
    d.arcs.push_back(sim::StructArc{{-1.0, 0.0}, 0.3, 0.0, std::numbers::pi});
    ASSERT_TRUE(e.commit(d));
  }
  EXPECT_TRUE(drawn_in(frame_data(f), cross));

  const sim::StructLine& l = e.design.lines[0];
  const Vec2 middle = (l.a + l.b) * 0.5;
  f.run(fmt::format("0 tool Erase\n1 at {} {}\n2 at {} {}\n", middle.x, middle.y, middle.x, middle.y));
  ASSERT_TRUE(a.tools.erase_hover);
  EXPECT_TRUE(drawn_in(frame_data(f), Rgba{255, 80, 80, 255}));
}

TEST(CanvasLayers, AMountShowsItsMarkerRing) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  close_windows(a);
  f.frame();
  ASSERT_FALSE(a.editor.design.mounts.empty());
  EXPECT_TRUE(drawn_in(frame_data(f), Rgba{255, 170, 60, 255}));
  // Editing another turret's mount dims it.
  sim::Blueprint d = a.editor.design;
  d.turrets.push_back(d.turrets[d.mounts[0].turret]);
  ASSERT_TRUE(a.editor.commit(d));
  a.editor.scope = Scope::of_turret(d.turrets.size() - 1);
  const ImDrawData* other = frame_data(f);
  EXPECT_TRUE(drawn_in(other, Rgba{97, 70, 36, 255}));
  EXPECT_FALSE(drawn_in(other, Rgba{255, 170, 60, 255}));
}

namespace {

// A point of the canvas above the design, out of its armour.
Vec2 open_ground(const TavroselApp& a) {
  const auto& r = a.canvas_rect;
  return app::view::to_world(a.view, {(r.x0 + r.x1) / 2.0, r.y0 + 80.0});
}

}  // namespace

TEST(CanvasLayers, AProblemWithAPlaceIsMarkedThere) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  close_windows(a);
  f.frame();
  sim::Blueprint d = a.editor.design;
  // A door out in the open fits no wall: its problem lies at its place.
  const Vec2 at = open_ground(a);
  d.add_door(sim::Door("stray", at, 0.0, 0.6));
  ASSERT_TRUE(a.editor.commit(d));
  const auto located = std::ranges::find_if(a.editor.compiled.vehicle.issues,
                                            [&](const sim::Issue& i) { return i.at && *i.at == at; });
  ASSERT_NE(located, a.editor.compiled.vehicle.issues.end());
  frame_data(f);
  const sim::Vec2 s = app::view::to_screen(a.view, at);
  const auto glyphs = drawn_text::frame_glyphs();
  EXPECT_TRUE(std::ranges::any_of(glyphs, [&](const drawn_text::Glyph& g) {
    return g.c == U'!' && std::fabs((g.x0 + g.x1) / 2 - s.x) < 3 && std::fabs((g.y0 + g.y1) / 2 - s.y) < 4;
  })) << "no problem marker";
  EXPECT_TRUE(drawn_in(ImGui::GetDrawData(), Rgba{255, 60, 60, 255}));
}

// ---- The range's doors and crew ---------------------------------------------------

TEST(CanvasLayers, TheRangesDoorsKeepTheirTintAndThicknessAndItsCrewNeedsAFloorView) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::CompartmentedCasemate);
  f.frame();
  const sim::Vehicle& v = a.editor.compiled.vehicle;
  ASSERT_GE(v.doors.size(), 2u);
  a.mode = Mode::Range;
  a.floor_view.reset();
  a.view.ppm = 4.0;  // far out: a wall 20 mm thick is a tenth of a point
  a.range.set_door(0, true);
  RecordingPainter p;
  a.draw_range_layers(p, a.canvas_rect);
  const Rgba hatch{255, 120, 90, 255}, crew_door{110, 220, 170, 255};
  for (const sim::CompiledDoor& door : v.doors) {
    const Rgba tint = door.crew_fit ? crew_door : hatch;
    const auto leaf = std::ranges::find_if(p.primitives, [&](const Primitive& q) {
      return q.shape == Shape::Polyline && q.width == 1.3f && q.colour == tint;
    });
    ASSERT_NE(leaf, p.primitives.end()) << door.name;
    // Corners 0 and 3 lie across the wall: 5 points apart at the least.
    const draw::Point c0 = leaf->points[0], c3 = leaf->points[3];
    EXPECT_GE(std::hypot(c3.x - c0.x, c3.y - c0.y), 4.99f) << door.name;
  }
  EXPECT_FALSE(std::ranges::any_of(p.primitives, [](const Primitive& q) { return q.colour == Rgba{255, 190, 80, 255}; }));
  // The crew stand only where a floor view mans them.
  const auto figures = [](const RecordingPainter& r) {
    return std::ranges::count_if(r.primitives, [](const Primitive& q) {
      return (q.shape == Shape::Disc || q.shape == Shape::FillConvex) && q.colour == crew_draw::role_colour(0);
    });
  };
  EXPECT_EQ(figures(p), 0);
  a.floor_view = crew_draw::FloorView::build_at(v, a.editor.revision, v.rest_angles());
  RecordingPainter with;
  a.draw_range_layers(with, a.canvas_rect);
  EXPECT_GT(figures(with), 0);
}

TEST(CanvasLayers, AHitVehiclesWheelsAreDrawnFromTheirStatus) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::ArmouredCar);
  f.frame();
  ASSERT_FALSE(a.editor.compiled.vehicle.wheels.empty());
  a.mode = Mode::Range;
  hit_world(a);
  RecordingPainter p;
  a.draw_range_layers(p, a.canvas_rect);
  // Each tyre's footprint in the sound tyre's dark fill.
  EXPECT_EQ(std::ranges::count_if(p.primitives, [](const Primitive& q) { return q.colour == Rgba{46, 46, 50, 255}; }),
            static_cast<std::ptrdiff_t>(a.editor.compiled.vehicle.wheels.size()));
}

// ---- The designer's machinery ---------------------------------------------------

TEST(CanvasLayers, TheArmToolsArmComesBeforeTheWheelsAndDoorsInItsPreviewLook) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::CompartmentedCasemate);
  sim::Blueprint d = a.editor.design;
  sim::Wheel wheel;
  wheel.pos = {0.0, 0.0};
  wheel.diameter = 0.8;
  wheel.width = 0.3;
  d.wheels.push_back(wheel);
  ASSERT_TRUE(a.editor.commit(d));
  f.frame();
  ASSERT_FALSE(a.editor.design.doors.empty());
  a.designer.fitting_tools.arm_preview = Vec2{1.0, 0.0};
  a.designer.automation_panel.rail_points = std::vector<Vec2>{{-1.0, 0.2}, {-0.5, 0.2}};
  RecordingPainter p;
  a.draw_fitting_overlays(p, a.parts_frame());
  const Rgba blue{110, 200, 255, 255};
  const std::size_t arm = first_of(p, [&](const Primitive& q) { return q.shape == Shape::Line && q.colour == blue; });
  const std::size_t draft = first_of(p, [&](const Primitive& q) { return q.shape == Shape::Polyline && q.colour == blue && q.width == 2.0f; });
  const std::size_t tyre = first_of(p, [](const Primitive& q) { return q.colour == Rgba{46, 46, 50, 255}; });
  const std::size_t door = first_of(p, [](const Primitive& q) { return q.shape == Shape::Dashed && q.width == 1.2f; });
  ASSERT_LT(arm, p.primitives.size()) << "no arm preview in the tools' blue";
  ASSERT_LT(draft, p.primitives.size()) << "no rail draft";
  ASSERT_LT(tyre, p.primitives.size());
  ASSERT_LT(door, p.primitives.size());
  EXPECT_LT(arm, tyre);
  EXPECT_LT(draft, tyre);
  EXPECT_LT(draft, door);
}

TEST(CanvasLayers, AnUnfittedDoorShowsThePointerOnIt) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  sim::Blueprint d = a.editor.design;
  d.add_door(sim::Door("stray", open_ground(a), 0.0, 0.6));
  ASSERT_TRUE(a.editor.commit(d));
  f.frame();
  const std::size_t i = a.editor.design.doors.size() - 1;
  ASSERT_TRUE(std::ranges::none_of(a.editor.compiled.vehicle.doors, [&](const sim::CompiledDoor& c) { return c.index == i; }));
  const auto outline = [&] {
    RecordingPainter p;
    a.draw_part(p, a.parts_frame(), PartLayer::Door, i);
    return p.of(Shape::Dashed).at(0)->colour;
  };
  EXPECT_EQ(outline(), (Rgba{255, 60, 60, 255}));
  a.tools.hover_pick = Picked::of(Picked::Kind::Door, i);
  EXPECT_EQ(outline(), (Rgba{255, 255, 255, 255}));
}

TEST(CanvasLayers, TheSelectedArmsTouchesShowWithoutTheAutomationLayout) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::ArmLoadedCasemate);
  f.frame();
  ASSERT_FALSE(a.editor.design.arms.empty());
  ASSERT_TRUE(a.editor.select_picked(Picked::of(Picked::Kind::Arm, 0)));
  f.frame();
  app::PartsFrame frame = a.parts_frame();
  frame.automation = nullptr;
  RecordingPainter p;
  a.draw_fitting_overlays(p, frame);
  // From the pivot to each place it reaches, a dashed line in green at 80 %.
  EXPECT_TRUE(std::ranges::any_of(p.primitives, [](const Primitive& q) {
    return q.shape == Shape::Dashed && q.width == 1.5f && q.colour == Rgba{88, 180, 108, 204};
  }));
}

TEST(CanvasLayers, TheWheelToolShowsTheWheelItWouldPlace) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::ArmouredCar);
  f.frame();
  a.tool = Tool::Wheel;
  a.editor.symmetry = true;
  a.tools.ghost = workplace::Ghost{workplace::Ghost::Kind::Wheel, Vec2{0.5, 0.6}};
  RecordingPainter p;
  a.draw_fitting_overlays(p, a.parts_frame());
  // The new wheel at 60 %, its twin across the centre line at 35 %.
  const auto tyres = [&](float fade) {
    return std::ranges::count_if(p.primitives, [&](const Primitive& q) {
      return q.shape == Shape::FillConvex && q.colour == draw::fade(46, 46, 50, fade);
    });
  };
  EXPECT_EQ(tyres(0.6f), 1);
  EXPECT_EQ(tyres(0.35f), 1);
}

}  // namespace client::canvas_layers_test
