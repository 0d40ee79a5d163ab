/*
 * Turns one reported issue of a design into a change of that design, chosen by the issue's kind
 * number. Most kinds end in a cut: the part's outline is built as polygons in the hull's frame and
 * carved out of the hull's drawing. Others move a mount along its gun, or shift, seat or hand over
 * an item carried by a turret. blueprint::fix edits the design it is given, while
 * blueprint::can_fix answers beforehand without touching it. For the kinds with several remedies,
 * contents::content_fixes lists the choices and contents::fix_content carries one out, checking
 * the design again as it does.
 */
#include "sim/intake/design_fixes.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "sim/armour/blueprint.hpp"
#include "sim/compiler/autoloader.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/maths.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/clear_path.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

namespace {

using Holes = std::vector<std::vector<Vec2>>;

// A held mount's fix: the room its turning parts keep from everything, and
// how far it may go (the longest side a server admits).
constexpr double clear_margin = 0.005;
constexpr double farthest_move = 20.0;

// Reads the index out of the issue's subject when the subject is of the asked kind, else gives
// nullopt. The index is not checked against any list here, so each caller compares it with the
// size of its own list before using it.
template <class Kind>
std::optional<std::size_t> subject_index(const Issue& issue) {
  if (const auto* k = std::get_if<Kind>(&issue.subject.value)) return k->index;
  return std::nullopt;
}

// The corners are built around the origin, turned, then moved to pos, so pos is the centre and the
// length runs along the angle. They go round in order, as a polygon needs: pos (10, 5), angle 0,
// length 4 and width 2 give (8, 4), (12, 4), (12, 6), (8, 6).
std::vector<Vec2> rectangle(Vec2 pos, double angle, double length, double width) {
  std::vector<Vec2> out;
  for (Vec2 c : {Vec2{-length / 2.0, -width / 2.0}, Vec2{length / 2.0, -width / 2.0}, Vec2{length / 2.0, width / 2.0},
                 Vec2{-length / 2.0, width / 2.0}})
    out.push_back(pos + c.rotated(angle));
  return out;
}

// Part outlines come as fixed arrays, while the carve takes lists of vectors.
template <std::size_t N>
std::vector<Vec2> polygon(const std::array<Vec2, N>& corners) {
  return std::vector<Vec2>(corners.begin(), corners.end());
}

// Along the rim of the openings only: a fix's openings overlap (the quads
// of a turret's armour, a wheel swept from lock to lock, a rail's strips at
// their joints), and the player edits the drawing the fix leaves.
bool carve_hull(Blueprint& d, const Holes& holes) {
  return blueprint::carve(d.lines, d.arcs, d.paints, holes, d.materials, blueprint::CutAlong::Rim);
}

// The turret's armour quads, barrels and recoil room at the mount's rest, hull frame.
Holes mount_footprint(const Blueprint& d, const Mount& m) {
  // Mirroring makes a changed copy, so the turret design itself, which other mounts may use, keeps
  // its drawing. The guns below are read from the same copy and so are mirrored with the armour.
  const Turret t = m.mirrored ? d.turrets[m.turret].mirrored() : d.turrets[m.turret];
  const Hull shape = blueprint::compile_shape(t.lines, t.arcs, t.paints, d.materials.materials);
  auto place = [&](std::span<const Vec2> quad) {
    std::vector<Vec2> out;
    for (Vec2 c : quad) out.push_back(m.pivot + c.rotated(m.rest_angle));
    return out;
  };
  Holes holes;
  // Only faces with a material other than 0 become holes: the empty rooms enclosed by the turret's
  // armour cut nothing. The second bound keeps the lookup inside face_material should it be
  // shorter than the list of faces.
  for (FaceId f = 1; f < shape.arrangement.faces.size(); ++f)
    if (f < shape.face_material.size() && shape.face_material[f] != 0)
      for (const Quad& q : shape.arrangement.fill_quads(f)) holes.push_back(place(q));
  for (const GunSlot& s : t.guns) {
    holes.push_back(place(s.barrel_outline()));
    holes.push_back(place(s.recoil_outline()));
  }
  return holes;
}

// One strip per stretch between neighbouring points, so n points give at most n - 1 strips.
// Writing the bound as i + 1 keeps an empty list from wrapping the unsigned size.
Holes rail_strips(const Rail& r) {
  Holes out;
  for (std::size_t i = 0; i + 1 < r.points.size(); ++i) {
    const Vec2 b = r.points[i], c = r.points[i + 1], d = c - b;
    const double len = geom::length(d);
    // Two points in the same place have no direction, and the division by len below would fail.
    // Written as a negation, the test also skips a length that is not a number.
    if (!(len > 1e-9)) continue;
    // The stretch's normal scaled to 0.06, half the strip's width of 0.12. From (0, 0) to (3, 4)
    // the length is 5 and g is (-0.048, 0.036).
    const Vec2 g = Vec2{-d.y, d.x} * (0.06 / len);
    out.push_back({b - g, c - g, c + g, b + g});
  }
  return out;
}

// The carried item an issue is about.
std::optional<Content> item_of(const Issue& issue) {
  if (auto i = subject_index<Subject::Station>(issue)) return Content::station(*i);
  if (auto i = subject_index<Subject::Rack>(issue)) return Content::rack(*i);
  if (auto i = subject_index<Subject::ScrapBin>(issue)) return Content::scrap_bin(*i);
  return std::nullopt;
}

// Only gunners and loaders are tied to a mount by their role; for any other role there is no
// turret to seat the person in.
std::optional<std::size_t> role_mount(const CrewRole& role) {
  if (const auto* g = std::get_if<CrewRole::Gunner>(&role.value)) return g->mount;
  if (const auto* l = std::get_if<CrewRole::Loader>(&role.value)) return l->mount;
  return std::nullopt;
}

// Slides a turret's item in a straight line towards the mean of the outline's corners and leaves
// it at the first step where it fits. The design is written only on success; when none of the
// steps fits it stays as it was.
bool move_inside(Blueprint& d, Content item) {
  std::optional<std::size_t> owner;
  Vec2 pos;
  double angle = 0.0, length = 0.0, width = 0.0;
  bool point = false;
  switch (item.kind) {
    case Content::Kind::Station:
      if (item.index >= d.stations.size()) return false;
      owner = d.stations[item.index].mount;
      pos = d.stations[item.index].pos;
      // A station is tested by its position alone, a rack or bin by the four corners of its
      // rectangle.
      point = true;
      break;
    case Content::Kind::Rack:
      if (item.index >= d.racks.size()) return false;
      owner = d.racks[item.index].mount;
      pos = d.racks[item.index].pos, angle = d.racks[item.index].angle;
      length = d.racks[item.index].length, width = d.racks[item.index].width;
      break;
    case Content::Kind::ScrapBin:
      if (item.index >= d.scrap_bins.size()) return false;
      owner = d.scrap_bins[item.index].mount;
      pos = d.scrap_bins[item.index].pos, angle = d.scrap_bins[item.index].angle;
      length = d.scrap_bins[item.index].length, width = d.scrap_bins[item.index].width;
      break;
  }
  // An item without a mount belongs to the hull and has no turret outline to be brought back into.
  if (!owner) return false;
  const std::vector<Vec2> outline = d.turret_outline(*owner);
  if (outline.size() < 3) return false;
  Vec2 c;
  for (Vec2 p : outline) c += p;
  c = c * (1.0 / static_cast<double>(outline.size()));
  // Steps of a hundredth of the way, starting at 1 because the present position is the one
  // complained of. With pos (3, 0) and the mean at (1, 0), the first try is (2.98, 0) and the last
  // is the mean itself. Taking the first fit keeps the move short.
  for (int j = 1; j <= 100; ++j) {
    const Vec2 u = pos + (c - pos) * (static_cast<double>(j) / 100.0);
    const std::vector<Vec2> shape = point ? std::vector<Vec2>{u} : rectangle(u, angle, length, width);
    if (std::all_of(shape.begin(), shape.end(), [&](Vec2 p) { return geom::point_in_polygon(outline, p); })) {
      switch (item.kind) {
        case Content::Kind::Station: d.stations[item.index].pos = u; break;
        case Content::Kind::Rack: d.racks[item.index].pos = u; break;
        case Content::Kind::ScrapBin: d.scrap_bins[item.index].pos = u; break;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

// Returns false when the kind has no fix here or the subject is of the wrong kind. Indexes are
// checked against the design as it stands now, since the issue carries only a number.
bool blueprint::fix(Blueprint& d, const Issue& issue) {
  switch (issue.kind) {
    case 0: {
      auto i = subject_index<Subject::Mount>(issue);
      if (!i || *i >= d.mounts.size() || d.mounts[*i].turret >= d.turrets.size()) return false;
      return carve_hull(d, mount_footprint(d, d.mounts[*i]));
    }
    case 1: {
      auto i = subject_index<Subject::Mount>(issue);
      if (!i || *i >= d.mounts.size() || d.mounts[*i].turret >= d.turrets.size()) return false;
      const MaterialTable materials = d.materials;
      // This cuts the turret's own drawing, not the hull's, so every mount that uses the same
      // turret design sees the change.
      return d.turrets[d.mounts[*i].turret].carve_gun_slots(materials);
    }
    case 7: {
      auto i = subject_index<Subject::Engine>(issue);
      if (!i || *i >= d.engines.size()) return false;
      return carve_hull(d, {polygon(d.engines[*i].outline())});
    }
    case 9: {
      auto i = subject_index<Subject::Track>(issue);
      if (!i || *i >= d.tracks.size()) return false;
      return carve_hull(d, {polygon(d.tracks[*i].outline())});
    }
    case 11: {
      auto i = subject_index<Subject::Tank>(issue);
      if (!i || *i >= d.tanks.size()) return false;
      const FuelTank& t = d.tanks[*i];
      return carve_hull(d, {rectangle(t.pos, t.angle, t.length, t.width)});
    }
    case 13: {
      auto i = subject_index<Subject::Rack>(issue);
      if (!i || *i >= d.racks.size()) return false;
      const AmmoRack& r = d.racks[*i];
      // A rack riding in a turret stands in that turret's frame: its
      // rectangle says nothing about the hull's armour, and the turret's
      // drawing may be shared by other mounts, so no cut is offered.
      if (r.mount) return false;
      return carve_hull(d, {rectangle(r.pos, r.angle, r.length, r.width)});
    }
    case 25: {
      auto i = subject_index<Subject::Arm>(issue);
      if (!i || *i >= d.arms.size()) return false;
      return carve_hull(d, {polygon(d.arms[*i].pedestal_outline())});
    }
    case 27: {
      auto i = subject_index<Subject::Rail>(issue);
      if (!i || *i >= d.rails.size()) return false;
      return carve_hull(d, rail_strips(d.rails[*i]));
    }
    case 33:
    case 34: {
      auto i = subject_index<Subject::Wheel>(issue);
      if (!i || *i >= d.wheels.size()) return false;
      Holes holes;
      for (const auto& o : d.wheels[*i].swept_outlines()) holes.push_back(polygon(o));
      return carve_hull(d, holes);
    }
    case 58:
    case 59:
    case 60: {
      // The front of the list is the default remedy and the only one tried: for kind 58 that is
      // moving the item inside, and handing it to the hull is left to a direct call of
      // fix_content.
      const auto list = contents::content_fixes(d, issue);
      return !list.empty() && contents::fix_content(d, issue, list.front());
    }
    case 61:
      // The second remedy runs only when the first reports failure.
      return contents::fix_content(d, issue, contents::ContentFix::RackBesideBreech) ||
             contents::fix_content(d, issue, contents::ContentFix::LoadByHand);
    case sim::issue::hardly_turns: {
      // Nothing cut: the mount goes forward along its gun, as far as it
      // takes to turn a quarter turn either way over open ground.
      auto i = subject_index<Subject::Mount>(issue);
      if (!i || *i >= d.mounts.size()) return false;
      const std::optional<double> shift = clear_path::clear_shift(d, *i, half_pi, clear_margin, farthest_move);
      // A shift of zero would report a fix that changed nothing, so it is refused along with a
      // negative one or one that is not a number.
      if (!shift || !(*shift > 0.0)) return false;
      Mount& m = d.mounts[*i];
      // At rest angle 0 a shift of 0.4 takes a pivot from (2, 1) to (2.4, 1).
      m.pivot = m.pivot + Vec2{maths::cos(m.rest_angle), maths::sin(m.rest_angle)} * *shift;
      return true;
    }
    default:
      return false;
  }
}

// Must list the same kinds as fix: a kind handled there but left out here is reported as not
// fixable.
bool blueprint::can_fix(const Blueprint& d, const Issue& issue) {
  switch (issue.kind) {
    case 0: case 1: case 7: case 9: case 11: case 13: case 25: case 27: case 33: case 34: case 58: case 59: case 60:
    case sim::issue::hardly_turns: {
      // The fix is really tried, on a copy, so the answer costs as much as the fix itself plus
      // copying the design.
      Blueprint copy = d;
      return fix(copy, issue);
    }
    case 61: {
      auto i = subject_index<Subject::Mount>(issue);
      // No trial here: a mount with at least one gun in the list of short autoloaders is enough.
      return i && !autoloader::autoloaders_short(d, *i).empty();
    }
    default:
      return false;
  }
}

const char* contents::label(ContentFix f) {
  switch (f) {
    case ContentFix::MoveInside: return "Move it back inside";
    case ContentFix::HandToHull: return "Hand it to the hull";
    case ContentFix::IntoTurret: return "Move into the turret";
    case ContentFix::RackBesideBreech: return "Move a rack beside the breech";
    case ContentFix::LoadByHand: return "Load the gun by hand";
  }
  return "";
}

// The order matters, because fix applies the first entry for kinds 58 to 60. An entry is an offer,
// and fix_content may still return false.
std::vector<contents::ContentFix> contents::content_fixes(const Blueprint& d, const Issue& issue) {
  switch (issue.kind) {
    case 61: {
      auto i = subject_index<Subject::Mount>(issue);
      if (!i) return {};
      const auto shorts = autoloader::autoloaders_short(d, *i);
      if (shorts.empty()) return {};
      // With several short guns on the mount, the choices are worked out for the first alone.
      const autoloader::ShortGun& g = shorts.front();
      double angle = 0.0;
      if (*i < d.mounts.size() && d.mounts[*i].turret < d.turrets.size() &&
          g.slot < d.turrets[d.mounts[*i].turret].guns.size()) {
        angle = d.turrets[d.mounts[*i].turret].guns[g.slot].angle;
        // A mirrored mount flips the side its guns point to: a slot at 0.3 is looked up at -0.3.
        if (d.mounts[*i].mirrored) angle = -angle;
      }
      if (!autoloader::ready_rack_designs(d, *i, g.breech, angle, g.caliber, 1, true).empty())
        return {ContentFix::RackBesideBreech, ContentFix::LoadByHand};
      return {ContentFix::LoadByHand};
    }
    case 58:
      if (item_of(issue)) return {ContentFix::MoveInside, ContentFix::HandToHull};
      return {};
    case 59:
    case 60: {
      auto i = subject_index<Subject::Station>(issue);
      if (!i || *i >= d.stations.size()) return {};
      auto m = role_mount(d.stations[*i].role);
      // The seat is searched for again when the fix is applied, so nothing found here needs to be
      // kept.
      if (m && contents::turret_seat(d, *m, *i)) return {ContentFix::IntoTurret};
      return {};
    }
    default:
      return {};
  }
}

bool contents::fix_content(Blueprint& d, const Issue& issue, ContentFix f) {
  switch (f) {
    case ContentFix::RackBesideBreech: return autoloader::fix_autoloader(d, issue, true);
    case ContentFix::LoadByHand: return autoloader::fix_autoloader(d, issue, false);
    case ContentFix::HandToHull: {
      auto item = item_of(issue);
      if (!item) return false;
      std::optional<std::size_t> owner;
      switch (item->kind) {
        case Content::Kind::Station:
          if (item->index >= d.stations.size()) return false;
          owner = d.stations[item->index].mount;
          break;
        case Content::Kind::Rack:
          if (item->index >= d.racks.size()) return false;
          owner = d.racks[item->index].mount;
          break;
        case Content::Kind::ScrapBin:
          if (item->index >= d.scrap_bins.size()) return false;
          owner = d.scrap_bins[item->index].mount;
          break;
      }
      // What the hull already holds cannot be handed to it.
      if (!owner) return false;
      return d.set_owner(*item, std::nullopt);
    }
    case ContentFix::IntoTurret: {
      auto i = subject_index<Subject::Station>(issue);
      if (!i || *i >= d.stations.size()) return false;
      auto m = role_mount(d.stations[*i].role);
      if (!m) return false;
      auto seat = contents::turret_seat(d, *m, *i);
      if (!seat) return false;
      // Position and mount change together, since a station's position is read against the outline
      // of the turret that its mount names.
      d.stations[*i].pos = *seat;
      d.stations[*i].mount = static_cast<std::uint32_t>(*m);
      return true;
    }
    case ContentFix::MoveInside: {
      auto item = item_of(issue);
      return item && move_inside(d, *item);
    }
  }
  return false;
}

}  // namespace sim
