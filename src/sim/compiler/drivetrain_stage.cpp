// Stages 2, 3 and 9: engines and tracks against the armour and each other,
// the named outlines they begin, and the ones the vehicle keeps.

#include "sim/compiler/work.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/drivetrain.hpp"

namespace sim::compiler {

// Needs w.solids from hull_and_doors. The flags it leaves in w.engine_valid decide in
// engines_and_tracks which engines are kept; armour and overlap problems raise issues but do not
// clear the flag.
void engines_check(Work& w) {
  const auto& engines = w.design.engines;
  w.engine_valid.assign(engines.size(), false);
  std::vector<std::array<Vec2, 4>> outlines(engines.size());
  // All outlines come first, because the overlap test below looks ahead to engines not yet
  // visited.
  for (std::size_t i = 0; i < engines.size(); ++i) {
    w.engine_valid[i] = engines[i].validate().has_value();
    if (w.engine_valid[i]) outlines[i] = engines[i].outline();
  }
  for (std::size_t i = 0; i < engines.size(); ++i) {
    const Engine& e = engines[i];
    const Subject subject{Subject::Engine{u32(i)}};
    if (auto ok = e.validate(); !ok) {
      w.issue(ok.error(), subject, e.pos, 8);
      continue;
    }
    const auto& outline = outlines[i];
    if (const auto where = in_armour(outline, w.solids))
      w.issue("the engine is " + std::string(*where) + "; it needs open floor space", subject, e.pos, 7);
    // Looking only ahead reports a pair once, on the earlier engine and midway between the two.
    for (std::size_t j = i + 1; j < engines.size(); ++j) {
      if (!w.engine_valid[j]) continue;
      if (overlaps(outline, outlines[j]))
        w.issue("the engine overlaps '" + engines[j].name + "' (engine " + std::to_string(j + 1) + ")", subject,
                (e.pos + engines[j].pos) * 0.5, 7);
    }
  }
  // Invalid engines have no outline, so they are left out and later stages cannot report an
  // overlap with them.
  for (std::size_t i = 0; i < engines.size(); ++i) {
    if (!w.engine_valid[i]) continue;
    w.named.push_back(Named{"engine '" + engines[i].name + "'", {outlines[i].begin(), outlines[i].end()}});
  }
}

// Fills w.track_valid for engines_and_tracks and adds the outlines of the valid tracks to w.named.
void tracks_check(Work& w) {
  const auto& tracks = w.design.tracks;
  w.track_valid.assign(tracks.size(), false);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const Track& t = tracks[i];
    const Subject subject{Subject::Track{u32(i)}};
    if (auto ok = t.validate(); !ok) {
      w.issue(ok.error(), subject, (t.a + t.b) * 0.5, 10);
      continue;
    }
    // Set before the armour test, so a track that runs through armour gets its issue but stays on
    // the vehicle.
    w.track_valid[i] = true;
    const auto outline = t.outline();
    if (const SolidQuad* hit = first_overlap(outline, w.solids)) {
      w.issue("the track runs through armour; tracks sit outside it", subject, geom::box_centre(hit->first), 9);
    } else {
      // Only asked of a track that hits no armour. The test takes the track as a box: its middle,
      // heading, length and width.
      const Vec2 d = t.b - t.a;
      if (apart_from_hull(w, (t.a + t.b) * 0.5, maths::atan2(d.y, d.x), t.length(), t.width))
        w.warning("the track touches no hull armour: it stands apart from the vehicle; set it beside the hull",
                  subject, (t.a + t.b) * 0.5, issue::apart_from_hull);
    }
  }
  // The number is the track's place in the design: if track 1 is invalid, the next is still called
  // track 2.
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (!w.track_valid[i]) continue;
    const auto o = tracks[i].outline();
    w.named.push_back(Named{"track " + std::to_string(i + 1), {o.begin(), o.end()}});
  }
}

// Both checks must have run, as they size the flags read here. The kept lists close up over
// dropped entries, so an index into w.v may differ from the design's.
void engines_and_tracks(Work& w) {
  for (std::size_t i = 0; i < w.design.engines.size(); ++i)
    if (w.engine_valid[i]) w.v.engines.push_back(w.design.engines[i]);
  for (std::size_t i = 0; i < w.design.tracks.size(); ++i)
    if (w.track_valid[i]) w.v.tracks.push_back(w.design.tracks[i]);
}

}  // namespace sim::compiler
