#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <memory>

#include "host_channels/host_channels.h"
#include "l10n/language_preference.h"
#include "media/qt_blob_http.h"
#include "network/network_status.h"
#include "preferences/display_preferences.h"
#include "preferences/preference_folder.h"
#include "preferences/secure_screen.h"
#include "relay_client/qt_http_transport.h"
#include "relay_client/qt_ws_link.h"
#include "relay_client/relay_endpoint.h"
#include "runtime/clock.h"
#include "secret_store/secret_store.h"
#include "services/media/message_sound.h"
#include "state/app_state.h"
#include "store/local_store.h"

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
};

// Everything the start-up made, kept for the life of the process.
class Application {
 public:
  Application(QString dataFolder, HostChannels& host);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // At exit: the final save, awaited.
  QCoro::Task<void> close();

  SystemClock systemClock;
  PreferenceFolder preferences;
  LanguagePreference language;
  DisplayPreferences display;
  SecureScreen secureScreen;
  std::unique_ptr<LocalStore> store;
  std::unique_ptr<SecretStore> secrets;
  std::unique_ptr<media::MessageSound> sound;
  std::unique_ptr<QtHttpTransport> http;
  std::unique_ptr<QtWsConnector> sockets;
  std::unique_ptr<QtBlobHttp> blobs;
  std::unique_ptr<AppState> state;
  int networkListener = -1;
};

// The favorite service over the state's store, blob cache and file transfer.
std::unique_ptr<favorites::FavoriteService> stateFavoriteService(AppState& state, Clock& clock);

// Fails when the core, the store or the secret store cannot be reached; the
// host then shows the failure instead of the application.
QCoro::Task<std::unique_ptr<Application>> startUp(StartUpOptions options);

}  // namespace velaro::app
