#include "client/bugreport/words_box.hpp"

#include <algorithm>

#include "client/platform/text_wrap.hpp"

namespace client::bug_report {

namespace {

// The steps undo can take back, about as many as the toolkit's own box kept.
constexpr std::size_t most_steps = 100;

// How many bytes two texts share at their ends.
std::size_t shared_tail(std::string_view a, std::string_view b) {
  const std::size_t most = std::min(a.size(), b.size());
  std::size_t tail = 0;
  while (tail < most && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  return tail;
}

}  // namespace

void WordsBox::wrap(float width, Measure measure) {
  text_ = words_;
  width_ = width;
  if (!(width > 0.0f)) return;
  // The lines follow one another in the words, each ended by a line feed
  // of the player's or by the one blank the wrap dropped there.
  std::size_t at = 0;
  for (const std::string& line : text_wrap::word_lines(words_, width, measure)) {
    at += line.size();
    if (at >= text_.size()) break;
    if (text_[at] == ' ') text_[at] = '\n';
    ++at;
  }
}

void WordsBox::edited(std::string_view text, std::size_t caret, Measure measure) {
  // The span the edit changed: what the old and the new text share at
  // their ends lies outside it. The edit ends at the caret, which tells a
  // line feed typed before a soft break from one typed after it; only a
  // caret that cannot end it leaves the shared end to say.
  const bool caret_ends_it = caret <= text.size() && text.size() - caret <= text_.size() &&
                             std::string_view(text_).ends_with(text.substr(caret));
  const std::size_t tail = caret_ends_it ? text.size() - caret : shared_tail(text_, text);
  const std::size_t most = std::min(text_.size(), text.size()) - tail;
  std::size_t head = 0;
  while (head < most && text_[head] == text[head]) ++head;
  std::string words = words_;
  words.replace(head, text_.size() - tail - head, text.substr(head, text.size() - tail - head));
  if (words == words_) {
    // A soft break typed over with a blank: the same words, wrapped again.
    wrap(width_, measure);
    return;
  }
  (void)replace(std::move(words), undo_, measure);
  redo_.clear();
}

std::optional<std::size_t> WordsBox::undo(Measure measure) {
  if (undo_.empty()) return std::nullopt;
  std::string back = std::move(undo_.back());
  undo_.pop_back();
  return replace(std::move(back), redo_, measure);
}

std::optional<std::size_t> WordsBox::redo(Measure measure) {
  if (redo_.empty()) return std::nullopt;
  std::string again = std::move(redo_.back());
  redo_.pop_back();
  return replace(std::move(again), undo_, measure);
}

std::size_t WordsBox::replace(std::string words, std::vector<std::string>& from, Measure measure) {
  const std::size_t caret = words.size() - shared_tail(words_, words);
  if (from.size() == most_steps) from.erase(from.begin());
  from.push_back(std::move(words_));
  words_ = std::move(words);
  wrap(width_, measure);
  return caret;
}

std::string WordsBox::copied(std::size_t from, std::string_view text) const {
  if (from > text_.size() || std::string_view(text_).substr(from, text.size()) != text) return std::string(text);
  return words_.substr(from, text.size());
}

}  // namespace client::bug_report
