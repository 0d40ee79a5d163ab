// What a battle with rules asks of the player: the centred objective plate,
// during a boss battle a plate with a small drawing of the boss and what of
// it still works, and once the battle is decided the result plate; all seen
// from the viewer's team.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "client/drive/pointers.hpp"
#include "client/hud/hud_frame.hpp"
#include "net/protocol/match_clock.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/scenario/returns.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/unit/unit.hpp"
#include "sim/world/world.hpp"
#include "sim/core/format.hpp"

namespace client::hud {

using painter::Across;
using painter::Down;
using painter::Painter;
using painter::Rgba;

namespace {

struct ObjectiveLine {
  std::string text;
  Rgba colour;
  // Said in every form of the plate: the time, the lives, where the zone,
  // the boss or the enemy lies, being out.
  bool kept = false;
};

Rgba objective_colour(std::uint8_t level) {
  constexpr std::array<Rgba, 4> by_level{hud_plate::light, hud_plate::green, hud_plate::amber, hud_plate::red};
  return by_level[std::min<std::uint8_t>(level, 3)];
}

// The match clock's one rounding, which the banners and the results share.
using net::match_clock::whole_seconds;
std::string clock_of(double s) { return net::match_clock::text_of(s); }

// The way from the shown unit to what lies off the view, as its pointer
// at the view's edge reads it: "Zone 216 m north-east", "Boss 163 m north".
std::string way_of(std::string_view what, const drive_ui::Target& t) {
  return fmt::format("{} {} {}", what, t.distance, t.compass);
}

// Where the zone and the boss lie while they are off the view; whether an
// enemy the team does not see contests the zone, and where the team last
// saw one there while that lies off the view.
struct Away {
  std::optional<drive_ui::Target> zone, boss, sighting;
  bool unseen_contest = false;
};

std::vector<ObjectiveLine> objective_lines(const sim::World& world, const sim::Scenario& sc, std::uint8_t team,
                                           std::size_t shown, const Away& away) {
  std::vector<ObjectiveLine> out;
  const double t = world.time;
  const auto add = [&](std::string text, std::uint8_t level, bool kept = false) {
    out.push_back({std::move(text), objective_colour(level), kept});
  };
  const auto where = [&] {
    if (away.zone) add(way_of("Zone", *away.zone), 0, true);
  };
  // Contested by a side the team does not see there: said so, and where
  // to look, the pointer's way, else the zone's.
  const auto zone_line = [&] {
    auto [text, level] = sc.zone_line(team);
    // Where nothing on the map shows why, the line is said in every form.
    const bool unseen = away.unseen_contest && sc.zone.present.size() > 1;
    if (unseen) text = "Zone contested by an enemy not seen";
    add(std::move(text), level, unseen);
    if (away.unseen_contest && away.sighting) add(way_of("Enemy last seen", *away.sighting), 0, true);
    else where();
  };
  // The lives are the spares: none left while the vehicle still fights
  // means this is the last, not that the battle is lost. What losing it
  // brings is the rule the battle applies when it leaves the fight.
  const auto lives_line = [&](std::uint32_t lives) {
    if (team != 0 || sc.single_life) return;
    const bool fighting = shown < sc.units.size() && sc.units[shown].in_fight && sc.units[shown].team == team;
    if (lives == 0 && fighting) {
      using When = sim::scenario::Return::When;
      const When next = sim::scenario::on_leaving(sc, sc.units[shown], t).when;
      if (next == When::Never) return add("Last vehicle: no lives after this one", 2, true);
      // A wave's defender waits for its end only while another fights on:
      // the last one lost loses the battle there and then.
      if (next == When::AfterWave && sim::scenario::only_defender_left(sc.units, shown, t))
        return add("Last defender, no lives left: losing it ends the battle", 2, true);
      if (next == When::AfterWave) return add("No lives left: a lost vehicle waits for the wave's end", 2, true);
    }
    add(fmt::format("Lives left: {}", lives), lives == 0 ? 3 : 0, true);
  };
  if (const sim::WaveDefence* w = sc.rules.wave_defence()) {
    out.push_back({"Wave defence", hud_plate::muted});
    const std::string suffix = w->settings.waves > 0 ? fmt::format(" of {}", w->settings.waves) : " (endless)";
    if (const auto* b = std::get_if<sim::WavePhase::BuildUp>(&w->phase.value)) {
      add(fmt::format("First wave in {} s", whole_seconds(b->until - t)), 2, true);
    } else if (const auto* wave = std::get_if<sim::WavePhase::Wave>(&w->phase.value)) {
      add(fmt::format("Wave {}{}", w->wave, suffix), 0, true);
      std::uint32_t left = w->wave_size;
      if (!(t - wave->started < 3.0)) {
        left = 0;
        for (const sim::Tracked& u : sc.units) left += u.team == 1 && u.in_fight ? 1 : 0;
      }
      add(fmt::format("Raiders left: {}", left), left == 0 ? 1 : 0);
      if (w->hunting && left > 0) add(sim::WaveDefence::hunt_text(left), 2);
    } else if (const auto* br = std::get_if<sim::WavePhase::Breather>(&w->phase.value)) {
      add(fmt::format("Wave {}{} beaten", w->wave, suffix), 1, true);
      add(fmt::format("Next wave in {} s", whole_seconds(br->until - t)), 2, true);
    }
    if (w->lost_at) {
      add(fmt::format("Zone LOST: retake it within {} s!", whole_seconds(*w->lost_at + 20 - t)), 3, true);
      where();
    } else {
      zone_line();
    }
    lives_line(w->lives);
  } else if (const sim::AttackDefence* a = sc.rules.attack_defence()) {
    out.push_back({"Attack and defence", hud_plate::muted});
    const std::uint8_t attackers = a->settings.attackers != 0 ? 1 : 0;
    add(team == attackers ? "Attack: take the zone" : team == 1 - attackers ? "Defend the zone" : "Attack and defence", 0,
        true);
    if (a->overtime) {
      add("OVERTIME", 3, true);
    } else {
      const double left = sc.started + a->settings.time_limit - t;
      add(fmt::format("Time left {}", clock_of(left)), left < 60 ? 2 : 0, true);
    }
    zone_line();
  } else if (const sim::BossBattle* b = sc.rules.boss_battle()) {
    out.push_back({"Boss battle", hud_plate::muted});
    const std::string& name = b->settings.name;
    if (const auto* up = std::get_if<sim::BossPhase::BuildUp>(&b->phase.value)) {
      add(fmt::format("The {} comes in {} s", name, whole_seconds(up->until - t)), 2, true);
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
        add(fmt::format("Time left {}", clock_of(left)), left < 60 ? 2 : 0, true);
      } else {
        add(fmt::format("Time {}", clock_of(t - fight->started)), 0, true);
      }
    }
    lives_line(b->lives);
    if (away.boss) add(way_of("Boss", *away.boss), 0, true);
  }
  if (!sc.outcome && shown < sc.units.size() && !sc.units[shown].in_fight) {
    const sim::Tracked& me = sc.units[shown];
    if (me.waiting) out.push_back({"You are out: back when this wave is beaten", hud_plate::amber, true});
    else if (me.respawn_at && *me.respawn_at > t)
      out.push_back({fmt::format("You are out: back in {} s", whole_seconds(*me.respawn_at - t)), hud_plate::amber, true});
  }
  return out;
}


// ---- The boss plate ----------------------------------------------------------------------

// A part's state as the boss status tells it.
enum class BossMark : std::uint8_t { Broken, Working, Unknown };

BossMark boss_mark(const std::vector<sim::Flag>& flags, std::size_t i) {
  if (i >= flags.size()) return BossMark::Unknown;
  return flags[i].on ? BossMark::Working : BossMark::Broken;
}

Rgba boss_mark_colour(BossMark m) {
  switch (m) {
    case BossMark::Working: return Rgba{110, 220, 130, 255};
    case BossMark::Broken: return Rgba{235, 90, 80, 255};
    case BossMark::Unknown: break;
  }
  return Rgba{110, 114, 122, 255};
}

// The same colour at 45 % opacity, premultiplied.
Rgba boss_mark_shade(BossMark m) {
  switch (m) {
    case BossMark::Working: return Rgba{50, 99, 59, 115};
    case BossMark::Broken: return Rgba{106, 41, 36, 115};
    case BossMark::Unknown: break;
  }
  return Rgba{50, 51, 55, 115};
}

struct BossShape {
  std::array<sim::Vec2, 4> outline;
  BossMark mark = BossMark::Unknown;
};

struct BossDrawing {
  std::string name;
  std::array<sim::Vec2, 4> hull{};
  std::vector<BossShape> tracks, engines;
  std::vector<std::pair<sim::Vec2, BossMark>> guns;  // gun mounts' pivots
  std::pair<std::uint32_t, std::uint32_t> crew{0, 0};
  std::size_t guns_working = 0;
  double since_seen = 0.0;
  bool seen = false, stale = false, moving = true, out = false;
};

void paint_boss(const BossDrawing& b, Painter& p, const Rect& r) {
  p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 5, Rgba{0, 0, 0, 185});
  p.text({r.left + 8, r.top + 5}, {Across::Left, Down::Top}, 14, hud_plate::light,
         hud_plate::clip_text(p, b.name, r.width() - 12, 14));
  // The drawing, fitted to its area by the hull and the tracks.
  const float ax0 = r.left + 8, ay0 = r.top + 26, ax1 = r.right - 78, ay1 = r.bottom - 22;
  sim::Vec2 lo = b.hull[0], hi = b.hull[0];
  const auto widen = [&](const sim::Vec2& q) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  };
  for (const sim::Vec2& q : b.hull) widen(q);
  for (const BossShape& t : b.tracks)
    for (const sim::Vec2& q : t.outline) widen(q);
  const double scale = std::min((ax1 - ax0) / std::max(hi.x - lo.x, 0.1), (ay1 - ay0) / std::max(hi.y - lo.y, 0.1));
  const double acx = (ax0 + ax1) / 2.0, acy = (ay0 + ay1) / 2.0;
  const double bcx = (lo.x + hi.x) / 2.0, bcy = (lo.y + hi.y) / 2.0;
  const auto at = [&](const sim::Vec2& q) {
    return painter::Point{static_cast<float>(acx + (q.x - bcx) * scale), static_cast<float>(acy - (q.y - bcy) * scale)};
  };
  const auto placed = [&](const std::array<sim::Vec2, 4>& quad) {
    std::array<painter::Point, 4> out;
    for (std::size_t k = 0; k < 4; ++k) out[k] = at(quad[k]);
    return out;
  };
  const Rgba black{0, 0, 0, 255};
  p.polygon(placed(b.hull), Rgba{70, 76, 86, 255}, {1, hud_plate::muted});
  for (const BossShape& t : b.tracks) p.polygon(placed(t.outline), boss_mark_shade(t.mark), {1, boss_mark_colour(t.mark)});
  for (const BossShape& e : b.engines) p.polygon(placed(e.outline), boss_mark_colour(e.mark), {1, black});
  for (const auto& [pivot, mark] : b.guns) {
    p.disc(at(pivot), 3.2f, boss_mark_colour(mark));
    p.circle(at(pivot), 3.2f, {1, black});
  }
  // What still works, in a column at the right.
  const float cx = r.right - 72;
  const painter::Anchor top_left{Across::Left, Down::Top};
  if (b.seen) p.text({cx, r.top + 28}, top_left, 13, hud_plate::light, fmt::format("crew {}/{}", b.crew.first, b.crew.second));
  else p.text({cx, r.top + 28}, top_left, 13, hud_plate::muted, "not seen");
  p.text({cx, r.top + 44}, top_left, 13, b.guns_working > 0 ? hud_plate::light : Rgba{235, 90, 80, 255},
         fmt::format("guns {}/{}", b.guns_working, b.guns.size()));
  if (b.out) p.text({cx, r.top + 60}, top_left, 13, hud_plate::green, "knocked out");
  else if (!b.moving) p.text({cx, r.top + 60}, top_left, 13, hud_plate::green, "cannot move");
  if (b.stale)
    p.text({r.left + 8, r.bottom - 5}, {Across::Left, Down::Bottom}, 12, hud_plate::amber,
           fmt::format("last seen {} s ago", sim::fixed(b.since_seen, 0)));
}

}  // namespace

std::optional<Piece> boss_piece(Painter& painter, const DriveState& drive) {
  const sim::World& world = *drive.world;
  if (!world.scenario) return std::nullopt;
  const sim::BossBattle* battle = world.scenario->rules.boss_battle();
  if (!battle || !battle->boss || *battle->boss >= world.units.size()) return std::nullopt;
  const sim::Vehicle& v = world.units[static_cast<std::size_t>(*battle->boss)].vehicle;
  const sim::BossStatus& s = battle->status;
  BossDrawing b;
  b.name = battle->settings.name;
  b.hull = v.outline;
  for (std::size_t i = 0; i < v.tracks.size(); ++i) b.tracks.push_back({v.tracks[i].outline(), boss_mark(s.tracks, i)});
  for (std::size_t i = 0; i < v.engines.size(); ++i)
    b.engines.push_back({v.engines[i].outline(), boss_mark(s.engines, i)});
  // The status lists the mounts that carry a gun, in mount order.
  for (const sim::CompiledMount& m : v.mounts) {
    if (m.guns.empty()) continue;
    const std::size_t k = b.guns.size();
    const BossMark mark = k < s.mounts.size() ? (s.mounts[k].second ? BossMark::Working : BossMark::Broken)
                                              : BossMark::Unknown;
    b.guns_working += mark == BossMark::Working ? 1 : 0;
    b.guns.emplace_back(m.pivot, mark);
  }
  b.crew = s.crew;
  b.seen = s.seen_at > 0.0 || !s.mounts.empty();
  b.since_seen = world.time - s.seen_at;
  b.stale = b.seen && b.since_seen > 2.0;
  b.moving = !b.seen || s.moving;
  b.out = b.seen && s.out;

  Piece piece;
  piece.want.name = "boss";
  piece.want.anchor = Anchor::TopRight;
  piece.want.priority = 75;
  piece.order = 0;
  piece.want.offer(Form::Full, {210, 116});
  std::string small = fmt::format("{}: {} of {} guns", b.name, b.guns_working, b.guns.size());
  piece.want.offer(Form::Small, {hud_plate::text_width(painter, small, 14) + 16, 26});
  piece.paint = [b = std::move(b), small = std::move(small)](Painter& p, const Rect& r, Form form) {
    if (form == Form::Full) {
      paint_boss(b, p, r);
      return;
    }
    p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 5, Rgba{0, 0, 0, 185});
    p.text({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, {Across::Centre, Down::Centre}, 14, hud_plate::light,
           hud_plate::clip_text(p, small, r.width() - 8, 14));
  };
  return piece;
}

namespace {

// A career mission fought with no rules: its title, what it asks, the
// enemies still in the fight and, while the nearest enemy the team sees is
// off the view, its way, as the zone's way reads on the rules' plate.
std::vector<ObjectiveLine> goal_lines(const DriveState& drive, const Rect& screen, const draw::ScreenMap* view) {
  std::vector<ObjectiveLine> out;
  const auto add = [&](std::string text, std::uint8_t level) { out.push_back({std::move(text), objective_colour(level)}); };
  out.push_back({drive.goal->title, hud_plate::muted});
  add(drive.goal->objective, 0);
  out.back().kept = true;
  const std::uint8_t own = drive.own_side();
  std::size_t left = 0;
  for (const sim::Unit& u : drive.world->units) left += u.team != own && !u.cleared && !u.is_knocked_out() ? 1 : 0;
  add(fmt::format("Enemies left: {}", left), left == 0 ? 1 : 0);
  out.back().kept = true;
  if (view)
    for (const drive_ui::Target& t : drive_ui::off_view(drive, screen, *view))
      if (t.kind == drive_ui::Target::Kind::Enemy) {
        add(way_of("Enemy", t), 0);
        out.back().kept = true;
        break;
      }
  return out;
}

// The objective plate of these lines, with the zone's capture bar while a
// capture is under way. The player must always see it: it is never hidden,
// and its small form keeps the lines said in every form (the first after
// the title where none is).
Piece objective_plate(Painter& painter, std::vector<ObjectiveLine> lines, std::optional<double> progress, bool ours) {
  Piece objective;
  objective.want.name = "objective";
  objective.want.anchor = Anchor::Top;
  objective.want.priority = 85;
  objective.want.kept = true;
  objective.order = 0;
  const auto size_of = [&](const std::vector<ObjectiveLine>& shown) {
    float widest = 0;
    for (const ObjectiveLine& l : shown) widest = std::max(widest, hud_plate::text_width(painter, l.text, 15));
    return hud_layout::Size{20 + widest, static_cast<float>(shown.size()) * 19 + 10};
  };
  objective.want.offer(Form::Full, size_of(lines));
  std::vector<ObjectiveLine> compact;
  if (lines.size() >= 2) {
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (lines[i].kept) compact.push_back(lines[i]);
    if (compact.empty()) compact.push_back(lines[1]);
    objective.want.offer(Form::Small, size_of(compact));
  }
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
  return objective;
}

}  // namespace

std::vector<Piece> objective_pieces(Painter& painter, const DriveState& drive, const Rect& screen,
                                    const draw::ScreenMap* view) {
  std::vector<Piece> out;
  const sim::World& world = *drive.world;
  if (!world.scenario) {
    if (drive.goal) out.push_back(objective_plate(painter, goal_lines(drive, screen, view), std::nullopt, false));
    return out;
  }
  const sim::Scenario& sc = *world.scenario;
  const std::uint8_t team = drive.viewing_team().value_or(drive.own_side());
  Away away;
  if (view)
    for (drive_ui::Target& t : drive_ui::off_view(drive, screen, *view)) {
      if (t.kind == drive_ui::Target::Kind::Zone) away.zone = std::move(t);
      else if (t.kind == drive_ui::Target::Kind::Boss) away.boss = std::move(t);
      else if (t.kind == drive_ui::Target::Kind::Sighting) away.sighting = std::move(t);
    }
  away.unseen_contest = drive_ui::unseen_contest(drive).has_value();
  std::vector<ObjectiveLine> lines = objective_lines(world, sc, team, drive.shown_unit(), away);
  const std::optional<double> progress =
      sc.zone.capturing && sc.zone.progress > 0 ? std::optional<double>(sc.zone.progress) : std::nullopt;
  out.push_back(objective_plate(painter, std::move(lines), progress, sc.zone.capturing == team));
  if (std::optional<Piece> boss = boss_piece(painter, drive)) out.push_back(std::move(*boss));
  // Said once: by the view's banner where it tells the outcome, else here.
  if (sc.outcome && !drive.outcome_told) {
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
