#pragma once
// What each step of the tour names on the screen: the things the player
// must see to do it, which the Help window keeps clear of. One row per
// step, in the table's order, each beside the words of its text that name
// its targets (targets.cpp): a step's text changed, its row changes with it.
// This module knows nothing of windows; the frame finds each target on the
// screen, where it is there at all.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace client::tutorial {

enum class Target : std::uint8_t {
  Design,         // the design on the canvas (on the firing range with its gun)
  ToolStrip,      // the designer's Tools strip
  StatusBar,      // the line at the foot of the screen (the size of what is drawn)
  Inspector,      // the designer's windows, by the names the texts give them
  DesignSummary,
  Problems,
  Materials,
  Engines,
  Mounts,
  Stores,         // "Fuel and ammunition"
  Crew,
  Automation,
  Cost,
  Sketch,
  RangePanel,     // the range's left panel (the Shell list, Fire, Edit ammunition...)
  ShotList,       // the range's Last shot list
  Timeline,       // the range's scrub bar
  AmmoHeader,     // the ammunition window's header: the round's name and verdict, the tree's buttons
  AmmoParts,      // its shell tree's rows and the drawing of the shell
  AmmoName,       // its Name field
  GunPlate,       // the heads-up display's plate of the guns, what each has loaded
  KeyLine,        // its line of keys along the bottom
  Plates,         // every plate of the heads-up display, the key line and the notices with them
  ScaleBar,       // the map's scale at the bottom left of a battle
  Vehicles,       // every vehicle on the battle's map (the enemy, the hulk)
  DrivePanel,     // the test drive's left panel (Battle, Skirmish, its settings)
};

// The targets of the step of that id; none for an id that names no step.
// Besides these, every step keeps clear the top bar (which the Help window
// never stands over), in a battle the player's own vehicle, and on the
// Career, Replays and Multiplayer screens the page's text and controls:
// every step there is read or done in them.
std::span<const Target> targets_of(std::string_view step);
// The steps the table has a row for, in its order: every step's, once.
std::vector<std::string_view> listed_steps();

}  // namespace client::tutorial
