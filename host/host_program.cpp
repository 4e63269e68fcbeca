/*
 * Starts the process, then hands control to the event loop. A second start leaves before any
 * window is made, and a window that cannot load ends the process with status 1.
 */
#include "host_program.h"

#include <QApplication>
#include <QDir>

#include "launch_options.h"
#include "main_window.h"
#include "platform/keep_libraries_loaded.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

namespace velaro::host {

int runHostProgram(int argc, char** argv, const RootAddition& addition) {
  QApplication application(argc, argv);
  // Set before the options are parsed, because the platform's default data folder contains the
  // application name.
  QApplication::setApplicationName(QStringLiteral("SorvaniChat"));
  QApplication::setApplicationDisplayName(QStringLiteral("Sorvani Chat"));

  const app::LaunchSettings settings = parseLaunchOptions(QApplication::arguments());
  SingleInstance instance(SingleInstance::socketPathFor(effectiveDataFolder(settings)));
  if (instance.askRunningInstanceToRaise()) return 0;
  instance.listen();

  MainWindow window(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data")), settings);
  if (!window.create()) return 1;
  // The default addition is an empty std::function, which would throw if called.
  if (addition) addition(*window.root());
  QObject::connect(&instance, &SingleInstance::raiseRequested, [&window] { window.raise(); });
  TerminationSignals termination;
  // A termination request takes the same path as the user closing the window, so the app can still
  // save.
  QObject::connect(&termination, &TerminationSignals::requested, [&window] { window.close(); });
  const int status = QApplication::exec();
  keepLibrariesLoadedForLeakCheck();
  return status;
}

}  // namespace velaro::host
