// The multiplayer screen in the frame: the player's design offered to the
// server once per pick, then the connect screen while there is no
// connection, the in-match view while the player holds a slot of the
// running match, otherwise the lobby (players, match, chat) with the
// presence note that tells the server the player is there; and the
// results window, or the question before the host's leaving stops a game
// others are in or a mission played alone is given up, over whichever is
// shown.
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/app/layout.hpp"
#include "client/multiplayer/match_ui.hpp"
#include "client/multiplayer/menu.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/multiplayer/screens_ui.hpp"
#include "client/ui/perf.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"

namespace client::app {

namespace {

// Key, pointer, button, wheel and text input: the player is at the screen.
bool lobby_activity(std::span<const InputEvent> events) {
  for (const InputEvent& e : events)
    if (std::holds_alternative<KeyEvent>(e) || std::holds_alternative<TextEvent>(e) ||
        std::holds_alternative<PointerMove>(e) || std::holds_alternative<ButtonEvent>(e) ||
        std::holds_alternative<WheelEvent>(e))
      return true;
  return false;
}

bool holds_own_match_slot(const net::Client& c) {
  if (!c.session) return false;
  for (const net::SlotInfo& s : c.session->slots)
    if (s.player == c.you) return true;
  return false;
}

// A panel that scrolls up and down, its scroll bar showing while what it
// holds is taller than it is: the lobby's panels run past the bottom of a
// small window.
bool begin_scrolling_panel(const char* id, const PanelRect& rect) {
  ImGui::SetNextWindowPos(rect.pos);
  ImGui::SetNextWindowSize(rect.size);
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  return ImGui::Begin(id, nullptr, flags);
}

// A window over the screen behind the results, under the results window:
// the pointer over the lobby finds it rather than the lobby's controls, so
// nothing there lights up, opens a tooltip over the results' buttons or
// takes a click. It dims what it covers, as a modal window does. Brought
// in front of the screen when the results come, and never brought forward
// by a click, so the results window, which comes to the front as it
// appears, stays above it.
void hold_behind_the_results(const PanelRect& rect) {
  ImGui::SetNextWindowPos(rect.pos);
  ImGui::SetNextWindowSize(rect.size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 70));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  ImGui::Begin("##behind_the_results", nullptr, flags);
  if (ImGui::GetCurrentWindow()->Appearing) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::End();
  ImGui::PopStyleColor();
}

}  // namespace

bool TavroselApp::multiplayer_shown() const { return mp.showing; }

void TavroselApp::multiplayer_screen(Shell& shell, const Panels& panels) {
  // 1. The design in the designer, offered once per pick, when the lobby's
  // state has come (it always lists this player): judged before against the
  // settings of no lobby, a design could go to a career mission's lobby
  // ahead of the player's career and be refused for want of it.
  if (mp.client && !mp.client->lobby.players.empty() && !mp.pick &&
      std::holds_alternative<ServerVerdict::NotSent>(mp.verdict.value))
    mp.offer_design(editor.design.to_json());

  const PanelRect& top = panels.top;
  const float y0 = top.pos.y + top.size.y;
  const float bottom = panels.status.pos.y + panels.status.size.y;
  const PanelRect below{{top.pos.x, y0}, {top.size.x, std::max(0.0f, bottom - y0)}};

  // Over whichever screen: the results of the last match, and the question
  // before the host's leaving stops the game the others are in, or before
  // a mission or a running skirmish played alone is given up. The results are a modal window:
  // the screen behind them takes no hover or click while they show.
  const auto over_the_screen = [&] {
    if (mp.results) hold_behind_the_results(below);
    mp_ui::results_window(mp);
    if (mp_ui::stop_question(mp, Stopping::Disconnect)) mp.leave();
    if (mp_ui::stop_question(mp, Stopping::LeaveMission)) mp.leave();
    if (mp_ui::stop_question(mp, Stopping::LeaveSkirmish)) mp.leave();
  };

  if (mp.client && holds_own_match_slot(*mp.client)) {
    // No margin around the view; the windows over it keep theirs.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const bool shown = begin_panel("##match_view_panel", below,
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                       ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    if (shown) mp_ui::match_view(shell, mp, designs_dir, editor.design);
    ImGui::End();
    over_the_screen();
    return;
  }

  if (!mp.client) {
    if (begin_panel("##connect_screen", below)) mp_ui::connect_screen(shell, mp);
    ImGui::End();
    over_the_screen();
    return;
  }

  // The lobby: it listens for the server, so it redraws at least ten times a second.
  shell.request_repaint_after(std::chrono::milliseconds(100));
  // A player reading the lobby moves nothing for minutes: with the window
  // in front of the player the lobby counts as looked at, and its host as
  // present. Behind another window only the player's input counts.
  (void)screens::presence(mp, career.focused || lobby_activity(shell.input().events()));
  constexpr float players_width = 380.0f, chat_width = 340.0f;
  const float left_w = std::min(players_width, below.size.x);
  const float right_w = std::min(chat_width, std::max(0.0f, below.size.x - left_w));
  const PanelRect left{below.pos, {left_w, below.size.y}};
  // The chat's line and Send end above the frame-time read-out, which
  // stands in the window's bottom right corner when it is on.
  const float read_out = std::min(perf::corner_height(), below.size.y * 0.5f);
  const PanelRect right{{below.pos.x + below.size.x - right_w, below.pos.y}, {right_w, below.size.y - read_out}};
  const PanelRect middle{{below.pos.x + left_w, below.pos.y}, {std::max(0.0f, below.size.x - left_w - right_w), below.size.y}};
  // Under the results the lobby takes no click (they are modal over it),
  // and it reads so: greyed, its start button with it. Drawn live, "Start
  // the match" over "Everyone is ready." took two clicks that did nothing.
  const bool held = mp.results.has_value();
  const auto panel = [&](auto&& draw) {
    ImGui::BeginDisabled(held);
    draw();
    ImGui::EndDisabled();
  };
  if (begin_scrolling_panel("##lobby_players", left)) panel([&] { mp_ui::players_panel(mp, designs_dir, editor.design); });
  ImGui::End();
  if (begin_panel("##lobby_chat_panel", right)) panel([&] { mp_ui::chat_panel(mp); });
  ImGui::End();
  if (begin_scrolling_panel("##lobby_centre", middle)) panel([&] { mp_ui::match_panel(mp, designs_dir); });
  ImGui::End();
  over_the_screen();
}

}  // namespace client::app
