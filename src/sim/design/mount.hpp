#pragma once
// The weapon model of a design: the gun slots of a turret design (the gun
// itself and its feed are the shell's, gun.hpp), the turret designs
// themselves and the mounts that place them on the hull (with the older
// stored mount that carried its turret inline); the outlines of a gun in its
// turret; and the rule of thumb for loading a round by hand. The arc a mount
// may turn through and the sweep that finds it are traverse.hpp's.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/design/sketch.hpp"
#include "sim/design/traverse.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/gun.hpp"

namespace sim {

// A gun placed in a turret design. The slot frame has its origin at `offset`
// and x along `angle`: the barrel lies ahead of the origin, the breech behind.
struct GunSlot {
  Gun gun;
  Vec2 offset;         // where the breech ends and the barrel begins, turret frame, m
  double angle = 0.0;  // direction of the barrel in the turret frame, rad

  static constexpr std::string_view type_name = "GunSlot";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("gun", &GunSlot::gun), J::field("offset", &GunSlot::offset).default_(),
                   J::field("angle", &GunSlot::angle).default_());
  }

  // Four corners in the turret frame. None checks the gun's numbers.
  // The barrel: a strip 1.6 calibres wide ahead of the offset.
  geom::Box barrel_outline() const;
  // The breech: a block 3 calibres wide and breech_length deep behind it.
  geom::Box breech_outline() const;
  // The breech block lengthened back by the distance it recoils.
  geom::Box recoil_outline() const;

  bool operator==(const GunSlot&) const = default;
};

// The motor that turns a turret. A turret design stored without one has 2000 W.
struct Drive {
  double power = 2000.0;  // W; the compiler wants it finite and positive

  static constexpr std::string_view type_name = "Drive";
  template <class J = json::Describe>
  static constexpr auto fields() { return J::list(J::field("power", &Drive::power)); }
  bool operator==(const Drive&) const = default;
};

// A turret design: a small drawing in the turret's own frame (origin at the
// pivot of whichever mount carries it) with its guns and drive. Several mounts
// may carry one design, some of them mirrored.
struct Turret {
  std::string name;
  std::vector<StructLine> lines;  // armour lines, turret frame
  std::vector<StructArc> arcs;    // armour arcs, turret frame
  std::vector<PaintMark> paints;  // give the drawing's faces their material
  std::vector<GunSlot> guns;      // in slot order
  Drive drive;
  Sketch sketch;                  // constraints and dimensions of the drawing; often empty

  static constexpr std::string_view type_name = "Turret";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Turret::name),
                      J::field("lines", &Turret::lines).default_(),
                      J::field("arcs", &Turret::arcs).default_(),
                      J::field("paints", &Turret::paints).default_(),
                      J::field("guns", &Turret::guns).default_(),
                      J::field("drive", &Turret::drive).default_(),
                      J::field("sketch", &Turret::sketch).omit_if([](const Sketch& s) { return s.empty(); }));
  }

  // The mirror image across the turret frame's x axis; every list keeps its
  // order and length, the sketch and the drive are copied unchanged.
  Turret mirrored() const;
  // Cuts each sound gun's barrel slot and recoil run out of the drawing's
  // armour; true when armour was removed. Guns that fail their check are
  // left alone.
  bool carve_gun_slots(const MaterialTable& materials);

  bool operator==(const Turret&) const = default;
};

// A mount places a turret design on the hull.
struct Mount {
  std::string name;             // names the mount's guns in messages
  Vec2 pivot;                   // hull frame, m; the turret frame's origin
  double rest_angle = 0.0;      // the turret's angle in the hull frame at rest, rad
  std::uint32_t turret = 0;     // position in the design's turret designs; not checked on reading
  bool mirrored = false;        // carries the mirror image of its turret design
  MountMode mode = MountMode::Player;

  static constexpr std::string_view type_name = "Mount";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Mount::name), J::field("pivot", &Mount::pivot),
                   J::field("rest_angle", &Mount::rest_angle), J::field("turret", &Mount::turret),
                   J::field("mirrored", &Mount::mirrored).default_(),
                   J::field("mode", &Mount::mode).omit_if([](const MountMode& m) {
                        return m == MountMode::Player;
                   }));
  }
  bool operator==(const Mount&) const = default;
};

// A mount as a design file stores it. Older files had no turret designs: a
// mount carried its own drawing and at most one gun inline.
struct MountFile {
  std::string name;
  Vec2 pivot;
  double rest_angle = 0.0;
  std::optional<std::uint32_t> turret;  // none in older files (or null)
  bool mirrored = false;
  MountMode mode = MountMode::Player;
  std::vector<StructLine> lines;        // the older inline turret: its drawing,
  std::vector<StructArc> arcs;
  std::vector<PaintMark> paints;
  std::optional<Gun> gun;               // its one gun, if any,
  Drive drive;                          // and its drive

  static constexpr std::string_view type_name = "MountFile";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &MountFile::name),
                   J::field("pivot", &MountFile::pivot),
                   J::field("rest_angle", &MountFile::rest_angle),
                   J::field("turret", &MountFile::turret).default_(),
                   J::field("mirrored", &MountFile::mirrored).default_(),
                   J::field("mode", &MountFile::mode).default_(),
                   J::field("lines", &MountFile::lines).default_(),
                   J::field("arcs", &MountFile::arcs).default_(),
                   J::field("paints", &MountFile::paints).default_(),
                   J::field("gun", &MountFile::gun).default_(),
                   J::field("drive", &MountFile::drive).default_());
  }
  bool operator==(const MountFile&) const = default;
};

namespace mount {

// The mounts of a design file, in file order. A stored mount that names no
// turret design gets a new one made from its inline drawing, gun and drive,
// appended to `turrets` (after the file's own and earlier such mounts'); a
// mount that names one loses its inline drawing.
std::vector<Mount> from_files(std::vector<Turret>& turrets, std::vector<MountFile> files);

}  // namespace mount

TAVROSEL_JSON_DECLARE(GunSlot);
TAVROSEL_JSON_DECLARE(Drive);
TAVROSEL_JSON_DECLARE(Turret);
TAVROSEL_JSON_DECLARE(Mount);
TAVROSEL_JSON_DECLARE(MountFile);

}  // namespace sim
