/*
 * Runs drags on shell designs directly, without a canvas or a painter. Drag::begin takes the
 * round, a path to the part being edited, the grabbed handle, the start point and the gun setting,
 * and can refuse. update() then turns a pointer position into a value, the changed design and a
 * note on what held it. It is const and works from the state at the start, so one Drag can be
 * asked about unrelated positions in any order. The last test covers set(), which writes a value
 * into a design, and the number texts.
 */
#include "client/shellboard/drag.hpp"

#include <gtest/gtest.h>

#include "tests/client/shellboard/board_fixture.hpp"

namespace drag_test {

using namespace client::shellboard;
using shellboard_fixture::stock;
using K = Value::Kind;

// A handle pulled along the direction (dx, dy), with per_unit points to one unit of the value.
// With 20 points a calibre, a pull of 24 points asks for 1.2 calibres more.
Handle along(Value v, float per_unit, float dx, float dy) { return {v, Grab{Grab::Mode::Along, per_unit, dx, dy, 0}, {0, 0}, 9}; }

TEST(ShellDrag, StopsAtTheHardRangeWithItsSentence) {
  const sim::ShellDesign he = stock("75 mm HE");
  const Setting setting = Setting::standard(0.075);
  const Drag drag = *Drag::begin(he, {}, along({K::Length}, 20, 1, 0), {0, 0}, setting, {});
  // 1000 / 20 asks for 50 calibres more; the value is held at 5 and the note says why.
  const Dragged far = drag.update(1000, 0, false, false);
  EXPECT_DOUBLE_EQ(far.value, 5.0);
  EXPECT_EQ(far.note, "a pointed shell is 2 to 5 calibres long");
  EXPECT_TRUE(far.hard);
  const Dragged near = drag.update(-1000, 0, false, false);
  EXPECT_DOUBLE_EQ(near.value, 2.0);
  EXPECT_EQ(near.design.length_calibres, 2.0);
}

TEST(ShellDrag, StepsAndSnaps) {
  sim::ShellDesign c = stock("75 mm AP-cluster");
  auto& b = std::get<sim::Body::Carrier>(c.body.value).batches.at(0);
  b.throw_speed = 20;
  b.direction_deg = 0;
  const Setting setting = Setting::standard(0.075);
  const Handle throw_h{{K::Throw, 0}, Grab{Grab::Mode::Scale, 1, 0, 0, 0}, {0, 0}, 14};
  const Drag t = *Drag::begin(c, {}, throw_h, {0, 0}, setting, {});
  EXPECT_EQ(t.update(-400, 0, false, false).value, 1.0);
  // With the last flag set the value falls on a whole multiple of 50; without it the drag above
  // could stop at 1.
  EXPECT_DOUBLE_EQ(std::fmod(t.update(120, 0, false, true).value, 50.0), 0.0);
  const Handle turn{{K::Direction, 0}, Grab{Grab::Mode::Turn, 0, 0, 0, 0}, {0, 0}, 14};
  // The turn is about (0, 0) and starts at the batch's own direction, 0. Screen y grows downwards,
  // so a pointer at y = -100 is a positive angle.
  const Drag d = *Drag::begin(c, {}, turn, {100, 0}, setting, {});
  EXPECT_DOUBLE_EQ(d.update(5, -100, false, false).value, 90.0);   // 87 degrees snaps to 90
  EXPECT_DOUBLE_EQ(d.update(-100, 1, false, false).value, 180.0);  // just past -180 comes back positive
}

TEST(ShellDrag, BoundCalibreThickWallAndNoChargeOnSubmunitions) {
  Setting bound = Setting::standard(0.075);
  bound.bound = true;
  bound.name = "gun of 'casemate'";
  const sim::ShellDesign ap = stock("75 mm AP");
  const Drag cal = *Drag::begin(ap, {}, along({K::Calibre}, 100, 0, -1), {0, 0}, bound, {});
  EXPECT_FALSE(cal.update(0, 0, false, false).note);
  // The pull asks for a larger calibre, but the bound gun fixes it: the value stays and the note
  // names the gun.
  const Dragged moved = cal.update(0, -30, false, false);
  EXPECT_DOUBLE_EQ(moved.value, 0.075);
  EXPECT_TRUE(moved.note->starts_with("gun of 'casemate' has a 75 mm bore"));

  sim::ShellDesign he = stock("75 mm HE");
  he.wall = 0.034;  // thicker than 40 % of the calibre
  const Drag wall = *Drag::begin(he, {}, along({K::Wall}, 1000, 0, 1), {0, 0}, Setting::standard(0.075), {});
  // 40 % of 75 mm is 30 mm, so this wall starts past its limit. Pulling outwards leaves it at 34
  // mm rather than jumping back to 30, and pulling inwards still works.
  const Dragged thicker = wall.update(0, 10, false, false);
  EXPECT_DOUBLE_EQ(thicker.value, 0.034);
  EXPECT_FALSE(thicker.note);
  EXPECT_LT(wall.update(0, -10, false, false).value, 0.034);

  // Path{0} leads to the cluster's submunition, which has no propelling charge to drag, so no drag
  // begins.
  EXPECT_FALSE(Drag::begin(stock("75 mm AP-cluster"), Path{0}, along({K::Charge}, 10, -1, 0), {0, 0},
                           Setting::standard(0.075), {}));
}

TEST(ShellDrag, ChamberLimitHoldsUntilFortyPointsPast) {
  sim::ShellDesign ap = stock("75 mm AP");
  ap.charge_calibres = 3.6;
  const Setting setting = Setting::standard(0.075);
  const Drag drag = *Drag::begin(ap, {}, along({K::Charge}, 20, -1, 0), {0, 0}, setting, {});
  const auto chamber = std::ranges::find_if(drag.soft, [](const Limit& l) { return l.text.starts_with("the chamber of"); });
  ASSERT_NE(chamber, drag.soft.end());
  EXPECT_DOUBLE_EQ(chamber->at, 4.5);
  const Dragged held = drag.update(-20 * 1.2f, 0, false, false);  // 4.8 calibres wanted
  EXPECT_DOUBLE_EQ(held.value, 4.5);
  // A soft limit holds the value without marking it hard, since a longer pull gets past it.
  EXPECT_FALSE(held.hard);
  EXPECT_GT(drag.update(-20 * 3.0f, 0, false, false).value, 4.5);  // 2.1 calibres past: 42 points
}

TEST(ShellDrag, SetTrimAndTexts) {
  sim::ShellDesign c = stock("75 mm AP-cluster");
  set(c, {}, {K::Count, 0}, 0.4);
  EXPECT_EQ(std::get<sim::Body::Carrier>(c.body.value).batches[0].count, 1u);
  set(c, {}, {K::Count, 0}, 25000);
  EXPECT_EQ(std::get<sim::Body::Carrier>(c.body.value).batches[0].count, 20000u);
  sim::ShellDesign he = stock("75 mm HE");
  // A cavity set to its maximum is stored as no length at all, so the earlier 0.01 has to vanish.
  he.cavity_length = 0.01;
  set(he, {}, {K::Cavity}, he.derive().max_cavity);
  EXPECT_FALSE(he.cavity_length);
  EXPECT_EQ(trim("12.50"), "12.5");
  EXPECT_EQ(trim("12.00"), "12");
  // Zeros are dropped only after a decimal point; otherwise 120 would turn into 12.
  EXPECT_EQ(trim("120"), "120");
  EXPECT_EQ(kg3(0.05), "50 g");
  EXPECT_EQ(kg3(0.5), "0.500 kg");
  EXPECT_EQ(kg3(2.5), "2.50 kg");
  EXPECT_EQ(mm_text(0.0125), "12.5");
  // 20.1 mm loses its tenth, while 12.5 above keeps its half.
  EXPECT_EQ(mm_text(0.0201), "20");
}

}  // namespace drag_test
