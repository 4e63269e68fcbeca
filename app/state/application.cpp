/*
 * Builds what needs only the data folder and the host channels; the closing save goes through the
 * state.
 */
#include "state/application.h"

#include "network/network_status.h"

namespace velaro::app {

Application::Application(QString dataFolder, HostChannels& host)
    : preferences(std::move(dataFolder)),
      language(preferences),
      display(preferences),
      secureScreen(preferences, host),
      store(std::make_unique<LocalStore>(preferences.path())) {}

Application::~Application() {
  if (networkListener >= 0) NetworkStatus::instance().removeListener(networkListener);
}

// The constructor leaves state null, so it must be set before this runs.
QCoro::Task<void> Application::close() { co_await state->shutdown(); }

}  // namespace velaro::app
