/*
 * Times a frame callback over a headless shell and reduces the run to one line of text. The
 * arguments become a Request; measure runs the passes, adds up their times in Figures and hashes
 * the last pass's vertices; result_line turns the sums into averages. Figures does not hold the
 * number of frames, so result_line must be given the same count as measure.
 */
#include "client/app/frame_times.hpp"

#include <bit>
#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "sim/core/format.hpp"

namespace client::frame_times {

std::uint64_t read_count(std::span<const std::string> args) {
  if (args.size() < 3 || args[1] != "--frames") return default_count;
  std::string_view text = args[2];
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return default_count;
  // Only one plus is dropped above, so "++5" ends here with the default, as do "-5" and "12x".
  for (char c : text)
    if (c < '0' || c > '9') return default_count;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Digits alone can still overflow: 18446744073709551616 (2^64) is out of range and gives the
  // default.
  if (ec != std::errc() || end != text.data() + text.size()) return default_count;
  return n;
}

sim::Result<Request> read_arguments(std::span<const std::string> args) {
  if (args.empty()) return std::unexpected(fmt::format("{} needs a scene name\n", "--frame-times"));
  auto scene = scenes::Scene::parse(args[0]);
  if (!scene) return std::unexpected(fmt::format("unknown scene '{}'\n", args[0]));
  return Request{std::move(*scene), args[0], read_count(args)};
}

std::uint64_t checksum(const ImDrawData& draw, std::uint64_t* vertices) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  std::uint64_t n = 0;
  auto feed = [&h](std::uint32_t bits) {
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  };
  for (int l = 0; l < draw.CmdListsCount; ++l) {
    const ImDrawList* list = draw.CmdLists[l];
    // A list that holds only paint callbacks is no mesh.
    bool mesh = false;
    // One command without a callback is enough for all the list's vertices to count; an empty
    // command buffer leaves the list out.
    for (const ImDrawCmd& cmd : list->CmdBuffer) mesh = mesh || cmd.UserCallback == nullptr;
    if (!mesh) continue;
    for (const ImDrawVert& v : list->VtxBuffer) {
      feed(std::bit_cast<std::uint32_t>(v.pos.y));
      feed(std::bit_cast<std::uint32_t>(v.pos.x));
    }
    n += static_cast<std::uint64_t>(list->VtxBuffer.Size);
  }
  if (vertices) *vertices = n;
  return h;
}

std::uint64_t pass_count(std::uint64_t count) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // Compared by subtraction, because count + warm_up could already have wrapped. 300 gives 330.
  return count > most - warm_up ? most : count + warm_up;
}

Figures measure(HeadlessShell& shell, std::uint64_t count, const std::function<void(Shell&)>& frame) {
  const std::uint64_t passes = pass_count(count);
  // GetIO below reads the current context, so the shell's must be set first.
  ImGui::SetCurrentContext(shell.context());
  ImGui::GetIO().DisplaySize = ImVec2(display_width, display_height);
  Figures f;
  constexpr float step = 1.0f / 60.0f;
  for (std::uint64_t i = 0; i < passes; ++i) {
    // Pass i runs at i frames of 1/60 s (as a 32-bit float, widened).
    const auto p = shell.pass(static_cast<double>(i) * static_cast<double>(step), step, {}, frame);
    // With a count of 300, passes 0 to 29 go unrecorded and 30 to 329 are summed.
    if (i >= warm_up) {
      f.update_sum_ms += p.update_ms;
      f.tess_sum_ms += p.tess_ms;
      if (p.update_ms > f.update_worst_ms) f.update_worst_ms = p.update_ms;
      if (p.tess_ms > f.tess_worst_ms) f.tess_worst_ms = p.tess_ms;
    }
    // A count of 0 still gets a checksum, from warm-up pass 29, while the times stay 0.
    if (i == passes - 1 && p.draw_data) f.checksum = checksum(*p.draw_data, &f.vertices);
    // Nothing here shows a window: its commands go nowhere.
    shell.repaint_requested = false;
    shell.close_requested = false;
    shell.repaint_after.reset();
    shell.picture_requests.clear();
  }
  return f;
}

std::string result_line(std::string_view scene_name, std::uint64_t count, const Figures& f) {
  // The sums leave out the warm-up, so the divisor is the count and not pass_count of it.
  const double n = static_cast<double>(count);
  return fmt::format(
      "RESULT workload=frame-{} frames={} update_ms={} worst_update_ms={} tess_ms={} worst_tess_ms={} "
      "vertices={} checksum=0x{:016x}\n",
      scene_name, count, sim::fixed(f.update_sum_ms / n, 3), sim::fixed(f.update_worst_ms, 3),
      sim::fixed(f.tess_sum_ms / n, 3), sim::fixed(f.tess_worst_ms, 3), f.vertices, f.checksum);
}

}  // namespace client::frame_times
