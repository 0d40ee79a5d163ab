/*
 * Starts and drops the typing and picking state of a sketch, and keeps one text per panel row.
 */
#include "client/workplace/sketch_ui.hpp"

#include "client/editor/editor_state.hpp"

namespace client {

void SketchUi::edit(const EditorState& editor, std::size_t index) {
  const sim::Sketch& sketch = editor.scope_sketch();
  if (index >= sketch.dimensions.size()) return;
  editing = DimEdit{editor.scope, sketch.dimensions[index].value, std::nullopt, index, true};
}

bool SketchUi::cancel(bool circle_pending) {
  // Read before the clearing below; a label press alone does not count.
  const bool any = editing.has_value() || !picks.empty() || circle_pending;
  picks.clear();
  editing.reset();
  label_press.reset();
  label_dragged = false;
  return any;
}

std::string& SketchUi::row_text(std::uint8_t kind, std::size_t index, const std::string& initial) {
  // A text already kept wins over `initial`.
  return texts.try_emplace({kind, index}, initial).first->second;
}

}  // namespace client
