#pragma once
// The selected part of the round cut open lengthwise, above the Fields tab's
// figures: its steel body, the cavity, the TNT or shaped charge with its
// liner, the fuse and, for a carrier, its sub-munitions packed in the cavity
// at their own scale (each drawn the same way), with each batch's number and
// arrows for the way it is thrown. Pure drawing through the painter.

#include <cstddef>
#include <string_view>
#include <vector>

#include "client/platform/painter.hpp"

namespace sim {
struct ShellDesign;
}

namespace client::ammo {

// Where a round is drawn: the middle of its base on its axis (screen
// points) and points per metre; base to the left, nose to the right.
struct SectionView {
  painter::Point origin;
  float scale = 1;
};

// The most sub-munitions of one batch drawn; the rest are counted in its label.
inline constexpr std::size_t most_drawn = 2500;

// The body's outline: 2n + 4 points from the base above the axis, over the
// nose's n segments each way, back to the base below it. `calibres` is the
// body's length, `nose` the nose's, both in calibres of `d` metres.
std::vector<painter::Point> body_outline(const SectionView& view, double d, double calibres, double nose,
                                         std::size_t n);
// The round at `depth` (0 for the part shown, one more a level of nesting);
// its calibre must be positive and finite.
void paint_section(painter::Painter& p, const SectionView& view, const sim::ShellDesign& round, std::size_t depth);
// The strip of 130 points at (x, y) and `width` wide: the dark plate, the
// section fitted into it and the fuse and calibre captions; only the plate
// when the calibre is not a positive finite number.
void section_strip(painter::Painter& p, painter::Point at, float width, const sim::ShellDesign& round);
// The words of the round's fuse under the strip.
std::string_view fuse_words(const sim::ShellDesign& round);

}  // namespace client::ammo
