#pragma once
// Reading a recording back, writing it again, and replaying it: the
// starting world rebuilt from the header, the recorded designs and
// operations applied at their ticks, the world stepped as the match did and
// compared with every recorded checksum. What departs from the recording is
// kept as the first `Divergence`, and the replay plays on where it can.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/admission/admission.hpp"
#include "net/platform/io.hpp"
#include "net/replay/records.hpp"
#include "sim/core/result.hpp"
#include "sim/maps/map.hpp"
#include "sim/world/world.hpp"

namespace net::replay {

// A recording is outside input (it comes with bug reports): one line, the
// whole unpacked text and the records kept from it are bounded. A record
// counts as its own size and its line's length; the lists inside records
// are bounded by what a match holds (`most_units`).
inline constexpr std::size_t max_line_bytes = std::size_t{4} << 20;
inline constexpr std::uint64_t max_text_bytes = std::uint64_t{1} << 30;
inline constexpr std::uint64_t max_held_bytes = std::uint64_t{2} << 30;

struct Replay {
  Header header;
  std::vector<Record> records;         // every line after the header, in file order
  std::optional<std::string> problem;  // why the recording is incomplete, when it is

  static sim::Result<Replay> open(const std::filesystem::path& path);
  // The same from a gzip stream's bytes, keeping records of at most
  // `most_held` bytes (see max_held_bytes).
  static sim::Result<Replay> read(Input& gzipped, std::uint64_t most_held = max_held_bytes);
  // The whole recording as a gzip stream of its lines (the problem is not
  // written); the first I/O error.
  IoResult<void> write(Output& out) const;
};

// A design rebuilt as the designer builds it, for test drives: read and
// compiled, its name trimmed ("unnamed design" when empty), its text kept.
sim::Result<Design> designer_design(std::string_view json);

struct Divergence {
  struct Unreadable {
    std::string text;
    bool operator==(const Unreadable&) const = default;
  };
  struct Checksum {
    std::uint64_t tick = 0;
    Hash recorded;
    Hash now;
    std::vector<std::string> differing;
    bool operator==(const Checksum&) const = default;
  };
  struct OpFailed {
    std::uint64_t tick = 0;
    Op op;
    std::string error;
    bool operator==(const OpFailed&) const = default;
  };
  struct Other {
    std::uint64_t tick = 0;
    std::string text;
    bool operator==(const Other&) const = default;
  };
  std::variant<Unreadable, Checksum, OpFailed, Other> value;

  std::string display() const;
  bool operator==(const Divergence&) const = default;
};

class Replayer {
 public:
  struct Keyframe {
    sim::World world;
    std::size_t designs = 0;
    std::optional<Scoreboard> board;
    std::size_t next = 0;
    std::size_t checks = 0;
    bool ended = false;
    bool failed = false;
  };

  sim::World world;
  sim::Map map;
  std::vector<Design> designs;
  std::vector<Keyframe> keyframes;
  std::optional<Scoreboard> board;
  std::optional<Divergence> divergence;
  std::shared_ptr<const Replay> replay;
  std::size_t next = 0;
  std::size_t checks = 0;
  bool ended = false;
  bool failed = false;

  // A replayer at tick 0, or why the recording cannot be rebuilt.
  static std::expected<Replayer, Divergence> open(const std::filesystem::path& path);
  static std::expected<Replayer, Divergence> start(std::shared_ptr<const Replay> replay);

  // Advances one tick; false (and nothing changes) once the replay is over.
  bool step();
  // Applies every record due at the present tick; the divergence that made it stop.
  std::optional<Divergence> settle();
  void keyframe();
  // Goes back to the latest keyframe at or before the tick (the first when none is).
  void restore(std::uint64_t tick);

 private:
  bool test_drive() const;
};

}  // namespace net::replay
