/*
 * Reads recordings back and plays them again. Text is unpacked line by line and each line parsed
 * as a record; `Replay` keeps the records in memory, while `Skim` keeps just the last one and some
 * totals. A `Replayer` rebuilds the starting world from the header, then alternates between
 * stepping the world and settling the records due at its tick, comparing recorded checksums with
 * fresh ones. A text that stops early after its header is reported as `problem` beside the result,
 * not as an error. Keyframes taken on the way let a replay jump back without starting over.
 */
#include "net/replay/replay.hpp"

#include <algorithm>

#include <cstring>

#include <fmt/format.h>

#include "net/platform/deflate.hpp"
#include "net/platform/file.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/skim.hpp"
#include "sim/core/function_ref.hpp"
#include "sim/core/json.hpp"
#include "sim/design/design.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/state/checksums.hpp"
#include "sim/core/format.hpp"

namespace net::replay {

namespace {

constexpr std::string_view proving_ground = "proving ground";

// Reads a stream through a buffer of its own (8 KiB at a time).
class Buffered final : public Input {
 public:
  explicit Buffered(Input& in) : in_(in) {}
  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override {
    // Refills only when everything held has been handed out, so a call may return less than asked
    // for though the stream has more.
    if (pos_ == end_) {
      IoResult<std::size_t> got = 0;
      do got = in_.read_some(buf_);
      while (!got && got.error().kind == IoKind::Interrupted);
      if (!got) return got;
      pos_ = 0;
      end_ = *got;
      if (end_ == 0) return 0;
    }
    const std::size_t n = std::min(into.size(), end_ - pos_);
    std::memcpy(into.data(), buf_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  Input& in_;
  std::array<std::uint8_t, 8192> buf_{};
  std::size_t pos_ = 0, end_ = 0;
};

std::string trimmed_name(std::string_view name) {
  const auto b = name.find_first_not_of(" \t\n\r\f\v");
  if (b == std::string_view::npos) return {};
  return std::string(name.substr(b, name.find_last_not_of(" \t\n\r\f\v") - b + 1));
}

}  // namespace

namespace {

// Unpacks a recording and hands every complete line to `take`, numbered
// from 1, within the caps on a line and on the whole text. The result is
// why the text stops early (cut short, or ends inside a line), or the
// first error, of the stream or of `take`.
sim::Result<std::optional<std::string>> each_line(
    Input& gzipped, sim::FunctionRef<sim::Result<void>(std::string& line, std::size_t number)> take) {
  Buffered file(gzipped);
  deflate::GzipReader gz(file);
  std::string line;
  std::size_t number = 0;
  std::uint64_t total = 0;
  std::array<std::uint8_t, 8192> chunk{};
  for (;;) {
    auto got = gz.read_some(chunk);
    if (!got && got.error().kind == IoKind::Interrupted) continue;
    // A stream error counts as a result here, not a failure: the lines already handed to `take`
    // stay usable, and the caller reports why the text stops.
    if (!got) return std::optional<std::string>(fmt::format("the file is cut short ({})", got.error().message));
    if (*got == 0) {
      if (!line.empty()) return std::optional<std::string>("the file ends in the middle of a line");
      return std::optional<std::string>{};
    }
    total += *got;
    if (total > max_text_bytes) return std::unexpected("the recording unpacks to more than 1 GiB of text");
    std::span<const std::uint8_t> piece(chunk.data(), *got);
    while (!piece.empty()) {
      const auto* nl = static_cast<const std::uint8_t*>(std::memchr(piece.data(), '\n', piece.size()));
      const std::size_t n = nl ? static_cast<std::size_t>(nl - piece.data()) : piece.size();
      // Checked before the append, so `line` never grows past the cap, however long the run
      // without a newline. The newline itself is not counted.
      if (line.size() + n > max_line_bytes)
        return std::unexpected(fmt::format("line {} is longer than 4 MiB", number + 1));
      // A chunk may end anywhere. When it holds the end of one line and the start of the next, the
      // first part completes `line` and is taken, and the rest waits there for the next chunk.
      line.append(reinterpret_cast<const char*>(piece.data()), n);
      piece = piece.subspan(n);
      if (nl) {
        piece = piece.subspan(1);
        if (auto st = take(line, ++number); !st) return std::unexpected(std::move(st.error()));
        line.clear();
      }
    }
  }
}

// One line as a record: the header once and first, anything else after it.
sim::Result<std::optional<Record>> header_or_record(std::string_view line, std::size_t number, bool& have_header,
                                                    Header& header) {
  auto record = sim::json::from_str<Record>(line);
  if (!record) return std::unexpected(fmt::format("line {} cannot be read: {}", number, record.error()));
  if (record->get<Record::Header>()) {
    if (have_header) return std::unexpected(fmt::format("line {}: a second header", number));
    header = std::get<Record::Header>(std::move(record->value)).header;
    have_header = true;
    return std::optional<Record>{};
  }
  if (!have_header) return std::unexpected("this is not a Tavrosel recording (no header)");
  return std::optional<Record>{std::move(*record)};
}

// What every reading says of the whole once the lines are in.
sim::Result<void> judge_whole(bool have_header, const Header& header, const std::optional<std::string>& problem) {
  // Any complete first line either sets the header or has already failed, so without a header here
  // not one whole line came in.
  if (!have_header) {
    if (!problem) return std::unexpected("the file is empty");
    return std::unexpected(fmt::format("not a Tavrosel recording, or empty: {}", *problem));
  }
  // Only a newer format is refused; an equal or lower number passes.
  if (header.format > format)
    return std::unexpected(fmt::format("this recording has format {} and this build reads format {} at most",
                                       header.format, format));
  return {};
}

constexpr std::string_view stops_early = "the recording stops before the match ends";

}  // namespace

sim::Result<Replay> Replay::read(Input& gzipped, std::uint64_t most_held) {
  Replay out;
  bool have_header = false;
  std::uint64_t held = 0;
  auto lines = each_line(gzipped, [&](std::string& line, std::size_t number) -> sim::Result<void> {
    // A record takes room of its own beside what its text holds: short
    // lines would otherwise fill memory many times over the text bound
    // before it is reached.
    held += sizeof(Record) + line.size();
    if (held > most_held)
      return std::unexpected(fmt::format("line {}: the recording holds more than a replay keeps in memory ({} MiB)",
                                         number, most_held >> 20));
    auto record = header_or_record(line, number, have_header, out.header);
    if (!record) return std::unexpected(std::move(record.error()));
    if (*record) out.records.push_back(std::move(**record));
    return {};
  });
  if (!lines) return std::unexpected(std::move(lines.error()));
  std::optional<std::string> problem = std::move(*lines);
  if (auto st = judge_whole(have_header, out.header, problem); !st) return std::unexpected(std::move(st.error()));
  // A reason found in the stream comes first. A text that ends cleanly must still have the end
  // line as its very last record; one further back does not count.
  if (!problem && (out.records.empty() || !out.records.back().get<Record::End>())) problem = std::string(stops_early);
  out.problem = std::move(problem);
  return out;
}

sim::Result<Skim> Skim::read(Input& gzipped) {
  Skim out;
  bool have_header = false;
  auto lines = each_line(gzipped, [&](std::string& line, std::size_t number) -> sim::Result<void> {
    auto record = header_or_record(line, number, have_header, out.header);
    if (!record) return std::unexpected(std::move(record.error()));
    if (*record) {
      ++out.records;
      // The largest tick, not the last: the order of the ticks is checked only when the recording
      // is played.
      out.last_tick = std::max(out.last_tick, (*record)->tick());
      out.last = std::move(*record);
    }
    return {};
  });
  if (!lines) return std::unexpected(std::move(lines.error()));
  std::optional<std::string> problem = std::move(*lines);
  if (auto st = judge_whole(have_header, out.header, problem); !st) return std::unexpected(std::move(st.error()));
  if (!problem && (!out.last || !out.last->get<Record::End>())) problem = std::string(stops_early);
  out.problem = std::move(problem);
  return out;
}

sim::Result<Skim> Skim::open(const std::filesystem::path& path) {
  auto file = FileInput::open(path);
  if (!file) return std::unexpected(fmt::format("cannot open {}: {}", path.string(), file.error().message));
  return read(*file);
}

sim::Result<Replay> Replay::open(const std::filesystem::path& path) {
  auto file = FileInput::open(path);
  if (!file) return std::unexpected(fmt::format("cannot open {}: {}", path.string(), file.error().message));
  return read(*file);
}

IoResult<void> Replay::write(Output& out) const {
  deflate::GzipWriter gz(out, 6);
  auto line = [&](const Record& r) -> IoResult<void> {
    std::string text = sim::json::to_string(r);
    text.push_back('\n');
    return gz.write(bytes_of(text));
  };
  if (auto st = line(Record{Record::Header{header}}); !st) return st;
  for (const Record& r : records)
    if (auto st = line(r); !st) return st;
  // Writes out what the compressor still holds and the gzip trailer, without which the file counts
  // as cut short.
  return gz.finish();
}

sim::Result<Design> designer_design(std::string_view json) {
  auto design = sim::Blueprint::from_json(json);
  if (!design) return std::unexpected("the design file could not be read: " + design.error());
  Design d;
  // Compiling can throw on a design that parsed; that becomes an error text here, so that one
  // design in a recording does not end the program.
  try {
    d.vehicle = design->compile_vehicle();
  } catch (...) {
    return std::unexpected("the design could not be built (the simulation failed on it)");
  }
  d.name = trimmed_name(design->name);
  if (d.name.empty()) d.name = "unnamed design";
  d.json = std::string(json);
  return d;
}

std::string Divergence::display() const {
  return std::visit(
      [](const auto& d) -> std::string {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, Unreadable>) {
          return "cannot read the recording: " + d.text;
        } else if constexpr (std::is_same_v<T, Checksum>) {
          std::string differing;
          for (std::size_t i = 0; i < d.differing.size(); ++i) differing += (i ? ", " : "") + d.differing[i];
          return fmt::format("diverged at tick {} ({} s): checksum {}, recorded {}; differing: {}", d.tick,
                             sim::fixed(static_cast<double>(d.tick) / 60.0, 2), hex16(d.now.value),
                             hex16(d.recorded.value),
                             differing);
        } else if constexpr (std::is_same_v<T, OpFailed>) {
          return fmt::format("diverged at tick {}: the recorded {} fails now: {}", d.tick, d.op.debug_text(), d.error);
        } else {
          return fmt::format("diverged at tick {}: {}", d.tick, d.text);
        }
      },
      value);
}

bool Replayer::test_drive() const { return replay->header.map == proving_ground; }

std::expected<Replayer, Divergence> Replayer::open(const std::filesystem::path& path) {
  auto r = Replay::open(path);
  if (!r) return std::unexpected(Divergence{Divergence::Unreadable{r.error()}});
  return start(std::make_shared<const Replay>(std::move(*r)));
}

std::expected<Replayer, Divergence> Replayer::start(std::shared_ptr<const Replay> replay) {
  Replayer p;
  p.replay = std::move(replay);
  const Header& h = p.replay->header;
  if (h.map == proving_ground) {
    const Record::Design* first = nullptr;
    // The world cannot be made without its vehicle, so the first design is looked up ahead of its
    // turn. Its record stays in place, and settle() comes to it again to fill `designs`.
    for (const Record& r : p.replay->records)
      if (const auto* d = r.get<Record::Design>(); d && d->id == 0) {
        first = d;
        break;
      }
    if (!first) return std::unexpected(Divergence{Divergence::Unreadable{"this test drive's recording has no design"}});
    auto design = designer_design(first->json);
    if (!design) return std::unexpected(Divergence{Divergence::Unreadable{design.error()}});
    p.world = sim::World::proving_ground(std::move(design->vehicle), h.seed);
    p.map.name = std::string(proving_ground);
    p.map.description = "The designer's test drive";
    p.map.half_size = p.world.half_size;
    p.map.obstacles = p.world.obstacles;
  } else {
    auto map = sim::maps::by_name(h.map);
    if (!map) return std::unexpected(Divergence{Divergence::Unreadable{fmt::format("this build does not know the map '{}'", h.map)}});
    p.world = sim::World::from_map(*map, h.seed);
    p.map = std::move(*map);
  }
  // Applies what was recorded before the first step. A departure returned here refuses the whole
  // replay, but a checksum that differs does not: settle() keeps that in `divergence` and goes on.
  if (auto d = p.settle()) return std::unexpected(std::move(*d));
  // Taken after settling, so restore() has a state to go back to from the start on.
  p.keyframe();
  return p;
}

std::optional<Divergence> Replayer::settle() {
  const auto& records = replay->records;
  while (next < records.size()) {
    const Record& r = records[next];
    const std::uint64_t t = r.tick();
    if (t > world.tick) return std::nullopt;
    // Moved on before the record is judged, so a caller that calls again after a departure goes on
    // with the record behind it instead of meeting the same one forever.
    ++next;
    if (t < world.tick)
      return Divergence{Divergence::Other{world.tick, fmt::format("a record of tick {} comes after tick {}", t, world.tick)}};
    if (const auto* d = r.get<Record::Design>()) {
      // The id must be the design's index in `designs`: after designs 0 and 1 the next must carry
      // 2, so a lost or repeated one is noticed at once.
      if (d->id != designs.size())
        return Divergence{Divergence::Other{
            world.tick, fmt::format("design {} recorded where design {} was due", d->id, designs.size())}};
      if (test_drive()) {
        auto design = designer_design(d->json);
        if (!design)
          return Divergence{Divergence::Other{world.tick, fmt::format("design {} is not accepted by this build: {}", d->id, design.error())}};
        designs.push_back(std::move(*design));
      } else {
        auto accepted = check_recorded_design(d->json);
        if (!accepted)
          return Divergence{Divergence::Other{world.tick, fmt::format("design {} is not accepted by this build: {}", d->id, accepted.error())}};
        designs.push_back(Design{std::move(accepted->vehicle), std::move(accepted->name), std::move(accepted->json)});
      }
    } else if (const auto* o = r.get<Record::Op>()) {
      // Ops are applied in the recorded order with the designs gathered so far; a design recorded
      // after the op is not there yet.
      if (auto applied = ops::apply(world, designs, o->op); !applied)
        return Divergence{Divergence::OpFailed{world.tick, o->op, applied.error()}};
    } else if (const auto* c = r.get<Record::Check>()) {
      const sim::state::WorldChecksums now = sim::state::world_checksums(world);
      // The world checksum alone decides. The unit and rest checksums serve only to name what
      // differs, and only the first mismatch is kept; later ones neither replace it nor count in
      // `checks`.
      if (now.world == c->world.value) {
        ++checks;
      } else if (!divergence) {
        Divergence::Checksum d{world.tick, c->world, Hash{now.world}, {}};
        if (c->units.size() != now.units.size())
          d.differing.push_back(fmt::format("the number of units ({} recorded, {} now)", c->units.size(), now.units.size()));
        for (std::size_t i = 0; i < c->units.size() && i < now.units.size(); ++i)
          if (c->units[i].value != now.units[i])
            d.differing.push_back(fmt::format("unit {} '{}'", i, i < world.units.size() ? world.units[i].name : ""));
        if (c->rest.value != now.rest) d.differing.push_back("the rest of the world (shells in flight, shots, log, time)");
        divergence = Divergence{std::move(d)};
      }
    } else if (const auto* s = r.get<Record::Score>()) {
      board = s->board;
    } else if (r.get<Record::End>()) {
      ended = true;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool Replayer::step() {
  // A recording cut short has no end line, so running out of records stops it too.
  if (ended || failed || next >= replay->records.size()) return false;
  try {
    world.step();
  } catch (...) {
    // A broken invariant of the step ends this replay, not the program.
    failed = true;
  }
  // A departure skips only its own record: the records due at the same tick
  // after it are still applied now rather than found late at the next tick.
  while (auto d = settle()) {
    // Only the first departure is kept. The loop ends because settle() has moved `next` on with
    // each one it returns.
    if (!divergence) divergence = std::move(d);
  }
  // The failure is named only when nothing was found before it and the end line was not reached.
  if (failed && !ended && !divergence) divergence = Divergence{Divergence::Other{world.tick, "the simulation failed"}};
  // Every 1200 ticks, which is 20 s at 60 ticks a second. After a jump back the same ticks come
  // round again; the comparison with the last keyframe keeps them from being stored twice and the
  // list in ascending order.
  if (world.tick % 1200 == 0 && (keyframes.empty() || keyframes.back().world.tick < world.tick)) keyframe();
  return true;
}

// The world is copied whole, the place in the recording only as `next`. `divergence` is left out,
// so one already found stays through a jump.
void Replayer::keyframe() { keyframes.push_back(Keyframe{world, designs.size(), board, next, checks, ended, failed}); }

void Replayer::restore(std::uint64_t tick) {
  if (keyframes.empty()) return;
  // The first keyframe serves when `tick` lies before them all. Otherwise the last one not after
  // it wins, which relies on ascending order: with keyframes at 0, 1200 and 2400, tick 2000 gives
  // 1200, and the caller has to step the remaining 800.
  const Keyframe* k = &keyframes.front();
  for (const Keyframe& f : keyframes)
    if (f.world.tick <= tick) k = &f;
  world = k->world;
  designs.resize(k->designs);
  board = k->board;
  next = k->next;
  checks = k->checks;
  ended = k->ended;
  failed = k->failed;
}

}  // namespace net::replay
