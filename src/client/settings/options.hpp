#pragma once
// The player's options, stored in the settings file under "options", with
// the other stored choices the screens read: the performance read-out's
// mode and the heads-up display's density. Plain records, no window: the
// settings file reads and writes them, the screens only read them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/platform/keys.hpp"
#include "sim/core/describe.hpp"

namespace client::perf {

enum class PerfMode : std::uint8_t { Off, Fps, Detailed };
constexpr std::array<std::string_view, 3> names_of(PerfMode) { return {"off", "fps", "detailed"}; }

}  // namespace client::perf

namespace client::hud_layout {

enum class Density : std::uint8_t { Compact, Full, Off };
constexpr std::array<std::string_view, 3> names_of(Density) { return {"Compact", "Full", "Off"}; }

}  // namespace client::hud_layout

namespace client::options_ui {

enum class BotNames : std::uint8_t { Always, MySide, Never };
constexpr std::array<std::string_view, 3> names_of(BotNames) { return {"Always", "MySide", "Never"}; }

enum class HitPreviewMode : std::uint8_t { Off, WhatWasHit, XRay };
constexpr std::array<std::string_view, 3> names_of(HitPreviewMode) { return {"Off", "WhatWasHit", "XRay"}; }

enum class Pace : std::uint8_t { Off, Slow, Slower };
constexpr std::array<std::string_view, 3> names_of(Pace) { return {"Off", "Slow", "Slower"}; }

enum class ReportSending : std::uint8_t { Auto, Ask, Never };
constexpr std::array<std::string_view, 3> names_of(ReportSending) { return {"Auto", "Ask", "Never"}; }

struct Options {
  keys::Layout layout = keys::Layout::Azerty;  // names keys as printed on the player's keyboard
  bool detect_layout = true;                   // switch the layout from the letters the player types
  double camera_lean = 1.0 / 3.0;              // drive camera's lean toward the mouse, a fraction
  BotNames bot_names = BotNames::Always;       // which computer-driven vehicles show their names
  perf::PerfMode perf = perf::PerfMode::Fps;
  HitPreviewMode hit_preview = HitPreviewMode::WhatWasHit;
  Pace hit_anim = Pace::Slow;
  std::uint32_t bench_threads = 0;  // processor cores a benchmark uses; 0 is all of them
  bool bench_auto = false;          // run the design's benchmark by itself once it stops changing
  ReportSending report_sending = ReportSending::Ask;
  std::string report_address;  // the report receiver; empty is the built-in default

  static constexpr std::string_view type_name = "Options";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(
        J::field("layout", &Options::layout).default_(),
        J::field("detect_layout", &Options::detect_layout).default_(),
        J::field("camera_lean", &Options::camera_lean).default_(),
        J::field("bot_names", &Options::bot_names).default_(),
        J::field("perf", &Options::perf).default_(),
        J::field("hit_preview", &Options::hit_preview).default_(),
        J::field("hit_anim", &Options::hit_anim).default_(),
        J::field("bench_threads", &Options::bench_threads).default_(),
        J::field("bench_auto", &Options::bench_auto).default_(),
        J::field("report_sending", &Options::report_sending).default_(),
        J::field("report_address", &Options::report_address).default_());
  }
  bool operator==(const Options&) const = default;
};

}  // namespace client::options_ui

TAVROSEL_JSON_DECLARE(client::options_ui::Options);
