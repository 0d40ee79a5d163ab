#include "net/server/threads.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "net/report/receiver.hpp"
#include "net/wire/frame.hpp"
#include "sim/core/utf8.hpp"

namespace net::server {

namespace {

using namespace std::chrono_literals;

// Connections whose hello has not been judged yet, oldest first. The accept
// thread takes a place for each; the reader gives it back as soon as its
// hello has been read and judged, or has failed. A full table, in all or
// for one address bucket, makes room as `room_for` says: connections that
// never say hello, opened from any number of addresses as fast as they are
// dropped, can fill the table, but they cannot keep a player out.
struct Waiting {
  struct Entry {
    std::uint64_t id = 0;
    std::string bucket;
    std::string peer;   // the address, for the log line
    TcpStream handle;   // a second handle of the socket, to shut it down
  };
  std::mutex mutex;
  std::vector<Entry> entries;
};

class WaitingPlace {
 public:
  WaitingPlace(std::shared_ptr<Waiting> w, std::uint64_t id) : waiting_(std::move(w)), id_(id) {}
  WaitingPlace(WaitingPlace&&) noexcept = default;
  WaitingPlace& operator=(WaitingPlace&&) = delete;
  ~WaitingPlace() { release(); }
  void release() {
    if (!waiting_) return;
    std::lock_guard lock(waiting_->mutex);
    std::erase_if(waiting_->entries, [&](const Waiting::Entry& e) { return e.id == id_; });
    waiting_.reset();
  }
  // Whether a newer connection took this one's place (and shut it down).
  bool given_up() const {
    if (!waiting_) return false;
    std::lock_guard lock(waiting_->mutex);
    return std::none_of(waiting_->entries.begin(), waiting_->entries.end(),
                        [&](const Waiting::Entry& e) { return e.id == id_; });
  }

 private:
  std::shared_ptr<Waiting> waiting_;
  std::uint64_t id_;
};

std::chrono::milliseconds at_least_1ms(std::chrono::nanoseconds d) {
  return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(d), 1ms);
}

// Reads from the socket, but never past a deadline: each read waits at most
// the time left, so a peer trickling bytes cannot stretch what it sends. The
// hello's deadline runs from the connection's start (`start_now`); a frame's
// from its first byte (`start_at_next_byte`), and until that byte comes the
// read waits the whole time-out.
class DeadlineInput final : public Input {
 public:
  DeadlineInput(TcpStream& s, std::chrono::nanoseconds limit, std::string_view late)
      : stream_(s), limit_(limit), late_(late) {}
  void start_now() { deadline_ = Clock::now() + limit_; }
  void start_at_next_byte() { deadline_.reset(); }

  IoResult<std::size_t> read_some(std::span<std::uint8_t> into) override {
    std::chrono::nanoseconds wait = limit_;
    if (deadline_) {
      wait = *deadline_ - Clock::now();
      if (wait <= 0ns) return std::unexpected(IoError{IoKind::TimedOut, std::string(late_)});
    }
    const std::chrono::milliseconds timeout = at_least_1ms(wait);
    if (timeout != set_) {
      if (auto r = stream_.set_read_timeout(timeout); !r) return std::unexpected(r.error());
      set_ = timeout;
    }
    auto n = stream_.read_some(into);
    if (!n && n.error().kind == IoKind::TimedOut) return std::unexpected(IoError{IoKind::TimedOut, std::string(late_)});
    if (n && *n > 0 && !deadline_) deadline_ = Clock::now() + limit_;
    return n;
  }

 private:
  TcpStream& stream_;
  std::chrono::nanoseconds limit_;
  std::string_view late_;
  std::optional<Clock::time_point> deadline_;
  std::chrono::milliseconds set_{-1};
};

void close_stream(TcpStream& s) {
  (void)s.shutdown(Shutdown::Both);
  s = TcpStream();
}

// The design-check cap: a counting gate shared by every server of the process.
struct CheckGate {
  std::mutex mutex;
  std::condition_variable freed;
  std::size_t running = 0;
};

CheckGate& check_gate() {
  static CheckGate gate;
  return gate;
}

// A token bucket: `tokens` at most `most`, one more per second since the last use.
struct Bucket {
  double tokens = 5.0;
  Clock::time_point at = Clock::now();
  bool take(double most) {
    const Clock::time_point now = Clock::now();
    tokens = std::min(most, tokens + std::chrono::duration<double>(now - at).count());
    at = now;
    if (tokens < 1.0) return false;
    tokens -= 1.0;
    return true;
  }
};

// A ping answered on the reader thread, into the player's queue, as the
// server thread would queue it; dropped when the queue is full or past its
// bytes (the server thread then finds the player lagging itself) or when the
// player has been removed.
void answer_ping(const PongLine& line, std::uint64_t number) {
  const std::shared_ptr<Sender<Frame>> queue = line.queue.lock();
  if (!queue) return;
  Frame f = frame_of(frame::encode_msg(ServerMsg{ServerMsg::Pong{number}}, true));
  const std::uint64_t n = f->size();
  if (line.queued_bytes->load() + n > max_queued_bytes) return;
  line.queued_bytes->fetch_add(n);
  if (!queue->try_send(std::move(f))) take_back(*line.queued_bytes, n);
}

std::string gone_reason(const IoError& e) {
  switch (e.kind) {
    case IoKind::ConnectionReset:
    case IoKind::ConnectionAborted:
    case IoKind::UnexpectedEof: return "disconnected";
    case IoKind::TimedOut:
    case IoKind::WouldBlock: return "silent for too long";
    default: return e.message;
  }
}

struct ReaderArgs {
  TcpStream stream;
  SocketAddr peer;
  Sender<Inbound> inbound;
  std::uint64_t id = 0;
  AcceptSettings settings;
};

void read_hello_and_frames(ReaderArgs a, WaitingPlace place) {
  const std::string who = a.peer.text();
  const Log& log = a.settings.log;
  const auto hello_time = std::min(a.settings.read_timeout, a.settings.hello_limit);
  if (a.settings.read_timeout <= 0ns || hello_time <= 0ns || !a.stream.set_nodelay(true) ||
      !a.stream.set_read_timeout(at_least_1ms(hello_time)) || !a.stream.set_write_timeout(5000ms)) {
    close_stream(a.stream);
    return;
  }

  // The hello.
  DeadlineInput hello_in(a.stream, hello_time, "the hello did not arrive in time");
  hello_in.start_now();
  auto payload = frame::read(hello_in, frame::hello_limit);
  if (!payload) {
    // One that gave its place to a newer connection was logged then.
    if (!place.given_up())
      log.peer_line(fmt::format("{}: no proper hello ({}), dropped", who, log_text(payload.error().message)));
    close_stream(a.stream);
    return;
  }
  auto hello = hello::parse_hello(*payload);
  if (!hello) {
    const HelloError& e = hello.error();
    if (std::holds_alternative<HelloError::NotOurs>(e.value)) {
      log.peer_line(fmt::format("{}: not a Tavrosel client, dropped", who));
    } else if (const auto* v = std::get_if<HelloError::OtherVersion>(&e.value)) {
      log.peer_line(fmt::format("{}: protocol version {}, refused", who, v->version));
    } else if (const auto* u = std::get_if<HelloError::Unreadable>(&e.value)) {
      log.peer_line(fmt::format("{}: unreadable hello ({}), refused", who, log_text(u->message)));
    }
    if (auto answer = e.answer()) (void)a.stream.write_all(hello::reply_frame(*answer));
    close_stream(a.stream);
    return;
  }
  place.release();
  auto second = a.stream.try_clone();
  if (!second || !a.stream.set_read_timeout(at_least_1ms(a.settings.read_timeout))) {
    close_stream(a.stream);
    return;
  }
  auto [verdict_tx, verdict_rx] = bounded_channel<PongLine>(1);
  if (!a.inbound.send(Inbound{Inbound::Hello{std::move(*hello), std::move(*second), a.id, a.peer, std::move(verdict_tx)}})) {
    a.stream = TcpStream();
    return;
  }
  // Nothing of what the peer sends is read, let alone checked, before the
  // server has let the player in.
  const std::optional<PongLine> admitted = verdict_rx.recv();
  if (!admitted) {
    // The writer thread still has the refusal to write; closing this
    // handle alone leaves the connection to it.
    a.stream = TcpStream();
    return;
  }

  // The frames: the read time-out for the first byte of each, and the same
  // time from that byte for the whole frame.
  DeadlineInput frames(a.stream, a.settings.read_timeout, "a message did not arrive whole in time");
  Bucket designs;
  std::optional<std::pair<std::string, sim::Result<AcceptedDesign>>> last_boss;
  std::string reason;
  for (;;) {
    frames.start_at_next_byte();
    auto frame_payload = frame::read(frames, frame::client_limit);
    if (!frame_payload) {
      reason = gone_reason(frame_payload.error());
      break;
    }
    auto msg = frame::decode<ClientMsg>(*frame_payload);
    if (!msg) {
      reason = fmt::format("sent something unreadable ({})", msg.error());
      break;
    }
    bool sent;
    if (const auto* ping = msg->get<ClientMsg::Ping>()) {
      answer_ping(*admitted, ping->number);
      continue;
    }
    if (const auto* d = msg->get<ClientMsg::SubmitDesign>()) {
      sim::Result<AcceptedDesign> result = designs.take(5.0)
                                               ? checked_design(d->json)
                                               : sim::Result<AcceptedDesign>(std::unexpected(
                                                     std::string("designs are coming too fast: wait a moment")));
      sent = a.inbound.send(Inbound{Inbound::Design{std::move(result), a.id}}).has_value();
    } else {
      std::optional<sim::Result<AcceptedDesign>> boss;
      if (const auto* s = msg->get<ClientMsg::SetSettings>(); s && s->settings.boss_design) {
        const std::string& text = *s->settings.boss_design;
        if (text.size() > lobby::max_boss_design_bytes) {
          // The lobby refuses it by its size; nothing to check.
        } else if (last_boss && last_boss->first == text) {
          boss = last_boss->second;
        } else if (designs.take(5.0)) {
          boss = checked_design(text);
          last_boss.emplace(text, *boss);
        } else {
          boss = sim::Result<AcceptedDesign>(std::unexpected(std::string("designs are coming too fast: wait a moment")));
        }
      }
      sent = a.inbound.send(Inbound{Inbound::Message{std::move(*msg), a.id, std::move(boss)}}).has_value();
    }
    if (!sent) {
      a.stream = TcpStream();
      return;
    }
  }
  (void)a.inbound.send(Inbound{Inbound::Gone{std::move(reason), a.id}});
  a.stream = TcpStream();
}

void accept_loop(TcpListener listener, Sender<Inbound> inbound, std::shared_ptr<std::atomic<bool>> stop,
                 AcceptSettings settings) {
  auto waiting = std::make_shared<Waiting>();
  std::vector<std::string_view> buckets;  // the waiting ones', for `room_for`
  std::uint64_t next_id = 1;
  while (!stop->load()) {
    settings.log.tell_untold();
    auto accepted = listener.accept();
    if (!accepted) {
      if (accepted.error().kind == IoKind::WouldBlock) {
        std::this_thread::sleep_for(15ms);
      } else {
        settings.log.line(fmt::format("accept failed: {}", accepted.error().message));
        std::this_thread::sleep_for(100ms);
      }
      continue;
    }
    auto& [stream, peer] = *accepted;
    std::string bucket = report_upload::Peer::of(peer).bucket;
    std::optional<std::string> gave_way;
    std::optional<std::uint64_t> id;  // none: refused, or no second handle
    bool refused = false;
    {
      std::lock_guard lock(waiting->mutex);
      auto& entries = waiting->entries;
      buckets.clear();
      for (const Waiting::Entry& e : entries) buckets.push_back(e.bucket);
      const Room room = room_for(buckets, bucket, settings.max_waiting, settings.max_waiting_per_address);
      if (std::holds_alternative<Room::Refused>(room.value)) {
        refused = true;
      } else if (auto handle = stream.try_clone()) {
        if (const auto* give = std::get_if<Room::GiveWay>(&room.value)) {
          const auto oldest = entries.begin() + static_cast<std::ptrdiff_t>(give->index);
          // Its reader, blocked in the hello, finds the end and closes.
          (void)oldest->handle.shutdown(Shutdown::Both);
          gave_way = std::move(oldest->peer);
          entries.erase(oldest);
        }
        id = next_id++;
        entries.push_back(Waiting::Entry{*id, std::move(bucket), peer.text(), std::move(*handle)});
      }
    }
    if (refused) settings.log.peer_line(fmt::format("{}: too many connections waiting, refused", peer.text()));
    if (!id) {
      close_stream(stream);
      continue;
    }
    if (gave_way)
      settings.log.peer_line(fmt::format("{}: too many connections waiting, dropped for a newer one", *gave_way));
    WaitingPlace place(waiting, *id);
    ReaderArgs args{std::move(stream), peer, inbound, *id, settings};
    try {
      NamedThread t = spawn(fmt::format("tavrosel-read-{}", *id),
                            [args = std::make_shared<ReaderArgs>(std::move(args)),
                             place = std::make_shared<WaitingPlace>(std::move(place))]() mutable {
                              read_hello_and_frames(std::move(*args), std::move(*place));
                            });
      t.detach();
    } catch (const std::system_error&) {
      fmt::print(stderr, "{}: could not start a thread for this connection\n", peer.text());
      // The reader's arguments, socket and place went with the failed start.
    }
  }
  settings.log.tell_untold(true);
}

}  // namespace

Room room_for(std::span<const std::string_view> waiting, std::string_view newcomer, std::size_t max_waiting,
              std::size_t max_per_address) {
  // Each bucket's count and its oldest connection, in the order of those:
  // a table of 64 holds few buckets, searched in turn.
  struct Held {
    std::string_view bucket;
    std::size_t count = 0;
    std::size_t oldest = 0;
  };
  std::vector<Held> held;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.bucket == waiting[i]; });
    if (it == held.end()) held.push_back(Held{waiting[i], 1, i});
    else ++it->count;
  }
  const auto own = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.bucket == newcomer; });
  if (own != held.end() && own->count >= max_per_address) return Room{Room::GiveWay{own->oldest}};
  if (waiting.size() < max_waiting) return Room{Room::Free{}};
  const Held* most = nullptr;
  for (const Held& h : held)
    if (!most || h.count > most->count) most = &h;
  if (!most || most->count <= few_waiting) return Room{Room::Refused{}};
  return Room{Room::GiveWay{most->oldest}};
}

std::string log_text(std::string_view text) {
  static constexpr std::size_t most = 100;
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (chars == most) {
      out += "\u2026";
      break;
    }
    const auto cp = sim::utf8::next_code_point(text, i);
    if (!cp) {
      out += "\uFFFD";
      ++i;
    } else {
      const char32_t c = cp->first;
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else if (c == '\\') out += "\\\\";
      else if (sim::utf8::is_control(c) || c == 0x2028 || c == 0x2029) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
      else out.append(text.substr(i, cp->second));
      i += cp->second;
    }
    ++chars;
  }
  return out;
}

sim::Result<AcceptedDesign> checked_design(std::string_view text) {
  CheckGate& gate = check_gate();
  {
    std::unique_lock lock(gate.mutex);
    gate.freed.wait(lock, [&] { return gate.running < max_design_checks; });
    ++gate.running;
  }
  struct Leave {
    CheckGate& gate;
    ~Leave() {
      {
        std::lock_guard lock(gate.mutex);
        --gate.running;
      }
      gate.freed.notify_one();
    }
  } leave{gate};
  try {
    return check_design(text);
  } catch (const std::exception&) {
    return std::unexpected(std::string("the design could not be checked (the simulation failed on it)"));
  }
}

void take_back(std::atomic<std::uint64_t>& queued_bytes, std::uint64_t n) {
  std::uint64_t now = queued_bytes.load();
  while (!queued_bytes.compare_exchange_weak(now, now > n ? now - n : 0)) {
  }
}

IoResult<NamedThread> start_accept(TcpListener listener, Sender<Inbound> inbound,
                                   std::shared_ptr<std::atomic<bool>> stop, AcceptSettings settings) {
  try {
    return spawn("tavrosel-accept", [listener = std::make_shared<TcpListener>(std::move(listener)),
                                     inbound = std::move(inbound), stop = std::move(stop),
                                     settings = std::move(settings)]() mutable {
      accept_loop(std::move(*listener), std::move(inbound), std::move(stop), std::move(settings));
    });
  } catch (const std::system_error& e) {
    return std::unexpected(IoError{IoKind::Other, e.what()});
  }
}

bool start_writer(std::uint64_t id, TcpStream stream, Receiver<Frame> queue,
                  std::shared_ptr<std::atomic<std::uint64_t>> queued_bytes) {
  try {
    NamedThread t = spawn(fmt::format("tavrosel-write-{}", id),
                          [stream = std::make_shared<TcpStream>(std::move(stream)),
                           queue = std::make_shared<Receiver<Frame>>(std::move(queue)), queued_bytes]() {
                            (void)stream->set_write_timeout(10000ms);
                            while (std::optional<Frame> f = queue->recv()) {
                              const bool ok = stream->write_all(**f).has_value();
                              take_back(*queued_bytes, (*f)->size());
                              if (!ok) break;
                            }
                            close_stream(*stream);
                          });
    t.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace net::server
