#pragma once
// The guided tour: 36 steps in five chapters, each telling the player what to
// do and, for most, a done test that says by itself when the player has done
// it. A done test compares facts about the game taken this frame (a
// `Snapshot`) with the same facts taken when the step began, plus a few
// facts gathered frame by frame since then (the distance driven, the widest
// turn of a mount, a main gun fired). The frame takes the snapshot while the
// Help window is open; this module knows nothing of windows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/settings/tutorial_progress.hpp"

namespace client::tutorial {

// A point in the world, metres.
struct Point {
  double x = 0.0, y = 0.0;
  bool operator==(const Point&) const = default;
};

// The facts the done tests look at, taken from the game once a frame.
struct Snapshot {
  std::optional<Point> drive_position;  // the drive camera's focus, in a running drive only
  std::string range_shell;              // the firing range's round
  std::string loaded_round;             // in a drive: the round of the first gun that has one; empty when none has
  std::uint64_t lines = 0;              // lines and arcs of the drawing
  std::uint64_t regions = 0;            // closed regions
  std::uint64_t painted = 0;
  std::uint64_t engines = 0, tracks = 0, mounts = 0;
  std::uint64_t guns = 0;    // over every turret
  std::uint64_t stores = 0;  // fuel tanks and racks
  std::uint64_t fuel_tanks = 0, loaded_racks = 0;  // racks with a round in them
  std::uint64_t medbays = 0;
  std::vector<Point> crew;   // where each crew station stands
  std::uint64_t arms = 0, doors = 0, wheels = 0;
  std::uint64_t problems = 0;
  double turn = 0.0;                   // degrees: the widest turn of a mount from rest in the editor
  std::array<double, 3> view{};        // the canvas's zoom and pan
  std::array<double, 4> range_gun{};   // the range gun's position and aim
  std::uint32_t shots_fired = 0, samples_loaded = 0;
  std::uint32_t pans = 0, zooms = 0, fits = 0;  // the canvas dragged, zoomed, fitted (F, Fit view) by the player
  std::uint32_t shell_presses = 0;              // a drive's next shell asked for
  bool redo_available = false;
  bool ammo_window_open = false;
  std::uint32_t problems_opened = 0, cost_opened = 0;  // the top bar's problem count, its total clicked
  bool crew_window_open = false;
  bool firing_main = false, firing_machine_guns = false;  // this frame, in a running drive
  bool connected = false, skirmish = false, in_match = false, design_accepted = false;
  std::uint8_t mode = 0;  // 0 Design, 1 Firing range, 2 Drive, 3 the Multiplayer screen
};

struct Tutorial;
// True when the step is done, given this frame's facts and the tutorial
// (whose `start` holds the facts from when the step began).
using DoneTest = bool (*)(const Snapshot& now, const Tutorial& tutorial);

struct Step {
  std::string_view id, title;
  std::string_view text;  // may hold action placeholders such as "{forward}"
  std::string_view hint;
  DoneTest done_test = nullptr;  // none: done when the player presses Next
};

struct Chapter {
  std::string_view id, title;
  std::span<const Step> steps;
};

// A step with its chapter.
struct Placed {
  const Chapter* chapter = nullptr;
  const Step* step = nullptr;
};

enum class Page : std::uint8_t { Tutorial, Controls };

inline constexpr std::size_t step_count = 36;

std::span<const Chapter> chapters();
// Every step in reading order, with its chapter.
std::span<const Placed> all_steps();
// The step at that position; none from 36 on.
std::optional<Placed> step_at(std::size_t index);
// The position of the step with exactly that id.
std::optional<std::size_t> index_of(std::string_view id);
// The position of a chapter's first step (0, 3, 9, 25, 31).
std::size_t first_step_of(std::size_t chapter);

struct Tutorial {
  Snapshot start;                 // the facts on the current step's first frame
  std::optional<Point> origin;    // where the distance driven is measured from
  double farthest = 0.0;          // metres from `origin`, the most since the step began
  double widest_turn = 0.0;       // degrees, the most since the step began
  // Where the crew stood when the step began, or, for a design that had no
  // stations yet, where they stood once it got them (the first figure
  // taken places them all).
  std::vector<Point> crew_from;
  bool fired_main = false, fired_machine_guns = false;
  Progress progress;
  std::uint32_t shots_fired = 0;     // shots on the firing range, wrapping
  std::uint32_t samples_loaded = 0;  // samples loaded from the top bar, wrapping
  // Frames the canvas was dragged (right or middle button) or zoomed with
  // the wheel, and fits asked for (F, Fit view), all by the player;
  // wrapping. The view alone cannot tell: fitted by the game (a new step,
  // another display) it moves and zooms by itself.
  std::uint32_t pans = 0, zooms = 0, fits = 0;
  std::uint32_t shell_presses = 0;   // next shell asked for in a drive, wrapping
  std::uint32_t problems_opened = 0; // the top bar's problem count clicked, wrapping
  std::uint32_t cost_opened = 0;     // the top bar's total clicked, wrapping
  bool open = false;                 // the Help window is shown
  Page page = Page::Tutorial;
  bool restage = true;        // take `start` afresh on the next evaluated frame
  bool save_pending = false;  // write the progress at the end of the frame
  std::uint8_t mode = 0;      // the last evaluated frame's
  // The window folded to a strip (the step's title and text, Next and Open),
  // as the frame decides where the whole window would cover what the step
  // points at; `unfold` is the strip's Open pressed. Neither is saved.
  bool folded = false;
  bool unfold = false;
  // The step on which the player opened the strip: whole until the next.
  std::optional<std::size_t> opened_on;

  // At start-up, with the progress read from the settings file: an unknown
  // current step starts the tour again; the window opens on the first start
  // and whenever it was not dismissed, never in a picture run.
  void start_up(bool picture_run);
  // The Help buttons: the window opens on the current step, afresh.
  void help();
  // Closing the window (its close button, Skip the tutorial, Finish).
  void dismiss();
  // Restart: the tour from its first step, nothing done.
  void restart();
  // Opens the window on that step and page, the steps before it marked done
  // (appended as they stand); an unknown id leaves the progress. Never saves.
  void stage(std::string_view id, Page shown);
  // Moves the tour to the step at that position; nothing past the last.
  void go(std::size_t index);
  // The position of the current step; an unknown id counts as the first.
  std::size_t current_index() const;
  const Step& current_step() const;
  bool current_done() const;
  // Adds the id to the steps done unless it is there; true when added.
  bool mark_done(std::string_view id);
  // One open frame: the running facts follow `now`, and the current step
  // becomes done when its test passes.
  void evaluate(const Snapshot& now);
};

}  // namespace client::tutorial
