// The same bits from every build: hashes of a fixed set of results, pinned.
//
// The test command runs this program in both of its builds, gcc with the
// sanitizers at -O1 and clang 16 at -O1 (the fuzz build), and it was checked
// against a g++ -O2 Release build; so two compilers and several optimisation
// levels are held to one answer for every maths routine (NaN payloads and the
// sign of zero included), the geometry queries, the stock rounds derived and
// fired, and the rules and repair of broken designs. It is a plain program,
// not a GoogleTest one, because the clang build has no GoogleTest.
//
// Usage: determinism_test [--print]   (--print writes the table to pin anew)

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <numbers>

#include "sim/core/checksum.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/rng.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/samples.hpp"
#include "sim/geom/arrangement.hpp"
#include "sim/geom/contact.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/shell_fix.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/state/checksums.hpp"
#include "sim/design/mount.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/world/duel_fixture.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"
#include "tests/sim/scenario/golden_battles.hpp"
#include "tests/sim/world/rail_casemate_fixture.hpp"
#include "tests/sim/world/world_fixtures.hpp"
#include "tests/pins.hpp"

namespace {

using namespace sim;
using u64 = std::uint64_t;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

u64 bits(double x) { return std::bit_cast<u64>(x); }
double from_bits(u64 b) { return std::bit_cast<double>(b); }

// FNV-1a over the bytes of 64-bit words: raw bits of doubles, NaNs as they are.
struct Fnv {
  u64 h = 0xcbf29ce484222325ULL;
  void word(u64 v) {
    for (int k = 0; k < 8; k++) {
      h ^= (v >> (8 * k)) & 0xff;
      h *= 0x100000001b3ULL;
    }
  }
  void num(double x) { word(bits(x)); }
  void vec(Vec2 v) {
    num(v.x);
    num(v.y);
  }
  void flag(bool b) { word(b ? 1 : 0); }
};

// Arguments made from integer draws only, so that nothing here depends on the
// build either.
struct Draws {
  SplitMix64 rng;
  // Any bit pattern: NaNs with payloads, infinities, subnormals, huge values.
  double any() { return from_bits(rng.next()); }
  // Uniform in [lo, hi).
  double uniform(double lo, double hi) { return lo + (hi - lo) * rng.unit(); }
  // Random significand and sign, biased exponent in [lo, hi] (0: subnormal).
  double exponent_in(int lo, int hi) {
    const u64 r = rng.next();
    const u64 e = static_cast<u64>(lo) + r % static_cast<u64>(hi - lo + 1);
    return from_bits((rng.next() & 0x800fffffffffffffULL) | (e << 52));
  }
};

const std::vector<double>& specials() {
  static const std::vector<double> v = {
      0.0, -0.0, kInf, -kInf, kNaN, -kNaN, from_bits(0x7ff8000000000123ULL), from_bits(0xfff4000000000001ULL),
      5e-324, -5e-324, 2.2250738585072014e-308, -2.2250738585072009e-308, 1.7976931348623157e308,
      -1.7976931348623157e308, 1.0, -1.0, 0.5, -0.5, 2.0, 3.0, 0.1, -0.7, 10.0, 1e-300, 1e300, 0x1p-1000,
      0x1p-28, 0x1p-54, 709.782712893384, -745.1332191019411, 0x1.921fb54442d18p+0, 0x1.6ac5b262ca1ffp+849,
  };
  return v;
}

// The specials, then n draws: a third moderate, a third spread over every
// exponent, a third any bit pattern.
std::vector<double> spread(u64 seed, std::size_t n, double lo, double hi) {
  Draws d{SplitMix64{seed}};
  std::vector<double> v = specials();
  for (std::size_t i = 0; i < n; i++) {
    switch (i % 3) {
      case 0: v.push_back(d.uniform(lo, hi)); break;
      case 1: v.push_back(d.exponent_in(0, 2046)); break;
      default: v.push_back(d.any()); break;
    }
  }
  return v;
}

using pins::record;
using pins::results;
// Broken designs the rules found nothing wrong with: the set lost its point.
std::vector<std::string>& not_broken() {
  static std::vector<std::string> r;
  return r;
}

// ---------------------------------------------------------------------------
// The maths routines

void maths_results() {
  constexpr std::size_t n = 3000;
  const struct {
    const char* name;
    double (*fn)(double);
    double lo, hi;
  } unary[] = {
      {"exp", maths::exp, -750, 750},   {"tan", maths::tan, -10, 10},     {"acos", maths::acos, -1, 1},
      {"asin", maths::asin, -1, 1},     {"sin", maths::sin, -10, 10},     {"cos", maths::cos, -10, 10},
      {"atan", maths::atan, -10, 10},   {"cbrt", maths::cbrt, -1e3, 1e3}, {"log", maths::log, 0, 100},
      {"log1p", maths::log1p, -1, 10},
  };
  u64 seed = 1;
  for (const auto& u : unary) {
    Fnv f;
    for (double x : spread(seed++, n, u.lo, u.hi)) f.num(u.fn(x));
    record(std::string("maths.") + u.name, f.h);
  }

  const struct {
    const char* name;
    double (*fn)(double, double);
    double lo, hi;
  } binary[] = {
      {"atan2", maths::atan2, -10, 10},
      {"pow", maths::pow, -10, 10},
      {"hypot", maths::hypot, -10, 10},
      {"min_num", [](double a, double b) { return geom::min_num(a, b); }, -1, 1},
      {"max_num", [](double a, double b) { return geom::max_num(a, b); }, -1, 1},
  };
  for (const auto& b : binary) {
    const std::vector<double> xs = spread(seed++, n, b.lo, b.hi);
    const std::vector<double> ys = spread(seed++, n, b.lo, b.hi);
    Fnv f;
    // Every special against every special, then the draws in pairs.
    for (double x : specials())
      for (double y : specials()) f.num(b.fn(x, y));
    for (std::size_t i = 0; i < xs.size(); i++) f.num(b.fn(xs[i], ys[i]));
    record(std::string("maths.") + b.name, f.h);
  }

  {
    const std::vector<double> xs = spread(seed++, n, -1e3, 1e3);
    const std::vector<double> ys = spread(seed++, n, -1e3, 1e3);
    const std::vector<double> zs = spread(seed++, n, -1e6, 1e6);
    Fnv f;
    for (double x : specials())
      for (double y : specials())
        for (double z : {0.0, -0.0, 1.0, kInf, -kInf, kNaN, from_bits(0xfff4000000000001ULL)}) {
          f.num(maths::fma(x, y, z));
        }
    for (std::size_t i = 0; i < xs.size(); i++) f.num(maths::fma(xs[i], ys[i], zs[i]));
    // Each path on its own too: the processor's instruction and the software.
    for (std::size_t i = 0; i < xs.size(); i++) {
      f.num(maths::fma_software(xs[i], ys[i], zs[i]));
      f.num(maths::fma_instruction(xs[i], ys[i], zs[i]));
    }
    record("maths.fma", f.h);
  }

  {
    Fnv f;
    for (double x : spread(seed++, n, -1e3, 1e3)) {
      for (int e : {0, 1, -1, 53, -1022, -1074, 1023, 2000, -2100}) f.num(maths::scalbn(x, e));
    }
    record("maths.scalbn", f.h);
  }
  {
    Fnv f;
    for (double x : spread(seed++, n, -1e6, 1e6)) {
      double y[2];
      f.word(static_cast<u64>(static_cast<std::int64_t>(maths::rem_pio2(x, y))));
      f.num(y[0]);
      f.num(y[1]);
    }
    record("maths.rem_pio2", f.h);
  }
}

// ---------------------------------------------------------------------------
// Geometry

// Braced lists are evaluated in order, so the draws here come out the same
// in every build.
Vec2 point(Draws& d, double r) { return {d.uniform(-r, r), d.uniform(-r, r)}; }

void geometry_results() {
  Draws d{SplitMix64{101}};
  const std::vector<double> angles = spread(102, 600, -10, 10);

  {
    Fnv f;
    for (double a : angles) {
      const Vec2 p = point(d, 20.0);
      const Pose pose{point(d, 100.0), a};
      const Pose inner{point(d, 5.0), d.uniform(-4, 4)};
      f.vec(Vec2::from_angle(a));
      f.vec(p.rotated(a));
      f.vec(pose.dir_to_world(p));
      f.vec(pose.to_world(p));
      f.vec(pose.to_local(p));
      const Pose both = pose.then(inner);
      f.vec(both.pos);
      f.num(both.angle);
    }
    record("geom.poses", f.h);
  }

  // A convex hexagon, turned, and a star (not convex) for the outline test.
  std::vector<Vec2> hexagon;
  std::vector<Vec2> star;
  for (int i = 0; i < 6; i++) hexagon.push_back(Vec2{3.0, 0.0}.rotated(0.3 + i * (2.0 * std::numbers::pi / 6.0)));
  for (int i = 0; i < 10; i++) star.push_back(Vec2{i % 2 == 0 ? 4.0 : 1.5, 0.0}.rotated(i * 0.6283185307179586));

  {
    Fnv f;
    for (int i = 0; i < 2000; i++) {
      const Vec2 p1 = point(d, 10.0);
      const Vec2 p2 = point(d, 10.0);
      const Vec2 q1 = point(d, 10.0);
      const Vec2 q2 = i % 7 == 0 ? q1 + (p2 - p1) * 0.5 : point(d, 10.0);  // some parallel
      if (const auto tu = geom::segment_segment(p1, p2, q1, q2)) {
        f.num(tu->first);
        f.num(tu->second);
      } else {
        f.word(0x5e6);
      }
      f.vec(geom::closest_on_segment(q1, p1, p2));
      f.num(geom::point_segment_distance(q2, p1, p2));
      f.flag(geom::point_in_outline(p1, star));
      f.num(geom::point_convex_distance(p1, hexagon));
    }
    record("geom.segments", f.h);
  }

  {
    Fnv f;
    for (int i = 0; i < 1500; i++) {
      const Pose pose{point(d, 6.0), d.uniform(-4, 4)};
      const double hx = d.uniform(0.2, 3.0);
      const double hy = d.uniform(0.2, 3.0);
      const geom::Box box = {pose.to_world({-hx, -hy}), pose.to_world({hx, -hy}), pose.to_world({hx, hy}),
                             pose.to_world({-hx, hy})};
      f.num(geom::convex_separation(box, hexagon));
      f.vec(geom::box_centre(box));
      f.vec(geom::polygon_centre(box));
      if (const auto mtv = geom::convex_mtv(box, hexagon)) {
        f.vec(*mtv);
      } else {
        f.word(0x4e);
      }
      if (const auto c = contact::convex_contact(box, hexagon)) {
        f.vec(c->normal);
        f.num(c->depth);
        for (Vec2 p : c->points) f.vec(p);
      } else {
        f.word(0xc0);
      }
      const Aabb b = Aabb::of(box);
      f.vec(b.min);
      f.vec(b.max);
    }
    record("geom.convex", f.h);
  }

  {
    // A drawing: a frame, crossing diagonals, a turned square inside, loose
    // lines, and a few random strokes.
    std::vector<std::pair<Vec2, Vec2>> segs = {
        {{-5, -5}, {5, -5}}, {{5, -5}, {5, 5}},   {{5, 5}, {-5, 5}},     {{-5, 5}, {-5, -5}},
        {{-5, -5}, {5, 5}},  {{-5, 5}, {5, -5}},  {{-7, 0.3}, {7, 0.31}}, {{0.0, 6.0}, {0.0, 8.0}},
    };
    for (int i = 0; i < 4; i++) {
      segs.push_back({Vec2{2.0, 0.0}.rotated(0.4 + i * sim::half_pi) + Vec2{1.0, 2.0},
                      Vec2{2.0, 0.0}.rotated(0.4 + (i + 1) * sim::half_pi) + Vec2{1.0, 2.0}});
    }
    for (int i = 0; i < 12; i++) segs.push_back({point(d, 6.0), point(d, 6.0)});
    const Arrangement arr = Arrangement::build(segs);

    Fnv f;
    for (Vec2 v : arr.vertices) f.vec(v);
    for (const Edge& e : arr.edges) {
      f.vec(e.a);
      f.vec(e.b);
      f.word(e.left);
      f.word(e.right);
    }
    for (std::size_t i = 0; i < arr.faces.size(); i++) {
      const Face& face = arr.faces[i];
      for (Vec2 v : face.outer) f.vec(v);
      f.num(face.area);
      f.num(face.net_area);
      f.vec(face.min);
      f.vec(face.max);
      for (const Quad& q : arr.fill_quads(i))
        for (Vec2 v : q) f.vec(v);
      f.vec(arr.face_centroid(i));
    }
    record("arrangement.build", f.h);

    Fnv g;
    for (int i = 0; i < 1500; i++) {
      const Vec2 p = point(d, 8.0);
      g.word(arr.locate(p));
      // One draw per statement: the order of a call's operands is the
      // compiler's choice.
      const Vec2 heading = Vec2::from_angle(d.uniform(-3.2, 3.2));
      const Vec2 dir = heading * d.uniform(0.1, 3.0);
      if (const auto hit = arr.raycast(p, dir, 1e-6)) {
        g.vec(hit->point);
        g.vec(hit->normal);
        g.num(hit->t);
        g.word(hit->face);
        g.word(hit->edge);
      } else {
        g.word(0x2a);
      }
    }
    record("arrangement.queries", g.h);
  }
}

// ---------------------------------------------------------------------------
// Shell designs

void shell_results() {
  for (const ShellDesign& s : shell_model::stock_rounds()) {
    Fnv f;
    f.word(checksum::hash_of(s.derive()));
    f.word(checksum::hash_of(s.stowed()));
    const double v = s.velocity(Gun::standard(s.caliber));
    f.num(v);
    f.word(checksum::hash_of(s.to_shell_at(v)));
    record("stock." + s.name, f.h);
  }

  // Broken designs: the rules' findings (rules, places and fixes; not the
  // sentences, which are texts) and what the repair loop makes of them.
  const auto stock = [](const char* name) { return *shell_model::stock_round(name); };
  std::vector<std::pair<const char*, ShellDesign>> broken;
  {
    ShellDesign s = stock("75 mm AP");
    s.caliber = 0.0;
    s.length_calibres = -0.0;
    broken.push_back({"no calibre", s});
  }
  {
    ShellDesign s = stock("75 mm HE");
    s.wall = -0.01;
    s.charge_calibres = kNaN;
    s.cavity_length = 5.0;
    broken.push_back({"bad wall", s});
  }
  {
    ShellDesign s = stock("105 mm HEAT");
    s.body = Body{Body::ShapedCharge{25.0, Liner::Precision}};
    s.length_calibres = 40.0;
    broken.push_back({"long charge", s});
  }
  {
    ShellDesign s = stock("75 mm AP-cluster");
    auto& batches = std::get<Body::Carrier>(s.body.value).batches;
    if (!batches.empty()) {
      batches[0].count = 5000;
      batches[0].spread_deg = 400.0;
      batches[0].throw_speed = -3.0;
    }
    broken.push_back({"crowded carrier", s});
  }
  for (const auto& [name, design] : broken) {
    const std::vector<Gun> guns = {Gun::standard(design.caliber), Gun{0.075, 2.0, 0.2, 0.3, Feed{}}};
    Fnv f;
    f.word(checksum::hash_of(design.derive()));
    const std::vector<Problem> problems = design.problems_for(guns);
    if (problems.empty()) not_broken().push_back(name);
    for (const Problem& p : problems) {
      f.word(static_cast<u64>(p.rule));
      f.word(p.batch ? *p.batch : ~u64{0});
      for (std::size_t i : p.path) f.word(i);
      for (const FixAction& a : p.fixes) f.word(checksum::hash_of(a));
    }
    ShellDesign repaired = design;
    const FixReport report = repaired.fix_all_for(guns);
    f.word(checksum::hash_of(repaired));
    f.flag(report.made_solid);
    f.flag(report.replaced);
    f.word(report.changes.size());
    f.word(report.remaining.size());
    record(std::string("broken.") + name, f.h);
  }
}

// ---------------------------------------------------------------------------
// Battles: the proving ground and four units driving on a square, 600 steps
// each (ten seconds of battle), every unit and the world hashed; and the
// battle of computer commanders.

void world_results() {
  const auto run = [](std::string name, World w) {
    for (int i = 0; i < 600; ++i) w.step();
    const state::WorldChecksums c = state::world_checksums(w);
    for (std::size_t u = 0; u < c.units.size(); ++u) record(name + ".unit " + std::to_string(u), c.units[u]);
    record(name + ".rest", c.rest);
    record(name + ".world", c.world);
  };
  run("world.proving ground", World::proving_ground(test::light_tank(), 42));
  run("world.square", test::four_unit_square());

  // Two tanks fire at each other until one is knocked out (or 7200 steps):
  // one world alone, then 2 and 8 worlds stepped on threads at once, every
  // one ending on the same bits.
  World duel = test::duel(1);
  const int steps = test::fight(duel);
  const std::uint64_t end = checksum::hash_of(duel);
  record("world.duel.steps", static_cast<u64>(steps));
  record("world.duel.shots fired", duel.shots_fired);
  record("world.duel.world", end);
  for (const std::size_t n : {std::size_t{2}, std::size_t{8}}) {
    std::vector<World> worlds(n, test::duel(1));
    std::vector<std::thread> threads;
    for (World& w : worlds) threads.emplace_back([&w] { test::fight(w); });
    for (std::thread& t : threads) t.join();
    for (const World& w : worlds)
      if (checksum::hash_of(w) != end) {
        std::printf("determinism: the duel on %zu threads ends on other bits\n", n);
        std::exit(1);
      }
  }
}

// A crew at work for a minute: the casemate tank with its gunner and loader
// on the gun shield's floor, its engine broken, firing whenever its gun is
// laid, ready and loaded while the shield swings after a moving aim point;
// the loader walks between the shield and the hull racks, the others repair.
void crew_results() {
  static const Vehicle shield = contents::crewed_turrets(samples::casemate_tank(), true).compile_vehicle();
  World w = test::square();
  Unit u("crew", 0, Brain{Brain::Player{}}, shield, Pose{});
  u.engines[0] = Component{0.4, true};
  u.tracks[1].health = 0.5;
  u.controls.fire = true;
  w.add_unit(std::move(u));
  for (int i = 0; i < 3600; ++i) {
    Unit& c = w.units[0];
    const double t = static_cast<double>(i) / 60.0;
    c.controls.aim = Vec2{40.0 * maths::cos(0.2 * t), 40.0 * maths::sin(0.2 * t)};
    bool laid = false;
    for (const CrewMember& m : c.crew_members)
      laid = laid || (m.task == Task{Task::Lay{0}} && c.at_post(m));
    if (laid && c.reload[0] <= 0.0 && c.has_round(0) && c.round_in_breech(0)) c.gun_fired(0);
    w.step();
  }
  record("crew.unit", checksum::hash_of(w.units[0]));
  record("crew.world", checksum::hash_of(w));
}

// The loading machinery in a fight under fog of war: the rail-fed casemate
// on the proving ground for a minute, its gun fed by arms and rail.
void machinery_results() {
  World w = test::rail_casemate_fight();
  for (int i = 0; i < 3600; ++i) w.step();
  record("machinery.unit", checksum::hash_of(w.units[0]));
  record("machinery.world", checksum::hash_of(w));
}

// The pinned battle: four Normal Hunters against four Hard ones, of the
// sample designs on the obstacle square, fought to a result or its tick limit.
void battle_results() {
  World w = test::pinned_battle();
  test::fight(w, test::pinned_ticks);
  record("battle.ticks", w.tick);
  for (std::size_t u = 0; u < w.units.size(); ++u)
    record("battle.unit " + std::to_string(u), checksum::hash_of(w.units[u]));
  record("battle.world", checksum::hash_of(w));
}

// Battles under rules: the wave defence on Crossroads for two minutes, then
// the three golden battles to their outcomes, two copies of each stepped on
// threads at once (six threads), every copy ending on the same bits.
void scenario_results() {
  test::Battle crossroads = test::crossroads_wave_defence();
  while (crossroads.world.tick < test::crossroads_ticks) crossroads.step();
  record("scenario.crossroads.units", crossroads.world.units.size());
  record("scenario.crossroads.world", checksum::hash_of(crossroads.world));

  struct Run {
    std::optional<std::string> outcome;
    u64 ticks = 0;
    u64 hash = 0;
  };
  using Make = test::Battle (*)();
  const std::pair<const char*, Make> golden[] = {{"wave defence", test::golden_wave_defence},
                                                 {"attack and defence", test::golden_attack_defence},
                                                 {"free-for-all", test::golden_free_for_all}};
  constexpr std::size_t copies = 2;
  std::vector<Run> runs(std::size(golden) * copies);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < runs.size(); ++k)
    threads.emplace_back([&, k] {
      test::Battle b = golden[k / copies].second();
      runs[k].outcome = test::run_golden(b);
      runs[k].ticks = b.world.tick;
      runs[k].hash = checksum::hash_of(b.world);
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t g = 0; g < std::size(golden); ++g) {
    const Run& first = runs[g * copies];
    if (!first.outcome) {
      std::printf("determinism: the golden %s has no outcome after %llu ticks\n", golden[g].first,
                  static_cast<unsigned long long>(first.ticks));
      std::exit(1);
    }
    for (std::size_t c = 1; c < copies; ++c)
      if (runs[g * copies + c].hash != first.hash) {
        std::printf("determinism: the golden %s on threads ends on other bits\n", golden[g].first);
        std::exit(1);
      }
    const std::string name = std::string("golden.") + golden[g].first;
    record(name + ".ticks", first.ticks);
    Fnv text;
    for (const char c : *first.outcome) text.word(static_cast<unsigned char>(c));
    record(name + ".outcome", text.h);
    record(name + ".world", first.hash);
  }
}

// ---------------------------------------------------------------------------

// Computed with this program's own --print; two compilers agree on them.
constexpr pins::Pin kPinned[] = {
    {"maths.exp", 0xb6a525e950eb13d7ULL},
    {"maths.tan", 0x3c9b2e1a1a40f209ULL},
    {"maths.acos", 0x5264101f4d0037a3ULL},
    {"maths.asin", 0x7ac7a8f048206048ULL},
    {"maths.sin", 0xdfc0520a0481fde2ULL},
    {"maths.cos", 0x692c53efc90084a5ULL},
    {"maths.atan", 0x31defc321f42f75bULL},
    {"maths.cbrt", 0x947436dcebfa1d5eULL},
    {"maths.log", 0x7fb4f1d4b6f2941dULL},
    {"maths.log1p", 0xf5d457ef99f7e390ULL},
    {"maths.atan2", 0xf61dbf4c22702798ULL},
    {"maths.pow", 0xf34d5f109dd026a2ULL},
    {"maths.hypot", 0x5f6a74c9c6c29a2fULL},
    {"maths.min_num", 0x2f219cc6f2a5405dULL},
    {"maths.max_num", 0xffa1e0c895c06577ULL},
    {"maths.fma", 0x16ba53c711fd1eeeULL},
    {"maths.scalbn", 0xe9259917a8aa94aaULL},
    {"maths.rem_pio2", 0xc7af3aa142109297ULL},
    {"geom.poses", 0x02afee8ff0701c43ULL},
    {"geom.segments", 0x288f5205a7b537f2ULL},
    {"geom.convex", 0x5a3472fafb02227cULL},
    {"arrangement.build", 0xba4f93a42b3136ebULL},
    {"arrangement.queries", 0x5590dbb08639c93eULL},
    {"stock.7.92 mm ball", 0xc15ba764a8a743d1ULL},
    {"stock.12.7 mm AP", 0x2a124ca91ced2376ULL},
    {"stock.37 mm AP", 0x9f40152c1ad5675bULL},
    {"stock.20 mm AP", 0x0702c7d3f220e2aaULL},
    {"stock.75 mm AP", 0xb898d3be2eccb36dULL},
    {"stock.75 mm APHE", 0x0faae7a012faed7aULL},
    {"stock.75 mm HE", 0x9d26d56d934182b9ULL},
    {"stock.88 mm APHE", 0x9b098a46a7336056ULL},
    {"stock.105 mm HEAT", 0x7d5f1508e5e97a22ULL},
    {"stock.75 mm AP-cluster", 0x10d4d2e01d4e2a75ULL},
    {"stock.75 mm canister", 0x9309f1f85a1328a2ULL},
    {"stock.152 mm HE", 0xe8fb08ed65ab1beaULL},
    {"stock.75 mm HE proximity", 0x8540cf4bc6b53a42ULL},
    {"stock.75 mm HE airburst", 0x69fc9d694dcb0c9eULL},
    {"stock.75 mm fly-past", 0x96a20b3fefc88a02ULL},
    {"broken.no calibre", 0x6dec6e0e68d8b2d7ULL},
    {"broken.bad wall", 0x0193a6004fd47d92ULL},
    {"broken.long charge", 0xb76bfff1aa1584cbULL},
    {"broken.crowded carrier", 0xfe3ba4d58a6bc67bULL},
    {"world.proving ground.unit 0", 0x8a6668c7dd898a79ULL},
    {"world.proving ground.unit 1", 0xc673196b8a562ae8ULL},
    {"world.proving ground.unit 2", 0x96af19bcb29bc2feULL},
    {"world.proving ground.rest", 0x7209eba818cdf271ULL},
    {"world.proving ground.world", 0xe08cb05e0e50d490ULL},
    {"world.square.unit 0", 0xa63e9751bccf72e9ULL},
    {"world.square.unit 1", 0x2dfab2f256aafadaULL},
    {"world.square.unit 2", 0x6f7c85129b7a899fULL},
    {"world.square.unit 3", 0x54b096e454092091ULL},
    {"world.square.rest", 0x2988b7c374dcc9d6ULL},
    {"world.square.world", 0x233a72e70a072785ULL},
    {"world.duel.steps", 0x00000000000013aaULL},
    {"world.duel.shots fired", 0x00000000000002faULL},
    {"world.duel.world", 0xe2d0579ea075db97ULL},
    {"crew.unit", 0xb0e5030b1d6e135cULL},
    {"crew.world", 0x41fb001282387a81ULL},
    {"machinery.unit", 0x921fd078a490279bULL},
    {"machinery.world", 0x2a2ff7e61225eac2ULL},
    {"battle.ticks", 0x00000000000004b0ULL},
    {"battle.unit 0", 0xc85ecb7ae59c8627ULL},
    {"battle.unit 1", 0x96202c6aa4a4608dULL},
    {"battle.unit 2", 0x05b63e6a2d2f26cbULL},
    {"battle.unit 3", 0xdf0db91560ae3647ULL},
    {"battle.unit 4", 0x01995af79fb59c21ULL},
    {"battle.unit 5", 0x4b98153ed9bf63ddULL},
    {"battle.unit 6", 0xe298545ecc253a3cULL},
    {"battle.unit 7", 0x5e5b581d7581a0bdULL},
    {"battle.world", 0x1df91926b82600f3ULL},
    {"scenario.crossroads.units", 0x0000000000000004ULL},
    {"scenario.crossroads.world", 0xc85a9f77d34237caULL},
    {"golden.wave defence.ticks", 0x000000000000087dULL},
    {"golden.wave defence.outcome", 0x4afae13537662732ULL},
    {"golden.wave defence.world", 0x368384dc9e858986ULL},
    {"golden.attack and defence.ticks", 0x0000000000000709ULL},
    {"golden.attack and defence.outcome", 0xd5e8f6718ddd3572ULL},
    {"golden.attack and defence.world", 0x0254b2c81ab554ffULL},
    {"golden.free-for-all.ticks", 0x0000000000000960ULL},
    {"golden.free-for-all.outcome", 0xec6e93ca5e3433b9ULL},
    {"golden.free-for-all.world", 0x20e5304d1ebaa9aeULL},
};

}  // namespace

int main(int argc, char** argv) {
  const bool print = argc > 1 && std::strcmp(argv[1], "--print") == 0;
  maths_results();
  geometry_results();
  shell_results();
  world_results();
  crew_results();
  machinery_results();
  battle_results();
  scenario_results();

  if (print) {
    pins::print();
    return 0;
  }
  int failures = pins::disagreements("determinism", kPinned);
  for (const std::string& name : not_broken()) {
    std::printf("determinism: the broken design \"%s\" has no problems\n", name.c_str());
    failures++;
  }
  if (failures != 0) return 1;
  std::printf("determinism: %zu pinned results agree\n", results().size());
  return 0;
}
