#include "client/platform/shell.hpp"

#include <cfloat>
#include <chrono>
#include <utility>

#include <imgui_internal.h>

#include "client/platform/painter.hpp"
#include "sim/core/result.hpp"

namespace client {

void set_look(ImGuiStyle& style) {
  ImGui::StyleColorsDark(&style);
  // Drop-down lists, menus and hover texts open over whatever the screen
  // shows (a battle, a map, a drawing): none of it reads through them.
  style.Colors[ImGuiCol_PopupBg].w = 1.0f;
  // A control that does nothing reads as greyed beside live ones and on its
  // own: at the toolkit's 0.6 a whole row of greyed buttons (the design's
  // controls while driving) looked live.
  style.DisabledAlpha = 0.4f;
  // A 6-point bar with 4 points between it and the content.
  style.ScrollbarSize = 10.0f;
  style.ScrollbarRounding = 0.0f;
}

void set_feel(ImGuiIO& io) { io.ConfigDragClickToInputText = true; }

namespace {

// Forwards the input layer's raw events to ImGui's state the way its GLFW
// back end would; headless, there is no back end.
void to_imgui_state(const Forward& f) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  ImGuiIO& io = ImGui::GetIO();
  if (const auto* k = std::get_if<RawKey>(&f)) {
    if (k->native >= 0 && k->native < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[k->native] = k->action != 0;
  } else if (const auto* c = std::get_if<RawChar>(&f)) {
    io.AddInputCharacter(c->codepoint);
  } else if (const auto* focus = std::get_if<RawFocus>(&f)) {
    io.AddFocusEvent(focus->focused);
  } else if (const auto* cursor = std::get_if<RawCursor>(&f)) {
    io.MousePos = ImVec2(cursor->x, cursor->y);
  } else if (const auto* b = std::get_if<RawButton>(&f)) {
    if (b->button >= 0 && b->button < static_cast<int>(IM_ARRAYSIZE(io.MouseDown))) io.MouseDown[b->button] = b->action != 0;
  } else if (const auto* wheel = std::get_if<RawScroll>(&f)) {
    io.MouseWheelH += wheel->dx;
    io.MouseWheel += wheel->dy;
  } else if (const auto* mods = std::get_if<RawModifiers>(&f)) {
    io.KeyShift = mods->mods.shift;
    io.KeyCtrl = mods->mods.ctrl;
    io.KeyAlt = mods->mods.alt;
    io.KeySuper = mods->mods.command;
  } else if (const auto* enter = std::get_if<RawEnter>(&f)) {
    if (!enter->entered) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  }
}

}  // namespace

HeadlessShell::HeadlessShell(float width, float height)
    : input_(to_imgui_state), textures_(std::make_unique<painter::CountedTextures>()) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(width, height);
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.IniFilename = nullptr;  // headless runs write nothing
  io.LogFilename = nullptr;
  // The window's OpenGL 3.3 renderer draws lists of more than 65,536
  // vertices in pieces (ImGui's vertex offsets); frames built here must be
  // allowed the same, or a large shot's traces stop ImGui at an assertion.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  // ImGui's named keys at the codes the passes feed them with, as a window's
  // back end maps its own: text fields edit and Enter and Escape reach them.
  const auto map = [&](ImGuiKey_ named, Key key) { io.KeyMap[named] = native_key_base + static_cast<int>(key); };
  map(ImGuiKey_Tab, Key::Tab);
  map(ImGuiKey_LeftArrow, Key::ArrowLeft);
  map(ImGuiKey_RightArrow, Key::ArrowRight);
  map(ImGuiKey_UpArrow, Key::ArrowUp);
  map(ImGuiKey_DownArrow, Key::ArrowDown);
  map(ImGuiKey_PageUp, Key::PageUp);
  map(ImGuiKey_PageDown, Key::PageDown);
  map(ImGuiKey_Home, Key::Home);
  map(ImGuiKey_End, Key::End);
  map(ImGuiKey_Insert, Key::Insert);
  map(ImGuiKey_Delete, Key::Delete);
  map(ImGuiKey_Backspace, Key::Backspace);
  map(ImGuiKey_Space, Key::Space);
  map(ImGuiKey_Enter, Key::Enter);
  map(ImGuiKey_Escape, Key::Escape);
  map(ImGuiKey_A, Key::A);
  map(ImGuiKey_C, Key::C);
  map(ImGuiKey_V, Key::V);
  map(ImGuiKey_X, Key::X);
  map(ImGuiKey_Y, Key::Y);
  map(ImGuiKey_Z, Key::Z);
  set_look(ImGui::GetStyle());
  set_feel(io);
  auto faces = fonts::install(*io.Fonts);
  if (!faces) sim::panic(faces.error());
  faces_ = *faces;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // No GPU: any non-null id marks the atlas as uploaded.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
  if (previous) ImGui::SetCurrentContext(previous);
}

HeadlessShell::~HeadlessShell() { ImGui::DestroyContext(context_); }

painter::Textures& HeadlessShell::textures() { return *textures_; }

std::optional<Key> HeadlessShell::typed_at(Key place) {
  const auto it = system_layout.find(place);
  if (it == system_layout.end()) return std::nullopt;
  return it->second;
}

void HeadlessShell::request_repaint_after(std::chrono::duration<double> delay) {
  if (!repaint_after || delay < *repaint_after) repaint_after = delay;
}

HeadlessShell::Pass HeadlessShell::pass(float delta_time, const std::function<void(Shell&)>& frame) {
  const double time = elapsed_;
  elapsed_ += delta_time;
  return pass(time, delta_time, {}, frame);
}

HeadlessShell::Pass HeadlessShell::pass(double time, float delta_time, std::span<const InputEvent> events,
                                        const std::function<void(Shell&)>& frame) {
  using clock = std::chrono::steady_clock;
  ImGui::SetCurrentContext(context_);
  // Keys fed here get codes of their own in ImGui's key table.
  for (const InputEvent& e : events) {
    const auto* k = std::get_if<KeyEvent>(&e);
    input_.feed(e, k ? native_key_base + static_cast<int>(k->key) : -1);
  }
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = delta_time;
  input_wait_ = std::exchange(wait_before_pass, 0.0);
  Pass p;
  const auto t0 = clock::now();
  input_.begin_frame();
  // Events left waiting in the queue are the next frame's: it is due at once.
  if (input_.backlog()) repaint_requested = true;
  // NewFrame adds the frame's step to the context's clock: start one step
  // early so that the pass runs at `time`, then set it exactly (the sum may
  // differ from `time` in its last bit).
  context_->Time = time - static_cast<double>(delta_time);
  ImGui::NewFrame();
  context_->Time = time;
  frame(*this);
  ImGui::EndFrame();
  p.update_ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
  const auto t1 = clock::now();
  ImGui::Render();
  p.tess_ms = std::chrono::duration<double, std::milli>(clock::now() - t1).count();
  p.draw_data = ImGui::GetDrawData();
  return p;
}

}  // namespace client
