// Dimensions and parameters: adding a dimension at its current value,
// typing its value, the label it shows, the named parameters that drive
// dimensions, and the cached analysis of the scope being edited.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/selection/follow.hpp"
#include "client/sketch/editing.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/sketch_info.hpp"
#include "client/sketch/expr.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "client/sketch/view.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Measure;
using sim::Vec2;

namespace {

constexpr double to_degrees = sim::degrees_per_radian;

sketch::ScopePieces pieces_in(const sim::Blueprint& d, Scope scope) {
  const auto drawing = drawing_in(d, scope);
  if (!drawing) return {};
  return {*drawing->lines, *drawing->arcs};
}

// Returns a pointer into the given design, so it must not be kept past a change to the turret
// list. It is null when the scope names a turret that is no longer there.
sim::Sketch* sketch_in(sim::Blueprint& d, Scope scope) {
  if (scope.is_hull()) return &d.sketch;
  return *scope.turret < d.turrets.size() ? &d.turrets[*scope.turret].sketch : nullptr;
}

bool is_angle(const Measure& m) { return std::holds_alternative<Measure::Angle>(m.value); }

// The number must use up the whole text: "12" and "-4.5" pass, while "12 mm", "a + 1" and an empty
// text do not.
bool plain_number(std::string_view t) {
  if (t.empty()) return false;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && end == t.data() + t.size();
}

template <class T>
sim::Result<T> refusal(std::string s) {
  return sim::Result<T>(std::unexpect, std::move(s));
}

// Tells whether an edit changed what any dimension evaluates to, so that untouched scopes need no
// new solve. Values are compared exactly, with no tolerance.
bool same_results(std::span<const sim::Result<double>> a, std::span<const sim::Result<double>> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].has_value() != b[i].has_value()) return false;
    // Two failures count as the same only if their messages agree.
    if (a[i] ? !(*a[i] == *b[i]) : a[i].error() != b[i].error()) return false;
  }
  return true;
}

// Accepts names that a formula can refer to. Units, constants and functions are reserved, as a
// parameter called "mm" or "sin" would be ambiguous there.
bool good_name(std::string_view name) {
  static constexpr std::array<std::string_view, 21> reserved{
      "m",   "mm",  "cm",  "in",   "\u00B0", "pi",   "deg",  "rad",  "abs",   "sin",   "cos",
      "tan", "min", "max", "sqrt", "asin",   "acos", "atan", "ceil", "round", "floor"};
  if (name.empty() || std::ranges::find(reserved, name) != reserved.end()) return false;
  // The index counts bytes and moves on by the length of each code point, so letters beyond ASCII
  // are judged whole. Malformed text is refused.
  for (std::size_t i = 0; i < name.size();) {
    const auto c = sim::utf8::next_code_point(name, i);
    if (!c) return false;
    const char32_t code = c->first;
    // A digit is allowed from the second character on: "p1" is a name and "1p" is not. An
    // underscore may stand anywhere.
    const bool ok = code == '_' || (sim::utf8::is_alphanumeric(code) && (i > 0 || expr::starts_name(code)));
    if (!ok) return false;
    i += c->second;
  }
  return true;
}

}  // namespace

const sim::Sketch& EditorState::scope_sketch() const {
  // The function returns a reference, so the sketch for a turret that is gone has to outlive the
  // call.
  static const sim::Sketch empty;
  if (scope.is_hull()) return design.sketch;
  return *scope.turret < design.turrets.size() ? design.turrets[*scope.turret].sketch : empty;
}

std::shared_ptr<const SketchInfo> EditorState::sketch_info() const {
  // The result holds for one revision and one scope; a change of either forces a new analysis.
  // Changes to the design must therefore move the revision on, or stale results are shown.
  if (sketch_cache.info && sketch_cache.revision == revision && sketch_cache.scope == scope) return sketch_cache.info;
  auto info = std::make_shared<SketchInfo>();
  // The dimension values come first because the analysis takes them as input.
  info->dimension_results = sketching::dimension_values(design, scope);
  info->analysis = sketch::analyse(pieces_in(design, scope), scope_sketch(), info->dimension_results);
  info->parameter_results = expr::evaluate_parameters(design.parameters);
  // The cache shares ownership with the callers, so a result someone still holds survives its
  // replacement here.
  sketch_cache = {info, revision, scope};
  return info;
}

// Measures the drawing as it stands and writes that value as the dimension's text, so that adding
// a dimension does not ask the drawing to move.
sim::Result<std::size_t> EditorState::add_dimension(const Measure& measure, Vec2 point) {
  const sketch::ScopePieces pieces = pieces_in(design, scope);
  const auto v = sketch::measure_valid(pieces, measure) ? sketch::measure(pieces, measure) : std::nullopt;
  if (!v) return refusal<std::size_t>("Nothing to measure there");
  std::string text;
  // Angles are measured in radians and written in degrees. Lengths are in metres: a turret scope
  // writes 0.0125 as 12.5 with mm, while the hull writes the bare number of metres.
  if (is_angle(measure)) text = expr::format_number(*v * to_degrees, 3);
  else if (!scope.is_hull()) text = fmt::format("{} mm", expr::format_number(*v * 1000.0, 2));
  else text = expr::format_number(*v, 4);
  const sim::Sketch& now = scope_sketch();
  if (std::ranges::any_of(now.dimensions, [&](const sim::Dimension& d) { return d.measure == measure; }))
    return refusal<std::size_t>("That dimension is already there");
  // The new dimension is tried on a copy first, which lets a redundant one be turned down before
  // anything is installed.
  sim::Sketch trial = now;
  trial.dimensions.push_back({measure, text, {}});
  std::vector<std::optional<double>> values = sketching::options(sketch_info()->dimension_results);
  // The values must line up with the trial's dimensions, index by index. The list is brought to
  // the old count, with blanks if it was short, before the new value goes last.
  values.resize(now.dimensions.size());
  values.push_back(*v);
  // The old count is the index of the dimension just appended.
  const sketch::Source last = sketch::Source::dimension(static_cast<std::uint32_t>(now.dimensions.size()));
  const auto implied = sketch::implied_last(pieces, trial, values, std::span(&last, 1));
  if (std::ranges::find(implied, last) != implied.end())
    return refusal<std::size_t>("That is already set by the other constraints and dimensions");
  const Vec2 p = to_scope(point);
  const auto a = sketch::view::anchor(pieces, measure);
  // The label is kept as an offset from the measure's anchor, both in scope coordinates, so it
  // stays beside what it measures when the drawing moves. Without an anchor the offset is zero.
  const Vec2 label = a ? p - *a : Vec2{};
  const auto installed = install_items(design, {}, {sim::Dimension{measure, text, label}});
  if (!installed) return refusal<std::size_t>(installed.error());
  // The install has committed a new design, so the sketch is fetched afresh; the added dimension
  // is its last.
  return scope_sketch().dimensions.size() - 1;
}

// Checks the text, solves a copy of the design with it, lets the parts follow the walls, and
// commits only when all of that has worked.
sim::Result<std::string> EditorState::set_dimension_value(std::size_t index, std::string_view text) {
  const std::string_view t = sim::utf8::trim(text);
  const sim::Sketch& now = scope_sketch();
  if (index >= now.dimensions.size()) return refusal<std::string>("No such dimension");
  const Measure measure = now.dimensions[index].measure;
  // In a turret scope a bare number is taken as millimetres: "25" is stored as "25 mm". Angles,
  // formulas, texts with a unit and hull lengths are stored as typed.
  const std::string stored = !scope.is_hull() && !is_angle(measure) && plain_number(t) ? fmt::format("{} mm", t)
                                                                                     : std::string(t);
  const auto parameters = expr::evaluate_parameters(design.parameters);
  // The text is evaluated before the solve so that a mistake in it is reported in its own words,
  // not as a drawing that cannot fit.
  if (const auto v = sketching::dimension_value(measure, stored, design.parameters, parameters); !v)
    return refusal<std::string>(v.error());
  // The gradual solve needs a value to start from. If the old text does not evaluate, the length
  // or angle measured in the drawing takes its place.
  std::optional<double> previous;
  const auto info = sketch_info();
  if (index < info->dimension_results.size() && info->dimension_results[index]) previous = *info->dimension_results[index];
  else previous = sketch::measure(pieces_in(design, scope), measure);
  sim::Blueprint next = design;
  sketch_in(next, scope)->dimensions[index].value = stored;
  // The solver changes the design it is given, so the plain solve gets a separate copy as its
  // state before the edit.
  const auto settled = previous ? sketching::settle_gradually(next, scope, index, *previous)
                                : sketching::settle_in(next, scope, sim::Blueprint(next));
  if (!settled)
    return refusal<std::string>(
        fmt::format("Cannot make it {}: the other constraints and dimensions do not allow it", stored));
  // This compares the solved copy with the design still in force, so it has to come before the
  // commit.
  const follow::Followed followed = follow::walls(next, design, scope);
  // The facts must be taken before the commit, as they are what note_losses compares the new state
  // with. The local variable hides the method of the same name, hence the explicit this.
  const editor::EditFacts was = editor::facts_of(this->settled().vehicle);
  commit(std::move(next));
  note_losses(was);
  return follow::words(followed);
}

std::string EditorState::dimension_label(std::size_t index) const {
  const sim::Sketch& now = scope_sketch();
  if (index >= now.dimensions.size()) return "";
  std::string_view formula;
  if (const auto e = expr::parse(now.dimensions[index].value)) {
    // The mark appears only if the text refers to a name. "2 * 3" is worked out too but shows as a
    // plain value, while "p1 * 2" gets the prefix.
    std::vector<std::string> names;
    e->collect_names(names);
    if (!names.empty()) formula = "fx: ";
  }
  return fmt::format("{}{}", formula, dimension_value_label(index));
}

std::string EditorState::dimension_value_label(std::size_t index) const {
  const sim::Sketch& now = scope_sketch();
  if (index >= now.dimensions.size()) return "";
  const sim::Dimension& d = now.dimensions[index];
  const auto info = sketch_info();
  // The value the text evaluates to is preferred. If it fails, the label shows what the drawing
  // measures, and a question mark if that cannot be measured either.
  std::optional<double> v;
  if (index < info->dimension_results.size() && info->dimension_results[index]) v = *info->dimension_results[index];
  else v = sketch::measure(pieces_in(design, scope), d.measure);
  if (!v) return "?";
  std::string number;
  // Labels round more coarsely than the text that add_dimension stores, so a label is not a
  // substitute for the stored value.
  if (is_angle(d.measure)) number = fmt::format("{}\u00B0", expr::format_number(*v * to_degrees, 2));
  else if (!scope.is_hull()) number = fmt::format("{} mm", expr::format_number(*v * 1000.0, 1));
  else number = fmt::format("{} m", expr::format_number(*v, 3));
  std::string_view prefix;
  if (std::holds_alternative<Measure::Radius>(d.measure.value)) prefix = "R ";
  if (std::holds_alternative<Measure::Diameter>(d.measure.value)) prefix = "\u00D8 ";
  return fmt::format("{}{}", prefix, number);
}

std::size_t EditorState::add_parameter() {
  // The search starts one past the present count. With two parameters it tries p3 first, and goes
  // on to p4 if the user has already given that name to one of them.
  std::size_t k = design.parameters.size() + 1;
  const auto taken = [&](std::size_t n) {
    const std::string name = fmt::format("p{}", n);
    return std::ranges::any_of(design.parameters, [&](const sim::Parameter& p) { return p.name == name; });
  };
  while (taken(k)) ++k;
  sim::Blueprint next = design;
  next.parameters.push_back({fmt::format("p{}", k), "1"});
  commit(std::move(next));
  // The commit has replaced the design, so the last index is that of the new parameter.
  return design.parameters.size() - 1;
}

// Renames and revalues in one edit: all checks and solves work on a copy, and a refusal at any
// stage leaves the design untouched.
sim::Result<std::string> EditorState::set_parameter(std::size_t index, std::string_view name_text,
                                                    std::string_view value_text) {
  const std::string name(sim::utf8::trim(name_text)), value(sim::utf8::trim(value_text));
  if (index >= design.parameters.size()) return refusal<std::string>("No such parameter");
  if (!good_name(name))
    return refusal<std::string>(
        fmt::format("'{}' cannot be a name: use letters, digits and _, starting with a letter", name));
  // The parameter's own entry is skipped, so keeping its name while changing the value is allowed.
  for (std::size_t i = 0; i < design.parameters.size(); ++i)
    if (i != index && design.parameters[i].name == name)
      return refusal<std::string>(fmt::format("There is already a parameter called {}", name));
  if (value.empty()) return refusal<std::string>("Give it a value");
  sim::Blueprint next = design;
  const std::string old = design.parameters[index].name;
  // A rename has to reach every formula that uses the old name, in the other parameters and in the
  // dimensions of the hull and all turrets, or those formulas would refer to nothing.
  if (name != old) {
    for (sim::Parameter& p : next.parameters) p.value = sketching::rename_in(p.value, old, name);
    const auto rename_dims = [&](sim::Sketch& s) {
      for (sim::Dimension& d : s.dimensions) d.value = sketching::rename_in(d.value, old, name);
    };
    rename_dims(next.sketch);
    for (sim::Turret& t : next.turrets) rename_dims(t.sketch);
  }
  // This comes after the renaming loop, so the text the user typed is what is stored.
  next.parameters[index] = {name, value};
  // Parameters are shared by the whole design, so a change can reach any drawing, not just the one
  // being edited.
  std::vector<Scope> scopes{Scope::hull()};
  for (std::size_t i = 0; i < next.turrets.size(); ++i) scopes.push_back(Scope::of_turret(i));
  std::vector<Scope> settled;
  for (const Scope& s : scopes) {
    const auto was = sketching::dimension_values(design, s);
    const auto now = sketching::dimension_values(next, s);
    // A scope whose dimensions all evaluate as before needs no solve. A mere rename normally ends
    // here for every scope.
    if (same_results(was, now)) continue;
    settled.push_back(s);
    if (sketching::settle_in(next, s, sim::Blueprint(next))) continue;
    // If the direct solve fails, the dimensions that changed are moved one after another from
    // their old values. One that had no value before offers no starting point and is left out.
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < std::min(was.size(), now.size()); ++i)
      if (was[i] && (!now[i] || !(*now[i] == *was[i]))) changed.push_back(i);
    // With no dimension to move gradually there is nothing left to try, so the edit is refused.
    bool fitted = !changed.empty();
    for (const std::size_t i : changed)
      fitted = fitted && sketching::settle_gradually(next, s, i, *was[i]).has_value();
    if (!fitted) {
      const std::string where =
          s.is_hull() ? "the hull" : fmt::format("turret design {}", next.turrets[*s.turret].name);
      return refusal<std::string>(fmt::format("The drawing of {} cannot fit these values", where));
    }
  }
  // Each scope's walls carry what stands on them; the hull's parts and a
  // turret design's guns are apart, so the scopes take their turns.
  follow::Followed followed;
  // Every pass compares with the old design but builds on the copy, so the moves made for one
  // scope are kept while the next is handled. The tallies are added up into a single message.
  for (const Scope& s : settled) {
    follow::Followed f = follow::walls(next, design, s);
    followed.parts.insert(followed.parts.end(), f.parts.begin(), f.parts.end());
    followed.left.insert(followed.left.end(), f.left.begin(), f.left.end());
    followed.ends += f.ends;
    followed.marks_dropped += f.marks_dropped;
    followed.cuts += f.cuts;
  }
  // Taken while the old design is still in force, as note_losses needs the state before the
  // commit.
  const editor::EditFacts was = editor::facts_of(this->settled().vehicle);
  commit(std::move(next));
  note_losses(was);
  return follow::words(followed);
}

}  // namespace client
