#pragma once
// The crew priorities window of a drive and of a multiplayer match: the
// seven crew jobs in the player's order, most important first, with Up and
// Down to reorder them, a mark on every job that cannot help just now, and
// Reset. A small button at the lower left of the view (or the crew
// priorities key, J) opens it.
//
// The order itself lives with the caller (the remembered settings); the
// window only edits it and says when it changed and when the unit's own
// order must be brought in line. Its one piece of state is the open flag,
// kept with the toolkit context.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/crew/priorities.hpp"

struct ImGuiContext;

namespace sim {
struct Unit;
}  // namespace sim

namespace client::crew_priorities_ui {

using Job = sim::priorities::Job;

// "Fighting fires", "Driving", "Gunner", "Reloading", "Fixing components",
// "Healing crewmates", "Mending holes".
std::string_view job_label(Job job);

// One row of the window, built every frame.
struct Row {
  Job job = Job::Drive;
  std::string_view label;
  std::optional<std::string> demotion;  // why the job cannot help now; none when it can
  std::optional<std::string> note;      // the staying driver's note, on the driving row
  bool operator==(const Row&) const = default;
};

// The rows of the order, with the unit's demotions (none without a unit).
std::vector<Row> rows(const sim::CrewPriorities& order, const sim::Unit* unit);

// The job at position k swapped with the one above, or below; false (and
// nothing changed) at the first, or the last, row.
bool move_up(sim::CrewPriorities& order, std::size_t k);
bool move_down(sim::CrewPriorities& order, std::size_t k);

// Whether some job of the unit cannot help now for a reason the player may
// act on: the button then says "!". A gun with no target in its arc, the
// crew's rest between fights, does not count.
bool any_demoted(const sim::Unit* unit);

struct Outcome {
  bool changed = false;                       // the player changed the order this frame
  std::optional<sim::CrewPriorities> send;    // the order the unit must be given; none when it has it
  bool operator==(const Outcome&) const = default;
};

// The button at (x + 12, y - 58) and, while open, the window at
// (x + 12, y - 330), (x, y) being the view's lower left corner in points.
// `order` is the player's, edited in place; `typing` is set while a text
// field has the keyboard, so that the crew priorities key types instead.
Outcome frame(ImGuiContext& context, float x, float y, const sim::Unit* unit, sim::CrewPriorities& order,
              bool typing);

// The box the button takes with the view's lower left corner at (x, y), in
// points: as wide as its widest label ("Crew (J) !"), so that what stands
// beside it keeps its place while the mark comes and goes. Measured in the
// current toolkit frame.
struct ButtonBox {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ButtonBox&) const = default;
};
ButtonBox button_box(float x, float y);
// The box of the button `frame` drew in the current toolkit frame, or none.
std::optional<ButtonBox> button_shown();

// The open flag of the current toolkit context ("crew-priorities-open").
bool is_open();
void set_open(bool open);

}  // namespace client::crew_priorities_ui
