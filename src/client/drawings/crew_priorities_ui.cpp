/*
 * Draws the crew button and, while the open flag is set, the window in which the player reorders
 * the crew's jobs. Each call of frame() takes the key, draws the button, then lets
 * window_contents() edit a copy of the order; only a copy that differs is written back and
 * reported. rows() turns an order and a unit into display rows, and move_up() and move_down() swap
 * neighbours in the order. Two things outlive a call: the open flag, one per toolkit context and
 * erased by a shutdown hook, and the box of the last drawn button with its frame number.
 */
#include "client/drawings/crew_priorities_ui.hpp"
#include "client/ui/widgets.hpp"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/platform/keys.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/text_wrap.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/unit/unit.hpp"

namespace client::crew_priorities_ui {

namespace {

constexpr std::string_view explanation =
    "Most important first. A job marked ! cannot help just now and waits until nothing else needs the crew: driving "
    "while the vehicle cannot move at all (but while an enemy is in reach of its guns the driver stays at the "
    "controls), a gun with no target in its arc (30 degrees either side, a little beyond its range) or nothing it "
    "can load within 20 s. Its man then helps nearby and is back as soon as it can help.";
constexpr std::string_view staying_note = "track broken, enemy in reach: staying at the controls";
constexpr painter::Rgba marked{235, 170, 70, 255};

// The open flag per toolkit context, forgotten with the context.
std::map<ImGuiContext*, bool>& open_flags() {
  // Built on first use. A context without an entry here counts as closed and as not yet hooked.
  static std::map<ImGuiContext*, bool> flags;
  return flags;
}

// Runs when the context shuts down. Without the erase, a later context allocated at the same
// address would inherit the old flag, and hook_once() would take it as already hooked.
void forget(ImGuiContext* context, ImGuiContextHook*) { open_flags().erase(context); }

// The map entry doubles as the mark that the hook is installed, so a context gets one hook however
// often set_open() runs.
void hook_once(ImGuiContext* context) {
  if (open_flags().contains(context)) return;
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.Owner = ImHashStr("crew-priorities-open");
  hook.Callback = forget;
  // The toolkit stores its own copy of the hook, so this local may go out of scope.
  ImGui::AddContextHook(context, &hook);
  open_flags()[context] = false;
}

void text(std::string_view s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

// Wrapped at a word, never between a figure and its unit ("20 s").
void wrapped(std::string_view s, float width) {
  text(text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), s, width));
}

// The window's rows for the copy of the order it edits.
void window_contents(const sim::Unit* unit, sim::CrewPriorities& copy) {
  constexpr float wrap = 420.0f;
  wrapped(explanation, wrap);
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  // Taken once, before the buttons are drawn: a click changes copy but not list, so the loop
  // finishes on the old order and the new one shows in the next frame.
  const std::vector<Row> list = rows(copy, unit);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(3.0f, 1.5f));
  if (ImGui::BeginTable("crew-priorities-rows", 4, ImGuiTableFlags_SizingFixedFit)) {
    for (std::size_t k = 0; k < list.size(); ++k) {
      const Row& row = list[k];
      // The buttons have the same labels in each row; the row number on the id stack keeps their
      // ids apart.
      ImGui::PushID(static_cast<int>(k));
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      text(fmt::format("{}.", k + 1));
      ImGui::TableNextColumn();
      // rows() sets a note only on a row without a demotion, so the two tooltips never compete.
      if (row.demotion) {
        ImGui::PushStyleColor(ImGuiCol_Text, marked.to_imgui());
        text(fmt::format("{} !", row.label));
        ImGui::PopStyleColor();
        ui::widgets::tooltip(*row.demotion);
      } else {
        text(row.label);
        if (row.note) ui::widgets::tooltip(*row.note);
      }
      ImGui::TableNextColumn();
      ImGui::BeginDisabled(k == 0);
      if (ImGui::SmallButton("Up")) move_up(copy, k);
      ImGui::EndDisabled();
      ImGui::TableNextColumn();
      ImGui::BeginDisabled(k + 1 >= list.size());
      if (ImGui::SmallButton("Down")) move_down(copy, k);
      ImGui::EndDisabled();
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  // Popped outside the if, because it was pushed before BeginTable(), which may return false.
  ImGui::PopStyleVar();
  for (const Row& row : list)
    if (row.note) wrapped(fmt::format("{}: {}", row.label, *row.note), wrap);
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ImGui::BeginDisabled(copy.is_default());
  if (ImGui::Button("Reset")) copy = sim::CrewPriorities{};
  ImGui::EndDisabled();
  ui::widgets::tooltip("Driving, gunner, reloading, fires, fixing, healing, mending holes");
}

}  // namespace

std::string_view job_label(Job job) {
  switch (job) {
    case Job::FightFire: return "Fighting fires";
    case Job::Drive: return "Driving";
    case Job::Gun: return "Gunner";
    case Job::Reload: return "Reloading";
    case Job::Repair: return "Fixing components";
    case Job::Heal: return "Healing crewmates";
    case Job::Mend: return "Mending holes";
  }
  // Reached only by a value that matches none of the cases.
  return "?";
}

std::vector<Row> rows(const sim::CrewPriorities& order, const sim::Unit* unit) {
  std::vector<sim::priorities::Demotion> demotions;
  if (unit) demotions = unit->job_demotions();
  std::vector<Row> out;
  for (const Job job : order.jobs) {
    Row row{job, job_label(job), std::nullopt, std::nullopt};
    for (const sim::priorities::Demotion& d : demotions) {
      if (d.job != job) continue;
      // A demotion in the list implies a unit, so unit is not null here. The mount is named,
      // counted from 1, only on a vehicle with two or more: mount index 1 reads "mount 2: ..."
      // there, and the bare reason elsewhere.
      std::string reason = d.mount && unit->vehicle.mounts.size() >= 2 ? fmt::format("mount {}: {}", *d.mount + 1, d.reason)
                                                                         : d.reason;
      // Several demotions of one job share its row: "mount 1: a; mount 2: b".
      row.demotion = row.demotion ? fmt::format("{}; {}", *row.demotion, reason) : std::move(reason);
    }
    // The note explains a driver who keeps his place although the tracks are not ready, so a
    // demotion of driving from either source rules it out. roster() in the crew UI tests the same
    // conditions on the unit before it writes the same words; change them together.
    if (job == Job::Drive && !row.demotion && unit && unit->driver_stays && !unit->is_knocked_out() &&
        !unit->vehicle.tracks.empty() && !sim::ai::tracks_ready(*unit) && !unit->drive_demotion())
      row.note = std::string(staying_note);
    out.push_back(std::move(row));
  }
  return out;
}

bool move_up(sim::CrewPriorities& order, std::size_t k) {
  if (k == 0 || k >= order.jobs.size()) return false;
  std::swap(order.jobs[k], order.jobs[k - 1]);
  return true;
}

bool move_down(sim::CrewPriorities& order, std::size_t k) {
  // With seven jobs, k = 6 gives 7 >= 7 and nothing moves.
  if (k + 1 >= order.jobs.size()) return false;
  std::swap(order.jobs[k], order.jobs[k + 1]);
  return true;
}

bool any_demoted(const sim::Unit* unit) {
  if (!unit) return false;
  // A gun with no target in its arc is the crew's rest between fights, as
  // after every spawn: the window still lists it, the button calls the
  // player only to what he may want to change.
  const std::string_view resting = sim::priorities::idle_text(sim::priorities::Idle::NoTarget);
  const std::vector<sim::priorities::Demotion> demotions = unit->job_demotions();
  return std::any_of(demotions.begin(), demotions.end(), [&](const sim::priorities::Demotion& d) {
    // A demotion carries its reason as text, so the resting gun is recognised by the exact wording
    // of idle_text(); a gun demotion worded in another way lights the mark.
    return !(d.job == sim::priorities::Job::Gun && d.reason == resting);
  });
}

// Asking inserts nothing: no current context, or one whose flag was never set, reads as closed.
bool is_open() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return false;
  const auto it = open_flags().find(context);
  return it != open_flags().end() && it->second;
}

void set_open(bool open) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return;
  // Must come before the write below. hook_once() takes an existing entry as proof of the hook, so
  // writing first would leave the context without its erase at shutdown.
  hook_once(context);
  open_flags()[context] = open;
}

namespace {

// The button's box and the toolkit frame it was drawn in.
thread_local std::optional<std::pair<ButtonBox, int>> SHOWN;

}  // namespace

ButtonBox button_box(float x, float y) {
  const std::string key = keys::label(keys::Action::CrewPriorities, keys::current_layout());
  const std::string widest = fmt::format("Crew ({}) !", key);
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const float w = ImGui::CalcTextSize(widest.c_str()).x + 2 * pad.x, h = ImGui::GetFrameHeight();
  // The offsets repeat those frame() gives to the button's window; change both together, or the
  // box no longer matches what is drawn.
  return {x + 12.0f, y - 58.0f, x + 12.0f + w, y - 58.0f + h};
}

std::optional<ButtonBox> button_shown() {
  // SHOWN is not cleared between frames, so the stored frame number is what rejects a box left
  // from an earlier one.
  if (!SHOWN || !ImGui::GetCurrentContext() || SHOWN->second != ImGui::GetFrameCount()) return std::nullopt;
  return SHOWN->first;
}

Outcome frame(ImGuiContext& context, float x, float y, const sim::Unit* unit, sim::CrewPriorities& order,
              bool typing) {
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&context);
  Outcome out;
  // Toggled before anything is drawn, so the window appears or goes in the same frame as the key
  // press.
  if (!typing && keys::input().pressed(keys::Action::CrewPriorities)) set_open(!is_open());

  const std::string key = keys::label(keys::Action::CrewPriorities, keys::current_layout());
  const bool demoted = any_demoted(unit);
  // Recorded after the context switch above, since the text measure and the frame count both come
  // from the current context.
  SHOWN = std::pair{button_box(x, y), ImGui::GetFrameCount()};
  ImGui::SetNextWindowPos(ImVec2(x + 12.0f, y - 58.0f));
  constexpr ImGuiWindowFlags area = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
  // The button itself at that corner, whatever padding the caller's style
  // holds: padded, it came down onto the map scale's label below it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  const bool shown = ImGui::Begin("##crew-priorities-button", nullptr, area);
  ImGui::PopStyleVar();
  if (shown) {
    if (demoted) ImGui::PushStyleColor(ImGuiCol_Text, marked.to_imgui());
    const std::string label = demoted ? fmt::format("Crew ({}) !", key) : fmt::format("Crew ({})", key);
    if (ImGui::Button(label.c_str())) set_open(!is_open());
    if (demoted) ImGui::PopStyleColor();
    ui::widgets::tooltip("Crew priorities: the order your crew take on their jobs");
  }
  // The toolkit wants End() after Begin() whatever Begin() returned.
  ImGui::End();

  if (is_open()) {
    bool open = true;
    sim::CrewPriorities copy = order;
    // Its top left at (x + 12, y - 330); a window taller than the room
    // above the button (its height known from the last frame) is raised to
    // end 4 points above it, so that it never hides the button.
    constexpr const char* title = "Crew priorities###crew-priorities-window";
    float top = y - 330.0f;
    // With y = 600 the usual top is 270. A window 400 tall gives 600 - 62 - 400 = 138 and is
    // raised to it; one 200 tall gives 338 and stays at 270. A window never drawn before has no
    // size to go by and takes the usual top.
    if (const ImGuiWindow* last = ImGui::FindWindowByName(title)) top = std::min(top, y - 62.0f - last->Size.y);
    ImGui::SetNextWindowPos(ImVec2(x + 12.0f, top));
    if (ui::widgets::begin_over(title, &open,
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoCollapse))
      window_contents(unit, copy);
    ImGui::End();
    if (!open) set_open(false);
    if (copy != order) {
      order = copy;
      out.changed = true;
    }
  }
  // Compared on every call, after the window's edit, and not only on a change: a unit that holds
  // another order for whatever reason is reported until its own equals the player's.
  if (unit && unit->crew_priorities != order) out.send = order;
  ImGui::SetCurrentContext(before);
  return out;
}

}  // namespace client::crew_priorities_ui
