#pragma once
// The career screen: a full-window screen with a top bar and one of four
// pages (Careers, Missions, Research, Last result), drawn anew every frame
// from the career state. Pages change the state directly for what stays
// inside the career (choosing a career, buying research, picking a mission
// or a design); what reaches outside it (leaving the screen, playing or
// hosting a mission, opening a design in the designer, judging the saved
// designs) is returned to the application as one `Action` a frame.
//
// The texts and layouts the pages show are plain functions here, tested
// without a window; the pages themselves draw them with Dear ImGui
// (career_ui.cpp: the screen, the top bar and the Careers page;
// missions_ui.cpp, research_ui.cpp, result_ui.cpp: the other pages).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/career/career_state.hpp"
#include "client/platform/fonts.hpp"
#include "client/platform/painter.hpp"

namespace client::career_ui {

// What a frame of the screen asks of the application.
struct Action {
  struct Nothing {
    bool operator==(const Nothing&) const = default;
  };
  struct PlayAlone {
    bool operator==(const PlayAlone&) const = default;
  };
  struct Host {
    bool operator==(const Host&) const = default;
  };
  struct Open {
    DesignText text;  // the design file text of a judged design
    bool operator==(const Open& o) const { return *text == *o.text; }
  };
  struct Back {
    bool operator==(const Back&) const = default;
  };
  struct Judge {
    bool operator==(const Judge&) const = default;
  };
  std::variant<Nothing, PlayAlone, Host, Open, Back, Judge> value;

  template <class A>
  bool is() const {
    return std::holds_alternative<A>(value);
  }
  bool operator==(const Action&) const = default;
};

// The colours that carry meaning on every career page.
namespace colour {
inline constexpr painter::Rgba gold = painter::Rgba::opaque(240, 205, 110);
inline constexpr painter::Rgba green = painter::Rgba::opaque(110, 220, 130);
inline constexpr painter::Rgba red = painter::Rgba::opaque(255, 110, 100);
inline constexpr painter::Rgba amber = painter::Rgba::opaque(255, 200, 80);
inline constexpr painter::Rgba grey = painter::Rgba::opaque(150, 156, 166);
inline constexpr painter::Rgba near_white = painter::Rgba::opaque(230, 233, 238);
}  // namespace colour

// A text and the colour it is shown in.
struct Coloured {
  std::string text;
  painter::Rgba colour;
  bool operator==(const Coloured&) const = default;
};

// ---- The screen (career_ui.cpp) ----

// Draws the screen for one frame over the whole window; the frame's request.
Action show(CareerState& state, const fonts::Faces& faces);
void top_bar(CareerState& state, Action& action, const fonts::Faces& faces);
void list_page(CareerState& state, const fonts::Faces& faces);

// "{} RP", "budget {} cr", "{} mission{} won, {} researched" of a career.
std::string budget_text(const sim::Career& career);
std::string record_text(const sim::Career& career);
// The weak line under the new-career row.
std::string new_career_text();

// ---- Missions (missions_ui.cpp) ----

void missions_page(CareerState& state, const std::vector<sim::Mission>& missions, const sim::Career& career,
                   Action& action, const fonts::Faces& faces);
void mission_detail(CareerState& state, const sim::Career& career, Action& action, const fonts::Faces& faces);

enum class Standing : std::uint8_t { Won, WonNoLoss, Locked, Available };
Standing standing_of(const sim::Career& career, const sim::Mission& mission);
// "won", "won without losing a vehicle", "locked", "available" in their
// colours. The second says what the record keeps: a win came without a
// vehicle lost, whatever tries were lost before it.
Coloured standing_word(Standing standing);
// "Tier {}" up to tier 4, "The ladder" above.
std::string tier_header(std::uint32_t tier);
// The "Enemy" row: what the enemy fields and how well it drives.
std::string enemy_text(const sim::Mission& mission);
// The vehicle cap as shown: 1 to 12.
std::uint32_t shown_cap(std::uint32_t cap);
// The "Reward" row, which tells a mission won before from a new one.
std::string reward_text(const sim::Mission& mission, const sim::Career& career);
// The "Needs" row: each needed mission's title, "(won)" when won.
std::string needs_text(const sim::Mission& mission, const sim::Career& career);
// Whether every mission it needs is won.
bool needs_met(const sim::Mission& mission, const sim::Career& career);
// How the judging of the saved designs paces itself: whether this frame
// judges, with the input time and whether the window has the focus; the
// state's judging fields are updated.
bool judge_now(CareerState& state, double time, bool focused);

// ---- Research (research_ui.cpp) ----

void research_page(CareerState& state, const fonts::Faces& faces);

enum class NodeStanding : std::uint8_t { Researched, CanBuy, RpShort, NeedsFirst, ComingLater };
NodeStanding node_standing(const sim::research::Node& node, const sim::Career& career);
// The node's text on its box: whole up to 40 characters, else its first 37 and "...".
std::string box_text(std::string_view text);
// "needs {}" with the titles of the nodes it needs joined by " and "; empty when it needs none.
std::string needs_line(const sim::research::Node& node);

// Where the board puts every node and which lines join them, in points
// from the board's top left corner. The board takes the room it is given:
// the columns 270 points apart and the boxes 236 wide where 1350 points
// fit; in less room the columns draw closer and the boxes narrow, down to
// `narrowest_box`, so that all five stay in view (past that the board
// scrolls). Narrowed boxes show their cost under the title, beside the
// text, which is shortened to what is left.
struct BoardBox {
  const sim::research::Node* node = nullptr;
  std::size_t column = 0;  // the branch
  std::size_t row = 0;     // among the nodes of the branch, in table order
  float x = 0, y = 0;      // the box's top left corner
};
struct BoardLine {
  std::vector<painter::Point> points;  // a straight line or an elbow
  std::string_view needed;             // the key of the node needed (the line is green once it is bought)
};
inline constexpr float box_width = 236.0f, box_height = 44.0f;
inline constexpr float column_step = 270.0f, narrowest_box = 176.0f;
struct Board {
  std::vector<BoardBox> boxes;  // in table order
  std::vector<BoardLine> lines;
  float width = 0, height = 0;
  std::vector<std::size_t> column_sizes;  // nodes per branch
  float step = column_step;  // from one column to the next
  float box = box_width;     // a box's width
  bool narrowed() const { return box < box_width; }
};
// The board in `room` points of width.
Board board_layout(float room = 5.0f * column_step);

// ---- Last result (result_ui.cpp) ----

void result_page(const std::optional<Outcome>& outcome, Page& page, const fonts::Faces& faces);

// The line on the player's own vehicle.
Coloured own_fate_line(bool won, Fate fate);
// "came through", "vehicle lost", "joined after the start, watched", "left the mission".
std::string_view fate_word(Fate fate);
// The "Now affordable" lines: at most eight nodes by cost (table order on
// equal cost), then "and {} more" when there were more.
std::vector<std::string> affordable_lines(const std::vector<const sim::research::Node*>& nodes);

}  // namespace client::career_ui
