#pragma once
// The guns and fittings several stock designs share, as their tables give
// them: calibre / barrel / breech / recoil length in metres and the feed.

#include <numbers>
#include <string>
#include <utility>

#include "sim/automation/automation.hpp"
#include "sim/fittings/station.hpp"
#include "sim/design/mount.hpp"
#include "sim/design/samples.hpp"

namespace sim::roster {

// The racks and crew stations of the designs, as the sample designs make them.
using samples::commander;
using samples::driver;
using samples::gunner;
using samples::loader;
using samples::rack;
using samples::station;

inline GunSlot slot(Gun gun, Vec2 offset = {}) { return GunSlot{std::move(gun), offset, 0.0}; }

// The 7.92 mm machine gun, fed by hand.
inline Gun machine_gun() { return Gun{0.00792, 0.38016, 0.04752, 0.03564, Feed{}}; }
// The 20 mm cannon, fed by clips of ten.
inline Gun cannon_20mm() { return Gun{0.02, 1.2, 0.12, 0.09, Feed{Feed::Clip{10}}}; }
inline Gun gun_75mm(Feed feed) { return Gun{0.075, 3.6, 0.45, 0.3375, std::move(feed)}; }
inline Gun gun_88mm() { return Gun{0.088, 4.9, 0.53, 0.4, Feed{}}; }

inline CrewRole spare() { return CrewRole{CrewRole::Spare{}}; }

// A loader arm that turns all round, facing +x.
inline LoaderArm arm(std::string name, Vec2 pos, double reach, ArmClass class_) {
  LoaderArm a;
  a.name = std::move(name);
  a.pos = pos;
  a.reach = reach;
  a.class_ = class_;
  a.facing = 0.0;
  a.arc = 2.0 * std::numbers::pi;
  return a;
}

}  // namespace sim::roster
