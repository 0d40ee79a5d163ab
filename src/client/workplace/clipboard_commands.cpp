// Copy, cut, paste and duplicate on the canvas: each one or two editor
// operations and a sentence for the status line.
#include <cmath>

#include <fmt/format.h>

#include "client/selection/paste.hpp"
#include "client/workplace/tools.hpp"

namespace client::workplace {

using sim::Vec2;

// These commands let the editor do the work and turn its answer into the status sentence. An empty
// answer ends copy, cut and paste early, before the system clipboard or the design is touched
// further. Copy and cut put one line of text on the system clipboard, while paste reads the
// editor's own clipboard.
void copy_command(EditorState& e, Tools& t, std::string& status) {
  const auto summary = e.copy_selection();
  if (!summary) {
    status = "Nothing to copy: select lines, arcs or parts";
    return;
  }
  t.system_clipboard = fmt::format("Tavrosel: {}", *summary);
  status = fmt::format("Copied: {}", *summary);
}

void cut_command(EditorState& e, Tools& t, std::string& status) {
  const auto summary = e.copy_selection();
  if (!summary) {
    status = "Nothing to cut: select lines, arcs or parts";
    return;
  }
  e.delete_picked();
  t.system_clipboard = fmt::format("Tavrosel: {}", *summary);
  status = fmt::format("Cut: {}", *summary);
}

void paste_command(EditorState& e, std::string& status, std::optional<Vec2> pointer) {
  constexpr std::string_view nothing = "Nothing to paste: copy something first (Ctrl+C)";
  if (!e.clipboard || e.clipboard->empty()) {
    status = nothing;
    return;
  }
  const Clipboard clip = *e.clipboard;
  Vec2 at;
  if (pointer) {
    at = e.scope_to_hull(e.snap(*pointer, 0.0));
  } else {
    // Without a pointer the copy lands right of and below its anchor. A step of 0.05 moves (1, 2)
    // to (1.05, 1.95); a step of zero or above 0.1 falls back to 0.1.
    const double o = e.grid_step > 0.0 && e.grid_step <= 0.1 ? e.grid_step : 0.1;
    at = clip.anchor + Vec2{o, -o};
  }
  const auto report = e.paste_clip(clip, at);
  if (!report) {
    status = nothing;
    return;
  }
  const std::string words = pasted_words(*report, !e.scope.is_hull());
  // A report can exist with nothing placed, so the counts choose the opening word.
  status = report->pieces + report->parts == 0 ? fmt::format("Nothing pasted: {}", words)
                                               : fmt::format("Pasted: {}", words);
}

void duplicate_command(EditorState& e, std::string& status) {
  const auto report = e.duplicate_selection();
  status = report ? fmt::format("Duplicated: {}", pasted_words(*report, !e.scope.is_hull())) : "Nothing to duplicate";
}

}  // namespace client::workplace
