#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "program_output.h"

// Drives the real SorvaniChat through its window with the keyboard
// (xdotool) on the run's X server.
namespace velaro::testing {

// Starts the program kept inside the runtime folder (see keepInside), with
// its data folder and the relay's address and CA.
inline void startAgainstRelay(QProcess& app, const QString& binary, const QString& runtime,
                              const QString& data, int relayPort, const QString& relayCa) {
  keepInside(app, runtime);
  app.start(binary, {QStringLiteral("--data-dir"), data, QStringLiteral("--relay"),
                     QStringLiteral("localhost:%1").arg(relayPort), QStringLiteral("--relay-ca"), relayCa});
}

// Runs xdotool with the arguments; the error text, or "" when it worked.
inline QString xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(10000)) return QStringLiteral("xdotool did not finish");
  return tool.exitCode() == 0 ? QString() : QString::fromUtf8(tool.readAllStandardError());
}

// From the welcome step to the home: agrees, then creates an identity
// quickly with the user name and note. The failure, or "" once the home is
// shown; the program's output collects in seen.
inline QString createIdentityThroughWindow(QProcess& app, const QString& username, const QString& note,
                                           QString& seen) {
  if (!waitForLine(app, QStringLiteral("onboarding step shown: welcome"), seen))
    return QStringLiteral("no welcome");
  const QList<QStringList> steps = {
      {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
       QStringLiteral("Sorvani Chat"), QStringLiteral("windowfocus"), QStringLiteral("--sync")},
      // The agreement is third in the tab order; then back to "创建身份".
      {QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
       QStringLiteral("space"), QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
       QStringLiteral("space")}};
  for (const QStringList& step : steps) {
    if (const QString failure = xdotool(step); !failure.isEmpty()) return failure;
  }
  if (!waitForLine(app, QStringLiteral("onboarding step shown: quick-create"), seen)) {
    return QStringLiteral("no quick creation");
  }
  // The user name has the focus; the note is four fields on, and Enter there submits.
  const QList<QStringList> typing = {{QStringLiteral("type"), username},
                                     {QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                                      QStringLiteral("Tab"), QStringLiteral("Tab")},
                                     {QStringLiteral("type"), note},
                                     {QStringLiteral("key"), QStringLiteral("Return")}};
  for (const QStringList& step : typing) {
    if (const QString failure = xdotool(step); !failure.isEmpty()) return failure;
  }
  if (!waitForLine(app, QStringLiteral("application page: home"), seen)) return QStringLiteral("no home");
  return {};
}

}  // namespace velaro::testing
