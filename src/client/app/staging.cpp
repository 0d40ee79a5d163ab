#include "client/app/staging.hpp"

#include <fmt/format.h>

namespace client::app {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// clang 16 does not deduce an aggregate's template arguments by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::optional<std::string_view> top_scene_part(TopScene s) {
  using T = TopScene;
  switch (s) {
    case T::Design: return std::nullopt;
    case T::Mount: case T::Traverse: case T::MountTraverse: case T::Arc: case T::Symmetry:
      return "the canvas's drawing tools";
    case T::Range: case T::Ammo: case T::FlyPast: case T::StoresRange: case T::TutorialRange:
      return "the firing range";
    case T::AmmoTree: case T::AmmoDeep: case T::AmmoLibrary: case T::AmmoPreview: case T::AmmoBulk: case T::AmmoAimed:
      return "the ammunition window";
    case T::Drive: case T::Damage: case T::TwinDrive: case T::Repair: case T::TurretHit: case T::Mending:
    case T::Holed: case T::StoresHud: case T::StoresFire: case T::StoresCookoff: case T::StoresEmpty:
    case T::StoresBurnt:
      return "drive mode";
    case T::Turret: case T::Gizmo: case T::GizmoGun: case T::Feed: return "the mounts and guns window";
    case T::Materials: return "the materials window";
    case T::SelectNode: case T::SelectArea: case T::SelectPaste: return "selection and the clipboard";
    case T::Tutorial: case T::Controls: return "the tutorial";
    case T::StoresRack: case T::StoresOld: case T::StoresWarnings: case T::StoresScrap: case T::StoresRackFix:
      return "the fuel and ammunition window";
    case T::Sketch: case T::SketchChanged: case T::SketchParams: case T::SketchCircle: case T::SketchDimension:
      return "sketch editing";
  }
  return "a part of the game";
}

}  // namespace

std::optional<std::string_view> unbuilt_part(const Scene& scene) {
  return std::visit(
      Overloaded{
          [](TopScene s) { return top_scene_part(s); },
          [](MpScene) -> std::optional<std::string_view> { return "the multiplayer screens"; },
          [](PveScene) -> std::optional<std::string_view> { return "the multiplayer screens"; },
          [](ReplayScene) -> std::optional<std::string_view> { return "the replay library"; },
          [](FixScene) -> std::optional<std::string_view> { return "the ammunition window"; },
          [](CrewScene) -> std::optional<std::string_view> { return "the crew window"; },
          [](AutoScene) -> std::optional<std::string_view> { return "the automation window"; },
          [](PartScene) -> std::optional<std::string_view> { return "the fittings' tools"; },
          [](const DesignScene&) -> std::optional<std::string_view> { return "the designer windows"; },
          [](CostScene) -> std::optional<std::string_view> { return "the cost window"; },
          [](BenchScene) -> std::optional<std::string_view> { return "the benchmark"; },
          [](HudScene) -> std::optional<std::string_view> { return "drive mode"; },
          [](const HitScene&) -> std::optional<std::string_view> { return "the hit preview"; },
          [](const ShellScene&) -> std::optional<std::string_view> { return "the shell drawing board"; },
          [](TurretScene) -> std::optional<std::string_view> { return "the mounts and guns window"; },
          [](PlayScene) -> std::optional<std::string_view> { return "drive mode and the multiplayer screens"; },
          [](CareerScene) -> std::optional<std::string_view> { return std::nullopt; },
          [](BugScene) -> std::optional<std::string_view> { return "bug reports"; },
      },
      scene.value);
}

std::string unbuilt_refusal(std::string_view name, std::string_view part) {
  return fmt::format("the scene '{}' needs {}, which is not built yet", name, part);
}

}  // namespace client::app
