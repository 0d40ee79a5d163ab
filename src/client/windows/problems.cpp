/*
 * Turns the problems and warnings of a compiled design into words and repairs for the player:
 * hints, part names, fix labels, status lines and the repairs behind them. The changes that touch
 * an editor mostly follow one path: copy the editor's design, change the copy, commit it, then
 * read the newly compiled vehicle for the status line. A failed change or a refused commit
 * therefore leaves the editor's design as it was. Functions that take a bare Blueprint work in
 * place and report whether anything changed, and their callers use that to avoid committing an
 * unchanged design. Whatever a status needs from the old state, such as names, pivots or warnings,
 * has to be read before the commit, since indexes and compiled data can differ afterwards.
 */
#include "client/windows/problems.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/editor/services.hpp"
#include "client/editor/units.hpp"
#include "net/admission/admission.hpp"
#include "sim/career/gate.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"
#include "sim/design/design.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/shell/shell_fix.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::windows {

namespace {

// Joins several lambdas into one visitor for std::visit. The using line puts their call operators
// into one overload set, so the type held by the variant picks the lambda. With no catch-all among
// them, an alternative nobody handles stops the build instead of passing silently.
template <class... F>
struct ProblemsVisit : F... {
  using F::operator()...;
};
template <class... F>
ProblemsVisit(F...) -> ProblemsVisit<F...>;

// Gives "?" for an index past the end, so an issue that outlived the part it names still yields a
// text.
template <class List>
std::string name_in(const List& list, std::uint32_t index) {
  return index < list.size() ? list[index].name : std::string("?");
}

// Counts from one for the reader: index 0 of "track" is "track 1". The index is widened to 64 bits
// before the addition, so the largest 32-bit index does not wrap round to 0.
std::string numbered(std::string_view what, std::uint32_t index) {
  return fmt::format("{} {}", what, static_cast<std::uint64_t>(index) + 1);
}

// The offer a Fix all step takes from a fresh editor: the first that is not
// a refusal among the problems' offers, else the first of the first
// no-round warning that has any. The same as reading the editor's whole
// lists, but each issue's offers are searched only until one is found: on a
// large design most of a Fix all's time is these searches' trial compiles.
std::optional<RackFix> fix_all_offer(const EditorState& fresh) {
  const sim::Vehicle& vehicle = fresh.compiled.vehicle;
  // Problems come before warnings, and within them a CannotResize offer is passed over in favour
  // of a later offer, even one belonging to a later problem.
  for (const sim::Issue& problem : vehicle.issues)
    for (const RackFix& fix : fresh.fixes_for(problem))
      if (!std::holds_alternative<RackFix::CannotResize>(fix.value)) return fix;
  // Here the first offer is taken whatever it holds; whether it changes anything is left to its
  // apply, and fix_all_design stops when that returns false. A no-round warning without offers
  // gives way to the next one.
  for (const sim::Issue& warning : vehicle.warnings)
    if (warning.kind == issue_kind::no_round)
      if (std::vector<RackFix> fixes = fresh.fixes_for(warning); !fixes.empty()) return std::move(fixes.front());
  return std::nullopt;
}

// Shared by fix_all and cut_away for every case where the design stays as it was, a refused commit
// included.
constexpr std::string_view nothing_cut = "Nothing to cut away: move one of them instead";

// How far a mount the compiler says can hardly turn turns, and what it
// takes to turn further, for a status line after a fix: the mount moved
// clear (its problem's Fix), or the hull cut away round it.
std::string held_words(const EditorState& editor, std::size_t mount) {
  // The caller must have checked the index against the compiled mounts; held_mounts does so for
  // the indexes it returns, and cut_away checks its own.
  const sim::Traverse& t = editor.compiled.vehicle.mounts[mount].traverse;
  // Room on the two sides is in radians and a negative side counts as none: -0.1 and 0.02 give
  // 0.02 rad, about 1.15° in all. Without the clamp the negative side would eat into the free one.
  return fmt::format("turns only {}° in all: the hull round it holds it; its Fix moves it clear of the hull, or Clear "
                     "the path for this range… in Mounts and guns cuts the hull away",
                     sim::fixed((std::max(t.room_neg, 0.0) + std::max(t.room_pos, 0.0)) * sim::degrees_per_radian, 2));
}

// The mounts the compiled design says can hardly turn.
std::vector<std::size_t> held_mounts(const EditorState& editor) {
  // Keeps the order of the issues, and fixed_all_status names just the first. Indexes are checked
  // against both the design's mounts and the compiled ones, because callers index both lists
  // without a further check.
  std::vector<std::size_t> out;
  for (const sim::Issue& w : editor.compiled.vehicle.issues)
    if (w.kind == issue_kind::hardly_turns)
      if (const auto* m = std::get_if<sim::Subject::Mount>(&w.subject.value);
          m && m->index < editor.design.mounts.size() && m->index < editor.compiled.vehicle.mounts.size())
        out.push_back(m->index);
  return out;
}

// A gun's chamber in calibres, as the solid shot's charge is sized from it.
double chamber_calibres(const sim::Gun& gun) {
  // Zero stands for a gun without a usable chamber: figures that are not finite, a calibre of zero
  // or less, or a breech of at most 1.5 calibres. The calibre test also guards the division below.
  if (!std::isfinite(gun.breech_length) || !std::isfinite(gun.caliber) || !(gun.caliber > 0.0)) return 0.0;
  const double breech = std::min(std::max(gun.breech_length, 0.0), 100.0);
  const double calibre = std::min(std::max(gun.caliber, 0.0), 10.0);
  // A breech of 0.6 m on a 0.1 m gun is 6 calibres long, which leaves 4.5 for the chamber.
  return std::max(breech / calibre - 1.5, 0.0);
}

// The solid round that replaces one needing research: a stock solid shot of
// the calibre, else a plain one of the design's own (added when missing).
std::string solid_replacement(sim::Blueprint& design, double calibre) {
  // Calibres are in metres, so the tolerance is a thousandth of a millimetre: enough for rounding,
  // too little to confuse two real calibres. A stock round is returned by name alone and nothing
  // is added to the design.
  for (const sim::ShellDesign& stock : sim::shell_model::stock_rounds())
    if (std::holds_alternative<sim::Body::Solid>(stock.body.value) && std::abs(stock.caliber - calibre) <= 1e-6)
      return stock.name;
  // The name is the key: a shell of the design already called this is reused as it stands,
  // whatever its body or charge. That also keeps a second call for the same calibre from adding a
  // duplicate.
  const std::string name = fmt::format("{} mm solid shot", sim::up_to(calibre * 1000.0, 2));
  if (std::ranges::none_of(design.shells, [&](const sim::ShellDesign& s) { return s.name == name; })) {
    // The charge starts at 4.5 calibres and can only shrink, so that it fits the smallest chamber
    // among the guns of this calibre. Chambers of 6 and 3.5 give 3.5; a single chamber of 5, or no
    // such gun at all, leaves 4.5.
    double charge = 4.5;
    for (const sim::Turret& turret : design.turrets)
      for (const sim::GunSlot& slot : turret.guns)
        if (std::abs(slot.gun.caliber - calibre) <= 1e-6) charge = std::min(charge, chamber_calibres(slot.gun));
    sim::ShellDesign shot;
    shot.name = name;
    shot.caliber = calibre;
    shot.length_calibres = 3.4;
    shot.body.value = sim::Body::Solid{};
    shot.charge_calibres = charge;
    design.shells.push_back(std::move(shot));
  }
  return name;
}

// Swaps the rounds that need research for solid shot in all racks, and returns whether any rack
// changed.
bool solid_shot_instead(sim::Blueprint& design) {
  // The names are gathered first because the loop below rewrites the very loads they come from.
  // Only neighbouring repeats are dropped; a name that returns later, as in A, B, A, does no harm,
  // since by then no rack holds it and the count is 0.
  std::vector<std::string> names;
  for (const sim::AmmoRack& rack : design.racks)
    for (const sim::RackLoad& load : rack.load)
      if (names.empty() || names.back() != load.shell) names.push_back(load.shell);
  bool changed = false;
  for (const std::string& name : names) {
    const std::optional<sim::ShellDesign> round = sim::gate::round_named(design.shells, name);
    // Names that lead to no round are left alone, as are rounds for which the gate asks nothing.
    if (!round || sim::gate::ammo_of(*round).empty()) continue;
    const std::string replacement = solid_replacement(design, round->caliber);
    for (sim::AmmoRack& rack : design.racks) {
      // Taken before the erase, which removes the loads it is counted from. A rack may hold the
      // same round in several loads; they are all erased and the count is put back under the
      // replacement's name.
      const std::uint32_t count = rack_fix::held_of(rack, name);
      if (count == 0) continue;
      std::erase_if(rack.load, [&](const sim::RackLoad& load) { return load.shell == name; });
      rack_fix::add_rounds(rack, replacement, count);
      changed = true;
    }
  }
  return changed;
}

}  // namespace

// Gives no hint for kinds not listed here. The views point at string literals, which live as long
// as the program, so a caller may keep them after the issue is gone.
std::optional<std::string_view> what_to_do(const sim::Issue& issue) {
  switch (issue.kind) {
    case issue_kind::mount_at_rest:
      return "What to do: turn its rest angle or move it, or move what it overlaps: an engine, a store, a wheel or "
             "another mount.";
    case issue_kind::wheels_overloaded:
      return "What to do: fit bigger or more wheels or wider tyres (a wheel carries 8 t for each square metre of "
             "diameter by tyre width), or make the vehicle lighter.";
    case issue_kind::none_driven:
      return "What to do: give some wheel a motor (driven, in Engines and running gear), or add tracks.";
    case issue_kind::no_steering:
      return "What to do: mark a wheel that stands away from the fixed axle as steered, or choose differential "
             "steering (Engines and running gear).";
    case issue_kind::med_bay_place:
      return "What to do: move, turn or shrink the med bay (Fuel and ammunition) until it stands on open floor, "
             "clear of the other parts.";
    default: return std::nullopt;
  }
}

// Parts with a name of their own give it, while tracks, wheels and crew stations are numbered from
// one. Pass the design the issue was raised on: with another one an index in range may name a
// different part.
std::string subject_name(const sim::Blueprint& d, const sim::Subject& subject) {
  using S = sim::Subject;
  return std::visit(ProblemsVisit{
                        [&](const S::Mount& s) { return name_in(d.mounts, s.index); },
                        [&](const S::Engine& s) { return name_in(d.engines, s.index); },
                        [&](const S::Track& s) { return numbered("track", s.index); },
                        [&](const S::Tank& s) { return name_in(d.tanks, s.index); },
                        [&](const S::Rack& s) { return name_in(d.racks, s.index); },
                        [&](const S::Arm& s) { return name_in(d.arms, s.index); },
                        [&](const S::Rail& s) { return name_in(d.rails, s.index); },
                        [&](const S::Wheel& s) { return numbered("wheel", s.index); },
                        [&](const S::Door& s) { return name_in(d.doors, s.index); },
                        [&](const S::MedBay& s) { return name_in(d.medbays, s.index); },
                        [&](const S::ScrapBin& s) { return name_in(d.scrap_bins, s.index); },
                        [&](const S::Station& s) { return numbered("crew station", s.index); },
                        [&](const S::Design&) { return std::string("design"); },
                    },
                    subject.value);
}

// Counts what a fix could be offered for. The lists in `fixes` run parallel to the vehicle's,
// entry i belonging to issue i.
std::size_t fixable_count(const EditorState& editor, const RackFixes& fixes) {
  const sim::Vehicle& vehicle = editor.compiled.vehicle;
  std::size_t n = 0;
  // The shorter length wins, so fixes searched for an earlier state of the design cannot lead past
  // the end of either list.
  const std::size_t problems = std::min(vehicle.issues.size(), fixes.problems.size());
  // A problem counts once, whether it has rack offers, a fix of the editor's own, or both.
  for (std::size_t i = 0; i < problems; ++i)
    if (!fixes.problems[i].empty() || editor.can_fix_issue(i)) ++n;
  const std::size_t warnings = std::min(vehicle.warnings.size(), fixes.warnings.size());
  // The same kind of warning fix_all_offer accepts; counting others would promise fixes that Fix
  // all does not make.
  for (std::size_t j = 0; j < warnings; ++j)
    if (vehicle.warnings[j].kind == issue_kind::no_round && !fixes.warnings[j].empty()) ++n;
  return n;
}

// Works in two stages on the design given: first the direct repairs, then the rack offers. `start`
// must be the problems of this very design as compiled, because the first repair is chosen from
// them without compiling again.
FixAllReport fix_all_design(sim::Blueprint& design, const std::vector<sim::Issue>& start) {
  FixAllReport report;
  std::vector<sim::Issue> problems = start;
  // The loop header has no increment: `repairs` goes up only after a successful repair. The loop
  // ends at the limit or when no remaining problem takes a fix, which also stops it if repairs
  // keep raising new problems.
  for (std::size_t repairs = 0; repairs < fix_all_repairs;) {
    bool repaired = false;
    for (const sim::Issue& issue : problems) {
      // A problem whose fix fails in spite of can_fix is passed over and the next one is tried.
      if (!sim::blueprint::can_fix(design, issue) || !sim::blueprint::fix(design, issue)) continue;
      repaired = true;
      // One repair a round: the other problems in the list describe the design before it, and
      // their indexes or findings may no longer hold. The compile below gives the list for the
      // next round.
      break;
    }
    if (!repaired) break;
    ++repairs;
    ++report.changes;
    problems = design.compile_vehicle().issues;
    ++report.compiles;
  }
  for (std::size_t applied = 0; applied < fix_all_rack_fixes; ++applied) {
    // A new editor for each offer, since offers are worked out from the compiled vehicle and the
    // last applied one changed the design. The editor that finds nothing more is counted too: two
    // offers applied and then none gives three editors.
    const EditorState fresh(design);
    ++report.editors;
    const std::optional<RackFix> offer = fix_all_offer(fresh);
    if (!offer || !offer->apply(design)) break;
    ++report.changes;
  }
  return report;
}

// All repairs go into a copy and reach the editor in a single commit, however many there were.
std::string fix_all(EditorState& editor) {
  sim::Blueprint work = editor.design;
  const FixAllReport report = fix_all_design(work, editor.compiled.vehicle.issues);
  return fixed_all_status(editor, std::move(work), report);
}

std::string fixed_all_status(EditorState& editor, sim::Blueprint work, const FixAllReport& report) {
  // With no changes the commit is not even tried. It has to come before held_mounts, which reads
  // the editor's compiled vehicle and should see the repaired design.
  if (report.changes == 0 || !editor.commit(std::move(work))) return std::string(nothing_cut);
  std::string status = fmt::format("Fixed: {} change{} made", report.changes, report.changes == 1 ? "" : "s");
  // A mount freed at rest may still be held by the hull round it.
  if (const std::vector<std::size_t> held = held_mounts(editor); !held.empty())
    status += fmt::format("; '{}' {}", editor.design.mounts[held.front()].name, held_words(editor, held.front()));
  return status;
}

// `index` counts in the compiled problems. One past the end sets neither mount below and goes on
// to fix_issue, whose refusal gives the answer.
std::string cut_away(EditorState& editor, std::size_t index) {
  // A reference into the compiled vehicle, which the fix may replace. The kind and the mount are
  // therefore copied out first, and the list is not read again after fix_issue.
  const std::vector<sim::Issue>& issues = editor.compiled.vehicle.issues;
  std::optional<std::size_t> rest_mount, held_mount;
  if (index < issues.size())
    if (const auto* m = std::get_if<sim::Subject::Mount>(&issues[index].subject.value)) {
      if (issues[index].kind == issue_kind::mount_at_rest) rest_mount = m->index;
      if (issues[index].kind == issue_kind::hardly_turns) held_mount = m->index;
    }
  // The pivot before the fix, kept to measure the move. It is set just for a mount that can hardly
  // turn, so its presence also tells the two kinds of fix apart further down.
  const std::optional<sim::Vec2> was =
      held_mount && *held_mount < editor.design.mounts.size() ? std::optional(editor.design.mounts[*held_mount].pivot)
                                                               : std::nullopt;
  if (!editor.fix_issue(index)) return std::string(nothing_cut);
  // Moved, not cut: how far, and how far it turns now.
  if (was && *held_mount < editor.design.mounts.size() && *held_mount < editor.compiled.vehicle.mounts.size()) {
    // The distance is the straight line between the old and the new pivot: from (3.0, 0) to (3.4,
    // 0) it is 0.4 m.
    const sim::Mount& m = editor.design.mounts[*held_mount];
    return fmt::format("Fixed: '{}' moved {} forward, clear of the hull; it turns {}", m.name,
                       units::format_length(sim::geom::length(m.pivot - *was)),
                       editor::describe_traverse(editor.compiled.vehicle.mounts[*held_mount].traverse));
  }
  // Other kinds of problem get the general sentence, and so does a mount whose index no longer
  // fits either list after the fix.
  if (!rest_mount || *rest_mount >= editor.design.mounts.size() || *rest_mount >= editor.compiled.vehicle.mounts.size())
    return "Fixed: the armour in the way was cut away";
  // The fix cuts the mount's footprint where it rests, no more: say how far
  // it turns now, and what it takes to turn further.
  const std::size_t m = *rest_mount;
  const sim::Traverse& t = editor.compiled.vehicle.mounts[m].traverse;
  const std::string cut = fmt::format("Fixed: the armour under '{}' at rest was cut away", editor.design.mounts[m].name);
  // Tested before the held list: for a mount still blocked at rest, words about how far it turns
  // would mislead.
  if (t.blocked) return cut + ", but something else still holds it at rest";
  const std::vector<std::size_t> held = held_mounts(editor);
  if (std::ranges::find(held, m) != held.end()) return cut + ", but it " + held_words(editor, m);
  return fmt::format("{}; it turns {}", cut, editor::describe_traverse(t));
}

// Changes the design in place and returns whether anything differs. lock_fix relies on that to
// leave out a commit that would change nothing, so a new case must not return true for an
// untouched design.
bool apply_lock_fix(sim::Blueprint& d, const sim::LockFix& fix) {
  using F = sim::LockFix;
  return std::visit(
      ProblemsVisit{
          [&](const F::Crew& f) {
            if (d.crew == f.count) return false;
            d.crew = f.count;
            return true;
          },
          [&](const F::Engines& f) {
            // The limit is in kilowatts and engine power in watts. All engines shrink by the same
            // ratio, and rounding down keeps the sum from passing the limit: 600 kW and 300 kW
            // under a limit of 450 kW become 300 kW and 150 kW. Negative powers count as zero, so
            // they cannot hide an excess.
            const double limit = static_cast<double>(f.kw) * 1000.0;
            double total = 0.0;
            for (const sim::Engine& e : d.engines) total += std::max(e.power, 0.0);
            if (!(total > limit && total > 0.0)) return false;
            bool changed = false;
            for (sim::Engine& e : d.engines) {
              const double power = std::floor(std::max(e.power, 0.0) * limit / total);
              changed = changed || power != e.power;
              e.power = power;
            }
            return changed;
          },
          [&](const F::ScrapBins&) {
            // Loose scrap counts as well as the bins, so a design with scrap but no bin is still
            // reported as changed.
            const bool had = !d.scrap_bins.empty() || d.scrap > 0.0;
            d.scrap_bins.clear();
            d.scrap = 0.0;
            return had;
          },
          [&](const F::MedBay&) {
            const bool had = !d.medbays.empty();
            d.medbays.clear();
            return had;
          },
          [&](const F::LoadByHand& f) {
            bool changed = false;
            for (sim::Turret& turret : d.turrets)
              for (sim::GunSlot& slot : turret.guns) {
                const bool clip = f.clips && std::holds_alternative<sim::Feed::Clip>(slot.gun.feed.value);
                const bool auto_ = f.autoloaders && std::holds_alternative<sim::Feed::Autoloader>(slot.gun.feed.value);
                // The two flags choose the feeds separately: with clips alone set, an autoloader
                // stays. A gun already loaded by hand matches neither and does not count as a
                // change.
                if (!clip && !auto_) continue;
                slot.gun.feed.value = sim::Feed::Manual{};
                changed = true;
              }
            return changed;
          },
          [&](const F::Arms& f) {
            const std::size_t before = d.arms.size();
            // With `heavy` set, light arms stay and just the heavy and crane classes go; otherwise
            // all arms go.
            if (f.heavy)
              std::erase_if(d.arms, [](const sim::LoaderArm& a) {
                return a.class_ == sim::ArmClass::heavy || a.class_ == sim::ArmClass::crane;
              });
            else d.arms.clear();
            return d.arms.size() != before;
          },
          [&](const F::Rails&) {
            const bool had = !d.rails.empty();
            d.rails.clear();
            return had;
          },
          [&](const F::StartUnderControl&) {
            bool changed = false;
            for (sim::Mount& m : d.mounts)
              if (m.mode == sim::MountMode::Automatic) {
                // Sets the default value of MountMode; mounts in modes other than Automatic keep
                // theirs.
                m.mode = sim::MountMode{};
                changed = true;
              }
            return changed;
          },
          [&](const F::SolidShot&) { return solid_shot_instead(d); },
      },
      fix.value);
}

// Gives no status both when the fix finds nothing to change and when the editor refuses the
// commit.
std::optional<std::string> lock_fix(EditorState& editor, const sim::LockFix& fix) {
  sim::Blueprint copy = editor.design;
  if (!apply_lock_fix(copy, fix)) return std::nullopt;
  std::string label = fix.label();
  // The label follows a colon in the status, hence lower case. The cast to unsigned char is needed
  // because std::tolower is undefined for negative values, which a plain char can hold for bytes
  // outside ASCII.
  for (char& ch : label) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (!editor.commit(std::move(copy))) return std::nullopt;
  return fmt::format("Fixed for the career: {}", label);
}

// The first text is the short label, the second the explanation. The switch has no default, so a
// compiler can warn when a new kind of fix lacks its words; the empty pair after it is for a value
// outside the list.
std::pair<std::string, std::string> content_fix_label(sim::contents::ContentFix kind, const sim::Issue& issue) {
  using sim::contents::ContentFix;
  switch (kind) {
    case ContentFix::MoveInside:
      return {"Move it back inside",
              "Move it the least way towards the middle of its turret, until it lies wholly inside the turret again "
              "(one undo step)"};
    case ContentFix::HandToHull:
      return {"Hand it to the hull",
              "It stops turning with the turret and stays where it stands with the turret at rest, as a part of the "
              "hull (one undo step)"};
    case ContentFix::IntoTurret:
      // The one case that looks at the issue: the same fix serves the gunner's seat, the loader's
      // seat and other stations, and the label says whom it moves.
      return {issue.kind == issue_kind::gunner_seat   ? "Move the gunner into the turret"
              : issue.kind == issue_kind::loader_seat ? "Move the loader into the turret"
                                                      : "Move into the turret",
              "Put the station on the turret's floor beside the breech: it then turns with the turret, and nobody "
              "has to climb in and out (one undo step)"};
    case ContentFix::RackBesideBreech:
      return {"Move a rack beside the breech",
              "Move the nearest rack holding the gun's rounds (or a part of them, in a new small rack) into the "
              "turret within 1.5 m of the breech: the autoloader draws from it and the crew refill it from the hull "
              "(one undo step)"};
    case ContentFix::LoadByHand:
      return {"Load the gun by hand", "Take the autoloader out: the gun is loaded by hand, from any rack (one undo step)"};
  }
  return {};
}

std::string content_fix_status(EditorState& editor, const sim::Issue& issue, sim::contents::ContentFix kind) {
  using sim::contents::ContentFix;
  using S = sim::Subject;
  // Looked up before the fix, while the issue's index still fits the design. Subjects other than a
  // rack, a station or a scrap bin keep "it", which reads well in the sentences below.
  std::string name = "it";
  if (const auto* s = std::get_if<S::Rack>(&issue.subject.value)) name = editor.content_name(sim::Content::rack(s->index));
  else if (const auto* s = std::get_if<S::Station>(&issue.subject.value))
    name = editor.content_name(sim::Content::station(s->index));
  else if (const auto* s = std::get_if<S::ScrapBin>(&issue.subject.value))
    name = editor.content_name(sim::Content::scrap_bin(s->index));
  sim::Blueprint copy = editor.design;
  // The commit is tried only once the fix has worked on the copy; either failure gives the same
  // answer and leaves the editor's design alone.
  if (!sim::contents::fix_content(copy, issue, kind) || !editor.commit(std::move(copy)))
    return fmt::format("Could not fix {}: move it by hand", name);
  switch (kind) {
    case ContentFix::MoveInside: return fmt::format("Fixed: {} is back inside its turret", name);
    case ContentFix::HandToHull: return fmt::format("Fixed: {} is the hull's now; it no longer turns with the turret", name);
    case ContentFix::IntoTurret: return fmt::format("Fixed: {} stands in the turret beside the breech and turns with it", name);
    case ContentFix::RackBesideBreech:
      return "Fixed: a ready rack stands in the turret beside the breech; the crew refill it from the hull";
    case ContentFix::LoadByHand: return "Fixed: the gun is loaded by hand now";
  }
  return {};
}

// The label is made from the design before the fix, because it describes the change still to come.
std::string rack_fix_status(EditorState& editor, const RackFix& fix) {
  std::string description = fix.label(editor.design).second;
  // A copy, not a reference: the commit brings a newly compiled vehicle, and warnings_left needs
  // the old warnings beside the new ones.
  const std::vector<sim::Issue> warned = editor.compiled.vehicle.warnings;
  sim::Blueprint copy = editor.design;
  if (!fix.apply(copy) || !editor.commit(std::move(copy))) return "Nothing to change";
  constexpr std::string_view tail = " One undo step.";
  // The label's closing remark about undo fits an offer, not a report of something done. The space
  // at the head of `tail` goes with it, so no blank is left at the end.
  if (description.ends_with(tail)) description.resize(description.size() - tail.size());
  return fmt::format("Fixed: {}{}", description, rack_fix::warnings_left(warned, editor.compiled.vehicle.warnings));
}

// Names the round that mend_round can repair for this problem. It answers just for an invalid
// shell on a rack the design still has.
std::optional<std::string> round_to_mend(const sim::Blueprint& design, const sim::Vehicle& vehicle,
                                         const sim::Issue& issue) {
  const auto* rack = std::get_if<sim::Subject::Rack>(&issue.subject.value);
  if (issue.kind != issue_kind::invalid_shell || !rack || rack->index >= design.racks.size()) return std::nullopt;
  std::vector<sim::Gun> guns;
  for (const sim::CompiledGun& g : vehicle.guns) guns.push_back(g.gun);
  // Follows the order of the rack's loads, so the first bad one is named; after it is mended,
  // asking again finds the next. Names are looked up among the design's own shells, so a load of a
  // stock round is passed over unless the design has a shell of that name.
  for (const sim::RackLoad& load : design.racks[rack->index].load)
    for (const sim::ShellDesign& shell : design.shells)
      if (shell.name == load.shell && !shell.is_valid_for(guns)) return shell.name;
  return std::nullopt;
}

std::optional<std::string> mend_round(EditorState& editor, const std::string& name) {
  const auto own = std::ranges::find_if(editor.design.shells, [&](const sim::ShellDesign& s) { return s.name == name; });
  if (own == editor.design.shells.end()) return std::nullopt;
  // Mended as a copy and handed back through save_shell, so a refusal leaves the stored shell
  // unchanged.
  sim::ShellDesign shell = *own;
  const std::vector<sim::Gun> guns = editor.design_guns();
  // A round that already suits the guns gives no status, for instance when it was mended since the
  // problem was listed.
  if (shell.is_valid_for(guns)) return std::nullopt;
  const sim::FixReport report = shell.fix_all_for(guns);
  if (!editor.save_shell(shell)) return std::nullopt;
  std::string changes;
  for (const sim::FixChange& change : report.changes) {
    if (!changes.empty()) changes += "; ";
    changes += change.sentence;
  }
  return fmt::format("'{}' fixed: {}", name, changes);
}

std::optional<std::string> too_big_to_send(std::size_t bytes) {
  using sim::design_file::kilobytes;
  // The limit itself still passes; one byte more is refused.
  if (bytes <= sim::design_file::max_text_bytes) return std::nullopt;
  return fmt::format("too big to send to a server: {} kB of {} kB", kilobytes(bytes),
                     kilobytes(sim::design_file::max_text_bytes));
}

// Uses the net library's own refusals, so the notes carry the words a match would answer with. The
// list is empty when nothing is refused.
std::vector<std::string> budget_notes(const EditorState& editor, const std::vector<sim::cost::PriceItem>& items,
                                      std::optional<std::uint32_t> budget) {
  std::vector<std::string> refusals;
  if (auto over = net::budget_refusal(items, budget)) refusals.push_back(std::move(*over));
  // Stores are checked only under a budget. Both refusals can apply at once, and each then gets a
  // note of its own.
  if (budget)
    if (auto stores = net::stores_refusal(editor.compiled.vehicle)) refusals.push_back(std::move(*stores));
  std::vector<std::string> notes;
  for (const std::string& refusal : refusals)
    notes.push_back(fmt::format("- Budget {}: a match with this budget would refuse it: {}",
                                sim::cost::budget_text(budget), refusal));
  return notes;
}

}  // namespace client::windows
