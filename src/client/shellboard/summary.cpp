/*
 * Works out the text column for a round and its selected part: the body, the shot from the gun,
 * the stowage, the price and the career standing. `summary_lines` resolves the path, computes the
 * figures once and appends lines in display order through `SummaryBuild`, marking changes against
 * the figures kept in the draw state. Rack proposals go through `rack_resizes`, whose cache serves
 * both the column and the callout on the drawing. That cache and the one for the design's price
 * are both checked against `editor.revision`, so a design change that leaves the revision alone
 * would show stale results.
 */
#include "client/shellboard/summary.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <variant>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/rounds/ammo.hpp"
#include "client/editor/costing.hpp"
#include "client/editor/editor_state.hpp"
#include "client/shellboard/drag.hpp"
#include "client/shellboard/drawing.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "client/editor/units.hpp"
#include "sim/core/format.hpp"

namespace client::shellboard {

namespace {

using painter::Rgba;
using Kind = SummaryLine::Kind;

// Grey marks lines that only inform and blue the legend for the change markers. Warning red is for
// what does not fit, career red for a design over budget or a round still locked, and green for
// what a research bonus would give.
constexpr Rgba sc_grey = Rgba::opaque(150, 150, 150);
constexpr Rgba sc_change_blue = Rgba::opaque(130, 190, 255);
constexpr Rgba sc_warning_red = Rgba::opaque(255, 110, 110);
constexpr Rgba sc_career_red = Rgba::opaque(255, 100, 100);
constexpr Rgba sc_career_green = Rgba::opaque(140, 220, 150);

// The lines of the column as they are worked out, top to bottom.
struct SummaryBuild {
  std::vector<SummaryLine> lines;

  void note(std::string text, float size, std::optional<Rgba> colour, HelpKey key) {
    SummaryLine l;
    l.text = std::move(text);
    l.size = size;
    l.colour = colour;
    l.key = key;
    lines.push_back(std::move(l));
  }
  // `value` is only displayed; the marker comes from `current` and `previous`. Both must already
  // be in the unit that `unit` names, which is why callers scale first, as with joules divided by
  // 1e6 for " MJ".
  void row(HelpKey key, std::string label, std::string value, double current, std::optional<double> previous,
           std::string_view unit, int decimals) {
    marked_row(key, std::move(label), std::move(value), delta(current, previous, unit, decimals));
  }
  // A row whose figure is a mass: its change in the same mass text.
  void row(HelpKey key, std::string label, std::string value, double current, std::optional<double> previous,
           std::string (*mass)(double)) {
    marked_row(key, std::move(label), std::move(value), delta(current, previous, mass));
  }
  void marked_row(HelpKey key, std::string label, std::string value, std::string marker) {
    SummaryLine l;
    l.kind = Kind::Row;
    l.key = key;
    l.label = std::move(label);
    l.text = std::move(value);
    l.marker = std::move(marker);
    lines.push_back(std::move(l));
  }
  void heading(std::string text, HelpKey key = 255) {
    SummaryLine l;
    l.kind = Kind::Heading;
    l.text = std::move(text);
    l.key = key;
    lines.push_back(std::move(l));
  }
  // The initialiser is positional, here and for the RackButtons line further down, so reordering
  // SummaryLine's fields would silently fill the wrong ones or stop compiling.
  void separator() { lines.push_back(SummaryLine{Kind::Separator, {}, {}, {}, 12.5f, {}, 255, {}, {}}); }
  // The career line of a research bonus.
  void research(std::string_view text, const std::optional<std::string>& bonus) {
    // Without a bonus note nothing is added, so callers need not check whether there is a career
    // or a relevant bonus.
    if (bonus) note(fmt::format("in a career mission: {} ({})", text, *bonus), 11.5f, sc_career_green, 82);
  }
};

// A previous value only when there are previous figures.
template <class F>
std::optional<double> sc_before(const std::optional<Figures>& previous, F field) {
  if (!previous) return std::nullopt;
  return field(*previous);
}

// Field by field, so that a number that is not a number never matches.
bool sc_same_round(const sim::ShellDesign& a, const sim::ShellDesign& b) {
  return a.name == b.name && a.caliber == b.caliber && a.length_calibres == b.length_calibres && a.wall == b.wall &&
         a.charge_calibres == b.charge_calibres && a.nose == b.nose && a.cavity_length == b.cavity_length &&
         a.body == b.body && a.fuse == b.fuse;
}

// An index past the design's racks gives "?" instead of reading out of range.
std::string sc_rack_name(const EditorState& editor, std::size_t rack) {
  return rack < editor.design.racks.size() ? editor.design.racks[rack].name : std::string("?");
}

// Indexed by the numeric value of sim::Nose, so the order here has to follow the enumerators. It
// only feeds the explanatory note under the Penetrator row; the quality itself comes from the
// derived figures.
constexpr std::array<double, 4> sc_nose_quality{1.0, 1.0, 0.9, 0.6};

}  // namespace

// The change is formatted first and then judged by its text: without a digit from 1 to 9 it reads
// as zero and gets no marker. With whole millimetres a change of 0.3 becomes "0 mm" and is
// dropped, while 1.6 becomes "+2 mm". The text that `size` adds must therefore hold no such digit
// itself, or zero changes would be marked.
std::string delta(double current, std::optional<double> previous, sim::FunctionRef<std::string(double)> size) {
  if (!previous) return {};
  const double d = current - *previous;
  const std::string text = size(std::abs(d));
  if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; })) return {};
  // The sign is added here because `size` was given the absolute value; a fall gets the true minus
  // sign, not a hyphen.
  return fmt::format("{}{}", d > 0 ? "+" : "\u2212", text);
}

// Rounds the difference, not the two readings. With no decimals, 10.4 growing to 10.6 turns the
// shown 10 into 11, yet the change of 0.2 reads as zero and leaves no marker.
std::string delta(double current, std::optional<double> previous, std::string_view unit, int decimals) {
  return delta(current, previous, [&](double v) { return fmt::format("{}{}", sim::fixed(v, decimals), unit); });
}

// Precision follows size: 0.046 gives "46 g", 0.25 gives "0.250 kg" and 1.5 gives "1.50 kg". It
// also formats changes, so a charge shown in kilograms can carry a marker in grams.
std::string charge_text(double kg) {
  if (kg < 0.1) return fmt::format("{} g", sim::fixed(kg * 1000.0, 0));
  if (kg < 1.0) return fmt::format("{} kg", sim::fixed(kg, 3));
  return fmt::format("{} kg", sim::fixed(kg, 2));
}

// Returns indices into `vehicle.guns`, in their order. The tolerance absorbs small differences in
// calibre: 0.1203 matches a 0.12 round, 0.1206 does not.
std::vector<std::size_t> offered_guns(const sim::Vehicle& vehicle, double calibre) {
  std::vector<std::size_t> out;
  for (std::size_t g = 0; g < vehicle.guns.size(); ++g)
    if (std::abs(vehicle.guns[g].gun.caliber - calibre) < 0.0005) out.push_back(g);
  return out;
}

// `offered` must hold valid indices into this vehicle's guns, as `offered_guns` returns them. The
// picks store those indices, so the entries only make sense for the compiled vehicle they were
// built from. The first and last entries are there even when no gun matches.
std::vector<GunEntry> gun_entries(const sim::Vehicle& vehicle, std::span<const std::size_t> offered,
                                  const sim::ShellDesign& round) {
  std::vector<GunEntry> out;
  out.push_back({"As on the range", GunPick{GunPick::Range{}}});
  for (const std::size_t i : offered) out.push_back({vehicle.gun_name(i), GunPick{GunPick::DesignGun{i}}});
  out.push_back({fmt::format("A standard {} mm gun (L/48): the calibre is free", ammo::calibre_text(round.caliber)),
                 GunPick{GunPick::Standard{}}});
  return out;
}

ResizeList rack_resizes(DrawUi& draw, const EditorState& editor, const sim::ShellDesign& round) {
  if (draw.resize_cache) {
    const auto& [design, revision, list] = *draw.resize_cache;
    // During a drag the round can differ on every frame, so the kept list is returned for it as
    // long as the revision stands, sparing a new search each time. The list may then describe an
    // earlier shape of the round; the first call after the drag compares the rounds again and
    // recomputes if they differ.
    if (revision == editor.revision && (sc_same_round(design, round) || draw.drag)) return list;
  }
  ResizeList list = editor.racks_to_resize(round);
  draw.resize_cache = std::tuple{round, editor.revision, list};
  return list;
}

// Gives one button per rack in the list, then one for all when at least two racks can be resized.
// A refused rack keeps its button, switched off by the final `false`, with the reason as its
// detail and no proposal in its action.
std::vector<CalloutButton> rack_buttons(const EditorState& editor, const ResizeList& list, std::string_view round) {
  std::vector<CalloutButton> out;
  std::vector<RackResize> proposals;
  for (const auto& [rack, outcome] : list) {
    if (!outcome) {
      out.push_back({fmt::format("Resize rack '{}' to take this round", sc_rack_name(editor, rack)),
                     fmt::format("Cannot: {}.", outcome.error()), CalloutAct{CalloutAct::Resize{}}, false});
    } else {
      out.push_back({fmt::format("Resize rack '{}' to take this round", sc_rack_name(editor, outcome->rack)),
                     outcome->describe(), CalloutAct{CalloutAct::Resize{{*outcome}}}, true});
      proposals.push_back(*outcome);
    }
  }
  // With a single proposal a button for all would only duplicate the one above it.
  if (proposals.size() >= 2) {
    std::vector<std::string> lines;
    bool all_hold = true;
    for (const RackResize& p : proposals) {
      lines.push_back(fmt::format("'{}': {}", sc_rack_name(editor, p.rack), p.describe()));
      const bool holds = p.rack < editor.design.racks.size() &&
                         std::ranges::any_of(editor.design.racks[p.rack].load, [&](const sim::RackLoad& load) {
                           return load.shell == round && load.count > 0;
                         });
      // The label speaks of racks that hold the round only if every proposed rack already loads at
      // least one of that name. With two proposals, one rack holding 12 and the other none, it
      // reads "Resize all 2 racks to take it".
      all_hold = all_hold && holds;
    }
    const std::string label = all_hold ? std::string("Resize all racks that hold it")
                                       : fmt::format("Resize all {} racks to take it", proposals.size());
    out.push_back({label, fmt::format("{}", fmt::join(lines, "\n")), CalloutAct{CalloutAct::Resize{proposals}}, true});
  }
  return out;
}

// Narrows the proposals to racks that already stow this round, matched by name with a count above
// zero; a rack that merely could be resized raises no problem on the drawing. Gives nothing when
// no such rack is left.
std::optional<Callout> rack_callout(DrawUi& draw, const EditorState& editor, const sim::ShellDesign& round) {
  ResizeList kept;
  std::vector<std::string> names;
  const std::vector<sim::AmmoRack>& racks = editor.design.racks;
  // The loop walks the copy that `rack_resizes` returns, so moving entries out of it leaves the
  // cached list whole.
  for (auto& entry : rack_resizes(draw, editor, round)) {
    if (entry.first >= racks.size() || std::ranges::none_of(racks[entry.first].load, [&](const sim::RackLoad& load) {
          return load.shell == round.name && load.count > 0;
        }))
      continue;
    names.push_back(fmt::format("'{}'", racks[entry.first].name));
    kept.push_back(std::move(entry));
  }
  if (kept.empty()) return std::nullopt;
  const bool one = kept.size() == 1;
  return Callout{Anchor{Anchor::Kind::Charge},
                 fmt::format("The design stows this round in {} {}, which {} not take it (it is {} mm long)",
                             one ? "rack" : "racks", fmt::join(names, ", "), one ? "does" : "do",
                             mm_text(round.stowed().length)),
                 rack_buttons(editor, kept, round.name), sc_warning_red};
}

Summary summary_lines(Session session, const sim::ShellDesign& round, const EditorState& editor,
                      const Setting& setting) {
  Summary out;
  const ammo::Path path = ammo::clamp_path(round, session.path);
  const sim::ShellDesign* found = resolve(round, path);
  // A path that leads to no part yields an empty summary, without lines, guns or buttons.
  if (!found) return out;
  const sim::ShellDesign& shown = *found;
  DrawUi& draw = session.draw;
  const sim::Vehicle& vehicle = editor.compiled.vehicle;

  std::vector<std::pair<sim::AmmoRack, bool>> racks;
  for (const sim::CompiledRack& r : vehicle.racks) racks.emplace_back(r.rack, r.autoloader_rack);
  const Figures f = figures(round, path, setting, racks);
  std::optional<Figures> previous;
  // The kept figures count only for the same part of a round of the same name; otherwise the
  // markers would compare two different shells.
  if (draw.drag_figures && draw.drag_figures->path == path && draw.drag_figures->name == round.name)
    previous = draw.drag_figures->figures;
  const ammo::Bonus bonus = ammo::bonus_of(session.career);
  SummaryBuild b;
  // Reads a field of the previous figures, or gives nothing when there are none, which leaves the
  // row's marker empty. Fields that are themselves optional need the separate checks made for the
  // fragments and the jet.
  const auto was = [&](auto field) { return sc_before(previous, field); };

  // A typed value has no drag: its markers are the change it made.
  if (previous)
    b.note(draw.drag_figures->typed ? "Blue: change since this edit" : "Blue: change since the drag began", 11.5f,
           sc_change_blue, 255);
  b.heading(path.empty() ? std::string("Body") : fmt::format("Body: {}", shown.name));
  b.row(55, "Mass", ammo::mass_text(f.mass), f.mass, was([](const Figures& p) { return p.mass; }), ammo::mass_text);
  {
    SummaryLine bar;
    bar.kind = Kind::MassBar;
    bar.key = 56;
    const std::array<std::tuple<const char*, double, Rgba>, 6> parts{{
        {"steel", f.steel_kg, Rgba::opaque(112, 120, 132)},
        {"TNT", f.tnt_kg, Rgba::opaque(255, 140, 40)},
        {"liner", f.liner_kg, Rgba::opaque(214, 128, 72)},
        {"fuse", f.fuse_kg, Rgba::opaque(255, 80, 70)},
        {"payload", f.payload_kg, Rgba::opaque(200, 110, 255)},
        {"throwing TNT", f.throwing_tnt_kg, Rgba::opaque(178, 98, 28)},
    }};
    double total = 0;
    for (const auto& [word, kg, colour] : parts) total += kg;
    // The shares are fractions of the parts' own sum, not of `f.mass`: 6 kg of steel and 2 kg of
    // TNT give 0.75 and 0.25. Parts without mass are left out of both the bar and its text.
    total = std::max(total, 1e-12);
    std::vector<std::string> words;
    for (const auto& [word, kg, colour] : parts)
      if (kg > 0) {
        bar.parts.emplace_back(colour, kg / total);
        words.push_back(fmt::format("{} {}", word, ammo::mass_text(kg)));
      }
    bar.text = fmt::format("{}\n{}", help_text(56), fmt::join(words, ", "));
    b.lines.push_back(std::move(bar));
  }
  const bool solid = std::holds_alternative<sim::Body::Solid>(shown.body.value);
  // A solid body or a ball nose gets no such row. Elsewhere the share is scaled by 100 on both
  // sides, so the marker counts percentage points.
  if (!solid && shown.nose != sim::Nose::Ball)
    b.row(57, "Hollow", fmt::format("{} % of its volume", sim::fixed(f.hollow * 100.0, 0)), f.hollow * 100.0,
          was([](const Figures& p) { return p.hollow * 100.0; }), " %", 0);
  // The marker follows the quality alone; a change in the glance angle shows only in the text.
  b.row(58, "Penetrator",
        fmt::format("quality {}, glances beyond {}°", sim::fixed(f.quality, 2), sim::fixed(f.glance_deg, 0)),
        f.quality,
        was([](const Figures& p) { return p.quality; }), "", 2);
  const sim::Derived derived = shown.derive();
  {
    // The clamp keeps the lookup inside the four-entry table; any higher nose value reads the last
    // entry.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(shown.nose), 3);
    const std::string nose = fmt::format("{} nose {}", nose_name(shown.nose), sim::fixed(sc_nose_quality[n], 2));
    b.note(derived.hollow > 0 ? fmt::format("{}, hollow {} %: quality {}", nose, sim::fixed(derived.hollow * 100.0, 0),
                                            sim::fixed(derived.quality, 2))
                              : fmt::format("{}, solid: quality {}", nose, sim::fixed(derived.quality, 2)),
           11.5f, sc_grey, 58);
  }
  if (f.tnt_kg > 0) {
    const bool shaped = std::holds_alternative<sim::Body::ShapedCharge>(shown.body.value);
    // A shaped charge has its own label and help key for the same figure. The share is taken of
    // the part's mass, so 0.8 kg in 16 kg reads as 5 %.
    b.row(shaped ? 60 : 59, shaped ? "Charge" : "TNT",
          fmt::format("{} ({} % of the mass)", charge_text(f.tnt_kg),
                      sim::fixed(f.tnt_kg * 100.0 / std::max(f.mass, 1e-9), 0)),
          f.tnt_kg, was([](const Figures& p) { return p.tnt_kg; }), charge_text);
    b.research(fmt::format("as {} of TNT", charge_text(f.tnt_kg * bonus.tnt)), bonus.tnt_note);
  }
  if (f.fragments) {
    const auto [count, speed] = *f.fragments;
    // `previous` may exist while its round had no fragments, for instance before the drag gave it
    // some; both levels are checked, and the marker then stays empty. It follows the speed, not
    // the count.
    std::optional<double> before;
    if (previous && previous->fragments) before = previous->fragments->second;
    b.row(61, "Fragments", fmt::format("{} at {} m/s", count, sim::fixed(speed, 0)), speed, before, " m/s", 0);
    // The bonus multiplies the explosive's energy, and speed grows with the square root of energy:
    // a factor of 1.21 lifts 1,000 m/s to 1,100. The thrown batches below follow the same rule,
    // while the jet's depth takes the factor in full.
    b.research(fmt::format("fragments at {} m/s", sim::fixed(speed * std::sqrt(bonus.tnt), 0)), bonus.tnt_note);
  }
  if (f.jet_mm) {
    std::optional<double> before;
    if (previous && previous->jet_mm) before = *previous->jet_mm;
    b.row(62, "Jet", fmt::format("{} mm of steel, whatever the speed", sim::fixed(*f.jet_mm, 0)), *f.jet_mm, before,
          " mm", 0);
    b.research(fmt::format("jet {} mm", sim::fixed(*f.jet_mm * bonus.tnt, 0)), bonus.tnt_note);
  }
  if (f.submunitions > 0)
    b.row(63, "Carries", fmt::format("{} sub-munitions in all", f.submunitions), static_cast<double>(f.submunitions),
          was([](const Figures& p) { return static_cast<double>(p.submunitions); }), "", 0);
  if (std::holds_alternative<sim::Body::Carrier>(shown.body.value)) {
    const double cavity = (derived.cavity_volume - derived.fuse_volume) * 1000.0;
    // Volumes here are in litres. The throwing charge is turned from mass to volume at 1650 kg per
    // cubic metre, so 0.33 kg takes 0.2 L; it is part of `used_volume` and is subtracted below to
    // leave the payload alone.
    const double throwing = derived.throwing_tnt_kg / 1650.0 * 1000.0;
    const double payload = derived.used_volume * 1000.0 - throwing;
    // Turns red when payload and throwing charge together exceed the cavity left beside the fuse.
    // The margin of 1e-9 L keeps rounding error from flagging an exact fit.
    b.note(fmt::format("Cavity {} L beside the fuse: payload {} L, throwing TNT {} L", sim::fixed(cavity, 2),
                       sim::fixed(payload, 2),
                       sim::fixed(throwing, 3)),
           12.0f, payload + throwing > cavity + 1e-9 ? sc_warning_red : sc_grey, 64);
    for (std::size_t i = 0; i < derived.throws.size(); ++i) {
      const sim::BatchThrow& t = derived.throws[i];
      // Batches are numbered from 1 in the text, from 0 in the path and the vectors.
      b.note(fmt::format("Batch {}: {} of TNT throws {} at {} m/s ({} % of its energy becomes motion)", i + 1,
                         charge_text(t.charge_kg), ammo::mass_text(t.thrown_kg), sim::fixed(t.speed, 0),
                         sim::fixed(t.efficiency * 100.0, 0)),
             11.5f, sc_grey, 65);
      b.research(fmt::format("batch {} thrown at {} m/s", i + 1, sim::fixed(t.speed * std::sqrt(bonus.tnt), 0)),
                 bonus.tnt_note);
    }
  }
  if (!path.empty()) {
    // The last path element is the batch's index in its parent and the rest leads to that parent:
    // for {0, 2} the parent is at {0} and the batch is number 2 of its carrier. The note is
    // skipped unless the parent is a carrier that has that batch.
    const sim::ShellDesign* parent = resolve(round, std::span(path).first(path.size() - 1));
    const auto* carrier = parent ? std::get_if<sim::Body::Carrier>(&parent->body.value) : nullptr;
    if (carrier && path.back() < carrier->batches.size())
      b.note(fmt::format("Thrown from its carrier: {}", ammo::batch_text(carrier->batches[path.back()])), 11.5f, sc_grey,
             66);
  }

  // The gun.
  b.separator();
  // From here on the subject is the whole round, even when a part inside it is selected, so the
  // heading then names the round.
  b.heading(path.empty() ? std::string("From the gun") : fmt::format("The round, {}, from the gun", round.name));
  {
    SummaryLine menu;
    menu.kind = Kind::GunMenu;
    menu.key = 67;
    menu.size = 12.0f;
    menu.text = setting.name;
    if (std::holds_alternative<GunPick::Range>(draw.gun_pick.value)) menu.text += " (as on the range)";
    b.lines.push_back(std::move(menu));
    // The menu line carries only the current choice; the entries to pick from go back separately
    // in `out.guns`.
    out.guns = gun_entries(vehicle, offered_guns(vehicle, round.caliber), round);
  }
  const sim::Gun& gun = setting.gun;
  // The barrel is given in calibres: 5.28 m at 0.11 m reads as L/48. The floor avoids dividing by
  // a zero calibre.
  b.note(fmt::format("Barrel L/{}, chamber {} calibres", sim::fixed(gun.barrel_length / std::max(gun.caliber, 1e-9), 0),
                     sim::fixed(chamber_of(gun.caliber, gun.breech_length), 2)),
         11.5f, sc_grey, 68);
  b.row(69, "Velocity", fmt::format("{} m/s", sim::fixed(f.velocity, 0)), f.velocity,
        was([](const Figures& p) { return p.velocity; }), " m/s", 0);
  b.row(70, "Gunpowder",
        fmt::format("{} ({} % of the chamber)", charge_text(f.gunpowder_kg), sim::fixed(f.chamber_share * 100.0, 0)),
        f.gunpowder_kg, was([](const Figures& p) { return p.gunpowder_kg; }), charge_text);
  b.note(fmt::format("The gun turns {} % of the gunpowder's energy into motion.", sim::fixed(f.efficiency * 100.0, 0)),
         11.5f,
         sc_grey, 71);
  // The marker is in MJ with two decimals whatever unit the value's text uses, so a change below
  // 0.005 MJ is not marked.
  b.row(72, "Muzzle energy", units::energy(f.energy_j), f.energy_j / 1e6,
        was([](const Figures& p) { return p.energy_j / 1e6; }), " MJ", 2);
  // Three distances are shown, but the marker follows the first, at the muzzle.
  b.row(73, "Penetration",
        fmt::format("{} / {} / {} mm", sim::fixed(f.penetration_mm[0], 0), sim::fixed(f.penetration_mm[1], 0),
                    sim::fixed(f.penetration_mm[2], 0)),
        f.penetration_mm[0], was([](const Figures& p) { return p.penetration_mm[0]; }), " mm", 0);
  const std::string_view basis = ammo::penetration_basis(round);
  b.note(fmt::format("of steel square on, at the muzzle / 500 m / 1,000 m{}{}", basis.empty() ? "" : ", ", basis),
         11.0f, sc_grey, 73);
  b.row(74, "To 500 m", fmt::format("{} s", sim::fixed(f.time_to_500, 2)), f.time_to_500,
        was([](const Figures& p) { return p.time_to_500; }), " s", 2);
  // The gain is a ratio to the present velocity, so a gun that gives none gets no such line. Going
  // from 800 to 824 m/s is a gain of 3 %.
  if (f.velocity > 0)
    b.note(fmt::format("Half a calibre more gunpowder (the breech {} mm longer): {} m/s ({} %)",
                       ammo::calibre_text(round.caliber / 2.0), sim::fixed(f.more_charge_velocity, 0),
                       sim::signed_reading((f.more_charge_velocity / f.velocity - 1.0) * 100.0, 1)),
           11.5f, sc_grey, 75);

  // Stowage.
  b.separator();
  b.heading("Stowage");
  b.row(76, "Round", fmt::format("{} mm, {}", mm_text(f.stowed_length), ammo::mass_text(f.stowed_mass)),
        f.stowed_length * 1000.0, was([](const Figures& p) { return p.stowed_length * 1000.0; }), " mm", 0);
  // The gun's real loading: an autoloader's pace where the gun has one.
  auto [loading_label, loading_value] = ammo::loading_row({f.loading_time, f.hand_loading_time, f.autoloader});
  b.row(77, std::move(loading_label), std::move(loading_value), f.loading_time,
        was([](const Figures& p) { return p.loading_time; }), " s", 1);
  // The bonus is a rate, so it divides the time: 9 s at a factor of 1.2 becomes 7.5 s. It is
  // applied to the hand loading time even when the row above shows an autoloader's.
  b.research(fmt::format("loaded by hand in {} s", sim::fixed(f.hand_loading_time / bonus.loading, 1)),
             bonus.loading_note);
  if (f.racks.empty()) b.note("The design has no racks.", 11.5f, sc_grey, 255);
  for (const auto& [name, rounds] : f.racks) {
    // A count of zero is how the figures say that the round does not fit the rack.
    if (rounds > 0) b.note(fmt::format("'{}' holds {}", name, rounds), 12.0f, std::nullopt, 78);
    else
      b.note(fmt::format("'{}': does not fit (the round is {} mm)", name, mm_text(f.stowed_length)), 12.0f,
             sc_warning_red, 78);
  }
  const ResizeList resizes = rack_resizes(draw, editor, round);
  if (!resizes.empty()) {
    out.rack_buttons = rack_buttons(editor, resizes, round.name);
    // This line only marks where the buttons stand; the buttons themselves are in
    // `out.rack_buttons`. Unlike the callout, the column offers every rack in the list, including
    // those that hold none of this round.
    b.lines.push_back(SummaryLine{Kind::RackButtons, {}, {}, {}, 11.5f, {}, 255, {}, {}});
  }

  // The price.
  b.separator();
  // Priced for the whole round, not the selected part; the total is reused below for full racks
  // and for the career's stock.
  const sim::cost::RoundPrice price = ammo::round_price_of(round, true);
  {
    SummaryLine heading;
    heading.kind = Kind::Price;
    heading.key = 79;
    heading.text = fmt::format("Price: {} a round", ammo::cr_text(price.total));
    heading.marker = delta(price.total, was([](const Figures& p) { return p.price; }), " cr", 1);
    for (const sim::cost::RoundItem& item : price.items) heading.grid.emplace_back(item.label, ammo::cr_text(item.price));
    b.lines.push_back(std::move(heading));
  }
  std::uint64_t full = 0;
  // Adds up what each rack would hold of this round, not what the design loads now.
  for (const auto& [name, rounds] : f.racks) full += rounds;
  if (full > 0)
    b.note(fmt::format("Racks full of these: {} rounds, {}", sim::grouped(static_cast<std::int64_t>(full)), ammo::cr_text(static_cast<double>(full) * price.total)),
           11.5f, sc_grey, 81);

  // The career.
  if (session.career) {
    const ammo::CareerLink& link = *session.career;
    b.separator();
    b.heading(fmt::format("Career '{}'", link.career.name), 82);
    double design_price = 0;
    // Summing the price of the whole vehicle is done once per revision and kept.
    if (draw.price_cache && draw.price_cache->first == editor.revision) {
      design_price = draw.price_cache->second;
    } else {
      for (const sim::cost::PriceItem& item : vehicle.price().items) design_price += item.price;
      draw.price_cache = std::pair{editor.revision, design_price};
    }
    const std::uint32_t budget = link.research.budget;
    const auto [standing, over] = costing::standing(design_price, budget);
    b.note(fmt::format("The design: {} of {} ({})", ammo::cr_text(design_price), ammo::cr_text(budget), standing), 12.0f,
           over ? sc_career_red : sc_grey, 82);
    std::uint64_t stowed = 0;
    for (const sim::AmmoRack& rack : editor.design.racks)
      for (const sim::RackLoad& load : rack.load)
        if (load.shell == round.name) stowed += load.count;
    b.note(stowed > 0 ? fmt::format("This round: {} each; the design stows {} of it, {} of its price",
                                    ammo::cr_text(price.total), stowed,
                                    ammo::cr_text(static_cast<double>(stowed) * price.total))
                      : fmt::format("This round: {} each; the design stows none of it yet", ammo::cr_text(price.total)),
           11.5f, sc_grey, 82);
    // Appears only while at least one lock remains, with the number of locks.
    if (const std::size_t n = ammo::round_locks(round, link).size(); n > 0)
      b.note(fmt::format("not allowed in this career yet ({} to research)", n), 11.5f, sc_career_red, 82);
  }
  out.lines = std::move(b.lines);
  return out;
}

}  // namespace client::shellboard
