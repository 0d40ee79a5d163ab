#pragma once
// What the munition report's five tabs show, apart from the toolkit: every
// table as rows of texts (with the colour of the cells that have one), the
// key/value lists, the sentences and the two charts' series, all read from
// the report alone. The tabs (munition_tabs.cpp) only lay these out, so
// what a player reads is tested without a window.
//
// Thicknesses are shown in millimetres, shares in per cent, the scatter in
// milliradians; a figure that was not measured reads "–".

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/bench/report/tabs.hpp"
#include "sim/benchmark/munition_report.hpp"

namespace client::bench::report {

using sim::benchmark::MunitionReport;

// One cell of a table: its text, and its colour when it is not a plain label.
struct MunCell {
  std::string text;
  std::optional<Rgba> colour;
  bool operator==(const MunCell&) const = default;
};
using MunRow = std::vector<MunCell>;
using KeyValue = std::pair<std::string, std::string>;

// "{:.0} m", and " *" after it when the range is beyond a battle's reach.
std::string range_text(double range, bool in_reach);

// ---- Summary ----
// "{round} from a {gun}".
std::string munition_heading(const MunitionReport& r);
// "{summary}. {level} run, seed {seed}. References: {note}.", then, with
// references, " Stock (mean) is the mean of {a}, {b} and {c}." naming them
// (the column's name joined by a no-break space, so that it never wraps).
std::string munition_how(const MunitionReport& r);
// The line over the Summary while a munition run is under way: the figures
// shown stay the last run's until the run's own come in, as the tank
// report's "Coming in" says of its shots. `round` and `level` are the run's.
std::string munition_coming(const MunitionReport& shown, std::string_view round, Level level);
// The comparison table's eight columns of one report; `name` in the first.
std::vector<std::string> comparison_row(const MunitionReport& r, std::string_view name);
// The whole comparison: the report itself ("{} (this)"), then each
// reference; empty when it has no references (and no table is drawn).
std::vector<std::vector<std::string>> comparison_rows(const MunitionReport& r);

// ---- Penetration ----
// Real against nominal by range; plate against along the path by angle.
std::array<Series, 2> range_series(const MunitionReport& r);
std::array<Series, 2> angle_series(const MunitionReport& r);
// Range, speed left, perforated, nominal.
std::vector<std::vector<std::string>> range_pen_rows(const MunitionReport& r);
// "Starts to glance off a {} mm plate at {}."
std::string ricochet_line(const MunitionReport& r);
// Material, perforated, nominal.
std::vector<std::vector<std::string>> material_rows(const MunitionReport& r);
// "Spaced armour: behind a 10 mm skirt 0.5 m in front ..."
std::string spaced_line(const MunitionReport& r);

// ---- Behind the armour and blast ----
// Plate, perforated (coloured), fragments, energy, cone, depth.
std::vector<MunRow> behind_rows(const MunitionReport& r);
// The blast's key/value rows; none without a bursting charge.
std::optional<std::vector<KeyValue>> blast_rows(const MunitionReport& r);

// ---- Against vehicles ----
// The explanation, with the shot cap of the first cell.
std::string targets_how(const MunitionReport& r);
// Twelve columns a cell; Perforate and Out in one coloured.
std::vector<MunRow> target_rows(const MunitionReport& r);

// ---- Handling ----
std::vector<KeyValue> handling_rows(const MunitionReport& r);
// Range, time of flight, speed left, hit chance (coloured).
std::vector<MunRow> flight_rows(const MunitionReport& r);

}  // namespace client::bench::report

namespace client::bench::report {

// The five tab bodies, drawn into the current window from the report alone
// (munition_tabs.cpp); the Summary also gets the previous report's
// headlines when there is one.
// `coming`: the line `munition_coming` gives while a run is under way.
void munition_summary(const MunitionReport& r, const std::vector<sb::Headline>* previous,
                      std::string_view coming = {});
void penetration(const MunitionReport& r);
void behind(const MunitionReport& r);
void targets(const MunitionReport& r);
void handling(const MunitionReport& r);

}  // namespace client::bench::report
