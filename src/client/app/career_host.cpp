// The career in the frame: the card the server hears, the career mission in
// play and its payout, the Career screen with the actions it asks for
// (playing a mission alone on a server of this game's own, hosting one,
// opening a design, leaving, judging the saved designs), what the career
// refuses in the designer, and the prepared career scenes.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/career/career_scenes.hpp"
#include "client/career/career_ui.hpp"
#include "client/multiplayer/screens.hpp"
#include "client/multiplayer/screens_ui.hpp"
#include "net/admission/admission.hpp"
#include "net/career/career.hpp"
#include "net/lobby/lobby.hpp"
#include "net/protocol/client_msg.hpp"
#include "net/server/host.hpp"
#include "sim/career/gate.hpp"
#include "sim/career/research.hpp"
#include "sim/career/starter.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"

namespace client::app {

namespace {

// A sentence for the career screen's status line, in red.
void career_error(CareerState& career, std::string text) {
  career.message = std::move(text);
  career.message_is_error = true;
}

// The design chosen on the Missions page as the lobby's pick, named as it
// was chosen there: a saved design by its name, a starter as the career's
// starter, the designer's as the designer's. A mission played alone and one
// hosted bring it alike.
DesignPick chosen_pick(const Choice& choice) {
  const bool saved = choice.source == "saved";
  DesignPick pick = DesignPick::make(saved ? std::optional<std::string>(choice.name) : std::nullopt, *choice.text);
  if (choice.source == "starter") pick.starter = choice.name;
  return pick;
}

}  // namespace

// ---- Every frame ----------------------------------------------------------------------

void TavroselApp::career_upkeep(Shell& shell) {
  for (const InputEvent& e : shell.input().events())
    if (const auto* f = std::get_if<FocusEvent>(&e)) career.focused = f->focused;

  // The card: the multiplayer state sends it whenever it changes, in the
  // frame a career lobby is first heard of, before the screens offer it a
  // design.
  mp.career_card = career.card();
  mp.send_career();

  // The mission in play: taken from a lobby's running match that plays one,
  // forgotten without a connection, paid when the results arrive. On the
  // private server of a mission played alone (the session the multiplayer
  // state leaves with its screen) it is left again when the mission ends,
  // also after "Play again".
  if (!career.playing && career.current && mp.client && mp.client->session && !mp.results) {
    if (const auto& named = mp.client->lobby.settings.career)
      if (auto mission = sim::career::missions::mission(named->mission)) {
        career.playing = std::move(*mission);
        career.playing_alone = mp.skirmish;
      }
  }
  if (career.playing) {
    if (!mp.client) {
      // Left before its results: nothing is paid, and the player is told so.
      // One played alone comes back to the Career screen, as one that ends
      // does, where the status line is not shown: its header says it in
      // short, beside the mission's page.
      status = fmt::format("Mission '{}' left before its end: it paid nothing", career.playing->title);
      if (career.playing_alone) {
        open_career_screen();
        career.message = "Left early: it paid nothing";
        career.message_is_error = false;
      }
      // The last result was the mission before: "Last result" showed that
      // earlier win beside the news that this one paid nothing.
      career.outcome.reset();
      career.playing.reset();
      career.playing_alone = false;
    } else if (mp.results) {
      const sim::Mission mission = *career.playing;
      const bool alone = career.playing_alone;
      career.finish(mission, *mp.results, mp.client->you);
      career.playing_alone = false;
      if (alone) mp.leave();
      status = fmt::format("Mission '{}' over: +{} RP", mission.title, career.outcome ? career.outcome->gained : 0);
    }
  }

  if (mp.career_request) {
    mp.career_request = false;
    open_career_screen();
  }
  remember_career();
}

void TavroselApp::remember_career() {
  // A change made later in a frame (the top bar's checkbox, the Problems
  // window's Stop, a design opened from the Missions page) is written at the
  // start of the next.
  std::optional<remembered::CareerInUse> now;
  if (std::optional<std::string> file = career.file_in_use()) now = remembered::CareerInUse{std::move(*file), career.checks};
  if (now == mp.remembered.career) return;
  mp.remembered.career = std::move(now);
  mp.save_remembered();
}

void TavroselApp::open_career_screen() {
  career.open = true;
  // The Missions page's enemies are drawn from the stock vehicles' prices:
  // they are worked out from now, while the player looks at the screen.
  (void)career.stock_priced();
  career.needs_judging = true;
  career.refresh_list();
  if (!career.current) career.page = Page::Careers;
  else if (career.page == Page::LastResult && !career.outcome) career.page = Page::Missions;
}

// ---- The screen and its actions ----------------------------------------------------------

void TavroselApp::career_screen(Shell& shell) {
  career.in_game = mp.client.has_value();
  career.lobby_host = mp.client && mp.client->lobby.host && *mp.client->lobby.host == mp.client->you;
  career.played_alone = mp.client && mp.skirmish;
  const career_ui::Action action = career_ui::show(career, faces);
  // The Missions page judges the designs about once a second, and shows its
  // enemy as soon as the stock vehicles are priced.
  if (career.page == Page::Missions) {
    if (career.stock_priced()) shell.request_repaint_after(std::chrono::seconds(1));
    else shell.request_repaint_after(std::chrono::milliseconds(50));
  }
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, career_ui::Action::PlayAlone>) {
          play_mission_alone();
        } else if constexpr (std::is_same_v<A, career_ui::Action::Host>) {
          host_mission();
        } else if constexpr (std::is_same_v<A, career_ui::Action::Open>) {
          open_career_design(*a.text);
        } else if constexpr (std::is_same_v<A, career_ui::Action::Back>) {
          career.open = false;
          if (mp.stop_question == Stopping::PlayAlone) mp.stop_question.reset();
          if (!mp.client) mode = Mode::Design;
        } else if constexpr (std::is_same_v<A, career_ui::Action::Judge>) {
          career.judge_designs(designs_dir, editor.design.to_json(), editor::list_designs(designs_dir));
        }
      },
      action.value);
  // Playing alone while friends are in the game hosted here waits for the
  // host's answer.
  if (mp_ui::stop_question(mp, Stopping::PlayAlone)) play_mission_alone(true);
}

void TavroselApp::play_mission_alone(bool asked) {
  const std::optional<sim::Mission> mission =
      career.selected ? sim::career::missions::mission(*career.selected) : std::nullopt;
  const Choice* choice = career.chosen_fit();
  const std::optional<sim::CareerCard> card = career.card();
  if (!mission || !choice || !card) return;
  const std::string design = *choice->text;
  const net::MatchSettings settings = net::settings_for(*mission, false, 1);
  auto accepted = net::check_design(design);
  if (!accepted) return career_error(career, fmt::format("This design cannot fight: {}", accepted.error()));
  if (auto refused = net::career_refusal(*accepted, card))
    return career_error(career, fmt::format("This design cannot go: {}", *refused));

  // Checked before anything is left: a refused design leaves the lobby the
  // player is in untouched. Friends in a game hosted here would lose it: the
  // host is asked first.
  if (!asked && !screens::stops_nobody_else(mp, Stopping::PlayAlone)) return;
  mp.leave();
  net::ServerConfig config = net::ServerConfig::local_config();
  config.name = "Career";
  config.settings = settings;
  config.record_dir = mp.replays_dir();
  config.speed = mp.skirmish_speed;
  auto started = net::spawn_local(std::move(config));
  if (!started) return career_error(career, started.error());
  auto name = net::lobby::check_name(mp.remembered.name);
  auto joined = net::Client::connect(fmt::format("127.0.0.1:{}", started->addr.port()),
                                     name ? *name : std::string("You"), std::nullopt);
  // Dropping the handle of a server no one could join stops it.
  if (!joined) return career_error(career, joined.error());
  joined->send(net::ClientMsg{net::ClientMsg::Career{card}});
  joined->submit_design(design);
  joined->set_settings(settings);
  joined->send(net::ClientMsg{net::ClientMsg::Start{}});

  mp.career_card = card;
  mp.sent_card = card;
  mp.verdict = ServerVerdict{ServerVerdict::Waiting{}};
  DesignPick pick = chosen_pick(*choice);
  pick.judge(settings.budget);
  mp.pick = std::move(pick);
  mp.client = std::move(*joined);
  mp.server = std::move(*started);
  mp.showing = true;
  mp.skirmish = true;  // played alone: the multiplayer screen goes with the private server
  mp.error.reset();

  career.note_used();
  career.playing = *mission;
  career.playing_alone = true;
  career.open = false;
  career.message.reset();
}

void TavroselApp::host_mission() {
  const std::optional<sim::Mission> mission =
      career.selected ? sim::career::missions::mission(*career.selected) : std::nullopt;
  const std::optional<sim::CareerCard> card = career.card();
  if (!mission || !card) return;
  mp.career_card = card;
  const net::MatchSettings settings = net::settings_for(*mission, false, 1);
  // The design chosen for the mission goes to the lobby with it, after the
  // card and the settings it is judged by, and is judged here by those
  // settings too (not by the lobby's, which they replace); without one
  // that fits, the lobby offers the designer's as usual.
  const Choice* choice = career.chosen_fit();
  if (mp.client) {
    const net::LobbyState& lobby = mp.client->lobby;
    if (!lobby.host || *lobby.host != mp.client->you)
      return career_error(career, "Only the host of the lobby chooses its mission");
    // The card ahead of the mission, so that the host's design is judged
    // against the career from the first.
    if (mp.sent_card != card) {
      mp.client->send(net::ClientMsg{net::ClientMsg::Career{card}});
      mp.sent_card = card;
    }
    mp.client->set_settings(settings);
    mp.career_asked = true;
    if (choice) mp.offer_design(chosen_pick(*choice), settings);
  } else {
    mp.host();
    if (mp.error) return career_error(career, *mp.error);
    mp.settings_on_connect = settings;
    if (choice) mp.pick_on_connect = chosen_pick(*choice);
  }
  mp.showing = true;
  career.note_used();
  career.open = false;
  career.message.reset();
}

void TavroselApp::open_career_design(const std::string& text) {
  auto design = sim::Blueprint::from_json(text);
  if (!design) return career_error(career, fmt::format("That design cannot be read: {}", design.error()));
  const std::string name = design->name;
  replace_design(std::move(*design));
  career.open = false;
  career.checks = true;
  mode = Mode::Design;
  designer.windows.show("problems");
  status = fmt::format("'{}': Problems says what the career has not researched", name);
}

void TavroselApp::follow_career_in_ammo() {
  std::optional<ammo::CareerLink> wanted;
  if (career.checks && career.current)
    wanted = ammo::CareerLink{sim::Research::from_bought(career.current->bought), *career.current};
  if (wanted != ammo.career) ammo.career = std::move(wanted);
}

void TavroselApp::open_research_page(std::string node) {
  open_career_screen();
  career.page = Page::Research;
  career.focus = std::move(node);
}

std::vector<std::string> TavroselApp::career_locks() const {
  if (!career.checks || !career.current) return {};
  const sim::Research research = sim::Research::from_bought(career.current->bought);
  std::vector<std::string> lines;
  for (const sim::gate::Lock& lock : sim::gate::allowed_with(editor.design, editor.compiled.vehicle, research))
    lines.push_back(lock.text);
  if (price.breakdown)
    if (auto over = net::budget_refusal(price.breakdown->items, research.budget)) {
      for (std::size_t at = over->find("this match allows"); at != std::string::npos; at = over->find("this match allows"))
        over->replace(at, std::string_view("this match allows").size(), "the career allows");
      lines.push_back(std::move(*over));
    }
  return lines;
}
}  // namespace client::app
