#pragma once
// The stock vehicles as designs: three sample designs, seven drawn here with
// the roster builders, and the shared boss design. Nothing about a stock
// vehicle is special once built: it is compiled, priced, admitted and fought
// like any design.

#include <string_view>

#include "sim/design/design.hpp"
#include "sim/roster/stock_design.hpp"

namespace sim::roster {

// A new design of the stock vehicle on every call, named by its table row
// (the battleship is a copy of the shared boss design).
Blueprint blueprint(StockDesign design);

// The round the scout car's cannon fires: the stock 20 mm shot in a short
// case, a design round of the scout car's own.
inline constexpr std::string_view scout_round = "20 mm short AP";

// "Warden medium tank".
Blueprint medium_tank();

}  // namespace sim::roster
