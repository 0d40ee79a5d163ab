#pragma once
// What the drawing board keeps from one frame to the next (`DrawUi`, the
// first field of the ammunition window's state), what it works on of the
// window that hosts it (`Session`), the callout records the canvas, the
// strip and the summary column build, and `commit`, through which every
// change the board makes to the round becomes one undo step.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "client/rounds/ammo_career.hpp"
#include "client/rounds/history.hpp"
#include "client/editor/rack_resize.hpp"
#include "client/platform/painter.hpp"
#include "client/shellboard/drag.hpp"
#include "client/shellboard/figures.hpp"
#include "client/shellboard/screen.hpp"
#include "sim/core/result.hpp"

namespace client::shellboard {

// A dimension drag in progress and its latest step.
struct Active {
  Drag drag;
  Dragged dragged;
};

// The typed box that is open.
struct Editing {
  Value value;
  Path path;                         // of the shell the value belongs to
  std::string text;
  std::optional<std::string> error;  // of the last failed apply
  bool focus = false;                // take the keyboard focus on the next frame
};

// Which gun the round is drawn and judged against.
struct GunPick {
  struct Range {  // the gun chosen on the firing range
    bool operator==(const Range&) const = default;
  };
  struct Standard {  // a standard L/48 gun of the round's own calibre
    bool operator==(const Standard&) const = default;
  };
  struct DesignGun {  // one of the design's guns, by its index among the compiled guns
    std::size_t gun = 0;
    bool operator==(const DesignGun&) const = default;
  };
  std::variant<Range, Standard, DesignGun> value;
  bool operator==(const GunPick&) const = default;
};

// What a callout button does.
struct CalloutAct {
  struct Fix {  // apply the first fix of an issue
    std::size_t issue = 0;
    bool advisory = false;
    bool operator==(const Fix&) const = default;
  };
  struct Career {  // change the round so the career allows it
    ammo::RoundFix fix;
    bool operator==(const Career&) const = default;
  };
  struct Research {  // open the research screen at a node
    std::string node;  // its key
    bool operator==(const Research&) const = default;
  };
  struct Resize {  // resize the design's racks to take the round
    std::vector<RackResize> resizes;  // empty: the button cannot act
    bool operator==(const Resize&) const = default;
  };
  std::variant<Fix, Career, Research, Resize> value;
  bool operator==(const CalloutAct&) const = default;
};

struct CalloutButton {
  std::string label;
  std::string hover;  // shown enabled or not
  CalloutAct act;
  bool enabled = true;
};

// A problem, a lock or a note hung on a part of the drawing.
struct Callout {
  Anchor anchor;
  std::string text;
  std::vector<CalloutButton> buttons;
  painter::Rgba colour;
};

// A drag to perform on the next frame without the pointer: the handle's
// value and the distance in points along the handle's direction.
struct StagedDrag {
  Value value;
  float distance = 0;
};

// Each rack of the design that cannot take the round (design rack index),
// with the resize that would let it or why none exists; in rack order.
using ResizeList = std::vector<std::pair<std::size_t, sim::Result<RackResize>>>;

// The figures of the shell as they stood before the board's last dimension
// drag or typed value: what the summary's change markers compare against,
// while the path and the round's name are those they were recorded for.
struct Before {
  Path path;
  std::string name;  // of the round
  Figures figures;
  bool typed = false;  // before a typed value, else before a drag
};

struct DrawUi {
  std::optional<Active> drag;
  std::optional<Point> pin;               // a staged drag held at this pointer point
  std::optional<StagedDrag> staged_drag;  // one-shot
  std::optional<Value> staged_edit;       // one-shot: a typed box to open
  std::optional<Editing> editing;
  std::optional<Path> drawn_path;         // the path drawn on the previous frame
  std::size_t batch = 0;                  // the selected batch of the drawn carrier
  std::optional<Screen> screen;           // the last frame's, for the pointer tests
  std::optional<Choice> open_menu;        // a choice menu kept open
  // Another round opened or another design shown clears them (`AmmoUi`).
  std::optional<Before> drag_figures;
  std::optional<std::pair<std::uint64_t, double>> price_cache;  // (editor revision, price)
  GunPick gun_pick;
  // The last rack resize list with the round and editor revision it was worked out for.
  std::optional<std::tuple<sim::ShellDesign, std::uint64_t, ResizeList>> resize_cache;
  std::optional<std::vector<RackResize>> pending_resizes;  // chosen, for the window to apply
  std::optional<sim::ShellDesign> strip_before;  // the round when the strip's current edit began
  float strip_height = 0;                        // the strip's height on the last frame, points
  bool ground_tip = false;                       // also show "over the ground" explained as a pop-up
};

// What the board works on of the window that hosts it, all of it owned by
// that window: the board's own state, the selected part of the round, the
// career's locks, the round's undo history, the research page a lock's
// button asks for, and where the window's buttons were drawn (by label, in
// screen points x0, y0, x1, y1), which event scripts click.
struct Session {
  DrawUi& draw;
  std::vector<std::size_t>& path;  // the selected part of the carrier tree; empty: the round
  const std::optional<ammo::CareerLink>& career;
  ammo::History& history;
  std::optional<std::string>& open_research;  // a research node key to open the Career screen at
  std::vector<std::pair<std::string, std::array<float, 4>>>& buttons;
};

// One undo step of the round: nothing when the two are equal (the status
// line keeps its text); otherwise `old` is remembered with the path, the
// change journalled and the note becomes the status line.
void commit(Session session, const sim::ShellDesign& old, const sim::ShellDesign& now,
            std::span<const std::size_t> path, std::string& status, std::string note);

// The buttons that lift a career lock: its round fix first, then "Research...".
std::vector<CalloutButton> lock_buttons(const ammo::RoundLock& lock, const ammo::CareerLink& career);

}  // namespace client::shellboard
