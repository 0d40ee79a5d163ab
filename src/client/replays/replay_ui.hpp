#pragma once
// The Replays screen drawn with Dear ImGui: the top bar over either face,
// the recordings list with its bug reports and checks, the deletion window,
// and the playback face (world view, side panel, timeline, scores). The
// state is `ReplaysUi`; the frame calls `show` while it is open.

#include <cstdint>
#include <string>
#include <vector>

#include "client/ui/hud_plate.hpp"

namespace client {
class Multiplayer;
class Shell;
namespace fonts {
struct Faces;
}
}  // namespace client

namespace client::replays {
struct ReplaysUi;
class Playback;
}  // namespace client::replays

namespace client::replay_ui {

// The whole screen for one frame.
void show(Shell& shell, replays::ReplaysUi& ui, Multiplayer& mp, const fonts::Faces& faces);
// The list face, in the central area.
void list_screen(replays::ReplaysUi& ui, Multiplayer& mp, const fonts::Faces& faces);
// The window that confirms a deletion, while one is pending.
void confirm_window(replays::ReplaysUi& ui);
// The bug-report table; the report folder to watch, if asked.
void bug_reports(replays::ReplaysUi& ui);
// The playback face; false when Escape closed the playback this frame.
void playback_screen(Shell& shell, replays::ReplaysUi& ui, Multiplayer& mp, const fonts::Faces& faces);
void side_panel(replays::ReplaysUi& ui, replays::Playback& playback, const fonts::Faces& faces);
void timeline(replays::Playback& playback, const fonts::Faces& faces);
void scores_overlay(const replays::Playback& playback, const fonts::Faces& faces);
// The parts of the playback's "score" banner: the scores, the limits, the
// result once decided, and the replay's clock, each with how long it stays
// as the banner shrinks; and their full text.
std::vector<hud_plate::BannerPart> score_parts(const replays::Playback& playback);
std::string score_text(const replays::Playback& playback);

}  // namespace client::replay_ui
