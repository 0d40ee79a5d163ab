#pragma once
// The prepared scenes of sketch editing: a sketched hull (fully defined, its
// dimensions changed, or driven by parameters), a rounded corner held by
// tangents, a wall being dimensioned, the Sketch window, a sketched hull
// being scaled, and a walled hull grown through its parameter.

namespace client::scenes {
struct Scene;
}

namespace client::windows {

struct Staging;

// Stages the scene when it is one of these; anything else changes nothing.
void stage_sketch_scene(Staging& st, const scenes::Scene& scene);
// Whether the scene is one of these.
bool stages_sketch_scene(const scenes::Scene& scene);

// The hull outline the sketch scenes draw, with its constraints and five
// dimensions; `changed` sets two of them anew, `parameters` drives two by
// named parameters.
void build_sketch_scene(Staging& st, bool changed, bool parameters);
// A rounded corner: two lines and a quarter arc held by tangents, a circle,
// a radius and a diameter.
void build_circle_scene(Staging& st);
// A hull of 0.1 m walls, its outside a rectangle typed 6.5 x 3 m, with a
// door in the rear wall, tracks 2.5 cm off its sides, an engine 3 cm off
// the rear wall and a turret whose path is cut through the front wall;
// `parameter` makes its length the parameter p1.
void build_walled_hull(Staging& st, bool parameter);

}  // namespace client::windows
