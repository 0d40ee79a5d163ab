/*
 * Moves rounds between the open round in the range state and the shells saved in the design, and
 * applies the actions asked of the carrier tree. Shells are told apart by name throughout: racks
 * load them by name, and a round counts as the design's own when the preset marker and a saved
 * name both agree. Changes to the design go through the editor, which can refuse; the open round,
 * its marker and the status line change after it accepts. Other functions here work out which
 * racks a round overfills and word the result.
 */
#include "client/ammo/library.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/ammo/ammo_ui.hpp"
#include "client/rounds/fixes.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/journal.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/range/range.hpp"
#include "sim/core/format.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::ammo {

namespace {

// The result is a view into the caller's text, so it must be copied before that text goes away.
// Blank input gives an empty view.
std::string_view trimmed_name(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool names_shell(std::span<const sim::ShellDesign> shells, std::string_view name) {
  return std::any_of(shells.begin(), shells.end(), [&](const sim::ShellDesign& s) { return s.name == name; });
}

// The free copy name among the design's shells, as Duplicate finds it.
std::string design_copy_name(std::span<const sim::ShellDesign> shells, std::string_view name) {
  return copy_name(name, [&](std::string_view n) { return names_shell(shells, n); });
}

// The carrier body at the path, or null.
sim::Body::Carrier* carrier_at(sim::ShellDesign& round, std::span<const std::size_t> path) {
  sim::ShellDesign* s = shell_at(round, path);
  return s ? std::get_if<sim::Body::Carrier>(&s->body.value) : nullptr;
}

}  // namespace

// Index i of the result is gun i of the vehicle, as the order is kept.
std::vector<sim::Gun> guns_of(const sim::Vehicle& vehicle) {
  std::vector<sim::Gun> guns;
  guns.reserve(vehicle.guns.size());
  for (const sim::CompiledGun& g : vehicle.guns) guns.push_back(g.gun);
  return guns;
}

// The marker alone is not enough: once the open round's name no longer matches a saved shell, it
// stops counting as the design's.
bool is_design_shell(const range::RangeState& range, std::span<const sim::ShellDesign> shells) {
  return range.preset == range::RangeState::design_marker && names_shell(shells, range.shell.name);
}

// `taken` must answer false for some numbered name, or the search never ends. For "AP" the tries
// are "AP copy", "AP copy 2", "AP copy 3". An empty name gives "copy", the leading blank being
// trimmed off.
std::string copy_name(std::string_view name, const std::function<bool(std::string_view)>& taken) {
  // Builds a string of its own, since the trimmed view points into a temporary that dies with this
  // statement.
  const std::string start(trimmed_name(fmt::format("{} copy", name)));
  std::string out = start;
  for (std::size_t n = 2; taken(out); ++n) out = fmt::format("{} {}", start, n);
  return out;
}

// The open round turns into an unsaved one under a name that neither the design nor the stock list
// uses; the design itself is untouched.
void new_from_this(AmmoUi& ui, range::RangeState& range, std::span<const sim::ShellDesign> shells) {
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  range.shell.name = copy_name(range.shell.name, [&](std::string_view n) {
    return names_shell(shells, n) || names_shell(stock, n);
  });
  range.preset = range::RangeState::unsaved_marker;
  ui.rename.reset();
}

// Copies the round as it stands on the board, unsaved edits included. When the editor refuses the
// copy, the open round and the status stay as they were.
bool duplicate_shell(range::RangeState& range, EditorState& editor, std::string& status) {
  sim::ShellDesign copy = range.shell;
  copy.name = design_copy_name(editor.design.shells, range.shell.name);
  if (!editor.save_shell(copy)) return false;
  // Written before the copy is moved into the range, while its name can still be read.
  status = fmt::format("Shell copied: {}", copy.name);
  range.open(std::move(copy), range::RangeState::design_marker);
  return true;
}

// Lists each rack once, however many of its loads name the shell. Empty when no rack does, so it
// can be appended to a status line as it is.
std::string removed_shell_note(const sim::Blueprint& design, std::string_view name) {
  std::vector<std::string> racks;
  for (const sim::AmmoRack& rack : design.racks)
    if (std::any_of(rack.load.begin(), rack.load.end(), [&](const sim::RackLoad& l) { return l.shell == name; }))
      racks.push_back(fmt::format("'{}'", rack.name));
  if (racks.empty()) return {};
  return fmt::format(". Still loaded in rack {}: see Problems", fmt::join(racks, ", "));
}

// The round stays open after its shell is gone, marked unsaved, so it can still be saved again.
bool delete_shell(range::RangeState& range, EditorState& editor, std::string& status) {
  const std::string name = range.shell.name;
  if (!editor.remove_shell(name)) return false;
  range.preset = range::RangeState::unsaved_marker;
  status = fmt::format("Shell removed from the design: {}{}", name, removed_shell_note(editor.design, name));
  return true;
}

bool rename_shell(range::RangeState& range, EditorState& editor, std::string_view typed, std::string& status) {
  const std::string to(trimmed_name(typed));
  const std::string from = range.shell.name;
  // A name already used by another shell is refused because racks find shells by name; two of one
  // name could not be told apart.
  if (to.empty() || to == from || names_shell(editor.design.shells, to)) return false;
  // Shells and rack loads are renamed in a copy that is applied as one edit. No rack is left
  // naming the old shell in between, and a refused edit changes nothing.
  sim::Blueprint copy = editor.design;
  for (sim::ShellDesign& s : copy.shells)
    if (s.name == from) s.name = to;
  for (sim::AmmoRack& rack : copy.racks)
    for (sim::RackLoad& load : rack.load)
      if (load.shell == from) load.shell = to;
  if (!editor.apply_edit(std::move(copy))) return false;
  range.shell.name = to;
  status = fmt::format("Shell renamed: {} -> {}", from, to);
  return true;
}

// Judges the round as given, which may differ from the saved shell of that name: the name alone
// decides how many each rack stows. Each result's rack is an index into the design's racks.
std::vector<Overfull> overfull_racks(const EditorState& editor, const sim::ShellDesign& round) {
  const sim::Shell shell = sim::rack::compile_round(round, guns_of(editor.compiled.vehicle));
  std::vector<Overfull> out;
  for (std::size_t r = 0; r < editor.design.racks.size(); ++r) {
    const sim::AmmoRack& rack = editor.design.racks[r];
    const std::uint32_t n = rack_fix::held_of(rack, round.name);
    if (n == 0) continue;
    const std::vector<sim::RackRound> rounds = rack_fix::loadout(editor.design, rack.load, shell, n);
    // Compiled racks are matched by the index they carry, not by their position in the list.
    const bool autoloader = std::ranges::any_of(editor.compiled.vehicle.racks, [&](const sim::CompiledRack& c) {
      return c.index == r && c.autoloader_rack;
    });
    double fill = sim::rack::load_fill(rack.length, rack.width, rounds, false);
    // An autoloader rack has to pass both ways of filling. The second is worked out when the first
    // fits, as a load already over the limit needs no further test.
    if (autoloader && fill <= sim::rack::fill_tolerance) fill = sim::rack::load_fill(rack.length, rack.width, rounds, true);
    // A round the rack cannot take at all has its resize offers instead.
    if (std::isfinite(fill) && fill > sim::rack::fill_tolerance) out.push_back({r, n, fill});
  }
  return out;
}

// Compares the whole round, so any unsaved edit makes this false, as does a name the design cannot
// resolve.
bool stowed_as_it_stands(const sim::Blueprint& design, const sim::ShellDesign& round) {
  const std::optional<sim::ShellDesign> stowed = sim::rack::resolve_design(design.shells, round.name);
  return stowed && *stowed == round;
}

std::string overfull_text(const sim::Blueprint& design, const Overfull& overfull, bool as_it_stands) {
  const std::string name = overfull.rack < design.racks.size() ? design.racks[overfull.rack].name : "?";
  // The fill is a fraction of the rack: 1.25 reads as 125 %.
  const std::string share = sim::fixed(overfull.fill * 100.0, 0);
  if (as_it_stands)
    return fmt::format("Rack '{}' cannot hold all {} of this round it stows: its loadout takes {} % of the rack.", name,
                       sim::grouped(static_cast<std::int64_t>(overfull.held)), share);
  return fmt::format("Saved, this round would overfill rack '{}': the {} it stows would take {} % of the rack.", name,
                     sim::grouped(static_cast<std::int64_t>(overfull.held)), share);
}

namespace {

// "its rack cannot take it", "2 of its racks cannot hold it all" (take:
// some rack cannot take the round at all).
std::string racks_words(std::size_t misfit_racks, std::size_t overfull_racks) {
  // The counts are added, so a rack belongs in one of them only. With 1 misfit and 1 overfull the
  // text is "2 of its racks cannot take it": a single misfit decides the wording for all.
  const std::size_t racks = misfit_racks + overfull_racks;
  return fmt::format("{} cannot {}", racks == 1 ? std::string("its rack") : fmt::format("{} of its racks", racks),
                     misfit_racks > 0 ? "take it" : "hold it all");
}

}  // namespace

// With 0 misfits and 1 overfull this gives "Valid, but its rack cannot hold it all:".
std::string valid_heading(std::size_t misfit_racks, std::size_t overfull_racks) {
  if (misfit_racks + overfull_racks == 0) return std::string(ready_to_fire);
  return fmt::format("Valid, but {}:", racks_words(misfit_racks, overfull_racks));
}

std::string racks_heading(std::size_t misfit_racks, std::size_t overfull_racks) {
  if (misfit_racks + overfull_racks == 0) return {};
  return fmt::format("And {}:", racks_words(misfit_racks, overfull_racks));
}

bool save_to_design(range::RangeState& range, EditorState& editor, std::string& status) {
  sim::ShellDesign copy = range.shell;
  // Asked before saving, since afterwards the shell's name is among the design's in any case.
  const bool design = is_design_shell(range, editor.design.shells);
  // A stock or unsaved round that only shares a saved shell's name leaves
  // that shell alone.
  const bool renamed = !design && names_shell(editor.design.shells, copy.name);
  if (renamed) copy.name = design_copy_name(editor.design.shells, copy.name);
  if (!editor.save_shell(copy)) return false;
  // The range still holds the old name here, which is how the message can give both; the range
  // takes the saved copy further down.
  status = renamed ? fmt::format("Shell saved with the design: {} (the design has a shell named {} already)",
                                 copy.name, range.shell.name)
                   : fmt::format("Shell saved with the design: {}", copy.name);
  std::vector<std::string> full;
  // Measured after the save, against the design as it now stands. An overfull rack adds to the
  // status but does not undo the save.
  for (const Overfull& o : overfull_racks(editor, copy))
    full.push_back(fmt::format("'{}'", editor.design.racks[o.rack].name));
  if (!full.empty())
    status += fmt::format(". Rack {} cannot hold all of it: see Problems", fmt::join(full, ", "));
  range.shell = std::move(copy);
  range.preset = range::RangeState::design_marker;
  return true;
}

std::string origin_text(const range::RangeState& range, std::span<const sim::ShellDesign> shells, bool valid) {
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  // A preset below the stock count is an index into the stock list; the markers are tried after
  // it.
  if (range.preset < stock.size()) {
    const sim::ShellDesign& s = stock[range.preset];
    return range.shell == s ? std::string("stock round") : fmt::format("edited copy of the stock {}", s.name);
  }
  if (is_design_shell(range, shells)) {
    // Comes before the comparison, so a round that cannot be fired gets this text whether or not
    // it has unsaved changes.
    if (!valid) return "saved with this design, cannot be fired yet";
    const bool same = std::any_of(shells.begin(), shells.end(), [&](const sim::ShellDesign& s) { return s == range.shell; });
    return same ? "saved with this design" : "saved with this design, with changes";
  }
  return "not saved";
}

shellboard::Setting drawing_setting(const AmmoUi& ui, const range::RangeState& range, const EditorState& editor,
                                    const NamedGun& drawn) {
  const sim::Vehicle& vehicle = editor.compiled.vehicle;
  shellboard::Setting setting;
  // The vehicle's gun the round is judged against, when it is one.
  std::optional<std::size_t> chosen;
  if (std::holds_alternative<shellboard::GunPick::Standard>(ui.draw.gun_pick.value)) {
    setting = shellboard::Setting::standard(range.shell.caliber);
  } else {
    setting.name = drawn.name;
    setting.gun = drawn.gun;
    setting.bound = true;
    // A picked gun counts while its index exists and its calibre matches the round's within
    // 0.0005. Otherwise the drawn gun is used and looked up among the vehicle's guns.
    if (const auto* pick = std::get_if<shellboard::GunPick::DesignGun>(&ui.draw.gun_pick.value);
        pick && pick->gun < vehicle.guns.size() &&
        std::abs(vehicle.guns[pick->gun].gun.caliber - range.shell.caliber) <= 0.0005) {
      setting.gun = vehicle.guns[pick->gun].gun;
      setting.name = vehicle.gun_name(pick->gun);
      chosen = pick->gun;
    } else {
      // Twin guns are equal: the one of the drawn gun's name, else the first.
      for (std::size_t g = 0; g < vehicle.guns.size(); ++g)
        if (vehicle.guns[g].gun == drawn.gun && (!chosen || vehicle.gun_name(g) == drawn.name)) {
          chosen = g;
          if (vehicle.gun_name(g) == drawn.name) break;
        }
    }
  }
  // Borrows the vehicle's own list, and stays empty unless the chosen gun is fed by an autoloader.
  std::span<const std::size_t> ready;
  if (chosen && std::holds_alternative<sim::Feed::Autoloader>(vehicle.guns[*chosen].gun.feed.value) &&
      *chosen < vehicle.ready_racks.size())
    ready = vehicle.ready_racks[*chosen];
  setting.guns = guns_of(vehicle);
  for (std::size_t r = 0; r < vehicle.racks.size(); ++r) {
    const sim::AmmoRack& rack = vehicle.racks[r].rack;
    const bool is_ready = std::find(ready.begin(), ready.end(), r) != ready.end();
    setting.racks.push_back({is_ready ? fmt::format("ready rack '{}' (all the autoloader of {} loads from)", rack.name,
                                                    setting.name)
                                      : fmt::format("rack '{}'", rack.name),
                             std::max(rack.length, rack.width)});
  }
  return setting;
}

void fix_saved_shells(range::RangeState& range, EditorState& editor, std::string& status) {
  const std::vector<sim::Gun> guns = guns_of(editor.compiled.vehicle);
  // A copy, because saving inside the loop can change the design's list while it is being walked.
  const std::vector<sim::ShellDesign> shells = editor.design.shells;
  std::vector<std::string> saved;
  for (const sim::ShellDesign& s : shells) {
    if (s.is_valid_for(guns)) continue;
    sim::ShellDesign copy = s;
    // A shell is saved only if the fixing succeeded and changed something.
    if (!fix_everything(copy, guns) || copy == s) continue;
    if (!editor.save_shell(copy)) continue;
    saved.push_back(copy.name);
    // Keeps the open round equal to what was just saved when it is that same shell.
    if (range.preset == range::RangeState::design_marker && range.shell.name == copy.name) range.shell = copy;
  }
  status = fmt::format("Fixed and saved: {}", fmt::join(saved, ", "));
}

// Runs the actions in order, each on the round and selection the earlier ones left. One whose path
// or index no longer fits is skipped and leaves the selection alone.
void run_actions(AmmoUi& ui, sim::ShellDesign& round, std::span<const Action> actions) {
  // Selecting and folding touch the view and not the round, so a list of those alone needs no undo
  // step.
  const bool edits = std::any_of(actions.begin(), actions.end(), [](const Action& a) {
    return a.kind != Action::Kind::Select && a.kind != Action::Kind::Fold;
  });
  const sim::ShellDesign kept = round;
  // Taken before any action runs, so that undo brings back the selection along with the round.
  const Path kept_path = ui.path;
  for (const Action& a : actions) {
    switch (a.kind) {
      case Action::Kind::Select:
        ui.path = a.path;
        break;
      case Action::Kind::Fold: {
        const auto at = std::find(ui.folded.begin(), ui.folded.end(), a.path);
        if (at != ui.folded.end()) ui.folded.erase(at);
        else ui.folded.push_back(a.path);
        break;
      }
      case Action::Kind::AddBatch: {
        sim::ShellDesign* node = shell_at(round, a.path);
        auto* carrier = node ? std::get_if<sim::Body::Carrier>(&node->body.value) : nullptr;
        if (!carrier) break;
        carrier->batches.push_back(sim::Batch::default_for(*node));
        // Unfolds the carrier, as the new batch is about to be selected inside it. With two
        // batches under path {1}, the third is added and the selection becomes {1, 2}.
        std::erase(ui.folded, a.path);
        ui.path = a.path;
        ui.path.push_back(carrier->batches.size() - 1);
        break;
      }
      case Action::Kind::Duplicate:
      case Action::Kind::Remove:
      case Action::Kind::Move: {
        // The empty path is the round itself, which sits in no batch list and so cannot be
        // duplicated, removed or moved.
        if (a.path.empty()) break;
        const std::span<const std::size_t> up(a.path.data(), a.path.size() - 1);
        sim::Body::Carrier* carrier = carrier_at(round, up);
        const std::size_t i = a.path.back();
        if (!carrier || i >= carrier->batches.size()) break;
        auto& batches = carrier->batches;
        Path place(up.begin(), up.end());
        if (a.kind == Action::Kind::Duplicate) {
          const sim::Batch copy = batches[i];
          batches.insert(batches.begin() + static_cast<std::ptrdiff_t>(i) + 1, copy);
          place.push_back(i + 1);
        } else if (a.kind == Action::Kind::Remove) {
          // A carrier keeps at least one batch.
          if (batches.size() < 2) break;
          batches.erase(batches.begin() + static_cast<std::ptrdiff_t>(i));
          // Selects the batch that moved into the gap, or the new last one: of three, removing
          // index 0 selects 0 and removing index 2 selects 1.
          place.push_back(std::min(i, batches.size() - 1));
        } else {
          // Signed, so a step of -1 from index 0 gives -1 and is refused instead of wrapping to a
          // huge index.
          const long long to = static_cast<long long>(i) + a.step;
          if (to < 0 || to >= static_cast<long long>(batches.size()) || a.step == 0) break;
          // Trades places with the target batch; with a step beyond 1 the batches between them
          // stay put.
          std::swap(batches[i], batches[static_cast<std::size_t>(to)]);
          place.push_back(static_cast<std::size_t>(to));
        }
        ui.path = std::move(place);
        break;
      }
    }
  }
  // The whole list makes one undo step. Edits that were refused or cancel out, such as a move down
  // and back up, leave no step and keep the redo list.
  if (edits && round != kept) {
    ui.history.remember(kept, kept_path);
    journal::note_shell_change("", kept, round);
  }
}

}  // namespace client::ammo
