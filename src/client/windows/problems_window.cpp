/*
 * Draws the list of a design's problems and notes with their fix buttons, and works out the
 * verdicts and counts shown with them. problems_body draws from a copy of the issue list;
 * cut-away, content and career fixes are gathered in ProblemsAsked and carried out after the rows,
 * while rack and shell buttons act at once. It ends with warnings_list, which draws the notes.
 * refresh_server_check stores a verdict stamped with the editor's revision, and must have run for
 * a revision before size_problem or server_refusal can report that verdict. tally counts through
 * the same helpers the rows use, so that heading and rows agree.
 */
#include "client/windows/problems_window.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "client/windows/context.hpp"
#include "client/drawings/crew_draw.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/crew_roles.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/windows/fix_search.hpp"
#include "client/windows/problems.hpp"
#include "net/admission/admission.hpp"
#include "sim/automation/automation.hpp"
#include "sim/automation/build.hpp"
#include "sim/career/gate.hpp"
#include "sim/crew/layout.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/angles.hpp"

namespace client::windows {

namespace {

namespace w = ui::widgets;

constexpr std::string_view note_hover = "Does not stop the design being driven. Click to show.";

// The pointer tells whether there is a lobby, the optional behind it whether that lobby has a
// budget: a lobby without a budget still counts as one here.
bool lobby(const Context& c) { return c.lobby_budget != nullptr; }

// The career's research while the designer checks against a loaded career.
std::optional<sim::Research> checked_research(const Context& c) {
  // Both are needed: the flag says the check is on, the pointer that a career is loaded. An empty
  // result means no career locks, and leaves the budget to the lobby or to the player's own notes.
  if (!c.career_checks || !c.career) return std::nullopt;
  return sim::Research::from_bought(c.career->bought);
}

// What a problem row asked for this frame; carried out after the rows.
struct ProblemsAsked {
  // A copy of the lock's fix, since the list it comes from ends with career_rows.
  std::optional<sim::LockFix> lock;
  // An index into the compiled issues, so it holds only as long as that list is not compiled anew.
  std::optional<std::size_t> cut;
  // The issue travels with the fix because content_fix_status takes the issue itself and not its
  // index.
  std::optional<std::pair<sim::Issue, sim::contents::ContentFix>> content;
};

// The caller must have checked that a career is loaded, as its name is read at once. Stop clears
// the flag before the locks are listed, so career_lock_list comes back empty and the rows are gone
// in the same frame.
void career_rows(Context& c, std::optional<sim::LockFix>& picked) {
  w::FlowRow head;
  head.text(fmt::format("Checked against the career '{}'.", c.career->name), {160, 160, 160});
  if (head.button("Stop", "career_stop", "Design freely again (the career's check is only for its missions)"))
    c.career_checks = false;
  const std::vector<sim::gate::Lock> locks = career_lock_list(c);
  for (std::size_t i = 0; i < locks.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    w::FlowRow row;
    // A lock may come without a fix, as the budget lock from career_lock_list does; its row then
    // has just the sentence.
    if (locks[i].fix &&
        row.button(locks[i].fix->label(), "lock_fix", "Change the design so the career allows it (one undo step)"))
      picked = locks[i].fix;
    row.text(fmt::format("Career: {}", locks[i].text), w::red);
    ImGui::PopID();
  }
}

// The player's own budget, outside a lobby and a career's check, whatever
// problems the design has: a design over its budget stays listed so while
// another fault comes and goes.
std::vector<std::string> listed_budget_notes(const Context& c) {
  // In a lobby the budget is told by server_refusal, and under a career's check by
  // career_lock_list, so a note here would say it twice. Without a price breakdown there is
  // nothing to compare.
  if (lobby(c) || checked_research(c) || !c.price.breakdown) return {};
  return budget_notes(c.editor, c.price.breakdown->items, c.design_budget);
}

void budget_note_rows(Context& c) {
  for (const std::string& note : listed_budget_notes(c)) {
    w::coloured_text(note, w::amber);
    w::tooltip("A note, not a problem: anything may be designed. These are the words a server with this budget "
               "uses. The target is set in the Cost window.");
  }
}

// A problem's part shown as a note's is, but a problem about a med bay or
// the whole design selects nothing and keeps the tools' unfinished input:
// the canvas only centres on where it is.
void show_problem(Context& c, const sim::Issue& issue) {
  using S = sim::Subject;
  if (!std::holds_alternative<S::MedBay>(issue.subject.value) && !std::holds_alternative<S::Design>(issue.subject.value)) {
    show_subject(c, issue.subject, issue.at);
    return;
  }
  const ui::Rect& r = c.canvas;
  // With no place to go to, or a canvas without a proper area, the view stays where it is.
  if (!issue.at || !r.proper()) return;
  // The origin is set so that the issue lands in the middle of the canvas. For a canvas from 100
  // to 900, 50 pixels a metre and x = 2, ox = 500 - 100 = 400, and the point is drawn at 400 + 2 *
  // 50 = 500. The y term has the other sign because screen y grows downwards.
  c.view.ox = 0.5 * (static_cast<double>(r.x0) + r.x1) - c.view.ppm * issue.at->x;
  c.view.oy = 0.5 * (static_cast<double>(r.y0) + r.y1) + c.view.ppm * issue.at->y;
}

// Buttons come first and the sentence after them. Content fixes take the place of the cut-away
// Fix; rack offers stand beside either. `issue` and `i` belong to the frame's copy of the list,
// while the design and the compiled vehicle are read live.
void problem_row(Context& c, const sim::Issue& issue, std::size_t i, const std::vector<RackFix>& offers,
                 ProblemsAsked& asked) {
  const sim::Blueprint& design = c.editor.design;
  w::FlowRow row;
  const std::vector<sim::contents::ContentFix> contents = sim::contents::content_fixes(design, issue);
  for (const sim::contents::ContentFix kind : contents) {
    const auto [label, hover] = content_fix_label(kind, issue);
    // These buttons share one id string, so the kind is pushed to tell them apart.
    ImGui::PushID(static_cast<int>(kind));
    if (row.button(label, "content_fix", hover)) asked.content = std::pair{issue, kind};
    ImGui::PopID();
  }
  const auto& now = c.editor.compiled.vehicle.issues;
  // An earlier row's click may already have changed the live list, so the index is checked against
  // it. If five rows are drawn and a rack fix in the first leaves three issues, rows 3 and 4 get
  // no cut-away button.
  const bool cuts = contents.empty() && i < now.size() && c.editor.can_fix_issue(i);
  const char* fix_hover = issue.kind == issue_kind::hardly_turns
                              ? "Move the mount forward along its gun until it turns a quarter turn either way clear "
                                "of the hull; nothing is cut (one undo step)"
                              : "Cut away the armour that is in the way (one undo step)";
  if (cuts && row.button("Fix", "cut_fix", fix_hover)) asked.cut = i;
  // The shell and Remove buttons are not counted here, so a row that has them still shows the
  // advice when what_to_do has some.
  const bool offered = !contents.empty() || cuts || !offers.empty();
  // True means an offer was applied just now. The shell buttons read the design and the compiled
  // vehicle, so for this frame they are left out.
  if (!rack_fix_buttons(c, offers, row)) {
    const auto* rack = std::get_if<sim::Subject::Rack>(&issue.subject.value);
    if (rack && issue.kind == issue_kind::invalid_shell) {
      if (const std::optional<std::string> name = round_to_mend(design, c.editor.compiled.vehicle, issue)) {
        const std::string hover = fmt::format("Mend '{}' as the ammunition editor's Fix everything does, and save it "
                                              "(one undo step)",
                                              *name);
        if (row.button("Fix the shell", "mend_shell", hover)) {
          // No sentence means nothing was mended, and the status line keeps its text.
          if (std::optional<std::string> status = mend_round(c.editor, *name)) c.status = std::move(*status);
        } else if (row.button("Open", "open_shell",
                              fmt::format("Open '{}' in the ammunition editor (Firing range), where each problem "
                                          "has its own Fix",
                                          *name))) {
          // The name is looked up among the design's own shells and the shell is copied into the
          // request; if none has that name, nothing is opened.
          const auto own = std::ranges::find_if(design.shells, [&](const sim::ShellDesign& s) { return s.name == *name; });
          if (own != design.shells.end()) c.asked.open_round = *own;
        }
      }
    } else if (rack && issue.kind == issue_kind::unknown_shell &&
               row.button("Remove", "drop_rounds", "Take the rounds of a shell that no longer exists out of this rack")) {
      c.editor.drop_unknown_rounds(rack->index);
      c.status = "Rounds of a missing shell taken out of the rack";
    }
  }
  if (row.text(fmt::format("{}: {}", subject_name(design, issue.subject), issue.text), w::red, "Click to show"))
    show_problem(c, issue);
  if (!offered)
    if (const std::optional<std::string_view> advice = what_to_do(issue)) w::weak_text(*advice);
}

}  // namespace

// Problems decide the colour before notes do. Two problems and one note give "2 problems, 1 note"
// in red, no problem and three notes "No problems, 3 notes" in amber, and neither gives green.
TallyText tally_text(const Tally& t) {
  const auto words = [](std::size_t n, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
  };
  const std::string p = words(t.problems, "problem", "problems"), n = words(t.notes, "note", "notes");
  TallyText out;
  if (t.problems > 0 && t.notes > 0) out = {fmt::format("{}, {}", p, n), w::red.r, w::red.g, w::red.b};
  else if (t.problems > 0) out = {p, w::red.r, w::red.g, w::red.b};
  else if (t.notes > 0) out = {fmt::format("No problems, {}", n), w::amber.r, w::amber.g, w::amber.b};
  else out = {"No problems", w::green.r, w::green.g, w::green.b};
  // Appended last, so the words about updating change neither the counts nor their colour.
  if (t.updating) out.text = fmt::format("{}, {}", out.text, *t.updating);
  return out;
}

// `problems` says whether the design has compile issues. The size is always filled in, but an
// empty refusal has two meanings: the check accepted the design, or it was not made because of
// problems or size. Callers must not read it as acceptance on its own.
DesignCheck check_design_file(const sim::Blueprint& design, bool problems) {
  // The text's size every revision (a couple of milliseconds for a file of
  // half a megabyte), the server's whole check only for a design without
  // problems that is not too big to send.
  const std::string text = design.to_json();
  DesignCheck verdict{text.size(), std::nullopt};
  if (!problems && !too_big_to_send(text.size())) {
    const sim::Result<net::AcceptedDesign> accepted = net::check_design(text);
    if (!accepted) verdict.refusal = accepted.error();
  }
  return verdict;
}

void refresh_server_check(Context& c) {
  EditorState& e = c.editor;
  // A drag leaves the old verdict with its old revision. size_problem goes on using it until the
  // drag ends, while server_refusal ignores it because it asks for an equal revision.
  if (e.drag_start) return;
  // The revision is the key: a design that has not changed is not written out and checked again on
  // every frame.
  if (c.own.server_check && c.own.server_check->revision == e.revision) return;
  // Worked out with the compile away from the frame: taken once it comes.
  if (e.checking_server()) return;
  DesignCheck verdict;
  // A verdict already worked out is taken over; without one the check runs here, within the frame.
  if (std::optional<DesignCheck> done = e.design_check()) verdict = std::move(*done);
  else verdict = check_design_file(e.design, !e.compiled.vehicle.issues.empty());
  // The stamp is what lets the readers tell a verdict on the present design from one on an earlier
  // design.
  c.own.server_check = ServerCheck{e.revision, std::move(verdict.refusal), verdict.bytes};
}

std::optional<std::string> size_problem(const Context& c) {
  // While a drag lasts, the size of the revision checked last.
  if (!c.own.server_check || (c.own.server_check->revision != c.editor.revision && !c.editor.drag_start))
    return std::nullopt;
  return too_big_to_send(c.own.server_check->bytes);
}

// The stored verdict comes first and counts only for this revision and a design without problems.
// Under a career's check the lobby tests are then skipped. Otherwise a lobby's budget is tested
// even with problems present, and the stores only with a budget and no problems.
std::optional<std::string> server_refusal(const Context& c) {
  const EditorState& e = c.editor;
  const bool problems = !e.compiled.vehicle.issues.empty();
  if (!problems && c.own.server_check && c.own.server_check->revision == e.revision && c.own.server_check->refusal)
    return c.own.server_check->refusal;
  if (checked_research(c)) return std::nullopt;
  if (!lobby(c) || !c.price.breakdown) return std::nullopt;
  // The lobby test above makes this dereference valid. The value may still be empty, for a lobby
  // without a budget.
  const std::optional<std::uint32_t> budget = *c.lobby_budget;
  // The lobby's budget is told whatever else is wrong; the rest of the
  // server's check waits for the problems to be mended.
  if (auto over = net::budget_refusal(c.price.breakdown->items, budget)) return over;
  if (budget && !problems) return net::stores_refusal(e.compiled.vehicle);
  return std::nullopt;
}

std::vector<sim::gate::Lock> career_lock_list(const Context& c) {
  const std::optional<sim::Research> research = checked_research(c);
  if (!research) return {};
  std::vector<sim::gate::Lock> locks = sim::gate::allowed_with(c.editor.design, c.editor.compiled.vehicle, *research);
  if (c.price.breakdown)
    if (auto over = net::budget_refusal(c.price.breakdown->items, research->budget)) {
      // The sentence is worded for a match, so its words are swapped for the career's. The search
      // goes on from the place just replaced, and it ends because the new words do not contain the
      // old ones.
      constexpr std::string_view match = "this match allows";
      for (std::size_t at = over->find(match); at != std::string::npos; at = over->find(match, at))
        over->replace(at, match.size(), "the career allows");
      // The lock carries no fix, so career_rows gives it no button.
      locks.push_back(sim::gate::Lock{std::move(*over), std::nullopt, std::nullopt});
    }
  return locks;
}

// Applies the clicked offer at once and returns true, without drawing the offers after it: their
// labels would be worked out from a design that has just changed. False means that nothing was
// clicked, also when there are no offers.
bool rack_fix_buttons(Context& c, std::span<const RackFix> fixes, w::FlowRow& row) {
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    const auto [label, description] = fixes[i].label(c.editor.design);
    // CannotResize is a refusal and not a change, so its button is drawn with `can` false.
    const bool can = !std::holds_alternative<RackFix::CannotResize>(fixes[i].value);
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = row.button(label, "rack_fix", description, can);
    ImGui::PopID();
    // The id is popped before this return, as ImGui's id stack must be balanced on each way out.
    if (clicked) {
      c.status = rack_fix_status(c.editor, fixes[i]);
      return true;
    }
  }
  return false;
}

void problems_body(Context& c) {
  // The rows are drawn from this frame's list, whatever a click changes.
  const std::vector<sim::Issue> problems = c.editor.compiled.vehicle.issues;
  // The offers come from the fix search, a list an issue, while the rows show.
  const KnownOffers known = c.own.fix_search.offers(c.editor);
  // The shared pointer keeps the offers alive to the end of the frame, even if a click makes the
  // search let go of them.
  const std::shared_ptr<const RackFixes> fixes = known.fixes;
  const bool fixing = c.own.fix_search.fixing(c.editor);
  ProblemsAsked asked;

  if (const std::optional<std::string> big = size_problem(c)) {
    w::coloured_text(fmt::format("{}: {}", subject_name(c.editor.design, sim::Subject{}), *big), w::red);
    w::tooltip("The size of the design file against what a multiplayer server admits. The design can still be "
               "driven here and in the firing range.");
  }
  if (const std::optional<std::string> refusal = server_refusal(c)) {
    w::coloured_text(fmt::format("Multiplayer servers would refuse it: {}", *refusal), w::red);
    w::tooltip("The server's own check. The design can still be driven here and in the firing range.");
  }
  bool career_shown = false;
  if (c.career_checks && c.career) {
    // Read before the rows are drawn: a click on Stop empties the lock list, and the heading below
    // would otherwise appear in the middle of that frame.
    career_shown = !career_lock_list(c).empty();
    career_rows(c, asked.lock);
  }

  if (problems.empty()) {
    // The top bar's words: never a green "No problems" above notes.
    if (!size_problem(c) && !server_refusal(c) && !career_shown) {
      // With the tests above passed there is no problem left to count, so the heading is "No
      // problems", with the notes after it if there are some.
      const TallyText heading = tally_text(tally(c));
      w::coloured_text(heading.text, {heading.r, heading.g, heading.b});
    }
  } else {
    // Fix all counts the offers, so it waits for all of them.
    const std::size_t fixable =
        known.complete ? fixable_count(c.editor, *fixes) : 0;
    // While the search works on the design this line stands in place of the button, so Fix all
    // cannot be clicked a second time.
    if (fixing) {
      w::weak_text("Fix all: working on the design…");
    } else if (fixable >= 2) {
      // The button appears from two fixable problems on; a single one is left to the button in its
      // own row.
      const bool all = ImGui::Button(fmt::format("Fix all ({})", fixable).c_str());
      w::tooltip("For every problem that has a Fix button: cut away the armour that is in the way, make racks big "
                 "enough for their rounds (or else move or take the rounds out), stow rounds for guns without any. "
                 "One undo step.");
      if (all)
        if (std::optional<std::string> status = c.own.fix_search.fix_all(c.editor)) c.status = std::move(*status);
    }
  }
  if (!known.complete && !fixing && !(problems.empty() && c.editor.compiled.vehicle.warnings.empty()))
    w::weak_text("looking for fixes…");
  if (!problems.empty()) {
    for (std::size_t i = 0; i < problems.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      static const std::vector<RackFix> none;
      // The offers run parallel to the issues by index, and a list that is still too short gives
      // the empty one. Both sides of the choice are lvalues, so the reference binds without
      // copying a list.
      const std::vector<RackFix>& offers = fixes && i < fixes->problems.size() ? fixes->problems[i] : none;
      problem_row(c, problems[i], i, offers, asked);
      ImGui::PopID();
    }
    // Carried out after the loop, because an edit here changes the design that the rows were still
    // reading.
    if (asked.cut) c.status = cut_away(c.editor, *asked.cut);
    if (asked.content) c.status = content_fix_status(c.editor, asked.content->first, asked.content->second);
  }
  budget_note_rows(c);
  if (asked.lock) {
    if (std::optional<std::string> status = lock_fix(c.editor, *asked.lock)) c.status = std::move(*status);
  }
  warnings_list(c);
}

// ---- Worth knowing ------------------------------------------------------------------------

namespace {

// Built by the designer's layouts thread (layout_builder.hpp); none until then.
const sim::CrewLayout* crew_layout_now(const Context& c) {
  return c.editor.compiled.vehicle.crew_layout_cache->ready();
}

const sim::AutomationLayout* automation_now(const Context& c) {
  return c.editor.compiled.vehicle.automation_cache->ready();
}

// What the rows are listed from: the layout of this revision, else, while
// the thread builds it, the one kept from before, so that the rows stay.
const sim::CrewLayout* crew_layout_listed(const Context& c) {
  const sim::CrewLayout* now = crew_layout_now(c);
  return now ? now : c.own.kept_crew.get();
}

const sim::AutomationLayout* automation_listed(const Context& c) {
  const sim::AutomationLayout* now = automation_now(c);
  return now ? now : c.own.automation_panel.layout.get();
}

// Turns a layout's number, which counts valid items alone, into an index in the design's list.
// With items valid, invalid, valid and n = 1 the answer is 2: an invalid item stops at the first
// test and does not raise `seen`. A number past the last valid item gives none.
template <class T, class Valid>
std::optional<std::size_t> nth_valid(const std::vector<T>& list, std::uint64_t n, Valid valid) {
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (valid(list[i]) && seen++ == n) return i;
  return std::nullopt;
}

using sim::geom::finite;

// A rack or fuel tank the crew layout counts: finite, at least 5 cm each way.
template <class Store>
bool counted_store(const Store& s) {
  // This test must agree with the one the crew layout counts by, or nth_valid points at another
  // store. The finite tests matter on their own: an infinite length would pass the 5 cm limit.
  return finite(s.pos) && std::isfinite(s.length) && std::isfinite(s.width) && s.length >= 0.05 && s.width >= 0.05;
}

// The same rule for loader arms in the automation layout. The reach limits are inclusive, while an
// arc of zero is not valid.
bool valid_arm(const sim::LoaderArm& a) {
  return finite(a.pos) && std::isfinite(a.reach) && std::isfinite(a.facing) && std::isfinite(a.arc) &&
         a.reach >= 0.4 && a.reach <= 3.0 && a.arc > 0.0 && a.arc <= sim::widest_arc;
}

// The notes "Worth knowing" lists but the design file's load notes: the
// compiler's, the crew layout's and the automation layout's (those it lists
// them from), and the stations that double a role.
std::size_t listed_notes(const Context& c) {
  const EditorState& e = c.editor;
  std::size_t n = e.compiled.vehicle.warnings.size() + e.doubled_role_notes().size();
  if (const sim::CrewLayout* crew = crew_layout_listed(c)) n += crew->warnings.size();
  if (const sim::AutomationLayout* automation = automation_listed(c)) n += automation->warnings.size();
  return n;
}

}  // namespace

// A file that is too big and a server's refusal count as one problem each, on top of the issues
// and the career's locks. Two issues, a file too big and three locks make six. Load notes are in
// neither count.
Tally tally(const Context& c) {
  const sim::Vehicle& vehicle = c.editor.compiled.vehicle;
  Tally t;
  t.problems = vehicle.issues.size() + (size_problem(c) ? 1 : 0) + (server_refusal(c) ? 1 : 0) + career_lock_list(c).size();
  t.notes = listed_notes(c) + listed_budget_notes(c).size();
  t.updating = updating(c.editor);
  return t;
}

// Returns copies whose arm and rail numbers are design indices. If the design's first arm has a
// reach of 0.3 it is not counted, so the layout's arm 0 becomes design arm 1. A number without a
// match stays as it was. The input must still have the layout's numbers: a second pass would shift
// them again.
std::vector<sim::Issue> automation_warnings(std::span<const sim::Issue> warnings, const sim::Blueprint& design) {
  std::vector<sim::Issue> out(warnings.begin(), warnings.end());
  for (sim::Issue& issue : out) {
    if (auto* arm = std::get_if<sim::Subject::Arm>(&issue.subject.value)) {
      if (const auto i = nth_valid(design.arms, arm->index, valid_arm)) arm->index = static_cast<std::uint32_t>(*i);
    } else if (auto* rail = std::get_if<sim::Subject::Rail>(&issue.subject.value)) {
      if (const auto i = nth_valid(design.rails, rail->index, [](const sim::Rail& r) { return r.validate().has_value(); }))
        rail->index = static_cast<std::uint32_t>(*i);
    }
  }
  return out;
}

void crew_warning_fix(Context& c, const sim::CrewWarning& warning, w::FlowRow& row) {
  // Fixes are offered only from the layout of this revision, since a kept one numbers its parts as
  // an earlier design did.
  if (!crew_layout_now(c)) return;
  for (const sim::contents::ContentFix kind : sim::contents::content_fixes(c.editor.design, warning.issue)) {
    const auto [label, hover] = content_fix_label(kind, warning.issue);
    ImGui::PushID(static_cast<int>(kind));
    const bool clicked = row.button(label, "crew_content_fix", hover);
    ImGui::PopID();
    if (clicked) {
      c.status = content_fix_status(c.editor, warning.issue, kind);
      // The design has changed, so the fixes not yet drawn, listed for the design before, are
      // dropped for this frame.
      return;
    }
  }
}

// Picks the design part to select for a warning, the station before the thing. A station that has
// no counterpart in the design falls through to the thing, and a warning with neither selects
// nothing.
std::optional<Picked> crew_warning_pick(const sim::Blueprint& design, const sim::Vehicle& vehicle,
                                        const sim::CrewLayout& layout, const sim::CrewWarning& warning) {
  if (warning.station && *warning.station < layout.stations.size())
    if (const auto s = layout.stations[*warning.station].design; s && *s < design.stations.size())
      return Picked::of(Picked::Kind::Station, *s);
  if (!warning.thing) return std::nullopt;
  using T = sim::Thing;
  const auto& thing = warning.thing->value;
  if (const auto* b = std::get_if<T::Breech>(&thing)) {
    // The breech's number runs over the guns of the whole vehicle, while the selection wants a
    // mount and a place on it. With guns {0, 1} on mount 0 and {2} on mount 1, breech 2 becomes
    // gun 0 of mount 1.
    for (std::size_t m = 0; m < vehicle.mounts.size() && m < design.mounts.size(); ++m) {
      const auto& guns = vehicle.mounts[m].guns;
      const auto at = std::ranges::find(guns, b->index);
      if (at != guns.end()) return Picked::gun(m, static_cast<std::size_t>(at - guns.begin()));
    }
    return std::nullopt;
  }
  if (const auto* m = std::get_if<T::Mount>(&thing))
    return m->index < design.mounts.size() ? std::optional(Picked::of(Picked::Kind::Mount, m->index)) : std::nullopt;
  if (const auto* r = std::get_if<T::Rack>(&thing)) {
    // The layout numbers only the racks it counts. If the design's first rack is 3 cm wide, the
    // layout's rack 0 is design rack 1.
    const auto i = nth_valid(design.racks, r->index, counted_store<sim::AmmoRack>);
    return i ? std::optional(Picked::of(Picked::Kind::Rack, *i)) : std::nullopt;
  }
  if (const auto* t = std::get_if<T::Tank>(&thing)) {
    const auto i = nth_valid(design.tanks, t->index, counted_store<sim::FuelTank>);
    return i ? std::optional(Picked::of(Picked::Kind::Tank, *i)) : std::nullopt;
  }
  if (const auto* e = std::get_if<T::Engine>(&thing)) return Picked::of(Picked::Kind::Engine, e->index);
  if (const auto* t = std::get_if<T::Track>(&thing)) return Picked::of(Picked::Kind::Track, t->index);
  return std::nullopt;
}

void show_crew_warning(Context& c, const sim::CrewWarning& warning) {
  const sim::CrewLayout* now = crew_layout_now(c);
  const sim::CrewLayout* layout = crew_layout_listed(c);
  if (!layout) return;
  std::optional<sim::Vec2> at = warning.issue.at;
  // A warning without a place of its own is shown at its station's position; with neither, no
  // place is passed on.
  if (warning.station && !at && *warning.station < layout->stations.size()) at = layout->stations[*warning.station].pos;
  // The whole design as the subject: the tools' reset and the centring, nothing selected yet.
  show_subject(c, sim::Subject{}, at);
  // A layout from before the last change numbers what it names as the
  // design stood then: it selects nothing.
  if (now)
    if (const std::optional<Picked> pick = crew_warning_pick(c.editor.design, c.editor.compiled.vehicle, *now, warning))
      c.editor.select_picked(*pick);
  c.own.open_crew_window = true;
  c.status = warning.issue.text;
}

// Draws the notes in a fixed order: load notes, compiler, crew, doubled roles, automation. Each
// group's ids start at their own thousand, which keeps them apart while a group has no more than
// 1000 rows.
void warnings_list(Context& c) {
  EditorState& e = c.editor;
  const sim::CrewLayout* crew = crew_layout_listed(c);
  const sim::AutomationLayout* automation = automation_listed(c);
  const std::vector<sim::Issue> machines =
      automation ? automation_warnings(automation->warnings, e.design) : std::vector<sim::Issue>{};
  // Taken by value before the rows, because the Fix in one of them changes the stations this list
  // is made from.
  const std::vector<std::string> doubled = e.doubled_role_notes();
  // listed_notes leaves the load notes out, so they are asked for separately; otherwise a design
  // with nothing but load notes would show none.
  if (listed_notes(c) == 0 && e.design.load_notes.empty()) return;

  ImGui::Dummy(ImVec2(0.0f, 2.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(w::amber.r, w::amber.g, w::amber.b, 255));
  w::strong_text("Worth knowing", c.faces.strong);
  ImGui::PopStyleColor();

  // Only noted here and done after the loop, which is still reading the list.
  bool clear_notes = false;
  for (std::size_t i = 0; i < e.design.load_notes.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    w::FlowRow row;
    if (row.button("OK", "load_note_ok", "Clear this note: the design keeps the loads as they are now")) clear_notes = true;
    row.text(fmt::format("- {}", e.design.load_notes[i]), w::amber);
    ImGui::PopID();
  }
  // The notes are not part of what is saved: clearing them is no edit.
  if (clear_notes) e.design.load_notes.clear();

  const std::shared_ptr<const RackFixes> fixes = c.own.fix_search.offers(e).fixes;
  // A copy, because a rack fix clicked in one row can replace the compiled warnings while the
  // later rows are still to be drawn.
  const std::vector<sim::Issue> warnings = e.compiled.vehicle.warnings;
  for (std::size_t j = 0; j < warnings.size(); ++j) {
    ImGui::PushID(static_cast<int>(1000 + j));
    w::FlowRow row;
    static const std::vector<RackFix> none;
    const std::vector<RackFix>& offers = fixes && j < fixes->warnings.size() ? fixes->warnings[j] : none;
    // After a fix the text is still drawn, but a click on it is not followed: the subject's number
    // belongs to the design before the fix.
    const bool fixed = rack_fix_buttons(c, offers, row);
    if (row.text(fmt::format("- {}", warnings[j].text), w::amber, note_hover) && !fixed)
      show_subject(c, warnings[j].subject, warnings[j].at);
    ImGui::PopID();
  }

  if (crew) {
    const std::vector<sim::CrewWarning> crew_warnings = crew->warnings;
    for (std::size_t k = 0; k < crew_warnings.size(); ++k) {
      ImGui::PushID(static_cast<int>(2000 + k));
      w::FlowRow row;
      crew_warning_fix(c, crew_warnings[k], row);
      if (row.text(fmt::format("- Crew: {}", crew_warnings[k].issue.text), w::amber, note_hover))
        show_crew_warning(c, crew_warnings[k]);
      ImGui::PopID();
    }
  }

  for (std::size_t k = 0; k < doubled.size(); ++k) {
    ImGui::PushID(static_cast<int>(3000 + k));
    w::FlowRow row;
    // make_spares takes no station, so the button does the same in whichever of these rows it is
    // clicked.
    if (row.button("Fix", "doubled_fix", "Make the extra stations spares (one undo step)"))
      c.status = crew_roles::spares_text(e.make_spares());
    row.text(fmt::format("- Crew: {}", doubled[k]), w::amber);
    ImGui::PopID();
  }

  for (std::size_t k = 0; k < machines.size(); ++k) {
    ImGui::PushID(static_cast<int>(4000 + k));
    w::FlowRow row;
    // These rows have no fix: a click shows the part, asks for the automation window and repeats
    // the sentence in the status line.
    if (row.text(fmt::format("- Automation: {}", machines[k].text), w::amber, note_hover)) {
      show_subject(c, machines[k].subject, machines[k].at);
      c.own.automation_panel.open_window = true;
      c.status = machines[k].text;
    }
    ImGui::PopID();
  }
}

}  // namespace client::windows
