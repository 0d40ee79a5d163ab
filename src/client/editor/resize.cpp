/*
 * Small tables and searches that the ways of sizing a part share. An end handle's number is turned
 * into a dimension, a name and a drag handle, and a design problem is reduced to a key that stays
 * equal while only its figures change. EditorState::sizable decides which part may be sized in the
 * open scope, and find_twin looks up the part that mirrors it so that both can change together.
 * Nothing here edits the design. Both lookups answer with nullopt when there is no suitable part,
 * so callers must test the result.
 */
#include "client/editor/resize.hpp"

#include <cmath>

#include "client/editor/automation.hpp"
#include "client/editor/carried.hpp"
#include "client/editor/crew.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/stores.hpp"
#include "client/sketch/scope.hpp"

namespace client {

using sim::Vec2;

std::string_view name_of(SizeDim dim) {
  // In the order of SizeDim's values, because the enum value is the index. A new dimension needs
  // its name at the same position here.
  constexpr std::string_view names[] = {"length",        "width",         "power",        "calibre",
                                        "barrel length", "breech length", "recoil length"};
  return names[static_cast<std::size_t>(dim)];
}

SizeDim dim_of_end(std::uint8_t k) {
  // Indexed by the end handle's k. Both ends of an engine change its power, so 0 and 1 give the
  // same dimension. A k of 6 or more is read as 5, the calibre, which keeps the index inside the
  // table. The names in end_name follow the same order and the same rule.
  constexpr SizeDim dims[] = {SizeDim::Power,        SizeDim::Power,        SizeDim::BarrelLength,
                              SizeDim::BreechLength, SizeDim::RecoilLength, SizeDim::Calibre};
  return dims[k < 6 ? k : 5];
}

std::string_view end_name(std::uint8_t k) {
  constexpr std::string_view names[] = {"power", "power", "barrel length", "breech length", "recoil length", "calibre"};
  return names[k < 6 ? k : 5];
}

std::string_view size_hint(Picked::Kind kind) {
  switch (kind) {
    case Picked::Kind::Mount:
      return "its size is its turret design's drawing: draw it, or use the Scale tool and dimensions in the design";
    case Picked::Kind::Station: return "a crew station has no size";
    case Picked::Kind::Arm: return "its reach is set by its blue knob or the Reach field";
    case Picked::Kind::Rail: return "drag its points to reshape it";
    case Picked::Kind::Door: return "its width is set by the squares at its ends or the Width field";
    default: return "";
  }
}

IssueKey IssueKey::of(const sim::Issue& issue) {
  // A digit opens a number and writes one "#"; the digits, points and commas that follow are
  // swallowed until another character ends it. "1,200 kg over 3.5 m" becomes "# kg over # m". So a
  // warning whose figure changes with each pointer move still compares equal to itself. A full
  // stop right after a number is swallowed too.
  std::string masked;
  bool in_number = false;
  for (const char c : issue.text) {
    const bool digit = c >= '0' && c <= '9';
    if (in_number && (digit || c == '.' || c == ',')) continue;
    if (digit) {
      masked += '#';
      in_number = true;
      continue;
    }
    masked += c;
    in_number = false;
  }
  // The subject and kind stay in the key, so the same sentence about two different parts gives two
  // keys.
  return {issue.subject, std::move(masked), issue.kind};
}

std::vector<IssueKey> IssueKey::all(std::span<const sim::Issue> issues) {
  std::vector<IssueKey> out;
  out.reserve(issues.size());
  for (const sim::Issue& i : issues) out.push_back(of(i));
  return out;
}

Handle handle_of(const SizeHandle& h) {
  if (h.kind == SizeHandle::Kind::Box) return Handle::box(h.sx, h.sy);
  return Handle::end(static_cast<std::int8_t>(h.k));
}

std::optional<std::pair<Picked, PartKind>> EditorState::sizable() const {
  // While a drag lasts its own part is the answer, whatever the selection or scope says by then,
  // so the handles stay with the part being dragged.
  if (resize_drag) return std::pair{resize_drag->picked, part_kind_of(resize_drag->picked.kind)};
  if (selection_live()) return std::nullopt;
  const auto p = picked();
  if (!p) return std::nullopt;
  switch (p->kind) {
    case Picked::Kind::Gun:
      // A gun is sized only inside a turret's scope, and the kinds below only in the hull's. Kinds
      // that fall to the default have no size handles; size_hint has a sentence for several of
      // them.
      if (scope.turret) return std::pair{*p, PartKind::Gun};
      return std::nullopt;
    case Picked::Kind::Engine:
    case Picked::Kind::Track:
    case Picked::Kind::Tank:
    case Picked::Kind::Rack:
    case Picked::Kind::ScrapBin:
    case Picked::Kind::MedBay:
    case Picked::Kind::Wheel:
      if (scope.is_hull()) return std::pair{*p, part_kind_of(p->kind)};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

namespace {

bool close(Vec2 a, Vec2 b, double tolerance) { return sim::geom::length(a - b) < tolerance; }
// True when the two angles are mirror images across the hull's long axis, give or take full turns:
// 30 and 330 degrees add up to 360, which wraps to 0.
bool whole_turn(double a, double b) { return std::fabs(wrap_angle(a + b)) < 1e-6; }

// The first index but `self` whose entry matches.
template <class T, class Match>
std::optional<std::size_t> first_other(const std::vector<T>& list, std::size_t self, Match match) {
  for (std::size_t j = 0; j < list.size(); ++j)
    if (j != self && match(list[j])) return j;
  return std::nullopt;
}

}  // namespace

std::optional<Picked> EditorState::find_twin(const Picked& part) const {
  // With symmetry off no part has a twin, so an edit touches the picked part alone. With it on,
  // each case looks for another part of the same kind at the mirrored place and takes the first
  // match. An index past the end of its list gives nullopt in the cases that look it up here.
  if (!symmetry) return std::nullopt;
  const sim::Blueprint& d = design;
  const std::size_t i = part.index;
  const auto as = [&](Picked::Kind kind, std::optional<std::size_t> j) -> std::optional<Picked> {
    if (!j) return std::nullopt;
    return Picked::of(kind, *j);
  };
  switch (part.kind) {
    case Picked::Kind::Gun: {
      // The twin of a gun is another slot of the same turret design, so the result keeps the
      // mount's index and changes only the slot.
      if (i >= d.mounts.size() || d.mounts[i].turret >= d.turrets.size()) return std::nullopt;
      const auto& guns = d.turrets[d.mounts[i].turret].guns;
      if (part.slot >= guns.size()) return std::nullopt;
      const sim::GunSlot& g = guns[part.slot];
      const auto j = first_other(guns, part.slot, [&](const sim::GunSlot& o) {
        return close(o.offset, mirrored(g.offset), 1e-6) && std::fabs(o.angle + g.angle) < 1e-6;
      });
      if (!j) return std::nullopt;
      return Picked::gun(i, *j);
    }
    case Picked::Kind::Engine: {
      if (i >= d.engines.size()) return std::nullopt;
      const sim::Engine& e = d.engines[i];
      return as(part.kind, first_other(d.engines, i, [&](const sim::Engine& o) {
                  // The power is compared exactly, so two mirrored engines whose powers differ at
                  // all are not twins and are sized separately.
                  return close(o.pos, mirrored(e.pos), 1e-6) && whole_turn(o.angle, e.angle) && o.power == e.power;
                }));
    }
    case Picked::Kind::Track: {
      if (i >= d.tracks.size()) return std::nullopt;
      const sim::Track& t = d.tracks[i];
      return as(part.kind, first_other(d.tracks, i, [&](const sim::Track& o) {
                  return close(o.a, mirrored(t.a), 1e-6) && close(o.b, mirrored(t.b), 1e-6) &&
                         std::fabs(o.width - t.width) < 1e-9;
                }));
    }
    case Picked::Kind::Mount: {
      if (i >= d.mounts.size()) return std::nullopt;
      const sim::Mount& m = d.mounts[i];
      return as(part.kind, first_other(d.mounts, i, [&](const sim::Mount& o) {
                  // Two mounts pair up only when they carry the same turret design and exactly one
                  // of them is mirrored.
                  return o.turret == m.turret && o.mirrored != m.mirrored && close(o.pivot, mirrored(m.pivot), 1e-6);
                }));
    }
    case Picked::Kind::Station: {
      // The station of the mirrored role (the other gun's loader, a spare)
      // at the mirrored place: the loader and the gunner of one gun stand
      // mirrored either side of its breech, and so do the driver and the
      // commander, and are no twins.
      const auto at = i < d.stations.size() ? carried::station_placed(d, i) : std::nullopt;
      // A part on the centre line is its own mirror image and has no twin. The arms, doors and
      // wheels below are tested the same way before their search.
      if (!at || std::fabs(at->y) < axis_tolerance) return std::nullopt;
      const std::optional<sim::CrewRole> role = crew::mirror_role(d.stations[i].role, d.mounts);
      if (!role) return std::nullopt;
      for (std::size_t j = 0; j < d.stations.size(); ++j)
        if (const auto other = carried::station_placed(d, j);
            j != i && other && d.stations[j].role == *role && close(*other, mirrored(*at), 1e-6))
          return Picked::of(part.kind, j);
      return std::nullopt;
    }
    case Picked::Kind::Arm: {
      if (i >= d.arms.size() || std::fabs(d.arms[i].pos.y) < axis_tolerance) return std::nullopt;
      const Vec2 m = mirrored(d.arms[i].pos);
      return as(part.kind, first_other(d.arms, i, [&](const sim::LoaderArm& o) { return close(o.pos, m, 1e-6); }));
    }
    case Picked::Kind::Door: {
      if (i >= d.doors.size() || std::fabs(d.doors[i].pos.y) < axis_tolerance) return std::nullopt;
      const Vec2 m = mirrored(d.doors[i].pos);
      return as(part.kind, first_other(d.doors, i, [&](const sim::Door& o) { return close(o.pos, m, 1e-4); }));
    }
    case Picked::Kind::Wheel: {
      if (i >= d.wheels.size() || std::fabs(d.wheels[i].pos.y) < axis_tolerance) return std::nullopt;
      const Vec2 m = mirrored(d.wheels[i].pos);
      return as(part.kind, first_other(d.wheels, i, [&](const sim::Wheel& o) { return close(o.pos, m, 1e-4); }));
    }
    case Picked::Kind::MedBay: {
      if (i >= d.medbays.size()) return std::nullopt;
      const sim::MedBay& b = d.medbays[i];
      return as(part.kind, first_other(d.medbays, i, [&](const sim::MedBay& o) {
                  // Place, angle and both sizes must agree, so two bays that merely stand opposite
                  // each other are not changed together.
                  return close(o.pos, mirrored(b.pos), 1e-6) && whole_turn(o.angle, b.angle) &&
                         std::fabs(o.length - b.length) < 1e-9 && std::fabs(o.width - b.width) < 1e-9;
                }));
    }
    case Picked::Kind::Rail:
      if (const auto t = automation::rail_twin(d.rails, i)) return Picked::of(part.kind, t->first);
      return std::nullopt;
    case Picked::Kind::Tank: return as(part.kind, stores::store_twin(d, StoreKind::Tank, i));
    case Picked::Kind::Rack: return as(part.kind, stores::store_twin(d, StoreKind::Rack, i));
    case Picked::Kind::ScrapBin: return as(part.kind, stores::store_twin(d, StoreKind::ScrapBin, i));
  }
  return std::nullopt;
}

}  // namespace client
