#pragma once
// The one table of hover texts of the drawing board, the round field editor
// and the summary column, looked up by a small number.

#include <cstdint>
#include <string_view>

namespace client::shellboard {

using HelpKey = std::uint8_t;

// The text of the key; a key past the table gives the empty text.
std::string_view help_text(HelpKey key);

}  // namespace client::shellboard
