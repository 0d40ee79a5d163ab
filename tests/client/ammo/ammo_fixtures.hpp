#pragma once
// Rounds the ammunition tests build on.

#include "sim/shell/shell_model.hpp"

namespace client::test {

// A carrier that breaks several design rules at once, so that repairing it
// takes more than one fix: sixty shaped-charge bomblets (batch 0) and two
// pods (batch 1, each itself a carrier of six balls) that cannot all fit.
inline sim::ShellDesign broken_carrier() {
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

}  // namespace client::test
