// The pieces of the drive view in their fixed order: the performance line,
// the alarms, the paused label, the knocked-out notice, the scale's room,
// then the plates (vehicle, guns, crew, parts, repairs, stores, units), the
// activity dial, the battle log, the turret plate and the key legend.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/ui/perf.hpp"
#include "client/drawings/crew_ui.hpp"
#include "client/drawings/moving_off.hpp"
#include "client/drawings/stores_ui.hpp"
#include "client/drawings/turret_modes.hpp"
#include "client/drawings/wheels_ui.hpp"
#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/platform/controls.hpp"
#include "client/hud/hit_piece.hpp"
#include "sim/automation/automation.hpp"
#include "sim/automation/build.hpp"
#include "sim/automation/state.hpp"
#include "sim/automation/status.hpp"
#include "sim/core/utf8.hpp"
#include "sim/design/mount.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/fittings/door_status.hpp"
#include "sim/shell/shell.hpp"
#include "sim/unit/unit.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/world/world.hpp"
#include "client/editor/units.hpp"
#include "sim/core/format.hpp"

namespace client::hud {

using hud_plate::amber;
using hud_plate::green;
using hud_plate::light;
using hud_plate::muted;
using hud_plate::red;
using painter::Painter;
using painter::Rgba;

namespace {

using Rows = std::vector<Row>;

Row title_row(std::string t) { return {Row::Title{std::move(t)}}; }
Row text_row(std::string t, Rgba c) { return {Row::Text{std::move(t), c}}; }
Row detail_row(std::string t, Rgba c) { return {Row::Detail{std::move(t), c}}; }
// Text rows of a plate that width, the text broken at words to fit them.
void add_wrapped(Rows& rows, Painter& painter, std::string_view text, Rgba c, float width) {
  for (std::string& line : hud_plate::wrap_text(painter, text, width - 18, 13))
    rows.push_back(text_row(std::move(line), c));
}

// The width of a plate `width` wide whose bars' label column is widened
// until every bar's label fits it, all the bars alike, the plate growing by
// as much so that the bars keep their length, to `most` at most; a label
// still too long is cut by the plate, with the ellipsis.
float fit_bar_labels(Painter& painter, Rows& rows, float width, float most) {
  float extra = 0;
  for (const Row& row : rows)
    if (const auto* bar = std::get_if<Row::Bar>(&row.value))
      extra = std::max(extra, hud_plate::text_width(painter, bar->label, 12) + 4 - bar->label_width);
  extra = std::clamp(std::ceil(extra), 0.0f, std::max(most - width, 0.0f));
  if (extra <= 0) return width;
  for (Row& row : rows)
    if (auto* bar = std::get_if<Row::Bar>(&row.value)) bar->label_width += extra;
  return width + extra;
}

// The widest a plate may be in its column of the screen.
float column_room(const Rect& screen, Anchor anchor) { return std::floor(hud_layout::zone(screen, anchor).width()); }

// Kilograms of scrap aboard as every plate writes them: whole kilograms
// rounded down, so that a load short of the bins' room never reads as much
// as it, or more; with the room beside it when the bins set one.
std::string scrap_held_text(const sim::Unit& u, bool with_room) {
  const double have = std::max(u.available_scrap(), 0.0), cap = u.scrap_capacity();
  const auto down = [](double kg, int places) {
    const double scale = std::pow(10.0, places);
    return sim::grouped(std::floor(kg * scale + 1e-6) / scale, places);
  };
  // A decimal more while a load short of the room would read as the room.
  int places = 0;
  while (places < 2 && have < cap - 1e-9 && down(have, places) == down(cap, places)) ++places;
  return with_room && cap > 0 ? fmt::format("{} / {} kg", down(have, places), down(cap, places))
                              : fmt::format("{} kg", down(have, places));
}

double plate_fuel(const sim::Unit& u) {
  double f = 0;
  for (double l : u.stores.fuel) f += l;
  return f;
}

Piece perf_piece(Painter& painter) {
  perf::IN_HUD = true;
  const perf::Snapshot s = perf::snapshot(perf::meter());
  const std::string line = s.line();
  const perf::Colour c = perf::colour_of(s);
  const Rgba colour = c == perf::Colour::Red ? red : c == perf::Colour::Amber ? amber : muted;
  std::string second;
  Piece piece;
  piece.want.name = "perf";
  piece.want.anchor = Anchor::BottomRight;
  piece.want.priority = 97;
  // The read-out stays in its corner, as it stands on every other screen:
  // stepping past the units the layout keeps clear, it floated up the
  // screen over the attack's zone.
  piece.want.fixed = true;
  piece.order = -1;
  const float w1 = hud_plate::text_width(painter, line, 11);
  piece.want.offer(Form::Small, {w1 + 20, 21});
  if (perf::MODE == perf::PerfMode::Detailed) {
    second = fmt::format("world {} ms (fog {})   HUD {} ms   interface {} ms", sim::fixed(s.world, 1),
                         sim::fixed(s.fog, 1),
                         sim::fixed(s.hud_time, 1), sim::fixed(s.interface, 1));
    piece.want.offer(Form::Full, {std::max(w1, hud_plate::text_width(painter, second, 11)) + 20, 44});
  }
  // A line on a plate of its own, as the corner read-out draws it: the
  // text centred and cut 8 points short of either edge.
  const auto plate = [](Painter& p, float top, float bottom, const Rect& r, Rgba tint, const std::string& text) {
    p.fill_rect({r.left, top}, {r.right, bottom}, 5, hud_plate::plate_fill);
    using painter::Across, painter::Down;
    p.text({(r.left + r.right) / 2, (top + bottom) / 2}, {Across::Centre, Down::Centre}, 11, tint,
           hud_plate::clip_text(p, text, r.width() - 16, 11));
  };
  piece.paint = [line, second, colour, plate](Painter& p, const Rect& r, Form form) {
    if (form != Form::Full || second.empty()) return plate(p, r.top, r.bottom, r, colour, line);
    const float middle = (r.top + r.bottom) / 2;
    plate(p, r.top, middle, r, colour, line);
    plate(p, middle, r.bottom, r, muted, second);
  };
  return piece;
}

Piece knocked_out_piece() {
  Piece piece;
  piece.want.name = "knocked-out";
  piece.want.anchor = Anchor::Centre;
  piece.want.priority = 96;
  piece.order = 0;
  piece.want.offer(Form::Full, {380, 80});
  piece.want.offer(Form::Small, {300, 30});
  piece.paint = [](Painter& p, const Rect& r, Form form) {
    p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 6, Rgba{35, 7, 7, 225});
    p.rect({r.left, r.top}, {r.right, r.bottom}, 6, {2, red});
    const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    using painter::Across, painter::Down;
    if (form == Form::Full) {
      p.text({cx, cy - 12}, {Across::Centre, Down::Centre}, 28, red, "KNOCKED OUT");
      p.text({cx, cy + 20}, {Across::Centre, Down::Centre}, 16, light, "R to restart");
    } else {
      p.text({cx, cy}, {Across::Centre, Down::Centre}, 15, red, "KNOCKED OUT - R to restart");
    }
  };
  return piece;
}

// The speed and the throttle are signed readings: at rest they read +0.
std::string signed_whole(double v) { return sim::signed_reading(v, 0); }

Piece vehicle_plate(Painter& painter, const DriveState& drive, const sim::Unit& u) {
  const double kmh = (u.velocity.x * std::cos(u.pose.angle) + u.velocity.y * std::sin(u.pose.angle)) * 3.6;
  std::string speed = fmt::format("{} km/h", signed_whole(kmh));
  const std::optional<double> limit = wheels_ui::speed_limit_kmh(u);
  if (limit) speed = fmt::format("{} (tyres: {} km/h at most)", speed, sim::fixed(*limit, 0));
  const double throttle = (static_cast<int>(drive.forward) - static_cast<int>(drive.back)) * 100.0;
  const double P = u.power_generated();
  const auto share = [&](double used) { return P > 0 ? std::clamp(used / P, 0.0, 1.0) : 0.0; };
  const auto kw = [](double w) { return fmt::format("{} kW", sim::fixed(w > 0 ? w / 1000 : 0.0, 0)); };
  Rows full{title_row(u.name),
            text_row(fmt::format("Speed {}     throttle {}%", speed, signed_whole(throttle)), limit ? amber : light),
            {Row::Bar{"Tracks", kw(u.drive_power_used), share(u.drive_power_used), Rgba{90, 170, 230, 255}, 100, light}},
            {Row::Bar{"Mounts", kw(u.mount_power_used), share(u.mount_power_used), Rgba{230, 170, 80, 255}, 100, light}},
            text_row(fmt::format("Power available {}", kw(P)), P > 0 ? muted : red)};
  Rows medium{text_row(fmt::format("{}   {}", u.name, speed), light)};
  Rows small = medium;
  if (P <= 0 && !u.vehicle.engines.empty()) medium.push_back(text_row("No power: the engines have stopped", red));
  // Why it stands with the throttle open, where the power would not say.
  if (const std::optional<std::string> stuck = moving_off::stuck_line(u)) {
    full.push_back(text_row(*stuck, red));
    medium.push_back(text_row(*stuck, red));
  }
  // Why it stands with a drive key held: in its way, in every form, as the
  // speed alone read "+0 km/h" with nothing to say why.
  float wf = 290.0f;
  if (const std::optional<moving_off::Blocked> way = drive.blocked()) {
    const Row line = text_row(moving_off::blocked_line(*way), amber);
    for (Rows* rows : {&full, &medium, &small}) rows->push_back(line);
    wf = std::max(wf, hud_plate::rows_width(painter, std::span(&line, 1), 150));
  }
  const float wm = hud_plate::rows_width(painter, medium, 150), ws = hud_plate::rows_width(painter, small, 150);
  return Piece::plate("vehicle", Anchor::TopLeft, 55, 0, std::pair{std::move(full), wf},
                      std::pair{std::move(medium), wm}, std::pair{std::move(small), ws});
}

bool drive_player_or_hunter_brain(const sim::Unit& u) {
  return std::holds_alternative<sim::Brain::Player>(u.brain.value) ||
         std::holds_alternative<sim::Brain::Hunter>(u.brain.value);
}

Rgba health_tone(double h) {
  return h >= 0.9995 ? muted : h > 0.6 ? green : h > 0.25 ? amber : red;
}

struct LoadLine {
  std::string text;
  int level = 0;  // 0 muted, 1 pale blue, 2 amber, 3 red; 2 and 3 also in the medium form
};

Rgba load_line_colour(int level) {
  return level == 0 ? muted : level == 1 ? Rgba{170, 210, 240, 255} : level == 2 ? amber : red;
}

bool chain_ends_at_breech(const sim::Chain& c) {
  if (c.links.empty()) return false;
  const auto* arm = std::get_if<sim::Link::Arm>(&c.links.back().value);
  return arm && std::holds_alternative<sim::Spot::Breech>(arm->to.value);
}

// The text broken into lines of at most 40 characters, at arrows when it has
// any (every later piece led by "→ "), else at spaces.
std::vector<std::string> chain_wrap(const std::string& text) {
  constexpr std::string_view arrow = " → ";
  const bool arrows = text.find(arrow) != std::string::npos;
  const std::string_view sep = arrows ? arrow : std::string_view(" ");
  std::vector<std::string> pieces;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(sep, from);
    std::string piece = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (arrows && !pieces.empty()) piece = "→ " + piece;
    pieces.push_back(std::move(piece));
    if (at == std::string::npos) break;
    from = at + sep.size();
  }
  std::vector<std::string> lines;
  for (std::string& piece : pieces) {
    if (!lines.empty() && sim::utf8::count(lines.back()) + sim::utf8::count(piece) + 1 <= 40)
      lines.back() += " " + piece;
    else
      lines.push_back(std::move(piece));
  }
  return lines;
}

std::string loader_word(const sim::Vehicle& v, const sim::CrewRole& role, std::size_t gun) {
  return std::visit(
      [&](const auto& r) -> std::string {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, sim::CrewRole::Driver>) return "driver";
        else if constexpr (std::is_same_v<R, sim::CrewRole::Gunner>) return "gunner";
        else if constexpr (std::is_same_v<R, sim::CrewRole::Loader>)
          return r.mount < v.mounts.size() && r.gun < v.mounts[r.mount].guns.size() &&
                         v.mounts[r.mount].guns[r.gun] == gun
                     ? "loader"
                     : "the other loader";
        else if constexpr (std::is_same_v<R, sim::CrewRole::Commander>) return "commander";
        else return "spare hand";
      },
      role.value);
}

// What the crew and the machinery do to load gun g: the loading line, the
// chain lines and the rounds on their way.
std::vector<LoadLine> loading_lines(const sim::Unit& u, std::size_t g) {
  std::vector<LoadLine> out;
  const sim::Vehicle& v = u.vehicle;
  if (g >= v.guns.size()) return out;
  const bool autoloader = std::holds_alternative<sim::Feed::Autoloader>(v.guns[g].gun.feed.value);
  const double cal = v.guns[g].gun.caliber;
  const bool heavy = sim::mount::loading_time(cal, 16000.0 * cal * cal * cal) >= 0.5;
  const bool limited = u.stores.ammo_limited;
  const sim::Chain* live = g < u.automation.chains.size() && u.automation.chains[g] ? &*u.automation.chains[g] : nullptr;
  const bool machines = live && chain_ends_at_breech(*live);
  const auto alive = [](const sim::CrewMember& m) { return m.health > 0; };
  const sim::CrewMember* carrier = nullptr;
  const sim::CrewMember* loader = nullptr;
  for (const sim::CrewMember& m : u.crew_members) {
    if (!carrier && alive(m) && m.carrying && m.carrying->gun == g) carrier = &m;
    const auto* load = std::get_if<sim::Task::Load>(&m.task.value);
    if (!loader && alive(m) && load && load->gun == g) loader = &m;
  }
  const std::string name = loader ? loader_word(v, loader->role, g) : std::string("loader");
  std::optional<std::size_t> fetch_rack;
  if (loader && loader->goal)
    if (const auto* near = std::get_if<sim::crew::Goal::Near>(&loader->goal->value))
      if (const auto* rack = std::get_if<sim::Thing::Rack>(&near->thing.value)) fetch_rack = rack->index;
  const bool walks = loader && (!loader->path.empty() || !loader->legs.empty());
  const double remaining = g < u.reload.size() ? u.reload[g] : 0.0;
  const bool working = g < u.guns.size() && !u.guns[g].broken;
  if (!machines && !autoloader && working && g < u.gun_service.size()) {
    const sim::GunService& svc = u.gun_service[g];
    const bool breech_empty = std::holds_alternative<sim::Breech::Empty>(svc.breech.value);
    const auto carrier_walk = [&] { return sim::fixed(crew_ui::remaining_walk(u, *carrier), 1); };
    if (heavy) {
      const bool ramming = remaining > 0 && svc.ram > 0 && remaining <= svc.ram + 1e-9;
      if (remaining > 0 && svc.ram > 0 && remaining > svc.ram + 1e-9) {
        out.push_back({"clearing the breech", 0});
      } else if (ramming || (limited && breech_empty && remaining <= 0)) {
        bool rammer = false;
        for (const sim::CrewMember& m : u.crew_members) {
          const auto* load = std::get_if<sim::Task::Load>(&m.task.value);
          if (alive(m) && load && load->gun == g && m.path.empty() && m.legs.empty() && !m.carrying &&
              u.reach_of(m, sim::Thing{sim::Thing::Breech{g}}) <= 0.600000001)
            rammer = true;
        }
        if (rammer && (!limited || svc.staged != 0)) out.push_back({fmt::format("{} ramming the round", name), 1});
        else if (carrier) out.push_back({fmt::format("round on its way: {} m to go", carrier_walk()), 1});
        else if (fetch_rack)
          out.push_back({fmt::format("{} fetching a round from {}", name, crew_ui::rack_name(v.racks, *fetch_rack)), 1});
        else if (loader && walks) out.push_back({fmt::format("{} coming to the breech", name), 1});
        else if (limited && svc.staged == 0 && !u.round_source(g)) out.push_back({"no round within reach", 3});
        else out.push_back({"no loader: the gun waits", 3});
      } else if (remaining <= 0 && limited) {
        if (svc.staged != 0) out.push_back({"next round at the breech", 0});
        else if (carrier) out.push_back({fmt::format("next round on its way: {} m to go", carrier_walk()), 1});
        else if (fetch_rack) out.push_back({crew_ui::fetching_line(v.racks, name, *fetch_rack).first, 1});
      }
    } else if (limited && svc.staged == 0) {
      if (carrier) out.push_back({"a belt on its way", 1});
      else if (u.round_source(g)) out.push_back({"no belt at the gun", 2});
    }
  }
  if ((v.arms.empty() && v.rails.empty()) || autoloader || !heavy || !limited) return out;
  std::string prefix = "machines: ";
  int level = 0;
  if (!machines) {
    prefix = "by hand: ";
    const sim::AutomationLayout& layout = sim::automation::layout(v);
    if (g < layout.chains.size())
      for (const sim::Candidate& c : layout.chains[g])
        if (chain_ends_at_breech(c.chain)) level = 2;
  }
  std::string chain;
  if (live) {
    std::vector<std::string> parts;
    parts.push_back(live->rack < v.racks.size() ? v.racks[live->rack].rack.name
                                                : fmt::format("rack {}", live->rack + 1));
    for (const sim::Link& link : live->links) {
      if (const auto* a = std::get_if<sim::Link::Arm>(&link.value))
        parts.push_back(a->arm < v.arms.size() ? v.arms[a->arm].name : "arm");
      else if (const auto* r = std::get_if<sim::Link::Rail>(&link.value))
        parts.push_back(r->rail < v.rails.size() ? v.rails[r->rail].rail.name : "rail");
      else parts.push_back("loader");
    }
    parts.push_back("breech");
    chain = fmt::format("{}", fmt::join(parts, " → "));
  } else if (const std::optional<sim::RoundSource> src = u.round_source(g)) {
    chain = fmt::format("{} → loader → breech", src->rack < v.racks.size() ? v.racks[src->rack].rack.name : "");
  } else {
    chain = "nothing to load";
  }
  for (std::string& line : chain_wrap(prefix + chain)) out.push_back({std::move(line), level});
  std::uint32_t on_way = 0;
  std::vector<std::string> carriers;
  for (const sim::ArmStatus& a : u.arm_statuses())
    if (a.serving == g && a.holding) on_way += a.holding->second, carriers.push_back(a.name);
  for (const sim::CartStatus& c : u.cart_statuses())
    if (c.serving == g && c.load) on_way += c.load->second, carriers.push_back(c.rail);
  if (on_way > 0)
    out.push_back({fmt::format("{} round{} on the way ({})", on_way, on_way == 1 ? "" : "s", fmt::join(carriers, ", ")), 1});
  return out;
}

// Whether the guns stand on more than one mount.
bool on_several_mounts(const std::vector<GunStatus>& guns) {
  return std::any_of(guns.begin(), guns.end(), [&](const GunStatus& g) { return g.mount != guns.front().mount; });
}

std::optional<Piece> guns_plate(Painter& painter, const Rect& screen, const DriveState& drive, const sim::Unit& u) {
  const std::vector<GunStatus> guns = drive.guns();
  if (guns.empty()) return std::nullopt;
  Rows full{title_row("Guns   (L left button, R right button)")}, medium;
  int out_of_action = 0, ready = 0, loading = 0;
  // On guns of several mounts, each mount's guns under its name, as the
  // turrets plate names it: a twin gun carrier's rows read "L 37 mm AP"
  // and "R 7.92 mm ball" twice over with nothing to say which turret's
  // they were. A row of its own rather than the name in each gun's label,
  // which at 1024 x 640 widened the plate into the banners beside it.
  const bool named = on_several_mounts(guns);
  std::optional<std::size_t> last_mount;
  for (const GunStatus& g : guns) {
    if (named && g.mount != last_mount) {
      const std::string name = g.mount_name.empty() ? fmt::format("mount {}", g.mount + 1) : g.mount_name;
      full.push_back(text_row(name, muted));
      medium.push_back(text_row(name, muted));
      last_mount = g.mount;
    }
    const std::optional<stores_ui::GunRounds> rounds = stores_ui::gun_rounds(u, g.gun);
    full.push_back(gun_bar(g, rounds, 92, true));
    if (g.working) {
      std::string notes = fmt::format("health {}%", sim::fixed(g.health * 100, 0));
      if (g.effect < 0.9995) {
        const double slow = 1.0 / std::max(g.effect, 0.05);
        notes += g.holes ? fmt::format(", reload x{} (holes: {})", sim::fixed(slow, 2), *g.holes)
                         : fmt::format(", reload x{}", sim::fixed(slow, 2));
      }
      full.push_back(detail_row(std::move(notes), health_tone(g.health)));
    }
    if (const std::optional<sim::Scatter> sc = u.scatter(g.gun)) {
      double automatic = 1.0;
      if (drive_player_or_hunter_brain(u) && u.auto_ && g.mount < u.auto_->modes.size() &&
          u.auto_->modes[g.mount] == sim::MountMode::Automatic)
        automatic = 5.0;
      std::vector<std::string> why;
      const auto note = [&](std::string_view label, double f) {
        if (f > 1.05) why.push_back(fmt::format("{} x{}", label, sim::fixed(f, 1)));
      };
      note("moving", sc->motion), note("damaged", sc->condition), note("rapid fire", sc->haste);
      note("automatic", automatic);
      full.push_back(detail_row(fmt::format("scatter {} mrad{}", sim::fixed(sc->total * automatic * 1000, 1),
                                            why.empty() ? std::string() : fmt::format(" ({})", fmt::join(why, ", "))),
                                muted));
    }
    medium.push_back(gun_bar(g, rounds, 84, false));
    for (LoadLine& line : loading_lines(u, g.gun)) {
      if (line.level >= 2) medium.push_back(detail_row(line.text, load_line_colour(line.level)));
      full.push_back(detail_row(std::move(line.text), load_line_colour(line.level)));
    }
    if (!g.working || g.crewless || g.out_of_fight || (rounds && rounds->of_calibre == 0)) ++out_of_action;
    else if (g.reload_left_s <= 0) ++ready;
    else ++loading;
  }
  std::vector<std::string> parts;
  if (ready > 0) parts.push_back(fmt::format("{} ready", ready));
  if (loading > 0) parts.push_back(fmt::format("{} loading", loading));
  if (out_of_action > 0) parts.push_back(fmt::format("{} out of action", out_of_action));
  Rows small{text_row(fmt::format("Guns: {}", fmt::join(parts, ", ")), out_of_action > 0 ? amber : light)};
  const float ws = hud_plate::rows_width(painter, small, 150);
  const float room = column_room(screen, Anchor::TopLeft);
  const float wf = fit_bar_labels(painter, full, 290, room), wm = fit_bar_labels(painter, medium, 220, room);
  return Piece::plate("guns", Anchor::TopLeft, 70, 1, std::pair{std::move(full), wf}, std::pair{std::move(medium), wm},
                      std::pair{std::move(small), ws});
}

std::optional<Piece> crew_piece(Painter& painter, const Rect& screen, const sim::Unit& u) {
  if (u.crew_members.empty()) return std::nullopt;
  // One dot per roster line, in the colour the roster gives its role.
  const std::vector<crew_ui::RosterLine> roster = crew_ui::roster(u);
  Row::Dots dots{"Crew", {}, "", muted};
  for (const crew_ui::RosterLine& line : roster) {
    const bool dead = !(line.health > 0);
    dots.dots.push_back({crew_ui::role_colour(line.role), dead, !dead && line.health < 1});
  }
  const crew_ui::CrewCount count = crew_ui::crew_count(u);
  const std::size_t alive = count.alive, hurt = count.hurt, n = count.whole;
  // A member the vehicle no longer seats (its crew count fell below its
  // design's) is no less lost: one mark each, crossed, so the marks count
  // what the text does.
  while (dots.dots.size() < n) dots.dots.push_back({muted, true, false});
  dots.text = fmt::format("{} of {}", alive, n) + (hurt > 0 ? fmt::format(", {} hurt", hurt) : std::string());
  dots.colour = alive == 0 ? red : (hurt > 0 || alive < n) ? amber : muted;
  Rows rows{{std::move(dots)}};
  Piece piece;
  piece.want.name = "crew";
  piece.want.anchor = Anchor::TopLeft;
  piece.want.priority = 50;
  piece.order = 2;
  // At least 300 wide, and wider, as far as the left column's zone goes,
  // where a member's label or what he is doing needs it; what still does
  // not fit wraps at words onto more lines.
  const painter::Point full = crew_ui::roster_extent(painter, u, 300, std::floor(hud_layout::zone(screen, Anchor::TopLeft).width()));
  piece.want.offer(Form::Full, {full.x, full.y});
  piece.want.offer(Form::Medium, {hud_plate::rows_width(painter, rows, 120), hud_plate::plate_height(rows)});
  piece.paint = [unit = &u, rows = std::move(rows)](Painter& p, const Rect& r, Form form) {
    if (form == Form::Full) crew_ui::draw_roster(p, r, *unit);
    else hud_plate::draw_plate(p, r, rows);
  };
  return piece;
}

bool damaged(const PartStatus& p) { return p.broken || p.health < 0.9995 || p.effect < 0.9995; }

std::optional<Piece> parts_plate(Painter& painter, const Rect& screen, const DriveState& drive, const sim::Unit& u,
                                 Density density) {
  std::vector<PartStatus> list;
  for (PartStatus& p : drive.part_bars())
    if (p.kind != PartStatus::Gun) list.push_back(std::move(p));
  for (const sim::ArmStatus& a : u.arm_statuses())
    list.push_back({a.name, a.health, a.broken ? 0.0 : 1.0, std::nullopt, a.broken, PartStatus::Arm});
  for (const sim::CartStatus& c : u.cart_statuses())
    list.push_back({c.rail, c.health, c.broken ? 0.0 : 1.0, std::nullopt, c.broken, PartStatus::Arm});
  // A wheel's row works as far as its tyre holds air: a flat tyre on a whole
  // wheel is damage.
  for (const stores_ui::StoreBar& w : wheels_ui::part_bars(u))
    list.push_back({w.label, w.value, w.fill, std::nullopt, w.broken, PartStatus::Wheel});
  const std::vector<sim::DoorStatus> doors = sim::door::statuses(u.doors, u.vehicle.doors, sim::DoorUserNames{});
  for (std::size_t d = 0; d < doors.size(); ++d) {
    if (!doors[d].broken && doors[d].health >= 0.9995) continue;
    const bool wall = d < u.vehicle.doors.size() && u.vehicle.doors[d].crew_fit;
    list.push_back({fmt::format("{} '{}'", wall ? "door" : "hatch", doors[d].name), doors[d].health,
                    doors[d].broken ? 0.0 : 1.0, std::nullopt, doors[d].broken, PartStatus::Door});
  }
  // The rest of what the repairs count ("3 parts damaged"): a damaged gun,
  // fuel tank, rack, med bay or scrap bin, each on the plate that counts
  // it, so the count and the list never disagree.
  for (const auto& [part, broken] : u.broken_or_damaged()) {
    const sim::Component* c = u.part_state(part);
    if (!c) continue;
    std::string name;
    if (const auto* g = std::get_if<sim::Part::Gun>(&part.value)) name = u.vehicle.gun_name(g->index);
    else if (std::holds_alternative<sim::Part::Tank>(part.value) || std::holds_alternative<sim::Part::Rack>(part.value) ||
             std::holds_alternative<sim::Part::MedBay>(part.value) || std::holds_alternative<sim::Part::ScrapBin>(part.value))
      name = crew_ui::part_words(u.vehicle, part);
    else continue;
    list.push_back({std::move(name), c->health, broken ? 0.0 : 1.0, std::nullopt, broken, PartStatus::Arm});
  }
  Rows full{title_row("Parts")}, medium;
  std::size_t d = 0, b = 0;
  for (const PartStatus& p : list) {
    full.push_back(part_row(p));
    if (damaged(p)) {
      if (medium.empty()) medium.push_back(title_row("Damage"));
      medium.push_back(part_row(p));
      ++d;
      b += p.broken ? 1 : 0;
    }
  }
  if (list.empty() && u.vehicle.guns.empty()) full.push_back(text_row("no guns, engines or tracks", amber));
  const Row small = d == 0 ? text_row("Parts: all whole", muted)
                    : b == 0 ? text_row(fmt::format("Parts: {} damaged", d), amber)
                    : b < d  ? text_row(fmt::format("Parts: {} damaged, {} broken", d - b, b), red)
                             : text_row(fmt::format("Parts: {} broken", b), red);
  if (medium.empty() && density != Density::Full) return std::nullopt;
  Rows small_rows{small};
  const float room = column_room(screen, Anchor::TopLeft);
  const float wf = fit_bar_labels(painter, full, std::min(hud_plate::rows_width(painter, full, 290), 360.0f), room);
  const float ws = hud_plate::rows_width(painter, small_rows, 150);
  Piece::FormRows mid;
  if (!medium.empty()) {
    const float wm =
        fit_bar_labels(painter, medium, std::min(hud_plate::rows_width(painter, medium, 220), 360.0f), room);
    mid = std::pair{std::move(medium), wm};
  }
  return Piece::plate("parts", Anchor::TopLeft, 45, 3, std::pair{std::move(full), wf}, std::move(mid),
                      std::pair{std::move(small_rows), ws});
}

std::optional<Piece> repairs_plate(Painter& painter, const DriveState& drive, const sim::Unit& u, Density density) {
  const sim::RepairAccount account = u.repair_account();
  const std::uint32_t crew = u.crew;
  const double have = account.scrap;
  const bool no_scrap = !(have > 0);
  double holes = 0;
  bool part_holes = false;
  for (std::size_t i = 0; i < u.wound_litres.size(); ++i)
    for (double l : u.wound_litres[i]) {
      holes += l;
      if (l > 0 && i < u.vehicle.parts.size() && u.vehicle.parts[i].value.index() >= 2) part_holes = true;
    }
  const std::optional<sim::MendStatus>& mend = account.mend;
  const bool to_mend = mend && mend->holes > 0;
  const std::optional<MendReport> report = drive.mend_report();
  const double need = account.parts_scrap + (to_mend ? mend->scrap_needed : 0.0);
  const bool resupplying = drive::resupplying(*drive.world, u);
  // The fires take the crew from the repairs only while some member is at
  // one or on his way: the fire alarm's own words, never "fighting 1 fire"
  // beside its "nobody fighting the fire".
  const std::optional<stores_ui::FireReport> fire = stores_ui::fire_report(u);
  const std::string fire_work = fire && fire->crew_at_fires() ? fire->crew_words() : std::string();
  // The longest form of the activity whose row fits the plate at its widest.
  const std::vector<std::string> forms = drive::repair_activity(account, resupplying, fire_work, part_holes);
  constexpr float repairs_room = 290 - 16;
  std::string repairs = fmt::format("Repairs: {}", forms.back());
  for (const std::string& f : forms)
    if (const std::string row = fmt::format("Repairs: {}", f); hud_plate::text_width(painter, row, 13) <= repairs_room) {
      repairs = row;
      break;
    }
  // Where even the shortest form is wider than the plate, the row wraps
  // rather than losing its end.
  const auto repairs_rows = [&](Rows& rows, Rgba c) {
    for (std::string& line : hud_plate::wrap_text(painter, repairs, repairs_room, 13))
      rows.push_back(text_row(std::move(line), c));
  };
  const std::string against = drive::scrap_need_text(account, resupplying);
  const std::string scrap = against.empty() ? fmt::format("scrap {} kg", sim::grouped(std::max(have, 0.0), 0))
                                            : fmt::format("scrap {} kg, {}", sim::grouped(std::max(have, 0.0), 0), against);
  const bool bad = crew == 0 || no_scrap;
  Rows problems;
  bool needs = account.status.has_value() || holes > 0;
  for (const PartStatus& p : drive.part_bars()) needs = needs || p.broken || p.health < 0.9995;
  if (bad && needs) repairs_rows(problems, red);
  if (to_mend && report && crew > 0 && !no_scrap && mend->short_of_scrap)
    add_wrapped(problems, painter, report->detail(), red, 290);
  Rows small;
  repairs_rows(small, bad ? red : muted);
  const float ws = std::min(hud_plate::rows_width(painter, small, 150), 290.0f);
  if (density == Density::Full) {
    Rows full{text_row(fmt::format("Crew {}     {}", crew, scrap), bad             ? red
                                                                   : need > have + 1e-6 ? amber
                                                                                        : light)};
    repairs_rows(full, bad ? red : muted);
    full.push_back(text_row(armour_headline(drive), to_mend ? amber : muted));
    if (to_mend) {
      full.push_back({Row::Gauge{mend->progress, Rgba{110, 165, 225, 255}}});
      if (report)
        add_wrapped(full, painter, report->detail(),
                    (crew == 0 || mend->short_of_scrap) ? red
                    : mend->nobody_mending              ? muted
                                                        : Rgba{110, 165, 225, 255},
                    290);
    }
    return Piece::plate("repairs", Anchor::TopLeft, 40, 4, std::pair{std::move(full), 290.0f}, std::nullopt,
                        std::pair{std::move(small), ws});
  }
  if (problems.empty()) return std::nullopt;
  const float wp = std::min(hud_plate::rows_width(painter, problems, 150), 290.0f);
  return Piece::plate("repairs", Anchor::TopLeft, 40, 4, std::pair{std::move(problems), wp}, std::nullopt,
                      std::pair{std::move(small), ws});
}

Rgba warhead_colour(const sim::Shell& shell) {
  constexpr std::array<Rgba, 4> by_kind{Rgba{168, 178, 192, 255}, Rgba{196, 190, 70, 255}, Rgba{90, 196, 220, 255},
                                       Rgba{186, 128, 226, 255}};
  return by_kind[shell.warhead.value.index()];
}

// How long the fuel lasts at this rate. Ten hours and more is no time to
// count down: the engines idle only while nothing is asked of them. With
// the throttle open against a block (the vehicle plate's "Blocked ..." line
// says which way) the tracks draw next to nothing, and "engines idle" stood
// beside "throttle +100%".
std::string fuel_time_text(const DriveState& drive, const sim::Unit& u, double minutes, double rate) {
  if (minutes < 600)
    return minutes >= 1 ? fmt::format("about {} min at this rate", sim::fixed(minutes, 0))
                        : fmt::format("about {} s at this rate", sim::fixed(minutes * 60, 0));
  const bool driven = u.controls.throttle != 0.0 || u.controls.steer != 0.0;
  if (driven && drive.blocked()) return "blocked: hardly any fuel used";
  if (rate > 0) return "over 600 min at this rate";
  return driven ? "no fuel drawn by the tracks" : "engines idle";
}

std::optional<Piece> stores_plate(Painter& painter, const Rect& screen, const DriveState& drive, const sim::Unit& u,
                                  Density density) {
  const sim::Vehicle& v = u.vehicle;
  const sim::StoreStatus s = u.store_status();
  double C = 0;
  for (const sim::FuelTank& t : v.tanks) C += t.fuel_capacity();
  const double F = plate_fuel(u);
  const bool limited = u.stores.fuel_limited;
  const double fill = limited && C > 0 ? std::clamp(F / C, 0.0, 1.0) : 1.0;
  const double R = u.stores.fire_rate + u.stores.burn_rate + u.stores.leak_rate;
  const double minutes = R > 0 && limited ? F / R / 60 : std::numeric_limits<double>::infinity();
  const bool empty = limited && (u.stores.fuel.empty() || F <= 0);
  const bool tank_burning = std::any_of(u.stores.fires.begin(), u.stores.fires.end(), [](const sim::Fire& f) {
    return std::holds_alternative<sim::Store::Tank>(f.source.value);
  });
  const Rgba fuel_c = empty || fill < 0.15 ? red : fill < 0.35 ? amber : Rgba{214, 168, 48, 255};
  Rows medium;
  if (limited) {
    std::string text = units::whole_litres(F) + " L";
    if (empty) text = "empty";
    else if (u.stores.leak_rate > 0) text += fmt::format(", leaking {}", stores_ui::leak_rate_text(u.stores.leak_rate));
    else if (minutes >= 1 && minutes < 600) text += fmt::format(", {} min", sim::fixed(minutes, 0));
    medium.push_back({Row::Meter{"Fuel", std::move(text), fill, 52, fuel_c}});
  }
  std::uint32_t usable = 0, wrecked = 0;
  for (const sim::RoundCount& c : s.rounds) usable += c.usable, wrecked += c.total - std::min(c.total, c.usable);
  if (u.stores.ammo_limited) {
    const std::uint32_t T = stores_ui::rounds_stowed(v);
    const double fr = T > 0 ? static_cast<double>(usable) / T : 0.0;
    medium.push_back({Row::Meter{"Rounds", usable > 0 ? fmt::format("{} left", usable) : T == 0 ? "none stowed" : "none left", fr, 52,
                                 usable == 0 ? red : fr < 0.2 ? amber : Rgba{200, 200, 150, 255}}});
  }
  if (u.crew > 0 && (v.scrap > 0 || u.available_scrap() > 0)) {
    const double have = std::max(u.available_scrap(), 0.0), cap = u.scrap_capacity();
    const sim::RepairAccount account = u.repair_account();
    const bool resupplying = drive::resupplying(*drive.world, u);
    const double short_by = account.parts_short() + account.holes_short();
    std::string text;
    Rgba c;
    // What is short, in the words and figure the repairs plate gives it.
    if (!(have > 0)) text = "none left", c = red;
    else if (short_by > 0.0 && !resupplying)
      text = fmt::format("{}, {}", scrap_held_text(u, true), drive::scrap_need_text(account, false)), c = amber;
    else text = scrap_held_text(u, true), c = short_by > 0.0 ? amber : Rgba{175, 165, 150, 255};
    // Whatever the meter reads, short or empty as much as enough.
    if (resupplying) text += ", resupplying";
    medium.push_back({Row::Meter{"Scrap", std::move(text), cap > 0 ? std::min(1.0, have / cap) : 0.0, 52, c}});
  }
  if (density != Density::Full && medium.empty()) return std::nullopt;
  Rows full{title_row("Fuel")};
  if (limited) {
    full.push_back({Row::Bar{"Tanks", fmt::format("{} / {} L", units::whole_litres(F), sim::fixed(C, 0)),
                             fill, fuel_c, 92, light}});
    if (empty) full.push_back(text_row("empty: the engines have stopped", red));
    else full.push_back(text_row(fuel_time_text(drive, u, minutes, R), muted));
    std::vector<std::string> notes;
    if (u.stores.leak_rate > 0) notes.push_back(fmt::format("leaking {}", stores_ui::leak_rate_text(u.stores.leak_rate)));
    if (tank_burning) notes.push_back("a tank is burning");
    if (!notes.empty()) full.push_back(text_row(fmt::format("{}", fmt::join(notes, ", ")), red));
  } else {
    full.push_back(text_row("unlimited (the design has no tank)", muted));
  }
  full.push_back(title_row("Ammunition"));
  if (s.ammo_limited) {
    if (s.rounds.empty()) full.push_back(text_row("no rounds were loaded", red));
    Row::Counts cells;
    for (const sim::RoundCount& c : s.rounds) {
      Rgba colour = muted;
      if (c.usable == 0) colour = red;
      else {
        bool found = false;
        for (const sim::CompiledRack& r : v.racks) {
          for (const auto& load : r.rounds)
            if (load.first.name == c.name) {
              colour = warhead_colour(load.first);
              found = true;
              break;
            }
          if (found) break;
        }
      }
      cells.cells.push_back({c.name, colour, c.usable});
      if (cells.cells.size() == 2) full.push_back({std::move(cells)}), cells = {};
    }
    if (!cells.cells.empty()) full.push_back({std::move(cells)});
    if (wrecked != 0) full.push_back(text_row(fmt::format("{} more in wrecked racks, out of reach", wrecked), amber));
  } else {
    full.push_back(text_row("unlimited (the design has no rack)", muted));
  }
  if (!v.tanks.empty() || !v.racks.empty()) {
    full.push_back(title_row("Tanks and racks"));
    const auto bar = [&](std::string name, std::string word, std::string amount, double health, bool bad, bool alert) {
      const Rgba c = health < 0.35 || bad ? red : health < 0.75 ? amber : green;
      full.push_back({Row::Bar{std::move(name), fmt::format("{}  {}", amount, word), bad ? 0.0 : health, c, 92,
                               alert ? Rgba{255, 225, 200, 255} : light}});
    };
    const auto pct = [](double h) { return fmt::format("{}%", sim::fixed(h * 100, 0)); };
    // Each tank's litres add up to the total the fuel rows read (rounded
    // down, as they are): 204.6 + 204.6 L is 205 + 204 of 409, never 204 +
    // 204 beside 409.
    std::vector<double> litres;
    for (const sim::TankStatus& t : s.tanks) litres.push_back(std::max(t.litres, 0.0));
    const sim::PartsOfTotalText tank_litres =
        sim::parts_of_total_text(litres, std::floor(std::max(F, 0.0) + 1e-6), 0);
    for (std::size_t k = 0; k < s.tanks.size(); ++k) {
      const sim::TankStatus& t = s.tanks[k];
      const std::string word = t.burning ? "ON FIRE" : t.broken ? "DESTROYED" : t.leak > 0 ? "LEAKING" : pct(t.health);
      const std::string amount = k < tank_litres.parts.size() ? tank_litres.parts[k] : units::whole_litres(t.litres);
      bar(t.name, word, amount + " L", t.health, t.broken, t.burning || t.leak > 0);
    }
    std::uint32_t in_racks = 0;
    for (const sim::RackStatus& r : s.racks) {
      std::uint32_t n = 0;
      for (const sim::RoundCount& c : r.loads) n += c.total;
      if (!r.broken) in_racks += n;
      const std::string word = r.cooking_off ? "GOING OFF" : r.burning ? "ON FIRE" : r.broken ? "WRECKED" : pct(r.health);
      bar(r.name, word, fmt::format("{} rds", n), r.health, r.broken, r.burning || r.cooking_off);
    }
    // The rounds counted by type but held by no rack: in a breech or a
    // clip, on a belt at the gun, in a loader's hands or an arm's, so that
    // the racks and these add up to the counts above.
    if (s.ammo_limited && usable > in_racks)
      add_wrapped(full, painter, fmt::format("{} more out of the racks: at the guns or being carried", usable - in_racks),
                  muted, 280);
  }
  std::vector<std::string> parts;
  if (limited) parts.push_back(fmt::format("Fuel {}%", sim::fixed(C > 0 ? fill * 100 : 100.0, 0)));
  if (u.stores.ammo_limited) parts.push_back(fmt::format("{} rounds", sim::grouped(static_cast<std::int64_t>(usable))));
  if (u.crew > 0 && v.scrap > 0) parts.push_back("scrap " + scrap_held_text(u, false));
  Piece::FormRows small, mid;
  if (!parts.empty()) {
    Rows r{text_row(fmt::format("{}", fmt::join(parts, ", ")), light)};
    const float w = hud_plate::rows_width(painter, r, 100);
    small = std::pair{std::move(r), w};
  }
  if (!medium.empty()) {
    const float w = hud_plate::rows_width(painter, medium, 200);
    mid = std::pair{std::move(medium), w};
  }
  const float wf = fit_bar_labels(painter, full, 280, column_room(screen, Anchor::TopRight));
  Piece piece = Piece::plate("stores", Anchor::TopRight, 50, 0, std::pair{std::move(full), wf}, std::move(mid),
                             std::move(small));
  return piece;
}

std::optional<Piece> units_plate(Painter& painter, const DriveState& drive) {
  if (!drive.viewer.own()) return std::nullopt;
  const std::vector<sim::Unit>& units = drive.world->units;
  if (units.size() < 2) return std::nullopt;
  std::size_t ref = 0;
  for (std::size_t i = 0; i < units.size(); ++i)
    if (std::holds_alternative<sim::Brain::Player>(units[i].brain.value)) {
      ref = i;
      break;
    }
  Rows full{title_row("Units")};
  std::size_t fighting = 0, others = 0, seen = 0, unseen = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i == ref) continue;
    const sim::Unit& o = units[i];
    // What the viewing side knows of it, by the rule the map and the plates
    // follow: an enemy unseen under fog is not told by its state, and one
    // seen only by its outside, which shows neither its fuel nor its engines
    // (a knocked-out one is shown to every side, as the battle log tells it).
    const DriveState::Known known = drive.known(i);
    if (known == DriveState::Known::Nothing) {
      full.push_back(text_row(fmt::format("{}: not seen", o.name), muted)), ++unseen;
      continue;
    }
    if (known == DriveState::Known::Outside && !o.is_knocked_out()) {
      full.push_back(text_row(o.name, Rgba{235, 130, 110, 255})), ++seen;
      continue;
    }
    if (o.is_knocked_out()) {
      full.push_back(text_row(fmt::format("{}: knocked out", o.name), red)), ++others;
      continue;
    }
    const bool engines_dead =
        !o.engines.empty() && std::all_of(o.engines.begin(), o.engines.end(), [](const sim::Component& c) { return c.broken; });
    const bool dry = o.stores.fuel_limited && (o.stores.fuel.empty() || plate_fuel(o) <= 0);
    if (!o.vehicle.engines.empty() && (engines_dead || dry)) {
      full.push_back(text_row(fmt::format("{}: disabled", o.name), amber)), ++others;
    } else {
      full.push_back(text_row(o.name, o.team == units[ref].team ? Rgba{150, 205, 235, 255} : Rgba{235, 130, 110, 255}));
      ++fighting;
    }
  }
  std::string counts = fmt::format("Others: {} in the fight", fighting);
  if (others > 0) counts += fmt::format(", {} out", others);
  if (seen > 0) counts += fmt::format(", {} {} seen", seen, seen == 1 ? "enemy" : "enemies");
  if (unseen > 0) counts += fmt::format(", {} not seen", unseen);
  const Row summary = text_row(counts, muted);
  full.push_back(summary);
  const Rows one{summary};
  const float w = hud_plate::rows_width(painter, one, 100);
  return Piece::plate("units", Anchor::TopRight, 25, 10, std::pair{std::move(full), 220.0f}, std::pair{one, w},
                      std::pair{one, w});
}

// The repair's time left on the dial and its caption, or "-" and why there
// is none: the one place both come from, so that neither shows without the
// other.
struct RepairClock {
  std::string value;
  std::string caption;
};

RepairClock repair_clock(const DriveState& drive, const sim::Unit& u, const sim::RepairAccount& account) {
  const sim::RepairStatus& rep = *account.status;
  const bool resupplying = drive::resupplying(*drive.world, u);
  const std::size_t n = account.jobs.size();
  const std::size_t worked = account.under_way();
  // Nobody is on any of the parts: what keeps the crew from the one nearest
  // to going on (a stop, a free hand, scrap, a way to it).
  // Meanwhile a member may mend a hole, and spend scrap on it.
  if (worked == 0)
    return {"-", fmt::format("{} {}: {}{}", drive::parts_count(n, n), rep.broken ? "broken" : "damaged",
                             drive::hold_text(account.hold(), resupplying),
                             account.mending() ? "; mending holes" : "")};
  const std::string caption =
      fmt::format("{} {}", rep.broken ? "Repairing" : "Patching up", drive::parts_count(worked, n));
  // The crew stop where the scrap runs out: a repair that needs more than
  // the unit holds, with none coming in, has no time left to count down.
  if (account.short_for_parts() && !resupplying)
    return {"-", fmt::format("{}: {}", caption, drive::scrap_short_text(account, resupplying, true))};
  // No pace, or nothing left to count: no figure, never a "0.0 s" that
  // stands still while the crew are at work.
  if (!std::isfinite(rep.eta) || !(rep.eta > 0.0)) return {"-", caption};
  const double e = rep.eta;
  return {e >= 10 ? sim::fixed(std::ceil(e), 0) : sim::fixed(std::max(e, 0.1), 1), caption};
}

std::optional<Piece> activity_dial(Painter& painter, const DriveState& drive, const sim::Unit& u) {
  if (!u.is_knocked_out() && !u.stores.fires.empty()) {
    if (const auto r = stores_ui::fire_report(u)) {
      const std::string value = std::isfinite(r->out_in) ? sim::fixed(std::ceil(r->out_in), 0) : "-";
      std::string caption;
      if (r->crew > 0) {
        caption = r->crew_words();
      } else {
        caption = "nobody to fight it";
      }
      if (r->burn > 0.05) caption += fmt::format("  ({}% to burn-out)", sim::fixed(r->burn * 100, 0));
      return dial_piece(painter, value, caption, r->mean, hud_plate::orange);
    }
  }
  const sim::RepairAccount account = u.repair_account();
  if (const std::optional<sim::RepairStatus>& rep = account.status) {
    const RepairClock clock = repair_clock(drive, u, account);
    return dial_piece(painter, clock.value, clock.caption, rep->progress, rep->broken ? amber : green);
  }
  const std::optional<sim::MendStatus>& mend = account.mend;
  if (mend && mend->holes > 0 && u.available_scrap() > 0 && u.crew > 0 && !mend->nobody_mending) {
    const std::string caption = fmt::format("Mending holes: {} L left", sim::fixed(mend->litres, 1));
    const Rgba blue{110, 165, 225, 255};
    // Holes the scrap at hand cannot pay for are never done: no time to
    // count down, and how much is short.
    const std::string short_by = drive::scrap_short_text(account, drive::resupplying(*drive.world, u), true);
    if (!short_by.empty())
      return dial_piece(painter, "-", fmt::format("{}, {}", caption, short_by), mend->progress, blue);
    // The time and why it went slower: the repairs plate's mending line's own.
    const std::optional<MendReport> report = drive.mend_report();
    if (!report) return std::nullopt;
    const std::string why = report->slowed.empty() ? caption : fmt::format("{} ({})", caption, report->slowed);
    return dial_piece(painter, report->clock(), why, mend->progress, blue);
  }
  return std::nullopt;
}

std::optional<Piece> log_piece(Painter& painter, const Rect& screen, const DriveState& drive) {
  std::vector<LogLine> lines = drive.log_lines();
  // The outcome's own line is the result's to say (the result plate or the
  // view's banner), not the log's beside it.
  if (const auto& sc = drive.world->scenario; sc && sc->outcome)
    std::erase_if(lines, [&](const LogLine& l) { return l.text == sc->outcome->summary; });
  if (lines.empty()) return std::nullopt;
  if (lines.size() > 6) lines.erase(lines.begin(), lines.end() - 6);
  hud_plate::Lines out{{}, 13.0f, 0};
  for (const LogLine& l : lines) out.lines.push_back({l.text, stores_ui::log_color(l.text).value_or(light), l.alpha});
  return Piece::lines("log", Anchor::BottomLeft, 30, painter, std::move(out), 3, 0.4f * screen.width());
}

std::optional<Piece> turret_piece(Painter& painter, const DriveState& drive) {
  std::optional<turret_modes::TurretPiece> t = turret_modes::piece(drive.turret_view());
  if (!t) return std::nullopt;
  Piece piece;
  piece.want.name = "turrets";
  piece.want.anchor = Anchor::TopRight;
  piece.want.priority = 60;
  piece.order = 3;
  const painter::Point full = t->full_size(painter), small = t->short_size(painter);
  piece.want.offer(Form::Full, {full.x, full.y});
  piece.want.offer(Form::Medium, {full.x, full.y});
  piece.want.offer(Form::Small, {small.x, small.y});
  piece.paint = [t = std::move(*t)](Painter& p, const Rect& r, Form form) { t.draw(p, r, form); };
  return piece;
}

Piece legend_of(Painter& painter, const DriveState& drive) {
  std::string templ;
  // The short form names only keys this view has: Esc opens the menu of a
  // match and the list of a replay, and does nothing in a test drive.
  std::string short_templ = "{hud} display   Esc menu";
  if (std::holds_alternative<Viewer::Own>(drive.viewer.value)) {
    short_templ = "{hud} display   {pause} pause";
    templ = "{forward}/{back} throttle   {left}/{right} steer   mouse aim (Shift: look further)   LMB main guns   "
            "RMB machine guns   {next_shell} shell   {auto_turrets} auto turrets   {hold_fire} hold fire   "
            "{restart} restart   {pause} pause   {hud} display   wheel zoom";
  } else if (std::holds_alternative<Viewer::Follow>(drive.viewer.value)) {
    templ = "{forward}/{back} throttle   {left}/{right} steer   mouse aim (Shift: look further)   LMB main guns   "
            "RMB machine guns   {next_shell} shell   {auto_turrets} auto turrets   {hold_fire} hold fire   ";
    // The change-tank key only where the match lets the player change.
    if (drive.offers_change_tank) templ += "{change_tank} change tank   ";
    templ += "Tab scores   Enter chat   {restart} {restart} abandon vehicle   {hud} display   wheel zoom   Esc menu";
  } else {
    templ = "Space play/pause   Left/Right one tick   PgUp/PgDn 10 s   {slower}/{faster} speed   1-9 follow   "
            "F free camera   A action   V view   Tab scores   {hud} display   Esc list";
    short_templ = "{hud} display   Esc list";
  }
  return legend_piece(painter, controls::shown(templ), controls::shown(short_templ));
}

// In place of the plates of a unit the viewing team does not know whole:
// whose they were and why they are gone. Of an enemy it sees, the team
// knows the outside only (its hull and name on the map): never its stores,
// crew or aim.
Piece enemy_plate(Painter& painter, const DriveState& drive, const sim::Unit& u, std::uint8_t team, bool seen) {
  const auto* viewing = std::get_if<Viewer::Team>(&drive.viewer.value);
  const std::string by = viewing && !viewing->name.empty() ? viewing->name : fmt::format("Team {}", team + 1);
  const std::string text = seen ? fmt::format("{}: an enemy, seen from outside by {}", u.name, by)
                                : fmt::format("{}: not seen by {}", u.name, by);
  const Rows rows{text_row(text, muted)};
  const float w = hud_plate::rows_width(painter, rows, 150);
  return Piece::plate("vehicle", Anchor::TopLeft, 55, 0, std::pair{rows, w}, std::nullopt, std::pair{rows, w});
}

void add(std::vector<Piece>& out, std::optional<Piece> piece, Density density) {
  if (!piece) return;
  apply_density(*piece, density);
  out.push_back(std::move(*piece));
}

}  // namespace

std::vector<Piece> hud_pieces(Painter& painter, const Rect& screen, const DriveState& drive, Density density,
                              const draw::ScreenMap* world) {
  // The turret plate's buttons are those of this frame's plate, or none: with
  // the display off (or no unit shown) a click where the plate stood before
  // switches nothing.
  turret_modes::PLATE.clear();
  std::vector<Piece> out;
  if (perf::on()) out.push_back(perf_piece(painter));
  const sim::Unit* u = drive.shown();
  // What the viewing team does not see of the shown unit (a replay watched
  // as one side saw it, following a unit of another), the display does not
  // tell either: by the rule that hides its hull and aim on the map, its
  // plates, alarms, dial and hits give way to one plate that says so.
  // Of another side's unit it sees, the team knows no more than the map
  // shows: the same one plate, saying so.
  const DriveState::Known known = drive.known(drive.shown_unit());
  const sim::Unit* seen = u && known == DriveState::Known::Whole ? u : nullptr;
  // The preview takes in the world's hits every frame, shown or not, as it
  // does with the display off.
  std::optional<Piece> hits = hit_preview::piece(painter, drive, density, screen);
  if (hits && u && known != DriveState::Known::Nothing) out.push_back(std::move(*hits));
  for (Piece& p : alarm_pieces(collect_alarms(drive), painter, screen, density, drive.world->time))
    out.push_back(std::move(p));
  if (drive.paused)
    out.push_back(Piece::label("paused", Anchor::Top, 80, 6, painter, "PAUSED (P to continue)", 14, amber));
  if (u && drive.viewer.own() && u->is_knocked_out()) out.push_back(knocked_out_piece());
  for (Piece& p : objective_pieces(painter, drive, screen, world)) out.push_back(std::move(p));
  // The map scale and, above it, the crew priorities button and the bug
  // report's button over that.
  out.push_back(Piece::reserved("scale", Anchor::BottomLeft, 99, 0, {160, 84}));
  if (density == Density::Off) {
    out.push_back(Piece::label("off-hint", Anchor::Bottom, 10, 1, painter, "Display off: H to show it", 12, muted));
    return out;
  }
  if (seen) {
    add(out, vehicle_plate(painter, drive, *seen), density);
    add(out, guns_plate(painter, screen, drive, *seen), density);
    add(out, crew_piece(painter, screen, *seen), density);
    add(out, parts_plate(painter, screen, drive, *seen, density), density);
    add(out, repairs_plate(painter, drive, *seen, density), density);
    add(out, stores_plate(painter, screen, drive, *seen, density), density);
  } else if (const std::optional<std::uint8_t> team = drive.viewing_team(); u && team) {
    // Only a viewing team leaves a unit unseen, or seen from outside.
    add(out, enemy_plate(painter, drive, *u, *team, known == DriveState::Known::Outside), density);
  }
  add(out, units_plate(painter, drive), density);
  if (seen) {
    if (std::optional<Piece> dial = activity_dial(painter, drive, *seen)) out.push_back(std::move(*dial));
  }
  add(out, log_piece(painter, screen, drive), density);
  if (seen)
    if (std::optional<Piece> t = turret_piece(painter, drive)) out.push_back(std::move(*t));
  out.push_back(legend_of(painter, drive));
  return out;
}

}  // namespace client::hud
