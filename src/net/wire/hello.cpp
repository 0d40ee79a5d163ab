/*
 * Builds and reads the two payloads that open a connection. Both start with the eight-byte magic
 * word and a big-endian version in bytes 8 to 11. A hello's JSON follows at byte 12; a reply has a
 * status byte there and then either the welcome's JSON or plain refusal text. The readers check in
 * that order, magic word before version and version before JSON, so that a peer of another version
 * still gets a sentence that names both versions.
 */
#include "net/wire/hello.hpp"

#include <fmt/format.h>

#include "net/wire/frame.hpp"
#include "sim/core/json.hpp"

TAVROSEL_JSON_DEFINE(net::Hello);
TAVROSEL_JSON_DEFINE(net::Welcome);

namespace net {

namespace {

constexpr std::uint8_t welcomed = 0;
constexpr std::uint8_t refused = 1;

void put_be32(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Reads four bytes without a length check; both callers have made sure of at least 12 bytes.
std::uint32_t be32(std::span<const std::uint8_t> at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | std::uint32_t{at[3]};
}

bool starts_with_magic(std::span<const std::uint8_t> payload) {
  // The size is tested first because `first` must not be asked for more bytes than the span has.
  return payload.size() >= hello::magic.size() && text_of(payload.first(hello::magic.size())) == hello::magic;
}

// The magic word and our version: how both payloads begin.
Bytes opening() {
  Bytes out(hello::magic.begin(), hello::magic.end());
  put_be32(out, hello::protocol_version);
  return out;
}

Bytes framed(const Bytes& payload) { return frame::encode(payload, false); }

}  // namespace

std::optional<std::string> HelloError::answer() const {
  if (const auto* other = std::get_if<OtherVersion>(&value))
    return fmt::format(
        "this server runs protocol version {} (Tavrosel {}) and your game speaks version {}: everyone needs the "
        "same build of the game",
        hello::protocol_version, hello::version_text(), other->version);
  // The JSON reader's own message stays in the error and is not sent to the peer.
  if (std::holds_alternative<Unreadable>(value)) return "your hello could not be read";
  return std::nullopt;
}

namespace hello {

std::string version_text() { return "0.4.0"; }

Bytes hello_frame(const Hello& h) {
  Bytes payload = opening();
  const std::string json = sim::json::to_string(h);
  payload.insert(payload.end(), json.begin(), json.end());
  return framed(payload);
}

std::expected<Hello, HelloError> parse_hello(std::span<const std::uint8_t> payload) {
  // 12 is the magic word and the version. A payload of exactly that length passes here and is then
  // judged by its version and its empty JSON text.
  if (payload.size() < 12 || !starts_with_magic(payload)) return std::unexpected(HelloError{HelloError::NotOurs{}});
  const std::uint32_t version = be32(payload.subspan(8));
  // The JSON of another version is not looked at: its form may differ.
  if (version != protocol_version) return std::unexpected(HelloError{HelloError::OtherVersion{version}});
  auto h = sim::json::from_str<Hello>(text_of(payload.subspan(12)));
  if (!h) return std::unexpected(HelloError{HelloError::Unreadable{std::move(h.error())}});
  return std::move(*h);
}

Bytes reply_frame(const Welcome& welcome) {
  Bytes payload = opening();
  payload.push_back(welcomed);
  const std::string json = sim::json::to_string(welcome);
  payload.insert(payload.end(), json.begin(), json.end());
  return framed(payload);
}

Bytes reply_frame(std::string_view refusal) {
  Bytes payload = opening();
  payload.push_back(refused);
  // The refusal goes out as bare text, not JSON, so a game of another version can still show it.
  payload.insert(payload.end(), refusal.begin(), refusal.end());
  return framed(payload);
}

sim::Result<Welcome> parse_reply(std::span<const std::uint8_t> payload) {
  // A reply needs at least 13 bytes, since the status stands at index 12; the body after it may be
  // empty.
  if (payload.size() <= 12 || !starts_with_magic(payload)) return std::unexpected("that is not a Tavrosel server");
  const std::uint32_t v = be32(payload.subspan(8));
  const std::uint8_t status = payload[12];
  const std::string_view body = text_of(payload.subspan(13));
  // Built for both failures below. It has a meaning only when the versions differ: with equal ones
  // the second wording is chosen but not used.
  const std::string version_sentence =
      v > protocol_version
          ? fmt::format("This game is a release (protocol {}) and the server speaks the newer protocol {}: get the "
                        "latest release. (A development server takes only the development build it runs.)",
                        protocol_version, v)
          : fmt::format("This game is a release (protocol {}) and the server speaks the older protocol {}: ask its "
                        "host to update it to the latest release, or play the release it runs.",
                        protocol_version, v);
  // Looked at before the version, so the server's own reason reaches the player even when the
  // versions differ. Any status other than `welcomed` counts as a refusal.
  if (status != welcomed) {
    std::string text = utf8_lossy(body);
    // With equal versions the refusal stands alone. Otherwise its closing full stops are dropped,
    // because the format adds one: "Full." becomes "Full. This game is...".
    if (v == protocol_version) return std::unexpected(std::move(text));
    while (!text.empty() && text.back() == '.') text.pop_back();
    return std::unexpected(fmt::format("{}. {}", text, version_sentence));
  }
  // A welcome under another version is not parsed, as its JSON may have another form.
  if (v != protocol_version)
    return std::unexpected(fmt::format("the server speaks protocol version {}, this game speaks {}. {}", v,
                                       protocol_version, version_sentence));
  auto w = sim::json::from_str<Welcome>(body);
  if (!w) return std::unexpected("the server's welcome is unreadable: " + w.error());
  return std::move(*w);
}

std::string utf8_lossy(std::string_view bytes) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = at(i);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // The length of the sequence its first byte opens, and the range its
    // second byte must fall in (which rules out overlong forms, surrogates
    // and code points past U+10FFFF).
    std::size_t width = 0;
    // The usual range of a second byte, narrowed below for some first bytes. A byte that cannot
    // open a sequence, such as 0x80 or 0xFF, leaves the width at 0.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) width = 2;
    else if (b == 0xE0) width = 3, lo = 0xA0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) width = 3;
    else if (b == 0xED) width = 3, hi = 0x9F;
    else if (b == 0xF0) width = 4, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) width = 4;
    else if (b == 0xF4) width = 4, hi = 0x8F;
    // A sequence is cut at the first byte that cannot continue it; the bytes
    // taken so far become one replacement character.
    std::size_t j = i + 1;
    // E2 82 41 takes E2 and 82 as one replacement and then reads 41 as "A". ED A0 80 fails at its
    // second byte, so each of the three bytes is replaced by itself.
    if (width > 0 && j < bytes.size() && at(j) >= lo && at(j) <= hi) {
      ++j;
      while (j < i + width && j < bytes.size() && at(j) >= 0x80 && at(j) <= 0xBF) ++j;
    }
    // Only a sequence that reached its full width is copied; one cut short by the end of the input
    // is replaced too.
    if (width > 0 && j == i + width) out.append(bytes.substr(i, width));
    else out += replacement;
    // `j` is at least `i + 1`, so each round moves forward and the loop ends.
    i = j;
  }
  return out;
}

}  // namespace hello
}  // namespace net
