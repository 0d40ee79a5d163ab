#pragma once
// The performance read-out: frames per second and the worst frame of the
// last second, measured at the end of every frame and drawn as small plates
// in the lower right corner. The option `perf` chooses the mode; while it is
// off every measuring point costs one byte read.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/settings/options.hpp"

namespace client::perf {

// The current mode (`PerfMode`, a stored option: settings/options.hpp),
// mirrored from the options; read and written on the UI thread only.
extern PerfMode MODE;
inline bool on() { return MODE != PerfMode::Off; }

// Nanoseconds spent since the last frame end drawing the world (0), its fog
// (1, a part of 0) and the heads-up display (2).
extern std::array<std::atomic<std::uint64_t>, 3> STAGE_NS;
// When the current frame began; none when the meter was off at its start.
extern thread_local std::optional<std::chrono::steady_clock::time_point> FRAME_START;
// The heads-up display showed the read-out in this frame.
extern thread_local bool IN_HUD;

// The network figures of a frame in a networked match, seconds.
struct Net {
  std::optional<double> ping;    // the last measured round trip, when there is one
  double update_interval = 0.0;  // between the last two server state updates
  bool operator==(const Net&) const = default;
};

// The recent frames and the smoothed figures, in seconds. `sim` and `net`
// are shown for a second after they were last set (`sim_at`, `net_at`, in
// the frames' time): a drive left or a match ended drops them from the line.
struct Meter {
  std::optional<double> sim;  // the world's stepping, per tick
  std::optional<Net> net;
  std::array<std::pair<double, double>, 256> samples{};  // (time of the frame, its duration)
  std::size_t next = 0;
  std::size_t count = 0;
  double fps = 0.0;
  double world = 0.0, fog = 0.0, hud_time = 0.0, interface = 0.0;
  double sim_at = -1.0;
  double net_at = -1.0;
  double now = 0.0;  // the input time of the last recorded frame
};

// One reading of a meter, in milliseconds (`server` in updates a second).
struct Snapshot {
  std::optional<double> sim, ping, server;
  double fps = 0.0, worst = 0.0;
  double world = 0.0, fog = 0.0, hud_time = 0.0, interface = 0.0;

  // "{} fps, worst {} ms", then, each when known, "   sim {:.2} ms/tick",
  // "   server {}/s" and "   ping {} ms".
  std::string line() const;
};

enum class Colour : std::uint8_t { Grey, Amber, Red };
// Red below 30 fps or past 100 ms; amber past 50 ms or below 50 fps.
Colour colour_of(const Snapshot& s);

Snapshot snapshot(const Meter& m);
// One frame's end: `t` the toolkit's input time of the frame, `dt` its
// measured step, `work` the frame's own work and the three stages, all
// seconds; `waited` the part of the step the window stood waiting for
// input, which is no part of the frame's duration (a still screen is not a
// slow one). A duration that is not a positive normal number records no
// sample. The smoothing follows the whole step, the wall clock's time.
void record(Meter& m, double t, double dt, double work, const std::array<double, 3>& stages, double waited = 0.0);

// The world's stepping in a drive frame: the seconds spent over the ticks
// run, smoothed (1 − e^−0.2 of each new sample; the first taken whole). No
// ticks record nothing.
void record_sim(Meter& m, double seconds, std::uint32_t ticks);
// The network figures of this frame, while the game follows a match.
void record_net(Meter& m, const Net& net);

// The calling thread's meter.
Meter& meter();

// The frame's end as the application calls it, when the meter is on: the
// frame's work from FRAME_START, the stage counters emptied, the sample.
void record_frame(double t, double dt, double waited);
// The plates in the lower right corner of the window's content, on the
// foreground layer; nothing in a frame whose heads-up display showed them,
// nor while a window (one the player moves, a tooltip) stands over the corner.
void draw_corner();
// The width the corner read-out takes at the window's bottom right this
// frame (its widest line and its margin); 0 when it is not drawn there.
float corner_width();
// The height it takes above the window's bottom edge, with a margin over
// it; 0 when it is not drawn there. A screen that reaches the bottom right
// corner keeps its controls above this.
float corner_height();

}  // namespace client::perf
