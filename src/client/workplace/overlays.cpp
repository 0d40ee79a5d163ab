// The overlays' texts and layouts: notes, size labels, the typed size box,
// the reference figures' anchor.
#include "client/workplace/overlays.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/selection/follow.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/format.hpp"

namespace client::workplace {

using sim::Vec2;

std::string radius_text(const EditorState& e, double r) {
  if (e.scope.is_hull()) return fmt::format("r {} m", sim::fixed(r, 3));
  return fmt::format("r {} mm", sim::fixed(r * 1000.0, 0));
}

std::string note_text(const ResizeView& view) {
  std::vector<std::string> lines;
  const bool box = view.handle.kind == SizeHandle::Kind::Box;
  for (std::size_t i = 0; i < view.lines.size(); ++i) {
    const ResizeView::Line& l = view.lines[i];
    if (l.now != l.start) {
      lines.push_back(fmt::format("{} {} (was {})", l.name, l.now, l.start));
      continue;
    }
    // A box handle drives the dimensions of its own sides only.
    if (box && ((i == 0 && view.handle.sx == 0) || (i == 1 && view.handle.sy == 0) || i > 1)) continue;
    lines.push_back(fmt::format("{} {}", l.name, l.now));
  }
  for (const auto& [figure, start] : view.figures) {
    std::string line = figure.text;
    // The small tolerance hides rounding noise. A rise from 12 to 14.5 adds "(+2.5)", one from 12
    // to 30 adds "(+18)"; figures whose name starts with "rounds" show whole numbers at any size
    // of change.
    if (start && std::fabs(figure.value - *start) > 1e-6) {
      const double change = std::fabs(figure.value - *start);
      const bool whole = change >= 10.0 || figure.name.starts_with("rounds");
      line += fmt::format(" ({}{})", figure.value > *start ? "+" : "\u2212",
                          whole ? sim::fixed(change, 0) : sim::fixed(change, 1));
    }
    lines.push_back(std::move(line));
  }
  // A stop note takes precedence over a past note, so one of the two sentences is written at most.
  if (view.stop_note) {
    lines.push_back(view.stopped ? fmt::format("stops here: {}", *view.stop_note)
                                 : fmt::format("held here: {} (drag on to go past)", *view.stop_note));
  } else if (view.past_note) {
    lines.push_back(fmt::format("past: {}", *view.past_note));
  }
  return fmt::format("{}", fmt::join(lines, "\n"));
}

std::optional<std::string> selection_note(const EditorState& e) {
  const bool pieces = e.selection_live();
  if (!pieces) {
    // The station, else the fitting, else the gun slot or the mount. A gun
    // slot kept while the hull is edited has no place in the hull's frame.
    std::optional<Picked> part;
    // The order decides between choices that are set together: a station counts in the hull when
    // neither a part nor a mount is chosen, and a gun needs its mount and no part.
    if (e.station && e.scope.is_hull() && !e.part && !e.mount) part = Picked::of(Picked::Kind::Station, *e.station);
    else if (!e.part && e.mount && e.gun) part = Picked::gun(*e.mount, *e.gun);
    else part = e.picked();
    if (!part) return std::nullopt;
    const bool gun = part->kind == Picked::Kind::Gun;
    const PartKind kind = part_kind_of(part->kind);
    const Scope scope = e.scope;
    // A gun is found by its slot within the mount, other parts by their own index; the lookups
    // below take either as the index, together with the kind.
    const std::size_t index = gun ? part->slot : part->index;
    if (gun && !scope.turret) return std::nullopt;
    const auto drag = e.dragging();
    // While the ring is dragged the angle replaces the position, wrapped first so that repeated
    // turns don't pile up in the number.
    if (drag && drag->kind == Handle::Kind::Ring) {
      const auto a = part_kind::angle(kind, e.design, scope, index);
      if (!a) return std::nullopt;
      return fmt::format("{}\u00B0", sim::fixed(wrap_angle(*a) * 180.0 / pi, 1));
    }
    const auto at = part_kind::anchor(kind, e.design, scope, index);
    if (!at) return std::nullopt;
    // Gun slots read in whole millimetres, so 0.125 shows as 125; the other parts read in metres.
    if (gun) return fmt::format("x {}, y {} mm", sim::fixed(at->x * 1000.0, 0), sim::fixed(at->y * 1000.0, 0));
    return fmt::format("x {}, y {} m", sim::fixed(at->x, 3), sim::fixed(at->y, 3));
  }
  // While the selection is dragged: how far it has gone so far.
  if (e.sel_drag) {
    // Both values come from the drag itself, so they show the change since it began and not where
    // the selection lies.
    if (e.sel_drag->mode.kind == Handle::Kind::Ring)
      return fmt::format("turned {}\u00B0", sim::fixed(e.sel_drag->turn * 180.0 / pi, 1));
    const Vec2 by = e.sel_drag->transform.offset;
    return fmt::format("moved x {}, y {} m", sim::fixed(by.x, 3), sim::fixed(by.y, 3));
  }
  const Selection& s = e.selection;
  // One corner with nothing else selected shows its coordinates; any other selection falls through
  // to the summary.
  if (s.nodes.size() == 1 && s.lines.empty() && s.arcs.empty() && s.parts.empty()) {
    const Vec2 p = s.nodes.front();
    if (e.scope.is_hull()) return fmt::format("x {}, y {} m", sim::fixed(p.x, 3), sim::fixed(p.y, 3));
    return fmt::format("x {}, y {} mm", sim::fixed(p.x * 1000.0, 0), sim::fixed(p.y * 1000.0, 0));
  }
  return e.selection_summary();
}

std::optional<std::string> price_label(const EditorState& e, Tool tool, const Tools& t, const CostCache& price,
                                       Vec2 point, double pick_radius) {
  if (tool != Tool::Select && tool != Tool::Paint && tool != Tool::Scale) return std::nullopt;
  if (t.placing_mount || t.placing_engine || t.placing_store || !price.breakdown) return std::nullopt;
  if (e.dragging() || e.machine_drag || e.door_drag || t.scale.drag || t.box_select) return std::nullopt;
  std::optional<std::pair<std::string, double>> priced;
  // A picked part without a price doesn't end the search: the region under the point is tried
  // next. Outside the hull the region is the first thing tried.
  if (e.scope.is_hull())
    if (const auto part = e.pick(point, pick_radius)) priced = costing::part_price(e, price.breakdown->items, *part);
  if (!priced) priced = costing::region_price_at(e, point);
  if (!priced) return std::nullopt;
  return fmt::format("{}: {} cr", priced->first, sim::cost::thousands(priced->second));
}

std::optional<std::string> size_label_text(const EditorState& e, const SizeHandles::Label& label) {
  const auto s = e.sizable();
  if (!s) return std::nullopt;
  const auto value = e.size_text(s->first, label.dim);
  if (!value) return std::nullopt;
  // Tested by name ahead of the switch, because the switch sees the dimension alone and would not
  // add the sign.
  if (label.name == "diameter") return fmt::format("\u2300 {}", *value);
  switch (label.dim) {
    case SizeDim::Length:
    case SizeDim::Width:
    case SizeDim::Power: return *value;
    default: {
      std::string_view name = label.name;
      // Seven is the length of " length" with its space, so "barrel length" becomes "barrel"
      // before the value is added.
      if (name.ends_with(" length")) name.remove_suffix(7);
      return fmt::format("{} {}", name, *value);
    }
  }
}

// Half the box is added along the unit direction. For a 45 by 21 box at (100, 50) with direction
// (2, 0) the centre is (122.5, 50), which puts the left edge on 100. A zero direction is left
// undivided and centres the box on the point.
Vec2 label_centre(Vec2 at, Vec2 toward, double w, double h) {
  const double n = sim::geom::length(toward);
  const Vec2 v = n > 0.0 ? toward * (1.0 / n) : toward;
  return at + Vec2{v.x * w / 2.0, v.y * h / 2.0};
}

std::string size_box_caption(std::string_view name) {
  std::string s(name);
  // Changes plain a to z and leaves any other first byte alone, so a multi-byte character isn't
  // broken; an empty name stays empty.
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::string_view size_box_hint(SizeDim dim) {
  switch (dim) {
    case SizeDim::Length:
    case SizeDim::Width: return "A length: 0.8, 750 mm, or a formula of parameters. Enter sets it, Tab the other size.";
    case SizeDim::Power: return "Kilowatts: 412, or a formula of parameters. Enter sets it.";
    default: return "Millimetres: 76, 0.5 m, or a formula of parameters. Enter sets it, Tab the next.";
  }
}

BoxOutcome box_outcome(bool lost, bool enter, bool tab, bool set, bool escape) {
  // Enter and Tab count when the field lost the keyboard with them, and then they outrank Escape.
  // With the field still focused and Set not pressed, they give Nothing.
  if ((enter || tab) && lost) return tab ? BoxOutcome::Next : BoxOutcome::Set;
  if (set) return tab ? BoxOutcome::Next : BoxOutcome::Set;
  if (escape) return BoxOutcome::Cancel;
  return BoxOutcome::Nothing;
}

bool size_box_current(const EditorState& e, const SizeUi& ui, std::span<const SizeDim> dims) {
  if (!ui.edit) return false;
  const auto s = e.sizable();
  // The part is compared as well as the dimension, since another part can have a label for the
  // same dimension.
  if (!s || s->first != ui.edit->picked) return false;
  return std::ranges::find(dims, ui.edit->dim) != dims.end();
}

void size_box_outcome(EditorState& e, std::string& status, SizeUi& ui, BoxOutcome outcome,
                      std::span<const SizeDim> dims) {
  if (!ui.edit) return;
  switch (outcome) {
    case BoxOutcome::Nothing: return;
    case BoxOutcome::Cancel: ui.edit.reset(); return;
    case BoxOutcome::Set:
    case BoxOutcome::Next: break;
  }
  // Copied because the box is closed before the next label is looked up.
  const SizeDim dim = ui.edit->dim;
  const auto result = e.type_part_size(dim, ui.edit->text);
  if (!result) {
    // A refused text keeps the box open with its error and asks for the focus again, so typing can
    // go on; Next doesn't advance.
    ui.edit->error = result.error();
    ui.edit->focus = true;
    status = fmt::format("Not set: {}", result.error());
    return;
  }
  status = *result;
  ui.edit.reset();
  if (outcome != BoxOutcome::Next || dims.empty()) return;
  const auto at = std::ranges::find(dims, dim);
  // Wraps around: after the last of three labels, (2 + 1) % 3 opens the first. A dimension not in
  // the list also leads to the first, and the empty list has already returned, so the remainder
  // never divides by zero.
  const std::size_t next = at == dims.end() ? 0 : (static_cast<std::size_t>(at - dims.begin()) + 1) % dims.size();
  ui.open(e, dims[next]);
}

std::string kept_status(const EditorState& e, std::size_t index) {
  return fmt::format("Dimension kept at {}", e.dimension_value_label(index));
}

std::string set_status(const EditorState& e, std::size_t index, std::string_view follows) {
  return follow::status(fmt::format("Dimension set to {}", e.dimension_value_label(index)), follows);
}

void dimension_box_outcome(EditorState& e, std::string& status, SketchUi& ui, BoxOutcome outcome) {
  if (!ui.editing) return;
  switch (outcome) {
    case BoxOutcome::Nothing: return;
    case BoxOutcome::Cancel:
      // The words need the index held by the box, so they are made before it is closed.
      status = kept_status(e, ui.editing->index);
      ui.editing.reset();
      return;
    case BoxOutcome::Set:
    case BoxOutcome::Next: break;
  }
  const std::size_t index = ui.editing->index;
  const auto set = e.set_dimension_value(index, ui.editing->text);
  if (!set) {
    ui.editing->error = set.error();
    ui.editing->focus = true;
    status = set.error();
    return;
  }
  status = set_status(e, index, *set);
  ui.editing.reset();
  // Counted after the edit, and zero is kept away from the remainder. With four dimensions index 3
  // leads to 0; with a single one its own box opens again.
  const std::size_t count = e.scope_sketch().dimensions.size();
  if (outcome == BoxOutcome::Next && count > 0) ui.edit(e, (index + 1) % count);
}

Vec2 figure_anchor(const EditorState& e, std::optional<Vec2> placed) {
  if (placed) return *placed;
  const auto bounds = e.bounds();
  if (!bounds) return {-3.0, -3.0};
  double lowest = bounds->first.y;
  const sim::Vehicle& v = e.compiled.vehicle;
  for (const sim::CompiledMount& m : v.mounts)
    for (const std::size_t g : m.guns) {
      if (g >= v.guns.size()) continue;
      const sim::CompiledGun& gun = v.guns[g];
      // The muzzle's distance from the pivot is the radius of its full swing, whatever way the
      // mount points now. Offset (0.5, 0), angle 0 and a 2.5 barrel reach 3; from a pivot at y 1
      // the lowest point is -2, and the figures hang from -3 if the hull ends above -2.
      const Vec2 muzzle = gun.offset + Vec2{std::cos(gun.angle), std::sin(gun.angle)} * gun.gun.barrel_length;
      lowest = std::min(lowest, m.pivot.y - sim::geom::length(muzzle));
    }
  return {bounds->first.x, lowest - 1.0};
}

}  // namespace client::workplace
