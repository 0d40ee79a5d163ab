#pragma once
// The report's description box wraps the player's words as they are typed.
// The toolkit's multi-line box breaks lines only at line feeds, so the box
// is given the words with a line feed in place of the blank at each place
// where a line wraps: a soft break, a blank again in the words. The box's
// text thus has the words' bytes, one for one, and wrapping it again moves
// neither the caret nor the selection, nor what the box's own undo
// remembers. A word wider than the box stands alone on its line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/function_ref.hpp"

namespace client::bug_report {

class WordsBox {
 public:
  // The width of a line of text, in the points the box's width is given in.
  using Measure = sim::FunctionRef<float(std::string_view)>;

  // The box's text for these words, each line no wider than `width`.
  void wrap(std::string_view words, float width, Measure measure);
  // The box's text after the player edited it: the soft breaks before and
  // after the edited span stay soft and the span's own line feeds are the
  // player's; then wrapped again at the last width.
  void edited(std::string_view text, Measure measure);
  // The words: the box's text with each soft break a blank again.
  std::string words() const;
  const std::string& text() const { return text_; }
  // The width it was last wrapped at; below 0 before the first wrap.
  float width() const { return width_; }

 private:
  std::string text_;
  std::vector<std::size_t> soft_;  // where the soft breaks stand in `text_`, ascending
  float width_ = -1.0f;
};

}  // namespace client::bug_report
