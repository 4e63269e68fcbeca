/*
 * Carries one TLS connection through a chain of asynchronous steps: handshake, request head, body,
 * routing, answer, and then the next head or the close. Pending handlers hold a shared_ptr to the
 * session, so it lives while a step is outstanding and goes away once a step returns without
 * starting another. The steps follow one another on the stream's executor, which is why the
 * buffer, the parsers and the flags have no lock. An upgrade moves the stream and the slot into a
 * WsSession and ends the chain here.
 */
#include "net/http_session.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "http/api_error.h"
#include "net/streamed_file_body.h"
#include "net/ws_session.h"

namespace velaro::relay {
namespace {

constexpr auto kHandshakeTime = std::chrono::seconds(15);
constexpr auto kRequestTime = std::chrono::seconds(30);
constexpr auto kIdleTime = std::chrono::seconds(60);
constexpr std::size_t kHeaderLimit = 16 * 1024;
constexpr std::size_t kDrainLimit = 16 * 1024 * 1024;

std::uint64_t body_limit(const http::request_parser<http::empty_body>& parser) {
  const auto& request = parser.get();
  // Only a PUT below /o/ gets the larger limit; other requests, uploads by another method
  // included, are held to the JSON limit.
  const bool object_upload = request.method() == http::verb::put && request.target().starts_with("/o/");
  return object_upload ? limits::kSinglePut : limits::kJsonBody;
}

Request to_request(http::request<http::string_body>& raw, std::string peer) {
  Request out;
  out.peer = std::move(peer);
  out.method = std::string(raw.method_string());
  const std::string target(raw.target());
  // The target "/o/a?x=1" becomes path "/o/a" and query "x=1". Without a question mark, find gives
  // npos, the path is the whole target and the query stays empty. Nothing is percent-decoded here.
  const auto question = target.find('?');
  out.path = target.substr(0, question);
  if (question != std::string::npos) out.query = target.substr(question + 1);
  for (const auto& field : raw) {
    std::string name(field.name_string());
    // Header names compare without regard to case, so they are stored in lower case for lookup.
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.headers.emplace(std::move(name), std::string(field.value()));
  }
  out.body = std::move(raw.body());  // up to a whole part: not copied
  return out;
}

// Posts of inbox items and group queue items: what a flooding client sends.
bool is_item_post(const Request& request) {
  if (request.method != "POST" || !request.path.starts_with("/v1/")) return false;
  const auto segments = split_path(request.path);
  if (segments.size() == 3) return segments[2] == "inbox";
  return segments.size() == 4 && segments[1] == "group" && (segments[3] == "msg" || segments[3] == "commit");
}

template <typename Body>
void fill_head(http::response<Body>& out, const Response& response, bool keep_alive) {
  out.result(static_cast<unsigned>(response.status));
  out.set(http::field::server, "sorvani-relay");
  if (!response.content_type.empty()) out.set(http::field::content_type, response.content_type);
  // Set after the defaults above, so a route's own header of the same name replaces them.
  for (const auto& [name, value] : response.headers) out.set(name, value);
  out.keep_alive(keep_alive);
}

}  // namespace

HttpSession::HttpSession(tcp::socket socket, asio::ssl::context& tls, RelayContext& ctx, ConnectionSlot slot)
    : stream_(std::move(socket), tls), ctx_(ctx), slot_(std::move(slot)), delay_(stream_.get_executor()) {}

void HttpSession::run() {
  // The caller runs on the acceptor's strand, so this moves the work to the connection's own
  // executor before the stream is touched. The captured pointer is what keeps the new session
  // alive.
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    beast::get_lowest_layer(self->stream_).expires_after(kHandshakeTime);
    self->stream_.async_handshake([self](beast::error_code ec, std::size_t) { self->on_handshake(ec); });
  });
}

void HttpSession::on_handshake(beast::error_code ec) {
  if (ec) return;
  read_header();
}

void HttpSession::read_header() {
  // A Beast parser handles a single message, so every request gets a new one. buffer_ is kept, as
  // it may already hold the start of the next request.
  header_parser_.emplace();
  header_parser_->header_limit(kHeaderLimit);
  // The largest body of any route; on_header applies the route's own limit.
  header_parser_->body_limit(limits::kSinglePut);
  // keep_alive_ is still false before the first request, which therefore gets 30 seconds for its
  // head; later ones may leave the connection idle for 60.
  beast::get_lowest_layer(stream_).expires_after(keep_alive_ ? kIdleTime : kRequestTime);
  http::async_read_header(stream_, buffer_, *header_parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
}

void HttpSession::on_header(beast::error_code ec) {
  if (ec == http::error::header_limit) return reply_and_close(431, "too_large", "the request head is too large");
  if (ec == http::error::body_limit) return refuse_body();
  if (ec) return close();
  // Body reads do not renew this deadline, so a body that trickles in still has to be complete
  // within 30 seconds.
  beast::get_lowest_layer(stream_).expires_after(kRequestTime);
  auto& head = header_parser_->get();
  if (websocket::is_upgrade(head)) {
    if (head.target() != "/v1/ws") return reply_and_close(404, "not_found", "no socket here");
    // Drops the request deadline, which would otherwise close the socket under the WebSocket
    // session 30 seconds later.
    beast::get_lowest_layer(stream_).expires_never();
    std::make_shared<WsSession>(std::move(stream_), ctx_, std::move(slot_))->run(header_parser_->release());
    return;
  }
  const std::uint64_t limit = body_limit(*header_parser_);
  const auto length = header_parser_->content_length();
  // A chunked body has no length to compare and passes as 0; the parser's own limit below stops it
  // while it is being read.
  if (length.value_or(0) > limit) return refuse_body();
  if (length && !header_parser_->chunked()) return read_whole_body(static_cast<std::size_t>(*length));
  // Moving the header parser into one with a string body keeps the parsed head. Chunked bodies
  // come this way, as do requests without a Content-Length.
  parser_.emplace(std::move(*header_parser_));
  parser_->body_limit(limit);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code read_ec, std::size_t) { self->on_body(read_ec); });
}

void HttpSession::on_body(beast::error_code ec) {
  if (ec == http::error::body_limit) return refuse_body();
  if (ec) return close();
  on_request(parser_->get());
}

// Beast's parser reads a body through the connection's buffer, 64 KiB a read,
// and copies it into the body from there; a part of an upload is 5 MiB.
// Here each read takes all the socket holds, into the body itself.
void HttpSession::read_whole_body(std::size_t length) {
  body_.resize(length);
  // Reading the head may have pulled in part of the body, or even the request after it. With a
  // length of 5000 and 1200 bytes buffered, 1200 are copied and the socket reads start at offset
  // 1200; with 6000 buffered, 5000 are taken and 1000 stay for the next head.
  const std::size_t buffered = std::min(buffer_.size(), length);
  asio::buffer_copy(asio::buffer(body_.data(), buffered), buffer_.data());
  buffer_.consume(buffered);
  read_body_from(buffered);
}

void HttpSession::read_body_from(std::size_t got) {
  // Also true at once for a length of 0, so no read is started with an empty buffer.
  if (got == body_.size()) {
    http::request<http::string_body> raw(std::move(header_parser_->release().base()));
    raw.body() = std::exchange(body_, {});
    return on_request(raw);
  }
  stream_.async_read_some(asio::buffer(body_.data() + got, body_.size() - got),
                          [self = shared_from_this(), got](beast::error_code ec, std::size_t n) {
                            if (ec || n == 0) return self->close();
                            self->read_body_from(got + n);
                          });
}

void HttpSession::on_request(http::request<http::string_body>& raw) {
  keep_alive_ = raw.keep_alive();
  if (!raw.target().starts_with("/")) return reply_and_close(400, "bad_request", "the target must be a path");
  handle(to_request(raw, slot_.address()));
}

void HttpSession::handle(Request request) {
  if (is_item_post(request)) {
    // Checked before a fault is taken and before routing, so a refused post neither uses up a
    // fault nor reaches a route.
    if (const auto wait = ctx_.post_limits.take(request.peer)) {
      return answer(ApiError(429, "rate_limited", "too many posts from this address").with_retry_after(*wait).response());
    }
  }
  std::optional<HttpFault> fault;
  if (ctx_.faults_enabled() && !request.path.starts_with("/test/")) {
    fault = ctx_.faults.take_http(request.method, request.path);
  }
  if (fault && fault->action == HttpFault::Action::answer_late) {
    // The request is routed now, while the capture is built; only the answer waits. With the other
    // actions a delay comes before the routing.
    return after_delay(fault->delay_ms, [self = shared_from_this(), response = ctx_.router.route(request)]() {
      self->answer(response);
    });
  }
  auto finish = [self = shared_from_this(), fault, request = std::move(request)]() {
    if (fault && fault->action == HttpFault::Action::answer) return self->answer(fault->answer());
    Response response = self->ctx_.router.route(request);
    // The route has run and its effects stand, but the client sees the connection close without an
    // answer.
    if (fault && fault->action == HttpFault::Action::drop_after_store) return self->close();
    if (self->ctx_.settings.verbose) {
      std::cerr << "sorvani-relay: " << request.method << " " << request.path << " " << response.status << "\n";
    }
    self->answer(response);
  };
  if (fault && fault->delay_ms > 0) return after_delay(fault->delay_ms, std::move(finish));
  finish();
}

void HttpSession::after_delay(std::int64_t delay_ms, std::function<void()> then) {
  delay_.expires_after(std::chrono::milliseconds(delay_ms));
  // The wait must not use up the stream's deadline: a delay of 45000 ms would outlast the usual 30
  // seconds, so the deadline becomes 75.
  beast::get_lowest_layer(stream_).expires_after(std::chrono::milliseconds(delay_ms) + kRequestTime);
  delay_.async_wait([then = std::move(then)](beast::error_code) { then(); });
}

void HttpSession::answer(const Response& response) {
  const bool keep_alive = keep_alive_;
  auto done = [self = shared_from_this(), keep_alive](beast::error_code ec, std::size_t) {
    self->after_write(ec, keep_alive);
  };
  if (!response.files.empty()) {
    auto out = std::make_shared<http::response<StreamedFileBody>>();
    beast::error_code open_ec;
    out->body().open(response.files, open_ec);
    // Nothing has been sent yet, so a file that cannot be opened can still turn the answer into a
    // 404.
    if (open_ec) return answer(error_response(404, "not_found", "no such blob"));
    fill_head(*out, response, keep_alive);
    // Needs the opened body, as Content-Length comes from the summed file sizes. If a file shrinks
    // afterwards, the writer fails with short_read and after_write lets the connection go.
    out->prepare_payload();
    // async_write keeps only a reference to the message, so the handler holds out until the write
    // has finished.
    http::async_write(stream_, *out, [out, done](beast::error_code ec, std::size_t n) { done(ec, n); });
    return;
  }
  auto out = std::make_shared<http::response<http::string_body>>();
  fill_head(*out, response, keep_alive);
  out->body() = response.body;
  out->prepare_payload();
  http::async_write(stream_, *out, [out, done](beast::error_code ec, std::size_t n) { done(ec, n); });
}

void HttpSession::after_write(beast::error_code ec, bool keep_alive) {
  if (ec) return;
  if (refused_body_) {
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
    return drain_then_close(kDrainLimit);
  }
  if (!keep_alive) return close();
  read_header();
}

void HttpSession::reply_and_close(int status, const std::string& code, const std::string& message) {
  // Must come before answer(), which copies the flag for the Connection header and for
  // after_write.
  keep_alive_ = false;
  answer(error_response(status, code, message));
}

// Reads what the client still sends of a refused body before closing, so
// that closing does not reset the connection before the client has read the
// answer. Bounded in bytes and time.
void HttpSession::drain_then_close(std::size_t left) {
  drain_.resize(64 * 1024);
  stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this(), left](beast::error_code ec, std::size_t n) {
    // Testing n >= left first keeps left - n from wrapping around. The deadline of 5 seconds set
    // in after_write covers the whole drain, since it is not renewed here.
    if (ec || n >= left) return beast::get_lowest_layer(self->stream_).close();
    self->drain_then_close(left - n);
  });
}

void HttpSession::refuse_body() {
  // Makes after_write drain instead of closing. It is never reset, because the connection does not
  // carry another request.
  refused_body_ = true;
  reply_and_close(413, "too_large", "the request body is too large");
}

void HttpSession::close() {
  // Sending close_notify may block on a peer that no longer reads, so it gets 5 seconds before the
  // socket is closed regardless.
  beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
  stream_.async_shutdown([self = shared_from_this()](beast::error_code, std::size_t) {
    beast::get_lowest_layer(self->stream_).close();
  });
}

}  // namespace velaro::relay
