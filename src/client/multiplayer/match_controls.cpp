// The match as the player sees and steers it: the view of the world copy
// with the units slid between server states, the frame's input turned into
// controls and messages, and the player's own turrets turned toward the aim
// ahead of the server's answer.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "client/drawings/turret_modes.hpp"
#include "client/drive/drive_state.hpp"
#include "client/multiplayer/menu.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "net/client/session.hpp"
#include "net/protocol/client_msg.hpp"
#include "sim/career/missions.hpp"
#include "sim/world/world.hpp"

namespace client {

namespace {

// The art of a unit without a slot was made from no design.
constexpr std::uint64_t mc_no_design = std::numeric_limits<std::uint64_t>::max();

// A unit beyond the slots gets the no-design mark, so its art is rebuilt once a slot with a design
// appears at its index.
std::uint64_t mc_slot_design(const net::Session& s, std::size_t i) {
  return i < s.slots.size() ? s.slots[i].design : mc_no_design;
}

// The player's slot: the index of the slot the player's id holds.
std::optional<std::size_t> mc_own_slot(const net::Client& c) {
  // `i` indexes the slots, and the callers use it as the unit's index in the world too, so slots
  // and units must keep the same order.
  if (!c.session) return std::nullopt;
  for (std::size_t i = 0; i < c.session->slots.size(); ++i)
    if (c.session->slots[i].player == c.you) return i;
  return std::nullopt;
}

// The name of the round selected for the unit's first main gun.
std::optional<std::string> mc_main_round(const sim::Unit& u) {
  for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g) {
    // Only the first gun marked main counts: if it has no shell selected the result is none, even
    // when a later main gun has one.
    if (!u.vehicle.guns[g].main) continue;
    if (g < u.shells.size() && u.shells[g]) return u.shells[g]->name;
    return std::nullopt;
  }
  return std::nullopt;
}

// The unit whose turrets and plates are the player's in the view: the one
// it follows.
const sim::Unit* mc_view_unit(const DriveState* view) { return view ? view->shown() : nullptr; }

}  // namespace

// Brings the drawn world up to date for one frame: picks the unit to follow, feeds the smoother,
// copies the server's state if it changed, then lays smoothed poses and the aim prediction on top.
// These go into the view's own world, so `replica.world` stays as the server sent it. The view is
// dropped when there is no session or no unit to follow, but kept when the unit's index is past
// the copied units.
DriveState* Multiplayer::refresh_view(std::optional<sim::Vec2> aim) {
  if (!client) return nullptr;
  const double now = clock;
  std::optional<std::size_t> follow;
  if (out_of_career()) follow = watched_unit();
  else follow = mc_own_slot(*client);
  if (!client->session || !follow) {
    view.reset();
    return nullptr;
  }
  const net::Session& s = *client->session;
  const sim::World& copy = s.replica.world;
  if (*follow >= copy.units.size()) return nullptr;

  smoother.take(copy, now);

  if (!view) {
    view = std::make_unique<DriveState>(DriveState::remote(sim::World(copy), *follow));
    art_designs.clear();
    for (std::size_t i = 0; i < copy.units.size(); ++i) art_designs.push_back(mc_slot_design(s, i));
  } else if (view->world->tick == copy.tick && view->world->units.size() == copy.units.size()) {
    // This tick is copied already, so only the followed unit may differ. Poses written by earlier
    // frames are replaced further down.
    view->viewer = Viewer{Viewer::Follow{*follow}};
  } else {
    *view->world = copy;
    view->viewer = Viewer{Viewer::Follow{*follow}};
    const std::size_t n = copy.units.size();
    // `view->art` and `art_designs` run parallel to the units. Surplus entries are cut first; then
    // a unit keeps its art while its slot's design number is unchanged, which avoids rebuilding it
    // for each new server state.
    if (view->art.size() > n) view->art.erase(view->art.begin() + static_cast<std::ptrdiff_t>(n), view->art.end());
    if (art_designs.size() > n) art_designs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t d = mc_slot_design(s, i);
      if (i < view->art.size() && i < art_designs.size()) {
        if (art_designs[i] == d) continue;
        view->art[i] = UnitArt::of(copy.units[i].vehicle);
        art_designs[i] = d;
      } else {
        view->art.push_back(UnitArt::of(copy.units[i].vehicle));
        art_designs.resize(view->art.size(), mc_no_design);
        art_designs[i] = d;
      }
    }
  }

  // Which round the main guns load, whenever it changes.
  const std::optional<std::string> round = mc_main_round(view->world->units[*follow]);
  // Compared with the last announced name, so the feed gets one line per change. Forgetting the
  // name while no round is selected lets the same round be announced again afterwards.
  if (round && round != main_gun_round) {
    feed.push(fmt::format("Main guns: {}", *round), now, true);
    main_gun_round = round;
  } else if (!round) {
    main_gun_round.reset();
  }

  view->offers_change_tank = menu::offers_change(*this);
  view->outcome_told = s.decided.has_value();
  view->goal.reset();
  if (s.settings.career && s.settings.mode == net::Mode::Teams)
    if (const std::optional<sim::Mission> m = sim::career::missions::mission(s.settings.career->mission))
      if (std::holds_alternative<sim::MissionKind::Destroy>(m->kind.value))
        view->goal = DriveState::Goal{m->title, m->kind.describe()};
  sim::World& w = *view->world;
  // Units without a slot keep the default and count as bots.
  view->bots.assign(w.units.size(), true);
  for (std::size_t i = 0; i < w.units.size() && i < s.slots.size(); ++i) view->bots[i] = s.slots[i].bot;
  for (std::size_t i = 0; i < w.units.size() && i < smoother.to.size(); ++i) {
    // Replaces the raw server pose with the smoothed one. This has to come before `aim_view`,
    // which turns the mounts onward from these angles.
    const UnitPose p = smoother.sample(i, now);
    sim::Unit& u = w.units[i];
    u.pose.pos = p.pos;
    u.pose.angle = p.angle;
    for (std::size_t m = 0; m < u.mounts.size() && m < p.mounts.size(); ++m) u.mounts[m].angle = p.mounts[m];
  }
  aim_view(aim);
  return view.get();
}

void Multiplayer::aim_view(std::optional<sim::Vec2> aim) {
  // How far the drawn turrets run ahead, in seconds: the round trip, or 0.05 while none is
  // measured, plus the smoother's interval. A round-trip count of 80000 gives 0.08; with an
  // interval of 0.05 the lead is 0.13.
  double lead = 0.05;
  if (client && client->round_trip) lead = static_cast<double>(client->round_trip->count()) / 1e6;
  if (!view) return;
  lead += smoother.interval;

  // The key states come from the controls last sent, not from the keyboard, so scripted driving
  // shows too. Positive steer is left, matching the sign used in `drive`.
  view->aim = aim;
  view->forward = sent_controls.throttle > 0.0;
  view->back = sent_controls.throttle < 0.0;
  view->left = sent_controls.steer > 0.0;
  view->right = sent_controls.steer < 0.0;
  view->fire = sent_controls.fire;
  view->fire_secondary = sent_controls.fire_secondary;

  if (!client || !aim) return;
  const std::optional<std::size_t> mine = mc_own_slot(*client);
  const std::size_t followed = view->shown_unit();
  // Only the player's own unit is turned ahead. A unit that is merely watched keeps the smoothed
  // server angles.
  if (!mine || *mine != followed || followed >= view->world->units.size()) return;
  sim::Unit& u = view->world->units[followed];
  if (u.immobile() || u.is_knocked_out()) return;

  // `refresh_view` sets the mounts to the smoothed angles before this runs, so the turn is one
  // lead's worth and does not add up over frames. With a lead of 0.13 and a mount speed of 0.5 the
  // step is at most 0.065. The cap at 0.25 s keeps a slow connection from swinging turrets far
  // ahead.
  const double dt = std::clamp(lead, 0.0, 0.25);
  const bool takes_auto = u.brain.is<sim::Brain::Player>() || u.brain.is<sim::Brain::Hunter>();
  for (std::size_t k = 0; k < u.mounts.size() && k < u.vehicle.mounts.size(); ++k) {
    const sim::CompiledMount& cm = u.vehicle.mounts[k];
    if (cm.guns.empty() || !(cm.speed > 0.0)) continue;
    bool laid = false;
    for (const sim::CrewMember& m : u.crew_members) {
      const auto* lay = std::get_if<sim::Task::Lay>(&m.task.value);
      if (lay && lay->mount == k && u.at_post(m)) laid = true;
    }
    // A mount with no crew member at his post laying it is left where the server has it, and so is
    // one on automatic, since it does not follow the player's aim.
    if (!laid) continue;
    if (takes_auto && u.auto_ && u.auto_->automatic(k)) continue;
    const double target = cm.traverse.clamp(u.bearing_from_mount(k, *aim));
    u.mounts[k].angle = cm.traverse.step(u.mounts[k].angle, target, cm.speed * dt);
  }
}

// Turns one frame's input into what is sent, and returns the controls sent or none. An open menu
// or chat line mutes the keys, but controls still go out, so the vehicle gets zero throttle rather
// than its last order.
std::optional<sim::Controls> Multiplayer::drive(const MatchInput& in) {
  const bool blocked = menu_open || chat.open;
  const auto pressed = [&](bool key) { return key && !blocked; };

  if (out_of_career()) {
    const std::vector<std::size_t> list = watchable();
    if (pressed(in.restart) && !list.empty()) {
      const std::optional<std::size_t> now = watched_unit();
      const auto at = now ? std::find(list.begin(), list.end(), *now) : list.end();
      // Steps to the next watchable unit and wraps round: with 2, 5 and 7 in the list, 7 leads to
      // 2. A unit no longer in the list leads to the first.
      watching = at == list.end() ? list.front() : (at + 1 == list.end() ? list.front() : *(at + 1));
    }
    if (!client) return std::nullopt;
    sent_controls = sim::Controls{};
    client->send_controls(sent_controls);
    return sent_controls;
  }

  bool give_up = false;
  // Forgets a first press once giving up is not possible, so that it cannot count as half of a
  // later confirmation.
  if (!may_give_up()) give_up_at.reset();
  else if (pressed(in.restart)) {
    // A second press within 3 s confirms. A later one counts as a new first press: presses at 10
    // and 14 s do nothing, and one at 16 s then gives up.
    if (give_up_at && clock - *give_up_at <= 3.0) {
      give_up_at.reset();
      give_up = true;
    } else {
      give_up_at = clock;
    }
  }
  if (!client || !client->session) return std::nullopt;

  sim::Controls c;
  if (scripted_controls) {
    c = *scripted_controls;
  } else {
    const auto key = [&](bool k) { return pressed(k) ? 1.0 : 0.0; };
    c.aim = in.aim;
    // Opposite keys cancel out: forward and back together give 1 - 1 = 0.
    c.throttle = key(in.forward) - key(in.back);
    c.steer = key(in.left) - key(in.right);
    c.fire = pressed(in.fire);
    c.fire_secondary = pressed(in.fire_secondary);
  }
  client->send_controls(c);
  sent_controls = c;

  if (pressed(in.next_shell)) client->send(net::ClientMsg{net::ClientMsg::CycleShell{}});
  if (give_up) client->send(net::ClientMsg{net::ClientMsg::Respawn{}});
  if (pressed(in.auto_turrets) || pressed(in.hold_fire)) {
    if (const sim::Unit* u = mc_view_unit(view.get())) {
      const std::vector<turret_modes::TurretCmd> cmds =
          turret_modes::key_commands(*u, pressed(in.auto_turrets), pressed(in.hold_fire));
      turret_cmds(cmds);
    }
  }
  return c;
}

void Multiplayer::turret_cmds(std::span<const turret_modes::TurretCmd> commands) {
  if (!client || !client->session || commands.empty()) return;
  for (const turret_modes::TurretCmd& cmd : commands) {
    if (const auto* m = std::get_if<turret_modes::TurretCmd::SetMode>(&cmd.value))
      client->send(net::ClientMsg{net::ClientMsg::MountMode{
          m->mount, m->automatic ? sim::MountMode::Automatic : sim::MountMode::Player}});
    else if (const auto* h = std::get_if<turret_modes::TurretCmd::HoldFire>(&cmd.value))
      client->send(net::ClientMsg{net::ClientMsg::HoldFire{h->on}});
  }
  // Tells the player at once, from the unit as the view has it now, without waiting for the
  // server's answer.
  if (const sim::Unit* u = mc_view_unit(view.get()))
    if (std::optional<std::string> said = turret_modes::describe_all(*u, commands)) feed.push(std::move(*said), clock, true);
}

}  // namespace client
