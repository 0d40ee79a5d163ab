// The multiplayer screen in the frame: the player's design offered to the
// server once per pick, then the in-match view while the player holds a
// slot of the running match, otherwise the lobby with its chat and the
// presence note that tells the server the player is there.
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/app/layout.hpp"
#include "client/multiplayer/match_ui.hpp"
#include "client/multiplayer/menu.hpp"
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

}  // namespace

bool TavroselApp::multiplayer_shown() const { return mp.showing && (mp.client || mp.connecting); }

void TavroselApp::multiplayer_screen(Shell& shell, const Panels& panels) {
  // 1. The design in the designer, offered once per pick.
  if (mp.client && !mp.pick && std::holds_alternative<ServerVerdict::NotSent>(mp.verdict.value)) {
    DesignPick pick = DesignPick::make(std::nullopt, editor.design.to_json());
    pick.judge(mp.client->lobby.settings.budget);
    if (pick.is_accepted()) {
      mp.client->submit_design(pick.text);
      mp.verdict = ServerVerdict{ServerVerdict::Waiting{}};
    }
    mp.pick = std::move(pick);
  }

  const PanelRect& top = panels.top;
  const float y0 = top.pos.y + top.size.y;
  const float bottom = panels.status.pos.y + panels.status.size.y;
  const PanelRect below{{top.pos.x, y0}, {top.size.x, std::max(0.0f, bottom - y0)}};

  if (mp.client && holds_own_match_slot(*mp.client)) {
    // No margin around the view; the windows over it keep theirs.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const bool shown = begin_panel("##match_view_panel", below,
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                       ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    if (shown) mp_ui::match_view(shell, mp, designs_dir, editor.design);
    ImGui::End();
    return;
  }

  // The lobby: it listens for the server, so it redraws at least ten times a second.
  shell.request_repaint_after(std::chrono::milliseconds(100));
  if (mp.client && !mp.client->session && lobby_activity(shell.input().events()) && mp.clock - mp.lobby_active_at >= 5.0) {
    mp.client->send(net::ClientMsg{net::ClientMsg::LobbyActive{}});
    mp.lobby_active_at = mp.clock;
  }
  constexpr float chat_width = 340.0f;
  const PanelRect side{{below.pos.x + std::max(0.0f, below.size.x - chat_width), below.pos.y},
                       {std::min(chat_width, below.size.x), below.size.y}};
  const PanelRect middle{below.pos, {std::max(0.0f, below.size.x - chat_width), below.size.y}};
  if (begin_panel("##lobby_chat_panel", side)) mp_ui::chat_panel(mp);
  ImGui::End();
  if (begin_panel("##lobby_centre", middle)) {
    // The lobby's own screens (players, designs, settings, results) build
    // on this: for now it says where the session stands and lets the
    // player leave it.
    if (mp.connecting) {
      ImGui::TextUnformatted(mp.connecting->label.c_str());
    } else if (mp.client) {
      ImGui::Text("Connected to %s as %s.", mp.client->server_name.c_str(), mp.client->name.c_str());
      if (mp.client->session) ImGui::TextDisabled("A match is running; you join it at the next start.");
      else ImGui::TextDisabled("Waiting for the host to start the match.");
      if (mp.results) ImGui::TextWrapped("Match over: %s", mp.results->summary.c_str());
      if (mp.notice) ImGui::TextWrapped("%s", mp.notice->c_str());
      if (mp.host_note) ImGui::TextWrapped("%s", mp.host_note->c_str());
    }
    if (ImGui::Button(menu::leave_label(mp).c_str())) mp.leave();
  }
  ImGui::End();
}

}  // namespace client::app
