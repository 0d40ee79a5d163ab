#pragma once
// The hit picture: a picture's vehicle seen from above, its
// length up the rectangle, with the parts the hits harmed, the crew, the
// paths, sprays and marks of each hit as its play stands.

#include "client/platform/painter.hpp"
#include "client/range/hit_preview.hpp"

namespace client::hit_preview {

// A screen rectangle, in points.
struct Rect {
  painter::Point min, max;
};

// Paints the picture into `rect`; `alpha` (0..1) scales every colour.
void draw_picture(painter::Painter& painter, Rect rect, const Picture& picture, float alpha, const PlayClock& clock);

}  // namespace client::hit_preview
