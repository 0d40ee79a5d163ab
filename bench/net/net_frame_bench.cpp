// The frame layer's hot paths: a tick-sized server message written and
// deflated, read back, inflated and parsed; plain frames through a loopback
// connection; the deltas of 28 unit objects, stand-alone and through the
// encoder over a real world; and a long shot cut to its wire form.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench/net/tick_payload.hpp"
#include "net/admission/admission.hpp"
#include "net/ops/ops.hpp"
#include "net/platform/deflate.hpp"
#include "net/platform/socket.hpp"
#include "net/state/delta.hpp"
#include "net/state/replication.hpp"
#include "net/state/wire_shot.hpp"
#include "net/wire/frame.hpp"
#include "sim/design/samples.hpp"
#include "sim/maps/builtin.hpp"

namespace {

using namespace net;

const sim::json::Value& tick(bool noisy = false) {
  static const sim::json::Value v = bench::tick_value();
  static const sim::json::Value n = bench::tick_value(true);
  return noisy ? n : v;
}
std::size_t tick_json_bytes(bool noisy = false) { return sim::json::to_string(tick(noisy)).size(); }

// Write the message as compact JSON and deflate it at level 1.
void encode_tick(benchmark::State& state, bool noisy) {
  std::size_t framed = 0;
  for (auto _ : state) {
    Bytes f = frame::encode_msg(tick(noisy), true);
    framed = f.size();
    benchmark::DoNotOptimize(f.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tick_json_bytes(noisy)));
  state.counters["json_bytes"] = static_cast<double>(tick_json_bytes(noisy));
  state.counters["frame_bytes"] = static_cast<double>(framed);
}
void BM_EncodeTickMessage(benchmark::State& state) { encode_tick(state, false); }
BENCHMARK(BM_EncodeTickMessage);
void BM_EncodeNoisyTickMessage(benchmark::State& state) { encode_tick(state, true); }
BENCHMARK(BM_EncodeNoisyTickMessage);

// The two halves of the above: the JSON text, and level-1 deflate of it.
void BM_WriteTickJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sim::json::to_string(tick()).size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tick_json_bytes()));
}
BENCHMARK(BM_WriteTickJson);

void BM_DeflateTickJson(benchmark::State& state) {
  const std::string text = sim::json::to_string(tick());
  for (auto _ : state) {
    Bytes out;
    out.reserve(text.size() / 4);
    benchmark::DoNotOptimize(deflate::compress_raw(bytes_of(text), 1, out));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tick_json_bytes()));
}
BENCHMARK(BM_DeflateTickJson);

// Read the frame, inflate it and parse the message.
void BM_ReadTickMessage(benchmark::State& state) {
  const Bytes f = frame::encode_msg(tick(), true);
  for (auto _ : state) {
    MemoryInput in(f);
    auto payload = frame::read(in, frame::server_limit);
    auto msg = frame::decode<sim::json::Value>(*payload);
    benchmark::DoNotOptimize(msg->kind());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tick_json_bytes()));
}
BENCHMARK(BM_ReadTickMessage);

// Frames of one size written by one thread and read by another over a
// loopback TCP connection.
void BM_PlainFramesThroughLoopback(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  auto listener = TcpListener::bind("127.0.0.1", 0);
  auto client = TcpStream::connect(SocketAddr::loopback(listener->local_addr()->port()), std::chrono::seconds(5));
  auto server = listener->accept();
  TcpStream& reader = server->first;
  const Bytes f = frame::encode(Bytes(size, 'x'), false);
  // As many frames as the run reads (a fixed count), written from the start.
  const auto frames = state.max_iterations;
  std::thread writer([&] {
    for (benchmark::IterationCount i = 0; i < frames; ++i) (void)client->write_all(f);
  });
  for (auto _ : state) benchmark::DoNotOptimize(frame::read(reader, frame::server_limit)->data());
  writer.join();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size()));
}
BENCHMARK(BM_PlainFramesThroughLoopback)->Arg(64 << 10)->Arg(1 << 20)->Iterations(4000)->UseRealTime();

// The deltas of 28 unit objects of which 4 changed two keys each.
void BM_DiffUnits(benchmark::State& state) {
  std::vector<sim::json::Object> stored, now;
  for (std::uint64_t i = 0; i < 28; ++i) {
    stored.push_back(*bench::unit_object(i).as_object());
    now.push_back(stored.back());
  }
  sim::SplitMix64 rng{11};
  for (std::size_t i : {3, 9, 17, 25}) {
    now[i].insert_or_assign("scrap", sim::json::Value(1.5));
    now[i].insert_or_assign("velocity", bench::point(rng, 20));
  }
  std::vector<sim::json::Object> remembered;
  for (auto _ : state) {
    state.PauseTiming();
    remembered = stored;  // the old copy goes here too, untimed
    state.ResumeTiming();
    std::size_t keys = 0;
    for (std::size_t i = 0; i < 28; ++i) keys += state::diff(remembered[i], now[i]).size();
    benchmark::DoNotOptimize(keys);
  }
}
BENCHMARK(BM_DiffUnits);

// A shot result of 20,000 segments, 3,000 events and 400 holes on 12 targets.
sim::ShotResult long_shot_result() {
  sim::SplitMix64 rng{5};
  sim::ShotResult r;
  r.segments.resize(20000);
  for (auto& s : r.segments) {
    s.a = {rng.unit() * 100, rng.unit() * 100};
    s.b = {rng.unit() * 100, rng.unit() * 100};
    s.t0 = rng.unit();
    s.t1 = rng.unit();
    s.speed0 = rng.unit() * 1000;
    s.speed1 = rng.unit() * 1000;
    s.mass = rng.unit() * 0.01;
  }
  r.events.resize(3000);
  for (auto& e : r.events) e.target = rng.next() % 12;
  r.holes.resize(400);
  for (auto& h : r.holes) h.target = rng.next() % 12;
  return r;
}

// A shot of 20,000 segments and 3,000 events cut to its wire form.
void BM_CutLongShot(benchmark::State& state) {
  const sim::ShotResult r = long_shot_result();
  sim::ShotResult copy;
  for (auto _ : state) {
    state.PauseTiming();
    copy = r;
    state.ResumeTiming();
    benchmark::DoNotOptimize(state::cut_result(copy, 12, 12).kept.size());
  }
}
BENCHMARK(BM_CutLongShot);

// A world of 28 casemate tanks on Crossroads, as the match server holds it.
sim::World world_of_28() {
  static const std::vector<Design> designs = [] {
    auto a = check_design(sim::samples::casemate_tank().to_json());
    std::vector<Design> d;
    d.push_back(Design{std::move(a->vehicle), a->name, a->json});
    return d;
  }();
  sim::World w = sim::World::from_map(*sim::maps::by_name("Crossroads"), 3);
  for (std::uint64_t i = 0; i < 28; ++i) {
    const sim::Pose pose{{-140.0 + 10.0 * static_cast<double>(i), 20.0 * static_cast<double>(i % 3)}, 0.0};
    (void)ops::apply(w, designs, Op{Op::Spawn{i, "unit " + std::to_string(i), static_cast<std::uint8_t>(i % 2),
                                              sim::Brain{}, 0, pose}});
  }
  return w;
}

// The encoder's deltas of that world after 4 of its units moved: every unit
// and the world written to objects, compared with the last ones, and kept.
void BM_EncoderDelta28Units4Changed(benchmark::State& state) {
  sim::World world = world_of_28();
  state::Encoder enc;
  (void)enc.delta(world);
  double step = 0.0;
  std::size_t keys = 0;
  for (auto _ : state) {
    step += 0.01;
    for (std::size_t i : {3, 9, 17, 25}) {
      world.units[i].pose.pos.x += step;
      world.units[i].pose.angle = step;
    }
    const state::Encoder::Delta d = enc.delta(world);
    keys = 0;
    for (const auto& [index, object] : d.units) keys += object.size();
    benchmark::DoNotOptimize(keys);
  }
  state.counters["unit_keys_sent"] = static_cast<double>(keys);
}
BENCHMARK(BM_EncoderDelta28Units4Changed);

// The whole wire form of a shot of 20,000 segments, 3,000 events and 400
// holes on 12 targets: the cut result and the units and owners beside it.
void BM_WireShot20000Segments(benchmark::State& state) {
  sim::Shot shot;
  shot.shell_name = "AP 75 mm";
  shot.result = long_shot_result();
  shot.owners.resize(12);
  shot.poses.resize(12);
  shot.unit_poses.resize(28);
  shot.segment_units.resize(20000);
  sim::SplitMix64 rng{6};
  for (auto& u : shot.segment_units) u = rng.next() % 28;
  shot.event_units.resize(3000);
  std::size_t kept = 0;
  for (auto _ : state) {
    const sim::Shot w = state::wire_shot(shot);
    kept = w.result.segments.size();
    benchmark::DoNotOptimize(w.owners.data());
  }
  state.counters["segments_sent"] = static_cast<double>(kept);
}
BENCHMARK(BM_WireShot20000Segments);

}  // namespace
