/*
 * Holds the current option values for code that reads them without an Options at hand; publish
 * copies them out, and must be called again after a change.
 */
#include "client/options_ui.hpp"

#include "client/hit_preview.hpp"
#include "sim/core/json.hpp"

namespace client {

namespace hit_preview {
// Each thread has its own copy of these two, so publish sets them only for the thread that calls
// it.
thread_local options_ui::HitPreviewMode MODE = options_ui::HitPreviewMode::WhatWasHit;
thread_local options_ui::Pace PACE = options_ui::Pace::Slow;
}  // namespace hit_preview

namespace options_ui {

std::atomic<std::uint8_t> BOT_NAMES{static_cast<std::uint8_t>(BotNames::Always)};

BotNames bot_names() {
  const std::uint8_t v = BOT_NAMES.load(std::memory_order_acquire);
  return v == 1 ? BotNames::MySide : v == 2 ? BotNames::Never : BotNames::Always;
}

void publish(const Options& options) {
  keys::set_layout(options.layout);
  BOT_NAMES.store(static_cast<std::uint8_t>(options.bot_names), std::memory_order_release);
  perf::MODE = options.perf;
  hit_preview::MODE = options.hit_preview;
  hit_preview::PACE = options.hit_anim;
}

}  // namespace options_ui
}  // namespace client

TAVROSEL_JSON_DEFINE(client::options_ui::Options);
