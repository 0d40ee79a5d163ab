// The playback face of the Replays screen: its keys, the world view with
// the playback's heads-up pieces, the side panel, the timeline and the
// scores overlay.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/ui/rect.hpp"
#include "client/ui/scale_bar.hpp"
#include "client/ui/widgets.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/world_view.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/ui/hud_plate.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/settings_lines.hpp"
#include "client/platform/controls.hpp"
#include "client/platform/fonts.hpp"
#include "client/platform/input.hpp"
#include "client/platform/keys.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "client/replays/replay_colours.hpp"
#include "client/replays/replay_ui.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/protocol/match_clock.hpp"
#include "net/replay/replay.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"
#include "sim/world/world.hpp"

namespace client::replay_ui {

using replays::CameraMode;
using replays::MarkerKind;
using replays::Playback;
using replays::ReplaysUi;

namespace {


// Taken off the work area's width in playback_screen; the world view and the timeline share what
// is left, and that remainder is held to at least 1.
constexpr float side_width = 270.0f;

// The index is held to 5, as it is where the keys and the timeline read p.speed, so an index of 9
// would read as speeds[5] and not run past the array.
std::string speed_text(std::size_t speed) { return "\u00d7" + sim::up_to(replays::speeds[std::min<std::size_t>(speed, 5)], 2); }

// The text goes to ImGui as a begin and end pointer, so a view without a terminating null is fine
// and a percent sign in a player's name is not read as a format.
void pb_text(const ImVec4& c, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, c);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void pb_weak(std::string_view text) { ui::widgets::weak_text(text); }

// The heading face may be null, and then the current font is used. Push and pop hang on the same
// test, since an unmatched pop would upset ImGui's font stack.
void pb_heading(const fonts::Faces& faces, const char* text) {
  if (faces.heading) ImGui::PushFont(faces.heading);
  ImGui::TextUnformatted(text);
  if (faces.heading) ImGui::PopFont();
}

// Position and size are set anew on every call, so the panels follow the window as it is resized.
// The caller must call ImGui::End whatever this returns, as Begin demands it even when it reports
// false.
bool pb_panel(const char* id, ImVec2 pos, ImVec2 size, ImGuiWindowFlags extra = 0, bool scroll_bar = false) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;
  // NoDecoration includes NoScrollbar, so clearing this one bit brings back the scroll bar while
  // title bar, resizing and collapsing stay off. The extra flags are joined afterwards, so a
  // NoScrollbar among them would win.
  if (scroll_bar) flags &= ~ImGuiWindowFlags_NoScrollbar;
  return ImGui::Begin(id, nullptr, flags | extra);
}

// Follows replayer and replay without a check, so a Playback must hold both before any of the
// drawing functions is called.
const net::replay::Header& header_of(const Playback& p) { return p.replayer->replay->header; }
bool had_fog(const Playback& p) { return header_of(p).settings.fog; }

// Play or pause, as the Space key and the play button do.
void play_pause(Playback& p) {
  if (p.playing) {
    p.playing = false;
  } else {
    // Playing on from a stopped playback starts it over from tick 0; otherwise the button and
    // Space would have nothing left to play.
    if (p.stopped()) p.seek_to(0);
    p.playing = true;
  }
  p.carry = 0.0;
}

// Stepping always pauses first. It counts from shown_tick(), not tick(), and a step back at tick 0
// stays there, since the unsigned tick would wrap round to a huge value.
void step_by(Playback& p, bool forward) {
  p.playing = false;
  p.carry = 0.0;
  const std::uint64_t t = p.shown_tick();
  p.seek_to(forward ? t + 1 : (t > 0 ? t - 1 : 0));
}

// The keys of the playback; false when Escape closed it.
bool playback_keys(Shell& shell, ReplaysUi& ui, Multiplayer& mp) {
  Playback& p = *ui.playback;
  InputLayer& input = shell.input();
  const Modifiers none{};
  // Only presses without modifiers are taken here, and they are consumed, unlike the letter keys
  // below, which are merely counted.
  const auto take = [&](Key k) { return input.consume_key(k, none); };
  if (take(Key::Space)) play_pause(p);
  if (take(Key::ArrowRight)) step_by(p, true);
  if (take(Key::ArrowLeft)) step_by(p, false);
  if (take(Key::PageDown)) p.seek_to(p.shown_tick() + 600);
  // 600 ticks are ten seconds at 60 ticks a second. From tick 250 this goes to 0, as 250 - 600
  // would wrap in an unsigned type.
  if (take(Key::PageUp)) p.seek_to(p.shown_tick() >= 600 ? p.shown_tick() - 600 : 0);
  if (take(Key::Home)) p.seek_to(0);
  if (take(Key::End)) p.seek_to(p.last_tick);
  const keys::KeyInput k = keys::input();
  // The index is clamped before it is lowered, so 7 becomes 4, not 6. The test for above 0 keeps
  // the unsigned index from wrapping.
  if (k.pressed(keys::Action::Slower) && p.speed > 0) p.speed = std::min<std::size_t>(p.speed, 5) - 1;
  if (k.pressed(keys::Action::Faster)) p.speed = std::min<std::size_t>(p.speed + 1, 5);
  // Relies on the digit keys following Num0 in order within Key. Digit 3 chooses unit 2, matching
  // the number the side panel prints before the name.
  for (int d = 1; d <= 9; ++d) {
    const Key key = static_cast<Key>(static_cast<int>(Key::Num0) + d);
    if (std::find(k.pressed_by_position.begin(), k.pressed_by_position.end(), key) == k.pressed_by_position.end()) continue;
    if (p.may_follow(static_cast<std::size_t>(d - 1))) {
      p.chosen = static_cast<std::size_t>(d - 1);
      p.camera = CameraMode::Chosen;
    }
    // The first pressed digit ends the search even when its vehicle may not be followed, so with
    // two digits down in one frame only the lower one counts.
    break;
  }
  const auto events = input.events();
  // Every press in the frame is played out in turn, so two presses of F cancel each other: Free,
  // Chosen, Free. From Action, one press goes to Free.
  for (std::size_t i = counted(events, Key::F); i > 0; --i)
    p.camera = p.camera == CameraMode::Free ? CameraMode::Chosen : CameraMode::Free;
  for (std::size_t i = counted(events, Key::A); i > 0; --i)
    p.camera = p.camera == CameraMode::Action ? CameraMode::Chosen : CameraMode::Action;
  // Without fog of war the key does nothing, just as the side panel disables its team buttons
  // then.
  if (had_fog(p)) {
    for (std::size_t i = counted(events, Key::V); i > 0; --i) {
      const auto teams = Playback::teams(p.replayer->world.units);
      if (!p.team_view) {
        if (!teams.empty()) p.team_view = teams.front();
      } else {
        // Each press moves to the next higher team and, past the last, back to everything: with
        // teams 0 and 1 the round is everything, 0, 1, everything. The search needs the teams in
        // ascending order, and it still finds a successor when the viewed team is no longer in the
        // list.
        const auto next = std::upper_bound(teams.begin(), teams.end(), *p.team_view);
        if (next == teams.end()) p.team_view.reset();
        else p.team_view = *next;
      }
    }
  }
  const std::size_t h = counted(events, Key::H);
  for (std::size_t i = 0; i < h; ++i) mp.remembered.hud = hud::next_density(mp.remembered.hud);
  // Saved once after all presses of the frame are applied, and not at all in frames without one.
  if (h > 0) mp.save_remembered();
  // Handled last, because p refers to the playback being closed. The caller must return on false
  // without reaching for ui.playback again.
  if (counted(events, Key::Escape) > 0) {
    ui.close_playback();
    return false;
  }
  return true;
}

// Counts the spawns at or before the current tick, which needs p.spawns in ascending order. With
// spawns at 0, 0 and 300 it gives 2 at tick 299 and 3 at tick 300.
std::size_t spawns_so_far(const Playback& p) {
  const std::uint64_t t = p.tick();
  return static_cast<std::size_t>(std::upper_bound(p.spawns.begin(), p.spawns.end(), t) - p.spawns.begin());
}

// Whose view the world view draws: the team viewed (everything without
// one), following the chosen vehicle.
Viewer viewer_of(const Playback& p) {
  // The name is asked for only when a team is viewed; otherwise the viewer gets an empty one.
  return Viewer{Viewer::Team{p.team_view, p.chosen, p.team_view ? p.team_name(*p.team_view) : std::string()}};
}

// The side the map draws as friends, which every list of the playback
// colours by.
std::uint8_t own_side_of(const Playback& p) { return own_side(viewer_of(p), p.replayer->world); }

// Brings the DriveState that the world view draws into step with the replayed world. It must run
// after anything that changes the choice or the team viewed, and before the camera focus is read
// from it.
void refresh_drive(Playback& p) {
  const sim::World& w = p.replayer->world;
  if (w.units.empty()) {
    // Without units there is nothing to follow, and the missing drive is what makes world_view
    // show its message instead. Returning here also keeps size() - 1 below from wrapping.
    p.drive.reset();
    return;
  }
  const std::size_t spawned = spawns_so_far(p);
  // The index is brought into range first, since after a seek the world may hold fewer units than
  // when the vehicle was chosen.
  p.chosen = std::min(p.chosen, w.units.size() - 1);
  p.settle_chosen();
  // A new state is built when the number of units or of spawns has changed. The spawn count
  // catches a unit replaced by another: four units before and after, but four spawns become five.
  // Otherwise the world is copied only when its tick differs, so a paused playback copies nothing.
  if (!p.drive || w.units.size() != p.drawn_units || spawned != p.drawn_spawns) {
    p.drive = std::make_unique<DriveState>(DriveState::remote(w, p.chosen));
  } else if (p.drive->world->tick != w.tick) {
    *p.drive->world = w;
  }
  p.drawn_units = w.units.size();
  p.drawn_spawns = spawned;
  DriveState& d = *p.drive;
  d.viewer = viewer_of(p);
  // The banner's "result: ..." says the outcome from the tick it was decided.
  d.outcome_told = p.final_result && p.tick() >= p.final_result->first;
  // All flags are cleared to the current number of units first. Rows not present are passed over,
  // as their index no longer stands for them.
  d.bots.assign(w.units.size(), false);
  for (const auto& r : p.units())
    if (r.present) d.bots[r.index] = r.bot;
  // The recorded controls of the chosen vehicle stand in for a player's held keys. Throttle and
  // steering are reduced to their sign: a throttle of 0.3 counts as forward, and positive steering
  // is left.
  const sim::Controls& c = w.units[p.chosen].controls;
  d.aim = c.aim;
  d.fire = c.fire;
  d.fire_secondary = c.fire_secondary;
  d.forward = c.throttle > 0;
  d.back = c.throttle < 0;
  d.left = c.steer > 0;
  d.right = c.steer < 0;
}

hud::Piece warning_piece(painter::Painter& painter, std::string full, std::string brief, painter::Rgba colour) {
  // The texts are copied and measured here before they are moved into the paint function below;
  // moving them earlier would leave empty strings to measure.
  hud::Piece piece = hud::Piece::label("replay-warning", hud_layout::Anchor::Top, 70, -5, painter, full, 14, colour);
  piece.want.offer(hud_layout::Form::Small, {hud_plate::text_width(painter, brief, 14) + 20, 24});
  // The function keeps its own copies of both texts, as it is called after this one has returned.
  // It chooses by the form the layout settled on, not by measuring again.
  piece.paint = [full = std::move(full), brief = std::move(brief), colour](painter::Painter& p, const hud_layout::Rect& r,
                                                                           hud_layout::Form form) {
    p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 5, hud_plate::plate_fill);
    const std::string& text = form == hud_layout::Form::Full ? full : brief;
    // The text is cut to 16 less than the plate's width, leaving 8 at each side of the centred
    // line.
    p.text({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, {painter::Across::Centre, painter::Down::Centre}, 14, colour,
           hud_plate::clip_text(p, text, r.width() - 16, 14));
  };
  return piece;
}

}  // namespace

// Parts are listed in reading order, while the number beside each one ranks how early it may be
// dropped. The board may be missing, and then only the settings, the result and the clock
// contribute.
std::vector<hud_plate::BannerPart> score_parts(const Playback& p) {
  // As the banner shrinks the limit goes first, then the score, then the
  // time left; the result and the replay's clock stay.
  constexpr std::uint8_t stays = 0, clock = 1, score = 2, limit = 3;
  const net::MatchSettings& s = header_of(p).settings;
  std::vector<hud_plate::BannerPart> parts;
  const auto& board = p.replayer->board;
  // In these three modes neither a score limit nor the time left is shown, whatever the settings
  // hold.
  const bool scored = s.mode != net::Mode::WaveDefence && s.mode != net::Mode::AttackDefence &&
                      s.mode != net::Mode::BossBattle;
  if (board) {
    if (s.mode == net::Mode::FreeForAll) {
      // Takes the first row as the leader, so it relies on the board listing the best player
      // first.
      if (!board->rows.empty())
        parts.push_back({fmt::format("leader: {} ({})", board->rows[0].name, board->rows[0].score), score});
    } else if (s.mode == net::Mode::WaveDefence) {
      // The kills of all rows are added up: the banner tells what the players did together.
      std::uint64_t kills = 0;
      for (const auto& r : board->rows) kills += r.kills;
      parts.push_back({fmt::format("Raiders knocked out: {}", kills), score});
    } else if (s.mode == net::Mode::BossBattle) {
      std::uint64_t hits = 0;
      // Rows without boss figures count as zero hits.
      for (const auto& r : board->rows) hits += r.boss ? r.boss->hits : 0;
      parts.push_back({fmt::format("Hits on the boss: {}", hits), score});
    } else {
      // AttackDefence ends up here too: it shows both teams' scores even though its limits are
      // left out below.
      parts.push_back({fmt::format("Team 1 {}  :  {} Team 2", board->team_scores[0], board->team_scores[1]), score});
    }
  }
  // The results hold from the tick the match was decided, or from its end
  // when the host ended it undecided.
  const bool over = p.final_result && p.tick() >= p.final_result->first;
  if (scored && s.score_limit > 0) parts.push_back({fmt::format("first to {}", s.score_limit), limit});
  if (scored && s.time_limit_s > 0) {
    // Once the match is decided the time left stands still. With a limit of 600 s and a match
    // decided after 412 s, each later tick still reckons with 412, although the recording runs on.
    const double elapsed = over ? p.final_result->second.duration_s : p.time();
    const std::uint64_t l = net::match_clock::seconds_left(static_cast<double>(s.time_limit_s), elapsed);
    parts.push_back({fmt::format("{} left", net::match_clock::text(l)), clock});
  }
  if (over) parts.push_back({fmt::format("result: {}", p.final_result->second.summary), stays});
  parts.push_back(
      {fmt::format("replay {} / {}", replays::match_time(p.tick()), replays::match_time(p.last_tick)), stays});
  return parts;
}

std::string score_text(const Playback& p) { return hud_plate::banner_text(score_parts(p)); }

namespace {

// Collects what the playback adds to the heads-up display, afresh for each frame. Nothing is
// remembered between frames, so the pieces are right after a jump in either direction.
std::vector<hud::Piece> playback_pieces(painter::Painter& painter, const Playback& p, const hud_layout::Rect& view,
                                        hud_layout::Density density) {
  std::vector<hud::Piece> pieces;
  pieces.push_back(hud::Piece::banner("score", hud_layout::Anchor::Top, 90, -10, painter, score_parts(p), 17,
                                      painter::Rgba::opaque(230, 233, 238),
                                      hud_layout::zone(view, hud_layout::Anchor::Top).width()));
  // At most one warning is shown. A divergence that has actually happened goes before a differing
  // fingerprint, which only says that one may come.
  if (p.replayer->divergence)
    pieces.push_back(warning_piece(painter,
                                   fmt::format("This replay no longer matches the recording: {}", p.replayer->divergence->display()),
                                   "No longer matches the recording", painter::Rgba::opaque(255, 110, 100)));
  else if (header_of(p).sim_fingerprint.value != net::replay::sim_fingerprint())
    pieces.push_back(warning_piece(painter, "Recorded by another version of the game: it may play back differently",
                                   "Another version of the game", painter::Rgba::opaque(255, 200, 80)));
  // A seek is named first, because playing may be set at the same time. The stopped state is asked
  // only when not playing, so the end is told apart from a plain pause.
  std::string state;
  if (p.seek) state = "seeking ...";
  else if (p.playing) state = fmt::format("REPLAY {}", speed_text(p.speed));
  else if (p.stopped()) state = "REPLAY - end";
  else state = "REPLAY - paused";
  pieces.push_back(hud::Piece::label("replay", hud_layout::Anchor::TopRight, 75, -10, painter, state, 13,
                                     painter::Rgba::opaque(255, 200, 80)));
  // The feed is filled again from the markers each time, so going back in the replay also takes
  // lines away.
  KillFeed feed;
  const std::uint64_t now = p.tick();
  const auto& units = p.replayer->world.units;
  const std::string chosen_name = p.chosen < units.size() ? units[p.chosen].name : std::string();
  for (const replays::Marker& m : p.markers) {
    // Other markers, such as the match's end and a report, appear on the timeline only.
    if (m.kind != MarkerKind::Log && m.kind != MarkerKind::Joined && m.kind != MarkerKind::Left) continue;
    // Future markers are refused first, so the unsigned difference cannot wrap. 480 ticks are
    // eight seconds: a marker at tick 1000 is considered from 1000 up to 1480.
    if (m.tick > now || now - m.tick > 480) continue;
    // The drive's viewer decides what may be told, so a team's view also filters the feed. Without
    // a drive nothing is filtered.
    if (p.drive && !p.drive->may_tell(m.text)) continue;
    // Lines that mention the chosen vehicle are highlighted. An empty name is ruled out, since a
    // search for an empty string succeeds in any text.
    feed.push(m.text, static_cast<double>(m.tick) / 60.0, !chosen_name.empty() && m.text.find(chosen_name) != std::string::npos);
  }
  auto shown = feed.visible(p.time(), 5);
  if (!shown.empty()) {
    hud_plate::Lines lines;
    lines.size = 14;
    lines.align = 2;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      lines.lines.push_back({it->text, it->highlight ? hud_plate::amber : hud_plate::light, static_cast<float>(it->opacity)});
    // The feed takes at most three tenths of the view's width. It alone is passed through
    // apply_density here.
    hud::Piece piece = hud::Piece::lines("feed", hud_layout::Anchor::TopRight, 35, painter, std::move(lines), 2,
                                         0.3f * view.width());
    hud::apply_density(piece, density);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Input is applied first, then the drive is refreshed, then the camera is set, and only then is
// anything drawn, so a click or drag shows in the same frame.
void world_view(Shell& shell, ReplaysUi& ui, Playback& p, Multiplayer& mp, ImVec2 pos, ImVec2 size) {
  ImGui::SetCursorScreenPos(pos);
  // ImGui does not accept a zero size here, hence the minimum of 1. The hover, drag and click
  // tests below all ask about the last item, so no other item may be submitted between them and
  // this button.
  ImGui::InvisibleButton("##replay_view", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  const bool hovered = ImGui::IsItemHovered();
  const ImGuiIO& io = ImGui::GetIO();
  const bool pointer_known = ImGui::IsMousePosValid();
  const double px = io.MousePos.x, py = io.MousePos.y;
  if (hovered && pointer_known) {
    // The factor is exp(0.12) per wheel notch, about 1.13, so equal turns up and down cancel out.
    // A still wheel gives exactly 1 and is skipped.
    const double f = std::exp(0.003 * 40.0 * io.MouseWheel);
    if (f != 1.0 && std::isfinite(f) && f > 0.0) {
      const double z = std::min(200000.0, std::max(0.5, f * ui.zoom));
      // Pan is the screen position of the world's origin. With the pointer at 400, a pan of 100
      // and a zoom of 10 the pointer is over world x 30; going to 20 gives a pan of -200, and (400
      // + 200) / 20 is 30 again.
      ui.pan[0] = px - (px - ui.pan[0]) * z / ui.zoom;
      ui.pan[1] = py - (py - ui.pan[1]) * z / ui.zoom;
      ui.zoom = std::min(120.0, std::max(1.0, z));
    }
  }
  if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
    const ImVec2 d = io.MouseDelta;
    // With a drag threshold of 0 a mere press counts as dragging. Only real movement frees the
    // camera, so a click can choose a vehicle without leaving the camera loose.
    if (std::hypot(d.x, d.y) > 0) {
      p.camera = CameraMode::Free;
      ui.pan[0] += d.x;
      ui.pan[1] += d.y;
    }
  }
  if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && pointer_known) {
    // Turns the pointer into world coordinates. The world's y grows upwards and the screen's
    // downwards, hence the swapped subtraction: with a pan of (100, 500) and a zoom of 10, the
    // pointer at (400, 200) is at (30, 30).
    const sim::Vec2 w{(px - ui.pan[0]) / ui.zoom, (ui.pan[1] - py) / ui.zoom};
    std::optional<std::pair<double, std::size_t>> best;
    const auto& units = p.replayer->world.units;
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (!p.may_follow(i)) continue;
      const sim::Vec2 c = units[i].com();
      // A vehicle is hit within a circle round its centre of mass, as wide as its farthest outline
      // corner plus 3 world units, so small ones can be picked too. Among several the nearest
      // centre wins, and on a tie the lower index.
      double reach = 0;
      for (const sim::Vec2& corner : units[i].vehicle.outline) reach = std::max(reach, std::hypot(corner.x, corner.y));
      const double dist = std::hypot(c.x - w.x, c.y - w.y);
      if (dist <= reach + 3.0 && (!best || dist < best->first)) best = std::pair{dist, i};
    }
    if (best) {
      p.chosen = best->second;
      p.camera = CameraMode::Chosen;
    }
  }
  // During a seek the drive keeps its last state, so the view does not flicker through the ticks
  // being replayed.
  if (!p.seek) refresh_drive(p);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const hud_layout::Rect rect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  // Reached when the world has no units, or when a seek is running before any drive was built.
  if (!p.drive) {
    draw.AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), IM_COL32(12, 13, 15, 255));
    const char* text = "Nothing on the map yet ...";
    const ImVec2 ts = ImGui::CalcTextSize(text);
    draw.AddText(ImVec2(pos.x + (size.x - ts.x) / 2, pos.y + (size.y - ts.y) / 2), IM_COL32(230, 233, 238, 255), text);
    return;
  }
  if (p.camera != CameraMode::Free) {
    // Solves the pan so that the focus lands in the middle of the view: at a zoom of 10, a view
    // from 0 to 800 and a focus at x 30 give a pan of 100, and 100 + 300 is 400. Since this runs
    // each frame, a pan by hand lasts only with the free camera.
    const sim::Vec2 focus = p.drive->camera_focus();
    ui.pan = {pos.x + size.x / 2 - ui.zoom * focus.x, pos.y + size.y / 2 + ui.zoom * focus.y};
  }
  painter::ImGuiPainter painter(draw, nullptr, &shell.textures());
  // The world's names are set apart once the display stands: off its
  // plates, the scale bar and the windows over the view.
  labels::Board board({rect.left, rect.top, rect.right, rect.bottom});
  for (const labels::Box& b : ui::windows_over(ui::Rect{rect.left, rect.top, rect.right, rect.bottom}))
    board.keep_clear(b);
  painter.set_board(&board);
  // Laid out before the world is drawn: no mark's letter under a plate.
  // A held button (a drag of the view) keeps the plate the pointer
  // opened but opens none.
  hud::Hover hover{std::nullopt, mp.remembered.hud, io.MouseDown[0] || io.MouseDown[1]};
  if (hovered && pointer_known) hover.pointer = painter::Point{io.MousePos.x, io.MousePos.y};
  const drive_ui::WorldToScreen world{{ui.pan[0], ui.pan[1]}, ui.zoom};
  hud::LaidOut display =
      hud::lay_out_hud(painter, rect, *p.drive, hover, playback_pieces(painter, p, rect, mp.remembered.hud), &world);
  // Plates that ended up hidden take no room, so names may stand there. This has to come before
  // paint_hud, which the display is moved into.
  for (const hud_layout::Placed& plate : display.used)
    if (plate.form != hud_layout::Form::Hidden) board.cover({plate.rect.left, plate.rect.top, plate.rect.right, plate.rect.bottom});
  drive_ui::draw_world(painter, rect, world, *p.drive);
  ui::scale_bar(draw, pos.x, pos.y + size.y, ui.zoom, &board);
  // The plates go over the world, and the names the board has gathered come last, when all that
  // they must avoid is known.
  hud::paint_hud(painter, std::move(display));
  board.paint(painter, hover.pointer);
  // The board was declared after the painter and is destroyed before it, so the painter must not
  // keep the pointer.
  painter.set_board(nullptr);
}

}  // namespace

void side_panel(ReplaysUi& ui, Playback& p, const fonts::Faces& faces) {
  const net::replay::Header& h = header_of(p);
  if (ui.watched_report) {
    const net::ReportFacts& f = ui.watched_report->facts;
    pb_heading(faces, "Bug report");
    ImGui::PushStyleColor(ImGuiCol_Text, colours::amber);
    ui::widgets::text_wrapped(sim::utf8::trim(f.description));
    ImGui::PopStyleColor();
    pb_weak(fmt::format("{} at {} (tick {}): the amber mark on the timeline", f.mode, replays::match_time(f.tick), f.tick));
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::Separator();
  }
  pb_heading(faces, "Match");
  ImGui::TextUnformatted(replays::date_text(h.started_utc).c_str());
  pb_weak(fmt::format("{}, seed {}", h.server_name, h.seed));
  for (const std::string& line : replays::match_lines(h)) ui::widgets::text_wrapped(line);
  // The result shows from the moment the match was decided, and the
  // recording runs on a moment past it.
  if (const replays::Lengths lengths = replays::lengths(p.decided, p.last_tick); lengths.decided)
    ui::widgets::text_wrapped(lengths.sentence());
  if (h.sim_fingerprint.value != net::replay::sim_fingerprint()) {
    ImGui::PushStyleColor(ImGuiCol_Text, colours::amber);
    ui::widgets::text_wrapped(
        fmt::format("Recorded by another version of the game ({}): it may play back differently.", h.game_version));
    ImGui::PopStyleColor();
  }
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::Separator();
  pb_heading(faces, "Vehicles");
  // A team's view follows the team's own vehicles only.
  if (p.team_view)
    pb_weak(fmt::format("Click one of {}'s (here or on the map), or press its number, to follow it.",
                        p.team_name(*p.team_view)));
  else
    pb_weak("Click one (here or on the map), or press its number, to follow it.");
  const auto rows = p.units();
  // Friends and the others as the map draws them: by the side it shows.
  const std::uint8_t side = own_side_of(p);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const replays::UnitRow& r = rows[i];
    // A vehicle whose unit another has taken can no longer be followed.
    // Nor, in a team's view, one of another side: the view follows its own.
    // Such a row is grey and has no key, as a click and its digit do nothing.
    const bool followable = r.present && p.may_follow(r.index);
    // Only the digits 1 to 9 exist as keys, so index 8 shows 9 and later units a blank.
    const std::string key = followable && r.index < 9 ? std::to_string(r.index + 1) : std::string(" ");
    const std::string text = fmt::format("{}  {}{}{}", key, r.name, r.bot ? " (bot)" : "", r.out ? " - out" : "");
    const bool chosen = r.present && r.index == p.chosen;
    ImVec4 colour = colours::of_team(r.team, side, h.settings.mode == net::Mode::FreeForAll);
    // The later colour wins: the chosen vehicle is yellow even when it is out, and grey outranks
    // the team's colour.
    if (r.out || !followable) colour = colours::grey;
    if (chosen) colour = colours::yellow;
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    if (chosen && faces.strong) ImGui::PushFont(faces.strong);
    // Every row's Selectable has the same label, so the row number is needed to give each its own
    // id.
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = ImGui::Selectable("##unit_row", chosen, followable ? 0 : ImGuiSelectableFlags_Disabled);
    if (!followable && r.present && p.team_view)
      ui::widgets::tooltip(fmt::format("Another side's: the view as {} saw it follows {}'s own vehicles (Everything, or V, "
                                       "to follow this one)",
                                       p.team_name(*p.team_view), p.team_name(*p.team_view)));
    // The Selectable has no visible label. The cursor goes back to the start of the row and the
    // text is laid over it, followed by the tests that use the stored click.
    ImGui::SameLine(0, 0);
    ImGui::SetCursorPosX(ImGui::GetStyle().WindowPadding.x);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopID();
    if (chosen && faces.strong) ImGui::PopFont();
    ImGui::PopStyleColor();
    if (clicked && followable) {
      p.chosen = r.index;
      p.camera = CameraMode::Chosen;
    }
  }
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::Separator();
  pb_heading(faces, "Camera");
  // RadioButton writes through an int pointer, so the mode makes a round trip through an int and
  // is written back each frame, changed or not.
  int camera = static_cast<int>(p.camera);
  ImGui::RadioButton("Follow the chosen vehicle", &camera, static_cast<int>(CameraMode::Chosen));
  ImGui::RadioButton("Follow the action (A)", &camera, static_cast<int>(CameraMode::Action));
  ui::widgets::tooltip("Whoever fired last");
  ImGui::RadioButton("Free: drag to move (F)", &camera, static_cast<int>(CameraMode::Free));
  p.camera = static_cast<CameraMode>(camera);
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::Separator();
  pb_heading(faces, "View");
  if (ImGui::RadioButton("Everything", !p.team_view)) p.team_view.reset();
  spots::note("Everything");
  // Everything stays outside the disabled part, so it can be chosen in a match without fog too.
  ImGui::BeginDisabled(!h.settings.fog);
  for (std::uint8_t team : Playback::teams(p.replayer->world.units)) {
    // The team number keeps the ids apart even if two teams' names, and so their labels, are the
    // same.
    ImGui::PushID(team);
    const std::string label = fmt::format("As {} saw it", p.team_name(team));
    if (ImGui::RadioButton(label.c_str(), p.team_view == team)) p.team_view = team;
    spots::note(label);
    ImGui::PopID();
  }
  ImGui::EndDisabled();
  pb_weak(h.settings.fog ? "A team's view hides what that team could not see and follows its own vehicles (V)."
                         : "This match had no fog of war: every side saw everything.");
}

void timeline(Playback& p, const fonts::Faces& faces) {
  ImGui::Dummy(ImVec2(0, 4));
  if (ImGui::Button("|<")) p.seek_to(0);
  ui::widgets::tooltip("To the start (Home)");
  ImGui::SameLine();
  if (ImGui::Button("<")) step_by(p, false);
  ui::widgets::tooltip("One tick back (Left arrow)");
  ImGui::SameLine();
  const char* label = p.playing ? "Pause" : (p.replayer->ended || p.replayer->failed) ? "Play again" : !p.stopped() ? "Play" : "Play again";
  if (faces.strong) ImGui::PushFont(faces.strong);
  // The part after ### alone makes the id, so the button stays the same item when its label
  // changes between Play and Pause.
  const bool play = ImGui::Button(fmt::format("{}###play", label).c_str(), ImVec2(80, 0));
  if (faces.strong) ImGui::PopFont();
  spots::note("Play button");
  ui::widgets::tooltip("Space");
  if (play) play_pause(p);
  ImGui::SameLine();
  if (ImGui::Button(">")) step_by(p, true);
  ui::widgets::tooltip("One tick forward (Right arrow)");
  ImGui::SameLine();
  if (ImGui::Button(">|")) p.seek_to(p.last_tick);
  spots::note(">|");
  ui::widgets::tooltip("To the end (End)");
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  for (std::size_t i = 0; i < replays::speeds.size(); ++i) {
    ImGui::SameLine();
    const bool chosen = std::min<std::size_t>(p.speed, 5) == i;
    const std::string text = speed_text(i);
    // The size is given because a Selectable would otherwise stretch over the rest of the row.
    if (ImGui::Selectable(text.c_str(), chosen, 0, ImGui::CalcTextSize(text.c_str()))) p.speed = i;
    spots::note(text);
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      // Above the row: at the pointer it stood over the time beside the
      // speeds, the figure a player choosing a speed watches. The keys as
      // the player's keyboard has them ("-/=" on a US one).
      const ImVec2 item = ImGui::GetItemRectMin();
      // The pivot (0, 1) puts the tooltip's lower left corner 6 points above the speed.
      ImGui::SetNextWindowPos(ImVec2(item.x, item.y - 6.0f), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
      ui::widgets::show_tooltip(controls::shown("{slower} and {faster} change the speed"));
    }
  }
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  if (faces.monospace) ImGui::PushFont(faces.monospace);
  ImGui::TextUnformatted(fmt::format("{} / {}", replays::match_time(p.tick()), replays::match_time(p.last_tick)).c_str());
  if (faces.monospace) ImGui::PopFont();
  ImGui::SameLine();
  ImGui::TextDisabled("%s", fmt::format("tick {}", p.tick()).c_str());
  if (p.seek) {
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
    const std::uint64_t t = p.tick();
    // A remaining count of 0 would divide by zero, and a tick before the start would wrap, so both
    // are answered beforehand. From 1200 with 600 remaining, tick 1500 shows half.
    const double f = p.seek->remaining == 0 ? 1.0
                     : t < p.seek->from    ? 0.0
                                           : std::min(1.0, static_cast<double>(t - p.seek->from) / static_cast<double>(p.seek->remaining));
    ImGui::ProgressBar(static_cast<float>(f), ImVec2(140, 0), fmt::format("going to {}", replays::match_time(p.seek->target)).c_str());
  }
  ImGui::Dummy(ImVec2(0, 2));

  const float w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("##timeline_bar", ImVec2(w, 26));
  spots::note("timeline");
  // At least 1, so that a replay whose last tick is 0 does not divide by zero in x_of.
  const double length = static_cast<double>(std::max<std::uint64_t>(p.last_tick, 1));
  const float x0 = at.x, x1 = at.x + w, top = at.y, bottom = at.y + 26, mid = (top + bottom) / 2;
  const auto x_of = [&](std::uint64_t t) { return x0 + w * static_cast<float>(static_cast<double>(t) / length); };
  ImDrawList& d = *ImGui::GetWindowDrawList();
  d.AddRectFilled(ImVec2(x0, mid - 4), ImVec2(x1, mid + 4), IM_COL32(55, 55, 55, 255), 3);
  // The fill follows tick() while the knob below follows shown_tick(), so the two can stand apart.
  d.AddRectFilled(ImVec2(x0, mid - 4), ImVec2(std::min(x_of(p.tick()), x1), mid + 4), IM_COL32(90, 140, 200, 255), 3);
  for (const replays::Marker& m : p.markers) {
    const float x = x_of(m.tick);
    // Red is the default, which log entries keep. Report marks are twice as wide and start above
    // the bar, so they stand out among the others.
    ImU32 colour = IM_COL32(255, 110, 100, 255);
    float from = top + 1, width = 2;
    if (m.kind == MarkerKind::Joined || m.kind == MarkerKind::Left) colour = IM_COL32(150, 156, 166, 255), from = top + 6;
    if (m.kind == MarkerKind::MatchOver) colour = IM_COL32(230, 233, 238, 255), from = top;
    if (m.kind == MarkerKind::Report) colour = IM_COL32(255, 200, 80, 255), from = top - 2, width = 4;
    d.AddRectFilled(ImVec2(x - width / 2, from), ImVec2(x + width / 2, bottom - 1), colour);
  }
  d.AddCircleFilled(ImVec2(x_of(p.shown_tick()), mid), 7, IM_COL32(230, 233, 238, 255));
  // The inverse of x_of, held within the bar: a pointer beyond either end gives the first or last
  // tick. On a bar 600 wide with a length of 6000, 150 from the left is tick 1500.
  const auto tick_at = [&](float x) {
    const double u = std::clamp(static_cast<double>((x - x0) / w), 0.0, 1.0);
    return static_cast<std::uint64_t>(std::round(length * u));
  };
  if (ImGui::IsItemHovered()) {
    const std::uint64_t t = tick_at(ImGui::GetIO().MousePos.x);
    // A marker is named when it is within a two-hundredth of the length, but never less than 30
    // ticks. At 36000 ticks that is 180, or three seconds.
    const std::uint64_t snap = std::max<std::uint64_t>(30, static_cast<std::uint64_t>(length / 200));
    const replays::Marker* near = nullptr;
    std::uint64_t nearest = 0;
    for (const replays::Marker& m : p.markers) {
      // Subtracts the smaller tick from the larger, as the ticks are unsigned. On equal distances
      // the marker listed first is kept.
      const std::uint64_t dist = m.tick > t ? m.tick - t : t - m.tick;
      if (dist <= snap && (!near || dist < nearest)) near = &m, nearest = dist;
    }
    std::string tip = replays::match_time(t);
    if (near) tip += fmt::format("\n{} at {}", near->text, replays::match_time(near->tick));
    ui::widgets::tooltip(tip);
  }
  // The bar stays active while the button is held, even when the pointer leaves it. A seek is
  // asked for only when the tick differs, so a still pointer does not start one every frame.
  if (ImGui::IsItemActive()) {
    const std::uint64_t t = tick_at(ImGui::GetIO().MousePos.x);
    if (t != p.shown_tick()) p.seek_to(t);
  }
  ImGui::Dummy(ImVec2(0, 4));
}

void scores_overlay(const Playback& p, const fonts::Faces& faces) {
  const auto& board = p.replayer->board;
  if (!board) return;
  const net::Mode mode = header_of(p).settings.mode;
  // The largest value stands for no player. It is replaced when a row's unit is the chosen
  // vehicle, whose player is then highlighted the way a live match marks oneself.
  std::uint32_t me = std::numeric_limits<std::uint32_t>::max();
  for (const auto& r : board->rows)
    if (r.unit && *r.unit == p.chosen) {
      me = r.player;
      break;
    }
  const bool anyone = me != std::numeric_limits<std::uint32_t>::max();
  std::vector<BoardRow> rows = mp::board_rows(board->rows, mode, me, p.time());
  // Clears the marks when nobody was found, so a row cannot be highlighted for matching the
  // placeholder value.
  if (!anyone)
    for (auto& r : rows) r.me = false;
  const std::uint8_t side = own_side_of(p);
  const bool free_for_all = mode == net::Mode::FreeForAll;
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + vp.WorkSize.x / 2, vp.WorkPos.y + vp.WorkSize.y / 2 - 20), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 14));
  // NoInputs lets the mouse through to the view and panels beneath while the scores are up.
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  if (ui::widgets::begin_over("##replay_scores", nullptr, flags)) {
    const std::string heading = fmt::format("Scores at {}", replays::match_time(p.tick()));
    if (faces.heading) ImGui::PushFont(faces.heading);
    const float hw = ImGui::CalcTextSize(heading.c_str()).x;
    // Never less than the heading's own width, so the offset that centres it cannot turn negative.
    const float avail = std::max(ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x, hw);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - hw) / 2);
    ImGui::TextUnformatted(heading.c_str());
    if (faces.heading) ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 2));
    if (ImGui::BeginTable("replay_scores_grid", 6, ImGuiTableFlags_SizingFixedFit)) {
      // Each column fits its contents, at least 44 points wide.
      for (const char* h : {"Name", "Kills", "Deaths", "Team kills", "Score", ""}) {
        ImGui::TableNextColumn();
        ImGui::TextDisabled("%s", h);
        ImGui::Dummy(ImVec2(44, 0));
      }
      // Adds a team's heading and then only its rows; without a team it adds all rows and no
      // heading. Team numbers start at 0 but are shown from 1.
      const auto group = [&](std::optional<std::uint8_t> team) {
        if (team) {
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          if (faces.strong) ImGui::PushFont(faces.strong);
          pb_text(colours::of_team(*team, side, false), fmt::format("Team {}: {}", *team + 1, board->team_scores[*team]));
          if (faces.strong) ImGui::PopFont();
        }
        for (const BoardRow& r : rows) {
          if (team && (!r.teams || r.team != *team)) continue;
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          const std::string name = r.bot ? fmt::format("{} (bot)", r.name) : r.name;
          if (r.me && faces.strong) ImGui::PushFont(faces.strong);
          pb_text(r.me ? colours::yellow : colours::of_team(r.team, side, free_for_all), name);
          if (r.me && faces.strong) ImGui::PopFont();
          for (const std::uint32_t n : {r.kills, r.deaths, r.team_kills}) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(std::to_string(n).c_str());
          }
          ImGui::TableNextColumn();
          if (faces.strong) ImGui::PushFont(faces.strong);
          ImGui::TextUnformatted(std::to_string(r.score).c_str());
          if (faces.strong) ImGui::PopFont();
          ImGui::TableNextColumn();
          pb_text(r.status == "fighting" ? colours::grey : colours::amber, r.status);
        }
      };
      if (mode != net::Mode::FreeForAll) {
        group(std::uint8_t{0});
        group(std::uint8_t{1});
      } else {
        group(std::nullopt);
      }
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::TextDisabled("Release Tab to close.");
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

// Runs one frame: keys, then the replay's advance, then the side panel and timeline, and the world
// view after them, so what their controls changed is already drawn. The scores go on top at the
// end.
void playback_screen(Shell& shell, ReplaysUi& ui, Multiplayer& mp, const fonts::Faces& faces) {
  // While text is being entered or the keys are held back, neither the playback's keys nor Tab are
  // heard, but the replay still advances.
  const bool typing = ImGui::GetIO().WantTextInput || ui.keys_held;
  if (!typing && !playback_keys(shell, ui, mp)) return;
  Playback& p = *ui.playback;
  // A frame counts for at most 0.1 s: after a hitch of 2 s the replay goes on by 0.1 s instead of
  // leaping ahead.
  p.update(std::min(static_cast<double>(ImGui::GetIO().DeltaTime), 0.1), 12'000'000);
  // The keys may have switched the view: the list shows whom it follows.
  p.settle_chosen();

  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  const float bar_h = std::max(20.0f, ImGui::GetFrameHeight() + 2 * ImGui::GetStyle().WindowPadding.y);
  const float top = vp.WorkPos.y + bar_h;
  const float height = vp.WorkSize.y - bar_h;
  const float left_w = std::max(vp.WorkSize.x - side_width, 1.0f);
  // The side panel scrolls, and shows its scroll bar where its contents
  // run past its foot: a small window cuts its last lines otherwise.
  if (pb_panel("##replay_side", ImVec2(vp.WorkPos.x + left_w, top), ImVec2(side_width, height), 0, true))
    side_panel(ui, p, faces);
  ImGui::End();
  // Adds up what timeline lays out: 4 of space, the row of buttons, 2 of space, the bar of 26 and
  // 4 below, plus padding and spacing. A change to the heights there has to be repeated here.
  const float bottom_h = 4 + ImGui::GetFrameHeight() + 2 + 26 + 4 + 2 * ImGui::GetStyle().WindowPadding.y +
                         2 * ImGui::GetStyle().ItemSpacing.y;
  if (pb_panel("##replay_timeline", ImVec2(vp.WorkPos.x, top + height - bottom_h), ImVec2(left_w, bottom_h),
               ImGuiWindowFlags_NoScrollbar))
    timeline(p, faces);
  ImGui::End();
  // Without padding the view fills its window to the edges. The pop comes after End and outside
  // the test, so it is balanced even when the panel is not drawn.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const ImVec2 view_pos(vp.WorkPos.x, top), view_size(left_w, std::max(height - bottom_h, 1.0f));
  if (pb_panel("##replay_world", view_pos, view_size,
               ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground))
    world_view(shell, ui, p, mp, view_pos, view_size);
  ImGui::End();
  ImGui::PopStyleVar();
  // Tab counts whether it is found by position or by letter. The scores stay up only while it is
  // held, unless they are pinned.
  const keys::KeyInput held = keys::input();
  const bool tab = !typing && (held.held_by_position.contains(Key::Tab) || held.held_by_letter.contains(Key::Tab));
  if (p.replayer->board && (tab || ui.pinned_scores)) scores_overlay(p, faces);
  // Asked once every control had its say: a click on the timeline (play, a
  // seek) starts what the next frame goes on with, and without the request
  // a window with nothing else to draw would wait for its next event.
  if (p.playing || p.seek) shell.request_repaint();
}

}  // namespace client::replay_ui
