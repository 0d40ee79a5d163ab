// The frame timing run over the application object.
#include "client/app/run.hpp"
#include "client/scenes/staging.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace client;

TEST(FrameTimesRun, DesignPrintsOneStableLineAndNoPicture) {
  // A picture left there by an earlier run would fail the last check, so it is removed before the
  // runs start.
  const auto picture = std::filesystem::temp_directory_path() / "tavrosel-frame-times.png";
  std::filesystem::remove(picture);
  const std::vector<std::string> args{"design", "--frames", "3"};
  // Two runs in one process, so state left behind by the first would show in the second line.
  std::string lines[2];
  for (std::string& line : lines) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(app::frame_times_main(args, scenes::stage), 0);
    line = testing::internal::GetCapturedStdout();
  }
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with("RESULT workload=frame-design frames=3 update_ms=")) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  }
  // The timings differ from run to run, so only the part from the vertex count on, checksum
  // included, has to match.
  const auto tail = [](const std::string& line) { return line.substr(line.find(" vertices=")); };
  EXPECT_EQ(tail(lines[0]), tail(lines[1]));
  EXPECT_EQ(tail(lines[0]).find("vertices=0 "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(picture));
}

TEST(FrameTimesRun, RefusalsExitWithTwo) {
  // Each capture is read back before the next one starts, because gtest allows one stderr capturer
  // at a time.
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::frame_times_main(std::vector<std::string>{"nowhere"}, scenes::stage), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown scene 'nowhere'\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::run(std::vector<std::string>{"--help"}, scenes::stage), 2);
  EXPECT_TRUE(testing::internal::GetCapturedStderr().starts_with("error: unknown argument '--help'\n\n"));
}
