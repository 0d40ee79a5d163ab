// Pictures of single resistance shots: the inset under the rose's figures
// and in the table's pop-up, and the "Shot" window that plays the pinned
// shot in slow motion and steps through the other shots of its cell or of
// a weak spot.
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "client/bench/report/draw.hpp"
#include "client/bench/report/tabs.hpp"
#include "client/bench/report/window.hpp"
#include "client/platform/shell.hpp"
#include "client/range/hit_panel.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/core/format.hpp"

namespace client::bench::report {

namespace {

namespace hp = hit_preview;
using painter::Across;
using painter::Anchor;
using painter::Down;

constexpr Rgba text_colour = Rgba::opaque(220, 220, 220);

// The key's cell in the report, when its indices lie within the report's lists.
const sb::ResistCell* cell_of(const TankReport& r, const ShotKey& key) {
  // The range check comes first because the key's indices are used bare afterwards: once this has
  // returned a cell, pinned_shot reads r.bearings and r.ranges by the same key. The round is
  // handed on to r.cell as it is, and a null answer means there is nothing to show.
  if (key.bearing >= r.bearings.size() || key.range >= r.ranges.size()) return nullptr;
  return r.cell(static_cast<std::size_t>(key.bearing), static_cast<std::size_t>(key.range), key.round);
}

// The k of a try is matched by value and need not equal its position: with tries whose k are 0, 2
// and 5, asking for 5 gives index 2. Empty when the cell holds no such try.
std::optional<std::size_t> try_index(const sb::ResistCell& cell, std::uint32_t k) {
  for (std::size_t i = 0; i < cell.tries.size(); ++i)
    if (cell.tries[i].k == k) return i;
  return std::nullopt;
}

void centred(painter::Painter& p, Point min, Point max, float size, std::string_view text) {
  p.text({(min.x + max.x) / 2, (min.y + max.y) / 2}, Anchor{Across::Centre, Down::Centre}, size, grey, text);
}

// The picture of the pinned shot, into the space left in the window.
void picture_area(BenchState& s, const ShotKey& key) {
  // The view handed back may belong to another key, so it is compared with the key before it is
  // played.
  const auto [view, coming] = s.previews.want(key);
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // The floor keeps the picture usable in a small window, where it then runs past the visible
  // part, and keeps the button's size from being zero, which ImGui does not accept.
  const ImVec2 size(std::max(avail.x, 300.0f), std::max(avail.y, 260.0f));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The button reserves the space and takes the click. The cursor is read before it, since adding
  // an item moves the cursor, and the click test follows at once, since it asks about the last
  // item.
  ImGui::InvisibleButton("shot_picture", size);
  const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const Point min{at.x, at.y}, max{at.x + size.x, at.y + size.y};
  list.PushClipRect(at, ImVec2(max.x, max.y), true);
  painter::ImGuiPainter p(list);
  if (view && view->picture && view->key == key) {
    const double now = ImGui::GetTime();
    // The clock starts at the first frame that has the picture, not when the shot is pinned, so
    // waiting for the rerun uses up none of the playback. Whoever wants a replay resets
    // pinned_started; a click on the picture restarts it directly.
    if (clicked || !s.previews.pinned_started) s.previews.pinned_started = now;
    const double t = hp::playhead().value_or(now - *s.previews.pinned_started);
    const std::optional<hp::HitPlay::Playing> frame = view->picture->play_frame(t);
    // Another frame is asked for at once while the shot plays. When play_frame gives nothing, the
    // still picture is drawn and the requests stop.
    if (frame) draw::ask_frame(0.0);
    const std::vector<hp::CaptionLine> caption = hp::caption_lines(*view->picture, 4);
    const std::vector<hp::CaptionLine> lines = hp::wrapped(p, caption, size.x - 14, 6);
    // The panel gets what the caption leaves: at the least size of 260 with six lines, 260 - 30 -
    // 90 = 140.
    const float height = std::max(size.y - 30 - 15.0f * static_cast<float>(lines.size()), 80.0f);
    const hp::PlayClock clock = frame ? hp::PlayClock{hp::PlayClock::Frame{*frame}} : hp::PlayClock{hp::PlayClock::Still{}};
    hp::draw_panel(p, hp::Rect{min, max}, *view->picture, height, lines, 1.0f, clock, {});
  } else if (coming) {
    centred(p, min, max, 13, "running the shot again\u2026");
    // Nothing else need cause a repaint while the rerun is under way, so the window asks to look
    // again in 0.05 s.
    draw::ask_frame(0.05);
  } else {
    centred(p, min, max, 13, "it missed: nothing to show");
  }
  list.PopClipRect();
}

// The "Shot" window's body; the key it moves to, when a control chose one.
std::optional<ShotKey> body(BenchState& s, const sb::ResistCell& cell, const ShotKey& key,
                            const std::string& title, bool listed) {
  // Two ways of stepping share this body: through pinned_list when the key is in it, whose entries
  // are whole keys, or through the tries of the key's own cell.
  Previews& pv = s.previews;
  if (listed) {
    draw::strong(pv.pinned_title);
    draw::label(title);
  } else {
    draw::strong(title);
  }
  if (design_changed(s)) draw::coloured("Of the design as it was when benchmarked: it has changed since.", amber);

  const std::optional<std::size_t> found = try_index(cell, key.k);
  std::size_t position = 0, count = 0;
  if (listed) {
    const auto at = std::ranges::find(pv.pinned_list, key);
    position = at == pv.pinned_list.end() ? 0 : static_cast<std::size_t>(at - pv.pinned_list.begin());
    count = pv.pinned_list.size();
  } else {
    position = found.value_or(0);
    count = cell.tries.size();
  }
  // An index past the end gives no key. This also covers 0 - 1, which wraps to a huge unsigned
  // number. Without a list only k changes, so the step stays in the same run, bearing, range and
  // round.
  const auto go_to = [&](std::size_t i) -> std::optional<ShotKey> {
    if (listed) return i < pv.pinned_list.size() ? std::optional(pv.pinned_list[i]) : std::nullopt;
    if (i >= cell.tries.size()) return std::nullopt;
    ShotKey next = key;
    next.k = cell.tries[i].k;
    return next;
  };
  std::optional<ShotKey> chosen;
  {
    draw::Row row;
    if (draw::button(row, "\u25c0", "before", position > 0)) chosen = go_to(position - 1);
    draw::hover("The shot before");
    draw::row_label(row, fmt::format("{} of {}{}", position + 1, count, listed ? " through this spot" : ""),
                    Rgba::opaque(230, 230, 230));
    if (draw::button(row, "\u25b6", "next", position + 1 < count)) chosen = go_to(position + 1);
    draw::hover("The next shot");
    if (!listed) {
      if (draw::button(row, "Typical", "typical"))
        if (const std::optional<std::size_t> t = cell.typical(s.rose_effect)) chosen = go_to(*t);
      draw::hover("One whose outcome is the cell's most common");
      if (draw::button(row, "Worst", "worst"))
        if (const std::optional<std::size_t> w = cell.worst()) chosen = go_to(*w);
      draw::hover("The one that did the most harm");
    }
    // picture_area runs after this in the same frame, finds no start time and sets it to now.
    if (draw::button(row, "Play again", "again")) pv.pinned_started.reset();
  }

  // A key whose try is not in the cell falls back to the first try; the test below then covers a
  // cell with no tries.
  const std::size_t described = found.value_or(0);
  if (described < cell.tries.size()) {
    const sb::Try& t = cell.tries[described];
    // Worst is tested before typical, so a shot that is both is called the worst. An empty
    // optional equals no index, so a cell without either gives "shot".
    const std::string_view kind = cell.worst() == described                 ? "worst"
                                  : cell.typical(s.rose_effect) == described ? "typical"
                                                                             : "shot";
    draw::wrapped(fmt::format("{}, the shot: {}", kind, shot_alone_summary(t)), Rgba::opaque(230, 230, 230));
    const std::vector<std::string> phrases = aftermath_phrases(t);
    if (!phrases.empty()) {
      draw::wrapped(fmt::format("then, over {} s: {}", sim::fixed(t.aftermath ? t.aftermath->seconds : 0.0, 0),
                                fmt::join(phrases, ", ")),
                    orange);
      draw::hover(
          "Harm that came after the shot is drawn in this tone once the shot has played: a ring for a man hurt, a "
          "cross for one killed.");
    }
    draw::wrapped(aim_line(t), Rgba::opaque(128, 128, 128));
  }
  return chosen;
}

void pinned_shot(BenchState& s, const TankReport& r, bool to_front) {
  Previews& pv = s.previews;
  if (!pv.pinned) return;
  // A key's indices mean something only in the report they were made for, so a pin from another
  // run is dropped. shot_window sets report_serial just before the call.
  if (pv.pinned->run != s.report_serial) {
    pv.pinned.reset();
    return;
  }
  // A copy, because pv.pinned may be replaced below while the old key is still compared with the
  // chosen one.
  const ShotKey key = *pv.pinned;
  const sb::ResistCell* cell = cell_of(r, key);
  if (!cell) return;
  const std::string round = key.round < r.rounds.size() ? r.rounds[key.round] : std::string();
  const double bearing = r.bearings[key.bearing];
  const std::string title = fmt::format("{} from the {} ({}\u00b0), {} m", round, sb::bearing_name(bearing),
                                        sim::fixed(bearing, 0), sim::fixed(r.ranges[key.range], 0));
  const bool listed = std::ranges::find(pv.pinned_list, key) != pv.pinned_list.end();

  const ImGuiViewport* screen = ImGui::GetMainViewport();
  // On first use the window is 460 wide and starts 490 from the right edge, leaving 30 free; later
  // the user's own place and size hold.
  ImGui::SetNextWindowPos(ImVec2(screen->WorkPos.x + screen->WorkSize.x - 490, screen->WorkPos.y + 60),
                          ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(460, 520), ImGuiCond_FirstUseEver);
  if (to_front) ImGui::SetNextWindowFocus();
  // Opaque: it stands over the report and the designer.
  ImGui::SetNextWindowBgAlpha(1.0f);
  bool open = true;
  // ImGui takes the window's identity from "###" onwards, so the visible title can change without
  // losing its place. End is called even when Begin returns false.
  if (ImGui::Begin("Shot###bench_shot", &open)) {
    // Choosing the shot already shown changes nothing, so its playback is not restarted.
    if (const std::optional<ShotKey> chosen = body(s, *cell, key, title, listed); chosen && *chosen != key) {
      pv.pinned = *chosen;
      pv.pinned_started.reset();
    }
    // The pin is read afresh instead of using key, so a shot chosen in this frame has its picture
    // asked for at once.
    picture_area(s, *pv.pinned);
  }
  ImGui::End();
  if (!open) {
    pv.pinned.reset();
    pv.pinned_list.clear();
  }
}

// The inset's lines over its picture: at most four (the shot's summary on
// two, the changed design's note, the click hint), 15 apart, and 2 below.
constexpr std::size_t inset_lines_most = 4;
// The panel's title, the least picture, the caption's gap and its three lines.
constexpr float panel_least = 20 + 60 + 10 + 3 * 15;

}  // namespace

// Four lines of 15 and the gap of 2 make 62, the panel's least 135, so 197 in all. At that height
// the picture in shot_inset comes to 135 - 30 - 45 = 60, just its floor.
float shot_inset_least_height() { return 15.0f * inset_lines_most + 2 + panel_least; }

void shot_inset(painter::Painter& p, Point min, Point max, BenchState& s, const TankReport& r, const ShotKey& key) {
  const auto [view, coming] = s.previews.want(key);
  if (coming) draw::ask_frame(0.05);
  std::string shot;
  if (const sb::ResistCell* cell = cell_of(r, key))
    if (const std::optional<std::size_t> i = try_index(*cell, key.k))
      shot = fmt::format("shot {} of {}: {}", *i + 1, cell->tries.size(), cell->tries[*i].summary());
  std::vector<hp::CaptionLine> lines{{fmt::format("{} {}", s.rose_crew ? "The worst" : "A typical", shot), text_colour}};
  if (design_changed(s)) lines.push_back({"Of the design as it was: it has changed since.", amber});
  lines.push_back({"Click to pin it and step through the others.", grey});
  const float width = max.x - min.x;
  float y = min.y;
  // The lines are wrapped first and y follows the number that results, so the picture starts right
  // below however many there are.
  for (const hp::CaptionLine& line : hp::wrapped(p, lines, width - 4, inset_lines_most)) {
    p.text({min.x + 2, y}, {}, 12, line.colour, line.text);
    y += 15;
  }
  y += 2;
  const Point area{min.x, y};
  // The shot's line and the vehicle stay inside the inset.
  const painter::ClipScope clip(p, area, max);
  if (view && view->picture) {
    const std::vector<hp::CaptionLine> caption = hp::caption_lines(*view->picture, 2);
    const std::vector<hp::CaptionLine> wrapped = hp::wrapped(p, caption, width - 14, 3);
    const float height = std::max(max.y - y - 30 - 15.0f * static_cast<float>(wrapped.size()), 60.0f);
    hp::draw_panel(p, hp::Rect{area, max}, *view->picture, height, wrapped, 1.0f, hp::PlayClock{hp::PlayClock::Still{}},
                   {});
    // While the wanted shot is not there yet, the picture of another one stays up, darkened,
    // instead of the inset going blank.
    if (view->key != key) p.fill_rect(area, max, 6, Rgba::from_straight(0, 0, 0, 90));
    return;
  }
  // The order matters: a rerun under way comes before a lack of view, and the view is known to
  // exist before its shot is looked at.
  const std::string_view text = coming                          ? "running the shot again\u2026"
                                : !view                         ? "no picture of this shot"
                                : view->shot && !view->shot->hit ? "it missed"
                                                                 : "nothing to show";
  p.text({(min.x + max.x) / 2, (y + max.y) / 2}, Anchor{Across::Centre, Down::Centre}, 12, grey, text);
}

void shot_window(BenchState& s, Shell& shell, bool to_front) {
  // Drained before anything is drawn, and also when no shot is pinned.
  s.previews.drain();
  if (s.previews.pinned) {
    // A live report goes before the finished one. Either way report_serial takes that report's run
    // number, which pinned_shot checks the pin against.
    const auto [run, live] = s.live_report();
    if (live) {
      s.report_serial = run;
      pinned_shot(s, *live, to_front);
    } else if (s.tank_report) {
      s.report_serial = s.report_run;
      // Out of the state while it is shown, so that nothing drawn replaces it meanwhile.
      std::shared_ptr<const TankReport> report = std::move(s.tank_report);
      pinned_shot(s, *report, to_front);
      // Put back after the call, whichever early return pinned_shot took; until then the local
      // pointer keeps the report alive.
      s.tank_report = std::move(report);
    } else {
      s.previews.pinned.reset();
    }
  }
  // Outside the test for a pin, so that a frame asked for by the inset is passed on to the shell
  // too.
  if (const std::optional<double> within = draw::take_frame()) shell.request_repaint_after(std::chrono::duration<double>(*within));
}

}  // namespace client::bench::report
