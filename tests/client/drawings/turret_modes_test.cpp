/*
 * Checks how turret state becomes a plate, how keys and clicks become commands, and how commands
 * become operations or refusals. piece() builds the plate's texts and commands from a DriveView;
 * drawing it in full writes click zones into the shared PLATE, which clicked() and
 * pointer_over_plate() read. Building a piece empties PLATE, so the order has to be build, draw,
 * then click. The mode field is tested apart from these, with pointer events fed to a headless
 * shell.
 */
#include "client/drawings/turret_modes.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "client/platform/recording_painter.hpp"
#include "client/platform/shell.hpp"
#include "net/ops/ops.hpp"
#include "sim/design/mount.hpp"
#include "tests/client/drawings/drawings_fixtures.hpp"

namespace client::turret_modes_test {
namespace {

using namespace client::drawings_test;
using namespace client::turret_modes;
using painter::RecordingPainter;
using painter::Shape;
using sim::MountMode;

// m is the mount's index in the vehicle; false gives the mount back to the player.
TurretCmd set_mode(std::size_t m, bool automatic) { return {TurretCmd::SetMode{m, automatic}}; }
TurretCmd hold(bool on) { return {TurretCmd::HoldFire{on}}; }

// The state is created only when absent, so a second call keeps the other mounts' modes, the
// targets and the hold-fire flag. Both lists get one entry per mount, and m must be below that
// count. No crew member is set to lay the mount, so its chip reads "no gunner" until a test gives
// out that task.
void make_automatic(sim::Unit& u, std::size_t m) {
  if (!u.auto_) {
    u.auto_.emplace();
    u.auto_->modes.assign(u.vehicle.mounts.size(), MountMode::Player);
    u.auto_->gunners.resize(u.vehicle.mounts.size());
  }
  u.auto_->modes[m] = MountMode::Automatic;
}

// Joins both strings of a chip, so one comparison covers their wording, order and number.
std::vector<std::string> chip_texts(const TurretPiece& p) {
  std::vector<std::string> out;
  for (const TurretChip& c : p.chips) out.push_back(c.text + " [" + c.word + "]");
  return out;
}

TEST(TurretModes, ThePlateShowsForTwoGunMountsOrOneAutomaticOne) {
  std::vector<sim::Unit> units{unit_of(light_tank())};
  const DriveView view{ViewKind::Local, units, std::nullopt};
  EXPECT_FALSE(piece(view));  // one mount, the player's
  make_automatic(units[0], 0);
  const auto one = piece(view);
  ASSERT_TRUE(one);
  // The mount's own chip, then the one for holding fire.
  EXPECT_EQ(one->chips.size(), 2u);
  EXPECT_EQ(one->chips[0].word, "AUTO");
  // A computer gunner's brain makes no mount automatic.
  units[0].brain = sim::Brain{sim::Brain::Gunner{}};
  // The mode list still says Automatic here; the brain alone takes the plate away.
  EXPECT_FALSE(piece(view));

  std::vector<sim::Unit> twin{unit_of(twin_gun_carrier())};
  const auto both = piece({ViewKind::Local, twin, std::nullopt});
  ASSERT_TRUE(both);
  EXPECT_EQ(chip_texts(*both), (std::vector<std::string>{"left turret: your aim [PLAYER]",
                                                          "right turret: your aim [PLAYER]",
                                                          "Automatic turrets [AT WILL]"}));
  // A chip carries the command that reverses what it shows: PLAYER offers automatic, AT WILL
  // offers hold fire.
  EXPECT_EQ(both->chips[0].cmd, set_mode(0, true));
  EXPECT_EQ(both->chips[2].cmd, hold(true));
  EXPECT_EQ(std::get<hud_plate::Row::Text>(both->short_row.value).text, "Turrets: all yours");
  EXPECT_EQ(std::get<hud_plate::Row::Title>(both->full_rows[0].value).text,
            "Turrets   E secondary auto   F hold fire");
}

TEST(TurretModes, AnAutomaticMountSaysWhatItsGunnerIsDoing) {
  std::vector<sim::Unit> units{unit_of(light_tank()), unit_of(casemate())};
  units[1].name = "Enemy";
  sim::Unit& u = units[0];
  make_automatic(u, 0);
  // The view reads the units in place, so later changes to u show through it. The vector must not
  // grow while u and view are in use.
  const DriveView view{ViewKind::Local, units, std::nullopt};
  // Builds the piece anew at each call, since the texts are made at build time, and returns a copy
  // that outlives the temporary piece.
  const auto state = [&] { return piece(view)->chips[0].text; };
  EXPECT_EQ(state(), "turret: no gunner");  // nobody lays it
  u.crew_members[member_with<sim::CrewRole::Gunner>(u)].task = sim::Task{sim::Task::Lay{0}};
  EXPECT_EQ(state(), "turret: no target");
  // The target is an index into the view's units, here the casemate named Enemy.
  u.auto_->gunners[0].target = 1;
  EXPECT_EQ(state(), "turret: engaging Enemy");
  EXPECT_EQ(piece(view)->chips[0].text_colour, (painter::Rgba{110, 220, 130, 255}));
  u.auto_->hold_fire = true;
  EXPECT_EQ(state(), "turret: holding - Enemy");
  EXPECT_EQ(std::get<hud_plate::Row::Text>(piece(view)->short_row.value).text, "Turrets: 1 automatic, holding fire");
  // Hold fire is still on, so this also shows that loading takes precedence over holding in the
  // text.
  for (double& r : u.reload) r = 1.0;
  EXPECT_EQ(state(), "turret: loading - Enemy");
  // Index 7 is past the two units, and the name falls back to a question mark.
  u.auto_->gunners[0].target = 7;
  EXPECT_EQ(state(), "turret: loading - ?");
}

TEST(TurretModes, TheAutoKeyTurnsTheSecondaryMountsOneWayOrTheOther) {
  sim::Unit u = unit_of(twin_gun_carrier());  // both 37 mm guns are main guns: mount 0 is the main mount
  // The flags are the automatic key, then the hold-fire key. Mount 1 is still the player's, so the
  // key makes it automatic; once it is, the same key gives it back.
  EXPECT_EQ(key_commands(u, true, false), (std::vector<TurretCmd>{set_mode(1, true)}));
  make_automatic(u, 1);
  EXPECT_EQ(key_commands(u, true, false), (std::vector<TurretCmd>{set_mode(1, false)}));
  // Both keys: the modes first. Without an automatic-turret state, hold fire goes on.
  EXPECT_EQ(key_commands(u, true, true), (std::vector<TurretCmd>{set_mode(1, false), hold(true)}));
  u.auto_->hold_fire = true;
  EXPECT_EQ(key_commands(u, false, true), (std::vector<TurretCmd>{hold(false)}));
  u.auto_.reset();
  EXPECT_EQ(key_commands(u, false, true), (std::vector<TurretCmd>{hold(true)}));
  // Without a main gun every gun mount is secondary.
  for (sim::CompiledGun& g : u.vehicle.guns) g.main = false;
  EXPECT_EQ(key_commands(u, true, false), (std::vector<TurretCmd>{set_mode(0, true), set_mode(1, true)}));
  // One gun mount and it is the main one: nothing to switch.
  EXPECT_TRUE(key_commands(unit_of(light_tank()), true, false).empty());
}

TEST(TurretModes, DescribeAllSaysWhatTheCommandsDo) {
  const sim::Unit u = unit_of(twin_gun_carrier());
  const std::vector<TurretCmd> cmds{set_mode(0, true), set_mode(1, true), hold(true)};
  // Mounts going to the same mode share one clause, and a semicolon parts it from the hold-fire
  // clause.
  EXPECT_EQ(describe_all(u, cmds), "left turret, right turret: automatic; Automatic turrets: hold fire");
  // The vehicle has no mount 9, so the name becomes a question mark.
  const std::vector<TurretCmd> back{set_mode(9, false)};
  EXPECT_EQ(describe_all(u, back), "?: yours");
  const std::vector<TurretCmd> at_will{hold(false)};
  EXPECT_EQ(describe_all(u, at_will), "Automatic turrets: fire at will");
  EXPECT_FALSE(describe_all(u, {}));
}

TEST(TurretModes, LocalCommandsBecomeOperationsUntilOneIsRefused) {
  // The player's vehicle stands second on purpose: the operations below must carry unit index 1,
  // not that of the dummy in front.
  std::vector<sim::Unit> units{unit_of(casemate()), unit_of(twin_gun_carrier())};
  units[0].brain = sim::Brain{sim::Brain::Dummy{}};
  std::vector<net::Op> applied;
  std::optional<std::string> refusal;
  // An empty result means accepted. A refusal returns before the operation is recorded.
  const auto act = [&](const net::Op& op) -> std::optional<std::string> {
    if (refusal) return refusal;
    applied.push_back(op);
    return std::nullopt;
  };
  const DriveView view{ViewKind::Local, units, std::nullopt};
  const std::vector<TurretCmd> cmds{set_mode(1, true), hold(true)};
  EXPECT_EQ(local_cmds(view, cmds, act), "right turret: automatic; Automatic turrets: hold fire");
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0], (net::Op{net::Op::MountMode{1, 1, MountMode::Automatic}}));
  EXPECT_EQ(applied[1], (net::Op{net::Op::HoldFire{1, true}}));

  refusal = "your career has not researched Automatic turrets";
  EXPECT_EQ(local_cmds(view, cmds, act), "Cannot: your career has not researched Automatic turrets");
  // A match or a replay is never changed here.
  refusal.reset();
  // With the refusal reset and the list emptied, a call to act would leave an operation behind, so
  // the empty list below proves that none was made.
  applied.clear();
  EXPECT_FALSE(local_cmds({ViewKind::Match, units, 1}, cmds, act));
  EXPECT_TRUE(applied.empty());

  // The keys: with nothing to switch the player is told so in a local battle.
  std::vector<sim::Unit> tank{unit_of(light_tank())};
  EXPECT_EQ(local_keys({ViewKind::Local, tank, std::nullopt}, true, false, act), "No secondary turret to switch");
  EXPECT_FALSE(local_keys({ViewKind::Match, tank, 0}, true, false, act));
  EXPECT_FALSE(local_keys({ViewKind::Local, tank, std::nullopt}, false, false, act));
  EXPECT_EQ(local_keys(view, true, false, act), "right turret: automatic");
}

TEST(TurretModes, TheFullPlateDrawsChipsAndRecordsTheirZones) {
  std::vector<sim::Unit> units{unit_of(twin_gun_carrier())};
  make_automatic(units[0], 1);
  const TurretPiece p = *piece({ViewKind::Local, units, std::nullopt});
  RecordingPainter painter;
  const painter::Point size = p.full_size(painter);
  // The widest row is the heading, 40 characters of 7.8 points, then 18 and
  // the chip column.
  EXPECT_EQ(size.x, std::ceil(40 * 7.8f + 18.0f) + 80.0f);
  // Margins of 12, a heading of 19 and three rows of 17 make 82 points.
  EXPECT_EQ(size.y, 12.0f + 19.0f + 3 * 17.0f);
  const hud_layout::Rect rect{600.0f, 10.0f, 600.0f + size.x, 10.0f + size.y};
  p.draw(painter, rect, hud_layout::Form::Full);
  EXPECT_EQ(painter.count(Shape::FillRect), 1u + 3u);  // the plate, then a chip per row
  EXPECT_EQ(painter.count(Shape::Rect), 3u);
  const auto chips = painter.of(Shape::FillRect);
  EXPECT_EQ(chips[2]->colour, (painter::Rgba{64, 43, 15, 64}));  // the AUTO chip at a quarter
  // The first row starts at 10 + 6 + 19 = 35; its chip begins one point lower and is 15 high.
  EXPECT_EQ(chips[1]->points, (std::vector<painter::Point>{{rect.right - 82, 36}, {rect.right - 8, 51}}));
  ASSERT_EQ(PLATE.size(), 3u);
  // y is 54, inside the second row's 52 to 69. x is near the left edge, so the zone covers the
  // row's text as well as its chip.
  EXPECT_EQ(clicked(rect.left + 5, 10 + 6 + 19 + 17 + 2), set_mode(1, false));
  EXPECT_EQ(clicked(rect.left + 5, 10 + 6 + 19 + 34 + 2), hold(true));
  EXPECT_FALSE(clicked(rect.left + 5, 12));  // the heading is no zone
  EXPECT_TRUE(pointer_over_plate(rect.right - 1, 40));

  // The short form leaves the zones alone; a replay's plate has none.
  p.draw(painter, rect, hud_layout::Form::Small);
  EXPECT_EQ(PLATE.size(), 3u);
  const TurretPiece replay = *piece({ViewKind::Replay, units, 0});
  EXPECT_TRUE(PLATE.empty());  // every build empties it
  replay.draw(painter, rect, hud_layout::Form::Full);
  EXPECT_TRUE(PLATE.empty());
  EXPECT_FALSE(clicked(rect.left + 5, 40));
}

TEST(TurretModes, TheModeFieldReportsTheClickedChoice) {
  HeadlessShell shell(600, 300);
  ImGui::SetCurrentContext(shell.context());
  std::optional<MountMode> chosen;
  ImVec2 automatic_min, automatic_max;
  const auto frame = [&](bool has_gun, MountMode mode = MountMode::Player) {
    // The callback runs after frame has returned, so its two parameters are captured by copy;
    // references to them would dangle.
    return [&, has_gun, mode](Shell&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("mounts");
      chosen = mode_field(has_gun, mode);
      // Takes the rectangle of the last item mode_field drew, which is the Automatic choice
      // clicked below.
      automatic_min = ImGui::GetItemRectMin();
      automatic_max = ImGui::GetItemRectMax();
      ImGui::End();
    };
  };
  shell.pass(0.0, 1.0f / 60, {}, frame(true));  // a new window lays itself out first
  shell.pass(0.5 / 60, 0.5f / 60, {}, frame(true));
  EXPECT_FALSE(chosen);
  const float x = (automatic_min.x + automatic_max.x) / 2, y = (automatic_min.y + automatic_max.y) / 2;
  const std::vector<InputEvent> press{PointerMove{x, y}, ButtonEvent{Button::Primary, true, {}}};
  const std::vector<InputEvent> release{ButtonEvent{Button::Primary, false, {}}};
  // Moved there and pressed, then let go; where the pointer was not there
  // yet the press waits a frame for the move. What the frames reported.
  double t = 1.0 / 60;
  const auto click = [&](bool has_gun, MountMode mode) {
    std::optional<MountMode> reported;
    // Press and release go in separate passes, and a third without input lets a delayed release
    // take effect.
    for (const std::vector<InputEvent>* events : {&press, &release, static_cast<const std::vector<InputEvent>*>(nullptr)}) {
      shell.pass(t, 1.0f / 60, events ? std::span<const InputEvent>(*events) : std::span<const InputEvent>{},
                 frame(has_gun, mode));
      t += 1.0 / 60;
      // chosen is overwritten in each pass, so a report is kept here before the next pass clears
      // it.
      if (chosen) reported = chosen;
    }
    return reported;
  };
  EXPECT_EQ(click(true, MountMode::Player), MountMode::Automatic);
  // A click on the choice already in force is reported as well.
  EXPECT_EQ(click(true, MountMode::Automatic), MountMode::Automatic);
  // Without a gun the choices are disabled.
  EXPECT_FALSE(click(false, MountMode::Player));
  EXPECT_EQ(mode_note(false, MountMode::Player), "no gun: nothing to lay");
  EXPECT_EQ(mode_note(true, MountMode::Automatic),
            "Automatic: its own gunner picks an enemy in its arc, lays and fires without you, with 5 times the "
            "scatter of your own aim. Switch it in battle too.");
}

}  // namespace
}  // namespace client::turret_modes_test
