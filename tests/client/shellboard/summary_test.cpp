// The Drawing tab's summary column worked out without a window: its lines,
// change markers, the gun menu's entries and the rack resizes with their
// buttons and cache.
#include "client/shellboard/summary.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/ammo/ammo_ui.hpp"
#include "client/ammo/window.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace summary_test {

using namespace client::shellboard;
using Kind = SummaryLine::Kind;

// value() throws for a name that is not in stock, so a misspelt round stops the test here.
sim::ShellDesign stock(std::string_view name) { return sim::shell_model::stock_round(name).value(); }

// Looks at rows only, so a heading or a menu line with the same label does not match. The pointer
// leads into s.lines and is good only as long as that Summary lives; it is null when there is no
// such row.
const SummaryLine* find_row(const Summary& s, std::string_view label) {
  const auto it = std::ranges::find_if(s.lines, [&](const SummaryLine& l) { return l.kind == Kind::Row && l.label == label; });
  return it == s.lines.end() ? nullptr : &*it;
}

bool has_text(const Summary& s, std::string_view text) {
  return std::ranges::any_of(s.lines, [&](const SummaryLine& l) { return l.text == text; });
}

// For lines that end in worked-out figures, where only the fixed beginning can be compared.
bool has_start(const Summary& s, std::string_view start) {
  return std::ranges::any_of(s.lines, [&](const SummaryLine& l) { return l.text.starts_with(start); });
}

TEST(SummaryTexts, MarkersAndNumbers) {
  struct Case {
    double current;
    std::optional<double> previous;
    const char* unit;
    int decimals;
    const char* expected;
  };
  // The difference is rounded first and the marker chosen from the result: 500 - 500.4 = -0.4
  // rounds to 0 and gives no marker, 487.6 - 500 = -12.4 gives 12 with a minus sign.
  const Case cases[] = {
      {500.0, std::nullopt, " m/s", 0, ""},           // no drag recorded
      {500.0, 500.4, " m/s", 0, ""},                  // reads as zero
      {1.0, 1.0004, " kg", 3, ""},
      {487.6, 500.0, " m/s", 0, "\u221212 m/s"},      // a minus sign, not a hyphen
      {1.0041, 1.0, " kg", 3, "+0.004 kg"},
      {2.0, 1.0, "", 0, "+1"},
  };
  for (const Case& c : cases) EXPECT_EQ(delta(c.current, c.previous, c.unit, c.decimals), c.expected) << c.current;
  // A mass's change in its figure's own text: whole grams below 1 kg, else
  // kilograms to 2 decimals.
  struct Mass {
    double current, previous;
    const char* expected;
  };
  // The size of the change picks the unit, not the mass itself: 6.35 - 6.0 = 0.35 kg reads as 350
  // g although both masses are over 1 kg. A change of 0.4 g rounds to nothing and leaves the
  // marker empty.
  const Mass masses[] = {
      {6.5, 4.25, "+2.25 kg"}, {6.35, 6.0, "+350 g"}, {6.0, 6.35, "\u2212350 g"}, {6.0, 6.0004, ""},
  };
  const auto mass = [](double kg) { return client::ammo::mass_text(kg); };
  for (const Mass& m : masses) EXPECT_EQ(delta(m.current, m.previous, mass), m.expected) << m.current;
  // The change of 0.05 kg goes through charge_text by itself and so reads in grams, though a
  // charge of 0.5 kg reads in kilograms.
  EXPECT_EQ(delta(0.5, 0.45, [](double kg) { return charge_text(kg); }), "+50 g");
  EXPECT_EQ(charge_text(0.05), "50 g");
  EXPECT_EQ(charge_text(0.5), "0.500 kg");
  EXPECT_EQ(charge_text(2.0), "2.00 kg");
  EXPECT_EQ(client::ammo::calibre_text(0.075), "75");
  // At most one decimal, and none when it would be zero: 7.62 mm reads 7.6 and 75 mm reads 75.
  EXPECT_EQ(client::ammo::calibre_text(0.00762), "7.6");
  EXPECT_EQ(client::ammo::calibre_text(0.0375), "37.5");
}

TEST(SummaryGuns, MenuEntries) {
  const sim::Vehicle none;
  // With no guns offered the menu still has its two fixed entries. The range comes first and the
  // standard gun last; design guns go between them.
  std::vector<GunEntry> plain = gun_entries(none, {}, stock("75 mm AP"));
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].label, "As on the range");
  EXPECT_EQ(plain[0].pick, GunPick{GunPick::Range{}});
  EXPECT_EQ(plain[1].label, "A standard 75 mm gun (L/48): the calibre is free");
  EXPECT_EQ(plain[1].pick, GunPick{GunPick::Standard{}});

  client::EditorState editor{sim::Blueprint{}};
  editor.load_sample(client::Sample::TwinGunCarrier);
  const sim::Vehicle& v = editor.compiled.vehicle;
  ASSERT_FALSE(v.guns.empty());
  const double calibre = v.guns.front().gun.caliber;
  const std::vector<std::size_t> offered = offered_guns(v, calibre);
  ASSERT_FALSE(offered.empty());
  sim::ShellDesign round = stock("75 mm AP");
  // Gives the round the calibre of the design's own gun, so that round and offered guns belong
  // together.
  round.caliber = calibre;
  const std::vector<GunEntry> entries = gun_entries(v, offered, round);
  ASSERT_EQ(entries.size(), offered.size() + 2);
  for (std::size_t k = 0; k < offered.size(); ++k) {
    // Entry 0 is the range, hence k + 1. The pick holds the gun's index in the vehicle, not its
    // place in the menu: if only gun 2 were offered, entry 1 would pick gun 2.
    EXPECT_EQ(entries[k + 1].label, v.gun_name(offered[k]));
    EXPECT_EQ(entries[k + 1].pick, GunPick{GunPick::DesignGun{offered[k]}});
  }
}

// A design with no racks and the standard gun.
struct Column {
  client::ammo::AmmoUi ammo;
  client::EditorState editor{client::test::open_box()};
  Setting setting = Setting::standard(0.075);
  // Works on the members as they stand, so a test can change the drag figures, the path or the
  // career between two calls and compare the two summaries.
  Summary lines(const sim::ShellDesign& round) { return summary_lines(ammo.session(), round, editor, setting); }
};

TEST(SummaryColumn, ARoundWithoutADrag) {
  Column c;
  const Summary s = c.lines(stock("75 mm APHE"));
  ASSERT_FALSE(s.lines.empty());
  EXPECT_FALSE(has_text(s, "Blue: change since the drag began"));
  // Markers compare with recorded figures, and a new Column has none.
  EXPECT_TRUE(std::ranges::all_of(s.lines, [](const SummaryLine& l) { return l.marker.empty(); }));
  EXPECT_EQ(s.lines.front().kind, Kind::Heading);
  EXPECT_EQ(s.lines.front().text, "Body");
  ASSERT_TRUE(find_row(s, "Mass"));
  ASSERT_TRUE(find_row(s, "TNT"));
  EXPECT_TRUE(find_row(s, "Hollow"));
  EXPECT_TRUE(has_text(s, "From the gun"));
  EXPECT_TRUE(has_text(s, "The design has no racks."));
  EXPECT_TRUE(has_start(s, "Price: "));
  EXPECT_FALSE(has_start(s, "Racks full of these"));
  EXPECT_FALSE(has_start(s, "Career '"));
  EXPECT_FALSE(has_start(s, "in a career mission"));
  // The gun menu's button names the standard gun; no design guns are offered.
  const auto menu = std::ranges::find_if(s.lines, [](const SummaryLine& l) { return l.kind == Kind::GunMenu; });
  ASSERT_NE(menu, s.lines.end());
  EXPECT_EQ(menu->text, "a standard 75 mm gun (L/48) (as on the range)");
  EXPECT_EQ(s.guns.size(), 2u);
  // The mass bar's parts share the width between them.
  const auto bar = std::ranges::find_if(s.lines, [](const SummaryLine& l) { return l.kind == Kind::MassBar; });
  ASSERT_NE(bar, s.lines.end());
  double share = 0;
  for (const auto& part : bar->parts) share += part.second;
  // The parts are fractions of the whole mass, not kilograms; the tolerance is for the rounding in
  // the sum.
  EXPECT_NEAR(share, 1.0, 1e-9);
  EXPECT_NE(bar->text.find("steel "), std::string::npos) << bar->text;

  // Solid shot with a ball nose: no Hollow row, the ball nose's text.
  sim::ShellDesign ball = stock("75 mm AP");
  ball.nose = sim::Nose::Ball;
  const Summary b = c.lines(ball);
  // A row that does not apply is left out altogether, not shown as zero.
  EXPECT_FALSE(find_row(b, "Hollow"));
  EXPECT_FALSE(find_row(b, "TNT"));
  EXPECT_TRUE(has_start(b, "ball nose 0.60, solid: quality")) << b.lines[4].text;
}

TEST(SummaryColumn, MarkersSinceTheDragBegan) {
  Column c;
  const sim::ShellDesign before = stock("75 mm AP");
  sim::ShellDesign now = before;
  now.length_calibres += 0.5;
  // The figures from before the change are put in by hand, in place of a real drag. They carry the
  // round's name, and `now` still has that name, so they count for it. Half a calibre more length
  // makes the round heavier and, from the same gun, slower, which gives one marker of each sign
  // below.
  c.ammo.draw.drag_figures = Before{Path{}, before.name, figures(before, {}, c.setting, {})};
  const Summary s = c.lines(now);
  EXPECT_TRUE(has_text(s, "Blue: change since the drag began"));
  const SummaryLine* mass = find_row(s, "Mass");
  ASSERT_TRUE(mass);
  EXPECT_TRUE(mass->marker.starts_with("+")) << mass->marker;
  EXPECT_TRUE(mass->marker.ends_with(" kg")) << mass->marker;
  const SummaryLine* velocity = find_row(s, "Velocity");
  ASSERT_TRUE(velocity);
  EXPECT_TRUE(velocity->marker.starts_with("\u2212")) << velocity->marker;
  // Before a typed value there was no drag: the note says it is this edit's.
  c.ammo.draw.drag_figures->typed = true;
  const Summary typed = c.lines(now);
  EXPECT_TRUE(has_text(typed, "Blue: change since this edit"));
  EXPECT_FALSE(has_text(typed, "Blue: change since the drag began"));
  // The typed flag changes the wording of the note only; the change in mass is the same.
  EXPECT_EQ(find_row(typed, "Mass")->marker, mass->marker);
  c.ammo.draw.drag_figures->typed = false;
  // Renamed since: the figures were recorded for another round.
  now.name = "Renamed";
  const Summary renamed = c.lines(now);
  EXPECT_FALSE(has_text(renamed, "Blue: change since the drag began"));
  // The row itself stays; only its marker goes, since there is nothing left to compare with.
  EXPECT_TRUE(find_row(renamed, "Mass")->marker.empty());
}

TEST(SummaryColumn, ASubMunitionAndACarrier) {
  Column c;
  const sim::ShellDesign round = stock("75 mm AP-cluster");
  const auto* carrier = std::get_if<sim::Body::Carrier>(&round.body.value);
  // Asserted because batches[0] is read below; the pointer leads into `round`, which stays
  // unchanged.
  ASSERT_TRUE(carrier && !carrier->batches.empty());
  const Summary whole = c.lines(round);
  EXPECT_TRUE(has_start(whole, "Cavity "));
  EXPECT_TRUE(has_start(whole, "Batch 1: "));
  ASSERT_TRUE(find_row(whole, "Carries"));

  // Selects the shell of the first batch. The whole round is still passed in, so the summary can
  // describe the sub-munition and also the round that the gun fires.
  c.ammo.path = {0};
  const Summary sub = c.lines(round);
  const std::string name = carrier->batches[0].shell.name;
  EXPECT_EQ(sub.lines.front().text, "Body: " + name);
  EXPECT_TRUE(has_text(sub, "The round, " + round.name + ", from the gun"));
  EXPECT_TRUE(has_text(sub, "Thrown from its carrier: " + client::ammo::batch_text(carrier->batches[0])));
}

TEST(SummaryColumn, CareerBlockAndResearch) {
  Column c;
  sim::Career career;
  career.name = "Steppe";
  client::ammo::CareerLink link{sim::Research::from_bought({}), career};
  // Set directly, without buying anything, so the bonuses below come from these two levels alone.
  link.research.upgrades.tnt = 2;
  link.research.upgrades.drill = 5;  // counted up to 3
  c.ammo.career = link;
  const client::ammo::Bonus bonus = client::ammo::bonus_of(c.ammo.career);
  // Each level adds a tenth: 1 + 2 * 0.1 = 1.2 for the TNT. The drill level of 5 counts as 3, so
  // loading is 1 + 3 * 0.1 = 1.3.
  EXPECT_NEAR(bonus.tnt, 1.2, 1e-12);
  EXPECT_NEAR(bonus.loading, 1.3, 1e-12);
  EXPECT_EQ(bonus.tnt_note, "TNT +20 %: research (Higher-energy TNT 2)");
  // The percentage is the capped one, but the level in brackets is the one held, 5.
  EXPECT_EQ(bonus.loading_note, "loading +30 % faster: research (Drilled loaders 5)");
  const Summary s = c.lines(stock("75 mm APHE"));
  EXPECT_TRUE(has_text(s, "Career 'Steppe'"));
  EXPECT_TRUE(has_start(s, "The design: "));
  EXPECT_TRUE(has_start(s, "in a career mission: as "));
  EXPECT_TRUE(has_start(s, "in a career mission: loaded by hand in "));
  EXPECT_TRUE(has_start(s, "This round: ") && has_start(s, "This round: ")) ;
  const auto line = std::ranges::find_if(s.lines, [](const SummaryLine& l) { return l.text.starts_with("This round: "); });
  // The design of a Column has no racks, so no round can be stowed in it.
  EXPECT_TRUE(line->text.ends_with("the design stows none of it yet")) << line->text;
  ASSERT_TRUE(c.ammo.draw.price_cache);
  // The price is kept with the revision of the design it was worked out for, so one from before an
  // edit can be told from a current one.
  EXPECT_EQ(c.ammo.draw.price_cache->first, c.editor.revision);
  // No research bought: no research notes.
  c.ammo.career->research.upgrades = {};
  // The career stays linked here; without upgrades its mission lines must still go.
  EXPECT_FALSE(has_start(c.lines(stock("75 mm APHE")), "in a career mission"));
}

// A design with two racks too short for a long round, both holding it.
struct Racks {
  client::ammo::AmmoUi ammo;
  client::EditorState editor{design()};
  std::string status;
  // The body alone is 5 * 75 = 375 mm long, which nearly fills a 400 mm rack before the charge is
  // added.
  static sim::ShellDesign long_round() {
    sim::ShellDesign s = stock("75 mm AP");
    s.name = "long";
    s.length_calibres = 5;
    s.charge_calibres = 6;
    return s;
  }
  static sim::Blueprint design() {
    sim::Blueprint d = client::test::open_box();
    d.shells.push_back(long_round());
    for (const char* name : {"front", "back"}) {
      sim::AmmoRack rack;
      rack.name = name;
      // Puts the two racks 2 m apart, well clear of each other at 0.4 m a side.
      rack.pos = {name[0] == 'f' ? 1.0 : -1.0, 0.5};
      rack.length = 0.4;
      rack.width = 0.4;
      // The load refers to the shell by name, so this must match the name set in long_round().
      rack.load = {{"long", 2}};
      d.racks.push_back(rack);
    }
    return d;
  }
};

TEST(SummaryRacks, ButtonsCacheAndResize) {
  Racks r;
  const sim::ShellDesign round = Racks::long_round();
  const ResizeList list = rack_resizes(r.ammo.draw, r.editor, round);
  ASSERT_EQ(list.size(), 2u);
  // Each entry pairs a rack's index with either a proposal or the reason there is none, so it has
  // to be checked before describe() is called.
  ASSERT_TRUE(list[0].second) << list[0].second.error();
  ASSERT_TRUE(list[1].second) << list[1].second.error();
  std::vector<CalloutButton> buttons = rack_buttons(r.editor, list, round.name);
  // One button for each of the two racks and a last one for both together.
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].label, "Resize rack 'front' to take this round");
  EXPECT_EQ(buttons[0].hover, list[0].second->describe());
  EXPECT_EQ(buttons[2].label, "Resize all racks that hold it");
  EXPECT_EQ(buttons[2].hover, fmt::format("'front': {}\n'back': {}", list[0].second->describe(), list[1].second->describe()));
  // Another round's name: the racks do not hold it yet.
  EXPECT_EQ(rack_buttons(r.editor, list, "other")[2].label, "Resize all 2 racks to take it");
  // One proposal and one reason: two buttons, the second disabled.
  ResizeList mixed{list[0], {1, std::unexpected(std::string("the rack has no place"))}};
  buttons = rack_buttons(r.editor, mixed, round.name);
  // With only one proposal left there is no button for all the racks, so the size is 2 and not 3.
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_FALSE(buttons[1].enabled);
  EXPECT_EQ(buttons[1].hover, "Cannot: the rack has no place.");
  EXPECT_EQ(buttons[1].label, "Resize rack 'back' to take this round");

  // The canvas's callout on the charge: the racks that carry it, with the same buttons.
  const std::optional<Callout> callout = rack_callout(r.ammo.draw, r.editor, round);
  ASSERT_TRUE(callout);
  EXPECT_EQ(callout->anchor, Anchor{Anchor::Kind::Charge});
  EXPECT_EQ(callout->text, fmt::format("The design stows this round in racks 'front', 'back', which do not take it (it is "
                                       "{} mm long)", mm_text(round.stowed().length)));
  EXPECT_EQ(callout->buttons.size(), 3u);
  EXPECT_FALSE(rack_callout(r.ammo.draw, r.editor, stock("75 mm AP")));  // no rack carries it
  // Asks for the long round again after the stock one, so its list is the latest when the drag
  // below begins.
  ASSERT_EQ(rack_resizes(r.ammo.draw, r.editor, round), list);

  // During a drag the list is kept though the round changes.
  sim::ShellDesign longer = round;
  longer.length_calibres = 50;  // past anything a rack can be
  // A default Active is enough: that a drag exists is what keeps the list.
  r.ammo.draw.drag = Active{};
  EXPECT_EQ(rack_resizes(r.ammo.draw, r.editor, longer), list);
  r.ammo.draw.drag.reset();
  // With the drag over, the list is worked out anew for the 50 * 75 = 3750 mm body and must
  // differ.
  EXPECT_NE(rack_resizes(r.ammo.draw, r.editor, longer), list);

  // Queued and applied as one step of the design; the list is then empty.
  const std::uint64_t revision = r.editor.revision;
  // The last button carries the resizes of both racks. std::get throws if its act is of another
  // kind.
  r.ammo.draw.pending_resizes = std::get<CalloutAct::Resize>(rack_buttons(r.editor, list, round.name)[2].act.value).resizes;
  client::ammo::resize_racks(r.ammo, r.editor, r.status);
  // The request is used up, so a later call does not apply it twice.
  EXPECT_FALSE(r.ammo.draw.pending_resizes);
  EXPECT_NE(r.editor.revision, revision);
  EXPECT_EQ(r.status, "Resized racks 'front', 'back' to take the round");
  EXPECT_TRUE(rack_resizes(r.ammo.draw, r.editor, round).empty());
  // A single undo has to take back the resizes, and the rack's length returns to exactly 0.4.
  EXPECT_TRUE(r.editor.undo());
  EXPECT_EQ(r.editor.design.racks[0].length, 0.4);
  // Nothing pending: nothing happens.
  r.status.clear();
  client::ammo::resize_racks(r.ammo, r.editor, r.status);
  EXPECT_TRUE(r.status.empty());
}

}  // namespace summary_test
