/*
 * Binds the listening socket, accepts connections into HttpSession objects and sweeps
 * periodically, all on one io_context run by several threads. The constructor does the binding, so
 * a bad address, port or certificate fails before run() is reached. One accept is outstanding at a
 * time, and accepted sockets get a strand of their own, so sessions run in parallel while the
 * handlers within one do not overlap.
 */
#include "net/server.h"

#include <iostream>
#include <thread>
#include <vector>

#include "net/http_session.h"
#include "services/sweeper.h"

namespace velaro::relay {
namespace {

constexpr auto kSweepInterval = std::chrono::seconds(60);

asio::ssl::context make_tls(const Settings& settings) {
  asio::ssl::context tls(asio::ssl::context::tls_server);
  // With these versions ruled out, TLS 1.2 is the oldest a client can negotiate.
  tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                  asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                  asio::ssl::context::single_dh_use);
  tls.use_certificate_chain_file(settings.cert_file.string());
  tls.use_private_key_file(settings.key_file.string(), asio::ssl::context::pem);
  return tls;
}

}  // namespace

Server::Server(RelayContext& ctx)
    : ctx_(ctx),
      io_(static_cast<int>(ctx.settings.threads)),
      tls_(make_tls(ctx.settings)),
      acceptor_(asio::make_strand(io_)),
      sweep_timer_(io_),
      accept_pause_(io_),
      signals_(io_, SIGINT, SIGTERM) {
  const tcp::endpoint endpoint(asio::ip::make_address(ctx.settings.listen_address), ctx.settings.port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  // Asked of the socket rather than the settings: with port 0 the system picks one. public_base
  // needs the real number, so it is built after the bind.
  port_ = acceptor_.local_endpoint().port();
  ctx_.public_base = "https://" + ctx.settings.public_host + ":" + std::to_string(port_);
}

void Server::run() {
  signals_.async_wait([this](const boost::system::error_code&, int) { io_.stop(); });
  accept();
  schedule_sweep(std::chrono::seconds(0));
  // A failure that escapes a handler ends that handler only, not the relay.
  auto run_loop = [this] {
    for (;;) {
      try {
        // Returns normally once the signal handler has stopped io_. After an exception, run() may
        // be called again without a restart.
        io_.run();
        return;
      } catch (const std::exception& error) {
        std::cerr << "sorvani-relay: " << error.what() << "\n";
      }
    }
  };
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread runs the loop too: with 4 threads, 3 are started
  // here.
  for (unsigned i = 1; i < ctx_.settings.threads; ++i) threads.emplace_back(run_loop);
  run_loop();
  for (auto& thread : threads) thread.join();
}

void Server::accept() {
  acceptor_.async_accept(asio::make_strand(io_), [this](boost::system::error_code ec, tcp::socket socket) {
    if (ec) {
      // Out of descriptors or the like: try again a little later instead of spinning.
      accept_pause_.expires_after(std::chrono::milliseconds(100));
      accept_pause_.async_wait([this](const boost::system::error_code& wait_ec) {
        if (!wait_ec) accept();
      });
      return;
    }
    const auto remote = socket.remote_endpoint(ec);
    // The peer may be gone already, in which case there is no address to count and the socket is
    // closed like one that was not admitted.
    auto slot = ec ? std::nullopt
                   : ConnectionSlot::admit(connections_, remote.address().to_string(), ctx_.settings.max_connections,
                                           ctx_.settings.max_connections_per_address);
    if (!slot) {
      socket.close(ec);
    } else {
      // An answer's last small segment would otherwise wait for the
      // client's delayed acknowledgement of the one before.
      socket.set_option(tcp::no_delay(true), ec);
      std::make_shared<HttpSession>(std::move(socket), tls_, ctx_, std::move(*slot))->run();
    }
    accept();
  });
}

void Server::schedule_sweep(std::chrono::seconds delay) {
  sweep_timer_.expires_after(delay);
  sweep_timer_.async_wait([this](const boost::system::error_code& ec) {
    if (ec) return;
    try {
      sweep(ctx_);
    } catch (const std::exception& error) {
      std::cerr << "sorvani-relay: sweep failed: " << error.what() << "\n";
    }
    // Set only after the sweep has ended, so two sweeps never overlap. The catch above matters: an
    // exception escaping it would skip this line and end the sweeping.
    schedule_sweep(kSweepInterval);
  });
}

}  // namespace velaro::relay
