// The frame timing machinery on a frame of the test's own, headless.
#include "client/app/frame_times.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace client;
namespace ft = client::frame_times;
using Args = std::vector<std::string>;

namespace {

// Shared by panel and the test that counts passes, which sets it back to zero before it measures.
int frames_drawn = 0;

// Draws the same window on every pass, so two runs must yield equal geometry. It also asks for a
// repaint and a picture, to show that measure lets neither request through to the shell.
void panel(Shell& shell) {
  ++frames_drawn;
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::Begin("Test panel");
  ImGui::TextUnformatted("Twelve figures \u2212 and a diameter \u2300");
  ImGui::Button("Fire");
  ImGui::End();
  shell.request_repaint();
  shell.take_picture([](const picture::Picture&) {});
}

}  // namespace

TEST(FrameTimes, Arguments) {
  EXPECT_EQ(ft::read_arguments(Args{}).error(), "--frame-times needs a scene name\n");
  EXPECT_EQ(ft::read_arguments(Args{"Design"}).error(), "unknown scene 'Design'\n");
  const auto r = ft::read_arguments(Args{"hit-pierce@600", "--frames", "10"});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "hit-pierce@600");
  EXPECT_EQ(r->count, 10u);
  const struct {
    Args args;
    std::uint64_t count;
  } counts[] = {
      {{"hud-full", "--frames"}, 300},
      {{"hud-full", "--frames", "12x"}, 300},
      {{"hud-full", "--frames", "18446744073709551616"}, 300},
      {{"hud-full", "--frames", "18446744073709551615"}, 18446744073709551615ull},
      {{"hud-full", "--frames", "+12"}, 12},
      {{"hud-full", "--frames", "+"}, 300},
      {{"hud-full", "--frames", ""}, 300},
      {{"hud-full", "--count", "12"}, 300},
      {{"hud-full", "--frames", "0", "extra"}, 0},
  };
  // Whatever is not a whole number that fits 64 bits falls back to 300: 12x, a lone plus, an empty
  // word, or 2^64, one past the largest. A leading plus is accepted, zero stands, and words after
  // the number are ignored.
  for (const auto& c : counts) EXPECT_EQ(ft::read_count(c.args), c.count) << c.args.back();
  // count + 30 passes never wraps round to a short run.
  EXPECT_EQ(ft::pass_count(10), 40u);
  EXPECT_EQ(ft::pass_count(18446744073709551615ull), 18446744073709551615ull);
  // The smallest count whose sum wraps: adding 30 gives exactly 2^64, which would come out as 0
  // passes, so the result stops at the largest value.
  EXPECT_EQ(ft::pass_count(18446744073709551586ull), 18446744073709551615ull);
}

TEST(FrameTimes, PassesChecksumAndResultLine) {
  HeadlessShell shell(ft::display_width, ft::display_height);
  frames_drawn = 0;
  const auto a = ft::measure(shell, 10, panel);
  EXPECT_EQ(frames_drawn, 40);  // 30 warm-up passes and the 10 measured
  EXPECT_GT(a.vertices, 0u);
  // The checksum of a frame without vertices, as NoFramesAndNoMeshes expects it; any other value
  // shows that vertices were hashed.
  EXPECT_NE(a.checksum, 0xcbf29ce484222325ull);
  EXPECT_TRUE(shell.picture_requests.empty());  // window commands are dropped
  EXPECT_FALSE(shell.repaint_requested);
  HeadlessShell again(ft::display_width, ft::display_height);
  const auto b = ft::measure(again, 10, panel);
  EXPECT_EQ(a.vertices, b.vertices);
  EXPECT_EQ(a.checksum, b.checksum);

  const std::string line = ft::result_line("hud-full", 10, a);
  EXPECT_TRUE(line.starts_with("RESULT workload=frame-hud-full frames=10 update_ms=")) << line;
  EXPECT_NE(line.find(" vertices=" + std::to_string(a.vertices) + " checksum=0x"), std::string::npos);
  EXPECT_TRUE(line.ends_with("\n"));
}

TEST(FrameTimes, NoFramesAndNoMeshes) {
  HeadlessShell shell(ft::display_width, ft::display_height);
  const auto f = ft::measure(shell, 0, [](Shell&) {});
  EXPECT_EQ(f.vertices, 0u);
  EXPECT_EQ(f.checksum, 0xcbf29ce484222325ull);
  // With no measured frame the averages print as NaN, while the worst times stay at 0.000.
  EXPECT_EQ(ft::result_line("design", 0, f),
            "RESULT workload=frame-design frames=0 update_ms=NaN worst_update_ms=0.000 tess_ms=NaN "
            "worst_tess_ms=0.000 vertices=0 checksum=0xcbf29ce484222325\n");
}

TEST(FrameTimes, ChecksumFeedsYThenXLittleEndian) {
  ImDrawList list(nullptr);
  list.VtxBuffer.push_back(ImDrawVert{ImVec2(1.0f, 2.0f), ImVec2(0, 0), 0});
  // The command covers no indices, yet the vertex is still counted and hashed.
  list.CmdBuffer.push_back(ImDrawCmd());
  ImDrawList* lists[] = {&list};
  ImDrawData data;
  data.Valid = true;
  data.CmdLists = lists;
  data.CmdListsCount = 1;
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint64_t word : {0x40000000ull, 0x3f800000ull})  // y = 2.0, then x = 1.0
    for (int i = 0; i < 4; ++i) {
      // Lowest byte first, xor before multiply: y = 2.0 is 0x40000000 and feeds 00, 00, 00, 40.
      // Swapping the words or the two steps gives another checksum.
      h ^= (word >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  std::uint64_t n = 0;
  EXPECT_EQ(ft::checksum(data, &n), h);
  EXPECT_EQ(n, 1u);
  data.CmdLists = nullptr;
  data.CmdListsCount = 0;
}

TEST(FrameTimes, PassIRunsAtIFrames) {
  HeadlessShell shell(ft::display_width, ft::display_height);
  std::vector<double> times;
  ft::measure(shell, 10, [&](Shell&) { times.push_back(ImGui::GetTime()); });
  ASSERT_EQ(times.size(), 40u);
  EXPECT_EQ(times[0], 0.0);
  // Index 39 is the last of 30 warm-up and 10 measured passes, so warm-up advances the clock too.
  // The comparison is exact: the factor is 1/60 as a float widened to double, and a clock rounded
  // differently would fail here.
  EXPECT_EQ(times[39], 39 * 0.01666666753590107);
}
