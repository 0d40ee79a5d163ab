// The recording: the linker's `--wrap` of the two `ImDrawList::AddText`
// overloads sends every call to them through the functions below (named
// after the mangled names, as the linker wants them), which note the text
// and then draw it with the real function. The short overload calls the
// long one inside the toolkit's own object, where no wrap reaches; a text
// is recorded once all the same, by the guard.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "tests/client/text_fit/text_fit.hpp"

namespace client::text_fit {
namespace {

thread_local bool on = false;
thread_local bool inside = false;  // within a recorded call
thread_local std::vector<Run> runs;

// What the toolkit's state says of the text about to be drawn into `list`.
void note_context(Run& run, const ImDrawList* list) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return;
  // The input field being typed in draws its text shifted by its scroll;
  // a multi-line one draws it in a child window of its own.
  const ImGuiID active = g->ActiveId;
  const bool field = active != 0 && g->InputTextState.ID == active;
  const ImGuiWindow* window = g->CurrentWindow;
  run.editing = field && (g->LastItemData.ID == active ||
                          (window && (window->Flags & ImGuiWindowFlags_ChildWindow) && window->ChildId == active));
  const ImGuiTable* table = g->CurrentTable;
  if (table && table->InnerWindow && table->InnerWindow->DrawList == list) run.column = table->CurrentColumn;
}

Run make_run(ImDrawList* list, const ImFont* font, float size, const ImVec2& pos, ImU32 col, const char* begin,
             const char* end, float wrap, const ImVec4* fine) {
  Run run;
  run.text.assign(begin, end);
  run.font = font ? font : list->_Data->Font;
  run.size = size != 0.0f ? size : list->_Data->FontSize;
  run.pos = pos;
  run.colour = col;
  run.wrap_width = wrap;
  run.clip = list->_CmdHeader.ClipRect;
  if (fine) run.fine_clip = *fine;
  run.list = list;
  run.first_vertex = list->VtxBuffer.Size;
  note_context(run, list);
  return run;
}

bool wanted(ImU32 col, const char* begin, const char*& end) {
  if (!on || inside || (col & IM_COL32_A_MASK) == 0 || begin == nullptr) return false;
  if (end == nullptr) end = begin + std::strlen(begin);
  return begin != end;
}

}  // namespace

void start() {
  runs.clear();
  on = true;
}
void stop() {
  on = false;
  runs.clear();
}
bool recording() { return on; }
std::vector<Run> take() { return std::exchange(runs, {}); }

}  // namespace client::text_fit

using client::text_fit::Run;

extern "C" {
// ImDrawList::AddText(const ImFont*, float, const ImVec2&, ImU32, const char*, const char*, float, const ImVec4*)
void __real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(ImDrawList*, const ImFont*, float,
                                                                          const ImVec2&, ImU32, const char*,
                                                                          const char*, float, const ImVec4*);
// ImDrawList::AddText(const ImVec2&, ImU32, const char*, const char*)
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList*, const ImVec2&, ImU32, const char*, const char*);

void __wrap__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(ImDrawList* list, const ImFont* font,
                                                                          float size, const ImVec2& pos, ImU32 col,
                                                                          const char* begin, const char* end,
                                                                          float wrap, const ImVec4* fine) {
  using namespace client::text_fit;
  if (!wanted(col, begin, end)) {
    __real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(list, font, size, pos, col, begin, end, wrap,
                                                                        fine);
    return;
  }
  Run run = make_run(list, font, size, pos, col, begin, end, wrap, fine);
  inside = true;
  __real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(list, font, size, pos, col, begin, end, wrap,
                                                                      fine);
  inside = false;
  run.end_vertex = list->VtxBuffer.Size;
  runs.push_back(std::move(run));
}

void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList* list, const ImVec2& pos, ImU32 col,
                                                     const char* begin, const char* end) {
  using namespace client::text_fit;
  if (!wanted(col, begin, end)) {
    __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(list, pos, col, begin, end);
    return;
  }
  Run run = make_run(list, nullptr, 0.0f, pos, col, begin, end, 0.0f, nullptr);
  inside = true;
  __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(list, pos, col, begin, end);
  inside = false;
  run.end_vertex = list->VtxBuffer.Size;
  runs.push_back(std::move(run));
}
}
