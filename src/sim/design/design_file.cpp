/*
 * Turns design text into a Blueprint and back, and derives file names from design names. Reading
 * runs through read_design: the text is parsed into a BlueprintFile, upgrade reshapes that into a
 * current Blueprint, and the version, the material table and the autoloader racks are dealt with
 * last. Blueprint::from_json reads without limits, while from_peer caps the byte size before
 * parsing and has the counts checked straight after the upgrade. Saving goes the other way and
 * ends in a trial read, so save_text depends on both halves agreeing on the format.
 */
#include "sim/design/design_file.hpp"

#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "sim/compiler/autoloader.hpp"
#include "sim/core/utf8.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/legacy_shell.hpp"

namespace sim {

namespace {

// ---- The upgrade's shells --------------------------------------------------

// Older files stored the fired shell: it has a mass and a muzzle velocity but,
// unlike a shell design, no length in calibres.
bool is_old_record(const json::Value& v) {
  // A value that is not an object answers false, which leaves it to the ShellDesign reader to
  // accept or refuse.
  const auto* object = v.as_object();
  return object && v.get("mass") && v.get("muzzle_velocity") && !v.get("length_calibres");
}

// The gun slots of every turret, turret by turret and slot by slot.
std::vector<const Gun*> gun_list(const std::vector<Turret>& turrets) {
  // The pointers reach into the turrets' own gun lists, so they hold only until a turret or a slot
  // is added or removed.
  std::vector<const Gun*> guns;
  for (const Turret& t : turrets)
    for (const GunSlot& slot : t.guns) guns.push_back(&slot.gun);
  return guns;
}

// The first gun within half a millimetre wins and is returned as a copy. For a diameter of 0.075 m
// a gun of 0.0752 m matches and one of 0.076 m does not. A NaN diameter matches nothing, because
// the comparison is then false.
std::optional<Gun> gun_for(const std::vector<const Gun*>& guns, double diameter) {
  for (const Gun* g : guns)
    if (std::fabs(g->caliber - diameter) < 0.0005) return *g;
  return std::nullopt;
}

// ---- Saving: every float finite -----------------------------------------------

// A writer that visits exactly what the design file writes and remembers
// where the first number that is not finite stands ("lines[3].a.x").
class FiniteCheck final : public json::Writer {
 public:
  // Stays empty while the floats seen are finite. It is set once, so later bad numbers do not
  // overwrite the first path.
  std::optional<std::string> found;

  void bool_(bool) override {}
  void unsigned_(std::uint64_t) override {}
  void signed_(std::int64_t) override {}
  void float_(double v) override {
    if (!found && !std::isfinite(v)) found = path();
  }
  void float32(float v) override { float_(static_cast<double>(v)); }
  void string(std::string_view) override {}
  void none() override {}
  void some() override {}
  void open_record(std::string_view) override { push(Frame::Record); }
  // The key stays in the frame until the next field replaces it, so whatever is nested in the
  // value is reported under it. A record must be open, since back() on an empty vector is
  // undefined.
  bool field(std::string_view key) override {
    frames_.back().key = key;
    return true;
  }
  void close_record() override { frames_.pop_back(); }
  void open_list() override { push(Frame::List); }
  void element() override { ++frames_.back().index; }
  void close_list() override { frames_.pop_back(); }
  void open_tuple() override { open_list(); }
  void close_tuple() override { close_list(); }
  // Newtypes push no frame: their content appears in the path as if it stood directly in the
  // enclosing field or element.
  void open_newtype(std::string_view) override {}
  void close_newtype() override {}
  void unit_variant(std::string_view, std::uint32_t, std::string_view) override {}
  void open_newtype_variant(std::string_view, std::uint32_t) override {}
  void close_newtype_variant() override {}
  void open_struct_variant(std::string_view, std::uint32_t) override { push(Frame::Record); }
  void close_struct_variant() override { frames_.pop_back(); }
  void open_tagged(std::string_view, std::string_view, std::string_view) override { push(Frame::Record); }
  void close_tagged() override { frames_.pop_back(); }

 private:
  struct Frame {
    enum Kind { Record, List } kind;
    std::string key;
    std::size_t index = 0;  // elements begun so far
  };
  void push(Frame::Kind k) { frames_.push_back({k, {}, 0}); }
  // Joins the open frames from the outside in. A record at "lines", a list at its fourth element,
  // a record at "a" and one at "x" give "lines[3].a.x".
  std::string path() const {
    std::string out;
    for (const Frame& f : frames_) {
      if (f.kind == Frame::Record) {
        if (!out.empty()) out += '.';
        out += f.key;
      } else {
        // The element being written is one less than the count of those begun: after the fourth
        // element() the index is 4 and the path says [3]. Zero is handled apart because the
        // unsigned subtraction would wrap round.
        out += fmt::format("[{}]", f.index == 0 ? 0 : f.index - 1);
      }
    }
    return out;
  }
  std::vector<Frame> frames_;
};

// ---- Peer limits ----

Result<void> over(std::size_t count, std::size_t limit, std::string_view what) {
  // A count equal to the limit passes.
  if (count <= limit) return {};
  return std::unexpected(fmt::format("the design has {} {}; the limit is {}", count, what, limit));
}

// ---- File names ----

// Code points taken for letters: ASCII ones and the letter blocks of the
// common scripts. Anything else, punctuation and symbols included, becomes "_".
bool is_letter(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;  // Latin, less × and ÷
  return (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387)  // Greek
         || (c >= 0x400 && c <= 0x52F)                            // Cyrillic
         || (c >= 0x5D0 && c <= 0x5EA)                            // Hebrew
         || (c >= 0x620 && c <= 0x64A)                            // Arabic
         || (c >= 0x3041 && c <= 0x30FF && c != 0x30FB)           // kana
         || (c >= 0x4E00 && c <= 0x9FFF)                          // CJK ideographs
         || (c >= 0xAC00 && c <= 0xD7A3);                         // Hangul
}

}  // namespace

namespace design_file {

// The reading steps of a design file; a bounded read checks the counts right
// after the upgrade.
Result<Blueprint> read_design(std::string_view text, bool bounded);

// The order of steps matters. The turrets are moved in before from_files, which appends a design
// for each mount with an inline turret, and the gun list is taken after that, so an old shell can
// also find a gun that came inline with its mount.
Result<Blueprint> upgrade(BlueprintFile file) {
  Blueprint d;
  d.version = file.version;
  d.name = std::move(file.name);
  d.lines = std::move(file.lines);
  d.arcs = std::move(file.arcs);
  d.paints = std::move(file.paints);
  d.turrets = std::move(file.turrets);
  d.mounts = mount::from_files(d.turrets, std::move(file.mounts));
  d.engines = std::move(file.engines);
  d.tracks = std::move(file.tracks);

  const std::vector<const Gun*> guns = gun_list(d.turrets);
  d.shells.reserve(file.shells.size());
  shell_model::ConversionBudget budget;
  // Entries keep their file order and each gives one shell, or the whole upgrade fails, so a
  // position in the file's list is the same position in d.shells.
  for (const json::Value& entry : file.shells) {
    if (is_old_record(entry)) {
      auto old = json::from_value<Shell>(entry);
      if (!old) return std::unexpected("a shell could not be read: " + old.error());
      legacy_shell::Converted c = legacy_shell::convert(*old, gun_for(guns, old->diameter), budget);
      d.shells.push_back(std::move(c.design));
      for (std::string& note : c.notes) d.shell_notes.push_back(std::move(note));
    } else {
      auto design = json::from_value<ShellDesign>(entry);
      if (!design) return std::unexpected("a shell design could not be read: " + design.error());
      d.shells.push_back(std::move(*design));
    }
  }

  d.tanks = std::move(file.tanks);
  d.racks = std::move(file.racks);
  d.crew = file.crew;
  d.stations = std::move(file.stations);
  d.arms = std::move(file.arms);
  d.rails = std::move(file.rails);
  d.wheels = std::move(file.wheels);
  d.steering = file.steering;
  d.doors = std::move(file.doors);
  d.medbays = std::move(file.medbays);
  d.scrap = file.scrap;
  d.scrap_bins = std::move(file.scrap_bins);
  d.materials = std::move(file.materials);
  d.sketch = std::move(file.sketch);
  d.parameters = std::move(file.parameters);

  // Stations of older files that stand on a turret's floor belong to it.
  if (d.version < Blueprint::current_version && !d.stations.empty()) contents::adopt_old_turret_stations(d);

  // Whatever an older file was, the design is now of the current format: it
  // is written back as such, so the steps above never run twice on it.
  if (d.version < Blueprint::current_version) d.version = Blueprint::current_version;
  return d;
}

Result<void> check_size(std::string_view text) {
  if (text.size() <= max_text_bytes) return {};
  // The size is rounded up: 1025 bytes give (1025 + 1023) / 1024 = 2 KB. A file one byte over a
  // limit of whole KB therefore shows a larger number than the limit.
  return std::unexpected(fmt::format("the design file is too big ({} KB; the limit is {} KB)",
                                     (text.size() + 1023) / 1024, max_text_bytes / 1024));
}

// Stops at the first limit broken. Turret drawings are added to the hull's, so 100 hull lines and
// two turret designs of 50 make 200. A turret design counts once, however many mounts carry it.
Result<void> check_counts(const Blueprint& design) {
  std::size_t lines = design.lines.size(), arcs = design.arcs.size(), paints = design.paints.size();
  for (const Turret& t : design.turrets) {
    lines += t.lines.size();
    arcs += t.arcs.size();
    paints += t.paints.size();
  }
  if (auto r = over(lines, max_lines, "structure lines"); !r) return r;
  if (auto r = over(arcs, max_arcs, "structure arcs"); !r) return r;
  if (auto r = over(paints, max_paints, "paint marks"); !r) return r;
  // The number of arcs has already passed its limit when they are split here. Ten lines and two
  // arcs of 8 pieces make 26 segments.
  std::size_t segments = lines;
  auto add_chords = [&](const std::vector<StructArc>& list) {
    for (const StructArc& a : list) segments += a.segments().size();
  };
  add_chords(design.arcs);
  for (const Turret& t : design.turrets) add_chords(t.arcs);
  if (auto r = over(segments, max_segments, "outline segments (lines and the pieces of its arcs)"); !r) return r;

  // The upgrade has already turned inline turrets into turret designs, so a file with 3 designs
  // and 2 inline mounts counts as 5 here.
  if (auto r = over(design.turrets.size(), max_mounts, "turret designs"); !r) return r;
  if (auto r = over(design.mounts.size(), max_mounts, "mounts"); !r) return r;
  for (const Turret& t : design.turrets)
    if (auto r = over(t.guns.size(), max_gun_slots, fmt::format("guns in turret '{}'", t.name)); !r) return r;
  const std::pair<std::size_t, std::string_view> parts[] = {
      {design.engines.size(), "engines"},     {design.tracks.size(), "tracks"},
      {design.shells.size(), "shell designs"}, {design.tanks.size(), "fuel tanks"},
      {design.racks.size(), "racks"},         {design.stations.size(), "crew stations"},
      {design.arms.size(), "loader arms"},    {design.rails.size(), "rails"},
      {design.wheels.size(), "wheels"},       {design.doors.size(), "doors"},
      {design.medbays.size(), "med bays"},    {design.scrap_bins.size(), "scrap bins"},
  };
  // Each kind of part has max_parts to itself; the kinds are not added together.
  for (const auto& [count, what] : parts)
    if (auto r = over(count, max_parts, what); !r) return r;
  for (const AmmoRack& rack : design.racks)
    if (auto r = over(rack.load.size(), max_load_lines, fmt::format("load lines in rack '{}'", rack.name)); !r)
      return r;
  for (const Rail& rail : design.rails)
    if (auto r = over(rail.points.size(), max_rail_points, fmt::format("points on rail '{}'", rail.name)); !r)
      return r;
  return {};
}

// The size comes first, so a text over the limit is refused without being parsed.
Result<Blueprint> from_peer(std::string_view text) {
  if (auto r = check_size(text); !r) return std::unexpected(r.error());
  return read_design(text, true);
}

// Makes one path component of a design name: a slash is not kept, so "Mk 2/a" becomes "Mk 2_a".
// Kept characters are copied byte for byte, which leaves letters of other scripts as they were.
std::string sanitised_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const auto cp = utf8::next_code_point(name, i);
    // Bytes that do not decode are replaced one at a time, and decoding resumes at the very next
    // byte.
    if (!cp) {
      out += '_';
      ++i;
      continue;
    }
    const char32_t c = cp->first;
    const bool kept = is_letter(c) || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '.' || c == '_';
    if (kept) out.append(name.substr(i, cp->second));
    else out += '_';
    i += cp->second;
  }
  // Trimming follows the replacing: "../x" first becomes ".._x" and then "_x". An empty name, or
  // one of dots and spaces alone, has nothing left and becomes "untitled".
  const std::size_t first = out.find_first_not_of(". ");
  if (first == std::string::npos) return "untitled";
  const std::size_t last = out.find_last_not_of(". ");
  return out.substr(first, last - first + 1);
}

std::string file_name(std::string_view name) { return sanitised_name(name) + ".json"; }

std::filesystem::path path_in(const std::filesystem::path& designs, std::string_view name) {
  return designs / std::filesystem::path(file_name(name));
}

}  // namespace design_file

// ---- Blueprint's file forms ----------------------------------------------------

std::string Blueprint::to_json() const {
  std::string out;
  json::TextWriter w(out, true, "  ");
  // Stowage riding in a turret is a current-format notion: an older design
  // holding some is written as the current version.
  if (version < current_version && has_contents()) {
    // The version is raised on a copy because saving must not change the design in memory.
    Blueprint copy = *this;
    copy.version = current_version;
    json::write_value(w, copy);
  } else {
    json::write_value(w, *this);
  }
  return out;
}

std::string Blueprint::to_compact_json() const { return json::to_string(*this); }

json::Value Blueprint::to_value() const { return json::to_value(*this); }

namespace design_file {

Result<Blueprint> read_design(std::string_view text, bool bounded) {
  // Empty until the first callback has run. The second one dereferences it unchecked, and so
  // relies on being called only after the first succeeded.
  std::optional<Result<Blueprint>> upgraded;
  const json::Status st = json::read_document_then(
      text,
      [&](json::Source& s) -> json::Status {
        BlueprintFile file;
        if (auto r = json::read_value(s, file); !r) return r;
        // A failed upgrade is stored as well and success returned, which leaves the second
        // callback to report it.
        upgraded = design_file::upgrade(std::move(file));
        return {};
      },
      // The upgrade's refusal is reported before anything after the design.
      [&]() -> json::Status {
        if (!*upgraded) return std::unexpected(json::custom_error(upgraded->error()));
        // A peer's design is held to its counts before anything compiles it.
        if (bounded)
          if (auto r = check_counts(**upgraded); !r) return std::unexpected(json::custom_error(r.error()));
        return {};
      });
  if (!st) return std::unexpected(st.error().text());
  // A failed parse, a refused upgrade and a broken limit have all come back through st, so a
  // design is present here.
  Blueprint design = std::move(**upgraded);

  // The upgrade raises older versions and leaves newer ones alone, so a file of a later format
  // still shows its own number here.
  if (design.version > Blueprint::current_version)
    return std::unexpected(fmt::format("blueprint format version {} is newer than supported version {}",
                                       design.version, Blueprint::current_version));
  if (design.materials.materials.empty()) return std::unexpected("blueprint has an empty material table");

  // Reached only by a design that passed the checks above. These sentences go to load_notes, apart
  // from the shell_notes written by the upgrade.
  for (std::string& note : autoloader::fit_autoloader_racks(design)) design.load_notes.push_back(std::move(note));
  return design;
}

}  // namespace design_file

Result<Blueprint> Blueprint::from_json(std::string_view text) { return design_file::read_design(text, false); }

// The finite check comes first because JSON has no number for NaN or infinity, and because it can
// name the place. The trial read then applies the rules of loading, so a design with an empty
// material table is refused here too. Its result is dropped; only its success counts.
Result<std::string> Blueprint::save_text() const {
  FiniteCheck check;
  json::write_value(check, *this);
  if (check.found) return std::unexpected(fmt::format("the design cannot be saved: {} is not a finite number", *check.found));
  std::string text = to_json();
  if (auto back = from_json(text); !back)
    return std::unexpected(fmt::format("the design cannot be saved: it would not read back ({})", back.error()));
  return text;
}

TAVROSEL_JSON_DEFINE(BlueprintFile);

}  // namespace sim
