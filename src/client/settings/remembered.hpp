#pragma once
// Everything the client remembers between runs: one record, `Remembered`,
// kept in "tavrosel-settings.json" beside the designs folder. The file has
// no version: a missing key takes its default, an unknown key is skipped,
// and a file that cannot be read as a whole gives the defaults (and is kept
// aside, so that saving the defaults cannot destroy it).
//
// This module knows nothing of windows: the fuzz build reads it too.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "client/settings/options.hpp"
#include "client/settings/tutorial_progress.hpp"
#include "client/settings/window_layout.hpp"
#include "net/protocol/settings.hpp"
#include "sim/crew/priorities.hpp"
#include "sim/core/describe.hpp"

namespace client {

namespace remembered {

// The server address a new player starts from, and the report receiver's
// host when no other is set: this computer, so that nothing leaves it
// unless the player names another host.
inline constexpr std::string_view default_address = "127.0.0.1";

// The skirmish last started; the battle chooser edits it.
struct SkirmishSetup {
  std::string map = "Crossroads";
  std::uint32_t enemies = 2;
  std::uint32_t team_mates = 0;  // computer-driven units on the player's side
  sim::AiSkill skill = sim::AiSkill::Normal;
  net::BotVehicles bot_vehicles = net::BotVehicles::Stock;
  net::Mode mode = net::Mode::Teams;
  bool fog = false;  // each side sees only what its own units see
  std::uint32_t waves = 10;
  sim::Difficulty difficulty = sim::Difficulty::Normal;
  bool attack = true;
  std::uint32_t dummies = 3;
  std::uint32_t sandbox_enemies = 0;  // 0: targets only
  std::optional<std::uint32_t> budget;

  static constexpr std::string_view type_name = "SkirmishSetup";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("map", &SkirmishSetup::map).default_(),
                   J::field("enemies", &SkirmishSetup::enemies).default_(),
                   J::field("team_mates", &SkirmishSetup::team_mates).default_(),
                   J::field("skill", &SkirmishSetup::skill).default_(),
                   J::field("bot_vehicles", &SkirmishSetup::bot_vehicles).default_(),
                   J::field("mode", &SkirmishSetup::mode).default_(),
                   J::field("fog", &SkirmishSetup::fog).default_(),
                   J::field("waves", &SkirmishSetup::waves).default_(),
                   J::field("difficulty", &SkirmishSetup::difficulty).default_(),
                   J::field("attack", &SkirmishSetup::attack).default_(),
                   J::field("dummies", &SkirmishSetup::dummies).default_(),
                   J::field("sandbox_enemies", &SkirmishSetup::sandbox_enemies).default_(),
                   J::field("budget", &SkirmishSetup::budget).default_());
  }
  bool operator==(const SkirmishSetup&) const = default;
};

namespace retention {
struct All {
  static constexpr std::string_view type_name = "all";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list();
  }
  bool operator==(const All&) const = default;
};
struct Newest {
  std::uint32_t count = 0;
  static constexpr bool newtype = true;
  static constexpr std::string_view type_name = "newest";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("0", &Newest::count));
  }
  bool operator==(const Newest&) const = default;
};
}  // namespace retention

// Which automatic recordings are kept: all of them, or the newest n.
struct Retention {
  std::variant<retention::All, retention::Newest> value;

  static Retention all() { return {retention::All{}}; }
  static Retention newest(std::uint32_t n) { return {retention::Newest{n}}; }
  bool keeps_all() const { return std::holds_alternative<retention::All>(value); }

  static constexpr std::string_view type_name = "Retention";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::external();
  bool operator==(const Retention&) const = default;
};

struct ReplaySettings {
  // Read from older files, never written: the retention stands in for it.
  std::uint32_t keep = 50;
  std::optional<Retention> retention;

  // `retention` when given; else the newest `keep`, or all of them for 0.
  Retention effective() const;

  static constexpr std::string_view type_name = "ReplaySettings";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("keep", &ReplaySettings::keep).omit_if([](const std::uint32_t&) { return true; }),
                   J::field("retention", &ReplaySettings::retention).default_());
  }
  bool operator==(const ReplaySettings&) const = default;
};

// The career in use when the game last ran, taken up again by the next run,
// with the player's "Designer checks against it", which belongs to it.
struct CareerInUse {
  std::string file;     // its file's name in the careers folder
  bool checks = false;  // the designer checks designs against it

  static constexpr std::string_view type_name = "CareerInUse";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("file", &CareerInUse::file), J::field("checks", &CareerInUse::checks).default_());
  }
  bool operator==(const CareerInUse&) const = default;
};

// The player name a new settings record starts with: USERNAME, else USER
// (each only when it is valid UTF-8), without control characters, at most
// 24 characters, trimmed; "Player" when nothing is left.
std::string default_name();
std::string name_from(const char* username, const char* user);

struct Remembered {
  std::string address = std::string(default_address);  // of the connect screen
  std::string name = default_name();                    // in multiplayer
  SkirmishSetup skirmish;
  tutorial::Progress tutorial;
  ReplaySettings replays;
  options_ui::Options options;
  window_layout::WindowLayout designer_windows;
  hud_layout::Density hud = hud_layout::Density::Compact;
  std::optional<std::uint32_t> design_budget = 40000;  // cr; none: no budget
  sim::CrewPriorities crew_priorities;
  std::optional<CareerInUse> career;  // none: no career in use (and no key in the file)

  // The file at `path`, or the defaults (see the top of this file). With
  // `keep_unreadable` off an unreadable file is left where it stands: runs
  // that must not touch the player's files read with it off. What became of
  // an unreadable file ("note: ...") goes to the standard error.
  static Remembered load(const std::filesystem::path& path, bool keep_unreadable = true);
  // The two repairs every reading ends with: the crew jobs in the order an
  // older game wrote by default become today's default order, and a blank
  // address becomes the built-in one.
  void correct();
  // The whole file: two-space indentation, keys in field order, no line
  // break after the last brace.
  std::string text() const;

  static constexpr std::string_view type_name = "Remembered";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("address", &Remembered::address).default_(),
                   J::field("name", &Remembered::name).default_(),
                   J::field("skirmish", &Remembered::skirmish).default_(),
                   J::field("tutorial", &Remembered::tutorial).default_(),
                   J::field("replays", &Remembered::replays).default_(),
                   J::field("options", &Remembered::options).default_(),
                   J::field("designer_windows", &Remembered::designer_windows).default_(),
                   J::field("hud", &Remembered::hud).default_(),
                   J::field("design_budget", &Remembered::design_budget).default_(),
                   J::field("crew_priorities", &Remembered::crew_priorities).default_(),
                   J::field("career", &Remembered::career).omit_none());
  }
  bool operator==(const Remembered&) const = default;
};

}  // namespace remembered
}  // namespace client

TAVROSEL_JSON_DECLARE(client::remembered::Remembered);
