/*
 * Reports zero stations adopted, whatever the design holds.
 */
#include "sim/not_built.hpp"

namespace sim::not_built {

// Never reads the design, so Blueprint's forward declaration suffices.
std::size_t adopt_old_turret_stations(const Blueprint&) { return 0; }

}  // namespace sim::not_built
