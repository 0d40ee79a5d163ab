// The prepared scenes of the ammunition window: faulty rounds with their
// checks, advice and fixes on screen, rounds picked in the tree, and the
// shell drawing scenes showing the Drawing tab of the window.
#include <algorithm>
#include <string_view>
#include <variant>

#include "client/rounds/fixes.hpp"
#include "client/app/app.hpp"
#include "client/scenes/families.hpp"
#include "client/scenes/ammo_scenes.hpp"
#include "client/shellboard/scenes.hpp"
#include "sim/design/design.hpp"
#include "sim/design/legacy_shell.hpp"

namespace client::scenes {

namespace {

// The stock round of exactly that name, else a copy of the range's round.
sim::ShellDesign fix_scene_stock(const range::RangeState& range, std::string_view name) {
  return sim::shell_model::stock_round(name).value_or(range.shell);
}

// An older-style record's warheads and fuses.
sim::Warhead scene_cluster(std::vector<std::tuple<std::uint32_t, sim::Shell, double>> payload) {
  sim::Warhead::Cluster c;
  for (auto& [count, shell, spread] : payload)
    c.payload.push_back(sim::Submunition{count, std::move(shell), spread, 0.0, false, false});
  sim::Warhead w;
  w.value = std::move(c);
  return w;
}
sim::Warhead scene_explosive(double filler) { return sim::Warhead{sim::Warhead::Explosive{filler}}; }
sim::Warhead scene_shaped() { return sim::Warhead{sim::Warhead::ShapedCharge{3.0}}; }
sim::Fuse scene_timed(double seconds) { return sim::Fuse{sim::Fuse::Timed{seconds, false, 0.0}}; }
sim::Fuse scene_impact() { return sim::Fuse{sim::Fuse::Impact{}}; }

// A record with the figures every scene shell shares: a ricochet angle of
// 75 degrees (overmatch 3 and the empty round part are the record's own).
sim::Shell scene_record(std::string name, double diameter, double mass, double velocity, double quality,
                        sim::Warhead warhead, sim::Fuse fuse) {
  return sim::legacy_shell::record(std::move(name), diameter, mass, velocity, quality, 75.0, std::move(warhead),
                                   std::move(fuse));
}

// A sub-munition: thrown at 60 m/s, quality 0.4.
sim::Shell scene_sub(std::string name, double diameter, double mass, sim::Warhead warhead, sim::Fuse fuse) {
  return scene_record(std::move(name), diameter, mass, 60.0, 0.4, std::move(warhead), std::move(fuse));
}

}  // namespace

sim::Shell scene_deep_record() {
  const sim::Shell bomblet = scene_sub("bomblet", 0.012, 0.07, scene_shaped(), scene_impact());
  const sim::Shell burst = scene_sub("burst", 0.025, 0.2, scene_explosive(0.03), scene_impact());
  const sim::Shell slug = scene_sub("slug", 0.02, 0.3, sim::Warhead{}, sim::Fuse{});
  const sim::Shell sub_pod = scene_sub("sub-pod", 0.03, 0.6, scene_cluster({{5, bomblet, 360.0}}), scene_timed(0.01));
  const sim::Shell pod = scene_sub("pod", 0.06, 3.0, scene_cluster({{3, sub_pod, 90.0}}), scene_timed(0.02));
  const sim::Shell pod_b = scene_sub("pod B", 0.06, 3.0, scene_cluster({{4, bomblet, 120.0}}), scene_timed(0.0));
  sim::Shell rain =
      scene_record("Rain of fire", 0.152, 40.0, 450.0, 0.35,
                   scene_cluster({{4, pod, 60.0}, {2, pod_b, 60.0}, {20, burst, 360.0}, {10, slug, 30.0}}),
                   scene_timed(0.05));
  return rain;
}

sim::Shell scene_preview_record(bool bulk) {
  const sim::Shell heat = scene_sub("HEAT", 0.025, 0.2, scene_shaped(), scene_impact());
  const sim::Shell he = scene_sub("HE", 0.03, 0.25, scene_explosive(0.05), scene_impact());
  const sim::Shell slug = scene_sub("slug", 0.02, 0.3, sim::Warhead{}, sim::Fuse{});
  const sim::Shell bomblet = scene_sub("bomblet", 0.008, 0.02, scene_explosive(0.004), scene_impact());
  const sim::Shell pod = scene_sub("pod", 0.075, 4.0, scene_cluster({{4, he, 360.0}, {3, heat, 360.0}}), scene_timed(0.02));
  std::vector<std::tuple<std::uint32_t, sim::Shell, double>> payload;
  if (bulk) payload.emplace_back(5000, bomblet, 360.0);
  else payload.emplace_back(10, he, 360.0);
  payload.emplace_back(6, heat, 360.0);
  payload.emplace_back(2, pod, 360.0);
  payload.emplace_back(5, slug, 360.0);
  return scene_sub(bulk ? "Bomblet storm" : "Mixed carrier", 0.155, 43.0, scene_cluster(std::move(payload)),
                   scene_timed(0.05));
}

sim::ShellDesign scene_deep_shell() { return sim::legacy_shell::convert(scene_deep_record(), std::nullopt).design; }

sim::ShellDesign scene_preview_shell(bool bulk) {
  return sim::legacy_shell::convert(scene_preview_record(bulk), std::nullopt).design;
}

namespace {

// The faulty carrier of the ammunition-fix scenes: sixty shaped-charge
// bomblets and two pods of balls that cannot all fit.
sim::ShellDesign broken_carrier() {
  sim::ShellDesign ball;
  ball.name = "ball";
  ball.caliber = 0.006;
  ball.length_calibres = 1;
  ball.nose = sim::Nose::Ball;
  sim::ShellDesign pod;
  pod.name = "pod";
  pod.caliber = 0.055;
  pod.length_calibres = 2;
  pod.nose = sim::Nose::Blunt;
  pod.wall = 0.004;
  pod.body.value = sim::Body::Carrier{{sim::Batch{6, ball, 360, 0, false, false, 90}}};
  pod.fuse.value = sim::Fuse::Timed{1.0, true, 0.0};
  sim::ShellDesign bomblet;
  bomblet.name = "bomblet";
  bomblet.caliber = 0.02;
  bomblet.length_calibres = 3;
  bomblet.wall = 0.0015;
  bomblet.body.value = sim::Body::ShapedCharge{1.0, sim::Liner::Standard};
  bomblet.fuse.value = sim::Fuse::Impact{};
  sim::ShellDesign round;
  round.name = "Broken carrier";
  round.caliber = 0.075;
  round.length_calibres = 4;
  round.wall = 0.006;
  round.charge_calibres = 3;
  round.body.value = sim::Body::Carrier{{sim::Batch{60, bomblet, 360, 0, false, false, 120},
                                         sim::Batch{2, pod, 40, 0, false, false, 60}}};
  round.fuse.value = sim::Fuse::Timed{0.01, false, 0.0};
  return round;
}

// The broken carrier's problems have one fix each, so it has no menu of
// other fixes to show. This one is the broken carrier with its pod's fuse
// left to its own time and fewer sub-munitions: one problem, a payload a
// little too big, which fewer bomblets, a thinner wall or a longer body
// each put right.
sim::ShellDesign crowded_carrier() {
  sim::ShellDesign round = broken_carrier();
  round.name = "Crowded carrier";
  if (auto* c = std::get_if<sim::Body::Carrier>(&round.body.value); c && c->batches.size() == 2) {
    c->batches[0].count = 16;
    c->batches[1].count = 1;
    if (auto* timed = std::get_if<sim::Fuse::Timed>(&c->batches[1].shell.fuse.value)) timed->set_by_aim = false;
  }
  return round;
}

}  // namespace

void stage_ammo_scene(TavroselApp& app, const Scene& scene) {
  const auto on_range = [&] {
    app.mode = Mode::Range;
    app.range.replay = false;
  };
  const auto open_window = [&](ammo::Path path) {
    app.ammo.open = true;
    app.ammo.follow(app.range.opened);
    app.ammo.select(std::move(path));
  };
  if (const auto* fix = std::get_if<FixScene>(&scene.value); fix && *fix == FixScene::AmmoKeptRound) {
    // The stock "75 mm AP" lengthened to 4.45 calibres on the drawing board
    // and not saved, then the player's design "full rack" loaded, whose
    // first rack is full of the stock round: the edit stays open under a
    // name of its own, which that rack does not stow.
    on_range();
    const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
    const auto ap = std::ranges::find_if(stock, [](const sim::ShellDesign& s) { return s.name == "75 mm AP"; });
    app.range.select_preset(static_cast<std::size_t>(ap - stock.begin()));
    app.range.shell.length_calibres = 4.45;
    sim::Blueprint full = app.editor.design;
    full.name = "full rack";
    if (!full.racks.empty()) {
      sim::AmmoRack& rack = full.racks.front();
      const sim::ShellDesign& as_stock = ap == stock.end() ? app.range.shell : *ap;
      rack.load = {{as_stock.name, sim::AmmoRack::capacity_as(rack.length, rack.width, as_stock.stowed().length,
                                                              as_stock.caliber, false)}};
    }
    app.status = TavroselApp::with_way_back("Loaded full rack.json", app.replace_design(std::move(full)));
    app.ammo.fields_tab = false;
    open_window({});
    return;
  }
  if (const auto* fix = std::get_if<FixScene>(&scene.value)) {
    on_range();
    app.ammo.fields_tab = true;
    app.ammo.fix_menu = false;
    sim::ShellDesign round;
    ammo::Path path;
    switch (*fix) {
      case FixScene::AmmoKeptRound: break;  // staged above
      case FixScene::AmmoFields:
        round = fix_scene_stock(app.range, "75 mm APHE");
        round.name = "75 mm APHE long";
        round.length_calibres = 4;
        break;
      case FixScene::AmmoFixFiller:
        round = fix_scene_stock(app.range, "75 mm HE");
        round.name = "75 mm HE thick";
        round.wall = 0.04;
        break;
      case FixScene::AmmoFixAdvice:
        round = fix_scene_stock(app.range, "75 mm HE");
        round.name = "75 mm HE thin";
        round.wall = 0.004;
        break;
      case FixScene::AmmoFixCluster:
      case FixScene::AmmoFixDone:
        round = broken_carrier();
        path = {0};
        break;
      case FixScene::AmmoFixMenu:
        round = crowded_carrier();
        path = {0};
        break;
      case FixScene::AmmoFixRack: {
        // A saved round that its rack holds in full, lengthened so that the
        // rack holds fewer of it: valid, but saved it would overfill the rack.
        const sim::ShellDesign saved = [&] {
          sim::ShellDesign s = fix_scene_stock(app.range, "75 mm AP");
          s.name = "75 mm AP long";
          return s;
        }();
        round = saved;
        sim::Blueprint copy = app.editor.design;
        copy.shells.push_back(saved);
        if (!copy.racks.empty()) {
          const sim::AmmoRack& rack = copy.racks[0];
          const auto holds = [&](const sim::ShellDesign& s) {
            return sim::AmmoRack::capacity_as(rack.length, rack.width, s.stowed().length, s.caliber, false);
          };
          const std::uint32_t full = holds(saved);
          copy.racks[0].load = {{saved.name, full}};
          while (holds(round) > 0 && 1.16 * holds(round) > full && round.length_calibres < 5.0)
            round.length_calibres += 0.01;
        }
        app.editor.motion_drag.reset();
        app.editor.commit(std::move(copy));
        break;
      }
      case FixScene::AmmoFixRackProblem: {
        // A saved round that its rack holds, opened with a charge too long
        // for its gun's chamber: one problem, and the complete round grows
        // past what the rack takes.
        sim::ShellDesign saved = fix_scene_stock(app.range, "75 mm AP");
        saved.name = "75 mm AP long";
        round = saved;
        round.charge_calibres = 6;
        sim::Blueprint copy = app.editor.design;
        copy.shells.push_back(saved);
        if (!copy.racks.empty())
          copy.racks[0].load = {{saved.name, sim::AmmoRack::capacity_as(copy.racks[0].length, copy.racks[0].width,
                                                                       saved.stowed().length, saved.caliber, false)}};
        app.editor.motion_drag.reset();
        app.editor.commit(std::move(copy));
        break;
      }
      case FixScene::AmmoFixLibrary: {
        round = fix_scene_stock(app.range, "75 mm canister");
        round.name = "Old canister";
        if (auto* c = std::get_if<sim::Body::Carrier>(&round.body.value); c && !c->batches.empty())
          c->batches.front().count = 60;
        sim::ShellDesign hot = fix_scene_stock(app.range, "75 mm AP");
        hot.name = "75 mm hot AP";
        hot.charge_calibres = 6;
        sim::Blueprint copy = app.editor.design;
        copy.shells = {fix_scene_stock(app.range, "75 mm AP-cluster"), round, hot, broken_carrier()};
        copy.shell_notes = {"75 mm APFSDS: velocity 5000 → 790 m/s from its 75 mm gun (a full chamber is not enough)",
                            "75 mm APFSDS: mass 6.80 → 6.79 kg"};
        // A new design, as far as a range handle held on the old one goes.
        app.editor.motion_drag.reset();
        app.editor.commit(std::move(copy));
        break;
      }
    }
    app.range.open(std::move(round), range::RangeState::design_marker);
    open_window(path);
    if (*fix == FixScene::AmmoFixMenu) app.ammo.fix_menu = true;
    if (*fix == FixScene::AmmoFixDone) {
      const sim::ShellDesign before = app.range.shell;
      if (std::optional<std::string> text = ammo::fix_everything(app.range.shell, {}); text && app.range.shell != before) {
        app.ammo.history.remember(before, app.ammo.path);
        app.status = std::move(*text);
      }
    }
    return;
  }
  if (const auto* top = std::get_if<TopScene>(&scene.value)) {
    const auto preset = [&](std::string_view name) {
      const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
      std::size_t i = 0;
      while (i < stock.size() && stock[i].name != name) ++i;
      app.range.select_preset(i < stock.size() ? i : 0);
    };
    if (*top == TopScene::AmmoTree || *top == TopScene::AmmoAimed) {
      on_range();
      preset(*top == TopScene::AmmoTree ? "75 mm AP-cluster" : "75 mm fly-past");
      open_window({0});
    } else if (*top == TopScene::AmmoDeep) {
      on_range();
      app.range.open(scene_deep_shell(), range::RangeState::design_marker);
      open_window({0, 0, 0});
    } else if (*top == TopScene::AmmoPreview || *top == TopScene::AmmoBulk) {
      on_range();
      app.range.open(scene_preview_shell(*top == TopScene::AmmoBulk), range::RangeState::design_marker);
      open_window({});
    } else if (*top == TopScene::AmmoLibrary) {
      on_range();
      sim::ShellDesign bomblets = sim::shell_model::stock_round("75 mm AP-cluster").value_or(scene_deep_shell());
      bomblets.name = "75 mm bomblets";
      app.editor.save_shell(bomblets);
      sim::ShellDesign rain = scene_deep_shell();
      if (auto* c = std::get_if<sim::Body::Carrier>(&rain.body.value); c && c->batches.size() >= 2)
        c->batches[1].shell.fuse.value = sim::Fuse::Timed{0.02, false, 0.0};
      app.editor.save_shell(rain);
      app.range.open(std::move(rain), range::RangeState::design_marker);
      app.ammo.open = true;
      app.ammo.follow(app.range.opened);
    }
    return;
  }
  if (const auto* shell = std::get_if<ShellScene>(&scene.value)) {
    std::optional<double> first_gun;
    if (!app.editor.compiled.vehicle.guns.empty()) first_gun = app.editor.compiled.vehicle.guns.front().gun.caliber;
    shell_scenes::Staged staged = shell_scenes::staged(*shell, first_gun);
    if (staged.design) {
      app.editor.commit(*staged.design);
      app.editor.select_picked(std::nullopt);
      app.fit_view_requested = true;
    }
    on_range();
    app.range.open(std::move(staged.round), range::RangeState::design_marker);
    app.ammo.fields_tab = false;
    open_window({});
    app.ammo.select(std::move(staged.path));
    if (staged.range_gun) app.ammo.draw.gun_pick.value = shellboard::GunPick::Range{};
    else app.ammo.draw.gun_pick.value = shellboard::GunPick::DesignGun{};
    app.ammo.draw.staged_drag = staged.drag;
    app.ammo.draw.staged_edit = staged.edit;
    app.ammo.draw.ground_tip = staged.tooltip;
    app.ammo.draw.open_menu = staged.open_menu;
    if (staged.career) {
      // The career's rules apply on the range, as for a design opened from
      // it. The scene's career is never written: it is nobody's.
      app.career.frozen = true;
      app.career.current = *staged.career;
      app.career.current_path.reset();
      app.career.checks = true;
      app.follow_career_in_ammo();
    }
    app.status = "The ammunition editor's drawing";
  }
}

}  // namespace client::scenes
