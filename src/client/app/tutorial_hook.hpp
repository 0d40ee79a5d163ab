#pragma once
// The request for the Help window from code that has no application object
// at hand (the Multiplayer screen's top bar): set with a swap to true, taken
// by the frame with a swap to false.

#include <atomic>

namespace client::app::tutorial_hook {

extern std::atomic<bool> HELP_REQUESTED;

}  // namespace client::app::tutorial_hook
