// The Last result page: how the last career mission went, what it paid and
// what research it made affordable, with the ways on to Research and
// Missions.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "client/career/career_ui.hpp"
#include "client/career/career_widgets.hpp"
#include "net/protocol/results.hpp"
#include "sim/career/research.hpp"

namespace client::career_ui {

namespace w = widgets;

// ---- Texts ----------------------------------------------------------------------

Coloured own_fate_line(bool won, Fate fate) {
  // On a failed mission CameThrough alone is told apart; the other fates share the red line.
  if (!won) {
    if (fate == Fate::CameThrough) return {"Your vehicle came through, but the mission failed", colour::amber};
    return {"Your vehicle was lost", colour::red};
  }
  switch (fate) {
    case Fate::CameThrough: return {"Your vehicle came through", colour::green};
    case Fate::JoinedLate: return {"You joined after the start and watched; the team won", colour::green};
    case Fate::VehicleLost:
    case Fate::Left: return {"Your vehicle was lost; the team won", colour::amber};
  }
  // A value outside the four cases ends up here, so the function returns a line on every path.
  return {"Your vehicle was lost; the team won", colour::amber};
}

std::string_view fate_word(Fate fate) {
  switch (fate) {
    case Fate::CameThrough: return "came through";
    case Fate::VehicleLost: return "vehicle lost";
    case Fate::JoinedLate: return "joined after the start, watched";
    case Fate::Left: return "left the mission";
  }
  return "left the mission";
}

std::vector<std::string> affordable_lines(const std::vector<const sim::research::Node*>& nodes) {
  // Sorts a copy of the pointers, so the caller's order stays as it was. The nodes themselves are
  // not copied, and the comparison dereferences the pointers, so none may be null.
  std::vector<const sim::research::Node*> sorted = nodes;
  // The stable sort keeps nodes of equal cost in the order they were given in.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->cost < b->cost; });
  constexpr std::size_t most = 8;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < sorted.size() && i < most; ++i)
    out.push_back(fmt::format("{} ({} RP): {}", sorted[i]->title, sorted[i]->cost, sorted[i]->text));
  // With 11 nodes the loop writes eight lines and this adds "and 3 more"; with exactly eight there
  // is no extra line.
  if (sorted.size() > most) out.push_back(fmt::format("and {} more", sorted.size() - most));
  return out;
}

// ---- The page ---------------------------------------------------------------------

void result_page(const std::optional<Outcome>& outcome, Page& page, const fonts::Faces& faces) {
  if (!outcome) {
    w::weak("No mission played yet.");
    return;
  }
  const Outcome& o = *outcome;
  const float avail = ImGui::GetContentRegionAvail().x;
  // With 1000 px available the column is 600 wide and starts 200 in; with 400 it is 368 wide and
  // starts 16 in. The lower bound keeps a very narrow window from giving a negative width.
  const float column = std::clamp(avail - 32.0f, 0.0f, 600.0f);
  const float left = ImGui::GetCursorPosX() + std::max(0.0f, (avail - column) * 0.5f);
  // Each line centred in the column.
  auto centre = [&](float width) { ImGui::SetCursorPosX(left + std::max(0.0f, (column - width) * 0.5f)); };
  auto centred = [&](std::string_view s, const painter::Rgba* c, bool dim = false) {
    // CalcTextSize measures in the current font, so a FontAt has to be in place before this is
    // called. Text wider than the column is capped here, starts at the column's left edge and
    // wraps.
    const float width = std::min(column, ImGui::CalcTextSize(s.data(), s.data() + s.size()).x);
    centre(width);
    // The extra pixel keeps a line that just fits from being wrapped by rounding.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width + 1.0f);
    if (c) w::coloured(s, *c);
    else if (dim) w::weak(s);
    else w::text(s);
    ImGui::PopTextWrapPos();
  };
  // ImGui adds ItemSpacing.y after an item, so it is taken off here to leave a gap of 30 in all.
  // The other spacers on the page work the same way.
  ImGui::Dummy(ImVec2(0, 30.0f - ImGui::GetStyle().ItemSpacing.y));
  {
    w::FontAt at(faces.heading, 30.0f);
    centred(o.won ? "Mission accomplished" : "Mission failed", o.won ? &colour::green : &colour::red);
  }
  {
    w::FontAt at(faces.body, 20.0f);
    centred(o.mission.title, nullptr);
  }
  centred(net::summary_with_reason(o.summary, o.reason), nullptr, true);
  ImGui::Dummy(ImVec2(0, 8.0f - ImGui::GetStyle().ItemSpacing.y));
  {
    const Coloured fate = own_fate_line(o.won, o.fate);
    w::FontAt at(faces.body, 17.0f);
    centred(fate.text, &fate.colour);
  }
  // With a single player the line above has already told the fate.
  if (o.players.size() > 1) {
    std::string line;
    for (std::size_t i = 0; i < o.players.size(); ++i) {
      if (i > 0) line += "   ";
      line += fmt::format("{}: {}", o.players[i].first, fate_word(o.players[i].second));
    }
    centred(line, nullptr, true);
  }

  ImGui::Dummy(ImVec2(0, 10.0f - ImGui::GetStyle().ItemSpacing.y));
  // The points' box: the toolkit's fill for grouped content behind the
  // lines, drawn once their extent is known.
  const float box = std::max(0.0f, column - 40.0f);
  constexpr float margin = 6.0f;
  centre(box);
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Text goes to channel 1 and the box to channel 0, which ChannelsMerge puts underneath, although
  // the box is drawn later. The split must be closed by the merge before the list is split again.
  draw.ChannelsSplit(2);
  draw.ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(top_left.x + margin, top_left.y + margin));
  // The group turns the lines into one item, so that GetItemRectMax after EndGroup gives the
  // bottom of them all.
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + box - 2.0f * margin);
  for (const std::string& l : o.lines) w::text(l);
  const ImVec2 rule = ImGui::GetCursorScreenPos();
  // A draw list line takes up no layout space; the 4 px Dummy after it reserves the room, with the
  // rule in its middle.
  draw.AddLine(ImVec2(rule.x, rule.y + 2.0f), ImVec2(rule.x + box - 2.0f * margin, rule.y + 2.0f),
               ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy(ImVec2(0, 4.0f));
  w::strong(faces, fmt::format("+{} RP     now {} RP", o.gained, o.now), 18.0f, &colour::gold);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // The right edge comes from the box's fixed width, not from the text, so short lines don't
  // shrink the box.
  const ImVec2 bottom_right(top_left.x + box, ImGui::GetItemRectMax().y + margin);
  draw.ChannelsSetCurrent(0);
  const ImGuiStyle& style = ImGui::GetStyle();
  draw.AddRectFilled(top_left, bottom_right, ImGui::GetColorU32(ImGuiCol_FrameBg), style.FrameRounding);
  draw.AddRect(top_left, bottom_right, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding);
  draw.ChannelsMerge();
  // The cursor goes to the box's lower edge, past the bottom margin, and the empty item makes the
  // layout count that space.
  ImGui::SetCursorScreenPos(ImVec2(top_left.x, bottom_right.y));
  ImGui::Dummy(ImVec2(box, 0));

  ImGui::Dummy(ImVec2(0, 10.0f - ImGui::GetStyle().ItemSpacing.y));
  if (!o.affordable.empty()) {
    {
      w::FontAt at(w::face_for(faces, true, 0.0f), 0.0f);
      centred("Now affordable:", nullptr);
    }
    // The 8 in the loop below has to stay equal to `most` in affordable_lines, or the wrong line
    // is dimmed.
    const std::vector<std::string> lines = affordable_lines(o.affordable);
    // "and {} more" is the weak last line of a list longer than eight.
    for (std::size_t i = 0; i < lines.size(); ++i)
      centred(lines[i], nullptr, o.affordable.size() > 8 && i + 1 == lines.size());
  } else {
    centred("Nothing new is affordable yet.", nullptr, true);
  }

  ImGui::Dummy(ImVec2(0, 14.0f - ImGui::GetStyle().ItemSpacing.y));
  // The offset is rounded to 1/32 of a pixel. A column of 600 gives 150; one of 300 or less gives
  // 0.
  ImGui::SetCursorPosX(left + std::round(std::max(0.0f, column - 300.0f) * 0.5f * 32.0f) / 32.0f);
  if (w::button(faces, "Research##result", 17.0f, ImVec2(0, 0), "Research##result")) page = Page::Research;
  ImGui::SameLine();
  if (w::button(faces, "Missions##result", 17.0f, ImVec2(0, 0), "Missions##result")) page = Page::Missions;
}

}  // namespace client::career_ui
