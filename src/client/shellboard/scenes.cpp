/*
 * Builds the fixed situations in which the shell board can be shown. `staged` switches on the
 * scene's kind, takes a round from `stock` or one of the local builders, changes what the scene
 * needs on its own value, and adds a path, drag, edit, menu, career or tank where the scene calls
 * for one. A stock name that can't be found ends in a panic, so a renamed round doesn't pass as an
 * empty picture. No changing state is kept here between calls.
 */
#include "client/shellboard/scenes.hpp"

#include <array>

#include <fmt/format.h>

#include "sim/core/result.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/rack.hpp"

namespace client::shell_scenes {

namespace {

using Kind = scenes::ShellScene::Kind;
using K = shellboard::Value::Kind;

// Null when the body holds another alternative, so callers test it first. The pointer reaches into
// `s` and is good only while that design lives and its body isn't replaced.
sim::Body::Carrier* carrier_of(sim::ShellDesign& s) { return std::get_if<sim::Body::Carrier>(&s.body.value); }

// The AP round made explosive with the scene's fuse.
sim::ShellDesign made_explosive(scenes::ShellScene::Fuse fuse) {
  std::optional<sim::ShellDesign> found = sim::shell_model::stock_round("75 mm AP");
  if (!found) sim::panic("stock");
  sim::ShellDesign s = std::move(*found);
  s.name = "75 mm AP made explosive";
  s.body.value = sim::Body::Explosive{};
  s.length_calibres = 2.0;
  s.wall = 0.0145;
  s.cavity_length = 0.074;
  switch (fuse) {
    case scenes::ShellScene::Fuse::Impact: s.fuse.value = sim::Fuse::Impact{}; break;
    case scenes::ShellScene::Fuse::Delay: s.fuse.value = sim::Fuse::Delayed{0.0025, 0.015}; break;
    case scenes::ShellScene::Fuse::Time: s.fuse.value = sim::Fuse::Timed{1.0, true, 0.0}; break;
    case scenes::ShellScene::Fuse::Proximity: s.fuse.value = sim::Fuse::Proximity{3.0, 20.0, false}; break;
    // Set explicitly, so the result doesn't depend on the fuse the stock round came with.
    case scenes::ShellScene::Fuse::None: s.fuse.value = sim::Fuse::None{}; break;
  }
  return s;
}

sim::ShellDesign two_batches() {
  sim::ShellDesign s = shellboard::reported::canister();
  s.name = "75 mm two-batch canister";
  if (auto* carrier = carrier_of(s); carrier && !carrier->batches.empty()) {
    sim::Batch second;
    second.shell = carrier->batches.front().shell;
    second.count = 4;
    second.spread_deg = 20;
    second.direction_deg = 0;
    second.throw_speed = 600;
    second.mirrored = false;
    second.over_ground = carrier->batches.front().over_ground;
    carrier->batches.push_back(std::move(second));
    // `front()` is asked for again instead of kept in a reference, since `push_back` may move the
    // elements. The round ends with 8 + 4 = 12 sub-shells if it began with one batch.
    carrier->batches.front().count = 8;
  }
  return s;
}

sim::Career scene_career(std::span<const std::string_view> keys) {
  sim::Career c = sim::Career::make("Sam Steel").value();
  c.points = 5000;
  for (const std::string_view key : keys) (void)c.buy(key);
  // Overwrites what the purchases left of the 5000, so the balance is 120 whatever was bought,
  // also with no keys.
  c.points = 120;
  return c;
}

}  // namespace

sim::ShellDesign stock(std::string_view name) {
  std::optional<sim::ShellDesign> found = sim::shell_model::stock_round(name);
  if (!found) sim::panic(fmt::format("no stock round {}", name));
  return std::move(*found);
}

Staged staged(const scenes::ShellScene& scene, std::optional<double> first_gun) {
  Staged out;
  // There is no default case: a kind without its own case would return `Staged` as default-built.
  switch (scene.kind) {
    case Kind::Solid: out.round = stock("75 mm AP"); break;
    case Kind::Aphe: out.round = stock("75 mm APHE"); break;
    case Kind::He: out.round = stock("75 mm HE"); break;
    case Kind::Heat: out.round = stock("105 mm HEAT"); break;
    case Kind::Carrier: out.round = stock("75 mm AP-cluster"); break;
    case Kind::Nested:
      out.round = stock("75 mm AP-cluster");
      // The path is all that sets this scene apart from the plain carrier one.
      out.path = {0};
      break;
    case Kind::Canister: out.round = stock("75 mm canister"); break;
    case Kind::Bore:
      out.round = stock("75 mm AP");
      out.round.name = "AP for the main gun";
      // The one use of `first_gun`; without a gun the calibre is 0.075.
      out.round.caliber = first_gun.value_or(0.075);
      out.range_gun = true;
      out.drag = shellboard::StagedDrag{{K::Calibre}, 26};
      break;
    case Kind::Chamber:
      out.round = stock("75 mm AP");
      out.round.name = "75 mm AP, short charge";
      out.round.charge_calibres = 3.6;
      out.drag = shellboard::StagedDrag{{K::Charge}, 80};
      break;
    case Kind::Drag:
      out.round = stock("75 mm HE");
      out.drag = shellboard::StagedDrag{{K::Length}, -40};
      break;
    case Kind::Fix:
      out.round = stock("75 mm HE");
      out.round.name = "75 mm HE thick";
      out.round.wall = 0.034;
      break;
    case Kind::Overflow:
      out.round = stock("75 mm AP-cluster");
      out.round.name = "75 mm AP-cluster, twelve";
      // Changes the first batch only; a round without a carrier body or batches keeps its counts.
      if (auto* carrier = carrier_of(out.round); carrier && !carrier->batches.empty()) carrier->batches.front().count = 12;
      break;
    case Kind::Type:
      out.round = stock("75 mm HE");
      out.edit = shellboard::Value{K::Wall};
      break;
    case Kind::Flypast: out.round = stock("75 mm fly-past"); break;
    case Kind::Fuse: out.round = made_explosive(scene.fuse); break;
    case Kind::Reported: out.round = shellboard::reported::canister(); break;
    case Kind::ReportedSub:
      out.round = shellboard::reported::canister();
      out.path = {0};
      break;
    case Kind::TwoRoses: out.round = two_batches(); break;
    case Kind::Tooltip:
      out.round = stock("75 mm fly-past");
      out.tooltip = true;
      break;
    case Kind::Career:
      out.career = scene_career({});
      out.round = stock("75 mm APHE");
      break;
    case Kind::CareerBought: {
      static constexpr std::array<std::string_view, 4> keys{"ammo-he", "ammo-aphe", "calibre-57", "calibre-75"};
      out.career = scene_career(keys);
      out.round = stock("75 mm APHE");
      break;
    }
    case Kind::CareerMenu:
      out.career = scene_career({});
      out.round = stock("75 mm HE");
      out.open_menu = shellboard::Choice::Fuse;
      break;
    case Kind::CareerBonus: {
      static constexpr std::array<std::string_view, 10> keys{"ammo-he",     "ammo-aphe",   "ammo-heat", "calibre-57",
                                                             "calibre-75",  "calibre-88",  "calibre-105", "tnt-1",
                                                             "tnt-2",       "drill-1"};
      out.career = scene_career(keys);
      out.round = stock("105 mm HEAT");
      break;
    }
    case Kind::Rack: {
      sim::Blueprint loaded = sim::samples::casemate_tank();
      out.round = stock("75 mm AP");
      // Name and sizes are set before the push, because the tank gets a copy and later changes to
      // `out.round` wouldn't reach it.
      out.round.name = "75 mm AP long";
      out.round.length_calibres = 5.0;
      out.round.charge_calibres = 4.5;
      loaded.shells.push_back(out.round);
      // The load refers to the round by name, so this text must equal the name given above. Each
      // rack gets 4 on top of what it already holds: two racks would gain 8.
      for (sim::AmmoRack& rack : loaded.racks) rack.load.emplace_back("75 mm AP long", 4);
      // The blueprint is shared as const, so shells and racks must be complete before this move.
      out.design = std::make_shared<const sim::Blueprint>(std::move(loaded));
      break;
    }
  }
  return out;
}

}  // namespace client::shell_scenes
