/*
 * Holds one online flag and tells the listeners when it changes; a connectivity source feeds it
 * through setOnline.
 */
#include "network/network_status.h"

#include <vector>

#include "network/qt_connectivity.h"

namespace velaro::app {

NetworkStatus& NetworkStatus::instance() {
  static NetworkStatus status;
  return status;
}

void NetworkStatus::start(std::unique_ptr<ConnectivitySource> source) {
  if (source_) return;
  source_ = source ? std::move(source) : std::make_unique<QtConnectivity>();
  // source_ is set beforehand, as watch may report before it returns.
  source_->watch([this](bool connected) { setOnline(connected); });
}

void NetworkStatus::setOnline(bool online) {
  if (online == online_) return;
  // Stored before the calls, so a listener that reads online() sees the new value.
  online_ = online;
  // A listener may add or remove listeners; call the ones there were.
  std::vector<Listener> current;
  for (const auto& [id, listener] : listeners_) current.push_back(listener);
  for (const auto& listener : current) listener(online);
}

int NetworkStatus::addListener(Listener listener) {
  // Ids count up from 0 and are not reused after a removal.
  listeners_.emplace(nextListener_, std::move(listener));
  return nextListener_++;
}

void NetworkStatus::removeListener(int id) { listeners_.erase(id); }

}  // namespace velaro::app
