#pragma once
// The report window's texts and colours, apart from the toolkit: the colour
// scale of shares, share cells, the headline ratings, the partial-report
// note, the hits-survived cells, the crew figures of a cell, a shot's
// aftermath phrases and aim line, and where a report is saved.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/platform/painter.hpp"
#include "sim/benchmark/resist.hpp"
#include "sim/benchmark/stats.hpp"
#include "sim/core/result.hpp"

namespace sim::benchmark {
struct TankReport;
}  // namespace sim::benchmark

namespace client::bench::report {

using painter::Rgba;
namespace sb = sim::benchmark;

inline constexpr Rgba grey = Rgba::opaque(150, 150, 150);
inline constexpr Rgba light_blue = Rgba::opaque(150, 190, 255);
inline constexpr Rgba green = Rgba::opaque(110, 220, 130);
inline constexpr Rgba amber = Rgba::opaque(255, 200, 80);
inline constexpr Rgba red = Rgba::opaque(255, 100, 90);
inline constexpr Rgba orange = Rgba::opaque(255, 140, 40);

// Badness t (0..1, taken as a 32-bit float) from green through amber to red.
Rgba share_colour(double t);
// Each channel moved toward grey 105 by k (0..1).
Rgba paled(Rgba c, double k);

// The 95 % Wilson interval of yes of n (z = 1.96): its ends clipped to 0..1
// and half its clipped width.
struct Interval {
  double p = 0.0;
  double lo = 0.0, hi = 0.0;
  double half = 0.0;
};
Interval wilson(std::uint32_t yes, std::uint32_t n);

// A share as the tables show it: "35 % ±9" in its colour, with its hover.
struct ShareCell {
  std::string text;
  Rgba colour = grey;
  std::string hover;  // empty for no hover text
};
ShareCell share_cell(const sb::Share& share);
// yes of n where a high share is good: "80 %", unpaled; "–" for none.
ShareCell share_cell_good(std::uint32_t yes, std::uint32_t n);

// A headline's verdict against another value (the stock mean, or the last run).
enum class Verdict : std::uint8_t { Better, Worse, Similar };
std::optional<Verdict> verdict(const sb::Headline& h, std::optional<double> value, std::optional<double> other);
// The word the Last run column gives beside the last run's figure: "better"
// or "worse" past the verdict's margin; within it "same" only where both
// figures read alike as shown, else "similar" (25,337 cr beside 25,737 cr
// is no "same"). None where either run has no figure.
std::optional<std::string_view> last_run_word(const sb::Headline& now, const sb::Headline& last);

// The shots a report holds, of every cell: the count the running row's bar
// and the "Coming in" note both give, from the one report shown.
std::uint64_t shots_in(const sb::TankReport& report);
// The note over a partial report, coming in (live) or stopped.
std::string partial_note(const sb::TankReport& report, bool live);

// A hits-survived cell: "5.3 ± 1.8 (12 runs, 2 not out) …", "–" for none.
std::string survive_text(const sb::Survive* entry);

// A cell's hits under a count view: how many, crew killed and harm summed,
// the most killed by one hit, and how many hits killed 0, 1, 2, 3 or more.
struct CrewCount {
  std::uint32_t hits = 0;
  std::uint64_t killed = 0;
  double harm = 0.0;
  std::uint32_t worst = 0;
  std::uint32_t by_kills[4] = {0, 0, 0, 0};
  std::optional<std::size_t> worst_try;  // the hit with the most killed, the smallest k first
};
CrewCount crew_count(const sb::ResistCell& cell, sb::ShareBasis view);
// Crew killed and harm of one hit under a view.
std::uint32_t killed_in(const sb::Try& t, sb::ShareBasis view);
double harm_in(const sb::Try& t, sb::ShareBasis view);
// "none {}, one {}, two {}, three or more {}".
std::string kills_text(const CrewCount& c);

// The side of a bearing: "front", "side" or "rear".
std::string_view side_of(double bearing);
// The text with its first character upper-cased.
std::string capital(std::string_view text);
// "the shot only", "with its aftermath", "the aftermath only".
std::string_view view_label(sb::ShareBasis view);

// What followed a shot, as phrases ("fire put out after 12 s", ...).
std::vector<std::string> aftermath_phrases(const sb::Try& t);
// "aimed at the middle; it went 0.40 m right of the middle of what the shooter saw".
std::string aim_line(const sb::Try& t);
// The shot alone: its outcome as the shot itself left the vehicle.
std::string shot_alone_summary(sb::Try t);

// The file-name form of a name: ASCII letters in lower case and digits,
// every run of anything else one "-", none at either end.
std::string slug(std::string_view name);
// Writes the report's text into the folder as "{slug}-benchmark.md" (the
// stem "design" when the slug is empty). A file of that name saved for
// another name (its first line differs) is kept: the name takes "-2", "-3",
// ... instead; a file of the same report is replaced. The path written, or
// the status sentence.
sim::Result<std::filesystem::path> save_report(const std::filesystem::path& folder, std::string_view name,
                                               std::string_view text);

}  // namespace client::bench::report
