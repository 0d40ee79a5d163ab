#pragma once
// The prepared scenes of the canvas's drawing tools and of two size drags:
// a mount picked, the Traverse tool at the end of a mount's arc, an arc
// half drawn, a hull drawn with symmetry on, a rectangle being drawn (by
// dragging or by typing its size), a gun's calibre dragged and a selection
// scaled, each staged from the start-up state.

namespace client::scenes {
struct Scene;
}

namespace client::windows {

struct Staging;

// Whether the scene is one of these.
bool stages_canvas_scene(const scenes::Scene& scene);
// Stages it when it is; any other scene changes nothing.
void stage_canvas_scene(Staging& st, const scenes::Scene& scene);

}  // namespace client::windows
