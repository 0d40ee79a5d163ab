#include "client/range/shot_log.hpp"

#include <algorithm>
#include <cfloat>

#include <imgui.h>

#include "client/platform/text_wrap.hpp"

namespace client::range {

namespace {

float width_of(const ImFont& font, float size, std::string_view text) {
  return font.CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

// Where an event line's text begins after its time: past the first run of
// two blanks or more, none when the line has no such run.
std::size_t lead_end(std::string_view text) {
  const std::size_t gap = text.find("  ");
  if (gap == std::string_view::npos || gap == 0) return 0;
  const std::size_t after = text.find_first_not_of(' ', gap);
  return after == std::string_view::npos ? 0 : after;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', from);
    out.emplace_back(text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from));
    if (nl == std::string_view::npos) break;
    from = nl + 1;
  }
  return out;
}

}  // namespace

void ShotLog::lay_out(std::span<const EventLine> lines, std::span<const std::size_t> rows, const ImFont& font,
                      float size, float width) {
  if (&font != font_ || size != size_ || width != width_) {
    wrapped_.clear();
    font_ = &font;
    size_ = size;
    width_ = width;
  }
  wrapped_.resize(lines.size());
  rows_.assign(rows.begin(), rows.end());
  starts_.assign(1, 0);
  for (const std::size_t r : rows_) {
    if (r >= lines.size()) {
      starts_.push_back(starts_.back());
      continue;
    }
    Wrapped& w = wrapped_[r];
    const std::string& text = lines[r].text;
    if (w.pieces.empty() || w.source != text) {
      w.source = text;
      // The later lines hang under the text after the time, unless the time
      // takes so much of a narrow panel that the text would have no room.
      std::size_t lead = lead_end(text);
      float indent = lead > 0 ? width_of(font, size, std::string_view(text).substr(0, lead)) : 0.0f;
      if (indent > width / 3) lead = 0, indent = 0;
      const std::string body = text_wrap::wrapped(font, size, std::string_view(text).substr(lead), width - indent);
      w.pieces = lines_of(body);
      w.pieces.front().insert(0, text, 0, lead);
      w.indent = indent;
    }
    starts_.push_back(starts_.back() + w.pieces.size());
  }
}

ShotLog::Piece ShotLog::piece(std::size_t i) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), i);
  if (i >= size() || after == starts_.begin()) return {};
  const std::size_t row = static_cast<std::size_t>(after - starts_.begin()) - 1;
  const Wrapped& w = wrapped_[rows_[row]];
  const std::size_t k = i - starts_[row];
  return {row, w.pieces[k], k == 0 ? 0.0f : w.indent};
}

}  // namespace client::range
