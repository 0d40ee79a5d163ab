// The options record and its stored form.
#include "client/app/options_window.hpp"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "client/platform/shell.hpp"
#include "client/range/hit_preview.hpp"
#include "client/settings/remembered.hpp"
#include "client/ui/perf.hpp"
#include "sim/core/json.hpp"
#include "tests/client/platform/drawn_text.hpp"

using client::options_ui::Options;
namespace json = sim::json;

TEST(Options, DefaultsInKeyOrder) {
  EXPECT_EQ(json::to_string(Options{}),
            R"({"layout":"Azerty","detect_layout":true,"camera_lean":0.3333333333333333,"bot_names":"Always",)"
            R"("perf":"fps","hit_preview":"WhatWasHit","hit_anim":"Slow","bench_threads":0,"bench_auto":false,)"
            R"("report_sending":"Ask","report_address":""})");
  auto empty = json::from_str<Options>("{}");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, Options{});
}

TEST(Options, ReadingKeysArraysAndRefusals) {
  auto extra = json::from_str<Options>(R"({"layout":"Qwertz","future":{"x":[1,2]},"camera_lean":0.25})");
  ASSERT_TRUE(extra) << extra.error();
  EXPECT_EQ(extra->layout, client::keys::Layout::Qwertz);
  EXPECT_EQ(extra->camera_lean, 0.25);

  // A shorter array leaves the trailing fields at their defaults.
  auto array = json::from_str<Options>(R"(["Qwerty",false,0.5,"Never","detailed"])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->bot_names, client::options_ui::BotNames::Never);
  EXPECT_EQ(array->perf, client::perf::PerfMode::Detailed);
  EXPECT_EQ(array->report_sending, client::options_ui::ReportSending::Ask);

  for (const char* bad : {R"({"layout":"qwerty"})", R"({"perf":"Detailed"})", R"({"layout":"Azerty","layout":"Azerty"})",
                          R"({"bench_threads":-1})", R"({"detect_layout":1})"})
    EXPECT_FALSE(json::from_str<Options>(bad)) << bad;
}

TEST(Options, RoundTripKeepsEveryBit) {
  Options o;
  o.camera_lean = 0.1 + 0.2;
  o.report_address = "reports.example:7778";
  o.bench_threads = 7;
  o.hit_anim = client::options_ui::Pace::Slower;
  auto back = json::from_str<Options>(json::to_string(o));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, o);
}

TEST(Options, PublishedForCodeFarFromTheRecord) {
  Options o;
  o.layout = client::keys::Layout::Qwertz;
  o.bot_names = client::options_ui::BotNames::MySide;
  o.perf = client::perf::PerfMode::Detailed;
  o.hit_preview = client::options_ui::HitPreviewMode::XRay;
  o.hit_anim = client::options_ui::Pace::Off;
  client::options_ui::publish(o);
  EXPECT_EQ(client::keys::current_layout(), client::keys::Layout::Qwertz);
  EXPECT_EQ(client::options_ui::bot_names(), client::options_ui::BotNames::MySide);
  EXPECT_EQ(client::perf::MODE, client::perf::PerfMode::Detailed);
  EXPECT_EQ(client::hit_preview::MODE, client::options_ui::HitPreviewMode::XRay);
  EXPECT_EQ(client::hit_preview::PACE, client::options_ui::Pace::Off);
  client::options_ui::publish(Options{});
  EXPECT_EQ(client::keys::current_layout(), client::keys::Layout::Azerty);
}

// The window at its first size: the replays' row is wider than it, and its
// box "all of them" goes under the row rather than past the window's edge.
TEST(OptionsWindow, TheRetentionBoxStaysInsideTheWindow) {
  client::HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  Options o;
  client::remembered::ReplaySettings replays;
  bool open = true;
  // Scrolled to its end, where the replays and the bug reports are.
  client::options_ui::SHOW_END = true;
  for (int i = 0; i < 3; ++i) shell.pass(1.0f / 60.0f, [&](client::Shell&) { client::options_ui::window(o, replays, open, 0.0f, 0.0f); });
  client::options_ui::SHOW_END = false;
  const ImGuiWindow* w = ImGui::FindWindowByName("Options");
  ASSERT_NE(w, nullptr);
  const auto runs = drawn_text::runs();
  const auto box = drawn_text::find(runs, "all of them");
  const auto row = drawn_text::find(runs, "automatic recordings");
  ASSERT_TRUE(box);
  ASSERT_TRUE(row);
  EXPECT_LE(box->x1, w->InnerClipRect.Max.x);
  EXPECT_GT(box->y0, row->y1) << "under the row";
}

// There is no built-in receiver: with the field empty the Options window
// says none is named and that reports stay here; a named one is where they
// go (with the button that clears it). Never the developer's server, nor a
// receiver on this computer that nothing runs. With "never send" nothing
// goes anywhere, whatever receiver is named, and the window says so.
TEST(OptionsWindow, WithNoReceiverNamedReportsStayHere) {
  client::remembered::ReplaySettings replays;
  using Sending = client::options_ui::ReportSending;
  const struct {
    const char* address;
    Sending sending;
    const char* shown;
    bool clear;
  } cases[] = {
      {"", Sending::Ask, "No receiver is named: reports stay in bug-reports on this computer and none is sent.", false},
      {"reports.example", Sending::Ask, "Reports go to reports.example:7778.", true},
      {"reports.example", Sending::Auto, "Reports go to reports.example:7778.", true},
      {"reports.example", Sending::Never,
       "With \"never send\" nothing goes to reports.example:7778: choose another way above to send reports there.",
       true},
      {"", Sending::Never, "No receiver is named either. To send reports, choose another way above", false},
  };
  for (const auto& c : cases) {
    client::HeadlessShell shell(1360, 820);
    ImGui::SetCurrentContext(shell.context());
    Options o;
    o.report_address = c.address;
    o.report_sending = c.sending;
    bool open = true;
    client::options_ui::SHOW_END = true;
    for (int i = 0; i < 3; ++i)
      shell.pass(1.0f / 60.0f, [&](client::Shell&) { client::options_ui::window(o, replays, open, 0.0f, 0.0f); });
    client::options_ui::SHOW_END = false;
    std::string all;
    for (const drawn_text::Run& r : drawn_text::runs()) all += r.text + " ";
    EXPECT_NE(all.find(c.shown), std::string::npos) << c.address << ": " << all;
    EXPECT_EQ(all.find("developer's server"), std::string::npos) << c.address;
    EXPECT_EQ(all.find("Developer's"), std::string::npos) << c.address;
    EXPECT_EQ(all.find("127.0.0.1"), std::string::npos) << c.address;
    EXPECT_EQ(all.find("Clear") != std::string::npos, c.clear) << c.address;
    EXPECT_EQ(all.find("Reports go to") != std::string::npos,
              c.sending != Sending::Never && *c.address != '\0') << c.address;
  }
}

// The receiver's field typed into by fast hands on a slow machine: a host
// with a slip mended by Backspace, all between two frames of a tenth of a
// second, is the host typed.
TEST(OptionsWindow, TheReceiverTakesKeysTypedFasterThanTheFrames) {
  using client::InputEvent;
  using client::Key;
  using client::KeyEvent;
  client::HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  Options o;
  client::remembered::ReplaySettings replays;
  bool open = true;
  double time = 0;
  const auto pass = [&](std::vector<InputEvent> events) {
    client::options_ui::SHOW_END = true;
    shell.pass(time, 0.1f, events, [&](client::Shell&) { client::options_ui::window(o, replays, open, 0.0f, 0.0f); });
    client::options_ui::SHOW_END = false;
    time += 0.1;
  };
  for (int i = 0; i < 3; ++i) pass({});
  const auto hint = drawn_text::find("host, or host:port");
  ASSERT_TRUE(hint);
  const float x = (hint->x0 + hint->x1) / 2.0f, y = (hint->y0 + hint->y1) / 2.0f;
  pass({client::PointerMove{x, y}});
  pass({client::ButtonEvent{client::Button::Primary, true, {}}});
  pass({client::ButtonEvent{client::Button::Primary, false, {}}});
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  std::vector<InputEvent> events;
  for (const char c : std::string("rx.ee\bxample")) {
    const Key k = c == '\b' ? Key::Backspace : *client::key_from_text(std::string(1, c));
    events.push_back(KeyEvent{k, k, true, false, {}});
    if (c != '\b') events.push_back(client::TextEvent{std::string(1, c)});
    events.push_back(KeyEvent{k, k, false, false, {}});
  }
  pass(events);
  for (std::size_t i = 1; i < events.size() && shell.input().backlog(); ++i) pass({});
  EXPECT_FALSE(shell.input().backlog());
  pass({});
  EXPECT_EQ(o.report_address, "rx.example");
}
