// The canvas's choice menus (nose, fuse, liner) and the typed box's answers:
// what each offers and what choosing or typing does to the round.

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "client/range/range.hpp"
#include "client/shellboard/canvas.hpp"
#include "client/shellboard/help.hpp"
#include "client/shellboard/paint.hpp"
#include "client/shellboard/typed.hpp"

namespace client::shellboard {

namespace {

// The order has to follow the alternatives of the fuse's variant, because the menu ticks an entry
// by comparing its position with `index()`, and `fuse_for` switches on the same position.
constexpr std::array<std::string_view, 5> fuse_entries{"no fuse", "impact fuse (nose)", "delay fuse (base)",
                                                       "time fuse (nose)", "proximity fuse (nose)"};
// Position 0 and 1 are cast to `sim::Liner` in `choose`, so the order must follow that
// enumeration.
constexpr std::array<std::string_view, 2> liner_entries{"standard liner", "precision liner (+20 % jet, dearer)"};
constexpr std::string_view no_room = "A solid body has no room for a fuse.";

sim::Fuse fuse_for(std::size_t entry, bool root) {
  switch (entry) {
    case 1: return {sim::Fuse::Impact{}};
    case 2: return {sim::Fuse::Delayed{0.0025, 0.015}};
    case 3: return {sim::Fuse::Timed{root ? 1.0 : 0.01, root, 0.0}};
    case 4: return {sim::Fuse::Proximity{3.0, 20.0, false}};
    default: return {};
  }
}

// Either condition alone rules a fuse out. `menu` uses this to disable entries and `choose` to
// refuse them, so the two cannot disagree.
bool fuses_allowed(const sim::ShellDesign& s) {
  return s.nose != sim::Nose::Ball && !std::holds_alternative<sim::Body::Solid>(s.body.value);
}

// `menu`, `choose` and `typed_outcome` all take their path from here and not straight from the
// session, so they agree on which shell is being worked on.
Path drawn(const Board& b) { return ammo::clamp_path(b.range.shell, b.session.path); }

}  // namespace

// Lists the entries in the order `choose` expects them, since an entry is known by its position
// alone. A path that resolves to no shell gives an empty menu, as does the liner choice on a body
// that is not a shaped charge.
Menu menu(const Board& b, Choice choice) {
  Menu out;
  const Path path = drawn(b);
  const sim::ShellDesign* s = resolve(b.range.shell, path);
  if (!s) return out;
  switch (choice) {
    case Choice::Nose:
      for (std::size_t i = 0; i < 4; ++i)
        out.entries.push_back({std::string(nose_name(static_cast<sim::Nose>(i))), std::string(help_text(13 + i)),
                               static_cast<std::size_t>(s->nose) == i, true, false});
      out.footer =
          "Pointed: the reference. Capped: bites at an angle, dearer.\nBlunt: bites at an angle, a little worse square "
          "on.\nBall: one calibre, always solid.";
      break;
    case Choice::Fuse: {
      const bool allowed = fuses_allowed(*s);
      for (std::size_t i = 0; i < fuse_entries.size(); ++i) {
        // "No fuse" stays enabled on every shell, so a fuse can always be taken off. The tick
        // follows the shell's present fuse even where the entry is disabled.
        MenuEntry e{std::string(fuse_entries[i]), std::string(help_text(18 + i)), s->fuse.value.index() == i,
                    i == 0 || allowed, false};
        if (!e.enabled) e.hover = fmt::format("{}\n\n{}", e.hover, no_room);
        // Career locks are looked up for the root round only. Each entry is tried on a copy that
        // differs from the shell in its fuse alone, so the round on the board is not touched while
        // the menu is built.
        if (path.empty() && b.session.career) {
          sim::ShellDesign tried = *s;
          tried.fuse = fuse_for(i, true);
          for (const ammo::RoundLock& lock : ammo::round_locks(tried, *b.session.career)) {
            // The trial round may be locked for other reasons as well, such as its body; those say
            // nothing about this entry.
            if (lock.subject != ammo::LockSubject::Fuse) continue;
            // Marks the entry but leaves `enabled` as it was. The research title and cost are
            // added only when the lock names a node.
            e.locked = true;
            if (lock.node) e.label += fmt::format(" (research {}, {} RP)", lock.node->title, lock.node->cost);
            e.hover += fmt::format("\n\nCareer '{}': {}: {}.{}", b.session.career->career.name,
                                   "not allowed in this career yet", lock.text,
                                   lock.node ? fmt::format("\n{}.", ammo::node_standing(b.session.career->career, *lock.node))
                                             : "");
            // One fuse lock is enough; going on would append a second research note to the same
            // label.
            break;
          }
        }
        out.entries.push_back(std::move(e));
      }
      if (!allowed) out.footer = no_room;
      break;
    }
    case Choice::Liner:
      if (const auto* sc = std::get_if<sim::Body::ShapedCharge>(&s->body.value)) {
        out.entries.push_back({std::string(liner_entries[0]), "Standard liner.", sc->liner == sim::Liner::Standard, true,
                               false});
        out.entries.push_back({std::string(liner_entries[1]),
                               "Precision liner: a 20 % longer jet (more penetration), dearer.",
                               sc->liner == sim::Liner::Precision, true, false});
      }
      break;
  }
  return out;
}

// Edits the shell in place through a pointer into the round, then hands `commit` the round as it
// was and as it is. The menu closes first, even when nothing is changed. The early returns for an
// unknown entry, the present choice or a refused fuse all come before the first write, so they
// leave neither a changed round nor a commit.
void choose(Board& b, Choice choice, std::size_t entry) {
  const Path path = drawn(b);
  sim::ShellDesign* s = resolve(b.range.shell, path);
  b.session.draw.open_menu.reset();
  if (!s) return;
  // Must be copied before the switch: `s` points into this same round, so a later copy would
  // already hold the change.
  const sim::ShellDesign before = b.range.shell;
  std::string note;
  switch (choice) {
    case Choice::Nose: {
      if (entry >= 4 || entry == static_cast<std::size_t>(s->nose)) return;
      const auto nose = static_cast<sim::Nose>(entry);
      s->nose = nose;
      // A ball is one calibre, solid and unfused, so the body and fuse it had are dropped here.
      // Going back to another nose does not bring them back.
      if (nose == sim::Nose::Ball) {
        s->length_calibres = 1.0;
        s->body = sim::Body{};
        s->fuse = sim::Fuse{};
      } else {
        // Brings the length into the new nose's range: a ball of 1.0 calibre turned pointed
        // becomes 2.0, while a blunt shell of 1.5 keeps its length.
        s->length_calibres = std::clamp(s->length_calibres, nose == sim::Nose::Blunt ? 1.0 : 2.0, 5.0);
      }
      note = fmt::format("Nose: {}", nose_name(nose));
      break;
    }
    case Choice::Fuse:
      if (entry >= fuse_entries.size() || entry == s->fuse.value.index()) return;
      if (entry != 0 && !fuses_allowed(*s)) return;
      s->fuse = fuse_for(entry, path.empty());
      note = fmt::format("Fuse: {}", fuse_entries[entry]);
      break;
    case Choice::Liner: {
      auto* sc = std::get_if<sim::Body::ShapedCharge>(&s->body.value);
      if (!sc || entry >= 2 || entry == static_cast<std::size_t>(sc->liner)) return;
      sc->liner = static_cast<sim::Liner>(entry);
      note = fmt::format("Liner: {}", liner_entries[entry]);
      break;
    }
  }
  commit(b.session, before, b.range.shell, path, b.status, std::move(note));
}

// Handles the box's answer: open does nothing, cancel drops the text, and either commit parses it.
// `apply_typed` returns a new round and the board's own is replaced only on success, so text that
// is refused leaves the round as it was and keeps the box open with its error and the focus.
void typed_outcome(Board& b, BoxAnswer answer) {
  DrawUi& ui = b.session.draw;
  if (!ui.editing || answer == BoxAnswer::Open) return;
  if (answer == BoxAnswer::Cancel) {
    ui.editing.reset();
    return;
  }
  Editing& e = *ui.editing;
  const Path path = drawn(b);
  sim::Result<sim::ShellDesign> changed = apply_typed(b.range.shell, path, e.value, e.text, b.setting);
  if (!changed) {
    e.error = changed.error();
    e.focus = true;
    return;
  }
  const double gc = b.setting.gun.caliber, gb = b.setting.gun.breech_length;
  // Copied because `e` refers into `ui.editing`, which is reset below, while the value is still
  // needed to find the next label.
  const Value v = e.value;
  const sim::ShellDesign before = b.range.shell;
  // The note reads the new round, so it has to be built before `changed` is moved from.
  std::string note = fmt::format("{}: {} → {} (typed)", capitalised(value_name(v.kind)), text(before, path, v, gc, gb),
                                 text(*changed, path, v, gc, gb));
  // Keeps the figures of the round before the change. The empty rack list spares compiling the
  // round.
  ui.drag_figures = Before{path, before.name, figures(before, path, b.setting, {}), true};
  b.range.shell = std::move(*changed);
  commit(b.session, before, b.range.shell, path, b.status, std::move(note));
  ui.editing.reset();
  if (answer != BoxAnswer::CommitNext || !ui.screen) return;
  // Gathers the labelled values in the screen's order, leaving out those the changed round no
  // longer has, since the labels were collected before this edit.
  std::vector<Value> values;
  for (const Label& l : ui.screen->labels)
    if (l.key.kind == Key::Kind::Value && get(b.range.shell, path, l.key.value)) values.push_back(l.key.value);
  // Matched by kind and, for a batch's value, by batch, so the throw of batch 1 is not taken for
  // that of batch 0. If the value is not among the labels, the box simply stays closed.
  const auto it = std::ranges::find(values, v);
  if (it == values.end()) return;
  // Wraps round: after the last label comes the first, and a lone value opens again on itself.
  const Value next = std::next(it) == values.end() ? values.front() : *std::next(it);
  ui.editing = Editing{next, path, edit_text(b.range.shell, path, next), std::nullopt, true};
}

}  // namespace client::shellboard
