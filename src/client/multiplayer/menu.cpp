#include "client/multiplayer/menu.hpp"

#include "client/multiplayer/multiplayer.hpp"
#include "client/platform/controls.hpp"
#include "client/tutorial/tutorial_ui.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"

namespace client::menu {

namespace {

bool in_career_mission(const Multiplayer& mp) {
  return mp.client && mp.client->session && mp.client->session->settings.career.has_value();
}

}  // namespace

bool offers_change(const Multiplayer& mp) { return !in_career_mission(mp); }

namespace {

// The server refuses every change in a career mission: the vehicle is the
// only one.
constexpr const char* mission_cost = "One life: one vehicle each, never replaced.";

std::optional<std::string> cost_in(net::Mode mode) {
  switch (mode) {
    case net::Mode::FreeForAll:
    case net::Mode::Teams:
      return "It counts as giving up your vehicle (a death, and a kill for whoever hit you last); the new tank comes "
             "after the usual 5 s. Not within 20 s of your vehicle appearing.";
    case net::Mode::WaveDefence:
      return "It counts as giving up your vehicle: between waves the new tank comes at once; during a wave it costs one "
             "of the shared lives (or waits for the wave to end).";
    case net::Mode::AttackDefence:
      return "It counts as giving up your vehicle: the new tank comes with your side's next reinforcements.";
    case net::Mode::Sandbox: return "Sandbox: the new tank comes at once, as often as you like. It is not a death.";
    case net::Mode::BossBattle:
      return "It counts as giving up your vehicle: it costs one of the shared lives, and the new tank comes after 5 s "
             "(or waits for the boss battle to end if none is left).";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> change_cost(const Multiplayer& mp) {
  if (!mp.client || !mp.client->session) return std::nullopt;
  if (in_career_mission(mp)) return mission_cost;
  return cost_in(mp.client->session->settings.mode);
}

std::vector<std::string> every_change_cost() {
  std::vector<std::string> out{mission_cost};
  for (const net::Mode mode : {net::Mode::FreeForAll, net::Mode::Teams, net::Mode::WaveDefence,
                               net::Mode::AttackDefence, net::Mode::Sandbox, net::Mode::BossBattle})
    if (std::optional<std::string> text = cost_in(mode)) out.push_back(std::move(*text));
  return out;
}

std::optional<std::string> end_label(const Multiplayer& mp) {
  if (!mp.client) return std::nullopt;
  // A mission played alone ends by its own rules, or is left, which asks
  // first and pays nothing; ended from the menu, it would be paid by the
  // score of that moment.
  if (solo_game(mp) == std::optional<std::string>("mission")) return std::nullopt;
  if (mp.client->session && mp.client->session->settings.mode == net::Mode::Sandbox)
    return mp.skirmish ? "End the battle now" : "End the sandbox for everyone";
  if (mp.client->lobby.host != mp.client->you) return std::nullopt;
  return mp.skirmish ? "End the battle now" : "End the match for everyone";
}

std::optional<std::string> solo_game(const Multiplayer& mp) {
  if (!mp.skirmish) return std::nullopt;
  // A mission played alone runs on a private server as a skirmish does,
  // but the player is in the career, not in a skirmish: its server plays
  // the mission from the start, in the lobby and in the match alike.
  const bool mission = in_career_mission(mp) || (mp.client && mp.client->lobby.settings.career);
  return mission ? "mission" : "skirmish";
}

std::string leave_label(const Multiplayer& mp) {
  if (const std::optional<std::string> solo = solo_game(mp)) return "Leave the " + *solo;
  return mp.server ? "Disconnect (stops your server)" : "Disconnect";
}

const char* bot_names_label(options_ui::BotNames names) {
  switch (names) {
    case options_ui::BotNames::Always: return "always";
    case options_ui::BotNames::MySide: return "only on my side";
    case options_ui::BotNames::Never: return "never";
  }
  return "always";
}

std::vector<std::pair<std::string, std::string>> key_rows(const Multiplayer& mp) {
  const bool change = offers_change(mp);
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [keys, meaning] : tutorial_ui::match_keys())
    if (change || keys != tutorial_ui::change_tank_keys) out.emplace_back(controls::shown(keys), meaning);
  return out;
}

void back(Multiplayer& mp) { mp.menu_open = false; }

void end_match(Multiplayer& mp) {
  if (mp.client) mp.client->send(net::ClientMsg{net::ClientMsg::EndMatch{}});
  mp.menu_open = false;
}

void choose_bot_names(Multiplayer& mp, options_ui::BotNames names) {
  options_ui::Options o = mp.remembered.options;
  o.bot_names = names;
  mp.set_options(o);
}

void open_options(Multiplayer& mp) { mp.options_open = true; }

}  // namespace client::menu
