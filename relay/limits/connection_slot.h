#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velaro::relay {

// The open connections, in total and per client address.
class ConnectionCount {
 public:
  void add(const std::string& address);
  void remove(const std::string& address);
  // Whether one more connection from the address stays within both caps.
  bool admits(const std::string& address, std::size_t total_cap, std::size_t per_address_cap);
  std::size_t total();

 private:
  std::mutex mutex_;
  std::size_t total_ = 0;
  std::map<std::string, std::size_t> per_address_;
};

// Counts one open connection for as long as it lives.
class ConnectionSlot {
 public:
  // A slot when the count admits the address under the caps, else nothing.
  static std::optional<ConnectionSlot> admit(std::shared_ptr<ConnectionCount> count, const std::string& address,
                                             std::size_t total_cap, std::size_t per_address_cap);

  ConnectionSlot(ConnectionSlot&& other) noexcept = default;
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(ConnectionSlot&&) = delete;
  ~ConnectionSlot() {
    if (count_) count_->remove(address_);
  }

  const std::string& address() const { return address_; }

 private:
  ConnectionSlot(std::shared_ptr<ConnectionCount> count, std::string address)
      : count_(std::move(count)), address_(std::move(address)) {}

  std::shared_ptr<ConnectionCount> count_;
  std::string address_;
};

}  // namespace velaro::relay
