#pragma once
// The player's options, stored in the settings file under "options".

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "client/platform/keys.hpp"
#include "client/app/perf.hpp"
#include "sim/core/describe.hpp"

namespace client::remembered {
struct ReplaySettings;
}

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

// Which computer-driven vehicles the world view names, for code far from the
// options; written with release ordering on the UI thread.
extern std::atomic<std::uint8_t> BOT_NAMES;
// While set, the options window keeps its end in view (a prepared scene's).
inline std::atomic<bool> SHOW_END{false};
BotNames bot_names();

// Mirrors the options read far from the record: the layout into
// `keys::LAYOUT`, the bot names into `BOT_NAMES`, the read-out into
// `perf::MODE`, the hit preview's mode and pace into `hit_preview::MODE` and
// `hit_preview::PACE`. Called on the UI thread whenever the options are
// handed over, and once when the application starts.
void publish(const Options& options);

// The Options window on working copies of the options and of the replay
// settings; its close button clears `open`. What the caller hands on is its
// business.
void window(Options& options, remembered::ReplaySettings& replays, bool& open);
// The retention row ("Keep the newest {} automatic recordings", "all of
// them"), shared by the Options window and the Replays screen.
void retention_field(remembered::ReplaySettings& replays);
// The processors a benchmark may use: what the system reports, 1 to 32.
std::uint32_t core_count();
// Where reports go: a non-blank TAVROSEL_REPORTS_ADDR, else the option when
// not blank, else this computer; ":7778" when no port is given.
std::string report_receiver(std::string_view option);

}  // namespace client::options_ui

TAVROSEL_JSON_DECLARE(client::options_ui::Options);
