#include "client/editor/losses.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "client/editor/units.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/station.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::editor {

namespace {

// The checks whose problem says a part left what it stands on.
constexpr std::uint8_t door_off_wall = 46;
constexpr std::uint8_t track_in_armour = 9;
constexpr std::uint8_t wheel_in_armour = 33;
// The crew layout's hints that a turret has room for its gunner or loader.
constexpr std::uint8_t gunner_room_hint = 59;
constexpr std::uint8_t loader_room_hint = 60;

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

// A crew warning's first clause: "the driver's station is in the open".
std::string clause(const std::string& text) {
  const std::size_t colon = text.find(": ");
  return colon == std::string::npos ? text : text.substr(0, colon);
}

constexpr std::string_view no_armour_words = "the hull has no armour";

// Every consequence in the order the status names them.
std::vector<std::string> consequences(const EditFacts& before, const EditFacts& after) {
  std::vector<std::string> said;
  // A problem is new when the one before had fewer of its check about its subject.
  std::vector<std::pair<std::uint8_t, sim::Subject>> old = before.problems;
  std::size_t doors = 0, tracks = 0, wheels = 0, tracks_in = 0, wheels_in = 0, issues = 0, warnings = 0;
  bool bare = false;
  for (std::size_t k = 0; k < after.problems.size(); ++k) {
    const auto& p = after.problems[k];
    if (const auto was = std::ranges::find(old, p); was != old.end()) {
      old.erase(was);
      continue;
    }
    const bool track = std::holds_alternative<sim::Subject::Track>(p.second.value);
    const bool wheel = std::holds_alternative<sim::Subject::Wheel>(p.second.value);
    if (p.first == door_off_wall) ++doors;
    else if (p.first == sim::issue::apart_from_hull && track) ++tracks;
    else if (p.first == sim::issue::apart_from_hull) ++wheels;
    else if (p.first == track_in_armour && track) ++tracks_in;
    else if (p.first == wheel_in_armour && wheel) ++wheels_in;
    // Said when the edit took the armour away; a hull not painted yet has none to lose.
    else if (p.first == sim::issue::no_armour) bare = before.armour_kg > 0.0;
    else if (k < after.issues) ++issues;
    else ++warnings;
  }
  // The armour first; a hull left with none says so with what it lost.
  const double lost = before.armour_kg - after.armour_kg;
  const std::string lost_words =
      lost > 0.0 && lost >= armour_loss_share * before.armour_kg
          ? fmt::format("{} of armour lost", units::mass_text(lost))
          : std::string();
  if (bare) said.push_back(lost_words.empty() ? std::string(no_armour_words)
                                              : fmt::format("{} ({})", no_armour_words, lost_words));
  else if (!lost_words.empty()) said.push_back(lost_words);
  if (-lost > armour_gain_share * before.armour_kg)
    said.push_back(fmt::format("{} of armour added", units::mass_text(-lost)));
  if (doors > 0) said.push_back(counted(doors, "door off its wall", "doors off their walls"));
  if (tracks > 0) said.push_back(counted(tracks, "track off the hull", "tracks off the hull"));
  if (wheels > 0) said.push_back(counted(wheels, "wheel off the hull", "wheels off the hull"));
  if (tracks_in > 0) said.push_back(counted(tracks_in, "track in armour", "tracks in armour"));
  if (wheels_in > 0) said.push_back(counted(wheels_in, "wheel in armour", "wheels in armour"));
  if (issues > 0) said.push_back(counted(issues, "new problem", "new problems"));
  if (warnings > 0) said.push_back(counted(warnings, "new warning", "new warnings"));
  // The crew's: each new warning but the hints, by its first clause; the
  // stations one wording fits are counted together.
  std::vector<CrewNote> had = before.crew;
  std::vector<std::string> lone;
  std::vector<std::pair<std::string, std::vector<std::string>>> alike;  // the wording, the clauses it fits
  for (const CrewNote& w : after.crew) {
    if (const auto was = std::ranges::find(had, w); was != had.end()) {
      had.erase(was);
      continue;
    }
    if (w.kind == gunner_room_hint || w.kind == loader_room_hint) continue;
    std::string c = clause(w.text);
    const std::size_t verb = w.station ? c.find(" is ") : std::string::npos;
    if (verb == std::string::npos) {
      if (std::ranges::find(lone, c) == lone.end()) lone.push_back(std::move(c));
      continue;
    }
    const std::string words = c.substr(verb + 4);
    auto group = std::ranges::find_if(alike, [&](const auto& g) { return g.first == words; });
    if (group == alike.end()) alike.push_back({words, {}}), group = alike.end() - 1;
    if (std::ranges::find(group->second, c) == group->second.end()) group->second.push_back(std::move(c));
  }
  for (const auto& [words, clauses] : alike)
    said.push_back(clauses.size() == 1 ? clauses.front()
                                       : fmt::format("{} crew stations are {}", clauses.size(), words));
  said.insert(said.end(), lone.begin(), lone.end());
  if (std::string moved = crew_moves(before.seats, after.seats); !moved.empty()) said.push_back(std::move(moved));
  return said;
}

constexpr std::string_view undo_words = "Undo brings it back";

}  // namespace

EditFacts facts_of(const sim::Vehicle& v) {
  EditFacts f;
  f.armour_kg = sim::armour_kg(v.hull);
  for (const sim::CompiledMount& m : v.mounts) f.armour_kg += sim::armour_kg(m.hull);
  for (const sim::Issue& i : v.issues) f.problems.emplace_back(i.kind, i.subject);
  f.issues = f.problems.size();
  for (const sim::Issue& i : v.warnings) f.problems.emplace_back(i.kind, i.subject);
  const sim::CrewLayout& layout = sim::crew::layout(v);
  for (const sim::CrewWarning& w : layout.warnings) f.crew.push_back({w.issue.kind, w.issue.text, w.station.has_value()});
  f.seats = seats_of(v);
  return f;
}

std::vector<CrewSeat> seats_of(const sim::Vehicle& v) {
  std::vector<CrewSeat> out;
  // A hull station's place is taken from the middle of the hull's drawing:
  // a design moved whole takes its crew along, and that is no move of theirs.
  const auto& box = v.hull.arrangement.bounds;
  const sim::Vec2 middle = box ? (box->first + box->second) * 0.5 : sim::Vec2{};
  for (const sim::LayoutStation& s : sim::crew::layout(v).stations) {
    CrewSeat seat{sim::crew::describe(s.role, v), s.turret, s.turret ? s.local : s.pos - middle, std::nullopt};
    if (s.design)
      for (const auto& [index, station] : v.stations)
        if (index == *s.design) seat.placed = station.pos;
    out.push_back(std::move(seat));
  }
  return out;
}

std::string losses(const EditFacts& before, const EditFacts& after) {
  const std::vector<std::string> said = consequences(before, after);
  if (said.empty()) return "";
  return fmt::format("{}: {}", fmt::join(said, ", "), undo_words);
}

std::string losses_shorter(const EditFacts& before, const EditFacts& after) {
  const std::vector<std::string> said = consequences(before, after);
  if (said.empty()) return "";
  // A hull left with no armour says so alone: what it lost is in the whole line.
  const std::string first = said.front().starts_with(no_armour_words) ? std::string(no_armour_words) : said.front();
  if (said.size() == 1) return fmt::format("{}: {}", first, undo_words);
  return fmt::format("{} and {} more: {}", first, said.size() - 1, undo_words);
}

std::string crew_moves(std::span<const CrewSeat> before, std::span<const CrewSeat> after) {
  if (before.size() != after.size()) return "";
  std::vector<std::pair<std::string, double>> moved;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const CrewSeat& was = before[i];
    const CrewSeat& now = after[i];
    // Another crew, or a station the player moved himself.
    if (was.who != now.who) return "";
    if (was.turret != now.turret || was.placed.has_value() != now.placed.has_value()) continue;
    if (was.placed && sim::geom::length(*now.placed - *was.placed) > 0.001) continue;
    const double d = sim::geom::length(now.at - was.at);
    if (d > crew_move_reach) moved.emplace_back(now.who, d);
  }
  if (moved.empty()) return "";
  double most = 0.0;
  for (const auto& m : moved) most = std::max(most, m.second);
  if (moved.size() == 1) return fmt::format("the {} moves {}", moved[0].first, units::format_length(most));
  if (moved.size() == 2 && moved[0].first != moved[1].first)
    return fmt::format("the {} and the {} move (up to {})", moved[0].first, moved[1].first,
                       units::format_length(most));
  return fmt::format("{} of the crew move (up to {})", moved.size(), units::format_length(most));
}

std::string apart_note(const sim::Vehicle& v, bool tracks, std::span<const std::size_t> added,
                       const std::function<std::string(std::size_t)>& name) {
  std::vector<std::string> names;
  for (const std::size_t i : added) {
    const sim::Subject subject = tracks ? sim::Subject{sim::Subject::Track{static_cast<std::uint32_t>(i)}}
                                        : sim::Subject{sim::Subject::Wheel{static_cast<std::uint32_t>(i)}};
    const bool apart = std::ranges::any_of(v.warnings, [&](const sim::Issue& w) {
      return w.kind == sim::issue::apart_from_hull && w.subject == subject;
    });
    if (!apart) continue;
    names.push_back(name(i));
  }
  if (names.empty()) return "";
  const bool one = names.size() == 1;
  return fmt::format("{} {} no hull armour: {} in the air", fmt::join(names, " and "), one ? "touches" : "touch",
                     one ? "it stands" : "they stand");
}

}  // namespace client::editor
