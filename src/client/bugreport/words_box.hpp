#pragma once
// The report's description box wraps the player's words as they are typed.
// The toolkit's multi-line box breaks lines only at line feeds, so the box
// is shown the words with a line feed in place of the blank at each place
// where a line wraps: a soft break. The words are the one truth and the
// box's text only their view, with the words' bytes one for one, so that
// wrapping again moves neither the caret nor the selection. What the box
// hands back is the player's edit of the words. What the toolkit would
// take from its own text, soft breaks and all, comes from the words
// instead: a copy or a cut (`copied`), and undo and redo, kept here with
// the box's own switched off (it kept what it deleted as the box showed
// it, so each soft break came back as a line feed of the player's).
// A word wider than the box stands alone on its line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/function_ref.hpp"

namespace client::bug_report {

class WordsBox {
 public:
  // The width of a line of text, in the points the box's width is given in.
  using Measure = sim::FunctionRef<float(std::string_view)>;

  WordsBox() = default;
  // A box of these words (a description given in advance), nothing to undo.
  explicit WordsBox(std::string words) : words_(std::move(words)), text_(words_) {}

  // The box's text for the words, each line no wider than `width`.
  void wrap(float width, Measure measure);
  // The box's text as the player left it, and the caret after the edit
  // (where what was typed, pasted or deleted ends): the words take the
  // edit, which undo can take back, and are wrapped again at the last
  // width. The bytes the edit put in are the player's, line feeds too.
  void edited(std::string_view text, std::size_t caret, Measure measure);
  // The words before the last edit not undone (undo), or after the last
  // one undone (redo), wrapped again; the caret, after the span that
  // changed, or none when there is nothing to go back to.
  std::optional<std::size_t> undo(Measure measure);
  std::optional<std::size_t> redo(Measure measure);
  // What a copy the box made of its text from byte `from` holds of the
  // words: the same bytes, each soft break a blank. A text that is not
  // the box's own there is given back as it is.
  std::string copied(std::size_t from, std::string_view text) const;

  const std::string& words() const { return words_; }
  const std::string& text() const { return text_; }
  // The width it was last wrapped at; below 0 before the first wrap.
  float width() const { return width_; }

 private:
  // The words become `words`, the present ones kept in `from` for a step
  // back; the caret after the span that changed.
  std::size_t replace(std::string words, std::vector<std::string>& from, Measure measure);

  std::string words_;  // the player's words, as they are saved
  std::string text_;   // the words with a line feed at each soft break
  float width_ = -1.0f;
  std::vector<std::string> undo_;  // earlier words, the latest last
  std::vector<std::string> redo_;  // words undone, the latest undone last
};

}  // namespace client::bug_report
