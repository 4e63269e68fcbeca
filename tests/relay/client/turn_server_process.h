#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velaro::relay_client {

// coturn on loopback for a test, with use-auth-secret and a fresh secret:
// the relay's /v1/turn mints its credentials when started with turn_args().
// Stops coturn when destroyed.
class TurnServerProcess {
 public:
  TurnServerProcess();
  TurnServerProcess(const TurnServerProcess&) = delete;
  TurnServerProcess& operator=(const TurnServerProcess&) = delete;
  ~TurnServerProcess();

  std::uint16_t port() const { return port_; }
  const std::string& secret() const { return secret_; }
  // "turn:127.0.0.1:<port>?transport=udp"
  std::string url() const;
  // The relay's settings that hand out this server.
  std::vector<std::string> relay_args() const;

  struct Credentials {
    std::string username;
    std::string credential;
  };
  // Credentials in coturn's REST form, as the relay mints them: an hour from
  // now, for the named user.
  Credentials credentials(const std::string& user) const;

 private:
  std::filesystem::path folder_;
  std::string secret_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace velaro::relay_client
