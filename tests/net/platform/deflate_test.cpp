/*
 * Checks raw deflate on whole buffers and gzip as a stream, including damaged input, truncated
 * input and a failing output. Raw compression appends to the caller's buffer and can be given a
 * size limit, while inflating takes the most bytes to produce. GzipWriter sends to an Output and
 * needs finish for a complete stream, or flush to make what was written so far readable.
 * GzipReader takes its bytes from an Input and reports damage as an error from read_some.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "net/platform/deflate.hpp"
#include "sim/core/rng.hpp"

namespace net {
namespace {

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The same seed gives the same bytes, so the compressed sizes do not vary between runs.
Bytes random_bytes(std::size_t n, std::uint64_t seed) {
  sim::SplitMix64 rng{seed};
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng.next());
  return out;
}

// Reads up to 1000 bytes at a time until a read gives zero, which marks the end. An error fails
// the test and returns what came before it.
Bytes read_all(Input& in) {
  Bytes out;
  std::uint8_t buffer[1000];
  for (;;) {
    auto got = in.read_some(buffer);
    EXPECT_TRUE(got.has_value()) << got.error().message;
    if (!got || *got == 0) return out;
    out.insert(out.end(), buffer, buffer + *got);
  }
}

TEST(Deflate, RawStreamsRoundTripAtEveryLevel) {
  const Bytes text = text_bytes(std::string(5000, 'a') + "the quick brown fox" + std::string(3000, 'b'));
  for (int level = 0; level <= 9; ++level) {
    Bytes packed;
    ASSERT_TRUE(deflate::compress_raw(text, level, packed)) << level;
    auto back = deflate::inflate_raw(packed, text.size());
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, text) << level;
  }
  // Appended after what the buffer held.
  Bytes framed = {9, 9};
  ASSERT_TRUE(deflate::compress_raw(text, 1, framed));
  EXPECT_EQ(framed[0], 9);
  // Skips the two bytes already there; the stream itself starts after them.
  EXPECT_EQ(*deflate::inflate_raw(std::span(framed).subspan(2), text.size()), text);
}

TEST(Deflate, CompressionGivesUpPastTheMostItMayTake) {
  // Random bytes have no pattern to shorten, so the result cannot fit in the 4999 bytes allowed
  // below.
  const Bytes noise = random_bytes(5000, 1);
  Bytes out = {1, 2, 3};
  EXPECT_FALSE(deflate::compress_raw(noise, 1, out, noise.size() - 1));
  // Giving up leaves the buffer as it was, without a partial stream after the old bytes.
  EXPECT_EQ(out, (Bytes{1, 2, 3}));
  EXPECT_TRUE(deflate::compress_raw(noise, 1, out));
  EXPECT_GT(out.size(), noise.size());
}

TEST(Deflate, InflatingStopsAtTheMostAsked) {
  const Bytes zeros(100000, 0);
  Bytes packed;
  ASSERT_TRUE(deflate::compress_raw(zeros, 9, packed));
  // One deflate match covers at most 258 bytes, so 100000 zeros take about 388 matches. At roughly
  // two bits each that is near 100 bytes.
  EXPECT_LT(packed.size(), 200u);
  // Reaching the limit is a success with shortened output, not an error. A caller can detect too
  // much data by asking for one byte more than it accepts and checking the size.
  auto capped = deflate::inflate_raw(packed, 1001);
  ASSERT_TRUE(capped.has_value());
  EXPECT_EQ(capped->size(), 1001u);
  auto exact = deflate::inflate_raw(packed, 100000);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->size(), 100000u);
}

TEST(Deflate, DamagedAndShortStreamsAreRefused) {
  const Bytes text = text_bytes(std::string(4000, 'q') + "end");
  Bytes packed;
  ASSERT_TRUE(deflate::compress_raw(text, 6, packed));
  // Half a stream has no end marker, so this is missing input and not invalid input.
  auto cut = deflate::inflate_raw(std::span(packed).first(packed.size() / 2), 1 << 20);
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().kind, IoKind::UnexpectedEof);
  // The lowest three bits of the first byte are all set: the last-block flag and block type 3,
  // which deflate does not define.
  auto damaged = deflate::inflate_raw(text_bytes("\xff\xff\xff\xff"), 1 << 20);
  ASSERT_FALSE(damaged.has_value());
  EXPECT_EQ(damaged.error().kind, IoKind::InvalidData);
  EXPECT_EQ(damaged.error().message, "invalid block type");
  // No bytes at all is a truncated stream, not an empty result.
  EXPECT_FALSE(deflate::inflate_raw({}, 10).has_value());
}

TEST(Gzip, TheWriterMakesAStandardStreamWithTimeZero) {
  MemoryOutput out;
  deflate::GzipWriter w(out);
  const std::string lines = "{\"header\":1}\n{\"op\":2}\n";
  ASSERT_TRUE(w.write(bytes_of(lines)));
  ASSERT_TRUE(w.finish());
  const Bytes& gz = out.bytes();
  // A gzip stream has a header of at least 10 bytes and a trailer of 8.
  ASSERT_GE(gz.size(), 18u);
  EXPECT_EQ(gz[0], 0x1f);
  EXPECT_EQ(gz[1], 0x8b);
  EXPECT_EQ(gz[2], 8);  // deflate
  EXPECT_EQ(gz[4] | gz[5] | gz[6] | gz[7], 0);  // modification time 0
  // Once finished, the stream takes no more data.
  EXPECT_FALSE(w.write(bytes_of("more")).has_value());

  // The system's gzip reads it back.
  const std::string path = ::testing::TempDir() + "tavrosel_gzip_test.gz";
  // The temporary stream closes at the end of this statement, so the file is complete before gzip
  // opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(gz.data()), static_cast<std::streamsize>(gz.size()));
  const std::string command = "gzip -dc '" + path + "'";
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string back;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) back.append(buffer, n);
  // Zero means that gzip ended without complaint, which includes its check of the checksum and
  // length.
  EXPECT_EQ(::pclose(p), 0);
  std::remove(path.c_str());
  EXPECT_EQ(back, lines);

  MemoryInput in(gz, 7);
  deflate::GzipReader r(in);
  EXPECT_EQ(read_all(r), text_bytes(lines));
}

TEST(Gzip, AStreamCutAfterAFlushGivesEverythingUpToTheFlush) {
  MemoryOutput out;
  deflate::GzipWriter w(out);
  std::string first;
  for (int i = 0; i < 2000; ++i) first += "{\"check\":" + std::to_string(i) + "}\n";
  ASSERT_TRUE(w.write(bytes_of(first)));
  ASSERT_TRUE(w.flush());
  // Taken between the flush and the next write, so it marks exactly what the flush had delivered.
  const std::size_t flushed = out.bytes().size();
  ASSERT_TRUE(w.write(bytes_of("{\"lost\":true}\n")));
  // A crash here: only the bytes up to the flush reached the file.
  const Bytes cut(out.bytes().begin(), out.bytes().begin() + static_cast<std::ptrdiff_t>(flushed));
  MemoryInput in(cut);
  deflate::GzipReader r(in);
  Bytes got;
  std::uint8_t buffer[4096];
  // Declared outside the loop because the error that ends it is examined afterwards.
  IoResult<std::size_t> n;
  while ((n = r.read_some(buffer)) && *n > 0) got.insert(got.end(), buffer, buffer + *n);
  // The reader hands over all the flushed data before it reports the missing end.
  EXPECT_EQ(got, text_bytes(first));
  ASSERT_FALSE(n.has_value());
  EXPECT_EQ(n.error().kind, IoKind::UnexpectedEof);
}

TEST(Gzip, DamageIsRefused) {
  MemoryOutput out;
  deflate::GzipWriter w(out);
  ASSERT_TRUE(w.write(bytes_of(std::string(10000, 'z'))));
  ASSERT_TRUE(w.finish());
  Bytes bad = out.bytes();
  // The last 8 bytes are the CRC and then the length, 4 bytes each, so the sixth from the end lies
  // in the CRC.
  bad[bad.size() - 6] ^= 0xff;  // the CRC
  MemoryInput in(bad);
  deflate::GzipReader r(in);
  std::uint8_t buffer[20000];
  IoResult<std::size_t> n;
  // The data itself is intact and may be handed out first; the checksum can be compared only at
  // the end, so reading goes on until the error.
  while ((n = r.read_some(buffer)) && *n > 0) {
  }
  ASSERT_FALSE(n.has_value());
  EXPECT_EQ(n.error().kind, IoKind::InvalidData);
  EXPECT_EQ(n.error().message, "incorrect data check");

  // The text lacks the two bytes that open a gzip stream, so the first read fails.
  MemoryInput plain(bytes_of("not gzip at all"));
  deflate::GzipReader p(plain);
  auto m = p.read_some(buffer);
  ASSERT_FALSE(m.has_value());
  EXPECT_EQ(m.error().kind, IoKind::InvalidData);
}

}  // namespace
}  // namespace net

namespace net {
namespace {

// An output that takes a few writes and then fails, as a full disk does.
class FailingOutput final : public Output {
 public:
  // The number of writes that succeed first: with 2, the third call fails, and with 0 the very
  // first.
  explicit FailingOutput(int writes) : left_(writes) {}
  IoResult<void> write_all(std::span<const std::uint8_t>) override {
    // Failed calls are counted too, so a test can see whether the writer tries again.
    ++calls;
    if (left_-- > 0) return {};
    return std::unexpected(IoError{IoKind::Other, "No space left on device"});
  }
  int calls = 0;

 private:
  int left_;
};

TEST(Gzip, AFailedOutputEndsTheWriting) {
  FailingOutput out(0);
  deflate::GzipWriter w(out);
  ASSERT_TRUE(w.write(bytes_of("small")));  // still in the compressor
  auto flushed = w.flush();
  ASSERT_FALSE(flushed.has_value());
  EXPECT_EQ(flushed.error().message, "No space left on device");
  // Noted after the first failure. The later write and finish must repeat the stored error without
  // calling the output again.
  const int calls = out.calls;
  EXPECT_EQ(w.write(bytes_of("more")).error().message, "No space left on device");
  EXPECT_EQ(w.finish().error().message, "No space left on device");
  EXPECT_EQ(out.calls, calls) << "nothing more is written after the failure";
}

}  // namespace
}  // namespace net
