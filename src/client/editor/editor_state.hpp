#pragma once
// The designer's model of the design being edited: the design itself, what
// is derived from it, the undo and redo history of whole designs, what is
// selected or picked, the drag in progress, the grid and snapping settings.
// Every part of the client that changes the design does so through `commit`
// (one undo step) or, during a drag or a dragged number, `apply_edit` (one
// undo step when the interaction ends). Windows, the canvas and the
// application read its fields directly.
//
// The operations are defined by concern: editor_state.cpp (commit, undo,
// the rebuild, scopes), snap.cpp, pick.cpp, drawing.cpp, placing.cpp,
// deleting.cpp, bounds.cpp, moving.cpp, gizmo.cpp, resize.cpp,
// services.cpp, sketch_edits.cpp, and the fittings editors'
// rack_fix.cpp, free_floor.cpp, rack_resize.cpp, stores.cpp, medbay.cpp,
// carried.cpp, costing.cpp, automation.cpp, crew.cpp, crew_roles.cpp,
// doors.cpp, wheels.cpp, motion.cpp, and the selection's selecting.cpp,
// selection_plan.cpp, selection_moves.cpp, selection_drag.cpp,
// selection_scale.cpp, selection_offset.cpp, copying.cpp, pasting.cpp and
// paste_parts.cpp (their records are src/client/selection's).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/editor/carried.hpp"
#include "client/editor/compile_link.hpp"
#include "client/editor/compiled.hpp"
#include "client/editor/editor_id.hpp"
#include "client/editor/gizmo.hpp"
#include "client/editor/losses.hpp"
#include "client/editor/motion.hpp"
#include "client/editor/rectangle.hpp"
#include "client/editor/resize.hpp"
#include "client/editor/samples.hpp"
#include "client/editor/stores.hpp"
#include "client/editor/tool.hpp"
#include "client/selection/clipboard.hpp"
#include "client/selection/moves.hpp"
#include "client/selection/moving.hpp"
#include "client/selection/part_kind.hpp"
#include "client/selection/paste.hpp"
#include "client/selection/picked.hpp"
#include "client/selection/plan.hpp"
#include "client/selection/rescale.hpp"
#include "client/selection/selection.hpp"
#include "client/sketch/scope.hpp"
#include "sim/core/result.hpp"
#include "sim/design/design.hpp"

namespace sim {
struct CrewLayout;
}

namespace client {

struct ClearPlan;
enum class ConstraintKind : std::uint8_t;
struct FreeSpot;
struct OfferedFor;
struct RackFix;
struct RackFixes;
struct RackResize;
struct SketchInfo;
struct SketchPick;
struct StationRow;
namespace sketch {
struct ScopePieces;
}

// A mount's range of motion being dragged on the canvas.
struct MotionDrag {
  std::size_t mount = 0;
  MotionRange range;

  bool operator==(const MotionDrag&) const = default;
};

// An automation handle being dragged: one of a loader arm's handles, or a
// point of a rail, with what it held when the drag began.
struct MachineDrag {
  struct ArmHandle {
    std::size_t arm = 0;
    std::uint8_t handle = 0;
    sim::LoaderArm start;
    bool operator==(const ArmHandle&) const = default;
  };
  struct RailPoint {
    std::size_t rail = 0;
    std::size_t point = 0;
    sim::Vec2 start;
    bool operator==(const RailPoint&) const = default;
  };
  std::variant<ArmHandle, RailPoint> value;

  // The arm, the rail or its point no longer exists.
  bool names_nothing_in(const sim::Blueprint& design) const;

  bool operator==(const MachineDrag&) const = default;
};

// A door's width handle being dragged.
struct DoorDrag {
  std::size_t door = 0;
  std::uint8_t handle = 0;

  bool operator==(const DoorDrag&) const = default;
};

class EditorState {
 public:
  // At most this many designs in the undo and redo lists together.
  static constexpr std::size_t max_undo = 200;

  sim::Blueprint design;              // always normalised (ids unique per scope, sketches pruned)
  Compiled compiled;                  // derived from `design`; rebuilt after every change
  std::uint64_t revision = 0;         // raised at every rebuild; caches compare it
  std::deque<sim::Blueprint> undo_stack;   // earlier designs, oldest first
  std::vector<sim::Blueprint> redo_stack;  // designs undone, the most recently undone last
  // One flag per step of each list: the step is a replacement (New, Load, a
  // sample), whose undo and redo bring back the name with the design.
  std::deque<bool> undo_replaces;
  std::vector<bool> redo_replaces;
  // Which design is edited: raised whenever another design takes the place
  // of the one shown (a replacement, or the undo or redo of one); edits and
  // their undo keep it. What is kept of a design compares it.
  std::uint64_t lineage = 0;
  std::optional<sim::Blueprint> drag_start;  // the design as the open interaction began; present exactly while one is open
  std::vector<sim::MountState> mount_states;  // per compiled mount, as the canvas draws it
  std::vector<std::optional<double>> mount_aims;  // per compiled mount: the bearing it is turning to (hull frame)
  Scope scope;                        // what is being edited
  std::optional<std::size_t> mount;   // the selected mount; with a turret scope the one it is shown through
  std::optional<std::size_t> gun;     // the selected gun slot of the turret of `mount`
  std::optional<MotionDrag> motion_drag;
  Selection selection;                // the multi-part selection
  std::optional<SelDrag> sel_drag;    // the drag of the live selection in progress
  std::optional<Clipboard> clipboard;  // what was copied last; replaced by each copy
  std::optional<std::size_t> station;     // the selected crew station
  std::optional<std::size_t> rail_point;  // the selected point of the rail held in `part`
  std::optional<MachineDrag> machine_drag;
  std::optional<PartDrag> part_drag;  // the drag of one part in progress
  std::optional<DoorDrag> door_drag;
  std::optional<ResizeDrag> resize_drag;  // a size handle being dragged
  std::optional<std::pair<FittingKind, std::size_t>> part;  // the selected fitting
  std::optional<std::string> pending_note;  // a sentence for the status line; the application takes it
  // What the last finished edit did beyond what its own path says, for the
  // status line: the mounts' turn it narrowed (editor::narrowed_turns), and
  // for the edits that move what they were not pointed at (a typed
  // dimension, a parameter, a drag, a typed size) the armour lost and the
  // parts and problems left (editor::losses); the application takes it at
  // the end of the frame.
  std::optional<std::string> edit_note;
  // The same in few words, for a status line with little room
  // (editor::losses_shorter); set whenever edit_note is.
  std::optional<std::string> edit_note_shorter;
  // The part the status line names, that line, and the part's record as the
  // line named it ("Med bay 'm' placed at (-0.70 m, 0.70 m)"): a line about
  // a part that was renamed, moved, resized or removed since is no longer true.
  struct SaidPart {
    Picked part;
    std::string line;
    std::string record;  // design-file form
  };
  std::optional<SaidPart> said_part;
  // What the last undo or redo changed, for the status line: the words the
  // step was made with ("Circle added"), else the change journal's
  // ("rack 1 / length 0.6 → 0.5").
  std::string stepped;
  // The words of each step of the two lists, in step with them: what the
  // status line said of the edit when it was made (its first sentence);
  // empty for a step that nothing named.
  std::deque<std::string> undo_words;
  std::vector<std::string> redo_words;
  // Raised by every new undo step, so that what a frame did can be named
  // once the frame has said it (`name_steps`).
  std::uint64_t steps_made = 0;
  // The compiled mounts as the open interaction began: present from its first step.
  std::optional<std::vector<sim::CompiledMount>> drag_mounts;
  // The compiled design as the open interaction began (its crew layout
  // shared with it), for what the interaction cost: present from its first step.
  std::shared_ptr<const sim::Vehicle> drag_vehicle;
  double grid_step = 0.1;     // m; grid spacing for snapping
  double track_width = 0.45;  // m; of every track the Track tool draws
  double snap_radius = 0.0;   // m; the canvas sets it to its pick radius every frame
  bool grid_snap = true;      // points fall back to the grid when no candidate is near
  bool symmetry = false;      // drawing and placing also make the mirror image about y = 0
  // The fittings editors' caches, each for one revision; asking is not an
  // edit. A handle handed out stays valid after the cache moves on.
  struct RackFixCache {
    std::shared_ptr<const RackFixes> fixes;
    std::uint64_t revision = 0;
    std::uint64_t editor = 0;  // the id of the editor the fixes were offered by (a copy has its own)
  };
  struct PlanCache {
    std::shared_ptr<const ClearPlan> plan;
    std::uint64_t revision = 0;
    std::size_t mount = 0;
    MotionRange range;
  };
  mutable RackFixCache rack_fix_cache;
  mutable PlanCache plan_cache;
  // The sketch information of one revision and scope.
  struct SketchCache {
    std::shared_ptr<const SketchInfo> info;
    std::uint64_t revision = 0;
    Scope scope;
  };
  mutable SketchCache sketch_cache;
  // Whether each problem of one revision has a fix of its own (cut or move):
  // -1 not yet asked, 0 no, 1 yes.
  struct FixableCache {
    std::vector<std::int8_t> known;
    std::uint64_t revision = 0;
  };
  mutable FixableCache fixable_cache;
  EditorId id;  // ties the rack fixes it offers to this editor
  // Where the rebuild's compile is done (compile_link.hpp); none: on the spot.
  CompileLink compiles;
  // The compile of the design being done away from the frame: `compiled`
  // is still the last one adopted, and the windows say they are updating.
  // Present from the rebuild that asked for it until it is adopted.
  struct PendingCompile {
    std::uint64_t revision = 0;  // asked at
    bool invalidate_only = false;  // every change since was an `invalidate`
  };
  std::optional<PendingCompile> compiling;

  explicit EditorState(sim::Blueprint start);

  // ---- The compile (editor_state.cpp) ----
  // One rule for every change of the design (commit, a drag's step, undo,
  // redo, New, Load, a sample, invalidate): the rebuild raises `revision`
  // and puts the design's own indices right at once, and asks for the
  // compile; done away from the frame, it is adopted when it comes (the
  // frame's first step takes it, or a path that must read it waits for
  // it): `compiled` replaced, `revision` raised again, the mount states
  // and the scope and selection put right as the rebuild on the spot does.
  // Whether the compile of the design is still to come.
  bool compile_pending() const { return compiling.has_value(); }
  // Adopts the compile being done if it has come; whether it did.
  bool take_compile();
  // The compile of the design as it stands now: the one being done waited
  // for (or done on the spot when nothing will come of it). Every path that
  // reads the compile against the design at once calls it first: a commit
  // (its turn note), the end of a drag and the edits that account for what
  // they lost (editor::losses), a save, a drive, a benchmark, a test.
  const Compiled& settled();
  // The match server's check of the design, worked out with its compile
  // away from the frame; none when it was compiled on the spot (the
  // Problems window then works it out itself). Whether it is still to come.
  std::optional<DesignCheck> design_check() const;
  bool checking_server() const;

  // ---- Changing the design (editor_state.cpp) ----
  // The way every finished edit enters: one undo step; false (and no step)
  // when the design did not change after normalising, or holds a number
  // that is not finite (it could never be saved and read back).
  bool commit(sim::Blueprint next);
  // Another whole design in place of this one, as one undo step of its own
  // that brings back the replaced design's name; false as for a commit.
  bool replace(sim::Blueprint next);
  // The way every step of a drag enters: no undo step while an interaction
  // is open (the step comes when it ends); otherwise a commit.
  bool apply_edit(sim::Blueprint next);
  // apply_edit, saying why it refused: none when the edit went in, else
  // "it would change nothing" or "the design holds a number that is not finite".
  std::optional<std::string_view> try_edit(sim::Blueprint next);
  // Closes the open interaction: one undo step when it changed more than the name.
  void end_interaction();
  void push_undo(sim::Blueprint old, bool replaces = false);
  // Names the newest undo step with the status line's words when steps were
  // made since `since` (a count of `steps_made`) and the line said
  // something new meanwhile (`said`): what every shell calls at the end of
  // its frame. The words are the line's first sentence, before "; " or ". ".
  void name_steps(std::uint64_t since, std::string_view status, bool said);
  // Adds to edit_note what the edit from `before` (compiled to `was`) did to the turn of the mounts.
  void note_turns(const sim::Blueprint& before, std::span<const sim::CompiledMount> was);
  // Adds to edit_note what the design compiled now lost against `was`
  // (editor::losses): every edit path that moves what it was not pointed
  // at calls it once its step is in.
  void note_losses(const editor::EditFacts& was);
  // Appends a sentence to edit_note, after "; " when it holds one already,
  // and its shorter form (the sentence itself when none is given) to
  // edit_note_shorter.
  void add_note(std::string note, std::string shorter = "");
  // Sets the status line to a line that names the part, remembering both (said_part.cpp).
  void say_part(std::string& status, std::string line, Picked part);
  // After a change of the design: a status line still showing a line that
  // names a part edited or removed since becomes `instead`. Whether it did.
  bool check_said_part(std::string& status, std::string_view instead);
  // Rebuilds what is derived from the design (the compiled design, and the
  // revision the caches compare), with no comparison and no undo step; the
  // mounts keep the angles they are shown at. What a cancelled part drag
  // runs once the design is put back.
  void invalidate();
  // Undo and Redo: close the interaction, empty the selection, then step back
  // (forward) one design, keeping the current name, except across a
  // replacement, which brings the name back with the design. False when
  // there was nothing to step to.
  bool undo();
  bool redo();
  void new_design();
  void load_sample(Sample sample);
  // Renames in place: no normalising, no step, no rebuild. The compiled
  // vehicle takes the name too, so that what is made of it (a drive) is
  // named as the design is now.
  void set_name(std::string name);
  // Applies the change to turret `index` of a copy and passes it to apply_edit.
  bool edit_turret(std::size_t index, const std::function<void(sim::Turret&)>& change);

  void reset_mount_states();
  void fix_scope();
  void fix_selection();
  // The compiled shape of the current scope (the hull's, or the turret's).
  const sim::Hull& scope_hull() const;
  // Hull frame to the frame of the scoped turret, through `mount`, and back.
  sim::Vec2 to_scope(sim::Vec2 p) const;
  sim::Vec2 scope_to_hull(sim::Vec2 p) const;

  // ---- The selection (src/client/selection) ----
  // selecting.cpp: what is selected, and selecting.
  // The selection's scope is the current one and it holds something.
  bool selection_live() const;
  // Drops from the selection what no longer exists (nodes are kept).
  void fix_armour_selection();
  // The nodes and the ends of the selected lines and arcs, scope frame.
  std::vector<sim::Vec2> main_points(const Selection& sel) const;
  // The selected part as a pick (a gun through `mount`, in a turret scope).
  std::optional<Picked> sel_part_picked(SelPart part) const;
  // Makes the selection the current scope's; a single part other than a
  // mount becomes the ordinary pick instead.
  void set_selection(Selection next);
  // Empties the selection and ends its drag.
  void clear_selection();
  // What the live selection holds, or 1 for a single pick in the hull.
  std::size_t selection_count() const;
  // "2 lines, 1 arc, 3 racks"; none when the selection is not live.
  std::optional<std::string> selection_summary() const;
  std::size_t select_all();
  // The corner, line or arc of the scope's drawing under the point (hull frame).
  std::optional<ArmourPick> pick_armour(sim::Vec2 point, double radius) const;
  // Makes the pick the selection; extending, toggles it in the live selection.
  void click_armour(const ArmourPick& pick, bool extend);
  // Adds the part to the selection, or takes it out.
  void toggle_part(const Picked& part);
  // Selects what the box (hull frame, edges included) holds; the count.
  std::size_t select_in_rect(sim::Vec2 a, sim::Vec2 b, bool extend);
  // Whether the point lies on something of the live selection.
  bool is_selected_at(sim::Vec2 point, double radius) const;
  // The live selection and what goes along with it, as the canvas draws it.
  std::optional<SelectionView> selection_view() const;
  // selection_plan.cpp: what a change of the live selection takes along; none when it is not live.
  std::optional<Plan> selection_plan(bool regions = false) const;
  bool selection_can_turn() const;
  // The snap points that stay put while the plan moves, scope frame.
  std::vector<sim::Vec2> static_snaps(const Plan& plan) const;
  // The centres of the selected full circles.
  std::vector<sim::Vec2> full_circle_centres(const Selection& sel) const;
  // selection_moves.cpp: rigid moves of the selection, one undo step each.
  // A hull-frame map as the same motion in the scope's frame.
  Affine motion_in_scope(const Affine& hull_map) const;
  // The centre of turns and flips, scope frame; snapped to the grid unless one point.
  std::optional<sim::Vec2> anchor_of(const Selection& sel) const;
  // Moves the live selection by the map (scope frame) as one undo step;
  // false when refused (the reason, if any, in `pending_note`) or unchanged.
  bool move_selection_once(const Affine& map);
  // Hands the moved stores and parts to the turrets or the hull in `next`; the refusal.
  std::optional<std::string> settle_sel_next(sim::Blueprint& next, std::span<const sim::Content> stores,
                                             std::span<const SelPart> others);
  bool flip_selection(bool left_right);
  // Starts a drag of the live selection (pointer in the hull frame).
  bool begin_selection_drag(Handle mode, sim::Vec2 pointer, bool grab);
  // Starts a free drag of the whole selection, grabbed on its body.
  bool grab_selection(sim::Vec2 pointer);
  // selection_drag.cpp: the selection drag's steps and end, the selection's gizmo, turning and nudging.
  bool selection_step(sim::Vec2 pointer, bool snap);
  void end_selection_drag();
  std::optional<Gizmo> selection_gizmo(double s) const;
  bool turn_selection_by(double degrees);
  bool nudge_selection(std::int32_t dx, std::int32_t dy);
  // selection_scale.cpp: scaling the selection.
  // The live selection's box (min, max), scope frame; none for a point or less.
  std::optional<std::pair<sim::Vec2, sim::Vec2>> scale_box() const;
  std::vector<ScaleHandle> scale_handles() const;
  std::optional<ScaleDrag> begin_scale(std::int8_t hx, std::int8_t hy);
  void drag_scale(ScaleDrag& drag, sim::Vec2 pointer, bool uniform, bool from_centre, bool snap);
  // The release: cleaned, what it left behind settled, one undo step.
  void end_scale(const ScaleDrag& drag);
  // The design and the selection back as they were when the drag began; no undo step.
  void cancel_scale(const ScaleDrag& drag);
  // Settles what a move or scale left behind on the current design; false when refused.
  bool settle_sel_drops(std::span<const sim::Content> stores, std::span<const SelPart> others);
  // A typed scale about the box's middle as one undo step: what it did, or the refusal.
  sim::Result<std::string> scale_selection(double sx, double sy);
  // selection_offset.cpp: the selected lines copied at a typed distance, as one sketch edit.
  sim::Result<std::string> offset_selection(std::string_view distance);
  // copying.cpp: the summary, or none when there was nothing to copy (the clipboard kept).
  std::optional<std::string> copy_selection();
  std::optional<Clipboard> clip_of_selection() const;
  // pasting.cpp, paste_parts.cpp: the clipboard with its anchor at the target (hull frame).
  std::optional<PasteReport> paste_clip(const Clipboard& clip, sim::Vec2 target);
  std::optional<PasteReport> duplicate_selection();

  // ---- Snapping (snap.cpp) ----
  // Hull-frame point to a point of the current scope's frame.
  sim::Vec2 snap(sim::Vec2 point, double radius) const;
  // Hull frame in and out, the hull's candidates.
  sim::Vec2 snap_hull(sim::Vec2 point, double radius) const;
  // A dragged part's proposed position (its own frame) snapped with
  // `snap_radius`, the part itself left out of the candidates.
  sim::Vec2 snap_free(const Picked& dragged, sim::Vec2 point) const;

  // ---- Picking (pick.cpp) ----
  std::optional<Picked> pick(sim::Vec2 point, double radius) const;
  std::optional<LineOrArc> pick_near(sim::Vec2 point, double radius) const;
  std::optional<std::pair<FittingKind, std::size_t>> pick_part(sim::Vec2 point) const;
  std::optional<LineOrArc> mirror_of_pick(LineOrArc picked) const;
  bool select_picked(std::optional<Picked> picked);
  std::optional<Picked> picked() const;

  // ---- Drawing (drawing.cpp); points in the scope's frame unless said ----
  bool add_line(sim::Vec2 a, sim::Vec2 b);
  bool add_arc(const sim::StructArc& arc);
  // Hull frame; the indexes of the tracks added.
  std::vector<std::size_t> add_track(sim::Vec2 a, sim::Vec2 b, double width);
  // Hull frame.
  bool paint(sim::Vec2 point, sim::MaterialId material);
  bool erase_near(sim::Vec2 point, double radius);
  // Four lines (and the mirror copy under symmetry) with the constraints
  // that keep them a rectangle and the typed sizes' dimensions, as one step:
  // the sentence for the status line, or the refusal.
  sim::Result<std::string> add_rectangle(const RectangleRequest& request);

  // ---- Placing (placing.cpp); points in the hull frame ----
  std::size_t add_mount(sim::Vec2 pivot);
  std::optional<std::size_t> add_mount_of(std::size_t turret, sim::Vec2 pivot);
  // Appends mount k's mirror twin (with its contents) unless it lies on the axis.
  static void push_mirrored_mount(sim::Blueprint& design, std::size_t k);
  std::size_t add_engine(sim::Vec2 point);
  void add_gun(std::size_t turret);

  // ---- Deleting (deleting.cpp) ----
  bool delete_picked();
  bool remove_engine(std::size_t index);
  bool remove_track(std::size_t index);
  bool remove_mount(std::size_t index);
  bool remove_gun(std::size_t turret, std::size_t slot);
  bool remove_shell(std::string_view name);
  // The fittings' own removals: one undo step each, the selected part kept valid.
  bool remove_station(std::size_t index);
  bool remove_tank(std::size_t index);
  bool remove_rack(std::size_t index);
  bool remove_arm(std::size_t index);
  bool remove_rail(std::size_t index);
  bool remove_wheel(std::size_t index);
  bool remove_door(std::size_t index);
  bool remove_medbay(std::size_t index);
  bool remove_scrap_bin(std::size_t index);

  // ---- Bounds (bounds.cpp) ----
  std::optional<std::pair<sim::Vec2, sim::Vec2>> bounds() const;
  bool part_on_axis(const Picked& picked) const;

  // ---- Moving (moving.cpp); pointers in the hull frame ----
  bool begin_move(Handle handle, sim::Vec2 pointer);
  std::optional<PartDrag> start_drag(Handle handle, sim::Vec2 pointer) const;
  std::optional<sim::Vec2> part_anchor_hull(const Picked& picked) const;
  bool drag_move(sim::Vec2 pointer, bool snap);
  void settle_drag(const PartDrag& drag);
  void end_move();
  bool cancel_move();
  std::optional<Handle> dragging() const;

  // ---- The gizmo, turning and nudging (gizmo.cpp); s in points per metre ----
  std::optional<Gizmo> gizmo(double s) const;
  std::optional<Handle> hit_handle(sim::Vec2 pointer, double s) const;
  bool turn_selected(double degrees);
  bool nudge(std::int32_t dx, std::int32_t dy);

  // ---- Sizing (resize.cpp, resize_drag.cpp, typed_size.cpp, size_figures.cpp) ----
  // The selected part that size handles and typed sizes apply to; while a
  // resize drag lasts, the dragged part.
  std::optional<std::pair<Picked, PartKind>> sizable() const;
  // The part's mirror twin, only while `symmetry` is on.
  std::optional<Picked> find_twin(const Picked& part) const;
  // The sizable part's handles for a view of `s` points per metre.
  std::optional<SizeHandles> size_handles(double s) const;
  std::optional<GunFrame> gun_frame(std::size_t mount, std::size_t slot) const;
  // Starts a resize drag of the sizable part by one of its handles; false
  // when a drag lasts or the handle does not fit the part.
  bool begin_resize(SizeHandle handle, sim::Vec2 pointer);
  // Ends the resize drag as one undo step; the sentence for the status line.
  std::optional<std::string> end_resize();
  // A step of the resize drag to the pointer (hull frame); true when the design changed.
  bool resize_move(sim::Vec2 pointer, const DragKeys& keys);
  // What one proposed state of the drag would bring.
  Trouble drag_trouble(ResizeDrag& drag, const ResizeDrag::State& state, bool about_centre) const;
  std::optional<ResizeView> resize_view() const;
  // Forwards a pointer move to the drag that lasts, with the keys held.
  bool drag_move_keys(sim::Vec2 pointer, const DragKeys& keys);
  // A typed size: the status sentence, or the refusal.
  sim::Result<std::string> type_part_size(SizeDim dim, std::string_view text);
  std::optional<double> size_value(const Picked& part, SizeDim dim) const;
  std::optional<std::string> size_text(const Picked& part, SizeDim dim) const;
  std::string size_part_name(const Picked& part) const;
  std::vector<SizeFigure> size_figures(const Picked& part) const;
  // What a size change brings to the new design over the start: placement
  // troubles and new problems are hard, new warnings soft.
  Trouble size_troubles(const sim::Blueprint& next, const sim::Blueprint& start, std::span<const Picked> parts,
                        std::span<const IssueKey> start_problems, std::span<const IssueKey> start_warnings,
                        std::span<const std::size_t> fed_guns, std::string_view name) const;
  // The guns whose autoloader draws from the rack, in the compiled vehicle.
  std::vector<std::size_t> autoloaders_fed_by(std::size_t rack) const;
  // A typed length (a bare number in a turret means millimetres) and its metres.
  std::string length_text(std::string_view text) const;
  sim::Result<double> typed_length(std::string_view text) const;

  // ---- Services (services.cpp) ----
  bool save_shell(const sim::ShellDesign& shell);
  std::string mount_label(std::size_t index) const;
  static std::string fresh_mount_name(std::span<const sim::Mount> mounts);
  static std::vector<double> mount_angles(std::span<const sim::MountState> states);
  void set_mount_angle(std::size_t index, double angle);
  void aim_mounts_at(sim::Vec2 point);
  bool edit_mount(std::size_t index, const std::function<void(sim::Mount&)>& change);
  bool set_mount_design(std::size_t index, std::size_t turret);
  bool fix_issue(std::size_t index);
  // Whether problem `index` of the compiled design has a fix of its own
  // (sim::blueprint::can_fix), asked once per revision: a held mount's is a
  // search the Problems window would otherwise make every frame.
  bool can_fix_issue(std::size_t index) const;

  // ---- The sketch (sketch_edits.cpp) ----
  // The edited design with the scope's sketch re-solved after the edit from
  // `before`, the solve starting from `wanted`'s pieces when given; none
  // when the sketch cannot hold (the edit is then dropped).
  static std::optional<sim::Blueprint> settle_edit(Scope scope, const sim::Blueprint& before,
                                                   const sim::Blueprint* wanted, sim::Blueprint design);
  // The selection with each selected corner kept on the piece end it sat on
  // from `before` to `after`; unchanged when a piece was added or removed.
  static Selection followed_selection(const Selection& selection, const sim::Blueprint& before,
                                      const sim::Blueprint& after);
  // New constraints and dimensions into the scope's sketch of `next`,
  // re-solved, what the sketch already implies dropped, committed as one
  // undo step: how many were kept, or the refusal.
  sim::Result<std::size_t> install_items(sim::Blueprint next, std::vector<sim::Constraint> constraints,
                                         std::vector<sim::Dimension> dimensions);
  // A length as a dimension is written in the scope: "{} mm" in a turret, "{} m" in the hull.
  std::string dimension_text(double metres) const;

  // Constraints from the selection (sketch_constraints.cpp). The constraints
  // the selection stands for in that kind, or "{}: select {}" with what to select.
  sim::Result<std::vector<sim::Constraint>> constraints_for_selection(ConstraintKind kind) const;
  // Adds them through install_items: "Horizontal constraint added", "3
  // coincident constraints added", or the refusal.
  sim::Result<std::string> constrain(ConstraintKind kind);
  // Dimensions and parameters (sketch_dimensions.cpp).
  // The current scope's sketch; an empty one for a turret the design lacks.
  const sim::Sketch& scope_sketch() const;
  // The analysis and values of the current scope, built once per revision and scope.
  std::shared_ptr<const SketchInfo> sketch_info() const;
  // A dimension of the measure at its current value, its label where the
  // point (hull frame) is: its index, or the refusal.
  sim::Result<std::size_t> add_dimension(const sim::Measure& measure, sim::Vec2 point);
  // A typed value (a bare number in a turret means millimetres), the
  // drawing re-solved to it as one undo step, what stands on the walls it
  // moved following them (follow::walls): the words of what followed,
  // stayed or was dropped (empty when nothing), or the refusal.
  sim::Result<std::string> set_dimension_value(std::size_t index, std::string_view text);
  // "fx: R 1.25 m", "Ø 300 mm", "45°"; "?" without a value; "" for no such dimension.
  std::string dimension_label(std::size_t index) const;
  // The label without its formula mark, as a sentence gives the value:
  // "R 1.25 m" where the canvas reads "fx: R 1.25 m".
  std::string dimension_value_label(std::size_t index) const;
  // A parameter "p{}" of value 1 as one undo step: its index.
  std::size_t add_parameter();
  // Renames (in every formula too) and sets a parameter, re-solving every
  // scope whose dimension values change with what stands on their moved
  // walls, as one undo step: the words of set_dimension_value, or the
  // refusal.
  sim::Result<std::string> set_parameter(std::size_t index, std::string_view name, std::string_view value);
  // Picking sketch pieces (sketch_picks.cpp); pointers in the hull frame.
  std::optional<SketchPick> pick_sketch(sim::Vec2 pointer, double radius) const;
  // The measure a click would add for the picks so far and the pointer; none.
  std::optional<sim::Measure> propose_dimension(std::span<const SketchPick> picks, sim::Vec2 pointer) const;

  // ---- Fittings editors: racks, stores, turrets' contents, costing, arms
  // and rails, crew, doors, med bays, wheels, clear paths of motion ----
  // Rack fixes (rack_fix.cpp, free_floor.cpp, rack_resize.cpp). The fixes of
  // every problem and warning, worked out once per revision and never
  // during a drag (empty lists then).
  std::shared_ptr<const RackFixes> rack_fixes() const;
  // Whether this revision's fixes are worked out, so rack_fixes() answers at once.
  bool rack_fixes_known() const;
  // Fixes worked out elsewhere (a search on a copy, windows/fix_search.hpp)
  // taken as this revision's own when they were offered for this editor at
  // this revision; whether they were.
  bool take_rack_fixes(std::shared_ptr<const RackFixes> fixes, const OfferedFor& offered) const;
  // The fixes of one problem or warning, best first; empty for an issue they do not answer.
  std::vector<RackFix> fixes_for(const sim::Issue& issue) const;
  std::vector<RackFix> misfit_fixes(std::size_t rack, const sim::Issue& issue) const;
  std::vector<RackFix> stow_fixes(std::size_t mount, const sim::Issue& issue) const;
  // Whether the fix, applied to a copy, changes it and brings no new problem
  // (and, with an issue, makes that issue go).
  bool tried(const RackFix& fix, const sim::Issue* issue) const;
  // Applies a fix this editor offered for the design it holds now, as one
  // undo step; a fix from another editor or an earlier revision is refused
  // (with a sentence in `pending_note`). Whether a step was made.
  bool apply_fix(const RackFix& fix);
  // A new rack for the (gun, round) pairs on free floor near the target.
  std::optional<RackFix> rack_on_free_floor(std::span<const std::pair<std::size_t, sim::Shell>> pairs,
                                            sim::Vec2 target) const;
  // Where a rack of that size could stand (open floor, clear of the other
  // stores, the crew and the turrets' turning circles), nearest the target first.
  std::vector<FreeSpot> free_spots(double length, double width, sim::Vec2 target) const;
  // The smallest resize of the rack that takes the round, or why none.
  sim::Result<RackResize> resize_rack_for(std::size_t rack, const sim::ShellDesign& shell) const;
  // Each rack holding none of the round, with its resize or why none.
  std::vector<std::pair<std::size_t, sim::Result<RackResize>>> racks_to_resize(const sim::ShellDesign& shell) const;

  // Stores (stores.cpp, medbay.cpp). A fuel tank, rack, scrap bin or med
  // bay of its default size at the point (hull frame), with its twin under
  // symmetry, as one step: its index; none when a turret's edge refuses it
  // (the sentence is in `pending_note`).
  std::optional<std::size_t> add_store(StoreKind kind, sim::Vec2 point);
  std::size_t add_medbay(sim::Vec2 point);
  std::optional<std::pair<FittingKind, std::size_t>> pick_store(sim::Vec2 point) const;
  // How many more rounds of that name fit the rack as it is loaded.
  std::optional<std::uint32_t> room_for(std::size_t rack, std::string_view round) const;
  // Drops the rack's lines of rounds the design no longer knows.
  void drop_unknown_rounds(std::size_t rack);
  // ". Still loaded in rack {}: see Problems" for a removed round some rack still names.
  std::string removed_shell_note(std::string_view round) const;
  std::vector<sim::Gun> design_guns() const;

  // What the turrets carry (carried.cpp). Hands each content to the turret
  // whose outline holds it, or to the hull; the sentences for the player,
  // or the refusal of one that straddles a turret's edge.
  sim::Result<std::vector<std::string>> settle(sim::Blueprint& work, std::span<const sim::Content> contents) const;
  // After adding or placing: settles the contents on the working copy and
  // notes the hull parts lying inside a turret; the refusal, or none (the
  // sentences then in `pending_note`).
  std::optional<std::string> settle_next(sim::Blueprint& work, std::span<const sim::Content> contents,
                                         std::span<const Picked> parts);
  // After a move: settles the moved contents on the current design; a
  // refusal puts the design from the start of the drag back. Leaves the
  // sentences in `pending_note`; false when the move was refused.
  bool settle_moved(std::span<const sim::Content> contents, std::span<const HullOutline> outlines);
  // The moved parts as contents to settle and hull outlines to note.
  static std::pair<std::vector<sim::Content>, std::vector<HullOutline>> drop_parts(const sim::Blueprint& design,
                                                                               std::span<const Picked> parts);
  // "Inside turret '{}', but {}: it stays a part of the hull" for a hull part
  // lying wholly inside a turret; none otherwise.
  static std::optional<std::string> cannot_carry_note(const sim::Blueprint& design, std::string_view kind,
                                                      std::span<const sim::Vec2> points);
  std::string content_name(sim::Content content) const;
  std::string content_name_in(const sim::Blueprint& design, sim::Content content) const;
  std::vector<std::pair<sim::Content, std::string>> turret_contents(std::size_t mount) const;
  // One angle per mount: its rest angle, or its state's while live angles
  // are wanted or the Traverse tool is held.
  std::vector<double> shown_angles(bool live, Tool tool) const;

  // Loader arms and rails (automation.cpp).
  std::size_t add_arm(sim::Vec2 point);
  void move_arm(std::size_t index, sim::Vec2 point);
  void rename_arm(std::size_t index, std::string_view name);
  void set_arm_reach(std::size_t index, double reach);
  // "Arm '{}' is now {}"; none when the class is the arm's already.
  std::optional<std::string> set_arm_class(std::size_t index, sim::ArmClass arm_class);
  void set_arm_arc(std::size_t index, double facing_degrees, bool limited, double arc_degrees);
  bool set_rail_stops(std::size_t index, std::span<const double> stops);
  // Whether the design changed, and the new point's index.
  std::pair<bool, std::size_t> insert_rail_point(std::size_t index, sim::Vec2 point);
  std::optional<std::size_t> selected_rail_point() const;
  std::optional<std::size_t> pick_rail(sim::Vec2 point, double radius) const;

  // Crew stations and roles (crew.cpp, crew_roles.cpp).
  bool move_station(std::size_t index, sim::Vec2 point);
  // Selects the station nearest the point (taking the automatic ones first
  // when the design has none of its own); its index.
  std::optional<std::size_t> take_station_at(sim::Vec2 point, double radius);
  std::optional<std::size_t> selected_station() const;
  std::vector<StationRow> station_rows(const sim::CrewLayout* layout) const;
  std::vector<std::string> doubled_role_notes() const;
  // Makes the extra stations of every doubled role spares, as one step; how many.
  std::size_t make_spares();
  // The status sentence; none when the station has the role already.
  std::optional<std::string> assign_role(std::size_t index, const sim::CrewRole& role);

  // Doors, med bays and wheels (doors.cpp, wheels.cpp).
  void slide_door(std::size_t index, double distance);
  std::optional<std::size_t> selected_door() const;
  // Whether a wheel was added, and its index.
  std::pair<bool, std::size_t> add_wheel(sim::Vec2 point, double diameter, double width);
  static std::string wheel_label(std::span<const sim::Wheel> wheels, std::size_t index);

  // Clear paths of motion (motion.cpp).
  std::optional<MotionRange> motion_range(std::size_t mount) const;
  // Drags one end of the mount's range (`increasing`: the end on the side
  // of increasing angle) to the pointer's bearing, in whole degrees.
  void drag_motion_end(std::size_t mount, bool increasing, sim::Vec2 point);
  std::shared_ptr<const ClearPlan> clear_path_plan(std::size_t mount) const;
  // The plan clear_path_plan would hand out without working it out: the
  // cached one when it is for this revision, mount and range, else none.
  std::shared_ptr<const ClearPlan> known_clear_plan(std::size_t mount) const;
  // A plan worked out elsewhere (a fresh editor of a copy of the design,
  // windows/plan_search.hpp) becomes the cached one when it is for this
  // revision; whether it did.
  bool take_clear_plan(std::shared_ptr<const ClearPlan> plan, std::uint64_t revision, std::size_t mount,
                       MotionRange range);
  // Commits the plan's cut as one step; whether a step was made (with
  // nothing to cut, a sentence in `pending_note`).
  bool clear_motion_path(std::size_t mount);

 private:
  // The single pick as the selection's entries, when no selection is live
  // (a gun only when the clicked part is a gun of the same mount).
  std::vector<SelPart> carried_pick(const std::optional<Picked>& clicked) const;
  // The selection's paste steps (paste_parts.cpp).
  void paste_parts(sim::Blueprint& work, const Clipboard& clip, std::span<const Affine> maps, Selection& picked,
                   PasteReport& report);
  // Derived data, revision, mount states, scope, selection and armour selection.
  void rebuild();
  // The rebuild's steps (`invalidate_only`: as invalidate, which keeps the
  // mounts' angles and leaves scope and selection): asking for the compile,
  // and adopting it.
  void compile_design(bool invalidate_only);
  void adopt(Compiled next, bool invalidate_only);
  // Adopts the compile being done once it comes, waiting until the
  // deadline (or as long as it takes); done here when nothing will come of it.
  bool take_compile(std::optional<std::chrono::steady_clock::time_point> deadline, bool forever);
  // The compile adopted last came from the service as this: its server check.
  std::optional<CompileAsked> checked_as_;
  std::uint64_t checked_at_ = 0;  // the revision it was adopted at
  // Undo (from the undo list to the redo list) or Redo (the other way).
  template <class From, class To, class FromFlags, class ToFlags, class FromWords, class ToWords>
  bool step_history(From& from, To& to, FromFlags& from_replaces, ToFlags& to_replaces, FromWords& from_words,
                    ToWords& to_words, std::string_view label);
  bool commit_step(sim::Blueprint next, bool replaces);
  // Replaces the design by `back` (with the current name) when it differs,
  // with the full rebuild; what cancelling and refused moves do.
  void restore(sim::Blueprint back);
  // Removes entry `index` of a fitting list as one step and keeps `part` valid.
  bool remove_fitting(FittingKind kind, std::size_t index);
  bool delete_selection();
  // One step of a part drag, and its turn or nudge counterpart.
  bool part_step(sim::Vec2 pointer, bool snap);
  bool one_step(const PartDrag& drag, std::optional<sim::Vec2> target, bool turn, double angle);
  std::vector<RackFix> stow_search(std::size_t mount, const sim::Issue& issue) const;
  // What a larger rack would bring: a placement trouble, a lost autoloader
  // reach, problems not among `present` (after `lead`); none when nothing.
  std::optional<std::string> rack_troubles(const sim::Blueprint& next, std::span<const IssueKey> present,
                                           std::size_t rack, std::span<const std::size_t> fed, std::string_view name,
                                           std::string_view lead) const;
};

// The lines and arcs of the editor's scope as the sketch reads them; none
// for a turret the design does not hold.
sketch::ScopePieces scope_pieces(const EditorState& e);

}  // namespace client
