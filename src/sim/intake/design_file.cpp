#include "sim/intake/design_file.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "sim/compiler/autoloader.hpp"
#include "sim/core/json_scan.hpp"
#include "sim/core/utf8.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/legacy_shell.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

namespace sim {

namespace {

// ---- The upgrade's shells --------------------------------------------------

// Older files stored the fired shell: it has a mass and a muzzle velocity but,
// unlike a shell design, no length in calibres.
bool is_old_record(const json::Value& v) {
  const auto* object = v.as_object();
  return object && v.get("mass") && v.get("muzzle_velocity") && !v.get("length_calibres");
}

// The gun slots of every turret, turret by turret and slot by slot.
std::vector<const Gun*> gun_list(const std::vector<Turret>& turrets) {
  std::vector<const Gun*> guns;
  for (const Turret& t : turrets)
    for (const GunSlot& slot : t.guns) guns.push_back(&slot.gun);
  return guns;
}

std::optional<Gun> gun_for(const std::vector<const Gun*>& guns, double diameter) {
  for (const Gun* g : guns)
    if (std::fabs(g->caliber - diameter) < 0.0005) return *g;
  return std::nullopt;
}

// ---- Walks over what the file writes -------------------------------------------

// A peer's texts (names, round names, sketch expressions): the first one too
// long or holding a control character, as a sentence.
class TextCheck final : public json::PathWriter {
 public:
  std::optional<std::string> found;
  void string(std::string_view s) override {
    if (found) return;
    if (s.size() > design_file::max_text_field_bytes) {
      found = fmt::format("the design's {} is {} bytes long; the limit is {}", path(), s.size(),
                          design_file::max_text_field_bytes);
      return;
    }
    // The reader has checked the UTF-8: C0 controls and DEL are single bytes,
    // C1 controls (U+0080 to U+009F) are 0xC2 0x80 to 0xC2 0x9F.
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      std::uint32_t control = 0x110000;
      if (b < 0x20 || b == 0x7F) control = b;
      else if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0)
        control = static_cast<unsigned char>(s[i + 1]);
      if (control != 0x110000) {
        found = fmt::format("the design's {} holds a control character (U+{:04X}); names hold none", path(), control);
        return;
      }
    }
  }
};

// ---- A peer's text before it is parsed ----

// Whether a number token is too large for a double (1e999); other tokens,
// and numbers too small (read as 0), are left to the reader.
bool overflows(std::string_view token) {
  double v = 0.0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  if (ec != std::errc::result_out_of_range) return false;
  // Out of range either way: too large when the first significant digit
  // stands at a positive power of ten.
  std::size_t i = token[0] == '-' ? 1 : 0;
  long long power = 0;  // of ten, of the first significant digit
  bool found = false, fraction = false;
  for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
    const char d = token[i];
    if (d == '.') {
      fraction = true;
      continue;
    }
    if (found) {
      if (!fraction) ++power;
      continue;
    }
    if (fraction) --power;
    if (d != '0') found = true;
  }
  long long exponent = 0;
  if (i + 1 < token.size()) {
    const char* from = token.data() + i + 1;
    if (*from == '+') ++from;
    std::from_chars(from, token.data() + token.size(), exponent);
  }
  return power + exponent > 0;
}

struct Place {
  std::size_t line = 1;
  std::size_t column = 0;
};

Place place_of(std::string_view text, std::size_t at) {
  Place p;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') p.line += 1, p.column = 0;
    else ++p.column;
  }
  p.column += 1;
  return p;
}

// One pass over the text, as the reader will take it, for what the reader
// would refuse with a sentence that does not say what is wrong: brackets
// nested past the reader's limit (met before any type error deeper down) and
// numbers that are not finite (which JSON cannot hold, and which the reader
// meets as a value it cannot read). Anything else malformed ends the pass
// and is left to the reader.
Result<void> scan_peer_text(std::string_view text) {
  struct Frame {
    bool object;
    std::string_view key;
    std::size_t index;  // elements begun so far
  };
  std::vector<Frame> frames;
  const auto where = [&]() {
    std::string out;
    for (const Frame& f : frames) {
      if (f.object) {
        if (!out.empty()) out += '.';
        out += f.key;
      } else {
        out += fmt::format("[{}]", f.index == 0 ? 0 : f.index - 1);
      }
    }
    return out.empty() ? std::string("file") : out;
  };
  bool want_key = false;  // in an object, before a member's colon
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':') {
      if (c == ',' && !frames.empty()) want_key = frames.back().object;
      if (c == ':') want_key = false;
      ++i;
      continue;
    }
    if (c == '"') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      if (j >= text.size()) return {};
      if (want_key && !frames.empty()) frames.back().key = text.substr(i + 1, j - i - 1);
      else if (!frames.empty() && !frames.back().object) ++frames.back().index;
      i = j + 1;
      continue;
    }
    if (c == '{' || c == '[') {
      if (!frames.empty() && !frames.back().object) ++frames.back().index;
      if (frames.size() >= design_file::max_nesting) {
        const Place p = place_of(text, i);
        return std::unexpected(fmt::format(
            "the design file is nested too deeply: more than {} levels of brackets at line {} column {}",
            design_file::max_nesting, p.line, p.column));
      }
      frames.push_back({c == '{', {}, 0});
      want_key = c == '{';
      ++i;
      continue;
    }
    if (c == '}' || c == ']') {
      if (frames.empty()) return {};
      frames.pop_back();
      want_key = false;
      ++i;
      continue;
    }
    // A bare token: a number, a word, or something the reader refuses.
    std::size_t j = i;
    while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '-' ||
                               text[j] == '+' || text[j] == '.'))
      ++j;
    if (j == i) return {};
    if (!frames.empty() && !frames.back().object) ++frames.back().index;
    const std::string_view token = text.substr(i, j - i);
    std::string_view word = token;
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
    const auto is = [&](std::string_view lower) {
      return word.size() == lower.size() && std::equal(word.begin(), word.end(), lower.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == y;
             });
    };
    const bool number = !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) && token[0] != '+';
    const bool not_finite = is("nan") || is("inf") || is("infinity") || (number && overflows(token));
    if (not_finite)
      return std::unexpected(fmt::format("the design's {} is not a finite number ({}); numbers must be finite",
                                         where(), token.substr(0, 32)));
    i = j;
  }
  return {};
}

// ---- Peer limits ----

Result<void> over(std::size_t count, std::size_t limit, std::string_view what) {
  if (count <= limit) return {};
  return std::unexpected(fmt::format("the design has {} {}; the limit is {}", count, what, limit));
}

}  // namespace

namespace design_file {

// The reading steps of a design file; a bounded read checks the counts right
// after the upgrade.
Result<Blueprint> read_design(std::string_view text, bool bounded);

Result<void> check_counts_with(const Blueprint& design, std::size_t shells);
Result<void> check_items(const Blueprint& design);
Result<void> check_outlines(const Blueprint& design);

// The upgrade; a bounded one checks the counts before the old shells are
// converted and everything else (the texts, the outlines) before the old
// stations are adopted, which compiles the vehicle.
Result<Blueprint> upgrade_design(BlueprintFile file, bool bounded) {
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
  if (bounded)
    if (auto r = check_counts_with(d, file.shells.size()); !r) return std::unexpected(r.error());

  const std::vector<const Gun*> guns = gun_list(d.turrets);
  d.shells.reserve(file.shells.size());
  shell_model::ConversionBudget budget;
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

  if (bounded) {
    TextCheck texts;
    json::write_value(texts, d);
    if (texts.found) return std::unexpected(std::move(*texts.found));
    if (auto r = check_items(d); !r) return std::unexpected(r.error());
    if (auto r = check_outlines(d); !r) return std::unexpected(r.error());
  }

  // Stations of older files that stand on a turret's floor belong to it.
  if (d.version < Blueprint::current_version && !d.stations.empty()) contents::adopt_old_turret_stations(d);

  // Whatever an older file was, the design is now of the current format: it
  // is written back as such, so the steps above never run twice on it.
  if (d.version < Blueprint::current_version) d.version = Blueprint::current_version;
  return d;
}

Result<Blueprint> upgrade(BlueprintFile file) { return upgrade_design(std::move(file), false); }

Result<void> check_size(std::string_view text) {
  if (text.size() <= max_text_bytes) return {};
  return std::unexpected(fmt::format("the design file is too big ({} KB; the limit is {} KB)",
                                     kilobytes(text.size()), kilobytes(max_text_bytes)));
}

Result<void> check_counts(const Blueprint& design) {
  if (auto r = check_counts_with(design, design.shells.size()); !r) return r;
  TextCheck texts;
  json::write_value(texts, design);
  if (texts.found) return std::unexpected(std::move(*texts.found));
  if (auto r = check_items(design); !r) return r;
  return check_outlines(design);
}

Result<void> check_counts_with(const Blueprint& design, std::size_t shells) {
  std::size_t lines = design.lines.size(), arcs = design.arcs.size(), paints = design.paints.size();
  for (const Turret& t : design.turrets) {
    lines += t.lines.size();
    arcs += t.arcs.size();
    paints += t.paints.size();
  }
  if (auto r = over(lines, max_lines, "structure lines"); !r) return r;
  if (auto r = over(arcs, max_arcs, "structure arcs"); !r) return r;
  if (auto r = over(paints, max_paints, "paint marks"); !r) return r;
  std::size_t segments = lines;
  auto add_chords = [&](const std::vector<StructArc>& list) {
    for (const StructArc& a : list) segments += a.piece_count();
  };
  add_chords(design.arcs);
  for (const Turret& t : design.turrets) add_chords(t.arcs);
  if (auto r = over(segments, max_segments, "outline segments (lines and the pieces of its arcs)"); !r) return r;

  if (auto r = over(design.turrets.size(), max_mounts, "turret designs"); !r) return r;
  if (auto r = over(design.mounts.size(), max_mounts, "mounts"); !r) return r;
  std::size_t guns = 0;
  for (const Mount& m : design.mounts)
    if (m.turret < design.turrets.size()) guns += design.turrets[m.turret].guns.size();
  if (auto r = over(guns, max_guns, "guns on its mounts"); !r) return r;
  const std::pair<std::size_t, std::string_view> parts[] = {
      {design.engines.size(), "engines"},     {design.tracks.size(), "tracks"},
      {shells, "shell designs"}, {design.tanks.size(), "fuel tanks"},
      {design.racks.size(), "racks"},         {design.stations.size(), "crew stations"},
      {design.arms.size(), "loader arms"},    {design.rails.size(), "rails"},
      {design.wheels.size(), "wheels"},       {design.doors.size(), "doors"},
      {design.medbays.size(), "med bays"},    {design.scrap_bins.size(), "scrap bins"},
  };
  for (const auto& [count, what] : parts)
    if (auto r = over(count, max_parts, what); !r) return r;
  if (auto r = over(design.crew, max_crew, "crew"); !r) return r;
  return {};
}

// The counts within parts, whose sentences name the part.
Result<void> check_items(const Blueprint& design) {
  for (const Turret& t : design.turrets)
    if (auto r = over(t.guns.size(), max_gun_slots, fmt::format("guns in turret '{}'", t.name)); !r) return r;
  for (const AmmoRack& rack : design.racks)
    if (auto r = over(rack.load.size(), max_load_lines, fmt::format("load lines in rack '{}'", rack.name)); !r)
      return r;
  for (const Rail& rail : design.rails)
    if (auto r = over(rail.points.size(), max_rail_points, fmt::format("points on rail '{}'", rail.name)); !r)
      return r;
  return {};
}

Result<void> check_outlines(const Blueprint& design) {
  // Each outline is compiled once for the hull, and once per mount for a
  // turret design: its cost counts as often.
  struct Outline {
    std::string what;
    std::span<const StructLine> lines;
    std::span<const StructArc> arcs;
    std::uint64_t times;
  };
  std::vector<Outline> outlines{{"the hull", design.lines, design.arcs, 1}};
  for (std::size_t t = 0; t < design.turrets.size(); ++t) {
    std::uint64_t mounts = 0;
    for (const Mount& m : design.mounts) mounts += m.turret == t ? 1 : 0;
    outlines.push_back({fmt::format("turret '{}'", design.turrets[t].name), design.turrets[t].lines,
                        design.turrets[t].arcs, mounts ? mounts : 1});
  }
  std::uint64_t tests = 0, crossings = 0;
  std::vector<std::pair<Vec2, Vec2>> segments;
  for (const Outline& o : outlines) {
    segments.clear();
    for (const StructLine& l : o.lines) segments.emplace_back(l.a, l.b);
    for (const StructArc& a : o.arcs) {
      const auto chords = a.segments();
      segments.insert(segments.end(), chords.begin(), chords.end());
    }
    const std::uint64_t tests_left = (max_outline_tests - tests) / o.times;
    const std::uint64_t crossings_left = (max_outline_crossings - crossings) / o.times;
    const Arrangement::Cost c = Arrangement::cost(segments, tests_left, crossings_left);
    if (c.crossings > crossings_left)
      return std::unexpected(fmt::format(
          "the lines of {} cross each other too often: the design's outlines may cross at most {} times in all",
          o.what, max_outline_crossings));
    if (c.tests > tests_left)
      return std::unexpected(fmt::format(
          "the lines of {} lie side by side too much: the design's outlines may hold at most {} pairs of lines "
          "that overlap along its length",
          o.what, max_outline_tests));
    tests += c.tests * o.times;
    crossings += c.crossings * o.times;
  }
  return {};
}

Result<Blueprint> from_peer(std::string_view text) {
  if (auto r = check_size(text); !r) return std::unexpected(r.error());
  if (auto r = scan_peer_text(text); !r) return std::unexpected(r.error());
  return read_design(text, true);
}

std::string sanitised_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const auto cp = utf8::next_code_point(name, i);
    if (!cp) {
      out += '_';
      ++i;
      continue;
    }
    const char32_t c = cp->first;
    const bool kept = utf8::is_alphanumeric(c) || c == ' ' || c == '-' || c == '.' || c == '_';
    if (kept) out.append(name.substr(i, cp->second));
    else out += '_';
    i += cp->second;
  }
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
  std::optional<Result<Blueprint>> upgraded;
  const json::Status st = json::read_document_then(
      text,
      [&](json::Source& s) -> json::Status {
        BlueprintFile file;
        if (auto r = json::read_value(s, file); !r) return r;
        // A peer's design is held to its limits before anything compiles it.
        upgraded = upgrade_design(std::move(file), bounded);
        return {};
      },
      // The upgrade's refusal is reported before anything after the design.
      [&]() -> json::Status {
        if (!*upgraded) return std::unexpected(json::custom_error(upgraded->error()));
        return {};
      });
  if (!st) return std::unexpected(st.error().text());
  Blueprint design = std::move(**upgraded);

  if (design.version > Blueprint::current_version)
    return std::unexpected(fmt::format("blueprint format version {} is newer than supported version {}",
                                       design.version, Blueprint::current_version));
  if (design.materials.materials.empty()) return std::unexpected("blueprint has an empty material table");

  for (std::string& note : autoloader::fit_autoloader_racks(design)) design.load_notes.push_back(std::move(note));
  return design;
}

}  // namespace design_file

Result<Blueprint> Blueprint::from_json(std::string_view text) { return design_file::read_design(text, false); }

Result<std::string> Blueprint::save_text() const {
  if (const json::Scan scan = json::scan(*this); scan.non_finite)
    return std::unexpected(fmt::format("the design cannot be saved: {} is not a finite number", *scan.non_finite));
  std::string text = to_json();
  if (auto back = from_json(text); !back)
    return std::unexpected(fmt::format("the design cannot be saved: it would not read back ({})", back.error()));
  return text;
}

TAVROSEL_JSON_DEFINE(BlueprintFile);

// A design read from JSON anywhere (a file, a peer's message, a stored
// state) is upgraded as its file is: the design record stands below the
// compiler, but reading one fits its autoloader racks and adopts its turret
// stations through it.
json::Status Blueprint::read_json(json::Source& s, Blueprint& out) {
  BlueprintFile file;
  if (auto st = json::read_value(s, file); !st) return st;
  auto design = design_file::upgrade(std::move(file));
  if (!design) return std::unexpected(json::custom_error(std::move(design.error())));
  out = std::move(*design);
  return {};
}

}  // namespace sim
