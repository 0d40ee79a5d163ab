#include "client/options_ui.hpp"

#include "sim/json.hpp"

TAVROSEL_JSON_DEFINE(client::options_ui::Options);
