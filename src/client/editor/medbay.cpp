// Med bays: placed by the med bay tool and the stores' canvas tool, with
// the mirror twin under symmetry, always in the hull.
#include <cmath>

#include "client/editor/editor_state.hpp"
#include "client/editor/names.hpp"
#include "sim/design/design.hpp"

namespace client {

std::size_t EditorState::add_medbay(sim::Vec2 point) {
  sim::Blueprint work = design;
  const std::size_t i = work.medbays.size();
  sim::MedBay bay;
  bay.name = names::fresh_in(std::span<const sim::MedBay>(work.medbays), "med bay");
  bay.pos = point;
  bay.length = 1.8;
  bay.width = 0.6;
  work.medbays.push_back(bay);
  if (symmetry && std::fabs(point.y) >= axis_tolerance) {
    sim::MedBay twin = bay;
    twin.name = names::fresh_in(std::span<const sim::MedBay>(work.medbays), "med bay");
    twin.pos.y = -point.y;
    twin.angle = -bay.angle;
    work.medbays.push_back(twin);
  }
  const auto corners = work.medbays[i].outline();
  const auto note = cannot_carry_note(work, "med bay", std::vector<sim::Vec2>(corners.begin(), corners.end()));
  commit(std::move(work));
  select_picked(Picked::of(Picked::Kind::MedBay, i));
  if (note && !note->empty()) pending_note = *note;
  return i;
}

}  // namespace client
