#pragma once
// Pasting a clipboard record into the scope being edited so that its anchor
// lands on a target point, with fresh ids and names, the sketch items among
// the pasted pieces, the pasted faces' paint, and with symmetry on a mirror
// copy across the scope's x axis; one undo step, after which the pasted
// things are the selection. Duplicating is a copy pasted one small step
// away. The operations are EditorState's (editor/pasting.cpp,
// editor/paste_parts.cpp).

#include <cstddef>
#include <string>

namespace client {

// What a paste did, for the status line.
struct PasteReport {
  std::size_t pieces = 0;    // structure lines and arcs the main copy added
  std::size_t parts = 0;     // parts the main copy added
  std::size_t left_out = 0;  // parts of the clipboard the scope cannot hold

  bool operator==(const PasteReport&) const = default;
};

// "{} piece{} of armour", "{} part{}", "{} part{} left out ({})" for the
// counts above 0, joined by ", "; the reason names the scope the parts did
// not fit (a turret takes only guns, the hull no gun).
std::string pasted_words(const PasteReport& report, bool turret_scope);

}  // namespace client
