/*
 * Builds the channels, loads the app module's root into a view and controls that window. The
 * constructor fills the channel set, create() hands it to the engine and makes the view, and the
 * remaining methods act on that view. Without a view, close() and raise() do nothing and root() is
 * null. Teardown runs the other way, from view to engine to channels.
 */
#include "main_window.h"

#include <QQmlComponent>
#include <QQuickItem>

#include "channels/call_channel.h"
#include "channels/media_channel.h"
#include "channels/secure_channel.h"
#include "channels/sound_channel.h"
#include "channels/speech_channel.h"
#include "platform/title_bar_theme.h"

namespace velaro::host {
namespace {

const QString kTitle = QStringLiteral("Sorvani Chat");
const QRect kGeometry(10, 10, 1100, 720);
const QSize kMinimumSize(800, 560);
// The mobile presentation: a phone's logical size, resizable.
const QRect kPhoneGeometry(10, 10, 390, 844);
const QSize kPhoneMinimumSize(320, 480);

}  // namespace

// The sound, call and speech channels keep references to soundPlayers_, keepAwake_ and
// recognizer_, which must therefore be declared before channels_ in the class.
MainWindow::MainWindow(const QDir& dataFolder, app::LaunchSettings settings)
    : dataFolder_(dataFolder),
      settings_(std::move(settings)),
      soundPlayers_(dataFolder.filePath(QStringLiteral("sounds")), soundOutput_) {
  channels_.add(app::kSecureChannelName, std::make_unique<SecureChannel>());
  channels_.add(kSoundChannelName, std::make_unique<SoundChannel>(soundPlayers_));
  channels_.add(kCallChannelName, std::make_unique<CallChannel>(soundPlayers_, keepAwake_));
  channels_.add(kSpeechChannelName, std::make_unique<SpeechChannel>(recognizer_));
  channels_.add(kMediaChannelName, std::make_unique<MediaChannel>());
}

MainWindow::~MainWindow() {
  // The app's objects hold references to the channels: the engine goes first.
  view_.reset();
  // The view was built on this engine, so it has to be gone by now.
  engine_.reset();
  // Destroying the speech and media channels waits for their workers. Speech workers may still be
  // using recognizer_, which is alive until this body has ended.
  channels_.clear();
}

bool MainWindow::create() {
  engine_ = std::make_unique<QQmlEngine>();
  engine_->addImportPath(dataFolder_.filePath(QStringLiteral("qml")));
  // Channels and settings are handed over before the root is created, so its objects can use them
  // while they are being built.
  app::handOverHostChannels(*engine_, channels_);
  app::handOverLaunchSettings(*engine_, settings_);
  QObject::connect(engine_.get(), &QQmlEngine::quit, qApp, &QCoreApplication::quit);

  QQmlComponent root(engine_.get());
  root.setData("import Sorvani.App\nAppRoot {}\n", QUrl());
  QObject* item = root.create();
  // A null root means the inline QML failed, for example because the module was not found on the
  // import path. No view exists yet, so root() stays null.
  if (!item) {
    for (const QQmlError& error : root.errors()) qCritical().noquote() << error.toString();
    return false;
  }
  view_ = std::make_unique<QQuickView>(engine_.get(), nullptr);
  view_->setResizeMode(QQuickView::SizeRootObjectToView);
  view_->setContent(QUrl(), &root, item);
  view_->setTitle(kTitle);
  view_->setMinimumSize(settings_.mobile ? kPhoneMinimumSize : kMinimumSize);
  view_->setGeometry(settings_.mobile ? kPhoneGeometry : kGeometry);
  new TitleBarTheme(*view_);
  // Announced once, at the first frame: tests and people starting it from a
  // terminal see that the window is up.
  auto firstFrame = std::make_shared<QMetaObject::Connection>();
  *firstFrame = QObject::connect(view_.get(), &QQuickWindow::frameSwapped, view_.get(), [this, firstFrame] {
    // The handle is shared because the lambda is made before connect returns it; a plain copy
    // would capture an unconnected handle.
    QObject::disconnect(*firstFrame);
    qInfo().noquote() << "window shown:" << view_->title() << view_->width() << "x" << view_->height();
  });
  view_->show();
  return true;
}

QObject* MainWindow::root() const { return view_ ? view_->rootObject() : nullptr; }

void MainWindow::close() {
  if (view_) view_->close();
}

void MainWindow::raise() {
  if (!view_) return;
  if (view_->windowStates() & Qt::WindowMinimized) {
    view_->showNormal();
  } else {
    view_->show();
  }
  // Raising only changes the stacking; keyboard focus is a separate request.
  view_->raise();
  view_->requestActivate();
  qInfo().noquote() << "window raised for a second start";
}

}  // namespace velaro::host
