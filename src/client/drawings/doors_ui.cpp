#include "client/drawings/doors_ui.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <type_traits>
#include <variant>

#include <fmt/format.h>
#include <locale.h>
#include <wctype.h>

#include "sim/automation/build.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/utf8.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/nav/nav_grid.hpp"
#include "sim/unit/unit.hpp"

namespace client::doors_ui {

namespace {

// Upper-cases one character by Unicode's simple mapping. The C.UTF-8 locale
// is built into the C library, so the mapping does not depend on the
// player's own locale.
char32_t upper_char(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (!utf8) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8));
}

// The text with `count` characters from the start upper-cased (all of them
// for npos); a byte that starts no valid character is kept as it is.
std::string upper_prefix(std::string_view text, std::size_t count) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  for (std::size_t done = 0; i < text.size() && done < count; ++done) {
    const auto cp = sim::utf8::next_code_point(text, i);
    if (!cp) {
      out += text[i++];
      continue;
    }
    const char32_t c = cp->first;
    // The one common character whose upper case is two: "ß" is "SS".
    if (c == 0xDF) out += "SS";
    else sim::utf8::append(out, upper_char(c));
    i += cp->second;
  }
  out.append(text.substr(i));
  return out;
}

std::string_view role_word(const sim::CrewRole& role) {
  return std::visit(
      [](const auto& r) -> std::string_view {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, sim::CrewRole::Driver>) return "the driver";
        else if constexpr (std::is_same_v<R, sim::CrewRole::Gunner>) return "a gunner";
        else if constexpr (std::is_same_v<R, sim::CrewRole::Loader>) return "a loader";
        else if constexpr (std::is_same_v<R, sim::CrewRole::Commander>) return "the commander";
        else return "a spare";
      },
      role.value);
}

// The room label of a cell: rooms where doors divide the floor, else pieces.
std::uint32_t room_of(const sim::NavGrid& grid, std::size_t c) {
  if (grid.room.empty()) return c < grid.piece.size() ? grid.piece[c] : sim::nav::NONE;
  return c < grid.room.size() ? grid.room[c] : sim::nav::NONE;
}

// The floor cell a point stands on: the cell under it when that is floor,
// else the nearest floor cell within 0.6 m.
std::size_t cell_of(const sim::NavGrid& grid, sim::Vec2 p) {
  if (grid.cell > 0.0) {
    const double col = std::round((p.x - grid.origin.x) / grid.cell);
    const double row = std::round((p.y - grid.origin.y) / grid.cell);
    if (col >= 0.0 && row >= 0.0 && col < static_cast<double>(grid.cols) && row < static_cast<double>(grid.rows)) {
      const std::size_t c = static_cast<std::size_t>(row) * grid.cols + static_cast<std::size_t>(col);
      if (grid.is_floor(c)) return c;
    }
  }
  return grid.nearest_floor(p, 0.6);
}

// Path halving; a union points the larger root at the smaller, so a group
// is named by its smallest room.
struct Groups {
  std::vector<std::uint32_t> parent;
  std::uint32_t find(std::uint32_t x) {
    while (parent[x] != x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  }
  void join(std::uint32_t a, std::uint32_t b) {
    a = find(a);
    b = find(b);
    if (a < b) parent[b] = a;
    else if (b < a) parent[a] = b;
  }
};

bool jammed(const sim::DoorState& state) { return state.part.broken && state.open <= sim::door::shut_limit; }

bool passable(const sim::DoorState& state) {
  return state.open >= sim::door::fully_open || (!state.part.broken && state.mode != sim::DoorMode::KeepClosed);
}

// Whether the stretch of rail between two of its stops passes the door.
bool rail_run_through(const sim::Vehicle& v, const sim::AutomationLayout& layout, const sim::Link::Rail& run,
                      std::size_t door) {
  if (run.rail >= v.rails.size() || run.rail >= layout.rail_doors.size()) return false;
  const auto& stops = v.rails[run.rail].stop_distances;
  if (run.from >= stops.size() || run.to >= stops.size()) return false;
  const double lo = sim::geom::min_num(stops[run.from], stops[run.to]);
  const double hi = sim::geom::max_num(stops[run.from], stops[run.to]);
  for (const sim::RailDoor& d : layout.rail_doors[run.rail])
    if (d.door == door && lo < d.to && d.from < hi) return true;
  return false;
}

// Whether the gun's chosen loading chain passes through the door.
bool fed_through(const sim::Vehicle& v, const sim::AutomationLayout& layout, std::size_t gun, std::size_t door) {
  if (gun >= layout.estimates.size() || !layout.estimates[gun] || !layout.estimates[gun]->chain) return false;
  for (const sim::Link& link : layout.estimates[gun]->chain->links) {
    if (const auto* arm = std::get_if<sim::Link::Arm>(&link.value)) {
      if (arm->arm >= layout.reach.size()) continue;
      const std::vector<std::size_t> doors = layout.reach[arm->arm].link_doors(arm->from, arm->to);
      if (std::find(doors.begin(), doors.end(), door) != doors.end()) return true;
    } else if (const auto* rail = std::get_if<sim::Link::Rail>(&link.value)) {
      if (rail_run_through(v, layout, *rail, door)) return true;
    }
    // A carry by hand records no doors: the loader walks round by the floor.
  }
  return false;
}

}  // namespace

std::string capital(std::string_view word) { return upper_prefix(word, 1); }

std::vector<std::string> crew_words(std::span<const sim::CrewMember> crew, sim::FunctionRef<bool(sim::Vec2)> test) {
  std::vector<std::string> out;
  for (const sim::CrewMember& m : crew) {
    if (!(m.health > 0.0) || !test(m.pos)) continue;
    const std::string_view word = role_word(m.role);
    if (std::find(out.begin(), out.end(), word) == out.end()) out.emplace_back(word);
  }
  return out;
}

std::vector<std::string> things_words(const sim::Vehicle& v, sim::FunctionRef<bool(sim::Vec2)> test) {
  std::vector<std::string> out;
  for (const sim::CompiledRack& r : v.racks)
    if (test(r.rack.pos)) out.push_back(fmt::format("'{}'", r.rack.name));
  for (const sim::Engine& e : v.engines)
    if (test(e.pos)) out.push_back(fmt::format("'{}'", e.name));
  for (const sim::FuelTank& t : v.tanks)
    if (test(t.pos)) out.push_back(fmt::format("'{}'", t.name));
  return out;
}

std::string join(std::span<const std::string> words) {
  if (words.empty()) return {};
  if (words.size() == 1) return words.front();
  std::string head = words.front();
  for (std::size_t i = 1; i + 1 < words.size(); ++i) head += ", " + words[i];
  return fmt::format("{} and {}", head, words.back());
}

std::vector<std::size_t> guns_fed_through(const sim::Vehicle& vehicle, std::size_t door) {
  std::vector<std::size_t> out;
  if (vehicle.arms.empty() && vehicle.rails.empty()) return out;
  const sim::AutomationLayout& layout = sim::automation::layout(vehicle);
  for (std::size_t g = 0; g < vehicle.guns.size(); ++g)
    if (fed_through(vehicle, layout, g, door)) out.push_back(g);
  return out;
}

std::vector<stores_ui::Alarm> door_alarms(const sim::Unit& unit) {
  using stores_ui::Alarm;
  using stores_ui::AlarmLevel;
  std::vector<Alarm> out;
  if (unit.is_knocked_out()) return out;
  const sim::Vehicle& v = unit.vehicle;
  const std::size_t doors = std::min(v.doors.size(), unit.doors.size());
  std::vector<std::size_t> jams;
  for (std::size_t d = 0; d < doors; ++d)
    if (jammed(unit.doors[d])) jams.push_back(d);
  if (jams.empty()) return out;

  // The rooms joined into groups through every door the crew can pass: one
  // standing open, or one that opens for them (whole, and not kept shut).
  // A door without a state of its own yet passes nobody.
  const sim::NavGrid& grid = sim::crew::layout(v).hull;
  const std::uint32_t rooms = grid.room.empty() ? grid.piece_count : grid.room_count;
  Groups groups;
  groups.parent.resize(rooms);
  for (std::uint32_t r = 0; r < rooms; ++r) groups.parent[r] = r;
  for (std::size_t d = 0; d < grid.door_rooms.size() && d < unit.doors.size(); ++d) {
    if (!passable(unit.doors[d])) continue;
    const auto& list = grid.door_rooms[d];
    for (std::size_t j = 1; j < list.size(); ++j)
      if (list.front() < rooms && list[j] < rooms) groups.join(list.front(), list[j]);
  }
  const auto group_at = [&](sim::Vec2 p) -> std::optional<std::uint32_t> {
    const std::size_t c = cell_of(grid, p);
    if (c == sim::nav::NO_CELL) return std::nullopt;
    const std::uint32_t room = room_of(grid, c);
    if (room >= rooms) return std::nullopt;
    return groups.find(room);
  };

  for (const std::size_t d : jams) {
    const sim::CompiledDoor& door = v.doors[d];
    const std::string label = fmt::format("{} '{}' jammed shut", capital(door.crew_fit ? "door" : "hatch"), door.name);
    bool cut_off = false;
    std::vector<std::uint32_t> sides;
    if (d < grid.door_rooms.size())
      for (const std::uint32_t r : grid.door_rooms[d])
        if (r < rooms) sides.push_back(groups.find(r));
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    if (sides.size() >= 2) {
      const auto in_side = [&](std::uint32_t side) {
        return [&, side](sim::Vec2 p) { return group_at(p) == side; };
      };
      const auto in_a = in_side(sides[0]);
      const auto in_b = in_side(sides[1]);
      const std::vector<std::string> crew_a = crew_words(unit.crew_members, in_a);
      const std::vector<std::string> crew_b = crew_words(unit.crew_members, in_b);
      const std::vector<std::string> things_a = things_words(v, in_a);
      const std::vector<std::string> things_b = things_words(v, in_b);
      std::optional<std::string> text;
      if (!crew_a.empty() && !crew_b.empty()) text = fmt::format("{} cut off from {}", join(crew_a), join(crew_b));
      else if (crew_a.empty() && !crew_b.empty() && !things_a.empty())
        text = fmt::format("the crew cannot reach {}", join(things_a));
      else if (!crew_a.empty() && crew_b.empty() && !things_b.empty())
        text = fmt::format("the crew cannot reach {}", join(things_b));
      if (text) {
        out.push_back({upper_prefix(label, std::string_view::npos), std::move(*text), AlarmLevel::Critical});
        cut_off = true;
      }
    }
    if (cut_off) continue;
    if (const std::vector<std::size_t> fed = guns_fed_through(v, d); !fed.empty())
      out.push_back({label, fmt::format("the machines cannot pass it: the {} is loaded by hand", v.gun_name(fed.front())),
                     AlarmLevel::Notice});
  }
  return out;
}

}  // namespace client::doors_ui
