/*
 * Holds the tour's texts and the tests that tell when a step is done, and moves the player's
 * progress through them. The step arrays are gathered into chapters and then flattened into one
 * table, whose index is a step's position in the whole tour. Moving to a step sets restage, and
 * the next evaluate takes its snapshot as the baseline in start. From then on each evaluate
 * updates the running records and runs the current step's test against them. save_pending is
 * raised when progress should be written out; the writing is not done here.
 */
#include "client/tutorial/tutorial.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace client::tutorial {
namespace {

// ---- The done tests ----
// Floats are compared exactly: any change counts, and a value that is not a
// number always differs.

bool done_sample_loaded(const Snapshot& now, const Tutorial& t) { return now.samples_loaded > t.start.samples_loaded; }
// Compared with the baseline taken when the step was staged, so panning or zooming done before
// that does not count.
bool done_view_changed(const Snapshot& now, const Tutorial& t) { return now.view != t.start.view; }
// Looks at the present state and not at a change, so a player who is already on the range passes
// at the first evaluate. Mode 0 is the designer, 1 the range and 2 the drive.
bool done_in_range(const Snapshot& now, const Tutorial&) { return now.mode == 1; }
bool done_gun_placed(const Snapshot& now, const Tutorial& t) { return now.range_gun != t.start.range_gun; }
bool done_shot_fired(const Snapshot& now, const Tutorial& t) { return now.shots_fired > t.start.shots_fired; }
// Both parts are measured from the step's own baseline, so shots and shell changes from earlier
// steps do not help.
bool done_other_shell_fired(const Snapshot& now, const Tutorial& t) {
  return now.shots_fired > t.start.shots_fired && now.range_shell != t.start.range_shell;
}
bool done_ammo_open(const Snapshot& now, const Tutorial&) { return now.ammo_window_open; }
// The mode is part of the test, so an empty design does not pass while another workplace is on the
// screen.
bool done_design_empty(const Snapshot& now, const Tutorial&) {
  return now.mode == 0 && now.lines == 0 && now.engines == 0 && now.tracks == 0 && now.mounts == 0;
}
// Two outlines, one inside the other: the walls' inner and outer faces.
bool done_walls_drawn(const Snapshot& now, const Tutorial&) { return now.regions >= 2; }
// Armour painted with some region left open: walls, not a solid slab.
bool done_walls_painted(const Snapshot& now, const Tutorial&) {
  // With the two regions of the draw step, one painted passes; none painted or both painted does
  // not.
  return now.painted != 0 && now.painted < now.regions;
}
// Something to redo is taken as the sign that a change was made and then undone. The test does not
// look at what the change was.
bool done_corner_moved_and_undone(const Snapshot& now, const Tutorial&) { return now.redo_available; }
bool done_has_engine(const Snapshot& now, const Tutorial&) { return now.engines != 0; }
bool done_has_track(const Snapshot& now, const Tutorial&) { return now.tracks != 0; }
bool done_has_gun(const Snapshot& now, const Tutorial&) { return now.guns != 0; }
// Uses the widest turn since the step was staged, so the gun need not still be turned when the
// test runs. A reading that is not a number leaves the recorded value to decide.
bool done_traverse_tried(const Snapshot& now, const Tutorial& t) {
  const double widest = std::isnan(now.turn) ? t.widest_turn : std::max(now.turn, t.widest_turn);
  return widest >= 5.0;
}
// No problems is not enough by itself: the design must also have an engine, a track and a gun.
bool done_design_ready(const Snapshot& now, const Tutorial&) {
  return now.problems == 0 && now.engines != 0 && now.tracks != 0 && now.guns != 0;
}
bool done_has_store(const Snapshot& now, const Tutorial&) { return now.stores != 0; }
bool done_has_arm(const Snapshot& now, const Tutorial&) { return now.arms != 0; }
bool done_has_door(const Snapshot& now, const Tutorial&) { return now.doors != 0; }
bool done_has_wheel(const Snapshot& now, const Tutorial&) { return now.wheels != 0; }
bool done_in_drive(const Snapshot& now, const Tutorial&) { return now.mode == 2; }
// farthest is the greatest straight-line distance from the origin, not the length of the path, so
// circling close to the starting spot never reaches 20.
bool done_drove_far(const Snapshot&, const Tutorial& t) { return t.farthest >= 20.0; }
// Reads the flag that evaluate latches, so a short press of the trigger counts even if it is over
// by the next snapshot.
bool done_main_gun_fired(const Snapshot&, const Tutorial& t) { return t.fired_main; }
// An empty name on either side means there is no round to compare, so going from nothing loaded to
// something loaded is not taken for a switch.
bool done_drive_shell_switched(const Snapshot& now, const Tutorial& t) {
  return !now.loaded_round.empty() && !t.start.loaded_round.empty() && now.loaded_round != t.start.loaded_round;
}
bool done_skirmish_running(const Snapshot& now, const Tutorial&) { return now.in_match && now.skirmish; }
// A skirmish is ruled out here and in the two tests below, so a fight against bots does not
// complete the steps about playing on a server.
bool done_on_a_server(const Snapshot& now, const Tutorial&) { return now.connected && !now.skirmish; }
bool done_design_accepted(const Snapshot& now, const Tutorial&) {
  return now.connected && !now.skirmish && now.design_accepted;
}
bool done_in_a_match(const Snapshot& now, const Tutorial&) { return now.connected && !now.skirmish && now.in_match; }

// ---- The steps ----

constexpr std::array<Step, 3> look_steps{{
    {"welcome", "Welcome to Tavrosel",
     "You draw armoured vehicles, test them against real shell physics, drive them, and fight your friends. The row of buttons along the top switches between the workplaces: Design, Firing range, Drive and Multiplayer.",
     "This takes about 15 minutes. Skip leaves at any time; Help in the top bar brings it back.", nullptr},
    {"samples", "Load a ready-made design",
     "Open Samples in the top bar and pick one, for example the Casemate tank. You can always get back to a good design this way.",
     "Top bar, Samples.", done_sample_loaded},
    {"navigate", "Pan and zoom",
     "Hold the right mouse button and drag to move the picture, and turn the mouse wheel to zoom. The key F fits the whole design in the window.",
     "Drag with the right button on the big drawing area.", done_view_changed},
}};
// Each entry is the id, the title, the text, the hint and the done test. A null test means
// evaluate never marks the step, as with read_shot, which has nothing to measure. The ids are also
// written into saved progress, so renaming one makes start_up treat a player standing on it as
// lost and begin again.
constexpr std::array<Step, 6> range_steps{{
    {"to_range", "Go to the Firing range",
     "The Firing range fires one shell at your design and traces its path through every plate, so you can see why armour holds or fails.",
     "Top bar, Firing range.", done_in_range},
    {"place_gun", "Place the gun and aim",
     "Press on the drawing area where the gun should stand and drag towards the vehicle to aim. The green dot is the gun and the line from it is where it points.",
     "Or use the x, y and Aim boxes in the left panel.", done_gun_placed},
    {"fire", "Fire",
     "Press Fire in the left panel, or the Space bar. The shell flies in slow motion; drag the bar at the bottom to scrub through the shot.",
     "P plays and pauses, the arrow keys step from event to event.", done_shot_fired},
    {"read_shot", "Read what happened",
     "The list on the right says, event by event, what the shell hit and what it did. Traces are coloured by kind: the shell itself, fragments, spall (splinters thrown inside by an impact) and jets of shaped charges. Markers: diamond = ricochet, circle = went through, cross = stopped, star = went off.",
     "The colour key is at the bottom of the left panel: scroll the panel down to it.", nullptr},
    {"other_shell", "Try a different shell",
     "Open the Shell list at the top of the left panel and pick another, such as 75 mm HE (explodes on impact) or 105 mm HEAT (a shaped charge that burns through with a jet), then fire again. Shells behave very differently against the same armour.",
     "AP = solid armour piercing; HE = explosive; HEAT = shaped charge.", done_other_shell_fired},
    {"ammo_editor", "See what a shell is made of",
     "Click Edit ammunition... under the shell's name. The window shows the shell's parts: the body, its filling, its fuse, and any smaller shells inside it. You can build your own.",
     "Left panel, under the Shell list.", done_ammo_open},
}};
// The positions in these texts depend on one another. The rectangle from (-3, 1.5) at 6 x 3 puts
// the front wall at x = 3, so the mount at x = 4 stands 1 m ahead, and the track at y = 1.8 runs
// 0.3 m outside the wall. The 0.1 offset puts the inner faces at y = 1.4 and -1.4, where the door
// step's line ends. The ring covers 18 - 5.8 x 2.8 = 1.76 square metres, about a tenth of the
// hull, hence 28 t against 280 t. Change one figure and the others must follow.
constexpr std::array<Step, 16> design_steps{{
    {"to_design", "Back to Design, empty page",
     "Click Design in the top bar (on the Career, Replays or Multiplayer screen: Back to the designer), then New to start with an empty page. You will build a tank from nothing.",
     "Top bar: Design (or Back to the designer), then New.", done_design_empty},
    {"draw", "Draw the walls",
     "Pick Rectangle in the Tools strip (key B), click at (-3 m, 1.5 m), move the pointer down to the right, type 6 x 3 and press Enter: the hull's outline. Walls have a thickness: pick Select (V), press Ctrl+A, open Windows, Sketch, type 0.1 in the box beside Offset and click Offset: a second outline 100 mm inside the first.",
     "The bar at the bottom shows where the pointer is. The ring between the outlines becomes the walls; the inside stays open for the engine and the crew.", done_walls_drawn},
    {"paint", "Paint the walls",
     "Pick the Paint tool in the Tools strip: the Materials and paint window opens; pick steel. Zoom in on a wall with the mouse wheel until its two lines stand apart and click between them: the whole ring turns to steel. Leave the inside empty. Then press F to see the whole design.",
     "The bar at the bottom names the material under the pointer. The Design summary (top right) shows the mass: about 28 t of walls; painted solid, the hull would weigh 280 t and never move.", done_walls_painted},
    {"move_undo", "Move a corner, then undo",
     "Pick the Select tool (the arrow at the top of the Tools strip, key V), drag a corner of the shape somewhere else, then press Ctrl+Z to put it back. A typed shape keeps its sizes, so its corner takes the whole shape along. Nothing is ever lost: Ctrl+Y does it again.",
     "Select also moves guns, engines and tracks, and a box drag selects several; the Inspector window (top left) shows what is selected.", done_corner_moved_and_undone},
    {"engine", "Add an engine",
     "Open Windows in the top bar and tick Engines and running gear. Click Add engine, then click inside the hull near the rear, at (-2 m, 0 m). The engine makes the vehicle move; it is heavy, so more power means more weight.",
     "Top bar, Windows, Engines and running gear. Clicking an engine on the canvas opens that window too.", done_has_engine},
    {"tracks", "Add tracks",
     "Pick the Track tool in the Tools strip and press M for Symmetry: what you draw on one side is mirrored on the other. Then drag just outside the left wall, from (-2.5 m, 1.8 m) to (2.5 m, 1.8 m): a track each side. Tracks carry the weight and drive the vehicle.",
     "Tools strip, the button with two rows of links; Symmetry is the mirror button lower in the strip. A track laid over a wall runs through armour.", done_has_track},
    {"gun", "Mount a gun",
     "Guns sit on a mount, which can be a turret. Open Windows, Mounts and guns, click Add mount and click 1 m ahead of the front wall, at (4 m, 0 m): there the gun turns over open ground. Then click Add gun. Dragging out the turret's own armour is optional.",
     "A gun whose barrel lies over the hull's walls cannot turn: the walls hold it. The gun is a 75 mm to start with.", done_has_gun},
    {"traverse", "Test the traverse",
     "Pick Test traverse (the last tool in the Tools strip) and move the mouse over the canvas: every gun turns towards it, as far as its mount and the hull allow. Armour in the way limits the turn.",
     "Back out of the turret view first if you are editing the turret (Hull in the Mounts and guns window).", done_traverse_tried},
    {"problems", "Problems and Fix",
     "The count at the right of the top bar opens the Problems window: what is wrong, for example a gun that cannot turn because armour is in its way, with a Fix button where there is one. When the top bar says No problems, the design can go to battle; it also counts what a multiplayer server would refuse, for example a design longer than 20 m.",
     "Notes (1 note) are worth knowing but stop nothing.", done_design_ready},
    {"stores", "Fuel and ammunition (optional)",
     "Without a tank your fuel never runs out, and without a rack your ammunition never does. Open Windows, Fuel and ammunition, click Add fuel tank, then (-2 m, 1 m); Add rack, then (0.2 m, 1 m), and Fill with... 75 mm AP. In Drive the panel then shows fuel and rounds left, and a hit on a tank or rack can start a fire.",
     "Top bar, Windows, Fuel and ammunition. A tank must sit clear of armour and engines. Add scrap bin there too: the bins hold the scrap the crew repair with.", done_has_store},
    {"cost", "What it costs",
     "Everything has a price in credits (cr): armour by weight and material (hardened steel costs twice what steel does), guns, engines, every round, each of the crew. Click the total in the top bar for the Cost window: what the money goes on, against a budget (Light 20,000, Medium 40,000, Heavy 60,000). Hover over a part or armour to see its price.",
     "A host may set a budget for a match: every design must then fit it and carry its fuel and rounds. The total is red when over the budget you aim at.", nullptr},
    {"crew", "Crew stations (optional)",
     "Your crew are people who walk inside the hull. Open Windows, Crew: each figure is where one of them stands (D driver, G gunner, L loader, C commander). The shaded floor is where they can walk, red floor is cut off. Drag a figure to move it: a loader far from his rack loads more slowly. There is one driver, one commander, and one gunner and one loader per gun.",
     "Top bar, Windows, Crew; clicking a figure opens it too. G shows or hides the floor.", nullptr},
    {"automation", "Automation: an arm between a rack and the breech (optional)",
     "A loader arm can carry the rounds instead of the loader. Open Windows, Automation, click Add loader arm and click on the floor at (1.5 m, 0.5 m). Its blue knob sets its reach: when its circle meets a rack and a breech, both light up green. This tank's breech is outside the hull, beyond the wall, out of an arm's reach: press Ctrl+Z to take the arm off again.",
     "The arms need engine power. The sample Arm-loaded casemate has one at work.", done_has_arm},
    {"doors", "A door in a wall (optional)",
     "A wall inside the hull cuts the crew off from what lies beyond. Pick Line, drag from (-1 m, 1.4 m) to (-1 m, -1.4 m), select it (V, click it), Offset it by 0.1 and paint between the lines. Then pick the Door tool (N), point at that wall and click: a door fits itself in, with the pocket it slides into. Shut, a door is armour; open, it is a gap.",
     "The mouse wheel sets its width; its label says whether the crew fit through. The sample Compartmented casemate has two.", done_has_door},
    {"wheels", "Wheels instead of tracks (optional)",
     "Wheels are quicker than tracks but carry less and burst. Pick the Wheel tool (W) and click beside a track, at (0 m, 2.4 m): with symmetry on you get a pair. Engines and running gear shows each wheel's load against what it carries, the top speed and the turning circle. This tank keeps its tracks: Ctrl+Z takes the wheels off again.",
     "Wheel tool in the Tools strip. The samples Armoured car, Wheeled carrier and Half-track run on wheels.", done_has_wheel},
    {"medbay", "A med bay (optional)",
     "Your crew can patch each other up. Pick the Med bay tool (U) and click on the floor at (1 m, 0 m): in battle a wounded man lies on it and a mate attends him, a minute from nothing to full health, and the dead are carried there and brought back. It takes two: nobody treats himself. Size and turn it in Fuel and ammunition.",
     "Med bay tool in the Tools strip. The sample Casemate with a med bay has one.", nullptr},
}};
// Names in braces, such as {forward}, are stored as they stand and are not filled in here. The
// move, shoot and switch tests need what evaluate records during a drive, so to_drive comes first.
constexpr std::array<Step, 6> drive_steps{{
    {"to_drive", "Start Drive",
     "Click Drive in the top bar. If it says it cannot, the Problems window in Design says why; the Casemate tank sample always works.",
     "Top bar, Drive.", done_in_drive},
    {"move", "Move",
     "{forward} and {back} are throttle forward and back, {left} and {right} steer. Drive about 20 metres. The camera follows you and leans toward the mouse; the wheel zooms.",
     "The scale bar at the bottom left shows how far a metre is.", done_drove_far},
    {"shoot", "Aim and fire",
     "Guns follow the mouse. Hold the left button to fire the main guns; the right button fires the machine guns. Shells take time to arrive, so lead moving targets.",
     "Shoot the enemy casemate or the hulk in the proving ground.", done_main_gun_fired},
    {"switch", "Switch shell",
     "Press {next_shell} or Tab (or click the mouse wheel) to load the next kind of shell into the main guns. Pick the right one for the job, as you learned in the range.",
     "The panel at the top left shows what each gun has loaded.", done_drive_shell_switched},
    {"hud", "Read the panel",
     "Top left: a line per gun with its reload bar and rounds left, a dot per crew member, and any damaged part. Top right: fuel and rounds. Red alarms appear under the top of the screen, quieter notices at the bottom. Broken parts stop working; your crew repair them, then the armour, as long as there is scrap. {hud} shows more (or nothing but alarms); {pause} pauses, {restart} restarts.",
     "The key line at the bottom shows keys; the left panel lists them all. Rest the pointer on a plate to see it in full.", nullptr},
    {"skirmish", "Fight bots in a skirmish",
     "In the left panel under Battle choose Skirmish, pick a map and the number of enemies, and click Start the skirmish. Bots drive and fight; hold Tab for the scores and press Esc for the menu.",
     "Leave the skirmish with the button at the top left when you have had enough.", done_skirmish_running},
}};
// The first three tests build on each other: connected, then design accepted, then in a match. The
// last two steps have no test, because they are there to be read.
constexpr std::array<Step, 5> friends_steps{{
    {"connect", "Join a game",
     "Click Multiplayer in the top bar (leave the skirmish first if you are in one). Type the server address your host gave you and your name, then click Connect. Everyone must have the same version of the game.",
     "No server? Click Host a game on this computer and let a friend join you.", done_on_a_server},
    {"pick_design", "Choose your tank",
     "In the lobby, Your design lists the design open in the designer and every saved one. The game tells you if a design cannot fight; Use this design sends it and the server confirms.",
     "Save your design first (top bar, Save) to keep it.", done_design_accepted},
    {"ready", "Get ready and start",
     "Click I'm ready. The host sets up the match (map, mode, bots, limits) and starts it once everyone is ready. If you are the host, press Start the match.",
     "Chat is on the right; talk before the fight.", done_in_a_match},
    {"match_keys", "In the match",
     "Same keys as Drive (H too), plus: hold Tab for the scores, Enter to chat (Enter sends, Esc cancels), Esc for the menu, and R twice to abandon a stuck vehicle (the first press says what it costs). When you are knocked out you get a new vehicle after a few seconds.",
     "The Help window's Controls page lists every key.", nullptr},
    {"finish", "That is everything",
     "You can design, test, drive and fight. Ideas: angle your armour so shells glance off, try a canister round against a crowd, or compare a clip with an autoloader. Good luck out there!",
     "Reopen this any time with Help in the top bar.", nullptr},
}};

// The order here fixes each step's index in the whole tour: look has 0 to 2, range 3 to 8, design
// 9 to 24, drive 25 to 30 and friends 31 to 35. Inserting a step shifts the indices after it,
// which is why saved progress holds an id and not a number.
constexpr std::array<Chapter, 5> chapter_table{{
    {"look", "1. Look around", look_steps},
    {"range", "2. Shoot a design", range_steps},
    {"design", "3. Design a tank", design_steps},
    {"drive", "4. Drive it", drive_steps},
    {"friends", "5. Play with friends", friends_steps},
}};

// Built while compiling. step_count has to equal the sum of the chapters' steps, 3 + 6 + 16 + 6 +
// 5 = 36: if it is smaller, the write past the end stops the build, and if it is larger, entries
// without a step are left at the end. The pointers lead into constant tables that last as long as
// the program.
constexpr std::array<Placed, step_count> placed_table = [] {
  std::array<Placed, step_count> out{};
  std::size_t i = 0;
  for (const Chapter& c : chapter_table)
    for (const Step& s : c.steps) out[i++] = Placed{&c, &s};
  return out;
}();

}  // namespace

std::span<const Chapter> chapters() { return chapter_table; }
std::span<const Placed> all_steps() { return placed_table; }

std::optional<Placed> step_at(std::size_t index) {
  // An index past the last step gives nothing, which go relies on to ignore such a request.
  if (index >= step_count) return std::nullopt;
  return placed_table[index];
}

// A plain search that returns the first match, so ids must be unique across all chapters. No match
// is an ordinary result: start_up uses it to detect a saved id that is not in the table.
std::optional<std::size_t> index_of(std::string_view id) {
  for (std::size_t i = 0; i < step_count; ++i)
    if (placed_table[i].step->id == id) return i;
  return std::nullopt;
}

// Adds up the sizes of the chapters before this one: chapter 2 starts at 3 + 6 = 9. A chapter
// number past the end gives the total number of steps, which step_at turns down.
std::size_t first_step_of(std::size_t chapter) {
  std::size_t at = 0;
  for (std::size_t c = 0; c < chapter && c < chapter_table.size(); ++c) at += chapter_table[c].steps.size();
  return at;
}

void Tutorial::start_up(bool picture_run) {
  // Saved progress may name a step the table does not have. Then the tour goes back to the
  // beginning and the list of done steps is emptied with it, while the introduced and dismissed
  // flags stay as they were.
  if (!index_of(progress.current)) {
    progress.current = "welcome";
    progress.done.clear();
  }
  // A picture run leaves both the open state and the saved flags alone.
  if (!picture_run) {
    // The first start ever opens the window and records that at once, so later starts follow the
    // player's own choice to keep it open or closed.
    if (!progress.introduced) {
      open = true;
      progress.introduced = true;
      progress.dismissed = false;
      save_pending = true;
    } else {
      open = !progress.dismissed;
    }
  }
  page = Page::Tutorial;
  // The real baseline is taken by the next evaluate, once there is a snapshot. Until then start
  // holds default values, and the counters it will be compared with begin again from zero.
  restage = true;
  shots_fired = samples_loaded = 0;
  start = Snapshot{};
}

// Reopens the window on the step where the player left it and keeps the done list. The baseline is
// taken anew, so what changed before the reopening does not complete the step.
void Tutorial::help() {
  open = true;
  progress.dismissed = false;
  restage = true;
  save_pending = true;
}

// Closes the window and remembers it for the next start. The current step and the done list are
// kept, so help can carry on from there.
void Tutorial::dismiss() {
  open = false;
  progress.dismissed = true;
  save_pending = true;
}

// The values go into Progress by position, so reordering its members would change their meaning
// here without an error where the types agree.
void Tutorial::restart() {
  progress = Progress{"welcome", {}, false, true};
  open = restage = save_pending = true;
}

// Puts the tour into a chosen state as if the player had got there. Staging "fire", index 5, marks
// welcome, samples, navigate, to_range and place_gun as done. An unknown id leaves the current
// step alone but still opens the window on the given page.
void Tutorial::stage(std::string_view id, Page shown) {
  open = true;
  page = shown;
  if (const auto k = index_of(id)) {
    progress.current = std::string(id);
    for (std::size_t i = 0; i < *k; ++i) progress.done.emplace_back(placed_table[i].step->id);
  }
  restage = true;
  // A staged state is not the player's own progress, so no save is asked for, and a request raised
  // earlier is dropped too.
  save_pending = false;
}

// Moves in either direction and does not touch the done list, so a step can be skipped or visited
// again without losing its mark.
void Tutorial::go(std::size_t index) {
  const auto placed = step_at(index);
  if (!placed) return;
  progress.current = std::string(placed->step->id);
  // Without restage the new step would be compared with the old step's baseline, and a shot fired
  // earlier would complete it at once.
  restage = save_pending = true;
}

// Falls back to the first step when the current id is not in the table, so the result is a valid
// index at all times.
std::size_t Tutorial::current_index() const { return index_of(progress.current).value_or(0); }

// The reference leads into a constant table and stays good after the current step changes.
const Step& Tutorial::current_step() const {
  const auto placed = step_at(current_index());
  if (!placed) {
    // The position comes from the table itself.
    std::fputs("the current step exists\n", stderr);
    std::abort();
  }
  return *placed->step;
}

// Goes by the done list alone and does not run the test again, so a step stays done even if its
// condition no longer holds.
bool Tutorial::current_done() const {
  const std::string_view id = current_step().id;
  return std::find(progress.done.begin(), progress.done.end(), id) != progress.done.end();
}

// True when the id was added, false when it was already there, so repeated calls leave a single
// entry. The id is not checked against the table, and save_pending is left alone.
bool Tutorial::mark_done(std::string_view id) {
  if (std::find(progress.done.begin(), progress.done.end(), id) != progress.done.end()) return false;
  progress.done.emplace_back(id);
  return true;
}

// Takes one snapshot. The order matters: first the baseline, then the records of distance, firing
// and turn, and the done test last, because several tests read those records.
void Tutorial::evaluate(const Snapshot& now) {
  mode = now.mode;
  // After restaging, the baseline equals the present snapshot, so tests for a change cannot pass
  // on this call unless a value is not a number. Tests of a state, such as having an engine, can
  // pass straight away.
  if (restage) {
    start = now;
    origin = now.drive_position;
    farthest = widest_turn = 0.0;
    fired_main = fired_machine_guns = false;
    restage = false;
  } else if (now.drive_position) {
    // Example: the origin is (0, 0) and the vehicle at (12, 16), so d = 20 and the move step's
    // test passes. farthest keeps the maximum, so driving back does not lower it.
    if (origin) {
      const double d = std::hypot(now.drive_position->x - origin->x, now.drive_position->y - origin->y);
      if (!std::isnan(d)) farthest = std::max(farthest, d);
    } else {
      // The first position after a time without one becomes the new origin, so the jump between
      // two drives is not counted as distance driven.
      origin = now.drive_position;
    }
  } else {
    // Leaving the drive and coming back measures afresh from the new spot.
    origin.reset();
  }
  // Latched after the restage block has cleared them, so firing seen in the very snapshot that
  // starts a step still counts for it.
  fired_main = fired_main || now.firing_main;
  fired_machine_guns = fired_machine_guns || now.firing_machine_guns;
  // std::isnan keeps a missing reading out of the record. The value must be up to date before the
  // traverse test reads it below.
  if (!std::isnan(now.turn)) widest_turn = std::max(widest_turn, now.turn);
  const Step& step = current_step();
  // The null check has to come before the call, since steps that are only read have no test.
  // Checking the done list next keeps an id from being added again on each later snapshot. The
  // current step does not move on here; that is left to go.
  if (step.done_test && !current_done() && step.done_test(now, *this)) {
    progress.done.emplace_back(step.id);
    save_pending = true;
  }
}

}  // namespace client::tutorial
