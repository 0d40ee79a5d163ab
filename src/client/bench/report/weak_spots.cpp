// The weak spots under the rose: pointing at one draws it on the rose (the
// next frame), Show pins its shots one after another.
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "client/bench/report/draw.hpp"
#include "client/bench/report/tabs.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/core/format.hpp"

namespace client::bench::report {

namespace {

// Pins the weak spot's shots; nothing when it has none or its bearing is not the report's.
void show(const TankReport& r, BenchState& s, const sb::WeakSpot& w) {
  // The bearing is looked up by exact value, because a ShotKey names it by its index in the
  // report's list and not in degrees.
  const auto j = std::ranges::find(r.bearings, w.bearing);
  if (j == r.bearings.end() || w.shots.empty()) return;
  const auto bearing = static_cast<std::uint64_t>(j - r.bearings.begin());
  std::vector<ShotKey> keys;
  // Each shot brings its own range, since a weak spot gathers hits from both; bearing and round
  // are common to all. The keys keep the order of w.shots.
  for (const auto& [range, k] : w.shots) keys.push_back(ShotKey{s.report_serial, bearing, range, w.round, k});
  Previews& p = s.previews;
  // The first key is copied out before the list is moved away, and it exists because empty lists
  // returned above. Clearing the start lets the newly pinned shot begin afresh.
  p.pinned = keys.front();
  p.pinned_started.reset();
  p.pinned_list = std::move(keys);
  // An index beyond the report's rounds gives an empty name instead of a read past the end.
  const std::string round = w.round < r.rounds.size() ? r.rounds[w.round] : std::string();
  p.pinned_title = fmt::format("Weak spot: {} from the {} ({}\u00b0), {}", round, sb::bearing_name(w.bearing),
                               sim::fixed(w.bearing, 0), w.where_text());
}

}  // namespace

void weak_spots(const TankReport& r, BenchState& s) {
  draw::gap(8);
  draw::strong("Weak spots found");
  draw::how(
      "Stretches of what a shooter sees (as he sees it, from the middle of the vehicle's width) where a single hit "
      "disabled it at least half the time and clearly more often than hits elsewhere on that side: the lightest "
      "round that does it, both ranges together. Point at one to see it on the rose; Show plays its shots.");
  if (r.weak_spots.empty()) {
    draw::weak(r.partial ? "None found yet." : "None: no stretch of any side stands out.");
    // Without this the rose would be left with the index of a spot from an earlier list.
    s.spot_hover.reset();
    return;
  }
  std::optional<std::size_t> hovered;
  if (draw::begin_grid("bench_weak_spots", 5, 14, 3)) {
    for (const char* h : {"From", "Where", "Round", "Disabled", ""}) {
      draw::cell();
      draw::strong(h);
    }
    for (std::size_t i = 0; i < r.weak_spots.size(); ++i) {
      const sb::WeakSpot& w = r.weak_spots[i];
      // The button in every row is labelled "Show"; the row number keeps their ids apart.
      ImGui::PushID(static_cast<int>(i));
      bool over = false;
      // Starts inside out, so that the first label's corners replace both; each further label
      // widens the box until it spans the row's four texts.
      ImVec2 lo(1e30f, 1e30f), hi(-1e30f, -1e30f);
      const auto spanned = [&] {
        over = over || ImGui::IsItemHovered();
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        lo = ImVec2(std::min(lo.x, a.x), std::min(lo.y, a.y));
        hi = ImVec2(std::max(hi.x, b.x), std::max(hi.y, b.y));
      };
      draw::cell();
      draw::label(fmt::format("{}\u00b0 {}", sim::fixed(w.bearing, 0), sb::bearing_name(w.bearing)));
      spanned();
      draw::cell();
      draw::label(w.where_text());
      spanned();
      draw::cell();
      draw::label(w.round < r.rounds.size() ? r.rounds[w.round] : std::string());
      spanned();
      draw::cell();
      // The disabled share of the hits, for the colour: 3 of 4 gives 0.75. No hits count as 0,
      // which avoids the division, and the share is capped at 1.
      const double t = w.hits == 0 ? 0.0 : std::min(1.0, double(w.disabled) / w.hits);
      draw::coloured(fmt::format("{} of {} hits ({} out); elsewhere {} %", sim::grouped(static_cast<std::int64_t>(w.disabled)), sim::grouped(static_cast<std::int64_t>(w.hits)), sim::grouped(static_cast<std::int64_t>(w.out)),
                                 sim::fixed(w.elsewhere * 100, 0)),
                     share_colour(t));
      spanned();
      // The pointer between the labels counts too, where no other window lies over them.
      if (!over && ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(lo, hi, true)) over = true;
      draw::cell();
      if (ImGui::SmallButton("Show")) show(r, s, w);
      draw::hover("Play its shots, one after another");
      if (over) hovered = i;
      ImGui::PopID();
    }
    draw::end_grid();
  }
  // With the pointer on no row, the rose falls back to the held spot, if there is one.
  s.spot_hover = hovered ? hovered : s.held_spot;
}

}  // namespace client::bench::report
