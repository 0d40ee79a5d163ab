// The clipboard record: a turret's carried things and the record's summary.
#include "client/selection/clipboard.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "client/selection/geometry.hpp"
#include "client/selection/paint.hpp"
#include "client/selection/selection.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Vec2;

// Gathers copies by comparing mount indices, in design order. With stations on mounts 1, none, 0
// and 1, asking for mount 1 gives the first and the fourth. Things with no mount stand in the hull
// and are passed over, which is why the optional is tested before it is read.
Carried Carried::of(const sim::Blueprint& d, std::size_t mount) {
  Carried c;
  c.mount = mount;
  for (const sim::CrewStation& s : d.stations)
    if (s.mount && *s.mount == mount) c.stations.push_back(s);
  for (const sim::AmmoRack& r : d.racks)
    if (r.mount && *r.mount == mount) c.racks.push_back(r);
  for (const sim::ScrapBin& b : d.scrap_bins)
    if (b.mount && *b.mount == mount) c.scrap_bins.push_back(b);
  return c;
}

// The order of the calls is the order of the words in the text. What mounts carry is not counted,
// so a copied turret with its crew reads as one mount.
std::string Clipboard::summary() const {
  std::vector<std::string> groups;
  count_words(groups, lines.size(), "line", "lines");
  count_words(groups, arcs.size(), "arc", "arcs");
  count_words(groups, paints.size(), "painted region", "painted regions");
  count_words(groups, engines.size(), "engine", "engines");
  count_words(groups, tracks.size(), "track", "tracks");
  count_words(groups, mounts.size(), "mount", "mounts");
  count_words(groups, guns.size(), "gun", "guns");
  count_words(groups, tanks.size(), "fuel tank", "fuel tanks");
  count_words(groups, racks.size(), "ammunition rack", "ammunition racks");
  count_words(groups, scrap_bins.size(), "scrap bin", "scrap bins");
  count_words(groups, medbays.size(), "med bay", "med bays");
  count_words(groups, stations.size(), "crew station", "crew stations");
  count_words(groups, arms.size(), "loader arm", "loader arms");
  count_words(groups, rails.size(), "rail", "rails");
  count_words(groups, doors.size(), "door", "doors");
  count_words(groups, wheels.size(), "wheel", "wheels");
  count_words(groups, constraints.size(), "constraint", "constraints");
  count_words(groups, dimensions.size(), "dimension", "dimensions");
  // Relies on a count of zero adding no group.
  if (groups.empty()) return "nothing";
  return fmt::format("{}", fmt::join(groups, ", "));
}

// The anchor plays no part, since a position alone gives nothing to paste. A list added to the
// record has to be added here too, or a clipboard holding just that would count as empty.
bool Clipboard::empty() const {
  return lines.empty() && arcs.empty() && paints.empty() && engines.empty() && tracks.empty() && mounts.empty() &&
         carried.empty() && guns.empty() && tanks.empty() && racks.empty() && stations.empty() && arms.empty() &&
         rails.empty() && doors.empty() && wheels.empty() && medbays.empty() && scrap_bins.empty() &&
         constraints.empty() && dimensions.empty();
}


}  // namespace client
