/*
 * Prices a design against the budget that applies and leads from a priced item back to the part it
 * stands for. cost_target chooses whose budget counts and budget_of reads the number out of it,
 * while preset_click works out a new budget that set_design_budget stores. Price items name parts
 * by their place in the compiled vehicle, whereas the editor selects by place in the design, so
 * item_part translates between the two and select_item acts on the result. An empty budget means
 * no limit throughout.
 */
#include "client/windows/cost.hpp"

#include <algorithm>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "client/windows/context.hpp"
#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/stores.hpp"
#include "client/editor/wheels.hpp"
#include "net/protocol/settings.hpp"
#include "sim/core/format.hpp"
#include "sim/career/research.hpp"
#include "sim/vehicle/part.hpp"
#include "sim/vehicle/price.hpp"

namespace client::windows {

Target cost_target(const Context& c) {
  // Both are needed: with the checks switched on but no career loaded, the lobby's or the player's
  // own budget applies.
  if (c.career_checks && c.career)
    return Target{Target::Career{sim::Research::from_bought(c.career->bought).budget}};
  // This tests the pointer, not the budget behind it: a lobby that sets no limit still gives a
  // Lobby target and does not fall back to the player's own budget.
  if (c.lobby_budget) return Target{Target::Lobby{*c.lobby_budget}};
  return Target{Target::Own{c.design_budget}};
}

std::optional<std::uint32_t> budget_of(const Target& target) {
  // Every alternative of the target needs a budget member that converts to the optional returned
  // here.
  return std::visit([](const auto& t) { return t.budget; }, target.value);
}

std::size_t selected_preset(std::optional<std::uint32_t> budget) {
  return static_cast<std::size_t>(net::budget::preset_of(budget));
}

std::optional<std::uint32_t> preset_click(std::size_t preset, std::optional<std::uint32_t> budget) {
  // A click on the selected button changes nothing, so repeated clicks on "Custom" do not keep
  // adding once it is the one shown. A preset past the names is ignored in the same way.
  if (preset == selected_preset(budget) || preset >= preset_names.size()) return budget;
  // The capped presets come first in the row, in the order of caps, so the button's place is also
  // the index of its cap.
  if (preset < net::budget::caps.size()) return net::budget::caps[preset];
  if (preset == static_cast<std::size_t>(net::BudgetPreset::Unlimited)) return std::nullopt;
  if (!budget) return 45000;
  constexpr std::uint32_t step = 5000, top = std::numeric_limits<std::uint32_t>::max();
  // The comparison subtracts from the top because adding first could wrap round to a small budget.
  // 60,000 becomes 65,000, while 4,294,965,000 is above 4,294,962,295 and so gives the top value.
  return *budget > top - step ? top : *budget + step;
}

void set_design_budget(Context& c, std::optional<std::uint32_t> budget) {
  // An unchanged budget must not ask for the settings to be written again.
  if (c.design_budget == budget) return;
  c.design_budget = budget;
  c.asked.save_settings = true;
}

std::string group_title(std::string_view name, double sum, double share) {
  // The share comes in as a fraction, so 0.4 prints as 40. The widths are minimums: a longer name
  // pushes the columns after it to the right instead of being cut.
  return fmt::format("{:<15} {:>8} cr  {:>3} %", name, sim::cost::thousands(sum), sim::fixed(share * 100.0, 0));
}

namespace {

// Finds the design entry a compiled one came from by comparing values; stored gets the design's
// type out of the compiled entry. Of several equal entries the first is returned, so with
// identical tanks at 1 and 3 either one leads to 1.
template <class T, class Compiled>
std::optional<std::size_t> same_as(const std::vector<T>& design, const std::vector<Compiled>& compiled,
                                   std::uint32_t n, auto stored) {
  if (n >= compiled.size()) return std::nullopt;
  const auto at = std::ranges::find_if(design, [&](const T& d) { return d == stored(compiled[n]); });
  if (at == design.end()) return std::nullopt;
  return static_cast<std::size_t>(at - design.begin());
}

// Turns carried::compiled_index round by trying each design index until one maps to n; none is
// returned when no store does.
std::optional<std::size_t> first_store(const sim::Blueprint& design, StoreKind kind, std::size_t count, std::uint32_t n) {
  for (std::size_t i = 0; i < count; ++i)
    if (carried::compiled_index(design, kind, i) == n) return i;
  return std::nullopt;
}

}  // namespace

std::optional<Picked> item_part(const EditorState& editor, const sim::cost::PriceItem& item) {
  if (!item.part) return std::nullopt;
  const sim::Blueprint& d = editor.design;
  const sim::Vehicle& v = editor.compiled.vehicle;
  using P = sim::Part;
  using K = Picked::Kind;
  const auto of = [](K kind, std::optional<std::size_t> i) {
    return i ? std::optional(Picked::of(kind, *i)) : std::nullopt;
  };
  const auto self = [](const auto& x) -> const auto& { return x; };
  return std::visit(
      [&]<class T>(const T& p) -> std::optional<Picked> {
        if constexpr (std::is_same_v<T, P::MountArmour>) return Picked::of(K::Mount, p.index);
        else if constexpr (std::is_same_v<T, P::Gun>) {
          // The item's gun number counts across the whole vehicle, while a picked gun is a mount
          // and a slot. If mount 0 lists guns 0 and 1 and mount 1 lists gun 2, number 2 becomes
          // slot 0 of mount 1.
          for (std::size_t m = 0; m < v.mounts.size(); ++m) {
            const auto at = std::ranges::find(v.mounts[m].guns, p.index);
            if (at != v.mounts[m].guns.end())
              return Picked::gun(m, static_cast<std::size_t>(at - v.mounts[m].guns.begin()));
          }
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, P::Engine>) return Picked::of(K::Engine, p.index);
        else if constexpr (std::is_same_v<T, P::Track>) return Picked::of(K::Track, p.index);
        else if constexpr (std::is_same_v<T, P::Door>)
          return p.index < v.doors.size() ? std::optional(Picked::of(K::Door, v.doors[p.index].index)) : std::nullopt;
        else if constexpr (std::is_same_v<T, P::Wheel>) {
          // Wheels are searched from the design's side, and the first one that maps to the priced
          // vehicle wheel is picked.
          for (std::size_t i = 0; i < d.wheels.size(); ++i)
            if (wheels::vehicle_wheel(d.wheels, i) == p.index) return Picked::of(K::Wheel, i);
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, P::Rack>)
          return of(K::Rack, first_store(d, StoreKind::Rack, d.racks.size(), p.index));
        else if constexpr (std::is_same_v<T, P::ScrapBin>)
          return of(K::ScrapBin, first_store(d, StoreKind::ScrapBin, d.scrap_bins.size(), p.index));
        else if constexpr (std::is_same_v<T, P::Tank>) return of(K::Tank, same_as(d.tanks, v.tanks, p.index, self));
        else if constexpr (std::is_same_v<T, P::MedBay>)
          return of(K::MedBay, same_as(d.medbays, v.medbays, p.index, self));
        else if constexpr (std::is_same_v<T, P::Arm>) return of(K::Arm, same_as(d.arms, v.arms, p.index, self));
        else if constexpr (std::is_same_v<T, P::Rail>)
          return of(K::Rail, same_as(d.rails, v.rails, p.index, [](const sim::CompiledRail& r) -> const sim::Rail& {
                      // A compiled rail wraps the design's rail, and only that inner part can be
                      // compared with the design's list.
                      return r.rail;
                    }));
        else return std::nullopt;  // the hull's armour is no one part
      },
      item.part->value);
}

bool select_item(EditorState& editor, const sim::cost::PriceItem& item, std::string& status) {
  const std::optional<Picked> part = item_part(editor, item);
  if (!part) {
    // The selection stays as it was; only the status line tells the player why.
    status = fmt::format("{}: not one part that can be selected", item.name);
    return false;
  }
  editor.select_picked(*part);
  status = fmt::format("Selected: {}", item.name);
  return true;
}

}  // namespace client::windows
