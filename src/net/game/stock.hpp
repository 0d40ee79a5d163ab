#pragma once
// The designs of vehicles nobody designed: the eleven stock vehicles of the
// roster, admitted once per process and shared read-only by every thread;
// the design a player without one gets; and the stock designs computer-
// driven players drive, by the match's settings and budget.

#include <optional>
#include <utility>
#include <vector>

#include "net/admission/admission.hpp"
#include "net/protocol/settings.hpp"
#include "sim/roster/stock_design.hpp"

namespace net {

using StockDesigns = std::vector<std::pair<sim::StockDesign, AcceptedDesign>>;

// The eleven stock designs in the roster's order, each admitted on its first use.
const StockDesigns& roster_designs();
// The roster's accepted design of a kind; none for a kind it lacks.
const AcceptedDesign* roster_design(sim::StockDesign kind);
// A copy of the standard stock design, the casemate tank.
AcceptedDesign stock_design();
// Whether a design fits a match's budget and, in a budgeted match, carries its stores.
bool fits(const AcceptedDesign& design, const MatchSettings& settings);
// The design of a player who has none of its own: a career's starter
// design, the standard stock design when it fits, else the dearest stock
// design that fits; none when none does.
std::optional<AcceptedDesign> stock_design_for(const MatchSettings& settings);
// The stock designs the match's bots drive, in turn; possibly none.
std::vector<AcceptedDesign> bot_choices(const MatchSettings& settings);

}  // namespace net
