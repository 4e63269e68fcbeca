/*
 * Passes Qt's reachability on as a plain connected flag, for the current state and for later
 * changes.
 */
#include "network/qt_connectivity.h"

#include <QNetworkInformation>
#include <QObject>

namespace velaro::app {

// Ends the reports with the source, so that the captured callback is not called after it is gone.
QtConnectivity::~QtConnectivity() { QObject::disconnect(connection_); }

void QtConnectivity::watch(std::function<void(bool connected)> report) {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
  QNetworkInformation* info = QNetworkInformation::instance();
  const auto connected = [](QNetworkInformation::Reachability reachability) {
    return reachability != QNetworkInformation::Reachability::Disconnected;
  };
  connection_ = QObject::connect(info, &QNetworkInformation::reachabilityChanged,
                                 [report, connected](QNetworkInformation::Reachability reachability) {
                                   report(connected(reachability));
                                 });
  // Read after connecting, so that a change in between is not lost.
  report(connected(info->reachability()));
}

}  // namespace velaro::app
