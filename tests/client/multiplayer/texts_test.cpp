// Pure texts and choices of the multiplayer screens: the settings summary,
// design picks, the objective rows' choices, the battle chooser's lines and
// map picture, the in-match menu's labels, the chat panel's rows.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "client/multiplayer/battle_chooser.hpp"
#include "client/drawings/map_preview.hpp"
#include "client/multiplayer/chat_ui.hpp"
#include "client/multiplayer/design_pick.hpp"
#include "client/multiplayer/menu.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/objective_settings.hpp"
#include "client/multiplayer/settings_lines.hpp"
#include "client/platform/recording_painter.hpp"
#include "net/admission/admission.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/design/samples.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/geom/geom.hpp"
#include "sim/maps/map.hpp"

namespace client {
namespace texts_test {

using Lines = std::vector<std::string>;

// The lines are compared as whole lists first, then by index, so the order is part of what is
// held: map, mode, budget, an optional fog line, then the limits or the objective, and last the
// bots.
TEST(SettingsLines, ModesAndWords) {
  net::MatchSettings s;  // Crossroads, two teams, 600 s, 20 kills, no bots
  EXPECT_EQ(mp::settings_lines(s), (Lines{"Map: Crossroads", "Mode: two teams", "Budget: unlimited", "Time limit: 10 min",
                                          "Ends when a team reaches 20 kills", "No bots"}));
  s.bots = 3;
  // With a split set in a team mode the bots' line gives each side's share (1 and 2) in place of
  // the total of 3. Free-for-all further down has no sides and ignores its split.
  s.bot_split = std::array<std::uint32_t, 2>{1, 2};
  // 40,000 is exactly the Medium preset, so the line names the preset as well as the amount.
  s.budget = 40000;
  s.fog = true;
  s.time_limit_s = 90;
  s.score_limit = 0;
  EXPECT_EQ(mp::settings_lines(s),
            (Lines{"Map: Crossroads", "Mode: two teams", "Budget: Medium (40,000 cr) a vehicle, fuel and rounds carried",
                   "Fog of war: each side sees only what its vehicles see", "Time limit: 1.5 min", "No score limit",
                   "Bots (normal): 1 on team 1, 2 on team 2"}));
  // Starting again from defaults also turns fog off. With fog on, its line takes index 3 and
  // pushes the time limit to index 4, so the indexed checks below hold only without it.
  s = net::MatchSettings{};
  s.mode = net::Mode::FreeForAll;
  s.bots = 1;
  s.bot_split = std::array<std::uint32_t, 2>{1, 0};
  // 61 / 60 is 1.016..., told with one decimal as "1.0 min", while an even 600 s reads "10 min"
  // with no decimal. A length that is not a whole number of minutes keeps its decimal even when
  // that decimal is 0.
  s.time_limit_s = 61;
  EXPECT_EQ(mp::settings_lines(s)[3], "Time limit: 1.0 min");
  EXPECT_EQ(mp::settings_lines(s)[4], "Ends when a player reaches 20 kills");
  s.score_limit = 1;
  EXPECT_EQ(mp::settings_lines(s)[4], "Ends when a player reaches 1 kill");
  EXPECT_EQ(mp::settings_lines(s)[5], "1 bot (normal)");
  s = net::MatchSettings{};
  s.mode = net::Mode::AttackDefence;
  // Zero does not mean an endless attack here: the line falls back to 8 minutes for taking the
  // zone.
  s.time_limit_s = 0;
  // Teams count from 0 in the settings and from 1 in the text, so attacker 1 reads as "Team 2".
  s.attackers = 1;
  EXPECT_EQ(mp::settings_lines(s)[3], "Team 2 attacks: 8 min to take the zone");
  s.mode = net::Mode::WaveDefence;
  s.waves = 0;
  s.bots = 2;
  // This difficulty belongs to the raiders, and later to the boss's driver. The bot team-mates
  // keep their own level, which is why the next line still says "normal" beside "hard raiders".
  s.difficulty = sim::Difficulty::Hard;
  EXPECT_EQ(mp::settings_lines(s)[3], "Hold the zone: endless waves, hard raiders, 3 shared lives");
  EXPECT_EQ(mp::settings_lines(s)[4], "2 bot team-mates (normal)");
  s.mode = net::Mode::BossBattle;
  // Zero and unset differ: 0 lives means no respawns, while no value lets the lives scale with the
  // number of players.
  s.boss_lives = 0;
  EXPECT_EQ(mp::settings_lines(s)[3], "Everyone together against the Behemoth land battleship, hard driver, no respawns");
  s.boss_lives.reset();
  // A design text being present is enough for the boss to be called custom; even an empty JSON
  // object does it.
  s.boss_design = "{}";
  EXPECT_EQ(mp::settings_lines(s)[3], "Everyone together against a custom boss, hard driver, lives scaled with the players");
  // Dummies and the choice of bot vehicles must leave no trace in a boss battle's lines: the list
  // taken with both set has to equal the one taken after both are put back.
  s.dummies = 7;
  s.bot_vehicles = net::BotVehicles::Heavy;
  const Lines boss = mp::settings_lines(s);
  s.dummies = 0;
  s.bot_vehicles = net::BotVehicles::Stock;
  EXPECT_EQ(mp::settings_lines(s), boss);
}

// The lines tell the limits the server ends the match by: a time and a
// score where the mode has them, and a sandbox's "no limits" whatever
// limits its settings carry, the host's settings saying the same words.
TEST(SettingsLines, TheLimitsToldAreTheOnesThatEndTheMatch) {
  struct Case {
    net::Mode mode;
    bool limited;
  };
  // Each mode gets the same 600 s and 20 kills, so a difference in the lines can come only from
  // the mode. A mode added here needs its `limited` value set by hand.
  for (const Case c : {Case{net::Mode::FreeForAll, true}, Case{net::Mode::Teams, true}, Case{net::Mode::Sandbox, false},
                       Case{net::Mode::WaveDefence, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    net::MatchSettings s;
    s.mode = c.mode;
    s.time_limit_s = 600;
    s.score_limit = 20;
    const Lines lines = mp::settings_lines(s);
    const bool timed = std::find(lines.begin(), lines.end(), "Time limit: 10 min") != lines.end();
    // The line is held against the server's own function and then against the table. The first
    // check catches text and server drifting apart, the second catches both changing together.
    EXPECT_EQ(timed, net::match_time_limit(s).has_value());
    EXPECT_EQ(timed, c.limited);
    // Only the start is matched because the ending depends on the mode: "a team reaches" or "a
    // player reaches".
    const bool scored = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Ends when"); });
    EXPECT_EQ(scored, net::match_score_limit(s).has_value());
    EXPECT_EQ(scored, c.limited);
    const bool sandbox = std::find(lines.begin(), lines.end(), mp::sandbox_limits_line) != lines.end();
    EXPECT_EQ(sandbox, c.mode == net::Mode::Sandbox);
  }
}

TEST(SettingsLines, CareerMissions) {
  net::MatchSettings s;
  s.career = net::CareerMatch{"no such mission"};
  s.mode = net::Mode::Teams;
  EXPECT_EQ(mp::settings_lines(s)[1], "Mode: two teams");  // an unknown mission reads as its mode
  s.career = net::CareerMatch{"m01"};
  s.bots = 1;
  const Lines lines = mp::settings_lines(s);
  // Stops the test before the indexing below could run past the end of a shorter list.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Map: Crossroads");
  EXPECT_EQ(lines[2], "Budget: each player's own career");
  EXPECT_EQ(lines.back(), "The enemy grows with the number of players");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "One life: one vehicle each, never replaced; lose it and you watch the others"),
            lines.end());
}

// Gives the design as JSON text, since both the design pick and the admission check start from
// text and not from a built vehicle.
std::string tank() { return sim::samples::casemate_tank().to_json(); }

// A pick is made from text or from a file and can then be judged again and again against different
// budgets. Each judgement replaces the last one, but a text that could not be read as a design
// stays refused whatever the budget.
TEST(DesignPick, CheckJudgeAndFiles) {
  DesignPick p = DesignPick::make(std::nullopt, tank());
  // The refusal is dereferenced only when the assertion fails, which is just when there is one to
  // print.
  ASSERT_TRUE(p.is_accepted()) << *p.refused();
  ASSERT_TRUE(p.price);
  EXPECT_EQ(p.price_text(), fmt::format("{} cr", sim::cost::thousands(*p.price)));
  p.judge(std::nullopt);
  EXPECT_TRUE(p.is_accepted());
  p.judge(1000);
  ASSERT_TRUE(p.refused());
  EXPECT_TRUE(p.refused()->starts_with("the design costs ")) << *p.refused();
  // The same pick was refused at 1,000 a moment ago, so this also shows that a refusal over price
  // does not stick. At ten million the price no longer decides, which leaves the stores as the one
  // possible reason to refuse.
  p.judge(10000000);
  EXPECT_EQ(p.is_accepted(), !net::stores_refusal(*p.accepted));

  DesignPick bad = DesignPick::make(std::string("Junk"), "not json");
  ASSERT_TRUE(bad.refused());
  const std::string why = *bad.refused();
  // Judging without a budget must neither clear the first reason nor put another in its place.
  bad.judge(std::nullopt);
  EXPECT_EQ(*bad.refused(), why);
  EXPECT_FALSE(bad.price);

  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("tavrosel-picks-{}", ::getpid());
  std::filesystem::create_directories(dir);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read back.
  std::ofstream(dir / "Saved.json") << tank();
  const DesignPick saved = DesignPick::from_file(dir, "Saved");
  EXPECT_TRUE(saved.is_accepted());
  EXPECT_EQ(saved.saved_name, "Saved");
  // The name comes without its extension: "Gone" is looked for as Gone.json, and the refusal gives
  // that full path.
  const DesignPick gone = DesignPick::from_file(dir, "Gone");
  ASSERT_TRUE(gone.refused());
  EXPECT_TRUE(gone.refused()->starts_with(fmt::format("cannot read {}: ", (dir / "Gone.json").string()))) << *gone.refused();
  EXPECT_TRUE(gone.text.empty());
  EXPECT_FALSE(gone.price);
  std::filesystem::remove_all(dir);
}

TEST(ObjectiveRows, BudgetWavesMinutesAndBossLives) {
  using objective_settings::choose_preset;
  using P = net::BudgetPreset;
  EXPECT_EQ(objective_settings::preset_entry(P::Medium), "Medium (40,000 cr)");
  EXPECT_EQ(objective_settings::preset_entry(P::Custom), "Custom");
  // Custom has to differ from the presets, so a preset's amount moves up by 5,000: 40,000 becomes
  // 45,000 and 20,000 becomes 25,000. With no budget the start is 45,000 too.
  EXPECT_EQ(choose_preset(40000, P::Custom), 45000u);
  EXPECT_EQ(choose_preset(20000, P::Custom), 25000u);
  EXPECT_EQ(choose_preset(std::nullopt, P::Custom), 45000u);
  EXPECT_EQ(choose_preset(700, P::Custom), 1000u);    // below the field's range: raised to its least
  EXPECT_EQ(choose_preset(45000, P::Custom), 45000u);  // already custom and in range: nothing changes
  EXPECT_EQ(choose_preset(60000, P::Custom), 65000u);
  EXPECT_EQ(choose_preset(45000, P::Unlimited), std::nullopt);
  EXPECT_EQ(choose_preset(std::nullopt, P::Light), 20000u);
  EXPECT_EQ(choose_preset(40000, P::Medium), 40000u);
  EXPECT_EQ(objective_settings::endless_waves(true), 0u);
  EXPECT_EQ(objective_settings::endless_waves(false), 10u);
  // No limit set (0) shows the fallback given as the second argument.
  EXPECT_EQ(objective_settings::shown_minutes(0, 8), 8);
  // Whole minutes only, rounded down: 90 s is 1.5 min and shows as 1.
  EXPECT_EQ(objective_settings::shown_minutes(90), 1);
  EXPECT_EQ(objective_settings::minutes_written(1, 1, 60), 60u);
  EXPECT_EQ(objective_settings::minutes_written(8, 1, 60), 480u);
  // The minutes are clamped to the range first and then turned into seconds: 500 becomes 180, and
  // 180 * 60 = 10,800.
  EXPECT_EQ(objective_settings::minutes_written(500, 0, 180), 10800u);
  using objective_settings::BossLives;
  // Choosing a number when none is set starts at 5, while a number already there is kept. None
  // writes 0 and Auto clears the value, the same two meanings the settings lines tell.
  EXPECT_EQ(objective_settings::choose_boss_lives(std::nullopt, BossLives::Number), 5u);
  EXPECT_EQ(objective_settings::choose_boss_lives(9, BossLives::Number), 9u);
  EXPECT_EQ(objective_settings::choose_boss_lives(9, BossLives::None), 0u);
  EXPECT_EQ(objective_settings::choose_boss_lives(0, BossLives::Auto), std::nullopt);
  EXPECT_EQ(objective_settings::mode_name(net::Mode::FreeForAll), "Free-for-all");
  EXPECT_EQ(objective_settings::skirmish_modes.size(), 5u);
}

TEST(BattleChooser, PriceLineAndDescriptions) {
  auto accepted = net::check_design(tank());
  ASSERT_TRUE(accepted) << accepted.error();
  // Built from the price the check returned, so a change to the part prices does not break the
  // expected texts.
  const std::string costs = fmt::format("Your design costs {} cr", sim::cost::thousands(net::price_total(accepted->price)));
  using Tone = battle_chooser::PriceLine::Tone;
  EXPECT_EQ(battle_chooser::price_line(accepted->vehicle, accepted->price, std::nullopt),
            (battle_chooser::PriceLine{costs + "; no budget.", Tone::Weak}));
  const auto poor = battle_chooser::price_line(accepted->vehicle, accepted->price, 1000);
  EXPECT_EQ(poor.tone, Tone::Refused);
  EXPECT_TRUE(poor.text.starts_with("Over the budget or short of stores: the design costs ")) << poor.text;
  const auto rich = battle_chooser::price_line(accepted->vehicle, accepted->price, 10000000);
  // A budget this large rules out a refusal over price, but the design may still lack stores, and
  // then the line reads differently. The text is checked only when the stores allow it.
  if (!net::stores_refusal(*accepted)) {
    EXPECT_EQ(rich.text, costs + ": it fits 10,000,000 cr.");
  }
  EXPECT_TRUE(battle_chooser::mode_description(net::Mode::AttackDefence, true).starts_with("You start on the blue side and attack"));
  EXPECT_TRUE(battle_chooser::mode_description(net::Mode::AttackDefence, false).starts_with("You start on the blue side and defend"));
  EXPECT_EQ(battle_chooser::mode_description(net::Mode::FreeForAll, true), battle_chooser::mode_description(net::Mode::Teams, true));
  const std::vector<sim::Map> maps = sim::maps::all();
  EXPECT_NE(battle_chooser::exact_map(maps, "Crossroads"), nullptr);
  // Map names are matched by exact case.
  EXPECT_EQ(battle_chooser::exact_map(maps, "crossroads"), nullptr);
}

TEST(MapPreview, ScaleZoneSpawnsAndWidth) {
  sim::Map map = sim::maps::crossroads();
  map.half_size = 200.0;
  map.obstacles.clear();
  // Without an objective the preview must fall back to a zone of its own at the centre, checked
  // below.
  map.objectives.clear();
  map.team_spawns[0] = {sim::maps::Spawn{{190.0, -190.0}, 0.0}};
  map.team_spawns[1] = {sim::maps::Spawn{{-10.0, 0.0}, 3.14159265358979}};
  const painter::Point at{100.0f, 50.0f};
  // The map is 400 m across and 252 of the 260 pixels are used for it: 252 / 400 = 0.63 pixels a
  // metre.
  EXPECT_NEAR(map_preview::scale(map, 260.0f), 0.63, 1e-12);
  const painter::Point p = map_preview::to_screen(map, at, 260.0f, 190.0, -190.0);
  // 190 m * 0.63 = 119.7 pixels from the middle of the picture. Both offsets are positive because
  // y grows upwards in the world and downwards on the screen, so y = -190 lies below the middle.
  EXPECT_NEAR(p.x - (at.x + 130.0f), 119.7f, 1e-3);
  EXPECT_NEAR(p.y - (at.y + 130.0f), 119.7f, 1e-3);

  painter::RecordingPainter rec;
  map_preview::paint(rec, at, map, net::Mode::BossBattle, 0, 260.0f);
  const auto circles = rec.of(painter::Shape::Circle);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(circles[0]->radius, 20.0 * 0.63, 1e-4);  // no objective: 20 m at the centre
  EXPECT_EQ(rec.count(painter::Shape::Disc), 2u);
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"400 m"});
  // The recorder keeps adding up, so without this the boss battle's circle and discs would be
  // counted in the free-for-all picture.
  rec.clear();
  map_preview::paint(rec, at, sim::maps::crossroads(), net::Mode::FreeForAll, 0, 200.0f);
  EXPECT_EQ(rec.count(painter::Shape::Circle), 0u);
  EXPECT_EQ(rec.count(painter::Shape::Disc), sim::maps::crossroads().ffa_spawns.size());
}

// In attack and defence the side that holds the zone starts round it, as
// the battle places it: the picture draws that side's vehicles on a ring
// round the zone, facing out, and the attackers at their spawns by the
// edge; with the sides the other way round, the other way round.
TEST(MapPreview, TheDefendersStartRoundTheZone) {
  const sim::Map map = sim::maps::crossroads();
  ASSERT_FALSE(map.objectives.empty());
  const sim::Vec2 zone = map.objectives.front().centre;
  const double radius = map.objectives.front().radius;
  const painter::Point at{0.0f, 0.0f};
  constexpr float side = 200.0f;
  const double s = map_preview::scale(map, side);
  // Undoes the preview's mapping: from the middle of the picture, divided by the scale, with y
  // turned over. It leaves out `at`, so it is right only while the picture is drawn at the origin.
  const auto world_of = [&](painter::Point p) {
    return sim::Vec2{(p.x - side / 2.0) / s, (side / 2.0 - p.y) / s};
  };
  // Indexed by team, and compared exactly with the colour of each disc to tell the sides apart. A
  // change of the preview's team colours has to be made here as well.
  const painter::Rgba colours[2] = {painter::Rgba::opaque(110, 180, 245), painter::Rgba::opaque(245, 140, 105)};
  for (const std::uint8_t attackers : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(fmt::format("attackers {}", attackers));
    painter::RecordingPainter rec;
    map_preview::paint(rec, at, map, net::Mode::AttackDefence, attackers, side);
    for (std::uint8_t team : {std::uint8_t{0}, std::uint8_t{1}}) {
      std::vector<sim::Vec2> dots;
      for (const painter::Primitive* d : rec.of(painter::Shape::Disc))
        if (d->colour == colours[team]) dots.push_back(world_of(d->points[0]));
      // One dot for each spawn, also for the side moved to the ring. It must be an assertion that
      // stops the test, as the loop below indexes the spawns by dot.
      ASSERT_EQ(dots.size(), map.team_spawns[team].size()) << int(team);
      for (std::size_t i = 0; i < dots.size(); ++i) {
        const double from_zone = sim::geom::length(dots[i] - zone);
        if (team == attackers) {
          // The i-th dot is held against the i-th spawn, so the drawing order counts too. The
          // tolerance, 1 / s, is one pixel expressed in metres.
          EXPECT_NEAR(dots[i].x, map.team_spawns[team][i].pos.x, 1.0 / s);
          EXPECT_NEAR(dots[i].y, map.team_spawns[team][i].pos.y, 1.0 / s);
          EXPECT_GT(from_zone, 3.0 * radius);
        } else {
          // Defenders must lie within 2 radii of the centre and attackers beyond 3, so no dot can
          // pass for both sides.
          EXPECT_LT(from_zone, 2.0 * radius) << dots[i].x << ", " << dots[i].y;
        }
      }
    }
  }
  // The other modes keep both sides at their spawns.
  painter::RecordingPainter teams;
  // An attacking side is passed here too, to show that it moves nobody in a mode without
  // attackers.
  map_preview::paint(teams, at, map, net::Mode::Teams, 1, side);
  for (const painter::Primitive* d : teams.of(painter::Shape::Disc))
    EXPECT_GT(sim::geom::length(world_of(d->points[0]) - zone), 3.0 * radius);
}

TEST(Menu, LabelsByRoleAndMode) {
  Multiplayer mp(remembered::Remembered{}, {}, true);
  EXPECT_EQ(menu::end_label(mp), std::nullopt);
  EXPECT_EQ(menu::leave_label(mp), "Disconnect");
  mp.skirmish = true;
  EXPECT_EQ(menu::leave_label(mp), "Leave the skirmish");
  EXPECT_EQ(menu::change_cost(mp), std::nullopt);
  const auto keys = menu::key_rows(mp);
  // The exact count makes a row added to or dropped from the key list show up here.
  ASSERT_EQ(keys.size(), 19u);
  EXPECT_EQ(keys.back(), (std::pair<std::string, std::string>{"Esc", "this menu"}));
  // A brace left in a key's name would be a format placeholder that was never filled in.
  for (const auto& [k, meaning] : keys) EXPECT_EQ(k.find('{'), std::string::npos) << k;
  EXPECT_EQ(std::ranges::count(keys, std::string("change tank: pick a design and deploy it"),
                               &std::pair<std::string, std::string>::second),
            1);
  EXPECT_STREQ(menu::bot_names_label(options_ui::BotNames::MySide), "only on my side");
  // There is no connection in this test, and ending the match must still close the menu.
  mp.menu_open = true;
  menu::end_match(mp);
  EXPECT_FALSE(mp.menu_open);
}

TEST(Chat, PanelRowsAndTheLine) {
  ChatLog log;
  EXPECT_TRUE(chat_ui::panel_rows(log).empty());
  // The last two flags mark a system line and the player's own line. The second of them picks the
  // colour of the name, as the rows below show.
  log.add(ChatEntry{"server", "Bo joined", 0, true, false});
  log.add(ChatEntry{"Anna", "hi", 0, false, true});
  log.add(ChatEntry{"Bo", "hello", 0, false, false});
  const auto rows = chat_ui::panel_rows(log);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].system);
  EXPECT_EQ(rows[1].name, "Anna:");
  EXPECT_EQ(rows[1].name_colour, chat_ui::my_name);
  EXPECT_EQ(rows[2].name_colour, chat_ui::other_name);

  chat_ui::Stick stick;
  // One Stick takes all five calls, so their order matters. At 40 of 140 a true flag does not pull
  // the view down, because the player had scrolled away; after a return to the end, at 140 of 140,
  // the next true flag does.
  EXPECT_TRUE(stick.follow(100.0f, 100.0f, true));
  EXPECT_FALSE(stick.follow(40.0f, 120.0f, false));  // the player scrolled up
  EXPECT_FALSE(stick.follow(40.0f, 140.0f, true));
  EXPECT_FALSE(stick.follow(140.0f, 140.0f, false));
  EXPECT_TRUE(stick.follow(140.0f, 160.0f, true));

  Multiplayer mp(remembered::Remembered{}, {}, true);
  chat_ui::open_line(mp);
  EXPECT_TRUE(mp.chat.open && mp.chat.focus);
  mp.chat.draft = "later";
  // Losing the focus closes the line but keeps the draft, so half-written text is there when the
  // line is opened again. Cancelling, further down, throws the draft away.
  chat_ui::line_focus_lost(mp, false, false);
  EXPECT_FALSE(mp.chat.open);
  EXPECT_EQ(mp.chat.draft, "later");
  mp.chat.open = true;
  chat_ui::line_focus_lost(mp, false, true);
  EXPECT_TRUE(mp.chat.open);  // Esc is the match view's
  chat_ui::cancel_line(mp);
  EXPECT_FALSE(mp.chat.open);
  EXPECT_TRUE(mp.chat.draft.empty());
  // Nothing but blanks and a control character counts as an empty message: the draft is cleared
  // and the field asks for the focus back.
  mp.chat.draft = "\t \x01";
  bool refocus = false;
  chat_ui::panel_send(mp, refocus);
  EXPECT_TRUE(refocus);
  EXPECT_TRUE(mp.chat.draft.empty());
}

}  // namespace texts_test
}  // namespace client
