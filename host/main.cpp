// SorvaniChat: the process of the whole app. One copy per data folder; a
// second start with the same folder brings the first copy's window forward
// and exits 0.
#include <QApplication>
#include <QDir>

#include "launch_options.h"
#include "main_window.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("SorvaniChat"));
  QApplication::setApplicationDisplayName(QStringLiteral("Sorvani Chat"));

  const velaro::app::LaunchSettings settings = velaro::host::parseLaunchOptions(QApplication::arguments());
  velaro::host::SingleInstance instance(
      velaro::host::SingleInstance::socketPathFor(velaro::host::effectiveDataFolder(settings)));
  if (instance.askRunningInstanceToRaise()) return 0;
  instance.listen();

  velaro::host::MainWindow window(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data")),
                                  settings);
  if (!window.create()) return 1;
  QObject::connect(&instance, &velaro::host::SingleInstance::raiseRequested, [&window] { window.raise(); });
  velaro::host::TerminationSignals termination;
  QObject::connect(&termination, &velaro::host::TerminationSignals::requested, [&window] { window.close(); });
  return QApplication::exec();
}
