/*
 * Looks up a tool's name by its enumerator's position and writes a scope as text.
 */
#include "client/editor/scope.hpp"

#include <fmt/format.h>

namespace client {

std::string_view name_of(Tool tool) { return names_of(Tool{})[static_cast<std::size_t>(tool)]; }

std::string Scope::text() const { return turret ? fmt::format("Turret({})", *turret) : std::string("Hull"); }

}  // namespace client
