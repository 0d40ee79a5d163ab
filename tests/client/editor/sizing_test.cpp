// Sizing parts: the unit texts, size handles, the resize drag with its
// stops and holds, and typed sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <utility>

#include "client/editor/editor_state.hpp"
#include "client/editor/units.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;

// Checks the texts for quantities and then every way a part gets a new size. Most tests start from
// one shared hull and a selected part. Dragging goes through size_handles for the handle's
// position, begin_move, any number of drag_move_keys and then end_move, which leaves one undo step
// and a note, or cancel_move, which leaves neither. Typing goes through type_part_size in a single
// call. During a drag, resize_view tells why the size has stopped or is being held.
TEST(Units, Texts) {
  EXPECT_EQ(units::kw(5000), "5 kW");
  EXPECT_EQ(units::kw(12345), "12.3 kW");
  EXPECT_EQ(units::kw(0), "0 kW");
  // Negative zero would otherwise print with a minus sign.
  EXPECT_EQ(units::kw(-0.0), "0 kW");
  EXPECT_EQ(units::mm(0.01), "10 mm");
  EXPECT_EQ(units::mm(0.0755), "75.5 mm");
  EXPECT_EQ(units::kg_text(1234.6), "1,235 kg");
  // Rounding -0.2 gives negative zero, which must also lose its sign.
  EXPECT_EQ(units::kg_text(-0.2), "0 kg");
  EXPECT_EQ(units::metres(1.5), "1.50 m");
  // Two decimals are used when they are exact, as for 1.5, and three otherwise.
  EXPECT_EQ(units::metres(1.2345), "1.234 m");
  EXPECT_EQ(units::metres(-0.0001), "0.000 m");
  // Below a metre the text is in millimetres, then in metres with three decimals, and a long
  // distance drops the decimals altogether.
  EXPECT_EQ(units::format_length(0.75), "750 mm");
  EXPECT_EQ(units::format_length(1.5), "1.500 m");
  EXPECT_EQ(units::format_length(120.4), "120 m");
  // A point: each coordinate with two decimals and its unit, no "-0".
  const struct {
    double x, y;
    const char* text;
  } points[] = {{2.15, 1.2, "(2.15 m, 1.20 m)"}, {-0.45, -0.45, "(-0.45 m, -0.45 m)"}, {-0.001, 0.0, "(0.00 m, 0.00 m)"}};
  for (const auto& p : points) EXPECT_EQ(units::position(p.x, p.y), p.text);
  EXPECT_NEAR(units::engine_size(0), 0.8, 1e-12);
  EXPECT_NEAR(units::engine_size(250000), 1.7436, 1e-4);
  // The two functions are inverses: a power turned into a size and back must return unchanged.
  EXPECT_NEAR(units::engine_power_for(units::engine_size(150000)), 150000, 1e-6);
}

TEST(IssueKeys, NumbersAreMasked) {
  // The last value, 3, is held fixed here. It is part of the key, so the same text with a 4 below
  // is a different issue.
  const auto key = [](std::string text) { return IssueKey::of(sim::Issue{std::move(text), {}, std::nullopt, 3}); };
  // The full stop after a number is swallowed with it, and a comma between thousands does not
  // split the number in two.
  EXPECT_EQ(key("a reach of 1.2.").text, "a reach of #");
  EXPECT_EQ(key("holds 12,000 kg").text, "holds # kg");
  EXPECT_EQ(key("a reach of 1.2 m"), key("a reach of 1.4 m"));
  EXPECT_NE(key("a reach of 1.2 m"), IssueKey::of(sim::Issue{"a reach of 1.2 m", {}, std::nullopt, 4}));
  EXPECT_EQ(key("rack 'r2' is 1.5 m long and 12,000 kg. Move it 3.").text,
            "rack 'r#' is # m long and # kg. Move it #");
  // Digits inside names are masked as well, so the same complaint about racks r2 and r7 gives
  // equal keys.
  EXPECT_EQ(key("rack 'r2' is 1.5 m long and 12,000 kg. Move it 3."),
            key("rack 'r7' is 2.25 m long and 9 kg. Move it 4."));
}

// The square hull 6 m across with one part of each sized kind the tests use.
Blueprint stores() {
  Blueprint d = test::square(3.0);
  // Half a metre long, small enough that its handles would crowd each other when zoomed out. The
  // second tank is large enough to be dragged by its own corners.
  d.tanks.push_back({"fuel tank 1", {0.0, 0.0}, 0.0, 0.5, 0.4});
  d.tanks.push_back({"fuel tank 2", {-1.5, 1.5}, 0.0, 2.0, 1.0});
  sim::AmmoRack rack;
  rack.name = "rack 1";
  rack.pos = {1.0, 1.0};
  rack.length = 0.7;
  rack.width = 0.6;
  d.racks.push_back(rack);
  d.engines.push_back({"engine 1", {-1.0, -1.5}, 0.0, 150000.0});
  return d;
}

EditorState selecting(Blueprint d, Picked p) {
  EditorState e(std::move(d));
  // An EXPECT, because the ASSERT macros of GoogleTest return without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(e.select_picked(p));
  return e;
}

TEST(SizeHandles, ASmallTankStandsOnAnEnlargedBox) {
  const EditorState e = selecting(stores(), Picked::of(Picked::Kind::Tank, 0));
  // At 40 points to the metre the tank is only 20 points long.
  const auto h = e.size_handles(40.0);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->handles.size(), 8u);
  EXPECT_TRUE(h->enlarged);
  EXPECT_NEAR(h->shown_box->length, 4.2, 1e-12);
  EXPECT_NEAR(h->shown_box->width, 4.2, 1e-12);
  // The handles stand on the enlarged box, but the size being edited is still the tank's own.
  EXPECT_NEAR(h->size_box->length, 0.5, 1e-12);
  EXPECT_EQ(h->handles[0].first, SizeHandle::box(-1, -1));
  EXPECT_NEAR(h->handles[0].second.x, -2.1, 1e-12);
  EXPECT_NEAR(h->handles[5].second.x, 2.1, 1e-12);  // (1, 0)
  // Five points on the screen, which is 0.125 m at this zoom.
  EXPECT_NEAR(h->radius, 5.0 / 40.0, 1e-12);
  // The hit test finds a handle by its square in the part's axes.
  EXPECT_EQ(e.hit_handle(h->handles[5].second + Vec2{0.1, 0.1}, 40.0), Handle::box(1, 0));
}

TEST(SizeHandles, LabelsOfAnUprightBoxSitOnItsSide) {
  for (const double angle : {sim::half_pi, -sim::half_pi}) {
    Blueprint d = stores();
    d.tanks[1].angle = angle;
    const EditorState e = selecting(d, Picked::of(Picked::Kind::Tank, 1));
    const auto h = e.size_handles(100.0);
    ASSERT_TRUE(h);
    // Turning the box the other way reverses both of its axes. The sign undoes that, so the labels
    // stay on the same side for either angle.
    const double sigma = angle > 0 ? 1.0 : -1.0;
    const auto [u, v] = SizeBox::axes(angle);
    EXPECT_NEAR(h->labels[0].direction.x, (v * sigma).x, 1e-12);
    EXPECT_NEAR(h->labels[0].direction.y, (v * sigma).y, 1e-12);
    EXPECT_NEAR(h->labels[1].direction.y, (u * sigma).y, 1e-12);
  }
}

TEST(ResizeDrag, AnEdgeHandleGrowsOneSideOrBothWithAlt) {
  for (const bool alt : {false, true}) {
    EditorState e = selecting(stores(), Picked::of(Picked::Kind::Rack, 0));
    // With the grid on, the edge could be pulled to a grid line and the lengths below would not
    // follow from the cursor alone.
    e.grid_snap = false;
    ASSERT_TRUE(e.begin_move(Handle::box(1, 0), {1.35, 1.0}));
    EXPECT_EQ(e.dragging(), Handle::box(1, 0));
    ASSERT_TRUE(e.drag_move_keys({1.65, 1.0}, DragKeys{0.01, alt, false, false}));
    const sim::AmmoRack& r = e.design.racks[0];
    // The cursor moves 0.3 m. One side alone gives 0.7 + 0.3 = 1.0 and shifts the centre by half
    // of that, to 1.15; with Alt both sides grow, giving 1.3 about the same centre.
    EXPECT_NEAR(r.length, alt ? 1.3 : 1.0, 1e-12);
    EXPECT_NEAR(r.pos.x, alt ? 1.0 : 1.15, 1e-12);
    EXPECT_FALSE(e.drag_move_keys({1.65, 1.0}, DragKeys{0.01, alt, false, false}));  // the same proposal
    // The note and the undo step exist only after this call, however many moves came before it.
    e.end_move();
    EXPECT_EQ(e.undo_stack.size(), 1u);
    EXPECT_EQ(*e.pending_note,
              alt ? "Rack 'rack 1': length 0.70 m \u2192 1.30 m" : "Rack 'rack 1': length 0.70 m \u2192 1.00 m");
  }
}

TEST(ResizeDrag, CtrlKeepsACornersProportions) {
  EditorState e = selecting(stores(), Picked::of(Picked::Kind::Tank, 1));
  ASSERT_TRUE(e.begin_move(Handle::box(1, 1), {-0.5, 2.0}));
  // The cursor asks for a length of 2.5, a factor of 1.25, and a width of 1.1, a factor of 1.1.
  // The larger factor wins, so the width becomes 1.25.
  ASSERT_TRUE(e.drag_move_keys({0.0, 2.1}, DragKeys{0.01, false, false, true}));
  EXPECT_NEAR(e.design.tanks[1].length, 2.5, 1e-12);
  EXPECT_NEAR(e.design.tanks[1].width, 1.25, 1e-12);
  // An edge keeps nothing in proportion.
  EditorState edge = selecting(stores(), Picked::of(Picked::Kind::Tank, 1));
  ASSERT_TRUE(edge.begin_move(Handle::box(1, 0), {-0.5, 1.5}));
  ASSERT_TRUE(edge.drag_move_keys({0.0, 1.5}, DragKeys{0.01, false, false, true}));
  EXPECT_NEAR(edge.design.tanks[1].length, 2.5, 1e-12);
  EXPECT_NEAR(edge.design.tanks[1].width, 1.0, 1e-12);
}

TEST(ResizeDrag, AnEngineKeepsItsBackEndAndStopsAtOneKilowatt) {
  EditorState e = selecting(stores(), Picked::of(Picked::Kind::Engine, 0));
  // The engine's length follows from its power, so this is where its back end lies before the
  // drag. It must stay there as the power changes.
  const double back = -1.0 - units::engine_size(150000) / 2.0;
  const auto h = e.size_handles(100.0);
  ASSERT_TRUE(h);
  const Vec2 front = h->handles[0].second;
  ASSERT_TRUE(e.begin_move(Handle::end(0), front));
  ASSERT_TRUE(e.drag_move_keys(front + Vec2{0.3, 0.0}, DragKeys{0.01, false, false, false}));
  const sim::Engine& g = e.design.engines[0];
  // A dragged power lands on whole steps of 5 kW, so the front end follows the cursor only
  // roughly.
  EXPECT_EQ(std::fmod(g.power, 5000.0), 0.0);
  EXPECT_GT(g.power, 150000.0);
  EXPECT_NEAR(g.pos.x - units::engine_size(g.power) / 2.0, back, 1e-9);
  EXPECT_FALSE(e.drag_move_keys(front + Vec2{0.3001, 0.0}, DragKeys{0.01, false, false, false}));  // within a step
  // Pulls the front end far past the back. The size stops at the smallest engine instead of
  // turning inside out.
  ASSERT_TRUE(e.drag_move_keys(front - Vec2{3.0, 0.0}, DragKeys{0.01, false, false, false}));
  EXPECT_EQ(e.resize_view()->stop_note, "an engine has at least 1 kW");
  EXPECT_TRUE(e.resize_view()->stopped);
  EXPECT_GE(e.design.engines[0].power, 1000.0);
  EXPECT_LE(e.design.engines[0].power, 5000.0);
}

TEST(ResizeDrag, ARecoilBelowNothingStops) {
  EditorState e(test::with_mount({0.0, 0.0}));
  const Blueprint d = e.design;
  // The gun sits in a turret, so the scope and the mount are set to that turret before its handles
  // are read.
  ASSERT_TRUE(e.select_picked(Picked::gun(0, 0)));
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  const auto h = e.size_handles(100.0);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->handles.size(), 4u);
  const Vec2 recoil = h->handles[2].second;
  // The third handle in the list is the one for end 4, the recoil. Position in the list and handle
  // number differ.
  ASSERT_TRUE(e.begin_move(Handle::end(4), recoil));
  e.drag_move_keys(recoil + Vec2{2.0, 0.0}, DragKeys{0.01, false, false, false});
  const auto v = e.resize_view();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->stop_note, "a recoil cannot be less than nothing");
  EXPECT_GE(e.design.turrets[0].guns[0].gun.recoil_length, 0.0);
  EXPECT_LT(e.design.turrets[0].guns[0].gun.recoil_length, 0.02);  // the bisection's 1/128 of the way
  // Escape puts the design back with no step.
  EXPECT_TRUE(e.cancel_move());
  // The whole design is compared, so a leftover change anywhere would show, not only in the
  // recoil.
  EXPECT_EQ(e.design, d);
  EXPECT_TRUE(e.undo_stack.empty());
}

TEST(ResizeDrag, AWarningHoldsUntilDraggedPast) {
  Blueprint d = test::square(3.0);
  sim::ScrapBin bin;
  bin.name = "scrap bin 1";
  bin.length = 0.5;
  bin.width = 0.5;
  // 300 kg on 0.25 square metres is 1,200 kg per square metre, so at this width the bin falls
  // below 200 kg once it is shorter than about 0.33 m.
  d.scrap_bins.push_back(bin);  // holds 300 kg; 200 kg asked
  EditorState e = selecting(d, Picked::of(Picked::Kind::ScrapBin, 0));
  const double s = 200.0;  // 40 points are 0.2 m
  const DragKeys keys{1.0 / s, false, false, false};
  ASSERT_TRUE(e.begin_move(Handle::box(1, 0), {0.25, 0.0}));
  // The cursor is only 0.1 m, or 20 points, beyond the held length of 0.4 m, too little to break
  // through.
  ASSERT_TRUE(e.drag_move_keys({0.05, 0.0}, keys));  // a length of 0.3 m holds 180 kg
  EXPECT_NEAR(e.design.scrap_bins[0].length, 0.4, 1e-9);  // held on the grid before the warning
  ASSERT_TRUE(e.resize_view()->stop_note);
  // A hold is not a stop: it gives a note, but pulling further gets past it.
  EXPECT_FALSE(e.resize_view()->stopped);
  EXPECT_TRUE(e.resize_view()->stop_note->starts_with("the scrap bins hold"));
  ASSERT_TRUE(e.drag_move_keys({-0.15, 0.0}, keys));  // 0.3 m (60 points) past the hold
  EXPECT_NEAR(e.design.scrap_bins[0].length, 0.1, 1e-9);
  EXPECT_FALSE(e.resize_view()->stop_note);
  EXPECT_TRUE(e.resize_view()->past_note);
  // Back and forth across the same warning it no longer holds.
  ASSERT_TRUE(e.drag_move_keys({0.05, 0.0}, keys));
  // The same cursor position gave 0.4 m earlier. Once passed, the warning stays released for the
  // rest of this drag.
  EXPECT_NEAR(e.design.scrap_bins[0].length, 0.3, 1e-9);
  e.end_move();
  // The finished drag still reports the warning it brought about.
  EXPECT_TRUE(e.pending_note->find("; now the scrap bins hold") != std::string::npos) << *e.pending_note;
}

TEST(TypedSizes, PowerLengthsAndLimits) {
  EditorState e = selecting(stores(), Picked::of(Picked::Kind::Engine, 0));
  for (const char* text : {"250 kW", "250kw", "250"}) {
    // Each text gets its own copy, so every one starts from 150 kW with an empty undo stack.
    EditorState t = e;
    const auto r = t.type_part_size(SizeDim::Power, text);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(t.design.engines[0].power, 250000.0);
    EXPECT_EQ(*r, "Engine 'engine 1': power 150 kW \u2192 250 kW (typed)");
    EXPECT_EQ(t.undo_stack.size(), 1u);
  }
  EXPECT_EQ(e.type_part_size(SizeDim::Power, "0.5").error(), "an engine has at least 1 kW");
  // Typing the present value succeeds, but it makes no undo step.
  EXPECT_EQ(*e.type_part_size(SizeDim::Power, "150"), "Engine 'engine 1': unchanged");
  EXPECT_TRUE(e.undo_stack.empty());
  // An engine is sized by its power alone; its length cannot be typed.
  EXPECT_EQ(e.type_part_size(SizeDim::Length, "2").error(), "it has no such size");

  EditorState tank = selecting(stores(), Picked::of(Picked::Kind::Tank, 1));
  ASSERT_TRUE(tank.type_part_size(SizeDim::Width, "1200 mm"));
  EXPECT_NEAR(tank.design.tanks[1].width, 1.2, 1e-12);
  // A typed size grows about the centre, unlike a dragged edge, so each long side moves by 0.1 m.
  EXPECT_EQ(tank.design.tanks[1].pos, (Vec2{-1.5, 1.5}));  // both long sides moved
  EXPECT_EQ(tank.type_part_size(SizeDim::Length, "-1").error(), "'-1' is not a length more than zero");
}

TEST(TypedSizes, GunsAndTwins) {
  EditorState e(test::with_mount({0.0, 0.0}));
  ASSERT_TRUE(e.select_picked(Picked::gun(0, 0)));
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  EXPECT_EQ(e.type_part_size(SizeDim::Calibre, "1.2 m").error(), "a calibre is 2 to 1000 mm");
  // No recoil at all is allowed, whereas a barrel of zero length is refused below.
  ASSERT_TRUE(e.type_part_size(SizeDim::RecoilLength, "0 mm"));
  EXPECT_EQ(e.design.turrets[0].guns[0].gun.recoil_length, 0.0);
  EXPECT_FALSE(e.type_part_size(SizeDim::BarrelLength, "0"));
  ASSERT_TRUE(e.type_part_size(SizeDim::Calibre, "90"));  // a bare number in a turret means millimetres
  EXPECT_NEAR(e.design.turrets[0].guns[0].gun.caliber, 0.09, 1e-12);

  Blueprint d = stores();
  sim::AmmoRack twin = d.racks[0];
  twin.name = "rack 2";
  // Mirrors the rack across y = 0, which makes the two racks twins. With symmetry on, the twin
  // takes the typed length; with it off, it keeps 0.7.
  twin.pos.y = -twin.pos.y;
  d.racks.push_back(twin);
  for (const bool symmetry : {true, false}) {
    EditorState r = selecting(d, Picked::of(Picked::Kind::Rack, 0));
    r.symmetry = symmetry;
    ASSERT_TRUE(r.type_part_size(SizeDim::Length, "0.9"));
    EXPECT_NEAR(r.design.racks[1].length, symmetry ? 0.9 : 0.7, 1e-12);
  }
}

TEST(SizeFigures, TankAndEngine) {
  const EditorState e(stores());
  const auto tank = e.size_figures(Picked::of(Picked::Kind::Tank, 1));
  ASSERT_EQ(tank.size(), 3u);
  // Two square metres hold 1,520 litres, or 760 for each. The small tank below covers 0.28, which
  // gives the 212.8 litres.
  EXPECT_EQ(tank[0].text, "1,520 L");
  EXPECT_EQ(tank[1].text, "1,474 kg full");
  // 212.8 L reads as the Fuel window and the range read it: whole litres, down.
  sim::Blueprint d = stores();
  d.tanks[1].length = 0.7;
  d.tanks[1].width = 0.4;
  const EditorState small(d);
  EXPECT_EQ(small.size_figures(Picked::of(Picked::Kind::Tank, 1))[0].text, "212 L");
  const auto engine = e.size_figures(Picked::of(Picked::Kind::Engine, 0));
  ASSERT_EQ(engine.size(), 3u);
  EXPECT_EQ(engine[0].name, "footprint");
  EXPECT_EQ(engine[1].text, "875 kg");
}

}  // namespace
}  // namespace client

// Whole litres: rounded down (a float's last-place noise aside), so that a
// total reads what its tanks add up to and a gauge never more than is in it.
TEST(UnitTexts, WholeLitresAndEnergy) {
  // Two tanks of 182.4 read 182 each, and their total of 364.8 reads 364, so the figures agree. A
  // value a hair under 365 is taken as noise and reads 365, while negative amounts and NaN read 0.
  const std::pair<double, std::string_view> litres[] = {
      {182.4, "182"},       {364.8, "364"}, {364.9999999999, "365"}, {365.0, "365"},
      {1234.9, "1,234"},    {0.4, "0"},     {-3.0, "0"},             {std::nan(""), "0"},
      {1'000'000.0, "1,000,000"}};
  for (const auto& [v, text] : litres) EXPECT_EQ(client::units::whole_litres(v), text) << v;
  EXPECT_EQ(client::units::energy(2'122'000.0), "2.12 MJ");
  // Energies stay in megajoules however large they get, with the thousands grouped.
  EXPECT_EQ(client::units::energy(12'345'000'000.0), "12,345.00 MJ");
}
