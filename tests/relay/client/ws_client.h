#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velaro::relay_client {

using Json = nlohmann::json;
using std::chrono::milliseconds;

// Network threads and TLS settings that many clients share, for a test
// that holds thousands of sockets. It outlives its clients.
class WsNetwork {
 public:
  WsNetwork(const std::filesystem::path& ca_file, unsigned threads);
  ~WsNetwork();
  WsNetwork(const WsNetwork&) = delete;
  WsNetwork& operator=(const WsNetwork&) = delete;

 private:
  friend class WsClient;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A wss:// client of the relay socket. Frames are read on a thread of its
// own and queued; the test takes them with deadlines.
class WsClient {
 public:
  // With a network thread of its own.
  WsClient(const std::string& host, std::uint16_t port, const std::filesystem::path& ca_file,
           milliseconds limit = std::chrono::seconds(10));
  WsClient(WsNetwork& network, const std::string& host, std::uint16_t port,
           milliseconds limit = std::chrono::seconds(10));
  ~WsClient();
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;

  // From now on every frame goes to the handler, on the client's own thread,
  // instead of the queue.
  void set_frame_handler(std::function<void(const std::string& text)> handler);

  void send(const Json& frame);
  void send_text(const std::string& text);
  // One text message in frames of these pieces, in order.
  void send_in_frames(std::vector<std::string> frames);

  // The next frame, or nothing when none arrives within the limit.
  std::optional<Json> next(milliseconds limit = std::chrono::seconds(5));
  // The next frame of this type; frames of other types before it are dropped.
  // Throws when none arrives within the limit.
  Json expect(const std::string& type, milliseconds limit = std::chrono::seconds(5));
  // The next frame for which the test holds; others are dropped.
  std::optional<Json> wait_for(const std::function<bool(const Json&)>& wanted,
                               milliseconds limit = std::chrono::seconds(5));

  // The close code the relay sent, once the socket has closed within the limit.
  std::optional<std::uint16_t> wait_closed(milliseconds limit = std::chrono::seconds(5));

  void close();

 private:
  struct Impl;
  static std::shared_ptr<Impl> open(WsNetwork& network, const std::string& host, std::uint16_t port,
                                    milliseconds limit);
  static void close_of(const std::shared_ptr<Impl>& impl);

  std::unique_ptr<WsNetwork> own_network_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace velaro::relay_client
