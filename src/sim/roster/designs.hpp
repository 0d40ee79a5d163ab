#pragma once
// The stock vehicles as designs: three sample designs, seven drawn here with
// the roster builders, and the shared boss design. Nothing about a stock
// vehicle is special once built: it is compiled, priced, admitted and fought
// like any design.

#include "sim/design/design.hpp"
#include "sim/roster/stock_design.hpp"

namespace sim::roster {

// A new design of the stock vehicle on every call, named by its table row
// (the battleship is a copy of the shared boss design).
Blueprint blueprint(StockDesign design);

// "Warden medium tank".
Blueprint medium_tank();

}  // namespace sim::roster
