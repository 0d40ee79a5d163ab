#pragma once
// Deflate and gzip through the system's zlib: raw deflate streams for network
// frames, and gzip streams with sync flushes for recordings and reports.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "net/platform/io.hpp"

namespace net::deflate {

// Appends `in` compressed as a raw deflate stream (no zlib or gzip header or
// trailer) at `level` (0 to 9) to `out`. False, with `out` as it was, when
// the compressor fails or the compressed form would take more than
// `most` bytes (a caller that keeps only a smaller form stops early).
bool compress_raw(std::span<const std::uint8_t> in, int level, Bytes& out, std::size_t most = SIZE_MAX);

// Inflates a raw deflate stream, producing at most `most` bytes: the output
// stops there, so a caller that passes its limit plus one tells an overlong
// stream by the length. The room grows with what the stream gives, never to
// `most` at once. A damaged stream is `InvalidData` with zlib's sentence; a
// stream cut short is `UnexpectedEof`. Bytes after the stream's end are
// ignored.
IoResult<Bytes> inflate_raw(std::span<const std::uint8_t> in, std::size_t most);

// Writes a gzip stream (a header with time 0, raw deflate, the CRC trailer)
// into an output. `flush` makes everything written so far readable from
// what has reached the output (a sync flush) and flushes the output, so a
// crash loses only what came after. After any error of the output, every
// further call returns that error.
class GzipWriter {
 public:
  explicit GzipWriter(Output& out, int level = 6);
  ~GzipWriter();
  GzipWriter(const GzipWriter&) = delete;
  GzipWriter& operator=(const GzipWriter&) = delete;

  IoResult<void> write(std::span<const std::uint8_t> bytes);
  IoResult<void> flush();
  // Writes the trailer; nothing may be written after it.
  IoResult<void> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Reads the bytes of a gzip stream back. A stream that ends before its
// trailer (a recording cut off by a crash) gives every byte up to its last
// flush and then `UnexpectedEof`; a damaged one `InvalidData`.
class GzipReader final : public Input {
 public:
  explicit GzipReader(Input& in);
  ~GzipReader() override;
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;

  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Reads the bytes of one raw deflate stream as it arrives, taking at most
// `most_in` bytes from the input (the stream's announced length): nothing is
// held but a window, whatever the stream unpacks to. A stream that ends
// before its last block is `UnexpectedEof`; a damaged one `InvalidData`.
class RawReader final : public Input {
 public:
  RawReader(Input& in, std::uint64_t most_in);
  ~RawReader() override;
  RawReader(const RawReader&) = delete;
  RawReader& operator=(const RawReader&) = delete;

  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override;

 private:
  std::unique_ptr<GzipReader::State> state_;
};

}  // namespace net::deflate
