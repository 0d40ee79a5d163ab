/*
 * Pins the arithmetic of shell designs to exact figures, from the masses and volumes derived from
 * a design to its stowed round, fired shell, conversion from older shells and JSON form. Builders
 * give a plain 75 mm shell, a small solid slug, batches, carriers and chains of carriers, which
 * the tests then alter. Many figures are compared bit for bit, so a change in the order of
 * operations in the derivation can show up as a failure. Conversion tests also pin the notes, in
 * order, that tell where the result differs from the old shell.
 */
#include "sim/shell/shell_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "sim/core/json.hpp"
#include "sim/shell/shell_fix.hpp"
#include "tests/sim/numbers.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::shell_model_test {
namespace {

// Efficiency expected of a throw that uses no charge; CarrierThrows compares it exactly, which is
// why it is given in full.
constexpr double gurney_share = 0.6883365200764818;

// A 75 mm pointed shell four calibres long with a 10 mm wall.
ShellDesign plain(Body body = {}, Fuse fuse = {}) {
  // The cavity length is unset and there is no gunpowder, so a test that needs either sets it
  // itself. The wall leaves a bore of 75 - 2 x 10 = 55 mm, which decides what a carrier built on
  // this shell can hold.
  return ShellDesign{"plain", 0.075, 4.0, Nose::Pointed, 0.01, std::nullopt, std::move(body), fuse, 0.0};
}

ShellDesign slug(std::string name = "slug", double caliber = 0.015) {
  return ShellDesign{std::move(name), caliber, 3.0, Nose::Blunt, 0.0, std::nullopt, Body{}, Fuse{}, 0.0};
}

Batch batch_of(std::uint32_t count, ShellDesign shell, double throw_speed = 100.0, bool mirrored = false) {
  return Batch{count, std::move(shell), 30.0, 0.0, mirrored, false, throw_speed};
}

ShellDesign carrier_of(std::vector<Batch> batches, std::string name = "carrier") {
  Body::Carrier c;
  c.batches = std::move(batches);
  ShellDesign d = plain(Body{std::move(c)}, Fuse{Fuse::Impact{}});
  d.name = std::move(name);
  return d;
}

// A chain of carriers `levels` deep, each holding `count` of the next.
ShellDesign chain(int levels, std::uint32_t count, bool mirrored) {
  // Grows outwards from the core, moving the tree built so far into each new carrier, so that 1000
  // levels are built without copying the inner ones.
  ShellDesign d = slug("core");
  for (int i = 0; i < levels; ++i) {
    std::vector<Batch> one;
    one.push_back(batch_of(count, std::move(d), 100.0, mirrored));
    d = carrier_of(std::move(one));
  }
  return d;
}

// A design around a body given as JSON text.
std::string with_body(std::string_view body) {
  // The body text is pasted in unchecked, which lets the refusal tests pass broken input.
  // cavity_length and charge_calibres are left out, so reading the result also relies on their
  // defaults.
  return R"({"name":"a","caliber":0.075,"length_calibres":3,"nose":"pointed","wall":0.01,"body":)" +
         std::string(body) + R"(,"fuse":{"type":"none"}})";
}

// A carrier around one batch given as JSON text.
std::string with_batch(std::string_view batch) {
  return with_body(R"({"type":"carrier","batches":[)" + std::string(batch) + "]}");
}

// Array form of a design, in field order and with the last field, charge_calibres, left out. The
// solid body and the absent fuse are arrays holding just their tag.
constexpr std::string_view small_shell = R"(["b",0.02,3,"pointed",0,null,["solid"],["none"]])";

// ---------------------------------------------------------------------------
// Derivation

TEST(ShellDerive, WorkedExampleOfACappedSolidShot) {
  ShellDesign d{"shot", 0.075, 4.0, Nose::Capped, 0.0, std::nullopt, Body{}, Fuse{}, 6.0};
  const Derived der = d.derive();
  // Length is 4 x 0.075 = 0.3 m. The mass is that of a steel cylinder 3.25 calibres long: 2.5
  // calibres of body plus a 1.5 calibre nose that counts for half its length.
  EXPECT_EQ(der.length, 0.3);
  EXPECT_EQ(der.mass, 8.453307927801402);
  EXPECT_EQ(der.quality, 1.0);
  EXPECT_EQ(der.glance_deg, 72.0);
  const Stowed st = d.stowed();
  // Gunpowder is 6 calibres x 0.075^3 x 800 = 2.025 kg and brass 0.6 of that. The stowed length
  // adds the 6 calibres of charge, 0.45 m, to the shell's 0.3 m, and the mass adds 2.025 kg of
  // powder and 1.215 kg of brass to the shell.
  EXPECT_EQ(st.gunpowder_kg, 2.025);
  EXPECT_EQ(st.brass_kg, 0.6 * 2.025);
  EXPECT_EQ(st.length, 0.75);
  EXPECT_EQ(st.width, 0.0975);
  EXPECT_EQ(st.mass, 11.693307927801403);
  EXPECT_EQ(st.tnt_kg, 0.0);
  // The last bit of this figure rests on the portable power function.
  EXPECT_EQ(d.velocity(Gun{0.075, 3.6, 0.45, 0.3, Feed{}}), 815.770069001365);
}

TEST(ShellDerive, NosesBallsAndTinyShells) {
  const double d = 0.05;
  ShellDesign ball{"ball", d, 9.0, Nose::Ball, 0.01, std::nullopt, Body{Body::Explosive{}}, Fuse{Fuse::Impact{}}, 0.0};
  const Derived b = ball.derive();
  // A ball is one calibre long whatever length is set; here the 9 calibres are ignored.
  EXPECT_EQ(b.length, d);
  // Multiplied in this grouping because floating-point products depend on their order and the
  // comparison is exact.
  EXPECT_EQ(b.mass, (((std::numbers::pi / 6.0 * d) * d) * d) * 7850.0);
  EXPECT_EQ(b.quality, 0.6);
  EXPECT_EQ(b.glance_deg, 60.0);
  EXPECT_EQ(b.tnt_kg, 0.0);  // never hollow, whatever the body says
  EXPECT_EQ(b.fuse_volume, 0.0);
  EXPECT_FALSE(b.fragments);

  // A zero calibre still holds the smallest impact fuse.
  ShellDesign zero = plain(Body{Body::Explosive{}}, Fuse{Fuse::Impact{}});
  zero.caliber = 0.0;
  const Derived z = zero.derive();
  EXPECT_EQ(z.volume, 0.0);
  EXPECT_EQ(z.hollow, 0.0);
  EXPECT_EQ(z.quality, 1.0);
  EXPECT_EQ(z.glance_deg, 68.0);
  EXPECT_EQ(z.fuse_volume, 1e-6);
  // The fuse's floor of 1e-6 m³ at 3000 kg/m³ gives the whole mass, 0.003 kg. Spare volume is not
  // stopped at zero: 0 - 1e-6 stays negative, which shows contents larger than the cavity.
  EXPECT_EQ(z.mass, 0.003);
  EXPECT_EQ(z.spare_volume, -1e-6);

  ShellDesign ten_mm = plain(Body{Body::Explosive{}}, Fuse{Fuse::Impact{}});
  ten_mm.caliber = 0.01;
  // 0.05 x 0.01^3 is 5e-8 m³, a twentieth of the floor, so the floor applies.
  EXPECT_EQ(ten_mm.derive().fuse_volume, 1e-6);  // not 0.05 d^3

  // Each kind of fuse takes its own share of the calibre cubed: none, 0.03, 0.15 and 0.3. At 75 mm
  // these shares apply as they stand; a smaller shell can meet a floor instead, as the proximity
  // fuse in ShapedChargeJet does.
  const std::pair<Fuse, double> fuses[] = {
      {Fuse{}, 0.0},
      {Fuse{Fuse::Delayed{0.1, 0.1}}, ((0.03 * 0.075) * 0.075) * 0.075},
      {Fuse{Fuse::Timed{1.0, false, 0.0}}, ((0.15 * 0.075) * 0.075) * 0.075},
      {Fuse{Fuse::Proximity{3.0, 20.0, false}}, ((0.3 * 0.075) * 0.075) * 0.075},
  };
  for (const auto& [fuse, volume] : fuses)
    EXPECT_EQ(plain(Body{Body::Explosive{}}, fuse).derive().fuse_volume, volume) << json::to_text(fuse);
}

TEST(ShellDerive, CavityLengthInUse) {
  const double full = plain(Body{Body::Explosive{}}).derive().max_cavity;
  // 0.3 m long, a 0.1125 m nose and a 0.01 m base wall.
  EXPECT_EQ(full, 0.1125 * -0.5 + (0.3 - 0.01));
  // Unset means the full cavity, and a length beyond it is cut to it: 1.0 m becomes 0.23375 m.
  // Negative and NaN lengths give 0, and so does infinity, because a value that is not finite is
  // taken as 0 rather than cut to the full length.
  const std::pair<std::optional<double>, double> cases[] = {
      {std::nullopt, full}, {0.1, 0.1}, {1.0, full}, {-0.1, 0.0}, {nan, 0.0}, {inf, 0.0}};
  for (const auto& [set, in_use] : cases) {
    ShellDesign d = plain(Body{Body::Explosive{}});
    d.cavity_length = set;
    EXPECT_EQ(d.derive().cavity, in_use) << (set ? *set : -999.0);
  }
  ShellDesign solid = plain();
  solid.cavity_length = 0.1;
  EXPECT_EQ(solid.derive().cavity_volume, 0.0);  // a solid body has no cavity
}

TEST(ShellDerive, NumbersThatAreNotFiniteCountAsZero) {
  const auto derived = [](auto change) {
    ShellDesign d = plain(Body{Body::Explosive{}}, Fuse{Fuse::Impact{}});
    change(d);
    return d.derive();
  };
  EXPECT_EQ(derived([](ShellDesign& d) { d.caliber = nan; }).volume, 0.0);
  EXPECT_EQ(derived([](ShellDesign& d) { d.caliber = inf; }).volume, 0.0);
  EXPECT_EQ(derived([](ShellDesign& d) { d.caliber = -1.0; }).volume, 0.0);
  // An unbounded length counts as 0, leaving the nose alone.
  EXPECT_EQ(derived([](ShellDesign& d) { d.length_calibres = inf; }).length, 1.5 * 0.075);
  // The length is bounded at 100 calibres, so a huge but finite value is cut while infinity counts
  // as 0. The same holds for the charge below, bounded at 1000 calibres.
  EXPECT_EQ(derived([](ShellDesign& d) { d.length_calibres = 1e9; }).length, 100.0 * 0.075);
  // A wall that is not finite counts as none; one over half the calibre leaves no bore.
  EXPECT_EQ(derived([](ShellDesign& d) { d.wall = nan; }).bore, 0.075);
  EXPECT_EQ(derived([](ShellDesign& d) { d.wall = 1.0; }).bore, 0.0);

  ShellDesign charge = plain();
  for (const double c : {nan, inf, -1.0}) {
    charge.charge_calibres = c;
    EXPECT_EQ(charge.stowed().gunpowder_kg, 0.0) << c;
  }
  charge.charge_calibres = 1e6;
  EXPECT_EQ(charge.stowed().gunpowder_kg, ShellDesign::gunpowder_kg(0.075, 1000.0));
  for (const auto& v : {plain().derive().mass, charge.stowed().hand_loading_time}) EXPECT_TRUE(std::isfinite(v));
}

TEST(ShellDerive, ShapedChargeJet) {
  const auto jet = [](double standoff, Liner liner) {
    return plain(Body{Body::ShapedCharge{standoff, liner}}, Fuse{Fuse::Impact{}}).derive().jet_calibres;
  };
  // The jet has its full depth at a stand-off of 1 or 1.5 calibres and half of it with none; NaN
  // and negative stand-offs count as none. A stand-off of 5 calibres is longer than the 4 calibre
  // shell. Liners differ in their full depth, 3.5 calibres against 4.2, so dividing by one and
  // multiplying by the other turns a standard jet into a precision one.
  const double full = jet(1.0, Liner::Standard);
  EXPECT_GT(full, 0.0);
  EXPECT_EQ(jet(1.5, Liner::Standard), full);
  EXPECT_EQ(jet(5.0, Liner::Standard), 0.0);  // the stand-off leaves no room for a charge
  EXPECT_EQ(jet(0.0, Liner::Standard), full * 0.5);
  EXPECT_EQ(jet(nan, Liner::Standard), full * 0.5);
  EXPECT_EQ(jet(-3.0, Liner::Standard), full * 0.5);
  EXPECT_EQ(jet(1.0, Liner::Precision), full / 3.5 * 4.2);
  // The bomblet of the AP-cluster: a full charge, 3.5 calibres, a thin quarter-quality body.
  const ShellDesign cluster = *shell_model::stock_round("75 mm AP-cluster");
  const ShellDesign& bomblet = std::get<Body::Carrier>(cluster.body.value).batches[0].shell;
  EXPECT_EQ(bomblet.derive().jet_calibres, 3.5);
  EXPECT_EQ(bomblet.derive().quality, 0.25);
  EXPECT_EQ(bomblet.derive().mass, 0.053046434345163374);
  // A proximity fuse's floor of 60 cm³ takes a small shell's whole cavity.
  ShellDesign small = bomblet;
  small.fuse = Fuse{Fuse::Proximity{1.0, 1.0, false}};
  EXPECT_EQ(small.derive().fuse_volume, 6e-5);
  // The fuse asks for more than the cavity offers, so no charge is left and the jet is 0 rather
  // than negative.
  EXPECT_EQ(small.derive().jet_calibres, 0.0);
}

TEST(ShellDerive, ExplosiveFillingAndFragments) {
  const Derived no_fuse = plain(Body{Body::Explosive{}}).derive();
  EXPECT_EQ(no_fuse.fuse_volume, 0.0);
  // Without a fuse the whole cavity is TNT at 1650 kg/m³ and nothing is spare.
  EXPECT_EQ(no_fuse.tnt_kg, 1650.0 * no_fuse.cavity_volume);
  EXPECT_EQ(no_fuse.spare_volume, 0.0);

  const Derived he = shell_model::stock_round("75 mm HE")->derive();
  ASSERT_TRUE(he.fragments);
  EXPECT_EQ(he.fragments->pieces, 35u);
  EXPECT_EQ(he.fragments->speed, 818.6796258695014);
  EXPECT_EQ(he.fuse_volume, 2.1093749999999998e-05);
}

TEST(ShellDerive, CarrierThrows) {
  const Derived empty = carrier_of({}).derive();
  EXPECT_FALSE(empty.casing);
  EXPECT_TRUE(empty.throws.empty());
  EXPECT_EQ(empty.payload_kg, 0.0);

  // Sub-munitions of no volume share the casing equally.
  ShellDesign nothing = slug("nothing", 0.0);
  const Derived shared = carrier_of({batch_of(3, nothing), batch_of(5, nothing)}).derive();
  ASSERT_EQ(shared.throws.size(), 2u);
  // The casing's steel and fuse go to the batches in equal halves although the counts are 3 and 5:
  // with no volume to share by, dividing by the total would be 0 / 0.
  EXPECT_EQ(shared.throws[0].thrown_kg, shared.throws[1].thrown_kg);
  EXPECT_EQ(shared.throws[0].thrown_kg, (shared.steel_kg + shared.fuse_kg) * 0.5);

  const Derived still = carrier_of({batch_of(3, slug(), 0.0)}).derive();
  EXPECT_EQ(still.throws[0].charge_kg, 0.0);
  // A throw at 0 m/s needs no TNT, yet its efficiency is still defined and takes the no-charge
  // value.
  EXPECT_EQ(still.throws[0].efficiency, gurney_share);
  EXPECT_EQ(still.throwing_tnt_kg, 0.0);
  // Speeds above 3000 m/s are cut to it in the derivation, and NaN counts as 0.
  EXPECT_EQ(carrier_of({batch_of(3, slug(), 5000.0)}).derive().throws[0].speed, 3000.0);
  EXPECT_EQ(carrier_of({batch_of(3, slug(), nan)}).derive().throws[0].speed, 0.0);

  // A mirrored batch counts twice, saturating at the u32 maximum.
  const ShellDesign big = carrier_of({batch_of(3'000'000'000u, slug(), 100.0, true)});
  EXPECT_EQ(big.derive().throws[0].payload_kg, slug().derive().mass * 4294967295.0);
  EXPECT_EQ(big.submunition_count(), 4294967295u);

  // The AP-cluster's figures.
  const Derived cluster = shell_model::stock_round("75 mm AP-cluster")->derive();
  ASSERT_TRUE(cluster.casing);
  EXPECT_EQ(cluster.casing->pieces, 8u);
  EXPECT_EQ(cluster.casing->speed, 150.0);
  ASSERT_EQ(cluster.throws.size(), 1u);
  // The first two figures tie up with other tests: six bomblets of 0.0530 kg make the 0.3183 kg
  // payload, and with the 6.4518 kg casing that makes the 6.7701 kg thrown. The third is the
  // throwing TNT, which the fired shell reports as its own.
  EXPECT_EQ(cluster.throws[0],
            (BatchThrow{0.31827860607098024, 6.770079868003071, 0.02649737717418032, 150.0, 0.6869921128107075,
                        0.0001755552588822205}));
  // Positive, so the payload fits with about 5 cm³ to spare.
  EXPECT_EQ(cluster.spare_volume, 5.326306542178681e-06);
}

TEST(ShellDerive, CountsContentAndNesting) {
  const ShellDesign inner = carrier_of({batch_of(4, slug()), batch_of(2, slug(), 100.0, true)}, "inner");
  const ShellDesign outer = carrier_of({batch_of(3, inner, 50.0, true), batch_of(0, slug())}, "outer");
  // Inner holds 4 + 2 x 2 = 8. Outer throws 3 x 2 = 6 inners, and each counts itself as well as
  // its content, hence 6 x (1 + 8) = 54; the batch of no shells adds nothing.
  EXPECT_EQ(inner.submunition_count(), 8u);
  EXPECT_EQ(outer.submunition_count(), 6u * (1u + 8u));
  EXPECT_EQ(inner.nesting(), 1u);
  EXPECT_EQ(outer.nesting(), 2u);
  // Nesting counts carriers, not what they hold: an empty carrier is one level and a solid shot
  // none.
  EXPECT_EQ(carrier_of({}).nesting(), 1u);
  EXPECT_EQ(slug().nesting(), 0u);
  const Derived o = outer.derive();
  // Own filling plus throwing charge, then the payload weighted by the mirrored count of 6. The +
  // 0.0 stands for the empty batch, and the brackets repeat the order of summing because the
  // comparison is exact.
  EXPECT_EQ(outer.explosive_content(), (o.tnt_kg + o.throwing_tnt_kg) + (inner.explosive_content() * 6.0 + 0.0));
  EXPECT_EQ(outer.stowed().tnt_kg, outer.explosive_content());

  const ShellDesign fly = *shell_model::stock_round("75 mm fly-past");
  EXPECT_EQ(fly.explosive_content(), 0.2653917900853105);
  EXPECT_EQ(fly.submunition_count(), 2u);
}

// Designs come from peers: the deepest carrier the text reader lets through,
// with the largest counts, must derive in bounded time and memory and with
// every count saturating rather than wrapping.
TEST(ShellDerive, HostileTreesStayBounded) {
  const ShellDesign deepest = chain(31, 4294967295u, true);
  // Each carrier opens four nested JSON levels (design, body, batch list, batch). 31 carriers and
  // the core's two make 126 levels; one carrier more makes 130 and is refused below.
  const std::string text = json::to_string(deepest);
  auto read = json::from_str<ShellDesign>(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->nesting(), 31u);
  // Both the doubled batch count and the running total saturate, each at the maximum of its own
  // width.
  EXPECT_EQ(read->submunition_count(), std::numeric_limits<std::uint64_t>::max());
  const Derived der = read->derive();
  EXPECT_EQ(der.throws.size(), 1u);
  const Shell shell = read->to_shell_at(500.0);
  EXPECT_EQ(shell.name, "carrier");
  EXPECT_GE(read->stowed().hand_loading_time, 0.0);

  // One level more is past the reader's nesting limit.
  const std::string deeper = json::to_string(chain(32, 1, false));
  EXPECT_TRUE(json::from_str<ShellDesign>(deeper).error().starts_with("recursion limit exceeded")) << deeper.size();

  // Trees built in code may go deeper; the walks themselves use no call stack.
  const ShellDesign very_deep = chain(1000, 2, false);
  EXPECT_EQ(very_deep.nesting(), 1000u);
  // Two shells at each of 1000 levels come to more than 2^1000, so the 64-bit total saturates here
  // too.
  EXPECT_EQ(very_deep.submunition_count(), std::numeric_limits<std::uint64_t>::max());
}

// ---------------------------------------------------------------------------
// Fired shell, velocity, powder

TEST(ShellToShell, EveryFieldFollowsTheDesign) {
  const ShellDesign cluster = *shell_model::stock_round("75 mm AP-cluster");
  const Derived der = cluster.derive();
  const Shell s = cluster.to_shell_at(612.5);
  EXPECT_EQ(s.name, cluster.name);
  EXPECT_EQ(s.diameter, 0.075);
  EXPECT_EQ(s.mass, der.mass);
  EXPECT_EQ(s.muzzle_velocity, 612.5);
  EXPECT_EQ(s.penetrator_quality, 0.7127344262295082);
  EXPECT_EQ(s.ricochet_angle_deg, 77.74531147540984);
  EXPECT_EQ(s.overmatch_ratio, 3.0);
  EXPECT_EQ(s.fuse, cluster.fuse);
  EXPECT_EQ(s.round.stowed, cluster.stowed());
  // The carrier's own TNT is its throwing charge; the filling of the bomblets is not in it, but it
  // is in the stowed total of 0.0909 kg.
  EXPECT_EQ(s.round.own_tnt_kg, 0.02649737717418032);
  EXPECT_EQ(s.round.casing, (Casing{6.451801261932091, 8, 150.0}));
  const auto& payload = std::get<Warhead::Cluster>(s.warhead.value).payload;
  ASSERT_EQ(payload.size(), 1u);
  const Batch& batch = std::get<Body::Carrier>(cluster.body.value).batches[0];
  EXPECT_EQ(payload[0].count, 6u);
  EXPECT_EQ(payload[0].spread_deg, 360.0);
  // A sub-munition is the batch's shell fired at the batch's throw speed, so its muzzle velocity
  // is 150 m/s.
  EXPECT_EQ(payload[0].shell, batch.shell.to_shell_at(150.0));
  EXPECT_EQ(std::get<Warhead::ShapedCharge>(payload[0].shell.warhead.value).penetration_calibers, 3.5);
  EXPECT_FALSE(payload[0].shell.round.casing);

  // Counts as stored and speeds and calibres as stored, not bounded.
  ShellDesign odd = carrier_of({batch_of(3'000'000'000u, slug("wide", 20.0), 5000.0, true)});
  // derive() works with a doubled, saturated count and at most 3000 m/s for such a batch; the
  // fired shell instead keeps the raw count beside the mirrored flag.
  const Shell o = odd.to_shell_at(1.0);
  const auto& sub = std::get<Warhead::Cluster>(o.warhead.value).payload.at(0);
  EXPECT_EQ(sub.count, 3'000'000'000u);
  EXPECT_TRUE(sub.mirrored);
  EXPECT_EQ(sub.shell.muzzle_velocity, 5000.0);
  EXPECT_EQ(sub.shell.diameter, 20.0);

  const ShellDesign he = *shell_model::stock_round("75 mm HE");
  EXPECT_EQ(std::get<Warhead::Explosive>(he.to_shell_at(550.0).warhead.value).filler_kg, he.derive().tnt_kg);
  EXPECT_TRUE(std::holds_alternative<Warhead::Solid>(plain().to_shell_at(1.0).warhead.value));
  EXPECT_FALSE(he.to_shell_at(1.0).round.casing);
}

TEST(ShellVelocity, ChamberPowderAndMuzzleVelocity) {
  using shell_model::chamber_calibres;
  // The chamber is the breech in calibres less 1.5, and not below 0: 0.45 / 0.075 - 1.5 = 4.5,
  // while 0.1 m is only 1.33 calibres and gives 0. Large values are bounded: a calibre of 20 m
  // counts as 10, so 50 / 10 - 1.5 = 3.5, and 1e9 m of breech comes to 200 calibres, giving 198.5.
  const struct {
    double caliber, breech, chamber;
  } chambers[] = {{0.075, 0.45, 4.5}, {0.075, 0.1, 0.0}, {0.0, 1.0, 0.0}, {nan, 1.0, 0.0},
                  {-0.1, 1.0, 0.0}, {0.075, nan, 0.0}, {20.0, 50.0, 3.5}, {0.5, 1e9, 198.5}};
  for (const auto& c : chambers)
    EXPECT_EQ(chamber_calibres(c.caliber, c.breech), c.chamber) << c.caliber << " " << c.breech;
  EXPECT_EQ(shell_model::gunpowder_capacity(0.075, 0.45), (((0.075 * 0.075) * 0.075) * 4.5) * 800.0);

  EXPECT_EQ(ShellDesign::gunpowder_kg(0.075, 4.5), 1.5187499999999998);
  EXPECT_EQ(ShellDesign::gunpowder_kg(nan, 4.5), 0.0);
  // 2.4 kg over 0.075^3 x 800 = 0.3375 kg per calibre is 7.11 calibres. A calibre of 0 would
  // divide by 0, so it gives no charge. The last check runs gunpowder_kg backwards and gets the 3
  // calibres again exactly.
  EXPECT_NEAR(ShellDesign::charge_calibres_for(0.075, 2.4), 7.11, 0.005);
  EXPECT_EQ(ShellDesign::charge_calibres_for(0.0, 2.4), 0.0);
  EXPECT_EQ(ShellDesign::charge_calibres_for(0.075, ShellDesign::gunpowder_kg(0.075, 3.0)), 3.0);

  const Gun gun{0.075, 3.6, 0.45, 0.3, Feed{}};
  EXPECT_EQ(shell_model::muzzle_velocity(gun, 6.8, 0.0), 0.0);
  // A breech of 0.1125 m is exactly 1.5 calibres, which leaves no chamber and so no velocity.
  EXPECT_EQ(shell_model::muzzle_velocity(Gun{0.075, 3.6, 0.1125, 0.3, Feed{}}, 6.8, 1.5), 0.0);
  EXPECT_EQ(shell_model::muzzle_velocity(Gun{nan, 3.6, 0.45, 0.3, Feed{}}, 6.8, 1.5), 0.0);
  EXPECT_TRUE(std::isfinite(shell_model::muzzle_velocity(gun, 0.0, 1.5)));
  EXPECT_GT(shell_model::muzzle_velocity(gun, 6.8, 1.5), shell_model::muzzle_velocity(gun, 9.0, 1.5));
  EXPECT_EQ(shell_model::muzzle_velocity(gun, 6.8, inf), 0.0);
}

// Every stock round, derived and fired from the hand-fed gun of its calibre.
// Figures from an independent evaluation of the derivation.
TEST(StockRounds, FiguresOfEveryRound) {
  // The rows stand in the order of stock_rounds(), since the loop pairs them by index. The columns
  // tie together: for the 75 mm AP, 6.7887 kg of shell and 1.51875 kg of powder x 1.6 (powder and
  // brass) make the 9.2187 kg round.
  const struct {
    const char* name;
    double mass, length, round_mass, gunpowder, tnt, hand_loading, velocity;
  } expected[] = {
      {"7.92 mm ball", 0.011485934903979048, 0.07128, 0.014347463090859047, 0.0017884551168000002, 0.0, 0.1000000011129417, 666.3746146691205},
      {"12.7 mm AP", 0.04596974393704877, 0.112903, 0.057768430017048775, 0.007374178800000001, 0.0, 0.10000001804277414, 675.864817829252},
      {"37 mm AP", 0.6839255449618703, 0.23753999999999997, 0.9095542681618702, 0.14101795199999997, 0.0, 1.8265733651102665, 760.7627640222387},
      {"20 mm AP", 0.14796901398407927, 0.16499999999999998, 0.19404901398407925, 0.028800000000000003, 0.0, 0.35504241062148356, 740.4764130100979},
      {"75 mm AP", 6.7886565204805125, 0.5894999999999999, 9.218656520480511, 1.5187499999999998, 0.0, 5.907141434833602, 790.2848816984259},
      {"75 mm APHE", 6.790923427988851, 0.6, 9.22092342798885, 1.5187499999999998, 0.07996985150260098, 5.907456086120775, 790.1621189666355},
      {"75 mm HE", 6.203796935490344, 0.45599999999999996, 7.240596935490344, 0.6479999999999999, 0.6821869529771153, 5.6100315779780585, 550.2717929013337},
      {"88 mm APHE", 10.204524721397371, 0.6863999999999999, 14.129803441397371, 2.4532991999999996, 0.1091727068742118, 6.723161482840445, 817.1272876253151},
      {"105 mm HEAT", 10.501706319748674, 0.5197499999999999, 11.939013519748675, 0.898317, 1.9622883295834288, 6.714237049087566, 499.49402624023577},
      {"75 mm AP-cluster", 6.796577245177251, 0.59625, 9.037577245177252, 1.400625, 0.09085458165721724, 5.881840579235102, 760.5710456136637},
      {"75 mm canister", 5.217987765866508, 0.38774999999999993, 6.335787765866508, 0.6986249999999998, 0.013028683560216, 5.455200522300857, 620.0687310322114},
      {"152 mm HE", 43.540923851671344, 0.8739999999999999, 52.261445477271344, 5.450326016, 5.817954691820094, 11.459146990525205, 600.3936994355029},
      {"75 mm HE proximity", 6.185598859071655, 0.47024999999999995, 7.222398859071655, 0.6479999999999999, 0.6824179597546441, 5.607054419046802, 551.0533774505899},
      {"75 mm HE airburst", 6.187547470227264, 0.46125000000000005, 7.224347470227263, 0.6479999999999999, 0.6805133574285714, 5.607373454955027, 550.9695277981099},
      {"75 mm fly-past", 4.288385693812337, 0.37725, 4.574585693812337, 0.17887499999999998, 0.2653917900853105, 5.101689673109781, 351.30142832119395},
  };
  const auto rounds = shell_model::stock_rounds();
  // Asserted, not expected, because with more rounds than rows the loop would read past the end of
  // the table.
  ASSERT_EQ(rounds.size(), std::size(expected));
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    const auto& e = expected[i];
    const ShellDesign& d = rounds[i];
    EXPECT_EQ(d.name, e.name);
    EXPECT_EQ(d.derive().mass, e.mass) << e.name;
    const Stowed st = d.stowed();
    EXPECT_EQ(st.length, e.length) << e.name;
    EXPECT_EQ(st.width, 1.3 * d.caliber) << e.name;
    EXPECT_EQ(st.mass, e.round_mass) << e.name;
    EXPECT_EQ(st.gunpowder_kg, e.gunpowder) << e.name;
    EXPECT_EQ(st.brass_kg, 0.6 * e.gunpowder) << e.name;
    EXPECT_EQ(st.tnt_kg, e.tnt) << e.name;
    EXPECT_EQ(st.hand_loading_time, e.hand_loading) << e.name;
    // Velocities come from the standard gun of the calibre, so a change to that gun moves this
    // column alone.
    EXPECT_EQ(d.velocity(Gun::standard(d.caliber)), e.velocity) << e.name;
  }
}

TEST(StockRounds, FreshListsAndLookupByName) {
  // Each call must hand out its own list: editing one may not reach the next caller.
  auto first = shell_model::stock_rounds();
  first[0].name = "changed";
  EXPECT_EQ(shell_model::stock_rounds()[0].name, "7.92 mm ball");
  EXPECT_NE(*shell_model::stock_round("75 mm APHE"), *shell_model::stock_round("75 mm AP"));
  // Lookup ignores letter case but does not trim; a trailing space is enough to miss.
  EXPECT_EQ(shell_model::stock_round("75 MM he")->name, "75 mm HE");
  EXPECT_FALSE(shell_model::stock_round("75 mm HE "));
  EXPECT_FALSE(shell_model::stock_round("40 mm side charge"));
  EXPECT_FALSE(shell_model::stock_round(""));
  // The 152 mm HE is the heaviest-filled stock round at about 13 % TNT.
  const Derived he152 = shell_model::stock_round("152 mm HE")->derive();
  EXPECT_EQ(std::round(he152.tnt_kg / he152.mass * 100.0), 13.0);
}

// ---------------------------------------------------------------------------
// Conversion of older shells

Shell old_shell(std::string name, double diameter, double mass, double velocity, double quality, Warhead warhead,
                Fuse fuse = {}) {
  Shell s;
  s.name = std::move(name);
  s.diameter = diameter;
  s.mass = mass;
  s.muzzle_velocity = velocity;
  s.penetrator_quality = quality;
  s.ricochet_angle_deg = 60.0;
  s.overmatch_ratio = 3.0;
  s.warhead = std::move(warhead);
  s.fuse = fuse;
  return s;
}

struct Converted {
  ShellDesign design;
  std::vector<std::string> notes;
};

// Runs without a budget argument, so each call gets a standard one of its own. own_gun tells
// whether the gun is the shell's own, which alters the wording of the velocity note.
Converted convert(const Shell& old, std::optional<Gun> gun = std::nullopt, bool own_gun = false) {
  Converted c;
  c.design = shell_model::convert(old, gun, own_gun, c.notes);
  return c;
}

TEST(ShellConvert, CalibreNoseAndFuse) {
  const Warhead solid{};
  const Warhead explosive{Warhead::Explosive{0.08}};
  const Fuse impact{Fuse::Impact{}};
  // For a solid shot the quality picks the nose: 1.01 gives a capped one, 1.0 and NaN a pointed
  // one, 0.65 a blunt one, whose own 0.90 is then noted. Calibres are held between 2 mm and 1 m.
  // At 1 m even the shortest pointed shell, 2 calibres, weighs 7706.72 kg, so the mass is noted as
  // well; at 2 mm the longest one stays under half a gram.
  const struct {
    Shell old;
    double caliber;
    Nose nose;
    std::vector<std::string> notes;
  } cases[] = {
      {old_shell("a", 0.075, 6.8, 790, 1.0, solid), 0.075, Nose::Pointed, {}},
      {old_shell("a", 0.075, 6.8, 790, 1.01, solid), 0.075, Nose::Capped, {}},
      {old_shell("a", 0.075, 6.8, 790, 0.65, solid), 0.075, Nose::Blunt, {"a: penetrator quality 0.65 → 0.90"}},
      {old_shell("a", 0.075, 6.8, 790, nan, solid), 0.075, Nose::Pointed, {}},
      {old_shell("a", 0.075, 6.8, 790, 1.0, solid, impact), 0.075, Nose::Pointed,
       {"a: a solid shot has no room for a fuse; fuse removed"}},
      {old_shell("a", 0.002, 0.05, 790, 1.0, solid), 0.002, Nose::Pointed, {"a: mass 0.050 → 0.000 kg"}},
      {old_shell("a", 0.0005, 0.0001, 790, 1.0, solid), 0.002, Nose::Pointed, {"a: calibre 0.5 → 2.0 mm"}},
      // Numbers in notes are written as the message templates write them.
      {old_shell("a", nan, 0.0001, 790, 1.0, solid), 0.002, Nose::Pointed, {"a: calibre NaN → 2.0 mm"}},
      {old_shell("a", -inf, 0.0001, 790, 1.0, solid), 0.002, Nose::Pointed, {"a: calibre -inf → 2.0 mm"}},
      {old_shell("a", 1.5, 1.0, 790, 1.0, solid), 1.0, Nose::Pointed,
       {"a: calibre 1500.0 → 1000.0 mm", "a: mass 1.00 → 7706.72 kg"}},
  };
  for (const auto& c : cases) {
    const Converted got = convert(c.old);
    EXPECT_EQ(got.design.caliber, c.caliber) << c.old.diameter;
    EXPECT_EQ(got.design.nose, c.nose) << c.old.penetrator_quality;
    EXPECT_EQ(got.design.fuse, Fuse{});
    EXPECT_EQ(got.notes, c.notes) << c.old.diameter << " " << c.old.penetrator_quality;
    EXPECT_EQ(got.design.charge_calibres, 0.0);  // no gun, no charge
  }
  // An explosive shell of low quality keeps a pointed nose and its fuse.
  const Converted he = convert(old_shell("he", 0.075, 6.8, 790, 0.65, explosive, impact));
  EXPECT_EQ(he.design.nose, Nose::Pointed);
  EXPECT_EQ(he.design.fuse, impact);
}

TEST(ShellConvert, OldPresetsComeOutAsTheStockDesigns) {
  const Gun standard = Gun::standard(0.075);
  const Converted aphe = convert(old_shell("75 mm APHE", 0.075, 6.8, 790, 0.92, Warhead{Warhead::Explosive{0.08}},
                                           Fuse{Fuse::Delayed{0.0025, 0.015}}),
                                 standard);
  // Searched values get a tolerance, while one that ends at a limit, such as the full 4.5 calibre
  // chamber, is compared exactly.
  EXPECT_NEAR(aphe.design.wall, 0.0215, 1e-4);
  EXPECT_NEAR(*aphe.design.cavity_length, 0.076, 1e-3);  // a thin filling behind a thick wall
  EXPECT_NEAR(aphe.design.length_calibres, 3.5, 0.01);
  EXPECT_EQ(aphe.design.charge_calibres, 4.5);  // a full chamber
  EXPECT_EQ(aphe.notes, (std::vector<std::string>{"75 mm APHE: penetrator quality 0.92 → 0.90"}));

  const Converted he = convert(
      old_shell("75 mm HE", 0.075, 6.2, 550, 0.35, Warhead{Warhead::Explosive{0.68}}, Fuse{Fuse::Impact{}}), standard);
  EXPECT_NEAR(he.design.wall, 0.0136, 1e-4);
  EXPECT_FALSE(he.design.cavity_length);
  // The filling comes within 2 % of the old 0.68 kg and, below, the velocity within 0.5 % of the
  // old 550 m/s, so neither is given up for the other.
  EXPECT_NEAR(he.design.derive().tnt_kg, 0.68, 0.68 * 0.02);
  EXPECT_NEAR(he.design.velocity(standard), 550.0, 550.0 * 0.005);

  const Converted heat = convert(old_shell("105 mm HEAT", 0.105, 10.5, 500, 0.3,
                                           Warhead{Warhead::ShapedCharge{3.5}}, Fuse{Fuse::Impact{}}),
                                 Gun::standard(0.105));
  EXPECT_EQ(heat.design.body, (Body{Body::ShapedCharge{1.0, Liner::Standard}}));
  // 0.08 x 0.105 m, a fixed share of the calibre, which leaves the length to meet the old 10.5 kg.
  EXPECT_EQ(heat.design.wall, 0.0084);
  EXPECT_NEAR(heat.design.derive().mass, 10.5, 1e-6);
  EXPECT_EQ(heat.notes, (std::vector<std::string>{"105 mm HEAT: penetrator quality 0.30 → 0.25"}));
  // 3.5 calibres is the most a standard liner gives, so 3.6 calls for the precision one.
  const Converted precise = convert(
      old_shell("p", 0.105, 10.5, 500, 0.3, Warhead{Warhead::ShapedCharge{3.6}}, Fuse{Fuse::Impact{}}));
  EXPECT_EQ(std::get<Body::ShapedCharge>(precise.design.body.value).liner, Liner::Precision);
}

TEST(ShellConvert, ClustersShrinkUntilThePayloadFits) {
  const auto cluster_of = [](std::vector<Submunition> payload) {
    Warhead::Cluster c;
    c.payload = std::move(payload);
    return Warhead{std::move(c)};
  };
  const Shell bomblet = old_shell("20 mm bomblet", 0.02, 0.12, 150, 0.3, Warhead{Warhead::ShapedCharge{3.5}},
                                  Fuse{Fuse::Impact{}});
  const Converted ap = convert(old_shell("75 mm AP-cluster", 0.075, 6.8, 760, 0.9,
                                         cluster_of({Submunition{10, bomblet, 360, 0, false, false}}),
                                         Fuse{Fuse::Delayed{0.0025, 0.015}}));
  EXPECT_TRUE(shell_model::payload_fits(ap.design));
  EXPECT_EQ(ap.design.wall, 0.006);
  EXPECT_EQ(std::get<Body::Carrier>(ap.design.body.value).batches.at(0).count, 9u);
  // Ten bomblets are asked for and nine fit. The order is pinned: the payload's notes come before
  // those of the cluster that holds it. Masses below 0.1 kg show three decimals, hence 0.12 beside
  // 0.099.
  EXPECT_EQ(ap.notes, (std::vector<std::string>{"20 mm bomblet: mass 0.12 → 0.099 kg",
                                                "20 mm bomblet: penetrator quality 0.30 → 0.25",
                                                "75 mm AP-cluster: 10 × 20 mm bomblet do not fit; 9 kept",
                                                "75 mm AP-cluster: penetrator quality 0.90 → 0.48"}));

  // Thrown at 3000 m/s (the fastest there is) nothing fits: every batch goes
  // down to one, and each is told once with its final count.
  const Shell fast = old_shell("fast", 0.02, 0.12, 5000, 0.3, Warhead{Warhead::ShapedCharge{3.5}},
                               Fuse{Fuse::Timed{2, true, 5}});
  const Shell ball = old_shell("ball", 0.015, 0.09, 120, 0.6, Warhead{});
  const Converted mixed = convert(old_shell("mixed", 0.075, 6.8, 760, 0.9,
                                            cluster_of({Submunition{10, fast, 360, 0, false, false},
                                                        Submunition{40, ball, 20, 10, true, true}})));
  const auto& batches = std::get<Body::Carrier>(mixed.design.body.value).batches;
  ASSERT_EQ(batches.size(), 2u);
  // A count is not cut below one, so the payload may still not fit at the end, and the design is
  // handed on all the same.
  EXPECT_FALSE(shell_model::payload_fits(mixed.design));
  EXPECT_EQ(batches[0].throw_speed, 3000.0);
  // Nobody aims a sub-munition.
  EXPECT_EQ(batches[0].shell.fuse, (Fuse{Fuse::Timed{2, false, 0}}));
  EXPECT_EQ((std::tuple{batches[1].count, batches[1].spread_deg, batches[1].direction_deg, batches[1].mirrored,
                        batches[1].over_ground}),
            (std::tuple{1u, 20.0, 10.0, true, true}));
  EXPECT_EQ(mixed.notes, (std::vector<std::string>{"fast: mass 0.12 → 0.10 kg", "fast: penetrator quality 0.30 → 0.25",
                                                   "ball: penetrator quality 0.60 → 0.90",
                                                   "mixed: 10 × fast do not fit; 1 kept",
                                                   "mixed: 40 × ball do not fit; 1 kept",
                                                   "mixed: penetrator quality 0.90 → 0.25"}));

  // A payload of billions is cut down in a bounded number of passes.
  const Converted huge = convert(old_shell(
      "huge", 0.075, 6.8, 760, 0.9,
      cluster_of({Submunition{4294967295u, old_shell("grain", 0.01, 0.01, 100, 0.6, Warhead{}), 10, 0, true, false}})));
  EXPECT_TRUE(shell_model::payload_fits(huge.design));
  // The exact count rests on the search, so the test takes it from the design, checks that it is
  // small and expects the note to quote the same number. The grain's own note stands at index 0.
  const std::uint32_t kept = std::get<Body::Carrier>(huge.design.body.value).batches.at(0).count;
  EXPECT_LT(kept, 1000u);
  EXPECT_EQ(huge.notes.at(1), fmt::format("huge: 4294967295 × grain do not fit; {} kept", kept));
}

TEST(ShellConvert, WorkIsBoundedByABudget) {
  const auto cluster_of = [](std::uint32_t count, std::size_t batches) {
    Warhead::Cluster c;
    for (std::size_t i = 0; i < batches; ++i)
      c.payload.push_back(Submunition{count, old_shell("grain", 0.01, 0.01, 100, 0.6, Warhead{}), 10, 0, false, false});
    return Warhead{std::move(c)};
  };
  const Shell ap = old_shell("ap", 0.075, 6.8, 790, 1.0, Warhead{});
  const Shell he = old_shell("he", 0.075, 6.2, 550, 0.35, Warhead{Warhead::Explosive{0.68}}, Fuse{Fuse::Impact{}});
  const Shell cluster = old_shell("c", 0.075, 6.8, 760, 0.9, cluster_of(4294967295u, 1));

  // An ordinary shell converts the same with the standard budget of its own
  // and with one shared, and costs a small part of it.
  for (const Shell& old : {ap, he, cluster}) {
    shell_model::ConversionBudget budget;
    std::vector<std::string> notes;
    EXPECT_EQ(shell_model::convert(old, Gun::standard(0.075), true, notes, budget),
              convert(old, Gun::standard(0.075), true).design)
        << old.name;
    // nodes counts down from standard as work is done, so the difference is what this conversion
    // spent.
    EXPECT_LT(shell_model::ConversionBudget::standard - budget.nodes, shell_model::ConversionBudget::standard / 4);
  }

  // With the budget spent every search is skipped: the shell is handed on as
  // it starts, and the notes tell what that leaves different.
  const struct {
    Shell old;
    double length_calibres;
    double wall;
    // 0 where there are no batches; the check below runs for carriers only.
    std::uint32_t first_count;
  } spent[] = {{ap, 3.0, 0.0, 0}, {he, 3.0, 0.0075, 0}, {cluster, 3.0, 0.006, 4294967295u}};
  for (const auto& c : spent) {
    // The expected values are where the searches start: 3 calibres of length, no wall for the
    // shot, a tenth of the calibre for the explosive shell, 0.08 of it for the cluster, and the
    // count uncut.
    shell_model::ConversionBudget none{0};
    std::vector<std::string> notes;
    const ShellDesign got = shell_model::convert(c.old, std::nullopt, false, notes, none);
    EXPECT_EQ(got.length_calibres, c.length_calibres) << c.old.name;
    EXPECT_EQ(got.wall, c.wall) << c.old.name;
    EXPECT_FALSE(got.cavity_length) << c.old.name;
    if (const auto* carrier = std::get_if<Body::Carrier>(&got.body.value)) {
      EXPECT_EQ(carrier->batches.at(0).count, c.first_count);
    }
    // Unfitted, the shells miss their old masses of 6.8 and 6.2 kg, so each gets a mass note
    // beginning with that figure.
    EXPECT_TRUE(std::ranges::any_of(notes, [&](const std::string& n) { return n.starts_with(c.old.name + ": mass 6."); }))
        << c.old.name;
  }

  // A hostile payload (hundreds of batches, each billions strong) stops when
  // the budget runs out, the same way every time.
  const Shell hostile = old_shell("h", 0.075, 6.8, 760, 0.9, cluster_of(4294967295u, 300));
  shell_model::ConversionBudget first;
  shell_model::ConversionBudget second;
  std::vector<std::string> notes;
  const ShellDesign a = shell_model::convert(hostile, std::nullopt, false, notes, first);
  const ShellDesign b = shell_model::convert(hostile, std::nullopt, false, notes, second);
  EXPECT_EQ(a, b);
  EXPECT_EQ(first.nodes, second.nodes);
  EXPECT_LT(first.nodes, 300u * 700u);  // too little left for another pass
}

TEST(ShellConvert, DeepPayloadsConvertWithoutRecursion) {
  Shell s = old_shell("grain", 0.01, 0.01, 100, 0.6, Warhead{});
  for (int level = 0; level < 200; ++level) {
    Warhead::Cluster c;
    // s is moved into the new payload and then assigned afresh, so the 200 levels are built
    // without copying the tree.
    c.payload.push_back(Submunition{1, std::move(s), 10, 0, false, false});
    s = old_shell("level", 0.075, 6.8, 760, 0.9, Warhead{std::move(c)});
  }
  const Converted got = convert(s);
  EXPECT_EQ(got.design.nesting(), 200u);
  // The innermost shell's notes come first, each cluster's after its payload's.
  EXPECT_TRUE(got.notes.front().starts_with("grain: ")) << got.notes.front();
  EXPECT_TRUE(got.notes.back().starts_with("level: ")) << got.notes.back();
}

TEST(ShellConvert, ChargeAndTheGunNamedInTheVelocityNote) {
  const Shell fast = old_shell("fast", 0.075, 6.8, 5000, 1.0, Warhead{});
  const std::string standard = "fast: velocity 5000 → 790 m/s from a standard gun (a full chamber is not enough)";
  const std::string own = "fast: velocity 5000 → 790 m/s from its 75 mm gun (a full chamber is not enough)";
  Gun broken = Gun::standard(0.075);
  // Spoils the recoil length and nothing else. The calibre still matches, so the note goes on
  // calling it the shell's own gun, and the 790 m/s and full charge are those of the standard one.
  broken.recoil_length = -1.0;
  // The note names the own gun when own_gun is set and the calibre matches; otherwise it speaks of
  // a standard gun. Without a gun there is no velocity to compare, so there is neither a note nor
  // a charge.
  const struct {
    std::optional<Gun> gun;
    bool own_gun;
    std::vector<std::string> notes;
  } cases[] = {
      {Gun::standard(0.075), true, {own}},
      {Gun::standard(0.075), false, {standard}},
      {Gun::standard(0.076), true, {standard}},  // 1 mm off: the standard gun serves
      {broken, true, {own}},                     // the right calibre, but it fails its check
      {broken, false, {standard}},
      {std::nullopt, true, {}},
  };
  for (const auto& c : cases) {
    const Converted got = convert(fast, c.gun, c.own_gun);
    EXPECT_EQ(got.notes, c.notes) << (c.gun ? json::to_string(*c.gun) : "no gun") << c.own_gun;
    EXPECT_EQ(got.design.charge_calibres, c.gun ? 4.5 : 0.0);
  }
  // A velocity the chamber can give takes no more powder than it needs.
  const Converted slow = convert(old_shell("slow", 0.075, 6.8, 600, 1.0, Warhead{}), Gun::standard(0.075), true);
  // The message is evaluated on failure only, when the list does have a first note to show.
  EXPECT_TRUE(slow.notes.empty()) << slow.notes.front();
  EXPECT_LT(slow.design.charge_calibres, 4.5);
  EXPECT_NEAR(slow.design.velocity(Gun::standard(0.075)), 600.0, 0.5);
  // Even a sliver of powder is given a case of half a calibre.
  const Converted crawl = convert(old_shell("crawl", 0.075, 6.8, 1, 1.0, Warhead{}), Gun::standard(0.075), true);
  EXPECT_EQ(crawl.design.charge_calibres, 0.5);
}

// ---------------------------------------------------------------------------
// Fitting and the default batch

// The searches derive a carrier's batch shells once and sum its batches from
// figures kept for the search; the results are pinned to those of deriving the
// whole tree at every step.
TEST(ShellFit, CarrierSearchesGiveTheFiguresOfTheFullDerivation) {
  // Refitting to 6.8 kg settles both length and cavity. The last digits are pinned so that a
  // shortcut in the search that rounds differently is caught.
  const ShellDesign cluster = shell_model::fit_carrier(*shell_model::stock_round("75 mm AP-cluster"), 6.8);
  EXPECT_EQ(cluster.length_calibres, 3.7852601509253745);
  EXPECT_EQ(cluster.cavity_length, 0.17505378595721027);
  EXPECT_EQ(cluster.derive().mass, 6.8000000000000007);
  const ShellDesign canister = shell_model::fit_carrier(*shell_model::stock_round("75 mm canister"), 5.0);
  EXPECT_EQ(canister.length_calibres, 2.6860506064064831);
  EXPECT_FALSE(canister.cavity_length);

  Warhead::Cluster payload;
  const Shell fast = old_shell("fast", 0.02, 0.12, 150, 0.3, Warhead{Warhead::ShapedCharge{3.5}},
                               Fuse{Fuse::Timed{2, true, 5}});
  const Shell ball = old_shell("ball", 0.015, 0.09, 120, 0.6, Warhead{});
  payload.payload = {Submunition{60, fast, 360, 0, false, false}, Submunition{400, ball, 20, 10, true, true},
                     Submunition{7, ball, 20, 10, false, false}};
  const Converted mixed =
      convert(old_shell("mixed", 0.152, 45.0, 600, 0.9, Warhead{payload}), Gun::standard(0.152), true);
  const auto& batches = std::get<Body::Carrier>(mixed.design.body.value).batches;
  // Of the 60, 400 and 7 asked for, only the batch of 400 is cut, to 89; that one is mirrored and
  // so counts twice.
  EXPECT_EQ((std::tuple{batches.at(0).count, batches.at(1).count, batches.at(2).count}), (std::tuple{60u, 89u, 7u}));
  EXPECT_EQ(mixed.design.length_calibres, 3.8743703168011034);
  EXPECT_EQ(mixed.design.cavity_length, 0.45373584412505463);
  EXPECT_EQ(mixed.design.charge_calibres, 2.002272098754263);
}

TEST(ShellFit, LengthAndCarrierSearches) {
  ShellDesign ball{"ball", 0.05, 7.0, Nose::Ball, 0.0, std::nullopt, Body{}, Fuse{}, 0.0};
  // A ball's length is fixed by its calibre, so there is nothing to search and the design comes
  // back unchanged, its 7 calibres included.
  EXPECT_EQ(shell_model::fit_length(ball, 1.0), ball);
  // Masses out of reach end at a limit of the length: 2 calibres for a pointed shell, 1 for a
  // blunt one, and 5 at the top. Between the limits the target is met; 8 kg falls near 3.83
  // calibres.
  EXPECT_NEAR(shell_model::fit_length(plain(), 0.0).length_calibres, 2.0, 1e-12);
  ShellDesign blunt = plain();
  blunt.nose = Nose::Blunt;
  EXPECT_NEAR(shell_model::fit_length(blunt, 0.0).length_calibres, 1.0, 1e-12);
  EXPECT_NEAR(shell_model::fit_length(plain(), 1e9).length_calibres, 5.0, 1e-12);
  const ShellDesign fitted = shell_model::fit_length(plain(), 8.0);
  EXPECT_NEAR(fitted.derive().mass, 8.0, 1e-9);

  const ShellDesign cluster = *shell_model::stock_round("75 mm AP-cluster");
  EXPECT_TRUE(shell_model::payload_fits(cluster));
  const ShellDesign refit = shell_model::fit_carrier(cluster, 6.8);
  EXPECT_TRUE(shell_model::payload_fits(refit));
  EXPECT_NEAR(refit.derive().mass, 6.8, 1e-6);
  // A batch wider than the bore never fits.
  EXPECT_FALSE(shell_model::payload_fits(carrier_of({batch_of(1, slug("wide", 0.06))})));
  // 60 mm in a bore of 55 mm: no length or cavity helps, so the cavity is left unset.
  EXPECT_FALSE(shell_model::fit_carrier(carrier_of({batch_of(1, slug("wide", 0.06))}), 6.8).cavity_length);
}

TEST(DefaultBatch, SuitsTheCavity) {
  const Batch b = Batch::default_for(carrier_of({}));
  EXPECT_EQ(b.shell.caliber, 0.022);  // 0.3 x 0.075 = 0.0225, down to the millimetre
  EXPECT_EQ(b.shell.name, "bomblet");
  // The full cavity, 0.23375 m, would take a bomblet of more than 10 calibres, so the length stops
  // at 3.
  EXPECT_EQ(b.shell.length_calibres, 3.0);
  EXPECT_EQ(b.shell.wall, 0.0011);
  EXPECT_EQ(b.count, 6u);
  EXPECT_EQ((std::tuple{b.spread_deg, b.direction_deg, b.throw_speed, b.mirrored, b.over_ground}),
            (std::tuple{60.0, 0.0, 100.0, false, false}));
  EXPECT_EQ(b.shell.body, (Body{Body::ShapedCharge{1.0, Liner::Standard}}));

  ShellDesign thick = carrier_of({});
  // Walls of half the calibre meet in the middle. With no bore to measure by, the bomblet falls
  // back to 20 mm.
  thick.wall = thick.caliber / 2.0;
  EXPECT_EQ(Batch::default_for(thick).shell.caliber, 0.02);  // no bore

  ShellDesign no_cavity = carrier_of({});
  // A set length of 0 is not the same as unset: nothing fits, and the bomblet takes its usual 3
  // calibres and a count of 1 rather than 0.
  no_cavity.cavity_length = 0.0;
  const Batch nc = Batch::default_for(no_cavity);
  EXPECT_EQ(nc.shell.length_calibres, 3.0);
  EXPECT_EQ(nc.count, 1u);  // not even two fit in nothing

  ShellDesign short_cavity = carrier_of({});
  short_cavity.cavity_length = 0.05;  // 2.27 calibres of a 22 mm bomblet
  // 0.05 / 0.022 = 2.2727..., kept to two decimals, which leaves the bomblet just inside the
  // cavity.
  EXPECT_EQ(Batch::default_for(short_cavity).shell.length_calibres, 2.27);
}

// ---------------------------------------------------------------------------
// JSON form

TEST(ShellJson, WrittenWithEveryKeyInOrder) {
  ShellDesign d = plain(Body{Body::ShapedCharge{1.0, Liner::Precision}}, Fuse{Fuse::Impact{}});
  d.charge_calibres = 2.5;
  // Written straight from the design, the keys follow field order; through a Value they come out
  // sorted by name, in the nested body too. Either way whole numbers keep their .0 and an unset
  // cavity is null.
  EXPECT_EQ(json::to_string(d),
            R"({"name":"plain","caliber":0.075,"length_calibres":4.0,"nose":"pointed","wall":0.01,)"
            R"("cavity_length":null,"body":{"type":"shaped_charge","standoff_calibres":1.0,"liner":"precision"},)"
            R"("fuse":{"type":"impact"},"charge_calibres":2.5})");
  EXPECT_EQ(json::to_string(json::to_value(d)),
            R"({"body":{"liner":"precision","standoff_calibres":1.0,"type":"shaped_charge"},"caliber":0.075,)"
            R"("cavity_length":null,"charge_calibres":2.5,"fuse":{"type":"impact"},"length_calibres":4.0,)"
            R"("name":"plain","nose":"pointed","wall":0.01})");
  EXPECT_EQ(json::to_string_pretty(Body{Body::Carrier{}}, "  "), "{\n  \"type\": \"carrier\",\n  \"batches\": []\n}");
  // A batch is written whole, defaults included.
  EXPECT_EQ(json::to_string(batch_of(2, slug("s", 0.02), 40.0)),
            R"({"count":2,"shell":{"name":"s","caliber":0.02,"length_calibres":3.0,"nose":"blunt","wall":0.0,)"
            R"("cavity_length":null,"body":{"type":"solid"},"fuse":{"type":"none"},"charge_calibres":0.0},)"
            R"("spread_deg":30.0,"direction_deg":0.0,"mirrored":false,"over_ground":false,"throw_speed":40.0})");

  // Negative zero compares equal but is written with its sign.
  ShellDesign neg = plain();
  neg.wall = -0.0;
  ShellDesign pos = plain();
  pos.wall = 0.0;
  EXPECT_EQ(neg, pos);
  EXPECT_NE(json::to_string(neg), json::to_string(pos));
}

TEST(ShellJson, OneLineTextNamesBodiesByTheirOwnNames) {
  ShellDesign d{"x", 0.075, 3.0, Nose::Capped, 0.01, 0.1, Body{Body::ShapedCharge{1.0, Liner::Standard}},
                Fuse{Fuse::Delayed{0.05, 0.1}}, 2.0};
  // Type and variant names appear capitalised here where the JSON has lower-case tags, and a set
  // optional is wrapped in Some.
  EXPECT_EQ(json::to_text(d),
            "ShellDesign { name: \"x\", caliber: 0.075, length_calibres: 3.0, nose: Capped, wall: 0.01, "
            "cavity_length: Some(0.1), body: ShapedCharge { standoff_calibres: 1.0, liner: Standard }, "
            "fuse: Delayed { delay_s: 0.05, sensitivity_m: 0.1 }, charge_calibres: 2.0 }");
  EXPECT_EQ(json::to_text(carrier_of({}).body), "Carrier { batches: [] }");
  EXPECT_EQ(json::to_text(Body{}), "Solid");
  // The text depends on the value alone: a different fuse setting, a different text.
  ShellDesign other = d;
  other.fuse = Fuse{Fuse::Delayed{0.05, 0.2}};
  EXPECT_NE(json::to_text(other), json::to_text(d));
}

TEST(ShellJson, NumbersThatAreNotFiniteAreWrittenAsNull) {
  for (const double bad : {nan, inf}) {
    ShellDesign d = plain();
    // JSON has no NaN or infinity. Null is also how an unset cavity is written, so the text reads
    // back without error as a full cavity and the bad number is lost.
    d.cavity_length = bad;
    const auto back = json::from_str<ShellDesign>(json::to_string(d));
    ASSERT_TRUE(back) << back.error();
    EXPECT_FALSE(back->cavity_length);
  }
  ShellDesign d = plain();
  d.caliber = inf;
  const std::string text = json::to_string(d);
  EXPECT_NE(text.find(R"("caliber":null)"), std::string::npos);
  // The calibre is a plain number, so here null is refused. Column 30 is the last letter of null.
  EXPECT_EQ(json::from_str<ShellDesign>(text).error(), "invalid type: null, expected f64 at line 1 column 30");
}

TEST(ShellJson, ReadingFormsAndDefaults) {
  const auto read = [](const std::string& text) {
    // Reads the text twice, straight and by way of a Value tree, and the two results must write
    // the same text. That comparison also catches the sign of a zero, which == does not see. A
    // failed straight read returns a default design so that the test goes on.
    auto r = json::from_str<ShellDesign>(text);
    EXPECT_TRUE(r) << text << ": " << r.error();
    auto tree = json::from_str<json::Value>(text);
    auto t = json::from_value<ShellDesign>(tree.value());
    EXPECT_TRUE(t) << text << ": " << t.error();
    if (r && t) {
      EXPECT_EQ(json::to_string(*r), json::to_string(*t));
    }
    return r.value_or(ShellDesign{});
  };
  const ShellDesign a = read(with_body(R"({"type":"solid"})"));
  EXPECT_EQ(a.charge_calibres, 0.0);
  EXPECT_FALSE(a.cavity_length);
  EXPECT_EQ(a.length_calibres, 3.0);
  // The array form goes by position; the ninth element may be missing and takes its default.
  EXPECT_EQ(read(R"(["a",0.075,3,"pointed",0.01,null,["solid"],["none"]])"), a);
  // A variant may be an object with its name as the key, keys may come in another order, and an
  // unknown key is skipped with all it holds.
  EXPECT_EQ(read(R"({"nose":{"capped":null},"skip":{"deep":[{"x":[1,2,{"y":null}]}]},"name":"a","caliber":0.075,)"
                 R"("length_calibres":3,"wall":0.01,"body":{"type":"solid"},"fuse":{"type":"none"}})")
                .nose,
            Nose::Capped);

  // The tag may stand anywhere; fields of a variant without any are ignored.
  EXPECT_EQ(read(with_body(R"({"liner":"precision","standoff_calibres":1,"type":"shaped_charge"})")).body,
            (Body{Body::ShapedCharge{1.0, Liner::Precision}}));
  const ShellDesign solid = read(with_body(R"({"type":"solid","liner":"precision"})"));
  EXPECT_EQ(json::to_string(solid.body), R"({"type":"solid"})");
  EXPECT_EQ(read(with_body(R"(["explosive"])")).body, Body{Body::Explosive{}});
  EXPECT_EQ(read(with_body(R"(["shaped_charge",0.5,"standard"])")).body,
            (Body{Body::ShapedCharge{0.5, Liner::Standard}}));
  EXPECT_EQ(read(with_body(R"({"type":"carrier","batches":[]})")).body, Body{Body::Carrier{}});
  EXPECT_EQ(read(with_body(R"(["carrier",[]])")).body, Body{Body::Carrier{}});

  // Inside a batch everything is read from set-aside content: tags may be
  // indexes, a nose or a liner an object holding an empty object.
  const ShellDesign nested = read(with_batch(
      R"({"count":1,"spread_deg":60,"throw_speed":1,"shell":{"name":"b","caliber":0.02,"length_calibres":3,)"
      R"("nose":{"ball":{}},"wall":0,"body":{"type":3,"batches":[]},"fuse":{"type":1}}})"));
  // Index 3 is the carrier and index 1 the impact fuse. Outside a batch an index is refused as a
  // body's tag, which the refusal test pins.
  const Batch& b = std::get<Body::Carrier>(nested.body.value).batches.at(0);
  EXPECT_EQ(b.shell.nose, Nose::Ball);
  EXPECT_EQ(b.shell.body, Body{Body::Carrier{}});
  EXPECT_EQ(b.shell.fuse, Fuse{Fuse::Impact{}});
  EXPECT_EQ((std::tuple{b.spread_deg, b.direction_deg, b.mirrored, b.over_ground}), (std::tuple{60.0, 0.0, false, false}));
  const ShellDesign liner = read(with_body(R"({"type":"shaped_charge","standoff_calibres":1,"liner":{"precision":{}}})"));
  EXPECT_EQ(std::get<Body::ShapedCharge>(liner.body.value).liner, Liner::Precision);
  // All seven batch fields by position; the direction and the two flags, optional in object form,
  // differ from their defaults here so that a dropped value would show.
  const ShellDesign as_array = read(with_batch(std::string("[2,") + std::string(small_shell) + ",10,20,true,true,30]"));
  EXPECT_EQ(std::get<Body::Carrier>(as_array.body.value).batches.at(0),
            (Batch{2, ShellDesign{"b", 0.02, 3.0, Nose::Pointed, 0.0, std::nullopt, Body{}, Fuse{}, 0.0}, 10.0,
                   20.0, true, true, 30.0}));
  // The largest count 32 bits hold is read as it is; one more is refused in the next test.
  EXPECT_EQ(std::get<Body::Carrier>(read(with_batch(R"({"count":4294967295,"spread_deg":0,"throw_speed":1,"shell":)" +
                                                    std::string(small_shell) + "}"))
                                        .body.value)
                .batches.at(0)
                .count,
            4294967295u);
}

TEST(ShellJson, RefusalsInTheReadersWords) {
  const std::string shell(small_shell);
  // Each text is paired with the sentence that refuses it. Where several fields are missing the
  // first in field order is named: with both wall and body absent, the error speaks of wall.
  const std::pair<std::string, std::string_view> cases[] = {
      {R"({"name":"a","caliber":0.075,"length_calibres":3,"nose":"pointed","wall":0.01,"body":{"type":"solid"}})",
       "missing field `fuse`"},
      {R"({"name":"a","caliber":0.075,"length_calibres":3,"nose":"pointed","fuse":{"type":"none"}})",
       "missing field `wall`"},
      {R"({"name":"a","caliber":0.075,"length_calibres":3,"nose":"pointed","wall":0.01,"fuse":{"type":"none"}})",
       "missing field `body`"},
      {R"({"name":"a","caliber":0.075,"length_calibres":3,"nose":"Capped","wall":0.01,"body":{"type":"solid"},"fuse":{"type":"none"}})",
       "unknown variant `Capped`, expected one of `pointed`, `capped`, `blunt`, `ball`"},
      {R"({"name":"a","caliber":0.075,"length_calibres":3,"nose":{"capped":{}},"wall":0.01,"body":{"type":"solid"},"fuse":{"type":"none"}})",
       "invalid type: map, expected unit"},
      {R"(["a",0.075,3,"pointed",0.01,null,{"type":"solid"}])",
       "invalid length 7, expected struct ShellDesign with 9 elements"},
      {R"("a")", "invalid type: string \"a\", expected struct ShellDesign"},
      {with_body(R"({"type":"shaped_charge","standoff_calibres":1})"), "missing field `liner`"},
      {with_body(R"({"type":"shaped_charge","liner":"standard"})"), "missing field `standoff_calibres`"},
      {with_body(R"({"type":"carrier"})"), "missing field `batches`"},
      {with_body(R"({"type":"carrier","batches":{}})"), "invalid type: map, expected a sequence"},
      {with_body(R"("solid")"), "invalid type: string \"solid\", expected internally tagged enum Body"},
      {with_body("null"), "invalid type: null, expected internally tagged enum Body"},
      {with_body(R"({"type":"Solid"})"),
       "unknown variant `Solid`, expected one of `solid`, `explosive`, `shaped_charge`, `carrier`"},
      {with_body("[]"), "missing field `type`"},
      {with_body(R"(["explosive",1])"), "invalid length 1, expected 0 elements in sequence"},
      {with_body(R"(["shaped_charge",0.5])"), "invalid length 1, expected struct variant Body::shaped_charge with 2 elements"},
      {with_body(R"({"type":3,"batches":[]})"), "invalid type: integer `3`, expected variant identifier"},
      {with_body(R"({"type":"shaped_charge","standoff_calibres":1,"liner":"Precision"})"),
       "unknown variant `Precision`, expected `standard` or `precision`"},
      {with_body(R"({"type":"shaped_charge","standoff_calibres":1,"liner":{}})"),
       "invalid value: map, expected map with a single key"},
      {with_body(R"({"type":"shaped_charge","standoff_calibres":1,"liner":{"standard":null,"precision":null}})"),
       "invalid value: map, expected map with a single key"},
      {with_batch(R"({"spread_deg":0,"throw_speed":1})"), "missing field `count`"},
      {with_batch(R"({"count":1,"spread_deg":0})"), "missing field `shell`"},
      {with_batch(R"({"count":1,"spread_deg":0,"shell":)" + shell + "}"), "missing field `throw_speed`"},
      {with_batch(R"({"count":6.0,"spread_deg":0,"throw_speed":1,"shell":)" + shell + "}"),
       "invalid type: floating point `6.0`, expected u32"},
      {with_batch(R"({"count":-1,"spread_deg":0,"throw_speed":1,"shell":)" + shell + "}"),
       "invalid value: integer `-1`, expected u32"},
      {with_batch(R"({"count":4294967296,"spread_deg":0,"throw_speed":1,"shell":)" + shell + "}"),
       "invalid value: integer `4294967296`, expected u32"},
      {with_batch(R"({"count":1,"mirrored":null,"spread_deg":0,"throw_speed":1,"shell":)" + shell + "}"),
       "invalid type: null, expected a boolean"},
      {with_batch("[2," + shell + ",10,20,true,true]"), "invalid length 6, expected struct Batch with 7 elements"},
      {with_batch("null"), "invalid type: null, expected struct Batch"},
      {with_batch(R"({"count":1,"spread_deg":0,"throw_speed":1,"shell":{"name":"b","caliber":0.02,"length_calibres":3,)"
                  R"("nose":"ball","wall":0,"body":{"type":4},"fuse":{"type":1}}})"),
       "invalid value: integer `4`, expected variant index 0 <= i < 4"},
  };
  for (const auto& [text, sentence] : cases) {
    const auto from_text = json::from_str<ShellDesign>(text);
    ASSERT_FALSE(from_text) << text;
    // The text reader adds a position; its column is not pinned, so only the start is compared. A
    // tree has no positions, and its sentence must match whole.
    EXPECT_TRUE(from_text.error().starts_with(std::string(sentence) + " at line 1 column ")) << from_text.error();
    const auto tree = json::from_str<json::Value>(text);
    ASSERT_TRUE(tree) << text;
    const auto from_tree = json::from_value<ShellDesign>(*tree);
    // error() may be called only on a failed read, so a successful one is shown as "(read)" and
    // fails the comparison.
    EXPECT_EQ(from_tree ? std::string("(read)") : from_tree.error(), sentence) << text;
  }
  // Too many elements and a tag given twice are refused by the text reader; the wording is left
  // open.
  EXPECT_FALSE(json::from_str<ShellDesign>(R"(["a",0.075,3,"pointed",0.01,null,["solid"],["none"],1,2])"));
  EXPECT_FALSE(json::from_str<ShellDesign>(with_body(R"({"type":"solid","type":"solid"})")));
  EXPECT_FALSE(json::from_str<ShellDesign>(with_batch("[2," + shell + ",10,20,true,true,30,1]")));
}

TEST(ShellJson, NestedCarriersSurviveEveryFormAndCopy) {
  ShellDesign innermost = *shell_model::stock_round("75 mm HE proximity");
  // A set cavity, a mirrored batch and a charge make these values differ from their defaults, so
  // that losing one of them in any form shows up.
  innermost.cavity_length = 0.1;
  ShellDesign middle = carrier_of({batch_of(2, innermost, 80.0, true), batch_of(5, slug(), 120.0)}, "middle");
  ShellDesign outer = carrier_of({batch_of(3, middle, 60.0)}, "outer");
  outer.charge_calibres = 3.25;
  EXPECT_EQ(json::from_str<ShellDesign>(json::to_string(outer)).value(), outer);
  EXPECT_EQ(json::from_str<ShellDesign>(json::to_string_pretty(outer, "\t")).value(), outer);
  EXPECT_EQ(json::from_value<ShellDesign>(json::to_value(outer)).value(), outer);

  ShellDesign copy = outer;
  // The reference points into the copy, one carrier down. If copies shared their batches, the new
  // name would appear in the original as well.
  auto& copied_middle = std::get<Body::Carrier>(copy.body.value).batches[0].shell;
  std::get<Body::Carrier>(copied_middle.body.value).batches[0].shell.name = "changed";
  EXPECT_NE(copy, outer);
  EXPECT_EQ(std::get<Body::Carrier>(std::get<Body::Carrier>(outer.body.value).batches[0].shell.body.value)
                .batches[0]
                .shell.name,
            "75 mm HE proximity");
}

TEST(ShellEquality, FieldsListsAndNumbers) {
  const Batch a = batch_of(1, slug("a"));
  const Batch b = batch_of(1, slug("b"));
  EXPECT_NE(carrier_of({a, b}), carrier_of({b, a}));
  EXPECT_NE(carrier_of({a}), carrier_of({b}));
  EXPECT_EQ(carrier_of({a, b}), carrier_of({a, b}));
  const Body nan_standoff{Body::ShapedCharge{nan, Liner::Standard}};
  // Numbers compare as IEEE has it, so a design holding NaN, in its body or its cavity length,
  // differs from itself.
  EXPECT_NE(nan_standoff, nan_standoff);
  ShellDesign with_nan = plain();
  with_nan.cavity_length = nan;
  EXPECT_NE(with_nan, with_nan);
  ShellDesign set = plain();
  set.cavity_length = 0.0;
  EXPECT_NE(set, plain());  // a set cavity of 0 is not the full cavity
}

// ---------------------------------------------------------------------------
// What the fixes work with

TEST(ShellFixSummaries, BatchesAsStored) {
  const ShellDesign d = carrier_of({batch_of(3, slug("x"), 100.0, true), batch_of(0, slug("y"), -2.0)});
  const auto& batches = std::get<Body::Carrier>(d.body.value).batches;
  EXPECT_EQ(shell_fix::batch_counts(batches), (std::vector<std::uint32_t>{3, 0}));  // not doubled
  EXPECT_EQ(shell_fix::batch_shell_names(batches), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(shell_fix::batch_throw_speeds(batches), (std::vector<double>{100.0, -2.0}));
  EXPECT_TRUE(shell_fix::batch_counts({}).empty());
}

TEST(ShellFixSummaries, ScaledCountsKeepOneAndNeverGrow) {
  const std::vector<std::uint32_t> counts{10, 3, 1, 0, 4294967295u};
  // The product is rounded down, then raised to at least 1: 3 x 0.5 = 1.5 gives 1 and 10 x 0.99 =
  // 9.9 gives 9. A stored 0 also becomes 1, even at factor 1. Factors above 1 act as 1, infinity
  // included, and zero, negative and NaN factors leave one shell in each batch.
  const std::pair<double, std::vector<std::uint32_t>> cases[] = {
      {0.5, {5, 1, 1, 1, 2147483647u}},
      {0.99, {9, 2, 1, 1, 4252017622u}},
      {2.0, {10, 3, 1, 1, 4294967295u}},
      {1.0, {10, 3, 1, 1, 4294967295u}},
      {0.0, {1, 1, 1, 1, 1}},
      {-3.0, {1, 1, 1, 1, 1}},
      {nan, {1, 1, 1, 1, 1}},
      {inf, {10, 3, 1, 1, 4294967295u}},
  };
  for (const auto& [factor, scaled] : cases) EXPECT_EQ(shell_fix::scaled_counts(counts, factor), scaled) << factor;
}

}  // namespace
}  // namespace sim::shell_model_test
