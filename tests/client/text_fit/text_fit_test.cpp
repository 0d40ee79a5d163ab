// The text-fit check on small frames drawn by the toolkit and the painter in
// a headless context, recorded as the scene runner records them.
#include "tests/client/text_fit/text_fit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "client/ui/hud_plate.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/shell.hpp"

namespace client::text_fit_test {
namespace {

using namespace client::text_fit;
// Inside a test, `Run` is GoogleTest's own.
using TextRun = client::text_fit::Run;

struct Frames {
  HeadlessShell shell{400, 300};
  Frames() { ImGui::SetCurrentContext(shell.context()); }
  void pass(const std::function<void()>& body) {
    shell.pass(1.0f / 60.0f, [&](Shell&) { body(); });
  }
  // The frame drawn twice (a new window takes its size on its first frame),
  // the second recorded and checked.
  std::vector<Finding> check_of(const std::function<void()>& body) {
    pass(body);
    return recorded(body);
  }
  std::vector<Finding> recorded(const std::function<void()>& body) {
    start();
    pass(body);
    auto found = check(capture(take()));
    stop();
    return found;
  }
};

// A fixed window without title at `pos`, `size`.
void window(const char* name, ImVec2 pos, ImVec2 size, const std::function<void()>& body,
            ImGuiWindowFlags flags = 0) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  if (ImGui::Begin(name, nullptr,
                   flags | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoSavedSettings))
    body();
  ImGui::End();
}

std::vector<std::string> texts_of(const std::vector<Finding>& found, Kind kind) {
  std::vector<std::string> out;
  for (const Finding& f : found)
    if (f.kind == kind) out.push_back(f.text);
  return out;
}

using Texts = std::vector<std::string>;

TEST(TextFit, CutAtAWindowsEdgeAndAtTheDisplaysNotWhenItFits) {
  Frames f;
  const auto found = f.check_of([] {
    window("Notes", {10, 10}, {200, 120}, [] {
      ImGui::TextUnformatted("Fits well");
      ImGui::TextUnformatted("The round, 75 mm AP-cluster, from the gun");
      ImGui::Button("A button whose label is longer than it", ImVec2(90, 0));
    });
    window("Edge", {330, 150}, {200, 60}, [] { ImGui::TextUnformatted("Off the edge"); });
  });
  ASSERT_EQ(texts_of(found, Kind::Cut),
            (Texts{"The round, 75 mm AP-cluster, from the gun", "A button whose label is longer than it", "Off the edge"}));
  EXPECT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].where, "Notes");
  EXPECT_EQ(found[0].side, "right");
  EXPECT_LT(found[1].clip.z, 150.0f);  // held to the button's frame
  EXPECT_EQ(found[2].clip.z, 400.0f);  // the display's edge
  EXPECT_TRUE(describe("notes", found[2]).starts_with("text-fit notes: cut \"Off the edge\" in Edge at ("))
      << describe("notes", found[2]);
}

TEST(TextFit, ColumnsCutAndTheEllipsisDoesNot) {
  Frames f;
  const std::string long_text = "bringing a round to the left gun";
  const auto found = f.check_of([&] {
    window("Crew", {10, 10}, {300, 200}, [&] {
      if (ImGui::BeginTable("roster", 2)) {
        ImGui::TableSetupColumn("A header too long for it", ImGuiTableColumnFlags_WidthFixed, 60);
        ImGui::TableSetupColumn("Doing", ImGuiTableColumnFlags_WidthFixed, 200);
        ImGui::TableHeadersRow();  // the toolkit shortens a header itself
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("not yet ready");
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("ready");
        ImGui::EndTable();
      }
      // The painter in a box: cut by the client's ellipsis, and not.
      const ImVec2 at = ImGui::GetCursorScreenPos();
      painter::ImGuiPainter p(*ImGui::GetWindowDrawList(), ImGui::GetFont());
      p.push_clip({at.x, at.y}, {at.x + 120, at.y + 40});
      p.text({at.x, at.y}, {}, 14, {230, 230, 230, 255}, hud_plate::clip_text(p, long_text, 120, 14));
      p.text({at.x, at.y + 20}, {}, 14, {230, 230, 230, 255}, long_text);
      p.pop_clip();
    });
  });
  EXPECT_EQ(texts_of(found, Kind::Cut), (Texts{"not yet ready", long_text}));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].where, "Crew column 0");
  // The shortened text is listed, never failing.
  const Texts shortened = texts_of(found, Kind::Shortened);
  ASSERT_EQ(shortened.size(), 1u);
  EXPECT_TRUE(shortened[0].starts_with("bringing a round") && shortened[0].ends_with("…")) << shortened[0];
  EXPECT_FALSE(fails(Kind::Shortened));
  EXPECT_EQ(found.size(), 3u);
}

// A plate's bar holds its own text: what does not fit the bar is judged
// against the bar, not against the plate around it. The second bar is
// shorter than the ellipsis, the most its text can be cut to.
TEST(TextFit, ABarsTextIsHeldToItsBar) {
  Frames f;
  using hud_plate::Row;
  const std::vector<Row> rows{
      {Row::Bar{"track 1", "100% - 80% pull (holes: waiting)", 0.8, hud_plate::green, 100, hud_plate::light}},
      {Row::Bar{"track 2", "100% - 80% pull (holes: waiting)", 0.8, hud_plate::green, 228, hud_plate::light}},
  };
  const hud_layout::Rect plate{20, 20, 270, 20 + hud_plate::plate_height(rows)};
  const auto found = f.check_of([&] {
    window("##canvas", {0, 0}, {400, 300}, [&] {
      painter::ImGuiPainter p(*ImGui::GetWindowDrawList(), ImGui::GetFont());
      hud_plate::draw_plate(p, plate, rows);
    });
  });
  // The first bar's text is cut to it by the ellipsis and fits.
  const Texts shortened = texts_of(found, Kind::Shortened);
  ASSERT_EQ(shortened.size(), 2u);
  EXPECT_TRUE(shortened[0].starts_with("100% - 80% pull") && shortened[0].ends_with("…")) << shortened[0];
  EXPECT_EQ(shortened[1], "…");
  // The second bar, 6 points long from x 256 (20 + 8 + 228) to the plate's
  // inner edge, cannot hold even the ellipsis: it is cut at the bar's ends.
  ASSERT_EQ(texts_of(found, Kind::Cut), (Texts{"…"}));
  const auto cut = std::find_if(found.begin(), found.end(), [](const Finding& x) { return x.kind == Kind::Cut; });
  EXPECT_FLOAT_EQ(cut->clip.x, 256.0f);
  EXPECT_FLOAT_EQ(cut->clip.z, 262.0f);
}

TEST(TextFit, WrappedLinesBreakingInsideAFigure) {
  Frames f;
  // Each text wrapped to the width of its start up to the break wanted.
  struct Case {
    std::string text, first_line;
  };
  const std::vector<Case> cases{
      {"Endurance (0.27 L/s)", "Endurance (0."},   // the toolkit breaks after a full stop
      {"Station (1.30, -0.35)", "Station (1.30,"},  // at the space inside the bracket
      {"Endurance of the fuel", "Endurance of"},   // at a word: sound
      {"Ended", "E"},                              // a letter a line: one finding for the text
  };
  const auto found = f.check_of([&] {
    window("Inspector", {10, 10}, {380, 280}, [&] {
      for (const Case& c : cases) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::CalcTextSize(c.first_line.c_str()).x + 1);
        ImGui::TextWrapped("%s", c.text.c_str());
        ImGui::PopTextWrapPos();
      }
    });
  });
  ASSERT_EQ(texts_of(found, Kind::Broken),
            (Texts{"Endurance (0.\" / \"27 L/s)", "Station (1.30,\" / \"-0.35)", "E\" / \"nded"}));
  EXPECT_EQ(found[0].side, "a number");
  EXPECT_EQ(found[1].side, "a bracketed figure");
  EXPECT_EQ(found[2].side, "a word, and 3 more bad breaks");
  EXPECT_EQ(found.size(), 3u);  // nothing cut: each line fits the window
}

TEST(TextFit, OverlapsInOneLayerAndWhichFail) {
  Frames f;
  const auto found = f.check_of([] {
    window("##canvas", {0, 0}, {400, 300}, [] {
      painter::ImGuiPainter p(*ImGui::GetWindowDrawList(), ImGui::GetFont());
      p.text({50, 50}, {}, 14, {230, 230, 230, 255}, "left gun");
      p.text({62, 54}, {}, 14, {230, 230, 230, 255}, "bow gun");        // both names: covered
      p.text({50, 100}, {}, 14, {230, 230, 230, 255}, "main gun");
      p.text({60, 102}, {}, 14, {230, 230, 230, 255}, "×");             // a mark on a name
      p.text({50, 150}, {}, 14, {230, 230, 230, 255}, "150 kW");
      p.text({58, 152}, {}, 14, {230, 230, 230, 60}, "faded away");     // a faded text
      p.text({50, 200}, {}, 14, {0, 0, 0, 255}, "shadowed");
      p.text({51, 201}, {}, 14, {230, 230, 230, 255}, "shadowed");      // its own shadow
      p.text({50, 230}, {}, 14, {230, 230, 230, 255}, "one line");
      p.text({50, 230 + 14}, {}, 14, {230, 230, 230, 255}, "the next");  // stacked, touching
    }, ImGuiWindowFlags_NoBackground);
    // The same place in a window over it: another layer.
    window("Over", {40, 40}, {100, 40}, [] { ImGui::TextUnformatted("Window"); });
  });
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].kind, Kind::Covered);
  EXPECT_EQ(found[0].text + "|" + found[0].other, "left gun|bow gun");
  EXPECT_EQ(found[1].kind, Kind::Overlap);
  EXPECT_EQ(found[1].other, "×");
  EXPECT_EQ(found[2].kind, Kind::Overlap);
  EXPECT_EQ(found[2].other, "faded away");
  EXPECT_TRUE(fails(Kind::Covered));
  EXPECT_FALSE(fails(Kind::Overlap));
}

TEST(TextFit, ARowHalfScrolledIntoViewIsNotCutWhereTheListShowsNoScrollBarItIs) {
  Frames f;
  auto list = [](const char* name, ImGuiWindowFlags flags) {
    ImGui::BeginChild(name, ImVec2(180, 100), true, flags);
    for (int i = 0; i < 30; ++i) ImGui::Text("Row %d of the list", i);
    ImGui::SetScrollY(12);
    ImGui::EndChild();
  };
  const auto found = f.check_of([&] {
    window("Lists", {10, 10}, {380, 250}, [&] {
      list("scrolling", 0);
      list("fixed", ImGuiWindowFlags_NoScrollbar);
    });
  });
  int scrolled = 0, cut = 0;
  for (const Finding& x : found) {
    if (x.kind == Kind::Scrolled) {
      ++scrolled;
      EXPECT_NE(x.where.find("scrolling"), std::string::npos) << x.where;
    }
    if (x.kind == Kind::Cut) {
      ++cut;
      EXPECT_NE(x.where.find("fixed"), std::string::npos) << x.where;
    }
  }
  EXPECT_GE(scrolled, 1);  // the top row, and the bottom one unless it ends at the edge
  EXPECT_EQ(cut, scrolled);
}

// A dialog the player can move, as tall as the display, scrolled so that
// its last rows stand past the display's bottom: the display cuts them
// (the dialog's buttons under the edge); the same rows in a panel of the
// layout, or in a dialog that ends inside the display, are scrolled.
TEST(TextFit, ADialogAgainstTheDisplaysEdgeIsCutThereAListIsScrolled) {
  const struct {
    const char* name;
    ImVec2 pos, size;
    ImGuiWindowFlags flags;
    Kind kind;
  } cases[] = {
      {"Dialog", {50, 0}, {250, 300}, 0, Kind::Cut},
      {"Panel", {50, 0}, {250, 300}, ImGuiWindowFlags_NoMove, Kind::Scrolled},
      {"Short dialog", {50, 10}, {250, 280}, 0, Kind::Scrolled},
  };
  for (const auto& c : cases) {
    Frames f;
    const auto body = [&] {
      ImGui::SetNextWindowPos(c.pos);
      ImGui::SetNextWindowSize(c.size);
      if (ImGui::Begin(c.name, nullptr, c.flags | ImGuiWindowFlags_NoSavedSettings)) {
        for (int i = 0; i < 30; ++i) ImGui::Text("Row %d of the report", i);
        ImGui::SetScrollY(6);
      }
      ImGui::End();
    };
    f.pass(body);
    const auto found = f.check_of(body);
    bool bottom = false;
    for (const Finding& x : found)
      if (x.side == "bottom") {
        bottom = true;
        EXPECT_EQ(kind_name(x.kind), kind_name(c.kind)) << c.name << ": " << x.text;
      }
    EXPECT_TRUE(bottom) << c.name;
  }
}

// The foreground list is drawn over every window: its text (the frame-time
// read-out) over a window's label covers it; over nothing it covers nothing.
TEST(TextFit, TheForegroundsTextCoversTheWindowsTextUnderIt) {
  Frames f;
  const auto found = f.check_of([] {
    window("##status_bar", {0, 270}, {400, 30}, [] { ImGui::TextUnformatted("Bug report saved in bug-reports/2026"); });
    ImDrawList& top = *ImGui::GetForegroundDrawList();
    top.AddText(ImVec2(150, 277), IM_COL32(255, 255, 255, 255), "60 fps, worst 17 ms");
    top.AddText(ImVec2(150, 100), IM_COL32(255, 255, 255, 255), "over nothing");
  });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, Kind::Covered);
  EXPECT_EQ(found[0].text + "|" + found[0].other, "Bug report saved in bug-reports/2026|60 fps, worst 17 ms");
}

TEST(TextFit, TheFieldBeingTypedInScrollsItsTextOthersAreCut) {
  Frames f;
  char name[64] = "casemate tank destroyer";
  bool focus = false;
  auto body = [&] {
    window("Top", {0, 0}, {400, 40}, [&] {
      if (std::exchange(focus, false)) ImGui::SetKeyboardFocusHere();
      ImGui::SetNextItemWidth(80);
      ImGui::InputText("##name", name, sizeof name);
    });
  };
  EXPECT_EQ(texts_of(f.check_of(body), Kind::Cut), (Texts{"casemate tank destroyer"}));
  focus = true;
  f.pass(body);
  f.pass(body);
  ASSERT_NE(ImGui::GetCurrentContext()->ActiveId, 0u);
  EXPECT_TRUE(f.recorded(body).empty());
}

TEST(TextFit, TurnedTextsAndTextsThatDoNotShowAreNotJudged) {
  Frames f;
  const auto found = f.check_of([] {
    window("Drawing", {10, 10}, {200, 200}, [] {
      ImDrawList& d = *ImGui::GetWindowDrawList();
      // Turned upright it fits; as the font placed it, before the turn, it
      // would run past the right edge.
      painter::rotated_text(d, ImGui::GetFont(), 14, {190, 30}, {230, 230, 230, 255}, "a turned label",
                            std::numbers::pi_v<float> / 2);
      painter::ImGuiPainter p(d, ImGui::GetFont());
      p.text({150, 100}, {}, 14, {230, 230, 230, 255}, "a plain label");
      p.text({100, 400}, {}, 14, {230, 230, 230, 255}, "far below");  // not seen at all
    });
  });
  EXPECT_EQ(texts_of(found, Kind::Cut), (Texts{"a plain label"}));
  EXPECT_EQ(found.size(), 1u);
}

TEST(TextFit, AWindowHiddenWhileItTakesItsSizeShowsNothing) {
  Frames f;
  auto body = [] {
    ImGui::Begin("Fitting", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("a text in a new window");
    ImGui::End();
  };
  auto has = [](const std::vector<TextRun>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const TextRun& r) { return r.text == "a text in a new window"; });
  };
  // Its first frame lays it out without showing it.
  start();
  f.pass(body);
  std::vector<TextRun> first = take();
  EXPECT_TRUE(has(first));
  EXPECT_FALSE(has(capture(std::move(first)).runs));
  f.pass(body);
  EXPECT_TRUE(has(capture(take()).runs));
  stop();
}

TEST(TextFit, TheLayoutIsTheFontsOwnAndNothingIsRecordedWhenOff) {
  Frames f;
  std::vector<TextRun> runs;
  start();
  f.pass([] {
    window("Text", {0, 0}, {400, 300}, [] {
      ImGui::TextUnformatted("one line");
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 120);
      ImGui::TextWrapped("a long text that the toolkit wraps at words into several lines");
      ImGui::PopTextWrapPos();
      ImGui::TextUnformatted("two\nlines");
    });
  });
  runs = capture(take()).runs;  // not the title of the toolkit's unused fallback window
  stop();
  ASSERT_EQ(runs.size(), 3u);
  for (const TextRun& r : runs) {
    const auto lines = lay_out(r);
    const ImVec2 size = r.font->CalcTextSizeA(r.size, FLT_MAX, r.wrap_width, r.text.c_str());
    EXPECT_EQ(static_cast<float>(lines.size()) * r.size, size.y) << r.text;
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.ink.z - std::floor(r.pos.x));
    EXPECT_NEAR(widest, size.x, 2.0f) << r.text;
  }
  EXPECT_GT(lay_out(runs[1]).size(), 2u);
  f.pass([] {
    window("Text", {0, 0}, {400, 300}, [] { ImGui::TextUnformatted("one line"); });
  });
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(recording());
}

TEST(TextFit, NeededLabels) {
  const ImU32 solid = IM_COL32(230, 230, 230, 255);
  struct Case {
    const char* text;
    ImU32 colour;
    bool needed;
  };
  const std::vector<Case> cases{{"left gun", solid, true},   {"150 kW", solid, true},
                                {"3", solid, true},          {"Ø", solid, true},
                                {"×", solid, false},         {"▸ ●", solid, false},
                                {"left gun", IM_COL32(230, 230, 230, 100), false}};
  for (const Case& c : cases) {
    TextRun r;
    r.text = c.text;
    r.colour = c.colour;
    EXPECT_EQ(needed(r), c.needed) << c.text;
  }
}

}  // namespace
}  // namespace client::text_fit_test

namespace client::text_fit_test {
namespace {

// The texts the number check stops, and those it lets by: a double's own
// digits and a signed zero, never a figure in its unit's decimals, a score
// or a word with a dash.
TEST(NumberCheck, RawDigitsAndSignedZerosOnly) {
  struct Case {
    const char* text;
    const char* found;  // "" for none
  };
  const Case cases[] = {
      {"the wheels carry 12 t; the vehicle weighs 17.893813899999973 t", "17.893813899999973"},
      {"56.387999999999955 t", "56.387999999999955"},
      {"-0.0 t / 2.4 t", "-0.0"},
      {"Mount at (-4.00, -0.00)", "-0.00"},
      {"Position y -0 m", "-0"},
      {"turned \u22120.0\u00b0", "\u22120.0"},
      {"x    -0.000 m   y     1.250 m", "-0.000"},
      {"0.0040 s  shell #0  impact on steel at 30\u00b0 (50 mm normal, 58 mm along path)", ""},
      {"Scaled by 1.0001", ""},
      {"-0.05 m and -0.5 m", ""},
      {"Blue 2-0 Red, team-0", ""},
      {"192.168.1.23 and 1.234567 m", ""},
      {"0 m, 0.00 m, +3, -2.5", ""},
      // Signed readings write their sign on zero: a plus is never a raw figure.
      {"Speed +0 km/h     throttle +0%", ""},
      {"Mount angle: 0.0°  (+0.0 °/s)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(raw_number(c.text).value_or(""), c.found) << c.text;
}

// A shown text with a raw figure fails the frame; the figure a player is
// typing does not.
TEST(NumberCheck, AShownRawFigureFailsTheFrame) {
  Frames f;
  const auto found = f.check_of([] {
    window("Numbers", {10, 10}, {380, 200}, [] {
      ImGui::TextUnformatted("Load 17.893813899999973 t");
      ImGui::TextUnformatted("Load 17.89 t");
    });
  });
  const std::vector<std::string> numbers = texts_of(found, Kind::Number);
  EXPECT_EQ(numbers, (std::vector<std::string>{"Load 17.893813899999973 t"}));
  EXPECT_TRUE(fails(Kind::Number));
}

}  // namespace
}  // namespace client::text_fit_test
