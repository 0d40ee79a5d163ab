#include "client/editor/editor_state.hpp"

#include <chrono>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "client/sketch/settling.hpp"
#include "client/editor/journal.hpp"
#include "client/editor/losses.hpp"
#include "client/editor/services.hpp"
#include "sim/core/json_scan.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/utf8.hpp"

namespace client {

namespace {

// Whether any number of the design file's form is not finite: such a
// design could never be saved and read back.
bool holds_non_finite(const sim::Blueprint& design) {
  return !sim::json::all_finite(design);
}

}  // namespace

bool MachineDrag::names_nothing_in(const sim::Blueprint& design) const {
  if (const auto* r = std::get_if<RailPoint>(&value))
    return r->rail >= design.rails.size() || r->point >= design.rails[r->rail].points.size();
  return std::get<ArmHandle>(value).arm >= design.arms.size();
}

EditorState::EditorState(sim::Blueprint start) : design(std::move(start)) {
  sketching::normalize(design);
  compiled = Compiled::build(design);
  reset_mount_states();
}

// ---- Changing the design -------------------------------------------------------

bool EditorState::commit(sim::Blueprint next) { return commit_step(std::move(next), false); }

bool EditorState::replace(sim::Blueprint next) { return commit_step(std::move(next), true); }

bool EditorState::commit_step(sim::Blueprint next, bool replaces) {
  end_interaction();
  sketching::normalize(next);
  if (next == design || holds_non_finite(next)) return false;
  std::swap(design, next);
  // A replacement notes nothing of the design it replaced and never waits
  // for a compile; a commit's turn note reads the compiles before and after.
  std::vector<sim::CompiledMount> was;
  if (!replaces) was = settled().vehicle.mounts;
  push_undo(std::move(next), replaces);
  if (replaces) ++lineage;
  rebuild();
  if (!replaces && !undo_stack.empty()) note_turns(undo_stack.back(), was);
  return true;
}

void EditorState::note_turns(const sim::Blueprint& before, std::span<const sim::CompiledMount> was) {
  add_note(editor::narrowed_turns(before, was, design, settled().vehicle.mounts));
}

void EditorState::note_losses(const editor::EditFacts& was) {
  const editor::EditFacts now = editor::facts_of(settled().vehicle);
  add_note(editor::losses(was, now), editor::losses_shorter(was, now));
}

void EditorState::add_note(std::string note, std::string shorter) {
  if (note.empty()) return;
  if (shorter.empty()) shorter = note;
  if (!edit_note) edit_note_shorter.reset();  // a note taken or dropped takes its shorter form along
  edit_note_shorter = edit_note_shorter ? fmt::format("{}; {}", *edit_note_shorter, shorter) : std::move(shorter);
  edit_note = edit_note ? fmt::format("{}; {}", *edit_note, note) : std::move(note);
}

bool EditorState::apply_edit(sim::Blueprint next) { return !try_edit(std::move(next)); }

std::optional<std::string_view> EditorState::try_edit(sim::Blueprint next) {
  sketching::normalize(next);
  if (next == design) return "it would change nothing";
  if (holds_non_finite(next)) return "the design holds a number that is not finite";
  if (!drag_start) {
    (void)commit(std::move(next));  // normalised and checked as the commit checks: it goes in
    return std::nullopt;
  }
  if (!drag_mounts) {
    // The interaction's first step keeps the mounts as it began (the
    // compile before it, waited for if it is still being done).
    const Compiled& began = settled();
    drag_mounts = began.vehicle.mounts;
    // Kept when the design is still the one the interaction began with;
    // otherwise its end compiles that one again.
    if (design == *drag_start) drag_vehicle = std::make_shared<const sim::Vehicle>(began.vehicle);
  }
  design = std::move(next);
  rebuild();
  return std::nullopt;
}

void EditorState::end_interaction() {
  if (!drag_start) return;
  sim::Blueprint taken = std::move(*drag_start);
  drag_start.reset();
  const std::optional<std::vector<sim::CompiledMount>> was = std::exchange(drag_mounts, std::nullopt);
  const std::shared_ptr<const sim::Vehicle> began = std::exchange(drag_vehicle, nullptr);
  // The interaction changed nothing when the design differs from where it
  // began only in its name (the name is outside undo).
  if (design.same_but_name(taken)) return;
  if (was) note_turns(taken, *was);
  note_losses(editor::facts_of(began ? *began : taken.compile_vehicle()));
  push_undo(std::move(taken));
}

void EditorState::push_undo(sim::Blueprint old, bool replaces) {
  journal::note_change("", old, design);
  // The words keep in step with the list, whatever set the list before.
  undo_words.resize(undo_stack.size());
  undo_stack.push_back(std::move(old));
  undo_replaces.push_back(replaces);
  undo_words.emplace_back();
  if (undo_stack.size() > max_undo) {
    undo_stack.pop_front();
    undo_replaces.pop_front();
    undo_words.pop_front();
  }
  redo_stack.clear();
  redo_replaces.clear();
  redo_words.clear();
  ++steps_made;
}

void EditorState::name_steps(std::uint64_t since, std::string_view status, bool said) {
  if (steps_made == since || !said || undo_stack.empty()) return;
  // The edit's own sentence, without what was said after it (the turn it
  // narrowed, the armour it lost, the way back to a replaced design).
  std::string_view words = status;
  for (const std::string_view end : {std::string_view("; "), std::string_view(". ")})
    if (const std::size_t at = words.find(end); at != std::string_view::npos) words = words.substr(0, at);
  words = sim::utf8::trim(words);
  if (words.empty()) return;
  undo_words.resize(undo_stack.size());
  undo_words.back() = std::string(words);
}

void EditorState::invalidate() { compile_design(true); }

template <class From, class To, class FromFlags, class ToFlags, class FromWords, class ToWords>
bool EditorState::step_history(From& from, To& to, FromFlags& from_replaces, ToFlags& to_replaces,
                               FromWords& from_words, ToWords& to_words, std::string_view label) {
  end_interaction();
  resize_drag.reset();  // their start designs are no longer the one being edited
  sel_drag.reset();
  selection = Selection{scope, {}, {}, {}, {}};
  if (from.empty()) return false;
  sim::Blueprint back = std::move(from.back());
  from.pop_back();
  const bool replaces = !from_replaces.empty() && from_replaces.back();
  if (!from_replaces.empty()) from_replaces.pop_back();
  // The name is outside undo, but a replaced design is another design: a
  // save after its undo must not file it under the name of what replaced it.
  if (!replaces) back.name = design.name;
  from_words.resize(from.size() + 1);
  std::string words = std::move(from_words.back());
  from_words.pop_back();
  to_words.resize(to.size());
  to.push_back(std::move(design));
  to_replaces.push_back(replaces);
  design = std::move(back);
  journal::note_change(label, to.back(), design);
  stepped = words.empty() ? journal::change_head(to.back(), design, "no change to the design") : words;
  to_words.push_back(std::move(words));
  if (replaces) ++lineage;
  rebuild();
  return true;
}

bool EditorState::undo() {
  return step_history(undo_stack, redo_stack, undo_replaces, redo_replaces, undo_words, redo_words, "undo");
}

bool EditorState::redo() {
  return step_history(redo_stack, undo_stack, redo_replaces, undo_replaces, redo_words, undo_words, "redo");
}

void EditorState::new_design() {
  motion_drag.reset();
  replace(sim::Blueprint("untitled"));
}

void EditorState::load_sample(Sample sample) {
  motion_drag.reset();
  replace(blueprint(sample));
}

void EditorState::set_name(std::string name) {
  compiled.vehicle.name = name;
  design.name = std::move(name);
}

bool EditorState::edit_turret(std::size_t index, const std::function<void(sim::Turret&)>& change) {
  if (index >= design.turrets.size()) return false;
  sim::Blueprint copy = design;
  change(copy.turrets[index]);
  return apply_edit(std::move(copy));
}

void EditorState::rebuild() { compile_design(false); }

// ---- The compile ---------------------------------------------------------------------

void EditorState::compile_design(bool invalidate_only) {
  if (compiles.off_frame()) {
    // The design changed now: what is kept of it follows now, and its
    // indices are put right now (they are the design's, not the compile's).
    ++revision;
    if (!invalidate_only) {
      fix_scope();
      fix_selection();
      fix_armour_selection();
    }
    const CompileAsked asked{id.value(), revision};
    CompileService& service = *compiles.service;
    if (service.ask(std::make_shared<const sim::Blueprint>(design), asked)) {
      // An earlier change still to adopt joins this one: the mounts are
      // reset when any of them was more than an invalidate.
      compiling = PendingCompile{revision, invalidate_only && (!compiling || compiling->invalidate_only)};
      (void)take_compile(std::chrono::steady_clock::now() + service.first_wait, false);
      return;
    }
  }
  // On the spot: whatever was being done is no longer wanted.
  const bool only = invalidate_only && (!compiling || compiling->invalidate_only);
  compiling.reset();
  checked_as_.reset();
  adopt(Compiled::build(design), only);
}

void EditorState::adopt(Compiled next, bool invalidate_only) {
  compiled = std::move(next);
  // A rename while it was being done is no change of the design: the
  // vehicle takes the name the design has now, as set_name gives it.
  compiled.vehicle.name = design.name;
  ++revision;
  if (invalidate_only) {
    // One state per compiled mount, whatever the rebuild found; the mounts
    // keep the angles they are shown at.
    if (mount_states.size() != compiled.vehicle.rest_angles().size()) reset_mount_states();
    return;
  }
  reset_mount_states();
  fix_scope();
  fix_selection();
  fix_armour_selection();
}

bool EditorState::take_compile(std::optional<std::chrono::steady_clock::time_point> deadline, bool forever) {
  if (!compiling) return false;
  const CompileAsked asked{id.value(), compiling->revision};
  const bool only = compiling->invalidate_only;
  std::shared_ptr<Compiled> done;
  if (compiles.service) {
    done = compiles.service->take(asked, deadline, forever);
    if (!done && compiles.service->pending(asked) && !forever) return false;
  }
  compiling.reset();
  if (done) {
    adopt(std::move(*done), only);
    checked_as_ = asked;
    checked_at_ = revision;
  } else {
    // Nothing will come of it (the thread has gone, or this is a copy of
    // the editor that asked): compiled here.
    checked_as_.reset();
    adopt(Compiled::build(design), only);
  }
  return true;
}

bool EditorState::take_compile() { return take_compile(std::nullopt, false); }

const Compiled& EditorState::settled() {
  (void)take_compile(std::nullopt, true);
  return compiled;
}

std::optional<DesignCheck> EditorState::design_check() const {
  if (!compiles.service || !checked_as_ || checked_at_ != revision) return std::nullopt;
  return compiles.service->check(*checked_as_);
}

bool EditorState::checking_server() const {
  if (compiling && compiles.service) return true;
  return compiles.service && checked_as_ && checked_at_ == revision && compiles.service->checking(*checked_as_);
}

void EditorState::restore(sim::Blueprint back) {
  back.name = design.name;
  if (back == design) return;
  design = std::move(back);
  rebuild();
}

// ---- The rebuild's steps -----------------------------------------------------------

void EditorState::reset_mount_states() {
  const std::vector<double> rest = compiled.vehicle.rest_angles();
  mount_states.assign(rest.size(), sim::MountState{});
  for (std::size_t i = 0; i < rest.size(); ++i) mount_states[i].angle = rest[i];
  mount_aims.assign(rest.size(), std::nullopt);
}

void EditorState::fix_scope() {
  if (mount && *mount >= design.mounts.size()) mount.reset();
  if (scope.turret) {
    const std::size_t t = *scope.turret;
    std::optional<std::size_t> first;
    for (std::size_t k = 0; k < design.mounts.size() && !first; ++k)
      if (design.mounts[k].turret == t) first = k;
    // A turret that no mount carries, or that does not exist (a mount may
    // name a turret past the end), cannot be edited.
    if (!first || t >= design.turrets.size()) {
      scope = Scope::hull();
    } else if (!mount || design.mounts[*mount].turret != t) {
      mount = first;
    }
  }
  if (gun) {
    std::size_t slots = 0;
    if (mount && design.mounts[*mount].turret < design.turrets.size())
      slots = design.turrets[design.mounts[*mount].turret].guns.size();
    if (*gun >= slots) gun.reset();
  }
}

void EditorState::fix_selection() {
  if (part && part->second >= fitting_count(design, part->first)) part.reset();
  if (machine_drag && machine_drag->names_nothing_in(design)) machine_drag.reset();
  if (rail_point) {
    const bool rail_held = part && part->first == FittingKind::Rail && part->second < design.rails.size();
    if (!rail_held || *rail_point >= design.rails[part->second].points.size()) rail_point.reset();
  }
  if (door_drag && door_drag->door >= design.doors.size()) door_drag.reset();
  if (motion_drag && motion_drag->mount >= design.mounts.size()) motion_drag.reset();
  if (station && *station >= design.stations.size()) station.reset();
}

// ---- Scopes --------------------------------------------------------------------------

const sim::Hull& EditorState::scope_hull() const {
  if (scope.turret && *scope.turret < compiled.turret_hulls.size()) return compiled.turret_hulls[*scope.turret];
  return compiled.vehicle.hull;
}

sim::Vec2 EditorState::to_scope(sim::Vec2 p) const {
  if (scope.is_hull()) return p;
  sim::Vec2 pivot;
  double a = 0.0;
  bool mirrored = false;
  if (mount && *mount < design.mounts.size()) {
    pivot = design.mounts[*mount].pivot;
    a = design.mounts[*mount].rest_angle;
    mirrored = design.mounts[*mount].mirrored;
  }
  const double c = sim::maths::cos(a), s = sim::maths::sin(a);
  const double dx = p.x - pivot.x, dy = p.y - pivot.y;
  const double y = dy * c - dx * s;
  return {dx * c + dy * s, mirrored ? -y : y};
}

sim::Vec2 EditorState::scope_to_hull(sim::Vec2 p) const {
  if (scope.is_hull() || !mount || *mount >= design.mounts.size()) return p;
  const sim::Mount& m = design.mounts[*mount];
  const double y = m.mirrored ? -p.y : p.y;
  const double c = sim::maths::cos(m.rest_angle), s = sim::maths::sin(m.rest_angle);
  return {(p.x * c - y * s) + m.pivot.x, (p.x * s + y * c) + m.pivot.y};
}

}  // namespace client
