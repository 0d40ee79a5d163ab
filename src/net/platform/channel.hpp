#pragma once
// Channels: how threads hand results to each other. A channel is a queue
// behind a mutex and a condition variable, with any number of senders and
// one receiver. It is bounded where the design bounds a queue (a player's
// outgoing frames), and then a sender never waits: `try_send` on a full
// queue gives the value back as `Full`, and the caller decides (the server
// drops a player whose queue is full). When every sender is gone the
// receiver drains what is left and then learns that nothing more can come;
// when the receiver is gone every send gives its value back.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace net {

namespace detail {

template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t capacity = 0;  // 0: unbounded
  std::size_t senders = 1;
  bool receiver = true;
};

}  // namespace detail

// Why a value was not sent; the value comes back with it.
enum class SendError : std::uint8_t { Full, Disconnected };

template <class T>
struct Refused {
  SendError why;
  T value;
};

enum class RecvError : std::uint8_t { Empty, Timeout, Disconnected };

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender(const Sender& o) : state_(o.state_) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  Sender(Sender&& o) noexcept = default;
  Sender& operator=(Sender o) noexcept {
    std::swap(state_, o.state_);
    return *this;
  }
  ~Sender() { release(); }

  // Queues the value unless the queue is full (bounded channels only) or
  // the receiver is gone; never waits.
  std::expected<void, Refused<T>> try_send(T value) {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver) return std::unexpected(Refused<T>{SendError::Disconnected, std::move(value)});
      if (state_->capacity != 0 && state_->queue.size() >= state_->capacity)
        return std::unexpected(Refused<T>{SendError::Full, std::move(value)});
      state_->queue.push_back(std::move(value));
    }
    state_->ready.notify_one();
    return {};
  }
  // try_send for an unbounded channel: fails only when the receiver is gone.
  std::expected<void, Refused<T>> send(T value) { return try_send(std::move(value)); }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t);
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {}

  void release() {
    if (!state_) return;
    bool last;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& o) noexcept {
    if (this != &o) {
      release();
      state_ = std::move(o.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { release(); }

  // The next value, waiting for it; none once every sender is gone and the
  // queue is empty.
  std::optional<T> recv() {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    return take(lock);
  }

  // The next value if one is queued.
  std::variant<T, RecvError> try_recv() {
    std::unique_lock lock(state_->mutex);
    if (auto v = take(lock)) return std::move(*v);
    return state_->senders == 0 ? RecvError::Disconnected : RecvError::Empty;
  }

  // The next value, waiting at most `timeout` for it.
  template <class Rep, class Period>
  std::variant<T, RecvError> recv_timeout(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait_for(lock, timeout, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (auto v = take(lock)) return std::move(*v);
    return state_->senders == 0 ? RecvError::Disconnected : RecvError::Timeout;
  }

  // The next value, waiting for it until the deadline when one is given and
  // still ahead; otherwise only a value queued now.
  std::variant<T, RecvError> recv_until(std::optional<std::chrono::steady_clock::time_point> deadline) {
    const auto now = std::chrono::steady_clock::now();
    if (deadline && now < *deadline) return recv_timeout(*deadline - now);
    return try_recv();
  }

  // Values waiting now.
  std::size_t queued() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t);
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {}

  std::optional<T> take(std::unique_lock<std::mutex>&) {
    if (state_->queue.empty()) return std::nullopt;
    T v = std::move(state_->queue.front());
    state_->queue.pop_front();
    return v;
  }
  void release() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver = false;
      // Nothing will read them; they go with the receiver, outside the lock.
      dropped.swap(state_->queue);
    }
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// capacity 0: unbounded.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
  auto state = std::make_shared<detail::ChannelState<T>>();
  state->capacity = capacity;
  return {Sender<T>(state), Receiver<T>(state)};
}

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  return make_channel<T>(0);
}

// A channel whose queue holds at most `capacity` values (at least one).
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded_channel(std::size_t capacity) {
  return make_channel<T>(capacity == 0 ? 1 : capacity);
}

}  // namespace net
