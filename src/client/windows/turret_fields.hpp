#pragma once
// The middle of the "Mounts and guns" window: the fields of the turret
// design the picked mount carries, its guns, the picked gun's fields and
// how fast it fires, and the turret's motion figures. The view model gives
// plain rows; the handlers write the design; `design_fields` draws them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {
struct AutomationLayout;
struct CompiledMount;
struct CrewLayout;
struct Gun;
struct Turret;
struct Vehicle;
}  // namespace sim
namespace client {
class EditorState;
}

namespace client::windows {
struct Context;
}

namespace client::windows::turret {

// A gun's steel (kg), and what its loading machinery adds.
double gun_mass(const sim::Gun& gun);
double loader_mass(const sim::Gun& gun);
// "{} kg" below 2000 kg, else "{} t" with two decimals.
std::string turret_mass_text(double kg);

// One entry per gun slot: "{}.  {} mm   {}" with its role as compiled.
std::vector<std::string> gun_rows(const sim::Turret& turret, const sim::Vehicle& vehicle,
                                  const sim::CompiledMount* mount);

// How fast the gun loads, as the weak lines under its fields.
struct LoadingLines {
  std::string rate;
  std::optional<std::string> timed;  // "Timed for the {} round; ..."
};
LoadingLines loading_lines(const sim::Vehicle& vehicle, const sim::Gun& gun);

// The picked gun's lines from the kept crew and automation layouts, each
// marked " (as before this change)" when its layout was built for an older
// revision than `revision` (during a drag, until its end builds them again).
struct LayoutLines {
  std::optional<std::string> walk;        // "With the loader's walk: {}{}"
  std::string walk_hover;
  bool belt = false;                      // needs no loader: "Feeds itself from a belt: ..."
  std::optional<std::string> supply;      // "Supply: {}{}"
  bool supply_ends_at_breech = false;
};
struct KeptLayouts {
  const sim::CrewLayout* crew = nullptr;
  std::uint64_t crew_revision = 0;
  const sim::AutomationLayout* automation = nullptr;
  std::uint64_t automation_revision = 0;
};
LayoutLines layout_lines(const sim::Vehicle& vehicle, std::size_t gun, const KeptLayouts& kept, std::uint64_t revision);

// The frame's upkeep of the application's kept layouts: replaced by the
// compiled vehicle's when the revision changed, but only while nothing is
// dragged; false when it had to wait (the caller asks for another frame).
bool keep_layouts(Context& c, bool button_held);

// The motion figures of a mount: (label, value) rows, and the traverse
// speed's hover text when it carries a load.
struct MotionFigures {
  std::vector<std::pair<std::string, std::string>> rows;
  std::optional<std::string> speed_hover;
  std::string traverse_line;  // "Traverse: {}"
  // The compiler's problem that the mount can hardly turn (why, and what
  // cuts the hull away round it), where the traverse is read.
  std::optional<std::string> held;
  bool no_gun = false;        // the design has no gun
};
std::optional<MotionFigures> motion_figures(const EditorState& editor, std::size_t mount);

// The feed of the "Loading" choice (0 crew-loaded, 1 clip, 2 autoloader);
// a new choice sets a clip of 5 whatever it is.
void choose_feed(sim::Gun& gun, int choice);
// Barrel, breech and recoil typical of the calibre; one edit.
bool standard_proportions(EditorState& editor, std::size_t turret, std::size_t slot, double caliber);
// The design's name at once, and the working copy written back whole,
// inside an interaction opened when none is.
bool rename_turret(EditorState& editor, std::size_t turret, const std::string& name);
bool write_turret(EditorState& editor, std::size_t turret, const sim::Turret& copy);
// "Remove gun": the picked gun follows.
void remove_gun(EditorState& editor, std::size_t turret, std::size_t slot);

// Draws the turret design's section of the mounts window.
void design_fields(Context& c, std::size_t mount);

}  // namespace client::windows::turret
