#pragma once
// The measuring run of the munition benchmark: every prepared entry's plates
// task and its runs against the panel of vehicles go to the engine in one
// run, so one progress bar covers the round and its references; when all
// have come back, one report per entry is assembled, in entry order.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/munition_prepare.hpp"
#include "sim/benchmark/munition_report.hpp"
#include "sim/benchmark/panel.hpp"
#include "sim/benchmark/plates.hpp"

namespace sim::benchmark::munition {

// What one task of a run gives.
using Piece = std::variant<Plates, RunRecord>;

// The aspects of the panel: towards the gun from the vehicle's front, side
// (its left) and rear.
inline constexpr std::array<double, 3> aspect_bearings{0.0, 90.0, 180.0};
inline constexpr std::array<std::string_view, 3> aspect_names{"front", "side", "rear"};
// The ranges of the panel, m.
inline constexpr std::array<double, 2> panel_ranges{100.0, 300.0};

// The phase labels of a munition run.
inline constexpr std::string_view label_plates = "plates, behind the armour and blast";
inline constexpr std::string_view label_panel = "against the panel of vehicles";

// The number of panel cell (v, a, r) in the shot seeds.
std::uint64_t cell_number(std::size_t vehicle, std::size_t aspect, std::size_t range);
// The reload of the gun with the round, s, clamped to 1 .. 15.
double reload_time(const Shell& shell, const Gun& gun);
// Where to aim at a stand's vehicle from a bearing (degrees): its position
// moved across the line of fire to the middle of its outline as seen from
// there.
Vec2 aim_point(const Stand& stand, double bearing_deg);

// The tasks of one entry: its plates task, then one per run of every panel
// cell, vehicle by vehicle, aspect by aspect, range by range.
std::vector<Task<Piece>> entry_tasks(const Prepared& entry);

// "75 mm L/48, hand-loaded".
std::string gun_text(const Gun& gun);
// "75 mm, 6.80 kg, 619 m/s, solid shot"; a cluster's payload as
// "carries 8 x bomblet + 2 x mine".
std::string summary_text(const Shell& shell);

// The report of an entry from its pieces (its plates first, then its runs
// in the order of `entry_tasks`), every number finite; no references.
MunitionReport assemble(const Prepared& entry, std::span<Piece> pieces);

// One report per entry, in order; Cancelled when the run was halted (also
// for an empty list once the halt is set).
Cancellable<std::vector<MunitionReport>> run_prepared(std::span<const Prepared> entries, Ticker& ticker);

}  // namespace sim::benchmark::munition
