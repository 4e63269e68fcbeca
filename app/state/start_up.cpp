/*
 * Builds an Application in the order its parts need each other, then loads its state and returns
 * it. The secret store, sound player and relay transports are made before AppState, which is given
 * references to them, so they must outlive it. The service factories and callbacks made here
 * likewise hold the state, host or clock by reference, and those have to live as long as the
 * services do. An exception at any step leaves startUp and discards the partly built Application.
 */
#include "state/start_up.h"

#include <QDir>
#include <QStandardPaths>

#include "bindings/core_lib.h"
#include "media/blob_relay_translator.h"
#include "media/host_message_sound.h"
#include "media/platform_speech_to_text.h"
#include "runtime/errors.h"
#include "secret_store/libsecret_secret_store.h"
#include "services/favorites/local_favorite_service.h"
#include "store/private_temp.h"
#include "services/messaging/messenger.h"

namespace velaro::app {
namespace {

QString platformDataFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // writableLocation gives an empty string when it finds no location. Going on with that would,
  // for one, put the tile cache at /map_tiles in the file system root.
  if (folder.isEmpty()) throw StateError(QStringLiteral("the application data folder is unknown"));
  return folder;
}

// The media services the host's channels and the relay carry, and the favorites.
AppServices mediaServices(HostChannels& host, Clock& clock) {
  return AppServices{
      .favorites = [&clock](AppState& state) { return stateFavoriteService(state, clock); },
      .translator = [](FileTransfer& files) -> std::unique_ptr<media::RelayTranslator> {
        // The inner callback asks files for its blob client when it is called, so no pointer is
        // fixed while the translator is being made.
        return std::make_unique<media::BlobRelayTranslator>([&files] { return &files.blobs(); });
      },
      .speech = [&host]() -> std::unique_ptr<media::SpeechToText> {
        return std::make_unique<media::PlatformSpeechToText>(host);
      },
  };
}

}  // namespace

std::unique_ptr<favorites::FavoriteService> stateFavoriteService(AppState& state, Clock& clock) {
  // The service works through callbacks into state, so it must not be used after the state is
  // gone.
  return std::make_unique<favorites::LocalFavoriteService>(favorites::FavoriteServiceDeps{
      .store = state.store(),
      .clock = clock,
      .notify = [&state] { state.notifyListeners(); },
      .cacheMedia = [&state](AccountPtr account, MediaInfo media) {
        return state.cacheMediaFile(std::move(account), std::move(media));
      },
      .files = [&state] { return &state.fileTransfer(); },
      .newTempDir = [&state] { return state.newMediaTempDir(); },
      .noteWrite = state.storeWriteNote(),
  });
}

QCoro::Task<std::unique_ptr<Application>> startUp(StartUpOptions options) {
  // A core that is already initialised in this process is not initialised again.
  if (!CoreLib::instance().isInitialised()) co_await CoreLib::init();
  const QString dataFolder = options.dataFolder.isEmpty() ? platformDataFolder() : options.dataFolder;
  auto application = std::make_unique<Application>(dataFolder, options.host);
  application->language.load();
  application->display.load();
  co_await application->secureScreen.load();
  NetworkStatus::instance().start(std::move(options.connectivity));

  application->secrets = options.secretStore
                             ? options.secretStore()
                             : std::unique_ptr<SecretStore>(std::make_unique<LibsecretSecretStore>());
  Clock& clock = options.clock ? *options.clock : application->systemClock;
  // The sound player is made before the state, so its callback goes through the Application and
  // counts a missing state as not in the background. The raw pointer stays good when the
  // unique_ptr is returned, as the object itself does not move.
  Application* running = application.get();
  application->sound = std::make_unique<media::HostMessageSound>(
      options.host, clock, [running] { return !running->state || !running->state->inBackground(); });
  application->http = std::make_unique<QtHttpTransport>(options.relay);
  application->sockets = std::make_unique<QtWsConnector>(options.relay);
  application->blobs = std::make_unique<SocketBlobHttp>(options.relay);
  application->state =
      std::make_unique<AppState>(*application->secrets, *application->sound, *application->store,
                                 AppStateOptions{.clock = clock,
                                                 .http = *application->http,
                                                 .sockets = *application->sockets,
                                                 .blobs = *application->blobs,
                                                 .relayHost = options.relay.host,
                                                 .underTest = false,
                                                 .hasNetwork = {},
                                                 .micPermission = {},
                                                 .services = mediaServices(options.host, clock),
                                                 .periphery = {.places = options.places,
                                                               .mapTileCache = dataFolder + QStringLiteral("/map_tiles")}});
  // Plaintext copies a crash left behind (voice clips, photos, opened files).
  co_await sweepAppTemp();
  co_await application->state->load();

  AppState* state = application->state.get();
  // Added only after the load, so a network change during start-up does not reach the messenger of
  // a half-loaded state. The bool is ignored: either kind of change prompts a retry. The handle is
  // kept in the Application beside the state whose raw pointer the callback holds.
  application->networkListener =
      NetworkStatus::instance().addListener([state](bool) { state->messenger()->retryNow(); });
  co_return application;
}

}  // namespace velaro::app
