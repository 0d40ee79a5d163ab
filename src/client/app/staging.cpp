/*
 * Decides whether a prepared scene can be staged: an empty result lets it through, a phrase names
 * the part it lacks. `unbuilt_part` first passes whatever the windows' own scene modules claim,
 * then visits the scene's variant, where each kind of scene has its own rule. Some rules are fixed
 * lists, others look in the window table, so their answer changes once a window gets a body.
 * `unbuilt_refusal` sets the phrase into the sentence shown to the user.
 */
#include "client/app/staging.hpp"

#include <fmt/format.h>

#include "client/app/windows.hpp"
#include "client/windows/fitting_scenes.hpp"
#include "client/windows/stores_scenes.hpp"
#include "client/windows/machine_scenes.hpp"
#include "client/windows/sketch_scenes.hpp"

namespace client::app {

namespace {

// Joins several lambdas into one callable by inheriting from each and bringing in their call
// operators, so that `std::visit` picks one by the type held. An alternative that no lambda
// accepts does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// clang 16 does not deduce an aggregate's template arguments by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::optional<std::string_view> top_scene_part(TopScene s) {
  using T = TopScene;
  // The answers here count only for scenes that none of the `stages_` tests in `unbuilt_part` has
  // claimed, so a scene listed with a window's name is not necessarily refused.
  switch (s) {
    case T::Design: case T::SelectNode: case T::SelectArea: case T::SelectPaste: return std::nullopt;
    case T::Mount: case T::Traverse: case T::MountTraverse: case T::Arc: case T::Symmetry:
      return std::nullopt;  // staged with the designer windows' scenes
    case T::Range: case T::Ammo: case T::FlyPast: case T::StoresRange: return std::nullopt;
    case T::TutorialRange: return std::nullopt;
    case T::AmmoTree: case T::AmmoAimed: case T::AmmoDeep: case T::AmmoLibrary: case T::AmmoPreview:
    case T::AmmoBulk:
      return std::nullopt;
    case T::Drive: case T::Damage: case T::TwinDrive: case T::Repair: case T::TurretHit: case T::Mending:
    case T::Holed:
      return std::nullopt;
    case T::StoresHud: case T::StoresFire: case T::StoresCookoff: case T::StoresEmpty: case T::StoresBurnt:
      return std::nullopt;
    case T::Turret: case T::Gizmo: case T::GizmoGun: case T::Feed: return "the mounts and guns window";
    case T::Materials: return "the materials window";
    case T::Tutorial: case T::Controls: return std::nullopt;
    case T::StoresWarnings: case T::StoresRackFix: return std::nullopt;  // the Problems window
    case T::StoresRack: case T::StoresOld: case T::StoresScrap: return "the fuel and ammunition window";
    case T::Sketch: case T::SketchChanged: case T::SketchParams: case T::SketchCircle: case T::SketchDimension:
      return std::nullopt;
  }
  // Reached only by a value no case lists. The switch has no `default`, so a compiler can warn of
  // a missing case, and until one is added the scene is refused in general words.
  return "a part of the game";
}

bool window_built(std::string_view id) {
  // An id without a row counts as not built, just as a row without a body does.
  const windows::Row* row = windows::row(id);
  return row && row->body;
}

// The designer windows' scenes wait for the windows they open.
std::optional<std::string_view> design_scene_part(const DesignScene& scene) {
  using K = DesignScene::Kind;
  switch (scene.kind) {
    case K::Window:
      // A window that is not built leaves the switch by `break` and gets the same refusal as the
      // kinds under `default`.
      if (window_built(scene.window)) return std::nullopt;
      break;
    case K::WindowsMenu: case K::CrewDoubles: case K::BossDesigner: return std::nullopt;
    default: break;
  }
  return "the designer windows";
}

// The needs are checked in order, and the first one missing is named. With the cost window built
// but not the materials window, `Over` passes and `Hover` gives "the materials window".
std::optional<std::string_view> cost_scene_part(CostScene scene) {
  if (!window_built("cost")) return "the cost window";
  if (scene == CostScene::Window || scene == CostScene::Over) return std::nullopt;
  if (scene == CostScene::Hover && window_built("materials")) return std::nullopt;
  // `Hover` gets this far only when the materials window is not built. The remaining cost scenes
  // are refused here without a look in the window table.
  return scene == CostScene::Hover ? "the materials window" : "the fuel and ammunition window";
}

}  // namespace

std::optional<std::string_view> unbuilt_part(const Scene& scene) {
  // These tests come before the visit because they overrule it: a scene claimed here passes even
  // where the rules below would name a part.
  if (client::windows::stages_fitting_scene(scene) || client::windows::stages_stores_scene(scene)) return std::nullopt;
  if (client::windows::stages_machine_scene(scene)) return std::nullopt;
  if (client::windows::stages_sketch_scene(scene)) return std::nullopt;
  // `std::visit` needs the same return type from each lambda, so those with a bare `std::nullopt`
  // or a string literal spell it out.
  return std::visit(
      Overloaded{
          [](TopScene s) { return top_scene_part(s); },
          [](MpScene) -> std::optional<std::string_view> { return std::nullopt; },
          [](PveScene) -> std::optional<std::string_view> { return std::nullopt; },
          [](ReplayScene) -> std::optional<std::string_view> { return std::nullopt; },
          [](FixScene) -> std::optional<std::string_view> { return std::nullopt; },
          [](CrewScene s) -> std::optional<std::string_view> {
            using C = CrewScene;
            // This list, like those of the automation, part and turret scenes below, names what
            // passes. A value added to the enum is refused until it is listed here or claimed by a
            // test above.
            if (s == C::Range || s == C::Drive || s == C::Fire || s == C::Repair || s == C::Casualty || s == C::Alarm ||
                s == C::TurretDrive || s == C::TurretDriveRight)
              return std::nullopt;
            return "the crew window";
          },
          [](AutoScene s) -> std::optional<std::string_view> {
            if (s == AutoScene::Range || s == AutoScene::Drive || s == AutoScene::Cart || s == AutoScene::Hud)
              return std::nullopt;
            return "the automation window";
          },
          [](PartScene s) -> std::optional<std::string_view> {
            using P = PartScene;
            if (s == P::DoorRangeShut || s == P::DoorRangeOpen || s == P::DoorDrive || s == P::WheelFlat || s == P::Perf ||
                s == P::MedbayCarry || s == P::MedbayDrive)
              return std::nullopt;
            return "the fittings' tools";
          },
          [](const DesignScene& s) { return design_scene_part(s); },
          [](CostScene s) { return cost_scene_part(s); },
          [](BenchScene) -> std::optional<std::string_view> { return std::nullopt; },
          [](HudScene) -> std::optional<std::string_view> { return std::nullopt; },
          [](const HitScene&) -> std::optional<std::string_view> { return std::nullopt; },
          [](const ShellScene&) -> std::optional<std::string_view> { return std::nullopt; },
          [](TurretScene s) -> std::optional<std::string_view> {
            if (s == TurretScene::ContentsDrive || s == TurretScene::Plate || s == TurretScene::Hold) return std::nullopt;
            return "the mounts and guns window";
          },
          [](PlayScene) -> std::optional<std::string_view> { return std::nullopt; },
          [](CareerScene) -> std::optional<std::string_view> { return std::nullopt; },
          [](BugScene) -> std::optional<std::string_view> { return std::nullopt; },
      },
      scene.value);
}

// `part` brings its own article, as in "the crew window", so the pattern has none before it.
std::string unbuilt_refusal(std::string_view name, std::string_view part) {
  return fmt::format("the scene '{}' needs {}, which is not built yet", name, part);
}

}  // namespace client::app
