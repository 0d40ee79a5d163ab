// Part kinds as the selection names them, and counting them in words.
#include "client/selection/selection.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "client/selection/geometry.hpp"
#include "client/sketch/scope.hpp"
#include "sim/design/design.hpp"

namespace client {

using select::arc_end;
using select::arc_start;
using select::holds;
using select::is_full;
using select::near_any;
using sim::Vec2;

// ---- Part kinds ------------------------------------------------------------------------

SelPart sel_part_of(PartKind kind, std::size_t index) {
  // The table is indexed by the numeric value of PartKind, whose order differs from SelPart::Kind:
  // ScrapBin and MedBay stand at 6 and 7 here but come last in SelPart::Kind. A plain cast between
  // the two enums would therefore turn a scrap bin into a station. A new PartKind needs its entry
  // at the matching place, since the lookup has no bounds check.
  constexpr SelPart::Kind by_part_kind[] = {
      SelPart::Kind::Engine,  SelPart::Kind::Track, SelPart::Kind::Mount,    SelPart::Kind::Gun,
      SelPart::Kind::Tank,    SelPart::Kind::Rack,  SelPart::Kind::ScrapBin, SelPart::Kind::MedBay,
      SelPart::Kind::Station, SelPart::Kind::Arm,   SelPart::Kind::Rail,     SelPart::Kind::Door,
      SelPart::Kind::Wheel};
  return {by_part_kind[static_cast<std::size_t>(kind)], index};
}

// The inverse of the table above, written as a switch without a default so that a compiler can
// warn when a SelPart::Kind is added but not handled.
PartKind part_kind_of(SelPart::Kind kind) {
  switch (kind) {
    case SelPart::Kind::Engine: return PartKind::Engine;
    case SelPart::Kind::Track: return PartKind::Track;
    case SelPart::Kind::Mount: return PartKind::Mount;
    case SelPart::Kind::Gun: return PartKind::Gun;
    case SelPart::Kind::Tank: return PartKind::Tank;
    case SelPart::Kind::Rack: return PartKind::Rack;
    case SelPart::Kind::Station: return PartKind::Station;
    case SelPart::Kind::Arm: return PartKind::Arm;
    case SelPart::Kind::Rail: return PartKind::Rail;
    case SelPart::Kind::Door: return PartKind::Door;
    case SelPart::Kind::Wheel: return PartKind::Wheel;
    case SelPart::Kind::MedBay: return PartKind::MedBay;
    case SelPart::Kind::ScrapBin: return PartKind::ScrapBin;
  }
  // Reached only by a value outside the enumerators; it gives the function a result on that path
  // too.
  return PartKind::Engine;
}

SelPart sel_part_of(const Picked& p) {
  // A gun is identified by its slot, so its index is dropped here; the other picks keep their
  // index and only have their kind translated.
  if (p.kind == Picked::Kind::Gun) return {SelPart::Kind::Gun, p.slot};
  return sel_part_of(part_kind_of(p.kind), p.index);
}

void count_words(std::vector<std::string>& groups, std::size_t n, std::string_view singular,
                 std::string_view plural) {
  if (n == 1) groups.push_back(fmt::format("1 {}", singular));
  else if (n > 1) groups.push_back(fmt::format("{} {}", n, plural));
}

void count_parts(std::vector<std::string>& groups, std::span<const SelPart> parts) {
  // Rows follow the numeric order of PartKind, the same order as by_part_kind, because the counts
  // below are indexed by it.
  constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"engine", "engines"},         {"track", "tracks"},
      {"mount", "mounts"},           {"gun", "guns"},
      {"fuel tank", "fuel tanks"},   {"rack", "racks"},
      {"scrap bin", "scrap bins"},   {"med bay", "med bays"},
      {"crew station", "crew stations"}, {"loader arm", "loader arms"},
      {"rail", "rails"},             {"door", "doors"},
      {"wheel", "wheels"}};
  std::size_t counts[std::size(names)] = {};
  for (const SelPart& p : parts) ++counts[static_cast<std::size_t>(part_kind_of(p.kind))];
  // Walking the table rather than the parts makes the wording independent of selection order:
  // wheel, engine, wheel gives "1 engine", "2 wheels". Zero counts are passed on too, and
  // count_words drops them.
  for (std::size_t k = 0; k < std::size(names); ++k) count_words(groups, counts[k], names[k].first, names[k].second);
}


}  // namespace client
