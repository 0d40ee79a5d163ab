#pragma once
// A proposed resize of an ammunition rack that holds none of a round: the
// smallest change of its size that takes the round, growing away from the
// breech it serves, with what it adds in mass and price. Proposing is
// EditorState's (resize_rack_for, racks_to_resize); the resize is applied
// through a rack fix (RackFix::Resize) as one undo step.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/geom/geom.hpp"

namespace client {

struct RackResize {
  std::string shell;             // the round's name
  std::size_t rack = 0;          // in the design's racks
  double length = 0.0;           // the present size, m
  double width = 0.0;
  double new_length = 0.0;       // the proposed size, m
  double new_width = 0.0;
  sim::Vec2 new_pos;             // the proposed centre, in the frame the rack's pos is stored in
  std::uint32_t held_before = 0; // rounds of this kind it holds now
  std::uint32_t held_after = 0;  // rounds of this kind the new size holds
  double added_kg = 0.0;
  double added_cr = 0.0;
  std::uint32_t rounds_kept = 0; // every round the rack holds now, which stay in it
  bool symmetric = false;        // grows the same either side (no breech to grow away from)

  // The sentence shown with the offer.
  std::string describe() const;

  bool operator==(const RackResize&) const = default;
};

namespace rack_resize {

// An empty rack of that size, kg and credits: 5 + 40 L W and 50 + 150 L W
// (a side below 0 counts as 0).
double rack_mass(double length, double width);
double rack_price(double length, double width);

}  // namespace rack_resize

}  // namespace client
