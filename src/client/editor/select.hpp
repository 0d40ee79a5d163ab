#pragma once
// The designer's selection: drawn things (sketch nodes, lines, arcs) and
// parts of one scope, and what a change of it takes along. Besides the
// selection the editor keeps a single pick (EditorState::picked).
//
// Here so far: the selection's record and its repair after a change of the
// design, the plan of what a selection takes with it (without the faces and
// paint a drag carries), carrying paint over a changed drawing, and moving
// a gun slot by a map. Selecting by clicks and boxes, selection drags, the
// clipboard and rescaling join this module.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "client/editor/part_kind.hpp"
#include "client/editor/picked.hpp"
#include "client/editor/scope.hpp"
#include "sim/design/blueprint.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct GunSlot;
}

namespace client {

// A selected part. The kinds are in the order deleting sorts by.
struct SelPart {
  enum class Kind : std::uint8_t {
    Engine,
    Track,
    Mount,
    Gun,  // a gun slot of the selection's turret
    Tank,
    Rack,
    Station,
    Arm,
    Rail,
    Door,
    Wheel,
    MedBay,
    ScrapBin,
  };
  Kind kind = Kind::Engine;
  std::size_t index = 0;

  auto operator<=>(const SelPart&) const = default;
};

// The selected part of a part kind (a gun as a slot of the selection's turret).
SelPart sel_part_of(PartKind kind, std::size_t index);
PartKind part_kind_of(SelPart::Kind kind);

struct Selection {
  Scope scope;                    // the scope it belongs to; live only while it is the editor's
  std::vector<sim::Vec2> nodes;   // sketch nodes (free ends of lines and arcs), scope frame
  std::vector<std::size_t> lines; // into the scope's lines
  std::vector<std::size_t> arcs;  // into the scope's arcs
  std::vector<SelPart> parts;     // a hull selection holds no gun, a turret selection only guns

  bool empty() const { return nodes.empty() && lines.empty() && arcs.empty() && parts.empty(); }

  bool operator==(const Selection&) const = default;
};

// What a click on the drawing hits: a corner (an end of a line or arc, in
// the scope's frame), a line or an arc.
struct ArmourPick {
  enum class Kind : std::uint8_t { Node, Line, Arc };
  Kind kind = Kind::Node;
  sim::Vec2 at;           // Node
  std::size_t index = 0;  // Line, Arc

  bool operator==(const ArmourPick&) const = default;
};

// How a planned thing moves: with the change, or as its mirror image.
enum class Motion : std::uint8_t { Moved = 0, Mirrored = 1, Stays = 2, Stretched = 4 };

// What a change of the selection takes along.
struct Plan {
  Scope scope;
  std::vector<std::pair<sim::Vec2, Motion>> points;    // main points and, with symmetry, their mirrors
  std::vector<std::pair<std::size_t, Motion>> arcs;    // selected arcs and their mirror twins
  std::vector<std::pair<SelPart, Motion>> parts;       // selected parts and their mirror twins
  bool touches_axis = false;  // symmetry on and the selection on the centre line or holding both halves of a pair
};

namespace select {

// One face whose paint may pass on to the faces of a changed drawing.
struct Source {
  std::vector<sim::Quad> quads;  // its fill, in the new drawing's frame
  sim::MaterialId material;      // 0 when unpainted
  std::uint8_t layer = 0;        // on an equal cover the higher layer wins: 0 as it stood, 1 carried
};

// The arrangement of the lines (in order) and then of each arc's chords.
sim::Arrangement arrangement_of(std::span<const sim::StructLine> lines, std::span<const sim::StructArc> arcs);

// The paint marks of a changed drawing: each new face takes the material
// that covers it best, old marks that still fit are kept, and every other
// painted face gets a mark in its largest fill quad.
std::vector<sim::PaintMark> transfer_paint(std::span<const Source> sources, std::span<const sim::StructLine> lines,
                                           std::span<const sim::StructArc> arcs,
                                           std::span<const sim::PaintMark> marks);

// The faces of a compiled shape as paint sources of layer 0 (face 0 and
// faces without fill left out): what a delete hands to transfer_paint.
std::vector<Source> sources_of(const sim::Hull& hull);

// The slot's offset mapped and its angle turned with the map (not wrapped).
void move_slot(sim::GunSlot& slot, const Affine& map);

// The arc turned and scaled about its chord so that its ends land on the
// new start and end points; an arc whose ends meet (a full circle, or a
// degenerate arc) is only moved, by the new start less its start.
sim::StructArc stretch_arc(const sim::StructArc& arc, sim::Vec2 new_start, sim::Vec2 new_end);

}  // namespace select

}  // namespace client
