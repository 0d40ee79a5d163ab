#pragma once
// The built rounds of the ammunition scenes, each an older-style record
// converted as an old design file's would be: "Rain of fire", four levels of
// carriers deep, and "Mixed carrier" or, with `bulk`, "Bomblet storm" whose
// first batch is 5000 bomblets.

#include "sim/shell/shell.hpp"
#include "sim/shell/shell_model.hpp"

namespace client::scenes {

sim::ShellDesign scene_deep_shell();
sim::ShellDesign scene_preview_shell(bool bulk);
// The older-style records they are converted from.
sim::Shell scene_deep_record();
sim::Shell scene_preview_record(bool bulk);

}  // namespace client::scenes
