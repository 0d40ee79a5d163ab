#pragma once
// A stand-in for the state part of a tick: 28 unit objects of the shape a
// unit's JSON form has (pose, controls, crew with their places and health,
// guns with their loading state, stores, one component per part). Positions,
// angles and speeds are full-precision doubles as a running battle makes
// them; as in a battle, most parts and crew are whole (health 1.0) and most
// guns loaded. `noisy` makes every number a full-precision draw, the worst
// case for deflate. It is what the frame layer and the deltas work on, until
// the world's own value forms can be sent.

#include <cstdint>
#include <string>

#include "sim/core/json.hpp"
#include "sim/core/rng.hpp"

namespace net::bench {

inline sim::json::Value point(sim::SplitMix64& rng, double scale) {
  sim::json::Value::Object p;
  p.insert_or_assign("x", sim::json::Value((rng.unit() - 0.5) * scale));
  p.insert_or_assign("y", sim::json::Value((rng.unit() - 0.5) * scale));
  return sim::json::Value(std::move(p));
}

// A health: whole most of the time, unless every number is to be noise.
inline double health(sim::SplitMix64& rng, bool noisy) {
  const double h = rng.unit();
  return noisy || h < 0.15 ? rng.unit() : 1.0;
}

inline sim::json::Value component(sim::SplitMix64& rng, bool noisy) {
  sim::json::Value::Object c;
  const double h = health(rng, noisy);
  c.insert_or_assign("health", sim::json::Value(h));
  c.insert_or_assign("broken", sim::json::Value(h < 0.1));
  return sim::json::Value(std::move(c));
}

inline sim::json::Value list_of(std::size_t n, auto&& make) {
  sim::json::Value::Array a;
  for (std::size_t i = 0; i < n; ++i) a.push_back(make(i));
  return sim::json::Value(std::move(a));
}

inline sim::json::Value unit_object(std::uint64_t index, bool noisy = false) {
  sim::SplitMix64 rng{index * 7919 + 1};
  using sim::json::Value;
  Value::Object u;
  u.insert_or_assign("name", Value("unit " + std::to_string(index)));
  u.insert_or_assign("team", Value(static_cast<std::uint64_t>(index % 2)));
  Value::Object pose;
  pose.insert_or_assign("pos", point(rng, 400));
  pose.insert_or_assign("angle", Value(rng.unit() * 6.28));
  u.insert_or_assign("pose", Value(std::move(pose)));
  u.insert_or_assign("velocity", point(rng, 20));
  Value::Object controls;
  controls.insert_or_assign("throttle", Value(rng.unit()));
  controls.insert_or_assign("steer", Value(rng.unit() - 0.5));
  controls.insert_or_assign("aim", point(rng, 400));
  controls.insert_or_assign("fire", Value(false));
  controls.insert_or_assign("fire_secondary", Value(false));
  u.insert_or_assign("controls", Value(std::move(controls)));
  u.insert_or_assign("crew", list_of(5, [&](std::size_t i) {
                       Value::Object m;
                       m.insert_or_assign("role", Value(i == 0 ? "driver" : i == 1 ? "gunner" : "loader"));
                       m.insert_or_assign("pos", point(rng, 3));
                       m.insert_or_assign("health", Value(health(rng, noisy)));
                       m.insert_or_assign("job", Value("reload"));
                       m.insert_or_assign("walk", list_of(3, [&](std::size_t) { return point(rng, 3); }));
                       return Value(std::move(m));
                     }));
  u.insert_or_assign("guns", list_of(2, [&](std::size_t) {
                       Value::Object g;
                       g.insert_or_assign("angle", Value(rng.unit()));
                       g.insert_or_assign("reload_left", Value(noisy || rng.unit() < 0.5 ? rng.unit() * 8 : 0.0));
                       g.insert_or_assign("shell", Value("75 mm AP"));
                       g.insert_or_assign("heat", Value(noisy ? rng.unit() : 0.0));
                       return Value(std::move(g));
                     }));
  u.insert_or_assign("racks", list_of(4, [&](std::size_t) {
                       return list_of(3, [&](std::size_t) { return Value(static_cast<std::uint64_t>(rng.next() % 40)); });
                     }));
  u.insert_or_assign("fuel", list_of(2, [&](std::size_t) { return Value(rng.unit() * 300); }));
  u.insert_or_assign("parts", list_of(40, [&](std::size_t) { return component(rng, noisy); }));
  u.insert_or_assign("mount_angles", list_of(3, [&](std::size_t) { return Value(rng.unit()); }));
  u.insert_or_assign("scrap", Value(rng.unit() * 100));
  u.insert_or_assign("crew_count", Value(std::uint64_t{5}));
  return Value(std::move(u));
}

// The world delta and 28 unit objects, as a tick's state carries them.
inline sim::json::Value tick_value(bool noisy = false, std::size_t units = 28) {
  using sim::json::Value;
  Value::Object tick;
  Value::Object world;
  world.insert_or_assign("time", Value(61.2333333333));
  world.insert_or_assign("tick", Value(std::uint64_t{3674}));
  tick.insert_or_assign("world", Value(std::move(world)));
  tick.insert_or_assign("units", list_of(units, [&](std::size_t i) {
                          return list_of(2, [&](std::size_t k) {
                            return k == 0 ? Value(static_cast<std::uint64_t>(i)) : unit_object(i, noisy);
                          });
                        }));
  Value::Object msg;
  msg.insert_or_assign("Tick", Value(std::move(tick)));
  return Value(std::move(msg));
}

}  // namespace net::bench
