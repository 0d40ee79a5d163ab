/*
 * Turns a prepared scene's name into a typed `Scene` and lists the names there are. Most names sit
 * in tables whose positions are the values of an enum, so a table and its enum must change
 * together. `Scene::parse` offers the name to one family after another and takes the first match;
 * a family that does not know it answers with none and the next is tried. `scene_names` walks the
 * same tables in the same order, so a new table has to be added to both.
 */
#include "client/ui/scene.hpp"

#include <array>
#include <charconv>
#include <span>

namespace client::scenes {
namespace {

// The position found is cast straight to the enum: `mp-lobby`, second in its table, becomes the
// `MpScene` of value 1. The match is exact, case included, and an unknown name gives none.
template <class E, std::size_t N>
std::optional<E> find(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

// The order is that of `MpScene`: a name inserted in the middle shifts the value of each one after
// it. The count is written by hand, here and in the tables below; one larger than the list would
// leave empty names at the end, which an empty `name` would then match.
constexpr std::array<std::string_view, 28> mp_names{
    "mp-connect", "mp-lobby", "mp-match-crossroads", "mp-match-steppe", "mp-scores", "mp-out", "mp-menu",
    "mp-results", "battle-chooser", "skirmish", "battle-chooser-rihour", "skirmish-rihour", "mp-lobby-waves",
    "battle-chooser-waves", "skirmish-waves", "skirmish-attack", "mp-lobby-budget", "battle-chooser-budget",
    "boss-lobby", "boss-hud", "boss-results", "mp-result-delay", "skirmish-waves-start",
    "skirmish-waves-start-steppe", "waves-results", "skirmish-results", "mp-out-decided", "mp-lobby-last-match"};
constexpr std::array<std::string_view, 10> fix_names{"ammo-fix-filler", "ammo-fix-advice", "ammo-fix-cluster",
                                                     "ammo-fix-menu",   "ammo-fix-done",   "ammo-fix-library",
                                                     "ammo-fields",     "ammo-fix-rack",   "ammo-fix-rack-problem",
                                                     "ammo-kept-round"};
constexpr std::array<std::string_view, 7> replay_names{"replays",    "replays-verify", "replay-playback",
                                                       "replay-fog", "replay-scores",  "replay-decided",
                                                       "replay-ended"};
// One table for one enum, though it is searched and listed in two parts with the `pve_names`
// between them. `tutorial-range` also begins with the prefix of the tour's steps; it gets here
// only because no step is called `range`.
constexpr std::array<std::string_view, 58> top_names{
    "design", "mount", "traverse", "mount-traverse", "arc", "range", "drive", "damage", "turret", "twin-drive",
    "symmetry", "materials", "repair", "turret-hit", "gizmo", "gizmo-gun", "mending", "holed", "ammo", "feed",
    "ammo-tree", "ammo-deep", "ammo-library", "ammo-preview", "ammo-bulk", "select-node", "select-area",
    "select-paste", "fly-past", "ammo-aimed", "tutorial", "tutorial-range", "controls", "stores-rack",
    "stores-old", "stores-warnings", "stores-hud", "stores-fire", "stores-cookoff", "stores-empty",
    "stores-burnt", "stores-range", "stores-scrap", "stores-rack-fix",
    // tried after the battle scenes, as their own step
    "sketch", "sketch-changed", "sketch-params", "sketch-circle", "sketch-dimension", "drive-refused",
    "drive-empty", "new-unsaved", "drive-ended", "too-heavy", "too-heavy-drive", "floor-cut-off",
    "drive-blocked", "mending-slowed"};
// How many names come before the battle scenes: `stores-rack-fix` is number 44 at index 43, and
// `sketch` at index 44 opens the second part. Adding a name to the first part means raising this
// as well, or its last name slips into the second.
constexpr std::size_t plain_top_count = 44;
constexpr std::array<std::string_view, 10> pve_names{"fog",        "pve-waves",     "pve-attack",
                                                     "pve-victory", "fog-rihour",   "fog-rihour-close",
                                                     "pve-take",    "pve-take-fog", "pve-under",
                                                     "pve-contested"};
constexpr std::array<std::string_view, 19> crew_names{
    "crew-design", "crew-auto", "crew-walled", "crew-problems", "crew-drive", "crew-fire", "crew-repair",
    "crew-casualty", "crew-alarm", "crew-range", "crew-turret-design", "crew-turret-design-turned",
    "crew-turret-drive", "crew-turret-drive-right", "crew-repair-stopped", "crew-gunner-down",
    "crew-recruit-track", "crew-gun-parked", "crew-scrap-short"};
constexpr std::array<std::string_view, 9> auto_names{"auto-design", "auto-rail", "auto-draw",  "auto-gap",
                                                     "auto-drive",  "auto-cart", "auto-hud",   "auto-range",
                                                     "auto-totals"};
// A name's beginning does not tell its table: `crew-zoom-far` and `stores-rack-full` stand here,
// not with the `crew_names` or the other stores scenes.
constexpr std::array<std::string_view, 24> part_names{
    "door-tool", "door-floor", "door-arm", "door-range-shut", "door-range-open", "door-drive", "wheel-car",
    "wheel-place", "wheel-flat", "half-track", "perf", "medbay-design", "medbay-tool", "medbay-carry",
    "medbay-drive", "crew-zoom-far", "crew-zoom-mid", "crew-zoom-near", "recoil-floor", "wheel-rows",
    "stores-rack-full", "wheel-overloaded", "door-range-ready", "wheel-turret"};
// Written without the `window-` that the scene's name carries; `parse_design_scene` strips it and
// `scene_names` puts it back.
constexpr std::array<std::string_view, 13> designer_windows{"inspector", "summary", "problems", "materials",
                                                            "sketch",    "mounts",  "engines",  "doors",
                                                            "stores",    "crew",    "automation", "view",
                                                            "cost"};
// The ids of the tour's "Design a tank" steps, in their order: the tour's
// table (tutorial/tutorial.cpp) lies in a layer above this one, so its ids
// are written here again, and a test holds the two to each other.
constexpr std::array<std::string_view, 16> tour_design_steps{
    "to_design", "draw", "paint", "move_undo", "engine", "tracks", "gun", "traverse",
    "problems", "stores", "cost", "crew", "automation", "doors", "wheels", "medbay"};
constexpr std::array<std::string_view, 5> cost_names{"cost-window", "cost-over", "cost-hover", "cost-ammo",
                                                     "cost-rack"};
constexpr std::array<std::string_view, 21> bench_names{
    "bench-munition", "bench-penetration", "bench-tank", "bench-rose", "bench-table", "bench-table-shot",
    "bench-shot", "bench-shot-kills", "bench-shot-clean", "bench-auto", "bench-rose-quarter", "bench-rose-half",
    "bench-weak-spots", "bench-aftermath", "bench-damage-control", "bench-shot-aftermath", "bench-crew-rose",
    "bench-crew-worst", "bench-against", "bench-wheels", "bench-coming-in"};
constexpr std::array<std::string_view, 5> hud_names{"hud-alarms", "hud-busy", "hud-compact", "hud-full",
                                                    "hud-off"};
// Bare names: a hold after `@` is split off by `parse_hit_scene` before this table is searched.
constexpr std::array<std::string_view, 14> hit_names{
    "hit-pierce", "hit-stopped", "hit-cluster", "hit-turret", "hit-heat", "hit-ricochet", "hit-burst",
    "hit-through", "hit-barrel", "hit-carrier", "hit-turret-rack", "hit-salvo", "hit-burst10", "hit-two"};
// One name per kind; the fuse kind's place holds the first fuse scene.
constexpr std::array<std::string_view, 24> shell_names{
    "shell-draw-solid", "shell-draw-aphe", "shell-draw-he", "shell-draw-heat", "shell-draw-carrier",
    "shell-draw-nested", "shell-draw-canister", "shell-draw-bore", "shell-draw-chamber", "shell-draw-drag",
    "shell-draw-fix", "shell-draw-overflow", "shell-draw-type", "shell-draw-flypast", "shell-draw-fuse-impact",
    "shell-draw-reported", "shell-draw-reported-sub", "shell-draw-two-roses", "shell-draw-tooltip",
    "shell-draw-career", "shell-draw-career-bought", "shell-draw-career-menu", "shell-draw-career-bonus",
    "shell-draw-rack"};
// In the order of `ShellScene::Fuse`. The first entry must stay the same text as the fuse kind's
// place in `shell_names`, since `scene_names` leaves that one out by comparing with it.
constexpr std::array<std::string_view, 5> fuse_names{"shell-draw-fuse-impact", "shell-draw-fuse-delay",
                                                     "shell-draw-fuse-time", "shell-draw-fuse-proximity",
                                                     "shell-draw-fuse-none"};
constexpr std::array<std::string_view, 7> turret_names{
    "turrets-plate", "turrets-hold", "turrets-inspector", "turret-contents", "turret-contents-moved",
    "turret-contents-traverse", "turret-contents-drive"};
constexpr std::array<std::string_view, 10> play_names{
    "lean", "lean-further", "keys-azerty", "keys-qwerty", "options", "mp-change-tank", "mp-lobby-sandbox",
    "battle-chooser-sandbox", "mp-lobby-away", "skirmish-waves-names"};
constexpr std::array<std::string_view, 16> career_names{
    "career-list",     "career-missions",      "career-research",     "career-result",
    "career-designer", "career-lobby",         "career-remembered",   "career-remembered-gone",
    "career-started",  "career-mission",       "career-mission-menu", "career-leave",
    "career-left",     "career-missions-take", "career-first-contact", "career-first-contact-close"};
constexpr std::array<std::string_view, 14> bug_names{
    "bug-drive", "bug-match", "bug-saved",   "bug-sent",  "bug-not-sent", "bug-designer", "bug-window",
    "bug-list",  "bug-open",  "bug-open-design", "bug-crash", "bug-button", "bug-enlarged", "bug-options"};

// The designer scenes with a fixed name.
struct DesignRow {
  std::string_view name;
  DesignScene::Kind kind;
  // Which preset, motion or resize the kind shows; empty for the kinds that need no further
  // choice.
  std::variant<std::monostate, DesignScene::Preset, DesignScene::Motion, DesignScene::Resize> choice;
};

// Each row spells out its kind and choice, so unlike the name tables its order carries no enum
// value and only decides the order of the listing.
const std::array<DesignRow, 27>& design_rows() {
  using K = DesignScene::Kind;
  using P = DesignScene::Preset;
  using M = DesignScene::Motion;
  using R = DesignScene::Resize;
  static const std::array<DesignRow, 27> rows{{
      {"windows-menu", K::WindowsMenu, {}},
      {"layout-drawing", K::Layout, P::Drawing},
      {"layout-fitting", K::Layout, P::FittingOut},
      {"rect-drag", K::RectDrag, {}},
      {"rect-typed", K::RectTyped, {}},
      {"scale-aids", K::ScaleAids, {}},
      {"too-big", K::TooBig, {}},
      {"big-file", K::BigFile, {}},
      {"scale-drag", K::ScaleDrag, {}},
      {"scale-circle", K::ScaleCircle, {}},
      {"sketch-follow", K::SketchFollow, {}},
      {"crew-doubles", K::CrewDoubles, {}},
      {"boss-designer", K::BossDesigner, {}},
      {"boss-updating", K::BossUpdating, {}},
      {"motion-arc", K::Motion, M::Arc},
      {"motion-preview", K::Motion, M::Preview},
      {"motion-cleared", K::Motion, M::Cleared},
      {"resize-rack", K::Resize, R::Rack},
      {"resize-drag", K::Resize, R::Drag},
      {"resize-stop", K::Resize, R::Stop},
      {"resize-turret", K::Resize, R::Turret},
      {"resize-wheel", K::Resize, R::Wheel},
      {"resize-engine", K::Resize, R::Engine},
      {"resize-gun", K::Resize, R::Gun},
      {"resize-track", K::Resize, R::Track},
      {"resize-multi", K::Resize, R::Multi},
      {"resize-bin", K::Resize, R::Bin},
  }};
  return rows;
}

// Lifts one family's result into a `Scene` and passes none through, so that each step of
// `Scene::parse` has the same form.
template <class T>
std::optional<Scene> wrap(std::optional<T> v) {
  if (!v) return std::nullopt;
  return Scene{std::move(*v)};
}

}  // namespace

// Reads the number after a hit scene's `@`: digits with at most one plus before them. "+12" and
// "12" both give 12, while "", "+", "++5" and "-1" give none.
std::optional<std::uint32_t> read_hold(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Checked first because `from_chars` would stop at the letter in "12a" and still report success
  // with 12.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // With digits alone left, what fails here is a number too large for 32 bits: 4294967295 passes,
  // 4294967296 gives none.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<MpScene> parse_mp_scene(std::string_view name) { return find<MpScene>(mp_names, name); }
std::optional<FixScene> parse_fix_scene(std::string_view name) { return find<FixScene>(fix_names, name); }

std::optional<DesignScene> parse_design_scene(std::string_view name) {
  using K = DesignScene::Kind;
  constexpr std::string_view prefix = "window-";
  // `windows-menu` does not start with this prefix, its seventh letter being an s, and so goes on
  // to the rows below. A name that does have the prefix is settled here: `window-foo` gives none
  // without a look at the rows.
  if (name.starts_with(prefix)) {
    const std::string_view id = name.substr(prefix.size());
    for (std::string_view w : designer_windows)
      if (w == id) return DesignScene{K::Window, std::string(id), {}};
    return std::nullopt;
  }
  for (const DesignRow& row : design_rows())
    if (row.name == name) return DesignScene{row.kind, {}, row.choice};
  return std::nullopt;
}

std::optional<TutorialScene> parse_tutorial_scene(std::string_view name) {
  constexpr std::string_view prefix = "tutorial-";
  if (!name.starts_with(prefix)) return std::nullopt;
  // The id is looked up without its prefix, then copied into the scene, which therefore does not
  // depend on the caller's text staying alive.
  const std::string_view id = name.substr(prefix.size());
  for (std::string_view step : tour_design_steps)
    if (step == id) return TutorialScene{std::string(id)};
  return std::nullopt;
}

// `hit-burst@+30` gives the burst scene with a hold of 30, and plain `hit-burst` the same scene
// with no hold.
std::optional<HitScene> parse_hit_scene(std::string_view name) {
  const auto at = name.find('@');
  std::optional<std::uint32_t> hold;
  if (at != std::string_view::npos) {
    hold = read_hold(name.substr(at + 1));
    // A bad hold refuses the whole name rather than dropping the hold. `hit-burst@` fails on the
    // empty number, and a second `@` fails as a character that is no digit.
    if (!hold) return std::nullopt;
    name = name.substr(0, at);
  }
  const auto kind = find<HitScene::Kind>(hit_names, name);
  if (!kind) return std::nullopt;
  return HitScene{*kind, hold};
}

std::optional<ShellScene> parse_shell_scene(std::string_view name) {
  // The fuse table goes first, so the fuse kind's place in `shell_names` is never reached through
  // the search below and each fuse name comes out with its own fuse.
  if (const auto fuse = find<ShellScene::Fuse>(fuse_names, name))
    return ShellScene{ShellScene::Kind::Fuse, *fuse};
  // The other kinds carry `Impact` only to fill the field.
  if (const auto kind = find<ShellScene::Kind>(shell_names, name)) return ShellScene{*kind, ShellScene::Fuse::Impact};
  return std::nullopt;
}

// Every fixed name once, in the order `Scene::parse` tries them. The forms of a hit scene with a
// hold are left out, as there is no end to list.
std::vector<std::string> scene_names() {
  std::vector<std::string> out;
  const auto add = [&](std::span<const std::string_view> names) {
    for (std::string_view n : names) out.emplace_back(n);
  };
  add(mp_names);
  add(fix_names);
  add(replay_names);
  add(crew_names);
  add(auto_names);
  add(part_names);
  for (std::string_view w : designer_windows) out.push_back("window-" + std::string(w));
  for (const DesignRow& row : design_rows()) out.emplace_back(row.name);
  for (std::string_view step : tour_design_steps) out.push_back("tutorial-" + std::string(step));
  add(cost_names);
  add(bench_names);
  add(hud_names);
  add(hit_names);
  // The fuse kind's place is skipped because `fuse_names`, added next, begins with the same name;
  // without this it would be listed twice.
  for (std::string_view n : shell_names)
    if (n != fuse_names.front()) out.emplace_back(n);
  add(fuse_names);
  add(turret_names);
  add(play_names);
  add(career_names);
  add(bug_names);
  // The first 44 names, then the battle scenes, then the remaining 14, as in `Scene::parse`.
  add(std::span(top_names).first(plain_top_count));
  add(pve_names);
  add(std::span(top_names).subspan(plain_top_count));
  return out;
}

// The first family to know the name wins, so a name put into two tables would always open the
// scene of the earlier one.
std::optional<Scene> Scene::parse(std::string_view name) {
  if (auto s = wrap(parse_mp_scene(name))) return s;
  if (auto s = wrap(parse_fix_scene(name))) return s;
  if (auto s = wrap(find<ReplayScene>(replay_names, name))) return s;
  if (auto s = wrap(find<CrewScene>(crew_names, name))) return s;
  if (auto s = wrap(find<AutoScene>(auto_names, name))) return s;
  if (auto s = wrap(find<PartScene>(part_names, name))) return s;
  if (auto s = wrap(parse_design_scene(name))) return s;
  if (auto s = wrap(parse_tutorial_scene(name))) return s;
  if (auto s = wrap(find<CostScene>(cost_names, name))) return s;
  if (auto s = wrap(find<BenchScene>(bench_names, name))) return s;
  if (auto s = wrap(find<HudScene>(hud_names, name))) return s;
  if (auto s = wrap(parse_hit_scene(name))) return s;
  if (auto s = wrap(parse_shell_scene(name))) return s;
  if (auto s = wrap(find<TurretScene>(turret_names, name))) return s;
  if (auto s = wrap(find<PlayScene>(play_names, name))) return s;
  if (auto s = wrap(find<CareerScene>(career_names, name))) return s;
  if (auto s = wrap(find<BugScene>(bug_names, name))) return s;
  // Searched by hand because `find` would go through the whole table, second part included, ahead
  // of the battle scenes.
  for (std::size_t i = 0; i < plain_top_count; ++i)
    if (top_names[i] == name) return Scene{static_cast<TopScene>(i)};
  if (auto s = wrap(find<PveScene>(pve_names, name))) return s;
  // The index runs on from the first part instead of restarting, so it is still the enum's value:
  // `sketch` gives the `TopScene` of value 44.
  for (std::size_t i = plain_top_count; i < top_names.size(); ++i)
    if (top_names[i] == name) return Scene{static_cast<TopScene>(i)};
  return std::nullopt;
}

}  // namespace client::scenes
