#pragma once
// Small routines several designer windows (and the canvas) share: the line
// telling whether a turret or the hull carries a content item, the words
// explaining a loader's timing and capitalising a word.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sim {
struct Blueprint;
struct CompiledRack;
struct LoadingEstimate;
}  // namespace sim

namespace client::crew_panel {

// What can ride in a turret: a crew station, a rack or a scrap bin.
enum class Carried : std::uint8_t { Station = 0, Rack = 1, ScrapBin = 2 };

// The words of `carried_line`: the line and its hover text (empty for the hull's line).
struct CarriedWords {
  std::string text;
  std::string hover;
  bool operator==(const CarriedWords&) const = default;
};
CarriedWords carried_words(const sim::Blueprint& design, Carried kind, std::size_t index);
// One weak line telling whether a turret or the hull carries the item.
void carried_line(const sim::Blueprint& design, Carried kind, std::size_t index);

// The text explaining a loader's timing: the round, the rack he fetches
// from, the walk, the trip and the rounds a trip.
std::string walk_words(const sim::LoadingEstimate& estimate, std::span<const sim::CompiledRack> racks);

}  // namespace client::crew_panel

namespace client::doors_panel {

// The text with its first character upper-cased by its full Unicode
// mapping ("hatch" gives "Hatch"); the rest unchanged; empty stays empty.
std::string capital(std::string_view text);

}  // namespace client::doors_panel
