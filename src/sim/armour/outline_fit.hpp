#pragma once
// A chain of corners drawn as few straight lines and circular arcs as keep
// within a tolerance of it: how a carve draws the rim of what it cuts. A
// turret ring's rim is hundreds of corners along two circles; drawn with
// lines alone it stays hundreds of lines however loose the tolerance a
// player's armour allows, drawn with arcs it is a few.

#include <span>
#include <vector>

#include "sim/armour/blueprint.hpp"

namespace sim::outline_fit {

struct Drawn {
  std::vector<StructLine> lines;  // id 0
  std::vector<StructArc> arcs;    // id 0
};

// The chain c_0 ... c_n (and back to c_0 when `closed`) drawn into `out`.
// Each piece runs from one corner of the chain to a later one, so pieces
// meet at corners exactly (an arc passes through both its ends to the
// rounding of its angles), and every corner and every stretch between two
// corners lies within `tolerance` of the piece drawn for it: a line, or an
// arc when one reaches farther along the chain than a line does. The pieces
// are taken one after another, each as long as it is found to fit by
// doubling its length and then halving the step. A closed chain that is one
// circle is drawn as a whole circle; any other is drawn from its sharpest
// corner round to it. `extend_first` and `extend_last` lengthen the first
// and last piece of an open chain by that much past its ends.
void draw_chain(std::span<const Vec2> chain, bool closed, double extend_first, double extend_last, double tolerance,
                Drawn& out);

}  // namespace sim::outline_fit
