/*
 * Drives the report receiver as senders do, over loopback sockets and once over a connection in
 * memory. An upload is a header, which the receiver judges first, and a deflated block, which it
 * takes after answering GoOn; a second answer then accepts or refuses the report. The helpers
 * build such bytes and reduce the answers to a value or a refusal text. The Receiver fixture holds
 * a store folder and a running receiver, whose shared state the tests read or alter under its
 * lock. Settings must be in config before start(), and port() needs a started receiver.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>
#include <thread>

#include "net/platform/deflate.hpp"
#include "net/replay/recording.hpp"
#include "net/report/receiver.hpp"
#include "sim/core/json.hpp"
#include "tests/net/raw_peer.hpp"
#include "tests/net/report/report_fixtures.hpp"

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::logged;
using testing::RawBytes;
using testing::RawPeer;
using testing::read_file;
using testing::TempDir;
using testing::test_config;
using testing::write_file;
namespace fs = std::filesystem;
namespace ru = report_upload;
using Files = std::vector<std::pair<std::string, std::string>>;

RawBytes raw(const Bytes& b) { return RawBytes(b.begin(), b.end()); }

// A whole upload as a sender writes it: header and block.
struct Upload {
  Bytes header;
  Bytes block;
  // Joining both parts lets a test send everything at once, without waiting for GoOn between them.
  RawBytes bytes() const {
    RawBytes out = raw(header);
    out.insert(out.end(), block.begin(), block.end());
    return out;
  }
};

// The block is compressed first because the header announces both its packed and its unpacked
// length. The protocol is patched in afterwards through the last byte of its number, so a test can
// use values up to 255.
Upload upload_of(const Bytes& stream, std::string_view key = "", std::uint32_t protocol = 1) {
  Upload u;
  deflate::compress_raw(stream, 6, u.block);
  u.header = ru::header("0.4.0", key, u.block.size(), stream.size());
  if (protocol != 1) u.header[11] = static_cast<std::uint8_t>(protocol);
  return u;
}

// The receiver's answer to bytes a raw peer writes, read to the end.
IoResult<ru::Answer> exchange(std::uint16_t port, const RawBytes& bytes) {
  RawPeer peer = RawPeer::connect_to(port);
  peer.send(bytes);
  // Room for two answers, each 15 bytes and a text of up to 2000.
  const RawBytes got = peer.receive(15 + 2000 + 15 + 2000);
  MemoryInput in(got);
  auto first = ru::read_answer(in);
  // GoOn just says that the header passed, so the answer that follows is the result. A refused
  // header or a known key brings one answer, which is returned as it is.
  if (first && std::holds_alternative<ru::Answer::GoOn>(first->value)) return ru::read_answer(in);
  return first;
}

std::string refusal_text(const ru::Answer& a) {
  if (auto* r = std::get_if<ru::Answer::Refused>(&a.value)) return r->reason;
  return "not refused";
}

// Folds the three possible outcomes into one string, so that a single comparison in a test also
// shows a missing answer or an unexpected success.
std::string refusal(std::uint16_t port, const RawBytes& bytes) {
  auto a = exchange(port, bytes);
  if (!a) return "no answer: " + a.error().message;
  if (auto* r = std::get_if<ru::Answer::Refused>(&a->value)) return r->reason;
  return "not refused";
}

// The stored report folders of a store.
std::vector<fs::path> stored(const fs::path& dir) {
  // Names with a leading dot are skipped, as reports still arriving use them. The rest is sorted,
  // because a directory is read in no particular order. The folder must exist, or the iterator
  // throws.
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (!e.path().filename().string().starts_with(".")) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The order of the members matters: config is built from store, and store from tmp. Destruction
// runs the other way, so the receiver's handle goes before the folder it writes to. The handle is
// optional so that a test can change config before starting it, or drop it halfway.
class Receiver : public ::testing::Test {
 protected:
  TempDir tmp;
  fs::path store = tmp / "received";
  ReceiverConfig config = test_config(store);
  std::optional<ReceiverHandle> receiver;

  void start() { receiver.emplace(testing::start_receiver(config)); }
  std::uint16_t port() const { return receiver->addr.port(); }
  std::string address() const { return fmt::format("127.0.0.1:{}", port()); }
  // Lets connections still being served finish while the members exist. A test that has reset the
  // receiver itself skips the wait.
  void TearDown() override {
    if (receiver) testing::wait_idle(*receiver);
  }
};

TEST_F(Receiver, StoresASentFolderOnceUnderItsId) {
  start();
  EXPECT_NE(port(), 0);
  const fs::path folder = tmp / "bug-reports" / "2026-12-14T23-12-44Z-gun-jams";
  write_file(folder / "report.json", "{}");
  write_file(folder / "history" / "00.json", "[1]");
  write_file(folder / "log.txt", std::string(100000, 'l'));
  auto packed = ru::pack_folder(folder);
  ASSERT_TRUE(packed.has_value());

  // Taken before sending, so the folder's stamp cannot be earlier. Stamps have a fixed width with
  // the largest unit first, and comparing them as text compares the times.
  const std::string before = replay::utc_now().file;
  auto sent = ru::send_packed(address(), "0123456789abcdef", *packed, 2s, 2s);
  ASSERT_TRUE(sent.has_value()) << sent.error();
  EXPECT_FALSE(sent->known);
  ASSERT_EQ(sent->id.size(), 8u);
  EXPECT_EQ(sent->id.find_first_not_of("0123456789abcdef"), std::string::npos);

  const auto folders = stored(store);
  ASSERT_EQ(folders.size(), 1u);
  const std::string name = folders[0].filename().string();
  EXPECT_TRUE(name.ends_with("-" + sent->id));
  EXPECT_GE(name.substr(0, 20), before);
  EXPECT_EQ(read_file(folders[0] / "history" / "00.json"), "[1]");
  EXPECT_EQ(read_file(folders[0] / "log.txt"), std::string(100000, 'l'));
  EXPECT_EQ(read_file(folders[0] / "report.json"), "{}");

  const std::string json = read_file(folders[0] / "received.json");
  auto rec = sim::json::from_str<Received>(json);
  ASSERT_TRUE(rec.has_value()) << rec.error();
  EXPECT_EQ(rec->id, sent->id);
  EXPECT_EQ(rec->received_utc.substr(0, 10), name.substr(0, 10));
  EXPECT_EQ(rec->game_version, "0.4.0");
  EXPECT_EQ(rec->reports_protocol, 1u);
  EXPECT_EQ(rec->packed_bytes, packed->block.size());
  EXPECT_EQ(rec->unpacked_bytes, packed->unpacked_len);
  // The receiver's own received.json is not among the three.
  EXPECT_EQ(rec->files, 3u);
  EXPECT_TRUE(rec->renamed.empty());
  EXPECT_NE(json.find("\n  \"renamed\": [],\n"), std::string::npos);
  EXPECT_EQ(rec->key, "0123456789abcdef");
  EXPECT_TRUE(logged(*receiver, fmt::format("accepted 127.0.0.1: 0.1 MB ({} packed), 3 files, game 0.4.0, id {}",
                                            ru::megabytes(packed->block.size()), sent->id)));

  // Sent again: known, nothing stored anew.
  auto again = ru::send_packed(address(), "0123456789abcdef", *packed, 2s, 2s);
  EXPECT_EQ(again, (ru::SendOutcome{sent->id, true}));
  EXPECT_EQ(stored(store).size(), 1u);
  EXPECT_TRUE(logged(*receiver, fmt::format("known 127.0.0.1: key 0123456789abcdef is report {}, not stored again", sent->id)));

  // A known key is answered before the block, which is never read.
  RawPeer peer = RawPeer::connect_to(port());
  // The header announces 1000 bytes and none follow; the key alone is enough for the answer.
  peer.send(ru::header("0.4.0", "0123456789abcdef", 1000, 1000));
  const RawBytes in_bytes = peer.receive(15 + 8);
  MemoryInput in(in_bytes);
  EXPECT_EQ(ru::read_answer(in), (ru::Answer{ru::Answer::Known{sent->id}}));

  // The store's bookkeeping: its room counts each file as at least 4096 bytes.
  auto state = receiver->shared->state.lock();
  EXPECT_EQ((*state)->known.at("0123456789abcdef"), sent->id);
  // The running count kept in memory must equal a fresh count of the disk, or the limit on the
  // store would drift.
  EXPECT_EQ((*state)->used, ru::dir_size(store));
  EXPECT_EQ((*state)->reserved, 0u);
}

TEST_F(Receiver, TheDefaultSettingsTakeAReport) {
  ReceiverConfig defaults;
  EXPECT_EQ(defaults.bind, "0.0.0.0:7778");
  EXPECT_EQ(defaults.io_timeout, 20s);
  EXPECT_EQ(defaults.time_limit, 600s);
  // Port 0 lets the system choose a free port, so the test does not clash with a receiver already
  // running on the default one.
  defaults.bind = "127.0.0.1:0";
  defaults.dir = store;
  config = defaults;
  start();
  const Upload u = upload_of(ru::stream_of({{"report.json", "{}"}}));
  auto a = exchange(port(), u.bytes());
  ASSERT_TRUE(a.has_value());
  EXPECT_TRUE(std::holds_alternative<ru::Answer::Accepted>(a->value));
}

TEST_F(Receiver, PathsAreStoredUnderSafeNames) {
  start();
  // Entry i here is stored under entry i of stored_as. Backslashes also separate folders, and
  // empty or single-dot parts vanish. Windows device names get an underscore in front, but lpt10
  // is not one. Names that differ only in case would collide on some systems, so the second and
  // third get the prefixes 2- and 3-. A top-level received.json in any case makes way for the
  // receiver's own record, while the one inside history keeps its name.
  const Files files = {{"../x", "1"},         {"b\\c.txt", "2"},    {"./a", "3"},      {"CON.txt", "4"},
                       {"com1", "5"},         {"lpt10", "6"},       {".hidden", "7"},  {"name.", "8"},
                       {"c//d", "9"},         {"sp ace", "10"},     {"caf\xC3\xA9", "11"}, {"Log.txt", "12"},
                       {"log.txt", "13"},     {"LOG.TXT", "14"},    {"RECEIVED.JSON", "15"},
                       {"history/received.json", "16"}};
  auto a = exchange(port(), upload_of(ru::stream_of(files)).bytes());
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(std::holds_alternative<ru::Answer::Accepted>(a->value)) << refusal_text(*a);
  const fs::path report = stored(store).at(0);
  const Files stored_as = {{"__/x", "1"},    {"b/c.txt", "2"},   {"a", "3"},         {"_CON.txt", "4"},
                           {"_com1", "5"},   {"lpt10", "6"},     {"_hidden", "7"},   {"name_", "8"},
                           {"c/d", "9"},     {"sp_ace", "10"},   {"caf_", "11"},     {"Log.txt", "12"},
                           {"2-log.txt", "13"}, {"3-LOG.TXT", "14"}, {"received-client.json", "15"},
                           {"history/received.json", "16"}};
  // The record lists just the paths that changed, in the order sent; dropping "./" or turning a
  // backslash counts as a change.
  std::vector<std::pair<std::string, std::string>> renamed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(read_file(report / stored_as[i].first), stored_as[i].second) << stored_as[i].first;
    if (files[i].first != stored_as[i].first) renamed.emplace_back(files[i].first, stored_as[i].first);
  }
  EXPECT_EQ(sim::json::from_str<Received>(read_file(report / "received.json"))->renamed, renamed);
}

// These cases make ten connections in all. Refused ones count towards the twenty an address has
// per hour, so there is limited room for more cases in one test.
TEST_F(Receiver, RefusalsOfTheStream) {
  start();
  const struct {
    Files files;
    const char* reason;
  } cases[] = {
      {{{"a/b/c/d/e", "x"}}, "a file 5 folders deep (at most 4)"},
      {{{"/\\//", "x"}}, "a file without a name"},
      {{{"a", "1"}, {"a/b", "2"}}, "a file and a folder of the same name (a/b)"},
      {{{"a/b", "1"}, {"a", "2"}}, "cannot store a"},
      {{{std::string(513, 'p'), "x"}}, "a path of 513 bytes (at most 512)"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(port(), upload_of(ru::stream_of(c.files)).bytes()), c.reason);

  Files many;
  for (int i = 0; i < 401; ++i) many.emplace_back(fmt::format("{}", i), "");
  EXPECT_EQ(refusal(port(), upload_of(ru::stream_of(many)).bytes()), "more than 400 files");

  // Announced shorter than it unpacks.
  const Bytes stream = ru::stream_of({{"a", std::string(100, 'a')}});
  Upload over = upload_of(stream);
  // With 50 announced, the length of the file, 100, is already too large. With one byte less than
  // the whole stream, the file would fit, and it is the unpacking that runs over.
  over.header = ru::header("0.4.0", "", over.block.size(), 50);
  EXPECT_EQ(refusal(port(), over.bytes()), "a file longer than the report announced");
  over.header = ru::header("0.4.0", "", over.block.size(), stream.size() - 1);
  EXPECT_EQ(refusal(port(), over.bytes()), "unreadable: it unpacks to more than announced");

  // A block that is not deflate: the connection is given up unanswered.
  Upload broken = upload_of(stream);
  // The first byte then names a block type that deflate reserves, so unpacking fails at once.
  std::fill(broken.block.begin(), broken.block.end(), 0xFF);
  EXPECT_TRUE(refusal(port(), broken.bytes()).starts_with("no answer"));
  // The block cut short.
  Upload cut = upload_of(stream);
  RawBytes cut_bytes = cut.bytes();
  cut_bytes.resize(cut_bytes.size() - 4);
  {
    // Done by hand because the sending side has to be closed: the receiver then sees the end of
    // the upload, four bytes short, while the answers can still be read. With the connection left
    // open it would wait for the rest.
    RawPeer peer = RawPeer::connect_to(port());
    peer.send(cut_bytes);
    ::shutdown(peer.fd(), SHUT_WR);
    const RawBytes got = peer.receive(15 + 15 + 100);
    MemoryInput in(got);
    ASSERT_TRUE(ru::read_answer(in).has_value());
    EXPECT_EQ(ru::read_answer(in), (ru::Answer{ru::Answer::Refused{"the upload ended early"}}));
  }
  // The refusal can reach the sender before the receiver has cleaned up, so the store is looked at
  // once it is idle.
  testing::wait_idle(*receiver);
  EXPECT_TRUE(stored(store).empty());
  // Nothing of a refused report stays: no incoming folder either.
  EXPECT_TRUE(fs::is_empty(store));
}

TEST_F(Receiver, RefusalsOfTheHeader) {
  config.max_report_bytes = 1000;
  config.max_store_bytes = 3000;
  start();
  const auto head = [](std::uint64_t packed, std::uint64_t unpacked, std::uint32_t protocol = 1) {
    Bytes h = ru::header("0.4.0", "", packed, unpacked);
    h[11] = static_cast<std::uint8_t>(protocol);
    return raw(h);
  };
  EXPECT_EQ(refusal(port(), head(10, 10, 2)), "this receiver takes reports protocol 1, not 2");
  EXPECT_EQ(refusal(port(), head(0, 10)), "an empty report");
  EXPECT_EQ(refusal(port(), head(10, 0)), "an empty report");
  EXPECT_EQ(refusal(port(), head(10, 1001)), "the report is 0.0 MB, more than the 0.0 MB this receiver takes");
  // The unpacked size, 10, is within the limit, so this is refused for its packed size, 1,049,577
  // bytes.
  EXPECT_EQ(refusal(port(), head(1000 + 1048577, 10)),
            "the packed report is 1.0 MB, more than the 0.0 MB this receiver takes");
  // The store's room: `used` and what others reserved count.
  {
    // 2500 used and 600 announced make 3100, over the 3000 allowed. The inner block releases the
    // lock before the next connection, whose thread needs it.
    auto state = receiver->shared->state.lock();
    (*state)->used = 2500;
  }
  EXPECT_EQ(refusal(port(), head(10, 600)),
            "the developer's report storage is full: the report is kept on your computer");
  // Counted files outgrow the room while they arrive (each counts 4096 bytes at least).
  {
    auto state = receiver->shared->state.lock();
    (*state)->used = 0;
  }
  // The few bytes announced pass the header check; the empty file then counts as 4096, more than
  // the whole store may hold.
  EXPECT_EQ(refusal(port(), upload_of(ru::stream_of({{"a", ""}})).bytes()),
            "the developer's report storage is full: the report is kept on your computer");
  testing::wait_idle(*receiver);
  EXPECT_EQ((*receiver->shared->state.lock())->reserved, 0u);

  // Eight bytes that are not the magic: no answer at all.
  RawPeer peer = RawPeer::connect_to(port());
  peer.send(std::string_view("TVREPORX"));
  EXPECT_TRUE(peer.receive(1, 2000ms).empty());
  // Nothing was announced because the header was not read past its first eight bytes.
  EXPECT_TRUE(logged(*receiver, "refused 127.0.0.1 (0 bytes announced): not a report sender"));
  EXPECT_TRUE(logged(*receiver, "refused 127.0.0.1 (10 bytes announced): this receiver takes reports protocol 1, not 2"));
}

TEST_F(Receiver, KeysAreKeptAsTheirSafeCharacters) {
  start();
  const Bytes stream = ru::stream_of({{"a", "1"}});
  // Returns the key as the record on disk holds it, finding the folder by the id at the end of its
  // name. The same stream is stored for each of the three keys, so a report is recognised by its
  // key and not by its content.
  const auto key_stored = [&](std::string_view key) {
    Upload u = upload_of(stream, key);
    auto a = exchange(port(), u.bytes());
    const std::string id = std::get<ru::Answer::Accepted>(a->value).id;
    for (const fs::path& p : stored(store))
      if (p.filename().string().ends_with(id))
        return sim::json::from_str<Received>(read_file(p / "received.json"))->key;
    return std::string("?");
  };
  EXPECT_EQ(key_stored("abc def/1-2"), "abcdef1-2");
  EXPECT_EQ(key_stored(std::string(70, 'k')), std::string(64, 'k'));
  EXPECT_EQ(key_stored("\xC3\xA9t\xC3\xA9"), "t");
}

TEST_F(Receiver, ReportsPerAddressAndHour) {
  start();
  // One accepted, 18 known and one refused for being empty make twenty; the next is over the limit
  // even though its key is known.
  const Upload u = upload_of(ru::stream_of({{"a", "1"}}), "k");
  ASSERT_TRUE(std::holds_alternative<ru::Answer::Accepted>(exchange(port(), u.bytes())->value));
  // Known answers and refusals count among the twenty too.
  for (int i = 0; i < 18; ++i) ASSERT_TRUE(std::holds_alternative<ru::Answer::Known>(exchange(port(), u.bytes())->value));
  EXPECT_EQ(refusal(port(), raw(ru::header("0.4.0", "", 0, 0))), "an empty report");
  EXPECT_EQ(refusal(port(), u.bytes()), "more than 20 reports from your address in an hour: try again later");
  // An hour and a moment after the first, one more is taken.
  {
    auto state = receiver->shared->state.lock();
    auto& queue = (*state)->recent.at("127.0.0.1");
    // The oldest entry leaves the hour and frees one place. That the next upload gets it shows
    // that a refusal for the limit is not itself counted.
    queue.front() -= 3601s;
  }
  EXPECT_TRUE(std::holds_alternative<ru::Answer::Known>(exchange(port(), u.bytes())->value));
  EXPECT_EQ(refusal(port(), u.bytes()), "more than 20 reports from your address in an hour: try again later");
}

TEST_F(Receiver, AFourthConnectionFromOneAddressIsClosedAtOnce) {
  start();
  std::vector<RawPeer> three;
  for (int i = 0; i < 3; ++i) three.push_back(RawPeer::connect_to(port()));
  // A connection is complete for the client before the receiver has counted it, so without this
  // wait the fourth could be admitted.
  EXPECT_TRUE(waiting::wait_until([&] { return (*receiver->shared->state.lock())->open == 3; }));
  RawPeer fourth = RawPeer::connect_to(port());
  EXPECT_TRUE(fourth.sees_end(1000ms));
  EXPECT_TRUE(logged(*receiver, "refused 127.0.0.1: too many connections at once"));
  // Closing the three lets their threads end, which the wait in TearDown depends on.
  three.clear();
}

TEST_F(Receiver, StalledSenders) {
  config.io_timeout = 200ms;
  config.time_limit = 1000ms;
  start();
  // Half the header, then nothing.
  {
    RawPeer peer = RawPeer::connect_to(port());
    // The length is given because the text holds zero bytes, at the first of which a plain literal
    // would end.
    peer.send(std::string_view("TVREPORT\0\0", 10));
    const RawBytes in_bytes = peer.receive(100, 3000ms);
  MemoryInput in(in_bytes);
    EXPECT_EQ(ru::read_answer(in), (ru::Answer{ru::Answer::Refused{"timed out"}}));
  }
  // A byte well within each read's time-out, but the whole past the limit.
  const Upload u = upload_of(ru::stream_of({{"a", std::string(3000, 'a')}}));
  {
    RawPeer peer = RawPeer::connect_to(port());
    peer.send(u.header);
    const RawBytes first_bytes = peer.receive(15);
  MemoryInput first(first_bytes);
    ASSERT_EQ(ru::read_answer(first), (ru::Answer{ru::Answer::GoOn{}}));
    // At 60 ms a byte the 200 ms for a single read are not reached, but the 1000 ms for the whole
    // pass after about 17 bytes. The block must therefore be longer than that. The thread sends
    // while the main one waits for the answer on the same socket.
    std::thread dribble([&] {
      // A byte whenever 60 ms pass without the receiver's answer.
      for (std::uint8_t b : u.block) {
        // Without MSG_NOSIGNAL, a write to a closed connection would end the test process with
        // SIGPIPE.
        if (::send(peer.fd(), &b, 1, MSG_NOSIGNAL) != 1) return;
        pollfd answer{peer.fd(), POLLIN, 0};
        // The poll sets the pace and also stops the sending once an answer is there: bytes sent to
        // a closed connection could cause a reset that discards the answer before it is read.
        if (::poll(&answer, 1, 60) != 0) return;
      }
    });
    const RawBytes in_bytes = peer.receive(100, 3000ms);
  MemoryInput in(in_bytes);
    EXPECT_EQ(ru::read_answer(in), (ru::Answer{ru::Answer::Refused{"the upload took too long"}}));
    ::shutdown(peer.fd(), SHUT_RDWR);
    // The thread uses u and peer by reference and must end before they do. The shutdown above
    // makes its next send fail, so the join cannot hang.
    dribble.join();
  }
  EXPECT_TRUE(logged(*receiver, "refused 127.0.0.1 (0 bytes announced): timed out"));
}

TEST_F(Receiver, ARestartRemovesLeftoversAndKnowsStoredKeys) {
  fs::create_directories(store / ".incoming-0123456789abcdef" / "history");
  write_file(store / ".incoming-0123456789abcdef" / "history" / "00.json", "half");
  Received with_key;
  with_key.id = "0a1b2c3d";
  with_key.key = "feedc0de";
  write_file(store / "2025-03-07T14-05-09Z-0a1b2c3d" / "received.json", sim::json::to_string_pretty(with_key, "  "));
  // A record without a key and one that cannot be parsed do not stop the opening: they add no
  // known key, but their files still count as used room.
  write_file(store / "2025-03-07T14-05-10Z-11111111" / "received.json", R"({"id": "11111111"})");
  write_file(store / "2025-03-07T14-05-11Z-broken" / "received.json", R"({"id": "1", "id": "2"})");

  auto state = ru::open_dir(store);
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(fs::exists(store / ".incoming-0123456789abcdef"));
  EXPECT_EQ(state->known, (std::map<std::string, std::string>{{"feedc0de", "0a1b2c3d"}}));
  EXPECT_EQ(state->used, ru::dir_size(store));
  // Three small records, each counted as 4096 bytes.
  EXPECT_EQ(state->used, 3 * 4096u);

  start();
  auto a = exchange(port(), upload_of(ru::stream_of({{"a", "1"}}), "feedc0de").bytes());
  EXPECT_EQ(a, (ru::Answer{ru::Answer::Known{"0a1b2c3d"}}));
}

TEST_F(Receiver, APoisonedStateIsAnsweredBusy) {
  start();
  {
    // This connection has to be admitted before the state is poisoned, as none is afterwards.
    RawPeer admitted = RawPeer::connect_to(port());
    EXPECT_TRUE(waiting::wait_until([&] { return (*receiver->shared->state.lock())->open > 0; }));
    try {
      // The exception leaves the block while the lock is held, and releasing it during unwinding
      // marks the state as poisoned. Later users are told so instead of working on data that may
      // be half changed.
      auto state = receiver->shared->state.lock();
      throw std::runtime_error("a broken invariant while the state is held");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(receiver->shared->state.poisoned());
    admitted.send(upload_of(ru::stream_of({{"a", "1"}})).bytes());
    const RawBytes in_bytes = admitted.receive(100);
  MemoryInput in(in_bytes);
    EXPECT_EQ(ru::read_answer(in), (ru::Answer{ru::Answer::Refused{"busy"}}));
  }
  // Nobody is admitted any more.
  RawPeer peer = RawPeer::connect_to(port());
  EXPECT_TRUE(peer.sees_end(1000ms));
  EXPECT_TRUE(logged(*receiver, "refused 127.0.0.1: too many connections at once"));
  // Keeps the state alive past the handle, so that its use count can be watched until this is the
  // last owner.
  auto shared = receiver->shared;
  receiver.reset();
  // The busy connection's thread, detached, ends once its peer has gone
  // and lets its share of the state go.
  EXPECT_TRUE(waiting::wait_until([&] { return shared.use_count() == 1; }));
}

TEST_F(Receiver, DroppingTheHandleLetsAServedConnectionFinish) {
  start();
  const Upload u = upload_of(ru::stream_of({{"a", "1"}}));
  RawPeer peer = RawPeer::connect_to(port());
  peer.send(u.header);
  const RawBytes first_bytes = peer.receive(15);
  MemoryInput first(first_bytes);
  ASSERT_EQ(ru::read_answer(first), (ru::Answer{ru::Answer::GoOn{}}));
  // Both are fetched before the reset, since port() and the shared state are reached through the
  // handle.
  auto shared = receiver->shared;
  const std::uint16_t old_port = port();
  const auto before = std::chrono::steady_clock::now();
  receiver.reset();
  // Dropping the handle closes the listener but does not wait for the open connection, which still
  // waits for its block.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  EXPECT_THROW(RawPeer::connect_to(old_port), std::runtime_error) << "the listener is closed";
  peer.send(raw(u.block));
  const RawBytes second_bytes = peer.receive(15 + 8);
  MemoryInput second(second_bytes);
  EXPECT_TRUE(std::holds_alternative<ru::Answer::Accepted>(ru::read_answer(second)->value));
  EXPECT_TRUE(waiting::wait_until([&] { return (*shared->state.lock())->open == 0; }, 3000ms));
  EXPECT_EQ(stored(store).size(), 1u);
}

TEST(ReceiverLog, KeepsTheLastTwoThousandLines) {
  ru::Shared shared;
  for (int i = 1; i <= 2001; ++i) shared.log(fmt::format("line {}", i));
  const auto lines = shared.lines->snapshot();
  ASSERT_EQ(lines.size(), 2000u);
  EXPECT_TRUE(lines.front().ends_with("Z  line 2"));
  EXPECT_TRUE(lines.back().ends_with("Z  line 2001"));
  EXPECT_EQ(lines.back().size(), std::string("2026-12-14T23:12:44Z  line 2001").size());
}

SocketAddr v6(const char* text) {
  sockaddr_in6 in6{};
  in6.sin6_family = AF_INET6;
  ::inet_pton(AF_INET6, text, &in6.sin6_addr);
  return *SocketAddr::from_raw(&in6, sizeof in6);
}

// The first 64 bits, here 2001:db8:1:2, stand for one network whose hosts can change the rest at
// will, so the limits count per network. The full address is kept for the log.
TEST(ReceiverPeer, AnIpv6PeerCountsByItsNetwork) {
  const auto a = ru::Peer::of(v6("2001:db8:1:2:aaaa::1"));
  const auto b = ru::Peer::of(v6("2001:db8:1:2:bbbb::7"));
  EXPECT_EQ(a.ip, "2001:db8:1:2:aaaa::1");
  EXPECT_EQ(a.bucket, "2001:db8:1:2::/64");
  EXPECT_EQ(a.bucket, b.bucket);
  EXPECT_NE(ru::Peer::of(v6("2001:db8:1:3::1")).bucket, a.bucket);
  // An IPv4 address mapped into IPv6 is unwrapped and counted as plain IPv4, so a client has one
  // bucket by either way in.
  const auto mapped = ru::Peer::of(v6("::ffff:192.0.2.7"));
  EXPECT_EQ(mapped.ip, "192.0.2.7");
  EXPECT_EQ(mapped.bucket, "192.0.2.7");
  const auto v4 = ru::Peer::of(SocketAddr::loopback(5));
  EXPECT_EQ(v4.ip, "127.0.0.1");
  EXPECT_EQ(v4.bucket, "127.0.0.1");
}

// The file name counts as a level, so a/b/c/d passes with four and a/b/c/d/e does not. A device
// name is recognised before the first dot, as in aux.tar.gz, and the two bytes of é give one
// underscore.
TEST(SafePath, Components) {
  const struct {
    const char* sent;
    std::vector<std::string> components;
  } cases[] = {
      {"../x", {"__", "x"}},      {"a\\b.txt", {"a", "b.txt"}}, {"./a", {"a"}},     {"a//b", {"a", "b"}},
      {"CON.txt", {"_CON.txt"}},  {"com1", {"_com1"}},          {"lpt10", {"lpt10"}}, {"aux.tar.gz", {"_aux.tar.gz"}},
      {".hidden", {"_hidden"}},   {"name.", {"name_"}},         {"...", {"___"}},   {"a b\xC3\xA9", {"a_b_"}},
      {"a/b/c/d", {"a", "b", "c", "d"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ru::safe_path(c.sent), c.components) << c.sent;
  // A long name is cut to 100 characters, whereas too many levels are refused.
  EXPECT_EQ(ru::safe_path(std::string(150, 'n'))->at(0), std::string(100, 'n'));
  EXPECT_EQ(ru::safe_path("a/b/c/d/e").error(), "a file 5 folders deep (at most 4)");
  EXPECT_EQ(ru::safe_path("/./\\").error(), "a file without a name");
  EXPECT_EQ(ru::safe_path("").error(), "a file without a name");
}

}  // namespace
}  // namespace net

namespace net {
namespace {

TEST(Serve, OverAConnectionInMemory) {
  testing::TempDir tmp;
  report_upload::Shared shared;
  shared.config.dir = tmp / "store";
  // The guard lives for this statement alone, so the lock is free again when serve needs it.
  if (auto s = shared.state.lock()) **s = *report_upload::open_dir(shared.config.dir);
  Bytes bytes;
  const Bytes stream = report_upload::stream_of({{"report.json", "{}"}});
  Bytes block;
  deflate::compress_raw(stream, 6, block);
  bytes = report_upload::header("0.4.0", "k", block.size(), stream.size());
  bytes.insert(bytes.end(), block.begin(), block.end());

  report_upload::MemoryConnection conn(bytes, 5);
  // serve runs on this thread and the whole upload is already in the connection, so both answers
  // and the log line are complete when it returns.
  report_upload::serve(shared, conn, {"192.0.2.1", "192.0.2.1"});
  MemoryInput answers(conn.written());
  EXPECT_EQ(report_upload::read_answer(answers), (report_upload::Answer{report_upload::Answer::GoOn{}}));
  auto accepted = report_upload::read_answer(answers);
  ASSERT_TRUE(accepted.has_value());
  const std::string id = std::get<report_upload::Answer::Accepted>(accepted->value).id;
  EXPECT_EQ((*shared.state.lock())->known.at("k"), id);
  const auto lines = shared.lines->snapshot();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("  accepted 192.0.2.1: 0.0 MB (0.0 MB packed), 1 files, game 0.4.0, id " + id));
}

}  // namespace
}  // namespace net
