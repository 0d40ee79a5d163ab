// Blueprint's operations on the items that may ride in a turret.

#include "sim/design/contents.hpp"

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include <fmt/format.h>

#include "sim/design/clear_path.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"

namespace sim {

namespace {

using std::numbers::pi;

// The item's stored pose and owner, whatever its kind; none when it does not exist.
struct Stored {
  Vec2 pos;
  double angle = 0.0;
  std::optional<std::size_t> mount;
  double length = 0.0, width = 0.0;
  bool point = false;  // a station: a point without angle or size
};

// Looks the item up by kind and checks its index against that kind's list, so an index left over
// from a removed item gives none instead of a read past the end. The result is a copy: changes go
// back through store().
std::optional<Stored> stored(const Blueprint& d, Content item) {
  switch (item.kind) {
    case Content::Kind::Station:
      if (item.index >= d.stations.size()) return std::nullopt;
      {
        const CrewStation& s = d.stations[item.index];
        Stored out{s.pos, 0.0, std::nullopt, 0.0, 0.0, true};
        // A station keeps its mount as a 32-bit index, widened here so that the three kinds
        // compare alike.
        if (s.mount) out.mount = *s.mount;
        return out;
      }
    case Content::Kind::Rack:
      if (item.index >= d.racks.size()) return std::nullopt;
      {
        const AmmoRack& r = d.racks[item.index];
        return Stored{r.pos, r.angle, r.mount, r.length, r.width, false};
      }
    case Content::Kind::ScrapBin:
      if (item.index >= d.scrap_bins.size()) return std::nullopt;
      {
        const ScrapBin& b = d.scrap_bins[item.index];
        return Stored{b.pos, b.angle, b.mount, b.length, b.width, false};
      }
  }
  return std::nullopt;
}

// Writes position, angle (not for a station) and owner; the item exists.
void store(Blueprint& d, Content item, Vec2 pos, double angle, std::optional<std::size_t> mount) {
  // Indexes the lists without a bounds check, so the item must have been confirmed with stored()
  // first, as place_in does.
  switch (item.kind) {
    case Content::Kind::Station: {
      CrewStation& s = d.stations[item.index];
      s.pos = pos;
      s.mount = mount ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*mount)) : std::nullopt;
      return;
    }
    case Content::Kind::Rack: {
      AmmoRack& r = d.racks[item.index];
      r.pos = pos;
      r.angle = angle;
      r.mount = mount;
      return;
    }
    case Content::Kind::ScrapBin: {
      ScrapBin& b = d.scrap_bins[item.index];
      b.pos = pos;
      b.angle = angle;
      b.mount = mount;
      return;
    }
  }
}

// An empty owner compares unequal to every mount index, so the `owner_of(s) == m` tests below skip
// stations standing in the hull.
std::optional<std::size_t> owner_of(const CrewStation& s) {
  return s.mount ? std::optional<std::size_t>(*s.mount) : std::nullopt;
}

// The name's trailing digits and then white space taken off, and the
// smallest " k" from 2 up that no name of the list carries.
template <class List>
std::string fresh_name(const List& items, const std::string& source) {
  // "Ready 12" becomes "Ready"; with "Ready" and "Ready 2" already in the list the answer is
  // "Ready 3". A name without digits keeps its whole text and still gains a number.
  std::string base = source;
  while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
  while (!base.empty() && (base.back() == ' ' || base.back() == '\t' || base.back() == '\n' || base.back() == '\r' ||
                           base.back() == '\f' || base.back() == '\v'))
    base.pop_back();
  std::set<std::string> taken;
  for (const auto& item : items) taken.insert(item.name);
  // Ends after at most one try more than there are names, since the set is finite.
  for (std::size_t k = 2;; ++k) {
    std::string name = fmt::format("{} {}", base, k);
    if (!taken.contains(name)) return name;
  }
}

// Even-odd test: counts the outline edges crossed by a ray from p towards greater x. For the
// square from (0, 0) to (2, 2) and p = (1, 1), only the side at x = 2 lies beyond p, one crossing,
// so p is inside.
bool inside(std::span<const Vec2> outline, Vec2 p) {
  bool in = false;
  const std::size_t n = outline.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = outline[j], b = outline[i];
    // The first condition also rejects level edges, so the division never has b.y equal to a.y.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

}  // namespace

std::string Blueprint::describe(Content item) const {
  switch (item.kind) {
    case Content::Kind::Station:
      return fmt::format("crew station {}", item.index + 1);
    case Content::Kind::Rack:
      return item.index < racks.size() ? fmt::format("rack '{}'", racks[item.index].name) : "a rack";
    case Content::Kind::ScrapBin:
      return item.index < scrap_bins.size() ? fmt::format("scrap bin '{}'", scrap_bins[item.index].name)
                                            : "a scrap bin";
  }
  return {};
}

bool Blueprint::has_contents() const {
  for (const CrewStation& s : stations)
    if (s.mount) return true;
  for (const AmmoRack& r : racks)
    if (r.mount) return true;
  for (const ScrapBin& b : scrap_bins)
    if (b.mount) return true;
  return false;
}

std::vector<Content> Blueprint::contents_of(std::size_t m) const {
  std::vector<Content> out;
  for (std::size_t i = 0; i < stations.size(); ++i)
    if (owner_of(stations[i]) == m) out.push_back(Content::station(i));
  for (std::size_t i = 0; i < racks.size(); ++i)
    if (racks[i].mount == m) out.push_back(Content::rack(i));
  for (std::size_t i = 0; i < scrap_bins.size(); ++i)
    if (scrap_bins[i].mount == m) out.push_back(Content::scrap_bin(i));
  return out;
}

// Turns the stored position by the rest angle about the mount's pivot. With the pivot at (1, 0), a
// rest angle of pi and a stored position of (2, 0), the item stands at (-1, 0) in the hull. An
// item in the hull is returned as stored.
std::optional<Pose> Blueprint::at_rest(Content item) const {
  const auto s = stored(*this, item);
  if (!s) return std::nullopt;
  if (!s->mount) return Pose{s->pos, s->angle};
  if (*s->mount >= mounts.size()) return std::nullopt;
  const Mount& m = mounts[*s->mount];
  return Pose{m.pivot + s->pos.rotated(m.rest_angle), s->angle + m.rest_angle};
}

std::vector<Vec2> Blueprint::footprint_at_rest(Content item) const {
  const auto s = stored(*this, item);
  const auto pose = at_rest(item);
  if (!s || !pose) return {};
  if (s->point) return {pose->pos};
  // The stored position is the centre of the rectangle, so a length of 4 and a width of 2 give
  // corners at x = ±2 and y = ±1 before placing.
  const double l = s->length / 2.0, w = s->width / 2.0;
  const std::array<Vec2, 4> corners = {Vec2{-l, -w}, Vec2{l, -w}, Vec2{l, w}, Vec2{-l, w}};
  return clear_path::place(corners, *pose);
}

// The inverse of at_rest: takes off the pivot, then turns back by the rest angle. Both the mount
// and the item are checked before anything is written, so a false answer leaves the design as it
// was.
bool Blueprint::place_in(Content item, std::optional<std::size_t> frame, Pose hull_pose) {
  Vec2 pos = hull_pose.pos;
  double angle = hull_pose.angle;
  if (frame) {
    if (*frame >= mounts.size()) return false;
    const Mount& m = mounts[*frame];
    pos = (hull_pose.pos - m.pivot).rotated(-m.rest_angle);
    // Brings the turret-frame angle into the range from -pi to pi. A hull angle of 3 with a rest
    // angle of -1 differs by 4, which is stored as about -2.283.
    double t = std::fmod(hull_pose.angle - m.rest_angle + pi, 2.0 * pi);
    // fmod keeps the sign of its first argument, so a negative remainder needs one more turn
    // before pi is taken off.
    if (t < 0.0) t += 2.0 * pi;
    angle = t - pi;
  }
  if (!stored(*this, item)) return false;
  store(*this, item, pos, angle, frame);
  return true;
}

// Keeps the present owner and changes only the pose within its frame.
bool Blueprint::place_at_rest(Content item, Pose hull_pose) {
  const auto s = stored(*this, item);
  if (!s) return false;
  return place_in(item, s->mount, hull_pose);
}

bool Blueprint::set_owner(Content item, std::optional<std::size_t> frame) {
  const auto s = stored(*this, item);
  if (!s) return false;
  // An unchanged owner returns early, so the stored numbers do not go through the two rotations
  // and pick up rounding.
  if (s->mount == frame) return true;
  // The rest pose has to be read while the old owner is still stored, because place_in overwrites
  // it.
  const auto pose = at_rest(item);
  if (!pose) return false;
  return place_in(item, frame, *pose);
}

// The items are held in the turret's frame, so a reflection only negates y and the angle: a rack
// at (1, 0.5) with angle 0.3 goes to (1, -0.5) with angle -0.3. Mirroring twice restores the
// start.
void Blueprint::mirror_contents(std::size_t m) {
  for (CrewStation& s : stations)
    if (owner_of(s) == m) s.pos.y = -s.pos.y;
  for (AmmoRack& r : racks)
    if (r.mount == m) {
      r.pos.y = -r.pos.y;
      r.angle = -r.angle;
    }
  for (ScrapBin& b : scrap_bins)
    if (b.mount == m) {
      b.pos.y = -b.pos.y;
      b.angle = -b.angle;
    }
}

std::vector<Content> Blueprint::copy_contents(std::size_t source, std::size_t target, bool mirror) {
  std::vector<Content> made;
  // The counts are taken before anything is appended, so the loops visit the originals alone.
  // Otherwise, with source equal to target, each copy would be copied in turn without end.
  const std::size_t n_stations = stations.size(), n_racks = racks.size(), n_bins = scrap_bins.size();
  for (std::size_t i = 0; i < n_stations; ++i) {
    if (owner_of(stations[i]) != source) continue;
    CrewStation copy = stations[i];
    copy.mount = static_cast<std::uint32_t>(target);
    if (mirror) copy.pos.y = -copy.pos.y;
    // A gunner or loader serving the source mount serves the target in the copy; one assigned to a
    // different mount keeps that assignment.
    if (auto* g = std::get_if<CrewRole::Gunner>(&copy.role.value); g && g->mount == source)
      g->mount = static_cast<std::uint32_t>(target);
    if (auto* l = std::get_if<CrewRole::Loader>(&copy.role.value); l && l->mount == source)
      l->mount = static_cast<std::uint32_t>(target);
    stations.push_back(std::move(copy));
    made.push_back(Content::station(stations.size() - 1));
  }
  for (std::size_t i = 0; i < n_racks; ++i) {
    if (racks[i].mount != source) continue;
    AmmoRack copy = racks[i];
    copy.mount = target;
    if (mirror) {
      copy.pos.y = -copy.pos.y;
      copy.angle = -copy.angle;
    }
    // The search covers copies already appended in this loop, so two racks copied together get
    // different names.
    copy.name = fresh_name(racks, racks[i].name);
    racks.push_back(std::move(copy));
    made.push_back(Content::rack(racks.size() - 1));
  }
  for (std::size_t i = 0; i < n_bins; ++i) {
    if (scrap_bins[i].mount != source) continue;
    ScrapBin copy = scrap_bins[i];
    copy.mount = target;
    if (mirror) {
      copy.pos.y = -copy.pos.y;
      copy.angle = -copy.angle;
    }
    copy.name = fresh_name(scrap_bins, scrap_bins[i].name);
    scrap_bins.push_back(std::move(copy));
    made.push_back(Content::scrap_bin(scrap_bins.size() - 1));
  }
  return made;
}

DroppedContents Blueprint::drop_contents_of_mount(std::size_t m) {
  DroppedContents out;
  // Compacts the list in place, keeping the order of what stays. With m = 1 and owners 0, 1, 2 and
  // none, index 1 is removed and the rest end with owners 0, 1 and none.
  auto drop = [m](auto& list, std::vector<std::size_t>& removed, auto owner, auto lower) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (owner(list[i]) == m) {
        // Records the index from before the removal, which is what outside references still hold.
        removed.push_back(i);
        continue;
      }
      // Lowers the owner because the mounts above m move down one place once m is erased; that
      // erasure is left to the caller.
      if (const auto o = owner(list[i]); o && *o > m) lower(list[i]);
      if (kept != i) list[kept] = std::move(list[i]);
      ++kept;
    }
    list.resize(kept);
  };
  drop(stations, out.stations, [](const CrewStation& s) { return owner_of(s); },
       [](CrewStation& s) { *s.mount -= 1; });
  drop(racks, out.racks, [](const AmmoRack& r) { return r.mount; }, [](AmmoRack& r) { *r.mount -= 1; });
  drop(scrap_bins, out.scrap_bins, [](const ScrapBin& b) { return b.mount; }, [](ScrapBin& b) { *b.mount -= 1; });
  return out;
}

std::vector<Vec2> Blueprint::turret_outline(std::size_t m) const {
  if (m >= mounts.size() || mounts[m].turret >= turrets.size()) return {};
  // Mirrors the turret before compiling its shape, so that armour and guns are both taken from the
  // mirrored design.
  const Turret turret = mounts[m].mirrored ? turrets[mounts[m].turret].mirrored() : turrets[mounts[m].turret];
  const Hull shape = blueprint::compile_shape(turret.lines, turret.arcs, turret.paints, materials.materials);
  std::vector<Vec2> points;
  for (const Edge& e : shape.arrangement.edges) {
    // Material value 0 counts as no armour; an edge contributes its ends when the face on either
    // side is armoured.
    const auto armoured = [&](FaceId f) { return f < shape.face_material.size() && shape.face_material[f].value != 0; };
    if (!armoured(e.left) && !armoured(e.right)) continue;
    points.push_back(e.a);
    points.push_back(e.b);
  }
  for (const GunSlot& slot : turret.guns) {
    const auto recoil = slot.recoil_outline();
    points.insert(points.end(), recoil.begin(), recoil.end());
  }
  return clear_path::convex_hull(points);
}

// Tries the mounts in order and the first whose outline holds a footprint point decides: all
// points inside gives that mount, only some gives the refusal, and later mounts are not looked at.
Result<std::optional<std::size_t>> Blueprint::turret_for(std::span<const Vec2> footprint) const {
  for (std::size_t m = 0; m < mounts.size(); ++m) {
    const std::vector<Vec2> outline = turret_outline(m);
    // Fewer than three points enclose nothing, so such a mount cannot hold an item.
    if (outline.size() < 3) continue;
    const Mount& mount = mounts[m];
    std::size_t in = 0;
    for (const Vec2 p : footprint)
      if (inside(outline, (p - mount.pivot).rotated(-mount.rest_angle))) ++in;
    if (in == 0) continue;
    if (footprint.size() == 1 || in == footprint.size()) return std::optional<std::size_t>(m);
    return std::unexpected(fmt::format(
        "it would straddle the edge of turret '{}': put it wholly inside the turret or wholly outside", mount.name));
  }
  return std::optional<std::size_t>();
}

}  // namespace sim
