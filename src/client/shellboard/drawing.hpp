#pragma once
// The model behind the shell drawing board: the gun a round is judged
// against (`Setting`), the editable dimensions (`Value`), the limit record
// dragging and typing share (`Limit`), and one shell laid out to scale
// (`Drawing`) with its outline function `radius_at`. Plain computation on
// copies of a design: nothing is stored and nothing is painted here.
//
// Lengths are metres along (x, from the base) and across (y, up) the shell's
// axis.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "sim/design/mount.hpp"
#include "sim/shell/shell_model.hpp"

namespace client::shellboard {

using Path = std::vector<std::size_t>;

// The gun against which a round is drawn and checked.
struct Setting {
  std::string name;                                 // as sentences show it
  std::vector<sim::Gun> guns;                       // the design's guns the round is checked against
  std::vector<std::pair<std::string, double>> racks;  // (rack name, longest round it takes, m)
  sim::Gun gun;                                     // the gun the round is drawn in
  bool bound = false;                               // the root round's calibre must equal the bore

  // "a standard {} mm gun (L/48)" of the calibre, at least 2 mm; no guns, no racks, not bound.
  static Setting standard(double calibre);
};

// One editable dimension of the shell at a path. The last four kinds are of
// one batch of a carrier, named by `batch`.
struct Value {
  enum class Kind : std::uint8_t { Length, Calibre, Wall, Cavity, Standoff, Charge, Throw, Direction, Spread, Count };
  Kind kind = Kind::Length;
  std::size_t batch = 0;  // for Throw, Direction, Spread and Count only

  bool of_batch() const { return kind >= Kind::Throw; }
  // The kind matches and, for a batch's value, the batch too.
  bool operator==(const Value& o) const { return kind == o.kind && (!of_batch() || batch == o.batch); }
};

// A limit of a dragged or typed value.
struct Limit {
  std::string text;  // shown when the limit stops the value
  double at = 0.0;   // in the value's unit
  bool hard = false;  // the two ends of the hard range; soft limits are not
  bool operator==(const Limit&) const = default;
};

// One axial section of the cavity.
struct Block {
  enum class Kind : std::uint8_t { Filler, Charge, Standoff, Payload, Expeller, Empty, Overflow };
  Kind kind = Kind::Filler;
  std::size_t batch = 0;  // Payload and Expeller: the batch
  double from = 0.0, to = 0.0, radius = 0.0;
  bool operator==(const Block&) const = default;
};

// Where the fuse is drawn.
struct FuseMark {
  enum class Kind : std::uint8_t { None, Tip, Chamber };
  enum class Place : std::uint8_t { Base, Nose };
  Kind kind = Kind::None;
  Place place = Place::Nose;  // Chamber only
  double from = 0.0;          // Tip: from here to the nose tip is the fuse
  double to = 0.0, radius = 0.0;  // Chamber only
  bool operator==(const FuseMark&) const = default;
};

struct Span {
  double from = 0.0, to = 0.0, radius = 0.0;
  bool operator==(const Span&) const = default;
};
struct Liner {
  double base = 0.0, apex = 0.0, radius = 0.0;  // the cone's base x, apex x and base radius
  bool operator==(const Liner&) const = default;
};
struct Case {
  double length = 0.0, half_width = 0.0;
  bool operator==(const Case&) const = default;
};
struct Breech {
  double bore = 0.0;     // bore radius
  double chamber = 0.0;  // x of the chamber's rear end (negative)
  double rim = 0.0;      // half-width, 8 % larger than the case's
  double face = 0.0;     // x that closes the breech block
  bool operator==(const Breech&) const = default;
};
struct Parent {
  std::string name;
  double cavity_diameter = 0.0, cavity_length = 0.0;
  bool operator==(const Parent&) const = default;
};

// One shell laid out to scale.
struct Drawing {
  sim::ShellDesign design;  // copy of the shell at the path
  sim::Derived derived;
  Path path;
  std::vector<std::pair<double, double>> outline;  // closed: upper side base to tip, then the lower back
  std::vector<Block> blocks;                       // in axial order
  std::optional<Span> cavity;                      // from the wall to wall + cavity length
  std::optional<Liner> liner;
  std::optional<Case> case_;                       // behind the root round
  std::optional<Breech> breech;                    // the gun behind the root round
  std::optional<double> wall_limit;                // the largest radius the cavity may reach
  FuseMark fuse;
  std::optional<Parent> parent;                    // the carrier holding this sub-munition
  std::size_t batch = 0;                           // the selected batch

  // None when the path leads through no carrier batches or the calibre is
  // not a positive finite number.
  static std::optional<Drawing> build(const sim::ShellDesign& root, std::span<const std::size_t> path,
                                      double gun_calibre, double breech_length);
};

// The outline radius at x from the base.
double radius_at(const sim::ShellDesign& design, double x);
// The fuse's volume by kind, m³: the larger of k·d³ and a least volume.
double fuse_volume(const sim::Fuse& fuse, double calibre);

// The shell a path leads to (each step a batch of a carrier), or null.
const sim::ShellDesign* resolve(const sim::ShellDesign& root, std::span<const std::size_t> path);
sim::ShellDesign* resolve(sim::ShellDesign& root, std::span<const std::size_t> path);

// The rose radius of each batch, points: at most 36, the selected one the full radius.
std::vector<float> rose_plan(std::size_t batches, std::size_t selected, float radius);

// The nose's name: "pointed", "capped", "blunt", "ball".
std::string_view nose_name(sim::Nose nose);

namespace reported {
// The stock "75 mm AP" made into a canister of 19 sub-munitions, for a
// prepared scene; panics with "stock" when the stock list lacks it.
sim::ShellDesign canister();
}  // namespace reported

}  // namespace client::shellboard
