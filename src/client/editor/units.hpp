#pragma once
// The unit texts every size message uses, and the floor an engine takes.
// Negative zero is shown as zero throughout.

#include <string>
#include <string_view>

#include "client/selection/part_kind.hpp"

namespace client::units {

// Watts as kilowatts with one decimal, a trailing ".0" cut: "12.3 kW", "5 kW".
std::string kw(double watts);
// Metres as millimetres with one decimal, a trailing ".0" cut: "75.5 mm".
std::string mm(double metres);
// Kilograms rounded to a whole number with thousands separators: "1,235 kg".
std::string kg_text(double kg);
// A mass as the windows show a total: whole kilograms below 2000 kg in
// magnitude, the thousands separated as a price's are ("1,999 kg"), else
// tonnes with two decimals ("2.00 t").
std::string mass_text(double kg);
// A volume of fuel in whole litres, the thousands separated: "1,182". Rounded
// down (float noise of a millionth of a litre aside), so that a gauge never
// reads more than is in the tank, and every fuel figure of a design (its
// total, each tank, the range's gauge) comes out of this one rule: a total
// of 364.8 L reads 364 in the Fuel window and on the range alike.
std::string whole_litres(double litres);
// A shell's energy as every window and report writes it: megajoules with two
// decimals, "2.12 MJ".
std::string energy(double joules);
// "{} m" with two decimals when the value is a whole number of centimetres
// (within 1e-6 m), else with three.
std::string metres(double metres);
// A point of the design as every window and status line writes it: each
// coordinate with two decimals and its unit, "(2.15 m, -1.20 m)".
std::string position(double x, double y);
// A length as the tools and the drive report it, by its magnitude: below
// 0.9995 m whole millimetres ("750 mm", "-20 mm"), below 100 m metres with
// three decimals ("1.500 m"), else whole metres ("120 m").
std::string format_length(double metres);
// A track's length, one precision wherever the designer shows it (its
// list row, its size line, the status of its placing): "5.70 m".
std::string track_length(double metres);

// An engine's length along its axis for its power: the floor it takes is
// 0.4 m² plus 0.006 m² per kW, 1.6 times as long as wide.
double engine_size(double watts);
// The power an engine of that length has: engine_size's inverse, below 0
// for a length shorter than a 0 W engine's (0.8 m), which no engine can have.
double engine_power_for(double length);

// "engine", "track", "mount", "gun", "fuel tank", "rack", "scrap bin",
// "med bay", "crew station", "loader arm", "rail", "door", "wheel".
std::string_view noun(PartKind kind);

}  // namespace client::units
