#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "limits/connection_slot.h"
#include "net/beast.h"
#include "relay_context.h"

namespace velaro::relay {

// Listens for TLS connections and runs the network threads.
class Server {
 public:
  // Binds the port and sets the context's public base URL.
  explicit Server(RelayContext& ctx);

  std::uint16_t port() const { return port_; }

  // Runs until SIGINT or SIGTERM.
  void run();

 private:
  void accept();
  void schedule_sweep(std::chrono::seconds delay);

  RelayContext& ctx_;
  asio::io_context io_;
  asio::ssl::context tls_;
  tcp::acceptor acceptor_;
  asio::steady_timer sweep_timer_;
  asio::steady_timer accept_pause_;
  asio::signal_set signals_;
  std::shared_ptr<ConnectionCount> connections_ = std::make_shared<ConnectionCount>();
  std::uint16_t port_ = 0;
};

}  // namespace velaro::relay
