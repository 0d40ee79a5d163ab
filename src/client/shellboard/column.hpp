#pragma once
// The Drawing tab's column in Dear ImGui: the breadcrumb of the carrier
// tree, the canvas (its pointer facts gathered from the toolkit, its menus,
// typed box, hover text and cursor) and the strip of plain controls for the
// shell drawn. The ammunition window calls `drawing_column` each frame the
// Drawing tab is shown.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/shellboard/canvas.hpp"

namespace client::shellboard {

// The canvas of `width` by `height` points at the cursor of the current window.
void canvas(Board& board, float width, float height);
void breadcrumb(Board& board);
// The column of `height` points: breadcrumb, canvas and strip.
void drawing_column(Board& board, float height);

// The printf format of a number field of the strip showing `shown`: its
// shortest decimal that reads back, never in exponent form ("1000 ms" for a
// time of 1 s, "2.5 ms"), with the unit after it. What the factor's product
// adds below a millionth of the unit is not shown.
std::string strip_number_format(double shown, std::string_view unit);

// A body choice's text and, when the career locks that body, its reason as
// a hover text; `free` (a sub-munition) shows no locks.
std::pair<std::string, std::string> locked_choice(const std::optional<ammo::CareerLink>& career,
                                                  const sim::ShellDesign& root, bool free, std::string_view name,
                                                  ammo::BodyKind kind);
// Another body for the shell: a wall where it had none, an impact fuse for
// any body but solid shot; the sentence "Body: {}".
std::string choose_body(sim::ShellDesign& shell, ammo::BodyKind kind);
// The points the strip keeps below the canvas before it has been measured.
float strip_reserve(const sim::ShellDesign& round, std::span<const std::size_t> path);

}  // namespace client::shellboard
