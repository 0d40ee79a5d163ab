#include "client/editor/crew.hpp"

#include <variant>

#include "sim/design/design.hpp"

namespace client::crew {

void forget_gun(sim::Blueprint& design, std::size_t turret, std::size_t slot) {
  for (sim::CrewStation& s : design.stations) {
    auto* loader = std::get_if<sim::CrewRole::Loader>(&s.role.value);
    if (!loader || loader->mount >= design.mounts.size() || design.mounts[loader->mount].turret != turret) continue;
    if (loader->gun == slot) s.role = sim::CrewRole{sim::CrewRole::Spare{}};
    else if (loader->gun > slot) --loader->gun;
  }
}

}  // namespace client::crew
