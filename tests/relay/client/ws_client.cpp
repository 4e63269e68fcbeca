#include "ws_client.h"

#include <boost/asio/connect.hpp>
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

namespace velaro::relay_client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

}  // namespace

struct WsClient::Impl : std::enable_shared_from_this<Impl> {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_client};
  std::optional<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> ws;
  beast::flat_buffer buffer;
  std::deque<std::string> outbox;
  std::thread thread;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> frames;
  bool closed = false;
  std::optional<std::uint16_t> close_code;
  std::function<void(const std::string&)> handler;

  void read() {
    ws->async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      std::unique_lock lock(self->mutex);
      if (ec) {
        self->closed = true;
        if (ec == websocket::error::closed) self->close_code = self->ws->reason().code;
        self->changed.notify_all();
        return;
      }
      std::string text = beast::buffers_to_string(self->buffer.data());
      self->buffer.consume(self->buffer.size());
      if (self->handler) {
        auto deliver = self->handler;
        lock.unlock();
        deliver(text);
      } else {
        self->frames.push_back(std::move(text));
        self->changed.notify_all();
      }
      self->read();
    });
  }

  void write_next() {
    ws->async_write(asio::buffer(outbox.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->outbox.pop_front();
      if (!ec && !self->outbox.empty()) self->write_next();
    });
  }
};

WsClient::WsClient(const std::string& host, std::uint16_t port, const std::filesystem::path& ca_file,
                   milliseconds limit)
    : impl_(std::make_shared<Impl>()) {
  Impl& impl = *impl_;
  impl.tls.load_verify_file(ca_file.string());
  impl.tls.set_verify_mode(asio::ssl::verify_peer);
  impl.ws.emplace(asio::make_strand(impl.io), impl.tls);
  auto& tls_stream = impl.ws->next_layer();
  SSL_set_tlsext_host_name(tls_stream.native_handle(), host.c_str());
  tls_stream.set_verify_callback(asio::ssl::host_name_verification(host));

  tcp::resolver resolver(impl.io);
  auto& tcp_layer = beast::get_lowest_layer(*impl.ws);
  tcp_layer.expires_after(limit);
  tcp_layer.connect(resolver.resolve(host, std::to_string(port)));
  beast::error_code ec;
  bool done = false;
  tls_stream.async_handshake(asio::ssl::stream_base::client, [&](beast::error_code h) {
    if (h) {
      ec = h;
      done = true;
      return;
    }
    tcp_layer.expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::seconds(5);  // also bounds the closing handshake
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    impl.ws->set_option(timeouts);
    impl.ws->async_handshake(host + ":" + std::to_string(port), "/v1/ws", [&](beast::error_code w) {
      ec = w;
      done = true;
    });
  });
  impl.io.run_for(limit + std::chrono::seconds(1));
  if (!done || ec) throw std::runtime_error("socket connect failed: " + (done ? ec.message() : "time-out"));
  impl.io.restart();
  impl.read();
  impl.thread = std::thread([impl = impl_] { impl->io.run(); });
}

WsClient::~WsClient() {
  close();
  if (impl_->thread.joinable()) impl_->thread.join();
  // The thread may have ended before the close ran; run what is left, so
  // that no queued handler keeps the state alive.
  impl_->io.restart();
  impl_->io.run();
}

void WsClient::send_text(const std::string& text) {
  asio::post(impl_->ws->get_executor(), [impl = impl_, text] {
    impl->ws->text(true);
    impl->outbox.push_back(text);
    if (impl->outbox.size() == 1) impl->write_next();
  });
}

void WsClient::send(const Json& frame) { send_text(frame.dump()); }

void WsClient::set_frame_handler(std::function<void(const std::string& text)> handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->handler = std::move(handler);
}

std::optional<Json> WsClient::next(milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  if (!impl_->changed.wait_for(lock, limit, [&] { return !impl_->frames.empty() || impl_->closed; })) {
    return std::nullopt;
  }
  if (impl_->frames.empty()) return std::nullopt;
  std::string text = std::move(impl_->frames.front());
  impl_->frames.pop_front();
  return Json::parse(text);
}

std::optional<Json> WsClient::wait_for(const std::function<bool(const Json&)>& wanted, milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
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

std::optional<std::uint16_t> WsClient::wait_closed(milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  impl_->changed.wait_for(lock, limit, [&] { return impl_->closed; });
  return impl_->close_code;
}

void WsClient::close() {
  asio::post(impl_->ws->get_executor(), [impl = impl_] {
    if (impl->ws->is_open()) {
      impl->ws->async_close(websocket::close_code::normal, [impl](beast::error_code) {});
    } else {
      beast::get_lowest_layer(*impl->ws).close();
    }
  });
}

}  // namespace velaro::relay_client
