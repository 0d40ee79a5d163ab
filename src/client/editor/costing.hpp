#pragma once
// What the design costs while it is edited: the price of the whole design,
// kept per revision and held while the player drags; the price of the part
// under the pointer with what it carries; the price of one painted armour
// region; and how a price stands against the budget aimed at.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "client/selection/picked.hpp"
#include "sim/geom/geom.hpp"

namespace sim::cost {
struct PriceBreakdown;
struct PriceItem;
enum class Group : std::uint8_t;
}  // namespace sim::cost

namespace client {

class EditorState;

// The price of the edited design, held by the application.
struct CostCache {
  std::shared_ptr<const sim::cost::PriceBreakdown> breakdown;  // none until first priced
  std::uint64_t revision = 0;  // the editor's revision it was priced at
  double total = 0.0;          // the sum of the items' prices, in item order
  std::uint64_t priced = 0;    // how many times it was priced

  // Prices the editor's compiled design again when the cache is empty, or
  // when it is behind and `hold` (a drag, resize or scaling under way) is not
  // set; whether it priced.
  bool refresh(const EditorState& editor, bool hold);
};

// The budget a price is held against.
struct Target {
  struct Lobby {
    std::optional<std::uint32_t> budget;  // set by the lobby's host
    bool operator==(const Lobby&) const = default;
  };
  struct Own {
    std::optional<std::uint32_t> budget;  // the player's own, from the cost window
    bool operator==(const Own&) const = default;
  };
  struct Career {
    std::optional<std::uint32_t> budget;  // the career's research
    bool operator==(const Career&) const = default;
  };
  std::variant<Lobby, Own, Career> value = Own{};

  // "the lobby has no budget", "{}, the lobby's budget", the budget's own
  // text, "{}, the career's budget".
  std::string text() const;

  bool operator==(const Target&) const = default;
};

namespace costing {

// Whole credits as the designer shows the breakdown's prices: the total
// rounded once (half away from zero, as `thousands` writes it), each kind of
// part's credits adding up to it and each item's to its kind's
// (sim::parts_of_total), so that every list of prices adds up to the figure
// beside it and an item reads the same in every list.
struct ShownCredits {
  std::int64_t total = 0;
  std::vector<std::pair<sim::cost::Group, std::int64_t>> groups;  // as PriceBreakdown::by_group lists them
  std::vector<std::int64_t> items;                                // per item, in item order

  // The credits shown for that kind of part; 0 for one not listed.
  std::int64_t of(sim::cost::Group group) const;
};
ShownCredits shown_credits(std::span<const sim::cost::PriceItem> items);

// The price of a part with what it carries (a rack with its rounds, a mount
// with its armour, drive and guns), from the cached items: its label and
// credits (the sum of its items' shown credits); none when no item prices
// it. A crew station costs 400 credits.
std::optional<std::pair<std::string, double>> part_price(const EditorState& editor,
                                                         std::span<const sim::cost::PriceItem> items,
                                                         const Picked& part);
// The painted armour region under the point (hull frame) in the scope being
// edited, weighed by its area less its holes: "{}: {} m² ({} kg)" and its
// price; none for empty or outside.
std::optional<std::pair<std::string, double>> region_price_at(const EditorState& editor, sim::Vec2 point);
// "{} cr over", "{} cr left ({} % used)" or "no budget", and whether over.
std::pair<std::string, bool> standing(double price, std::optional<std::uint32_t> budget);

}  // namespace costing

}  // namespace client
