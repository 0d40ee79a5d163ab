#pragma once
// The design file as read, before it is a design: its keys with their
// defaults, the upgrade of older forms into the current design, the limits a
// design from a peer is held to, and the file's name. The file itself is
// opened and written by the client: this library touches no files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/core/json.hpp"
#include "sim/core/result.hpp"
#include "sim/design/design.hpp"

namespace sim {

// The 25 keys of a design file as read. Old entries of "shells" (fired-shell
// records of older files) are told from shell designs only by the upgrade, so
// they are held as read; stored mounts may carry their turret inline.
struct BlueprintFile {
  std::uint32_t version = 0;
  std::string name;
  std::vector<StructLine> lines;
  std::vector<StructArc> arcs;
  std::vector<PaintMark> paints;
  std::vector<Turret> turrets;
  std::vector<MountFile> mounts;
  std::vector<Engine> engines;
  std::vector<Track> tracks;
  std::vector<json::Value> shells;
  std::vector<FuelTank> tanks;
  std::vector<AmmoRack> racks;
  std::uint32_t crew = 4;
  std::vector<CrewStation> stations;
  std::vector<LoaderArm> arms;
  std::vector<Rail> rails;
  std::vector<Wheel> wheels;
  SteeringKind steering = SteeringKind::Differential;
  std::vector<Door> doors;
  std::vector<MedBay> medbays;
  double scrap = 200.0;
  std::vector<ScrapBin> scrap_bins;
  MaterialTable materials = MaterialTable::standard();
  Sketch sketch;
  std::vector<Parameter> parameters;

  static constexpr std::string_view type_name = "BlueprintFile";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("version", &BlueprintFile::version),
                   J::field("name", &BlueprintFile::name),
                   J::field("lines", &BlueprintFile::lines),
                   J::field("arcs", &BlueprintFile::arcs).default_(),
                   J::field("paints", &BlueprintFile::paints),
                   J::field("turrets", &BlueprintFile::turrets).default_(),
                   J::field("mounts", &BlueprintFile::mounts).default_(),
                   J::field("engines", &BlueprintFile::engines).default_(),
                   J::field("tracks", &BlueprintFile::tracks).default_(),
                   J::field("shells", &BlueprintFile::shells).default_(),
                   J::field("tanks", &BlueprintFile::tanks).default_(),
                   J::field("racks", &BlueprintFile::racks).default_(),
                   J::field("crew", &BlueprintFile::crew).default_(),
                   J::field("stations", &BlueprintFile::stations).default_(),
                   J::field("arms", &BlueprintFile::arms).default_(),
                   J::field("rails", &BlueprintFile::rails).default_(),
                   J::field("wheels", &BlueprintFile::wheels).default_(),
                   J::field("steering", &BlueprintFile::steering).default_(),
                   J::field("doors", &BlueprintFile::doors).default_(),
                   J::field("medbays", &BlueprintFile::medbays).default_(),
                   J::field("scrap", &BlueprintFile::scrap).default_(),
                   J::field("scrap_bins", &BlueprintFile::scrap_bins).default_(),
                   J::field("materials", &BlueprintFile::materials).default_(),
                   J::field("sketch", &BlueprintFile::sketch).default_(),
                   J::field("parameters", &BlueprintFile::parameters).default_());
  }

  bool operator==(const BlueprintFile&) const = default;
};

namespace design_file {

// The upgrade: stored mounts with an inline turret get a turret of their own,
// fired-shell records of older files become shell designs (each change a
// note in shell_notes), and a design of an older version comes out as the
// current version so that it is never upgraded twice. Fails only when an
// entry of "shells" cannot be read, with the sentence alone.
Result<Blueprint> upgrade(BlueprintFile file);

// ---- Designs from peers ----
// A peer's design is held to these before it is parsed and before it is
// compiled: the arrangement of an outline costs more than linearly in its
// segments, and an arc may stand for thousands of them.
inline constexpr std::size_t max_text_bytes = 262144;     // the pretty text
inline constexpr std::size_t max_lines = 4096;            // hull and turrets together
inline constexpr std::size_t max_arcs = 1024;
inline constexpr std::size_t max_paints = 4096;
inline constexpr std::size_t max_segments = 32768;        // lines plus the chords of every arc
// The compiler checks parts against each other in pairs and sweeps every
// mount: the number of each kind of part is held too.
inline constexpr std::size_t max_mounts = 32;             // and turret designs
inline constexpr std::size_t max_gun_slots = 16;          // per turret design
// Every gun a mount carries is seated a loader by a search over the floor,
// swept past every loader arm and given a loading estimate: more guns than
// half the crew could ever serve would only multiply that work.
inline constexpr std::size_t max_guns = 64;               // on all mounts together
inline constexpr std::size_t max_parts = 128;             // of each other kind, shells and stations included
inline constexpr std::size_t max_load_lines = 32;         // per rack
inline constexpr std::size_t max_rail_points = 128;       // per rail
// Building the faces of an outline tests every pair of its segments whose
// spans along x overlap, and every crossing cuts two segments into more
// pieces, edges and faces, which the later stages walk over and over: both
// are counted (a turret design once per mount that carries it) over the
// whole design before it compiles.
inline constexpr std::uint64_t max_outline_tests = 8388608;
inline constexpr std::uint64_t max_outline_crossings = 4096;
// A person per station at most: more crew than the most stations a design
// may hold (max_parts) would only stand about as spares, and every one of
// them is seated by a search over the whole floor.
inline constexpr std::size_t max_crew = max_parts;
// Every text of the design (its name, the names of its parts, the rounds a
// rack holds, the sketch's expressions): the longest a peer may send, and no
// control characters, so that what a peer names stays one short line.
inline constexpr std::size_t max_text_field_bytes = 256;
// The reader's own limit of nested brackets, checked before it reads so that
// deep text is refused for its depth rather than for a type met on the way.
inline constexpr std::size_t max_nesting = 128;

// "the design file is too big ({} KB; the limit is {} KB)" when over max_text_bytes.
Result<void> check_size(std::string_view text);
// A size in kilobytes of 1024 bytes, rounded up, as the size check words it.
constexpr std::size_t kilobytes(std::size_t bytes) { return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0); }
// The first count over its limit, text too long or holding a control
// character, or outline whose lines cross too often, as a sentence naming it.
Result<void> check_counts(const Blueprint& design);
// Blueprint::from_json for a design from a peer: the size, the nesting and
// every number's being finite checked before parsing; the counts right after
// the older shells' conversion (before it), and the rest before any step of
// the upgrade or the reading compiles.
Result<Blueprint> from_peer(std::string_view text);

// ---- The file's name ----
// The design's name with every character other than a letter or digit of
// any script (`utf8::is_alphanumeric`), a space, "-", "." or "_" turned
// into "_", leading and trailing dots and
// spaces removed; "untitled" when nothing is left. It can never name a
// folder or climb out of one.
std::string sanitised_name(std::string_view name);
// "<sanitised name>.json"
std::string file_name(std::string_view name);
// The design's file inside `designs` (the folder is the caller's).
std::filesystem::path path_in(const std::filesystem::path& designs, std::string_view name);

}  // namespace design_file

TAVROSEL_JSON_DECLARE(BlueprintFile);

}  // namespace sim
