#pragma once
// The automatic recording of one test drive: the header, the driven design
// and a first checksum when the drive starts, the player's controls as
// operations while it runs (only when they change), a checksum every 60
// ticks, and the end line when the drive ends or restarts. A drive shorter
// than three seconds leaves no file; every finished drive prunes the old
// automatic recordings of its folder.
//
// The drive state holds at most one tape and calls it on the UI thread. A
// write error stops the recorder, never the drive: the tape goes on giving
// the player's unit its controls and records nothing more.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client/settings/remembered.hpp"
#include "net/replay/recorder.hpp"
#include "sim/core/result.hpp"
#include "sim/unit/controls.hpp"

namespace sim {
struct World;
}
namespace net {
struct Op;
}

namespace client {

class DriveTape {
 public:
  // A drive of fewer ticks than this leaves no file.
  static constexpr std::uint64_t min_ticks = 180;

  // Opens "<stamp>-proving-ground.tvr" in the folder (made when missing) and
  // writes the header, the design and a checksum of the world as it stands;
  // or "cannot record the drive in {}: {}".
  static sim::Result<DriveTape> start(const std::filesystem::path& dir, const remembered::Retention& retention,
                                      std::string design_name, std::string design_json, const sim::World& world);

  // Gives the unit its controls for the coming tick through the operation
  // log, and records the operation, unless both the controls last recorded
  // for the unit and its controls in the world equal them already. A
  // refused operation changes nothing.
  void controls(sim::World& world, std::size_t unit, const sim::Controls& controls);
  // An operation the drive applied to the world itself: written at the
  // world's tick, and a `controls` operation remembered as the unit's last.
  void applied(const sim::World& world, const net::Op& op);
  // A checksum of the world at its tick, unless one was written at it already.
  void check(const sim::World& world);
  // Makes everything recorded so far readable from the file; the write
  // error, which stops the recording.
  sim::Result<void> flush();
  // Once: the last checksum, the end line with the reason, the file closed;
  // a drive too short to keep deleted, and the folder pruned. Never throws:
  // a write error goes to standard error, a failed deletion or pruning is
  // ignored.
  void finish(const sim::World& world, std::string_view reason) noexcept;

  // Whether a drive ended now, at the world's tick, is long enough for its
  // file to be kept.
  bool long_enough(const sim::World& world) const;
  bool finished() const { return finished_; }
  bool recording() const { return recorder_.recording(); }
  const std::filesystem::path& path() const { return recorder_.path(); }
  const std::filesystem::path& dir() const { return dir_; }
  const std::string& design_name() const { return design_name_; }
  const std::string& design_json() const { return design_json_; }
  const remembered::Retention& retention() const { return retention_; }
  // The change journal's position when the drive started.
  std::uint64_t journal_position() const { return journal_position_; }

 private:
  explicit DriveTape(net::replay::Recorder recorder) : recorder_(std::move(recorder)) {}
  // Says once, on standard error, why the recording stopped.
  void tell_error();

  std::optional<std::uint64_t> last_check_;
  net::replay::Recorder recorder_;
  std::vector<std::optional<sim::Controls>> last_controls_;  // per unit at the start
  bool finished_ = false;
  std::filesystem::path dir_;
  std::string design_name_;
  std::string design_json_;
  remembered::Retention retention_;
  std::uint64_t start_tick_ = 0;
  std::uint64_t journal_position_ = 0;
  bool told_ = false;
};

// The match settings a test drive's recording carries.
net::MatchSettings drive_settings();

}  // namespace client
