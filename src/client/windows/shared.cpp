#include "client/windows/shared.hpp"

#include <type_traits>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/ui/widgets.hpp"
#include "client/drawings/doors_ui.hpp"
#include "sim/core/format.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/door.hpp"
#include "sim/vehicle/issue.hpp"

namespace client::crew_panel {

namespace {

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
  if (m && *m < design.mounts.size())
    return {fmt::format("Carried by turret '{}': it turns with it. Drag it out of the turret to hand it to the hull.",
                        design.mounts[*m].name),
            "Its place above is where it stands with the turret at rest; the design keeps it in the turret's frame, "
            "so moving or turning the turret moves it too."};
  return {"Part of the hull. Drop it wholly inside a turret for the turret to carry it.", {}};
}

void carried_line(const app::TavroselApp& app, Carried kind, std::size_t index) {
  const CarriedWords words = carried_words(app.editor.design, kind, index);
  ui::widgets::weak_text(words.text);
  if (!words.hover.empty()) ui::widgets::tooltip(words.hover);
}

std::string walk_words(const sim::LoadingEstimate& e, std::span<const sim::CompiledRack> racks) {
  if (!e.rack) return fmt::format("Timed for {}: rounds at hand (no racks: unlimited ammunition).", e.round);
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

namespace client::app {

void TavroselApp::show_subject(const sim::Subject& subject, std::optional<sim::Vec2> at) {
  const auto pick = [&](Picked::Kind kind, std::uint32_t index) { editor.select_picked(Picked::of(kind, index)); };
  std::visit(
      [&]<class K>(const K& s) {
        using S = sim::Subject;
        if constexpr (std::is_same_v<K, S::Mount>) {
          const sim::Blueprint& d = editor.design;
          if (s.index < d.mounts.size()) {
            // The editor works on the mount's turret; a gun slot chosen
            // on another mount means nothing on this one.
            if (editor.mount != s.index) editor.gun.reset();
            editor.mount = s.index;
            const std::size_t t = d.mounts[s.index].turret;
            editor.scope = t < d.turrets.size() ? Scope::of_turret(t) : Scope::hull();
          }
        } else if constexpr (std::is_same_v<K, S::Engine>) pick(Picked::Kind::Engine, s.index);
        else if constexpr (std::is_same_v<K, S::Track>) pick(Picked::Kind::Track, s.index);
        else if constexpr (std::is_same_v<K, S::Tank>) pick(Picked::Kind::Tank, s.index);
        else if constexpr (std::is_same_v<K, S::Rack>) pick(Picked::Kind::Rack, s.index);
        else if constexpr (std::is_same_v<K, S::Arm>) pick(Picked::Kind::Arm, s.index);
        else if constexpr (std::is_same_v<K, S::Rail>) pick(Picked::Kind::Rail, s.index);
        else if constexpr (std::is_same_v<K, S::Wheel>) pick(Picked::Kind::Wheel, s.index);
        else if constexpr (std::is_same_v<K, S::Door>) pick(Picked::Kind::Door, s.index);
        else if constexpr (std::is_same_v<K, S::ScrapBin>) pick(Picked::Kind::ScrapBin, s.index);
        else if constexpr (std::is_same_v<K, S::Station>) pick(Picked::Kind::Station, s.index);
        // A med bay and the whole design select nothing.
      },
      subject.value);
  // The same reset undo and redo make first.
  editor.end_interaction();
  tools.clear_pending();
  if (at && canvas_rect.proper()) {
    const double cx = 0.5 * (static_cast<double>(canvas_rect.x0) + canvas_rect.x1);
    const double cy = 0.5 * (static_cast<double>(canvas_rect.y0) + canvas_rect.y1);
    view.ox = cx - view.ppm * at->x;
    view.oy = cy + view.ppm * at->y;
  }
}

std::string TavroselApp::part_status_text(Picked::Kind kind, std::size_t index) const {
  const sim::Blueprint& d = editor.design;
  if (kind == Picked::Kind::Door && index < d.doors.size())
    return fmt::format("{} '{}' selected: drag it along its wall, drag its ends for its width",
                       doors_panel::capital(d.doors[index].width >= sim::Door::crew_width ? "door" : "hatch"),
                       d.doors[index].name);
  if (kind == Picked::Kind::Wheel && index < d.wheels.size())
    return fmt::format("The {} selected: drag it, turn it with R, drag its handles for its size",
                       EditorState::wheel_label(d.wheels, index));
  return {};
}

}  // namespace client::app
