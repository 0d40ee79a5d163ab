// The prepared scenes of the ammunition window: faulty rounds with their
// checks, advice and fixes on screen, rounds picked in the tree, and the
// shell drawing scenes showing the Drawing tab of the window.
#include <string_view>
#include <variant>

#include "client/ammo/fixes.hpp"
#include "client/app/app.hpp"
#include "client/shellboard/scenes.hpp"
#include "sim/design/design.hpp"

namespace client::app {

namespace {

// The stock round of exactly that name, else a copy of the range's round.
sim::ShellDesign fix_scene_stock(const range::RangeState& range, std::string_view name) {
  // Callers rename the copy and change its numbers, so with the fallback a scene still gets its
  // edits, on whatever round the range holds.
  return sim::shell_model::stock_round(name).value_or(range.shell);
}

}  // namespace

// Builds a round with more inside than it can hold, innermost shells first. The bore is 75 - 2 * 6
// = 63 mm over a 300 mm body, about 0.94 litres, while 60 bomblets of 20 by 60 mm, taken as plain
// cylinders, fill about 1.13 litres before the two pods are counted.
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

// Each scene family has its own branch and return; a scene of another family changes nothing here.
void TavroselApp::stage_ammo_scene(const Scene& scene) {
  // When this runs from the constructor's staging, shown_mode is set from mode afterwards, so the
  // first frame does not count as entering the range and fit_guns does not choose another round.
  const auto on_range = [&] {
    mode = Mode::Range;
    range.replay = false;
  };
  // The round must be on the range first, because the window follows range.opened as it stands at
  // this call.
  const auto open_window = [&](ammo::Path path) {
    ammo.open = true;
    ammo.follow(range.opened);
    ammo.select(std::move(path));
  };
  if (const auto* fix = std::get_if<FixScene>(&scene.value)) {
    on_range();
    ammo.fields_tab = true;
    ammo.fix_menu = false;
    sim::ShellDesign round;
    ammo::Path path;
    switch (*fix) {
      case FixScene::AmmoFields:
        round = fix_scene_stock(range, "75 mm APHE");
        round.name = "75 mm APHE long";
        round.length_calibres = 4;
        break;
      case FixScene::AmmoFixFiller:
        round = fix_scene_stock(range, "75 mm HE");
        round.name = "75 mm HE thick";
        // Two walls of 40 mm make 80 mm, more than the 75 mm calibre, so no room is left for
        // filler.
        round.wall = 0.04;
        break;
      case FixScene::AmmoFixAdvice:
        round = fix_scene_stock(range, "75 mm HE");
        round.name = "75 mm HE thin";
        round.wall = 0.004;
        break;
      case FixScene::AmmoFixCluster:
      case FixScene::AmmoFixMenu:
      case FixScene::AmmoFixDone:
        round = broken_carrier();
        // One step into the tree, to the first batch; the empty path of the other cases stands for
        // the round itself.
        path = {0};
        break;
      case FixScene::AmmoFixLibrary: {
        round = fix_scene_stock(range, "75 mm canister");
        round.name = "Old canister";
        // A fallback round that is no carrier, or has no batches, only gets the new name.
        if (auto* c = std::get_if<sim::Body::Carrier>(&round.body.value); c && !c->batches.empty())
          c->batches.front().count = 60;
        sim::ShellDesign hot = fix_scene_stock(range, "75 mm AP");
        hot.name = "75 mm hot AP";
        hot.charge_calibres = 6;
        sim::Blueprint copy = editor.design;
        // The canister is copied here, not moved, because it is also opened on the range below.
        copy.shells = {fix_scene_stock(range, "75 mm AP-cluster"), round, hot, broken_carrier()};
        copy.shell_notes = {"75 mm APFSDS: velocity 5000 → 790 m/s from its 75 mm gun (a full chamber is not enough)",
                            "75 mm APFSDS: mass 6.80 → 6.79 kg"};
        editor.commit(std::move(copy));
        break;
      }
    }
    range.open(std::move(round), range::RangeState::design_marker);
    open_window(path);
    if (*fix == FixScene::AmmoFixMenu) ammo.fix_menu = true;
    if (*fix == FixScene::AmmoFixDone) {
      // fix_everything changes range.shell in place, so the copy is taken first. The undo step is
      // remembered only when a text came back and the shell really differs.
      const sim::ShellDesign before = range.shell;
      if (std::optional<std::string> text = ammo::fix_everything(range.shell, {}); text && range.shell != before) {
        ammo.history.remember(before, ammo.path);
        status = std::move(*text);
      }
    }
    return;
  }
  if (const auto* top = std::get_if<TopScene>(&scene.value)) {
    const auto preset = [&](std::string_view name) {
      // select_preset takes a position, so the name is looked up in the stock list; a name not
      // found runs i to the list's size and gives preset 0.
      const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
      std::size_t i = 0;
      while (i < stock.size() && stock[i].name != name) ++i;
      range.select_preset(i < stock.size() ? i : 0);
    };
    if (*top == TopScene::AmmoTree || *top == TopScene::AmmoAimed) {
      on_range();
      preset(*top == TopScene::AmmoTree ? "75 mm AP-cluster" : "75 mm fly-past");
      open_window({0});
    }
    return;
  }
  if (const auto* shell = std::get_if<ShellScene>(&scene.value)) {
    // Read before the staged design is committed, so it is the calibre of the design shown until
    // then, and empty when that has no guns.
    std::optional<double> first_gun;
    if (!editor.compiled.vehicle.guns.empty()) first_gun = editor.compiled.vehicle.guns.front().gun.caliber;
    shell_scenes::Staged staged = shell_scenes::staged(*shell, first_gun);
    if (staged.design) {
      editor.commit(*staged.design);
      // The old pick belongs to the design just replaced.
      editor.select_picked(std::nullopt);
      fit_view_requested = true;
    }
    on_range();
    range.open(std::move(staged.round), range::RangeState::design_marker);
    ammo.fields_tab = false;
    open_window({});
    ammo.select(std::move(staged.path));
    if (staged.range_gun) ammo.draw.gun_pick.value = shellboard::GunPick::Range{};
    else ammo.draw.gun_pick.value = shellboard::GunPick::DesignGun{};
    ammo.draw.staged_drag = staged.drag;
    ammo.draw.staged_edit = staged.edit;
    ammo.draw.ground_tip = staged.tooltip;
    if (staged.career)
      ammo.career = ammo::CareerLink{sim::Research::from_bought(staged.career->bought), *staged.career};
    status = "The ammunition editor's drawing";
  }
}

}  // namespace client::app
