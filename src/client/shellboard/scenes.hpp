#pragma once
// The shell drawing scenes' rounds and requests: for each prepared scene,
// the round put on the range, the part of its carrier tree selected, the gun
// it is drawn in, the drag or typing request for the board's first frame,
// the scene career and the design the scene loads. Staging them into the
// application (the workplace, the open window, the status line) is the
// ammunition window's; the board's state for each is built from this.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/scene.hpp"
#include "client/shellboard/board.hpp"
#include "sim/career/career.hpp"

namespace sim {
struct Blueprint;
}

namespace client::shell_scenes {

// The first stock round of that name, ASCII case ignored, under its stock
// name; panics with "no stock round {}" when there is none.
sim::ShellDesign stock(std::string_view name);

struct Staged {
  sim::ShellDesign round;
  shellboard::Path path;                        // the selected part of the carrier tree
  bool range_gun = false;                       // the gun "as on the range"; else a gun of the design
  std::optional<shellboard::StagedDrag> drag;   // for the board's first frame
  std::optional<shellboard::Value> edit;        // a typed box to open on the first frame
  bool tooltip = false;                         // the Drawing's tooltip flag
  // A choice menu held open on the Drawing: the fuse's, whose entries the
  // career locks are marked on.
  std::optional<shellboard::Choice> open_menu;
  std::optional<sim::Career> career;            // the scene career, points 120
  std::shared_ptr<const sim::Blueprint> design;  // the design to load first (one undo step); may be null
};

// `first_gun`: the calibre of the first gun of the editor's compiled design, if any.
Staged staged(const scenes::ShellScene& scene, std::optional<double> first_gun);

}  // namespace client::shell_scenes
