/*
 * Names a scope in text, a turret by its zero-based index.
 */
#include "client/sketch/scope.hpp"

#include <fmt/format.h>

namespace client {

std::string Scope::text() const { return turret ? fmt::format("Turret({})", *turret) : std::string("Hull"); }

}  // namespace client
