#pragma once
// Recordings written for the replay library's tests: test drives of the
// sample casemate tank, recorded as the designer records one, into a folder
// of the test's own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "net/ops/ops.hpp"
#include "net/platform/file.hpp"
#include "net/replay/recorder.hpp"
#include "net/replay/replay.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace client::replay_fixtures {

struct DriveOptions {
  std::uint64_t ticks = 600;
  bool end = true;                     // write the end record
  std::uint64_t log_every = 0;         // a log line every so many ticks (0: none)
};

// A test drive's recording at `path`; false when it could not be written.
inline bool write_drive(const std::filesystem::path& path, const DriveOptions& o) {
  auto file = net::FileOutput::create_new(path);
  if (!file) return false;
  const std::string json = sim::samples::casemate_tank().to_json();
  auto design = net::replay::designer_design(json);
  if (!design) return false;
  std::vector<net::Design> designs{*design};
  sim::World world = sim::World::proving_ground(designs[0].vehicle, 5);
  auto rec = net::replay::Recorder::over(std::make_unique<net::FileOutput>(std::move(*file)), "Test drive", path);
  net::MatchSettings settings;
  settings.map = "proving ground";
  settings.mode = net::Mode::Sandbox;
  rec.header("proving ground", 5, settings, {net::replay::PlayerEntry{1, "Ann", 0, false}});
  rec.design(0, 0, designs[0].name, json);
  for (std::uint64_t t = 0; t < o.ticks; ++t) {
    if (t % 90 == 0) {
      sim::Controls c;
      c.throttle = (t / 90) % 2 == 0 ? 1.0 : -0.5;
      c.steer = 0.3;
      const net::Op op{net::Op::Controls{0, c}};
      if (!net::ops::apply(world, designs, op)) return false;
      rec.op(world.tick, op);
    }
    if (o.log_every && t > 0 && t % o.log_every == 0) {
      const net::Op op{net::Op::Log{"Ann passed marker " + std::to_string(t)}};
      if (!net::ops::apply(world, designs, op)) return false;
      rec.op(world.tick, op);
    }
    world.step();
    if (world.tick % 60 == 0) rec.check(world);
  }
  if (o.end) rec.end(net::replay::Footer{world.tick, "left the drive", {}, std::nullopt, std::nullopt});
  return true;
}

// Rewrites a recording: its start stamp, and the world checksum of the
// check at `flip_at` (0: none) flipped in its lowest bit.
inline bool rewrite(const std::filesystem::path& path, const std::string& started, std::uint64_t flip_at = 0) {
  auto r = net::replay::Replay::open(path);
  if (!r) return false;
  r->header.started_utc = started;
  for (auto& rec : r->records)
    if (auto* c = std::get_if<net::replay::Record::Check>(&rec.value); c && c->t == flip_at) c->world.value ^= 1;
  std::filesystem::remove(path);
  auto file = net::FileOutput::create_new(path);
  if (!file) return false;
  return r->write(*file).has_value();
}

}  // namespace client::replay_fixtures
