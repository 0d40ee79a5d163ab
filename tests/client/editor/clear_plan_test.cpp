// The clear path plan as the editor works it out is the plan's plain
// computation (clear_plan_reference.hpp), bit for bit: the cut design, the
// pieces cut and their area, the parts in the way, the traverse and whether
// it clears. Held so directly on a few designs and on every mount of the
// designs the fittings operations' fuzz target edits, and through the
// results pinned before the plan was made fast on every mount of the plain
// samples, for the range as it stands, a whole turn and two lopsided ranges.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <numbers>

#include "client/editor/clear_plan.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "fuzz/fitting_designs.hpp"
#include "sim/core/json.hpp"
#include "sim/design/design.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/editor/clear_plan_reference.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Vec2;

// ---- The designs and ranges -------------------------------------------------

struct Named {
  std::string name;
  sim::Blueprint design;
};

// The designer's plain samples that have a mount.
std::vector<Named> every_design() {
  std::vector<Named> out;
  for (const Sample s : plain_samples) {
    sim::Blueprint d = blueprint(s);
    if (!d.mounts.empty()) out.push_back({label(s), std::move(d)});
  }
  return out;
}

// The ranges a plan is asked for: none (the range as it stands), a whole
// turn, and two lopsided ones.
struct Range {
  const char* name;
  std::optional<MotionRange> range;
};
constexpr double half_turn = std::numbers::pi;
const Range ranges[] = {{"as it stands", std::nullopt},
                        {"whole turn", MotionRange{half_turn, half_turn}},
                        {"0.6 cw 1.1 ccw", MotionRange{0.6, 1.1}},
                        {"2.9 cw 0.25 ccw", MotionRange{2.9, 0.25}}};

void ask_for(EditorState& e, std::size_t mount, const Range& r) {
  e.motion_drag.reset();
  if (r.range) e.motion_drag = MotionDrag{mount, *r.range};
}

// ---- The plan's digest -------------------------------------------------------

void add(std::uint64_t& h, std::string_view bytes) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
}
void add(std::uint64_t& h, double x) { add(h, fmt::format("{:016x};", std::bit_cast<std::uint64_t>(x))); }
void add(std::uint64_t& h, Vec2 p) {
  add(h, p.x);
  add(h, p.y);
}

// Every number of the plan by its bits, the design by its file text.
std::uint64_t digest(const ClearPlan& p) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  add(h, sim::json::to_string(p.design));
  for (const auto& q : p.cut)
    for (const Vec2 c : q) add(h, c);
  for (const Blocking& b : p.blocking) {
    add(h, fmt::format("{} {} {} {};", static_cast<int>(b.part.kind), b.part.index, b.part.slot, b.label));
    add(h, b.at);
  }
  const sim::Traverse& t = p.traverse;
  add(h, t.centre);
  add(h, t.room_neg);
  add(h, t.room_pos);
  add(h, fmt::format("{}{}{};", t.full_circle, t.blocked, p.clears));
  add(h, p.cut_area);
  return h;
}

// ---- The tests ---------------------------------------------------------------

// The editor's plan and the plain computation's, side by side: a turret
// whose gun meets a pillar, the samples whose turrets turn in a notch of
// the hull or beside another turret (one with a door in its bulkhead, whose
// compiled hull is not the drawn one), and the fuzz target's turret whose
// second gun has no round.
TEST(ClearPlanFastPath, TheSameAsThePlainComputation) {
  sim::Blueprint pillar = test::open_box(5.0, 0.2);
  pillar.turrets.push_back(test::small_turret("turret 1", 1));
  pillar.mounts.push_back({"mount 1", {0.0, 0.0}, 0.0, 0, false, sim::MountMode::Player});
  pillar.add_rect(-0.2, 1.3, 0.2, 1.6);
  pillar.paints.push_back({{0.0, 1.45}, test::steel});
  const struct {
    sim::Blueprint design;
    Range range;
  } cases[] = {
      {pillar, ranges[1]},
      {pillar, ranges[2]},
      {blueprint(Sample::CasemateTank), ranges[0]},
      {blueprint(Sample::CompartmentedCasemate), ranges[0]},
      {blueprint(Sample::TwinGunCarrier), ranges[0]},
      {fuzz::fitting_designs::unfed_gun(), ranges[3]},
  };
  for (const auto& c : cases) {
    EditorState e(c.design);
    for (std::size_t m = 0; m < e.design.mounts.size(); ++m) {
      SCOPED_TRACE(fmt::format("{}, mount {}, {}", e.design.name, m, c.range.name));
      ask_for(e, m, c.range);
      const auto fast = e.clear_path_plan(m);
      const auto plain = plan_reference::plan(e, m);
      ASSERT_TRUE(fast && plain);
      EXPECT_EQ(*fast, *plain);
      EXPECT_EQ(digest(*fast), digest(*plain));
    }
  }
  // The fuzz target's designs, every mount, all but the whole turn (which
  // the plain computation takes seconds over).
  for (const sim::Blueprint& d : fuzz::fitting_designs::designs()) {
    EditorState e(d);
    for (std::size_t m = 0; m < e.design.mounts.size(); ++m)
      for (const Range& r : {ranges[0], ranges[2], ranges[3]}) {
        SCOPED_TRACE(fmt::format("{}, mount {}, {}", e.design.name, m, r.name));
        ask_for(e, m, r);
        const auto fast = e.clear_path_plan(m);
        const auto plain = plan_reference::plan(e, m);
        ASSERT_TRUE(fast && plain);
        EXPECT_EQ(digest(*fast), digest(*plain));
      }
  }
  // No plan where the editor has no range.
  EditorState e(pillar);
  EXPECT_FALSE(e.clear_path_plan(1));
  EXPECT_FALSE(plan_reference::plan(e, 1));
}

struct Pin {
  const char* design;
  std::size_t mount;
  const char* range;
  std::uint64_t plan;
};

// A turret ring drawn as two circles on a hull painted solid, a gun across
// the front wall, the rest fixes applied. The plan's cut copy has no armour
// where the turning parts pass (the swept shapes grown by their chord
// allowance alone, before the margin the cut keeps), is armoured exactly
// where the design was outside every swept shape that meets armour, grown
// by the margin and the carving's half millimetre (away from the lines and
// the shapes' edges, which the cut follows within a few tenths of a
// millimetre); between the two an earlier cut's boundary may stand. It
// turns as far as asked, and a wider range adds only what it takes: the
// ring drawn by the rest fix is not drawn again beside it.
TEST(ClearPlan, CutsWhatTheSweptShapesHoldAndNothingElse) {
  sim::Blueprint d("slab");
  d.add_rect(-3.0, -1.975, 3.0, 1.975);
  d.paints.push_back({{-2.9, 0.0}, sim::MaterialId{1}});
  sim::Turret t;
  t.name = "turret 1";
  for (const double r : {0.8, 0.9}) t.arcs.push_back({{0.0, 0.0}, r, 0.0, 2.0 * std::numbers::pi, 0});
  t.paints.push_back({{0.85, 0.0}, sim::MaterialId{1}});
  t.guns.push_back(sim::GunSlot{sim::Gun{0.075, 3.6, 0.45, 0.3375, sim::Feed{}}, {0.0, 0.0}, 0.0});
  d.mount_turret("mount 1", 0.0, t);
  // The held mount's own fix moves it off the hull, where nothing is left
  // to cut: the plan is tried on the gun the rest fix leaves held.
  const auto rest_fix = [&](const sim::Issue& i) {
    return i.kind != sim::issue::hardly_turns && sim::blueprint::can_fix(d, i);
  };
  for (int round = 0; round < 8; ++round) {
    const sim::Vehicle v = d.compile_vehicle();
    const auto fixable = std::ranges::find_if(v.issues, rest_fix);
    if (fixable == v.issues.end() || !sim::blueprint::fix(d, *fixable)) break;
  }
  {
    const sim::Vehicle v = d.compile_vehicle();
    ASSERT_EQ(v.issues.size(), 1u);
    ASSERT_EQ(v.issues.front().kind, sim::issue::hardly_turns) << v.issues.front().text;
  }
  constexpr double degree = std::numbers::pi / 180.0;
  for (const double degrees : {1.0, 6.0}) {
    const MotionRange range{degrees * degree, degrees * degree};
    EditorState e(d);
    e.motion_drag = MotionDrag{0, range};
    const auto plan = e.clear_path_plan(0);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->clears) << degrees;
    EXPECT_GE(plan->traverse.room_neg, range.cw - 1e-4);
    EXPECT_GE(plan->traverse.room_pos, range.ccw - 1e-4);
    // Tens of lines and arcs. For a degree the ring is the rest fix's:
    // the cut adds lines along the barrel's and the recoil run's edges and
    // where they meet what was drawn, no arc and no line along the ring.
    // Wider, the hulls of a piece of the ring at two steps reach past the
    // rest fix's inner circle, and the ring is cut again, as a few arcs.
    if (degrees == 1.0) {
      EXPECT_EQ(plan->design.arcs.size(), d.arcs.size());
    }
    EXPECT_LT(plan->design.arcs.size(), d.arcs.size() + 12) << degrees;
    EXPECT_LT(plan->design.lines.size(), d.lines.size() + 70) << degrees;
    const sim::Hull uncut = plan_reference::shape_of(d);
    std::vector<std::array<Vec2, 4>> armour;
    for (const auto& [quad, material] : sim::solid_quads(uncut)) armour.push_back(quad);
    std::vector<std::vector<Vec2>> openings, passes;
    for (const auto& shape : plan_reference::cutting(
             plan_reference::sweep_shapes(d, 0, range.cw, range.ccw, plan_reference::cut_margin), armour))
      openings.push_back(sim::blueprint::inflated(shape));
    for (const auto& shape : plan_reference::sweep_shapes(d, 0, range.cw, range.ccw, 0.0)) passes.push_back(shape);
    const sim::Hull cut = plan_reference::shape_of(plan->design);
    // Each segment with its box grown by the distance, to pass most by.
    struct Near {
      Vec2 a, b, lo, hi;
      double reach;
    };
    std::vector<Near> segments;
    const auto keep = [&](Vec2 a, Vec2 b, double reach) {
      segments.push_back({a, b, Vec2{std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach},
                          Vec2{std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach}, reach});
    };
    for (const sim::StructLine& l : plan->design.lines) keep(l.a, l.b, 0.0005);
    for (const sim::StructArc& a : plan->design.arcs)
      for (const auto& [from, to] : a.segments()) keep(from, to, 0.0005);
    for (const auto& o : openings)
      for (std::size_t k = 0; k < o.size(); ++k) keep(o[k], o[(k + 1) % o.size()], 0.0005);
    const auto near_a_line = [&](Vec2 p) {
      return std::ranges::any_of(segments, [&](const Near& s) {
        return p.x >= s.lo.x && p.x <= s.hi.x && p.y >= s.lo.y && p.y <= s.hi.y &&
               sim::geom::point_segment_distance(p, s.a, s.b) < s.reach;
      });
    };
    const auto in = [](Vec2 p, const std::vector<std::vector<Vec2>>& shapes) {
      return std::ranges::any_of(shapes, [&](const auto& o) { return sim::carve_reference::inside(p, o); });
    };
    int compared = 0, opened = 0;
    for (double x = -1.0; x < 3.0; x += 0.01)
      for (double y = -0.4; y < 0.4; y += 0.01) {
        const Vec2 p{x, y};
        const std::uint16_t was = uncut.material_at(p).value;
        if (in(p, passes)) {
          EXPECT_EQ(cut.material_at(p).value, 0) << degrees << ": " << x << ", " << y;
          opened += was != 0;
          continue;
        }
        if (near_a_line(p) || in(p, openings)) continue;
        ++compared;
        EXPECT_EQ(cut.material_at(p).value, was) << degrees << ": " << x << ", " << y;
      }
    EXPECT_GT(compared, 12000);
    EXPECT_GT(opened, 50) << degrees;
  }
}

// The plain computation's plans, by their digests.
constexpr Pin pins[] = {
#include "tests/client/editor/clear_plan_pins.inc"
};

TEST(ClearPlanFastPath, ThePinnedPlansOfEveryDesign) {
  std::size_t checked = 0;
  for (const Named& n : every_design()) {
    EditorState e(n.design);
    for (std::size_t m = 0; m < e.design.mounts.size(); ++m)
      for (const Range& r : ranges) {
        ask_for(e, m, r);
        const auto plan = e.clear_path_plan(m);
        ASSERT_TRUE(plan);
        const std::uint64_t got = digest(*plan);
        const auto pin = std::ranges::find_if(pins, [&](const Pin& p) {
          return p.design == n.name && p.mount == m && p.range == std::string_view(r.name);
        });
        const std::string line = fmt::format("{{\"{}\", {}, \"{}\", 0x{:016x}ULL}},", n.name, m, r.name, got);
        ++checked;
        if (pin == std::end(pins)) {
          ADD_FAILURE() << "no pin: " << line;
          continue;
        }
        EXPECT_EQ(got, pin->plan) << line;
      }
  }
  EXPECT_EQ(checked, std::size(pins));
}

}  // namespace
}  // namespace client
