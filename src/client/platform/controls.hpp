#pragma once
// Help texts with key names: "{forward}/{back} throttle" becomes "Z/S throttle"
// on a French keyboard.

#include <string>
#include <string_view>

#include "client/platform/keys.hpp"

namespace client::controls {

// The text with every "{action}" replaced by that action's key name under the
// current layout; anything else, stray braces included, is kept as written.
// Never a format string.
std::string shown(std::string_view text);
std::string shown(std::string_view text, keys::Layout layout);

}  // namespace client::controls
