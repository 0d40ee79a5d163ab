/*
 * Supplies ready-made vehicles to players without a design and to bots. Stock blueprints go
 * through the same check_design as other designs and are then kept for the life of the process in
 * one store shared between threads. roster_design admits just the kind asked for, while
 * roster_designs, and with it best_fitting, admits the whole roster. The choosing functions filter
 * these by the match's budget with fits().
 */
#include "net/game/stock.hpp"

#include <array>
#include <compare>
#include <mutex>

#include "sim/career/starter.hpp"
#include "sim/core/result.hpp"
#include "sim/roster/designs.hpp"
#include "sim/roster/table.hpp"

namespace net {

namespace {

using sim::StockDesign;

// Gives the candidates in the order they are handed on. BySkill leaves the first switch and lets
// the bots' skill choose; Hard ends up with the heavy list.
std::vector<StockDesign> bot_kinds(BotVehicles kinds, sim::AiSkill skill) {
  using enum StockDesign;
  static const std::vector<StockDesign> light = {LightTank, ScoutCar, GunCarrier, Jackal};
  static const std::vector<StockDesign> heavy = {MediumTank, HeavyTank, MultiTurret};
  switch (kinds) {
    case BotVehicles::Stock: return {CasemateTank, GunCarrier};
    case BotVehicles::Light: return light;
    case BotVehicles::Mixed:
      return {CasemateTank, Jackal, MediumTank, LightTank, AssaultGun, MultiTurret, GunCarrier, HeavyTank, ScoutCar};
    case BotVehicles::Heavy: return heavy;
    case BotVehicles::BySkill: break;
  }
  switch (skill) {
    case sim::AiSkill::Easy: return light;
    case sim::AiSkill::Normal: return {CasemateTank, Jackal, AssaultGun, GunCarrier};
    case sim::AiSkill::Hard: break;
  }
  return heavy;
}

// The dearest stock design that fits, the last of equals.
std::optional<AcceptedDesign> best_fitting(const MatchSettings& settings) {
  // Points into the static list of roster_designs(), so it stays valid until the copy is returned.
  const AcceptedDesign* best = nullptr;
  double best_total = 0.0;
  for (const auto& [kind, design] : roster_designs()) {
    if (!fits(design, settings)) continue;
    const double total = price_total(design.price);
    // strong_order gives doubles a total order, and accepting equality makes a later design of the
    // same price replace the earlier one.
    if (!best || std::strong_order(total, best_total) >= 0) {
      best = &design;
      best_total = total;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

}  // namespace

namespace {

// Each stock design is admitted on its first use, once per process: a match
// that needs only the casemate tank does not wait for the other ten.
struct Admitted {
  // A once_flag can be neither copied nor moved, which is why the store is an array of fixed size
  // whose entries stay where they are.
  std::once_flag once;
  AcceptedDesign design;
};

std::array<Admitted, sim::roster::ENTRIES.size()>& admitted_store() {
  static std::array<Admitted, sim::roster::ENTRIES.size()> store;
  return store;
}

const AcceptedDesign& admitted(std::size_t i) {
  Admitted& a = admitted_store()[i];
  // Threads asking for the same design at once wait for the one doing the check; afterwards the
  // entry is only read.
  std::call_once(a.once, [&] {
    const sim::roster::Entry& e = sim::roster::ENTRIES[i];
    auto accepted = check_design(sim::roster::blueprint(e.design).to_json());
    if (!accepted) sim::panic("the roster's " + std::string(e.name) + " is broken: " + accepted.error());
    a.design = std::move(*accepted);
  });
  return a.design;
}

}  // namespace

const StockDesigns& roster_designs() {
  // Holds copies of the admitted designs, so pointers from roster_design() do not point into this
  // list.
  static const StockDesigns designs = [] {
    StockDesigns out;
    for (std::size_t i = 0; i < sim::roster::ENTRIES.size(); ++i)
      out.emplace_back(sim::roster::ENTRIES[i].design, admitted(i));
    return out;
  }();
  return designs;
}

// Relies on the store and the roster table sharing one index. The pointer stays valid for the rest
// of the process.
const AcceptedDesign* roster_design(StockDesign kind) {
  for (std::size_t i = 0; i < sim::roster::ENTRIES.size(); ++i)
    if (sim::roster::ENTRIES[i].design == kind) return &admitted(i);
  return nullptr;
}

AcceptedDesign stock_design() {
  const AcceptedDesign* d = roster_design(StockDesign::CasemateTank);
  if (!d) sim::panic("every stock design is in the roster");
  return *d;
}

bool fits(const AcceptedDesign& design, const MatchSettings& settings) {
  if (budget_refusal(design.price.items, settings.budget)) return false;
  // Without a budget, stores are not looked at.
  return !settings.budget || !stores_refusal(design);
}

std::optional<AcceptedDesign> stock_design_for(const MatchSettings& settings) {
  if (settings.career) {
    // Checked once per process: the lobby asks at every change of a career
    // lobby, on the server thread.
    static const AcceptedDesign starter = [] {
      auto checked = check_design(sim::starter::recruit().to_json());
      if (!checked) sim::panic("the starter design is valid");
      return std::move(*checked);
    }();
    return starter;
  }
  AcceptedDesign standard = stock_design();
  // The standard tank wins whenever it fits, even if a dearer design would fit too.
  if (fits(standard, settings)) return standard;
  return best_fitting(settings);
}

std::vector<AcceptedDesign> bot_choices(const MatchSettings& settings) {
  std::vector<AcceptedDesign> out;
  for (StockDesign kind : bot_kinds(settings.bot_vehicles, settings.bot_skill))
    if (const AcceptedDesign* d = roster_design(kind); d && fits(*d, settings)) out.push_back(*d);
  if (!out.empty()) return out;
  // The budget can rule out the whole class asked for. Then one design from anywhere in the roster
  // stands in, so Heavy bots may drive something light; the list is empty only if no stock design
  // fits.
  if (auto best = best_fitting(settings)) out.push_back(std::move(*best));
  return out;
}

}  // namespace net
