#pragma once
// The Cost window: what the design costs against the budget it is aimed at,
// where the money goes by kind of part and which items are dearest. The
// model here works without a window: the target that applies, the budget
// presets and what a click on one sets, and the part an item prices.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/editor/costing.hpp"
#include "client/selection/picked.hpp"

namespace sim::cost {
struct PriceItem;
}
namespace client {
class EditorState;
}  // namespace client

namespace client::windows {

struct Context;

// The budget the design is priced against: the career's research while the
// designer checks against a loaded career, else the lobby's while connected
// to a server, else the player's own.
Target cost_target(const Context& c);
std::optional<std::uint32_t> budget_of(const Target& target);

// The five buttons of the preset row: "Light", "Medium", "Heavy", "Unlimited", "Custom".
inline constexpr std::array<std::string_view, 5> preset_names{"Light", "Medium", "Heavy", "Unlimited", "Custom"};
// The button shown selected for a budget.
std::size_t selected_preset(std::optional<std::uint32_t> budget);
// What a click on the preset sets: its budget; "Custom" the budget plus
// 5,000 cr (held at the largest budget a 32-bit number holds), or 45,000
// without one. A click on the selected button gives the budget unchanged.
std::optional<std::uint32_t> preset_click(std::size_t preset, std::optional<std::uint32_t> budget);
// The player's own budget set and, when it changed, the settings file
// asked to be written.
void set_design_budget(Context& c, std::optional<std::uint32_t> budget);

// The title of a kind's section: the name in 15 columns, the credits in 8,
// the share in 3: "armour             1,200 cr   40 %".
std::string group_title(std::string_view name, double sum, double share);

// The design part a price item prices, when there is one to select.
std::optional<Picked> item_part(const EditorState& editor, const sim::cost::PriceItem& item);
// A click on an item's name: selects its part ("Selected: {}") or says it
// is "{}: not one part that can be selected". Whether it selected.
bool select_item(EditorState& editor, const sim::cost::PriceItem& item, std::string& status);

// The window's body.
void cost_body(Context& c);

}  // namespace client::windows
