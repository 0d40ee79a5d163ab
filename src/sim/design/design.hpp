#pragma once
// The design document: a vehicle as the player draws and stores it. The
// editor keeps whole copies of it for undo, the design file holds it, a match
// server receives it and the compiler turns it into a runnable vehicle.
//
// It lives apart from the outline records (blueprint.hpp) because the turret
// and fitting records it holds include those records themselves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/special_members.hpp"
#include "sim/core/result.hpp"
#include "sim/design/contents.hpp"
#include "sim/design/mount.hpp"
#include "sim/design/sketch.hpp"
#include "sim/fittings/steering.hpp"

namespace sim {

// The records a design holds in its lists, each from its own header: a
// design names them, and whoever reads a list includes the record's header.
struct AmmoRack;     // fittings/rack.hpp
struct CrewStation;  // fittings/station.hpp
struct Door;         // fittings/door.hpp
struct Engine;       // fittings/drivetrain.hpp
struct FuelTank;     // fittings/stores.hpp
struct LoaderArm;    // fittings/loader.hpp
struct MedBay;       // fittings/medbay.hpp
struct RackLoad;     // fittings/rack.hpp
struct Rail;         // fittings/loader.hpp
struct ScrapBin;     // fittings/stores.hpp
struct Shell;        // shell/shell.hpp
struct ShellDesign;  // shell/shell_model.hpp
struct Track;        // fittings/drivetrain.hpp
struct Wheel;        // fittings/wheel.hpp
struct Vehicle;      // vehicle/vehicle.hpp

namespace detail {
constexpr bool is_differential(const SteeringKind& s) { return s == SteeringKind::Differential; }
inline bool is_empty_sketch(const Sketch& s) { return s.empty(); }
}  // namespace detail

struct Blueprint {
  // The design file format this program writes; older files are upgraded on reading.
  static constexpr std::uint32_t current_version = 16;

  std::uint32_t version = current_version;  // format the document follows; a read design keeps its file's unless upgraded
  std::string name;                         // shown to the player; the design file is named after it
  std::vector<StructLine> lines;            // hull outline, hull frame
  std::vector<StructArc> arcs;
  std::vector<PaintMark> paints;            // the last mark in a face decides its material
  std::vector<Turret> turrets;              // turret designs; mounts name them by position
  std::vector<Mount> mounts;
  std::vector<Engine> engines;
  std::vector<Track> tracks;
  std::vector<ShellDesign> shells;          // the design's own munitions
  std::vector<std::string> shell_notes;     // what reading an older file changed in its shells; never stored
  std::vector<std::string> load_notes;      // other changes reading made; never stored
  std::vector<FuelTank> tanks;
  std::vector<AmmoRack> racks;
  std::uint32_t crew = 4;                   // people aboard; those beyond the stations are spares
  std::vector<CrewStation> stations;
  std::vector<LoaderArm> arms;
  std::vector<Rail> rails;
  std::vector<Wheel> wheels;
  SteeringKind steering = SteeringKind::Differential;
  std::vector<Door> doors;
  std::vector<MedBay> medbays;
  double scrap = 200.0;                     // kg carried for field repairs
  std::vector<ScrapBin> scrap_bins;
  MaterialTable materials = MaterialTable::standard();  // paint marks index it; never empty in a read design
  Sketch sketch;                            // constraints and dimensions on the hull outline
  std::vector<Parameter> parameters;

  TAVROSEL_SPECIAL_MEMBERS(Blueprint);
  // A new, empty design of that name.
  explicit Blueprint(std::string design_name);

  // The stored members in written order (the note lists are not stored).
  static constexpr std::string_view type_name = "Blueprint";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("version", &Blueprint::version),
                   J::field("name", &Blueprint::name),
                   J::field("lines", &Blueprint::lines),
                   J::field("arcs", &Blueprint::arcs),
                   J::field("paints", &Blueprint::paints),
                   J::field("turrets", &Blueprint::turrets),
                   J::field("mounts", &Blueprint::mounts),
                   J::field("engines", &Blueprint::engines),
                   J::field("tracks", &Blueprint::tracks),
                   J::field("shells", &Blueprint::shells),
                   J::field("tanks", &Blueprint::tanks),
                   J::field("racks", &Blueprint::racks),
                   J::field("crew", &Blueprint::crew),
                   J::field("stations", &Blueprint::stations),
                   J::field("arms", &Blueprint::arms).omit_empty(),
                   J::field("rails", &Blueprint::rails).omit_empty(),
                   J::field("wheels", &Blueprint::wheels).omit_empty(),
                   J::field("steering", &Blueprint::steering).omit_if(detail::is_differential),
                   J::field("doors", &Blueprint::doors).omit_empty(),
                   J::field("medbays", &Blueprint::medbays).omit_empty(),
                   J::field("scrap", &Blueprint::scrap),
                   J::field("scrap_bins", &Blueprint::scrap_bins).omit_empty(),
                   J::field("materials", &Blueprint::materials),
                   J::field("sketch", &Blueprint::sketch).omit_if(detail::is_empty_sketch),
                   J::field("parameters", &Blueprint::parameters).omit_empty());
  }

  // Writes the document as stored, version as held (no version rule).
  void write_json(json::Writer& w) const;

  // ---- The design file (intake/design_file.cpp) ----
  // Reading a design upgrades its file, and the upgrade fits autoloader racks
  // and adopts turret stations through the compiler: so these stand with the
  // file's reader, above the compiler, and not beside the record.
  // The key reader and the upgrade, without the checks of from_json: what a
  // design embedded in a larger message (a benchmark request) goes through.
  static json::Status read_json(json::Source& s, Blueprint& out);
  // The pretty text of the design file, after the version rule: an older
  // design with stowage riding in a turret is written as the current version.
  std::string to_json() const;
  // The same object without white space, as stored, to sit inside a larger message.
  std::string to_compact_json() const;
  // The same object as a value tree, as stored.
  json::Value to_value() const;
  // A design file's text made a design, or the one sentence saying why not.
  static Result<Blueprint> from_json(std::string_view text);
  // The text to save: to_json, refused with a sentence when it could not be
  // read back (a number that is not finite, a design no reader accepts).
  Result<std::string> save_text() const;

  // ---- Contents between hull and turrets (contents.cpp) ----
  // "crew station {}" (index + 1), "rack '{}'" or "a rack", "scrap bin '{}'" or "a scrap bin".
  std::string describe(Content item) const;
  // Whether any station, rack or scrap bin rides in a turret.
  bool has_contents() const;
  // The items riding in the mount's turret: stations, then racks, then bins.
  std::vector<Content> contents_of(std::size_t mount) const;
  // The item's hull pose with its mount at rest; none when it or its mount does not exist.
  std::optional<Pose> at_rest(Content item) const;
  // A station's point, or a rack's or bin's four corners, at rest in the hull frame.
  std::vector<Vec2> footprint_at_rest(Content item) const;
  // Stores the item so that it stands at the hull pose with the frame's mount
  // at rest, in that frame (none: the hull); false when the item or the mount
  // does not exist.
  bool place_in(Content item, std::optional<std::size_t> frame, Pose hull_pose);
  bool place_at_rest(Content item, Pose hull_pose);
  // Hands the item to another frame without moving it at rest.
  bool set_owner(Content item, std::optional<std::size_t> frame);
  // Mirrors what rides in the mount across the turret's own x axis.
  void mirror_contents(std::size_t mount);
  // Copies of what rides in `source`, riding in `target` (mirrored when asked).
  std::vector<Content> copy_contents(std::size_t source, std::size_t target, bool mirror);
  // Removes what rides in the mount and renumbers the mounts above it.
  DroppedContents drop_contents_of_mount(std::size_t mount);
  // The convex outline of the mount's turret (armour and recoil room), turret frame.
  std::vector<Vec2> turret_outline(std::size_t mount) const;
  // The mount whose turret holds the hull-frame footprint, none for the hull,
  // or the sentence refusing one that straddles a turret's edge. A single
  // point (a station) is judged by the outline alone.
  Result<std::optional<std::size_t>> turret_for(std::span<const Vec2> footprint) const;

  // ---- Fittings (design.cpp) ----
  // The design's own shell design of exactly that name, else the stock round
  // of it in any ASCII letter case; none when no round has the name.
  std::optional<ShellDesign> resolve_design(std::string_view round) const;
  // That round fired from the design's guns (every slot of every turret, in order).
  std::optional<Shell> resolve_shell(std::string_view round) const;
  // Sets rack `index`'s load, lines of one round merged and empty lines
  // dropped; false, changing nothing, when there is no such rack.
  bool set_rack_load(std::size_t index, std::vector<RackLoad> load);
  // The valid door nearest to the point within `tolerance` (to its leaf), if any.
  std::optional<std::size_t> door_at(Vec2 point, double tolerance) const;
  // Appends the door and answers its index.
  std::size_t add_door(Door door);
  // Appends the wheel and its mirror image across the x axis; answers the first's index.
  std::size_t add_wheel_pair(const Wheel& wheel);

  // ---- The vehicle compiler (its own module) ----
  // The runnable vehicle with every design problem listed; never fails.
  Vehicle compile_vehicle() const;
  // The same for this copy with its carried items placed at rest, `stored`
  // being the design as the player keeps it.
  Vehicle compile_placed(const Blueprint& stored) const;

  // ---- Mounting (design.cpp) ----
  // Appends the turret and a mount "name" at (pivot_x, 0) carrying it, at rest
  // angle 0, not mirrored, worked by the player.
  void mount_turret(std::string_view mount_name, double pivot_x, Turret turret);

  // ---- Outline (blueprint.cpp) ----
  // Appends the four sides of the rectangle to the hull lines, each with id 0.
  void add_rect(double x0, double y0, double x1, double y1);

  // Every field compared, the note lists included; floats as floats.
  bool operator==(const Blueprint&) const;
  // The same comparison with the names left out: whether two copies are one
  // design, whatever it has been called since (a rename changes nothing a
  // benchmark or an undo step would measure).
  bool same_but_name(const Blueprint&) const;
};

TAVROSEL_JSON_DECLARE(Blueprint);

}  // namespace sim
