#include "client/tutorial/targets.hpp"

#include <algorithm>

namespace client::tutorial {
namespace {

struct Row {
  std::string_view step;
  std::vector<Target> targets;
};

// In the order of the steps; after each row, the words of the step's text
// (or hint) that name each target. The top bar's buttons (Design, Samples,
// Windows, the counts, Drive, Multiplayer, Save) are not listed: the Help
// window never stands over the bar.
const std::vector<Row>& rows() {
  using enum Target;
  static const std::vector<Row> table{
      // "You draw armoured vehicles": the design on the canvas.
      {"welcome", {Design}},
      // "pick one ... a good design".
      {"samples", {Design}},
      // "move the picture", "fits the whole design in the window".
      {"navigate", {Design}},
      // "fires one shell at your design".
      {"to_range", {Design}},
      // "drag towards the vehicle", "The green dot is the gun"; "the x, y and
      // Aim boxes in the left panel".
      {"place_gun", {Design, RangePanel}},
      // "Press Fire in the left panel", "The shell flies", "the bar at the
      // bottom"; the shot's result line comes in the Last shot list.
      {"fire", {RangePanel, Timeline, Design, ShotList}},
      // "The list on the right", the traces and markers on the canvas; "the
      // colour key is at the bottom of the left panel"; the scrub bar the
      // shot is read with.
      {"read_shot", {ShotList, RangePanel, Timeline, Design}},
      // "the Shell list at the top of the left panel", "fire again": the tank
      // and the Last shot list that shows the new shot.
      {"other_shell", {RangePanel, Design, ShotList}},
      // "Edit ammunition... under the shell's name"; "The window shows the
      // shell's parts: the body, its filling, its fuse, and any smaller
      // shells inside it": its header, tree and drawing; "You can build your
      // own": its fields, the Name first.
      {"ammo_editor", {RangePanel, AmmoHeader, AmmoParts, AmmoName}},
      // "Click Design in the top bar ... then New": the top bar only.
      {"to_design", {}},
      // "Pick Rectangle in the Tools strip", "click at (-3 m, 1.5 m)" on the
      // canvas; "open Windows, Sketch, type 0.1 in the box beside Offset";
      // "The bar at the bottom shows where the pointer is".
      {"draw", {ToolStrip, Design, Sketch, StatusBar}},
      // "Pick the Paint tool in the Tools strip: the Materials and paint
      // window opens", "Zoom in on a wall ... click between them"; "The bar
      // at the bottom names the material", "The Design summary".
      {"paint", {ToolStrip, Materials, Design, DesignSummary, StatusBar}},
      // "Pick the Select tool (... the Tools strip)", "drag a corner of the
      // shape"; "the Inspector window (top left)".
      {"move_undo", {ToolStrip, Design, Inspector}},
      // "tick Engines and running gear. Click Add engine, then click inside
      // the hull near the rear".
      {"engine", {Engines, Design}},
      // "Pick the Track tool in the Tools strip and press M for Symmetry",
      // "drag just outside the left wall".
      {"tracks", {ToolStrip, Design}},
      // "Open Windows, Mounts and guns, click Add mount and click 1 m ahead
      // of the front wall".
      {"gun", {Mounts, Design}},
      // "Pick Test traverse (the last tool in the Tools strip) and move the
      // mouse over the canvas: every gun turns"; "Hull in the Mounts and guns
      // window".
      {"traverse", {ToolStrip, Design, Mounts}},
      // "The count at the right of the top bar opens the Problems window:
      // what is wrong ... with a Fix button".
      {"problems", {Problems, Design}},
      // "Open Windows, Fuel and ammunition, click Add fuel tank, then (-2 m,
      // 1 m)".
      {"stores", {Stores, Design}},
      // "the Cost window", "Hover over a part or armour".
      {"cost", {Cost, Design}},
      // "Open Windows, Crew: each figure is where one of them stands ...
      // Drag a figure".
      {"crew", {Crew, Design}},
      // "Open Windows, Automation, click Add loader arm and click on the
      // floor".
      {"automation", {Automation, Design}},
      // "Pick Line, drag from (-1 m, 1.4 m) ...", "Offset it by 0.1" (the
      // Sketch window), "paint between the lines", "pick the Door tool (N),
      // point at that wall".
      {"doors", {ToolStrip, Design, Sketch}},
      // "Pick the Wheel tool (W) and click beside a track"; "Engines and
      // running gear shows each wheel's load"; "Wheel tool in the Tools strip".
      {"wheels", {ToolStrip, Design, Engines}},
      // "Pick the Med bay tool (U) and click on the floor"; "Size and turn it
      // in Fuel and ammunition"; "Med bay tool in the Tools strip".
      {"medbay", {ToolStrip, Design, Stores}},
      // "the Problems window in Design says why".
      {"to_drive", {Problems}},
      // "The camera follows you" (the player's own vehicle, kept clear in
      // every battle); "The scale bar at the bottom left".
      {"move", {ScaleBar}},
      // "Shoot the enemy casemate or the hulk".
      {"shoot", {Vehicles}},
      // "The panel at the top left shows what each gun has loaded".
      {"switch", {GunPlate}},
      // "Top left: a line per gun ... Top right: fuel and rounds. Red alarms
      // ... quieter notices at the bottom"; "The key line along the bottom";
      // "Rest the pointer on a plate".
      {"hud", {Plates}},
      // "In the left panel under Battle choose Skirmish ... click Start the
      // skirmish".
      {"skirmish", {DrivePanel}},
      // The Multiplayer screen's form: its page, kept clear on that screen.
      {"connect", {}},
      // "In the lobby, Your design ... Use this design": the page.
      {"pick_design", {}},
      // "Click I'm ready", "Chat is on the right": the page.
      {"ready", {}},
      // "Same keys as Drive": the key line that lists them.
      {"match_keys", {KeyLine}},
      {"finish", {}},
  };
  return table;
}

}  // namespace

std::span<const Target> targets_of(std::string_view step) {
  const std::vector<Row>& table = rows();
  const auto row = std::ranges::find(table, step, &Row::step);
  if (row == table.end()) return {};
  return row->targets;
}

std::vector<std::string_view> listed_steps() {
  std::vector<std::string_view> out;
  for (const Row& row : rows()) out.push_back(row.step);
  return out;
}

}  // namespace client::tutorial
