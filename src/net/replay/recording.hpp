#pragma once
// Around recordings: the UTC time stamps that name recordings and report
// folders and date their headers, the 64-bit checksum as recordings write
// it (`Hash`), and the process-wide store of the simulation fingerprint.
//
// The recording format and the recorder are in records.hpp and
// recorder.hpp; the fingerprint's run in fingerprint.cpp.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "sim/core/describe.hpp"
#include "sim/core/function_ref.hpp"

namespace net {

// A 64-bit checksum. Written as exactly 16 lower-case hexadecimal digits;
// read from any number of digits of either case, after an optional "+",
// as long as the value fits in 64 bits.
struct Hash {
  std::uint64_t value = 0;

  void write_json(sim::json::Writer& w) const;
  static sim::json::Status read_json(sim::json::Source& s, Hash& out);
  bool operator==(const Hash&) const = default;
};

namespace replay {

// The two texts of one moment: "2025-03-07T14:05:09Z" for headers and
// report facts, "2025-03-07T14-05-09Z" for file names.
struct UtcStamp {
  std::string display;
  std::string file;
  bool operator==(const UtcStamp&) const = default;
};

// The stamps of `seconds` since 1970-01-01 00:00:00 UTC, on the proleptic
// Gregorian calendar; the year takes at least four digits.
UtcStamp utc_stamp(std::uint64_t seconds);
// Whole seconds since 1970 by the system clock; 0 for a clock set earlier.
std::uint64_t utc_seconds();
// The stamps of now.
UtcStamp utc_now();

// The value as 16 lower-case hexadecimal digits, zero-padded.
std::string hex16(std::uint64_t v);
// The low 32 bits as 8 lower-case hexadecimal digits, zero-padded.
std::string hex8(std::uint64_t v);
// The value of a checksum text (see `Hash`), or none.
std::optional<std::uint64_t> parse_hash(std::string_view text);

// Where the simulation fingerprint is kept once computed: computed at most
// once per process, by the first caller of `get`, while later callers wait
// for it. Report facts only `peek`: they never start the run nor wait for it.
class SimPrint {
 public:
  std::optional<std::uint64_t> peek() const;
  std::uint64_t get(sim::FunctionRef<std::uint64_t()> compute);

 private:
  std::once_flag once_;
  std::atomic<bool> ready_{false};
  std::uint64_t value_ = 0;
};

// The process-wide store.
SimPrint& sim_print();

// A number that changes whenever this build's simulation computes anything
// differently: the world checksum of a fixed 240-step run of the sample
// casemate tank on the proving ground. Run once per process, on first use.
std::uint64_t sim_fingerprint();

}  // namespace replay
}  // namespace net
