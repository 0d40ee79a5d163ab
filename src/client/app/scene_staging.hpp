#pragma once
// How a picture run's prepared scene is put in place before the first frame.
// The scenes stand above the application (src/client/scenes), which knows
// only this shape: the top of the client (the game's entry point, the scene
// runner, a test) hands the application the staging.

namespace client::scenes {
struct Scene;
}

namespace client::app {

class TavroselApp;

using SceneStaging = void (*)(TavroselApp& app, const scenes::Scene& scene);

}  // namespace client::app
