#pragma once
// The hit-preview panel: a title, the hit picture, a strip of
// chips to pick one hit or another target's picture, and the caption lines.
// The heads-up piece that places it, fades it, answers its chips and runs
// its clock is the heads-up display's; `draw_panel`, `wrapped` and
// `strip_items` serve it and any other caller.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "client/platform/painter.hpp"
#include "client/range/hit_picture.hpp"
#include "client/range/hit_preview.hpp"

namespace client::hit_preview {

struct StripKey {
  struct Hit {
    std::uint32_t number = 0;
    bool operator==(const Hit&) const = default;
  };
  struct Earlier {
    bool operator==(const Earlier&) const = default;
  };
  struct Other {
    std::size_t index = 0;
    bool operator==(const Other&) const = default;
  };
  std::variant<Hit, Earlier, Other> value;
  bool operator==(const StripKey&) const = default;
};

struct StripItem {
  std::string label;
  StripKey key;
  Rect rect;
  painter::Rgba colour;
};

// The chips under a picture box of height `height` in the panel `rect`:
// "+{} earlier", the last four hits, then the other pictures, each left out
// when it would cross the panel's right edge less 4 points. None when the
// picture has one hit and there are no other pictures.
std::vector<StripItem> strip_items(painter::Painter& painter, Rect rect, float height, const Picture& picture,
                                   std::span<const std::shared_ptr<Picture>> others);

// The lines word-wrapped to width − 12 points in font size 12 (further
// pieces of a line indented by four spaces), at most `max` of them.
std::vector<CaptionLine> wrapped(painter::Painter& painter, std::span<const CaptionLine> lines, float width,
                                 std::size_t max);

// The panel into `rect`: background, border, title, the picture box of
// `height` with the picture, the chips and the caption lines.
void draw_panel(painter::Painter& painter, Rect rect, const Picture& picture, float height,
                std::span<const CaptionLine> lines, float alpha, const PlayClock& clock,
                std::span<const StripItem> chips);

}  // namespace client::hit_preview
