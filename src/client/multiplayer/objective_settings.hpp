#pragma once
// The rows with which a player says what a match is about: its mode, and
// per mode the waves, sides, limits, dummies and budget. The skirmish set-up
// and the lobby's settings both show them as two-column grids, each row a
// label and a control; the rows change the record in place. What a row does
// with a choice is a plain function here, so that it is tested without a
// window; the rows themselves draw with Dear ImGui inside a grid begun by
// `begin_grid`.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/settings/remembered.hpp"
#include "net/protocol/settings.hpp"

namespace client::objective_settings {

// The name a mode has in lists, and the hint of its entry.
std::string_view mode_name(net::Mode mode);
std::string_view mode_hint(net::Mode mode);

// The modes a skirmish offers, in order (never a free-for-all), and the lobby's.
inline constexpr std::array<net::Mode, 5> skirmish_modes = {net::Mode::Teams, net::Mode::WaveDefence, net::Mode::BossBattle,
                                                            net::Mode::AttackDefence, net::Mode::Sandbox};
inline constexpr std::array<net::Mode, 6> lobby_modes = {net::Mode::Teams,         net::Mode::FreeForAll,
                                                         net::Mode::WaveDefence,   net::Mode::AttackDefence,
                                                         net::Mode::BossBattle,    net::Mode::Sandbox};

// The entries of the lists of what the bots drive, in the order of
// `net::BotVehicles`, and the hover text of each; the skirmish's list and the
// lobby's are the same.
inline constexpr std::array<const char*, 5> bot_vehicle_names = {"stock", "light", "mixed", "heavy", "by skill"};
inline constexpr std::array<const char*, 5> bot_vehicle_hints = {
    "The stock casemate tank and the twin gun carrier in turn",
    "Scout cars, light tanks, gun carriers and tank destroyers (tiers 1 and 2)",
    "One of each tier from 1 to 5 in turn", "Medium, multi-turret and heavy tanks (tiers 4 and 5)",
    "Easy bots drive light vehicles, normal ones tiers 2 and 3, hard ones heavy"};

// "Light", "Medium", "Heavy", "Unlimited", "Custom".
std::string_view preset_name(net::BudgetPreset preset);
// As the preset list writes it: "Light (20,000 cr)", ..., "Unlimited", "Custom".
std::string preset_entry(net::BudgetPreset preset);
// The budget after choosing a preset from the list. The current preset
// changes nothing, but for a custom cap below 1,000 cr, which is raised to
// it; "Custom" makes a cap that equals no preset's.
std::optional<std::uint32_t> choose_preset(std::optional<std::uint32_t> budget, net::BudgetPreset chosen);

// The wave count after the "endless" box is ticked (0) or cleared (10).
std::uint32_t endless_waves(bool endless);

// A minute field shows the seconds in whole minutes, rounded down (a limit
// under a minute reads 1, never 0, which would mean none), and writes the
// minutes back every frame it is drawn; `zero_shows` stands in for a limit
// of 0 ("Time to take it" shows 8 minutes then).
int shown_minutes(std::uint32_t seconds, std::optional<int> zero_shows = std::nullopt);
std::uint32_t minutes_written(int minutes, int least, int most);

// The boss lives choice: none, 0, or a number.
enum class BossLives : std::uint8_t { Auto, None, Number };
BossLives boss_lives_choice(std::optional<std::uint32_t> lives);
std::optional<std::uint32_t> choose_boss_lives(std::optional<std::uint32_t> lives, BossLives chosen);
std::string_view boss_lives_name(BossLives choice);

// ---- The rows (Dear ImGui) ----

// A two-column grid, 10 px between columns and 6 px between rows; true
// when its rows are to be drawn, and then `end_grid` after them.
bool begin_grid(const char* id);
void end_grid();
// Starts a grid row: its label (with a hover text when given) in the first
// column; the control goes into the second.
void row(std::string_view label, std::string_view hint = {});

// A check box with its words beside it, wrapped at the window's edge
// where the row is too narrow for them on one line; a click on the words
// ticks it as well. True when the value changed.
bool check_box(const char* id, std::string_view words, bool& value);
// Before a control `width` wide that follows another in a row: keeps it on
// the same line while it ends inside the window, else it goes below.
void beside_or_below(float width);

// "Waves" (1 to 99, or endless) and "Difficulty".
void waves_rows(std::uint32_t& waves, sim::Difficulty& difficulty);
// "Budget": the preset chooser and, by preset, its cap or a number field.
void budget_row(const char* id, std::optional<std::uint32_t>& budget);
// A minute field for a time limit in seconds.
void minutes_row(std::string_view label, const char* id, std::uint32_t& seconds, int least, int most,
                 std::string_view hint = {}, std::optional<int> zero_shows = std::nullopt);
// The skirmish's mode row, its mode's rows, "Team-mates" and "Budget".
void skirmish_settings(remembered::SkirmishSetup& setup);

}  // namespace client::objective_settings
