// The Research page: the whole research table as a board of boxes in five
// columns, one per branch, joined by lines from each node to the nodes it
// needs; a click shows a node in the detail row above the board, a
// double-click buys it.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "client/career/career_ui.hpp"
#include "client/career/career_widgets.hpp"
#include "client/ui/widgets.hpp"
#include "sim/career/research.hpp"
#include "sim/core/utf8.hpp"

namespace client::career_ui {

namespace w = widgets;

namespace {

constexpr float row_step = 52.0f, board_left = 16.0f, board_top = 24.0f;
// Between a box and the next column's, room for the elbows drawn left of a
// column (up to 13.8 points) and a little more.
constexpr float least_gap = 16.0f;
constexpr std::size_t branch_count = 5;

bool has_bought(const sim::Career& career, std::string_view key) {
  return std::find(career.bought.begin(), career.bought.end(), key) != career.bought.end();
}

struct BoxLook {
  painter::Rgba fill, border, title;
};

BoxLook look_of(NodeStanding s) {
  using painter::Rgba;
  switch (s) {
    case NodeStanding::Researched: return {Rgba::opaque(34, 70, 44), colour::green, colour::near_white};
    case NodeStanding::CanBuy: return {Rgba::opaque(70, 60, 28), colour::gold, colour::near_white};
    case NodeStanding::RpShort: return {Rgba::opaque(40, 44, 52), Rgba::opaque(110, 110, 110), colour::near_white};
    case NodeStanding::NeedsFirst: return {Rgba::opaque(32, 34, 38), Rgba::opaque(70, 70, 70), colour::grey};
    case NodeStanding::ComingLater:
      return {Rgba::opaque(30, 30, 32), Rgba::opaque(55, 55, 55), Rgba::opaque(110, 110, 110)};
  }
  return {};
}

painter::Rgba brightened(painter::Rgba c) {
  auto up = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255.0, std::round(v * 1.25))); };
  return painter::Rgba::opaque(up(c.r), up(c.g), up(c.b));
}

// Text at a size with its anchor at a corner: the top left, the top right
// or the bottom left of the text.
enum class Corner : std::uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };
float text_width(ImFont* font, float size, std::string_view s) {
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x;
}
void board_text(ImDrawList& draw, ImFont* font, float size, ImVec2 at, Corner corner, painter::Rgba c,
                std::string_view s) {
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size());
  if (corner == Corner::TopRight || corner == Corner::BottomRight) at.x -= extent.x;
  if (corner == Corner::BottomLeft || corner == Corner::BottomRight) at.y -= extent.y;
  draw.AddText(font, size, at, c.to_imgui(), s.data(), s.data() + s.size());
}

// Places the next detail item on the same line when it fits, else below.
void flow(bool first, float width) {
  if (first) return;
  const float next = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
  if (next + width <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) ImGui::SameLine();
}

void flow_text(bool& first, std::string_view s, const painter::Rgba* c = nullptr, bool dim = false) {
  flow(first, ImGui::CalcTextSize(s.data(), s.data() + s.size()).x);
  first = false;
  if (c) w::coloured(s, *c);
  else if (dim) w::weak(s);
  else w::text(s);
}

void node_detail(CareerState& state, const sim::Career& career, const fonts::Faces& faces) {
  const sim::research::Node* node = state.focus ? sim::research::find(*state.focus) : nullptr;
  if (!node) {
    w::weak(" ");
    return;
  }
  bool first = true;
  {
    w::FontAt at(w::face_for(faces, true, 16.0f), 16.0f);
    flow_text(first, node->title);
  }
  flow_text(first, fmt::format("{} RP", node->cost));
  flow_text(first, node->text);
  if (const std::string needs = needs_line(*node); !needs.empty()) flow_text(first, needs, nullptr, true);
  switch (node_standing(*node, career)) {
    case NodeStanding::CanBuy: {
      flow(first, 40.0f);
      w::FontAt at(faces.strong, 0.0f);
      if (ImGui::Button("Buy")) state.buy(node->key);
      w::note("Buy");
      break;
    }
    case NodeStanding::RpShort:
      flow_text(first, fmt::format("{} RP short", node->cost - career.points), &colour::amber);
      break;
    case NodeStanding::NeedsFirst: flow_text(first, "research what it needs first", &colour::grey); break;
    case NodeStanding::ComingLater: flow_text(first, "coming later", &colour::grey); break;
    case NodeStanding::Researched: flow_text(first, "researched", &colour::green); break;
  }
}

}  // namespace

// ---- Texts and layout ------------------------------------------------------------

NodeStanding node_standing(const sim::research::Node& node, const sim::Career& career) {
  if (!sim::research::is_current(node)) return NodeStanding::ComingLater;
  if (has_bought(career, node.key)) return NodeStanding::Researched;
  for (const std::string_view need : node.needs)
    if (sim::research::find(need) && !has_bought(career, need)) return NodeStanding::NeedsFirst;
  if (career.points < node.cost) return NodeStanding::RpShort;
  return NodeStanding::CanBuy;
}

std::string box_text(std::string_view text) {
  if (sim::utf8::count(text) <= 40) return std::string(text);
  std::size_t i = 0;
  for (int chars = 0; chars < 37 && i < text.size(); ++chars) {
    const auto cp = sim::utf8::next_code_point(text, i);
    i += cp ? cp->second : 1;
  }
  return std::string(text.substr(0, i)) + "...";
}

std::string needs_line(const sim::research::Node& node) {
  std::vector<std::string_view> titles;
  for (const std::string_view need : node.needs)
    if (const sim::research::Node* n = sim::research::find(need)) titles.push_back(n->title);
  if (titles.empty()) return {};
  return fmt::format("needs {}", fmt::join(titles, " and "));
}

Board board_layout(float room) {
  Board board;
  const auto table = sim::research::table();
  board.column_sizes.assign(branch_count, 0);
  board.step = std::clamp(room / static_cast<float>(branch_count), narrowest_box + least_gap, column_step);
  board.box = std::min(box_width, board.step - least_gap);
  for (const sim::research::Node& node : table) {
    const auto column = static_cast<std::size_t>(node.branch);
    if (column >= board.column_sizes.size()) board.column_sizes.resize(column + 1, 0);
    const std::size_t row = board.column_sizes[column]++;
    board.boxes.push_back(BoardBox{&node, column, row, board_left + board.step * static_cast<float>(column),
                                   board_top + row_step * static_cast<float>(row)});
  }
  for (const BoardBox& box : board.boxes) {
    for (const std::string_view need : box.node->needs) {
      const auto needed = std::find_if(board.boxes.begin(), board.boxes.end(),
                                       [&](const BoardBox& b) { return b.node->key == need; });
      if (needed == board.boxes.end() || needed->column != box.column) continue;
      BoardLine line;
      line.needed = needed->node->key;
      if (needed->row + 1 == box.row) {
        const float middle = box.x + board.box / 2;
        line.points = {{middle, needed->y + box_height}, {middle, box.y}};
      } else {
        const float left = box.x - 8.8f - 2.5f * static_cast<float>(needed->row % 3);
        line.points = {{needed->x, needed->y + box_height / 2},
                       {left, needed->y + box_height / 2},
                       {left, box.y + box_height / 2},
                       {box.x, box.y + box_height / 2}};
      }
      board.lines.push_back(std::move(line));
    }
  }
  const std::size_t rows = std::max<std::size_t>(1, *std::max_element(board.column_sizes.begin(), board.column_sizes.end()));
  board.width = board.step * static_cast<float>(std::max(branch_count, board.column_sizes.size()));
  board.height = row_step * static_cast<float>(rows) + board_top;
  return board;
}

// ---- The page -----------------------------------------------------------------------

void research_page(CareerState& state, const fonts::Faces& faces) {
  if (!state.current) return;
  // Standings come from the career as the frame began, so a node bought
  // now shows as researched from the next frame, with its followers.
  const sim::Career career = *state.current;
  w::strong(faces, fmt::format("{} RP to spend", career.points), 0.0f, &colour::gold);
  ImGui::SameLine();
  w::weak("Click a box to see it; Buy what you can afford (gold). Improvements apply to your vehicle in every career "
          "mission.");
  // The detail row keeps the room of two of its lines, chosen box or not,
  // so that the board under it stays where it stood: a click on a box
  // moved the board by the row's height, 4 to 6 points, under the pointer.
  const float detail_top = ImGui::GetCursorPosY();
  float detail_line = ImGui::GetFrameHeight();
  {
    w::FontAt at(w::face_for(faces, true, 16.0f), 16.0f);
    detail_line = std::max(detail_line, ImGui::GetTextLineHeight());
  }
  node_detail(state, career, faces);
  // A line of the row aligns its texts to its buttons' padding.
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(),
                                detail_top + 2.0f * (detail_line + style.ItemSpacing.y + style.FramePadding.y)));
  ImGui::Separator();

  // The board is taller than the page: its room is the page's width less
  // the scroll bar beside it.
  const float room = ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ScrollbarSize;
  const Board board = board_layout(room);
  ImGui::BeginChild("##board", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  auto at = [&](float x, float y) { return ImVec2(origin.x + x, origin.y + y); };
  ImFont* font = ImGui::GetFont();
  ImFont* title_font = faces.body ? faces.body : font;

  static constexpr std::string_view branches[] = {"Logistics", "Firepower", "Protection", "Crew", "Mobility"};
  for (std::size_t b = 0; b < std::size(branches); ++b)
    board_text(draw, faces.heading ? faces.heading : font, 17.0f, at(board_left + board.step * static_cast<float>(b), 2.0f),
               Corner::TopLeft, colour::gold, branches[b]);

  for (const BoardLine& line : board.lines) {
    const painter::Rgba c = has_bought(career, line.needed) ? colour::green.faded(0.7f) : painter::Rgba::opaque(90, 90, 90);
    std::vector<ImVec2> points;
    for (const painter::Point& p : line.points) points.push_back(at(p.x, p.y));
    draw.AddPolyline(points.data(), static_cast<int>(points.size()), c.to_imgui(), ImDrawFlags_None, 1.5f);
  }

  std::optional<std::string_view> bought_now;
  for (const BoardBox& box : board.boxes) {
    const sim::research::Node& node = *box.node;
    const NodeStanding standing = node_standing(node, career);
    const BoxLook look = look_of(standing);
    const float width = board.box;
    const ImVec2 min = at(box.x, box.y), max = at(box.x + width, box.y + box_height);
    ImGui::SetCursorScreenPos(min);
    ImGui::PushID("career_node");
    ImGui::PushID(node.key.data(), node.key.data() + node.key.size());
    if (ImGui::InvisibleButton("##box", ImVec2(width, box_height))) state.focus = std::string(node.key);
    w::note(fmt::format("career_node:{}", node.key));
    const bool hovered = ImGui::IsItemHovered();
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      state.focus = std::string(node.key);
      if (standing == NodeStanding::CanBuy) bought_now = node.key;
    }
    ImGui::PopID();
    ImGui::PopID();

    draw.AddRectFilled(min, max, (hovered ? brightened(look.fill) : look.fill).to_imgui(), 5.0f);
    const bool focused = state.focus == node.key;
    draw.AddRect(min, max, (focused ? painter::Rgba::opaque(255, 255, 255) : look.border).to_imgui(), 5.0f, 0,
                 focused ? 2.5f : 1.0f);
    const std::string right = standing == NodeStanding::Researched  ? std::string("done")
                              : standing == NodeStanding::ComingLater ? std::string("later")
                                                                      : fmt::format("{} RP", node.cost);
    const float inner = width - 14.0f;
    // The cost beside the title wherever both fit on the top line, so the
    // text below has the box's whole width.
    const bool beside_title = !board.narrowed() || text_width(title_font, 14.0f, node.title) +
                                                           text_width(title_font, 12.5f, right) + 8.0f <=
                                                       inner;
    if (beside_title) {
      board_text(draw, title_font, 14.0f, at(box.x + 7, box.y + 4), Corner::TopLeft, look.title, node.title);
      board_text(draw, title_font, 12.5f, at(box.x + width - 7, box.y + 5), Corner::TopRight, look.border, right);
      board_text(draw, title_font, 11.5f, at(box.x + 7, box.y + 39), Corner::BottomLeft, colour::grey,
                 ui::widgets::fitted_text(*title_font, 11.5f, box_text(node.text), inner));
    } else {
      // The title has the top line to itself, smaller where it would not
      // fit; the cost stands at the bottom right, the text left of it.
      const float title_size = std::clamp(14.0f * inner / text_width(title_font, 14.0f, node.title), 12.0f, 14.0f);
      board_text(draw, title_font, title_size, at(box.x + 7, box.y + 4), Corner::TopLeft, look.title,
                 ui::widgets::fitted_text(*title_font, title_size, node.title, inner));
      board_text(draw, title_font, 12.5f, at(box.x + width - 7, box.y + 39), Corner::BottomRight, look.border, right);
      const float beside = inner - text_width(title_font, 12.5f, right) - 8.0f;
      board_text(draw, title_font, 11.5f, at(box.x + 7, box.y + 39), Corner::BottomLeft, colour::grey,
                 ui::widgets::fitted_text(*title_font, 11.5f, box_text(node.text), beside));
    }
    if (hovered)
      w::hover(fmt::format("{}: {}{}", node.title, node.text,
                           standing == NodeStanding::CanBuy ? " (double-click to buy)" : ""));
  }
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(board.width, board.height));
  ImGui::EndChild();
  if (bought_now) state.buy(*bought_now);
}

}  // namespace client::career_ui
