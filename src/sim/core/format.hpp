#pragma once
// Number texts. Two layouts are used throughout: the JSON one (shortest digits
// that read back, plain between 1e-5 and 1e16, "3.0" for whole numbers) and the
// one of message texts (shortest digits, never an exponent, "3" for 3.0).
//
// Every number a player reads goes through the message texts, with the
// decimals of its unit: `fixed` for a figure (a length, a mass, a time),
// `up_to` where whole values read best without their zeros (a factor, a
// grid step). `shortest` is for values that are what they are stored as (a
// constant, a limit written in code); a worked-out double written with it
// shows its rounding ("17.893813899999973"). In message texts a zero, or a
// value that rounds to zero at the decimals shown, has no sign: "0.00", never
// "-0.00"; only a signed reading writes "+0". scripts/check_number_texts.sh
// holds the client and the simulation to this.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Appends the JSON text of a finite number; callers write null for the others.
void append_json_number(std::string& out, double v);
void append_json_number(std::string& out, float v);
std::string json_number(double v);

// The "{}" of a float in a message: shortest decimal that reads back, in plain
// notation ("0.30000000000000004", "1000000000000000000000", "3"; "0" for -0).
std::string shortest(double v);

// The "{:.N}" of a float in a message: N decimals, rounded from the exact
// stored value, half to even; "NaN", "inf" and "-inf" for the others.
std::string fixed(double v, int decimals);
// The same with its sign written out: "+3", "-2.5"; a zero at the decimals
// shown has none ("0").
std::string signed_fixed(double v, int decimals);
// A signed reading (a throttle, a turning rate, a change), whose sign is
// part of what it says: always written, "+" on zero and above at the
// decimals shown: "+0", "+2.5", "-3"; a value that rounds to zero reads
// "+0", never "-0".
std::string signed_reading(double v, int decimals);
// `fixed` with a comma between each group of three digits of the whole
// part, counted from the right: "1,141", "-12,345.6", "999"; the one style
// of thousands every figure a player reads is written in (a mass in kg, a
// price in credits), so that "1141 kg" never stands beside "1,141 cr".
std::string grouped(double v, int decimals);
// The same for a whole number: "-9,223,372,036,854,775,808".
std::string grouped(std::int64_t n);

// Parts shown beside their total, each at `decimals` decimals, that add up
// to the total as shown: the total is `total` rounded once, as `fixed`
// writes it, and every part is rounded down to the decimals shown, the units
// still missing going one each to the parts with the largest remainders (of
// equal ones the first; units too many are taken from the smallest
// remainders, of equal ones the last). Each figure is then at most one unit
// of its last decimal from its own rounding, and 169.6° + 169.6° in whole
// degrees reads "170 + 169 = 339", never "170 + 170 = 339". The counts are
// in units of the last decimal (10^-decimals); none for a figure that is not
// finite or too large to count exactly, where each is best rounded alone.
struct PartsOfTotal {
  std::vector<std::int64_t> parts;
  std::int64_t total = 0;
};
std::optional<PartsOfTotal> parts_of_total(std::span<const double> parts, double total, int decimals);
// The same as texts: `fixed` of each part and of the total at `decimals`,
// the parts moved as above so that they add up.
struct PartsOfTotalText {
  std::vector<std::string> parts;
  std::string total;
};
PartsOfTotalText parts_of_total_text(std::span<const double> parts, double total, int decimals);

// At most N decimals, the trailing zeros (and a bare point) cut: "1.5", "2",
// "0.125"; a value that rounds to zero is "0".
std::string up_to(double v, int most_decimals);

// Two names equal but for the case of ASCII letters ("75mm AP" and "75MM ap");
// other bytes must match exactly.
bool ascii_iequal(std::string_view a, std::string_view b);

// An index counted from 1 for the player, without wrapping at the largest index.
inline unsigned __int128 one_based(std::size_t i) { return static_cast<unsigned __int128>(i) + 1; }

}  // namespace sim
