/*
 * Paints the shell drawing for one frame and turns the pointer's input into edits of the round.
 * canvas_frame drives it all: it collects the callouts, builds and lays out the drawing, paints
 * it, then hit-tests buttons, labels, handles, roses and blocks against that same layout. What
 * must last between frames, such as a drag, a typed box or the selected batch, lives in the
 * session's DrawUi. A drag rewrites the round as it goes and becomes an undo step only when it
 * ends, while a callout's fix is committed at once.
 */
#include "client/shellboard/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "client/platform/text_wrap.hpp"
#include "client/range/range.hpp"
#include "client/shellboard/help.hpp"
#include "client/shellboard/paint.hpp"
#include "client/shellboard/summary.hpp"
#include "client/shellboard/typed.hpp"

namespace client::shellboard {

namespace {

using painter::Across;
using painter::Down;
using painter::Rgba;
using K = Value::Kind;

constexpr Rgba canvas_red{255, 110, 110, 255};
constexpr Rgba amber{235, 190, 90, 255};
constexpr Rgba light{235, 235, 235, 255};
constexpr Rgba career_red{255, 100, 100, 255};

// Scales alpha along with the colours, so the result is both darker and more transparent: at 0.7 a
// channel of 110 becomes 77. The factor must stay within 0 to 1 for the result to fit a byte.
Rgba scaled(Rgba c, double k) {
  const auto f = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * k)); };
  return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

// The session's path may point at a part the round no longer has, so it is clamped before use.
Path drawn_path(const Board& b) { return ammo::clamp_path(b.range.shell, b.session.path); }

// The pointer leads into the screen's own handles and is good only as long as that screen is
// unchanged.
const Handle* find_handle(const Screen& s, Value v) {
  const auto it = std::ranges::find_if(s.handles, [&](const Handle& h) { return h.value == v; });
  return it == s.handles.end() ? nullptr : &*it;
}

float largest_rose(const Screen& s) {
  float r = 0;
  for (const Rose& rose : s.roses) r = std::max(r, rose.radius);
  return r;
}

// The layout of the frame: the first `fit`, or the one without notes when
// it fits where the first does not, or gives the roses clearly more room.
Fitted fit_frame(const Drawing& d, const Board& b, const Rect& area, Measure measure) {
  // During a drag the view it began with is kept. Refitting to the changing shell would shift the
  // drawing under the pointer, so the held layout is returned even when it does not fit.
  const std::optional<View> held =
      b.session.draw.drag ? std::optional<View>(b.session.draw.drag->drag.view) : std::nullopt;
  Fitted first = fit(d, b.range.shell, b.setting, area, held, measure, false);
  if (held) return first;
  if (first.fits) {
    const float r1 = largest_rose(first.screen);
    // Roses of 79.5 points or more, or none at all, settle for the first layout. Below that the
    // layout without notes must win by at least 8 points: with a first radius of 60, it is taken
    // from 68 upwards. The layouts count covers both attempts whichever is returned.
    if (first.screen.roses.empty() || r1 >= 79.5f) return first;
    Fitted second = fit(d, b.range.shell, b.setting, area, std::nullopt, measure, true);
    second.layouts += first.layouts;
    if (second.fits && largest_rose(second.screen) >= r1 + 8) return second;
    first.layouts = second.layouts;
    return first;
  }
  Fitted second = fit(d, b.range.shell, b.setting, area, std::nullopt, measure, true);
  second.layouts += first.layouts;
  if (second.fits) return second;
  first.layouts = second.layouts;
  return first;
}

// Along a handle's screen direction: the grab's vector for Along and Scale, else to the right.
Point direction_of(const Grab& g) {
  // The grab's numbers mean different things by mode: Along keeps its vector in b and c, Scale in
  // a and b.
  if (g.mode == Grab::Mode::Along) return {g.b, g.c};
  if (g.mode == Grab::Mode::Scale) return {g.a, g.b};
  return {1, 0};
}

Figures figures_now(const Board& b, const Path& path) { return figures(b.range.shell, path, b.setting, {}); }

void begin_drag(Board& b, const Screen& screen, const Handle& h, Point at, const Path& path, bool shift, bool ctrl,
                std::optional<Point> pin) {
  auto drag = Drag::begin(b.range.shell, path, h, at, b.setting, View{screen.origin, screen.scale});
  if (!drag) return;
  DrawUi& ui = b.session.draw;
  // The figures must be taken before the first update below replaces the round, since they are
  // what the change is later compared with.
  ui.drag_figures = Before{path, b.range.shell.name, figures_now(b, path), false};
  const Point moved = pin.value_or(at);
  Dragged dragged = drag->update(moved.x, moved.y, shift, ctrl);
  // The round is set before the step is moved into the drag state, because the move would leave
  // nothing to copy from.
  b.range.shell = dragged.design;
  ui.drag = Active{std::move(*drag), std::move(dragged)};
  ui.pin = pin;
  ui.editing.reset();
}

// Ends the drag in progress as one undo step.
void end_drag(Board& b, const Path& path) {
  DrawUi& ui = b.session.draw;
  if (!ui.drag) return;
  // The drag is moved out before the state is cleared, as its start, path and value are still
  // needed for the note and the undo step.
  const Active active = std::move(*ui.drag);
  ui.drag.reset();
  ui.pin.reset();
  const double gc = b.setting.gun.caliber, gb = b.setting.gun.breech_length;
  const Value v = active.drag.value;
  std::string note = fmt::format("{}: {} → {}{}", capitalised(value_name(v.kind)),
                                 text(active.drag.start, active.drag.path, v, gc, gb),
                                 text(b.range.shell, active.drag.path, v, gc, gb),
                                 active.dragged.note ? fmt::format(" (held: {})", *active.dragged.note) : "");
  // The round from before the drag is the old side, so all the steps between become one undo step.
  // A drag that ends on an equal round leaves history and status line alone.
  commit(b.session, active.drag.start, b.range.shell, path, b.status, std::move(note));
}

// Picks the help from the wording of the note itself, so the texts here must match those the
// layout writes. The first match wins: a note that starts with "round " and ends with " L free"
// gets 46, not 50. Unrecognised notes are told apart by position: right of the origin and of some
// rose's centre gives 53, anything else 48.
std::string note_help(const Label& l, const Screen& s) {
  const std::string_view t = l.text;
  HelpKey key = 48;
  if (t.size() >= 6 && t.starts_with("round ")) {
    key = 46;
  } else if (t.size() >= 8 && t.starts_with("chamber ")) {
    key = 47;
  } else if (t.size() >= 8 && t.ends_with(" L free")) {
    key = 50;
  } else if (t.size() >= 8 && t.starts_with("room in ")) {
    key = 51;
  } else if (t == " L free") {
    key = 50;
  } else if (t.find(" jet ") != std::string_view::npos) {
    key = 49;
  } else if (t.starts_with("a ball")) {
    key = 52;
  } else {
    const bool by_rose = l.rect.x0 > s.origin.x && std::ranges::any_of(s.roses, [&](const Rose& r) {
      return l.rect.x0 > r.centre.x;
    });
    key = by_rose ? 53 : 48;
  }
  return std::string(help_text(key));
}

// Opens the box on the value's present text, with no error and with the keyboard focus requested.
// Any box already open is replaced.
void open_box(Board& b, Value v, const Path& path) {
  b.session.draw.editing = Editing{v, path, edit_text(b.range.shell, path, v), std::nullopt, true};
}

// The first lock on the calibre, or none when there is no career.
std::optional<ammo::RoundLock> calibre_lock(const Board& b) {
  if (!b.session.career) return std::nullopt;
  for (ammo::RoundLock& l : ammo::round_locks(b.range.shell, *b.session.career))
    if (l.subject == ammo::LockSubject::Calibre) return std::move(l);
  return std::nullopt;
}

// The callout boxes in the band under the drawing, with their buttons.
void paint_boxes(painter::Painter& p, const std::vector<Callout>& callouts, const Screen& screen, const Rect& rect,
                 float band_top, Frame& frame) {
  const std::size_t n = std::min<std::size_t>(callouts.size(), 2);
  if (n == 0) return;
  // Two boxes share the width, up to 460 points each with the gap: a width of 812 gives a pitch of
  // 400 and boxes 394 wide, while 1012 would give 500 and is held to 460.
  const float pitch = std::min((rect.width() - 12) / n, 460.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const Callout& c = callouts[i];
    const Rect box{rect.x0 + 6 + i * pitch, band_top + 2, rect.x0 + 6 + i * pitch + pitch - 6, band_top + 66};
    // The leader ends 8.5 points above the anchor, which is the lower edge of the badge
    // paint_badges puts there. Its foot is clamped to stay 10 points inside the box's sides.
    if (const auto at = screen.anchor(c.anchor))
      p.line({std::clamp(at->x + 10, box.x0 + 10, box.x1 - 10), box.y0}, {at->x + 10, at->y - 8.5f},
             {1, scaled(c.colour, 0.7)});
    p.fill_rect({box.x0, box.y0}, {box.x1, box.y1}, 4, {0, 0, 0, 220});
    p.rect({box.x0, box.y0}, {box.x1, box.y1}, 4, {1, c.colour});
    float y = box.y0 + 4;
    for (const std::string& line : wrap(p, c.text, box.width() - 12, 12)) {
      p.text({box.x0 + 6, y}, {Across::Left, Down::Top}, 12, c.colour, line);
      y += p.text_size(12, line).y;
    }
    if (c.buttons.empty()) {
      p.text({box.x0 + 6, box.y1 - 14}, {Across::Left, Down::Centre}, 12, {150, 150, 150, 255},
             "Fix what is inside it first.");
      continue;
    }
    // The row shared by the buttons in proportion to their labels' widths,
    // past the 6 points each keeps round its label: every label then takes
    // the same face.
    const float k = static_cast<float>(c.buttons.size());
    // Two buttons in a box 394 wide share 394 - 12 - 4 = 378 points. Labels 100 and 50 wide then
    // get 366 * 100 / 150 + 6 = 250 and 366 * 50 / 150 + 6 = 128, which add up to 378 again.
    const float room = box.width() - 12 - 4 * (k - 1);
    float labels = 0;
    for (const CalloutButton& button : c.buttons) labels += p.text_size(12, button.label).x;
    float x = box.x0 + 6;
    for (std::size_t j = 0; j < c.buttons.size(); ++j) {
      const float wide = labels > 0 ? (room - 6 * k) * p.text_size(12, c.buttons[j].label).x / labels + 6 : room / k;
      const Rect r{x, box.y1 - 24, x + wide, box.y1 - 4};
      frame.buttons.push_back({r, c.buttons[j]});
      x = r.x1 + 4;
    }
  }
  // Two boxes are shown by then, so five callouts read "3 more".
  if (callouts.size() >= 3)
    p.text({rect.x1 - 8, band_top - 6}, {Across::Right, Down::Bottom}, 11, canvas_red,
           fmt::format("{} more in the list above", callouts.size() - n));
}

// Badges go on every callout with a place on the screen, including those beyond the two that get a
// box.
void paint_badges(painter::Painter& p, const std::vector<Callout>& callouts, const Screen& screen) {
  for (const Callout& c : callouts) {
    const auto at = screen.anchor(c.anchor);
    if (!at) continue;
    const Point badge{at->x + 10, at->y - 16};
    p.line(*at, badge, {1.5f, c.colour});
    p.disc(badge, 7.5f, c.colour);
    p.circle(badge, 7.5f, {1.5f, {20, 20, 20, 255}});
    p.text(badge, {Across::Centre, Down::Centre}, 12, {20, 20, 20, 255}, "!");
  }
}

// The button with its label; whether the label had to be shortened.
bool paint_button(painter::Painter& p, const PlacedButton& b, bool hot) {
  const Rgba fill = !b.button.enabled ? Rgba{40, 48, 60, 255} : hot ? Rgba{66, 150, 250, 255} : Rgba{41, 74, 122, 255};
  p.fill_rect({b.rect.x0, b.rect.y0}, {b.rect.x1, b.rect.y1}, 2, fill);
  const Rgba ink = b.button.enabled ? light : Rgba{128, 128, 128, 255};
  const ButtonLabel label = button_label(p, b.button.label, b.rect.width() - 6);
  p.text(b.rect.centre(), {Across::Centre, Down::Centre}, label.size, ink, label.text);
  return label.shortened;
}

// The drag note of the drag in progress, with its stop bar.
void paint_drag_note(painter::Painter& p, const Board& b, const Screen& s, const Rect& canvas) {
  // Call only while a drag is in progress; the optional is dereferenced unchecked.
  const Active& a = *b.session.draw.drag;
  const Handle* h = find_handle(s, a.drag.value);
  if (!h) return;
  const bool noted = a.dragged.note.has_value();
  const Rgba colour = noted ? (a.dragged.hard ? canvas_red : amber) : light;
  if (noted) {
    Point across{0, 1};
    if (h->grab.mode == Grab::Mode::Along || h->grab.mode == Grab::Mode::Scale) {
      const Point d = direction_of(h->grab);
      const float len = std::hypot(d.x, d.y);
      // The bar stands square to the handle's direction and needs a unit vector to come out 24
      // points long: a direction of (3, 4) has length 5 and gives (-0.8, 0.6). A zero vector keeps
      // the upright default.
      if (len > 0) across = {-d.y / len, d.x / len};
    }
    p.line({h->at.x - across.x * 12, h->at.y - across.y * 12}, {h->at.x + across.x * 12, h->at.y + across.y * 12},
           {3, colour});
    const sim::ShellDesign* shell = resolve(b.range.shell, a.drag.path);
    // For the round's own calibre with both drag limits at one place, the gun's bore is drawn as
    // well: two lines half a bore from the axis, 1.5 points further out so that they clear the
    // edge.
    if (a.drag.value.kind == K::Calibre && a.drag.low.at == a.drag.high.at && a.drag.path.empty() && shell) {
      const float bore = static_cast<float>(b.setting.gun.caliber / 2 * s.scale) + 1.5f;
      for (const float side : {-1.0f, 1.0f})
        p.line({s.origin.x, s.origin.y + side * bore}, {s.text_right - 4, s.origin.y + side * bore}, {2, colour});
    }
  }
  std::string t = text(b.range.shell, a.drag.path, a.drag.value, b.setting.gun.caliber, b.setting.gun.breech_length);
  if (noted) {
    const std::string& n = *a.dragged.note;
    t += fmt::format("\n{}: {}", a.dragged.hard ? "stops here" : "held here", n);
    if (!a.dragged.hard) t += " (drag on to go past)";
    // Recognised by how the note's text begins, so rewording the rack notes would silently drop
    // this hint.
    if (n.starts_with("rack '") || n.starts_with("ready rack '"))
      t += "\nPast it, \"Resize rack\" under Stowage makes the rack take the round.";
  }
  drag_note(p, h->at, t, colour, canvas, s.labels);
}

}  // namespace

// The name is found by the kind's number, as in typing_hint and help_key. The three tables must
// keep the order of Value::Kind, and a new kind needs an entry in each.
std::string value_name(Value::Kind kind) {
  static constexpr std::array<std::string_view, 10> names{
      "length", "calibre", "wall", "cavity", "stand-off", "gunpowder charge", "throw speed", "direction", "spread",
      "number"};
  return std::string(names[static_cast<std::size_t>(kind)]);
}

std::string_view typing_hint(Value::Kind kind) {
  static constexpr std::array<std::string_view, 10> hints{
      "Calibres, or a length: 312mm, 0.3m",
      "Millimetres, or 7.5cm, 0.075m",
      "Millimetres, or 1.2cm",
      "Millimetres, or \"full\"",
      "Calibres, or a length: 80mm",
      "Calibres, a length (300mm), kilograms of gunpowder (1.2kg) or \"full\"",
      "Metres a second",
      "Degrees: 0 ahead, 90 left, -90 right, 180 back",
      "Degrees: 0 a single line, 360 all round",
      "How many"};
  return hints[static_cast<std::size_t>(kind)];
}

HelpKey help_key(Value::Kind kind) {
  static constexpr std::array<HelpKey, 10> keys{0, 1, 2, 3, 5, 6, 9, 10, 11, 8};
  return keys[static_cast<std::size_t>(kind)];
}

// Shrinks the label before cutting it. A label 120 points wide at size 12 in a room of 100 starts
// at size 10 and goes down in quarter steps while it is still too wide, never below 8. Only at
// that point is text removed and shortened set, which tells the caller to show the full label in
// the tooltip.
ButtonLabel button_label(painter::Painter& p, std::string_view label, float room) {
  const float wide = p.text_size(12, label).x;
  ButtonLabel out;
  out.size = wide > room && wide > 0 ? std::max(8.0f, 12.0f * room / wide) : 12.0f;
  out.text = std::string(label);
  // A face's width is not quite in proportion to its size: a little smaller
  // where the proportion falls short.
  while (out.size > 8.0f && p.text_size(out.size, out.text).x > room) out.size = std::max(8.0f, out.size - 0.25f);
  if (p.text_size(out.size, out.text).x <= room) return out;
  // Cut at a character, never inside one, with the ellipsis after it.
  out.shortened = true;
  constexpr std::string_view ellipsis = "\u2026";
  std::string kept = out.text;
  do {
    kept.pop_back();
    while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80) kept.pop_back();
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    // The ellipsis is measured with the text, so its own width counts against the room. The loop
    // ends at the latest with the ellipsis alone, even if that is too wide.
    out.text = kept + std::string(ellipsis);
  } while (!kept.empty() && p.text_size(out.size, out.text).x > room);
  return out;
}

// Lines are measured with the painter at the given size, so the size must be the one they are
// painted with.
std::vector<std::string> wrap(painter::Painter& p, std::string_view text, float width, float size) {
  return text_wrap::word_lines(text, width, [&](std::string_view line) { return p.text_size(size, line).x; });
}

Rect drag_note(painter::Painter& p, Point anchor, std::string_view text, painter::Rgba colour, const Rect& area,
               std::span<const Label> labels) {
  if (text.empty()) return {};
  const std::vector<std::string> lines = wrap(p, text, 340, 13);
  float w = 0, h = 0;
  for (const std::string& l : lines) {
    const Point sz = p.text_size(13, l);
    w = std::max(w, sz.x);
    h += sz.y;
  }
  // Starts above and to the right of the anchor, with the text's bottom 12 points over it.
  float x = anchor.x + 14, y = anchor.y - 12 - h;
  x = std::min(x, area.x1 - 10 - w);
  // Applied after the right-hand limit, so a note too wide for the area keeps its left edge
  // visible and overruns on the right.
  x = std::max(x, area.x0 + 6);
  y = std::max(y, area.y0 + 4);
  // Whether the box, placed with its text top here, stays at least 2 points away from every label.
  const auto clear = [&](float top) {
    const Rect box{x - 5, top - 5, x + w + 5, top + h + 5};
    return std::ranges::none_of(labels, [&](const Label& l) {
      return box.x0 < l.rect.x1 + 2 && l.rect.x0 - 2 < box.x1 && box.y0 < l.rect.y1 + 2 && l.rect.y0 - 2 < box.y1;
    });
  };
  // Looks up and down in steps of 2 points for the nearest free place; a tie goes upwards. With y
  // at 100, free places at 80 and 130 give 80. When neither direction has one, the note stays
  // where it was and covers a label.
  if (!clear(y)) {
    std::optional<float> up, down;
    for (float t = y - 2; t >= area.y0 + 4; t -= 2)
      if (clear(t)) {
        up = t;
        break;
      }
    for (float t = y + 2; t + h <= area.y1 - 4; t += 2)
      if (clear(t)) {
        down = t;
        break;
      }
    if (up && (!down || y - *up <= *down - y)) y = *up;
    else if (down) y = *down;
  }
  const Rect box{x - 5, y - 5, x + w + 5, y + h + 5};
  p.fill_rect({box.x0, box.y0}, {box.x1, box.y1}, 4, {0, 0, 0, 235});
  p.rect({box.x0, box.y0}, {box.x1, box.y1}, 4, {1, colour});
  for (const std::string& l : lines) {
    p.text({x, y}, {Across::Left, Down::Top}, 13, colour, l);
    y += p.text_size(13, l).y;
  }
  return box;
}

// The order of the steps matters. The round is brought up to date before callouts and layout are
// made from it, and input is handled after painting, so an edit by the pointer appears in the
// drawing on the next frame.
Frame canvas_frame(Board& b, painter::Painter& p, Measure measure, const Rect& rect, const Pointer& in) {
  Frame frame;
  DrawUi& ui = b.session.draw;
  // 1. Path.
  const Path path = drawn_path(b);
  // The batch index belongs to the carrier shown, so another path starts again at the first batch.
  if (!ui.drawn_path || *ui.drawn_path != path) {
    ui.drawn_path = path;
    ui.batch = 0;
  }
  // 2. Frame.
  p.fill_rect({rect.x0, rect.y0}, {rect.x1, rect.y1}, 4, canvas_fill);
  // 3. Pinned drag.
  if (ui.drag && ui.pin) {
    // A pinned drag is worked out again each frame from its fixed point, ahead of the callouts, so
    // that they judge the dragged round.
    ui.drag->dragged = ui.drag->drag.update(ui.pin->x, ui.pin->y, false, false);
    b.range.shell = ui.drag->dragged.design;
  }
  // 4. Callouts.
  const std::vector<ammo::Issue> problems = ammo::to_issues(b.range.shell.problems_for(b.setting.guns));
  const std::vector<ammo::Issue> advisories = ammo::to_issues(b.range.shell.advisories());
  std::vector<Callout> callouts = gather(b.range.shell, path, problems, advisories, b.session.career);
  if (b.editor && path.empty())
    if (std::optional<Callout> racks = rack_callout(ui, *b.editor, b.range.shell))
      callouts.insert(callouts.begin(), std::move(*racks));
  // 5. Area.
  Rect area{rect.x0 + 4, rect.y0 + 4, rect.x1 - 4, rect.y1 - 4};
  // Under 330 points of height the drawing keeps all the room. The badges still show, but with no
  // boxes there are no callout buttons to click either.
  const bool band = !callouts.empty() && rect.height() >= 330;
  if (band) area.y1 -= 70;
  // 6. Drawing.
  std::optional<Drawing> drawing =
      Drawing::build(b.range.shell, path, b.setting.gun.caliber, b.setting.gun.breech_length);
  // Leaving here keeps staged requests waiting and the last screen in place, since both are dealt
  // with further down. The caller can tell by drawn staying false.
  if (!drawing) {
    p.text(rect.centre(), {Across::Centre, Down::Centre}, 14, canvas_red, "This shell has no calibre to draw.");
    return frame;
  }
  frame.drawn = true;
  // 7. Layout.
  drawing->batch = ui.batch;
  frame.fitted = fit_frame(*drawing, b, area, measure);
  Screen& screen = frame.fitted.screen;
  // 8. Staged drag and edit.
  if (const std::optional<StagedDrag> staged = std::exchange(ui.staged_drag, std::nullopt)) {
    // The request has already been taken out of the state, so one whose value has no handle on
    // this screen is dropped rather than retried.
    if (const Handle* h = find_handle(screen, staged->value)) {
      const Point d = direction_of(h->grab);
      const Point moved{h->at.x + d.x * staged->distance, h->at.y + d.y * staged->distance};
      // The target point is passed as the pin, which holds the drag there on later frames without
      // a pointer.
      begin_drag(b, screen, *h, h->at, path, false, false, moved);
    }
  }
  if (const std::optional<Value> staged = std::exchange(ui.staged_edit, std::nullopt)) open_box(b, *staged, path);
  // 9. Painting.
  // A plain point with a flag rather than an optional: gcc cannot follow the
  // optional through the inlined hit tests below and warns.
  const bool pointed = (in.hovered || ui.drag) && in.at.has_value();
  const Point at = pointed ? *in.at : Point{};
  std::optional<Handle> hovered;
  if (pointed && !ui.drag) hovered = screen.handle_at(at.x, at.y);
  frame.copies = paint_drawing(p, *drawing, screen, problems).copies;
  paint_lines(p, screen);
  paint_bore_text(p, *drawing, screen, b.setting);
  paint_roses(p, screen);
  paint_labels(p, screen);
  const std::optional<Value> dragged = ui.drag ? std::optional<Value>(ui.drag->drag.value) : std::nullopt;
  paint_handles(p, screen, dragged, hovered ? std::optional<Value>(hovered->value) : std::nullopt,
                path.empty() && b.setting.bound);
  paint_badges(p, callouts, screen);
  if (band) paint_boxes(p, callouts, screen, rect, area.y1, frame);
  // Kept until the loop is over, because applying it changes the round. The issue lists made
  // earlier in this frame are still the ones its index refers to.
  std::optional<CalloutAct> act;
  for (const PlacedButton& button : frame.buttons) {
    const bool over = pointed && button.rect.contains(at);
    const bool shortened = paint_button(p, button, over && button.button.enabled);
    if (over)
      frame.tooltip = !shortened                 ? button.button.hover
                      : button.button.hover.empty() ? button.button.label
                                                    : fmt::format("{}\n\n{}", button.button.label, button.button.hover);
    if (over && in.clicked && button.button.enabled && !ui.drag) act = button.button.act;
  }
  // 10. A clicked callout button.
  if (act) apply_act(b, *act, problems, advisories);
  // 11. Labels.
  std::optional<Value> typed;
  // Set for every kind of label, so that a click on one does not also select the rose or block
  // beneath it.
  bool on_label = false;
  for (const Label& l : screen.labels) {
    const bool over = pointed && l.rect.contains(at) && !ui.drag;
    on_label = on_label || over;
    if (l.key.kind == Key::Kind::Value) {
      // A callout button or a staged drag may have changed the round since the layout was made, so
      // a label's value can be gone by now.
      if (!get(b.range.shell, path, l.key.value)) continue;
      std::string career_note;
      if (l.key.value.kind == K::Calibre && path.empty())
        if (const auto lock = calibre_lock(b)) {
          career_note = fmt::format("\n\nCareer '{}': {}: {}", b.session.career->career.name,
                                    "not allowed in this career yet", lock->text);
          p.rect({l.rect.x0 - 2, l.rect.y0 - 2}, {l.rect.x1 + 2, l.rect.y1 + 2}, 3, {1.5f, career_red});
        }
      if (over) {
        frame.cursor = Cursor::Text;
        frame.tooltip = fmt::format("{}\n\nClick to type it. {}{}", help_text(help_key(l.key.value.kind)),
                                    typing_hint(l.key.value.kind), career_note);
        p.line({l.rect.x0 + 5, l.rect.y1 - 2}, {l.rect.x1 - 5, l.rect.y1 - 2}, {1, light});
        if (in.clicked) typed = l.key.value;
      }
    } else if (l.key.kind == Key::Kind::Note) {
      if (over) frame.tooltip = note_help(l, screen);
    } else {
      // The place is reported for every choice label, hovered or not; the toggle is set only by a
      // click.
      frame.choice_labels.push_back({l.key.choice, l.rect});
      if (over) {
        // Indexed by the choice's number, so the order must follow that enum.
        static constexpr std::array<HelpKey, 3> keys{12, 17, 23};
        frame.cursor = Cursor::Hand;
        frame.tooltip = fmt::format("{}\n\nClick for the menu.", help_text(keys[static_cast<std::size_t>(l.key.choice)]));
        if (in.clicked) frame.menu_toggled = l.key.choice;
      }
    }
  }
  if (typed) open_box(b, *typed, path);
  // 12. Handles.
  if (hovered && !ui.drag) {
    const Grab& g = hovered->grab;
    // The larger part of the screen vector decides: (0.9, 0.2) is mostly sideways and gives
    // ResizeAcross, (0.2, 0.9) gives ResizeUpDown.
    frame.cursor = g.mode == Grab::Mode::Along ? (std::fabs(g.c) < std::fabs(g.b) ? Cursor::ResizeAcross : Cursor::ResizeUpDown)
                                               : Cursor::Grab;
    const Value v = hovered->value;
    const std::string now = text(b.range.shell, path, v, b.setting.gun.caliber, b.setting.gun.breech_length);
    // With the gun bound the bore fixes the round's own calibre, so the tooltip says that instead
    // of offering a drag.
    if (v.kind == K::Calibre && path.empty() && b.setting.bound) {
      frame.tooltip = fmt::format("Calibre {}: held by the bore of {}\n\n{}", now, b.setting.name, help_text(1));
    } else {
      frame.tooltip = fmt::format("Drag: {} ({})\nShift: no snapping. Ctrl: coarser steps.\n\n{}", value_name(v.kind),
                                  now, help_text(help_key(v.kind)));
    }
  }
  if (in.pressed && !ui.drag) {
    // The handle is looked up where the button went down, since the pointer may have moved on
    // before this frame. The present position serves only when no press point is given.
    const Point origin = in.press.value_or(in.at.value_or(Point{}));
    if (const auto h = screen.handle_at(origin.x, origin.y)) begin_drag(b, screen, *h, origin, path, in.shift, in.ctrl, {});
  } else if (ui.drag && !ui.pin) {
    if (in.escape) {
      // The earlier round is put back without a commit, so a cancelled drag leaves no undo step.
      b.range.shell = ui.drag->drag.start;
      ui.drag.reset();
      b.status = "Drag cancelled";
    } else if (in.down && in.at) {
      ui.drag->dragged = ui.drag->drag.update(in.at->x, in.at->y, in.shift, in.ctrl);
      b.range.shell = ui.drag->dragged.design;
      frame.cursor = Cursor::Grabbing;
    }
  }
  // Tested apart from the branches above, so a press and release within one frame both begin and
  // end the drag.
  if (in.released && ui.drag) end_drag(b, path);
  // 13. Small roses and batch blocks.
  if (pointed && !ui.drag && !hovered && !on_label) {
    // Reached only when no handle or label is under the pointer; those take the click first. Roses
    // in turn come before blocks.
    if (const auto rose = screen.small_rose_at(at.x, at.y)) {
      frame.cursor = Cursor::Hand;
      frame.tooltip = fmt::format("Batch {}. {}", *rose + 1, help_text(44));
      if (in.clicked) ui.batch = *rose;
    } else if (const auto block = screen.block_at(at.x, at.y)) {
      frame.cursor = Cursor::Hand;
      Path inner = path;
      inner.push_back(*block);
      const sim::Batch* batch = ammo::batch(b.range.shell, inner);
      frame.tooltip = fmt::format("{}\n\n{}", batch ? ammo::batch_text(*batch) : "", help_text(45));
      if (in.clicked) {
        // Opens the clicked batch's shell by extending the path. The next frame sees the new path
        // and resets the batch; the typed box is closed here because it belonged to the outer
        // shell.
        b.session.path = std::move(inner);
        ui.editing.reset();
      }
    }
  }
  // 14. The drag's note.
  if (ui.drag) paint_drag_note(p, b, screen, rect);
  // 15. The typed box's place.
  if (ui.editing) {
    const Editing& e = *ui.editing;
    const Label* label = screen.label(Key::of(e.value));
    // The box closes by itself once another shell is drawn, its value is gone or the layout has no
    // label to attach it to.
    if (e.path != path || !get(b.range.shell, path, e.value) || !label) {
      ui.editing.reset();
    } else if (label->rect.centre().y < screen.origin.y) {
      // A label above the axis gets its box 3 points over its top edge, any other 3 points under
      // its bottom edge, so the box opens away from the drawing.
      frame.box = BoxPlace{{label->rect.x0, label->rect.y0 - 3}, true};
    } else {
      frame.box = BoxPlace{{label->rect.x0, label->rect.y1 + 3}, false};
    }
  }
  // 16. Scale bar.
  {
    const Rgba grey{160, 160, 160, 255};
    // Stays clear of the callout band: with the canvas ending at 600 the bar lies at 590, or at
    // 520 when the band is shown.
    const float x = screen.scale_at.x, y = rect.y1 - (band ? 70.0f : 0.0f) - 10;
    const float x1 = x + screen.scale_length;
    p.line({x, y}, {x1, y}, {2, grey});
    p.line({x, y - 4}, {x, y + 4}, {1.5f, grey});
    p.line({x1, y - 4}, {x1, y + 4}, {1.5f, grey});
    p.text({x1 + 6, y}, {Across::Left, Down::Centre}, 11, grey, screen.scale_text);
  }
  // Moved out only now, as the badges and boxes above still read the list.
  frame.callouts = std::move(callouts);
  // 17. Kept for the next frame's pointer tests.
  ui.screen = screen;
  return frame;
}

}  // namespace client::shellboard
