#pragma once
// A med bay: a pale box with a stretcher and a red cross, its edge showing
// whether it is picked or named by a design problem, wrecked when out of
// action.

#include "client/drawings/draw.hpp"

namespace sim {
struct MedBay;
}

namespace client::medbay_draw {

void draw_medbay(draw::Painter& painter, const draw::ScreenMap& map, const sim::MedBay& bay, const sim::Pose& pose,
                 draw::PartLook look);

}  // namespace client::medbay_draw
