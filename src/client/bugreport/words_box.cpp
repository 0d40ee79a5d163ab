#include "client/bugreport/words_box.hpp"

#include <algorithm>

#include "client/platform/text_wrap.hpp"

namespace client::bug_report {

void WordsBox::wrap(std::string_view words, float width, Measure measure) {
  text_.assign(words);
  soft_.clear();
  width_ = width;
  if (!(width > 0.0f)) return;
  // The lines follow one another in the words, each ended by a line feed
  // of the player's or by the one blank the wrap dropped there.
  std::size_t at = 0;
  for (const std::string& line : text_wrap::word_lines(words, width, measure)) {
    at += line.size();
    if (at >= text_.size()) break;
    if (text_[at] == ' ') {
      text_[at] = '\n';
      soft_.push_back(at);
    }
    ++at;
  }
}

void WordsBox::edited(std::string_view text, Measure measure) {
  // The span the edit changed: what the old and the new text share at
  // their ends lies outside it. The shared end is taken first, so that a
  // line feed typed at the end of a wrapped line is the player's own and
  // the soft break after it stays soft.
  const std::size_t most = std::min(text_.size(), text.size());
  std::size_t tail = 0;
  while (tail < most && text_[text_.size() - 1 - tail] == text[text.size() - 1 - tail]) ++tail;
  std::size_t head = 0;
  while (head < most - tail && text_[head] == text[head]) ++head;
  const std::size_t old_end = text_.size() - tail;
  std::vector<std::size_t> kept;
  for (const std::size_t s : soft_) {
    if (s < head) kept.push_back(s);
    else if (s >= old_end) kept.push_back(s - text_.size() + text.size());
  }
  text_.assign(text);
  soft_ = std::move(kept);
  wrap(words(), width_, measure);
}

std::string WordsBox::words() const {
  std::string out = text_;
  for (const std::size_t s : soft_) out[s] = ' ';
  return out;
}

}  // namespace client::bug_report
