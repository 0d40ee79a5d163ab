#pragma once
// Admitting a design into a match. Every vehicle in a match is built from a
// design file somebody handed in (a player, the stock roster, a career, a
// recording); `check_design` reads it, holds it to the standard materials,
// compiles it and applies the rules that do not depend on the match's
// settings. The budget and the stores a budgeted match asks for are checked
// apart, against the settings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/result.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace net {

// A design that passed the admission check.
struct AcceptedDesign {
  std::string name;          // trimmed; "unnamed design" when empty
  std::string json;          // the submitted text, or the corrected design written again
  sim::Vehicle vehicle;      // compiled from the corrected design
  sim::cost::PriceBreakdown price;
  std::vector<std::string> notes;  // what the server tells the player about it
};

// A player or bot handed to the match.
struct Entrant {
  AcceptedDesign design;
  std::string name;
  std::uint32_t id = 0;
  bool bot = false;
  std::uint8_t team = 0;
};

// A design registered in a match: its place in the match's list is its id.
struct Design {
  sim::Vehicle vehicle;
  std::string name;
  std::string json;
};

namespace admission {
inline constexpr std::size_t max_file_bytes = 262144;
inline constexpr double max_extent = 20.0;  // m either way of the outline box
}  // namespace admission

// Pure: may run on any thread. Never fails on what it is handed: a failure
// of the compiler is caught and refused with a sentence.
sim::Result<AcceptedDesign> check_design(std::string_view text);
// The same for a design read back from a recording, without the refusal
// of a design that could not move off: a match recorded before that rule
// still plays back with the vehicles it had.
sim::Result<AcceptedDesign> check_recorded_design(std::string_view text);

// The refusal of a design over the budget, or none when it fits.
std::optional<std::string> budget_refusal(const std::vector<sim::cost::PriceItem>& items, std::optional<std::uint32_t> budget);

// What a budgeted match asks a vehicle to carry (a fuel tank for its
// engines, rounds for its guns), or none when it carries it.
std::optional<std::string> stores_refusal(const AcceptedDesign& design);
// The same for a compiled vehicle (the designer's own, priced as it is drawn).
std::optional<std::string> stores_refusal(const sim::Vehicle& vehicle);

// The price items' costs summed in order.
double price_total(const sim::cost::PriceBreakdown& price);

}  // namespace net
