/*
 * These tests run shell designs through the checks, the advisories, the single fixes and the whole
 * repair loop of shell_fix. Small builders make sound designs, and a case spoils a copy in one or
 * more places. The designs are then read with find_all, problems_for or advisories, or changed in
 * place with apply_fix and fix_all_for. A path is a list of batch indexes leading from the outer
 * shell down to a nested one, and an empty path means the outer shell itself. Expected sentences
 * and orders are compared word for word, so rewording a fix or reordering the checks shows up
 * here.
 */
#include "sim/shell/shell_fix.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sim/core/json.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::shell_fix_repair_test {
namespace {

using namespace shell_fix;
using Path = std::vector<std::size_t>;

// ---------------------------------------------------------------------------
// Fixtures: a few sound designs that each case breaks in one place.

ShellDesign design(std::string name, double caliber, double length, Nose nose, double wall, Body body, Fuse fuse,
                   double charge) {
  // The string, body and fuse come in by value and are moved, so a builder can hand over
  // temporaries without a copy of nested batches.
  ShellDesign s;
  s.name = std::move(name);
  s.caliber = caliber;
  s.length_calibres = length;
  s.nose = nose;
  s.wall = wall;
  // No cavity length is given here. A case that needs a certain one sets it after this call, as
  // canister() does.
  s.cavity_length.reset();
  s.body = std::move(body);
  s.fuse = std::move(fuse);
  s.charge_calibres = charge;
  return s;
}

Body solid_body() { return Body{Body::Solid{}}; }
Body explosive_body() { return Body{Body::Explosive{}}; }
Body shaped_body(double standoff) { return Body{Body::ShapedCharge{standoff, Liner::Standard}}; }
Body carrier_body(std::vector<Batch> batches) { return Body{Body::Carrier{std::move(batches)}}; }
Fuse impact() { return Fuse{Fuse::Impact{}}; }

// 75 mm, 4 calibres, a 7.5 mm wall: a valid explosive shell just under a quarter TNT.
ShellDesign he75() { return design("75 mm HE", 0.075, 4.0, Nose::Pointed, 0.0075, explosive_body(), impact(), 3.0); }
// The zero wall and the default fuse belong together: the case of a fused solid shot adds a wall
// and an impact fuse to this one and gets NoRoomForFuse.
ShellDesign solid75() { return design("75 mm AP", 0.075, 3.0, Nose::Pointed, 0.0, solid_body(), Fuse{}, 3.0); }
// A 15 mm steel ball: the smallest thing a carrier holds.
ShellDesign slug() { return design("slug", 0.015, 1.0, Nose::Ball, 0.0, solid_body(), Fuse{}, 0.0); }

// Mirroring is off because it doubles a batch: 9 slugs count as 18 once a test turns it on. The
// throw speed is a parameter because faster throws need more TNT and so take room from the
// payload.
Batch batch(ShellDesign shell, std::uint32_t count, double throw_speed = 100.0) {
  Batch b;
  b.count = count;
  b.shell = std::move(shell);
  b.spread_deg = 20.0;
  b.direction_deg = 0.0;
  b.mirrored = false;
  b.over_ground = false;
  b.throw_speed = throw_speed;
  return b;
}

// A 75 mm carrier whose 30.5 mm cavity (45 mm across) holds six slugs and
// the TNT that throws them, but not seven.
ShellDesign canister(std::uint32_t slugs) {
  // The bore is 75 mm less two walls of 15 mm, which gives the 45 mm. Changing calibre, wall or
  // cavity moves the limit of six slugs on which several tests below rest.
  ShellDesign c = design("canister", 0.075, 4.0, Nose::Blunt, 0.015, carrier_body({batch(slug(), slugs)}), impact(), 3.0);
  c.cavity_length = 0.0305;
  return c;
}

// A carrier roomy enough for anything the cases below put in it.
ShellDesign roomy(std::vector<Batch> batches) {
  // 300 mm less two 15 mm walls leaves a bore of 270 mm, and the body is 1.5 m long, so room does
  // not add a second problem to the one a case is about.
  return design("roomy", 0.3, 5.0, Nose::Blunt, 0.015, carrier_body(std::move(batches)), impact(), 3.0);
}

// `levels` carriers, each holding the next; the innermost holds one slug.
ShellDesign chain(int levels, double caliber = 0.8) {
  // Built from the inside out: inner starts as the slug, and each round of the loop wraps it in
  // one more carrier.
  ShellDesign inner = slug();
  // Counting down makes level 0 the last one built, so it is the outermost shell and the one
  // returned.
  for (int i = levels - 1; i >= 0; --i) {
    // Each level is half as wide as the one around it. chain(3) makes carriers of 200, 400 and 800
    // mm, and with walls of a twentieth the bore is 0.9 of the calibre, wide enough for the next.
    const double d = caliber * std::pow(0.5, i);
    // Only level 0 gets gunpowder, since a charge in a nested shell is a problem of its own
    // (ChargeInSubmunition).
    ShellDesign c = design(fmt::format("level {}", i), d, 5.0, Nose::Blunt, 0.05 * d, carrier_body({batch(inner, 1)}),
                           impact(), i == 0 ? 3.0 : 0.0);
    inner = std::move(c);
  }
  // After the last round inner holds level 0, or the bare slug if levels is 0.
  return inner;
}

// The reference points into s, so writing through it edits the design in place. A shell that is no
// carrier throws from std::get, and an index past the last batch throws from at().
Batch& batch_of(ShellDesign& s, std::size_t i) { return std::get<Body::Carrier>(s.body.value).batches.at(i); }

// Only calibre and breech are free, as the chamber tests differ in nothing else; barrel and recoil
// just scale with the calibre.
Gun gun(double caliber, double breech) {
  Gun g;
  g.caliber = caliber;
  g.barrel_length = 48 * caliber;
  g.breech_length = breech;
  g.recoil_length = 4.5 * caliber;
  return g;
}

// Used where rule, path or text matter. Tests that look at the offered fixes call problems_for
// instead.
std::vector<Problem> check(const ShellDesign& s, std::span<const Gun> guns = {}) { return s.find_all(guns); }
bool valid(const ShellDesign& s, std::span<const Gun> guns = {}) { return s.is_valid_for(guns); }

// Order and duplicates are kept, so a comparison with this list also pins the order in which the
// checks report.
std::vector<Rule> rules_of(const std::vector<Problem>& problems) {
  std::vector<Rule> out;
  for (const Problem& p : problems) out.push_back(p.rule);
  return out;
}

// Gives the first match, or null. The pointer goes into the caller's vector, so the vector needs a
// name if the result is used after the statement; a temporary will do only for a comparison with
// null on the spot.
const Problem* find_rule(const std::vector<Problem>& problems, Rule r) {
  for (const Problem& p : problems)
    if (p.rule == r) return &p;
  return nullptr;
}

// The same share that the TooMuchTnt advisory prints as a percentage and that its limit of a
// quarter is measured against.
double tnt_share(const ShellDesign& s) {
  const Derived d = s.derive();
  return d.tnt_kg / d.mass;
}

// ---------------------------------------------------------------------------
// The fixtures and the rule this module adds

TEST(ShellFixRules, SoundDesignsHaveNoProblem) {
  EXPECT_TRUE(valid(he75()));
  EXPECT_TRUE(valid(solid75()));
  // Six slugs is the most this canister holds, so this also guards the upper edge of the payload
  // rule.
  EXPECT_TRUE(valid(canister(6)));
  EXPECT_TRUE(valid(chain(3)));
  // A blunt shell may be one calibre long.
  ShellDesign blunt = he75();
  blunt.nose = Nose::Blunt;
  blunt.length_calibres = 1.0;
  EXPECT_TRUE(check(blunt).empty());
  // The fired shell's fuse may be set by the gunner.
  ShellDesign aimed = he75();
  // The second value hands the time to the gunner. The same setting in a nested shell is refused
  // as AimSetSubmunition.
  aimed.fuse = Fuse{Fuse::Timed{1.0, true, 0.0}};
  EXPECT_TRUE(check(aimed).empty());
}

// Each stock round has to come through three ways: no problem, no advisory, and a repair that
// changes nothing. A rule made stricter than the stock rounds allow fails here.
TEST(ShellFixRules, EveryStockRoundIsValidInTheStandardGun) {
  for (const ShellDesign& s : shell_model::stock_rounds()) {
    // The gun is made for the round's own calibre, so the rules that compare a round with guns
    // have one to judge it by.
    const std::vector<Gun> guns{Gun::standard(s.caliber)};
    EXPECT_EQ(rules_of(check(s, guns)), std::vector<Rule>{}) << s.name;
    EXPECT_TRUE(s.advisories().empty()) << s.name;
    // The repair works in place, so it gets a copy and the result can be compared with the
    // untouched round.
    ShellDesign repaired = s;
    EXPECT_TRUE(repaired.fix_all_for(guns).changes.empty()) << s.name;
    EXPECT_EQ(repaired, s) << s.name;
  }
}

TEST(ShellFixRules, SubmunitionsAreCountedThroughEveryLevel) {
  ShellDesign inner = design("pod", 0.1, 5.0, Nose::Blunt, 0.005, carrier_body({batch(slug(), 9)}), impact(), 0.0);
  batch_of(inner, 0).mirrored = true;
  ShellDesign outer = design("mother", 1.0, 5.0, Nose::Blunt, 0.05, carrier_body({batch(inner, 50)}), impact(), 3.0);
  // 50 pods, each with 18 slugs: 50 + 900.
  EXPECT_EQ(outer.submunition_count(), 950u);
  EXPECT_EQ(find_rule(check(outer), Rule::TooManySubmunitions), nullptr);
  // A pod counts as itself plus its 18 slugs, 19 in all. 52 pods make 988, so 53 is the first
  // count over the limit of 1000.
  batch_of(outer, 0).count = 53;  // 53 x 19 = 1007
  const std::vector<Problem> over = check(outer);
  const Problem* p = find_rule(over, Rule::TooManySubmunitions);
  ASSERT_NE(p, nullptr);
  // The total belongs to the outer shell, so the path is empty even though most of the slugs sit
  // one level down.
  EXPECT_TRUE(p->path.empty());
  EXPECT_EQ(p->text, "a shell can carry at most 1000 sub-munitions, nested ones included (this one carries 1007)");
  // Counts that would wrap a 64-bit total saturate instead of looking small.
  ShellDesign hostile = slug();
  // A mirrored batch of the largest 32-bit count is nearly 2^33 shells. The second level
  // multiplies that to about 2^66, past 64 bits, and the third checks that a total already at the
  // maximum stays there.
  for (int level = 0; level < 3; ++level) {
    hostile = roomy({batch(hostile, std::numeric_limits<std::uint32_t>::max())});
    batch_of(hostile, 0).mirrored = true;
  }
  EXPECT_EQ(hostile.submunition_count(), std::numeric_limits<std::uint64_t>::max());
  const std::vector<Problem> hostile_problems = check(hostile);
  EXPECT_NE(find_rule(hostile_problems, Rule::TooManySubmunitions), nullptr);
}

TEST(ShellFixAdvisories, TooMuchTntAboveAQuarter) {
  ShellDesign s = he75();
  // 3.75 mm is a twentieth of 75 mm, the thinnest wall allowed, so the shell gets heavy in TNT
  // while staying valid.
  s.wall = 0.00375;
  s.cavity_length = 0.205;
  // The two bounds keep the share where it rounds to the 30% in the expected text. If the mass
  // model shifts, this fails first and points at the fixture.
  ASSERT_GT(tnt_share(s), 0.295);
  ASSERT_LT(tnt_share(s), 0.305);
  // An advisory is not a problem: the shell is still valid, and only advisories() mentions it.
  EXPECT_TRUE(valid(s));
  const std::vector<Problem> found = s.advisories();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].rule, Rule::TooMuchTnt);
  EXPECT_EQ(found[0].text,
            "it is 30% TNT by mass; real explosive rounds carry up to about 25% (the heaviest stock round, the 152 "
            "mm HE, has 13%)");
  // Its fixes: a thicker wall, a shorter cavity; each leaves at most a quarter.
  ASSERT_EQ(found[0].fixes.size(), 2u);
  for (const FixAction& f : found[0].fixes) {
    ShellDesign fixed = s;
    // The empty path applies the fix to the shell itself. Each fix starts from a new copy, so each
    // must be enough alone.
    ASSERT_TRUE(fixed.apply_fix({}, f));
    EXPECT_LE(tnt_share(fixed), 0.25) << f.describe();
  }
  // Inside a carrier the advisory carries the path and no name.
  ShellDesign bomblet = s;
  // A nested shell carries no gunpowder, so the charge is taken out before this one goes into a
  // batch.
  bomblet.charge_calibres = 0.0;
  ShellDesign c = design("big", 0.5, 5.0, Nose::Blunt, 0.05, carrier_body({batch(he75(), 1), batch(bomblet, 1)}),
                         impact(), 3.0);
  const std::vector<Problem> nested = c.advisories();
  ASSERT_EQ(nested.size(), 1u);
  // The shell in batch 0 is under a quarter and gives no advisory, so the only one must come from
  // index 1.
  EXPECT_EQ(nested[0].path, Path{1});
  EXPECT_EQ(nested[0].text, found[0].text);
}

// The largest cavity at which the shell is at most a quarter TNT: a
// bisection over the doubles lands on a cavity of exactly 0.25.
ShellDesign exactly_a_quarter() {
  // Wall and calibre match the 30% shell of the advisory test, so the cavity found here can be
  // offered as a fix for that shell.
  ShellDesign s = he75();
  s.wall = 0.00375;
  // The search keeps lo at a cavity whose share is at most a quarter and hi at one above it. Both
  // ends must start that way, or it closes in on the wrong place.
  double lo = 0.15, hi = 0.23;
  // Far more halvings than a double can resolve. Once lo and hi are neighbours, mid rounds to one
  // of them and the remaining rounds change nothing.
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    // The share is worked out from the shell, so the trial cavity must be stored before the
    // comparison.
    s.cavity_length = mid;
    (tnt_share(s) <= 0.25 ? lo : hi) = mid;
  }
  // The shell still holds the last cavity tried, which may be the one just over the limit, so the
  // good end is put back.
  s.cavity_length = lo;
  return s;
}

TEST(ShellFixAdvisories, AQuarterExactlyIsFine) {
  const ShellDesign s = exactly_a_quarter();
  // Asserted as an exact equality, because a share merely close to a quarter would not show that
  // the limit itself is allowed.
  ASSERT_EQ(tnt_share(s), 0.25);
  EXPECT_TRUE(s.advisories().empty());
}

// ---------------------------------------------------------------------------
// Stored form

TEST(ShellFixRecords, FixesAndProblemsHaveOneStoredForm) {
  const FixAction counts{FixAction::SetCounts{{"slug"}, {7}, {6}}};
  // Pins the key names and their order as well as the values; stored designs and reports depend on
  // this form.
  EXPECT_EQ(json::to_string(counts), R"({"type":"SetCounts","names":["slug"],"old":[7],"new":[6]})");
  const FixAction fixes[] = {counts,
                             {FixAction::SetNumber{DesignNumber::Wall, 0.0038}},
                             {FixAction::SetNose{Nose::Blunt}},
                             {FixAction::ShrinkSub{1, "bomblet", 0.02, 0.016}},
                             {FixAction::Flatten{2, true}},
                             {FixAction::SetFuse{Fuse{Fuse::Delayed{0.0025, 0.015}}}}};
  // Compared with ==, so numbers such as 0.0038 and 0.0025 must come back as the very same
  // doubles.
  for (const FixAction& f : fixes) EXPECT_EQ(json::from_str<FixAction>(json::to_string(f)).value(), f);
  // Ten slugs in the canister that holds six give a problem with fixes attached, so the nested
  // fixes go through the stored form too.
  Problem p = canister(10).problems_for({}).at(0);
  EXPECT_EQ(json::from_str<Problem>(json::to_string(p)).value(), p);
}

// ---------------------------------------------------------------------------
// Applying fixes

TEST(ShellFixApply, RefusalsLeaveTheDesignAsItWas) {
  using F = FixAction;
  struct Case {
    const char* why;
    ShellDesign design;
    Path path;
    FixAction fix;
  };
  // Each row is a fix that cannot apply to its design: a path or batch index that leads nowhere, a
  // value the body or fuse does not have, lists of the wrong length, or a size of 0.
  const Case cases[] = {
      {"a path through a shell that is no carrier", he75(), {0}, {F::MakeSolid{}}},
      {"an index past the last batch", canister(3), {1}, {F::MakeSolid{}}},
      {"a stand-off on an explosive shell", he75(), {}, {F::SetNumber{DesignNumber::StandoffCalibres, 1.0}}},
      {"a fuse time without a time fuse", he75(), {}, {F::SetNumber{DesignNumber::FuseTime, 1.0}}},
      // Filling a ball would change its body and then refuse.
      {"TNT in a ball", [] { auto s = solid75(); s.nose = Nose::Ball; s.wall = 0.0001; return s; }(), {},
       {F::MakeExplosive{}}},
      {"counts for another number of batches", canister(3), {}, {F::SetCounts{{"a", "b"}, {3, 3}, {1, 1}}}},
      {"counts for a shell without batches", he75(), {}, {F::SetCounts{{"a"}, {3}, {1}}}},
      {"speeds for another number of batches", canister(3), {}, {F::SetThrowSpeeds{{100}, {}}}},
      {"shrinking to nothing", canister(3), {}, {F::ShrinkSub{0, "slug", 0.015, 0.0}}},
      {"shrinking a batch that is not there", canister(3), {}, {F::ShrinkSub{1, "slug", 0.015, 0.01}}},
      {"a length for a batch that is not there", canister(3), {}, {F::SubLength{2, "slug", 1, 2}}},
      {"a spread on a shell without batches", he75(), {}, {F::SetSpread{0, 10}}},
      {"a direction for a batch that is not there", canister(3), {}, {F::SetDirection{1, 10}}},
      {"a batch for a shell that carries nothing", he75(), {}, {F::AddBatch{}}},
  };
  for (const Case& c : cases) {
    ShellDesign s = c.design;
    EXPECT_FALSE(s.apply_fix(c.path, c.fix)) << c.why;
    // apply_fix must refuse without a trace. A fix that writes a field and only then finds it
    // cannot go on would return false and still fail here.
    EXPECT_EQ(s, c.design) << c.why;
  }
}

// ---------------------------------------------------------------------------
// The filter

TEST(ShellFixFilter, TheTntShareIsJudgedOnTheShellItself) {
  ShellDesign s = he75();
  s.wall = 0.00375;
  s.cavity_length = 0.205;
  const std::vector<Problem> found = s.advisories();
  ASSERT_EQ(found.size(), 1u);
  const Problem& advisory = found[0];
  // The largest cavity still allowed, so the fix lands exactly on the limit and must count as
  // taking effect.
  const double quarter = *exactly_a_quarter().cavity_length;
  EXPECT_TRUE(fix_takes_effect(s, advisory, {}, {FixAction::SetNumber{DesignNumber::CavityLength, quarter}}));
  ShellDesign over = s;
  // About 26% is better than 30% but still over a quarter. A fix has to end the advisory, not just
  // lessen it.
  over.cavity_length = 0.1915;
  ASSERT_GT(tnt_share(over), 0.255);
  ASSERT_LT(tnt_share(over), 0.265);
  EXPECT_FALSE(fix_takes_effect(s, advisory, {}, {FixAction::SetNumber{DesignNumber::CavityLength, 0.1915}}));
  EXPECT_TRUE(fix_takes_effect(s, advisory, {}, {FixAction::MakeSolid{}}));
}

// ---------------------------------------------------------------------------
// Proposals

struct ProposalCase {
  const char* why;
  // A function rather than a finished design, so a row can spoil a fixture with a few statements
  // on the spot.
  std::function<ShellDesign()> make;
  Rule rule;
  std::vector<std::string> fixes;  // the sentences of the fixes offered, in order
};

TEST(ShellFixProposals, CandidatesByRule) {
  // Puts a sound 30 mm bomblet in a roomy carrier after the caller's change to it. The same fault
  // can thus be tried nested, where some defaults differ: a NaN calibre becomes 20 mm there and 75
  // mm at the top.
  const auto sub_with = [](auto change) {
    ShellDesign b = he75();
    b.name = "bomblet";
    b.caliber = 0.03;
    b.wall = 0.003;
    b.charge_calibres = 0.0;
    change(b);
    return roomy({batch(b, 2)});
  };
  // Numbers out of range go to the nearest limit, and NaN goes to a default. A calibre of 1500 mm
  // becomes 1000 mm. Wall limits follow the calibre: 2 mm on 60 mm is raised to 3 mm, a twentieth,
  // and 45 mm on 100 mm is cut to 40 mm, two fifths.
  const ProposalCase cases[] = {
      {"a NaN calibre at the top", [] { auto s = he75(); s.caliber = NAN; return s; }, Rule::CalibreOutOfRange,
       {"Set the calibre to 75 mm"}},
      {"a NaN calibre inside", [&] { return sub_with([](ShellDesign& b) { b.caliber = NAN; }); },
       Rule::CalibreOutOfRange, {"Set the calibre to 20 mm"}},
      {"too big a calibre", [] { auto s = solid75(); s.caliber = 1.5; return s; }, Rule::CalibreOutOfRange,
       {"Set the calibre to 1000 mm"}},
      {"a NaN length", [] { auto s = he75(); s.length_calibres = NAN; return s; }, Rule::LengthOutOfRange,
       {"Make it 3 calibres long"}},
      {"seven calibres", [] { auto s = he75(); s.length_calibres = 7; return s; }, Rule::LengthOutOfRange,
       {"Make it 5 calibres long"}},
      {"a 2 mm wall on 60 mm", [] { auto s = he75(); s.caliber = 0.06; s.wall = 0.002; return s; },
       Rule::WallTooThin, {"Make the wall 3 mm thick"}},
      {"a 45 mm wall on 100 mm", [] { auto s = he75(); s.caliber = 0.1; s.wall = 0.045; return s; },
       Rule::WallTooThick, {"Make the wall 40 mm thick"}},
      {"a ball with a body is made solid or given a blunt nose",
       [] { auto s = he75(); s.nose = Nose::Ball; return s; }, Rule::SolidBall,
       {"Make it a solid shot", "Give it a blunt nose"}},
      {"TNT cannot go into a ball", [] { auto s = he75(); s.nose = Nose::Ball; return s; }, Rule::NoRoomForFuse,
       {"Remove the fuse"}},
      {"a fused solid shot", [] { auto s = solid75(); s.wall = 0.0075; s.fuse = impact(); return s; },
       Rule::NoRoomForFuse, {"Remove the fuse", "Fill it with TNT (an explosive shell)"}},
      {"a cavity too long", [] { auto s = he75(); s.cavity_length = 0.5; return s; }, Rule::BadCavity,
       {"Hollow the body as far as it goes", "Make the cavity 236 mm long"}},
      {"a proximity fuse in a short cavity: no room fix is enough",
       [] {
         // The body is 96 mm long with a bore of 20 mm, and the cavity is cut to 50 mm. Even so no
         // fix that makes room is offered, only another fuse or no filling.
         auto s = design("small", 0.024, 4.0, Nose::Pointed, 0.002, explosive_body(), Fuse{Fuse::Proximity{3, 20, false}}, 3);
         s.cavity_length = 0.05;
         return s;
       },
       Rule::FuseTooBig, {"Use an impact fuse", "Make it a solid shot"}},
      {"a stand-off of NaN", [] { auto s = he75(); s.body = shaped_body(NAN); return s; }, Rule::StandOffOutOfRange,
       {"Set the stand-off to 1 calibres"}},
      {"half the free room to the stand-off, or none",
       [] { auto s = he75(); s.body = shaped_body(2.0); s.fuse = Fuse{}; s.cavity_length = 0.01; return s; },
       Rule::NoRoomForCharge,
       {"Set the stand-off to 0.05 calibres", "Set the stand-off to 0 calibres", "Hollow the body as far as it goes"}},
      {"an empty carrier", [] { return roomy({}); }, Rule::EmptyCarrier,
       {"Add a batch of small bomblets", "Make it a solid shot"}},
      {"five levels", [] { return chain(5); }, Rule::NestedTooDeep,
       {"Turn the 2 carriers nested too deep into an explosive round",
        "Turn the 2 carriers nested too deep into a solid shot"}},
      {"an empty batch gets one", [] { return roomy({batch(slug(), 4), batch(slug(), 0)}); }, Rule::EmptyBatch,
       {"Carry 4 slugs and 1 slug instead of 4 and 0"}},
      {"a NaN spread", [] { auto s = roomy({batch(slug(), 2)}); batch_of(s, 0).spread_deg = NAN; return s; },
       Rule::SpreadOutOfRange, {"Set the spread to 0 degrees"}},
      {"a spread of 400", [] { auto s = roomy({batch(slug(), 2)}); batch_of(s, 0).spread_deg = 400; return s; },
       Rule::SpreadOutOfRange, {"Set the spread to 360 degrees"}},
      {"a direction of -200",
       [] { auto s = roomy({batch(slug(), 2)}); batch_of(s, 0).direction_deg = -200; return s; },
       Rule::DirectionOutOfRange, {"Set the direction to -180 degrees"}},
      {"thrown at 0 m/s", [] { return roomy({batch(slug(), 2, 0.0)}); }, Rule::ThrowSpeedOutOfRange,
       {"Throw them out at 100 m/s instead of 0 m/s"}},
      {"thrown at 5000 m/s", [] { return roomy({batch(slug(), 2, 5000.0)}); }, Rule::ThrowSpeedOutOfRange,
       {"Throw them out at 3000 m/s instead of 5000 m/s"}},
      {"a 50 mm slug in a 45 mm bore: shrink it, or thin the wall to 12.5 mm",
       [] {
         auto b = slug();
         // The bore is 75 - 2 x 15 = 45 mm, hence the shrinking to 45 mm. For the slug to keep its
         // 50 mm, the wall has to be (75 - 50) / 2 = 12.5 mm.
         b.caliber = 0.05;
         auto s = canister(1);
         s.body = carrier_body({batch(b, 1)});
         // The canister's own cavity of 30.5 mm is shorter than a 50 mm ball, so it is cleared to
         // leave width as the matter at hand.
         s.cavity_length.reset();
         return s;
       },
       Rule::SubTooWide, {"Shrink the slug from 50 to 45 mm", "Make the wall 12.5 mm thick"}},
      {"a bomblet longer than the cavity is shortened",
       [&] {
         auto s = sub_with([](ShellDesign&) {});
         // The bomblet is 4 x 30 = 120 mm long. In a cavity of 100 mm it can be 100 / 30 = 3.33
         // calibres, the length in the first fix.
         s.cavity_length = 0.1;
         return s;
       },
       Rule::SubTooLong, {"Make the bomblet 3.33 calibres long", "Hollow the body as far as it goes"}},
      {"a charge of NaN", [] { auto s = he75(); s.charge_calibres = NAN; return s; }, Rule::ChargeOutOfRange,
       {"Set the gunpowder charge to 4.5 calibres"}},
      {"gunpowder in a sub-munition", [&] { return sub_with([](ShellDesign& b) { b.charge_calibres = 2.0; }); },
       Rule::ChargeInSubmunition, {"Take out the gunpowder"}},
      {"negative delay and NaN sensitivity",
       [] { auto s = he75(); s.fuse = Fuse{Fuse::Delayed{-1.0, NAN}}; return s; }, Rule::NegativeDelay,
       {"Set the fuse delay to 2.5 ms and its sensitivity to 15 mm"}},
      {"a fuse time of 0 at the top",
       [] { auto s = he75(); s.fuse = Fuse{Fuse::Timed{0.0, false, 0.0}}; return s; }, Rule::BadFuseTime,
       {"Set the fuse time to 1 s"}},
      {"a fuse time of 0 inside",
       [&] { return sub_with([](ShellDesign& b) { b.fuse = Fuse{Fuse::Timed{0.0, false, 0.0}}; }); },
       Rule::BadFuseTime, {"Set the fuse time to 0.01 s"}},
      {"an offset of NaN", [] { auto s = he75(); s.fuse = Fuse{Fuse::Timed{2.0, true, NAN}}; return s; },
       Rule::BadFuseOffset, {"Set the fuse offset to 0 m"}},
      {"a gunner-set sub-munition",
       [&] { return sub_with([](ShellDesign& b) { b.fuse = Fuse{Fuse::Timed{0.5, true, 4.0}}; }); },
       Rule::AimSetSubmunition, {"Make the fuse a fixed time of 500 ms"}},
      {"a proximity fuse of 50 m",
       [] { auto s = he75(); s.fuse = Fuse{Fuse::Proximity{50.0, 10.0, true}}; return s; },
       Rule::ProximityOutOfRange, {"Set the proximity fuse to sense within 20 m, armed after 10 m"}},
      {"a proximity fuse of 0 m",
       [] { auto s = he75(); s.fuse = Fuse{Fuse::Proximity{0.0, 10.0, false}}; return s; },
       Rule::ProximityOutOfRange, {"Set the proximity fuse to sense within 3 m, armed after 10 m"}},
      {"arming at +inf", [] { auto s = he75(); s.fuse = Fuse{Fuse::Proximity{3.0, INFINITY, false}}; return s; },
       Rule::NegativeArming, {"Set the proximity fuse to sense within 3 m, armed after 20 m"}},
      {"arming at -1", [] { auto s = he75(); s.fuse = Fuse{Fuse::Proximity{3.0, -1.0, false}}; return s; },
       Rule::NegativeArming, {"Set the proximity fuse to sense within 3 m, armed after 0 m"}},
      {"1001 slugs are cut to 1000", [] { return roomy({batch(slug(), 1001)}); }, Rule::TooManySubmunitions,
       {"Carry 1000 instead of 1001"}},
  };
  for (const ProposalCase& c : cases) {
    const std::vector<Problem> problems = c.make().problems_for({});
    // A spoiled design may break several rules at once, as the ball with a body does, so the row's
    // rule is looked up instead of taken from the front.
    const Problem* p = find_rule(problems, c.rule);
    ASSERT_NE(p, nullptr) << c.why;
    std::vector<std::string> sentences;
    for (const FixAction& f : p->fixes) sentences.push_back(f.describe());
    // The whole list is compared in order: a fix too many, too few or in another place fails the
    // row.
    EXPECT_EQ(sentences, c.fixes) << c.why;
  }
}

TEST(ShellFixProposals, TheRoomOfACarrier) {
  // Ten slugs where six fit: six of them, a full cavity or a thinner wall.
  ShellDesign c = canister(10);
  const std::vector<Problem> problems = c.problems_for({});
  const Problem* p = find_rule(problems, Rule::PayloadTooBig);
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->fixes.empty());
  // The fix records the old counts beside the new ones, and that is how its sentence can say what
  // it replaces.
  EXPECT_EQ(p->fixes[0], (FixAction{FixAction::SetCounts{{"slug"}, {10}, {6}}}));
  EXPECT_EQ(p->fixes[0].describe(), "Carry 6 instead of 10");
}

TEST(ShellFixProposals, AHostileListOfProblemsGetsFixesForItsFirstOnly) {
  // Every fix is tried on a copy of the whole design: thousands of broken
  // batches must not cost seconds. The repair loop still mends them all.
  std::vector<Batch> batches;
  // 70 has to stay above max_problems_with_fixes, or the cut-off checked below is never reached.
  for (int i = 0; i < 70; ++i) batches.push_back(batch(slug(), 0));
  ShellDesign s = roomy(batches);
  const std::vector<Problem> problems = s.problems_for({});
  ASSERT_EQ(problems.size(), 70u);
  // Problems past the limit are still listed, only without fixes, so the reader sees how much is
  // wrong.
  for (std::size_t i = 0; i < problems.size(); ++i)
    EXPECT_EQ(problems[i].fixes.empty(), i >= max_problems_with_fixes) << i;
  const FixReport report = s.fix_all_for({});
  // One change for each empty batch: the repair loop is not held back by the limit on the listing.
  EXPECT_EQ(report.changes.size(), 70u);
  EXPECT_TRUE(valid(s));
}

TEST(ShellFixProposals, TheChamberFixFitsTheLongestChamber) {
  ShellDesign s = solid75();
  s.charge_calibres = 5.0;
  // Two guns of the shell's calibre with different breeches, and a 100 mm gun that must be left
  // out: its 2 m breech would take the 375 mm charge with ease and hide the problem.
  const std::vector<Gun> guns{gun(0.075, 0.3), gun(0.075, 0.375), gun(0.1, 2.0)};
  const std::vector<Problem> problems = s.problems_for(guns);
  ASSERT_EQ(problems.size(), 1u);
  // 3.5 calibres is 262.5 mm, which goes with the 375 mm breech and not the 300 mm one: fitting
  // one gun of the calibre is enough.
  EXPECT_EQ(problems[0].fixes, (std::vector<FixAction>{{FixAction::SetNumber{DesignNumber::ChargeCalibres, 3.5}}}));
  // A chamber shorter than half a calibre leaves nothing to offer.
  EXPECT_TRUE(s.problems_for(std::vector{gun(0.075, 0.14)})[0].fixes.empty());
}

TEST(ShellFixProposals, ASearchThatFindsNothingProposesNothing) {
  // Even one slug does not fit: no fewer count, and no slower throw.
  ShellDesign c = canister(4);
  // A slug is 15 mm long, so this cavity leaves 1 mm for the TNT that throws it.
  c.cavity_length = 0.016;
  EXPECT_EQ(fewer_subs(c, std::vector<std::uint32_t>{4}), std::nullopt);
  EXPECT_EQ(slower_throw(c), std::nullopt);
  // Several batches scale by one factor.
  ShellDesign two = canister(1);
  // The canister holds six. Halving both batches gives 4 + 2 = 6 and keeps the proportion of two
  // to one.
  two.body = carrier_body({batch(slug(), 8), batch(slug(), 4)});
  const auto fewer = fewer_subs(two, std::vector<std::uint32_t>{8, 4});
  ASSERT_TRUE(fewer.has_value());
  EXPECT_EQ(*fewer, (std::vector<std::uint32_t>{4, 2}));
  // A problem whose shell is gone has no fixes.
  Problem lost;
  lost.rule = Rule::EmptyBatch;
  // The carrier has batches 0 and 1 only, so this path leads to no shell. Asking for fixes must
  // then give an empty list and not throw.
  lost.path = {3};
  lost.batch = 0;
  EXPECT_TRUE(two.fixes_for(lost, {}).empty());
}

TEST(ShellFixProposals, ThrowingSlowerMakesRoom) {
  // Faster throws need more TNT: at 2500 m/s seven slugs do not fit where
  // they fit at a slower speed.
  ShellDesign c = canister(6);
  batch_of(c, 0).throw_speed = 2500.0;
  ASSERT_NE(find_rule(check(c), Rule::PayloadTooBig), nullptr);
  const auto slower = slower_throw(c);
  ASSERT_TRUE(slower.has_value());
  ASSERT_EQ(slower->size(), 1u);
  EXPECT_LT((*slower)[0], 2500.0);
  // The speed offered is a whole number of metres per second.
  EXPECT_EQ((*slower)[0], std::floor((*slower)[0]));
  batch_of(c, 0).throw_speed = (*slower)[0];
  EXPECT_TRUE(valid(c));
  // One metre per second more breaks the design again, so the speed found is the highest whole one
  // that fits, not just any slower one.
  batch_of(c, 0).throw_speed = (*slower)[0] + 1.0;
  EXPECT_FALSE(valid(c));
}

// ---------------------------------------------------------------------------
// The repair loop

TEST(ShellFixLoop, AValidDesignIsLeftAlone) {
  ShellDesign s = canister(6);
  const FixReport report = s.fix_all_for({});
  EXPECT_TRUE(report.changes.empty());
  EXPECT_FALSE(report.made_solid);
  EXPECT_FALSE(report.replaced);
  EXPECT_TRUE(report.fixed());
  // Compared with a newly built canister, which catches a repair that reports no change but makes
  // one.
  EXPECT_EQ(s, canister(6));
}

TEST(ShellFixLoop, DeeperShellsAndPlainNumbersFirst) {
  // The slug's gunpowder (one level down) before the carrier's wall, the
  // carrier's wall before its payload.
  ShellDesign bad_slug = slug();
  bad_slug.charge_calibres = 1.0;
  ShellDesign c = canister(20);
  c.body = carrier_body({batch(bad_slug, 20)});
  // A twentieth of 75 mm is 3.75 mm, so 3.7 mm is just too thin. The fix gives 3.8 mm, rounded up
  // to a tenth, since 3.7 would still be refused.
  c.wall = 0.0037;
  c.cavity_length = 0.016;
  // The checks report the carrier's wall before the slug's charge, and the repair takes them the
  // other way round. Pinning both orders shows that the loop sorts the problems itself.
  ASSERT_EQ(rules_of(check(c)),
            (std::vector{Rule::WallTooThin, Rule::ChargeInSubmunition, Rule::PayloadTooBig}));
  const FixReport report = c.fix_all_for({});
  // An ASSERT, because the lines after it index the first three changes.
  ASSERT_GE(report.changes.size(), 3u);
  EXPECT_EQ(report.changes[0], (FixChange{{0}, "Take out the gunpowder"}));
  EXPECT_EQ(report.changes[1], (FixChange{{}, "Make the wall 3.8 mm thick"}));
  // The payload comes last since its limit depends on the wall and on the slugs: a count worked
  // out earlier would be for other numbers.
  EXPECT_EQ(report.changes[2].path, Path{});
  EXPECT_NE(report.changes[2].sentence.find("Carry"), std::string::npos) << report.changes[2].sentence;
  EXPECT_TRUE(valid(c));
  EXPECT_TRUE(report.fixed());
  EXPECT_FALSE(report.replaced);
}

TEST(ShellFixLoop, PlainNumbersBeforeRoomOnOneShell) {
  // Checked in the order fuse too big, charge, arming; mended charge and
  // arming first, the fuse's room after.
  ShellDesign s = design("small", 0.024, 4.0, Nose::Pointed, 0.002, explosive_body(),
                         Fuse{Fuse::Proximity{3, -2, false}}, 30.0);
  s.cavity_length = 0.05;
  ASSERT_EQ(rules_of(check(s)), (std::vector{Rule::FuseTooBig, Rule::ChargeOutOfRange, Rule::NegativeArming}));
  const FixReport report = s.fix_all_for({});
  // The list is complete. Reporting order would put the fuse's size first, but it is mended last,
  // once the plain numbers are right, and a single change settles it.
  const std::vector<FixChange> expected{
      {{}, "Set the gunpowder charge to 15 calibres"},
      {{}, "Set the proximity fuse to sense within 3 m, armed after 0 m"},
      {{}, "Use an impact fuse"},
  };
  EXPECT_EQ(report.changes, expected);
  EXPECT_TRUE(valid(s));
}

TEST(ShellFixLoop, ManyProblemsEndValid) {
  struct Case {
    const char* why;
    ShellDesign design;
  };
  ShellDesign everything = chain(6);
  // Every comparison with NaN is false, so a range check that only asks whether a value is too
  // small or too big would let this through.
  everything.wall = NAN;
  everything.charge_calibres = 40.0;
  everything.fuse = Fuse{Fuse::Timed{-1.0, true, NAN}};
  batch_of(everything, 0).spread_deg = -5.0;
  batch_of(everything, 0).throw_speed = NAN;
  // The pods alone count 100 x (1 + 40) = 4100 sub-munitions, so there the cut has to deal with
  // counts on two levels.
  const Case cases[] = {
      {"six levels, every number wrong", everything},
      {"too many sub-munitions in two levels",
       design("mother", 1.0, 5.0, Nose::Blunt, 0.05,
              carrier_body({batch(design("pod", 0.1, 5.0, Nose::Blunt, 0.005, carrier_body({batch(slug(), 40)}),
                                         impact(), 0.0),
                                  100)}),
              impact(), 3.0)},
      {"a hostile count", roomy({batch(slug(), 4000000000u)})},
      {"a ball sub-munition with a body and a fuse",
       [] {
         auto ball = slug();
         ball.body = explosive_body();
         ball.fuse = impact();
         return roomy({batch(ball, 2)});
       }()},
  };
  for (const Case& c : cases) {
    ShellDesign s = c.design;
    const FixReport report = s.fix_all_for({});
    EXPECT_TRUE(report.fixed()) << c.why;
    EXPECT_TRUE(valid(s)) << c.why;
    // Keeps the repair from creeping: a count of 4000000000 has to come down in a few large steps,
    // not one slug at a time.
    EXPECT_LE(report.changes.size(), 400u) << c.why;
  }
}

TEST(ShellFixLoop, AnUnfixableRoundIsReplacedAndSaysItIsStillRefused) {
  ShellDesign s = solid75();
  // 0.2 mm away from both the 75 mm and the 75.4 mm gun, which still count as guns of its calibre;
  // the 150 mm gun with the long breech does not.
  s.caliber = 0.0752;
  s.charge_calibres = 3.0;
  // Every gun of its calibre has a chamber under half a calibre.
  const std::vector<Gun> guns{gun(0.075, 0.14), gun(0.0754, 0.1), gun(0.15, 3.0)};
  const FixReport report = s.fix_all_for(guns);
  // With chambers this short the chamber problem has no fix to offer, so the loop has nothing to
  // apply and goes straight to replacing the round.
  EXPECT_TRUE(report.changes.empty());
  EXPECT_TRUE(report.replaced);
  EXPECT_FALSE(report.made_solid);
  // The replacement is a plain shot with the charge down at half a calibre. Calibre and name are
  // kept, so it is still recognisable as the same round.
  EXPECT_EQ(s.charge_calibres, 0.5);
  EXPECT_EQ(s.caliber, 0.0752);
  EXPECT_EQ(s.name, "75 mm AP");
  // The plain shot still does not fit those chambers, and the report says so.
  EXPECT_FALSE(report.fixed());
  // What is still wrong after the repair is kept in remaining, so a caller must look at fixed()
  // and not take a finished repair for a valid round.
  EXPECT_EQ(rules_of(report.remaining), std::vector{Rule::ChamberTooShort});
  EXPECT_FALSE(valid(s, guns));
}

}  // namespace
}  // namespace sim::shell_fix_repair_test
