#pragma once
// The measuring machinery of the frame timing run: its arguments, the passes
// over a headless shell, the vertex checksum and the result line. The run
// itself builds the application object on a prepared scene and hands its
// frame to `measure`.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "client/ui/scene.hpp"
#include "client/platform/shell.hpp"
#include "sim/core/result.hpp"

namespace client::frame_times {

inline constexpr std::uint64_t default_count = 300;
inline constexpr std::uint64_t warm_up = 30;
inline constexpr float display_width = 1360, display_height = 820;

struct Request {
  scenes::Scene scene;
  std::string name;  // as typed: the result line shows it
  std::uint64_t count = default_count;
};

// The arguments after "--frame-times": a scene name, then optionally
// "--frames" and a count (an optional "+" and decimal digits within 64 bits;
// anything else leaves 300). A refusal is the whole line for standard error,
// "{} needs a scene name\n" or "unknown scene '{}'\n".
sim::Result<Request> read_arguments(std::span<const std::string> args);
std::uint64_t read_count(std::span<const std::string> args);

struct Figures {
  double update_sum_ms = 0, update_worst_ms = 0;
  double tess_sum_ms = 0, tess_worst_ms = 0;
  std::uint64_t vertices = 0;
  std::uint64_t checksum = 0xcbf29ce484222325ull;  // FNV-1a offset basis
};

// FNV-1a over every vertex of the draw data in order: for each, the 32-bit
// patterns of y then x, least significant byte first.
std::uint64_t checksum(const ImDrawData& draw, std::uint64_t* vertices = nullptr);

// count + 30, saturating: a count near 2^64 cannot wrap round to a short run.
std::uint64_t pass_count(std::uint64_t count);

// Runs count + 30 passes (the count saturating, so a huge count cannot wrap
// round to a short run); the first 30 warm up. Each pass gets the display
// size, 1/60 s as its frame time, pass i the time i x 0.01666666753590107 s
// (pass 0 at 0) and no events; the window commands the
// frame gives are dropped. Vertices and checksum come from the last pass.
Figures measure(HeadlessShell& shell, std::uint64_t count, const std::function<void(Shell&)>& frame);

// "RESULT workload=frame-{} frames={} update_ms={} worst_update_ms={} tess_ms={}
// worst_tess_ms={} vertices={} checksum={}\n": times with three decimals
// (averages of no frames are NaN), the checksum as 0x and 16 hex digits.
std::string result_line(std::string_view scene_name, std::uint64_t count, const Figures& f);

}  // namespace client::frame_times
