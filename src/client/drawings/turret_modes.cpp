/*
 * Keeps the turret plate and the turret keys in step with a unit's mount modes. Each frame `piece`
 * picks the unit, reads every gun mount's state into chips and empties `PLATE`;
 * `TurretPiece::draw` then paints the rows and refills `PLATE` with click zones, which `clicked`
 * turns back into commands. Keys take the other way in: `key_commands` works out the commands from
 * the modes now stored. For a local battle both kinds of command suit `local_cmds`, which hands
 * them to `act` as operations. `piece` has to run before `draw`, because it would wipe the zones
 * `draw` has just stored.
 */
#include "client/drawings/turret_modes.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "client/platform/controls.hpp"
#include "client/ui/widgets.hpp"
#include "net/ops/ops.hpp"
#include "sim/unit/unit.hpp"

namespace client::turret_modes {

thread_local std::vector<Zone> PLATE;

using painter::Rgba;
using sim::MountMode;
using sim::Unit;

namespace {

constexpr Rgba light{230, 233, 238, 255}, grey{150, 156, 166, 255}, amber{255, 200, 80, 255};
constexpr Rgba red{255, 100, 90, 255}, green{110, 220, 130, 255};
constexpr Rgba auto_chip{255, 170, 60, 255}, player_chip{120, 200, 235, 255};

// How much wider than the player's own aim an automatic gunner scatters.
constexpr double auto_scatter = 5.0;

// A unit without automatic state, or a mount past the end of its mode list, reads as Player, so
// callers need not check the index first.
MountMode stored_mode(const Unit& u, std::size_t m) {
  if (u.auto_ && m < u.auto_->modes.size() && u.auto_->modes[m] == MountMode::Automatic) return MountMode::Automatic;
  return MountMode::Player;
}

// Automatic gunners work only for the player's and a hunter's units.
bool counts_as_automatic(const Unit& u, std::size_t m) {
  // The stored mode alone is not enough: a mount stored as Automatic in a unit with another kind
  // of brain still counts as not automatic.
  const bool brain = std::holds_alternative<sim::Brain::Player>(u.brain.value) ||
                     std::holds_alternative<sim::Brain::Hunter>(u.brain.value);
  return brain && stored_mode(u, m) == MountMode::Automatic;
}

bool holding_fire(const Unit& u) { return u.auto_ && u.auto_->hold_fire; }

// The view points into the unit's own mount name, so it must not outlive the unit or a change to
// its mounts.
std::string_view mount_name(const Unit& u, std::size_t m) {
  return m < u.vehicle.mounts.size() ? std::string_view(u.vehicle.mounts[m].name) : std::string_view("?");
}

// Some able member lays the mount and stands where he lays it from.
bool gunner_at_post(const Unit& u, std::size_t m) {
  // A member counts only with a Lay task for this very mount, health above zero and nothing left
  // to walk in `path` or `legs`. The negated health test also turns away a NaN. With no goal he is
  // taken to be in place already; with one he must meet it to within 1e-9.
  for (const sim::CrewMember& c : u.crew_members) {
    const auto* lay = std::get_if<sim::Task::Lay>(&c.task.value);
    if (!lay || lay->mount != m || !(c.health > 0.0) || !c.path.empty() || !c.legs.empty()) continue;
    if (!c.goal || u.goal_met_by(c, *c.goal, 1e-9)) return true;
  }
  return false;
}

// A gun missing from `guns` or `reload` is taken as whole and loaded, but one missing from
// `shells`, or with no shell chosen there, is not ready.
bool gun_ready(const Unit& u, std::size_t g) {
  if (g < u.guns.size() && u.guns[g].broken) return false;
  if (g < u.reload.size() && u.reload[g] > 0.0) return false;
  return g < u.shells.size() && u.shells[g] && u.has_round(g);
}

// The state words of a gun mount and their colour.
std::pair<std::string, Rgba> state_of(const Unit& u, std::span<const Unit> units, std::size_t m) {
  // The first test that fits gives the words, so the order is a ranking: a mount with no gunner
  // says so even if a target is still recorded, and a gun that is loading under hold fire reads
  // "loading", not "holding". `m` must be a valid mount, as `mounts[m]` is read unchecked further
  // down.
  if (!counts_as_automatic(u, m)) return {"your aim", light};
  if (!gunner_at_post(u, m)) return {"no gunner", red};
  const std::optional<std::uint64_t> target =
      u.auto_ && m < u.auto_->gunners.size() ? u.auto_->gunners[m].target : std::nullopt;
  if (!target) return {"no target", grey};
  // The target is an index into the view's units; one past the end shows as "?" instead of reading
  // out of range.
  const std::string_view name = *target < units.size() ? std::string_view(units[*target].name) : "?";
  const auto& guns = u.vehicle.mounts[m].guns;
  // One ready gun is enough for a mount with several, so a twin mount reads "loading" only while
  // neither gun can fire.
  const bool ready = std::any_of(guns.begin(), guns.end(), [&](std::size_t g) { return gun_ready(u, g); });
  if (!ready) return {fmt::format("loading - {}", name), amber};
  if (holding_fire(u)) return {fmt::format("holding - {}", name), amber};
  return {fmt::format("engaging {}", name), green};
}

// The unit the turret keys act for: a match or replay view's own, else the
// first unit the player drives.
const Unit* keys_unit(const DriveView& view) {
  // Unlike `piece`, this has no fallback to the first unit: without a player's unit in a local
  // battle the keys act on nothing.
  if (view.kind != ViewKind::Local)
    return view.fixed_unit && *view.fixed_unit < view.units.size() ? &view.units[*view.fixed_unit] : nullptr;
  for (const Unit& u : view.units)
    if (std::holds_alternative<sim::Brain::Player>(u.brain.value)) return &u;
  return nullptr;
}

std::string join(std::span<const std::string_view> parts, std::string_view with) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += with;
    out += parts[i];
  }
  return out;
}

// A quarter of each byte of the colour, rounded.
Rgba quarter(Rgba c) {
  // Adding 0.5 before the cut rounds to nearest: 255 gives 64.25 and so 64, 230 gives 58. Alpha is
  // quartered too, which leaves the chip's background a faint tint of its border.
  const auto q = [](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(std::trunc(v * 0.25 + 0.5), 0.0, 255.0));
  };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

// The factor is printed as a whole number, so a scatter with a fraction would lose it in this
// sentence: 5.5 would read 5.
std::string mode_sentence(MountMode mode) {
  if (mode == MountMode::Automatic)
    return fmt::format(
        "Automatic: its own gunner picks an enemy in its arc, lays and fires without you, with {} times the scatter "
        "of your own aim. Switch it in battle too.",
        static_cast<int>(auto_scatter));
  return "Player: follows your mouse and fires on your trigger.";
}

}  // namespace

std::vector<std::size_t> gun_mounts(const Unit& unit) {
  std::vector<std::size_t> out;
  for (std::size_t m = 0; m < unit.vehicle.mounts.size(); ++m)
    if (!unit.vehicle.mounts[m].guns.empty()) out.push_back(m);
  return out;
}

std::vector<TurretCmd> key_commands(const Unit& unit, bool auto_turrets, bool hold_fire) {
  std::vector<TurretCmd> out;
  if (auto_turrets) {
    // The mount of the first gun marked main is left out of the switch. If no gun is marked,
    // `main` stays empty, compares unequal to each index, and all gun mounts count as secondary.
    std::optional<std::size_t> main;
    for (const sim::CompiledGun& g : unit.vehicle.guns)
      if (g.main) {
        main = g.mount;
        break;
      }
    std::vector<std::size_t> secondary;
    for (const std::size_t m : gun_mounts(unit))
      if (m != main) secondary.push_back(m);
    // A mixed set goes automatic first: with mount 1 automatic and mount 2 the player's, the
    // target is Automatic and one command goes out, for mount 2. The next press finds both
    // automatic and hands both back. With no secondary mounts this is true of the empty list, but
    // the loop below then has nothing to send.
    const bool all_automatic = std::all_of(secondary.begin(), secondary.end(),
                                           [&](std::size_t m) { return counts_as_automatic(unit, m); });
    const MountMode target = all_automatic ? MountMode::Player : MountMode::Automatic;
    for (const std::size_t m : secondary)
      if (stored_mode(unit, m) != target) out.push_back({TurretCmd::SetMode{m, target == MountMode::Automatic}});
  }
  // A unit without automatic state is not holding fire, so its first press turns hold fire on.
  if (hold_fire) out.push_back({TurretCmd::HoldFire{unit.auto_ ? !unit.auto_->hold_fire : true}});
  return out;
}

std::optional<std::string> describe_all(const Unit& unit, std::span<const TurretCmd> cmds) {
  std::vector<std::string_view> names;
  std::vector<std::string_view> holds;
  bool automatic = false;
  for (const TurretCmd& cmd : cmds) {
    if (const auto* set = std::get_if<TurretCmd::SetMode>(&cmd.value)) {
      names.push_back(mount_name(unit, set->mount));
      // The last mode command decides the word for all the names, so a list should not mix the two
      // modes; `key_commands` gives its mode commands a single target.
      automatic = set->automatic;
    } else {
      holds.push_back(std::get<TurretCmd::HoldFire>(cmd.value).on ? "Automatic turrets: hold fire"
                                                                  : "Automatic turrets: fire at will");
    }
  }
  // `parts` keeps a view of this string, so it is declared outside the block below and must stay
  // unchanged until the final join.
  std::string modes;
  std::vector<std::string_view> parts;
  if (!names.empty()) {
    modes = fmt::format("{}: {}", join(names, ", "), automatic ? "automatic" : "yours");
    parts.push_back(modes);
  }
  parts.insert(parts.end(), holds.begin(), holds.end());
  if (parts.empty()) return std::nullopt;
  return join(parts, "; ");
}

std::optional<std::string> local_keys(const DriveView& view, bool auto_turrets, bool hold_fire, Act act) {
  if (!auto_turrets && !hold_fire) return std::nullopt;
  const Unit* unit = keys_unit(view);
  if (!unit) return std::nullopt;
  // In a local battle the list comes back empty only when the mode key is pressed alone and there
  // is no secondary gun mount, as the hold-fire key adds a command every time.
  const std::vector<TurretCmd> cmds = key_commands(*unit, auto_turrets, hold_fire);
  // In a match the empty list sends nothing and says nothing.
  if (cmds.empty()) return view.kind == ViewKind::Local ? std::optional<std::string>("No secondary turret to switch")
                                                        : std::nullopt;
  return local_cmds(view, cmds, act);
}

std::optional<std::string> local_cmds(const DriveView& view, std::span<const TurretCmd> cmds, Act act) {
  if (view.kind != ViewKind::Local) return std::nullopt;
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < view.units.size() && !index; ++i)
    if (std::holds_alternative<sim::Brain::Player>(view.units[i].brain.value)) index = i;
  if (!index) return std::nullopt;
  // The line is composed before `act` runs, so it names the mounts as they were before an
  // operation could change the units.
  std::optional<std::string> summary = describe_all(view.units[*index], cmds);
  for (const TurretCmd& cmd : cmds) {
    net::Op op;
    if (const auto* set = std::get_if<TurretCmd::SetMode>(&cmd.value))
      op.value = net::Op::MountMode{*index, set->mount, set->automatic ? MountMode::Automatic : MountMode::Player};
    else
      op.value = net::Op::HoldFire{*index, std::get<TurretCmd::HoldFire>(cmd.value).on};
    // Commands already applied are not taken back: if the second of three is refused, the first
    // stands, the third is not tried, and the refusal replaces the summary.
    if (std::optional<std::string> refusal = act(op)) return fmt::format("Cannot: {}", *refusal);
  }
  return summary;
}

// ---- The turret piece -------------------------------------------------------

std::optional<TurretPiece> piece(const DriveView& view) {
  // Emptied ahead of every early return, so a frame that shows no plate, or only its short row,
  // leaves no zones from the frame before.
  PLATE.clear();
  const Unit* unit = nullptr;
  if (view.kind == ViewKind::Local) {
    for (const Unit& u : view.units)
      if (std::holds_alternative<sim::Brain::Player>(u.brain.value)) {
        unit = &u;
        break;
      }
    if (!unit && !view.units.empty()) unit = &view.units.front();
  } else if (view.fixed_unit && *view.fixed_unit < view.units.size()) {
    unit = &view.units[*view.fixed_unit];
  }
  if (!unit) return std::nullopt;
  const Unit& u = *unit;
  const std::vector<std::size_t> mounts = gun_mounts(u);
  // A lone gun mount under the player's aim has nothing worth listing; a lone automatic one has,
  // since its state and hold fire matter.
  if (mounts.size() < 2 && !(mounts.size() == 1 && counts_as_automatic(u, mounts.front()))) return std::nullopt;

  TurretPiece p;
  p.clickable = view.kind != ViewKind::Replay;
  std::size_t automatic = 0;
  for (const std::size_t m : mounts) {
    const bool is_auto = counts_as_automatic(u, m);
    if (is_auto) ++automatic;
    auto [words, colour] = state_of(u, view.units, m);
    // The command flips the stored mode, while the chip's word and colours follow
    // `counts_as_automatic`.
    p.chips.push_back({fmt::format("{}: {}", mount_name(u, m), words),
                       {TurretCmd::SetMode{m, stored_mode(u, m) == MountMode::Player}}, is_auto ? "AUTO" : "PLAYER",
                       is_auto ? colour : light, is_auto ? auto_chip : player_chip});
  }
  const bool hold = holding_fire(u);
  p.chips.push_back({"Automatic turrets", {TurretCmd::HoldFire{!hold}}, hold ? "HOLD FIRE" : "AT WILL", grey,
                     hold ? red : green});

  // The heading takes row 0, so chip k belongs to row k + 1. `draw` relies on this offset to line
  // chips up with their rows.
  p.full_rows.push_back(
      {hud_plate::Row::Title{controls::shown("Turrets   {auto_turrets} secondary auto   {hold_fire} hold fire")}});
  for (const TurretChip& chip : p.chips) p.full_rows.push_back({hud_plate::Row::Text{chip.text, chip.text_colour}});
  const std::string short_text =
      automatic > 0 ? fmt::format("Turrets: {} automatic, {}", automatic, hold ? "holding fire" : "fire at will")
                    : std::string("Turrets: all yours");
  p.short_row = {hud_plate::Row::Text{short_text, hold ? amber : light}};
  return p;
}

painter::Point TurretPiece::full_size(painter::Painter& painter) const {
  // The extra 80 keeps the row text clear of the chips, which `draw` paints from 82 to 8 points
  // short of the right edge.
  return {hud_plate::rows_width(painter, full_rows, 200.0f) + 80.0f, hud_plate::plate_height(full_rows)};
}

painter::Point TurretPiece::short_size(painter::Painter& painter) const {
  const std::span<const hud_plate::Row> row(&short_row, 1);
  return {hud_plate::rows_width(painter, row, 120.0f), hud_plate::plate_height(row)};
}

void TurretPiece::draw(painter::Painter& painter, const hud_layout::Rect& rect, hud_layout::Form form) const {
  if (form == hud_layout::Form::Small) {
    hud_plate::draw_plate(painter, rect, std::span<const hud_plate::Row>(&short_row, 1));
    return;
  }
  hud_plate::draw_plate(painter, rect, full_rows);
  std::vector<Zone> zones;
  // Starts below the plate's top margin and the heading. This margin and the row heights must
  // agree with where `draw_plate` puts the rows, or chips and zones drift off their text.
  float y = rect.top + 6.0f + (full_rows.empty() ? 0.0f : hud_plate::row_height(full_rows.front()));
  for (std::size_t k = 0; k < chips.size() && k + 1 < full_rows.size(); ++k) {
    const TurretChip& chip = chips[k];
    const float h = hud_plate::row_height(full_rows[k + 1]);
    const painter::Point min{rect.right - 82.0f, y + 1.0f}, max{rect.right - 8.0f, y + h - 1.0f};
    painter.fill_rect(min, max, 3.0f, quarter(chip.chip_colour));
    painter.rect(min, max, 3.0f, {1.0f, chip.chip_colour});
    painter.text({(min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f}, {painter::Across::Centre, painter::Down::Centre},
                 11.0f, chip.chip_colour, chip.word);
    // The zone spans the whole row, not just the chip, so a click on the text works as well.
    if (clickable) zones.push_back({{rect.left, y, rect.right, y + h}, chip.cmd});
    y += h;
  }
  // Replaces the zones as a whole, so a plate that is not clickable ends up with none.
  PLATE = std::move(zones);
}

bool pointer_over_plate(float x, float y) { return clicked(x, y).has_value(); }

std::optional<TurretCmd> clicked(float x, float y) {
  // Right and bottom edges are left out, so neighbouring rows do not share a point: with rows from
  // 20 to 38 and 38 to 56, y = 38 picks the second.
  for (const Zone& z : PLATE)
    if (x >= z.rect.left && x < z.rect.right && y >= z.rect.top && y < z.rect.bottom) return z.cmd;
  return std::nullopt;
}

// ---- The designer's mode field ---------------------------------------------

std::optional<MountMode> mode_field(bool has_gun, MountMode mode) {
  std::optional<MountMode> chosen;
  // The ID scope keeps the plain labels "Player" and "Automatic" from clashing with equal labels
  // elsewhere in the window. It and the disabled block must both be closed on every path.
  ImGui::PushID("mount-mode");
  ImGui::TextUnformatted("Mode");
  ImGui::BeginDisabled(!has_gun);
  for (const MountMode choice : {MountMode::Player, MountMode::Automatic}) {
    const char* label = choice == MountMode::Player ? "Player" : "Automatic";
    ImGui::SameLine();
    // The choice already in force is reported too: the window still says what it is.
    if (ImGui::Selectable(label, mode == choice, 0, ImVec2(ImGui::CalcTextSize(label).x, 0.0f))) chosen = choice;
    // Hover is normally not reported for disabled items; the flag lets the choices explain
    // themselves even on a mount without a gun.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ui::widgets::show_tooltip(mode_sentence(choice));
  }
  ImGui::EndDisabled();
  ImGui::PopID();
  return chosen;
}

std::string mode_note(bool has_gun, MountMode mode) {
  return has_gun ? mode_sentence(mode) : std::string("no gun: nothing to lay");
}

}  // namespace client::turret_modes
