#include "client/editor/tool.hpp"

namespace client {

std::string_view name_of(Tool tool) { return names_of(Tool{})[static_cast<std::size_t>(tool)]; }

}  // namespace client
