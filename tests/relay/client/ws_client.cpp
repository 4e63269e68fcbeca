/*
 * Runs WebSocket clients over TLS on background threads and gives the test blocking calls with
 * time limits. open() sets up a stream and waits while connect() goes through the TCP, TLS and
 * WebSocket handshakes; from then on read() starts itself again after each message. Work on an
 * open stream is posted to its strand, while results pass to the test's thread under a mutex.
 * Pending operations share ownership of Impl, so it can outlive its WsClient until the last of
 * them ends.
 */
#include "ws_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velaro::relay_client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

}  // namespace

struct WsNetwork::Impl {
  asio::io_context io;
  // Keeps run() from returning while there is no client yet.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  asio::ssl::context tls{asio::ssl::context::tls_client};
  std::vector<std::thread> threads;
};

WsNetwork::WsNetwork(const std::filesystem::path& ca_file, unsigned threads) : impl_(std::make_unique<Impl>()) {
  impl_->tls.load_verify_file(ca_file.string());
  // Makes the handshake fail unless the server's certificate leads back to ca_file.
  impl_->tls.set_verify_mode(asio::ssl::verify_peer);
  for (unsigned i = 0; i < threads; ++i) impl_->threads.emplace_back([&io = impl_->io] { io.run(); });
}

WsNetwork::~WsNetwork() {
  // The threads end once every client's socket has closed.
  impl_->work.reset();
  // A pending read counts as work, so a client left open would block this join.
  for (auto& thread : impl_->threads) thread.join();
  // Run what is left, so that no queued handler keeps a client alive.
  impl_->io.restart();
  // A context that ran out of work stays stopped, and without the restart run() would return at
  // once.
  impl_->io.run();
}

struct WsClient::Impl : std::enable_shared_from_this<Impl> {
  // Empty at first, because the stream needs an executor and a TLS context, which open() supplies.
  std::optional<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> ws;
  beast::flat_buffer buffer;
  std::deque<std::vector<std::string>> outbox;  // each message in its frames
  std::size_t frames_sent = 0;                  // of the message in front

  // Guards the fields below. Those above are used on the strand and need no lock.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> frames;
  bool connected = false;
  beast::error_code connect_error;
  bool closed = false;
  std::optional<std::uint16_t> close_code;
  std::function<void(const std::string&)> handler;

  void connected_with(beast::error_code ec) {
    std::lock_guard lock(mutex);
    // Means that the attempt has ended, well or badly; connect_error tells which.
    connected = true;
    connect_error = ec;
    changed.notify_all();
  }

  void connect(const tcp::resolver::results_type& endpoints, const std::string& target, milliseconds limit) {
    auto& tcp_layer = beast::get_lowest_layer(*ws);
    // Set once and not renewed, so TCP connect and TLS handshake share this one limit.
    tcp_layer.expires_after(limit);
    tcp_layer.async_connect(endpoints, [self = shared_from_this(), target](beast::error_code ec, auto&&) {
      if (ec) return self->connected_with(ec);
      self->ws->next_layer().async_handshake(asio::ssl::stream_base::client, [self, target](beast::error_code h) {
        if (h) return self->connected_with(h);
        // The WebSocket layer has its own timers from here on, and the TCP timer must not run
        // beside them.
        beast::get_lowest_layer(*self->ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::seconds(5);  // also bounds the closing handshake
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        self->ws->set_option(timeouts);
        self->ws->async_handshake(target, "/v1/ws", [self](beast::error_code w) {
          if (!w) self->read();
          self->connected_with(w);
        });
      });
    });
  }

  void read() {
    ws->async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      std::unique_lock lock(self->mutex);
      if (ec) {
        self->closed = true;
        // Other errors, such as a reset connection, bring no close frame and leave close_code
        // empty.
        if (ec == websocket::error::closed) self->close_code = self->ws->reason().code;
        self->changed.notify_all();
        return;
      }
      std::string text = beast::buffers_to_string(self->buffer.data());
      // async_read appends to the buffer, so an unconsumed message would show up again in front of
      // the next.
      self->buffer.consume(self->buffer.size());
      if (self->handler) {
        // The handler is copied and called without the lock, so it may call methods that take the
        // mutex, and may be replaced while it runs.
        auto deliver = self->handler;
        lock.unlock();
        deliver(text);
      } else {
        self->frames.push_back(std::move(text));
        self->changed.notify_all();
      }
      // Reading goes on only after the handler has returned, which keeps messages in order and one
      // at a time.
      self->read();
    });
  }

  // Sends the front message piece by piece, leaving it in the outbox because the write only points
  // at its text. For {"ab", "c"}, frames_sent 0 gives 0 + 1 != 2, so "ab" goes out as unfinished;
  // then 1 + 1 == 2 marks "c" as last, and the message is removed.
  void write_next() {
    const std::vector<std::string>& message = outbox.front();
    const bool last = frames_sent + 1 == message.size();
    ws->async_write_some(last, asio::buffer(message[frames_sent]), [self = shared_from_this(), last](beast::error_code ec, std::size_t) {
      if (last) {
        self->outbox.pop_front();
        self->frames_sent = 0;
      } else {
        ++self->frames_sent;
      }
      if (!ec && !self->outbox.empty()) self->write_next();
    });
  }
};

// own_network_ is declared before impl_, so it exists when open() uses it and is destroyed after
// impl_ is released.
WsClient::WsClient(const std::string& host, std::uint16_t port, const std::filesystem::path& ca_file,
                   milliseconds limit)
    : own_network_(std::make_unique<WsNetwork>(ca_file, 1)), impl_(open(*own_network_, host, port, limit)) {}

WsClient::WsClient(WsNetwork& network, const std::string& host, std::uint16_t port, milliseconds limit)
    : impl_(open(network, host, port, limit)) {}

std::shared_ptr<WsClient::Impl> WsClient::open(WsNetwork& network, const std::string& host, std::uint16_t port,
                                               milliseconds limit) {
  auto impl = std::make_shared<Impl>();
  // The strand keeps this stream's handlers from overlapping even when several threads run the
  // context.
  impl->ws.emplace(asio::make_strand(network.impl_->io), network.impl_->tls);
  auto& tls_stream = impl->ws->next_layer();
  SSL_set_tlsext_host_name(tls_stream.native_handle(), host.c_str());
  // The CA check alone would accept a certificate issued for another host; this also compares the
  // name.
  tls_stream.set_verify_callback(asio::ssl::host_name_verification(host));
  tcp::resolver resolver(network.impl_->io);
  const auto endpoints = resolver.resolve(host, std::to_string(port));
  asio::post(impl->ws->get_executor(),
             [impl, endpoints, target = host + ":" + std::to_string(port), limit] { impl->connect(endpoints, target, limit); });
  // A connection that finishes before this lock is taken is not missed, as wait_for() tests the
  // flag first.
  std::unique_lock lock(impl->mutex);
  // The connection's own expiry ends it first.
  if (!impl->changed.wait_for(lock, limit + std::chrono::seconds(1), [&] { return impl->connected; }) ||
      impl->connect_error) {
    // No WsClient exists yet whose destructor could close the socket, so a failed attempt is
    // closed here before throwing.
    const std::string reason = impl->connected ? impl->connect_error.message() : "time-out";
    lock.unlock();
    close_of(impl);
    throw std::runtime_error("socket connect failed: " + reason);
  }
  return impl;
}

WsClient::~WsClient() {
  {
    // Impl may live on after this object, so the callback is removed first; messages read from
    // then on go to the queue.
    std::lock_guard lock(impl_->mutex);
    impl_->handler = nullptr;
  }
  close();
}
void WsClient::send_text(const std::string& text) { send_in_frames({text}); }

void WsClient::send_in_frames(std::vector<std::string> frames) {
  asio::post(impl_->ws->get_executor(), [impl = impl_, frames = std::move(frames)]() mutable {
    impl->ws->text(true);
    impl->outbox.push_back(std::move(frames));
    // A size of one means no write is running. Otherwise the running chain reaches this message
    // itself, since a stream allows one write at a time.
    if (impl->outbox.size() == 1) impl->write_next();
  });
}

void WsClient::send(const Json& frame) { send_text(frame.dump()); }

// Messages already queued stay there for next().
void WsClient::set_frame_handler(std::function<void(const std::string& text)> handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->handler = std::move(handler);
}

std::optional<Json> WsClient::next(milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  if (!impl_->changed.wait_for(lock, limit, [&] { return !impl_->frames.empty() || impl_->closed; })) {
    return std::nullopt;
  }
  // Queued messages are still handed out after the socket has closed; only then does a closed
  // socket give nothing.
  if (impl_->frames.empty()) return std::nullopt;
  std::string text = std::move(impl_->frames.front());
  impl_->frames.pop_front();
  return Json::parse(text);
}

std::optional<Json> WsClient::wait_for(const std::function<bool(const Json&)>& wanted, milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The limit covers the whole search: with 5 seconds, an unwanted frame after 2 leaves 3 for
    // the next.
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto frame = next(left);
    if (!frame) return std::nullopt;
    if (wanted(*frame)) return frame;
  }
}

Json WsClient::expect(const std::string& type, milliseconds limit) {
  auto frame = wait_for([&](const Json& f) { return f.value("type", "") == type; }, limit);
  if (!frame) throw std::runtime_error("no \"" + type + "\" frame arrived in time");
  return *frame;
}

// Gives nothing on a time-out and also when the connection ended without a close frame.
std::optional<std::uint16_t> WsClient::wait_closed(milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  impl_->changed.wait_for(lock, limit, [&] { return impl_->closed; });
  return impl_->close_code;
}

void WsClient::close() { close_of(impl_); }

void WsClient::close_of(const std::shared_ptr<Impl>& impl) {
  asio::post(impl->ws->get_executor(), [impl] {
    // A stream still in its handshakes is not open and cannot send a close frame, so its TCP
    // socket is closed, which ends the pending step with an error.
    if (impl->ws->is_open()) {
      impl->ws->async_close(websocket::close_code::normal, [impl](beast::error_code) {});
    } else {
      beast::get_lowest_layer(*impl->ws).close();
    }
  });
}

}  // namespace velaro::relay_client
