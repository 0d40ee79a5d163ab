#pragma once
// The central canvas's view arithmetic: the world (metres, y up) to the
// screen (points, y down) and back, zooming about the pointer, fitting the
// design into the room the designer windows leave, the grid's step and the
// scale bar. The drawing itself is `TavroselApp::canvas`.

#include <optional>
#include <string>
#include <utility>

#include "client/app/app.hpp"
#include "client/ui/scale_bar.hpp"
#include "sim/geom/geom.hpp"

namespace client::app::view {

inline constexpr double min_ppm = 0.5, max_ppm = 200000.0;
// The input layer's wheel notch, in points.
using client::points_per_notch;
// Kept free round a fitted design, in points, on each side.
inline constexpr double fit_margin = 60.0;
// The rulers' breadth along the canvas's top and left edges, in points.
inline constexpr float ruler_thickness = 18.0f;

using workplace::to_screen;
using workplace::to_world;

// The view after zooming by `factor` about the screen point `at`, the world
// point under it staying under it; a factor that is not finite and positive
// changes nothing, and the zoom stays within its limits.
View zoom_at(const View& v, sim::Vec2 at, double factor);

// Where the design may be fitted: the whole canvas, less in the Design
// workplace the sides that open designer windows take (never below 0.3 of
// the canvas's width).
Rect available_area(const Rect& canvas, const DesignerWindows& windows, bool design);
// Where the design may be fitted on the firing range: the canvas, less a
// window the game placed over it (the Help window): the largest of the
// strips of the canvas beside it, when one is at least a third of the
// canvas; else the canvas.
Rect clear_of(const Rect& canvas, std::optional<Rect> over);
// The view that shows the box (the empty design's (-5, -3) to (5, 3) when
// there is none) in the middle of the area with 60 points to spare round it.
View fit(std::optional<std::pair<sim::Vec2, sim::Vec2>> box, const Rect& area);

// The grid's shown step: the editor's step (at least 1 µm) times 2, 5, 2,
// 5, ... until it covers 8 points.
double grid_step(double editor_step, double ppm);

// The scale bar's length and label are every top-down view's (ui/scale_bar.hpp).
using ui::scale_bar_label;
using ui::scale_bar_length;

}  // namespace client::app::view
