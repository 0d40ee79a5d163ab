// The roster panel, the turret plate, the mode field and the crew
// priorities window drawn in a real window through the ImGui painter; the
// picture is read back and its pixels checked. TAVROSEL_KEEP_PICTURE names
// a file to keep the picture in for a look.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "client/drawings/crew_priorities_ui.hpp"
#include "client/drawings/crew_ui.hpp"
#include "client/drawings/turret_modes.hpp"
#include "client/platform/glfw_shell.hpp"
#include "client/platform/keys.hpp"
#include "client/platform/painter.hpp"
#include "sim/design/mount.hpp"
#include "tests/client/drawings/drawings_fixtures.hpp"
#include "tests/client/platform/png_read.hpp"

namespace client::status_window_test {
namespace {

namespace fs = std::filesystem;
using namespace client::drawings_test;

std::array<std::uint8_t, 4> pixel(const picture::Picture& p, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 4;
  return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2], p.rgba[at + 3]};
}

// Whether some pixel of the box has exactly that colour.
bool holds(const picture::Picture& p, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
           std::array<std::uint8_t, 3> rgb) {
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) {
      const auto px = pixel(p, x, y);
      if (px[0] == rgb[0] && px[1] == rgb[1] && px[2] == rgb[2]) return true;
    }
  return false;
}

TEST(StatusWindow, TheRosterTurretPlateAndCrewWindowAreDrawnWhereTheyBelong) {
  WindowValues values;
  values.title = "Tavrosel status texts";
  values.width = 1000;
  values.height = 620;
  values.min_width = 1000;
  values.min_height = 620;
  auto shell = GlfwShell::open(values);
  ASSERT_TRUE(shell) << shell.error();

  // Two turrets, the right one automatic and engaging; a wounded gunner and
  // a dead loader.
  std::vector<sim::Unit> units{unit_of(twin_gun_carrier()), unit_of(casemate())};
  units[1].name = "Enemy";
  sim::Unit& u = units[0];
  u.auto_.emplace();
  u.auto_->modes = {sim::MountMode::Player, sim::MountMode::Automatic};
  u.auto_->gunners.resize(2);
  u.auto_->gunners[1].target = 1;
  for (sim::CrewMember& m : u.crew_members)
    if (const auto* g = std::get_if<sim::CrewRole::Gunner>(&m.role.value)) {
      m.task = sim::Task{sim::Task::Lay{g->mount}};
      m.state = sim::MemberState::laying;
    }
  u.crew_members[0].health = 0.35;
  u.crew_members[3].health = 0.0;
  u.crew_members[3].state = sim::MemberState::dead;
  sim::CrewPriorities order;

  const fs::path file = std::getenv("TAVROSEL_KEEP_PICTURE")
                            ? fs::path(std::getenv("TAVROSEL_KEEP_PICTURE"))
                            : fs::temp_directory_path() / ("tavrosel-status-" + std::to_string(::getpid()) + ".png");
  std::optional<picture::Picture> taken;
  // As the display gives it: as large as its lines need, up to 420 wide.
  hud_layout::Rect roster_rect{};
  hud_layout::Rect plate_rect{};
  int frames = 0;
  auto draw = [&](Shell& s) {
    ++frames;
    keys::read_frame(s.input().events());
    painter::ImGuiPainter p(*ImGui::GetBackgroundDrawList(), s.faces().body);
    const painter::Point roster = crew_ui::roster_extent(p, u, 300, 420);
    roster_rect = {10, 10, 10 + roster.x, 10 + roster.y};
    crew_ui::draw_roster(p, roster_rect, u);
    const auto piece = turret_modes::piece({turret_modes::ViewKind::Local, units, std::nullopt});
    if (piece) {
      const painter::Point size = piece->full_size(p);
      plate_rect = {990 - size.x, 10, 990, 10 + size.y};
      piece->draw(p, plate_rect, hud_layout::Form::Full);
    }
    ImGui::SetNextWindowPos(ImVec2(560, 470));
    ImGui::Begin("Mounts");
    turret_modes::mode_field(true, sim::MountMode::Automatic);
    ImGui::End();
    crew_priorities_ui::set_open(true);
    crew_priorities_ui::frame(*ImGui::GetCurrentContext(), 0, 620, &u, order, false);
    if (frames == 5) s.take_picture([&](const picture::Picture& pic) { taken = pic; });
    if (frames == 6) s.close();
    s.request_repaint();
  };
  for (int i = 0; i < 20 && (*shell)->frame(draw); ++i) {
  }
  ASSERT_TRUE(taken);
  ASSERT_TRUE(picture::save_screenshot(file, *taken).line.starts_with("screenshot saved"));
  const auto png = read_png(file);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 1000u);
  // The dead loader's grey dot, and the wounded gunner's dot in the
  // gunners' green, stand in the roster's left column.
  const auto bottom = static_cast<std::uint32_t>(roster_rect.bottom);
  EXPECT_TRUE(holds(*png, 12, 30, 30, bottom, {80, 80, 80}));
  EXPECT_TRUE(holds(*png, 12, 30, 30, 50, {110, 225, 135}));
  // The AUTO chip's outline at the plate's right edge.
  ASSERT_GT(plate_rect.right, 0.0f);
  EXPECT_TRUE(holds(*png, static_cast<std::uint32_t>(plate_rect.right) - 84, static_cast<std::uint32_t>(plate_rect.top),
                    static_cast<std::uint32_t>(plate_rect.right) - 6, static_cast<std::uint32_t>(plate_rect.bottom),
                    {255, 170, 60}));
  if (!std::getenv("TAVROSEL_KEEP_PICTURE")) fs::remove(file);
}

}  // namespace
}  // namespace client::status_window_test
