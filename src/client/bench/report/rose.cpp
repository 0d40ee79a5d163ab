// The "Resistance rose" tab: one ring per panel round (the weakest inside),
// one wedge per bearing, at one range; beside it the figures of the wedge
// shown with one of its shots, or the legend; the weak spots under it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>

#include "client/bench/report/draw.hpp"
#include "client/bench/report/tabs.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/core/format.hpp"

namespace client::bench::report {

namespace {

using painter::Anchor;
using painter::Across;
using painter::Down;
using painter::Stroke;
using std::numbers::pi;

// Multiplying by `deg` turns degrees into radians; wedge_at divides by it to go back.
constexpr double deg = pi / 180.0;
// The legend and wedge_look both read these colours, so the key cannot drift from the rose.
constexpr Rgba unmeasured = Rgba::opaque(10, 10, 10);
constexpr Rgba no_hit = Rgba::opaque(60, 60, 60);
constexpr Rgba highlight = Rgba::opaque(255, 120, 200);

// The order of the buttons only; their ids come from the enum values.
constexpr std::array<Measure, 5> effect_order{Measure::Disabled, Measure::Perforated, Measure::Immobile,
                                              Measure::Silenced, Measure::Out};
// Indexed by the numeric value of CrewMeasure, and rose_tab casts the index back, so the entries
// must stand in the order of the enum.
constexpr std::array<std::string_view, 4> crew_names{"crew killed per hit", "share of the crew killed",
                                                     "crew harmed per hit", "worst single hit"};

// The dash keeps "no cases" apart from a real 0 %. 100.0 makes the sum floating point: 1 of 4
// gives 25 %.
std::string percent_of(std::uint32_t yes, std::uint32_t n) {
  return n == 0 ? std::string(sb::dash) : fmt::format("{} %", sim::fixed(100.0 * yes / n, 0));
}

// Takes ring, bearing, range, while TankReport::cell takes bearing, range, ring: keep the swap in
// mind when calling either. A report without ranges gives null, which wedge_look paints as not
// measured.
const sb::ResistCell* cell_of(const TankReport& r, std::size_t ring, std::size_t bearing, std::size_t range) {
  if (r.ranges.empty()) return nullptr;
  return r.cell(bearing, range, ring);
}

// The transform of the vehicle in the hole: metres to the screen.
struct VehicleView {
  Point centre;
  double scale = 1;
  // Vehicle x (forward) goes up the screen and y goes left. Both are subtracted because screen x
  // grows to the right and screen y downwards: (2, 0) lies 2 * scale pixels above the centre.
  Point at(double x, double y) const {
    return {static_cast<float>(centre.x - y * scale), static_cast<float>(centre.y - x * scale)};
  }
};

VehicleView vehicle_view(const RoseGeometry& g, const TankReport& r) {
  // The floor of 0.1 m keeps the division below from meeting zero. The farthest corner lands at 85
  // % of the hole's radius: with a corner 4 m out and a hole of 80 px the scale is 17 px a metre,
  // and the corner sits at 68 px.
  double reach = 0.1;
  for (const sim::Vec2& c : r.outline) reach = std::max(reach, std::hypot(c.x, c.y));
  return {g.centre, 0.85 * g.hole / reach};
}

// The outline of a wedge: nine points along the outer arc, nine back along the inner.
std::vector<Point> wedge_outline(const RoseGeometry& g, std::size_t ring, double bearing) {
  const auto [inner, outer] = g.ring_span(ring);
  // Taking 0.6° off each side leaves a gap of 1.2° between neighbours. paint_rose trims its fills
  // by the same amount, so change both together or outline and fill part.
  const double a0 = bearing - g.half_wedge + 0.6, a1 = bearing + g.half_wedge - 0.6;
  std::vector<Point> pts;
  for (int i = 0; i <= 8; ++i) pts.push_back(g.at(a0 + (a1 - a0) * i / 8.0, outer));
  // The inner arc runs backwards so that the closed line goes round the wedge and does not cross
  // itself.
  for (int i = 8; i >= 0; --i) pts.push_back(g.at(a0 + (a1 - a0) * i / 8.0, inner));
  return pts;
}

// The figures of a crew measure over hits: its value and the text of a side line.
double crew_value(CrewMeasure m, const CrewCount& c) {
  // Two measures share a value here because wedge_look divides by the crew afterwards, which makes
  // both the same colour; they differ in their wording in the legend. 8 killed in 4 hits give 2.0,
  // and with a crew of 5 a colour value of 0.4.
  switch (m) {
    case CrewMeasure::KilledPerHit: case CrewMeasure::ShareKilled: return c.hits ? double(c.killed) / c.hits : 0.0;
    case CrewMeasure::HarmedPerHit: return c.hits ? c.harm / c.hits : 0.0;
    case CrewMeasure::WorstHit: return c.worst;
  }
  return 0.0;
}

// The most lines `figure_lines` gives: a cell with hits and crew figures.
constexpr std::size_t figure_lines_most = 12;

std::vector<std::string> figure_lines(const TankReport& r, const BenchState& s, const sb::ResistCell& cell,
                                      std::size_t ring, double bearing, double range) {
  std::vector<std::string> out;
  // A ring past the list of rounds gets an empty name instead of an out-of-range read.
  const std::string round = ring < r.rounds.size() ? r.rounds[ring] : std::string();
  out.push_back(fmt::format("{} from the {} ({}\u00b0), {} m", round, sb::bearing_name(bearing),
                            sim::fixed(bearing, 0), sim::fixed(range, 0)));
  // Without tries there is nothing to take shares of, so the box ends after two lines.
  if (cell.tries.empty()) {
    out.emplace_back("not measured yet");
    return out;
  }
  out.push_back(fmt::format("hits {} of {} shots{}", sim::grouped(static_cast<std::int64_t>(cell.hits.yes)), sim::grouped(static_cast<std::int64_t>(cell.hits.n)), cell.settled ? "" : ", more coming"));
  out.push_back(fmt::format("{}: {} (95 %), {}", sb::measure_label(s.rose_effect),
                            cell.share_in(s.rose_effect, s.view).text_pm(), view_label(s.view)));
  // Sorts each hit once: what the shot itself did comes first, and `after` takes only hits
  // disabled later. Of 10 hits, 4 disabled at once and 3 later read 40 % and 30 %. This split does
  // not depend on the view chosen.
  std::uint32_t hits = 0, by_shot = 0, after = 0;
  for (const sb::Try& t : cell.tries) {
    if (!t.hit) continue;
    ++hits;
    const bool shot = t.shot.out || t.shot.immobile || t.shot.silenced;
    if (shot) ++by_shot;
    else if (t.out || t.immobile || t.silenced) ++after;
  }
  out.push_back(fmt::format("disabled: by the shot {}, after {}", percent_of(by_shot, hits), percent_of(after, hits)));
  out.push_back(fmt::format("perforated {}", cell.perforated.text_pm()));
  // Follows the chosen view, unlike the split by shot and after above.
  const auto pct = [&](Measure m) {
    const sb::Share sh = cell.share_in(m, s.view);
    return percent_of(sh.yes, sh.n);
  };
  out.push_back(fmt::format("cannot move {}   cannot fire {}", pct(Measure::Immobile), pct(Measure::Silenced)));
  out.push_back(fmt::format("out of the fight {}   disabled {}", pct(Measure::Out), pct(Measure::Disabled)));
  const CrewCount c = crew_count(cell, s.view);
  if (c.hits > 0) {
    const double mean = double(c.killed) / c.hits;
    // The floor of 1 on the crew avoids dividing by zero; 1.5 killed per hit in a crew of 5 read
    // as 30 %.
    out.push_back(fmt::format("crew killed per hit {} of {} ({} %), worst {}", sim::fixed(mean, 2), r.crew,
                              sim::fixed(mean * 100 / std::max<std::uint32_t>(r.crew, 1), 0), c.worst));
    out.push_back(fmt::format("crew harmed per hit {}", sim::fixed(c.harm / c.hits, 2)));
    out.push_back(fmt::format("hits killing {}", kills_text(c)));
  } else {
    out.emplace_back("no hit to count crew from");
  }
  out.push_back(fmt::format("fires {}   cook-offs {}", cell.fires, cell.cook_offs));
  out.push_back(fmt::format("part lost most: {}",
                            cell.worst_part ? fmt::format("{} ({})", cell.worst_part->first, cell.worst_part->second)
                                            : std::string("none")));
  return out;
}

void legend(painter::Painter& p, Point at, const TankReport& r, const BenchState& s) {
  const Anchor top_left{Across::Left, Down::Top};
  const Rgba text = Rgba::opaque(200, 200, 200);
  p.text(at, top_left, 12, Rgba::opaque(210, 210, 210), "Rings, inside out:");
  for (std::size_t j = 0; j < r.rounds.size(); ++j)
    p.text({at.x, at.y + 18 + 16.0f * j}, top_left, 12, text, fmt::format("{}. {}", j + 1, r.rounds[j]));
  const float y1 = at.y + 18 + 16.0f * r.rounds.size() + 10;
  // A set `rose_crew` means that the rose shows amounts of crew, an empty one shares of hits;
  // every text of the legend follows this one test.
  const bool by_crew = s.rose_crew.has_value();
  const std::array<std::pair<Rgba, std::string>, 6> rows{{
      {green, by_crew ? "nobody" : "no hit"},
      {amber, by_crew ? fmt::format("half the crew ({})", sim::fixed(r.crew / 2.0, 1)) : "half the hits"},
      {red, by_crew ? fmt::format("the whole crew ({})", r.crew) : "every hit"},
      {by_crew ? Rgba::opaque(187, 157, 91) : Rgba::opaque(157, 138, 96),
       by_crew ? "on few hits: pale, hatched under 4" : "uncertain: pale, hatched if \u00b1 25"},
      {no_hit, "shot at, no hit"},
      {unmeasured, "not measured yet"},
  }};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const float y = y1 + 17.0f * i;
    p.fill_rect({at.x, y}, {at.x + 14, y + 12}, 2, rows[i].first);
    p.rect({at.x, y}, {at.x + 14, y + 12}, 2, Stroke{0.5f, Rgba::opaque(90, 90, 90)});
    p.text({at.x + 20, y}, top_left, 12, text, rows[i].second);
  }
  const std::string name = by_crew ? std::string(crew_names[static_cast<std::size_t>(*s.rose_crew)])
                                   : std::string(sb::measure_label(s.rose_effect));
  constexpr std::pair<std::string_view, std::string_view> sides[] = {
      {"front", "front"}, {"side", "sides"}, {"rear", "rear"}};
  // 6 * 17 is the height of the six colour rows above; a row more or less has to change it.
  float y = y1 + 6 * 17 + 8;
  for (const auto& [side, shown] : sides) {
    std::string value = std::string(sb::dash);
    if (!by_crew) {
      // Counts are added and divided once, so a wedge weighs by its hits. Cells are picked by side
      // alone: all rounds and ranges in the report go in, not just the range on show.
      sb::Share sum;
      for (const sb::ResistCell& c : r.cells) {
        if (side_of(c.bearing) != side) continue;
        const sb::Share sh = c.share_in(s.rose_effect, s.view);
        sum.yes += sh.yes;
        sum.n += sh.n;
      }
      if (sum.n > 0) value = fmt::format("{} ({} hits)", sum.text_pm(), sim::grouped(static_cast<std::int64_t>(sum.n)));
    } else {
      CrewCount all;
      for (const sb::ResistCell& c : r.cells) {
        if (side_of(c.bearing) != side) continue;
        const CrewCount cc = crew_count(c, s.view);
        all.hits += cc.hits;
        all.killed += cc.killed;
        all.harm += cc.harm;
        // The worst hit of a side is a maximum; adding it up like the other counts would give a
        // hit that never happened.
        all.worst = std::max(all.worst, cc.worst);
      }
      if (all.hits > 0) {
        // Reached only with hits above zero, so the divisions below hold, and only with
        // `rose_crew` set, so the dereference does.
        switch (*s.rose_crew) {
          case CrewMeasure::KilledPerHit:
            value = fmt::format("{} of {} crew", sim::fixed(double(all.killed) / all.hits, 2), r.crew);
            break;
          case CrewMeasure::ShareKilled:
            value = sim::fixed(double(all.killed) / all.hits * 100 / std::max<std::uint32_t>(r.crew, 1), 0) + " %";
            break;
          case CrewMeasure::HarmedPerHit: value = fmt::format("{} of {} crew", sim::fixed(all.harm / all.hits, 2),
                                                              r.crew); break;
          case CrewMeasure::WorstHit: value = fmt::format("{} of {} crew", all.worst, r.crew); break;
        }
      }
    }
    p.text({at.x, y}, top_left, 12, text, fmt::format("{} from the {}: {}", capital(name), shown, value));
    y += 16;
  }
}

}  // namespace

// ---- Geometry and colours ------------------------------------------------------------------

Point RoseGeometry::at(double angle_deg, double radius) const {
  // Angle 0 points up and angles grow anticlockwise, matching VehicleView::at: at(90, r) lies r
  // pixels to the left of the centre.
  return {static_cast<float>(centre.x - radius * std::sin(angle_deg * deg)),
          static_cast<float>(centre.y - radius * std::cos(angle_deg * deg))};
}

std::pair<double, double> RoseGeometry::ring_span(std::size_t i) const {
  // One pixel comes off each edge, leaving two between rings. With a hole of 85 and rings of 40,
  // ring 1 runs from 126 to 164.
  return {hole + i * ring + 1, hole + (i + 1) * ring - 1};
}

RoseGeometry rose_geometry(Point top_left, float size, std::size_t rounds, std::size_t bearings) {
  RoseGeometry g;
  g.centre = {top_left.x + size / 2, top_left.y + size / 2};
  // The 26 px margin holds the bearing labels, which paint_rose centres 13 px outside the outer
  // ring. For a size of 620, 4 rounds and 12 bearings: outer 284, hole 85.2, each ring 49.7 and
  // half a wedge 15°.
  g.outer = size / 2 - 26;
  g.hole = 0.3f * g.outer;
  // At least one ring and one bearing, so that neither division meets zero on an empty report.
  g.rings = std::max<std::size_t>(rounds, 1);
  g.ring = (g.outer - g.hole) / static_cast<float>(g.rings);
  g.half_wedge = 360.0 / static_cast<double>(std::max<std::size_t>(bearings, 1)) / 2;
  return g;
}

// Settles the look in stages: no cell or no tries is black, tries without a counted hit are grey,
// and only then does a share or a crew amount pick the colour. Later stages rely on the earlier
// returns for a count above zero.
WedgeLook wedge_look(const sb::ResistCell* cell, const BenchState& s, std::uint32_t crew) {
  if (!cell || cell->tries.empty()) return {unmeasured, false};
  if (!s.rose_crew) {
    const sb::Share sh = cell->share_in(s.rose_effect, s.view);
    if (sh.n == 0) return {no_hit, false};
    const Interval w = wilson(sh.yes, sh.n);
    // The fading grows with the half width of the interval: 0.1 gives none, 0.2 gives 0.4, and 0.3
    // would give 0.8 but stops at 0.65 so that some colour is left. Hatching starts above 0.25.
    // The tab's explanation quotes both limits.
    const double k = std::min(1.0, std::clamp((w.half - 0.1) * 4, 0.0, 0.65));
    return {paled(share_colour(std::min(1.0, w.p)), k), w.half > 0.25};
  }
  const CrewCount c = crew_count(*cell, s.view);
  if (c.hits == 0) return {no_hit, false};
  // Amounts become a part of the crew, held within 0 to 1 for the colour scale. The limits of 9
  // and 4 hits below are also quoted in the tab's text and the legend.
  const double t = std::clamp(crew_value(*s.rose_crew, c) / std::max<std::uint32_t>(crew, 1), 0.0, 1.0);
  return {paled(share_colour(t), c.hits <= 9 ? 0.45 : 0.0), c.hits < 4};
}

// The inverse of the drawing: the distance from the centre gives the ring and the angle the
// bearing. The result is ring first, then the index into `bearings`. The hole, the space outside
// and the narrow gaps between rings give none.
std::optional<std::pair<std::size_t, std::size_t>> wedge_at(const RoseGeometry& g, std::span<const double> bearings,
                                                           Point pointer) {
  const double rho = std::hypot(pointer.x - g.centre.x, pointer.y - g.centre.y);
  std::optional<std::size_t> ring;
  for (std::size_t i = 0; i < g.rings; ++i) {
    const auto [inner, outer] = g.ring_span(i);
    if (rho >= inner && rho <= outer) {
      ring = i;
      break;
    }
  }
  if (!ring) return std::nullopt;
  // Both offsets are negated to match RoseGeometry::at, so 0 is up and left is positive.
  const double alpha = std::atan2(-(pointer.x - g.centre.x), -(pointer.y - g.centre.y)) / deg;
  for (std::size_t j = 0; j < bearings.size(); ++j) {
    // Shifting by 540 puts an exact match at 180, so the wrap at a full turn needs no special
    // case: a pointer at -170° against bearing 180 gives 190, which is 10° off. The negative case
    // covers bearings large enough to defeat the shift.
    double d = std::fmod(alpha - bearings[j] + 540.0, 360.0);
    if (d < 0) d += 360.0;
    // The full half wedge is used, without the 0.6° trim of the fill, so the thin gap between two
    // neighbours still picks one of them.
    if (std::fabs(d - 180.0) <= g.half_wedge) return std::pair{*ring, j};
  }
  return std::nullopt;
}

void paint_rose(painter::Painter& p, const RoseGeometry& g, const TankReport& r, const BenchState& s,
                std::optional<std::pair<std::size_t, std::size_t>> shown) {
  // The vehicle in the hole, its front marked.
  const VehicleView v = vehicle_view(g, r);
  std::array<Point, 4> corners;
  double front = -1e9;
  for (std::size_t i = 0; i < 4; ++i) {
    corners[i] = v.at(r.outline[i].x, r.outline[i].y);
    // The largest x of the outline is the front edge; the arrow's tip lies 0.6 m ahead of it and
    // its base 0.1 m.
    front = std::max(front, r.outline[i].x);
  }
  p.polygon(corners, Rgba::opaque(70, 70, 70), Stroke{1.5f, Rgba::opaque(200, 200, 200)});
  const std::array<Point, 3> arrow{v.at(front + 0.6, 0), v.at(front + 0.1, 0.35), v.at(front + 0.1, -0.35)};
  p.fill_convex(arrow, Rgba::opaque(200, 200, 200));

  // The wedges, ring by ring from the inside out.
  const std::size_t range = s.rose_range;
  for (std::size_t ring = 0; ring < g.rings; ++ring) {
    const auto [inner, outer] = g.ring_span(ring);
    for (std::size_t j = 0; j < r.bearings.size(); ++j) {
      const double b = r.bearings[j];
      const WedgeLook look = wedge_look(cell_of(r, ring, j, range), s, r.crew);
      const double a0 = b - g.half_wedge + 0.6, a1 = b + g.half_wedge - 0.6;
      // A wedge is not convex, as its inner arc bends inwards, and fill_convex needs convex
      // shapes. Four quads do instead: a 30° wedge trimmed to 28.8° gives pieces of 7.2°.
      for (int k = 0; k < 4; ++k) {
        const double s0 = a0 + (a1 - a0) * k / 4.0, s1 = a0 + (a1 - a0) * (k + 1) / 4.0;
        const std::array<Point, 4> quad{g.at(s0, inner), g.at(s0, outer), g.at(s1, outer), g.at(s1, inner)};
        p.fill_convex(quad, look.fill);
      }
      if (look.hatched) {
        const Stroke hatch{1.0f, Rgba::from_straight(0, 0, 0, 140)};
        // Three slanted lines, each running from the inner arc to the outer across about a third
        // of the wedge.
        for (const auto& [f0, f1] : {std::pair{0.0, 0.34}, std::pair{0.33, 0.67}, std::pair{0.66, 1.0}})
          p.line(g.at(a0 + f0 * (a1 - a0), inner), g.at(a0 + f1 * (a1 - a0), outer), hatch);
      }
    }
  }

  // The weak spot pointed at in the list (or held), across the vehicle and round its wedge.
  if (s.spot_hover && *s.spot_hover < r.weak_spots.size()) {
    const sb::WeakSpot& w = r.weak_spots[*s.spot_hover];
    const double b = w.bearing * deg;
    double lo_a = 1e9, hi_a = -1e9, lo_d = 1e9, hi_d = -1e9;
    for (const sim::Vec2& c : r.outline) {
      // Turns each corner into the shooter's axes: `depth` along the bearing, `across` at right
      // angles to it. The extremes are the silhouette seen from there.
      const double across = c.y * std::cos(b) - c.x * std::sin(b), depth = c.x * std::cos(b) + c.y * std::sin(b);
      lo_a = std::min(lo_a, across), hi_a = std::max(hi_a, across);
      lo_d = std::min(lo_d, depth), hi_d = std::max(hi_d, depth);
    }
    const double mid = (lo_a + hi_a) / 2;
    // Undoes the rotation above and goes on to the screen. At bearing 90, across 0.5 and depth 4.5
    // become x -0.5 and y 4.5: left of the vehicle and a little behind its centre.
    const auto point = [&](double across, double depth) {
      return v.at(depth * std::cos(b) - across * std::sin(b), depth * std::sin(b) + across * std::cos(b));
    };
    // `from` and `to` count from the middle of the silhouette. The lines run 3 m past the vehicle
    // on the side the shot comes from and 0.5 m past the far side.
    for (const double a : {mid + w.from, mid + w.to})
      p.line(point(a, lo_d - 0.5), point(a, hi_d + 3), Stroke{2.0f, highlight});
    std::size_t j = 0;
    for (std::size_t i = 0; i < r.bearings.size(); ++i)
      if (r.bearings[i] == w.bearing) {
        j = i;
        break;
      }
    if (!r.bearings.empty()) p.polyline(wedge_outline(g, w.round, r.bearings[j]), true, Stroke{2.5f, highlight});
  }
  // The wedge may be a held one and not the one under the pointer, so its bearing is tested
  // against this report.
  if (shown && shown->second < r.bearings.size())
    p.polyline(wedge_outline(g, shown->first, r.bearings[shown->second]), true,
               Stroke{2.5f, Rgba::opaque(255, 255, 255)});

  // Labels only multiples of 45°: 90 gets one, 30 does not. The tolerance absorbs rounding in the
  // remainder.
  for (const double b : r.bearings)
    if (std::fabs(std::fmod(b, 45.0)) < 1e-9)
      p.text(g.at(b, g.outer + 13), Anchor{Across::Centre, Down::Centre}, 11, grey,
             fmt::format("{}\u00b0", sim::fixed(b, 0)));
}

float rose_area_height(float rose) {
  // The figures box of the most lines and, under it, the shot inset with
  // room for its lines and its least picture, whatever the rose's size.
  const float beside = 6 + (16.0f * figure_lines_most + 8) + 6 + shot_inset_least_height();
  return std::max(rose, beside);
}

// ---- The tab ----------------------------------------------------------------------------------

void view_selector(View& view) {
  draw::Row row;
  draw::row_label(row, "Count:", Rgba::opaque(230, 230, 230));
  constexpr std::array<std::pair<View, std::string_view>, 3> hovers{{
      {View::ByShot, "What the shell, its jet, its fragments and its burst did in the instant"},
      {View::InTheEnd, "The shot and what followed it: fires, cook-offs, wounds, the crew fighting them"},
      {View::After, "Only what was lost after the shot: to fire, cook-off and wounds"},
  }};
  for (const auto& [v, text] : hovers) {
    // The enum value as id keeps the three choices apart for ImGui, whose widgets are told apart
    // by id.
    ImGui::PushID(static_cast<int>(v));
    if (draw::choice(row, view_label(v), "view", view == v)) view = v;
    draw::hover(text);
    ImGui::PopID();
  }
}

void rose_tab(const TankReport& r, BenchState& s) {
  {
    draw::Row row;
    draw::row_label(row, "Range:", Rgba::opaque(230, 230, 230));
    for (std::size_t i = 0; i < r.ranges.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (draw::choice(row, fmt::format("{} m", sim::fixed(r.ranges[i], 0)), "range",
                       s.rose_range == i)) s.rose_range = i;
      ImGui::PopID();
    }
    draw::row_separator(row);
    draw::row_label(row, "Show:", Rgba::opaque(230, 230, 230));
    for (const Measure m : effect_order) {
      ImGui::PushID(static_cast<int>(m));
      if (draw::choice(row, sb::measure_label(m), "effect", !s.rose_crew && s.rose_effect == m)) {
        // Picking an effect clears the crew measure, which would otherwise go on deciding the
        // colours. Picking a crew measure leaves `rose_effect` alone, and the figures box still
        // reads it.
        s.rose_effect = m;
        s.rose_crew.reset();
      }
      ImGui::PopID();
    }
    draw::row_separator(row);
    draw::row_label(row, "Crew:", Rgba::opaque(230, 230, 230));
    for (std::size_t i = 0; i < crew_names.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      const auto m = static_cast<CrewMeasure>(i);
      if (draw::choice(row, crew_names[i], "crew", s.rose_crew == m)) s.rose_crew = m;
      draw::hover("Amounts, not shares: the colour runs from nobody (green) to the whole crew (red)");
      ImGui::PopID();
    }
  }
  view_selector(s.view);
  // The state may hold a range index from a longer list, so it is brought back into this report's
  // before anything reads a cell or a range by it.
  s.rose_range = r.ranges.empty() ? 0 : std::min(s.rose_range, r.ranges.size() - 1);

  if (!s.rose_crew) {
    const std::string_view addition =
        s.rose_effect == Measure::Disabled ? ": it cannot move, cannot fire or is out of the fight" : "";
    const std::string_view phrase = s.view == View::ByShot   ? " by the shot itself"
                                    : s.view == View::After ? " only in what followed the shot"
                                                            : " by the end of what followed the shot";
    draw::how(fmt::format(
        "Each ring is a round of the panel (weakest inside), each wedge a bearing the vehicle was shot from; its "
        "colour is the share of hits after which it is {}{} (green none, amber half, red all){}, paler the less sure "
        "(its 95 % interval wider than \u00b1 10 points), hatched when wider than \u00b1 25; black until its first "
        "shots are in. Front is up. Point at a wedge for its numbers and one of its shots; click it to open its "
        "shots.",
        sb::measure_label(s.rose_effect), phrase, addition));
  } else {
    const std::string_view phrase = s.view == View::ByShot   ? " by the shot itself"
                                    : s.view == View::After ? " only in what followed the shot"
                                                            : " by the end of what followed the shot";
    draw::how(fmt::format(
        "Each ring is a round of the panel (weakest inside), each wedge a bearing; its colour is the {} of its "
        "hits{}, from nobody (green) through half the crew (amber) to all {} (red), paler on fewer than 10 hits, "
        "hatched on fewer than 4. Point at a wedge for the mean, the worst and how many hits killed none, one, two, "
        "three or more; click it to open its worst shot.",
        crew_names[static_cast<std::size_t>(*s.rose_crew)], phrase, r.crew));
  }

  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // 310 px are kept for the column at the side and 30 in height. A free area of 800 by 600 gives
  // min(490, 570) = 490; one of 1000 by 700 gives 670, which the clamp cuts to 620.
  double size = std::isnan(avail.y - 30.0) ? avail.x - 310.0 : std::min(avail.x - 310.0, avail.y - 30.0);
  const float s_px = static_cast<float>(std::clamp(size, 320.0, 620.0));
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float area_height = rose_area_height(s_px);
  // Reserves the whole area in the layout and takes the mouse for it. The origin is read before,
  // because submitting the item moves the cursor, and the hover and click queries must follow at
  // once, as they ask about the last item.
  ImGui::InvisibleButton("bench_rose", ImVec2(s_px + 300, area_height));
  const bool hovered = ImGui::IsItemHovered();
  const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  const Point top_left{origin.x, origin.y};
  const RoseGeometry g = rose_geometry(top_left, s_px, r.rounds.size(), r.bearings.size());

  std::optional<std::pair<std::size_t, std::size_t>> shown;
  if (hovered && ImGui::IsMousePosValid()) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    shown = wedge_at(g, r.bearings, {m.x, m.y});
  }
  // The wedge under the pointer wins; the held one shows only when the pointer is on none.
  if (!shown) shown = s.held_wedge;

  ImDrawList& list = *ImGui::GetWindowDrawList();
  // Keeps the picture and the boxes inside the reserved area. It must be matched by the
  // PopClipRect below on every path.
  list.PushClipRect(origin, ImVec2(origin.x + s_px + 300, origin.y + area_height), true);
  painter::ImGuiPainter p(list);
  paint_rose(p, g, r, s, shown);

  const Point box{top_left.x + s_px + 6, top_left.y + 6};
  const sb::ResistCell* cell =
      shown && shown->second < r.bearings.size() ? cell_of(r, shown->first, shown->second, s.rose_range) : nullptr;
  if (shown && cell) {
    const std::vector<std::string> lines =
        figure_lines(r, s, *cell, shown->first, r.bearings[shown->second], r.ranges[s.rose_range]);
    // The same height per line and padding as in rose_area_height, so the inset under the box
    // finds the room reserved for it.
    const float h = 16.0f * lines.size() + 8;
    p.fill_rect(box, {box.x + 288, box.y + h}, 4, Rgba::from_straight(19, 21, 24, 240));
    p.rect(box, {box.x + 288, box.y + h}, 4, Stroke{1.0f, Rgba::opaque(120, 120, 120)});
    for (std::size_t k = 0; k < lines.size(); ++k)
      p.text({box.x + 6, box.y + 4 + 16.0f * k}, Anchor{}, 12,
             k == 0 ? Rgba::opaque(255, 255, 255) : Rgba::opaque(215, 215, 215), lines[k]);
    // The shot shown fits the measure: the cell's typical one for an effect, the worst for a crew
    // measure. Either may be absent, and then there is no inset and a click does nothing.
    std::optional<std::size_t> shot;
    if (!s.rose_crew) shot = cell->typical(s.rose_effect);
    else shot = crew_count(*cell, s.view).worst_try;
    if (shot && *shot < cell->tries.size()) {
      // The key goes bearing, range, ring, while `shown` holds ring first. Its last part is the
      // try's own `k` and not its place in the list.
      const ShotKey key{s.report_serial, shown->second, s.rose_range, shown->first, cell->tries[*shot].k};
      shot_inset(p, {box.x, box.y + h + 6}, {box.x + 288, top_left.y + area_height}, s, r, key);
      if (clicked) {
        // The start and the list are cleared along with the new key, so that nothing of the last
        // pinned shot carries over.
        s.previews.pinned = key;
        s.previews.pinned_started.reset();
        s.previews.pinned_list.clear();
      }
    }
  } else if (!shown) {
    // Only with no wedge shown: a wedge without a cell leaves the column empty.
    legend(p, box, r, s);
  }
  list.PopClipRect();

  // Runs after the rose is painted, so a change it makes to the state shows in the rose on the
  // next frame.
  weak_spots(r, s);
}

}  // namespace client::bench::report
