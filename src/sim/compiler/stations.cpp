// Stage 16: the crew stations the vehicle keeps, and turret-held stations,
// racks and scrap bins that do not lie wholly inside their turret.

#include <cmath>

#include "sim/compiler/work.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"

namespace sim::compiler {

namespace {

// A station is refused if its position is not finite, or if its gunner's, loader's or own mount
// index is past the compiled mounts. The indices are zero-based, so with 2 mounts an index of 2 is
// already refused. A station with no mount of its own passes the last test.
bool station_ok(const CrewStation& s, const Vehicle& v) {
  if (!std::isfinite(s.pos.x) || !std::isfinite(s.pos.y)) return false;
  const std::size_t mounts = v.mounts.size();
  if (const auto* g = std::get_if<CrewRole::Gunner>(&s.role.value); g && g->mount >= mounts) return false;
  if (const auto* l = std::get_if<CrewRole::Loader>(&s.role.value)) {
    // The mount index must be tested first: the short circuit keeps v.mounts from being read past
    // its end when the loader names a missing mount.
    if (l->mount >= mounts || l->gun >= v.mounts[l->mount].guns.size()) return false;
  }
  return !(s.mount && *s.mount >= mounts);
}

// Even-odd test of a ray towards +x, over edges from the previous vertex.
bool inside(Vec2 q, std::span<const Vec2> outline) {
  bool in = false;
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = outline[(i + n - 1) % n];
    const Vec2 b = outline[i];
    // The half-open comparison counts a vertex exactly at the ray's height for one side only, and
    // never lets a level edge through, so the division below cannot be by zero. For q (1, 1) in
    // the square (0, 0) to (2, 2), only the edge at x = 2 lies to the right: one toggle, so
    // inside.
    if ((q.y < b.y) != (q.y < a.y)) {
      const double x = b.x + (q.y - b.y) / (a.y - b.y) * (a.x - b.x);
      if (x > q.x) in = !in;
    }
  }
  return in;
}

Subject subject_of(Content item) {
  switch (item.kind) {
    case Content::Kind::Station: return Subject{Subject::Station{u32(item.index)}};
    case Content::Kind::Rack: return Subject{Subject::Rack{u32(item.index)}};
    case Content::Kind::ScrapBin: return Subject{Subject::ScrapBin{u32(item.index)}};
  }
  return Subject{};
}

}  // namespace

void stations(Work& w) {
  const Blueprint& d = w.design;
  Vehicle& v = w.v;
  for (std::size_t i = 0; i < d.stations.size(); ++i) {
    const CrewStation& s = d.stations[i];
    if (station_ok(s, v)) {
      // The design index goes along because a skipped station shifts the positions in the compiled
      // list.
      v.stations.emplace_back(i, s);
      continue;
    }
    // The warning carries a place only when both coordinates are finite.
    const bool finite = std::isfinite(s.pos.x) && std::isfinite(s.pos.y);
    w.warning("crew station " + std::to_string(i + 1) + " is for a mount or gun that does not exist; it is left out",
              Subject{}, finite ? std::optional<Vec2>{s.pos} : std::nullopt, 22);
  }

  const Blueprint& st = w.stored;
  std::vector<std::pair<Content, std::size_t>> items;  // with the mount
  for (std::size_t i = 0; i < st.stations.size(); ++i)
    if (st.stations[i].mount) items.emplace_back(Content::station(i), *st.stations[i].mount);
  for (std::size_t i = 0; i < st.racks.size(); ++i)
    if (st.racks[i].mount) items.emplace_back(Content::rack(i), *st.racks[i].mount);
  for (std::size_t i = 0; i < st.scrap_bins.size(); ++i)
    if (st.scrap_bins[i].mount) items.emplace_back(Content::scrap_bin(i), *st.scrap_bins[i].mount);
  std::vector<std::vector<Vec2>> outlines(st.mounts.size());
  std::vector<bool> built(st.mounts.size(), false);
  for (const auto& [item, m] : items) {
    // A missing mount has no outline to test against; stores_membership has already raised an
    // issue for racks and bins that name one.
    if (m >= st.mounts.size()) continue;
    // A turret's outline is built when its first item comes up and reused for the others.
    if (!built[m]) {
      outlines[m] = st.turret_outline(m);
      built[m] = true;
    }
    const Mount& mount = st.mounts[m];
    const std::vector<Vec2> footprint = st.footprint_at_rest(item);
    // Fewer than three points enclose nothing, so such a turret fails all its items. With a proper
    // outline, the first corner found outside ends the test.
    bool whole = outlines[m].size() >= 3;
    for (std::size_t k = 0; k < footprint.size() && whole; ++k)
      whole = inside((footprint[k] - mount.pivot).rotated(-mount.rest_angle), outlines[m]);
    if (whole) continue;
    // The issue is marked at the mean of the footprint's corners; the divisor is at least 1, so an
    // empty footprint does not give 0 / 0.
    Vec2 sum;
    for (const Vec2 p : footprint) sum += p;
    const double count = static_cast<double>(footprint.empty() ? 1 : footprint.size());
    w.issue(st.describe(item) + " belongs to turret '" + mount.name +
                "' but is not wholly inside it: move it back in, or hand it to the hull",
            subject_of(item), Vec2{sum.x / count, sum.y / count}, 58);
  }
}

}  // namespace sim::compiler
