/*
 * Pins validity, equality, JSON in both directions, checksum and text form of fired shells.
 * Fixtures build a plain shot and wrap it in carriers, whose cluster warheads hold batches of
 * further shells, so many operations are tried at several depths. Reading goes by two main routes,
 * from a value tree and from a piece placed inside a cluster payload, because some accepted forms
 * and error sentences differ. The checksum is compared with a separate hash fed by hand. A new
 * field needs the fixture, its JSON constant and that walk changed together.
 */
#include "sim/shell/shell.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "tests/sim/numbers.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::shell_test {
namespace {

// ---------------------------------------------------------------------------
// Fixtures

Shell shot(std::string name = "75 mm AP") {
  // A solid shot that passes check(). Its own TNT and its casing keep their defaults, 0.0 and
  // none, as the JSON below shows.
  Shell s;
  s.name = std::move(name);
  s.diameter = 0.075;
  s.mass = 6.8;
  s.muzzle_velocity = 620.0;
  s.penetrator_quality = 1.0;
  s.ricochet_angle_deg = 70.0;
  s.overmatch_ratio = 3.0;
  s.fuse.value = Fuse::Impact{};
  s.round.stowed = Stowed{0.6, 0.0975, 9.25, 0.5, 0.3, 0.0, 4.5};
  return s;
}

// Must stay the exact compact form of shot(). Several tests cut it or replace pieces of it by
// searching for substrings such as the round member or the first 0.075, so spacing and member
// order matter as well as values.
const std::string shot_json =
    R"({"name":"75 mm AP","diameter":0.075,"mass":6.8,"muzzle_velocity":620.0,"penetrator_quality":1.0,)"
    R"("ricochet_angle_deg":70.0,"overmatch_ratio":3.0,"warhead":{"type":"solid"},"fuse":{"type":"impact"},)"
    R"("round":{"stowed":{"length":0.6,"width":0.0975,"mass":9.25,"gunpowder_kg":0.5,"brass_kg":0.3,)"
    R"("tnt_kg":0.0,"hand_loading_time":4.5},"own_tnt_kg":0.0,"casing":null}})";

// Direction 0, not mirrored and not over ground are left at their defaults, so a batch read
// without those members compares equal to this one.
Submunition batch(Shell s, std::uint32_t count = 4) {
  Submunition b;
  b.count = count;
  b.shell = std::move(s);
  b.spread_deg = 30.0;
  return b;
}

// Keeps the size, velocity and impact fuse of shot() and differs in the warhead, the casing and
// the name. An empty payload is allowed and gives a carrier of nothing.
Shell carrier(std::vector<Submunition> payload, std::string name = "carrier") {
  Shell s = shot(std::move(name));
  s.warhead.value = Warhead::Cluster{std::move(payload)};
  s.round.casing = Casing{1.5, 40, 900.0};
  return s;
}

// Gives a reference into the shell, so a test can edit a nested batch in place. std::get throws
// when the warhead is not a cluster.
std::vector<Submunition>& payload(Shell& s) { return std::get<Warhead::Cluster>(s.warhead.value).payload; }
const std::vector<Submunition>& payload(const Shell& s) { return std::get<Warhead::Cluster>(s.warhead.value).payload; }

// Text that does not parse is recorded as a test failure, and a default value is returned so that
// the test can go on to its other cases.
json::Value tree(std::string_view text) {
  auto v = json::from_str<json::Value>(text);
  if (!v) ADD_FAILURE() << text << ": " << v.error();
  return v ? *v : json::Value();
}

// The value must be an object, since the result of as_object() is dereferenced without a test.
json::Value::Object& members(json::Value& v) { return *v.as_object(); }

// A record read from a value tree, the way world states and design files hold
// shells.
template <class T>
Result<T> from_tree(std::string_view text) {
  // Going through a tree means that error sentences have no line and column, and that a repeated
  // member cannot occur.
  return json::from_value<T>(tree(text));
}

// A record read from buffered content: placed inside a cluster payload (a
// tagged object), where everything is read from the set-aside copy.
template <class T>
Result<T> from_buffered(std::string_view text) {
  // Everything around the tested piece is valid: a batch of one and the plain shot. An error that
  // comes back is therefore about the piece itself.
  json::Value sub = tree(R"({"count":1,"spread_deg":0})");
  json::Value shell = tree(shot_json);
  // Names the shell member that the piece replaces. Shell and Submunition replace a larger part
  // and do not use the name, so null is enough for them.
  const char* member = std::is_same_v<T, Warhead> ? "warhead"
                       : std::is_same_v<T, Fuse>  ? "fuse"
                       : std::is_same_v<T, Round> ? "round"
                                                  : nullptr;
  // A Submunition takes the place of the whole batch, a Shell becomes its shell, and a Warhead,
  // Fuse or Round overwrites one member of the plain shot before that shot goes into the batch.
  if constexpr (std::is_same_v<T, Submunition>) {
    sub = tree(text);
  } else if constexpr (std::is_same_v<T, Shell>) {
    members(sub)["shell"] = tree(text);
  } else {
    members(shell)[member] = tree(text);
    members(sub)["shell"] = shell;
  }
  // The type member makes this a tagged object, which is what sends the payload through the
  // set-aside copy. Without the wrapper the function would test the same route as from_tree.
  json::Value warhead(json::Value::Object{{"type", "cluster"}, {"payload", json::Value::Array{sub}}});
  auto w = json::from_value<Warhead>(warhead);
  if (!w) return std::unexpected(w.error());
  // The payload holds the one batch built above. The reference points into w, and the return below
  // copies the wanted part out before w ends.
  const Submunition& got = std::get<Warhead::Cluster>(w->value).payload.at(0);
  if constexpr (std::is_same_v<T, Submunition>) return got;
  else if constexpr (std::is_same_v<T, Shell>) return got.shell;
  else if constexpr (std::is_same_v<T, Warhead>) return got.shell.warhead;
  else if constexpr (std::is_same_v<T, Fuse>) return got.shell.fuse;
  else return got.shell.round;
}

template <class T>
std::string error_of(const Result<T>& r) {
  // A successful read gives a fixed word instead of touching an error that is not there, so a case
  // that should have been refused fails with a readable difference.
  return r ? std::string("(read)") : r.error();
}

// An independent FNV-1a over the byte sequence the checksum walk should feed.
struct Bytes {
  // The start value and the multiplier below are the offset basis and the prime of 64-bit FNV-1a.
  std::uint64_t state = 0xcbf29ce484222325ULL;
  // Lets a test check the length of the fed sequence as well as its hash; it plays no part in the
  // hash.
  std::size_t count = 0;
  void byte(std::uint8_t b) {
    // FNV-1a takes the exclusive or first and multiplies second; the other order would be FNV-1
    // and give other hashes. The product wraps modulo 2^64, which is well defined for unsigned
    // numbers.
    state = (state ^ b) * 0x100000001b3ULL;
    ++count;
  }
  // Feeds the lowest byte first whatever the machine's own byte order: 7 becomes 07 followed by
  // seven zero bytes.
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Opens a record without its size. The number of fields follows at the close, in end(), so every
  // record() needs a matching end().
  void record() { byte(0x15); }
  // Also closes a list, where the count is the number of elements instead of fields.
  void end(std::uint64_t fields) {
    byte(0xff);
    u64(fields);
  }
  // Feeds the bit pattern and not the value, so 0.0 and -0.0 give different bytes. With its tag a
  // double takes 9 bytes.
  void f64(double v) {
    byte(0x04);
    u64(std::bit_cast<std::uint64_t>(v));
  }
  // The number is widened to 8 bytes after its own tag: 4 is fed as 03, 04 and seven zero bytes.
  void u32(std::uint32_t v) {
    byte(0x03);
    u64(v);
  }
  void flag(bool v) {
    byte(0x01);
    byte(v ? 1 : 0);
  }
  // The length in bytes comes before the characters, so two neighbouring texts cannot run
  // together: "ab" then "c" differs from "a" then "bc".
  void text(std::string_view s) {
    byte(0x07);
    u64(s.size());
    for (char c : s) byte(static_cast<std::uint8_t>(c));
  }
};

// ---------------------------------------------------------------------------
// Shell::check

TEST(ShellCheck, JudgesSizeVelocityAngleAndFillerInOrder) {
  // check() returns one of three sentences, and the wording shows which group of values failed:
  // size, then speed and angle, then filler.
  const std::string size = "'75 mm AP' has no sensible size, mass or quality";
  const std::string speed = "'75 mm AP' has no sensible velocity or ricochet angle";
  const std::string filler = "'75 mm AP' has no sensible filler";
  // Makes a change function for a given filler mass. The inner lambda holds the number by copy,
  // since the outer call has ended by the time it runs.
  const auto explosive = [](double kg) { return [kg](Shell& s) { s.warhead.value = Warhead::Explosive{kg}; }; };
  // Diameter, mass and quality must be above zero and finite, while velocity and filler may also
  // be zero. So -0.0 fails as a diameter, passes as a velocity and passes as a filler. The
  // smallest subnormal passes as a diameter, which shows that there is no lower margin. NaN fails
  // in the judged fields. The ricochet angle may be 0 to 90 with both ends included.
  const struct {
    const char* what;
    std::function<void(Shell&)> change;
    std::string message;  // empty: passes
  } cases[] = {
      {"sound shot", [](Shell&) {}, ""},
      {"NaN diameter", [](Shell& s) { s.diameter = nan; }, size},
      {"zero diameter", [](Shell& s) { s.diameter = 0.0; }, size},
      {"negative zero diameter", [](Shell& s) { s.diameter = -0.0; }, size},
      {"subnormal diameter", [](Shell& s) { s.diameter = std::numeric_limits<double>::denorm_min(); }, ""},
      {"infinite diameter", [](Shell& s) { s.diameter = inf; }, size},
      {"negative mass", [](Shell& s) { s.mass = -6.8; }, size},
      {"zero quality", [](Shell& s) { s.penetrator_quality = 0.0; }, size},
      {"infinite quality", [](Shell& s) { s.penetrator_quality = inf; }, size},
      {"still shell", [](Shell& s) { s.muzzle_velocity = 0.0; }, ""},
      {"negative zero velocity", [](Shell& s) { s.muzzle_velocity = -0.0; }, ""},
      {"backward velocity", [](Shell& s) { s.muzzle_velocity = -1.0; }, speed},
      {"infinite velocity", [](Shell& s) { s.muzzle_velocity = inf; }, speed},
      {"NaN velocity", [](Shell& s) { s.muzzle_velocity = nan; }, speed},
      {"ricochet at 0", [](Shell& s) { s.ricochet_angle_deg = 0.0; }, ""},
      {"ricochet at 90", [](Shell& s) { s.ricochet_angle_deg = 90.0; }, ""},
      {"ricochet past 90", [](Shell& s) { s.ricochet_angle_deg = 90.000001; }, speed},
      {"ricochet below 0", [](Shell& s) { s.ricochet_angle_deg = -1e-9; }, speed},
      {"NaN ricochet", [](Shell& s) { s.ricochet_angle_deg = nan; }, speed},
      {"first fault wins", [](Shell& s) { s.mass = 0.0; s.muzzle_velocity = -1.0; }, size},
      {"filler of -0", explosive(-0.0), ""},
      {"negative filler", explosive(-0.001), filler},
      {"infinite filler", explosive(inf), filler},
      {"NaN filler", explosive(nan), filler},
      {"velocity before filler", [](Shell& s) { s.warhead.value = Warhead::Explosive{nan}; s.muzzle_velocity = nan; },
       speed},
      // Nothing else is judged.
      {"negative jet", [](Shell& s) { s.warhead.value = Warhead::ShapedCharge{-3.0}; }, ""},
      {"NaN overmatch", [](Shell& s) { s.overmatch_ratio = nan; }, ""},
      {"NaN fuse", [](Shell& s) { s.fuse.value = Fuse::Delayed{nan, -1.0}; }, ""},
      {"NaN round", [](Shell& s) { s.round.stowed.mass = nan; s.round.own_tnt_kg = -inf; }, ""},
      {"empty payload", [](Shell& s) { s.warhead.value = Warhead::Cluster{}; }, ""},
  };
  for (const auto& c : cases) {
    // A fresh shot for each case, so one change cannot hide or cause the fault of the next.
    Shell s = shot();
    c.change(s);
    const auto r = s.check();
    // Success is turned into an empty text, so passing and failing cases share one comparison.
    EXPECT_EQ(r ? std::string() : r.error(), c.message) << c.what;
  }
}

TEST(ShellCheck, PayloadIsCheckedInOrderAndAllTheWayDown) {
  // The two faulty shells break different groups, size and velocity, so the sentence shows which
  // of them was met first.
  Shell bad = shot("20 mm bomblet");
  bad.mass = 0.0;
  Shell slow = shot("slow");
  slow.muzzle_velocity = -1.0;
  // The failing submunition is named, not the carrier.
  EXPECT_EQ(carrier({batch(shot("ok")), batch(bad), batch(slow)}).check().error(),
            "'20 mm bomblet' has no sensible size, mass or quality");
  // Payload order decides which of two faults is reported.
  EXPECT_EQ(carrier({batch(slow), batch(bad)}).check().error(), "'slow' has no sensible velocity or ricochet angle");
  // The carrier's own fault comes before any of its payload's.
  Shell broken = carrier({batch(bad)});
  // 91 degrees is just past the limit of 90. The payload still holds a shell without mass, so two
  // faults compete for the one sentence.
  broken.ricochet_angle_deg = 91.0;
  EXPECT_EQ(broken.check().error(), "'carrier' has no sensible velocity or ricochet angle");
  // Two levels down.
  EXPECT_EQ(carrier({batch(shot("a")), batch(carrier({batch(shot("b")), batch(bad)}, "inner"))}).check().error(),
            "'20 mm bomblet' has no sensible size, mass or quality");
  // Counts, fans and directions are the ballistics' business.
  Submunition odd = batch(shot("odd"), 4294967295u);
  // The fan of 720 degrees, the NaN direction, the largest 32-bit count and a count of 0 must all
  // pass here.
  odd.spread_deg = 720.0;
  odd.direction_deg = nan;
  EXPECT_TRUE(carrier({odd, batch(shot("none"), 0)}).check());
}

// ---------------------------------------------------------------------------
// Equality and copies

TEST(ShellEquality, ComparesEveryFieldAsIeeeValues) {
  // The two batches differ in name alone, which is enough for a swap of them to show.
  const Shell base = carrier({batch(shot("a")), batch(shot("b"))});
  const struct {
    const char* what;
    std::function<void(Shell&)> change;
    bool equal;
  } cases[] = {
      {"copy", [](Shell&) {}, true},
      {"negative zero equals zero", [](Shell& s) { s.round.own_tnt_kg = -0.0; }, true},
      {"name byte", [](Shell& s) { s.name += ' '; }, false},
      {"NaN overmatch", [](Shell& s) { s.overmatch_ratio = nan; }, false},
      {"nested NaN", [](Shell& s) { payload(s)[1].shell.mass = nan; }, false},
      {"payload order",
[](Shell& s) { std::swap(payload(s)[0], payload(s)[1]); },
       false},
      {"payload length", [](Shell& s) { payload(s).pop_back(); }, false},
      {"batch flag", [](Shell& s) { payload(s)[0].over_ground = true; }, false},
      {"casing gone", [](Shell& s) { s.round.casing.reset(); }, false},
      {"casing pieces", [](Shell& s) { s.round.casing->pieces = 41; }, false},
      {"stowage", [](Shell& s) { s.round.stowed.hand_loading_time = 4.6; }, false},
      {"fuse flag", [](Shell& s) { s.fuse.value = Fuse::Proximity{4.0, 30.0, true}; }, false},
  };
  for (const auto& c : cases) {
    // Each change is made to a copy, so base stays whole for the later cases and for the
    // comparison.
    Shell s = base;
    c.change(s);
    EXPECT_EQ(s == base, c.equal) << c.what;
  }
}

TEST(ShellEquality, CopiesAreIndependentAndNaNIsNeverEqual) {
  // A carrier in a carrier, so the edit below happens two payloads down.
  Shell original = carrier({batch(carrier({batch(shot("deep"))}, "inner"))});
  Shell copy = original;
  EXPECT_EQ(copy, original);
  // Copies are deep: the new name at the bottom of the copy must not reach the original, whose
  // innermost shell is read again afterwards.
  payload(payload(copy)[0].shell)[0].shell.name = "changed";
  EXPECT_NE(copy, original);
  EXPECT_EQ(payload(payload(original)[0].shell)[0].shell.name, "deep");

  Shell with_nan = shot();
  with_nan.round.stowed.width = nan;
  // One NaN in the stowage is enough to make a shell unequal to its own exact copy, so equality
  // cannot serve to find such a shell in a list.
  const Shell nan_copy = with_nan;
  EXPECT_NE(nan_copy, with_nan);

  const Fuse::Proximity p{4.0, 30.0, false};
  // The extra parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments.
  EXPECT_NE((Fuse{p}), (Fuse{Fuse::Proximity{4.0, 30.0, true}}));
  EXPECT_NE((Fuse{Fuse::None{}}), (Fuse{Fuse::Impact{}}));
  EXPECT_NE((Fuse{Fuse::Delayed{nan, 0.1}}), (Fuse{Fuse::Delayed{nan, 0.1}}));
  EXPECT_EQ((Fuse{Fuse::Timed{2.0, false, 0.0}}), (Fuse{Fuse::Timed{2.0, false, -0.0}}));
  EXPECT_NE((Warhead{Warhead::Explosive{nan}}), (Warhead{Warhead::Explosive{nan}}));
  // The same number in two kinds of warhead is not equal: the kind is compared as well as the
  // value.
  EXPECT_NE((Warhead{Warhead::Explosive{1.0}}), (Warhead{Warhead::ShapedCharge{1.0}}));

  Round bare{Stowed{1, 2, 3, 4, 5, 6, 7}, 0.5, std::nullopt};
  EXPECT_EQ(bare, (Round{Stowed{1, 2, 3, 4, 5, 6, 7}, 0.5, std::nullopt}));
  Round cased = bare;
  // A casing with default values still counts as a casing and differs from none.
  cased.casing = Casing{};
  EXPECT_NE(bare, cased);
}

// ---------------------------------------------------------------------------
// Writing

TEST(ShellJson, CompactFormOfShotAndCarrier) {
  // Ties the fixture to its JSON constant. If this fails after a change of fields, the other tests
  // that use the constant are affected as well.
  EXPECT_EQ(json::to_string(shot()), shot_json);
  Shell c = carrier({batch(shot("b"), 4)});
  c.fuse.value = Fuse::Timed{2.5, true, -20.0};
  const std::string text = json::to_string(c);
  // The round ends with the casing; a submunition writes all six members.
  EXPECT_NE(text.find(R"("own_tnt_kg":0.0,"casing":{"kg":1.5,"pieces":40,"speed":900.0}}})"), std::string::npos)
      << text;
  // Looking for pieces of the text instead of all of it leaves the fields tested elsewhere out of
  // this case. This piece fixes that the tag comes first in a warhead and the count first in a
  // batch.
  EXPECT_NE(text.find(R"("warhead":{"type":"cluster","payload":[{"count":4,"shell":{"name":"b",)"), std::string::npos)
      << text;
  EXPECT_NE(
      text.find(R"("casing":null}},"spread_deg":30.0,"direction_deg":0.0,"mirrored":false,"over_ground":false}]})"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("fuse":{"type":"timed","time_s":2.5,"set_by_aim":true,"offset_m":-20.0})"), std::string::npos)
      << text;
}

TEST(ShellJson, ValueTreeListsMembersByKey) {
  Shell c = carrier({batch(shot("b"))});
  c.fuse.value = Fuse::Proximity{4.0, 30.0, false};
  // In the tree form the tag has no special place: type follows on_entry in the fuse and payload
  // in the warhead, because members are sorted by key at each level.
  const std::string printed = json::to_string(json::to_value(c));
  const std::string sub_shell =
      R"({"diameter":0.075,"fuse":{"type":"impact"},"mass":6.8,"muzzle_velocity":620.0,"name":"b",)"
      R"("overmatch_ratio":3.0,"penetrator_quality":1.0,"ricochet_angle_deg":70.0,)"
      R"("round":{"casing":null,"own_tnt_kg":0.0,"stowed":{"brass_kg":0.3,"gunpowder_kg":0.5,)"
      R"("hand_loading_time":4.5,"length":0.6,"mass":9.25,"tnt_kg":0.0,"width":0.0975}},)"
      R"("warhead":{"type":"solid"}})";
  EXPECT_EQ(printed,
            R"({"diameter":0.075,"fuse":{"arming_m":30.0,"distance_m":4.0,"on_entry":false,"type":"proximity"},)"
            R"("mass":6.8,"muzzle_velocity":620.0,"name":"carrier","overmatch_ratio":3.0,"penetrator_quality":1.0,)"
            R"("ricochet_angle_deg":70.0,"round":{"casing":{"kg":1.5,"pieces":40,"speed":900.0},"own_tnt_kg":0.0,)"
            R"("stowed":{"brass_kg":0.3,"gunpowder_kg":0.5,"hand_loading_time":4.5,"length":0.6,"mass":9.25,)"
            R"("tnt_kg":0.0,"width":0.0975}},"warhead":{"payload":[{"count":4,"direction_deg":0.0,)"
            R"("mirrored":false,"over_ground":false,"shell":)" +
                sub_shell + R"(,"spread_deg":30.0}],"type":"cluster"}})");
}

TEST(ShellJson, NonFiniteNumbersAreWrittenAsNullAndDoNotReadBack) {
  Shell s = shot();
  // JSON has no infinity, so the number becomes null and the text stays valid. The loss shows on
  // reading, where null is not accepted as a number.
  s.muzzle_velocity = inf;
  const std::string text = json::to_string(s);
  EXPECT_NE(text.find(R"("muzzle_velocity":null)"), std::string::npos) << text;
  EXPECT_EQ(error_of(from_tree<Shell>(text)), "invalid type: null, expected f64");
  // The null is already in the value tree and does not arise later in printing.
  EXPECT_EQ(json::to_value(s).get("muzzle_velocity")->kind(), json::Value::Kind::Null);

  const Fuse timed{Fuse::Timed{inf, false, 0.0}};
  EXPECT_EQ(json::to_string(timed), R"({"type":"timed","time_s":null,"set_by_aim":false,"offset_m":0.0})");
  EXPECT_EQ(error_of(from_tree<Fuse>(json::to_string(timed))), "invalid type: null, expected f64");
}

// ---------------------------------------------------------------------------
// Reading shells, rounds and casings

TEST(ShellJson, ReadsEveryWrittenFormBack) {
  Shell inner = carrier({batch(shot("bomblet"), 0)}, "inner");
  // Replacing the warhead drops the payload but leaves the casing of carrier(). An explosive shell
  // with a casing is an odd mix that must survive as well.
  inner.warhead.value = Warhead::Explosive{0.5};
  // Together with the outer shell built below this makes three carriers around the leaf.
  Shell deep = carrier({batch(carrier({batch(shot("leaf"))}, "mid"))}, "mid carrier");
  // The largest 32-bit count, with values other than the defaults in the three optional members,
  // shows that none of them falls back when read again.
  Submunition odd = batch(deep, 4294967295u);
  odd.direction_deg = -90.0;
  odd.mirrored = true;
  odd.over_ground = true;
  Shell c = carrier({odd, batch(inner, 2)});
  c.fuse.value = Fuse::Delayed{0.05, 0.1};
  // The name has a two-byte letter and quotation marks, which need care in writing: the quotes
  // must be escaped and the bytes kept.
  c.name = "caf\xc3\xa9 \"quoted\"";
  // The smallest subnormal here and the 1e300 below test that numbers are written with enough
  // digits to read back exactly.
  c.diameter = std::numeric_limits<double>::denorm_min();
  c.mass = 1e300;
  c.round.own_tnt_kg = -0.0;
  // Four routes must give the same shell: the compact text through a tree, a cluster payload, a
  // tree without text, and text indented with tabs.
  for (const Shell& s : {shot(), c}) {
    EXPECT_EQ(from_tree<Shell>(json::to_string(s)).value(), s);
    EXPECT_EQ(from_buffered<Shell>(json::to_string(s)).value(), s);
    EXPECT_EQ(json::from_value<Shell>(json::to_value(s)).value(), s);
    EXPECT_EQ(json::from_str<Shell>(json::to_string_pretty(s, "\t")).value(), s);
  }
  // The sign of a zero survives, as the checksum needs.
  EXPECT_TRUE(std::signbit(from_tree<Shell>(json::to_string(c))->round.own_tnt_kg));
}

TEST(ShellJson, AcceptedShellForms) {
  const Shell want = shot();
  // Cuts the text just before the round member and closes the object again.
  const std::string no_round = shot_json.substr(0, shot_json.find(R"(,"round")")) + "}";
  Shell defaulted = want;
  // A shell without a round gets the default one, not the stowage of the fixture.
  defaulted.round = Round{};
  // Nine elements stop after the fuse. As the last field the round may be left off an array, just
  // as it may be left out of an object.
  const std::string fields9 =
      R"(["75 mm AP",0.075,6.8,620,1,70,3,{"type":"solid"},{"type":"impact"}])";
  // Arrays can be nested throughout: the warhead and fuse are given as a tag in a list, the
  // stowage as seven numbers and the absent casing as null.
  const std::string fields10 =
      R"(["75 mm AP",0.075,6.8,620,1,70,3,["solid"],["impact"],[[0.6,0.0975,9.25,0.5,0.3,0,4.5],0,null]])";
  const std::string reversed =
      R"({"round":{"casing":null,"own_tnt_kg":0,"stowed":{"hand_loading_time":4.5,"tnt_kg":0,"brass_kg":0.3,)"
      R"("gunpowder_kg":0.5,"mass":9.25,"width":0.0975,"length":0.6}},"fuse":{"type":"impact"},)"
      R"("warhead":{"type":"solid"},"overmatch_ratio":3,"ricochet_angle_deg":70,"penetrator_quality":1,)"
      R"("muzzle_velocity":620,"mass":6.8,"diameter":0.075,"name":"75 mm AP"})";
  // Takes off the closing brace and adds a member. Names are compared with case, so Name is
  // unknown and is skipped with the structure inside it, and does not replace name.
  const std::string extra = shot_json.substr(0, shot_json.size() - 1) + R"(,"Name":{"deep":[1,null,"x"]}})";
  const struct {
    std::string text;
    Shell want;
  } cases[] = {
      {no_round, defaulted},  {fields9, defaulted}, {fields10, want},
      {reversed, want},       {extra, want},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_tree<Shell>(c.text).value(), c.want) << c.text;
    EXPECT_EQ(from_buffered<Shell>(c.text).value(), c.want) << c.text;
  }
  Shell whole = want;
  whole.diameter = 37.0;
  std::string integer = shot_json;
  // The first 0.075 in the text is the diameter. The integer 37 put in its place must be read as
  // the double 37.0.
  integer.replace(integer.find("0.075"), 5, "37");
  EXPECT_EQ(from_tree<Shell>(integer).value(), whole);
}

TEST(ShellJson, RefusedShellForms) {
  const std::string no_fuse = R"({"name":"x","diameter":1,"mass":1,"muzzle_velocity":1,"penetrator_quality":1,)"
                              R"("ricochet_angle_deg":1,"overmatch_ratio":1,"warhead":{"type":"solid"}})";
  std::string round_null = shot_json;
  // Replaces everything from the opening of the round up to the last brace by null. Leaving the
  // round out is allowed, but a null round is refused.
  round_null.replace(round_null.find(R"({"stowed")"), round_null.size() - round_null.find(R"({"stowed")") - 1, "null");
  // Eight elements are too few, although the sentence asks for 10 and nine are accepted. A wrong
  // type is reported as soon as it is met, so a name of 7 is refused before the absent members are
  // noticed. With eleven elements the wording depends on the route.
  const struct {
    std::string text;
    std::string tree;      // from a value tree
    std::string buffered;  // from buffered content; empty: the same sentence
  } cases[] = {
      {round_null, "invalid type: null, expected struct Round", ""},
      {R"(["x",1,1,1,1,1,1,{"type":"solid"}])", "invalid length 8, expected struct Shell with 10 elements", ""},
      {R"(["x",1,1,1,1,1,1,["solid"],["none"],[[1,1,1,1,1,1,1],0,null],0])",
       "invalid length 11, expected fewer elements in array", "invalid length 11, expected 10 elements in sequence"},
      {no_fuse, "missing field `fuse`", ""},
      {R"({"name":"x","diameter":1,"muzzle_velocity":1,"penetrator_quality":1,"ricochet_angle_deg":1,)"
       R"("overmatch_ratio":1,"warhead":{"type":"solid"}})",
       "missing field `mass`", ""},
      {R"({"name":"x","diameter":1,"mass":1,"muzzle_velocity":1,"penetrator_quality":1,"ricochet_angle_deg":1,)"
       R"("overmatch_ratio":1,"fuse":{"type":"none"}})",
       "missing field `warhead`", ""},
      {"null", "invalid type: null, expected struct Shell", ""},
      {"true", "invalid type: boolean `true`, expected struct Shell", ""},
      {"3", "invalid type: integer `3`, expected struct Shell", ""},
      {R"("75 mm AP")", "invalid type: string \"75 mm AP\", expected struct Shell", ""},
      {R"({"name":7})", "invalid type: integer `7`, expected a string", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(from_tree<Shell>(c.text)), c.tree) << c.text;
    EXPECT_EQ(error_of(from_buffered<Shell>(c.text)), c.buffered.empty() ? c.tree : c.buffered) << c.text;
  }
  // A repeated member can only be met in text (a value tree holds each key
  // once), directly or inside a cluster payload's buffered content.
  std::string twice = shot_json;
  // Puts a second mass right after the opening brace. The fault is found at the later one, whose
  // closing quote is column 51: 1 for the brace, 9 for the added member, 18 for the name, 17 for
  // the diameter and 6 for the key.
  twice.insert(1, R"("mass":1,)");
  EXPECT_EQ(error_of(json::from_str<Shell>(twice)), "duplicate field `mass` at line 1 column 51");
  // Inside the payload the same fault is met in the set-aside copy, which has no place in the
  // text, so the sentence ends without line and column.
  const std::string nested = R"({"type":"cluster","payload":[{"count":1,"spread_deg":0,"shell":)" + twice + "}]}";
  EXPECT_EQ(error_of(json::from_str<Warhead>(nested)), "duplicate field `mass`");
}

TEST(ShellJson, RoundAndCasingForms) {
  const Stowed st{1, 2, 3, 4, 5, 6, 7};
  const std::string stowed = "[1,2,3,4,5,6,7]";
  // In an object the casing may be null or left out, but an array needs its three elements. The
  // pieces must be an integer from 0 to 4294967295: 3.0 is refused for its type although it is
  // whole, and -1 and 4294967296 are refused for their value.
  const struct {
    std::string text;
    std::optional<Round> want;
    std::string error;
  } cases[] = {
      {R"({"stowed":)" + stowed + R"(,"own_tnt_kg":0.5})", Round{st, 0.5, std::nullopt}, ""},
      {R"({"casing":null,"own_tnt_kg":0.5,"stowed":)" + stowed + "}", Round{st, 0.5, std::nullopt}, ""},
      {R"({"stowed":)" + stowed + R"(,"own_tnt_kg":0.5,"casing":{"speed":900,"pieces":40,"kg":1.5},"x":1})",
       Round{st, 0.5, Casing{1.5, 40, 900.0}}, ""},
      {"[" + stowed + ",0.5,[1.5,4294967295,900]]", Round{st, 0.5, Casing{1.5, 4294967295u, 900.0}}, ""},
      {"[" + stowed + ",0.5,null]", Round{st, 0.5, std::nullopt}, ""},
      {"[" + stowed + ",0.5]", std::nullopt, "invalid length 2, expected struct Round with 3 elements"},
      {R"({"casing":null})", std::nullopt, "missing field `stowed`"},
      {R"({"stowed":)" + stowed + "}", std::nullopt, "missing field `own_tnt_kg`"},
      {"null", std::nullopt, "invalid type: null, expected struct Round"},
      {R"({"stowed":)" + stowed + R"(,"own_tnt_kg":0,"casing":{"kg":1,"speed":1}})", std::nullopt,
       "missing field `pieces`"},
      {R"({"stowed":)" + stowed + R"(,"own_tnt_kg":0,"casing":[1,2]})", std::nullopt,
       "invalid length 2, expected struct Casing with 3 elements"},
      {R"({"stowed":)" + stowed + R"(,"own_tnt_kg":0,"casing":{"kg":1,"pieces":2.5,"speed":1}})", std::nullopt,
       "invalid type: floating point `2.5`, expected u32"},
      {R"({"stowed":)" + stowed + R"(,"own_tnt_kg":0,"casing":{"kg":1,"pieces":3.0,"speed":1}})", std::nullopt,
       "invalid type: floating point `3.0`, expected u32"},
      {R"({"stowed":)" + stowed + R"(,"own_tnt_kg":0,"casing":{"kg":1,"pieces":-1,"speed":1}})", std::nullopt,
       "invalid value: integer `-1`, expected u32"},
      {R"({"stowed":)" + stowed + R"(,"own_tnt_kg":0,"casing":{"kg":1,"pieces":4294967296,"speed":1}})", std::nullopt,
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"stowed":)" + stowed + R"(,"own_tnt_kg":0,"casing":7})", std::nullopt,
       "invalid type: integer `7`, expected struct Casing"},
  };
  for (const auto& c : cases) {
    // Both routes are held to the same sentences here, so one expected text per case is enough.
    for (const auto& r : {from_tree<Round>(c.text), from_buffered<Round>(c.text)}) {
      if (c.want) EXPECT_EQ(r.value(), *c.want) << c.text;
      else EXPECT_EQ(error_of(r), c.error) << c.text;
    }
  }
  EXPECT_EQ(json::to_string(Round{st, 0.5, Casing{1.5, 40, 900.0}}),
            R"({"stowed":{"length":1.0,"width":2.0,"mass":3.0,"gunpowder_kg":4.0,"brass_kg":5.0,"tnt_kg":6.0,)"
            R"("hand_loading_time":7.0},"own_tnt_kg":0.5,"casing":{"kg":1.5,"pieces":40,"speed":900.0}})");
  // The members of a casing are already in alphabetical order, so the tree form looks like the
  // compact one.
  EXPECT_EQ(json::to_string(json::to_value(Casing{1.5, 40, 900.0})), R"({"kg":1.5,"pieces":40,"speed":900.0})");
  // An optional casing read on its own: null is no casing.
  EXPECT_EQ(from_tree<std::optional<Casing>>("null").value(), std::nullopt);
  // The optional adds no layer of its own in JSON: anything but null is read as a casing, by the
  // usual rules for arrays and objects.
  EXPECT_EQ(from_tree<std::optional<Casing>>("[1,2,3]").value(), (Casing{1.0, 2, 3.0}));
  EXPECT_EQ(error_of(from_tree<std::optional<Casing>>("[1,2,3,4]")),
            "invalid length 4, expected fewer elements in array");
}

TEST(ShellJson, ListsOfOptionalShells) {
  // Null stands for an empty slot and keeps its place, so the shot stays at index 1 through
  // writing and reading.
  const ShellSlots slots{std::nullopt, shot()};
  EXPECT_EQ(json::to_string(slots), "[null," + shot_json + "]");
  EXPECT_EQ(json::to_value(slots).as_array()->size(), 2u);
  EXPECT_EQ(from_tree<ShellSlots>("[null," + shot_json + "]").value(), slots);
  EXPECT_EQ(json::from_value<ShellSlots>(json::to_value(slots)).value(), slots);
  EXPECT_EQ(from_tree<ShellSlots>("[]").value(), ShellSlots{});
  EXPECT_EQ(error_of(from_tree<ShellSlots>("[null,3]")), "invalid type: integer `3`, expected struct Shell");
  // An object is refused even when it is empty, while the empty array above gives an empty list.
  EXPECT_EQ(error_of(from_tree<ShellSlots>("{}")), "invalid type: map, expected a sequence");
}

// ---------------------------------------------------------------------------
// Warheads and submunitions

TEST(WarheadJson, WrittenForms) {
  // The compact form puts the tag first and the tree form sorts it among the others, so filler_kg
  // comes before type there.
  const struct {
    Warhead warhead;
    std::string compact;
    std::string tree;
  } cases[] = {
      {Warhead{}, R"({"type":"solid"})", R"({"type":"solid"})"},
      {Warhead{Warhead::Explosive{0.5}}, R"({"type":"explosive","filler_kg":0.5})",
       R"({"filler_kg":0.5,"type":"explosive"})"},
      {Warhead{Warhead::ShapedCharge{4.2}}, R"({"type":"shaped_charge","penetration_calibers":4.2})",
       R"({"penetration_calibers":4.2,"type":"shaped_charge"})"},
      {Warhead{Warhead::Cluster{}}, R"({"type":"cluster","payload":[]})", R"({"payload":[],"type":"cluster"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_string(c.warhead), c.compact);
    EXPECT_EQ(json::to_string(json::to_value(c.warhead)), c.tree);
    EXPECT_EQ(from_tree<Warhead>(c.compact).value(), c.warhead);
  }
  // The text form uses the name of the alternative, ShapedCharge, where JSON uses the tag
  // shaped_charge.
  EXPECT_EQ(json::to_text(Warhead{Warhead::ShapedCharge{4.2}}), "ShapedCharge { penetration_calibers: 4.2 }");
  EXPECT_EQ(json::to_text(Warhead{}), "Solid");
}

TEST(WarheadJson, ReadForms) {
  // Direction and the two flags are left out, so this batch also relies on their defaults.
  const std::string sub = R"({"count":2,"shell":)" + shot_json + R"(,"spread_deg":30})";
  const Warhead one_batch{Warhead::Cluster{{batch(shot(), 2)}}};
  const std::string tag_names =
      "unknown variant `Solid`, expected one of `solid`, `explosive`, `shaped_charge`, `cluster`";
  // The reader judges form and not sense: a filler of -1 is read here, and it is check() that
  // refuses it. Members that a kind does not know are skipped in an object, as with filler_kg on a
  // solid warhead, but surplus elements in an array are refused.
  const struct {
    std::string text;
    std::optional<Warhead> want;  // none: refused
    std::string tree;             // the refusal from a value tree
    std::string buffered;         // from buffered content, when it differs ("read" when it is read there)
  } cases[] = {
      {R"({"filler_kg":0.5,"type":"explosive"})", Warhead{Warhead::Explosive{0.5}}, "", ""},
      {R"({"type":"solid","filler_kg":1})", Warhead{}, "", ""},
      {R"({"type":"cluster","payload":[]})", Warhead{Warhead::Cluster{}}, "", ""},
      {R"({"type":"cluster","payload":[)" + sub + "]}", one_batch, "", ""},
      {R"(["cluster",[)" + sub + "]]", one_batch, "", ""},
      {R"(["solid"])", Warhead{}, "", ""},
      {R"(["explosive",2])", Warhead{Warhead::Explosive{2.0}}, "", ""},
      {R"({"type":"explosive","filler_kg":-1})", Warhead{Warhead::Explosive{-1.0}}, "", ""},
      {R"({"type":"explosive"})", std::nullopt, "missing field `filler_kg`", ""},
      {R"({"type":"shaped_charge","filler_kg":1})", std::nullopt, "missing field `penetration_calibers`", ""},
      {R"({"type":"cluster"})", std::nullopt, "missing field `payload`", ""},
      {R"({"type":"cluster","payload":{}})", std::nullopt, "invalid type: map, expected a sequence", ""},
      {R"({"type":"explosive","filler_kg":null})", std::nullopt, "invalid type: null, expected f64", ""},
      {R"("solid")", std::nullopt, "invalid type: string \"solid\", expected internally tagged enum Warhead", ""},
      {"null", std::nullopt, "invalid type: null, expected internally tagged enum Warhead", ""},
      {R"({"type":"Solid"})", std::nullopt, tag_names, ""},
      {R"({"filler_kg":1})", std::nullopt, "missing field `type`", ""},
      {R"(["solid",1])", std::nullopt, "invalid length 1, expected 0 elements in sequence", ""},
      {"[]", std::nullopt, "missing field `type`", ""},
      {R"(["explosive"])", std::nullopt, "invalid length 0, expected struct variant Warhead::explosive with 1 element",
       ""},
      {R"(["explosive",1,2])", std::nullopt, "invalid length 2, expected 1 element in sequence", ""},
      // Only inside a tagged object may the tag be the alternative's index.
      {R"({"type":1,"filler_kg":2})", std::nullopt, "invalid type: integer `1`, expected variant identifier", "read"},
      {R"({"type":4})", std::nullopt, "invalid type: integer `4`, expected variant identifier",
       "invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {R"({"type":true})", std::nullopt, "invalid type: boolean `true`, expected variant identifier", ""},
  };
  for (const auto& c : cases) {
    const auto t = from_tree<Warhead>(c.text);
    // Each text takes both routes, since the tag rules differ between them.
    const auto b = from_buffered<Warhead>(c.text);
    if (c.want) {
      EXPECT_EQ(t.value(), *c.want) << c.text;
      EXPECT_EQ(b.value(), *c.want) << c.text;
    } else {
      EXPECT_EQ(error_of(t), c.tree) << c.text;
      // Tag 1 counts from zero through solid, explosive, shaped_charge and cluster, so it means
      // explosive, and filler_kg 2 gives the value expected here. The same text from a plain tree
      // is refused.
      if (c.buffered == "read") EXPECT_EQ(b.value(), (Warhead{Warhead::Explosive{2.0}})) << c.text;
      else EXPECT_EQ(error_of(b), c.buffered.empty() ? c.tree : c.buffered) << c.text;
    }
  }
  // Column 22 is the closing quote of the second type: 16 characters up to the comma and 6 for the
  // key.
  EXPECT_EQ(error_of(json::from_str<Warhead>(R"({"type":"solid","type":"solid"})")),
            "duplicate field `type` at line 1 column 22");
}

TEST(SubmunitionJson, ReadFormsAndDefaults) {
  const std::string s = shot_json;
  const Submunition plain = batch(shot(), 4);
  // Direction and mirrored are set and over_ground is left, which matches an array of five
  // elements with the last one defaulted.
  Submunition full = plain;
  full.direction_deg = -45.0;
  full.mirrored = true;
  Submunition zero = plain;
  // Neither a batch of none nor a fan of two full turns is refused on reading.
  zero.count = 0;
  zero.spread_deg = 720.0;
  // Count, shell and spread are required, the last three members are not. Arrays may therefore
  // have three to six elements, and the two-element case is refused with the full number of 6 in
  // its sentence. A member that is present must have the right type: null does not stand for the
  // default of a flag.
  const struct {
    std::string text;
    std::optional<Submunition> want;
    std::string error;
  } cases[] = {
      {R"({"spread_deg":30,"shell":)" + s + R"(,"count":4})", plain, ""},
      {"[4," + s + ",30]", plain, ""},
      {"[4," + s + ",30,-45,true]", full, ""},
      {R"({"count":4,"shell":)" + s + R"(,"spread_deg":30,"direction_deg":-45,"mirrored":true,"note":null})", full, ""},
      {R"({"count":0,"shell":)" + s + R"(,"spread_deg":720})", zero, ""},
      {R"({"shell":)" + s + "}", std::nullopt, "missing field `count`"},
      {R"({"spread_deg":1,"count":1})", std::nullopt, "missing field `shell`"},
      {R"({"count":1,"shell":)" + s + "}", std::nullopt, "missing field `spread_deg`"},
      {R"({"count":3.0,"shell":)" + s + R"(,"spread_deg":30})", std::nullopt,
       "invalid type: floating point `3.0`, expected u32"},
      {R"({"count":-1,"shell":)" + s + R"(,"spread_deg":30})", std::nullopt,
       "invalid value: integer `-1`, expected u32"},
      {R"({"count":4294967296,"shell":)" + s + R"(,"spread_deg":30})", std::nullopt,
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"count":1,"shell":)" + s + R"(,"spread_deg":30,"mirrored":null})", std::nullopt,
       "invalid type: null, expected a boolean"},
      {R"({"count":1,"shell":)" + s + R"(,"spread_deg":30,"over_ground":1})", std::nullopt,
       "invalid type: integer `1`, expected a boolean"},
      {R"({"count":1,"shell":)" + s + R"(,"spread_deg":null})", std::nullopt, "invalid type: null, expected f64"},
      {"[4," + s + "]", std::nullopt, "invalid length 2, expected struct Submunition with 6 elements"},
      {"[4," + s + ",30,0,false,false,1]", std::nullopt, "invalid length 7, expected 6 elements in sequence"},
      {"4", std::nullopt, "invalid type: integer `4`, expected struct Submunition"},
  };
  for (const auto& c : cases) {
    // Batches are part of a cluster payload, so the tests use the route they take there.
    const auto r = from_buffered<Submunition>(c.text);
    if (c.want) EXPECT_EQ(r.value(), *c.want) << c.text;
    else EXPECT_EQ(error_of(r), c.error) << c.text;
  }
  // Written whole, also when the defaults would do.
  EXPECT_EQ(json::to_string(batch(shot(), 4)),
            R"({"count":4,"shell":)" + s +
                R"(,"spread_deg":30.0,"direction_deg":0.0,"mirrored":false,"over_ground":false})");
}

TEST(WarheadJson, NestedTagsMayBeIndexesAtEveryDepth) {
  // A carrier in a carrier, the inner tags given as indexes, read from a tree.
  std::string leaf = shot_json;
  // The numbers 16 and 17 are the lengths of the two objects being replaced. Index 1 means
  // explosive among the warheads and index 3 means timed among the fuses.
  leaf.replace(leaf.find(R"({"type":"solid"})"), 16, R"({"type":1,"filler_kg":2})");
  leaf.replace(leaf.find(R"({"type":"impact"})"), 17, R"({"type":3,"time_s":1.5})");
  // Here the whole warhead is an array: index 3 for cluster, then a payload of one batch with
  // count 2, the leaf and a spread of 10. The round is left out.
  const std::string mid = R"({"name":"mid","diameter":0.02,"mass":0.1,"muzzle_velocity":50,"penetrator_quality":1,)"
                          R"("ricochet_angle_deg":60,"overmatch_ratio":3,"fuse":["none"],)"
                          R"("warhead":[3,[[2,)" + leaf + R"(,10]]]})";
  // The outermost tag is still a name, because an index is accepted only within the payload of a
  // tagged object.
  const std::string outer = R"({"type":"cluster","payload":[{"count":1,"spread_deg":0,"shell":)" + mid + "}]}";
  const auto w = from_tree<Warhead>(outer);
  ASSERT_TRUE(w) << w.error();
  // The references point into w, which lives to the end of the test.
  const Shell& m = std::get<Warhead::Cluster>(w->value).payload[0].shell;
  EXPECT_EQ(m.round, Round{});
  const Shell& l = payload(m)[0].shell;
  EXPECT_EQ(l.warhead, (Warhead{Warhead::Explosive{2.0}}));
  // The fuse gave a time and nothing else, so set_by_aim and offset_m are filled in with false and
  // 0.
  EXPECT_EQ(l.fuse, (Fuse{Fuse::Timed{1.5, false, 0.0}}));
  // The same carrier written and read back keeps both levels.
  EXPECT_EQ(from_tree<Warhead>(json::to_string(*w)).value(), *w);
}

// ---------------------------------------------------------------------------
// Fuses

TEST(FuseJson, WrittenFormsAndTexts) {
  // The expected texts carry 0.0 and false where a default would do, because writing leaves no
  // member out.
  const struct {
    Fuse fuse;
    std::string compact;
    std::string tree;
    std::string text;
  } cases[] = {
      {Fuse{}, R"({"type":"none"})", R"({"type":"none"})", "None"},
      {Fuse{Fuse::Impact{}}, R"({"type":"impact"})", R"({"type":"impact"})", "Impact"},
      {Fuse{Fuse::Delayed{0.05, 0.0}}, R"({"type":"delayed","delay_s":0.05,"sensitivity_m":0.0})",
       R"({"delay_s":0.05,"sensitivity_m":0.0,"type":"delayed"})", "Delayed { delay_s: 0.05, sensitivity_m: 0.0 }"},
      {Fuse{Fuse::Timed{2.5, true, -20.0}}, R"({"type":"timed","time_s":2.5,"set_by_aim":true,"offset_m":-20.0})",
       R"({"offset_m":-20.0,"set_by_aim":true,"time_s":2.5,"type":"timed"})",
       "Timed { time_s: 2.5, set_by_aim: true, offset_m: -20.0 }"},
      {Fuse{Fuse::Timed{2.0, false, 0.0}}, R"({"type":"timed","time_s":2.0,"set_by_aim":false,"offset_m":0.0})",
       R"({"offset_m":0.0,"set_by_aim":false,"time_s":2.0,"type":"timed"})",
       "Timed { time_s: 2.0, set_by_aim: false, offset_m: 0.0 }"},
      {Fuse{Fuse::Proximity{4.0, 30.0, false}},
       R"({"type":"proximity","distance_m":4.0,"arming_m":30.0,"on_entry":false})",
       R"({"arming_m":30.0,"distance_m":4.0,"on_entry":false,"type":"proximity"})",
       "Proximity { distance_m: 4.0, arming_m: 30.0, on_entry: false }"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_string(c.fuse), c.compact);
    EXPECT_EQ(json::to_string(json::to_value(c.fuse)), c.tree);
    EXPECT_EQ(json::to_text(c.fuse), c.text);
    EXPECT_EQ(from_tree<Fuse>(c.compact).value(), c.fuse);
    // In this form the tag comes after members such as delay_s, so the reader must hold those back
    // until it knows the kind.
    EXPECT_EQ(from_tree<Fuse>(c.tree).value(), c.fuse);
    EXPECT_EQ(json::from_str<Fuse>(json::to_string_pretty(c.fuse, "  ")).value(), c.fuse);
  }
  // Indentation uses the given text once per level and puts one space after each colon.
  EXPECT_EQ(json::to_string_pretty(Fuse{Fuse::Delayed{0.05, 0.1}}, "  "),
            "{\n  \"type\": \"delayed\",\n  \"delay_s\": 0.05,\n  \"sensitivity_m\": 0.1\n}");
  // Texts differ whenever the values do, so they can serve as keys.
  EXPECT_NE(json::to_text(Fuse{Fuse::Delayed{0.1, 0.2}}), json::to_text(Fuse{Fuse::Delayed{0.1, 0.20000000000000004}}));
  // Unlike JSON, which turns both into null, the text form keeps NaN and infinity apart.
  EXPECT_EQ(json::to_text(Fuse{Fuse::Delayed{nan, -inf}}), "Delayed { delay_s: NaN, sensitivity_m: -inf }");
}

TEST(FuseJson, ReadForms) {
  const std::string names =
      "unknown variant `Impact`, expected one of `none`, `impact`, `delayed`, `timed`, `proximity`";
  // A timed fuse needs its time and a proximity fuse its distance and arming distance; the flags
  // and the offset have defaults. An array may leave off trailing members that have one, so
  // ["timed",1.5] is read while ["delayed",0.01] is refused. With several members absent, the
  // first in field order is named, which is delay_s for an empty delayed fuse.
  const struct {
    std::string text;
    std::optional<Fuse> want;  // none: refused
    std::string tree;          // the refusal from a value tree
    std::string buffered;      // from buffered content, when it differs ("read": read there as delayed)
  } cases[] = {
      {R"({"time_s":2,"type":"timed"})", Fuse{Fuse::Timed{2.0, false, 0.0}}, "", ""},
      {R"({"type":"proximity","distance_m":5,"arming_m":30})", Fuse{Fuse::Proximity{5.0, 30.0, false}}, "", ""},
      {R"({"type":"impact","delay_s":1,"note":[1,2]})", Fuse{Fuse::Impact{}}, "", ""},
      {R"({"type":"timed","time_s":1,"colour":"red"})", Fuse{Fuse::Timed{1.0, false, 0.0}}, "", ""},
      {R"(["none"])", Fuse{}, "", ""},
      {R"(["timed",1.5])", Fuse{Fuse::Timed{1.5, false, 0.0}}, "", ""},
      {R"(["timed",1.5,true])", Fuse{Fuse::Timed{1.5, true, 0.0}}, "", ""},
      {R"(["timed",1.5,true,-3])", Fuse{Fuse::Timed{1.5, true, -3.0}}, "", ""},
      {R"(["proximity",4,30,true])", Fuse{Fuse::Proximity{4.0, 30.0, true}}, "", ""},
      {R"(["delayed",0.01,0.1])", Fuse{Fuse::Delayed{0.01, 0.1}}, "", ""},
      {R"({"type":"proximity","distance_m":5})", std::nullopt, "missing field `arming_m`", ""},
      {R"({"type":"delayed","delay_s":0.01})", std::nullopt, "missing field `sensitivity_m`", ""},
      {R"({"type":"delayed","sensitivity_m":0.1})", std::nullopt, "missing field `delay_s`", ""},
      {R"({"type":"delayed"})", std::nullopt, "missing field `delay_s`", ""},
      {R"({"type":"timed"})", std::nullopt, "missing field `time_s`", ""},
      {R"("impact")", std::nullopt, "invalid type: string \"impact\", expected internally tagged enum Fuse", ""},
      {"null", std::nullopt, "invalid type: null, expected internally tagged enum Fuse", ""},
      {"0.5", std::nullopt, "invalid type: floating point `0.5`, expected internally tagged enum Fuse", ""},
      {R"({"type":"Impact"})", std::nullopt, names, ""},
      {R"({"time_s":1})", std::nullopt, "missing field `type`", ""},
      {"[]", std::nullopt, "missing field `type`", ""},
      {R"(["none",0])", std::nullopt, "invalid length 1, expected 0 elements in sequence", ""},
      {R"(["delayed",0.01])", std::nullopt, "invalid length 1, expected struct variant Fuse::delayed with 2 elements",
       ""},
      {R"(["delayed",0.01,0.1,0])", std::nullopt, "invalid length 3, expected 2 elements in sequence", ""},
      {R"(["proximity",4])", std::nullopt, "invalid length 1, expected struct variant Fuse::proximity with 3 elements",
       ""},
      {R"(["timed",1,false,0,1])", std::nullopt, "invalid length 4, expected 3 elements in sequence", ""},
      {R"({"type":"timed","time_s":1,"set_by_aim":1})", std::nullopt, "invalid type: integer `1`, expected a boolean",
       ""},
      {R"({"type":"timed","time_s":1,"set_by_aim":null})", std::nullopt, "invalid type: null, expected a boolean", ""},
      {R"({"type":"delayed","delay_s":"0.01","sensitivity_m":0.1})", std::nullopt,
       "invalid type: string \"0.01\", expected f64", ""},
      {R"({"type":"proximity","distance_m":5,"arming_m":30,"on_entry":0})", std::nullopt,
       "invalid type: integer `0`, expected a boolean", ""},
      {R"({"type":2,"delay_s":0.01,"sensitivity_m":0.1})", std::nullopt,
       "invalid type: integer `2`, expected variant identifier", "read"},
      {R"(["delayed",0.01,0.1])", Fuse{Fuse::Delayed{0.01, 0.1}}, "", ""},
      {R"([2,0.01,0.1])", std::nullopt, "invalid type: integer `2`, expected variant identifier", "read"},
      {R"({"type":5})", std::nullopt, "invalid type: integer `5`, expected variant identifier",
       "invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {R"({"type":-1})", std::nullopt, "invalid type: integer `-1`, expected variant identifier", ""},
      {R"({"type":null})", std::nullopt, "invalid type: null, expected variant identifier", ""},
  };
  for (const auto& c : cases) {
    const auto t = from_tree<Fuse>(c.text);
    const auto b = from_buffered<Fuse>(c.text);
    if (c.want) {
      EXPECT_EQ(t.value(), *c.want) << c.text;
      EXPECT_EQ(b.value(), *c.want) << c.text;
      // Accepted forms are also read straight from text. Refusals are not tried that way in this
      // loop, since their sentences may carry a line and column.
      EXPECT_EQ(json::from_str<Fuse>(c.text).value(), *c.want) << c.text;
    } else {
      EXPECT_EQ(error_of(t), c.tree) << c.text;
      // Index 2 counts from zero through none, impact and delayed, and both marked texts carry
      // 0.01 and 0.1. An index of 5 is past the end and has its own sentence.
      if (c.buffered == "read") EXPECT_EQ(b.value(), (Fuse{Fuse::Delayed{0.01, 0.1}})) << c.text;
      else EXPECT_EQ(error_of(b), c.buffered.empty() ? c.tree : c.buffered) << c.text;
    }
  }
  // From text, a tag must be a name too, and the sentence carries its place.
  const std::pair<std::string_view, std::string_view> text_cases[] = {
      {R"({"type":"impact","type":"impact"})", "duplicate field `type` at line 1 column 23"},
      {R"({"type":2,"delay_s":0.01,"sensitivity_m":0.1})",
       "invalid type: integer `2`, expected variant identifier at line 1 column 9"},
      {R"({"type":"Impact"})",
       "unknown variant `Impact`, expected one of `none`, `impact`, `delayed`, `timed`, `proximity` at line 1 column 16"},
      {R"({"type":"timed","time_s":1,"time_s":2})", "duplicate field `time_s`"},
      {R"({"type":5})", "invalid type: integer `5`, expected variant identifier at line 1 column 9"},
  };
  // A repeated tag is reported with its place, but a repeated time_s without one, and the expected
  // sentences keep that difference.
  for (auto [text, sentence] : text_cases) EXPECT_EQ(error_of(json::from_str<Fuse>(text)), sentence) << text;
}

// ---------------------------------------------------------------------------
// Checksum walk

void feed_stowed(Bytes& b, const Stowed& s) {
  // Feeds 1 + 7 * 9 + 9 = 73 bytes: the opening, seven doubles with their tags, and the close with
  // its count.
  b.record();
  for (double v : {s.length, s.width, s.mass, s.gunpowder_kg, s.brass_kg, s.tnt_kg, s.hand_loading_time}) b.f64(v);
  b.end(7);
}

TEST(ShellChecksum, FuseRecords) {
  // The tag is fed as the first field of the record, so an impact fuse without members still
  // closes with a count of 1.
  Bytes impact;
  impact.record();
  impact.text("impact");
  impact.end(1);
  // 1 byte opens the record, the text takes 1 + 8 + 6 = 15 and the close 1 + 8 = 9, which makes
  // 25.
  EXPECT_EQ(impact.count, 25u);
  EXPECT_EQ(checksum::hash_of(Fuse{Fuse::Impact{}}), impact.state);

  // Both values of the flag are tried, so a walk that fed a constant or left the flag out would be
  // caught.
  for (bool by_aim : {false, true}) {
    Bytes timed;
    timed.record();
    timed.text("timed");
    timed.f64(2.5);
    timed.flag(by_aim);
    timed.f64(-0.0);
    // Three members and the tag make four fields.
    timed.end(4);
    EXPECT_EQ(checksum::hash_of(Fuse{Fuse::Timed{2.5, by_aim, -0.0}}), timed.state);
  }
  Bytes prox;
  prox.record();
  prox.text("proximity");
  prox.f64(4.0);
  prox.f64(30.0);
  prox.flag(true);
  prox.end(4);
  EXPECT_EQ(checksum::hash_of(Fuse{Fuse::Proximity{4.0, 30.0, true}}), prox.state);
  // Unlike equality, the hash sees the sign of a zero.
  EXPECT_NE(checksum::hash_of(Fuse{Fuse::Timed{2.5, false, 0.0}}),
            checksum::hash_of(Fuse{Fuse::Timed{2.5, false, -0.0}}));
}

// The walk of a whole shell, written out from the field order it must follow.
void feed_shell(Bytes& b, const Shell& s, std::optional<std::string_view> skip = std::nullopt) {
  // Calls itself for carried shells, so the bytes of a batch contain the complete walk of its
  // shell. The order of the calls is what is being tested: it must be the field order of Shell,
  // and moving a line here changes each expected hash.
  b.record();
  std::uint64_t fields = 10;
  b.text(s.name);
  for (double v : {s.diameter, s.mass, s.muzzle_velocity, s.penetrator_quality, s.ricochet_angle_deg,
                   s.overmatch_ratio})
    b.f64(v);
  b.record();
  // The warhead's record is open at this point. Each branch feeds the tag and the members and then
  // closes the record, with a count of 2 for kinds with one member and 1 for solid.
  if (const auto* e = std::get_if<Warhead::Explosive>(&s.warhead.value)) {
    b.text("explosive");
    b.f64(e->filler_kg);
    b.end(2);
  } else if (const auto* c = std::get_if<Warhead::ShapedCharge>(&s.warhead.value)) {
    b.text("shaped_charge");
    b.f64(c->penetration_calibers);
    b.end(2);
  } else if (const auto* cluster = std::get_if<Warhead::Cluster>(&s.warhead.value)) {
    b.text("cluster");
    // Opens the payload list. Its elements are full records, and the first end() after the loop
    // closes the list with the number of batches while the second closes the warhead.
    b.byte(0x10);
    for (const Submunition& m : cluster->payload) {
      b.record();
      b.u32(m.count);
      // skip is not passed on, so carried shells are fed whole.
      feed_shell(b, m.shell);
      b.f64(m.spread_deg);
      b.f64(m.direction_deg);
      b.flag(m.mirrored);
      b.flag(m.over_ground);
      b.end(6);
    }
    b.end(cluster->payload.size());
    b.end(2);
  } else {
    b.text("solid");
    b.end(1);
  }
  // An optional without a value is unequal to any text, so the default takes the other branch.
  // When the fuse is skipped, the outer record closes with 9 fields instead of 10.
  if (skip == "fuse") {
    --fields;
  } else {
    // Only the fuses the fixtures below use.
    b.record();
    if (const auto* d = std::get_if<Fuse::Delayed>(&s.fuse.value)) {
      b.text("delayed");
      b.f64(d->delay_s);
      b.f64(d->sensitivity_m);
      b.end(3);
    } else {
      b.text("impact");
      b.end(1);
    }
  }
  b.record();
  // Opens inside the record of the round, which closes below with three fields: stowage, own TNT
  // and casing.
  feed_stowed(b, s.round.stowed);
  b.f64(s.round.own_tnt_kg);
  if (s.round.casing) {
    // A casing that is present is announced by one byte and followed by its record. An absent one
    // is a single different byte, but still counts as a field of the round.
    b.byte(0x0a);
    b.record();
    b.f64(s.round.casing->kg);
    b.u32(s.round.casing->pieces);
    b.f64(s.round.casing->speed);
    b.end(3);
  } else {
    b.byte(0x09);
  }
  b.end(3);
  b.end(fields);
}

TEST(ShellChecksum, WholeShellsInFieldOrder) {
  Shell explosive = shot("he");
  explosive.warhead.value = Warhead::Explosive{0.5};
  explosive.fuse.value = Fuse::Delayed{0.05, -0.0};
  // Uses a count, a direction and a flag that differ from the defaults, so fields of a batch that
  // were swapped or left out would change the hash.
  Submunition mirrored = batch(explosive, 7);
  mirrored.mirrored = true;
  mirrored.direction_deg = 90.0;
  Shell cluster = carrier({mirrored, batch(carrier({batch(shot("leaf"), 0)}, "inner"), 3)});
  // The carrier without payload covers the empty list, which is fed as its opening byte and a
  // close with count 0. The nested carrier covers the recursion at two depths.
  for (const Shell& s : {shot(), explosive, cluster, carrier({})}) {
    Bytes b;
    feed_shell(b, s);
    EXPECT_EQ(checksum::hash_of(s), b.state) << s.name;
    // The outermost record's skipped field is left out and not counted; the
    // same key deeper down is still fed.
    Bytes skipped;
    // The walk above models skipping for the fuse alone, so another name here would be ignored and
    // the comparison would fail.
    feed_shell(skipped, s, "fuse");
    EXPECT_EQ(checksum::hash_of(s, "fuse"), skipped.state) << s.name;
  }
  // The walk sees what equality cannot: the sign of a zero in a nested shell.
  Shell signed_zero = cluster;
  payload(signed_zero)[0].shell.round.own_tnt_kg = -0.0;
  // Equal shells can have different hashes. Two states that compare equal are therefore not sure
  // to have the same checksum.
  EXPECT_EQ(signed_zero, cluster);
  EXPECT_NE(checksum::hash_of(signed_zero), checksum::hash_of(cluster));
}

// ---------------------------------------------------------------------------
// Text form

TEST(ShellText, OneLineWithAlternativesByTheirOwnNames) {
  Shell s = carrier({batch(shot("b"), 2)}, "c");
  s.fuse.value = Fuse::Delayed{0.05, 0.1};
  // The expected text of the inner shell is kept apart because it appears unchanged inside the
  // outer one, without indentation or line breaks.
  const std::string b =
      R"(Shell { name: "b", diameter: 0.075, mass: 6.8, muzzle_velocity: 620.0, penetrator_quality: 1.0, )"
      R"(ricochet_angle_deg: 70.0, overmatch_ratio: 3.0, warhead: Solid, fuse: Impact, round: Round { stowed: )"
      R"(Stowed { length: 0.6, width: 0.0975, mass: 9.25, gunpowder_kg: 0.5, brass_kg: 0.3, tnt_kg: 0.0, )"
      R"(hand_loading_time: 4.5 }, own_tnt_kg: 0.0, casing: None } })";
  // An absent casing prints as None and a present one is wrapped in Some(...). Whole numbers keep
  // a decimal point when the field is a float, as in 620.0, and have none when it is an integer,
  // as in count: 2.
  EXPECT_EQ(json::to_text(s),
            R"(Shell { name: "c", diameter: 0.075, mass: 6.8, muzzle_velocity: 620.0, penetrator_quality: 1.0, )"
            R"(ricochet_angle_deg: 70.0, overmatch_ratio: 3.0, warhead: Cluster { payload: [Submunition { count: 2, )"
            R"(shell: )" + b + R"(, spread_deg: 30.0, direction_deg: 0.0, mirrored: false, over_ground: false }] }, )"
            R"(fuse: Delayed { delay_s: 0.05, sensitivity_m: 0.1 }, round: Round { stowed: Stowed { length: 0.6, )"
            R"(width: 0.0975, mass: 9.25, gunpowder_kg: 0.5, brass_kg: 0.3, tnt_kg: 0.0, hand_loading_time: 4.5 }, )"
            R"(own_tnt_kg: 0.0, casing: Some(Casing { kg: 1.5, pieces: 40, speed: 900.0 }) } })");
}

// ---------------------------------------------------------------------------
// Hostile shells from peers

// A chain of carriers `levels` deep, each holding the next.
std::string nested_carriers(int levels) {
  // The text breaks off inside a batch, after its count, where the next shell belongs. The round
  // is left out, which keeps a level short and relies on the default.
  const std::string open =
      R"({"name":"c","diameter":1,"mass":1,"muzzle_velocity":1,"penetrator_quality":1,"ricochet_angle_deg":1,)"
      R"("overmatch_ratio":1,"fuse":["none"],"warhead":["cluster",[[4294967295,)";
  // Ends the batch with its spread of 360, then closes the batch, the payload, the warhead and the
  // shell in that order.
  const std::string close = ",360]]]}";
  std::string text;
  // Each level adds about 180 characters, so 100000 levels come to some 18 MB; reserving first
  // avoids repeated copying while the text grows.
  text.reserve(levels * (open.size() + close.size()) + shot_json.size());
  for (int i = 0; i < levels; ++i) text += open;
  text += shot_json;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

// Each level holds the largest 32-bit count, so thirty levels describe an immense number of
// shells. The test can finish because a count stays a plain number in reading, checking, hashing
// and writing.
TEST(ShellHostile, NestingIsBoundedByTheReaderAndNothingExpandsCounts) {
  // Within the reader's nesting limit: read, checked, hashed, written, compared.
  const auto ok = from_tree<Shell>(nested_carriers(30));
  // Each level opens four brackets or braces: shell, warhead, payload and batch. Thirty levels
  // make 120, and the innermost shot with its round and stowage adds three more.
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_TRUE(ok->check());
  EXPECT_EQ(from_tree<Shell>(json::to_string(*ok)).value(), *ok);
  EXPECT_EQ(checksum::hash_of(*ok), checksum::hash_of(from_tree<Shell>(json::to_string(*ok)).value()));
  // Beyond it, the text is refused before any shell is built.
  EXPECT_EQ(json::from_str<json::Value>(nested_carriers(100000)).error().rfind("recursion limit exceeded", 0), 0u);
  // rfind with start 0 can match only at the beginning, so a result of 0 means that the error
  // starts with this sentence. The position after it is left open.
  EXPECT_EQ(json::from_str<Shell>(nested_carriers(100000)).error().rfind("recursion limit exceeded", 0), 0u);

  // A fault at the bottom of the deepest chain still names the bottom shell.
  std::string bad = nested_carriers(30);
  // The carriers are named c, so the search finds the innermost shot, and 34 is the length of the
  // replaced members. A diameter of 0 is valid JSON and is read, then refused by check().
  bad.replace(bad.find(R"("name":"75 mm AP","diameter":0.075)"), 34, R"("name":"bottom","diameter":0)");
  EXPECT_EQ(from_tree<Shell>(bad)->check().error(), "'bottom' has no sensible size, mass or quality");
}

}  // namespace
}  // namespace sim::shell_test
