#pragma once
// Turret modes: the player hands any secondary mount of his vehicle to an
// automatic gunner and takes it back, and tells the automatic gunners to
// hold fire or fire at will. The two drive keys and the clicks on the
// heads-up display's turret plate become turret commands; they are applied
// to a local battle as operations of the drive view (or sent to the match
// server by the multiplayer client) and said in one line. Also the turret
// plate itself, with its clickable chips, and the "Mode" field of a mount
// in the designer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/ui/hud_layout.hpp"
#include "client/ui/hud_plate.hpp"
#include "client/platform/painter.hpp"
#include "sim/core/function_ref.hpp"

namespace sim {
struct Unit;
enum class MountMode : std::uint8_t;
}  // namespace sim
namespace net {
struct Op;
}  // namespace net

namespace client::turret_modes {

struct TurretCmd {
  // Who works the mount: its automatic gunner, or the player.
  struct SetMode {
    std::size_t mount = 0;  // into the vehicle's mounts
    bool automatic = false;
    bool operator==(const SetMode&) const = default;
  };
  // The automatic turrets hold fire (on) or fire at will.
  struct HoldFire {
    bool on = false;
    bool operator==(const HoldFire&) const = default;
  };
  std::variant<SetMode, HoldFire> value;
  bool operator==(const TurretCmd&) const = default;
};

// One row of the full turret plate with its chip.
struct TurretChip {
  std::string text;  // "{mount}: {state}", or "Automatic turrets"
  TurretCmd cmd;     // what a click on the row does
  std::string word;  // in the chip: "AUTO", "PLAYER", "HOLD FIRE", "AT WILL"
  painter::Rgba text_colour;
  painter::Rgba chip_colour;
  bool operator==(const TurretChip&) const = default;
};

// A click zone of the turret plate on the screen.
struct Zone {
  hud_layout::Rect rect;
  TurretCmd cmd;
  bool operator==(const Zone&) const = default;
};

// The turret plate's click zones as last drawn. The heads-up display empties
// it each frame as it builds its pieces; drawing the full plate fills it.
// Kept per thread: the display, the canvas and the match window all run on
// the UI thread within one frame.
extern thread_local std::vector<Zone> PLATE;

// The kind of view a drive shows: a battle played here, a multiplayer match
// seen from its server, or a replay.
enum class ViewKind : std::uint8_t { Local, Match, Replay };

// What the turret modes read of a drive view.
struct DriveView {
  ViewKind kind = ViewKind::Local;
  std::span<const sim::Unit> units;       // the view's world
  std::optional<std::size_t> fixed_unit;  // the unit a match or replay view shows
};

// Applies an operation to the drive view's world: none, or its refusal.
using Act = sim::FunctionRef<std::optional<std::string>(const net::Op&)>;

// The mounts of the unit's vehicle that carry a gun, ascending.
std::vector<std::size_t> gun_mounts(const sim::Unit& unit);

// The commands of the two drive keys (`auto_turrets`, `hold_fire`) pressed
// this frame: the secondary mounts all turned automatic, or all back to the
// player when they are automatic already; then hold fire flipped.
std::vector<TurretCmd> key_commands(const sim::Unit& unit, bool auto_turrets, bool hold_fire);

// One line saying what the commands do ("left turret, right turret:
// automatic; Automatic turrets: hold fire"), or none for no commands.
std::optional<std::string> describe_all(const sim::Unit& unit, std::span<const TurretCmd> cmds);

// The keys of a local battle: the message for the status line, or none.
std::optional<std::string> local_keys(const DriveView& view, bool auto_turrets, bool hold_fire, Act act);
// Applies the commands to a local battle's player unit in order, stopping at
// the first refusal ("Cannot: {}"); the line saying what they did, or none
// (no player unit, or a view that is not played here).
std::optional<std::string> local_cmds(const DriveView& view, std::span<const TurretCmd> cmds, Act act);

// The turret piece of the heads-up display.
struct TurretPiece {
  static constexpr std::string_view name = "turrets";

  std::vector<TurretChip> chips;            // one per gun mount, then hold fire
  std::vector<hud_plate::Row> full_rows;    // the heading, then one row per chip
  hud_plate::Row short_row;                 // the `Small` form's one row
  bool clickable = true;                    // false in a replay

  // The sizes the piece asks for: its full forms (a chip column of 80
  // points beside the rows) and its short form, width and height.
  painter::Point full_size(painter::Painter& painter) const;
  painter::Point short_size(painter::Painter& painter) const;
  // Paints the piece in the rectangle; the full forms replace `PLATE` with
  // their chips' zones (none when not clickable).
  void draw(painter::Painter& painter, const hud_layout::Rect& rect, hud_layout::Form form) const;
};

// Empties `PLATE`, then the piece of the view's unit when it has two gun
// mounts or more, or one that is automatic; none otherwise.
std::optional<TurretPiece> piece(const DriveView& view);

// Whether the point lies in a zone of `PLATE`, and that zone's command.
bool pointer_over_plate(float x, float y);
std::optional<TurretCmd> clicked(float x, float y);

// The "Mode" row of a mount in the designer's mounts window: the choices
// "Player" and "Automatic", enabled only for a mount with a gun; the mode
// newly chosen, or none.
std::optional<sim::MountMode> mode_field(bool has_gun, sim::MountMode mode);
// The sentence the window shows under it: the mode's hover text, or "no
// gun: nothing to lay" for a mount without a gun.
std::string mode_note(bool has_gun, sim::MountMode mode);

}  // namespace client::turret_modes
