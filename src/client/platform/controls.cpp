/*
 * Expands placeholders in one left-to-right pass over the input, so inserted labels are not
 * scanned again.
 */
#include "client/platform/controls.hpp"

namespace client::controls {

std::string shown(std::string_view text) { return shown(text, keys::current_layout()); }

std::string shown(std::string_view text, keys::Layout layout) {
  std::string out;
  // Only a starting size, since a label may be longer than its placeholder.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const std::size_t close = text.find('}', open + 1);
    if (close != std::string_view::npos) {
      if (const auto action = keys::action_by_name(text.substr(open + 1, close - open - 1))) {
        out += keys::label(*action, layout);
        i = close + 1;
        continue;
      }
    }
    // Not a placeholder: the brace stays and scanning goes on right after it.
    out += '{';
    // Skipping past the closing brace instead would lose the inner placeholder of "{x {forward}".
    i = open + 1;
  }
  return out;
}

}  // namespace client::controls
