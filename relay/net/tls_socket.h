#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include <boost/asio/compose.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>

// TLS over a TCP socket with no buffers of its own while it is idle. Asio's
// TLS stream keeps four 17 KiB buffers per connection (its own and a BIO
// pair's) and copies every record through two of them; here OpenSSL reads
// the socket itself, its records go out from one buffer that exists only
// while they are being sent, and OpenSSL's record buffers go back whenever
// they are empty. A read takes every record the socket holds at once.
//
// A read and a write may be under way at the same time, each alone in its
// direction, all on the socket's executor (a strand). Timeouts work as
// beast::tcp_stream's: a socket that outlives its expiry is closed, and what
// was waiting ends with beast::error::timeout.
namespace velaro::relay {

class TlsSocket {
 public:
  using executor_type = boost::asio::ip::tcp::socket::executor_type;

  TlsSocket(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& context);
  TlsSocket(TlsSocket&&) noexcept = default;
  TlsSocket& operator=(TlsSocket&&) noexcept = default;
  ~TlsSocket();

  executor_type get_executor() const;

  void expires_after(std::chrono::steady_clock::duration after);
  void expires_never();
  void close();

  // The server's side of the handshake.
  template <class Handler>
  auto async_handshake(Handler&& handler) {
    return run(Step::handshake, {}, std::forward<Handler>(handler));
  }
  // Sends close_notify.
  template <class Handler>
  auto async_shutdown(Handler&& handler) {
    return run(Step::shutdown, {}, std::forward<Handler>(handler));
  }
  // Into the first buffer of the sequence, as much as the socket holds.
  template <class Buffers, class Handler>
  auto async_read_some(const Buffers& buffers, Handler&& handler) {
    return run(Step::read, first_of(buffers), std::forward<Handler>(handler));
  }
  // From the first buffer of the sequence.
  template <class Buffers, class Handler>
  auto async_write_some(const Buffers& buffers, Handler&& handler) {
    return run(Step::write, first_of(buffers), std::forward<Handler>(handler));
  }

  // After close_notify: reads what comes (and drops it) until the peer's
  // close_notify, its close or a failure.
  template <class Handler>
  void async_drain(Handler&& handler) {
    async_read_some(drain_buffer_of(*impl_), [this, handler = std::forward<Handler>(handler)](
                                                 boost::beast::error_code ec, std::size_t) mutable {
      if (ec) return handler(ec);
      async_drain(std::move(handler));
    });
  }

  friend void beast_close_socket(TlsSocket& socket) { socket.close(); }

 private:
  struct Impl;
  using Span = std::pair<void*, std::size_t>;
  enum class Step { handshake, read, write, shutdown };
  // What a step needs before it can go on.
  enum class Need { nothing, input, sent };
  struct Attempt {
    Need need = Need::nothing;
    boost::beast::error_code ec;
    std::size_t bytes = 0;
  };

  template <class Buffers>
  static Span first_of(const Buffers& buffers) {
    for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers);
         ++it) {
      const auto buffer = *it;
      if (buffer.size() > 0) return {const_cast<void*>(static_cast<const void*>(buffer.data())), buffer.size()};
    }
    return {nullptr, 0};
  }

  // Runs OpenSSL for the step as far as it goes without waiting.
  static Attempt attempt(Impl& impl, Step step, Span buffer);
  // Sends the records OpenSSL made, unless they are on their way already;
  // false when none wait. sent_signal(impl) wakes its waiters once all are sent.
  static bool start_sending(Impl& impl);
  static boost::asio::steady_timer& sent_signal(Impl& impl);
  static boost::asio::ip::tcp::socket& socket_of(Impl& impl);
  static boost::asio::mutable_buffer probe_of(Impl& impl);
  // How a wait ended: no error, or the error the step ends with.
  static boost::beast::error_code wait_failure(Impl& impl, Need waited_for, boost::beast::error_code ec);

  static boost::asio::mutable_buffer drain_buffer_of(Impl& impl);

  // Tries the step; before it waits for input and before it completes, the
  // records it made go out.
  template <class Handler>
  auto run(Step step, Span buffer, Handler&& handler) {
    return boost::asio::async_compose<Handler, void(boost::beast::error_code, std::size_t)>(
        [impl = impl_, step, buffer, done = std::optional<Attempt>(), waiting = Need::nothing, waited = false](
            auto& self, boost::beast::error_code wait_ec = {}, std::size_t = 0) mutable {
          const Need woke = std::exchange(waiting, Need::nothing);
          if (const auto failure = wait_failure(*impl, woke, wait_ec)) return self.complete(failure, 0);
          if (!done) {
            Attempt result = attempt(*impl, step, buffer);
            if (result.need == Need::input) {
              waited = true;
              if (start_sending(*impl)) {
                waiting = Need::sent;
                return sent_signal(*impl).async_wait(std::move(self));
              }
              waiting = Need::input;
              return socket_of(*impl).async_receive(probe_of(*impl), boost::asio::socket_base::message_peek,
                                                    std::move(self));
            }
            done = result;
          }
          if (!done->ec && start_sending(*impl)) {
            waited = true;
            waiting = Need::sent;
            return sent_signal(*impl).async_wait(std::move(self));
          }
          if (waited) return self.complete(done->ec, done->bytes);
          // Never from within the call that started the step.
          auto executor = socket_of(*impl).get_executor();
          boost::asio::post(executor, [self = std::move(self), result = *done]() mutable {
            self.complete(result.ec, result.bytes);
          });
        },
        handler, socket_of(*impl_));
  }

  std::shared_ptr<Impl> impl_;
};

// Closing a WebSocket over it: close_notify, then what the peer still sends
// is read and dropped until its close_notify (closing with unread input
// would reset the connection and lose the close frame on the peer's side).
template <class Handler>
void async_teardown(boost::beast::role_type, TlsSocket& socket, Handler&& handler) {
  socket.async_shutdown([&socket, handler = std::forward<Handler>(handler)](boost::beast::error_code ec,
                                                                             std::size_t) mutable {
    socket.async_drain([&socket, ec, handler = std::move(handler)](boost::beast::error_code) mutable {
      socket.close();
      handler(ec);
    });
  });
}

}  // namespace velaro::relay
