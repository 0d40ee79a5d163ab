#pragma once
// The Last shot panel's log: the shot's event lines as the panel draws
// them, each wrapped at a word to the panel's width so that a line is read
// whole. An event line starts with its time ("0.0040 s  shell #0  ..."); its
// later lines hang under the text after the time, so that the times stay a
// column of their own. The wraps are kept from frame to frame while the
// width and the lines stay, so that a frame lays out only the lines it has
// not seen; drawing needs only the lines in view (`piece`).

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "client/range/range.hpp"

struct ImFont;

namespace client::range {

class ShotLog {
 public:
  // One drawn line: a part of an event line.
  struct Piece {
    std::size_t row = 0;      // among the rows given to `lay_out`
    std::string_view text;    // valid until the next `lay_out`
    float indent = 0;         // points from the left edge
  };

  // The event lines at `rows` (indices into `lines`, in the order shown),
  // wrapped within `width` points in `font` at `size`.
  void lay_out(std::span<const EventLine> lines, std::span<const std::size_t> rows, const ImFont& font, float size,
               float width);
  // How many lines the rows take.
  std::size_t size() const { return starts_.empty() ? 0 : starts_.back(); }
  // The i-th drawn line, i below `size()`.
  Piece piece(std::size_t i) const;

 private:
  struct Wrapped {
    std::string source;               // the event line's text this was made from
    std::vector<std::string> pieces;  // its drawn lines, the first with its time
    float indent = 0;                 // of the later lines
  };
  std::vector<Wrapped> wrapped_;          // by event line index
  std::vector<std::size_t> rows_;         // the rows of the last layout
  std::vector<std::size_t> starts_;       // rows_.size() + 1 running counts of drawn lines
  const ImFont* font_ = nullptr;
  float size_ = 0, width_ = 0;
};

}  // namespace client::range
