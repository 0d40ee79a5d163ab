// The hit preview as a heads-up piece: the hits a drive reports reach the
// drive's preview, and the piece's forms, fade, chips and clock, without a
// window (the toolkit's input stood in for by `INPUT`).
#include "client/hud/hit_piece.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>

#include "client/hud/hit_scenes.hpp"
#include "client/drive/drive_state.hpp"
#include "client/platform/recording_painter.hpp"
#include "client/platform/shell.hpp"
#include "client/range/hit_panel.hpp"
#include "client/range/hit_preview.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::hit_piece_test {
namespace {

namespace hp = client::hit_preview;
using hud::Density;
using hud::Form;
using painter::RecordingPainter;

const sim::Vehicle& casemate_vehicle() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

const hud::Rect screen{0, 0, 1000, 800};

// Resets the per-thread cells the piece reads and writes.
struct PieceCells {
  PieceCells() { reset(); }
  ~PieceCells() { reset(); }
  static void reset() {
    hp::INPUT = hp::PanelInput{};
    hp::PLAYHEAD.reset();
    hp::AREA.reset();
    hp::REPAINT = false;
  }
};

// A picture of `hits` plain hits on "Brick", put on show at the drive's time.
std::shared_ptr<hp::Picture> show(DriveState& drive, std::size_t hits) {
  auto p = std::make_shared<hp::Picture>();
  p->target = "Brick";
  p->geometry = std::make_shared<hp::Geometry>();
  for (std::size_t i = 0; i < hits; ++i) {
    sim::HitReport r;
    r.time = drive.world->time;
    p->hits.emplace_back(r, static_cast<std::uint32_t>(i + 1));
  }
  p->first = p->last = drive.world->time;
  drive.preview->clock = drive.world->time;
  drive.preview->current = p;
  return p;
}

const hud_layout::Placed* find(const std::vector<hud_layout::Placed>& placed, std::string_view name) {
  const auto it = std::find_if(placed.begin(), placed.end(), [&](const auto& e) { return e.name == name; });
  return it == placed.end() ? nullptr : &*it;
}

TEST(HitPiece, AHitOfTheDriveReachesThePreviewAndTheDisplay) {
  PieceCells cells;
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  sim::World& w = *drive.world;
  const std::size_t me = drive.shown_unit();
  w.units[me].pose = {{0, 0}, 0};
  for (sim::Unit& u : w.units)
    if (u.name == "Target hulk") u.pose = {{22, 0}, std::numbers::pi / 2 + 0.15};
  hit_scenes::fire_until_hit(drive, "75 mm AP", 0.3);
  ASSERT_TRUE(drive.preview->current);
  const hp::Picture& picture = *drive.preview->current;
  EXPECT_EQ(picture.target, "Target hulk");
  ASSERT_EQ(picture.hits.size(), 1u);
  EXPECT_EQ(picture.hits[0].report.shooter, me);

  RecordingPainter p;
  const auto placed = hud::draw_hud_with(p, screen, drive, {std::nullopt, Density::Full});
  const hud_layout::Placed* piece = find(placed, "hit-preview");
  ASSERT_TRUE(piece);
  ASSERT_TRUE(piece->form == Form::Full || piece->form == Form::Medium);
  const auto texts = p.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Hit on Target hulk"), texts.end());
  // The panel was drawn whole: a click on it is the panel's, not the gun's.
  EXPECT_TRUE(hp::pointer_over(piece->rect.left, piece->rect.top));
  EXPECT_FALSE(hp::pointer_over(piece->rect.left - 1, piece->rect.top));

  // Off: the preview still takes the reports in, but there is no piece.
  EXPECT_FALSE(hp::piece(p, drive, Density::Off, screen));
  // A restart empties it.
  drive.restart();
  EXPECT_FALSE(drive.preview->current);
}

TEST(HitPiece, FormsSizedByTheScreenAndLimitedByTheDensity) {
  PieceCells cells;
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  show(drive, 1);
  RecordingPainter p;
  const auto compact = hp::piece(p, drive, Density::Compact, screen);
  ASSERT_TRUE(compact);
  const hud::Want& w = compact->want;
  EXPECT_EQ(w.name, "hit-preview");
  EXPECT_EQ(w.anchor, hud::Anchor::BottomRight);
  EXPECT_EQ(w.priority, 42);
  EXPECT_EQ(compact->order, 8);
  EXPECT_EQ(w.max, Form::Medium);
  // 1000 by 800: panels 240 and 192 wide, pictures 204 and 142.8 high; one
  // hit and no other picture: no chip strip.
  const std::size_t full_lines = hp::wrapped(p, hp::caption_lines(*drive.preview->current, 4), 240 - 14, 7).size();
  const std::size_t short_lines = hp::wrapped(p, hp::caption_lines(*drive.preview->current, 2), 192 - 14, 5).size();
  ASSERT_TRUE(w.option(Form::Full) && w.option(Form::Medium) && w.option(Form::Small));
  EXPECT_FLOAT_EQ(w.option(Form::Full)->w, 240);
  EXPECT_FLOAT_EQ(w.option(Form::Full)->h, 204 + 20 + 6 + 15.0f * static_cast<float>(full_lines) + 4);
  EXPECT_FLOAT_EQ(w.option(Form::Medium)->w, 192);
  EXPECT_FLOAT_EQ(w.option(Form::Medium)->h, 142.8f + 20 + 6 + 15.0f * static_cast<float>(short_lines) + 4);
  EXPECT_FLOAT_EQ(w.option(Form::Small)->h, 23);
  EXPECT_EQ(hp::piece(p, drive, Density::Full, screen)->want.max, Form::Full);

  // Two hits give the strip its 18 points.
  show(drive, 2);
  const auto two = hp::piece(p, drive, Density::Full, screen);
  const std::size_t lines2 = hp::wrapped(p, hp::caption_lines(*drive.preview->current, 4), 240 - 14, 7).size();
  EXPECT_FLOAT_EQ(two->want.option(Form::Full)->h, 204 + 20 + 6 + 18 + 15.0f * static_cast<float>(lines2) + 4);
}

// A round through a plate on the canvas of a 1024 by 640 window and of a
// 1360 by 820 one: every form the piece offers says what the round could
// pierce, whole; where the whole sentence would not fit a form's lines,
// the form takes the short wording, and takes the lines it needs rather than
// cut the effects line after it; the one-line form drops the round's name
// where even that is too wide. No form ends a sentence in "…".
TEST(HitPiece, EveryFormKeepsWhatTheRoundCouldPierce) {
  namespace hr = sim::hit_report;
  PieceCells cells;
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  const std::shared_ptr<hp::Picture> picture = show(drive, 1);
  sim::HitReport& r = picture->hits[0].report;
  r.shell = "75 mm AP";
  r.outcome = hr::Outcome::Penetrated;
  hr::Stage plate;
  plate.part = sim::Part{sim::Part::Hull{}};
  plate.material = "steel";
  plate.thickness = plate.cut = 0.050;
  plate.could_pierce.m = 0.107;
  plate.result = {hr::StageResult::Pierced{}};
  hr::HitPath path;
  path.name = "75 mm AP";
  path.outcome = hr::Outcome::Penetrated;
  path.stages = {plate};
  r.paths = {path};
  r.parts = {{sim::Part{sim::Part::Gun{0}}, "gun of 'main gun'", 0.4, false, std::nullopt},
             {sim::Part{sim::Part::Rack{0}}, "rack 'hull rack'", 0.2, false, std::nullopt}};
  struct Case {
    hud::Rect screen;  // the canvas the display stands on
    Form form;
    bool whole;  // in the whole wording
  };
  const Case cases[] = {
      {{0, 0, 734, 580}, Form::Full, true},   {{0, 0, 734, 580}, Form::Medium, false},
      {{0, 0, 734, 580}, Form::Small, false}, {{0, 0, 1070, 760}, Form::Full, true},
      {{0, 0, 1070, 760}, Form::Small, false},
  };
  // Measured and drawn in the game's own face, and read back as drawn.
  HeadlessShell shell(1360, 820);
  for (const Case& c : cases) {
    bool offered = false;
    shell.pass(1.0f / 60.0f, [&](Shell&) {
      painter::ImGuiPainter p(*ImGui::GetForegroundDrawList());
      const auto piece = hp::piece(p, drive, Density::Full, c.screen);
      if (!piece || !piece->want.option(c.form)) return;
      offered = true;
      const auto size = *piece->want.option(c.form);
      piece->paint(p, {c.screen.right - size.w, c.screen.bottom - size.h, c.screen.right, c.screen.bottom}, c.form);
    });
    ASSERT_TRUE(offered);
    std::string all;
    for (const drawn_text::Run& run : drawn_text::runs()) all += (all.empty() ? "" : " ") + run.text;
    SCOPED_TRACE(all);
    EXPECT_NE(all.find("(could pierce 107 mm)"), std::string::npos);
    EXPECT_EQ(all.find("went through 50 mm of steel") != std::string::npos, c.whole);
    EXPECT_EQ(all.find("75 mm AP: through 50 mm") != std::string::npos, !c.whole);
    EXPECT_EQ(all.find("\u2026"), std::string::npos);
  }
}

TEST(HitPiece, StaysFourSecondsAfterThePlayAndFadesIn0_7) {
  PieceCells cells;
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  const auto picture = show(drive, 1);
  picture->started = 100.0;
  const double length = picture->play_len();
  RecordingPainter p;
  const auto fade_at = [&](double now) -> std::optional<float> {
    hp::INPUT->now = now;
    if (!hp::piece(p, drive, Density::Full, screen)) return std::nullopt;
    return picture->fade;
  };
  EXPECT_EQ(fade_at(100.0 + length + 4.0), 1.0f);
  EXPECT_NEAR(*fade_at(100.0 + length + 4.35), 0.5f, 1e-5);
  EXPECT_FALSE(fade_at(100.0 + length + 4.71));
  // With the playhead held, the fade runs on the drive's clock from the hit.
  hp::PLAYHEAD = 0.5;
  EXPECT_EQ(fade_at(100.0 + length + 10.0), 1.0f);
}

TEST(HitPiece, ChipsPinAHitAndAClickElsewherePlaysAllAgain) {
  PieceCells cells;
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.world->time = 3.0;
  const auto picture = show(drive, 3);
  RecordingPainter p;
  hp::INPUT->now = 50.0;
  auto piece = hp::piece(p, drive, Density::Full, screen);
  ASSERT_TRUE(piece);
  const hud::Rect r{700, 300, 700 + piece->want.option(Form::Full)->w, 300 + piece->want.option(Form::Full)->h};
  piece->paint(p, r, Form::Full);
  EXPECT_EQ(picture->started, 50.0);  // the play starts when first drawn
  EXPECT_EQ(picture->seen, 3u);
  EXPECT_TRUE(hp::REPAINT);  // and asks for frames while it plays

  const hp::Rect panel{{r.left, r.top}, {r.right, r.bottom}};
  const auto chips = hp::strip_items(p, panel, 204, *picture, drive.preview->others);
  ASSERT_EQ(chips.size(), 3u);
  const auto centre = [](const hp::StripItem& c) {
    return painter::Point{(c.rect.min.x + c.rect.max.x) / 2, (c.rect.min.y + c.rect.max.y) / 2};
  };
  const auto click = [&](std::optional<painter::Point> at, double now) {
    hp::INPUT->now = now;
    hp::INPUT->press = at;
    auto again = hp::piece(p, drive, Density::Full, screen);
    ASSERT_TRUE(again);
    again->paint(p, r, Form::Full);
    hp::INPUT->press.reset();
  };
  click(centre(chips[1]), 51.0);
  EXPECT_EQ(picture->pinned, std::optional<std::uint32_t>(2));
  EXPECT_EQ(picture->started, 51.0);
  EXPECT_EQ(picture->touched, 3.0);
  click(centre(chips[1]), 52.0);  // the same chip again restarts it
  EXPECT_EQ(picture->pinned, std::optional<std::uint32_t>(2));
  EXPECT_EQ(picture->started, 52.0);
  click(painter::Point{r.left + 3, r.bottom - 3}, 53.0);
  EXPECT_FALSE(picture->pinned);
  EXPECT_EQ(picture->started, 53.0);
  click(painter::Point{r.left - 30, r.top}, 54.0);  // off the panel: nothing
  EXPECT_EQ(picture->started, 53.0);

  // The small form answers no click and leaves the area empty.
  hp::AREA.reset();
  hp::INPUT->press = centre(chips[1]);
  piece = hp::piece(p, drive, Density::Full, screen);
  piece->paint(p, r, Form::Small);
  EXPECT_FALSE(hp::pointer_over(r.left + 1, r.top + 1));
  EXPECT_FALSE(picture->pinned);
  EXPECT_EQ(picture->started, 53.0);
}

TEST(HitPiece, ANewHitStartsPlayingAtOnceUnlessOneIsPinned) {
  PieceCells cells;
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.world->time = 3.0;
  const auto picture = show(drive, 1);
  RecordingPainter p;
  const hud::Rect r{600, 200, 900, 700};
  const auto frame = [&](double now) {
    hp::INPUT->now = now;
    const auto piece = hp::piece(p, drive, Density::Full, screen);
    ASSERT_TRUE(piece) << now;
    piece->paint(p, r, Form::Full);
  };
  frame(10.0);
  EXPECT_EQ(picture->seen, 1u);
  // A second hit 0.5 s after the first (its play 0.75 s in), drawn 1 s
  // after the play began: it starts at once.
  sim::HitReport later;
  later.time = 3.5;
  picture->hits.emplace_back(later, 2);
  frame(11.0);
  EXPECT_EQ(picture->seen, 2u);
  EXPECT_DOUBLE_EQ(picture->offset(1), 0.75);
  EXPECT_DOUBLE_EQ(*picture->started, 11.0 - 0.75);
  // Pinned, a third does not move the play.
  picture->pinned = 1;
  const double started = *picture->started;
  later.time = 3.9;
  picture->hits.emplace_back(later, 3);
  frame(12.0);
  EXPECT_EQ(picture->seen, 3u);
  EXPECT_EQ(*picture->started, started);
  // Held far past its play by the playhead, it asks for no more frames.
  hp::PLAYHEAD = 1'000'000.0;
  hp::REPAINT = false;
  frame(13.0);
  EXPECT_FALSE(hp::REPAINT);
}

TEST(HitPiece, AnotherTargetsChipShowsItsPicture) {
  PieceCells cells;
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  const auto first = show(drive, 1);
  auto other = std::make_shared<hp::Picture>(*first);
  other->target = "Slab";
  drive.preview->others.push_back(other);
  RecordingPainter p;
  const hud::Rect r{600, 200, 900, 700};
  auto piece = hp::piece(p, drive, Density::Full, screen);
  const auto chips = hp::strip_items(p, {{r.left, r.top}, {r.right, r.bottom}}, 204, *first, drive.preview->others);
  ASSERT_EQ(chips.size(), 1u);
  EXPECT_EQ(chips[0].label, "Slab (1)");
  hp::INPUT->now = 5.0;
  hp::INPUT->press = painter::Point{chips[0].rect.min.x + 2, chips[0].rect.min.y + 2};
  p.clear();
  piece->paint(p, r, Form::Full);
  EXPECT_EQ(drive.preview->current, other);
  ASSERT_EQ(drive.preview->others.size(), 1u);
  EXPECT_EQ(drive.preview->others[0], first);
  EXPECT_TRUE(p.texts().empty());  // not drawn this frame
  EXPECT_EQ(other->started, 5.0);
}

// A strike through the casemate that harmed its rack, engine, track and a
// crewman, set a fire and put it out of the fight.
sim::HitReport inside_hit(const sim::Unit& target) {
  sim::HitReport r;
  r.design = target.vehicle.name;
  r.shell = "75 mm AP";
  r.outcome = sim::hit_report::Outcome::Penetrated;
  r.parts = {{sim::Part{sim::Part::Rack{0}}, "rack 'right rack'", 0.5, true, std::nullopt},
             {sim::Part{sim::Part::Engine{0}}, "engine 'main'", 0.3, false, std::nullopt},
             {sim::Part{sim::Part::Track{0}}, "track 1", 0.2, false, std::nullopt}};
  sim::hit_report::CrewHarm harm;
  harm.pos = target.crew_members.at(0).pos;
  harm.killed = true;
  harm.member = 0;
  harm.health = std::pair{1.0, 0.0};
  r.crew = {harm};
  r.fires = {"rack 'right rack' cooking off"};
  r.knocked_out = true;
  return r;
}

// A hit on a vehicle the side knows only from outside says what the outside
// showed: the damaged track and that it is out, never its rack, engine, crew
// or fires; a known one says everything.
TEST(HitPiece, AHitOnAnEnemyKnownFromOutsideSaysOnlyItsOutside) {
  const sim::Unit target("Brick", 1, sim::Brain{sim::Brain::Dummy{}}, casemate_vehicle(), sim::Pose{});
  hp::Picture p;
  p.target = "Brick";
  p.hits.emplace_back(inside_hit(target), 1);
  const auto effects = [&] {
    const std::vector<hp::CaptionLine> lines = hp::caption_lines(p, 4);
    return lines.size() > 1 ? lines[1].text : std::string();
  };
  EXPECT_EQ(effects(), "rack 'right rack' destroyed, engine 'main' and track 1 damaged, 1 crew killed, "
                       "rack 'right rack' cooking off, knocked out");
  p.outside = true;
  EXPECT_EQ(effects(), "track 1 damaged, knocked out");
}

// Its picture draws what a picture of its outer parts alone draws: no crew
// seat, casualty, rack, engine or med bay.
TEST(HitPiece, AHitOnAnEnemyKnownFromOutsideDrawsOnlyItsOutline) {
  const sim::Unit target("Brick", 1, sim::Brain{sim::Brain::Dummy{}}, casemate_vehicle(), sim::Pose{});
  const sim::HitReport r = inside_hit(target);
  const hp::Geometry whole = hp::Geometry::build(target, nullptr, {}, hp::aboard_at_hit(target.crew_members, r.crew));
  ASSERT_FALSE(whole.crew.empty());
  hp::Picture outside;
  outside.target = "Brick";
  outside.hits.emplace_back(r, 1);
  outside.casualties = {{whole.crew.front().pos, true}};
  outside.geometry = std::make_shared<const hp::Geometry>(whole);
  outside.outside = true;

  hp::Geometry outer = whole;
  std::erase_if(outer.parts, [](const hp::PartShape& s) { return !hp::outer_part(s.part); });
  ASSERT_LT(outer.parts.size(), whole.parts.size());
  outer.crew.clear();
  outer.medbays.clear();
  hp::Picture bare = outside;
  bare.outside = false;
  bare.casualties.clear();
  bare.geometry = std::make_shared<const hp::Geometry>(outer);

  const hp::Rect rect{{0, 0}, {300, 240}};
  const hp::PlayClock clock{hp::PlayClock::Still{}};
  RecordingPainter drawn, expected, known;
  hp::draw_picture(drawn, rect, outside, 1.0f, clock);
  hp::draw_picture(expected, rect, bare, 1.0f, clock);
  EXPECT_EQ(drawn.primitives, expected.primitives);
  // Known whole, the same hit draws its insides.
  hp::Picture all = outside;
  all.outside = false;
  hp::draw_picture(known, rect, all, 1.0f, clock);
  EXPECT_GT(known.primitives.size(), drawn.primitives.size());
}

// The drive's one rule decides it: under fog the driver's hit on a seen
// enemy, or a side's in its replay view, is pictured from outside; without
// fog, and in a replay watched as everything, whole.
TEST(HitPiece, TheDrivesViewDecidesWhetherAHitIsPicturedFromOutside) {
  PieceCells cells;
  struct Case {
    bool fog;
    std::optional<Viewer::Team> team;
    bool outside;
  };
  const Case cases[] = {
      {false, std::nullopt, false},
      {true, std::nullopt, true},
      {true, Viewer::Team{std::uint8_t{0}, 0, {}}, true},
      {true, Viewer::Team{std::nullopt, 0, {}}, false},
  };
  for (const Case& c : cases) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    drive.quieten();
    sim::World& w = *drive.world;
    if (c.fog) {
      w.vision = sim::Vision{};
      w.vision->teams.push_back(sim::TeamVision{0, {1, 2}, {}});
    }
    if (c.team) drive.viewer.value = *c.team;
    ASSERT_EQ(w.units[2].name, "Enemy casemate");
    sim::HitReport r = inside_hit(w.units[2]);
    r.shooter = 0;
    r.target = 2;
    r.time = w.time;
    r.tick = w.tick;
    w.reports.push_back(r);
    hp::update(drive);
    ASSERT_TRUE(drive.preview->current) << c.fog;
    EXPECT_EQ(drive.preview->current->outside, c.outside) << c.fog << " " << c.team.has_value();
    RecordingPainter p;
    (void)hud::draw_hud_with(p, screen, drive, {std::nullopt, Density::Full});
    const auto texts = p.texts();
    // The caption as one sentence, however its lines were broken.
    std::string said;
    for (const std::string& t : texts)
      for (const char ch : t + " ")
        if (ch != ' ' || (!said.empty() && said.back() != ' ')) said += ch;
    const bool told_crew = said.find("1 crew killed") != std::string::npos ||
                           said.find("rack 'right rack' destroyed") != std::string::npos;
    EXPECT_EQ(told_crew, !c.outside) << c.fog << " " << c.team.has_value();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Hit on Enemy casemate"), texts.end());
  }
}

}  // namespace
}  // namespace client::hit_piece_test
