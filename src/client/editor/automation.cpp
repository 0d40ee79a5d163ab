/*
 * Works out what a design's loader arms and rails reach, weigh and are called, and carries out the
 * edits made to them. The free functions in `automation` only compute from the vehicle or parts
 * they are given. The `EditorState` edits share one pattern: check the index, look up the mirror
 * twin in the unchanged `design`, alter a copy, then hand that copy to `apply_edit` (or `commit`
 * for a new arm). The twin must be found first, since it is recognised by position alone and a
 * moved part no longer matches it. Selection and picking at the end only read state.
 */
#include "client/editor/automation.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/names.hpp"
#include "client/editor/units.hpp"
#include "sim/core/maths.hpp"
#include "sim/vehicle/thing.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client {

using sim::Vec2;

namespace automation {

// Gathers every candidate spot first, then keeps those for which `arm_touch` gives a result, so
// the order is racks, rail stops, other arms, breeches. The arm itself is left out, and so are
// guns that need no loader.
std::vector<Touch> live_touches(const sim::Vehicle& v, std::size_t arm) {
  std::vector<Touch> out;
  if (arm >= v.arms.size()) return out;
  std::vector<sim::Spot> spots;
  for (std::size_t r = 0; r < v.racks.size(); ++r) spots.push_back(sim::Spot::rack(r));
  for (std::size_t r = 0; r < v.rails.size(); ++r)
    for (std::size_t s = 0; s < v.rails[r].stop_distances.size(); ++s) spots.push_back(sim::Spot::stop(r, s));
  for (std::size_t a = 0; a < v.arms.size(); ++a)
    if (a != arm) spots.push_back(sim::Spot::arm(a));
  for (std::size_t g = 0; g < v.guns.size(); ++g)
    if (sim::crew::needs_loader(v, g)) spots.push_back(sim::Spot::breech(g));
  const Vec2 pivot = v.arms[arm].pos;
  // The touch comes back as a bearing and distance from the arm's pivot, and is turned into a
  // point here. The spot is moved out only after `arm_touch` has used it.
  for (sim::Spot& spot : spots)
    if (const auto touch = v.arm_touch(arm, spot, {}))
      out.push_back({std::move(spot), pivot + Vec2{sim::maths::cos(touch->bearing), sim::maths::sin(touch->bearing)} *
                                                  touch->distance});
  return out;
}

// The two formulas meet at 1.125 m, where both give 1.5 s, so the boundary and the constants must
// change together. Below it the time grows with the square root (0.5 m takes 1.0 s), above it
// linearly (3 m takes 2.75 s).
double cart_time(double length) {
  if (length == 0.0) return 0.0;
  if (length >= 1.125) return length / 1.5 + 0.75;
  return 2.0 * std::sqrt(length / 2.0);
}

std::string rail_words(const sim::Rail& rail) {
  const double length = rail.length();
  const std::size_t stops = rail.stop_distances().size();
  return fmt::format("{} m, {} s end to end, {} stop{}", sim::fixed(length, 2), sim::fixed(cart_time(length), 1), stops,
                     stops == 1 ? "" : "s");
}

// An index past the vehicle's racks, rails or arms yields a general phrase instead of a name. The
// last line takes whatever is left to be a breech, and `std::get` throws for any other kind, so a
// new kind of spot needs its own branch before it.
std::string spot_name(const sim::Spot& spot, const sim::Vehicle& v) {
  if (const auto* r = std::get_if<sim::Spot::Rack>(&spot.value))
    return r->rack < v.racks.size() ? fmt::format("rack '{}'", v.racks[r->rack].rack.name) : "a rack";
  if (const auto* s = std::get_if<sim::Spot::Stop>(&spot.value))
    return s->rail < v.rails.size()
               ? fmt::format("{} of rail '{}'", v.rails[s->rail].stop_name(s->stop), v.rails[s->rail].rail.name)
               : "a rail stop";
  if (const auto* a = std::get_if<sim::Spot::Arm>(&spot.value))
    return a->arm < v.arms.size() ? fmt::format("arm '{}', hand to hand", v.arms[a->arm].name) : "another arm";
  return fmt::format("the breech of the {}", v.gun_name(std::get<sim::Spot::Breech>(spot.value).gun));
}

// An arm's mass grows with its reach, a negative reach counting as zero. A rail's grows with its
// length: one of 2 m adds 90 kg, and 2000 W whatever its length.
std::pair<double, double> machinery_totals(const sim::Vehicle& v) {
  double kg = 0.0, watts = 0.0;
  for (const sim::LoaderArm& arm : v.arms) {
    const sim::ArmRating& r = arm.rating();
    kg += sim::geom::max_num(arm.reach, 0.0) * r.mass_per_metre_kg + r.base_mass_kg;
    watts += r.power_w;
  }
  for (const sim::CompiledRail& rail : v.rails) {
    kg += 40.0 + 25.0 * rail.rail.length();
    watts += 2000.0;
  }
  return {kg, watts};
}

std::string machinery_words(std::pair<double, double> totals) {
  return fmt::format("Arms and rails: {}, up to {} kW while they move", units::mass_text(totals.first),
                     sim::fixed(totals.second / 1000.0, 0));
}

std::vector<Vec2> flipped(std::span<const Vec2> points) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const Vec2& p : points) out.push_back({p.x, -p.y});
  return out;
}

// Compares points, not names or stops. The flag tells callers how to carry an index or distance
// over: for a rail (0,1) to (2,1), a twin stored as (2,-1) to (0,-1) gives true, and one stored as
// (0,-1) to (2,-1) gives false.
std::optional<std::pair<std::size_t, bool>> rail_twin(std::span<const sim::Rail> rails, std::size_t index) {
  if (index >= rails.size()) return std::nullopt;
  const std::vector<Vec2>& points = rails[index].points;
  const std::vector<Vec2> mirror = flipped(points);
  const auto near = [](Vec2 a, Vec2 b) { return sim::geom::length(a - b) < 1e-6; };
  bool on_line = true, near_axis = true;
  for (std::size_t k = 0; k < points.size(); ++k) {
    on_line = on_line && near(points[k], mirror[k]);
    near_axis = near_axis && std::fabs(points[k].y) < axis_tolerance;
  }
  // A rail whose points all lie on or near the centre line is its own mirror image, so it has no
  // twin. A rail without points stops here too, as both flags stay true.
  if (on_line || near_axis) return std::nullopt;
  for (std::size_t j = 0; j < rails.size(); ++j) {
    const std::vector<Vec2>& other = rails[j].points;
    if (j == index || other.size() != points.size()) continue;
    bool same_way = true, other_way = true;
    for (std::size_t k = 0; k < other.size(); ++k) {
      same_way = same_way && near(other[k], mirror[k]);
      other_way = other_way && near(other[k], mirror[mirror.size() - 1 - k]);
    }
    if (same_way) return std::pair{j, false};
    if (other_way) return std::pair{j, true};
  }
  return std::nullopt;
}

std::string fresh_arm_name(std::span<const sim::LoaderArm> arms, std::size_t count) {
  return names::fresh("arm", count + 1, [&](const std::string& name) {
    return std::ranges::any_of(arms, [&](const sim::LoaderArm& a) { return a.name == name; });
  });
}

std::string fresh_rail_name(std::span<const sim::Rail> rails, std::size_t count) {
  return names::fresh("rail", count + 1, [&](const std::string& name) {
    return std::ranges::any_of(rails, [&](const sim::Rail& r) { return r.name == name; });
  });
}

}  // namespace automation

// ---- Arms ---------------------------------------------------------------------------------

namespace {

// The arm standing at arm i's mirror place, with symmetry on and arm i off the centre line.
std::optional<std::size_t> arm_twin(std::span<const sim::LoaderArm> arms, std::size_t i, bool symmetry) {
  // Written as a negated `>=` so that a NaN position also counts as having no twin.
  if (!symmetry || i >= arms.size() || !(std::fabs(arms[i].pos.y) >= axis_tolerance)) return std::nullopt;
  const Vec2 mirror{arms[i].pos.x, -arms[i].pos.y};
  for (std::size_t j = 0; j < arms.size(); ++j)
    if (j != i && sim::geom::length(arms[j].pos - mirror) < 0.000001) return j;
  return std::nullopt;
}


}  // namespace

std::size_t EditorState::add_arm(Vec2 point) {
  sim::Blueprint copy = design;
  const std::size_t i = copy.arms.size();
  sim::LoaderArm arm;
  // Each name is chosen against the copy as it stands. The twin's is picked after the first arm
  // has been added, so the two cannot clash.
  arm.name = automation::fresh_arm_name(copy.arms, copy.arms.size());
  arm.pos = point;
  arm.reach = 1.0;
  arm.facing = 0.0;
  arm.arc = sim::two_pi;
  arm.class_ = sim::ArmClass::light;
  copy.arms.push_back(arm);
  if (symmetry && std::fabs(point.y) >= axis_tolerance) {
    sim::LoaderArm twin = arm;
    twin.name = automation::fresh_arm_name(copy.arms, copy.arms.size());
    twin.pos.y = -point.y;
    copy.arms.push_back(std::move(twin));
  }
  commit(std::move(copy));
  // `i` is the arm at the point asked for, not its twin. It is selected only if the design really
  // holds it after the commit.
  if (i < design.arms.size()) select_picked(Picked::of(Picked::Kind::Arm, i));
  return i;
}

void EditorState::move_arm(std::size_t index, Vec2 point) {
  if (index >= design.arms.size()) return;
  const auto twin = arm_twin(design.arms, index, symmetry);
  sim::Blueprint copy = design;
  copy.arms[index].pos = point;
  if (twin) copy.arms[*twin].pos = {point.x, -point.y};
  apply_edit(std::move(copy));
}

// Blanks at both ends are trimmed. A blank name, or one another arm already has, leaves the design
// as it was. The mirror twin keeps its own name.
void EditorState::rename_arm(std::size_t index, std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  const std::size_t from = text.find_first_not_of(blanks);
  if (index >= design.arms.size() || from == std::string_view::npos) return;
  const std::string name(text.substr(from, text.find_last_not_of(blanks) - from + 1));
  for (std::size_t j = 0; j < design.arms.size(); ++j)
    if (j != index && design.arms[j].name == name) return;
  sim::Blueprint copy = design;
  copy.arms[index].name = name;
  apply_edit(std::move(copy));
}

void EditorState::set_arm_reach(std::size_t index, double reach) {
  if (index >= design.arms.size()) return;
  const auto twin = arm_twin(design.arms, index, symmetry);
  // Limits the reach to 0.4 to 3.0 m, so 5 becomes 3.0; the twin gets the same limited value.
  const double r = std::clamp(reach, 0.4, 3.0);
  sim::Blueprint copy = design;
  copy.arms[index].reach = r;
  if (twin) copy.arms[*twin].reach = r;
  apply_edit(std::move(copy));
}

// Returns the sentence to show, or none when the index is past the end or the arm already has this
// class.
std::optional<std::string> EditorState::set_arm_class(std::size_t index, sim::ArmClass arm_class) {
  if (index >= design.arms.size() || design.arms[index].class_ == arm_class) return std::nullopt;
  const auto twin = arm_twin(design.arms, index, symmetry);
  sim::Blueprint copy = design;
  copy.arms[index].class_ = arm_class;
  if (twin) copy.arms[*twin].class_ = arm_class;
  // The name is copied out before `copy` is moved away.
  const std::string name = copy.arms[index].name;
  apply_edit(std::move(copy));
  const auto words = names_of(arm_class);
  const auto k = static_cast<std::size_t>(arm_class);
  return fmt::format("Arm '{}' is now {}", name, k < words.size() ? words[k] : words[0]);
}

void EditorState::set_arm_arc(std::size_t index, double facing_degrees, bool limited, double arc_degrees) {
  if (index >= design.arms.size()) return;
  const auto twin = arm_twin(design.arms, index, symmetry);
  const double facing = wrap_angle(facing_degrees * sim::degree);
  double arc = sim::two_pi;
  // When a limit is first put on an arm that turns all the way, `arc_degrees` is ignored and the
  // arc starts at half a turn. On an arm already limited the given figure counts: 90 gives a
  // quarter turn.
  if (limited) arc = design.arms[index].arc >= full_turn ? pi : arc_degrees * sim::degree;
  // An arc within a millionth of a full turn becomes exactly one, and a smaller one is kept at
  // 0.001 rad or more, so it never falls to zero or below.
  if (arc >= (sim::two_pi - 1e-6)) arc = sim::two_pi;
  else arc = sim::geom::max_num(arc, 0.001);
  sim::Blueprint copy = design;
  copy.arms[index].facing = facing;
  copy.arms[index].arc = arc;
  if (twin) {
    // Mirroring about the centre line negates the facing, 30 degrees becoming -30, while the width
    // of the arc stays the same.
    copy.arms[*twin].facing = wrap_angle(-facing);
    copy.arms[*twin].arc = arc;
  }
  apply_edit(std::move(copy));
}

// ---- Rails --------------------------------------------------------------------------------

bool EditorState::set_rail_stops(std::size_t index, std::span<const double> stops) {
  if (index >= design.rails.size()) return false;
  sim::Blueprint copy = design;
  copy.rails[index].stops.assign(stops.begin(), stops.end());
  if (symmetry)
    if (const auto twin = automation::rail_twin(design.rails, index)) {
      std::vector<double> mirrored(stops.begin(), stops.end());
      if (twin->second) {
        const double length = design.rails[index].length();
        // A twin running the other way measures from the opposite end: on a 4 m rail, a stop at 1
        // m is at 3 m on the twin.
        for (double& d : mirrored) d = length - d;
      }
      copy.rails[twin->first].stops = std::move(mirrored);
    }
  return apply_edit(std::move(copy));
}

// Puts the point into the segment nearest to it, or adds it beyond an end of the rail. Returns
// whether the edit was made and the new point's index. At least two points are needed, which also
// keeps `n - 2` from wrapping round.
std::pair<bool, std::size_t> EditorState::insert_rail_point(std::size_t index, Vec2 point) {
  if (index >= design.rails.size() || design.rails[index].points.size() < 2) return {false, 0};
  const std::vector<Vec2>& p = design.rails[index].points;
  const std::size_t n = p.size();
  std::size_t best = 0;
  double best_d = 0.0, best_t = 0.0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const Vec2 ab = p[k + 1] - p[k];
    const double l2 = sim::geom::length_sq(ab);
    // Two points in the same place make a segment without length, so the division is skipped and
    // its start is used.
    const double t = l2 > 1e-18 ? std::clamp(sim::geom::dot(point - p[k], ab) / l2, 0.0, 1.0) : 0.0;
    const double d = sim::geom::length(point - (p[k] + ab * t));
    if (k == 0 || d < best_d) {
      best = k;
      best_d = d;
      best_t = t;
    }
  }
  sim::Blueprint copy = design;
  std::vector<Vec2>& points = copy.rails[index].points;
  std::size_t at = 0;
  Vec2 inserted = point;
  // The nearest spot is the very start of the rail and the point lies away from it, so the rail is
  // lengthened there; the next branch does the same at the far end.
  if (best == 0 && best_t <= 0.0 && sim::geom::length(point - p.front()) > 0.000001) {
    at = 0;
  } else if (best == n - 2 && best_t >= 1.0 && sim::geom::length(point - p.back()) > 0.000001) {
    at = n;
  } else {
    // Here the point is drawn onto the segment and kept 5 % off its ends, so it never coincides
    // with a neighbour. On (0,0) to (2,0), a point at (0.02,0.3) goes in at (0.1,0).
    inserted = p[best] + (p[best + 1] - p[best]) * std::clamp(best_t, 0.05, 0.95);
    at = best + 1;
  }
  points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), inserted);
  if (symmetry)
    if (const auto twin = automation::rail_twin(design.rails, index)) {
      std::vector<Vec2>& other = copy.rails[twin->first].points;
      // In a reversed twin the place counts from the other end: with three points, index 1 here is
      // index 2 there, and 0 becomes an append.
      const std::size_t there = twin->second ? n - at : at;
      if (there <= other.size())
        other.insert(other.begin() + static_cast<std::ptrdiff_t>(there), Vec2{inserted.x, -inserted.y});
    }
  if (!apply_edit(std::move(copy))) return {false, 0};
  // The new point is selected only once the edit has gone through.
  rail_point = at;
  return {true, at};
}

// `rail_point` is a bare index that can outlast what it was set for, so it counts only while a
// rail is the selected part, and it is checked against that rail's present points.
std::optional<std::size_t> EditorState::selected_rail_point() const {
  if (selected_station() || !part || part->first != FittingKind::Rail || selection_live() || !rail_point)
    return std::nullopt;
  if (part->second >= design.rails.size() || *rail_point >= design.rails[part->second].points.size())
    return std::nullopt;
  return rail_point;
}

// Returns the rail nearest the point within the radius, which is never taken smaller than 0.06; on
// a tie the earlier rail wins. Distances that are NaN are passed over.
std::optional<std::size_t> EditorState::pick_rail(Vec2 point, double radius) const {
  if (!scope.is_hull()) return std::nullopt;
  const double reach = std::max(radius, 0.06);
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t i = 0; i < design.rails.size(); ++i) {
    const std::vector<Vec2>& p = design.rails[i].points;
    if (p.size() < 2) continue;
    std::optional<double> d;
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
      const double s = sim::geom::point_segment_distance(point, p[k], p[k + 1]);
      if (!std::isnan(s) && (!d || s < *d)) d = s;
    }
    if (!d || !(*d <= reach)) continue;
    if (!best || *d < best_d) {
      best = i;
      best_d = *d;
    }
  }
  return best;
}

}  // namespace client
