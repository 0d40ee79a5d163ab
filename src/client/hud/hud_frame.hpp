#pragma once
// The heads-up display's frame: the pieces of one frame (a layout request,
// a paint callback and an order key), their builders, the pieces the drive
// view shows, and `draw_hud_with`, which sorts and lays them out, lets the
// pointer open a shrunk piece and paints each in its rectangle. The drive's
// canvas, the match view and replay playback call it once a frame after
// the world, handing it pieces of their own.
//
// Only the name of the opened piece lives from frame to frame (per thread).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/ui/hud_layout.hpp"
#include "client/ui/hud_plate.hpp"
#include "client/platform/painter.hpp"

namespace client {
class DriveState;
struct GunStatus;
struct PartStatus;
}  // namespace client
namespace client::stores_ui {
struct GunRounds;
}
namespace client::draw {
struct ScreenMap;
}

namespace client::hud {

using hud_layout::Anchor;
using hud_layout::Density;
using hud_layout::Form;
using hud_layout::Rect;
using hud_layout::Want;
using hud_plate::Row;

using PaintFn = std::function<void(painter::Painter&, const Rect&, Form)>;

struct Piece {
  Want want;
  PaintFn paint;
  std::int32_t order = 0;  // sorted ascending, stable

  // One `Full` option: the text at its size in a dark box.
  static Piece label(std::string name, Anchor anchor, std::uint8_t priority, std::int32_t order,
                     painter::Painter& painter, std::string text, float size, painter::Rgba colour);
  // A banner of parts (`hud_plate::banner`) in the forms it offers, for a
  // zone `widest` wide.
  static Piece banner(std::string name, Anchor anchor, std::uint8_t priority, std::int32_t order,
                      painter::Painter& painter, std::span<const hud_plate::BannerPart> parts, float size,
                      painter::Rgba colour, float widest);
  // All entries (`Full`), the last `mid` (`Medium`), the last one (`Small`),
  // each line broken to fit `max_width`; order 5.
  static Piece lines(std::string name, Anchor anchor, std::uint8_t priority, painter::Painter& painter,
                     hud_plate::Lines lines, std::size_t mid, float max_width);
  // A plate per present form, each rows with a width.
  using FormRows = std::optional<std::pair<std::vector<Row>, float>>;
  static Piece plate(std::string name, Anchor anchor, std::uint8_t priority, std::int32_t order, FormRows full,
                     FormRows medium, FormRows small);
  // Room kept free, painted by nobody.
  static Piece reserved(std::string name, Anchor anchor, std::uint8_t priority, std::int32_t order,
                        hud_layout::Size size);
};

// The piece the pointer opened; survives from frame to frame.
extern thread_local std::optional<std::string> OPENED;

// The keyboard layout's notice over a view: the display keeps it a room
// under the pieces at its top centre (a match's or a replay's score line),
// off every plate. The notice gives its size while it stands over a view
// (none otherwise); each display laid out gives the room it kept (none when
// it kept none) and the widest the notice may be there.
struct NoticeRoom {
  std::optional<hud_layout::Size> size;
  std::optional<Rect> at;
  float widest = 0;
};
extern thread_local NoticeRoom NOTICE;

// The pieces shown by the displays laid out since it was last emptied,
// which the application does as a frame begins, by name and rectangle:
// what stands over a battle, for the windows that keep off it (the Help
// window, which keeps clear of those its step names).
extern thread_local std::vector<hud_layout::Placed> LAID_OUT;

struct Hover {
  std::optional<painter::Point> pointer;  // over the view, or none
  Density density = Density::Compact;
  // A mouse button is held (aiming, firing, dragging): the opened piece stays
  // open while the pointer stays inside it, and no other opens.
  bool held = false;
};

// Outside `Full`, a piece that offers a `Medium` form starts at most in it.
void apply_density(Piece& piece, Density density);

// The wants laid out with the named one opened: priority 254, max Full.
std::vector<hud_layout::Placed> place(std::span<const Want> wants, const Rect& screen, std::string_view name,
                                      std::span<const Rect> clear = {});

// Every piece of the drive view for this frame, in building order; given
// where the world lies on the screen, the objective plate says which way
// the zone lies when it is off the view.
std::vector<Piece> hud_pieces(painter::Painter& painter, const Rect& screen, const DriveState& drive,
                              Density density, const draw::ScreenMap* world = nullptr);

// The display of a frame laid out and not yet painted: its pieces in
// sorted order and where each stands, so that a view can keep what it
// draws under the display from showing through its plates.
struct LaidOut {
  std::vector<Piece> pieces;
  std::vector<hud_layout::Placed> used;
};
// The units the display's pieces keep off, given where the world lies on
// the screen: those `DriveState::kept_in_sight` names (the shown unit and
// every enemy still in the fight the viewing team sees; every vehicle still
// fighting with no viewing team), each as the view draws it, at most as
// large as the middle of the screen the display keeps clear.
std::vector<Rect> units_kept_clear(const Rect& screen, const DriveState& drive, const draw::ScreenMap& world);
// The zone's ring of a battle with rules, kept clear the same way (the
// rules make it known to everyone): a wide ring round its centre, as large
// as the middle of the screen, where its line and name stand when the zone
// lies to one side; none without rules, and none while the view lies
// inside the ring, which then draws nothing on it.
std::optional<Rect> zone_kept_clear(const Rect& screen, const DriveState& drive, const draw::ScreenMap& world);
// Builds, sorts and lays out; with the world's place on the screen, the
// plates keep off the units of `units_kept_clear` and the zone's ring.
LaidOut lay_out_hud(painter::Painter& painter, const Rect& screen, const DriveState& drive, const Hover& hover,
                    std::vector<Piece> extra = {}, const draw::ScreenMap* world = nullptr);
// Paints what was laid out; the placements used, in sorted order.
std::vector<hud_layout::Placed> paint_hud(painter::Painter& painter, LaidOut laid);
// Builds, sorts, lays out and paints; the placements used, in sorted order.
std::vector<hud_layout::Placed> draw_hud_with(painter::Painter& painter, const Rect& screen, const DriveState& drive,
                                              const Hover& hover, std::vector<Piece> extra = {});

// The next density of the H key: Compact, Full, Off, Compact.
Density next_density(Density d);

// ---- Gauges ----
// One gun's bar: "L {round}" or "R {round}", its reload or state.
Row gun_bar(const GunStatus& gun, const std::optional<stores_ui::GunRounds>& rounds, float label_width, bool detail);
// One part's bar, coloured by its health.
Row part_row(const PartStatus& part);
// The activity dial at the bottom centre.
Piece dial_piece(painter::Painter& painter, std::string value, std::string caption, double fraction,
                 painter::Rgba colour);
// The n + 1 points of an arc from the top, clockwise through u of a turn.
std::vector<painter::Point> dial_arc(double u, int n, painter::Point centre, float radius);
// The key legend: one line, two lines or the short text.
Piece legend_piece(painter::Painter& painter, std::string legend, std::string short_text);

// ---- Battles with rules ----
// "objective" (the rules' state), "boss" in a boss battle and, once
// decided, "result"; none without rules. Given where the world lies on the
// screen, while the zone is off the view (`drive_ui::zone_off_view`) the
// objective plate says how far and which way it lies after its zone line:
// "Zone 216 m north-east".
std::vector<Piece> objective_pieces(painter::Painter& painter, const DriveState& drive, const Rect& screen = {},
                                    const draw::ScreenMap* world = nullptr);
// "boss" during a boss battle whose boss unit exists: a small drawing of the
// boss vehicle with what the last look at it found working.
std::optional<Piece> boss_piece(painter::Painter& painter, const DriveState& drive);

// ---- Alarms ----
// The shown unit's alarms, Fire first, Notice last; none while the viewing team
// does not see it.
std::vector<hud_plate::Alarm> collect_alarms(const DriveState& drive);
// "alarms" below the top centre for what is serious, "notices" at the bottom.
std::vector<Piece> alarm_pieces(std::vector<hud_plate::Alarm> alarms, painter::Painter& painter, const Rect& screen,
                                Density density, double time);
// A drive warning "title: text" as a Critical alarm with the title upper-cased.
hud_plate::Alarm warning_alarm(std::string_view warning);

}  // namespace client::hud
