#pragma once
// The client's side of the career: the careers found in the "careers"
// folder, the career in use and the file it lives in, every design the
// player could bring judged against that career, buying research, scoring a
// finished career match, and writing the career file back whole after every
// change. A field of the application object for the life of the window; the
// career screens draw it and call its operations, the application calls it
// when a career match starts and ends. Everything runs on the UI thread
// but the pricing of the stock vehicles (`stock_priced`).
//
// A career is tied to the file it was read from and is always written back
// there, whatever its name says, so that a copied or hand-renamed career
// file never writes over another career's. A career file whose name could
// not be a file name (empty, "..", a separator, a control character) is
// listed as unusable and never written.

#include <cstdint>
#include <filesystem>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/editor/services.hpp"
#include "sim/career/career.hpp"
#include "sim/career/missions.hpp"
#include "sim/core/result.hpp"

namespace net {
struct Results;
}
namespace sim::research {
struct Node;
}

namespace client {

// One careers-folder entry.
struct Listed {
  std::string name;                 // the file's stem; empty when it is not UTF-8
  sim::Result<sim::Career> career;  // the career, or why it cannot be used
  std::filesystem::path path;       // the file it was read from

  bool operator==(const Listed&) const = default;
};

// Whether a judged design may be brought to the career's missions.
struct Admission {
  struct MayGo {
    double price;  // credits, the sum of its price items, not rounded; MayGo{} is 0
    bool operator==(const MayGo&) const = default;
  };
  struct Refused {
    std::string reason;  // the whole sentence
    bool operator==(const Refused&) const = default;
  };
  std::variant<MayGo, Refused> value;

  bool may_go() const { return std::holds_alternative<MayGo>(value); }
  bool operator==(const Admission&) const = default;
};

// A design file's text, shared between the judging caches and the choices
// so that judging again copies no text.
using DesignText = std::shared_ptr<const std::string>;

// One judged design.
struct Choice {
  std::string name;
  DesignText text;      // the design file text that was judged; never null
  std::string label;    // the short verdict shown beside it; empty when it may go
  Admission admission;
  std::string_view source;  // "starter", "designer" or "saved"

  bool operator==(const Choice& o) const {
    return name == o.name && *text == *o.text && label == o.label && admission == o.admission && source == o.source;
  }
};

// What happened to a player in a career match.
enum class Fate : std::uint8_t { CameThrough, VehicleLost, JoinedLate, Left };

// The last career match.
struct Outcome {
  sim::Mission mission;
  std::vector<std::pair<std::string, Fate>> players;  // the human players of team 0, in scoreboard order
  std::string summary;
  std::string reason;
  std::vector<std::string> lines;  // the points' breakdown
  std::uint32_t gained = 0;        // RP paid
  bool first_win = false;
  std::vector<const sim::research::Node*> affordable;  // made affordable by this mission, in table order
  std::uint32_t now = 0;           // the career's points afterwards
  bool won = false;                // team 0 won
  bool flawless = false;           // the player's own fate is CameThrough
  bool killed = false;             // the player knocked out at least one enemy
  Fate fate = Fate::JoinedLate;    // the player's own

  bool operator==(const Outcome&) const = default;
};

// The career screen's pages.
enum class Page : std::uint8_t { Careers, Missions, Research, LastResult };

// The source names of `Choice`.
namespace choice_source {
inline constexpr std::string_view starter = "starter";
inline constexpr std::string_view designer = "designer";
inline constexpr std::string_view saved = "saved";
}  // namespace choice_source

class CareerState {
 public:
  // A saved design file as last read.
  struct SavedText {
    std::int64_t modified_ns = 0;
    std::uintmax_t size = 0;
    DesignText text;
  };
  // A judging kept for the next one: reused while the text and the card
  // stay the same.
  struct Verdict {
    DesignText text;
    sim::CareerCard card;
    Choice choice;
  };

  // `folder`: the careers folder (the parent of the designs folder joined
  // with "careers").
  explicit CareerState(std::filesystem::path folder = "careers");

  std::filesystem::path folder;
  std::vector<Listed> list;   // sorted by name, lower-cased
  std::string new_name;       // typed on the Careers page
  std::optional<sim::Career> current;
  // The file the current career is read from and written to; none for a
  // career never saved yet (its first save makes "{name}.json").
  std::optional<std::filesystem::path> current_path;
  std::optional<std::string> selected;  // mission id picked on the Missions page
  std::optional<std::string> message;   // the status sentence of the career screen
  bool message_is_error = false;
  // The news sentence the top bar shows and since when (the toolkit's
  // clock, s): news goes after `news_lasts`, an error stays until another
  // sentence replaces it.
  std::optional<std::pair<std::string, double>> news_shown;
  static constexpr double news_lasts = 9.0;
  std::optional<sim::Mission> playing;  // the career mission of the match under way
  bool playing_alone = false;           // started with "Play alone": its private server is left when it ends
  std::optional<Outcome> outcome;
  std::vector<Choice> choices;          // the judged designs, in judging order
  std::optional<std::size_t> chosen;    // into `choices`: the design brought
  std::optional<std::string> last_note; // about the tank last brought
  std::map<std::string, SavedText> texts;
  std::map<std::pair<std::string, std::string>, Verdict> verdicts;  // by (name, source)
  std::uint64_t reads = 0;              // design files read by judging
  // The Missions page's "Enemy" line by mission id: it draws the mission's
  // example force from the priced stock vehicles, so it is worked out once.
  std::map<std::string, std::string> enemy_texts;
  // Pictures price the stock vehicles on the frame that asks (`stock_priced`).
  bool price_synchronously = false;
  double judged_at = -std::numeric_limits<double>::infinity();  // the UI's input time of the last asked judging, s
  bool was_focused = true;
  bool focused = true;                  // the window has the input focus (the application follows the shell's events)
  bool needs_judging = false;
  std::optional<std::string> focus;     // the research node the Research page shows
  bool open = false;                    // the career screen is shown
  bool checks = false;                  // the designer checks designs against the career
  bool frozen = false;                  // prepared scenes: never read the folder, never write
  bool in_game = false;                 // a multiplayer connection exists
  bool lobby_host = false;              // ... to a lobby this player is host of
  bool played_alone = false;            // ... to the private game of a mission played alone or a skirmish
  Page page = Page::Careers;

  // Re-reads the folder into `list`; nothing while frozen.
  void refresh_list();
  // The mission the Missions page selects when a career is taken up and
  // after each mission it fights, so that a restart finds the selection
  // where it was: the first open mission not won yet, in list order; the
  // last open one once every open one is won; none when none is open.
  static std::optional<std::string> opening_mission(const sim::Career& career);
  // Makes the career the current one, tied to the file (none: not saved yet).
  void use_career(sim::Career career, std::optional<std::filesystem::path> path = std::nullopt);
  // What the next run takes up again: the name of the current career's file
  // in the folder; none without a career, for one not saved yet, and while
  // frozen.
  std::optional<std::string> file_in_use() const;
  // Takes up again the career of that file in the folder, as a run before
  // left it, with "Designer checks against it" as the player had it. A name
  // that is not one file of the folder's careers, or a file that cannot be
  // read, leaves no career in use and says why in `message`.
  void resume(std::string_view file, bool checks_on);
  // Judges the starter designs, the designer's design (its design file
  // text) and the saved designs of the folder against the current career.
  void judge_designs(const std::filesystem::path& designs, std::string_view designer,
                     const std::vector<editor::DesignEntry>& saved);
  // Buys the research node for the current career and saves.
  void buy(std::string_view key);
  // Writes the current career's file; the failure's sentence, or none.
  std::optional<std::string> save_current();
  std::optional<sim::CareerCard> card() const;
  // Scores the finished career match for the player of that id and saves.
  void finish(const sim::Mission& mission, const net::Results& results, std::uint32_t player);
  // Remembers the chosen design as the design last brought, and saves.
  void note_used();

  // The Careers page's actions: the career of the listed entry of that
  // stem (Continue or Play), and a new career of the typed name.
  void pick(std::string_view name);
  void start_new();

  // Whether the stock vehicles that the missions' enemies are drawn from
  // are priced, so that an "Enemy" line costs nothing. The first ask
  // prices them on a thread of its own: every stock design is compiled, a
  // fifth of a second no frame may wait for.
  bool stock_priced();

  // The entry of the current career, when it is listed.
  bool is_current(const Listed& entry) const;
  // The chosen design, when it may go.
  const Choice* chosen_fit() const;

 private:
  // The designer's text and the name it reads to, kept so that judging
  // each second parses the designer's design only when it changed.
  DesignText designer_text_;
  std::string designer_name_;
  std::shared_future<void> pricing_;  // the stock vehicles being priced; none before the first ask
};

// The name a career file's entry is listed under: the file name without its
// last extension, when that is UTF-8; empty otherwise.
std::string career_stem(const std::filesystem::path& file);
// Whether a file name has exactly the extension "json" (letter case counts).
bool is_career_file_name(std::string_view file_name);
// The text lower-cased for sorting names: the simple lower-case mapping of
// the Latin, Greek, Cyrillic and Armenian letters; other characters unchanged.
std::string lower_case(std::string_view text);
// How a player in the scoreboard fared.
Fate fate_of(bool connected, std::uint32_t deaths, bool has_unit);

}  // namespace client
