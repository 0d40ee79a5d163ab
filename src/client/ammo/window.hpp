#pragma once
// The floating "Ammunition" window: the library of rounds on the left, the
// editing area of the range's round on the right (its header and buttons,
// problems with their fixes, the career's locks, the carrier tree and the
// Fields or Drawing tab). The application calls it once a frame on the
// firing range; it draws nothing while the window is closed.

#include <optional>
#include <string>
#include <string_view>

#include "client/platform/fonts.hpp"

namespace client {
class EditorState;
}
namespace client::range {
struct RangeState;
}

namespace client::ammo {

struct AmmoUi;

// `top`: the foot of the bars above the window (the top bar, whose second
// row holds controls too): the window first opens below it; `foot`: the
// top of the status bar (none: the display's foot), which it stops above.
void ammo_window(AmmoUi& ui, range::RangeState& range, EditorState& editor, std::string& status,
                 const fonts::Faces& faces, float top = 0.0f, std::optional<float> foot = std::nullopt);
// Applies the rack resizes the drawing board or a rack row chose (taking
// them, leaving none) to the design as one undo step, and names on the
// status line every rack of the design they resize; nothing when none are
// pending, when they change no rack or when the editor refuses the design.
void resize_racks(AmmoUi& ui, EditorState& editor, std::string& status);
// Notes where the last item was drawn under that label, for event scripts.
void note_item(AmmoUi& ui, std::string_view label);
// The last item, the drawing of the shell (the Drawing tab's board, the
// Fields tab's cut): where it stands (`AmmoUi::drawing`).
void note_drawing(AmmoUi& ui);

}  // namespace client::ammo
