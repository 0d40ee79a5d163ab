// The fuel and ammunition window's figures and requests, without a window.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "client/editor/editor_state.hpp"
#include "client/drive/scene_designs.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/stores.hpp"
#include "sim/design/samples.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/shell.hpp"

namespace stores_window_test {

using namespace client;
namespace stores = client::windows::stores;

sim::Shell stowed_round(double diameter, double length) {
  sim::Shell s;
  s.diameter = diameter;
  s.round.stowed.length = length;
  return s;
}

TEST(StoresWindow, RackCapacityByHandAndForAnAutoloader) {
  struct Case {
    double length, width, diameter, round_length;
    bool autoloader;
    std::uint32_t holds;
  };
  const Case cases[] = {
      {1.0, 0.5, 0.075, 0.6, false, 40},  // 8 layers of 5 lengthwise, none across
      {1.0, 0.5, 0.075, 0.6, true, 20},   // the mechanism takes half the room
      {0.2, 0.2, 0.075, 0.15, false, 16}, // one lengthwise by two across, eight layers
      {0.6, 0.1, 0.075, 0.6, false, 8},   // one a layer
      {0.6, 0.1, 0.075, 0.6, true, 4},
      {0.6, 0.1, 0.5, 0.6, true, 0},      // a round wider than the rack
      {0.7, 0.7, 0.5, 0.6, true, 1},      // one by hand: still one for an autoloader
      {0.0, 0.5, 0.075, 0.6, false, 0},
      {1.0, 0.5, 0.075, 0.0, false, 0},
  };
  for (const Case& c : cases) {
    sim::AmmoRack rack;
    rack.length = c.length;
    rack.width = c.width;
    EXPECT_EQ(stores::rack_capacity(rack, stowed_round(c.diameter, c.round_length), c.autoloader), c.holds)
        << c.length << " x " << c.width << ", " << c.diameter << " by " << c.round_length << ", " << c.autoloader;
  }
}

TEST(StoresWindow, RackFiguresOfFillNotesAndMasses) {
  EditorState e(sim::samples::casemate_tank());
  sim::Blueprint d = e.design;
  const auto ap = d.resolve_shell("75 mm AP");
  const auto he = d.resolve_shell("75 mm HE");
  ASSERT_TRUE(ap && he);
  const std::uint32_t ap_alone = stores::rack_capacity(d.racks[0], *ap, false);
  const std::uint32_t he_alone = stores::rack_capacity(d.racks[0], *he, false);
  ASSERT_EQ(ap_alone % 2, 0u);
  ASSERT_EQ(he_alone % 2, 0u);
  // Half the rack each: exactly full, no note, no room left.
  d.racks[0].load = {{"75 mm AP", ap_alone / 2}, {"75 mm HE", he_alone / 2}, {"gone round", 7}};
  e.commit(d);
  auto f = stores::rack_figures(e.design, e.compiled.vehicle, 0);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->fill, 1.0);
  EXPECT_EQ(f->note, std::nullopt);
  EXPECT_EQ(e.room_for(0, "75 mm AP"), std::optional<std::uint32_t>(0));
  EXPECT_EQ(f->total, ap_alone / 2 + he_alone / 2 + 7u);  // the deleted round's count is still counted
  EXPECT_EQ(f->rows[2].note, "there is no shell called 'gone round' any more");
  EXPECT_EQ(f->rows[2].alone, std::nullopt);
  EXPECT_EQ(f->rows[0].alone, ap_alone);
  const double shelving = 0.7 * 0.6 * 40.0 + 5.0;
  EXPECT_DOUBLE_EQ(f->empty_mass, shelving);
  EXPECT_DOUBLE_EQ(f->shelving_price, 0.6 * 0.7 * 150.0 + 50.0);
  EXPECT_GT(f->loaded_mass, shelving);
  EXPECT_EQ(stores::fill_text(*f), fmt::format("100 % full, {} rounds", f->total));

  // No rounds of one that does not fit: noted, nothing taken; any of it: it fills infinitely.
  d.racks[0].load = {{"152 mm HE", 0}, {"75 mm AP", 1}};
  e.commit(d);
  f = stores::rack_figures(e.design, e.compiled.vehicle, 0);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->rows[0].alone, std::optional<std::uint32_t>(0));
  EXPECT_EQ(f->rows[0].share, 0.0);
  EXPECT_TRUE(f->rows[0].note && f->rows[0].note->starts_with("does not fit: the round is "));
  EXPECT_TRUE(std::isfinite(f->fill));
  d.racks[0].load = {{"152 mm HE", 2}};
  e.commit(d);
  f = stores::rack_figures(e.design, e.compiled.vehicle, 0);
  EXPECT_TRUE(std::isinf(f->fill));
  EXPECT_EQ(f->note, "a round in it does not fit at all");
  EXPECT_EQ(stores::fill_text(*f), "a round does not fit");
  EXPECT_EQ(stores::rack_figures(e.design, e.compiled.vehicle, 9), std::nullopt);
}

// What "Fill with..." says of a rack it has nothing to add to, and that it
// says nothing while one round still has room.
TEST(StoresWindow, WhyTheFillMenuIsShut) {
  EditorState e(sim::samples::casemate_tank());
  const auto ap = e.design.resolve_shell("75 mm AP");
  const auto he = e.design.resolve_shell("75 mm HE");
  ASSERT_TRUE(ap && he);
  const std::uint32_t ap_alone = stores::rack_capacity(e.design.racks[0], *ap, false);
  const std::uint32_t he_alone = stores::rack_capacity(e.design.racks[0], *he, false);
  ASSERT_EQ(ap_alone % 2, 0u);
  ASSERT_EQ(he_alone % 2, 0u);
  struct Case {
    const char* what;
    std::vector<sim::RackLoad> load;
    double size;  // of the rack's sides, metres; 0 keeps the sample's
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"empty", {}, 0.0, std::nullopt},
      {"one short of full", {{"75 mm AP", ap_alone - 1}}, 0.0, std::nullopt},
      {"full of one round", {{"75 mm AP", ap_alone}}, 0.0,
       fmt::format("The rack is full ({} of {})", ap_alone, ap_alone)},
      {"overfull", {{"75 mm AP", ap_alone + 3}}, 0.0,
       fmt::format("The rack is full ({} of {})", ap_alone + 3, ap_alone)},
      {"full of two rounds", {{"75 mm AP", ap_alone / 2}, {"75 mm HE", he_alone / 2}}, 0.0,
       fmt::format("The rack is full ({} rounds)", ap_alone / 2 + he_alone / 2)},
      {"a round that does not fit", {{"152 mm HE", 2}}, 0.0, "No room left: a round in it does not fit at all"},
      {"too small for any round", {}, 0.05, "No round its guns fire fits in this rack"},
  };
  for (const Case& c : cases) {
    sim::Blueprint d = sim::samples::casemate_tank();
    d.racks[0].load = c.load;
    if (c.size > 0.0) d.racks[0].length = d.racks[0].width = c.size;
    e.commit(d);
    const auto figures = stores::rack_figures(e.design, e.compiled.vehicle, 0);
    ASSERT_TRUE(figures) << c.what;
    const std::vector<stores::RoundChoice> choices = stores::round_choices(e.design, e.compiled.vehicle);
    const std::vector<stores::FillOffer> offers = stores::fill_offers(e, 0, choices);
    EXPECT_EQ(stores::fill_refusal(*figures, offers), c.refusal) << c.what;
  }
  // A design whose guns fire none of the rounds offered.
  const auto figures = stores::rack_figures(e.design, e.compiled.vehicle, 0);
  ASSERT_TRUE(figures);
  EXPECT_EQ(stores::fill_refusal(*figures, {}), "No gun of this design fires a round to fill it with");
}

TEST(StoresWindow, SummaryOfFuelEnduranceAndRounds) {
  sim::Blueprint d = sim::samples::casemate_tank();
  EditorState e(d);
  stores::Summary s = stores::summary(e.design, e.compiled.vehicle);
  ASSERT_TRUE(s.fuel && s.rounds);
  EXPECT_TRUE(s.fuel->ends_with("in 2 tanks")) << *s.fuel;
  EXPECT_TRUE(s.rounds->ends_with("in 2 racks")) << *s.rounds;
  EXPECT_TRUE(s.endurance_finite);
  ASSERT_FALSE(s.guns.empty());
  EXPECT_FALSE(s.guns[0].amber);
  // The casemate's only gun by its calibre, as the range and the reports name it.
  EXPECT_TRUE(s.guns[0].text.starts_with("The 75 mm gun of 'main gun': ")) << s.guns[0].text;

  // Two racks with rounds of one name: one entry, the counts added.
  d.racks[0].load = {{"75 mm AP", 3}};
  d.racks[1].load = {{"75 mm AP", 4}};
  e.commit(d);
  s = stores::summary(e.design, e.compiled.vehicle);
  ASSERT_EQ(s.by_name.size(), 1u);
  EXPECT_EQ(s.by_name[0], (std::pair<std::string, std::uint64_t>{"75 mm AP", 7}));
  d.tanks.resize(1);
  d.engines.clear();
  e.commit(d);
  s = stores::summary(e.design, e.compiled.vehicle);
  EXPECT_TRUE(s.fuel->ends_with("in 1 tank")) << *s.fuel;
  EXPECT_EQ(s.endurance, "no engine to burn it");
  d.tanks.clear();
  d.racks.clear();
  e.commit(d);
  s = stores::summary(e.design, e.compiled.vehicle);
  EXPECT_EQ(s.fuel, std::nullopt);
  EXPECT_EQ(s.rounds, std::nullopt);
  EXPECT_EQ(s.endurance, "-");
  EXPECT_TRUE(s.guns.empty());  // without a rack no gun line
}

// Counts of rounds read with their thousands separated, as the prices and
// masses beside them do: the wheeled carrier's belt boxes hold 2000 rounds.
TEST(StoresWindow, ThousandsOfRoundsReadAsAPricesDo) {
  EditorState e(blueprint(Sample::WheeledCarrier));
  const stores::Summary s = stores::summary(e.design, e.compiled.vehicle);
  ASSERT_TRUE(s.rounds);
  EXPECT_TRUE(s.rounds->starts_with("4,180 (")) << *s.rounds;
  const std::vector<stores::StoreRow> rows = stores::store_rows(e, StoreKind::Rack);
  std::size_t belts = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!e.design.racks[i].name.ends_with("belt box")) continue;
    ++belts;
    EXPECT_TRUE(rows[i].text.ends_with("(2,000 rounds)")) << rows[i].text;
    const auto f = stores::rack_figures(e.design, e.compiled.vehicle, i);
    ASSERT_TRUE(f);
    EXPECT_TRUE(stores::fill_text(*f).ends_with(" 2,000 rounds")) << stores::fill_text(*f);
  }
  EXPECT_EQ(belts, 2u);
  // The rounds aboard by name, as the window lists them under the rounds line.
  std::size_t thousands = 0;
  for (const auto& [name, count] : s.by_name) {
    if (count < 1000) continue;
    ++thousands;
    EXPECT_EQ(stores::rounds_entry(name, count), fmt::format("{},{:03} {}", count / 1000, count % 1000, name));
  }
  EXPECT_GT(thousands, 0u);
  EXPECT_EQ(stores::rounds_entry("7.92 mm ball", 2000), "2,000 7.92 mm ball");
  EXPECT_EQ(stores::rounds_entry("75 mm AP", 36), "36 75 mm AP");
}

TEST(StoresWindow, NamesGoInAsTypedAndAStraddlingStoreStillMoves) {
  EditorState e(sim::samples::casemate_tank());
  struct Case {
    StoreKind kind;
    std::size_t other;  // the store whose name is taken
  };
  for (const Case c : {Case{StoreKind::Tank, 1}, Case{StoreKind::Rack, 1}, Case{StoreKind::ScrapBin, 1}}) {
    auto place = stores::store_place(e.design, c.kind, 0);
    const auto taken = stores::store_place(e.design, c.kind, c.other);
    ASSERT_TRUE(place && taken);
    // Another store's name goes in with the rest of the edit.
    place->name = taken->name;
    place->length += 0.1;
    EXPECT_TRUE(stores::edit_store(e, c.kind, 0, *place)) << int(c.kind);
    EXPECT_EQ(stores::store_place(e.design, c.kind, 0)->name, taken->name);
    EXPECT_EQ(stores::store_place(e.design, c.kind, 0)->length, place->length);
    // As typed, spaces and all.
    place->name = " spare  store";
    EXPECT_TRUE(stores::edit_store(e, c.kind, 0, *place));
    EXPECT_EQ(stores::store_place(e.design, c.kind, 0)->name, " spare  store");
    EXPECT_FALSE(stores::edit_store(e, c.kind, 0, *place));  // nothing more to change
    e.end_interaction();
  }
  // The hull rack of the walk-in turret tank moved onto its turret's ring
  // cannot be carried by either: it moves all the same, still the hull's.
  EditorState t(turret_scenes::contents_tank());
  ASSERT_FALSE(t.design.mounts.empty());
  auto rack = stores::store_place(t.design, StoreKind::Rack, 0);
  ASSERT_TRUE(rack);
  const auto carrier = t.design.racks[0].mount;
  rack->pos = t.design.mounts[0].pivot + sim::Vec2{1.125, 0.0};
  EXPECT_TRUE(stores::edit_store(t, StoreKind::Rack, 0, *rack));
  EXPECT_EQ(stores::store_place(t.design, StoreKind::Rack, 0)->pos, rack->pos);
  EXPECT_EQ(t.design.racks[0].mount, carrier);
  sim::Blueprint now = t.design;
  const sim::Content moved[] = {sim::Content::rack(0)};
  EXPECT_FALSE(t.settle(now, moved));  // it does straddle the ring
}

TEST(StoresWindow, LoadRequestsEachOneStepAndMirrored) {
  sim::Blueprint d = sim::samples::casemate_tank();
  d.racks[0].load = {{"75 mm AP", 10}, {"75 mm HE", 5}};
  EditorState e(d);
  using R = stores::LoadRequest;
  std::size_t steps = e.undo_stack.size();
  EXPECT_EQ(stores::load_request(e, 0, R{R::Round{1, "75 mm AP"}}), "Row 2 now holds 75 mm AP");
  ASSERT_EQ(e.design.racks[0].load.size(), 1u);
  EXPECT_EQ(e.design.racks[0].load[0].count, 15u);
  EXPECT_EQ(e.undo_stack.size(), ++steps);
  const std::uint32_t room = e.room_for(0, "75 mm AP").value();
  EXPECT_GT(room, 0u);
  EXPECT_EQ(stores::load_request(e, 0, R{R::Fill{"75 mm AP"}}), fmt::format("Filled the rack with {} x 75 mm AP", room));
  EXPECT_EQ(e.room_for(0, "75 mm AP"), std::optional<std::uint32_t>(0));
  EXPECT_EQ(e.undo_stack.size(), ++steps);
  // Full: "Add round" still adds one, and the rack is overfull.
  const std::uint32_t full = e.design.racks[0].load[0].count;
  EXPECT_EQ(stores::load_request(e, 0, R{R::Add{"75 mm AP"}}), "Added 75 mm AP to the rack");
  EXPECT_EQ(e.design.racks[0].load[0].count, full + 1);
  EXPECT_TRUE(stores::rack_figures(e.design, e.compiled.vehicle, 0)->note->starts_with("overfull"));
  // With symmetry the mirror rack is loaded the same in the same step.
  e.symmetry = true;
  steps = e.undo_stack.size();
  EXPECT_EQ(stores::load_request(e, 0, R{R::TakeOut{0}}), "Row taken out of the rack");
  EXPECT_TRUE(e.design.racks[0].load.empty());
  EXPECT_TRUE(e.design.racks[1].load.empty());
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_EQ(stores::load_request(e, 0, R{R::Empty{}}), std::nullopt);  // nothing to empty
  EXPECT_EQ(stores::load_request(e, 7, R{R::Empty{}}), std::nullopt);
  // A count dragged is one step when the interaction ends.
  e.symmetry = false;
  EXPECT_EQ(stores::load_request(e, 0, R{R::Add{"75 mm HE"}}), "Added 75 mm HE to the rack");
  steps = e.undo_stack.size();
  for (std::uint32_t n : {3u, 4u, 5u}) stores::load_request(e, 0, R{R::Count{0, n}});
  e.end_interaction();
  EXPECT_EQ(e.design.racks[0].load[0].count, 5u);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
}

// A request the editor does not take says so, and why, rather than what it
// would have done: a design holding a number that is not finite takes no
// edit, and a row that holds all a count can hold takes no more.
TEST(StoresWindow, ALoadRequestTheEditorRefusesSaysWhyNothingHappened) {
  using R = stores::LoadRequest;
  constexpr std::string_view not_finite = "the design holds a number that is not finite";
  const struct {
    R request;
    std::string status;
  } cases[] = {
      {R{R::Round{1, "75 mm AP"}}, fmt::format("Row 2 still holds 75 mm HE: {}", not_finite)},
      {R{R::TakeOut{0}}, fmt::format("Row 1 stays in the rack: {}", not_finite)},
      {R{R::Add{"75 mm HE"}}, fmt::format("Nothing added to the rack: {}", not_finite)},
      {R{R::Fill{"75 mm HE"}}, fmt::format("The rack was not filled: {}", not_finite)},
      {R{R::Empty{}}, fmt::format("The rack was not emptied: {}", not_finite)},
  };
  sim::Blueprint d = sim::samples::casemate_tank();
  d.racks[0].load = {{"75 mm AP", 2}, {"75 mm HE", 1}};
  d.scrap = std::numeric_limits<double>::quiet_NaN();
  EditorState e(d);
  ASSERT_GT(e.room_for(0, "75 mm HE").value_or(0), 0u);
  for (const auto& c : cases) {
    EXPECT_EQ(stores::load_request(e, 0, c.request), c.status);
    EXPECT_EQ(e.design.racks[0].load, d.racks[0].load) << c.status;
  }
  EXPECT_TRUE(e.undo_stack.empty());

  d.scrap = 0.0;
  d.racks[0].load = {{"75 mm AP", std::numeric_limits<std::uint32_t>::max()}};
  EditorState full(d);
  EXPECT_EQ(stores::load_request(full, 0, R{R::Add{"75 mm AP"}}), "Nothing added to the rack: it would change nothing");
  EXPECT_EQ(stores::load_request(full, 0, R{R::Fill{"75 mm AP"}}), "Filled the rack with 0 x 75 mm AP");
  EXPECT_EQ(full.design.racks[0].load, d.racks[0].load);
}

TEST(StoresWindow, StatusTextsAndTheAfterHitPoseLookup) {
  const sim::Blueprint d = sim::samples::casemate_tank();
  EXPECT_EQ(stores::store_status_text(d, StoreKind::Rack, 0), "Rack 'left rack' selected");
  EXPECT_EQ(stores::store_status_text(d, StoreKind::MedBay, 0), "Med bay '?' selected");
  EXPECT_EQ(stores::store_status_text(d, StoreKind::ScrapBin, 1), "Scrap bin 'right scrap bin' selected");
  const std::vector<sim::Pose> poses{{{1.0, 2.0}, 0.5}};
  EXPECT_EQ(stores::shot_pose(poses, 0), poses[0]);
  // A frame the record does not hold stands at the origin with angle 0.
  EXPECT_EQ(stores::shot_pose(poses, 1), sim::Pose{});
  EXPECT_EQ(stores::shot_pose({}, 0), sim::Pose{});
}

}  // namespace stores_window_test
