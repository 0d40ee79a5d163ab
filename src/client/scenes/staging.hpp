#pragma once
// The prepared scenes staged into the application. The application knows
// only the shape of a staging (app::SceneStaging); the top of the client
// (the game's entry point, the scene runner, the tests) hands it this one.

#include "client/ui/scene.hpp"

namespace client::app {
class TavroselApp;
}

namespace client::scenes {

// Stages the scene into an application made for it, before its first frame;
// why it could not be staged goes to the application's `scene_failure`.
void stage(app::TavroselApp& app, const Scene& scene);

}  // namespace client::scenes
