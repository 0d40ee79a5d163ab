/*
 * Checks how typed text becomes a value of a round, and how values, problems and figures are put
 * into callouts. The helpers typed() and refused() run apply_typed with a standard 75 mm gun; the
 * first reads the value back from the changed round, the second returns the message. The callout
 * tests call text(), part_of() and figures() directly and vary one thing at a time, such as the
 * gun, the spread or the path.
 */
#include "client/shellboard/typed.hpp"

#include <gtest/gtest.h>
#include <numbers>

#include "client/shellboard/drag.hpp"
#include "client/shellboard/figures.hpp"
#include "tests/client/shellboard/board_fixture.hpp"

namespace typed_test {

using namespace client::shellboard;
using shellboard_fixture::stock;
using K = Value::Kind;

// Reads the value back with get(), so the result is what the round holds and not just what was
// parsed. After a refusal it returns -1, which fails the caller's comparison as well.
double typed(const sim::ShellDesign& round, Value v, std::string_view text) {
  const auto r = apply_typed(round, {}, v, text, Setting::standard(0.075));
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error());
  return r ? get(*r, {}, v).value_or(-1) : -1;
}

// Text that is taken after all gives "accepted", so the comparison with the expected message fails
// readably.
std::string refused(const sim::ShellDesign& round, Value v, std::string_view text) {
  const auto r = apply_typed(round, {}, v, text, Setting::standard(0.075));
  return r ? std::string("accepted") : r.error();
}

TEST(TypedValues, UnitsPerDimension) {
  const sim::ShellDesign ap = stock("75 mm AP");
  EXPECT_DOUBLE_EQ(typed(ap, {K::Calibre}, "75"), 0.075);
  EXPECT_NEAR(typed(ap, {K::Calibre}, "7.5 cm"), 0.075, 1e-15);
  EXPECT_NEAR(typed(ap, {K::Calibre}, "3 in"), 0.0762, 1e-15);
  EXPECT_EQ(refused(ap, {K::Calibre}, "0.5"), "a calibre is 2 to 1000 mm");
  // A bare number is in calibres for a length but in millimetres for a calibre. A length with a
  // unit is divided by the calibre: 300 / 75 = 4.
  EXPECT_DOUBLE_EQ(typed(ap, {K::Length}, "4"), 4);
  EXPECT_DOUBLE_EQ(typed(ap, {K::Length}, "4 cal"), 4);
  EXPECT_NEAR(typed(ap, {K::Length}, "300mm"), 4, 1e-12);
  EXPECT_DOUBLE_EQ(typed(ap, {K::Charge}, "full"), 4.5);
  EXPECT_NEAR(typed(ap, {K::Charge}, "2 kg"), sim::ShellDesign::charge_calibres_for(0.075, 2), 1e-12);
  EXPECT_EQ(refused(ap, {K::Length}, "full"), "'full' is not known here: type a number");
  EXPECT_EQ(refused(ap, {K::Calibre}, "  "), "type a value");
  EXPECT_DOUBLE_EQ(typed(ap, {K::Length}, "5.000000001"), 5.000000001);  // within the tolerance
}

TEST(TypedValues, BatchesAnglesAndCounts) {
  const sim::ShellDesign c = stock("75 mm AP-cluster");
  // Directions are positive to the left, so 30 right is stored as -30.
  EXPECT_DOUBLE_EQ(typed(c, {K::Direction, 0}, "30 right"), -30);
  EXPECT_DOUBLE_EQ(typed(c, {K::Direction, 0}, "30 left"), 30);
  EXPECT_NEAR(typed(c, {K::Direction, 0}, "0.5 rad"), 0.5 * 180 / std::numbers::pi, 1e-9);
  EXPECT_DOUBLE_EQ(typed(c, {K::Count, 0}, "12"), 12);
  EXPECT_EQ(refused(c, {K::Count, 0}, "12.5"), "a whole number");
  EXPECT_EQ(refused(c, {K::Count, 0}, "25000"), "a batch holds at most 20000");
  EXPECT_DOUBLE_EQ(typed(c, {K::Throw, 0}, "250 m/s"), 250);
}

TEST(TypedValues, LengthUnits) {
  for (const char* yes : {"75mm", "3 in", "2 m/s", "1.5cm"}) EXPECT_TRUE(has_length_unit(yes)) << yes;
  // The unit must match whole and in lower case, so "5 min" does not pass for metres. A speed such
  // as "2 m/s" counts too.
  for (const char* no : {"5 min", "75 MM", "12", "3 inch"}) EXPECT_FALSE(has_length_unit(no)) << no;
}

TEST(CalloutTexts, ChargeAndSpread) {
  sim::ShellDesign ap = stock("75 mm AP");
  ap.charge_calibres = 4.5;
  const Setting standard = Setting::standard(0.075);
  EXPECT_EQ(text(ap, {}, {K::Charge}, standard.gun.caliber, standard.gun.breech_length), "4.50 cal · 1.52 kg · full chamber");
  const Setting other = Setting::standard(0.076);
  // Same round, other gun: the mass stays, but the charge no longer fills the chamber.
  EXPECT_EQ(text(ap, {}, {K::Charge}, other.gun.caliber, other.gun.breech_length), "4.50 cal · 1.52 kg");
  sim::ShellDesign c = stock("75 mm AP-cluster");
  auto& b = std::get<sim::Body::Carrier>(c.body.value).batches[0];
  const auto spread = [&](double s) {
    // Writes through a reference into c, so c.body must not be replaced while the lambda is in
    // use.
    b.spread_deg = s;
    return text(c, {}, {K::Spread, 0}, 0.075, 0.45);
  };
  EXPECT_EQ(spread(359.4), "359° fan");
  // The angle is rounded before the wording is chosen: 359.4 gives 359, 359.5 gives 360 and so a
  // full circle, and 0.4 gives 0.
  EXPECT_EQ(spread(359.5), "all round");
  EXPECT_EQ(spread(0.4), "no fan: one line");
  EXPECT_EQ(text(ap, Path{3}, {K::Length}, 0.075, 0.45), "");
  sim::ShellDesign ball = ap;
  ball.nose = sim::Nose::Ball;
  EXPECT_EQ(text(ball, {}, {K::Length}, 0.075, 0.45), "");
}

TEST(CalloutTexts, PartsOfProblems) {
  using A = Anchor::Kind;
  const Path drawn{0};
  // The path goes on below the drawn shell {0}, and its next step, 2, names the batch to point at.
  EXPECT_EQ(part_of(Path{0, 2, 1}, false, 0, 4, drawn), (Anchor{A::Batch, 2}));
  EXPECT_EQ(part_of(Path{0}, true, 3, 13, drawn), (Anchor{A::Batch, 3}));
  EXPECT_EQ(part_of(Path{0}, false, 0, 5, drawn), (Anchor{A::Wall}));
  EXPECT_EQ(part_of(Path{0}, false, 0, 21, drawn), (Anchor{A::Charge}));
  EXPECT_FALSE(part_of(Path{}, false, 0, 0, drawn));
  // A problem in a shell outside the drawn one has no part to point at.
  EXPECT_FALSE(part_of(Path{1}, false, 0, 0, drawn));
}

TEST(CalloutTexts, FiguresOfAGunWithoutChamber) {
  Setting none = Setting::standard(0.075);
  none.gun.breech_length = 0;
  const Figures f = figures(stock("75 mm AP"), {}, none, {});
  // Shares of a chamber of zero length must read 0, not infinity or NaN.
  EXPECT_EQ(f.chamber_share, 0);
  EXPECT_EQ(f.efficiency, 0);
  const Figures heat = figures(stock("105 mm HEAT"), {}, Setting::standard(0.105), {});
  EXPECT_EQ(heat.penetration_mm[0], heat.penetration_mm[2]);
}

}  // namespace typed_test
