// The career state: the careers folder listed and sorted, unusable files
// said why, careers saved back to their own file and never outside the
// folder, designs judged against a career with caches that read nothing
// when nothing changed, purchases, the note on the tank last brought, and a
// finished match scored.
#include "client/career/career_state.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "net/protocol/results.hpp"
#include "sim/career/research.hpp"
#include "sim/career/starter.hpp"
#include "tests/wait_until.hpp"

namespace client {
namespace career_state_test {

namespace fs = std::filesystem;

struct Folder {
  fs::path root = fs::temp_directory_path() /
                  fmt::format("tavrosel-career-state-{}-{}", ::getpid(),
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path careers = root / "careers";
  fs::path designs = root / "designs";
  Folder() {
    fs::remove_all(root);
    fs::create_directories(careers);
    fs::create_directories(designs);
  }
  ~Folder() { fs::remove_all(root); }
};

void put(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> files_under(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> names(const CareerState& s) {
  std::vector<std::string> out;
  for (const Listed& l : s.list) out.push_back(l.name);
  return out;
}

std::string career_text(std::string_view name, std::uint32_t points = 0) {
  return fmt::format(R"({{"version": 1, "name": "{}", "points": {}}})", name, points);
}

TEST(CareerState, ListsJsonFilesOnlySortedByLowerCase) {
  Folder f;
  put(f.careers / "a.json", career_text("a"));
  put(f.careers / "B.json", career_text("B"));
  put(f.careers / "c.JSON", career_text("c"));
  put(f.careers / "notes.txt", "not a career");
  put(f.careers / ".json", career_text("dot"));
  put(f.careers / "Émile.json", career_text("Émile"));
  put(f.careers / "eve.json", career_text("eve"));
  CareerState s(f.careers);
  s.refresh_list();
  // "é" lowers to U+00E9, which sorts after every ASCII letter.
  EXPECT_EQ(names(s), (std::vector<std::string>{"a", "B", "eve", "Émile"}));
  ASSERT_TRUE(s.list[1].career);
  EXPECT_EQ(s.list[1].path, f.careers / "B.json");
  EXPECT_EQ(lower_case("ÀÉÎ ΔЖ Ab"), "àéî δж ab");

  // A missing folder lists nothing; frozen keeps what was listed.
  s.frozen = true;
  fs::remove_all(f.careers);
  s.refresh_list();
  EXPECT_EQ(s.list.size(), 4u);
  s.frozen = false;
  s.refresh_list();
  EXPECT_TRUE(s.list.empty());
}

TEST(CareerState, SkipsFoldersAndPipesAndOrdersCaseTwinsByName) {
  Folder f;
  put(f.careers / "ace.json", career_text("ace"));
  put(f.careers / "Ace.json", career_text("Ace"));
  fs::create_directories(f.careers / "folder.json");
  // A pipe would hold the reading until something writes into it.
  ASSERT_EQ(::mkfifo((f.careers / "pipe.json").c_str(), 0600), 0);
  CareerState s(f.careers);
  s.refresh_list();
  EXPECT_EQ(names(s), (std::vector<std::string>{"Ace", "ace"}));
}

// A career taken up again from the settings file's name: only one career
// file of the folder, read as the list reads it; anything else leaves no
// career in use and says why, with the check as it was.
TEST(CareerState, ACareerIsTakenUpAgainOnlyFromItsOwnFile) {
  Folder f;
  put(f.careers / "Ace.json", career_text("Ace", 40));
  put(f.careers / "broken.json", "{");
  put(f.root / "outside.json", career_text("Outside"));
  fs::create_directories(f.careers / "sub");
  put(f.careers / "sub" / "deep.json", career_text("Deep"));
  ASSERT_EQ(::mkfifo((f.careers / "pipe.json").c_str(), 0600), 0);
  {
    CareerState s(f.careers);
    s.resume("Ace.json", true);
    ASSERT_TRUE(s.current);
    EXPECT_EQ(s.current->points, 40u);
    EXPECT_TRUE(s.checks);
    EXPECT_EQ(s.page, Page::Missions);
    EXPECT_FALSE(s.message);
    EXPECT_EQ(s.file_in_use(), std::optional<std::string>("Ace.json"));
    s.frozen = true;
    EXPECT_FALSE(s.file_in_use());
  }
  const std::string careers = f.careers.string();
  const struct {
    const char* file;
    std::string why;
  } refused[] = {
      {"../outside.json", fmt::format("The career last in use, '../outside.json', is not a career file of {}", careers)},
      {"sub/deep.json", fmt::format("The career last in use, 'sub/deep.json', is not a career file of {}", careers)},
      {"Ace.JSON", fmt::format("The career last in use, 'Ace.JSON', is not a career file of {}", careers)},
      {"", fmt::format("The career last in use, '', is not a career file of {}", careers)},
      {"gone.json", fmt::format("The career last in use, 'gone', is no longer in {}", careers)},
      {"pipe.json", fmt::format("The career last in use, 'pipe', is no longer in {}", careers)},
      {"sub", fmt::format("The career last in use, 'sub', is not a career file of {}", careers)},
      {"broken.json", "The career last in use, 'broken', cannot be taken up again: the career file could not be read: "},
  };
  for (const auto& c : refused) {
    CareerState s(f.careers);
    s.resume(c.file, true);
    EXPECT_FALSE(s.current) << c.file;
    EXPECT_FALSE(s.checks) << c.file;
    EXPECT_TRUE(s.message_is_error) << c.file;
    EXPECT_TRUE(s.message.value_or("").starts_with(c.why)) << c.file << ": " << s.message.value_or("");
  }
}

// The stock vehicles' prices are made on a thread of their own, which a
// later ask finds done; a picture makes them on the asking frame.
TEST(CareerState, TheStockVehiclesArePricedOffTheFrame) {
  CareerState s;
  EXPECT_TRUE(waiting::wait_until([&] { return s.stock_priced(); }, std::chrono::seconds(60)));
  CareerState picture;
  picture.price_synchronously = true;
  EXPECT_TRUE(picture.stock_priced());
}

TEST(CareerState, UnusableFilesSayWhy) {
  Folder f;
  struct Case {
    std::string file, text, why;
  };
  const std::vector<Case> cases = {
      {"newer.json", R"({"version": 2, "name": "newer"})",
       "this career was saved by a newer version of the game (career format 2; this game reads up to 1)"},
      {"broken.json", "{", "the career file could not be read: "},
      {"wrong.json", R"({"name": 5})", "the career file could not be read: "},
      {"climbs.json", career_text("../x"), "this career's name '../x' cannot be used as a file name"},
      {"empty.json", career_text(""), "this career's name '' cannot be used as a file name"},
      {"dots.json", career_text(".."), "this career's name '..' cannot be used as a file name"},
      {"control.json", R"({"name": "a\u0007b"})", "this career's name 'a\ab' cannot be used as a file name"},
      // Read as text, a file that is not UTF-8 gives the reader's sentence alone.
      {"latin.json", "{\"name\": \"caf\xe9\"}", "stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) put(f.careers / c.file, c.text);
  CareerState s(f.careers);
  s.refresh_list();
  ASSERT_EQ(s.list.size(), cases.size());
  for (const Case& c : cases) {
    const auto entry = std::find_if(s.list.begin(), s.list.end(), [&](const Listed& l) { return l.path.filename() == c.file; });
    ASSERT_NE(entry, s.list.end()) << c.file;
    ASSERT_FALSE(entry->career) << c.file;
    EXPECT_TRUE(entry->career.error().starts_with(c.why)) << c.file << ": " << entry->career.error();
  }
  // Such a career cannot be played, so nothing of it is ever written.
  s.pick("climbs");
  EXPECT_FALSE(s.current);
  EXPECT_EQ(*s.message, "'climbs' cannot be read: this career's name '../x' cannot be used as a file name");
  EXPECT_TRUE(s.message_is_error);
  s.pick("nobody");
  EXPECT_EQ(*s.message, "there is no career 'nobody'");
  EXPECT_FALSE(fs::exists(f.root / "x.json"));
  EXPECT_EQ(files_under(f.root).size(), cases.size());
}

TEST(CareerState, ReadsOlderFormatsAndCollapsesRepeatedPurchases) {
  Folder f;
  put(f.careers / "old.json",
      R"({"version": 0, "name": "old", "points": 3, "bought": ["budget-1", "budget-1", "crew-4", "budget-1"]})");
  CareerState s(f.careers);
  s.refresh_list();
  ASSERT_TRUE(s.list.at(0).career) << s.list.at(0).career.error();
  const sim::Career& read = *s.list[0].career;
  EXPECT_EQ(read.version, 1u);
  EXPECT_EQ(read.bought, (std::vector<std::string>{"budget-1", "crew-4", "budget-1"}));
  s.pick("old");
  ASSERT_FALSE(s.save_current().has_value());
  EXPECT_NE(contents(f.careers / "old.json").find("\"version\": 1,"), std::string::npos);
}

TEST(CareerState, NewCareersAndTheFileFormat) {
  Folder f;
  CareerState s(f.careers);
  s.refresh_list();
  s.new_name = "";
  s.start_new();
  EXPECT_EQ(*s.message, "Cannot start it: give the career a name");
  EXPECT_FALSE(s.current);
  for (const char* refused : {"../x", "a/b", "..", ".hidden"}) {
    s.new_name = refused;
    s.start_new();
    EXPECT_TRUE(s.message->starts_with("Cannot start it: ")) << refused << ": " << *s.message;
    EXPECT_FALSE(s.current) << refused;
  }
  EXPECT_TRUE(files_under(f.root).empty());

  s.new_name = "Campaign";
  s.start_new();
  ASSERT_TRUE(s.current);
  EXPECT_EQ(*s.message, "Career 'Campaign' started: win the first mission with a starter design");
  EXPECT_FALSE(s.message_is_error);
  EXPECT_TRUE(s.new_name.empty());
  EXPECT_EQ(s.page, Page::Missions);
  EXPECT_EQ(s.selected, std::optional<std::string>("m01"));
  EXPECT_EQ(names(s), std::vector<std::string>{"Campaign"});
  EXPECT_EQ(contents(f.careers / "Campaign.json"),
            "{\n  \"version\": 1,\n  \"name\": \"Campaign\",\n  \"points\": 0,\n  \"bought\": [],\n  \"missions\": [],\n"
            "  \"earned\": 0,\n  \"last_design\": null\n}");
  // No temporary file stays behind.
  EXPECT_EQ(files_under(f.root), std::vector<std::string>{"careers/Campaign.json"});

  // A name that differs only in the case of ASCII letters is taken.
  s.new_name = "CAMPAIGN";
  s.start_new();
  EXPECT_EQ(*s.message, "there is already a career called 'CAMPAIGN'");
  s.new_name = "Campaign 2";
  s.start_new();
  EXPECT_EQ(s.current->name, "Campaign 2");
  EXPECT_EQ(names(s), (std::vector<std::string>{"Campaign", "Campaign 2"}));
}

TEST(CareerState, ACareerIsWrittenBackToItsOwnFile) {
  Folder f;
  // A copy of a's file that the player named b.json: it still says "a".
  put(f.careers / "a.json", career_text("a", 200));
  put(f.careers / "b.json", career_text("a", 500));
  CareerState s(f.careers);
  s.refresh_list();
  s.pick("b");
  ASSERT_TRUE(s.current);
  EXPECT_EQ(s.current->points, 500u);
  EXPECT_TRUE(s.is_current(s.list[1]));
  EXPECT_FALSE(s.is_current(s.list[0]));
  s.buy("budget-1");
  EXPECT_FALSE(s.message_is_error) << *s.message;
  EXPECT_EQ(contents(f.careers / "a.json"), career_text("a", 200));  // untouched
  EXPECT_NE(contents(f.careers / "b.json").find("budget-1"), std::string::npos);
  // "Continue" on the current one does not read it again.
  s.current->points = 7;
  s.pick("b");
  EXPECT_EQ(s.current->points, 7u);
  EXPECT_EQ(s.page, Page::Missions);
}

TEST(CareerState, FailedWritesKeepTheChangeAndSaySo) {
  Folder f;
  CareerState s(f.root / "blocked" / "careers");
  put(f.root / "blocked", "a file where the folder would be");
  sim::Career c = sim::Career::make("Ace").value();
  c.points = 500;
  s.use_career(c);
  s.buy("budget-1");
  ASSERT_TRUE(s.message_is_error);
  EXPECT_TRUE(s.message->starts_with("Researched Procurement I, but the career was not saved: cannot make ")) << *s.message;
  EXPECT_EQ(s.current->bought, std::vector<std::string>{"budget-1"});
  // A refused purchase: its sentence, and the choices stay.
  s.choices.push_back(Choice{"x", std::make_shared<const std::string>("{}"), "", {}, choice_source::saved});
  s.buy("budget-1");
  EXPECT_EQ(*s.message, "Procurement I is already researched");
  EXPECT_EQ(s.choices.size(), 1u);
  // Frozen: saving succeeds and writes nothing.
  s.frozen = true;
  EXPECT_FALSE(s.save_current().has_value());
}

sim::Blueprint with_crew(std::string name, std::uint32_t crew) {
  sim::Blueprint b = sim::starter::recruit();
  b.name = std::move(name);
  b.crew = crew;
  return b;
}

TEST(CareerState, JudgingReadsOnlyWhatChanged) {
  Folder f;
  CareerState s(f.careers);
  s.use_career(sim::Career::make("Ace").value());
  put(f.designs / "Fits.json", with_crew("Fits", 3).to_json());
  put(f.designs / "Four.json", with_crew("Four", 4).to_json());
  put(f.designs / "Junk.json", "not a design");
  const std::vector<editor::DesignEntry> saved = {{"Fits", "Fits.json"}, {"Four", "Four.json"}, {"Junk", "Junk.json"},
                                                  {"Gone", "Gone.json"}};
  s.judge_designs(f.designs, "  ", saved);
  ASSERT_EQ(s.choices.size(), 6u);  // two starters, the designer's, three saved (Gone has no file)
  EXPECT_EQ(s.choices[0].name, "Recruit");
  EXPECT_EQ(s.choices[1].name, "Hornet");
  EXPECT_EQ(s.choices[2].name, "the design in the designer");
  EXPECT_EQ(s.choices[2].source, "designer");
  EXPECT_EQ(s.choices[2].label, "cannot fight (see why)");
  EXPECT_TRUE(s.choices[3].admission.may_go()) << s.choices[3].label;
  EXPECT_EQ(s.choices[4].label, "needs Larger crews I");
  EXPECT_EQ(s.choices[5].label, "cannot fight (see why)");
  EXPECT_EQ(s.reads, 3u);
  EXPECT_EQ(s.chosen, std::optional<std::size_t>(0));  // the first that may go

  // Nothing changed: nothing read, every verdict reused.
  const std::vector<Choice> before = s.choices;
  s.chosen = 3;
  s.judge_designs(f.designs, "  ", saved);
  EXPECT_EQ(s.reads, 3u);
  EXPECT_EQ(s.choices, before);
  EXPECT_EQ(s.chosen, std::optional<std::size_t>(3));  // the player's choice stays while it may go

  // A changed file is read and judged again; a removed one leaves the list.
  put(f.designs / "Four.json", with_crew("Four", 3).to_json() + "\n");
  fs::remove(f.designs / "Fits.json");
  s.judge_designs(f.designs, "  ", saved);
  EXPECT_EQ(s.reads, 4u);
  ASSERT_EQ(s.choices.size(), 5u);
  EXPECT_EQ(s.choices[3].name, "Four");
  EXPECT_TRUE(s.choices[3].admission.may_go());
  EXPECT_EQ(s.chosen, std::optional<std::size_t>(0));  // Fits is gone
  EXPECT_EQ(s.texts.size(), 2u);

  // A designer's name with visible characters keeps its spaces.
  s.judge_designs(f.designs, with_crew(" Mine ", 3).to_json(), saved);
  EXPECT_EQ(s.choices[2].name, " Mine ");
}

// The first selection, on taking a career up and after each mission: the
// first open mission not won yet, the last open one when all are won.
TEST(CareerState, TheOpeningMissionIsTheFirstOpenOneNotWon) {
  struct Case {
    std::vector<std::pair<std::string, std::uint32_t>> records;  // id, wins
    std::optional<std::string> opening;
  };
  for (const Case& c : {Case{{}, "m01"}, Case{{{"m01", 0}}, "m01"}, Case{{{"m01", 1}}, "m02"},
                        Case{{{"m01", 1}, {"m02", 0}}, "m02"}, Case{{{"m01", 2}, {"m02", 1}}, "m03"},
                        Case{{{"m01", 1}, {"m03", 1}}, "m02"},  // won out of order: the earlier one waits
                        Case{{{"m01", 1}, {"m02", 1}, {"m03", 1}}, "m04"}}) {
    sim::Career career = sim::Career::make("Ace").value();
    for (const auto& [id, wins] : c.records) career.missions.push_back({id, wins, 0, false, 0});
    EXPECT_EQ(CareerState::opening_mission(career), c.opening) << c.records.size();
    CareerState s(std::filesystem::path("unused"));
    s.frozen = true;
    s.use_career(career);
    EXPECT_EQ(s.selected, c.opening);
  }
}

TEST(CareerState, TheTankLastBroughtIsChosenOrExplained) {
  Folder f;
  CareerState s(f.careers);
  s.frozen = true;
  put(f.designs / "Four.json", with_crew("Four", 4).to_json());
  const std::vector<editor::DesignEntry> saved = {{"Four", "Four.json"}};
  sim::Career c = sim::Career::make("Ace").value();

  c.last_design = "starter:Hornet";
  s.use_career(c);
  s.judge_designs(f.designs, "", saved);
  EXPECT_EQ(s.choices.at(*s.chosen).name, "Hornet");
  EXPECT_FALSE(s.last_note);

  c.last_design = "saved:my old tank";
  s.use_career(c);
  s.judge_designs(f.designs, "", saved);
  EXPECT_EQ(*s.last_note, "The tank last brought, 'my old tank', is no longer saved: the first that may go is chosen.");
  EXPECT_EQ(s.choices.at(*s.chosen).name, "Recruit");

  c.last_design = "no colon";
  s.use_career(c);
  s.judge_designs(f.designs, "", saved);
  EXPECT_EQ(*s.last_note, "The tank last brought, 'no colon', is no longer saved: the first that may go is chosen.");

  c.last_design = "saved:Four";
  s.use_career(c);
  s.judge_designs(f.designs, "", saved);
  EXPECT_EQ(*s.last_note,
            "The tank last brought, 'Four', is not allowed now (needs Larger crews I): the first that may go is chosen.");
  EXPECT_EQ(s.choices.at(*s.chosen).name, "Recruit");

  // The player picked the Hornet: a new judging keeps it although the
  // career's last design names another that may go.
  c.last_design = "starter:Recruit";
  s.use_career(c);
  s.judge_designs(f.designs, "", saved);
  s.chosen = 1;
  s.judge_designs(f.designs, "", saved);
  EXPECT_EQ(s.choices.at(*s.chosen).name, "Hornet");

  // Remembering the choice writes it into the career.
  s.note_used();
  EXPECT_EQ(s.current->last_design, std::optional<std::string>("starter:Hornet"));

  // A refused design is never the one brought.
  s.chosen = 3;
  EXPECT_EQ(s.chosen_fit(), nullptr);
}

net::ScoreRow row(std::uint32_t player, std::string name, std::uint8_t team, bool bot, std::uint32_t kills,
                  std::uint32_t deaths, bool unit, bool connected) {
  net::ScoreRow r;
  r.player = player;
  r.name = std::move(name);
  r.team = team;
  r.bot = bot;
  r.kills = kills;
  r.deaths = deaths;
  if (unit) r.unit = 0;
  r.connected = connected;
  return r;
}

TEST(CareerState, AFinishedMatchIsScoredAndSaved) {
  Folder f;
  CareerState s(f.careers);
  s.new_name = "Ace";
  s.start_new();
  const sim::Mission m01 = *sim::career::missions::mission("m01");
  s.playing = m01;
  net::Results r;
  r.summary = "Mission accomplished: the enemy force was destroyed";
  r.reason = "the enemy force was destroyed";
  r.winning_team = 0;
  r.scoreboard.rows = {row(7, "Bot", 1, true, 0, 1, false, true), row(1, "Ace", 0, false, 1, 0, true, true),
                       row(2, "Friend", 0, false, 0, 1, false, false)};
  s.finish(m01, r, 1);
  ASSERT_TRUE(s.outcome);
  const Outcome& o = *s.outcome;
  EXPECT_TRUE(o.won);
  EXPECT_EQ(o.fate, Fate::CameThrough);
  EXPECT_TRUE(o.flawless);
  EXPECT_TRUE(o.killed);
  EXPECT_EQ(o.gained, 125u);  // 100 the first time, a quarter more without a loss
  EXPECT_EQ(o.now, 125u);
  EXPECT_TRUE(o.first_win);
  EXPECT_EQ(o.players,
            (std::vector<std::pair<std::string, Fate>>{{"Ace", Fate::CameThrough}, {"Friend", Fate::Left}}));
  ASSERT_FALSE(o.affordable.empty());
  for (const sim::research::Node* n : o.affordable) EXPECT_LE(n->cost, 125u) << n->key;
  EXPECT_EQ(s.page, Page::LastResult);
  EXPECT_TRUE(s.open);
  EXPECT_FALSE(s.playing);
  EXPECT_NE(contents(f.careers / "Ace.json").find("\"points\": 125"), std::string::npos);

  // A player without a row joined late: no win bonus, no kill.
  r.winning_team = 1;
  s.finish(m01, r, 99);
  EXPECT_EQ(s.outcome->fate, Fate::JoinedLate);
  EXPECT_FALSE(s.outcome->flawless);
  EXPECT_FALSE(s.outcome->killed);
  EXPECT_FALSE(s.outcome->won);
  EXPECT_EQ(s.outcome->gained, 0u);
  EXPECT_TRUE(s.outcome->affordable.empty());
  EXPECT_EQ(fate_of(true, 2, true), Fate::VehicleLost);
}

}  // namespace career_state_test
}  // namespace client
