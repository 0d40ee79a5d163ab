/*
 * Supplies the edits, texts and hit tests behind the crew window and the station tool, and draws
 * nothing. An edit built here changes a copy of the design and hands it to commit as one step, or
 * to apply_edit while an interaction is under way. An empty list of stations in the design means
 * automatic placement: erasing needs the list filled, taking over an automatic station needs it
 * empty, and placing a station fills it first. While the tool holds a role, place_station_input
 * gives the preview, and a click passes on to place_station.
 */
#include "client/windows/crew.hpp"
#include "client/editor/units.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "client/windows/context.hpp"
#include "client/drawings/crew_draw.hpp"
#include "client/drawings/doors_ui.hpp"
#include "client/editor/crew.hpp"
#include "client/editor/crew_roles.hpp"
#include "client/editor/editor_state.hpp"
#include "client/windows/shared.hpp"
#include "client/workplace/tools.hpp"
#include "sim/automation/cycle.hpp"
#include "sim/core/format.hpp"
#include "sim/crew/layout.hpp"
#include "sim/automation/automation.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/fittings/door.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::windows::crew {

namespace {

using sim::CrewRole;
using sim::Vec2;

bool is_spare(const CrewRole& r) { return std::holds_alternative<CrewRole::Spare>(r.value); }

std::optional<std::size_t> holder_in(const std::vector<sim::CrewStation>& stations, const CrewRole& role) {
  // A spare never counts as held, so each request for one can be met with a new station.
  if (is_spare(role)) return std::nullopt;
  for (std::size_t j = 0; j < stations.size(); ++j)
    if (crew_roles::same_role(stations[j].role, role)) return j;
  return std::nullopt;
}

std::string two_places(Vec2 p) { return units::position(p.x, p.y); }

}  // namespace

std::optional<std::size_t> holder_of(const sim::Blueprint& d, const CrewRole& role) {
  return holder_in(d.stations, role);
}

std::size_t take_automatic(EditorState& e) {
  sim::Blueprint copy = e.design;
  const std::size_t n = sim::crew::auto_place_stations(copy);
  sim::contents::adopt_old_turret_stations(copy);
  e.commit(std::move(copy));
  // The selection is an index into the list just replaced, so it could point at another person or
  // past the end.
  e.station.reset();
  return n;
}

bool back_to_automatic(EditorState& e) {
  if (e.design.stations.empty()) return false;
  sim::Blueprint copy = e.design;
  copy.stations.clear();
  const bool changed = e.commit(std::move(copy));
  e.station.reset();
  return changed;
}

bool set_people(EditorState& e, std::uint32_t people) {
  // Kept from the first change only: a drag from 3 people through 4 and 5 to 6 still has the
  // design with 3 as its start.
  if (!e.drag_start) e.drag_start = e.design;
  sim::Blueprint copy = e.design;
  copy.crew = std::min<std::uint32_t>(people, 40);
  return e.apply_edit(std::move(copy));
}

std::vector<LegendEntry> floor_legend(const crew_draw::FloorView* view, const sim::Vehicle& v) {
  std::vector<LegendEntry> out{{60, 140, 124, "floor"}, {190, 80, 52, "cut off"}};
  if (!v.doors.empty()) out.push_back({200, 170, 80, "doorway"});
  if (view) {
    if (!view->squeeze.empty()) out.push_back({170, 170, 60, "squeeze (slow)"});
    if (!view->standing_only.empty()) out.push_back({80, 120, 210, "standing only"});
    if (!view->open_deck.empty()) out.push_back({110, 180, 220, "open deck"});
    if (!view->recoil.empty()) out.push_back({220, 90, 70, "recoil path (crossed at a risk)"});
    // floor_section looks for an entry starting with "turret floor" to hang its explanation on, so
    // a change to these words must be made there too.
    if (!view->turrets.empty())
      out.push_back({150, 125, 235, "turret floor (turns with it; faint until a station stands in it)"});
  }
  out.push_back({255, 185, 70, "to the rack"});
  out.push_back({235, 235, 220, "to the breech"});
  return out;
}

std::vector<std::string> floor_figures(const crew_draw::FloorFacts& facts, const sim::Vehicle& v) {
  std::vector<std::string> out;
  out.push_back(fmt::format("{} m² of floor{}", sim::fixed(facts.area, 1),
                            facts.pieces >= 2 ? fmt::format(" in {} separate pieces", facts.pieces) : ""));
  for (const crew_draw::CutOff& cut : facts.cut_off) {
    std::string piece = fmt::format("{} m² of floor", sim::fixed(cut.area, 1));
    if (cut.doorway && *cut.doorway < v.doors.size())
      piece = fmt::format("the doorway of {} '{}'", v.doors[*cut.doorway].crew_fit ? "door" : "hatch",
                          v.doors[*cut.doorway].name);
    // With no names the armour is what cuts. One name or none takes "cuts", two or more take
    // "cut", as in "The armour cuts 1.2 m² of floor off from the crew's floor".
    const std::string by = cut.by.empty() ? std::string("the armour") : doors_ui::join(cut.by);
    out.push_back(doors_panel::capital(fmt::format("{} {} {} off from the crew's floor", by,
                                                   cut.by.size() > 1 ? "cut" : "cuts", piece)));
  }
  if (facts.compartments >= 2)
    out.push_back(fmt::format("{} compartments joined by doors: the crew walk through them (a shut door costs its "
                              "opening time)",
                              facts.compartments));
  return out;
}

std::vector<LoadingLine> loading_lines(const sim::CrewLayout& layout, const sim::AutomationLayout* machines,
                                       const sim::Vehicle& v) {
  std::vector<LoadingLine> out;
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    // A gun its autoloader loads takes the autoloader's time, the one the
    // Automation window and the ammunition window give: nobody walks for it.
    if (const auto self = sim::automation::autoloaded(v, g)) {
      out.push_back({fmt::format("{}: {}", v.gun_name(g), self->text),
                     "Its autoloader loads it: the crew do not carry its rounds to the breech."});
      continue;
    }
    // The list may be shorter than the guns, and an entry may be empty; such a gun gets no line.
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // loop's turn.
    const auto& est = g < layout.estimates.size() ? layout.estimates[g] : std::nullopt;
    if (!est) continue;
    // The line the Automation window gives for the loader by hand too.
    const std::string timing = est->describe();
    // A gun the machines feed is loaded at their pace: the loader's time is
    // what it would take him, as the Automation window's "by hand" says.
    const auto& fed = machines && g < machines->estimates.size() ? machines->estimates[g] : std::nullopt;
    std::string text = fmt::format("{}: {}", v.gun_name(g), timing);
    // A cycle of 6.5 s on a gun fed by clips reads "about 6.5 s a clip", followed by the time by
    // hand. The hover text comes from the estimate by hand in both cases.
    if (fed && fed->chain) {
      const bool clip = std::holds_alternative<sim::Feed::Clip>(v.guns[g].gun.feed.value);
      text = fmt::format("{}: loaded by machine, about {} s {}; by hand {}", v.gun_name(g), sim::fixed(fed->cycle, 1),
                         clip ? "a clip" : "a round", timing);
    }
    out.push_back({std::move(text), crew_panel::walk_words(*est, v.racks)});
  }
  return out;
}

// ---- The station tool ------------------------------------------------------------------

std::string place_station(EditorState& e, const crew_draw::FloorView* view, const CrewRole& role, Vec2 p) {
  const sim::Vehicle& v = e.compiled.vehicle;
  // A copy of the name, as the commit below may replace the compiled vehicle before the sentence
  // is written.
  std::optional<std::string> turret;
  if (view && view->layout)
    for (const sim::TurretFloor& f : view->layout->floors)
      if (f.claims(v.mounts, p)) {
        if (f.mount < v.mounts.size()) turret = v.mounts[f.mount].name;
        break;
      }
  sim::Blueprint copy = e.design;
  // One station of the design's own ends automatic placement, so the automatic ones are written in
  // first; otherwise the new person would stand alone.
  if (copy.stations.empty()) {
    sim::crew::auto_place_stations(copy);
    sim::contents::adopt_old_turret_stations(copy);
  }
  const std::size_t first = copy.stations.size();
  // A role only one station may hold, held already: the new station is a spare.
  const auto held_by = holder_in(copy.stations, role);
  const CrewRole placed = held_by ? CrewRole{CrewRole::Spare{}} : role;
  copy.stations.push_back({placed, p, std::nullopt});
  // Within 0.0005 of the centreline a twin would stand on the same spot. A station at y 0.4 gets
  // its twin at -0.4. The twin's role is drawn from the role asked for, and becomes a spare if it
  // is held, perhaps by the station just added.
  if (e.symmetry && std::fabs(p.y) >= 0.0005)
    if (const auto twin = client::crew::mirror_role(role, copy.mounts)) {
      const CrewRole r = holder_in(copy.stations, *twin) ? CrewRole{CrewRole::Spare{}} : *twin;
      copy.stations.push_back({r, {p.x, -p.y}, std::nullopt});
    }
  std::vector<std::string> notes;
  for (std::size_t s = first; s < copy.stations.size(); ++s) {
    const sim::Content c[] = {sim::Content::station(s)};
    if (auto settled = e.settle(copy, c)) notes.insert(notes.end(), settled->begin(), settled->end());
    const auto* gunner = std::get_if<CrewRole::Gunner>(&copy.stations[s].role.value);
    if (!gunner) continue;
    const std::size_t m = gunner->mount;
    if (m >= v.mounts.size() || m >= copy.mounts.size()) continue;
    const sim::Traverse& t = v.mounts[m].traverse;
    // A turret counts as turning far from half a turn in all: 1.6 and 1.6 radians make 3.2 and
    // pass, 1.5 and 1.5 make 3.0 and do not. The small margin lets an exact half turn through
    // despite rounding.
    if (!(t.full_circle || t.room_neg + t.room_pos >= std::numbers::pi - 1e-9)) continue;
    if (copy.stations[s].mount == m) continue;
    const std::string words = sim::crew::describe(copy.stations[s].role, v);
    // With a seat, the place and the mount change together; with none, the station is left as it
    // is and only a note is added.
    if (const auto seat = sim::contents::turret_seat(copy, m, s)) {
      copy.stations[s].pos = *seat;
      copy.stations[s].mount = static_cast<std::uint32_t>(m);
      notes.push_back(fmt::format("The {} sits in turret '{}' beside the breech and turns with it", words,
                                  copy.mounts[m].name));
    } else {
      notes.push_back(fmt::format("Turret '{}' has no room for a person: the {} stands in the hull and climbs in and out",
                                  copy.mounts[m].name, words));
    }
  }
  e.commit(std::move(copy));
  // Clears the other selections and leaves the new station selected; with a twin it is the clicked
  // one.
  e.part.reset();
  e.mount.reset();
  e.gun.reset();
  e.scope = Scope::hull();
  e.station = first;
  if (!notes.empty()) e.pending_note = fmt::format("{}", fmt::join(notes, "; "));
  // The role the station went in with: a spare when the chosen role was
  // held already, and then the line names the station that holds it, so
  // that it never tells of a driver (or gunner) standing where none does.
  const std::string words = sim::crew::describe(placed, v);
  std::string where = turret ? fmt::format("The {} stands in turret '{}' at {} with it at rest, and turns with it",
                                           words, *turret, two_places(p))
                             : fmt::format("The {} stands at {}", words, two_places(p));
  if (held_by) where += fmt::format(": station {} is the {} already", *held_by + 1, sim::crew::describe(role, v));
  return where;
}

std::optional<StationPreview> place_station_input(Context& c, const workplace::Pointer& p) {
  workplace::Tools& t = c.tools;
  if (!t.placing_station) return std::nullopt;
  t.clear_pending();
  if (!p.hovered || !p.world) return std::nullopt;
  // Snapped before the click is looked at, so the station is placed at the point the preview
  // shows.
  const Vec2 at = c.editor.snap_hull(*p.world, p.pick_radius());
  // A copy, because the reset below empties the optional it came from. That reset makes each
  // choice in the menu good for one station.
  const CrewRole role = *t.placing_station;
  if (!p.clicked) return StationPreview{role, at};
  const crew_draw::FloorView* view = c.floor_view ? &*c.floor_view : nullptr;
  t.placing_station.reset();
  c.status = place_station(c.editor, view, role, at);
  return StationPreview{role, at};
}

bool erase_station_at(EditorState& e, std::string& status, Vec2 at, double radius) {
  if (!e.scope.is_hull() || e.design.stations.empty()) return false;
  // At least 0.25, so a small pick radius, say 0.1, still catches a station 0.2 away.
  const double r = std::max(radius, 0.25);
  std::optional<std::size_t> best;
  double nearest = r;
  for (std::size_t i = 0; i < e.design.stations.size(); ++i) {
    const auto placed = carried::station_placed(e.design, i);
    if (!placed) continue;
    const double d = sim::geom::length(*placed - at);
    if (d <= r && (!best || d < nearest)) {
      best = i;
      nearest = d;
    }
  }
  if (!best) return false;
  // Worded before the removal, while the index still names this station, and shown only if it goes
  // through.
  const std::string words = workplace::removed_status(e, Picked::of(Picked::Kind::Station, *best), "erased");
  if (!e.remove_station(*best)) return false;
  status = words;
  return true;
}

bool take_ghost_station(Context& c, Vec2 at, double radius) {
  EditorState& e = c.editor;
  if (!e.design.stations.empty() || !c.floor_view || !c.floor_view->layout) return false;
  const double r = std::max(radius, 0.25);
  // Checked against the layout in the floor view first, so a press on empty floor does not turn
  // the automatic stations into the design's own.
  const bool near = std::ranges::any_of(c.floor_view->layout->stations, [&](const sim::LayoutStation& s) {
    return s.automatic && sim::geom::length(s.pos - at) <= r;
  });
  if (!near) return false;
  const auto i = e.take_station_at(at, r);
  if (!i) return false;
  e.begin_move(Handle::of(Handle::Kind::Centre), at);
  c.status = fmt::format("The stations are now the design's own. {}", station_status_text(e, *i));
  return true;
}

std::string station_status_text(const EditorState& e, std::size_t i) {
  if (i >= e.design.stations.size()) return {};
  return fmt::format("Crew station {} ({}) selected: drag it, or change its role in the Crew window", i + 1,
                     sim::crew::describe(e.design.stations[i].role, e.compiled.vehicle));
}

void toggle_floor(Context& c) {
  // The flag alone is not enough: the floor counts as visible with the crew window open or a
  // station selected. With the flag on and neither of these, the toggle asks for the window rather
  // than clearing the flag unseen.
  const bool visible =
      c.own.view_aids.crew_floor && (c.own.windows.is_open("crew") || c.editor.selected_station().has_value());
  if (visible) {
    c.own.view_aids.crew_floor = false;
    c.status = "Crew floor hidden";
  } else {
    c.own.view_aids.crew_floor = true;
    c.own.open_crew_window = true;
    c.status = "Crew floor shown";
  }
}

}  // namespace client::windows::crew
