#pragma once
// The small picture of a round in every list of rounds: an upright shell,
// nose up, in the colour of its body kind with that kind's mark on it, and a
// badge for its fuse at its lower right. Painted with the painter's plain
// shapes only, so it scales to any box.

#include <cstdint>

#include "client/platform/painter.hpp"

namespace sim {
struct ShellDesign;
}

namespace client::ammo {

// Body kind: 0 solid, 1 explosive, 2 shaped charge, 3 carrier; fuse kind:
// 0 none, 1 impact, 2 delayed, 3 timed, 4 proximity. The icon fills the
// square of the smaller side centred in the box; kinds past the ends paint
// as the last kind and as no fuse.
void paint_icon(painter::Painter& p, painter::Point min, painter::Point max, std::uint8_t body, std::uint8_t fuse);
// The round's own kinds.
void paint_icon(painter::Painter& p, painter::Point min, painter::Point max, const sim::ShellDesign& round);

}  // namespace client::ammo
