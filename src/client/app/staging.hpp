#pragma once
// Which prepared scenes the game can stage today. A scene that needs a part
// of the game not yet built is refused at start, in one line naming that
// part, rather than shown half made.

#include <optional>
#include <string>
#include <string_view>

#include "client/app/scene.hpp"

namespace client::app {

// What the scene needs that is not built, as the refusal names it ("the
// firing range"); none for a scene the application can stage.
std::optional<std::string_view> unbuilt_part(const Scene& scene);

// "the scene '{}' needs {}, which is not built yet", for "error: {}".
std::string unbuilt_refusal(std::string_view name, std::string_view part);

}  // namespace client::app
