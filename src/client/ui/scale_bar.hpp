#pragma once
// The scale bar of a top-down view (the designer's canvas, the match view,
// a replay's playback).

#include <string>

#include <imgui.h>

#include "client/platform/labels.hpp"

namespace client::ui {

// The scale bar's length in metres: 1, 2 or 5 times a power of ten, the
// longest within 140 points; and its label ("50 mm", "1.000 m", "100 m").
double scale_bar_length(double ppm);
std::string scale_bar_label(double length);

// The scale bar in the lower left corner: `left` and `bottom` are the
// view's edges in points. With a board, the view's labels keep off it.
void scale_bar(ImDrawList& draw, float left, float bottom, double ppm, labels::Board* board = nullptr);

}  // namespace client::ui
