// The prepared battle scenes: the world built in drive/pve_scenes.cpp,
// shown as a remote view that is never stepped again, so the same scene
// gives the same picture on every run.
#include "client/app/app.hpp"
#include "client/scenes/families.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/pve_scenes.hpp"
#include "sim/world/world.hpp"

namespace client::scenes {

void stage_pve_scene(TavroselApp& app, PveScene scene) {
  using P = PveScene;
  sim::World world = pve_scenes::battle_world(scene);
  app.enter_drive();
  app.drive = std::make_unique<DriveState>(DriveState::remote(std::move(world), 0));
  if (scene == P::FogRihourClose) app.drive->camera_unit = 3;
  const bool take = scene == P::PveTake || scene == P::PveTakeFog || scene == P::PveUnder || scene == P::PveContested;
  const double zoom = scene == P::Fog                                   ? 3.0
                      : scene == P::FogRihour                           ? 3.2
                      : scene == P::FogRihourClose || take              ? 9.0
                                                                        : 3.4;
  app.view.ppm = zoom;
  app.status = "Fog of war and objective modes";
}

}  // namespace client::scenes
