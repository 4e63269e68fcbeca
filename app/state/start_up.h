#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <memory>

#include "host_channels/host_channels.h"
#include "network/network_status.h"
#include "relay_client/relay_endpoint.h"
#include "runtime/clock.h"
#include "secret_store/secret_store.h"
#include "state/app_state.h"
#include "state/application.h"

// The start of the application module up to its first screen: the core, the
// preferences, the network watch, the local store, the secret store, the
// sound player and the loaded application state. The UI root is made on top
// of what it returns. Main thread only.
namespace velaro::app {

struct StartUpOptions {
  RelayEndpoint relay;
  HostChannels& host;
  // Empty: the platform's application data folder.
  QString dataFolder;
  // Empty: the platform's secure storage.
  std::function<std::unique_ptr<SecretStore>()> secretStore;
  // Empty: the system clock.
  Clock* clock = nullptr;
  // Empty: the platform's connectivity facility.
  std::unique_ptr<ConnectivitySource> connectivity;
  // The map and place services; their tiles are kept in the data folder.
  LocationSettings places = {};
};

// The favorite service over the state's store, blob cache and file transfer.
std::unique_ptr<favorites::FavoriteService> stateFavoriteService(AppState& state, Clock& clock);

// Fails when the core, the store or the secret store cannot be reached; the
// host then shows the failure instead of the application.
QCoro::Task<std::unique_ptr<Application>> startUp(StartUpOptions options);

}  // namespace velaro::app
