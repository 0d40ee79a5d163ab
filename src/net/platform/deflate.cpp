#include "net/platform/deflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

namespace net::deflate {

namespace {

// zlib counts in 32-bit units: longer buffers are handed over in pieces.
uInt piece(std::size_t n) { return static_cast<uInt>(std::min<std::size_t>(n, UINT_MAX)); }

IoError zlib_error(const z_stream& z, int code) {
  if (code == Z_MEM_ERROR) return {IoKind::Other, "out of memory while compressing"};
  if (code == Z_BUF_ERROR) return {IoKind::UnexpectedEof, "the compressed data ends early"};
  std::string text = z.msg ? z.msg : "the compressed data is damaged";
  return {IoKind::InvalidData, text};
}

constexpr std::size_t chunk = 64 * 1024;

// What `pump` gives when the room reached its most before the stream ended.
constexpr int room_full = 1000;

// Runs one zlib stream over the whole of `in`, its output written into `out`
// from `start` on, the room doubling from `room` up to `most` bytes. `step`
// runs the compressor or the decompressor once, told whether all the input
// has been handed over. Gives the code that stopped it: Z_STREAM_END at the
// stream's end, `room_full`, or a code of trouble (Z_BUF_ERROR: no input
// left to go on with).
template <class Step>
int pump(z_stream& z, std::span<const std::uint8_t> in, Bytes& out, std::size_t start, std::size_t room,
         std::size_t most, Step step) {
  room = std::min(room, most);
  out.reserve(start + room);
  out.resize(start + room);
  const std::uint8_t* next = in.data();
  std::size_t left = in.size();
  for (;;) {
    if (z.avail_in == 0 && left > 0) {
      z.next_in = const_cast<Bytef*>(next);
      z.avail_in = piece(left);
      next += z.avail_in;
      left -= z.avail_in;
    }
    const std::size_t produced = z.total_out;
    if (produced == room) {
      if (room >= most) return room_full;
      room = std::min(most, room * 2);
      out.reserve(start + room);  // exactly: resize alone may take twice the old room
      out.resize(start + room);
    }
    z.next_out = out.data() + start + produced;
    z.avail_out = piece(room - produced);
    const int r = step(left == 0);
    if (r == Z_OK || (r == Z_BUF_ERROR && z.avail_in + left > 0)) continue;
    return r;
  }
}

// A raw stream kept by each thread and reset for each use: setting one up
// anew allocates and clears its window and tables (some 200 KB for
// compression), which for a tick-sized frame cost more than compressing it.
struct RawStream {
  z_stream z{};
  int level = -1;  // the compression level it was made for; -1: none made yet
  bool deflating = false;
  ~RawStream() {
    if (level < 0) return;
    if (deflating) deflateEnd(&z);
    else inflateEnd(&z);
  }
};

// A reset leaves the input of the last use, which may not all have been
// taken (a compression given up, a damaged stream).
z_stream* fresh(z_stream& z) {
  z.next_in = nullptr;
  z.avail_in = 0;
  return &z;
}

z_stream* raw_deflater(int level) {
  thread_local RawStream s{.deflating = true};
  if (s.level == level && deflateReset(&s.z) == Z_OK) return fresh(s.z);
  if (s.level >= 0) deflateEnd(&s.z);
  s.z = z_stream{};
  s.level = deflateInit2(&s.z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK ? level : -1;
  return s.level >= 0 ? &s.z : nullptr;
}

z_stream* raw_inflater() {
  thread_local RawStream s;
  if (s.level == 0) {
    if (inflateReset(&s.z) == Z_OK) return fresh(s.z);
    inflateEnd(&s.z);
  }
  s.z = z_stream{};
  s.level = inflateInit2(&s.z, -15) == Z_OK ? 0 : -1;
  return s.level >= 0 ? &s.z : nullptr;
}

}  // namespace

bool compress_raw(std::span<const std::uint8_t> in, int level, Bytes& out, std::size_t most) {
  z_stream* z = raw_deflater(level);
  if (!z) return false;
  const std::size_t start = out.size();
  const int r = pump(*z, in, out, start, std::max<std::size_t>(out.capacity() - start, 64), most,
                     [&](bool all_in) { return ::deflate(z, all_in ? Z_FINISH : Z_NO_FLUSH); });
  const std::size_t produced = z->total_out;
  out.resize(r == Z_STREAM_END ? start + produced : start);
  return r == Z_STREAM_END;
}

IoResult<Bytes> inflate_raw(std::span<const std::uint8_t> in, std::size_t most) {
  z_stream* z = raw_inflater();
  if (!z) return std::unexpected(IoError{IoKind::Other, "the decompressor could not start"});
  Bytes out;
  // Room for a common ratio at first, grown as the stream gives more.
  const int r = pump(*z, in, out, 0, std::max<std::size_t>(in.size() * 4, 1024), most,
                     [&](bool) { return ::inflate(z, Z_NO_FLUSH); });
  const std::size_t produced = z->total_out;
  if (r != Z_STREAM_END && r != room_full) return std::unexpected(zlib_error(*z, r));
  out.resize(produced);
  return out;
}

// ---------------------------------------------------------------------------
// gzip

struct GzipWriter::State {
  Output& out;
  z_stream z{};
  gz_header header{};
  bool started = false;
  bool finished = false;
  std::optional<IoError> failed;
  // Compressed bytes wait here until it is full or the stream is flushed,
  // so that small writes do not each reach the output.
  Bytes buffer = Bytes(chunk);
  std::size_t filled = 0;

  explicit State(Output& o) : out(o) {}

  IoResult<void> fail(IoError e) {
    failed = e;
    return std::unexpected(std::move(e));
  }
  IoResult<void> emit() {
    if (filled == 0) return {};
    if (auto st = out.write_all(std::span(buffer.data(), filled)); !st) return fail(st.error());
    filled = 0;
    return {};
  }
  // Runs the compressor over the input given until it has taken it all
  // (and, for a flush or the finish, written everything out to the output).
  IoResult<void> run(int flush) {
    if (failed) return std::unexpected(*failed);
    if (!started) return fail({IoKind::Other, "the compressor could not start"});
    if (finished) return std::unexpected(IoError{IoKind::Other, "the gzip stream is already finished"});
    for (;;) {
      z.next_out = buffer.data() + filled;
      z.avail_out = static_cast<uInt>(buffer.size() - filled);
      const int r = ::deflate(&z, flush);
      if (r == Z_STREAM_ERROR) return fail({IoKind::Other, "the compressor failed"});
      filled = buffer.size() - z.avail_out;
      if (z.avail_out == 0) {
        if (auto st = emit(); !st) return st;
        continue;
      }
      if (r == Z_STREAM_END) finished = true;
      if (flush == Z_NO_FLUSH) return {};
      if (flush == Z_FINISH && !finished) continue;
      return emit();
    }
  }
};

GzipWriter::GzipWriter(Output& out, int level) : state_(std::make_unique<State>(out)) {
  State& s = *state_;
  // windowBits 15 + 16: a gzip wrapper round the deflate stream.
  if (deflateInit2(&s.z, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  s.started = true;
  // Time 0, so that a recording's bytes depend on its contents alone; no
  // name, no comment; the system "unknown".
  s.header.time = 0;
  s.header.os = 255;
  deflateSetHeader(&s.z, &s.header);
}

GzipWriter::~GzipWriter() {
  if (state_->started) deflateEnd(&state_->z);
}

IoResult<void> GzipWriter::write(std::span<const std::uint8_t> bytes) {
  State& s = *state_;
  while (!bytes.empty()) {
    s.z.next_in = const_cast<Bytef*>(bytes.data());
    s.z.avail_in = piece(bytes.size());
    bytes = bytes.subspan(s.z.avail_in);
    if (auto st = s.run(Z_NO_FLUSH); !st) return st;
  }
  return {};
}

IoResult<void> GzipWriter::flush() {
  if (auto st = state_->run(Z_SYNC_FLUSH); !st) return st;
  if (auto st = state_->out.flush(); !st) return state_->fail(st.error());
  return {};
}

IoResult<void> GzipWriter::finish() {
  if (auto st = state_->run(Z_FINISH); !st) return st;
  if (auto st = state_->out.flush(); !st) return state_->fail(st.error());
  return {};
}

struct GzipReader::State {
  Input& in;
  z_stream z{};
  bool started = false;
  bool input_ended = false;
  bool done = false;
  std::uint64_t left;  // input bytes that may still be taken
  Bytes buffer = Bytes(chunk);

  State(Input& i, int window_bits, std::uint64_t most_in) : in(i), left(most_in) {
    if (inflateInit2(&z, window_bits) == Z_OK) started = true;
  }
  ~State() {
    if (started) inflateEnd(&z);
  }

  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) {
    if (!started) return std::unexpected(IoError{IoKind::Other, "the decompressor could not start"});
    if (done || into.empty()) return 0;
    for (;;) {
      if (z.avail_in == 0 && !input_ended) {
        std::size_t got = 0;
        if (left > 0) {
          auto r = in.read_some(std::span(buffer).first(static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()))));
          if (!r) return std::unexpected(std::move(r.error()));
          got = *r;
        }
        left -= got;
        if (got == 0) input_ended = true;
        z.next_in = buffer.data();
        z.avail_in = static_cast<uInt>(got);
      }
      z.next_out = into.data();
      z.avail_out = piece(into.size());
      const int r = ::inflate(&z, Z_NO_FLUSH);
      const std::size_t n = piece(into.size()) - z.avail_out;
      if (r == Z_STREAM_END) {
        done = true;
        return n;
      }
      if (r != Z_OK && r != Z_BUF_ERROR) return std::unexpected(zlib_error(z, r == Z_NEED_DICT ? Z_DATA_ERROR : r));
      if (n > 0) return n;
      if (input_ended && z.avail_in == 0)
        return std::unexpected(IoError{IoKind::UnexpectedEof, "the compressed stream ends early"});
    }
  }
};

// windowBits 15 + 16: a gzip stream only.
GzipReader::GzipReader(Input& in) : state_(std::make_unique<State>(in, 31, UINT64_MAX)) {}
GzipReader::~GzipReader() = default;
IoResult<std::size_t> GzipReader::read_some(std::span<std::uint8_t> into) { return state_->read_some(into); }

RawReader::RawReader(Input& in, std::uint64_t most_in) : state_(std::make_unique<GzipReader::State>(in, -15, most_in)) {}
RawReader::~RawReader() = default;
IoResult<std::size_t> RawReader::read_some(std::span<std::uint8_t> into) { return state_->read_some(into); }

}  // namespace net::deflate
