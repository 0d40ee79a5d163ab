#include "client/multiplayer/screens_ui.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <numbers>

#include "client/ui/options_ui.hpp"
#include "client/ui/requests.hpp"
#include "client/ui/widgets.hpp"
#include "client/ui/requests.hpp"
#include "client/editor/services.hpp"
#include "client/multiplayer/battle_chooser.hpp"
#include "client/drawings/map_preview.hpp"
#include "client/multiplayer/menu.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/objective_settings.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/multiplayer/settings_lines.hpp"
#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "net/lobby/lobby.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/wire/hello.hpp"
#include "sim/core/format.hpp"
#include "sim/career/missions.hpp"
#include "sim/design/design.hpp"
#include "sim/maps/builtin.hpp"

namespace client::mp_ui {

namespace {

using screens::Line;

// The shell's faces in the order the atlas holds them: body, strong, heading.
ImFont* su_face(int index) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return atlas && atlas->Fonts.Size > index ? atlas->Fonts[index] : nullptr;
}
constexpr int su_strong = 1, su_heading = 2;

// On one line, or wrapped at the wrap position in force, never inside a figure.
void su_text(std::string_view text) {
  if (ImGui::GetCurrentWindow()->DC.TextWrapPos >= 0.0f) ui::widgets::text_wrapped(text);
  else ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// Wrapped at the wrap position in force (the window's edge when none).
void su_wrapped(std::string_view text) { ui::widgets::text_wrapped(text); }

void su_coloured(painter::Rgba colour, std::string_view text, bool wrapped = true) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour.to_imgui());
  if (wrapped) su_wrapped(text);
  else su_text(text);
  ImGui::PopStyleColor();
}

void su_weak(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  su_wrapped(text);
  ImGui::PopStyleColor();
}

void su_bold(std::string_view text, float px = 0.0f) {
  ImFont* f = su_face(su_strong);
  if (f) ImGui::PushFont(f);
  if (px > 0.0f) ImGui::SetWindowFontScale(px / ImGui::GetFontSize() * ImGui::GetCurrentWindow()->FontWindowScale);
  su_text(text);
  if (px > 0.0f) ImGui::SetWindowFontScale(1.0f);
  if (f) ImGui::PopFont();
}

void su_line(const Line& line) {
  if (line.weak) su_weak(line.text);
  else su_coloured(line.colour, line.text);
}

void su_gap(float px) { ImGui::Dummy(ImVec2(0.0f, px)); }

// Before an item `width` wide that follows another: on the same line while
// it ends inside the cell (a grid's column or the window), else below.
void su_beside(float width) {
  const float right = ImGui::GetCurrentWindow()->WorkRect.Max.x;
  if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right) ImGui::SameLine();
}

// A button whose text is `px` high and which is at least `least` large.
bool su_big_button(const char* label, float px, ImVec2 least, bool selected = false) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float scale = px / ImGui::GetFontSize() * window->FontWindowScale;
  ImGui::SetWindowFontScale(scale);
  const ImVec2 text = ImGui::CalcTextSize(label, nullptr, true);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const ImVec2 size(std::max(least.x, text.x + 2 * padding.x), std::max(least.y, text.y + 2 * padding.y));
  if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  const bool clicked = ImGui::Button(label, size);
  if (selected) ImGui::PopStyleColor();
  ImGui::SetWindowFontScale(1.0f);
  return clicked;
}

// A box drawn round what `draw` puts, 6 points inside its frame.
template <class F>
void su_framed(F&& draw) {
  constexpr float margin = 6.0f;
  const float width = ImGui::GetContentRegionAvail().x;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->ChannelsSplit(2);
  list->ChannelsSetCurrent(1);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  su_gap(margin);
  ImGui::Indent(margin);
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(width - 2 * margin, 40.0f));
  draw();
  ImGui::PopTextWrapPos();
  ImGui::Unindent(margin);
  su_gap(margin);
  ImGui::EndGroup();
  const ImVec2 bottom = ImGui::GetItemRectMax();
  list->ChannelsSetCurrent(0);
  const ImVec2 end(top.x + width, bottom.y);
  list->AddRectFilled(top, end, ImGui::GetColorU32(ImGuiCol_FrameBg), 4.0f);
  list->AddRect(top, end, ImGui::GetColorU32(ImGuiCol_Border), 4.0f);
  list->ChannelsMerge();
}

// A field's loss of the keyboard with Enter held.
bool su_entered() {
  return ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                                        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)));
}

void su_spinner(float radius) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(2 * radius, 2 * radius));
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 centre(at.x + radius, at.y + radius);
  const float start = static_cast<float>(std::fmod(ImGui::GetTime() * 6.0, 2.0 * std::numbers::pi));
  list->PathArcTo(centre, radius - 1.5f, start, start + 4.2f, 16);
  list->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.5f);
}

// A number field over an unsigned count, kept within its range.
bool su_count(const char* id, std::uint32_t& value, int least, int most, const char* format = "%d",
              std::string_view hint = {}) {
  int v = static_cast<int>(std::min<std::uint32_t>(value, static_cast<std::uint32_t>(most)));
  v = std::clamp(v, least, most);
  ImGui::SetNextItemWidth(110.0f);
  const bool changed = ImGui::DragInt(id, &v, 0.1f, least, most, format, ImGuiSliderFlags_AlwaysClamp);
  if (!hint.empty()) ui::widgets::tooltip(hint);
  if (changed) value = static_cast<std::uint32_t>(std::clamp(v, least, most));
  return changed;
}

template <class E, std::size_t N>
void su_combo(const char* id, float width, E& value, const std::array<const char*, N>& names,
              const std::array<const char*, N>* hints = nullptr) {
  const auto current = static_cast<std::size_t>(value);
  ImGui::SetNextItemWidth(width);
  if (ImGui::BeginCombo(id, current < N ? names[current] : "")) {
    for (std::size_t i = 0; i < N; ++i) {
      if (ImGui::Selectable(names[i], i == current)) value = static_cast<E>(i);
      if (hints) ui::widgets::tooltip((*hints)[i]);
    }
    ImGui::EndCombo();
  }
}

std::optional<std::string> su_read_design(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  text.resize(net::lobby::max_boss_design_bytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > net::lobby::max_boss_design_bytes) return std::nullopt;
  return text;
}

}  // namespace

// ---- Top bar and connect screen ----

void top_bar(Multiplayer& mp) {
  ImGui::AlignTextToFramePadding();
  const std::optional<std::string> solo = menu::solo_game(mp);
  // A game played alone is left at the bar's right end, where a game with
  // others is disconnected: at its left end "Leave" stood where the
  // Replays screen's "Back to Multiplayer" stands, and a click meant for
  // one, a moment late, left the mission.
  if (!solo) {
    if (ImGui::Button("Back to the designer")) {
      (void)mp.drive(MatchInput{});
      mp.showing = false;
    }
    spots::note("Back to the designer");
    ui::widgets::tooltip("Design while staying connected; come back with Multiplayer");
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
  }
  su_bold(!solo ? "Multiplayer" : *solo == "mission" ? "Career mission" : "Skirmish");
  spots::note("window title");
  ImGui::SameLine();
  // The application opens the Replays screen next frame, over this window;
  // the vehicle meanwhile gets neutral controls.
  if (ImGui::Button("Replays")) {
    (void)mp.drive(MatchInput{});
    mp.replays_request = true;
  }
  spots::note("Replays");
  ui::widgets::tooltip("Watch recorded matches again");
  ImGui::SameLine();
  // The application opens the Help window later in the frame.
  if (ImGui::Button("Help")) ui::HELP_REQUESTED.exchange(true);
  spots::note("Help");
  ui::widgets::tooltip("The tutorial and the list of keys");
  ImGui::SameLine();
  // The bug-report glue begins the report in the next frame.
  if (ImGui::Button("Report bug")) ui::REPORT_REQUESTED = true;
  spots::note("Report bug");
  ui::widgets::tooltip(
      options_ui::report_hover("F8: save the replay, a screenshot and your description", mp.remembered.options.report_sending));
  if (solo) {
    const std::string leave = menu::leave_label(mp);
    const float leave_width = ImGui::CalcTextSize(leave.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - leave_width));
    // A mission played alone asks first: left early, it pays nothing.
    if (ImGui::Button(leave.c_str()) && screens::leaves_now(mp)) mp.leave();
    spots::note(leave);
    // The career pays the results of a finished mission only.
    ui::widgets::tooltip(*solo == "mission" ? "Ends the mission early: it pays nothing"
                                            : "Ends the battle and goes back to Drive");
    return;
  }
  if (!mp.client) return;
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  if (mp.skirmish) return;
  ImGui::SameLine();
  su_text(screens::server_line(mp));
  if (const auto ping = screens::ping_text(mp)) {
    ImGui::SameLine();
    su_weak(*ping);
  }
  const char* label = "Disconnect";
  const float width = ImGui::CalcTextSize(label).x + 2 * ImGui::GetStyle().FramePadding.x;
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - width));
  // Hosting a game others are in, the host is asked first (the window over
  // the screen, drawn with it).
  if (ImGui::Button(label) && screens::stops_nobody_else(mp, Stopping::Disconnect)) mp.leave();
  spots::note("Disconnect");
  ui::widgets::tooltip(mp.server ? "You are hosting: leaving stops the server for everyone" : "Close the connection");
}

bool stop_question(Multiplayer& mp, Stopping action) {
  if (mp.stop_question != action) return false;
  if (!screens::question_stands(mp, action)) {
    mp.stop_question.reset();
    return false;
  }
  const screens::Question asked = screens::question(mp, action);
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + vp.WorkSize.x / 2, vp.WorkPos.y + vp.WorkSize.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  bool go = false, stay = false;
  if (ui::widgets::begin_over(asked.title, nullptr,
                              ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                  ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
    su_text(asked.sentence);
    if (!asked.detail.empty()) su_text(asked.detail);
    su_gap(4.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, screens::bad.to_imgui());
    go = ImGui::Button(asked.go);
    ImGui::PopStyleColor();
    spots::note(asked.go);
    ImGui::SameLine();
    stay = ImGui::Button(asked.stay);
    spots::note(asked.stay);
  }
  ImGui::End();
  if (go || stay) mp.stop_question.reset();
  return go;
}

void connect_screen(Shell& shell, Multiplayer& mp) {
  const float avail = ImGui::GetContentRegionAvail().x;
  const float column = std::max(std::min(avail - 32.0f, 560.0f), 100.0f);
  const bool connecting = mp.connecting.has_value();
  su_gap(30.0f);

  // The heading and its line, centred.
  {
    const float left = ImGui::GetCursorPosX();
    ImFont* heading = su_face(su_heading);
    if (heading) ImGui::PushFont(heading);
    ImGui::SetWindowFontScale(26.0f / ImGui::GetFontSize() * ImGui::GetCurrentWindow()->FontWindowScale);
    const char* title = "Play with friends";
    ImGui::SetCursorPosX(left + std::max((avail - ImGui::CalcTextSize(title).x) * 0.5f, 0.0f));
    ImGui::TextUnformatted(title);
    ImGui::SetWindowFontScale(1.0f);
    if (heading) ImGui::PopFont();
    su_gap(6.0f);
    const char* line = "Join a game running on a server or on a friend's computer, or host one on this computer.";
    const float width = std::min(ImGui::CalcTextSize(line).x, column);
    const float x = left + std::max((avail - width) * 0.5f, 0.0f);
    ImGui::SetCursorPosX(x);
    ImGui::PushTextWrapPos(x + width);
    ImGui::TextUnformatted(line);
    ImGui::PopTextWrapPos();
    su_gap(14.0f);
  }

  const float indent = std::round(std::max((avail - column) * 0.5f, 16.0f) * 32.0f) / 32.0f;
  ImGui::Indent(indent);
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);

  bool submit = false;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6.0f, 5.0f));
  if (ImGui::BeginTable("connect_form", 2, ImGuiTableFlags_SizingFixedFit)) {
    const auto label = [](const char* text) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(text);
      ImGui::TableSetColumnIndex(1);
    };
    ImGui::BeginDisabled(connecting);
    label("Server address");
    const std::string hint = screens::address_hint();
    ImGui::SetNextItemWidth(330.0f);
    ImGui::InputTextWithHint("##address", hint.c_str(), &mp.remembered.address);
    submit = submit || su_entered();
    ImGui::EndDisabled();

    label("");
    if (screens::is_default_server(mp.remembered.address)) {
      su_weak(screens::default_server_sentence);
    } else {
      ImGui::BeginDisabled(connecting);
      if (ImGui::SmallButton("Default server")) mp.remembered.address = std::string(remembered::default_address);
      ImGui::EndDisabled();
      ui::widgets::tooltip(screens::default_server_hint());
    }

    ImGui::BeginDisabled(connecting);
    label("Your name");
    ImGui::SetNextItemWidth(330.0f);
    if (ImGui::InputText("##name", &mp.remembered.name)) screens::clip_name(mp.remembered.name);
    submit = submit || su_entered();
    label("Password");
    ImGui::SetNextItemWidth(330.0f);
    ImGui::InputTextWithHint("##password", "only if the server has one", &mp.password, ImGuiInputTextFlags_Password);
    submit = submit || su_entered();
    ImGui::EndDisabled();
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();

  su_gap(10.0f);
  ImGui::BeginDisabled(connecting);
  const bool clicked = su_big_button("Connect", 17.0f, ImVec2(120.0f, 30.0f));
  spots::note("Connect");
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  su_weak(fmt::format("Port {} unless you add :port to the address.", net::client::default_port));
  if (clicked) screens::connect_action(mp);
  else screens::connect_submit(mp, submit);

  if (mp.connecting) {
    su_gap(6.0f);
    su_spinner(8.0f);
    ImGui::SameLine();
    su_text(mp.connecting->label);
    shell.request_repaint_after(std::chrono::milliseconds(50));
  }
  if (mp.error) {
    su_gap(6.0f);
    su_coloured(screens::bad, *mp.error);
  }

  su_gap(18.0f);
  ImGui::Separator();
  su_gap(8.0f);
  su_bold("Host a game here");
  const std::string about = fmt::format(
      "Starts a server inside the game and joins it. Friends on the same network can join at once; over the internet "
      "they need TCP port {} forwarded to this computer on your router. The game stops when you leave.",
      net::client::default_port);
  su_wrapped(about);
  su_gap(4.0f);
  ImGui::BeginDisabled(mp.connecting.has_value());
  if (ImGui::Button("Host a game on this computer")) mp.host();
  ImGui::EndDisabled();

  su_gap(18.0f);
  ImGui::Separator();
  su_gap(6.0f);
  su_weak(screens::always_on_note);
  su_weak("To practise alone, use Drive > Battle > Skirmish.");
  su_gap(8.0f);
  su_weak(fmt::format("This game: Tavrosel {}, protocol {}.", net::hello::version_text(), net::hello::protocol_version));
  ImGui::PopTextWrapPos();
  ImGui::Unindent(indent);
}

// ---- Players panel and design picker ----

namespace {

// The ready control's lines under its 12-point gap: for the host the
// sentence about starting, for the others the button and the line below it.
void ready_control(Multiplayer& mp, bool i_host) {
  su_gap(12.0f);
  if (i_host) {
    su_weak("You are the host: set up the match in the middle and start it when everyone is ready.");
    return;
  }
  const net::LobbyState& lobby = mp.client->lobby;
  const bool ready = screens::my_ready(lobby, mp.client->you);
  const std::string label = screens::ready_label(ready);
  if (su_big_button(label.c_str(), 17.0f, ImVec2(200.0f, 32.0f), ready)) screens::toggle_ready(mp);
  spots::note("ready");
  su_weak("The host starts the match once everyone is ready.");
}

// The room the ready control takes at the panel's foot: the taller of the
// host's and the others' forms, so that neither a new host nor anything
// above it moves it.
float ready_room(float width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto lines = [&](const char* text) { return ImGui::CalcTextSize(text, nullptr, false, width).y; };
  const float button = std::max(32.0f, 17.0f + 2.0f * style.FramePadding.y);
  const float others = button + style.ItemSpacing.y + lines("The host starts the match once everyone is ready.");
  const float host = lines("You are the host: set up the match in the middle and start it when everyone is ready.");
  return 12.0f + style.ItemSpacing.y + std::max(others, host) + style.ItemSpacing.y;
}

constexpr float start_gap = 8.0f;
constexpr float start_button_height = 36.0f;
constexpr int start_lines = 3;

// The room the host's start takes at the match panel's foot: the button
// and three lines for why it cannot start and the latest notice.
float start_room() {
  const ImGuiStyle& style = ImGui::GetStyle();
  return start_gap + style.ItemSpacing.y + start_button_height + style.ItemSpacing.y +
         start_lines * ImGui::GetTextLineHeightWithSpacing() + style.WindowPadding.y;
}

}  // namespace

void players_panel(Multiplayer& mp, const std::filesystem::path& designs, const sim::Blueprint& designer) {
  if (!mp.client) return;
  const net::LobbyState& lobby = mp.client->lobby;
  const std::uint32_t me = mp.client->you;
  // The ready control stands at the panel's foot, under what scrolls: the
  // grid grows as players come, the design's lines come and go with the
  // server's verdict, and each moved "I'm ready" under a pointer on its
  // way to it.
  const float foot = ready_room(std::max(ImGui::GetContentRegionAvail().x, 40.0f));
  ImGui::BeginChild("##players_body", ImVec2(0.0f, -foot), false);
  ImGui::PushTextWrapPos(0.0f);
  if (mp.host_note) {
    su_gap(4.0f);
    su_framed([&] { su_coloured(screens::good, *mp.host_note); });
  }
  const bool i_host = lobby.host && *lobby.host == me;
  // The host-away notice comes and goes as the server measures the host:
  // its place is kept for it, so that its coming moves no control under a
  // pointer already on its way to one ("I'm ready" below all). Where it is
  // not shown the same box is laid out unseen and untouchable; the text is
  // laid out with room for seconds to grow, the shown one filled to it.
  if (!i_host) {
    const std::optional<std::string> away = screens::host_away(lobby, me, mp.clock, mp.lobby_at);
    const std::string room = screens::host_away_room(lobby);
    const float wrap = std::max(ImGui::GetContentRegionAvail().x - 12.0f, 40.0f);
    const std::string& laid = away ? *away : room;
    const float short_by = std::max(0.0f, ImGui::CalcTextSize(room.c_str(), nullptr, false, wrap).y -
                                              ImGui::CalcTextSize(laid.c_str(), nullptr, false, wrap).y);
    if (!away) {
      ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.0f);
      ImGui::BeginDisabled();
    }
    su_gap(4.0f);
    su_framed([&] {
      su_coloured(screens::amber, laid);
      if (short_by > 0.0f) ImGui::Dummy(ImVec2(0.0f, short_by));
    });
    ImFont* f = su_face(su_strong);
    if (f) ImGui::PushFont(f);
    const bool take = ImGui::Button("Take over as host");
    if (f) ImGui::PopFont();
    if (away) {
      spots::note("Take over as host");
      ui::widgets::tooltip("You set up and start the match from now on; the host gets it back only if you go quiet in turn");
      if (take) mp.client->send(net::ClientMsg{net::ClientMsg::TakeHost{}});
    } else {
      ImGui::EndDisabled();
      ImGui::PopStyleVar();
    }
  }
  su_gap(4.0f);
  su_bold(fmt::format("Players ({})", lobby.players.size()));

  const std::vector<screens::PlayerRow> rows = screens::player_rows(lobby, me);
  std::optional<std::uint32_t> make_host;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5.0f, 3.0f));
  // The cells keep their text on one line, but for the design's. The grid
  // spans the panel: the name column takes what the others leave, its
  // "host", "Make host" and career going on below the name where they do
  // not fit beside it.
  ImGui::PushTextWrapPos(-1.0f);
  // The grid keeps the room of four players, and scrolls in it past them:
  // grown by each player who came, it moved the design's list and "Use
  // this design" under a pointer on its way to them.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float line = ImGui::GetTextLineHeight();
  constexpr int rows_kept = 4;
  const float grid_height = (line + 6.0f) + rows_kept * (2.0f * line + style.ItemSpacing.y + 6.0f) + 2.0f;
  ImGui::BeginChild("##players_grid_room", ImVec2(0.0f, grid_height), false);
  if (ImGui::BeginTable("players_grid", 4, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) {
    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("team", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("design", ImGuiTableColumnFlags_WidthFixed, 130.0f);
    // As wide as its widest word whatever the rows say: fitted to them, a
    // player getting ready moved the other columns.
    float ready_width = ImGui::CalcTextSize("Ready").x;
    for (const bool ready : {false, true})
      for (const bool hosting : {false, true}) {
        screens::PlayerRow sample;
        sample.ready = ready;
        sample.host = hosting;
        ready_width = std::max(ready_width, ImGui::CalcTextSize(screens::ready_cell(sample).c_str()).x);
      }
    ImGui::TableSetupColumn("ready", ImGuiTableColumnFlags_WidthFixed, ready_width);
    ImGui::TableNextRow();
    for (const char* head : {"Name", "Team", "Design", "Ready"}) {
      ImGui::TableNextColumn();
      ImGui::TextDisabled("%s", head);
    }
    for (const screens::PlayerRow& r : rows) {
      ImGui::PushID(static_cast<int>(r.id));
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      if (r.me) {
        ImGui::PushStyleColor(ImGuiCol_Text, screens::own_name.to_imgui());
        su_bold(r.name);
        ImGui::PopStyleColor();
      } else {
        su_coloured(screens::near_white, r.name, false);
      }
      if (r.host) {
        su_beside(ImGui::CalcTextSize("host").x);
        su_coloured(screens::amber, "host", false);
        ui::widgets::tooltip("Sets up and starts the match");
      } else if (i_host) {
        su_beside(ImGui::CalcTextSize("Make host").x + 2 * ImGui::GetStyle().FramePadding.x);
        if (ImGui::SmallButton("Make host")) make_host = r.id;
        ui::widgets::tooltip("Hand the host's role to this player");
      }
      if (r.career) {
        su_beside(ImGui::CalcTextSize(r.career->c_str()).x);
        su_coloured(screens::grey, *r.career);  // wrapped at the column's edge where it is longer
        ui::widgets::tooltip("The career they play with: their design is checked against it in a career mission");
      }
      ImGui::TableNextColumn();
      if (r.teams) su_coloured(screens::team_colour(r.team), fmt::format("Team {}", r.team + 1), false);
      else ImGui::TextDisabled("-");
      ImGui::TableNextColumn();
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 130.0f);
      const std::string price = screens::price_cell(r.design_cr);
      if (!r.problem) {
        su_text(r.design);
        if (!price.empty()) su_coloured(screens::grey, price);
      } else {
        su_coloured(screens::bad, r.design);
        ui::widgets::tooltip(*r.problem);
        su_coloured(screens::bad, screens::problem_line(r));
        ui::widgets::tooltip(*r.problem);
      }
      ImGui::PopTextWrapPos();
      ImGui::TableNextColumn();
      const std::string ready = screens::ready_cell(r);
      if (r.ready) su_coloured(screens::good, ready, false);
      else ImGui::TextDisabled("%s", ready.c_str());
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::EndChild();
  ImGui::PopTextWrapPos();
  ImGui::PopStyleVar();
  if (make_host) mp.client->send(net::ClientMsg{net::ClientMsg::MakeHost{*make_host}});

  su_gap(12.0f);
  // The host reads the sides of the mode the host picked, at once.
  if (const auto sides = screens::sides_line(screens::shown_settings(mp))) {
    su_weak(*sides);
  } else {
    const std::uint8_t team = screens::my_team(lobby, me);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Your team:");
    for (std::uint8_t t : {std::uint8_t{0}, std::uint8_t{1}}) {
      ImGui::SameLine();
      const std::string label = fmt::format("Team {}##side{}", t + 1, t);
      ImGui::PushStyleColor(ImGuiCol_Text, screens::team_colour(t).to_imgui());
      const bool clicked = ImGui::Selectable(label.c_str(), team == t, 0, ImGui::CalcTextSize(label.c_str(), nullptr, true));
      ImGui::PopStyleColor();
      if (clicked) screens::choose_team(mp, t);
    }
  }

  su_gap(8.0f);
  su_bold("Your design");
  design_picker(mp, designs, designer);

  ImGui::PopTextWrapPos();
  ImGui::EndChild();
  ImGui::PushTextWrapPos(0.0f);
  ready_control(mp, i_host);
  ImGui::PopTextWrapPos();
}

void design_picker(Multiplayer& mp, const std::filesystem::path& designs, const sim::Blueprint& designer) {
  (void)screens::follow_designer(mp, designer);
  const std::string closed = screens::pick_label(mp.pick, designer.name);
  constexpr float width = 340.0f;
  ImGui::SetNextItemWidth(width);
  // A design of a long name is shortened to the closed box, and shown whole
  // on hover and in the list.
  const std::string shown =
      ui::widgets::fitted_text(closed, width - ImGui::GetFrameHeight() - 2 * ImGui::GetStyle().FramePadding.x);
  std::optional<DesignPick> chosen;
  const bool open = ImGui::BeginCombo("##lobby_design", shown.c_str());
  if (shown != closed && !open) ui::widgets::tooltip(closed);
  if (open) {
    if (ui::widgets::text_item(fmt::format("Open in the designer: {}", designer.name), -1))
      chosen = DesignPick::make(std::nullopt, designer.to_json());
    const std::vector<editor::DesignEntry> saved = editor::list_designs(designs);
    for (std::size_t i = 0; i < saved.size(); ++i)
      if (ui::widgets::text_item(fmt::format("Saved: {}", saved[i].name), static_cast<int>(i)))
        chosen = DesignPick::from_file(designs, saved[i].name);
    if (saved.empty()) su_weak(fmt::format("no saved designs in {}/", designs.string()));
    ImGui::EndCombo();
  }
  if (chosen) screens::choose_pick(mp, std::move(*chosen));
  for (const Line& line : screens::verdict_lines(mp)) su_line(line);
  const bool use =
      ui::widgets::refusable_button("Use this design", screens::why_not_use(mp).value_or(std::string()), screens::use_hint);
  spots::note("Use this design");
  if (use) screens::use_pick(mp);
  for (const Line& line : screens::submission_lines(mp)) su_line(line);
}

// ---- Match panel and settings editor ----

void match_panel(Multiplayer& mp, const std::filesystem::path& designs) {
  if (!mp.client) return;
  const net::LobbyState& lobby = mp.client->lobby;
  const std::uint32_t me = mp.client->you;
  const bool host = lobby.host && *lobby.host == me;
  // The host's start stands at the panel's foot, under what scrolls: below
  // the settings and the map it was out of sight in a small window, and it
  // moved with every row a mode brings. The notice goes there with it; over
  // the settings its coming moved the Map and Mode lists under the pointer.
  const float foot = host ? start_room() : 0.0f;
  if (host) ImGui::BeginChild("##match_body", ImVec2(0.0f, -foot), false);
  ImGui::PushTextWrapPos(0.0f);
  su_gap(4.0f);
  su_bold("The match", 16.0f);
  if (mp.notice && !host) su_coloured(screens::amber, *mp.notice);

  // A career mission.
  std::optional<sim::Mission> mission;
  if (lobby.settings.career) mission = sim::career::missions::mission(lobby.settings.career->mission);
  if (mission) {
    su_framed([&] {
      ImGui::PushStyleColor(ImGuiCol_Text, screens::amber.to_imgui());
      su_bold(fmt::format("Career mission: {}", mission->title), 16.0f);
      ImGui::PopStyleColor();
      ImFont* italic = su_face(4);
      if (italic) ImGui::PushFont(italic);
      su_text(mission->briefing);
      if (italic) ImGui::PopFont();
      su_wrapped(fmt::format("{}; each player brings their own career (Career in the top bar) and is checked against it.",
                             mission->kind.describe()));
      if (!mp.career_card)
        su_coloured(screens::bad, "You have no career chosen: open Career in the designer's top bar and pick one.");
      if (host) {
        if (ImGui::Button("Back to ordinary matches")) mp.client->set_settings(net::MatchSettings{});
        spots::note("Back to ordinary matches");
        ui::widgets::tooltip("Leave the career mission: the usual settings come back");
      }
    });
    su_gap(6.0f);
  } else if (host) {
    if (ImGui::Button("Play a career mission...")) mp.career_request = true;
    spots::note("Play a career mission...");
    ui::widgets::tooltip(
        "Choose one of your career's missions for this lobby (Career screen); everyone brings their own career");
  }

  // The settings and the map side by side.
  const net::MatchSettings& shown = screens::shown_settings(mp);
  const sim::Map* map = map_preview::builtin(shown.map);
  const float room = ImGui::GetContentRegionAvail().x;
  // 300 wide, or as wide as the panel where it is narrower.
  const float column = std::min(300.0f, std::max(room, 100.0f));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);
  ImGui::Dummy(ImVec2(column, 0.0f));
  if (host && !mission) {
    if (mp.draft_settings) settings_editor(mp, designs);
  } else {
    for (const std::string& line : mp::settings_lines(lobby.settings)) su_text(line);
    su_weak("The host chooses these.");
  }
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  if (map) {
    // Beside the settings where the panel has room for it, else below them.
    if (room - ImGui::GetItemRectSize().x - 16.0f >= 260.0f) ImGui::SameLine(0.0f, 16.0f);
    else su_gap(8.0f);
    ImGui::BeginGroup();
    map_preview(*map, shown.mode, shown.attackers, 260.0f);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 260.0f);
    const std::string width =
        map->max_vehicle_width > 0.0 ? fmt::format("Vehicles up to {} m wide.", sim::up_to(map->max_vehicle_width, 2)) : std::string();
    const std::string about = fmt::format("{} {}", map->description, width);
    su_coloured(screens::grey, about);
    ui::widgets::tooltip(map->description);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
  }

  if (lobby.last_results) {
    su_gap(14.0f);
    ImGui::Separator();
    if (mp.scene_last_match) ImGui::SetScrollHereY(0.0f);
    su_bold("Last match");
    su_text(screens::last_match_line(*lobby.last_results));
    results_table(*lobby.last_results, me, "last_results_table", ImGui::GetContentRegionAvail().x);
  }
  ImGui::PopTextWrapPos();
  if (!host) return;
  ImGui::EndChild();

  const std::optional<std::string> blocker = mp::start_blocker(lobby, me);
  su_gap(start_gap);
  ImGui::BeginDisabled(blocker.has_value());
  const bool start = su_big_button("Start the match", 18.0f, ImVec2(190.0f, start_button_height));
  spots::note("Start the match");
  ImGui::EndDisabled();
  if (start) mp.client->send(net::ClientMsg{net::ClientMsg::Start{}});
  // Why it cannot start, and the notice, in the lines kept for them: a
  // longer text scrolls there and moves nothing.
  ImGui::BeginChild("##start_lines", ImVec2(0.0f, 0.0f), false);
  ImGui::PushTextWrapPos(0.0f);
  if (blocker) su_coloured(screens::amber, *blocker);
  else su_coloured(screens::good, "Everyone is ready.");
  if (mp.notice) su_coloured(screens::amber, *mp.notice);
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
}

void settings_editor(Multiplayer& mp, const std::filesystem::path& designs) {
  if (!mp.client || !mp.draft_settings) return;
  net::MatchSettings& s = *mp.draft_settings;
  const net::MatchSettings before = s;
  const net::LobbyState& lobby = mp.client->lobby;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5.0f, 4.0f));
  if (ImGui::BeginTable("mp_settings_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    // The map, the mode and the fog stand in a grid of their own, its
    // labels' column the same in every mode: in one grid with the mode's
    // rows, fitted to the widest of them, it moved the Map and Mode lists
    // sideways at each change of mode, under the pointer that had just
    // chosen one.
    float labels = 0.0f;
    for (const char* label : {"Map", "Mode", "Fog of war"}) labels = std::max(labels, ImGui::CalcTextSize(label).x);
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, labels);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthFixed);
    using objective_settings::row;
    row("Map");
    ImGui::SetNextItemWidth(170.0f);
    const bool map_open = ImGui::BeginCombo("##mp_map", s.map.c_str());
    spots::note("Map list");
    if (map_open) {
      std::string place;
      for (std::size_t i = 0; i < lobby.maps.size(); ++i) {
        const net::MapInfo& m = lobby.maps[i];
        place_heading(place, m.name);
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(m.name.c_str(), m.name == s.map)) s.map = m.name;
        ui::widgets::tooltip(m.description);
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    row("Mode");
    ImGui::SetNextItemWidth(170.0f);
    const std::string mode_shown(objective_settings::mode_name(s.mode));
    const bool mode_open = ImGui::BeginCombo("##mp_mode", mode_shown.c_str());
    spots::note("Mode list");
    if (mode_open) {
      for (net::Mode m : objective_settings::lobby_modes) {
        const std::string name(objective_settings::mode_name(m));
        if (ImGui::Selectable(name.c_str(), m == s.mode)) s.mode = m;
        ui::widgets::tooltip(objective_settings::mode_hint(m));
      }
      ImGui::EndCombo();
    }
    if (s.mode != before.mode) mp.limit_note = screens::mode_chosen(s, before.mode, mp.limit_before_boss);
    row("Fog of war");
    objective_settings::check_box("mp_fog", "each side sees only what its vehicles see", s.fog);
    ImGui::EndTable();
  }
  if (ImGui::BeginTable("mp_settings_rows", 2, ImGuiTableFlags_SizingFixedFit)) {
    using objective_settings::row;
    switch (s.mode) {
      case net::Mode::WaveDefence:
        objective_settings::waves_rows(s.waves, s.difficulty);
        row("Lives");
        su_count("##mp_lives", s.lives, 0, 99, "%d",
                 "Shared by all the players: out of the fight during a wave, a player comes back after 5 s while lives "
                 "last, otherwise when the wave is beaten");
        break;
      case net::Mode::AttackDefence:
        row("Attackers");
        if (ImGui::Selectable("Team 1##attackers", s.attackers == 0, 0, ImGui::CalcTextSize("Team 1"))) s.attackers = 0;
        ImGui::SameLine();
        if (ImGui::Selectable("Team 2##attackers", s.attackers == 1, 0, ImGui::CalcTextSize("Team 2"))) s.attackers = 1;
        objective_settings::minutes_row("Time to take it", "##mp_take", s.time_limit_s, 1, 60, {}, 8);
        break;
      case net::Mode::Sandbox:
        row("Target dummies");
        su_count("##mp_dummies", s.dummies, 0, 12, "%d",
                 "Vehicles that stand still to be shot at, put back a few seconds after they are knocked out");
        row("");
        su_weak(fmt::format("{}.\nC changes tank at once. Shells hurt team-mates.", mp::sandbox_limits_line));
        break;
      case net::Mode::BossBattle: {
        row("Boss");
        // Wide enough for the stock boss's name whole where the panel has
        // the room; in a narrower panel as wide as the room left, the name
        // shortened to it and shown whole as the hover text.
        const ImGuiStyle& style = ImGui::GetStyle();
        const float chrome = ImGui::GetFrameHeight() + 2 * style.FramePadding.x;
        const float room = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x -
                           ImGui::GetCursorScreenPos().x - style.CellPadding.x;
        const float boss_width = std::min(std::max(190.0f, ImGui::CalcTextSize("Behemoth land battleship (stock)").x + chrome),
                                          std::max(room, chrome + 40.0f));
        ImGui::SetNextItemWidth(boss_width);
        ImGuiStorage* storage = ImGui::GetStateStorage();
        const ImGuiID key = ImGui::GetID("boss_design");
        // The name of the saved design last chosen, as an index into the
        // list of names this combo box remembers.
        static std::vector<std::string> boss_names;
        const int remembered = storage->GetInt(key, -1);
        // A design chosen before this window was opened, or received with
        // the lobby's settings, has no name here: it is a custom design.
        const std::string boss_shown =
            !s.boss_design ? std::string("Behemoth land battleship (stock)")
            : remembered >= 0 && static_cast<std::size_t>(remembered) < boss_names.size()
                ? fmt::format("Saved: {}", boss_names[static_cast<std::size_t>(remembered)])
                : std::string("Saved: Custom design");
        std::string boss_fitted = ui::widgets::fitted_text(boss_shown, boss_width - chrome);
        // The stock boss's smaller form is its name alone: "Saved: " marks
        // every other entry, and a name cut inside a word reads as a fault.
        if (!s.boss_design && boss_fitted != boss_shown)
          boss_fitted = ui::widgets::fitted_text("Behemoth land battleship", boss_width - chrome);
        const bool boss_open = ImGui::BeginCombo("##boss_design", boss_fitted.c_str());
        if (boss_fitted != boss_shown && !boss_open) ui::widgets::tooltip(boss_shown);
        if (boss_open) {
          if (ImGui::Selectable("Behemoth land battleship (stock)", !s.boss_design)) s.boss_design.reset();
          const std::vector<editor::DesignEntry> saved = editor::list_designs(designs);
          for (std::size_t i = 0; i < saved.size(); ++i) {
            if (!ui::widgets::text_item(fmt::format("Saved: {}", saved[i].name), static_cast<int>(i))) continue;
            if (auto text = su_read_design(designs / saved[i].file)) {
              s.boss_design = std::move(*text);
              boss_names.push_back(saved[i].name);
              storage->SetInt(key, static_cast<int>(boss_names.size() - 1));
            }
          }
          ImGui::EndCombo();
        }
        row("Lives");
        using objective_settings::BossLives;
        const BossLives choice = objective_settings::boss_lives_choice(s.boss_lives);
        const std::string lives_shown(objective_settings::boss_lives_name(choice));
        ImGui::SetNextItemWidth(std::max(150.0f, ImGui::CalcTextSize("Auto (scales with players)").x +
                                                     ImGui::GetFrameHeight() + 2 * ImGui::GetStyle().FramePadding.x));
        if (ImGui::BeginCombo("##boss_lives", lives_shown.c_str())) {
          for (BossLives c : {BossLives::Auto, BossLives::None, BossLives::Number}) {
            const std::string name(objective_settings::boss_lives_name(c));
            if (ImGui::Selectable(name.c_str(), c == choice)) s.boss_lives = objective_settings::choose_boss_lives(s.boss_lives, c);
          }
          ImGui::EndCombo();
        }
        if (s.boss_lives && *s.boss_lives > 0) {
          ImGui::SameLine();
          std::uint32_t lives = *s.boss_lives;
          su_count("##boss_lives_count", lives, 1, 99, "%d",
                   "Shared by all the players: out of the fight, a player comes back after 5 s while lives last");
          s.boss_lives = lives;
        }
        objective_settings::minutes_row("Time limit", "##mp_boss_time", s.time_limit_s, 0, 180, "0 for none");
        row("Boss driver");
        constexpr std::array<const char*, 3> drivers = {"easy", "normal", "hard"};
        for (std::size_t i = 0; i < drivers.size(); ++i) {
          if (i > 0) ImGui::SameLine();
          ImGui::PushID(static_cast<int>(i) + 100);
          if (ImGui::Selectable(drivers[i], static_cast<std::size_t>(s.difficulty) == i, 0, ImGui::CalcTextSize(drivers[i])))
            s.difficulty = static_cast<sim::Difficulty>(i);
          ImGui::PopID();
        }
        break;
      }
      case net::Mode::FreeForAll:
      case net::Mode::Teams:
        objective_settings::minutes_row("Time limit", "##mp_time", s.time_limit_s, 0, 180, "0 for none");
        row("Score limit");
        su_count("##mp_score", s.score_limit, 0, 200, s.score_limit == 1 ? "%d kill" : "%d kills",
                 "Kills of a team (or a player in a free-for-all) that end the match; 0 for none");
        break;
    }

    row("Bots");
    std::uint32_t bots = s.bots;
    const bool mates = s.mode == net::Mode::WaveDefence || s.mode == net::Mode::BossBattle;
    // In a free-for-all every vehicle is a side of its own: there are no
    // teams to even.
    const char* bots_hint = mates ? "Bot team-mates on the players' side"
                            : s.mode == net::Mode::FreeForAll
                                ? "Computer-driven vehicles, each fighting every other vehicle"
                                : "Computer-driven vehicles, shared out to even the teams";
    if (su_count("##mp_bots", bots, 0, 12, "%d", bots_hint))
      screens::bots_changed(s, bots);
    // Each of the three beside the one before where the panel has the room
    // for it, else on a line of its own: in a narrow panel the skill's box
    // went past the panel's edge, cut.
    objective_settings::beside_or_below(80.0f);
    constexpr std::array<const char*, 3> skills = {"easy", "normal", "hard"};
    su_combo("##mp_skill", 80.0f, s.bot_skill, skills);
    objective_settings::beside_or_below(80.0f);
    su_combo("##mp_bot_vehicles", 80.0f, s.bot_vehicles, objective_settings::bot_vehicle_names,
             &objective_settings::bot_vehicle_hints);
    objective_settings::budget_row("mp_budget", s.budget);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  if (const auto warning = screens::endless_warning(s)) su_coloured(screens::amber, *warning);
  // The line says what the change of mode did, until the host sets a
  // limit himself.
  if (s.mode == before.mode && (s.time_limit_s != before.time_limit_s || s.score_limit != before.score_limit))
    mp.limit_note.reset();
  if (mp.limit_note) su_coloured(screens::amber, *mp.limit_note);
  screens::send_settings(mp, before);
}

// ---- Results ----

// A player who left before the end is named so ("Cy (left)"); one who
// left and came back is one row, as the one still playing.
void results_table(const net::Results& results, std::uint32_t me, const char* salt, float room) {
  const std::vector<BoardRow> rows = mp::board_rows(results.scoreboard.rows, results.mode, me, std::nullopt);
  // The place column only where the places are the outcome: a side wins
  // the other modes, where "1st" under "You lost" misleads.
  const bool places = screens::shows_places(results.mode);
  const std::size_t first = places ? 0 : 1;
  constexpr std::size_t all = 6;
  const std::size_t columns = all - first;
  constexpr std::array<const char*, all> heads = {"", "Name", "Kills", "Deaths", "Team kills", "Score"};
  // The smaller form's headings: the words on hover.
  constexpr std::array<const char*, all> short_heads = {"", "Name", "K", "D", "TK", "Score"};
  std::vector<std::array<std::string, all>> cells;
  cells.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BoardRow& r = rows[i];
    cells.push_back({places ? screens::ordinal(screens::shared_place(rows, i)) : std::string(),
                     r.bot ? fmt::format("{} (bot)", r.name) : r.status == "left" ? fmt::format("{} (left)", r.name) : r.name,
                     fmt::format("{}", r.kills),
                     fmt::format("{}", r.deaths), fmt::format("{}", r.team_kills), fmt::format("{}", r.score)});
  }
  const ImVec2 padding(7.0f, 2.0f);
  // The whole table, every column as wide as its widest cell (the strong
  // face's a little wider); where the room is short of it the headings
  // shorten and the names take what is left, shortened to it.
  const auto column_width = [&](std::size_t c, const char* head) {
    float w = ImGui::CalcTextSize(head).x;
    for (const auto& row : cells) w = std::max(w, ImGui::CalcTextSize(row[c].c_str()).x * 1.1f);
    return w + 2.0f * padding.x;
  };
  float whole = 0.0f;
  for (std::size_t c = first; c < all; ++c) whole += column_width(c, heads[c]);
  const bool narrow = whole > room;
  ImGui::PushID(salt);
  ImGui::PushTextWrapPos(-1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, padding);
  const ImGuiTableFlags flags = ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg;
  if (ImGui::BeginTable(salt, static_cast<int>(columns), flags, ImVec2(narrow ? room : 0.0f, 0.0f))) {
    for (std::size_t c = first; c < all; ++c) {
      const bool name = c == 1;
      ImGui::TableSetupColumn(heads[c], narrow && name ? ImGuiTableColumnFlags_WidthStretch : ImGuiTableColumnFlags_None);
    }
    ImGui::TableNextRow();
    for (std::size_t c = first; c < all; ++c) {
      ImGui::TableNextColumn();
      ImGui::TextDisabled("%s", narrow ? short_heads[c] : heads[c]);
      if (narrow && std::string_view(short_heads[c]) != heads[c]) ui::widgets::tooltip(heads[c]);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const BoardRow& r = rows[i];
      ImGui::TableNextRow();
      if (places) {
        ImGui::TableNextColumn();
        su_text(cells[i][0]);
      }
      ImGui::TableNextColumn();
      const std::string& name = cells[i][1];
      const std::string shown = narrow ? ui::widgets::fitted_text(name, ImGui::GetContentRegionAvail().x) : name;
      if (r.me) {
        ImGui::PushStyleColor(ImGuiCol_Text, screens::own_name.to_imgui());
        su_bold(shown);
        ImGui::PopStyleColor();
      } else {
        su_coloured(r.teams ? screens::team_colour(r.team) : screens::near_white, shown, false);
      }
      if (shown != name) ui::widgets::tooltip(name);
      for (std::size_t c = 2; c < 5; ++c) {
        ImGui::TableNextColumn();
        su_text(cells[i][c]);
      }
      ImGui::TableNextColumn();
      su_bold(cells[i][5]);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::PopTextWrapPos();
  ImGui::PopID();
}

void boss_results(const net::Results& results, std::uint32_t me) {
  su_bold(screens::boss_fight_line(results));
  su_gap(4.0f);
  const std::vector<net::ScoreRow> rows = screens::boss_rows(results);
  ImGui::PushTextWrapPos(-1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7.0f, 2.0f));
  if (ImGui::BeginTable("results_window_boss", 5, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) {
    ImGui::TableNextRow();
    for (const char* head : {"Damage to the boss", "Hits", "Litres", "Parts out", "Kills / deaths"}) {
      ImGui::TableNextColumn();
      ImGui::TextDisabled("%s", head);
    }
    for (const net::ScoreRow& r : rows) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      const std::string name = r.bot ? fmt::format("{} (bot)", r.name) : r.name;
      if (r.player == me) {
        ImGui::PushStyleColor(ImGuiCol_Text, screens::own_name.to_imgui());
        su_bold(name);
        ImGui::PopStyleColor();
      } else {
        su_coloured(screens::team_colour(r.team), name, false);
      }
      const net::BossScore boss = r.boss.value_or(net::BossScore{});
      ImGui::TableNextColumn();
      su_text(fmt::format("{}", boss.hits));
      ImGui::TableNextColumn();
      su_text(screens::litres_text(boss.litres));
      ImGui::TableNextColumn();
      su_text(fmt::format("{}", boss.parts));
      ImGui::TableNextColumn();
      su_text(fmt::format("{} / {}", r.kills, r.deaths));
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::PopTextWrapPos();
}

void results_window(Multiplayer& mp) {
  if (!mp.results) return;
  const net::Results results = *mp.results;
  const std::uint32_t me = mp.client ? mp.client->you : 0;
  const screens::Standing standing = screens::standing(results, me);
  const bool won = standing == screens::Standing::Won;
  const screens::ResultsButtons buttons = screens::results_buttons(mp);
  bool close = false, play_again = false;
  std::optional<std::filesystem::path> watch;

  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.4f), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(460.0f, 0.0f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(460.0f, 0.0f), ImVec2(FLT_MAX, FLT_MAX));
  // Opaque, so that the lobby's text does not show through the table.
  ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
  background.w = 1.0f;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, background);
  // Its close box puts it away as "Back to the lobby" does: it stands over
  // the lobby's settings for the next match, and a skirmish offers no other
  // way to read them. The last match's table stays in the lobby.
  bool keep = true;
  const bool open = ImGui::Begin("Match over", &keep, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::PopStyleColor();
  if (!keep) close = true;
  if (open) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 440.0f);
    ImGui::BeginGroup();
    ImGui::PushStyleColor(ImGuiCol_Text, (won ? screens::good : screens::near_white).to_imgui());
    su_bold(results.summary, 24.0f);
    ImGui::PopStyleColor();
    if (const std::optional<screens::Line> line = screens::standing_line(results, me)) su_line(*line);
    su_weak(screens::outcome_line(results));
    ImGui::EndGroup();
    su_gap(8.0f);
    results_table(results, me, "results_window_table", FLT_MAX);
    if (results.mode == net::Mode::BossBattle) {
      su_gap(8.0f);
      boss_results(results, me);
    }
    su_gap(6.0f);
    if (const std::optional<std::string> line = screens::not_recorded_line(results)) su_coloured(screens::amber, *line);
    if (buttons.server_note) su_weak(screens::recording_note(mp));
    su_gap(4.0f);
    bool first = true;
    const auto next = [&] {
      if (!first) ImGui::SameLine();
      first = false;
    };
    if (buttons.watch) {
      next();
      if (su_big_button("Watch the replay", 16.0f, ImVec2(0, 0))) watch = buttons.watch;
      spots::note("Watch the replay");
      ui::widgets::tooltip(buttons.watch->string());
    }
    if (buttons.play_again) {
      next();
      if (su_big_button("Play again", 16.0f, ImVec2(0, 0))) play_again = true;
      spots::note("Play again");
    }
    if (buttons.back_to_drive) {
      next();
      if (su_big_button("Back to Drive", 16.0f, ImVec2(0, 0))) mp.leave();
      spots::note("Back to Drive");
    }
    if (buttons.back_to_lobby) {
      next();
      if (su_big_button("Back to the lobby", 16.0f, ImVec2(0, 0))) close = true;
      spots::note("Back to the lobby");
    }
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
  if (watch) screens::watch_replay(mp, *watch);
  else if (close || play_again) screens::close_results(mp, play_again);
}

}  // namespace client::mp_ui
