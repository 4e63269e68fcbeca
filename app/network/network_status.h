#pragma once

#include <functional>
#include <map>
#include <memory>

// Whether the device has any network connection, for the whole application.
// Main thread only; lives for the process.
namespace velaro::app {

// What reports connectivity: the platform's facility, or a test's.
class ConnectivitySource {
 public:
  virtual ~ConnectivitySource() = default;
  // Calls report with the current state once it is known and on every change.
  virtual void watch(std::function<void(bool connected)> report) = 0;
};

class NetworkStatus {
 public:
  using Listener = std::function<void(bool online)>;

  static NetworkStatus& instance();

  // Starts watching once (later calls do nothing); without a source, the
  // platform's connectivity facility.
  void start(std::unique_ptr<ConnectivitySource> source = {});

  // True until a source reports no connection.
  bool online() const { return online_; }
  // A new value notifies the listeners, the same value does nothing.
  void setOnline(bool online);

  // Returns the id for removeListener.
  int addListener(Listener listener);
  void removeListener(int id);

 private:
  bool online_ = true;
  std::unique_ptr<ConnectivitySource> source_;
  std::map<int, Listener> listeners_;
  int nextListener_ = 0;
};

}  // namespace velaro::app
