#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "limits/connection_slot.h"
#include "net/beast.h"
#include "relay_context.h"

namespace velaro::relay {

// One TLS connection speaking HTTP/1.1 with keep-alive; hands itself over to
// a WsSession on an upgrade to /v1/ws.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, asio::ssl::context& tls, RelayContext& ctx, ConnectionSlot slot);
  void run();

 private:
  void on_handshake(beast::error_code ec);
  void read_header();
  void on_header(beast::error_code ec);
  void on_body(beast::error_code ec);
  // A body of a known length straight into the request's own memory.
  void read_whole_body(std::size_t length);
  void read_body_from(std::size_t got);
  void on_request(http::request<http::string_body>& raw);
  void handle(Request request);
  void answer(const Response& response);
  // Runs then once the delay has passed, the connection held open meanwhile.
  void after_delay(std::int64_t delay_ms, std::function<void()> then);
  void after_write(beast::error_code ec, bool keep_alive);
  void reply_and_close(int status, const std::string& code, const std::string& message);
  void refuse_body();
  void drain_then_close(std::size_t left);
  void close();

  TlsSocket stream_;
  RelayContext& ctx_;
  ConnectionSlot slot_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> header_parser_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string body_;  // a body read whole, as it fills
  asio::steady_timer delay_;
  bool keep_alive_ = false;
  bool refused_body_ = false;  // the client may still be sending it
  std::vector<char> drain_;
};

}  // namespace velaro::relay
