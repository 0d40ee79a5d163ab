#pragma once
// Placing new mounts, guns and engines: the defaults a new gun slot gets.
// The placing operations are EditorState's (add_mount, add_mount_of,
// add_engine, add_gun).

#include <span>

#include "sim/design/mount.hpp"

namespace client::editor {

// The gun a new slot carries: 75 mm, a barrel of 48 calibres, a breech of 6,
// a recoil of 4.5, fed by hand.
sim::Gun default_gun();

// The slot a single added gun gets: at (0, 0) for the first gun, else the
// first of (0, ±0.05 i) that keeps 1 cm clear of every existing slot.
sim::GunSlot default_gun_slot(std::span<const sim::GunSlot> existing);

}  // namespace client::editor
