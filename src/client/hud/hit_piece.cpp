/*
 * Draws the panel that replays the viewer's hits and offers it to the HUD in three sizes. On each
 * call, piece takes new hit reports in through update, works out how far the panel has faded,
 * wraps its captions, and returns the sizes with a paint callback. That callback, paint_hit_piece,
 * gets the final rectangle and form, handles presses and advances the play. Two clocks are in use:
 * the input's clock times the play, and the drive's world time dates the touches.
 */
#include "client/hud/hit_piece.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <imgui.h>

#include "client/drawings/draw.hpp"
#include "client/drive/drive_state.hpp"
#include "client/ui/hud_plate.hpp"
#include "client/range/hit_panel.hpp"
#include "client/range/hit_preview.hpp"
#include "sim/world/world.hpp"

namespace client::hit_preview {

// When set, it stands in for ImGui's mouse and clock, so the panel can run on given input. Each
// thread has its own copy.
thread_local std::optional<PanelInput> INPUT;
// Raised to ask for another frame while the play or the fade still moves, and after a change of
// picture.
thread_local bool REPAINT = false;

PanelInput panel_input() {
  if (INPUT) return *INPUT;
  PanelInput in;
  // With no ImGui context the input stays empty, at time 0.
  if (!ImGui::GetCurrentContext()) return in;
  const ImGuiIO& io = ImGui::GetIO();
  in.now = ImGui::GetTime();
  if (ImGui::IsMousePosValid()) in.hover = painter::Point{io.MousePos.x, io.MousePos.y};
  // The press counts where the button went down, not where the mouse is now.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsMousePosValid(&io.MouseClickedPos[0]))
    in.press = painter::Point{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
  return in;
}

namespace {

using painter::Painter;
using painter::Rgba;

std::vector<Fill> fills_of_art(const std::vector<ArtQuad>& quads) {
  std::vector<Fill> out;
  out.reserve(quads.size());
  for (const ArtQuad& q : quads) out.push_back({sim::MaterialId{q.material}, q.corners});
  return out;
}

// The height of a line of the small form's sentence.
constexpr float small_line = 17.0f;

// What the panel's drawing keeps of this frame's piece.
struct HitPieceState {
  std::shared_ptr<Picture> picture;
  std::vector<std::shared_ptr<Picture>> others;
  std::vector<CaptionLine> full, compact;
  std::vector<std::string> line;  // the small form's sentence, on more lines where one cannot hold it
  // Not owned: the drive's preview has to outlive the paint callback.
  HitPreview* preview = nullptr;
  double now = 0.0;  // the drive's clock
  float opacity = 1.0f;
  float full_height = 0.0f, compact_height = 0.0f;
};

Rgba newest_or_light(const Picture& p) {
  return p.hits.empty() ? Rgba::opaque(230, 233, 238) : outcome_colour(p.hits.back().report.outcome);
}

bool within_grown(const hud::Rect& r, painter::Point p, float grow) {
  return p.x >= r.left - grow && p.x <= r.right + grow && p.y >= r.top - grow && p.y <= r.bottom + grow;
}

void paint_hit_piece(HitPieceState& s, Painter& painter, const hud::Rect& r, hud::Form form) {
  const PanelInput in = panel_input();
  float opacity = s.opacity;
  // With the mouse on the panel or within 16 pixels of it, the opacity drops to 35% so that what
  // lies behind shows through.
  if (in.hover && within_grown(r, *in.hover, 16)) opacity *= 0.35f;
  Picture& picture = *s.picture;
  if (form == hud::Form::Small) {
    const float a = std::clamp(150.0f * opacity, 0.0f, 255.0f);
    painter.fill_rect({r.left, r.top}, {r.right, r.bottom}, 4, Rgba{0, 0, 0, static_cast<std::uint8_t>(a)});
    // The lines are centred as a block: three take 51 pixels, so the block starts 25.5 above the
    // middle and the first line's centre lies 8.5 below that.
    const float top = (r.top + r.bottom) / 2 - small_line * static_cast<float>(s.line.size()) / 2;
    for (std::size_t i = 0; i < s.line.size(); ++i)
      painter.text({r.left + 6, top + small_line * (static_cast<float>(i) + 0.5f)},
                   {painter::Across::Left, painter::Down::Centre}, 13, draw::times(newest_or_light(picture), opacity),
                   s.line[i]);
    return;
  }
  const bool full = form == hud::Form::Full;
  const float h = full ? s.full_height : s.compact_height;
  const std::vector<CaptionLine>& lines = full ? s.full : s.compact;
  const Rect rect{{r.left, r.top}, {r.right, r.bottom}};
  AREA = Area{r.left, r.top, r.right, r.bottom};
  const std::vector<StripItem> chips = strip_items(painter, rect, h, picture, s.others);
  if (in.press && within_grown(r, *in.press, 0)) {
    const StripItem* hit = nullptr;
    for (const StripItem& c : chips)
      if (in.press->x >= c.rect.min.x && in.press->x <= c.rect.max.x && in.press->y >= c.rect.min.y &&
          in.press->y <= c.rect.max.y) {
        hit = &c;
        break;
      }
    const auto* number = hit ? std::get_if<StripKey::Hit>(&hit->key.value) : nullptr;
    const auto* other = hit ? std::get_if<StripKey::Other>(&hit->key.value) : nullptr;
    if (number) {
      const bool present = std::any_of(picture.hits.begin(), picture.hits.end(),
                                       [&](const Shown& sh) { return sh.number == number->number; });
      if (present) {
        picture.pinned = number->number;
        // Pinning restarts the play on the input's clock, while touched takes the drive's clock,
        // which piece uses for the fade when it cannot go by the play.
        picture.started = in.now;
        picture.touched = s.now;
      }
    } else if (other) {
      // The panel is left undrawn this frame: the picture held here is no longer the one asked
      // for, and REPAINT calls for a new frame.
      if (s.preview) s.preview->show_other(other->index, in.now, s.now);
      REPAINT = true;
      return;
    } else {
      // A press elsewhere on the panel drops the pin and plays from the beginning.
      picture.pinned.reset();
      picture.started = in.now;
      picture.touched = s.now;
    }
  }
  if (!picture.started) picture.started = in.now;
  double e = in.now - *picture.started;
  const std::size_t n = picture.hits.size();
  // A hit that arrives after the play has passed its place would be missed, so the clock is set
  // back to that hit's offset: with an offset of 3 s and 10 s elapsed, the play resumes at 3 s. If
  // the play has not got there yet it simply runs on, and a pinned hit or a first showing is left
  // alone.
  if (n > picture.seen) {
    if (picture.seen > 0) {
      const double o = picture.offset(n - 1);
      if (e > o && !picture.pinned) {
        picture.started = in.now - o;
        e = o;
      }
    }
    picture.seen = n;
  }
  // A held playhead replaces the elapsed time for this drawing and leaves started as it is.
  if (const std::optional<double> held = playhead()) e = *held;
  // The play runs on, and so does the fade once it has begun.
  if (e < picture.play_len() || opacity < 1.0f) REPAINT = true;
  draw_panel(painter, rect, picture, h, lines, opacity, PlayClock{PlayClock::At{e}}, chips);
}

}  // namespace

void update(const DriveState& drive) {
  if (!drive.preview || !drive.world) return;
  HitPreview& preview = *drive.preview;
  const sim::World& world = *drive.world;
  Sight sight;
  sight.world = &world;
  const std::size_t shown = drive.shown_unit();
  // In the viewer's own view only a player-driven unit counts as the shooter; other views take
  // whichever unit is shown. With no viewer set, no art is gathered below.
  if (shown < world.units.size() &&
      (!drive.viewer.own() || std::holds_alternative<sim::Brain::Player>(world.units[shown].brain.value)))
    sight.viewer = shown;
  if (const auto* team = std::get_if<Viewer::Team>(&drive.viewer.value)) sight.side = team->team;
  sight.ordinary = drive.viewer.own();
  // The drive's drawing data, only for the targets of reports not yet taken in.
  // (A rewound world drops what was taken in.)
  const bool any_seen = preview.last_seen && !(preview.clock > world.time + 1e-9);
  std::pair<std::uint64_t, std::uint32_t> seen{0, 0};
  if (any_seen) seen = *preview.last_seen;
  std::vector<std::optional<UnitArt>> art;
  if (MODE != HitPreviewMode::Off && sight.viewer)
    for (const sim::HitReport& r : world.reports) {
      // Tick is compared first, then seq: once (10, 2) has been seen, (10, 3) and (11, 0) are new
      // and (10, 1) is skipped.
      if (any_seen && !(std::pair{r.tick, r.seq} > seen)) continue;
      if (r.shooter != *sight.viewer || r.target >= world.units.size() || r.target >= drive.art.size()) continue;
      // Sized at the first report that needs it, so a call without new hits copies no art; a
      // target hit twice is copied once.
      if (art.size() < world.units.size()) art.resize(world.units.size());
      if (art[r.target]) continue;
      const client::UnitArt& a = drive.art[r.target];
      UnitArt fills;
      fills.hull = fills_of_art(a.hull);
      for (const std::vector<ArtQuad>& m : a.mounts) fills.turrets.emplace_back(fills_of_art(m));
      art[r.target] = std::move(fills);
    }
  sight.art = art;
  // The drive's one rule for what the view may show of a unit: an enemy the
  // side knows only from outside is pictured from outside.
  std::vector<std::uint8_t> outside(world.units.size(), 0);
  for (std::size_t i = 0; i < outside.size(); ++i)
    outside[i] = drive.known(i) != DriveState::Known::Whole ? 1 : 0;
  sight.outside = outside;
  preview.update(sight);
}

namespace {

// The picture's caption lines wrapped to the width, in the short wording
// where the whole one would need more lines than the form has: a sentence
// cut after its plate would lose what the round could pierce, and the
// effects line after it. Where even the short wording needs more, the form
// takes the lines it needs (the layout shrinks it if they find no room)
// rather than end in "…".
std::vector<CaptionLine> fitted_captions(Painter& painter, const Picture& picture, std::size_t captions, float width,
                                         std::size_t max) {
  constexpr std::size_t all = std::numeric_limits<std::size_t>::max();
  // Wrapped without a line limit, so that the size shows how many lines the whole wording needs
  // before it is compared with max.
  std::vector<CaptionLine> whole = wrapped(painter, caption_lines(picture, captions), width, all);
  if (whole.size() <= max) return whole;
  return wrapped(painter, caption_lines(picture, captions, Wording::Short), width, all);
}

}  // namespace

std::optional<hud::Piece> piece(Painter& painter, const DriveState& drive, hud::Density density,
                                const hud::Rect& screen) {
  // Cleared before the early returns, so a frame without a panel leaves no old area behind.
  AREA.reset();
  // Runs ahead of the density test, so hits are taken in even while the panel is switched off.
  update(drive);
  if (density == hud::Density::Off || !drive.preview || !drive.preview->current) return std::nullopt;
  HitPreview& preview = *drive.preview;
  const std::shared_ptr<Picture> picture = preview.current;
  const double now = drive.world->time;
  const double length = picture->play_len();
  // Seconds since the play ended, negative while it runs. Once the play has started it goes by the
  // input's clock; before that, or with a held playhead, by world time from the later of first and
  // touched.
  const double over = !playhead() && picture->started ? panel_input().now - *picture->started - length
                                                      : now - std::max(picture->first, picture->touched) - length;
  // Full strength until 4 s after the play, then gone within 0.7 s: at 4.35 s the fade is 0.5.
  const double fade = over <= 4.0 ? 1.0 : std::clamp(1.0 - (over - 4.0) / 0.7, 0.0, 1.0);
  picture->fade = static_cast<float>(fade);
  if (!(picture->fade > 0.0f)) return std::nullopt;

  const float W = screen.width(), H = screen.height();
  // On a 1000 by 700 screen the full form's picture is 240 wide and 204 high, the medium one's 192
  // by about 143.
  const float P = std::clamp(0.24f * W, 210.0f, 320.0f);
  const float Hf = std::clamp(std::min(0.3f * H, 0.85f * P), 110.0f, 250.0f);
  const float Pc = std::max(0.8f * P, 190.0f);
  const float Hc = std::max(0.7f * Hf, 90.0f);

  auto state = std::make_shared<HitPieceState>();
  state->picture = picture;
  state->others = preview.others;
  state->preview = &preview;
  state->now = now;
  state->opacity = picture->fade;
  state->full_height = Hf;
  state->compact_height = Hc;
  state->full = fitted_captions(painter, *picture, 4, P - 14, 7);
  state->compact = fitted_captions(painter, *picture, 2, Pc - 14, H >= 700 ? 5 : 3);
  // The one line in the fullest wording that fits its room; where not even
  // the barest does, that one broken into lines, not cut.
  const float line_room = std::min(0.4f * W, 320.0f);
  std::string line;
  for (const Wording wording : {Wording::Whole, Wording::Short, Wording::Bare}) {
    const std::vector<CaptionLine> one = caption_lines(*picture, 1, wording);
    line = one.empty() ? std::string() : one.front().text;
    if (hud_plate::text_width(painter, line, 13) <= line_room) break;
  }
  state->line = hud_plate::wrap_text(painter, line, line_room, 13);
  float line_width = 0;
  for (const std::string& l : state->line) line_width = std::max(line_width, hud_plate::text_width(painter, l, 13));
  // Room for the row of chips, needed when there is more than one hit or another picture to
  // choose.
  const float strip = picture->hits.size() > 1 || !preview.others.empty() ? 18.0f : 0.0f;

  hud::Piece out;
  out.want.name = "hit-preview";
  out.want.anchor = hud::Anchor::BottomRight;
  out.want.priority = 42;
  out.want.max = density == hud::Density::Full ? hud::Form::Full : hud::Form::Medium;
  out.order = 8;
  const auto lines_height = [](std::size_t n) { return 15.0f * static_cast<float>(n); };
  out.want.offer(hud::Form::Full, {P, Hf + 20 + 6 + strip + lines_height(state->full.size()) + 4});
  out.want.offer(hud::Form::Medium, {Pc, Hc + 20 + 6 + strip + lines_height(state->compact.size()) + 4});
  out.want.offer(hud::Form::Small, {line_width + 20, 23 + small_line * static_cast<float>(state->line.size() - 1)});
  // The callback shares ownership of the state, which therefore lives on after piece has returned.
  out.paint = [state](Painter& p, const hud::Rect& r, hud::Form form) { paint_hit_piece(*state, p, r, form); };
  return out;
}

}  // namespace client::hit_preview
