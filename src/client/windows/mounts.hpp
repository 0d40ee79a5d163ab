#pragma once
// The "Mounts and guns" window: what is being edited (the hull or one
// turret design), the mounts, the picked mount's fields, what its turret
// carries and the designs no mount uses. The view model turns the editor's
// state into plain rows; the handlers make the change and give the status
// line; `mounts_body` draws them.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/design/contents.hpp"
#include "sim/design/mount.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Blueprint;
}
namespace client {
class EditorState;
}  // namespace client
namespace client::workplace {
struct Tools;
}

namespace client::windows {
struct Context;
}

namespace client::windows::mounts {

// One entry of the scope list: "Hull" first, then one per mount.
struct ScopeEntry {
  std::string label;
  std::optional<std::size_t> mount;  // none: the hull
  bool selected = false;
  bool faulty = false;  // a design problem names this mount
  bool operator==(const ScopeEntry&) const = default;
};
std::vector<ScopeEntry> scope_list(const EditorState& editor);

// One entry of the "Design" choice: "{}  ({})", the name and its users.
struct DesignChoice {
  std::string text;
  std::size_t index = 0;
  std::size_t users = 0;
  bool operator==(const DesignChoice&) const = default;
};
std::vector<DesignChoice> design_choices(const sim::Blueprint& design);
// How many mounts carry turret design `turret`.
std::size_t users_of(const sim::Blueprint& design, std::size_t turret);

// What the turret of a mount carries: the items, and the line above them.
struct Carries {
  std::vector<std::pair<sim::Content, std::string>> items;
  std::string line;  // "Carries ({}): {}"; the weak sentence when it carries nothing
};
// "traverse {} °/s loaded ({} empty); carries {} kg" from 0.5 kg carried,
// else "traverse {} °/s" (speeds in rad/s).
std::string traverse_words(double loaded, double empty, double carried_kg);

// The picked mount's section, when the scope is a turret design and the
// picked mount exists.
struct MountView {
  std::size_t mount = 0;
  sim::Mount copy;            // as stored
  double rest_degrees = 0.0;
  std::string design_text;    // the closed text of the choice: the design's name, "?" when missing
  std::vector<DesignChoice> designs;
  bool has_gun = false;       // the compiled mount has a gun
  std::string mode_note;      // the mode's sentence, or "no gun: nothing to lay"
  std::optional<std::string> group_line;
  std::optional<std::string> shared_note;  // more than one mount uses the design
  bool can_make_unique = false;
  std::optional<Carries> carries;          // when the compiled vehicle has the mount
};
std::optional<MountView> mount_view(const EditorState& editor);

// The designs no mount uses, by index and name.
std::vector<std::pair<std::size_t, std::string>> unused_designs(const sim::Blueprint& design);

// ---- Requests --------------------------------------------------------------------

// Picks the hull (none) or a mount from the scope list.
void pick_scope(EditorState& editor, std::optional<std::size_t> mount);
// "Add mount" and "Mount again" (of design `turret`): flips the placing.
void toggle_add_mount(workplace::Tools& tools);
void toggle_mount_again(workplace::Tools& tools, std::size_t turret);
// The grid's name, pivot and rest angle (radians), inside an interaction
// the edit opens when none is; false when nothing differs.
bool edit_fields(EditorState& editor, std::size_t mount, const std::string& name, sim::Vec2 pivot, double rest_angle);
// The mirrored flag, with the turret's contents mirrored in the same step.
bool set_mirrored(EditorState& editor, std::size_t mount, bool mirrored);
// The battle mode; gives the status line even when the mode stays.
std::string set_mode(EditorState& editor, std::size_t mount, sim::MountMode mode);
// A design from the "Design" choice; the mount stays picked.
void choose_design(EditorState& editor, std::size_t mount, std::size_t turret);
// A copy of its design of its own; the status line, or none when it cannot.
std::optional<std::string> make_unique(EditorState& editor, std::size_t mount);
std::string delete_mount(EditorState& editor, std::size_t mount);
// Deletes a design no mount uses; nothing when it is in use or gone, and
// the line then says why.
std::string delete_unused_design(EditorState& editor, std::size_t turret);
// Selects a carried item; the status line.
std::string pick_content(EditorState& editor, sim::Content content, const std::string& name);

// The window's body.
void mounts_body(Context& c);

}  // namespace client::windows::mounts
