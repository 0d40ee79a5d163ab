#pragma once
// The designer's selection: drawn things (sketch nodes, structure lines and
// arcs) and parts of one scope, the hull or one turret design. Besides it
// the editor keeps a single pick (EditorState::picked). The operations that
// change it (clicks, boxes, select all, the repair after a change) and the
// queries the canvas and the status line ask are EditorState's
// (editor/selecting.cpp); what a change of it takes along is its plan (plan.hpp).
//
// Every index refers to the lists of the selection's scope; nodes and a
// turret's geometry are in the turret's own frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/selection/part_kind.hpp"
#include "client/selection/picked.hpp"
#include "client/sketch/scope.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/geom/geom.hpp"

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
// A pick as a selection entry: a gun as its slot (of its mount's turret).
SelPart sel_part_of(const Picked& picked);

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

// The live selection as the canvas draws it, built each frame from the
// selection and its plan, everything in the hull frame. "Carried" is what
// goes along only as the mirror image of something selected.
struct SelectionView {
  std::vector<std::pair<sim::Vec2, sim::Vec2>> lines;          // the selected lines
  std::vector<std::pair<sim::Vec2, sim::Vec2>> carried_lines;  // lines whose both ends are mirrored plan points
  std::vector<sim::StructArc> arcs;                            // the selected arcs
  std::vector<sim::StructArc> carried_arcs;                    // arcs the plan moves mirrored
  std::vector<sim::Vec2> points;                               // plan points that move with the selection
  std::vector<sim::Vec2> carried_points;                       // their mirror images
  std::vector<Picked> parts;                                   // the selected parts (a gun through its mount)
  std::vector<Picked> carried_parts;                           // their mirror twins

  bool operator==(const SelectionView&) const = default;
};

// Appends "1 {}" with the singular, or "{} {}" with n and the plural; nothing for 0.
void count_words(std::vector<std::string>& groups, std::size_t n, std::string_view singular, std::string_view plural);
// Appends the parts counted by kind, in the part-kind order: "2 tracks", "1 door".
void count_parts(std::vector<std::string>& groups, std::span<const SelPart> parts);

}  // namespace client
