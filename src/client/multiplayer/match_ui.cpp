/*
 * Runs and draws the multiplayer match screen with ImGui, along with the windows that open over
 * it. match_view is the root of the frame: it turns pointer and keys into a MatchInput, settles
 * zoom and pan, hands the input to Multiplayer::drive, then draws the world, the heads-up display
 * and, over them, the chat line, scores, menu and change-tank window. The order matters: the aim
 * is worked out from the pan, and the display is laid out before the world so that names keep off
 * it. What must outlive a frame sits in Multiplayer, apart from a few values in ImGui's window
 * storage and one static map. The larger windows mostly note their buttons in local flags and act
 * on them after End.
 */
#include "client/multiplayer/match_ui.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "client/ui/options_ui.hpp"
#include "client/ui/rect.hpp"
#include "client/ui/scale_bar.hpp"
#include "client/ui/widgets.hpp"
#include "client/ui/requests.hpp"
#include "client/drawings/crew_priorities_ui.hpp"
#include "client/drawings/draw.hpp"
#include "client/drawings/turret_modes.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/lean.hpp"
#include "client/drive/opening_zoom.hpp"
#include "client/drive/world_view.hpp"
#include "client/editor/services.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/multiplayer/menu.hpp"
#include "client/multiplayer/chat_ui.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/overlays.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/platform/fonts.hpp"
#include "client/platform/input.hpp"
#include "client/platform/keys.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "client/range/hit_preview.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/world/world.hpp"

namespace client::mp_ui {

namespace {

constexpr ImU32 mv_near_white = IM_COL32(230, 233, 238, 255);
constexpr ImU32 mv_grey = IM_COL32(150, 156, 166, 255);
constexpr ImU32 mv_amber = IM_COL32(255, 200, 80, 255);
constexpr ImU32 mv_red = IM_COL32(255, 110, 100, 255);
constexpr ImU32 mv_green = IM_COL32(110, 220, 130, 255);
constexpr ImU32 mv_yellow = IM_COL32(255, 235, 150, 255);
// Indexed by the team counted from zero; the scoreboard prints the same index plus one.
constexpr ImU32 mv_team[2] = {IM_COL32(110, 180, 245, 255), IM_COL32(245, 140, 105, 255)};

using hud_layout::Rect;

// The shell's faces in the order the atlas holds them: body, strong,
// heading, monospace, italic; none when the atlas has no such font.
ImFont* mv_face(int index) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return atlas && atlas->Fonts.Size > index ? atlas->Fonts[index] : nullptr;
}
// Positions in the order given above mv_face; a change in the order the fonts are loaded must be
// matched here.
constexpr int mv_strong = 1, mv_mono = 3, mv_italic = 4;

// Text in a face when the atlas has it.
void mv_face_text(int face, const std::string& text) {
  ImFont* f = mv_face(face);
  if (f) ImGui::PushFont(f);
  ImGui::TextUnformatted(text.c_str());
  if (f) ImGui::PopFont();
}

// Text `px` points high in a face (the body's when none) while `draw` runs.
template <class F>
void mv_sized(int face, float px, F&& draw) {
  ImFont* f = face ? mv_face(face) : nullptr;
  if (f) ImGui::PushFont(f);
  // GetFontSize already includes the window's scale, so multiplying by FontWindowScale takes it
  // out again and the text comes out `px` high whatever scale was set. With a 15 point face at
  // scale 2 the size reads 30, and 20 / 30 * 2 gives 1.33, which is 20 points. The face is pushed
  // first because the size read is that of the current font.
  ImGui::SetWindowFontScale(px / ImGui::GetFontSize() * ImGui::GetCurrentWindow()->FontWindowScale);
  draw();
  // The scale goes back to 1, not to what it was before the call, so a scale set around mv_sized
  // does not outlast it.
  ImGui::SetWindowFontScale(1.0f);
  if (f) ImGui::PopFont();
}

// Where the heads-up layout put a piece, by name.
struct MatchPlacedPiece {
  std::string name;
  Rect rect;
};

// The one place the heads-up display is laid out over the match: the
// drive's own plates with the match's pieces, sorted and laid out together
// by the density, to be painted once the world is drawn.
hud::LaidOut mv_lay_out_match_hud(painter::Painter& p, const Rect& screen, const DriveState& view,
                                  const drive_ui::WorldToScreen& world, hud_layout::Density density,
                                  std::optional<sim::Vec2> pointer, bool held,
                                  std::vector<overlays::MatchPiece> pieces) {
  std::vector<hud::Piece> extra;
  extra.reserve(pieces.size());
  // Each piece is handed over by move, so everything the layout wants from it is copied out before
  // the paint closure takes it.
  for (overlays::MatchPiece& piece : pieces) {
    const overlays::Wants w = overlays::wants(p, piece);
    hud::Piece out;
    out.want.name = piece.name;
    // Forms are numbered from 1 to 3 here. A form for which the piece states no size is not
    // offered, so the layout cannot choose it.
    for (int form = 1; form <= 3; ++form)
      if (w.form[form]) out.want.offer(static_cast<hud_layout::Form>(form), {w.form[form]->x, w.form[form]->y});
    out.want.max = static_cast<hud_layout::Form>(std::clamp(piece.largest_form, 1, 3));
    // An anchor of 8 or more falls back to the first one, so that the cast stays among the values
    // the layout is given.
    out.want.anchor = static_cast<hud_layout::Anchor>(piece.anchor < 8 ? piece.anchor : 0);
    out.want.priority = piece.priority;
    // A reserved piece gets no paint function: it takes its room in the layout and draws nothing
    // there.
    out.order = piece.order;
    if (!std::holds_alternative<overlays::MatchPiece::Reserved>(piece.content))
      out.paint = [shown = std::move(piece)](painter::Painter& painter, const Rect& r, hud_layout::Form form) {
        overlays::paint(painter, shown, r, static_cast<int>(form));
      };
    extra.push_back(std::move(out));
  }
  // An absent pointer stays absent, so nothing counts as hovered; it is not turned into a point at
  // the origin.
  std::optional<painter::Point> at;
  if (pointer) at = painter::Point{static_cast<float>(pointer->x), static_cast<float>(pointer->y)};
  return hud::lay_out_hud(p, screen, view, hud::Hover{at, density, held}, std::move(extra), &world);
}

// Finds the player's own row on the scoreboard. The result points into the session's rows, so it
// is for use at once and not for keeping; it is null without a session and also while the board
// has no row for the player.
const net::ScoreRow* mv_own_row(const net::Client& c) {
  if (!c.session) return nullptr;
  for (const net::ScoreRow& r : c.session->scoreboard.rows)
    if (r.player == c.you) return &r;
  return nullptr;
}

// The picks' preselection: none, the designer's design (a pick without a
// saved name) or a saved name.
struct ChangeTankPreselect {
  bool any = false;
  std::optional<std::string> saved_name;
};

// Fills the list afresh and opens the window. The designer's design goes in first, so the list is
// never empty and index 0 is a valid choice even when the folder holds no design. The sent and
// waiting flags are left alone: reading the list again does not free the deploy button while an
// answer is due.
void mv_redeploy_open(Redeploy& r, std::string designer_text, const std::filesystem::path& folder, const ChangeTankPreselect& pre) {
  std::vector<DesignPick> picks;
  picks.push_back(DesignPick::make(std::nullopt, std::move(designer_text)));
  for (const editor::DesignEntry& e : editor::list_designs(folder)) picks.push_back(DesignPick::from_file(folder, e.name));
  std::size_t selected = 0;
  // Picks are matched by name, not by position, since the folder may have changed. An empty name
  // equals the designer's pick, the one made without a name. A name that has gone from the folder
  // leaves the selection on index 0.
  if (pre.any)
    for (std::size_t i = 0; i < picks.size(); ++i)
      if (picks[i].saved_name == pre.saved_name) {
        selected = i;
        break;
      }
  r.selected = selected;
  r.picks = std::move(picks);
  r.open = true;
  r.status.reset();
}

// Seconds until the player may redeploy, or nothing when there is no limit or it has passed, so a
// value returned is above zero. Both times are on the replica's world clock: a redeploy_from of 95
// at world time 90.5 gives 4.5. A row can only come from a session, which is why the session is
// read without a second check.
std::optional<double> mv_redeploy_wait(const net::Client& c) {
  const net::ScoreRow* row = mv_own_row(c);
  if (!row || !row->redeploy_from) return std::nullopt;
  const double wait = *row->redeploy_from - c.session->replica.world.time;
  return wait > 0.0 ? std::optional<double>(wait) : std::nullopt;
}

// Null when nothing is selected or the index is past the list. The pointer leads into r.picks, so
// it must be fetched again after mv_redeploy_open has replaced the list.
const DesignPick* mv_selected_pick(const Redeploy& r) {
  return r.selected && *r.selected < r.picks.size() ? &r.picks[*r.selected] : nullptr;
}

void mv_coloured_wrapped(ImU32 colour, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ui::widgets::text_wrapped(text);
  ImGui::PopStyleColor();
}

// The match's own windows (the menu, the change of tank) stand at the
// display's centre: where they open, and again where the display takes
// another size while they are open, placed by that one rule on the new
// size rather than left where the old size had them (half off a smaller
// window, or off the centre of a larger one).
void mv_centre_next(const char* window) {
  // The transparent comparison lets the find below take the plain character pointer without
  // building a string each frame.
  static std::map<std::string, ImVec2, std::less<>> placed_on;  // the display's size each was placed on
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const auto it = placed_on.find(window);
  const bool resized = it != placed_on.end() && (it->second.x != vp->Size.x || it->second.y != vp->Size.y);
  ImGuiWindow* shown = ImGui::FindWindowByName(window);
  // WasActive tells whether the window was up in the frame before, so a window closed and opened
  // again counts as appearing and is centred anew.
  const bool appearing = !shown || !shown->WasActive;
  // In the other frames no position is set, which leaves the player free to drag the window. The
  // call must come before the window begins, because SetNextWindowPos applies to the next one
  // only.
  if (appearing || resized || it == placed_on.end()) {
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // Remembering the size makes a resize count once. Going from 1920 by 1080 to 1280 by 720 moves
    // the centre from (960, 540) to (640, 360) in one frame, and the next frame finds the sizes
    // equal.
    placed_on.insert_or_assign(window, vp->Size);
  }
}

// The change-tank window, and what its buttons ask for after it.
void mv_change_tank_window(Multiplayer& mp, const sim::Blueprint& designer, const std::filesystem::path& designs) {
  if (!mp.redeploy.open || !mp.client || !mp.client->session) return;
  const net::Session& s = *mp.client->session;
  const std::optional<std::uint32_t> budget = s.settings.budget;
  // Judged in each frame the window is shown and before anything is drawn, since the labels, the
  // disabled rows and deploy_button all read the verdict on the pick.
  for (DesignPick& p : mp.redeploy.picks) p.judge(budget);

  // The buttons only set these flags. Their work waits until after End, because reading the list
  // again replaces the very picks the rows are drawn from.
  bool read_again = false, deploy = false, edit = false;
  mv_centre_next("Change tank");
  ImGui::SetNextWindowSize(ImVec2(440, 0), ImGuiCond_Always);
  bool open = true;
  if (ui::widgets::begin_over("Change tank", &open, ImGuiWindowFlags_NoCollapse)) {
    if (const std::optional<std::string> cost = menu::change_cost(mp)) ui::widgets::text_wrapped(*cost);
    ImGui::Dummy(ImVec2(0, 6));
    // The list grows with its rows up to 260 and scrolls beyond that. With rows of 23, five picks
    // need 123, while eleven would need 261 and get 260.
    const float list_height = std::min(260.0f, static_cast<float>(mp.redeploy.picks.size()) * ImGui::GetFrameHeightWithSpacing() + 8.0f);
    if (ImGui::BeginChild("##change_tank_list", ImVec2(0, list_height), false)) {
      for (std::size_t i = 0; i < mp.redeploy.picks.size(); ++i) {
        const DesignPick& pick = mp.redeploy.picks[i];
        // The index keeps the rows' ImGui ids apart even when two of them show the same text.
        ImGui::PushID(static_cast<int>(i));
        const std::string text = pick.saved_name ? fmt::format("Saved: {}", *pick.saved_name)
                                                 : fmt::format("In the designer: {}", designer.name);
        const bool accepted = pick.is_accepted();
        // A refused pick cannot be clicked, yet it may still be the selected one through the
        // preselection or index 0; the reason under the list and the disabled deploy button cover
        // that case. The verdict beside the row stands outside the disabled block, so its colour
        // is not dimmed.
        ImGui::BeginDisabled(!accepted);
        if (ImGui::RadioButton(text.c_str(), mp.redeploy.selected == i)) mp.redeploy.selected = i;
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, accepted ? mv_green : mv_red);
        ImGui::TextUnformatted(pick_label(pick, budget.has_value()).c_str());
        ImGui::PopStyleColor();
        if (const std::string* why = pick.refused()) ui::widgets::tooltip(*why);
        ImGui::PopID();
      }
    }
    ImGui::EndChild();
    if (budget) ImGui::TextDisabled("This match's budget: %s a vehicle.", sim::cost::budget_text(budget).c_str());
    if (const DesignPick* p = mv_selected_pick(mp.redeploy))
      if (const std::string* why = p->refused()) mv_coloured_wrapped(mv_red, fmt::format("Cannot fight: {}", *why));
    ImGui::Dummy(ImVec2(0, 6));
    const DeployButton button = deploy_button(mp);
    ImGui::BeginDisabled(!button.enabled);
    ImGui::PushStyleColor(ImGuiCol_Text, mv_near_white);
    mv_sized(mv_strong, fonts::body_size, [&] { deploy = ImGui::Button(button.label.c_str()); });
    ImGui::PopStyleColor();
    ImGui::EndDisabled();
    ImGui::SameLine();
    edit = ImGui::Button("Edit in the designer");
    ui::widgets::tooltip(
        "Your vehicle stops where it is while you edit; Multiplayer in the top bar brings you back here");
    ImGui::SameLine();
    read_again = ImGui::Button("Read the list again");
    if (mp.redeploy.sent || mp.redeploy.waiting) ImGui::TextDisabled("Sent; waiting for the server ...");
    if (mp.redeploy.status) mv_coloured_wrapped(mp.redeploy.status_ok ? mv_green : mv_amber, *mp.redeploy.status);
  }
  ImGui::End();
  // The cross in the title bar only closes the window; the picks, the selection and a submission
  // under way stay as they are.
  if (!open) mp.redeploy.open = false;

  if (read_again) {
    // The current choice is carried over by its saved name, so it stays selected even if new files
    // have shifted its place in the list.
    ChangeTankPreselect pre;
    if (const DesignPick* p = mv_selected_pick(mp.redeploy)) pre = {true, p->saved_name};
    mv_redeploy_open(mp.redeploy, designer.to_json(), designs, pre);
  }
  // The pick is looked up anew here instead of being kept from the drawing above, since the list
  // may just have been replaced.
  if (deploy && mp.client)
    if (const DesignPick* p = mv_selected_pick(mp.redeploy)) {
      mp.client->submit_design(p->text);
      mp.pick = *p;
      mp.verdict = ServerVerdict{ServerVerdict::Waiting{}};
      // Turns the deploy button off through deploy_button, so one design is not submitted twice
      // while the answer is awaited. The old status goes too, as it spoke of an earlier attempt.
      mp.redeploy.sent = true;
      mp.redeploy.status.reset();
    }
  // An input with nothing held is driven first, so the keys and triggers of the last frame do not
  // stand as the vehicle's orders while the player edits. The reopen flag is what brings this
  // window back: match_view reads it once when the match is shown again.
  if (edit) {
    (void)mp.drive(MatchInput{});
    mp.redeploy.open = false;
    mp.reopen_change_tank = true;
    mp.menu_open = false;
    mp.showing = false;
    mp.design_request = true;
  }
}

}  // namespace

// Price, two spaces and a verdict. A pick without a price leaves the first part empty. In a match
// with a budget, a priced pick whose refusal contains "this match allows" is reported as over the
// budget and any other refusal as "cannot fight", so this test is tied to the wording of the
// refusal.
std::string pick_label(const DesignPick& pick, bool budgeted) {
  const std::string price = pick.price_text().value_or(std::string());
  if (pick.is_accepted()) return fmt::format("{}  can fight", price);
  const std::string* why = pick.refused();
  const bool over = budgeted && pick.price && why && why->find("this match allows") != std::string::npos;
  return fmt::format("{}  {}", price, over ? "over the budget" : "cannot fight");
}

// Works out the button's text and state from the replica and the selected pick, changing nothing.
// A running wait takes precedence over a coming respawn in the label, and only the wait disables
// the button: while respawning, the player may already choose the next vehicle.
DeployButton deploy_button(const Multiplayer& mp) {
  DeployButton b{"Deploy now", false};
  std::optional<double> wait;
  bool respawning = false;
  if (mp.client && mp.client->session) {
    wait = mv_redeploy_wait(*mp.client);
    const net::ScoreRow* row = mv_own_row(*mp.client);
    respawning = row && row->respawn_at;
  }
  // Rounded up so that the count never shows 0 while the button is still barred: 4.2 seconds left
  // read as 5, and 0.3 as 1.
  if (wait) b.label = fmt::format("Deploy now (in {} s)", static_cast<long long>(std::ceil(*wait)));
  else if (respawning) b.label = "Use it for my next vehicle";
  const DesignPick* p = mv_selected_pick(mp.redeploy);
  // Needs an accepted pick, no submission under way and no wait left to run.
  b.enabled = p && p->is_accepted() && !mp.redeploy.sent && !mp.redeploy.waiting && !wait;
  return b;
}

// Preselects what the player last submitted, or the designer's design if nothing was. The
// designer's text is taken now, so edits made since the last opening are in the list. The menu
// closes, leaving one of the two windows up.
void open_change_tank(Multiplayer& mp, const sim::Blueprint& designer, const std::filesystem::path& designs) {
  ChangeTankPreselect pre;
  if (mp.pick) pre = {true, mp.pick->saved_name};
  mv_redeploy_open(mp.redeploy, designer.to_json(), designs, pre);
  mp.menu_open = false;
}

// Fills the window that match_view has begun. The rows are shown in the order they come in; this
// only splits them by team and picks their colours.
void scoreboard(const Multiplayer& mp, const std::vector<BoardRow>& rows) {
  if (!mp.client || !mp.client->session) return;
  const net::Session& s = *mp.client->session;
  mv_sized(mv_strong, 20.0f, [] { ImGui::TextUnformatted("Scores"); });
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 2));
  if (ImGui::BeginTable("match_scores_grid", 6, ImGuiTableFlags_SizingFixedFit)) {
    for (int i = 0; i < 6; ++i) ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, 0.0f);
    constexpr const char* heads[] = {"Name", "Kills", "Deaths", "Team kills", "Score", ""};
    ImGui::TableNextRow();
    for (const char* h : heads) {
      ImGui::TableNextColumn();
      ImGui::TextDisabled("%s", h);
      // An invisible item under each head keeps the column at least 44 wide, so narrow numbers do
      // not squeeze the columns together.
      ImGui::Dummy(ImVec2(44, 0));
    }
    const bool teams = s.settings.mode != net::Mode::FreeForAll;
    // Draws one team under its heading, or every row without a heading when no team is given.
    const auto section = [&](std::optional<std::uint8_t> team) {
      if (team) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::PushStyleColor(ImGuiCol_Text, mv_team[*team]);
        mv_face_text(mv_strong, fmt::format("Team {}: {}", *team + 1, s.scoreboard.team_scores[*team]));
        ImGui::PopStyleColor();
      }
      for (const BoardRow& r : rows) {
        // Team 0 is the first side and any other value the second, the same rule the colour below
        // uses, so with teams each row lands in exactly one section.
        if (team && (r.team == 0 ? 0 : 1) != *team) continue;
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // The player's own row is yellow even in a team match; the others take their side's
        // colour, or near white where there are no teams.
        const ImU32 colour = r.me ? mv_yellow : r.teams ? mv_team[r.team == 0 ? 0 : 1] : mv_near_white;
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        const std::string name = r.bot ? fmt::format("{} (bot)", r.name) : r.name;
        if (r.me) mv_face_text(mv_strong, name);
        else ImGui::TextUnformatted(name.c_str());
        ImGui::PopStyleColor();
        ImGui::TableNextColumn();
        ImGui::Text("%u", r.kills);
        ImGui::TableNextColumn();
        ImGui::Text("%u", r.deaths);
        ImGui::TableNextColumn();
        ImGui::Text("%u", r.team_kills);
        ImGui::TableNextColumn();
        mv_face_text(mv_strong, fmt::format("{}", r.score));
        ImGui::TableNextColumn();
        // Compared with the exact word: "fighting" recedes in grey and any other status stands out
        // in amber.
        ImGui::PushStyleColor(ImGuiCol_Text, r.status == "fighting" ? mv_grey : mv_amber);
        ImGui::TextUnformatted(r.status.c_str());
        ImGui::PopStyleColor();
      }
    };
    if (teams) {
      section(std::uint8_t{0});
      section(std::uint8_t{1});
    } else {
      section(std::nullopt);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::Dummy(ImVec2(0, 4));
  ImGui::TextDisabled("Release Tab to close.");
}

// Draws the menu and reports through change_tank whether the player asked for the change-tank
// window. The flag is cleared before the early return, so the caller may read it even when the
// menu is closed.
void menu_window(Multiplayer& mp, bool& change_tank) {
  change_tank = false;
  if (!mp.menu_open) return;
  mv_centre_next("Menu");
  ImGui::SetNextWindowSizeConstraints(ImVec2(380, 0), ImVec2(FLT_MAX, FLT_MAX));
  bool open = true;
  bool leave = false, end = false;
  if (ui::widgets::begin_over("Menu", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    bool back = false;
    mv_sized(0, 16.0f, [&] { back = ImGui::Button("Back to the game"); });
    if (back) menu::back(mp);
    ImGui::Dummy(ImVec2(0, 8));
    // Every row whose text or presence depends on the match keeps its room
    // (the change button, the cost line at the height of its tallest text,
    // the end button), so that the buttons under them stand in one place in
    // every mode: a click meant for "End the battle now" in one mode came
    // down on the leave button in another.
    const std::string change = fmt::format("Change tank ({})", keys::label(keys::Action::ChangeTank, keys::current_layout()));
    if (menu::offers_change(mp)) {
      mv_sized(0, 16.0f, [&] { change_tank = ImGui::Button(change.c_str()); });
      ui::widgets::tooltip("Pick one of your designs, or edit one in the designer, and deploy it");
    } else {
      // The empty row is measured inside mv_sized as well, because GetFrameHeight follows the
      // current font: outside it the room would be that of a body-size button.
      mv_sized(0, 16.0f, [&] { ImGui::Dummy(ImVec2(1.0f, ImGui::GetFrameHeight())); });
    }
    {
      // One width serves both measuring and drawing. The wrap position counts from the window's
      // edge, so the cursor's x is added to it below; otherwise the text would wrap earlier than
      // it was measured and could outgrow its room.
      constexpr float cost_wrap = 380.0f;
      float tallest = 0.0f;
      for (const std::string& text : menu::every_change_cost())
        tallest = std::max(tallest, ImGui::CalcTextSize(text.c_str(), nullptr, false, cost_wrap).y);
      const ImVec2 at = ImGui::GetCursorPos();
      if (const std::optional<std::string> cost = menu::change_cost(mp)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + cost_wrap);
        ImGui::TextDisabled("%s", cost->c_str());
        ImGui::PopTextWrapPos();
      }
      // The cursor goes back to where the text began and a blank of the tallest height is laid
      // over it. If the tallest text takes 26 and the one shown 13, the row still takes 26, and so
      // it does with no text at all.
      ImGui::SetCursorPos(at);
      ImGui::Dummy(ImVec2(1.0f, tallest));
    }
    ImGui::Dummy(ImVec2(0, 8));
    if (ImGui::Button("Options")) menu::open_options(mp);
    ui::widgets::tooltip(options_ui::window_hover());
    ImGui::SameLine();
    ImGui::TextUnformatted("Names over bots");
    ImGui::SameLine();
    // A copy, changed only by a click in the list; it is handed to choose_bot_names in each frame,
    // changed or not.
    options_ui::BotNames names = mp.remembered.options.bot_names;
    ImGui::SetNextItemWidth(150.0f);
    if (ImGui::BeginCombo("##menu_bot_names", menu::bot_names_label(names))) {
      for (const options_ui::BotNames n :
           {options_ui::BotNames::Always, options_ui::BotNames::MySide, options_ui::BotNames::Never})
        if (ImGui::Selectable(menu::bot_names_label(n), n == names)) names = n;
      ImGui::EndCombo();
    }
    menu::choose_bot_names(mp, names);
    if (ImGui::Button("Report bug (F8)")) {
      // The glue begins the report in the next frame, the menu gone from it.
      mp.menu_open = false;
      ui::REPORT_REQUESTED = true;
    }
    ui::widgets::tooltip(
        options_ui::report_hover("Save the replay, a screenshot and your description", mp.remembered.options.report_sending));
    ImGui::Dummy(ImVec2(0, 8));
    ImGui::Separator();
    if (const std::optional<std::string> label = menu::end_label(mp)) {
      end = ImGui::Button(label->c_str());
      ui::widgets::tooltip("Everyone returns to the lobby with the results");
    } else {
      // As high as the button it stands in for, which keeps the leave button from moving up.
      ImGui::Dummy(ImVec2(1.0f, ImGui::GetFrameHeight()));
    }
    leave = ImGui::Button(menu::leave_label(mp).c_str());
    spots::note(menu::leave_label(mp));
    ImGui::Dummy(ImVec2(0, 8));
    ImGui::Separator();
    const std::vector<std::pair<std::string, std::string>> key_rows = menu::key_rows(mp);
    if (ImGui::BeginTable("##menu_keys", 2, ImGuiTableFlags_SizingFixedFit)) {
      for (const auto& [keys_text, meaning] : key_rows) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        mv_face_text(mv_mono, keys_text);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(meaning.c_str());
      }
      ImGui::EndTable();
      // The window stands centred on the display: a list without the
      // change-tank row keeps that row's room, so that the window, and every
      // button in it, stands where it does in a match that offers a change.
      if (!menu::offers_change(mp) && !key_rows.empty()) {
        // The table's height divided by its rows gives one row with its padding. ImGui adds the
        // item spacing around the blank by itself, so that is taken off: nine rows in 171 give 19,
        // and with a spacing of 4 the blank is 15. The empty list is excluded above to keep the
        // division valid.
        const float row = ImGui::GetItemRectSize().y / static_cast<float>(key_rows.size());
        ImGui::Dummy(ImVec2(1.0f, std::max(row - ImGui::GetStyle().ItemSpacing.y, 0.0f)));
      }
    }
  }
  ImGui::End();
  // Done after End, once the window is complete. Leaving comes last because it can take the client
  // away, which match_view checks for right after this call.
  if (!open) mp.menu_open = false;
  if (end) menu::end_match(mp);
  // Hosting a match others play, or playing a mission alone, the player is
  // asked first.
  if (leave && screens::leaves_now(mp)) mp.leave();
}

// Draws the one-line chat field in the window the caller has begun and passes on how the typing
// ended.
void chat_line_input(Multiplayer& mp, float width) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Say:");
  ImGui::SameLine();
  // A request for one frame: the focus goes to the next item, so this must stand before the field,
  // and clearing the flag lets the player click away afterwards.
  if (mp.chat.focus) {
    ImGui::SetKeyboardFocusHere();
    mp.chat.focus = false;
  }
  // The field takes 102 less than the width given, though at least 40: a width of 300 leaves it
  // 198.
  ImGui::SetNextItemWidth(std::max(width - 102.0f, 40.0f));
  ImGui::InputTextWithHint("##match_chat_line", "Enter to send, Esc to cancel", &mp.chat.draft);
  // The field gives up the keyboard on Enter, on Escape or on a click elsewhere. The keys of this
  // same frame tell which it was; with neither flag set, the focus was simply lost.
  if (ImGui::IsItemDeactivated()) {
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    chat_ui::line_focus_lost(mp, enter, escape);
  }
}

namespace {

// One row of the chat panel's list: a system line in italics, or the
// author's name in bold beside the text.
void mv_chat_row(const chat_ui::Row& row) {
  if (row.system) {
    ImFont* italic = mv_face(mv_italic);
    if (italic) ImGui::PushFont(italic);
    ImGui::PushStyleColor(ImGuiCol_Text, row.name_colour.to_imgui());
    ui::widgets::text_wrapped(row.text);
    ImGui::PopStyleColor();
    if (italic) ImGui::PopFont();
    return;
  }
  // SameLine takes its gap from this spacing, so the style stays pushed until the text is drawn.
  // Only the horizontal part changes, to 4; the distance between rows is kept.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, ImGui::GetStyle().ItemSpacing.y));
  ImGui::PushStyleColor(ImGuiCol_Text, row.name_colour.to_imgui());
  mv_face_text(mv_strong, row.name);
  ImGui::PopStyleColor();
  ImGui::SameLine();
  ui::widgets::text_wrapped(row.text);
  ImGui::PopStyleVar();
}

}  // namespace

void chat_line(const ChatEntry& entry) { mv_chat_row(chat_ui::row_of(entry)); }

void chat_panel(Multiplayer& mp) {
  ImGui::Dummy(ImVec2(0, 4));
  ImGui::TextUnformatted("Chat");
  // Leaves 42 below the list for the input row, but never makes the list lower than 60, however
  // little room there is.
  const float height = std::max(ImGui::GetContentRegionAvail().y - 34.0f - 8.0f, 60.0f);
  // Storage and ids are taken before the child begins, since both belong to the current window and
  // inside the child would be different ones.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID stick_id = ImGui::GetID("chat-stick");
  const ImGuiID count_id = ImGui::GetID("chat-count");
  // Defaults to true, so the panel starts out following the newest entry.
  chat_ui::Stick stick{storage->GetBool(stick_id, true)};
  const int seen = storage->GetInt(count_id, 0);
  if (ImGui::BeginChild("##chat_list", ImVec2(0, height), false)) {
    const std::vector<chat_ui::Row> rows = chat_ui::panel_rows(mp.chat);
    if (rows.empty()) ImGui::TextDisabled("%s", chat_ui::nothing_said);
    for (const chat_ui::Row& row : rows) mv_chat_row(row);
    // Any difference from the count of the last frame counts, measured on the entries themselves
    // and not on the rows drawn.
    const bool grew = static_cast<int>(mp.chat.entries.size()) != seen;
    // Called after the last row, so that scrolling to the cursor with 1.0 brings the end of the
    // list to the bottom edge. Before the rows it would lead to the top.
    if (stick.follow(ImGui::GetScrollY(), ImGui::GetScrollMaxY(), grew)) ImGui::SetScrollHereY(1.0f);
  }
  ImGui::EndChild();
  storage->SetBool(stick_id, stick.stuck);
  storage->SetInt(count_id, static_cast<int>(mp.chat.entries.size()));
  ImGui::Separator();
  const ImGuiID refocus_id = ImGui::GetID("chat-refocus");
  bool refocus = storage->GetBool(refocus_id, false);
  // The request comes from the frame before: panel_send may set it once the field has been drawn,
  // too late for the focus, so it is stored below and honoured here on the next pass.
  if (refocus) {
    ImGui::SetKeyboardFocusHere();
    refocus = false;
  }
  ImGui::SetNextItemWidth(250.0f);
  ImGui::InputTextWithHint("##lobby_chat", "Say something, Enter to send", &mp.chat.draft);
  // Losing the focus alone does not send, only losing it with Enter does. A click on Send also
  // takes the focus but without Enter, so one message goes out either way.
  const bool entered = ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                                                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)));
  ImGui::SameLine();
  const bool send = ImGui::Button("Send");
  spots::note("Send");
  if (send || entered) chat_ui::panel_send(mp, refocus);
  storage->SetBool(refocus_id, refocus);
}

void match_view(Shell& shell, Multiplayer& mp, const std::filesystem::path& designs, const sim::Blueprint& designer) {
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // At least one point in each direction, because ImGui does not accept an invisible button of
  // zero size.
  const Rect panel{origin.x, origin.y, origin.x + std::max(avail.x, 1.0f), origin.y + std::max(avail.y, 1.0f)};
  // 1. The whole panel senses the pointer.
  ImGui::InvisibleButton("##match_view", ImVec2(panel.width(), panel.height()),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  spots::note("match view");
  // The triggers are the view's only while a press that began on it is
  // held: a press on a notice or a window that went away under the held
  // button stays that control's, and fires nothing from the view shown again.
  const bool pressed_here = ImGui::IsItemActive();
  const bool pointer_known = ImGui::IsMousePosValid();
  shell.request_repaint();

  // 2. Zoom.
  if (hovered && pointer_known) {
    // The wheel multiplies the zoom, so one notch in and one notch out cancel. No movement gives
    // exactly 1 and leaves the zoom untouched, even one outside the limits; otherwise it is held
    // to 2 to 120, so 110 times 1.2 ends at 120. A factor that is zero or not finite keeps the old
    // zoom.
    const double factor = std::exp(0.003 * points_per_notch * io.MouseWheel);
    if (factor != 1.0) mp.zoom = std::clamp(std::isfinite(factor) && factor > 0.0 ? mp.zoom * factor : mp.zoom, 2.0, 120.0);
  }
  // 3.
  if (mp.reopen_change_tank) {
    // Cleared at once so that the window opens a single time on the return from the designer, not
    // again after the player closes it.
    mp.reopen_change_tank = false;
    open_change_tank(mp, designer, designs);
  }
  // 4. Keys.
  const bool typing = io.WantTextInput;
  const keys::KeyInput k = keys::input();
  const auto held = [&](keys::Action a) { return !typing && k.held(a); };
  const auto pressed = [&](keys::Action a) { return !typing && k.pressed(a); };
  MatchInput input;
  input.forward = held(keys::Action::Forward);
  input.back = held(keys::Action::Back);
  input.left = held(keys::Action::Left);
  input.right = held(keys::Action::Right);
  input.next_shell = pressed(keys::Action::NextShell) || (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Middle));
  input.restart = pressed(keys::Action::Restart);
  input.auto_turrets = pressed(keys::Action::AutoTurrets);
  input.hold_fire = pressed(keys::Action::HoldFire);
  const bool change_key = pressed(keys::Action::ChangeTank) && !mp.chat.open && menu::offers_change(mp);
  const bool hud_key = pressed(keys::Action::Hud) && !mp.chat.open;
  // Escape and Enter come from the raw events and not through the helpers above, because Escape
  // has to work while the chat line is being typed in.
  const std::span<const InputEvent> events = shell.input().events();
  const bool escape = counted(events, Key::Escape) > 0;
  const std::size_t enters = counted(events, Key::Enter);
  // Tab counts whether it is found by position or by letter, and it is not silenced by typing; the
  // open chat line is checked where it is used.
  const bool tab = k.held_by_position.contains(Key::Tab) || k.held_by_letter.contains(Key::Tab);
  // A press on the turret plate or the hit preview is meant for them and must not fire the guns
  // beneath.
  const bool blocked_pointer = pointer_known && (turret_modes::pointer_over_plate(io.MousePos.x, io.MousePos.y) ||
                                                 hit_preview::pointer_over(io.MousePos.x, io.MousePos.y));
  input.fire = hovered && pressed_here && io.MouseDown[0] && !blocked_pointer;
  input.fire_secondary = hovered && pressed_here && io.MouseDown[1] && !blocked_pointer;

  // 5. Escape, then Enter.
  if (escape) {
    // One press closes one thing: first the chat line, then the change-tank window, and only with
    // both closed does it toggle the menu. Since Enter is looked at only without an Escape, a
    // frame holding both does not open a line just cancelled.
    if (mp.chat.open) chat_ui::cancel_line(mp);
    else if (mp.redeploy.open) mp.redeploy.open = false;
    else mp.menu_open = !mp.menu_open;
  } else if (enters > 0 && !mp.chat.open && !typing && !mp.menu_open) {
    chat_ui::open_line(mp);
  }
  // 6, 7, 8.
  if (change_key) {
    if (mp.redeploy.open) mp.redeploy.open = false;
    else open_change_tank(mp, designer, designs);
  }
  if (hud_key) {
    using hud_layout::Density;
    const Density d = mp.remembered.hud;
    // Goes round from compact to full to off and back to compact, and is saved at once so that the
    // choice outlives the match.
    mp.remembered.hud = d == Density::Compact ? Density::Full : d == Density::Full ? Density::Off : Density::Compact;
    mp.save_remembered();
  }
  mp.scores_shown = (tab && !mp.chat.open) || mp.scene_scoreboard;

  // 9. The view, or the wait for it.
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  painter::ImGuiPainter p(draw, nullptr, &shell.textures());
  // Null until there is something to show. The frame then ends with the message below, before the
  // input is driven and before any of the windows is drawn.
  DriveState* view = mp.refresh_view(std::nullopt);
  if (!view) {
    p.fill_rect({panel.left, panel.top}, {panel.right, panel.bottom}, 0.0f, painter::Rgba::opaque(12, 13, 15));
    draw::label(p, {(panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2},
                painter::Anchor{painter::Across::Centre, painter::Down::Centre}, "Waiting for the match ...",
                overlays::near_white);
    return;
  }

  // A match just begun opens wide enough to show an enemy as far off as its
  // guns fight from; a zoom set since it began (a prepared scene's, the
  // wheel's) stands, and so does the player's own from then on.
  if (mp.opening_zoom_due) {
    // opening_zoom_due holds the zoom the match began with, so an exact match means nobody has
    // changed it. The wheel was read earlier in this frame and therefore counts. The reset makes
    // this happen once.
    if (*mp.opening_zoom_due == mp.zoom)
      mp.zoom = opening_zoom::of(*view->world, view->shown_unit(), {panel.width(), panel.height()});
    mp.opening_zoom_due.reset();
  }

  // 10. The camera, leaning toward the pointer.
  const sim::Vec2 focus = view->camera_focus();
  // A prepared scene's pointer replaces the real one for the lean and the aim; the display below
  // still goes by the real mouse.
  std::optional<sim::Vec2> pointer = mp.scene_pointer;
  if (!pointer && hovered && pointer_known) pointer = sim::Vec2{io.MousePos.x, io.MousePos.y};
  const bool further = (io.KeyShift && !typing) || mp.scene_look_further;
  const sim::Vec2 centre{(panel.left + panel.right) / 2.0, (panel.top + panel.bottom) / 2.0};
  // The lean's share and time step feed the pan below. The step given to lean::follow is capped at
  // 0.1 seconds, so a long stall counts as a short one.
  const double share = lean::share(mp.remembered.options.camera_lean, further);
  const sim::Vec2 size{panel.width(), panel.height()};
  // The view leans while the pointer moves; a prepared scene's pointer was
  // brought there and left, and the view has settled on it.
  if (mp.scene_pointer) lean::settle(mp.lean, *mp.scene_pointer, centre, size, share);
  else lean::follow(mp.lean, pointer, centre, size, share, std::min(static_cast<double>(io.DeltaTime), 0.1));
  // A world point appears at (pan.x + x * zoom, pan.y - y * zoom), the world's y pointing up. With
  // the centre at (800, 450), zoom 10, focus (30, 20) and a lean of (50, 0), the pan is (450, 650)
  // and the focus lands at (750, 450), 50 left of the centre.
  mp.pan = {centre.x - mp.lean.offset.x - focus.x * mp.zoom, centre.y - mp.lean.offset.y + focus.y * mp.zoom};

  // 11, 12. The aim and the input.
  std::optional<sim::Vec2> aim;
  // A script's aim goes first, even an empty one. Otherwise the pointer is taken back through the
  // pan just set: with pan (450, 650) and zoom 10, the pointer at (900, 350) aims at (45, 30).
  // Without a pointer there is no aim.
  if (mp.scripted_controls) aim = mp.scripted_controls->aim;
  else if (pointer) aim = sim::Vec2{(pointer->x - mp.pan.x) / mp.zoom, (mp.pan.y - pointer->y) / mp.zoom};
  input.aim = aim;
  (void)mp.drive(input);
  mp.aim_view(aim);

  // 13 to 15. The world, the heads-up display and the scale bar.
  std::vector<overlays::MatchPiece> pieces = overlays::build(p, mp, panel.width(), mp.clock);
  // A held button keeps the plate the pointer opened but opens none.
  std::optional<sim::Vec2> hud_pointer;
  if (hovered && pointer_known) hud_pointer = sim::Vec2{io.MousePos.x, io.MousePos.y};
  const bool button_held = io.MouseDown[0] || io.MouseDown[1];
  // The world's names are set apart once the display stands: off its
  // pieces, the scale bar and the windows over the view.
  labels::Board board({panel.left, panel.top, panel.right, panel.bottom});
  for (const labels::Box& b : ui::windows_over(ui::Rect{panel.left, panel.top, panel.right, panel.bottom}))
    board.keep_clear(b);
  // The painter holds a plain pointer to a local board, so it is taken off again once the names
  // are painted.
  p.set_board(&board);
  // Laid out before the world is drawn: no mark's letter under a piece.
  const drive_ui::WorldToScreen world{{mp.pan.x, mp.pan.y}, mp.zoom};
  hud::LaidOut display =
      mv_lay_out_match_hud(p, panel, *view, world, mp.remembered.hud, hud_pointer, button_held, std::move(pieces));
  for (const hud_layout::Placed& piece : display.used)
    if (piece.form != hud_layout::Form::Hidden) board.cover({piece.rect.left, piece.rect.top, piece.rect.right, piece.rect.bottom});
  // Drawn after the display's pieces have been reported to the board and before they are painted,
  // so the plates lie over the world and its names stay off them.
  drive_ui::draw_world(p, panel, world, *view);
  ui::scale_bar(draw, panel.left, panel.bottom, mp.zoom, &board);
  // Where the visible pieces ended up, kept because painting consumes the layout; the chat line
  // finds its place in it.
  std::vector<MatchPlacedPiece> placed;
  for (const hud_layout::Placed& pl : hud::paint_hud(p, std::move(display)))
    if (pl.form != hud_layout::Form::Hidden) placed.push_back({pl.name, pl.rect});
  std::optional<painter::Point> label_pointer;
  if (hovered && pointer_known) label_pointer = painter::Point{io.MousePos.x, io.MousePos.y};
  board.paint(p, label_pointer);
  p.set_board(nullptr);

  // 16. A click on the turret plate.
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left) &&
      pointer_known)
    if (const std::optional<turret_modes::TurretCmd> cmd = turret_modes::clicked(io.MousePos.x, io.MousePos.y))
      mp.turret_cmds(std::span(&*cmd, 1));

  // 17. A prepared scene's pointer.
  if (mp.scene_pointer) {
    const painter::Point c{static_cast<float>(mp.scene_pointer->x), static_cast<float>(mp.scene_pointer->y)};
    const painter::Stroke white{2.0f, painter::Rgba::opaque(255, 255, 255)};
    p.line({c.x - 9, c.y}, {c.x + 9, c.y}, white);
    p.line({c.x, c.y - 9}, {c.x, c.y + 9}, white);
  }

  // 18. The chat line.
  if (mp.chat.open) {
    // Two fifths of the panel, from 200 to 432: a panel 800 wide gives 320, one of 1280 would give
    // 512 and gets 432.
    const float w = std::clamp(0.4f * panel.width(), 200.0f, 432.0f);
    // The lower right corner serves unless the layout has placed a piece named "chat-input", whose
    // corner then wins.
    ImVec2 at(panel.right - w - 8.0f, panel.bottom - 52.0f);
    for (const MatchPlacedPiece& pp : placed)
      if (pp.name == "chat-input") at = ImVec2(pp.rect.left, pp.rect.top);
    ImGui::SetNextWindowPos(at);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    if (ui::widgets::begin_over("##match_chat_line", nullptr,
                                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
      chat_line_input(mp, w);
    ImGui::End();
    ImGui::PopStyleVar();
  }
  // 19. The scoreboard.
  if (mp.scores_shown && mp.client && mp.client->session) {
    const net::Session& s = *mp.client->session;
    const std::vector<BoardRow> rows =
        mp::board_rows(s.scoreboard.rows, s.settings.mode, mp.client->you, s.replica.world.time);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2 - 20.0f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // The scores take neither focus nor input, so the player can go on aiming and firing through
    // them while Tab is held.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 14));
    if (ui::widgets::begin_over("##match_scores", nullptr,
                                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoInputs))
      scoreboard(mp, rows);
    ImGui::End();
    ImGui::PopStyleVar();
  }
  // 20. The menu.
  bool change_tank = false;
  menu_window(mp, change_tank);
  // Opened before the change-tank window is drawn below, so it takes the menu's place within the
  // same frame.
  if (change_tank) open_change_tank(mp, designer, designs);
  if (!mp.client) return;  // left from the menu
  // 21. The change-tank window.
  mv_change_tank_window(mp, designer, designs);

  // 22. Crew priorities of the player's own unit.
  const sim::Unit* unit = nullptr;
  // The player's first slot gives the index of the unit in the replica's world. The check against
  // the list's size covers a slot whose unit is not there; the pointer then stays null and nothing
  // is sent.
  std::optional<std::size_t> slot;
  if (mp.client && mp.client->session) {
    const net::Session& s = *mp.client->session;
    for (std::size_t i = 0; i < s.slots.size(); ++i)
      if (s.slots[i].player == mp.client->you) {
        slot = i;
        break;
      }
    if (slot && *slot < s.replica.world.units.size()) unit = &s.replica.world.units[*slot];
  }
  // A copy for the panel to work on; it goes back into the remembered options only when the
  // outcome reports a change.
  sim::CrewPriorities order = mp.remembered.crew_priorities;
  const crew_priorities_ui::Outcome outcome =
      crew_priorities_ui::frame(*ImGui::GetCurrentContext(), panel.left, panel.bottom, unit, order, typing || mp.chat.open);
  if (outcome.changed) {
    mp.remembered.crew_priorities = order;
    mp.save_remembered();
  }
  // A unit is only found through a slot, so testing the unit also makes reading the slot below
  // valid.
  if (outcome.send && unit && mp.client) {
    // The last order sent, per slot, so that it goes once.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID id = ImGui::GetID("crew-priorities-sent");
    // Packs the slot and the order of jobs into one number, each job a digit in base 8, so job
    // values must stay below 8. Slot 2 with jobs 1, 0, 3 goes from 3 to 25 to 200 to 1603. Adding
    // one to the slot keeps the leading digit from being zero.
    int key = static_cast<int>(*slot) + 1;
    for (const sim::priorities::Job j : outcome.send->jobs) key = key * 8 + static_cast<int>(j);
    // Only the last key is kept, so an order repeated frame after frame goes once, while going
    // back to an earlier order sends it again. Being in the key, a new slot also sends the same
    // order anew.
    if (storage->GetInt(id, -1) != key) {
      storage->SetInt(id, key);
      mp.client->send(net::ClientMsg{net::ClientMsg::CrewPriorities{{outcome.send->jobs.begin(), outcome.send->jobs.end()}}});
    }
  }
}

}  // namespace client::mp_ui
