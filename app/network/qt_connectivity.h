#pragma once

#include <QMetaObject>

#include "network/network_status.h"

namespace velaro::app {

// Qt's QNetworkInformation: any reachability but "disconnected" counts as a
// connection, so an unknown state keeps the app trying. Without a backend on
// this system nothing is reported and the flag stays online.
class QtConnectivity final : public ConnectivitySource {
 public:
  ~QtConnectivity() override;
  void watch(std::function<void(bool connected)> report) override;

 private:
  QMetaObject::Connection connection_;
};

}  // namespace velaro::app
