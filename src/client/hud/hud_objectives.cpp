// What a battle with rules asks of the player: the centred objective plate
// and, once the battle is decided, the result plate; both seen from the
// viewer's team.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "sim/scenario/scenario.hpp"
#include "sim/world/unit.hpp"
#include "sim/world/world.hpp"

namespace client::hud {

using painter::Across;
using painter::Down;
using painter::Painter;
using painter::Rgba;

namespace {

struct ObjectiveLine {
  std::string text;
  Rgba colour;
};

Rgba objective_colour(std::uint8_t level) {
  constexpr std::array<Rgba, 4> by_level{hud_plate::light, hud_plate::green, hud_plate::amber, hud_plate::red};
  return by_level[std::min<std::uint8_t>(level, 3)];
}

// Whole seconds, the ceiling of a value clamped at 0.
long long whole_seconds(double s) { return static_cast<long long>(std::ceil(std::max(s, 0.0))); }
std::string clock_of(double s) {
  const long long w = whole_seconds(s);
  return w < 60 ? fmt::format("{}", w) : fmt::format("{}:{:02}", w / 60, w % 60);
}

std::vector<ObjectiveLine> objective_lines(const sim::World& world, const sim::Scenario& sc, std::uint8_t team,
                                           std::size_t shown) {
  std::vector<ObjectiveLine> out;
  const double t = world.time;
  const auto add = [&](std::string text, std::uint8_t level) { out.push_back({std::move(text), objective_colour(level)}); };
  const auto zone_line = [&] {
    auto [text, level] = sc.zone_line(team);
    add(std::move(text), level);
  };
  const auto lives_line = [&](std::uint32_t lives) {
    if (team == 0 && !sc.single_life) add(fmt::format("Lives left: {}", lives), lives == 0 ? 3 : 0);
  };
  if (const sim::WaveDefence* w = sc.rules.wave_defence()) {
    out.push_back({"Wave defence", hud_plate::muted});
    const std::string suffix = w->settings.waves > 0 ? fmt::format(" of {}", w->settings.waves) : " (endless)";
    if (const auto* b = std::get_if<sim::WavePhase::BuildUp>(&w->phase.value)) {
      add(fmt::format("First wave in {} s", whole_seconds(b->until - t)), 2);
    } else if (const auto* wave = std::get_if<sim::WavePhase::Wave>(&w->phase.value)) {
      add(fmt::format("Wave {}{}", w->wave, suffix), 0);
      std::uint32_t left = w->wave_size;
      if (!(t - wave->started < 3.0)) {
        left = 0;
        for (const sim::Tracked& u : sc.units) left += u.team == 1 && u.in_fight ? 1 : 0;
      }
      add(fmt::format("Raiders left: {}", left), left == 0 ? 1 : 0);
      if (w->hunting && left > 0) add("Last raiders located: hunt them down", 2);
    } else if (const auto* br = std::get_if<sim::WavePhase::Breather>(&w->phase.value)) {
      add(fmt::format("Wave {}{} beaten", w->wave, suffix), 1);
      add(fmt::format("Next wave in {} s", whole_seconds(br->until - t)), 2);
    }
    if (w->lost_at) add(fmt::format("Zone LOST: retake it within {} s!", whole_seconds(*w->lost_at + 20 - t)), 3);
    else zone_line();
    lives_line(w->lives);
  } else if (const sim::AttackDefence* a = sc.rules.attack_defence()) {
    out.push_back({"Attack and defence", hud_plate::muted});
    const std::uint8_t attackers = a->settings.attackers != 0 ? 1 : 0;
    add(team == attackers ? "Attack: take the zone" : team == 1 - attackers ? "Defend the zone" : "Attack and defence", 0);
    if (a->overtime) {
      add("OVERTIME", 3);
    } else {
      const double left = sc.started + a->settings.time_limit - t;
      add(fmt::format("Time left {}", clock_of(left)), left < 60 ? 2 : 0);
    }
    zone_line();
  } else if (const sim::BossBattle* b = sc.rules.boss_battle()) {
    out.push_back({"Boss battle", hud_plate::muted});
    const std::string& name = b->settings.name;
    if (const auto* up = std::get_if<sim::BossPhase::BuildUp>(&b->phase.value)) {
      add(fmt::format("The {} comes in {} s", name, whole_seconds(up->until - t)), 2);
    } else if (const auto* fight = std::get_if<sim::BossPhase::Fight>(&b->phase.value)) {
      const sim::BossStatus& s = b->status;
      if (!s.mounts.empty()) {
        const auto working = static_cast<std::size_t>(
            std::count_if(s.mounts.begin(), s.mounts.end(), [](const auto& m) { return m.second; }));
        const auto engines = static_cast<std::size_t>(std::count_if(s.engines.begin(), s.engines.end(), [](const sim::Flag& f) { return f.on; }));
        add(fmt::format("{}: {} of {} guns, {} of {} engines, crew {} of {}", name, working, s.mounts.size(), engines,
                        s.engines.size(), s.crew.first, s.crew.second),
            2 * working <= s.mounts.size() ? 1 : 0);
        if (!s.moving) add("The boss cannot move", 1);
        if (b->silent_since) add("The boss's guns are silent", 1);
      } else {
        add(fmt::format("Boss: {}", name), 0);
      }
      if (b->settings.time_limit > 0) {
        const double left = fight->started + b->settings.time_limit - t;
        add(fmt::format("Time left {}", clock_of(left)), left < 60 ? 2 : 0);
      } else {
        add(fmt::format("Time {}", clock_of(t - fight->started)), 0);
      }
    }
    lives_line(b->lives);
  }
  if (!sc.outcome && shown < sc.units.size() && !sc.units[shown].in_fight) {
    const sim::Tracked& me = sc.units[shown];
    if (me.waiting) out.push_back({"You are out: back when this wave is beaten", hud_plate::amber});
    else if (me.respawn_at && *me.respawn_at > t)
      out.push_back({fmt::format("You are out: back in {} s", whole_seconds(*me.respawn_at - t)), hud_plate::amber});
  }
  return out;
}

}  // namespace

std::vector<Piece> objective_pieces(Painter& painter, const DriveState& drive) {
  std::vector<Piece> out;
  const sim::World& world = *drive.world;
  if (!world.scenario) return out;
  const sim::Scenario& sc = *world.scenario;
  const std::uint8_t team = drive.viewing_team().value_or(drive.own_side());
  std::vector<ObjectiveLine> lines = objective_lines(world, sc, team, drive.shown_unit());
  Piece objective;
  objective.want.name = "objective";
  objective.want.anchor = Anchor::Top;
  objective.want.priority = 85;
  objective.order = 0;
  float widest = 0;
  for (const ObjectiveLine& l : lines) widest = std::max(widest, hud_plate::text_width(painter, l.text, 15));
  objective.want.offer(Form::Full, {20 + widest, static_cast<float>(lines.size()) * 19 + 10});
  std::vector<ObjectiveLine> compact;
  if (lines.size() >= 2) {
    compact.push_back(lines[1]);
    objective.want.offer(Form::Small, {20 + hud_plate::text_width(painter, lines[1].text, 15), 29});
  }
  const std::optional<double> progress =
      sc.zone.capturing && sc.zone.progress > 0 ? std::optional<double>(sc.zone.progress) : std::nullopt;
  const bool ours = sc.zone.capturing == team;
  objective.paint = [lines = std::move(lines), compact = std::move(compact), progress, ours](Painter& p, const Rect& r,
                                                                                           Form form) {
    p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 5, Rgba{0, 0, 0, 185});
    if (progress)
      p.fill_rect({r.left + 4, r.bottom - 4}, {r.left + 4 + static_cast<float>(*progress) * (r.width() - 8), r.bottom - 1},
                  1, ours ? Rgba{110, 175, 235, 255} : Rgba{235, 110, 95, 255});
    const std::vector<ObjectiveLine>& shown = form == Form::Full ? lines : compact;
    for (std::size_t i = 0; i < shown.size(); ++i)
      p.text({(r.left + r.right) / 2, r.top + 5 + 19 * static_cast<float>(i)}, {Across::Centre, Down::Top}, 15,
             shown[i].colour, hud_plate::clip_text(p, shown[i].text, r.width() - 8, 15));
  };
  out.push_back(std::move(objective));
  if (sc.outcome) {
    const bool won = sc.outcome->winner == team;
    const std::string title = won ? "VICTORY" : "DEFEAT";
    const std::string summary = sc.outcome->summary;
    const Rgba text = won ? hud_plate::green : hud_plate::red;
    const Rgba panel = won ? Rgba{9, 36, 14, 230} : Rgba{36, 7, 7, 230};
    Piece result;
    result.want.name = "result";
    result.want.anchor = Anchor::Centre;
    result.want.priority = 95;
    result.order = 1;
    result.want.offer(Form::Full, {std::max(std::max(hud_plate::text_width(painter, title, 32),
                                                     hud_plate::text_width(painter, summary, 16)) + 60,
                                            420.0f),
                                   96});
    const std::string small = fmt::format("{}: {}", title, summary);
    result.want.offer(Form::Small, {hud_plate::text_width(painter, small, 16) + 30, 32});
    result.paint = [title, summary, small, text, panel](Painter& p, const Rect& r, Form form) {
      p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 6, panel);
      p.rect({r.left, r.top}, {r.right, r.bottom}, 6, {2, text});
      const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      if (form == Form::Full) {
        p.text({cx, cy - 16}, {Across::Centre, Down::Centre}, 32, text, title);
        p.text({cx, cy + 24}, {Across::Centre, Down::Centre}, 16, hud_plate::light, summary);
      } else {
        p.text({cx, cy}, {Across::Centre, Down::Centre}, 16, text, small);
      }
    };
    out.push_back(std::move(result));
  }
  return out;
}

}  // namespace client::hud
