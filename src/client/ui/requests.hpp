#pragma once
// The process-wide requests a screen makes of the frame, for code with no
// application object at hand: any screen stores true, the frame takes the
// request with one exchange to false on its next pass.

#include <atomic>

namespace client::ui {

// A bug report asked for with a click (the top bar's menu, the drive
// panel, the match menu, the Replays screen): the glue begins it in the
// frame after, as the floating button's.
inline std::atomic<bool> REPORT_REQUESTED{false};
// The Help window (the Multiplayer screen's top bar).
inline std::atomic<bool> HELP_REQUESTED{false};

}  // namespace client::ui
