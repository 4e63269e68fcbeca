/*
 * Owns the long-lived objects of the app. The constructor makes the preferences, the settings
 * built on them and the store; the other pointers start null and are filled from outside. Members
 * are built top to bottom and destroyed in reverse, so the order of the fields matters.
 */
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <memory>

#include "host_channels/host_channels.h"
#include "l10n/language_preference.h"
#include "media/socket_blob_http.h"
#include "preferences/display_preferences.h"
#include "preferences/preference_folder.h"
#include "preferences/secure_screen.h"
#include "media/socket_http_transport.h"
#include "relay_client/qt_ws_link.h"
#include "runtime/clock.h"
#include "secret_store/secret_store.h"
#include "media/message_sound.h"
#include "state/app_state.h"
#include "store/local_store.h"

// What the start-up made (start_up.h), kept for the life of the process.
// Main thread only.
namespace velaro::app {

class Application {
 public:
  Application(QString dataFolder, HostChannels& host);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // At exit: the final save, awaited.
  QCoro::Task<void> close();

  SystemClock systemClock;
  // Stays above the members whose constructors take it.
  PreferenceFolder preferences;
  LanguagePreference language;
  DisplayPreferences display;
  SecureScreen secureScreen;
  std::unique_ptr<LocalStore> store;
  std::unique_ptr<SecretStore> secrets;
  std::unique_ptr<media::MessageSound> sound;
  std::unique_ptr<SocketHttpTransport> http;
  std::unique_ptr<QtWsConnector> sockets;
  std::unique_ptr<SocketBlobHttp> blobs;
  // Destroyed before the store and the transports declared above it.
  std::unique_ptr<AppState> state;
  // Negative means that no listener is registered.
  int networkListener = -1;
};

}  // namespace velaro::app
