#include "client/platform/glfw_shell.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "client/platform/painter.hpp"
#include "client/platform/version.hpp"

namespace client {
namespace {

std::string glfw_error() {
  const char* description = nullptr;
  glfwGetError(&description);
  return description ? description : "no description";
}

// GLFW names keys after their place on a US keyboard: the physical key.
std::optional<Key> key_of_glfw(int key) {
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return static_cast<Key>(key - GLFW_KEY_A);
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
    return static_cast<Key>(static_cast<int>(Key::Num0) + (key - GLFW_KEY_0));
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (key - GLFW_KEY_F1));
  switch (key) {
    case GLFW_KEY_MINUS: return Key::Minus;
    case GLFW_KEY_EQUAL: return Key::Equals;
    case GLFW_KEY_KP_ADD: return Key::Plus;
    case GLFW_KEY_PERIOD: return Key::Period;
    case GLFW_KEY_COMMA: return Key::Comma;
    case GLFW_KEY_SEMICOLON: return Key::Semicolon;
    case GLFW_KEY_APOSTROPHE: return Key::Quote;
    case GLFW_KEY_SLASH: return Key::Slash;
    case GLFW_KEY_BACKSLASH: return Key::Backslash;
    case GLFW_KEY_LEFT_BRACKET: return Key::OpenBracket;
    case GLFW_KEY_RIGHT_BRACKET: return Key::CloseBracket;
    case GLFW_KEY_GRAVE_ACCENT: return Key::Backtick;
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_ENTER: case GLFW_KEY_KP_ENTER: return Key::Enter;
    case GLFW_KEY_ESCAPE: return Key::Escape;
    case GLFW_KEY_TAB: return Key::Tab;
    case GLFW_KEY_BACKSPACE: return Key::Backspace;
    case GLFW_KEY_INSERT: return Key::Insert;
    case GLFW_KEY_DELETE: return Key::Delete;
    case GLFW_KEY_HOME: return Key::Home;
    case GLFW_KEY_END: return Key::End;
    case GLFW_KEY_PAGE_UP: return Key::PageUp;
    case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
    case GLFW_KEY_UP: return Key::ArrowUp;
    case GLFW_KEY_DOWN: return Key::ArrowDown;
    case GLFW_KEY_LEFT: return Key::ArrowLeft;
    case GLFW_KEY_RIGHT: return Key::ArrowRight;
    default: return std::nullopt;
  }
}

// GLFW's code of a key the game names, for the keys that type text.
std::optional<int> glfw_of_key(Key key) {
  const int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return GLFW_KEY_A + k;
  if (key >= Key::Num0 && key <= Key::Num9) return GLFW_KEY_0 + (k - static_cast<int>(Key::Num0));
  switch (key) {
    case Key::Minus: return GLFW_KEY_MINUS;
    case Key::Equals: return GLFW_KEY_EQUAL;
    case Key::Period: return GLFW_KEY_PERIOD;
    case Key::Comma: return GLFW_KEY_COMMA;
    case Key::Semicolon: return GLFW_KEY_SEMICOLON;
    case Key::Quote: return GLFW_KEY_APOSTROPHE;
    case Key::Slash: return GLFW_KEY_SLASH;
    case Key::Backslash: return GLFW_KEY_BACKSLASH;
    case Key::OpenBracket: return GLFW_KEY_LEFT_BRACKET;
    case Key::CloseBracket: return GLFW_KEY_RIGHT_BRACKET;
    case Key::Backtick: return GLFW_KEY_GRAVE_ACCENT;
    default: return std::nullopt;
  }
}

GlfwShell* shell_of(GLFWwindow* w) { return static_cast<GlfwShell*>(glfwGetWindowUserPointer(w)); }

Modifiers modifiers_of(int mods) {
  return {(mods & GLFW_MOD_SHIFT) != 0, (mods & GLFW_MOD_CONTROL) != 0, (mods & GLFW_MOD_ALT) != 0,
          (mods & GLFW_MOD_SUPER) != 0};
}

// Textures in the window's OpenGL context, which is current on the UI
// thread. The renderer binds its own texture for every draw; the binding in
// use is put back all the same.
class GlTextures final : public painter::Textures {
 public:
  GlTextures() = default;
  GlTextures(const GlTextures&) = delete;
  GlTextures& operator=(const GlTextures&) = delete;
  ~GlTextures() override {
    for (const GLuint t : made_) glDeleteTextures(1, &t);
  }

  ImTextureID load(std::string_view, const painter::Image& image) override {
    GLuint t = 0;
    glGenTextures(1, &t);
    if (t == 0) return ImTextureID{};
    made_.push_back(t);
    const Bound bound(t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    upload(image);
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(t));
  }

  void replace(ImTextureID texture, const painter::Image& image) override {
    const auto t = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
    if (std::find(made_.begin(), made_.end(), t) == made_.end()) return;
    const Bound bound(t);
    upload(image);
  }

  void release(ImTextureID texture) override {
    const auto t = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
    const auto it = std::find(made_.begin(), made_.end(), t);
    if (it == made_.end()) return;
    glDeleteTextures(1, &t);
    made_.erase(it);
  }

 private:
  struct Bound {
    GLint before = 0;
    explicit Bound(GLuint t) {
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
      glBindTexture(GL_TEXTURE_2D, t);
    }
    ~Bound() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(before)); }
  };

  static void upload(const painter::Image& image) {
    const bool whole = image.rgba.size() >= std::size_t{image.width} * image.height * 4;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(whole ? image.width : 0),
                 static_cast<GLsizei>(whole ? image.height : 0), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 whole && !image.rgba.empty() ? image.rgba.data() : nullptr);
  }

  std::vector<GLuint> made_;
};

}  // namespace

int toolkit_key(int glfw_key, std::optional<Key> typed) {
  if (glfw_key >= GLFW_KEY_KP_0 && glfw_key <= GLFW_KEY_KP_EQUAL) return glfw_key;
  const std::optional<int> code = typed ? glfw_of_key(*typed) : std::nullopt;
  return code ? *code : glfw_key;
}

GlfwShell::GlfwShell() : input_([this](const Forward& f) { forward(f); }) {}

sim::Result<std::unique_ptr<GlfwShell>> GlfwShell::open(const WindowValues& values) {
  if (!glfwInit()) return std::unexpected(fmt::format("cannot start the window system: {}", glfw_error()));
  std::unique_ptr<GlfwShell> shell(new GlfwShell());
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  const std::string app(program::application_name);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, app.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, app.c_str());
  shell->window_ = glfwCreateWindow(static_cast<int>(values.width), static_cast<int>(values.height),
                                    values.title.c_str(), nullptr, nullptr);
  if (!shell->window_) return std::unexpected(fmt::format("cannot open a window with OpenGL 3.3: {}", glfw_error()));
  glfwSetWindowSizeLimits(shell->window_, static_cast<int>(values.min_width), static_cast<int>(values.min_height),
                          GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwMakeContextCurrent(shell->window_);
  glfwSwapInterval(1);
  glfwSetWindowUserPointer(shell->window_, shell.get());

  shell->context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(shell->context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // window places are the game's own memory
  set_look(ImGui::GetStyle());
  set_feel(io);
  auto faces = fonts::install(*io.Fonts);
  if (!faces) return std::unexpected(faces.error());
  shell->faces_ = *faces;

  // ImGui's back end installs no callbacks of its own: keys, text and focus
  // pass through the input layer first; mouse events go straight to it.
  if (!ImGui_ImplGlfw_InitForOpenGL(shell->window_, false) || !ImGui_ImplOpenGL3_Init("#version 330 core"))
    return std::unexpected(std::string("cannot start the OpenGL renderer"));
  shell->backends_ = true;
  shell->textures_ = std::make_unique<GlTextures>();
  glfwSetKeyCallback(shell->window_, on_key);
  glfwSetCharCallback(shell->window_, on_char);
  glfwSetWindowFocusCallback(shell->window_, on_focus);
  glfwSetMouseButtonCallback(shell->window_, on_button);
  glfwSetScrollCallback(shell->window_, on_scroll);
  glfwSetCursorPosCallback(shell->window_, on_cursor);
  glfwSetCursorEnterCallback(shell->window_, on_enter);
  glfwSetMonitorCallback(ImGui_ImplGlfw_MonitorCallback);
  return shell;
}

GlfwShell::~GlfwShell() {
  if (context_) ImGui::SetCurrentContext(context_);
  textures_.reset();  // while the OpenGL context is still there
  if (backends_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
  }
  if (context_) ImGui::DestroyContext(context_);
  if (crosshair_) glfwDestroyCursor(crosshair_);
  if (window_) glfwDestroyWindow(window_);
  glfwTerminate();
}

void GlfwShell::forward(const Forward& f) {
  ImGuiIO& io = ImGui::GetIO();
  if (const auto* k = std::get_if<RawKey>(&f)) {
    ImGui_ImplGlfw_KeyCallback(window_, k->native, k->scancode, k->action, k->mods);
  } else if (const auto* c = std::get_if<RawChar>(&f)) {
    ImGui_ImplGlfw_CharCallback(window_, c->codepoint);
  } else if (const auto* focus = std::get_if<RawFocus>(&f)) {
    ImGui_ImplGlfw_WindowFocusCallback(window_, focus->focused ? GLFW_TRUE : GLFW_FALSE);
  } else if (const auto* b = std::get_if<RawButton>(&f)) {
    // The back end reads the buttons live at its frame start; the queue's
    // order is the toolkit's instead.
    if (b->button >= 0 && b->button < static_cast<int>(IM_ARRAYSIZE(io.MouseDown))) io.MouseDown[b->button] = b->action != 0;
  } else if (const auto* cursor = std::get_if<RawCursor>(&f)) {
    io.MousePos = ImVec2(cursor->x, cursor->y);
  } else if (const auto* wheel = std::get_if<RawScroll>(&f)) {
    ImGui_ImplGlfw_ScrollCallback(window_, wheel->dx, wheel->dy);
  } else if (const auto* enter = std::get_if<RawEnter>(&f)) {
    ImGui_ImplGlfw_CursorEnterCallback(window_, enter->entered ? GLFW_TRUE : GLFW_FALSE);
    if (!enter->entered) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  }
  // The back end sets the modifiers from the modifier keys themselves.
}

void GlfwShell::restore_pointer() {
  // The back end has just read the pointer and the buttons as they are now;
  // the toolkit sees them as the queue has handed them so far.
  ImGuiIO& io = ImGui::GetIO();
  const InputLayer::Pointer& p = input_.toolkit_pointer();
  io.MousePos = p.at ? ImVec2(p.at->first, p.at->second) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (std::size_t b = 0; b < button_count; ++b) io.MouseDown[b] = p.down[b];
}

Modifiers GlfwShell::held_modifiers() const {
  auto down = [this](int a, int b) { return glfwGetKey(window_, a) == GLFW_PRESS || glfwGetKey(window_, b) == GLFW_PRESS; };
  return {down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT), down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL),
          down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT), down(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER)};
}

void GlfwShell::on_key(GLFWwindow* w, int key, int scancode, int action, int mods) {
  GlfwShell* shell = shell_of(w);
  if (key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT || key == GLFW_KEY_LEFT_CONTROL ||
      key == GLFW_KEY_RIGHT_CONTROL || key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT ||
      key == GLFW_KEY_LEFT_SUPER || key == GLFW_KEY_RIGHT_SUPER) {
    // ImGui's back end sets its modifier state from these; the layer notes
    // the state after the change (the event's own mods are those before it).
    shell->input_.modifier_key(RawKey{key, scancode, action, mods}, shell->held_modifiers());
    return;
  }
  const std::optional<Key> physical = key_of_glfw(key);
  std::optional<Key> logical;
  if (const char* name = glfwGetKeyName(key, scancode)) logical = key_from_text(name);
  // The toolkit hears of the key by what it types, as the game does.
  const RawKey raw{toolkit_key(key, logical), scancode, action, mods};
  if (!logical) logical = physical;
  if (!logical) {
    shell->input_.toolkit_only(raw);  // a key the game has no name for: ImGui alone sees it
    return;
  }
  KeyEvent e;
  e.key = *logical;
  e.physical = physical;
  e.down = action != GLFW_RELEASE;
  e.repeat = action == GLFW_REPEAT;
  e.mods = modifiers_of(mods);
  shell->input_.key(e, raw);
}

std::optional<Key> GlfwShell::typed_at(Key place) {
  // GLFW names the letter keys by their US places, in the order of `Key`.
  if (place > Key::Z) return std::nullopt;
  const char* name = glfwGetKeyName(GLFW_KEY_A + static_cast<int>(place), 0);
  return name ? key_from_text(name) : std::nullopt;
}

void GlfwShell::on_char(GLFWwindow* w, unsigned int codepoint) { shell_of(w)->input_.text(codepoint); }

void GlfwShell::on_button(GLFWwindow* w, int button, int action, int mods) {
  GlfwShell* shell = shell_of(w);
  const RawButton raw{button, action == GLFW_PRESS ? 1 : 0, mods};
  // Buttons beyond the middle one have no meaning here: ImGui alone sees them.
  const bool down = action == GLFW_PRESS;
  if (button == GLFW_MOUSE_BUTTON_LEFT) shell->input_.button(Button::Primary, down, modifiers_of(mods), raw);
  else if (button == GLFW_MOUSE_BUTTON_RIGHT) shell->input_.button(Button::Secondary, down, modifiers_of(mods), raw);
  else if (button == GLFW_MOUSE_BUTTON_MIDDLE) shell->input_.button(Button::Middle, down, modifiers_of(mods), raw);
  else shell->input_.toolkit_only(raw);
}

void GlfwShell::on_scroll(GLFWwindow* w, double dx, double dy) {
  GlfwShell* shell = shell_of(w);
  shell->input_.wheel(static_cast<float>(dx), static_cast<float>(dy), shell->held_modifiers());
}

void GlfwShell::on_cursor(GLFWwindow* w, double x, double y) {
  shell_of(w)->input_.pointer_move(static_cast<float>(x), static_cast<float>(y));
}

void GlfwShell::on_enter(GLFWwindow* w, int entered) { shell_of(w)->input_.pointer_entered(entered == GLFW_TRUE); }
void GlfwShell::on_focus(GLFWwindow* w, int focused) { shell_of(w)->input_.focus(focused == GLFW_TRUE); }

void GlfwShell::request_repaint_after(std::chrono::duration<double> delay) {
  const auto at = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(delay);
  if (!repaint_at_ || at < *repaint_at_) repaint_at_ = at;
}

void GlfwShell::close() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

void GlfwShell::set_clipboard(const std::string& text) { glfwSetClipboardString(window_, text.c_str()); }

std::string GlfwShell::clipboard() {
  const char* text = glfwGetClipboardString(window_);
  return text ? text : "";
}

void GlfwShell::set_cursor(ImGuiMouseCursor cursor) {
  // ImGui's back end shows the frame's cursor at the start of the next frame.
  ImGui::SetCurrentContext(context_);
  ImGui::SetMouseCursor(cursor);
}

void GlfwShell::new_toolkit_frame() {
  // The back end sets the cursor the last frame ended with, from a table of
  // the toolkit's own; the cross-hair is not in it, so the back end leaves
  // the cursor alone that frame and the shell sets it.
  ImGuiIO& io = ImGui::GetIO();
  const bool crosshair = ImGui::GetMouseCursor() == cursor_crosshair;
  const ImGuiConfigFlags flags = io.ConfigFlags;
  if (crosshair) io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui_ImplGlfw_NewFrame();
  io.ConfigFlags = flags;
  if (!crosshair) return;
  if (!crosshair_) crosshair_ = glfwCreateStandardCursor(GLFW_CROSSHAIR_CURSOR);
  glfwSetCursor(window_, crosshair_);  // none made: the window's default cursor
  glfwSetInputMode(window_, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void GlfwShell::wake() {
  woken_ = true;
  glfwPostEmptyEvent();
}

void GlfwShell::wait_for_events() {
  input_wait_ = 0;
  // Events still queued are the next frame's: waiting for input first
  // would leave them (a click's release, a key typed) until the next.
  if (repaint_now_ || woken_.exchange(false) || input_.backlog()) {
    glfwPollEvents();
    return;
  }
  double wait = idle_wait.count();
  if (repaint_at_) {
    const double due = std::chrono::duration<double>(*repaint_at_ - std::chrono::steady_clock::now()).count();
    wait = due < wait ? due : wait;
  }
  if (wait > 0) {
    const auto from = std::chrono::steady_clock::now();
    glfwWaitEventsTimeout(wait);
    input_wait_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  } else {
    glfwPollEvents();
  }
}

picture::Picture GlfwShell::read_back() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  picture::Picture p;
  p.width = static_cast<std::uint32_t>(w > 0 ? w : 0);
  p.height = static_cast<std::uint32_t>(h > 0 ? h : 0);
  p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4);
  if (p.rgba.empty()) return p;
  std::vector<std::uint8_t> rows(p.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL's rows start at the bottom; pictures start at the top.
  const std::size_t stride = static_cast<std::size_t>(p.width) * 4;
  for (std::uint32_t y = 0; y < p.height; ++y)
    std::copy_n(rows.data() + (p.height - 1 - y) * stride, stride, p.rgba.data() + y * stride);
  return p;
}

bool GlfwShell::frame(const std::function<void(Shell&)>& draw) {
  // The events' callbacks reach the toolkit's back end, which is this
  // window's context's: another context may be current (a headless one).
  ImGui::SetCurrentContext(context_);
  wait_for_events();
  if (glfwWindowShouldClose(window_)) return false;
  repaint_now_ = false;
  if (repaint_at_ && *repaint_at_ <= std::chrono::steady_clock::now()) repaint_at_.reset();
  ImGui_ImplOpenGL3_NewFrame();
  new_toolkit_frame();
  restore_pointer();
  input_.begin_frame();
  // A key the toolkit only reads the text of may go down and up within the
  // frame, which its key state then never shows: what the key did shows in
  // the frame after all the same.
  const bool keyed = std::ranges::any_of(input_.events(), [](const InputEvent& e) {
    const auto* k = std::get_if<KeyEvent>(&e);
    return k && k->down;
  });
  ImGui::NewFrame();
  draw(*this);
  ImGui::Render();
  // A screen just opened or changed lays its tables and auto-fit windows out
  // over the next frames, and what a click or a key did shows in the frame
  // after it: those are drawn before the window waits again, a few in a row
  // at most (a window that never settles must not keep the loop spinning).
  if ((layout_settling(*context_) || input_acted(*context_) || keyed) && settling_frames_ < max_settling_frames) {
    ++settling_frames_;
    repaint_now_ = true;
  } else {
    settling_frames_ = 0;
  }
  if (pictures_only_ && pictures_.empty()) return !glfwWindowShouldClose(window_);
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  glViewport(0, 0, w, h);
  const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  glClearColor(bg.x, bg.y, bg.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (!pictures_.empty()) {
    // Read before the swap: afterwards the back buffer's content is undefined.
    const picture::Picture p = read_back();
    std::vector<PictureCallback> callbacks = std::move(pictures_);
    pictures_.clear();
    for (auto& callback : callbacks) callback(p);
  }
  glfwSwapBuffers(window_);
  return !glfwWindowShouldClose(window_);
}

void GlfwShell::run(const std::function<void(Shell&)>& draw) {
  while (frame(draw)) {
  }
}

}  // namespace client
