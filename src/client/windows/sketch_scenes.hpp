#pragma once
// The prepared scenes of sketch editing: a sketched hull (fully defined, its
// dimensions changed, or driven by parameters), a rounded corner held by
// tangents, a wall being dimensioned, the Sketch window, and a sketched hull
// being scaled.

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

}  // namespace client::windows
