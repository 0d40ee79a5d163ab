#pragma once
// The hit preview's mode and pace, mirrored from the options for the
// preview's drawing; local to the UI thread.

#include "client/app/options_ui.hpp"

namespace client::hit_preview {

extern thread_local options_ui::HitPreviewMode MODE;
extern thread_local options_ui::Pace PACE;

}  // namespace client::hit_preview
