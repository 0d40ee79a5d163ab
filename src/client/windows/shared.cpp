/*
 * Builds the sentences several windows show about what a turret carries and how a loader is timed.
 * carried_words looks up the item's mount and picks the turret's or the hull's sentence, and
 * carried_line draws that as one weak line. walk_words fills its sentence from a loading estimate
 * and the compiled racks, while capital hands its text on to doors_ui. Nothing is kept between
 * calls.
 */
#include "client/windows/shared.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include "client/ui/widgets.hpp"
#include "client/drawings/doors_ui.hpp"
#include "sim/core/format.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"

namespace client::crew_panel {

namespace {

// The index is checked against its own list first, so an item that is not in the design reads the
// same as one without a mount: no carrier.
std::optional<std::size_t> carrier_of(const sim::Blueprint& d, Carried kind, std::size_t i) {
  switch (kind) {
    case Carried::Station:
      if (i < d.stations.size() && d.stations[i].mount) return *d.stations[i].mount;
      return std::nullopt;
    case Carried::Rack: return i < d.racks.size() ? d.racks[i].mount : std::nullopt;
    case Carried::ScrapBin: return i < d.scrap_bins.size() ? d.scrap_bins[i].mount : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

CarriedWords carried_words(const sim::Blueprint& design, Carried kind, std::size_t index) {
  const std::optional<std::size_t> m = carrier_of(design, kind, index);
  // A mount index past the end of the mounts falls through to the hull's words, so a name is read
  // only from a mount that exists.
  if (m && *m < design.mounts.size())
    return {fmt::format("Carried by turret '{}': it turns with it. Drag it out of the turret to hand it to the hull.",
                        design.mounts[*m].name),
            "Its place above is where it stands with the turret at rest; the design keeps it in the turret's frame, "
            "so moving or turning the turret moves it too."};
  return {"Part of the hull. Drop it wholly inside a turret for the turret to carry it.", {}};
}

void carried_line(const sim::Blueprint& design, Carried kind, std::size_t index) {
  const CarriedWords words = carried_words(design, kind, index);
  ui::widgets::weak_text(words.text);
  if (!words.hover.empty()) ui::widgets::tooltip(words.hover);
}

std::string walk_words(const sim::LoadingEstimate& e, std::span<const sim::CompiledRack> racks) {
  if (!e.rack) return fmt::format("Timed for {}: rounds at hand (no racks: unlimited ammunition).", e.round);
  // The estimate's rack is an index into `racks`; one beyond their end gives the words "a rack" in
  // place of a name.
  const std::string rack = *e.rack < racks.size() ? fmt::format("'{}'", racks[*e.rack].rack.name) : "a rack";
  return fmt::format(
      "Timed for {}. The loader fetches from {}, {} m each way: {} s a trip with {} round{}. The gun waits for him "
      "when the trip takes longer than the handling.",
      e.round, rack, sim::fixed(e.walk, 1), sim::fixed(e.trip, 1), e.per_trip,
      e.per_trip == 1 ? "" : "s");
}

}  // namespace client::crew_panel

namespace client::doors_panel {

std::string capital(std::string_view text) { return doors_ui::capital(text); }

}  // namespace client::doors_panel
