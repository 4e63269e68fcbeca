/*
 * A blocking HTTPS client built from Boost.Beast's asynchronous operations. A request connects if
 * there is no stream, then writes its message and reads one answer, while run drives the
 * io_context until the handlers set a done flag. The stream and its read buffer outlive a request,
 * and an empty stream tells the next call to connect. Failed exchanges drop the stream, so a
 * half-read answer cannot leak into a later request. Calls on one client share this state and must
 * not overlap.
 */
#include "https_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/ssl.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velaro::relay_client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The cast to unsigned char is needed because tolower is undefined for negative char values.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// The lookup is exact, so the name must be given in lower case. If a header repeats, one of its
// values comes back; read headers itself to see them all.
std::optional<std::string> HttpReply::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

Json HttpReply::json() const { return Json::parse(body); }

std::string HttpReply::error_code() const {
  // With exceptions off, a malformed body parses to a discarded value, which is no object and so
  // ends in "". Each key is checked before it is read, as a const lookup of a missing key is
  // undefined.
  const Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_object() && parsed.contains("error") && parsed["error"].is_object() &&
      parsed["error"].contains("code") && parsed["error"]["code"].is_string()) {
    return parsed["error"]["code"].get<std::string>();
  }
  return "";
}

// The stream refers to io and tls, so it is declared after them and destroyed before them.
struct HttpsClient::Impl {
  std::string host;
  std::uint16_t port;
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_client};
  std::optional<beast::ssl_stream<beast::tcp_stream>> stream;
  beast::flat_buffer buffer;

  // Runs one asynchronous exchange to its end; the stream's own expiry ends
  // it in time, and should that fail, closing the socket does.
  void run(std::chrono::milliseconds limit, const bool& done) {
    // An io_context that has run out of work stays stopped until it is restarted.
    io.restart();
    // The extra second lets the stream's expiry fire first: a limit of 15 s gives the loop 16 s.
    io.run_for(limit + std::chrono::seconds(1));
    if (done) return;
    // Closing cancels what is pending, and the second run delivers those handlers. They hold
    // references to the caller's locals, so they must finish before the caller returns.
    beast::get_lowest_layer(*stream).close();
    io.restart();
    io.run();
  }

  void connect(std::chrono::milliseconds limit) {
    stream.emplace(io, tls);
    // Bytes left from an earlier connection would otherwise be parsed as the start of a new
    // answer.
    buffer.clear();
    SSL_set_tlsext_host_name(stream->native_handle(), host.c_str());
    // The chain check alone would accept a certificate the CA issued for another name; this ties
    // it to the host.
    stream->set_verify_callback(asio::ssl::host_name_verification(host));
    tcp::resolver resolver(io);
    const auto endpoints = resolver.resolve(host, std::to_string(port));
    // Starting as a timeout means that an attempt no handler reports on counts as failed.
    beast::error_code ec = asio::error::timed_out;
    bool done = false;
    // This one expiry covers both the TCP connect and the TLS handshake that its handler starts.
    beast::get_lowest_layer(*stream).expires_after(limit);
    beast::get_lowest_layer(*stream).async_connect(endpoints, [&](beast::error_code e, const auto&) {
      if (e) {
        ec = e;
        done = true;
        return;
      }
      stream->async_handshake(asio::ssl::stream_base::client, [&](beast::error_code h) {
        ec = h;
        done = true;
      });
    });
    run(limit, done);
    if (ec) {
      stream.reset();
      throw std::runtime_error("connect to " + host + ": " + ec.message());
    }
  }

  HttpReply exchange(const http::request<http::string_body>& request, std::chrono::milliseconds limit) {
    beast::error_code ec = asio::error::timed_out;
    bool done = false;
    http::response_parser<http::string_body> parser;
    // 512 MiB replaces the parser's much smaller default; a larger body fails the read.
    parser.body_limit(512 * 1024 * 1024);
    beast::get_lowest_layer(*stream).expires_after(limit);
    http::async_write(*stream, request, [&](beast::error_code e, std::size_t) {
      if (e) {
        ec = e;
        done = true;
        return;
      }
      // The buffer is a member because a read may take in bytes beyond this answer, which the next
      // read needs.
      http::async_read(*stream, buffer, parser, [&](beast::error_code r, std::size_t) {
        ec = r;
        done = true;
      });
    });
    run(limit, done);
    if (ec) {
      stream.reset();
      const std::string what = std::string(request.method_string()) + " " + std::string(request.target());
      if (ec == beast::error::timeout || ec == asio::error::timed_out) throw RequestTimeout(what);
      throw std::runtime_error(what + ": " + ec.message());
    }
    HttpReply reply = reply_of(parser.get());
    // When the answer announces that the connection closes, dropping the stream makes the next
    // request open a new one.
    if (!parser.get().keep_alive()) stream.reset();
    return reply;
  }

  static HttpReply reply_of(const http::response<http::string_body>& response) {
    HttpReply reply;
    reply.status = static_cast<int>(response.result_int());
    for (const auto& field : response) {
      reply.headers.emplace(lower(std::string(field.name_string())), std::string(field.value()));
    }
    reply.body = response.body();
    return reply;
  }
};

// No connection is made here; the first request opens it. The host serves for the lookup, the Host
// header and the certificate check alike.
HttpsClient::HttpsClient(std::string host, std::uint16_t port, const std::filesystem::path& ca_file)
    : impl_(std::make_unique<Impl>()) {
  impl_->host = std::move(host);
  impl_->port = port;
  impl_->tls.load_verify_file(ca_file.string());
  impl_->tls.set_verify_mode(asio::ssl::verify_peer);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
HttpsClient::~HttpsClient() = default;

HttpReply HttpsClient::request(const std::string& method, const std::string& target, const std::string& body,
                               const Headers& headers, std::chrono::milliseconds limit) {
  http::request<http::string_body> request;
  request.method_string(method);
  request.target(target);
  request.version(11);
  request.set(http::field::host, impl_->host + ":" + std::to_string(impl_->port));
  // insert keeps an earlier field of the same name, so repeated headers are all sent.
  for (const auto& [name, value] : headers) request.insert(name, value);
  if (!body.empty()) {
    if (request.find(http::field::content_type) == request.end()) {
      request.set(http::field::content_type, "application/json; charset=utf-8");
    }
    request.body() = body;
  }
  request.prepare_payload();
  // prepare_payload leaves the length out for an empty body with methods such as DELETE, so it is
  // stated here.
  if (body.empty() && method != "GET") request.content_length(0);

  // A kept connection that the relay has closed in the meantime fails at
  // once; one fresh connection is tried then.
  const bool reused = impl_->stream.has_value();
  if (!reused) impl_->connect(limit);
  try {
    return impl_->exchange(request, limit);
  } catch (const RequestTimeout&) {
    // RequestTimeout derives from runtime_error, so it is caught first. It is not retried: the
    // relay may already be working on the request, and the wait would exceed the limit.
    throw;
  } catch (const std::runtime_error&) {
    if (!reused) throw;
  }
  impl_->connect(limit);
  return impl_->exchange(request, limit);
}

std::vector<HttpReply> HttpsClient::pipelined(const std::string& bytes, std::size_t answers,
                                              std::chrono::milliseconds limit) {
  Impl& impl = *impl_;
  if (!impl.stream) impl.connect(limit);
  beast::error_code ec;
  bool done = false;
  std::vector<HttpReply> replies;
  std::optional<http::response_parser<http::string_body>> parser;
  // Reads one answer per call and calls itself from the read's handler. For two answers it reads,
  // stores, reads, stores, then finds the count reached and sets done.
  std::function<void()> read_next = [&] {
    if (replies.size() == answers) {
      done = true;
      return;
    }
    // A parser serves a single message, so each answer gets a new one, while the shared buffer
    // carries over what was read ahead.
    parser.emplace();
    http::async_read(*impl.stream, impl.buffer, *parser, [&](beast::error_code r, std::size_t) {
      if (r) {
        ec = r;
        done = true;
        return;
      }
      replies.push_back(Impl::reply_of(parser->get()));
      read_next();
    });
  };
  beast::get_lowest_layer(*impl.stream).expires_after(limit);
  asio::async_write(*impl.stream, asio::buffer(bytes), [&](beast::error_code e, std::size_t) {
    if (e) {
      ec = e;
      done = true;
      return;
    }
    read_next();
  });
  impl.run(limit, done);
  if (!done) ec = asio::error::timed_out;
  // It is all or nothing: if one read fails, the answers already gathered are dropped with the
  // connection.
  if (ec) {
    impl.stream.reset();
    throw std::runtime_error("pipelined requests: " + ec.message());
  }
  return replies;
}

HttpReply HttpsClient::request_url(const std::string& method, const std::string& url, const std::string& body,
                                   const Headers& headers) {
  const std::string prefix = "https://" + impl_->host + ":" + std::to_string(impl_->port);
  if (!url.starts_with(prefix + "/")) throw std::runtime_error("URL of another host: " + url);
  return request(method, url.substr(prefix.size()), body, headers);
}

}  // namespace velaro::relay_client
