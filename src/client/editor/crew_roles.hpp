#pragma once
// Roles that only one station may hold (driver, commander, the gunner of a
// mount, the loader of a gun) held by several: finding them, the notes the
// warnings lists show, and making the extra stations spares. Assigning a role
// and the notes are EditorState's (doubled_role_notes, make_spares,
// assign_role; crew_roles.cpp).

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "sim/fittings/station.hpp"

namespace client::crew_roles {

// A role held by two or more stations, with them in station order.
struct DoubledRole {
  sim::CrewRole role;
  std::vector<std::size_t> stations;

  bool operator==(const DoubledRole&) const = default;
};

// Both drivers, both commanders, gunners of one mount, loaders of one gun of
// one mount; a spare is never the same role as anything.
bool same_role(const sim::CrewRole& a, const sim::CrewRole& b);
// Every doubled role, in the order each first occurs.
std::vector<DoubledRole> doubled_roles(std::span<const sim::CrewStation> stations);
// In every doubled role each station but the first becomes a spare; how many changed.
std::size_t make_spares(std::vector<sim::CrewStation>& stations);
// "{} crew station{} made spare{}".
std::string spares_text(std::size_t changed);

}  // namespace client::crew_roles
