// A status line that names a part stays only while the part stands as it
// named it.
#include <string>
#include <string_view>
#include <utility>

#include "client/editor/editor_state.hpp"
#include "sim/core/json.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace client {

namespace {

// An index past the end gives an empty string instead of a read outside the list, and record_of
// passes that on as its sign for a missing part.
template <class T>
std::string record_text(const std::vector<T>& list, std::size_t i) {
  return i < list.size() ? sim::json::to_string(list[i]) : std::string();
}

// The part's record in its design-file form; empty when the design has no such part.
std::string record_of(const sim::Blueprint& d, Picked p) {
  switch (p.kind) {
    case Picked::Kind::Gun:
      // A gun is reached in steps: p.index names a mount, the mount names a turret design, and
      // p.slot names a gun of that turret. The first two are checked here because both are used as
      // subscripts; record_text checks the slot.
      if (p.index >= d.mounts.size() || d.mounts[p.index].turret >= d.turrets.size()) return "";
      return record_text(d.turrets[d.mounts[p.index].turret].guns, p.slot);
    case Picked::Kind::Engine: return record_text(d.engines, p.index);
    case Picked::Kind::Track: return record_text(d.tracks, p.index);
    case Picked::Kind::Mount: return record_text(d.mounts, p.index);
    case Picked::Kind::Tank: return record_text(d.tanks, p.index);
    case Picked::Kind::Rack: return record_text(d.racks, p.index);
    case Picked::Kind::Station: return record_text(d.stations, p.index);
    case Picked::Kind::Arm: return record_text(d.arms, p.index);
    case Picked::Kind::Rail: return record_text(d.rails, p.index);
    case Picked::Kind::Door: return record_text(d.doors, p.index);
    case Picked::Kind::Wheel: return record_text(d.wheels, p.index);
    case Picked::Kind::MedBay: return record_text(d.medbays, p.index);
    case Picked::Kind::ScrapBin: return record_text(d.scrap_bins, p.index);
  }
  return "";
}

}  // namespace

// The record is taken from the design as it stands at this call, so an edit that the line reports
// must already be in the design.
void EditorState::say_part(std::string& status, std::string line, Picked part) {
  status = line;
  said_part = SaidPart{part, std::move(line), record_of(design, part)};
}

// Returns true just when it has replaced the status line.
bool EditorState::check_said_part(std::string& status, std::string_view instead) {
  if (!said_part) return false;
  // Other text has taken the status line since, so that text stays and the part is forgotten.
  if (status != said_part->line) {
    said_part.reset();
    return false;
  }
  // The part is looked up again by its index. If door 1 of three is erased and door 2 moves down
  // to index 1, the record there differs and the line goes.
  const std::string now = record_of(design, said_part->part);
  if (!now.empty() && now == said_part->record) return false;
  said_part.reset();
  status = instead;
  return true;
}

}  // namespace client
