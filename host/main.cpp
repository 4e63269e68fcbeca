// SorvaniChat: the process of the whole app. One copy per user; a second
// start brings the first copy's window forward and exits 0.
#include <QApplication>
#include <QDir>

#include "main_window.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("SorvaniChat"));
  QApplication::setApplicationDisplayName(QStringLiteral("Sorvani Chat"));

  velaro::host::SingleInstance instance(velaro::host::SingleInstance::defaultSocketPath());
  if (instance.askRunningInstanceToRaise()) return 0;
  instance.listen();

  velaro::host::MainWindow window(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data")));
  if (!window.create()) return 1;
  QObject::connect(&instance, &velaro::host::SingleInstance::raiseRequested, [&window] { window.raise(); });
  return QApplication::exec();
}
