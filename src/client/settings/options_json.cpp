// The options' stored form, compiled apart from the code that publishes them
// (which needs the toolkit's context for the keyboard layout).
#include "client/settings/options.hpp"
#include "sim/core/json.hpp"

TAVROSEL_JSON_DEFINE(client::options_ui::Options);
