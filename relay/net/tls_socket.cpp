#include "net/tls_socket.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>

namespace velaro::relay {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

// At most this much of a write is made into records at once: the records
// wait in memory until the socket has taken them.
constexpr std::size_t kWriteChunk = 256 * 1024;
// A TLS record's plaintext at most, and what framing and sealing add to it.
constexpr std::size_t kRecordBytes = 16 * 1024;
constexpr std::size_t kRecordOverhead = 64;

}  // namespace

struct TlsSocket::Impl : std::enable_shared_from_this<Impl> {
  asio::ip::tcp::socket socket;
  SSL* ssl = nullptr;
  asio::steady_timer expiry;
  asio::steady_timer sent;  // never expires: cancelled when every record is out
  bool expired = false;
  std::vector<unsigned char> outbox;     // records made, not yet handed to the socket
  std::vector<unsigned char> in_flight;  // records the socket is taking
  bool sending = false;
  beast::error_code send_error;
  unsigned char probe = 0;  // a peek at the socket's input lands here
  std::vector<unsigned char> dropped;  // input read after close_notify

  Impl(asio::ip::tcp::socket connection, SSL_CTX* context)
      : socket(std::move(connection)), ssl(SSL_new(context)), expiry(socket.get_executor()), sent(socket.get_executor()) {
    sent.expires_at(asio::steady_timer::time_point::max());
  }
  ~Impl() { SSL_free(ssl); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
};

namespace {

// The BIO OpenSSL writes its records to: they are kept for the socket.
int keep_records(BIO* bio, const char* data, int size) {
  auto& outbox = *static_cast<std::vector<unsigned char>*>(BIO_get_data(bio));
  // As bytes of the vector's own type, so that the copy is one memmove: from
  // char it went a byte at a time (a download's records were 40 % of the
  // relay's thread that sent them).
  const auto* records = reinterpret_cast<const unsigned char*>(data);
  outbox.insert(outbox.end(), records, records + size);
  return size;
}

long records_control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

const BIO_METHOD* records_method() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "velaro records");
    BIO_meth_set_write(made, keep_records);
    BIO_meth_set_ctrl(made, records_control);
    return made;
  }();
  return method;
}

beast::error_code error_of(int error) {
  if (error == SSL_ERROR_ZERO_RETURN) return asio::error::eof;
  if (error == SSL_ERROR_SYSCALL) {
    const int code = errno;
    return code == 0 ? beast::error_code(asio::error::eof) : beast::error_code(code, asio::error::get_system_category());
  }
  const unsigned long queued = ERR_get_error();
  return queued == 0 ? beast::error_code(asio::ssl::error::stream_truncated)
                     : beast::error_code(static_cast<int>(queued), asio::error::get_ssl_category());
}

}  // namespace

TlsSocket::TlsSocket(asio::ip::tcp::socket socket, asio::ssl::context& context)
    : impl_(std::make_shared<Impl>(std::move(socket), context.native_handle())) {
  SSL* ssl = impl_->ssl;
  beast::error_code ec;
  impl_->socket.non_blocking(true, ec);
  BIO* input = ssl ? BIO_new_socket(static_cast<int>(impl_->socket.native_handle()), BIO_NOCLOSE) : nullptr;
  BIO* output = input ? BIO_new(records_method()) : nullptr;
  if (ec || output == nullptr) {
    BIO_free(input);
    throw beast::system_error(ec ? ec : beast::error_code(asio::error::no_memory));
  }
  BIO_set_data(output, &impl_->outbox);
  BIO_set_init(output, 1);
  SSL_set_bio(ssl, input, output);
  // Record buffers only while a record is in them; a write ends after a
  // record and goes on from the next one. Several records at a time from
  // the socket.
  SSL_set_mode(ssl, SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE);
  SSL_set_read_ahead(ssl, 1);
  // A peer that closes without close_notify ends the stream as one that sends it.
  SSL_set_options(ssl, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
  SSL_set_accept_state(ssl);
}

TlsSocket::~TlsSocket() = default;

TlsSocket::executor_type TlsSocket::get_executor() const { return impl_->socket.get_executor(); }

asio::ip::tcp::socket& TlsSocket::socket_of(Impl& impl) { return impl.socket; }

asio::steady_timer& TlsSocket::sent_signal(Impl& impl) { return impl.sent; }

asio::mutable_buffer TlsSocket::probe_of(Impl& impl) { return asio::buffer(&impl.probe, 1); }

asio::mutable_buffer TlsSocket::drain_buffer_of(Impl& impl) {
  impl.dropped.resize(1024);
  return asio::buffer(impl.dropped);
}

void TlsSocket::expires_after(std::chrono::steady_clock::duration after) {
  impl_->expiry.expires_after(after);
  impl_->expiry.async_wait([weak = std::weak_ptr<Impl>(impl_)](beast::error_code ec) {
    const auto impl = weak.lock();
    if (ec || !impl) return;
    impl->expired = true;
    impl->socket.close(ec);
  });
}

void TlsSocket::expires_never() { impl_->expiry.cancel(); }

void TlsSocket::close() {
  beast::error_code ignored;
  impl_->expiry.cancel();
  impl_->socket.close(ignored);
}

beast::error_code TlsSocket::wait_failure(Impl& impl, Need waited_for, beast::error_code ec) {
  if (waited_for == Need::nothing) return {};
  if (impl.expired) return beast::error::timeout;
  // The signal is cancelled when the records are out; a peek that finds the
  // peer gone leaves OpenSSL to read the end.
  if (waited_for == Need::sent) return impl.send_error;
  return ec == asio::error::eof ? beast::error_code() : ec;
}

bool TlsSocket::start_sending(Impl& impl) {
  if (impl.sending) return true;
  if (impl.outbox.empty() || impl.send_error) return false;
  impl.sending = true;
  impl.in_flight.swap(impl.outbox);
  asio::async_write(impl.socket, asio::buffer(impl.in_flight),
                    [shared = impl.shared_from_this()](beast::error_code ec, std::size_t) {
                      Impl& self = *shared;
                      std::vector<unsigned char>().swap(self.in_flight);
                      self.sending = false;
                      if (ec) self.send_error = ec;
                      if (!start_sending(self)) self.sent.cancel();
                    });
  return true;
}

TlsSocket::Attempt TlsSocket::attempt(Impl& impl, Step step, Span buffer) {
  if (!impl.socket.is_open()) {
    return {Need::nothing,
            impl.expired ? beast::error_code(beast::error::timeout) : beast::error_code(asio::error::bad_descriptor), 0};
  }
  if (impl.send_error) return {Need::nothing, impl.send_error, 0};
  if ((step == Step::read || step == Step::write) && buffer.second == 0) return {};
  auto* data = static_cast<unsigned char*>(buffer.first);
  const std::size_t wanted = step == Step::write ? std::min(buffer.second, kWriteChunk) : buffer.second;
  std::size_t total = 0;
  // The records of a write are made into room set aside for all of them at
  // once, not into a buffer that grows (and is copied) record by record.
  if (step == Step::write) impl.outbox.reserve(impl.outbox.size() + wanted + (wanted / kRecordBytes + 1) * kRecordOverhead);
  // A read takes every record that is in; a write makes records of all it takes.
  for (;;) {
    ERR_clear_error();
    std::size_t moved = 0;
    int result = 0;
    switch (step) {
      case Step::handshake:
        result = SSL_do_handshake(impl.ssl);
        break;
      case Step::read:
        result = SSL_read_ex(impl.ssl, data + total, wanted - total, &moved);
        break;
      case Step::write:
        result = SSL_write_ex(impl.ssl, data + total, wanted - total, &moved);
        break;
      case Step::shutdown:
        // Done once close_notify is made: the peer's is not awaited.
        result = (SSL_get_shutdown(impl.ssl) & SSL_SENT_SHUTDOWN) != 0 || SSL_shutdown(impl.ssl) >= 0 ? 1 : -1;
        break;
    }
    if (result == 1) {
      total += moved;
      if (step == Step::handshake || step == Step::shutdown || total == wanted) return {Need::nothing, {}, total};
      continue;
    }
    const int error = SSL_get_error(impl.ssl, result);
    if (total > 0) return {Need::nothing, {}, total};
    if (error == SSL_ERROR_WANT_READ) return {Need::input, {}, 0};
    return {Need::nothing, error_of(error), 0};
  }
}

}  // namespace velaro::relay
