#pragma once

#include <QDir>
#include <QQmlEngine>
#include <QQuickView>
#include <memory>

#include "channels/channel_set.h"
#include "channels/sound_players.h"
#include "platform/keep_awake.h"
#include "platform/pocketsphinx_recognizer.h"
#include "platform/sound_output.h"
#include "ui/host_handover.h"

namespace velaro::host {

// The main window "Sorvani Chat": 1100 x 720 logical pixels at (10, 10), no
// smaller than 800 x 560 (Qt scales logical pixels to the screen), or
// 390 x 844 and no smaller than 320 x 480 for the mobile presentation, showing
// the app module's root from the data folder, with the host's channels
// handed to the module with the launch settings.
class MainWindow {
 public:
  MainWindow(const QDir& dataFolder, app::LaunchSettings settings);
  ~MainWindow();

  // Loads the app module and shows the window; false (with the engine's
  // errors logged) when the module cannot be loaded.
  bool create();
  // Shows the window (restored when minimised) and brings it to the front.
  void raise();
  // Closes the window as the user would: the app saves, then the process ends.
  void close();
  // The app module's root item; valid once create() succeeded.
  QObject* root() const;

 private:
  QDir dataFolder_;
  app::LaunchSettings settings_;
  MultimediaSoundOutput soundOutput_;
  DBusKeepAwake keepAwake_;
  PocketSphinxRecognizer recognizer_;
  SoundPlayers soundPlayers_;
  ChannelSet channels_;
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickView> view_;
};

}  // namespace velaro::host
