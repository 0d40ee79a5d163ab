// The career screen: the pages' texts and the research board's layout as
// plain functions, and the screen itself driven frame by frame in a
// headless shell by event scripts, clicking the controls where the frame
// put them, as a player would.
#include "client/career/career_ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include <unistd.h>

#include <fmt/format.h>

#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "client/workplace/script.hpp"
#include "client/workplace/view.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "sim/career/research.hpp"
#include "sim/career/starter.hpp"

namespace client {
namespace career_ui_test {

namespace ui = career_ui;
namespace fs = std::filesystem;

sim::Mission defence(std::uint32_t waves, std::uint32_t budget, std::uint32_t cap) {
  sim::Mission m = *sim::career::missions::mission("m03");
  m.kind.value = sim::MissionKind::Hold{waves};
  m.budget = budget;
  m.max_count = cap;
  return m;
}

TEST(CareerTexts, MissionsStandingsEnemyAndReward) {
  sim::Career c = sim::Career::make("Ace").value();
  const sim::Mission m01 = *sim::career::missions::mission("m01");
  const sim::Mission m02 = *sim::career::missions::mission("m02");
  EXPECT_EQ(ui::standing_of(c, m01), ui::Standing::Available);
  EXPECT_EQ(ui::standing_of(c, m02), ui::Standing::Locked);
  c.missions.push_back(sim::MissionRecord{"m01", 0, 1, false, 0});  // lost once: still only available
  EXPECT_EQ(ui::standing_of(c, m01), ui::Standing::Available);
  EXPECT_EQ(ui::standing_word(ui::Standing::Locked), (ui::Coloured{"locked", ui::colour::grey}));
  EXPECT_EQ(ui::needs_text(m02, c), "First contact");
  // Won after the lost try without losing a vehicle: the word says what
  // came without a loss, the win, not the mission's every try.
  (void)c.finish(m01, true, true, true);
  EXPECT_EQ(ui::standing_of(c, m01), ui::Standing::WonNoLoss);
  EXPECT_EQ(ui::standing_word(ui::Standing::WonNoLoss).text, "won without losing a vehicle");
  EXPECT_EQ(ui::standing_of(c, m02), ui::Standing::Available);
  EXPECT_EQ(ui::needs_text(m02, c), "First contact (won)");
  EXPECT_EQ(ui::tier_header(4), "Tier 4");
  EXPECT_EQ(ui::tier_header(5), "The ladder");

  EXPECT_EQ(ui::enemy_text(defence(1, 4000, 0)), "waves of 4,000 cr rising to 4,000 cr, at most 1 at once; easy drivers");
  EXPECT_EQ(ui::enemy_text(defence(5, 4000, 20)), "waves of 4,000 cr rising to 8,000 cr, at most 12 at once; easy drivers");
  EXPECT_TRUE(ui::enemy_text(m01).starts_with("11,000 cr of vehicles, at most 1 (for example: ")) << ui::enemy_text(m01);
  // The square's defenders come back after each knock-out: one at a time.
  EXPECT_TRUE(ui::enemy_text(m02).starts_with("18,000 cr of vehicles, at most 1 at once (for example: ")) << ui::enemy_text(m02);
  // The boss mission meets the Behemoth and its escorts, not a force drawn from its money.
  EXPECT_EQ(ui::enemy_text(*sim::career::missions::mission("m13")),
            "the Behemoth land battleship and its escorts; normal drivers");
  EXPECT_EQ(ui::shown_cap(0), 1u);
  EXPECT_EQ(ui::shown_cap(20), 12u);

  sim::Mission thirteen = m01;
  thirteen.reward = 13;
  EXPECT_EQ(ui::reward_text(thirteen, c), "3 RP (won before: a fifth of 13), a quarter more without losing your vehicle");
  EXPECT_EQ(ui::reward_text(m02, c), "120 RP the first time, a quarter more without losing your vehicle");
  EXPECT_EQ(ui::record_text(c), "1 mission won, 0 researched");
  EXPECT_EQ(ui::budget_text(c), "budget 14,000 cr");
}

TEST(CareerTexts, JudgingPacesItselfBySecondsAndFocus) {
  CareerState s;
  s.needs_judging = true;
  EXPECT_TRUE(ui::judge_now(s, 10.0, true));  // asked for
  EXPECT_FALSE(ui::judge_now(s, 10.5, true));
  EXPECT_TRUE(ui::judge_now(s, 11.0, true));  // a second later
  EXPECT_FALSE(ui::judge_now(s, 11.2, false));
  EXPECT_TRUE(ui::judge_now(s, 11.3, true));  // the focus came back
  EXPECT_FALSE(ui::judge_now(s, 11.4, true));
}

const sim::research::Node& node(std::string_view key) { return *sim::research::find(key); }

TEST(CareerTexts, ResearchStandingsTextsAndBoard) {
  sim::Career c = sim::Career::make("Ace").value();
  const sim::research::Node& budget1 = node("budget-1");
  c.points = budget1.cost;
  EXPECT_EQ(ui::node_standing(budget1, c), ui::NodeStanding::CanBuy);
  c.points = budget1.cost - 1;
  EXPECT_EQ(ui::node_standing(budget1, c), ui::NodeStanding::RpShort);
  EXPECT_EQ(ui::node_standing(node("budget-2"), c), ui::NodeStanding::NeedsFirst);
  c.bought = {"budget-1"};
  EXPECT_EQ(ui::node_standing(budget1, c), ui::NodeStanding::Researched);
  EXPECT_EQ(ui::needs_line(node("budget-2")), "needs Procurement I");
  EXPECT_EQ(ui::needs_line(budget1), "");

  const std::string forty(40, 'x');
  EXPECT_EQ(ui::box_text(forty), forty);
  EXPECT_EQ(ui::box_text(forty + "y"), std::string(37, 'x') + "...");

  const ui::Board board = ui::board_layout();
  EXPECT_EQ(board.column_sizes, (std::vector<std::size_t>{15, 17, 8, 13, 7}));
  EXPECT_EQ(board.boxes.size(), 60u);
  EXPECT_EQ(board.width, 1350.0f);
  EXPECT_EQ(board.height, 52.0f * 17 + 24);
  auto box = [&](std::string_view key) {
    return *std::find_if(board.boxes.begin(), board.boxes.end(), [&](const ui::BoardBox& b) { return b.node->key == key; });
  };
  auto lines_into = [&](std::string_view key) {
    const ui::BoardBox b = box(key);
    std::vector<ui::BoardLine> out;
    for (const ui::BoardLine& l : board.lines)
      if (l.points.back().y == b.y + (l.points.size() == 2 ? 0.0f : ui::box_height / 2) && l.points.back().x >= b.x &&
          l.points.back().x <= b.x + ui::box_width)
        out.push_back(l);
    return out;
  };
  // The row just above: a vertical line at x + 118 from the bottom of the needed box.
  const ui::BoardBox b2 = box("budget-2");
  ASSERT_EQ(lines_into("budget-2").size(), 1u);
  EXPECT_EQ(lines_into("budget-2")[0].points,
            (std::vector<painter::Point>{{b2.x + 118, b2.y - 52 + 44}, {b2.x + 118, b2.y}}));
  // A need in another column draws nothing: Mechanics I needs the workshop.
  EXPECT_TRUE(lines_into("mechanics-1").empty());
  // Elbows to the left of the column, offset by the needed node's row mod 3.
  for (const ui::BoardLine& l : board.lines) {
    if (l.points.size() != 4) continue;
    const ui::BoardBox needed = box(l.needed);
    EXPECT_FLOAT_EQ(l.points[1].x, needed.x - 8.8f - 2.5f * static_cast<float>(needed.row % 3)) << l.needed;
    EXPECT_EQ(l.points[0].x, needed.x);
  }
}

// In less room than the full board the columns draw closer, then the boxes
// narrow, so that all five columns stay in view down to the narrowest box;
// every elbow still runs between a column and the boxes left of it.
TEST(CareerTexts, TheResearchBoardGivesWayToANarrowWindow) {
  const struct {
    float room;
    bool in_view, narrowed;
  } cases[] = {{1600, true, false}, {1350, true, false}, {1330, true, false}, {1260, true, false}, {1180, true, true},
               {994, true, true},   {5 * (ui::narrowest_box + 16), true, true}, {700, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    const ui::Board board = ui::board_layout(c.room);
    EXPECT_EQ(board.narrowed(), c.narrowed);
    EXPECT_GE(board.box, ui::narrowest_box);
    EXPECT_LE(board.box, ui::box_width);
    EXPECT_EQ(board.width <= c.room, c.in_view) << board.width;
    float right = 0;
    for (const ui::BoardBox& b : board.boxes) right = std::max(right, b.x + board.box);
    EXPECT_LE(right, board.width);
    for (const ui::BoardBox& b : board.boxes) {
      if (b.column == 0) continue;
      // The room between the box on the left and this column's elbows.
      const float left_box_right = b.x - board.step + board.box;
      EXPECT_GT(b.x - 8.8f - 2.5f * 2, left_box_right) << b.node->key;
    }
    for (const ui::BoardLine& l : board.lines)
      if (l.points.size() == 2) {
        EXPECT_NEAR(std::fmod(l.points[0].x - 16.0f, board.step), board.box / 2, 1e-3);
      }
  }
}

TEST(CareerTexts, LastResultLines) {
  EXPECT_EQ(ui::own_fate_line(true, Fate::VehicleLost), (ui::Coloured{"Your vehicle was lost; the team won", ui::colour::amber}));
  EXPECT_EQ(ui::own_fate_line(true, Fate::Left).text, "Your vehicle was lost; the team won");
  EXPECT_EQ(ui::own_fate_line(false, Fate::CameThrough),
            (ui::Coloured{"Your vehicle came through, but the mission failed", ui::colour::amber}));
  EXPECT_EQ(ui::own_fate_line(false, Fate::Left), (ui::Coloured{"Your vehicle was lost", ui::colour::red}));
  EXPECT_EQ(ui::own_fate_line(true, Fate::JoinedLate).colour, ui::colour::green);
  EXPECT_EQ(ui::fate_word(Fate::Left), "left the mission");

  std::vector<const sim::research::Node*> nine;
  for (const sim::research::Node& n : sim::research::table())
    if (nine.size() < 9) nine.push_back(&n);
  const std::vector<std::string> lines = ui::affordable_lines(nine);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines.back(), "and 1 more");
  EXPECT_TRUE(lines.front().starts_with(fmt::format("{} (", nine.front()->title))) << lines.front();
}

// ---- The screen in a headless shell ---------------------------------------------------

struct Screen {
  fs::path root = fs::temp_directory_path() /
                  fmt::format("tavrosel-career-ui-{}-{}", ::getpid(),
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  HeadlessShell shell;
  CareerState state{root / "careers"};
  double time = 0;
  ui::Action last;

  // On a window of the game's default size, or of another.
  explicit Screen(float width = 1360, float height = 820) : shell(width, height) {
    fs::remove_all(root);
    ImGui::SetCurrentContext(shell.context());
    state.open = true;
    spots::record(true);
  }
  ~Screen() {
    spots::record(false);
    fs::remove_all(root);
  }

  // The script's passes, a frame each; the last frame's action.
  ui::Action run(std::string_view script) {
    const auto parsed = workplace::parse_script(script);
    EXPECT_TRUE(parsed.has_value()) << parsed.error();
    const workplace::View view;
    for (const auto& pass : parsed->passes) {
      std::vector<InputEvent> events;
      for (const workplace::ScriptEvent& e : pass)
        if (auto in = workplace::as_input(e, view)) events.push_back(*in);
      spots::record(true);
      shell.pass(time, 1.0f / 60.0f, events, [&](Shell& s) { last = ui::show(state, s.faces()); });
      time += 1.0 / 60.0;
    }
    return last;
  }
  ui::Action frame() { return run("0 mods\n"); }
  bool shown(std::string_view label) const { return spots::find(label).has_value(); }
  ImVec2 at(std::string_view label) {
    const auto spot = spots::find(label);
    EXPECT_TRUE(spot) << "no control " << label;
    return spot ? spot->centre() : ImVec2(-1, -1);
  }
  // The pointer moves over the control, then a click; the action of the
  // frame that saw the button let go. A frame first: a table drawn for the
  // first time settles its columns in the frame after.
  ui::Action click(std::string_view label) {
    frame();
    const ImVec2 p = at(label);
    return run(fmt::format("0 move {} {}\n1 press\n2 release\n", p.x, p.y));
  }
  ui::Action double_click(std::string_view label) {
    frame();
    const ImVec2 p = at(label);
    return run(fmt::format("0 move {} {}\n1 press\n2 release\n3 press\n4 release\n", p.x, p.y));
  }
};

// The bar's news sentence goes nine seconds after it was first shown; an
// error stays, since it says why something the player asked was not done.
TEST(CareerScreen, NewsLeavesTheBarAndAnErrorStays) {
  for (const bool error : {false, true}) {
    Screen s;
    s.state.message = "Researched Procurement I; 0 RP left";
    s.state.message_is_error = error;
    s.frame();
    const auto later = [&](float seconds) {
      s.time += seconds;
      s.shell.pass(s.time, seconds, {}, [&](Shell& sh) { s.last = ui::show(s.state, sh.faces()); });
    };
    later(8.5f);
    EXPECT_TRUE(s.state.message) << error;
    later(1.0f);
    EXPECT_EQ(s.state.message.has_value(), error);
    // A new sentence is shown its own while.
    s.state.message = "Left early: it paid nothing";
    s.frame();
    EXPECT_TRUE(s.state.message) << error;
  }
}

TEST(CareerScreen, TheTopBarFollowsTheCareerAndTheConnection) {
  Screen s;
  s.frame();
  EXPECT_TRUE(s.shown("Back to the designer"));
  EXPECT_FALSE(s.shown("Missions"));
  EXPECT_FALSE(s.shown("Designer checks against it"));
  s.state.in_game = true;
  s.frame();
  EXPECT_TRUE(s.shown("Back to the game"));
  EXPECT_TRUE(s.click("Back to the game").is<ui::Action::Back>());

  // With no career, the Missions and Research pages show nothing below the bar.
  s.state.page = Page::Missions;
  s.frame();
  EXPECT_FALSE(s.shown("Play alone"));

  s.state.use_career(sim::Career::make("Ace").value());
  s.frame();
  EXPECT_TRUE(s.shown("Missions"));
  EXPECT_TRUE(s.shown("Research"));
  EXPECT_FALSE(s.shown("Last result"));  // no outcome yet
  s.click("Designer checks against it");
  EXPECT_TRUE(s.state.checks);
  s.state.message = "a note";
  s.click("Research");
  EXPECT_EQ(s.state.page, Page::Research);
  EXPECT_EQ(s.state.message, std::optional<std::string>("a note"));  // survives a change of page
  s.click("Careers");
  EXPECT_EQ(s.state.page, Page::Careers);
}

TEST(CareerScreen, StartingACareerFromTheCareersPage) {
  Screen s;
  s.state.refresh_list();
  s.frame();
  EXPECT_TRUE(s.shown("Start a new career"));
  // A name typed and left without Enter starts nothing; 33 characters stop at 32.
  const ImVec2 field = s.at("new career name");
  s.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 text {}\n4 move 5 700\n5 press\n6 release\n", field.x,
                    field.y, std::string(40, 'a')));
  EXPECT_EQ(s.state.new_name, std::string(32, 'a'));
  EXPECT_FALSE(s.state.current);
  // Enter in the field starts it, as the button does.
  s.state.new_name.clear();
  s.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 text Ace\n4 key Enter\n5 mods\n", field.x, field.y));
  ASSERT_TRUE(s.state.current);
  EXPECT_EQ(s.state.current->name, "Ace");
  EXPECT_EQ(s.state.page, Page::Missions);
  EXPECT_EQ(*s.state.message, "Career 'Ace' started: win the first mission with a starter design");
  EXPECT_TRUE(fs::exists(s.root / "careers" / "Ace.json"));

  // Another career is played from the list; Continue comes back to the current one.
  s.state.current.reset();
  s.state.new_name = "Bea";
  s.state.start_new();
  s.state.current->points = 9;
  ASSERT_FALSE(s.state.save_current());
  s.state.page = Page::Careers;
  s.frame();
  EXPECT_TRUE(s.shown("Continue:Bea"));
  s.click("Play:Ace");
  EXPECT_EQ(s.state.current->name, "Ace");
  EXPECT_EQ(s.state.page, Page::Missions);
}

TEST(CareerScreen, MissionsAskForJudgingAndStartMissions) {
  Screen s;
  s.state.use_career(sim::Career::make("Ace").value());
  // Nothing judged yet: the page asks for it.
  EXPECT_TRUE(s.frame().is<ui::Action::Judge>());
  EXPECT_FALSE(s.shown("Play alone"));
  s.state.judge_designs(s.root / "designs", "", {});
  s.frame();
  ASSERT_TRUE(s.shown("Play alone"));
  EXPECT_TRUE(s.shown("Host for friends"));
  EXPECT_TRUE(s.click("Play alone").is<ui::Action::PlayAlone>());
  EXPECT_TRUE(s.click("Host for friends").is<ui::Action::Host>());
  const ui::Action open = s.click("Open in the designer:Recruit (starter)");
  ASSERT_TRUE(open.is<ui::Action::Open>());
  EXPECT_EQ(*std::get<ui::Action::Open>(open.value).text, sim::starter::recruit().to_json());
  s.click("Hornet (starter)");
  EXPECT_EQ(s.state.chosen, std::optional<std::size_t>(1));
  EXPECT_TRUE(s.click("Check again").is<ui::Action::Judge>());

  // Selecting the selected mission keeps the choices; another one empties them.
  s.click("m01");
  EXPECT_FALSE(s.state.choices.empty());
  s.click("m02");
  EXPECT_EQ(s.state.selected, std::optional<std::string>("m02"));
  EXPECT_TRUE(s.state.choices.empty());
  // A locked mission shows no designs and no buttons.
  s.frame();
  EXPECT_FALSE(s.shown("Play alone"));
  EXPECT_FALSE(s.shown("Check again"));
}

// In a friends' lobby the Missions page offers its host "Set the lobby to
// it" and a joiner nothing of the kind, and tells both that playing alone
// leaves the lobby; a mission played alone is no lobby to leave.
TEST(CareerScreen, InALobbyTheMissionButtonsSayWhatTheyDo) {
  Screen s;
  s.state.use_career(sim::Career::make("Ace").value());
  s.state.judge_designs(s.root / "designs", "", {});
  struct Case {
    bool lobby_host, played_alone;
    bool set_lobby, host_friends;
    const char* said;  // the start of the line under the buttons; none: no line
  };
  for (const Case c : {Case{true, false, true, false, "Play alone leaves your lobby"},
                       Case{false, false, false, false, "Play alone leaves the lobby you are in."},
                       Case{false, true, false, true, nullptr}}) {
    SCOPED_TRACE(c.lobby_host ? "host" : c.played_alone ? "alone" : "joiner");
    s.state.in_game = true;
    s.state.lobby_host = c.lobby_host;
    s.state.played_alone = c.played_alone;
    s.frame();
    s.frame();
    EXPECT_TRUE(s.shown("Play alone"));
    EXPECT_EQ(s.shown("Set the lobby to it"), c.set_lobby);
    EXPECT_EQ(s.shown("Host for friends"), c.host_friends);
    EXPECT_EQ(drawn_text::find("Play alone leaves").has_value(), c.said != nullptr);
    if (c.said) {
      const auto line = drawn_text::find(c.said);
      EXPECT_TRUE(line);
    }
  }
}

TEST(CareerScreen, TheMissionsTextsWrapInTheDetailOfANarrowWindow) {
  // The smallest window the usage text offers: "With friends" runs past the
  // detail's right edge on one line.
  Screen s(1024, 640);
  s.state.use_career(sim::Career::make("Ace").value());
  s.state.judge_designs(s.root / "designs", "", {});
  s.frame();
  s.frame();
  const ImGuiWindow* detail = ImGui::FindWindowByName("##career_detail");
  ASSERT_NE(detail, nullptr);
  const auto runs = drawn_text::runs();
  const auto first = drawn_text::find(runs, "each brings their own career");
  ASSERT_TRUE(first);
  // The text's end, on a line of its own.
  std::optional<drawn_text::Run> last;
  for (const drawn_text::Run& r : runs)
    if (r.text.ends_with("three") && r.y0 >= first->y0) last = r;
  ASSERT_TRUE(last) << "the text's end is not drawn";
  for (const auto& run : {*first, *last}) EXPECT_LE(run.x1, detail->InnerClipRect.Max.x) << run.text;
  // Broken at a word, never inside "1.6" or "2.2".
  for (const drawn_text::Run& r : runs) {
    EXPECT_FALSE(r.text.ends_with("1.") || r.text.ends_with("2.")) << r.text;
  }
}

TEST(CareerScreen, ResearchIsBoughtByADoubleClickOrBuy) {
  Screen s;
  s.state.frozen = true;
  sim::Career c = sim::Career::make("Ace").value();
  c.points = 200;
  s.state.use_career(c);
  s.state.page = Page::Research;
  s.frame();
  // A double-click on a box that cannot be bought only focuses it.
  s.double_click("career_node:budget-2");
  EXPECT_EQ(s.state.focus, std::optional<std::string>("budget-2"));
  EXPECT_TRUE(s.state.current->bought.empty());
  EXPECT_FALSE(s.shown("Buy"));
  s.double_click("career_node:budget-1");
  EXPECT_EQ(s.state.current->bought, std::vector<std::string>{"budget-1"});
  EXPECT_EQ(*s.state.message, fmt::format("Researched Procurement I; {} RP left", 200 - node("budget-1").cost));
  // A click shows a node; Buy buys it.
  s.click("career_node:budget-2");
  EXPECT_EQ(s.state.focus, std::optional<std::string>("budget-2"));
  s.frame();
  s.click("Buy");
  EXPECT_EQ(s.state.current->bought, (std::vector<std::string>{"budget-1", "budget-2"}));
}

// Nothing moves under the pointer on the career screen: the bar's page
// buttons stay as points are spent and once "Last result" comes, and the
// research board stays as a box is chosen (its detail row appears above
// it). A click on "Careers" landed on "Last result" at 1024 points wide.
TEST(CareerScreen, TheBarsButtonsAndTheBoardStandStill) {
  for (const auto& [w, h] : {std::pair{1360.0f, 820.0f}, std::pair{1024.0f, 640.0f}}) {
    SCOPED_TRACE(fmt::format("{}x{}", w, h));
    Screen s(w, h);
    s.state.frozen = true;
    sim::Career c = sim::Career::make("Ace").value();
    c.points = 12345;
    s.state.use_career(c);
    s.state.page = Page::Research;
    s.frame();
    s.frame();
    const ImVec2 careers = s.at("Careers"), research = s.at("Research"), box = s.at("career_node:budget-2");
    const auto same = [&](const char* when) {
      SCOPED_TRACE(when);
      s.frame();
      EXPECT_EQ(s.at("Careers").x, careers.x);
      EXPECT_EQ(s.at("Research").x, research.x);
      EXPECT_EQ(s.at("career_node:budget-2").y, box.y);
    };
    s.state.current->points = 5;
    same("points spent");
    s.click("career_node:budget-1");
    ASSERT_EQ(s.state.focus, std::optional<std::string>("budget-1"));
    same("a box chosen");
    Outcome o;
    o.mission = *sim::career::missions::mission("m01");
    o.fate = Fate::Left;
    s.state.outcome = o;
    same("a mission ended");
    EXPECT_TRUE(s.shown("Last result"));
  }
}

TEST(CareerScreen, TheLastResultLeadsOn) {
  Screen s;
  s.state.page = Page::LastResult;
  s.frame();
  EXPECT_FALSE(s.shown("Research"));  // "No mission played yet."
  Outcome o;
  o.mission = *sim::career::missions::mission("m01");
  o.won = true;
  o.fate = Fate::CameThrough;
  o.lines = {"first win: 100"};
  s.state.outcome = o;
  s.state.use_career(sim::Career::make("Ace").value());
  s.state.outcome = o;
  s.state.page = Page::LastResult;
  s.frame();
  EXPECT_TRUE(s.shown("Last result"));
  s.click("Research##result");
  EXPECT_EQ(s.state.page, Page::Research);
  s.click("Last result");
  s.click("Missions##result");
  EXPECT_EQ(s.state.page, Page::Missions);
}

// Every line of the result page stands centred in its column, the list of
// research now affordable as much as the heading above it.
TEST(CareerScreen, TheLastResultCentresEveryLineOfItsColumn) {
  Screen s;
  s.state.use_career(sim::Career::make("Ace").value());
  Outcome o;
  o.mission = *sim::career::missions::mission("m01");
  o.won = true;
  o.fate = Fate::CameThrough;
  o.summary = "Team 1 wins";
  o.reason = "all enemies knocked out";
  o.lines = {"first win: 100"};
  for (const char* key : {"budget-3", "budget-1", "calibre-57", "mounts-2", "clip-feed", "scrap-bins", "budget-2",
                          "calibre-75", "budget-4"})
    o.affordable.push_back(&node(key));
  s.state.outcome = o;
  s.state.page = Page::LastResult;
  s.frame();
  s.frame();
  const auto runs = drawn_text::runs();
  const auto heading = drawn_text::find(runs, "Mission accomplished");
  ASSERT_TRUE(heading);
  std::vector<std::string> centred{"Now affordable:", "and 1 more"};
  for (const std::string& l : ui::affordable_lines(o.affordable)) centred.push_back(l);
  for (const std::string& text : centred) {
    const auto run = drawn_text::find(runs, text);
    ASSERT_TRUE(run) << text;
    EXPECT_NEAR(run->centre_x(), heading->centre_x(), 1.5f) << text;
  }

  // Nothing affordable: the one weak line is centred too.
  o.affordable.clear();
  s.state.outcome = o;
  s.frame();
  const auto nothing = drawn_text::find("Nothing new is affordable yet.");
  ASSERT_TRUE(nothing);
  EXPECT_NEAR(nothing->centre_x(), heading->centre_x(), 1.5f);
}

}  // namespace career_ui_test
}  // namespace client
