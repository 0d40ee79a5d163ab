/*
 * Finds and names design files, puts the turn of mounts into words, and carries out edits of the
 * design for EditorState. Text handling rests on one strict UTF-8 decoder: trimming a name and
 * accepting a file's stem both go through it. An edit copies the blueprint, changes the copy and
 * passes it to apply_edit or commit, so a change given up on the way leaves the design as it was.
 * Turning or aiming a mount writes mount_states or mount_aims and leaves the blueprint alone.
 * Edits index design.mounts while the turning code indexes compiled.vehicle.mounts, which is why
 * the bounds they test differ.
 */
#include "client/editor/services.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <fmt/format.h>
#include <system_error>

#include "client/editor/editor_state.hpp"
#include "sim/intake/design_file.hpp"
#include "sim/intake/design_fixes.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client {

namespace editor {

namespace {

// The code point starting at byte i and its length, none for a malformed sequence.
std::optional<std::pair<char32_t, std::size_t>> code_point_at(std::string_view s, std::size_t i) {
  // The byte is read as unsigned because a signed char would make values from 0x80 up negative,
  // and they would pass the ASCII test. The caller must keep i below s.size().
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return std::pair{char32_t{b}, std::size_t{1}};
  std::size_t n = 0;
  char32_t cp = 0;
  // The lead byte's high bits give the length and its low bits the first part of the value. A
  // stray continuation byte such as 0x80 matches no pattern and is refused.
  if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
  else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
  else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
  else return std::nullopt;
  // A sequence cut short by the end of the text is malformed; testing it here keeps s[i + k] in
  // range below.
  if (i + n > s.size()) return std::nullopt;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  // The smallest value that needs n bytes, indexed by n, which refuses overlong forms: C1 81
  // decodes to 0x41, below the 0x80 that two bytes require. Surrogates are refused too.
  constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return std::pair{cp, n};
}

bool valid_utf8(std::string_view s) {
  // The step is the decoded length, which is at least 1, so the loop ends. Empty text is valid.
  for (std::size_t i = 0; i < s.size();) {
    const auto cp = code_point_at(s, i);
    if (!cp) return false;
    i += cp->second;
  }
  return true;
}

// Unicode's white space.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without white space at either end.
std::string_view trimmed(std::string_view s) {
  // A malformed sequence counts as text: trimming stops there and drops no bytes it can't decode.
  std::size_t first = 0;
  while (first < s.size()) {
    const auto cp = code_point_at(s, first);
    if (!cp || !is_space(cp->first)) break;
    first += cp->second;
  }
  std::size_t last = s.size();
  while (last > first) {
    // The start of the last code point: step back over continuation bytes.
    std::size_t start = last - 1;
    while (start > first && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && last - start < 4) --start;
    const auto cp = code_point_at(s, start);
    // The code point must end exactly at last, or the tail is malformed and stays. For "a"
    // followed by C2 A0, start steps back to the C2, the pair decodes to 0xA0, and last drops by
    // 2.
    if (!cp || start + cp->second != last || !is_space(cp->first)) break;
    last = start;
  }
  // The result is a view into s, so the storage behind s must outlive it.
  return s.substr(first, last - first);
}

bool json_extension(std::string_view ext) {
  // The length test keeps the index into "json" within range.
  if (ext.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "json"[i]) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path design_path(const std::filesystem::path& folder, std::string_view name) {
  return sim::design_file::path_in(folder, trimmed(name));
}

std::vector<DesignEntry> list_designs(const std::filesystem::path& folder) {
  std::vector<DesignEntry> out;
  std::error_code ec;
  // The error_code overloads report failure through ec where the plain ones would throw.
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return out;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string file = it->path().filename().string();
    const std::size_t dot = file.rfind('.');
    // The last dot decides, so "a.b.json" gets the name "a.b". A dot at 0, as in ".json", would
    // leave an empty name and is passed over.
    if (dot == std::string::npos || dot == 0 || !json_extension(std::string_view(file).substr(dot + 1))) continue;
    // The entry itself, not what a link points at: only a regular file counts.
    std::error_code status_ec;
    const auto status = it->symlink_status(status_ec);
    if (status_ec || !std::filesystem::is_regular_file(status)) continue;
    const std::string stem = file.substr(0, dot);
    if (!valid_utf8(stem)) continue;
    out.push_back({stem, file});
  }
  // A directory is read in no set order. The file name settles ties, since "a.json" and "a.JSON"
  // can both exist on a case-sensitive file system and share the name "a".
  std::sort(out.begin(), out.end(), [](const DesignEntry& a, const DesignEntry& b) {
    return a.name != b.name ? a.name < b.name : a.file < b.file;
  });
  return out;
}

std::string describe_traverse(const sim::Traverse& t) {
  if (t.blocked) return "blocked at rest";
  if (t.full_circle) return "full circle";
  constexpr double degrees = sim::degrees_per_radian;
  // Negative room counts as 0, so it can't be taken off the other side's share of the total.
  const double left = std::max(t.room_pos, 0.0) * degrees, right = std::max(t.room_neg, 0.0) * degrees;
  // Summed in radians, as the compiler sums it for its note.
  const double total = (std::max(t.room_pos, 0.0) + std::max(t.room_neg, 0.0)) * degrees;
  // A mount held within a degree reads in hundredths, not as "0° total".
  const int decimals = total < 1.0 ? 2 : 0;
  // The total is the true sum rounded once, as the compiler's "degrees in
  // all" writes it, and the two sides shown add up to it: 169.6° either way
  // reads 170° and 169° of 339°, not 170° twice.
  const double sides[] = {left, right};
  const sim::PartsOfTotalText shown = sim::parts_of_total_text(sides, total, decimals);
  return fmt::format("{}° left / {}° right ({}° total)", shown.parts[0], shown.parts[1], shown.total);
}

bool turns_less(const sim::Traverse& before, const sim::Traverse& after) {
  // The flags are settled before the rooms are compared, and their order matters: a mount already
  // blocked can't turn less, one that becomes blocked does, and a full circle is narrowed by
  // anything short of another.
  if (before.blocked) return false;
  if (after.blocked) return true;
  if (before.full_circle) return !after.full_circle;
  if (after.full_circle) return false;
  // A change below the last shown decimal of a degree is no narrowing a
  // player can see, and rounding in the sweep must not be called one.
  constexpr double seen = 0.005 * sim::degree;
  return after.room_neg < before.room_neg - seen || after.room_pos < before.room_pos - seen;
}

namespace {

// The parts of `after` a turning mount can meet that the edit added or
// moved, in words: "rack 'rack 2'", "the hull's armour".
std::vector<std::string> changed_obstacles(const sim::Blueprint& before, const sim::Blueprint& after) {
  std::vector<std::string> out;
  // Parts are matched by position. The loop runs over the new list, so parts the edit removed from
  // its end are not named.
  const auto each = [&](const auto& was, const auto& now, const auto& words) {
    for (std::size_t i = 0; i < now.size(); ++i)
      if (i >= was.size() || !(was[i] == now[i])) out.push_back(words(i));
  };
  each(before.racks, after.racks, [&](std::size_t i) { return after.describe(sim::Content::rack(i)); });
  each(before.scrap_bins, after.scrap_bins, [&](std::size_t i) { return after.describe(sim::Content::scrap_bin(i)); });
  each(before.tanks, after.tanks, [&](std::size_t i) { return fmt::format("fuel tank {}", i + 1); });
  each(before.engines, after.engines, [&](std::size_t i) { return fmt::format("engine {}", i + 1); });
  each(before.medbays, after.medbays, [&](std::size_t i) { return fmt::format("med bay {}", i + 1); });
  each(before.wheels, after.wheels, [&](std::size_t i) { return fmt::format("wheel {}", i + 1); });
  each(before.arms, after.arms, [&](std::size_t i) { return fmt::format("loader arm {}", i + 1); });
  if (!(before.lines == after.lines) || !(before.arcs == after.arcs) || !(before.paints == after.paints))
    out.push_back("the hull's armour");
  return out;
}

}  // namespace

std::string narrowed_turns(const sim::Blueprint& before, std::span<const sim::CompiledMount> was,
                           const sim::Blueprint& after, std::span<const sim::CompiledMount> now) {
  std::vector<std::string> sentences;
  std::optional<std::vector<std::string>> parts;  // worked once, when some mount turns less
  // Bounded by the shorter list, since an edit may have added or removed mounts.
  for (std::size_t m = 0; m < now.size() && m < was.size(); ++m) {
    const sim::CompiledMount& a = was[m];
    const sim::CompiledMount& b = now[m];
    if (a.name != b.name || !turns_less(a.traverse, b.traverse)) continue;
    // An edit of the mount or its turret design answers for its own turn.
    const bool own = m >= before.mounts.size() || m >= after.mounts.size() || !(before.mounts[m] == after.mounts[m]) ||
                     !(before.turrets == after.turrets);
    const std::string turn = b.traverse.blocked ? fmt::format("'{}' is now blocked at rest", b.name)
                                                : fmt::format("'{}' now turns {}", b.name, describe_traverse(b.traverse));
    // The list depends on the two blueprints and not on the mount, so one result serves the whole
    // loop.
    if (!parts) parts = changed_obstacles(before, after);
    if (own || parts->empty()) {
      sentences.push_back(turn);
    } else if (parts->size() == 1) {
      sentences.push_back(fmt::format("{}: {} stands in its way", turn, parts->front()));
    } else {
      sentences.push_back(fmt::format("{}: {} stand in its way", turn, fmt::join(*parts, " or ")));
    }
  }
  return fmt::format("{}", fmt::join(sentences, "; "));
}

}  // namespace editor

// ---- The editor's services -----------------------------------------------------------

bool EditorState::save_shell(const sim::ShellDesign& shell) {
  // The guns come from the compiled vehicle, and a shell that isn't valid for them is turned down
  // before the design is copied.
  std::vector<sim::Gun> guns;
  for (const sim::CompiledGun& g : compiled.vehicle.guns) guns.push_back(g.gun);
  if (!shell.is_valid_for(guns)) return false;
  sim::Blueprint copy = design;
  // The name is the key: a shell of the same name is replaced in its place, keeping the order of
  // the list, and a new name goes to the end.
  const auto same = std::find_if(copy.shells.begin(), copy.shells.end(),
                                 [&](const sim::ShellDesign& s) { return s.name == shell.name; });
  if (same != copy.shells.end()) *same = shell;
  else copy.shells.push_back(shell);
  return apply_edit(std::move(copy));
}

std::string EditorState::mount_label(std::size_t index) const {
  if (index >= design.mounts.size()) return "?";
  const sim::Mount& m = design.mounts[index];
  // A turret index past the list is worded as such and never used to read.
  const std::string turret = m.turret < design.turrets.size() ? design.turrets[m.turret].name : "missing design";
  return fmt::format("{} ({}{})", m.name, turret, m.mirrored ? ", mirrored" : "");
}

std::string EditorState::fresh_mount_name(std::span<const sim::Mount> mounts) {
  // Numbering starts one past the count and climbs over names in use. With "mount 1" and "mount 3"
  // the count is 2, so "mount 3" is tried, found taken, and "mount 4" is returned.
  for (std::size_t n = mounts.size() + 1;; ++n) {
    std::string name = fmt::format("mount {}", n);
    if (std::none_of(mounts.begin(), mounts.end(), [&](const sim::Mount& m) { return m.name == name; })) return name;
  }
}

std::vector<double> EditorState::mount_angles(std::span<const sim::MountState> states) {
  std::vector<double> out;
  out.reserve(states.size());
  for (const sim::MountState& s : states) out.push_back(s.angle);
  return out;
}

void EditorState::set_mount_angle(std::size_t index, double angle) {
  // A NaN or infinite angle would come out of fmod as NaN and be stored as the mount's angle.
  if (!std::isfinite(angle) || index >= compiled.vehicle.mounts.size() || index >= mount_states.size()) return;
  const sim::Traverse& t = compiled.vehicle.mounts[index].traverse;
  const double c = t.centre;
  // The offset from the centre, brought into the half turn either side of it. fmod keeps the sign
  // of its first argument, so a negative remainder needs a full turn added before pi comes off.
  double r = std::fmod(angle - c + pi, two_pi);
  if (r < 0.0) r += two_pi;
  r -= pi;
  const double left = t.room_pos, right = t.room_neg;
  const auto inside = [&](double v) { return -right <= v && v <= left; };
  double taken;
  // A limit can lie more than half a turn from the centre, so the same direction is also tried a
  // turn further each way. With 200° of room left and 20° right, an angle 190° to the left becomes
  // r = -170°, which is outside, but r + 360° = 190° is inside.
  if (t.full_circle || inside(r)) taken = r;
  else if (inside(r + two_pi)) taken = r + two_pi;
  else if (inside(r - two_pi)) taken = r - two_pi;
  // The nearer limit; half way between them (within rounding), the left one.
  else taken = std::fabs(wrap_angle(r - left)) <= std::fabs(wrap_angle(r + right)) + 1e-12 ? left : -right;
  // taken is relative to the centre, so the centre is added back.
  mount_states[index] = sim::MountState{c + taken, 0.0};
  mount_aims[index].reset();
}

void EditorState::aim_mounts_at(sim::Vec2 p) {
  for (std::size_t k = 0; k < compiled.vehicle.mounts.size() && k < mount_aims.size(); ++k) {
    const sim::CompiledMount& m = compiled.vehicle.mounts[k];
    // A mount without guns keeps the aim it had, and a point on the pivot gives no direction to
    // aim in.
    if (m.guns.empty() || sim::geom::length(p - m.pivot) <= 1e-9) continue;
    mount_aims[k] = sim::maths::atan2(p.y - m.pivot.y, p.x - m.pivot.x);
  }
}

bool EditorState::edit_mount(std::size_t index, const std::function<void(sim::Mount&)>& change) {
  if (index >= design.mounts.size()) return false;
  // The change runs on a copy that can be compared with the original: one that alters nothing
  // returns false and never reaches apply_edit.
  sim::Mount changed = design.mounts[index];
  change(changed);
  if (changed == design.mounts[index]) return false;
  sim::Blueprint copy = design;
  copy.mounts[index] = std::move(changed);
  return apply_edit(std::move(copy));
}

bool EditorState::set_mount_design(std::size_t index, std::size_t turret) {
  return edit_mount(index, [turret](sim::Mount& m) { m.turret = static_cast<std::uint32_t>(turret); });
}

bool EditorState::can_fix_issue(std::size_t index) const {
  const std::vector<sim::Issue>& issues = compiled.vehicle.issues;
  if (index >= issues.size()) return false;
  FixableCache& c = fixable_cache;
  // The answers belong to one design revision and one count of issues. When either differs the
  // cache starts again with -1, meaning not asked yet, for each issue.
  if (c.revision != revision || c.known.size() != issues.size()) c = FixableCache{std::vector<std::int8_t>(issues.size(), -1), revision};
  if (c.known[index] < 0) c.known[index] = sim::blueprint::can_fix(design, issues[index]) ? 1 : 0;
  return c.known[index] == 1;
}

bool EditorState::fix_issue(std::size_t index) {
  if (index >= compiled.vehicle.issues.size()) return false;
  // The fix works on a copy, which is dropped if the fix reports failure.
  sim::Blueprint copy = design;
  if (!sim::blueprint::fix(copy, compiled.vehicle.issues[index])) return false;
  return commit(std::move(copy));
}

}  // namespace client
