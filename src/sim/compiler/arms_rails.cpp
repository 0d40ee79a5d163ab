// Stage 13, loader arms and rails: where each stands, which the vehicle
// keeps, and the rails compiled with their stopping places.

#include <cmath>

#include "sim/compiler/work.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace sim::compiler {

namespace {

// The fittings give their outlines as arrays of four or eight corners; a copy into a vector lets
// one Named type hold them all.
std::vector<Vec2> as_list(std::span<const Vec2> p) { return {p.begin(), p.end()}; }

// The labelled outlines of the kept parts, rebuilt for the arms and med bays.
std::vector<Named> kept_outlines(const Vehicle& v) {
  // Built from the kept parts in w.v and not from the design, so a part dropped by an earlier
  // stage cannot raise an overlap here.
  std::vector<Named> out;
  for (const Engine& e : v.engines) out.push_back({"engine '" + e.name + "'", as_list(e.outline())});
  for (const FuelTank& t : v.tanks) out.push_back({"fuel tank '" + t.name + "'", as_list(t.outline())});
  for (const CompiledRack& r : v.racks) out.push_back({"rack '" + r.rack.name + "'", as_list(r.rack.outline())});
  for (const ScrapBin& b : v.scrap_bins) out.push_back({"scrap bin '" + b.name + "'", as_list(b.outline())});
  for (std::size_t i = 0; i < v.tracks.size(); ++i)
    out.push_back({"track " + std::to_string(i + 1), as_list(v.tracks[i].outline())});
  // The labels come from one call over the whole wheel list and are matched to the wheels by
  // index, so both must stay in the same order.
  const std::vector<std::string> labels = wheels::wheel_labels(v.wheels);
  for (std::size_t i = 0; i < v.wheels.size(); ++i)
    out.push_back({"the " + labels[i], as_list(v.wheels[i].outline(0.0))});
  return out;
}

}  // namespace

// Runs once the engines, tanks, racks, bins, tracks and wheels are in w.v, because w.named is
// rebuilt from them. It leaves w.named filled, arms included, for medbays, which tests against
// that list and then empties it.
void arms_and_rails(Work& w) {
  const Blueprint& d = w.design;
  w.named = kept_outlines(w.v);
  std::vector<bool> valid(d.arms.size());
  std::vector<std::array<Vec2, 8>> pedestals(d.arms.size());
  // A first pass over every arm, because the pair test below looks ahead at arms the main loop has
  // not reached. The pedestal of an invalid arm stays unset and must not be read.
  for (std::size_t i = 0; i < d.arms.size(); ++i) {
    valid[i] = d.arms[i].validate().has_value();
    if (valid[i]) pedestals[i] = d.arms[i].pedestal_outline();
  }
  for (std::size_t i = 0; i < d.arms.size(); ++i) {
    const LoaderArm& arm = d.arms[i];
    const Subject subject{Subject::Arm{u32(i)}};
    // Failing validation is the one thing that drops an arm; one that stands in armour or overlaps
    // something gets its issues and is still kept.
    if (auto ok = arm.validate(); !ok) {
      w.issue(ok.error(), subject, arm.pos, 26);
      continue;
    }
    const auto& pedestal = pedestals[i];
    if (const auto where = in_armour(pedestal, w.solids))
      w.issue("the arm's pedestal is " + std::string(*where) + "; it needs open floor space", subject, arm.pos, 25);
    for (const Named& n : w.named)
      if (overlaps(pedestal, n.outline)) w.issue("the arm's pedestal overlaps " + n.label, subject, arm.pos, 25);
    // Starting at i + 1 reports each pair once, on the earlier arm: if arms 0 and 2 overlap, the
    // issue comes at i = 0, placed midway between the two.
    for (std::size_t j = i + 1; j < d.arms.size(); ++j) {
      if (!valid[j]) continue;
      if (overlaps(pedestal, pedestals[j]))
        w.issue("the arm's pedestal overlaps arm '" + d.arms[j].name + "'", subject, (arm.pos + d.arms[j].pos) * 0.5,
                25);
    }
    w.v.arms.push_back(arm);
  }
  // Added after the loop, since an arm already in w.named would be reported as overlapping itself
  // or reported twice for a pair.
  for (const LoaderArm& arm : w.v.arms) w.named.push_back({"arm '" + arm.name + "'", as_list(arm.pedestal_outline())});

  // Taken from the hull alone and not from w.solids, which also holds the door leaves: that is
  // what lets a rail pass through a doorway.
  const std::vector<SolidQuad> hull_armour = solid_quads(w.v.hull);
  for (std::size_t i = 0; i < d.rails.size(); ++i) {
    const Rail& rail = d.rails[i];
    const Subject subject{Subject::Rail{u32(i)}};
    if (auto ok = rail.validate(); !ok) {
      // A rail can fail validation for having no points or a point that is not finite, so the
      // issue takes the first point only if it is usable and otherwise the default position.
      Vec2 at;
      if (!rail.points.empty() && std::isfinite(rail.points[0].x) && std::isfinite(rail.points[0].y))
        at = rail.points[0];
      w.issue(ok.error(), subject, at, 28);
      continue;
    }
    for (const auto& strip : rail.strips()) {
      if (first_overlap(strip, hull_armour)) {
        w.issue("the rail runs through armour; it needs open floor (it may cross a wall only through a door)", subject,
                geom::box_centre(strip), 27);
        // One issue per rail is enough, however many strips hit armour; the rail is still compiled
        // and kept.
        break;
      }
    }
    w.v.rails.push_back(CompiledRail::of(rail));
  }
}

// Needs the w.named that arms_and_rails leaves behind; with an empty list, overlaps with other
// fittings would go unnoticed. As with arms, only a bay that fails validation is dropped.
void medbays(Work& w) {
  const Blueprint& d = w.design;
  std::vector<bool> valid(d.medbays.size());
  std::vector<std::array<Vec2, 4>> boxes(d.medbays.size());
  for (std::size_t i = 0; i < d.medbays.size(); ++i) {
    valid[i] = d.medbays[i].validate().has_value();
    if (valid[i]) boxes[i] = d.medbays[i].outline();
  }
  for (std::size_t i = 0; i < d.medbays.size(); ++i) {
    const MedBay& bay = d.medbays[i];
    const Subject subject{Subject::MedBay{u32(i)}};
    if (auto ok = bay.validate(); !ok) {
      w.issue(ok.error(), subject, bay.pos, 53);
      continue;
    }
    const auto& q = boxes[i];
    if (const auto where = in_armour(q, w.solids))
      w.issue("the med bay is " + std::string(*where) + "; it needs open floor space", subject, bay.pos, 51);
    // An outline of fewer than three points encloses nothing and is passed over.
    for (const Named& n : w.named)
      if (n.outline.size() >= 3 && overlaps(q, n.outline))
        w.issue("the med bay overlaps " + n.label, subject, bay.pos, 51);
    // Looks back at earlier bays, so a pair is reported once, on the later one: bays 0 and 2 give
    // their issue at i = 2.
    for (std::size_t j = 0; j < i; ++j) {
      if (!valid[j]) continue;
      if (overlaps(q, boxes[j]))
        w.issue("the med bay overlaps med bay '" + d.medbays[j].name + "'", subject, (bay.pos + d.medbays[j].pos) * 0.5,
                51);
    }
    w.v.medbays.push_back(bay);
  }
  // The labels are of no further use once the bays are tested, and a stage that appends to w.named
  // would otherwise add to stale entries.
  w.named.clear();
}

}  // namespace sim::compiler
