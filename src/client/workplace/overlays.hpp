#pragma once
// What the canvas's overlays say and where their pieces go, without a
// window: the notes beside the selection and a resize, the size labels'
// texts and boxes, the typed size box's words and outcomes, and where the
// reference figures hang. The application draws them with its toolkit.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/editor/costing.hpp"
#include "client/editor/resize.hpp"
#include "client/workplace/tools.hpp"
#include "sim/geom/geom.hpp"

namespace client {
class EditorState;
}

namespace client::workplace {

// A radius as the Circle tool shows it: "r {} m" with three decimals in
// the hull, "r {} mm" in a turret.
std::string radius_text(const EditorState& editor, double r);

// The lines of the note beside a resize drag: each dimension ("{} {} (was
// {})" when changed), each figure with its change, and the stop, hold or
// past sentence; joined by line breaks.
std::string note_text(const ResizeView& view);

// The note written beside the gizmo: the selected part's position (or its
// angle while it is turned), a single corner's position, or what the
// selection holds; none when there is nothing to say.
std::optional<std::string> selection_note(const EditorState& editor);

// The price under the point (hull frame) with the Select, Paint and Scale
// tools, "{}: {} cr": the part there with what it carries (not while a
// turret design is edited), else the painted armour region. None before the
// design is priced, while something waits to be placed, or while a handle,
// a resize or a box selection is dragged.
std::optional<std::string> price_label(const EditorState& editor, Tool tool, const Tools& tools,
                                       const CostCache& price, sim::Vec2 point, double pick_radius);

// A size label's text ("⌀ 0.6 m", "1.2 m", "250 kW", "barrel 3.2 m"); none
// when the part has no value for the label's dimension.
std::optional<std::string> size_label_text(const EditorState& editor, const SizeHandles::Label& label);
// The label's box (centre) for a text box of w by h points drawn for the
// label at screen point `at` reading the screen direction `toward`: the box
// touches `at` on the side the direction points to.
sim::Vec2 label_centre(sim::Vec2 at, sim::Vec2 toward, double w, double h);

// The typed size box: its caption (the label's name, first letter in upper
// case) and its hint.
std::string size_box_caption(std::string_view name);
std::string_view size_box_hint(SizeDim dim);

// What the player did with a typed box this frame.
enum class BoxOutcome : std::uint8_t { Set = 0, Next = 1, Nothing = 2, Cancel = 4 };
// The outcome of a frame of a typed box from what its row saw: Enter or Tab
// that took the keyboard from the field (Tab: Next), else the "Set" button
// (Next with Tab in the same frame), else Escape.
BoxOutcome box_outcome(bool lost, bool enter, bool tab, bool set, bool escape);

// Whether the open size box still belongs to the sizable part and to one of
// its labels (`dims`, in the labels' order); the caller closes it if not.
bool size_box_current(const EditorState& editor, const SizeUi& ui, std::span<const SizeDim> dims);
// Acts on the box's outcome: Set and Next type the size (a refusal stays in
// the box and reads "Not set: {}"), Next then opens the label after it,
// Cancel closes the box.
void size_box_outcome(EditorState& editor, std::string& status, SizeUi& ui, BoxOutcome outcome,
                      std::span<const SizeDim> dims);

// The typed dimension box on the canvas: its caption and hint, and where it
// stands without its label on the canvas.
inline constexpr std::string_view dimension_box_caption = "Value";
inline constexpr std::string_view dimension_box_hint =
    "A number, a unit (mm, m, deg) or a formula of parameters. Enter sets it, Tab the next dimension.";
inline constexpr sim::Vec2 dimension_box_fallback{400.0, 300.0};
// Acts on the dimension box's outcome: Set and Next give the dimension the
// typed value ("Dimension set to {}"; a refusal stays in the box and on the
// status line), Next then opens the dimension after it (the first after the
// last), Cancel closes the box ("Dimension kept at {}").
void dimension_box_outcome(EditorState& editor, std::string& status, SketchUi& ui, BoxOutcome outcome);
// "Dimension kept at {}" with the value of dimension `index`: its typing
// left, the dimension stays as it was.
std::string kept_status(const EditorState& editor, std::size_t index);
// "Dimension set to {}" with the value dimension `index` now has (never the
// canvas label's "fx: " mark), then what followed the edit (`follows`, the
// editor's words on the parts and armour that moved with it).
std::string set_status(const EditorState& editor, std::size_t index, std::string_view follows);

// Where the reference figures hang: where the player placed them, else at
// the design's left edge 1 m below its lowest point and below the lowest
// swing of every gun; (-3, -3) for a design with no bounds.
sim::Vec2 figure_anchor(const EditorState& editor, std::optional<sim::Vec2> placed);

}  // namespace client::workplace
