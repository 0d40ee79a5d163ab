// The prepared scenes of the firing range: a round fired at the sample
// design from a fixed place, some of them trying seeds until the shot does
// what the picture is to show (a store set burning, an arm or a cart
// broken, a crew member killed), the after-hit world then run on and paused.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <variant>

#include "client/scenes/range_scenes.hpp"

#include "client/app/app.hpp"
#include "client/scenes/families.hpp"
#include "sim/automation/status.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/world/world.hpp"

namespace client::scenes {

namespace {

// The stock round of that exact name, the first one when none has it.
std::size_t preset_index(std::string_view name) {
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  for (std::size_t i = 0; i < stock.size(); ++i)
    if (stock[i].name == name) return i;
  return 0;
}

// A fuel tank or a rack that the shot hurt or wrecked.
bool damaged_store(const sim::StoreStatus& s) {
  return std::ranges::any_of(s.tanks, [](const sim::TankStatus& t) { return t.broken || t.health < 1.0; }) ||
         std::ranges::any_of(s.racks, [](const sim::RackStatus& r) { return r.broken || r.health < 1.0; });
}

}  // namespace

double scene_side_of(const sim::Vehicle& v, std::span<const double> angles) {
  std::optional<double> side;
  for (const sim::Target& t : v.targets_with_doors(sim::Pose{}, angles, {})) {
    if (!t.hull->arrangement.bounds) continue;
    const auto& [lo, hi] = *t.hull->arrangement.bounds;
    const double s = std::sin(t.pose.angle), c = std::cos(t.pose.angle);
    for (const sim::Vec2 p : {lo, sim::Vec2{hi.x, lo.y}, hi, sim::Vec2{lo.x, hi.y}}) {
      const double y = p.x * s + p.y * c + t.pose.pos.y;
      side = side ? std::max(*side, y) : y;
    }
  }
  return side.value_or(0.0);
}

void stage_range_scene(TavroselApp& app, const Scene& scene) {
  // (R) the Firing range, new shots shown complete; (P) a stock round; (G)
  // the external gun placed and aimed. The after-hit world plays on unless
  // the scene pauses it.
  const auto on_range = [&] {
    app.mode = Mode::Range;
    app.range.replay = false;
  };
  const auto preset = [&](std::string_view name) { app.range.select_preset(preset_index(name)); };
  const auto gun = [&](sim::Vec2 at, sim::Vec2 dir, double distance) {
    app.range.gun = {};
    app.range.gun_at = at;
    app.range.gun_dir = dir;
    app.range.fuse_distance = distance;
  };
  // The range options the seed-trying scenes share: the same seed each
  // shot as set, no damage kept, no slow motion.
  const auto plain_shots = [&] {
    on_range();
    app.range.new_seed = false;
    app.range.keep_damage = false;
  };
  // Seeds 1 to 39 until `done` holds after a shot; the 39th shot stays when none does.
  const auto try_seeds = [&](auto done) {
    for (std::uint64_t seed = 1; seed <= 39; ++seed) {
      app.range.seed = seed;
      app.aftermath.reset();
      app.fire();
      if (done()) return;
    }
  };
  const auto target = [&]() -> const sim::Unit* {
    return app.aftermath.world && !app.aftermath.world->units.empty() ? &app.aftermath.world->units.front() : nullptr;
  };
  const auto settle = [&](double seconds) {
    app.aftermath.fast_forward(seconds);
    app.aftermath.paused = true;
  };

  if (const auto* top = std::get_if<TopScene>(&scene.value)) {
    switch (*top) {
      case TopScene::Range:
        on_range();
        preset("75 mm APHE");
        gun({9, 0.3}, {-1, 0}, 6);
        app.fire();
        break;
      case TopScene::Ammo:
        on_range();
        preset("75 mm AP-cluster");
        gun({-1, 5}, {0, -1}, 4);
        app.fire();
        break;
      case TopScene::FlyPast: {
        on_range();
        preset("75 mm fly-past");
        const std::vector<double> angles = app.editor.compiled.vehicle.rest_angles();
        const double s = scene_side_of(app.editor.compiled.vehicle, angles) + 2.5;
        gun({-40, s}, {1, 0}, 40);
        app.fire();
        app.scene_fit_box = {{-6, -(s + 1)}, {6, s + 1}};
        break;
      }
      case TopScene::StoresRange:
        // The range keeps its damage between shots, as it starts: a seed
        // that misses the stores leaves its holes for the next one.
        on_range();
        app.range.new_seed = false;
        preset("105 mm HEAT");
        gun({-2, 5.5}, {0, -1}, 5.5);
        try_seeds([&] {
          const sim::Unit* u = target();
          return u && damaged_store(u->store_status());
        });
        settle(3.0);
        break;
      case TopScene::Tutorial: app.tutorial.stage("welcome", tutorial::Page::Tutorial); break;
      case TopScene::Controls: app.tutorial.stage("welcome", tutorial::Page::Controls); break;
      case TopScene::TutorialRange:
        // The range's own round and gun, as a new player finds them.
        on_range();
        app.fire();
        app.tutorial.stage("read_shot", tutorial::Page::Tutorial);
        break;
      default:
        break;
    }
    return;
  }
  if (const auto* part = std::get_if<PartScene>(&scene.value);
      part && (*part == PartScene::DoorRangeShut || *part == PartScene::DoorRangeOpen ||
               *part == PartScene::DoorRangeReady)) {
    app.load_sample(Sample::CompartmentedCasemate);
    plain_shots();
    preset("7.92 mm ball");
    const sim::Vehicle& v = app.editor.compiled.vehicle;
    std::size_t door = 0;
    for (std::size_t i = 0; i < v.doors.size(); ++i)
      if (v.doors[i].crew_fit) {
        door = i;
        break;
      }
    if (door < v.doors.size()) {
      const sim::Vec2 c = v.doors[door].pos, d = v.doors[door].dir;
      const double side = d.y > 0 ? 1.0 : -1.0;
      const sim::Vec2 g = c + sim::Vec2{-d.y, d.x} * (side * 1.4);
      app.range.gun = {};
      app.range.gun_at = g;
      const double distance = std::hypot(c.x - g.x, c.y - g.y);
      if (distance >= 1e-6) {
        app.range.gun_dir = (c - g) * (1.0 / distance);
        app.range.fuse_distance = distance;
      }
      app.range.set_door(door, *part == PartScene::DoorRangeOpen);
    }
    app.aftermath.reset();
    // Ready: the design's doors as the next shot will find them, each with its word.
    if (*part != PartScene::DoorRangeReady) app.fire();
    app.aftermath.paused = true;
    app.scene_fit_box = {{-2.6, -1.8}, {3.4, 2.0}};
    return;
  }
  if (const auto* autos = std::get_if<AutoScene>(&scene.value); autos && *autos == AutoScene::Range) {
    app.load_sample(Sample::RailCasemate);
    plain_shots();
    preset("75 mm APHE");
    gun({1.55, -7.0}, {0, 1}, 7.0);
    try_seeds([&] {
      const sim::Unit* u = target();
      if (!u) return false;
      const auto arms = u->arm_statuses();
      if (std::ranges::any_of(arms, [](const sim::ArmStatus& a) { return a.broken; })) return true;
      const auto carts = u->cart_statuses();
      return std::ranges::any_of(carts, [](const sim::CartStatus& c) { return c.broken; });
    });
    settle(1.0);
    app.scene_fit_box = {{-3, -3}, {4, 3}};
    return;
  }
  if (const auto* crew = std::get_if<CrewScene>(&scene.value); crew && *crew == CrewScene::Range) {
    plain_shots();
    preset("75 mm APHE");
    gun({1.25, -7.0}, {0, 1}, 7.0);
    try_seeds([&] {
      return std::ranges::any_of(app.aftermath.casualties, [](const crew_ui::Casualty& c) { return c.dead; });
    });
    settle(2.0);
    app.scene_fit_box = {{-3.5, -3.0}, {3.5, 3.0}};
  }
}

}  // namespace client::scenes
