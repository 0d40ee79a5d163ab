#pragma once
// One measuring entry of the munition benchmark (a designed round, the gun
// it is fired from and a level) made ready: the fired shell, the level's
// counts, the panel of target vehicles, and the round's handling figures,
// which need no shot and are computed here, whole. Read-only afterwards and
// shared by every task of the run.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <span>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/munition_report.hpp"
#include "sim/benchmark/panel.hpp"
#include "sim/shell/shell.hpp"

namespace sim {
struct Gun;
struct ShellDesign;
}  // namespace sim

namespace sim::benchmark::munition {

// The distances of the handling table and of the penetration against range, m.
inline constexpr std::array<double, 5> handling_ranges{50.0, 100.0, 250.0, 500.0, 1000.0};
// The farthest a shell flies in battle, m.
inline constexpr double battle_reach = 600.0;

// What a level sets; Full and Thorough are the same.
struct LevelCounts {
  std::vector<double> angles;      // degrees of the penetration against angle
  std::uint32_t shots = 0;         // per plate measurement
  std::uint32_t behind_shots = 0;
  std::uint32_t blast_shots = 0;
  std::uint32_t runs = 0;          // per cell of the panel
  std::uint32_t run_shots = 0;     // in one run

  static LevelCounts of(Level level);
};

struct Prepared {
  std::shared_ptr<const ShellDesign> design;  // never null
  Shell shell;  // as it leaves this gun's muzzle
  std::vector<double> angles;
  std::uint32_t shots = 0;
  std::uint32_t behind_shots = 0;
  std::uint32_t blast_shots = 0;
  std::uint32_t runs = 0;
  std::uint32_t run_shots = 0;
  Handling handling;
  std::shared_ptr<const Gun> gun;  // never null
  std::shared_ptr<const Panel> panel;  // of the call; never null
  std::uint64_t seed = 0;
  Level level = Level::Quick;

  // Prepares the entry; fires no shot. The halt is looked at between the
  // steps, so a stopped benchmark does not wait for its preparation.
  static Cancellable<Prepared> make(const ShellDesign& design, const Gun& gun, Level level, std::uint64_t seed,
                                    std::shared_ptr<const Panel> panel, const Halt& halt = {});
};

// The gun's scatter with a round of muzzle velocity v, rad.
double scatter_of(const Gun& gun, double v);
// The 4000 aiming errors of the hit chances, rad: the same draws for every
// round of one seed, scaled by its scatter.
std::vector<double> aiming_errors(std::uint64_t seed, double scatter);
// The flight to each handling range and the share of the aiming errors
// that hit a target 3 m wide there.
std::vector<HandlingRange> flight_table(const Shell& shell, std::span<const double> errors);
// The lightest loader arm class that lifts a round of this mass (kg), with
// its seconds a round; none above the crane's 15000 kg.
std::optional<std::pair<std::string, double>> arm_load(double round_mass);
// Seconds to load the round by hand: its stowage figure when it has one.
double hand_load_time(const Shell& shell);

}  // namespace sim::benchmark::munition
