#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

#include "map_server_environment.h"
#include "program_output.h"

// Drives the test build of SorvaniChat through its window with the keyboard
// and the pointer (xdotool) on the run's X server, and reads the window
// through its tree reader.
namespace velaro::testing {

// Starts the program kept inside the runtime folder (see keepInside), with
// its data folder, the relay's address and CA, the loopback map server, and
// any further options and environment variables.
inline void startAgainstRelay(QProcess& app, const QString& binary, const QString& runtime,
                              const QString& data, int relayPort, const QString& relayCa,
                              const QStringList& options = {}, const QProcessEnvironment& extra = {}) {
  keepInside(app, runtime);
  QProcessEnvironment environment = app.processEnvironment();
  environment.insert(extra);
  app.setProcessEnvironment(environment);
  app.start(binary, QStringList{QStringLiteral("--data-dir"), data, QStringLiteral("--relay"),
                                QStringLiteral("localhost:%1").arg(relayPort), QStringLiteral("--relay-ca"),
                                relayCa} +
                        MapServerEnvironment::options() + options);
}

// Runs xdotool with the arguments; the error text, or "" when it worked.
inline QString xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(10000)) return QStringLiteral("xdotool did not finish");
  return tool.exitCode() == 0 ? QString() : QString::fromUtf8(tool.readAllStandardError());
}

// Gives the program's window the keyboard focus; the error text, or "".
inline QString focusWindowOf(const QProcess& app) {
  return xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--all"), QStringLiteral("--pid"),
                  QString::number(app.processId()), QStringLiteral("--name"), QStringLiteral("Sorvani Chat"),
                  QStringLiteral("windowfocus"), QStringLiteral("--sync")});
}

// Raises the program's window above the others and gives it the keyboard
// focus, so that clicks land on it; the error text, or "". A window the
// search found may be gone before it is raised (X answers BadWindow), so a
// failed raise is tried again a few times.
inline QString raiseWindowOf(const QProcess& app) {
  QString failure;
  for (int attempt = 0; attempt < 3; ++attempt) {
    failure = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--all"),
                       QStringLiteral("--pid"), QString::number(app.processId()), QStringLiteral("--name"),
                       QStringLiteral("Sorvani Chat"), QStringLiteral("windowraise"), QStringLiteral("windowfocus"),
                       QStringLiteral("--sync")});
    if (failure.isEmpty()) break;
  }
  return failure;
}

// Writes a command line to the tree reader (see reader/tree_reader.h).
inline void readerCommand(QProcess& app, const QString& line) {
  app.write((line + QLatin1Char('\n')).toUtf8());
  app.waitForBytesWritten(10000);
}

// The first capture of the pattern in the program's output from the offset
// on, waiting for it; empty after a silence as long as the bound (30 s
// unless told), or after three minutes of a program that never falls
// silent (one in a call logs as it goes). The output collects in seen.
inline QString awaitCapture(QProcess& app, QString& seen, qsizetype from, const QString& pattern,
                            int silenceMs = 30000) {
  const QRegularExpression expression(pattern);
  const QDeadlineTimer giveUp(180'000);
  for (;;) {
    const QRegularExpressionMatch match = expression.match(seen, from);
    if (match.hasMatch()) return match.captured(1);
    if (giveUp.hasExpired() || !app.waitForReadyRead(silenceMs)) return {};
    seen += QString::fromUtf8(app.readAll());
  }
}

// Where the tree reader's "tree" and "focused" commands write the tree: the
// program's runtime folder.
inline QString treeFile(const QProcess& app) {
  return QDir(app.processEnvironment().value(QStringLiteral("XDG_RUNTIME_DIR")))
      .filePath(QStringLiteral("tree.json"));
}

// Asks the tree reader for the window's accessibility tree once the window
// shows the element ("tree") or gives it the focus ("focused"); read the
// answer with awaitWindowTree from the offset this returns.
inline qsizetype askWindowTree(QProcess& app, const QString& seen, const QString& command,
                               const QString& object, const QString& text = {}) {
  const qsizetype from = seen.size();
  readerCommand(app, QStringList{command, treeFile(app), object, text}.join(QLatin1Char(' ')).trimmed());
  return from;
}

// The tree asked for, once written; empty after 30 s of silence.
inline QJsonArray awaitWindowTree(QProcess& app, QString& seen, qsizetype from) {
  if (awaitCapture(app, seen, from, QStringLiteral("tree reader: (tree written)")).isEmpty()) return {};
  QFile written(treeFile(app));
  if (!written.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(written.readAll()).array();
}

// The window's accessibility tree from the tree reader's "tree" or "focused"
// command once the window shows the element it waits for; empty after 30 s
// of silence. The program's output collects in seen.
inline QJsonArray windowTree(QProcess& app, QString& seen, const QString& command, const QString& object,
                             const QString& text = {}) {
  return awaitWindowTree(app, seen, askWindowTree(app, seen, command, object, text));
}

// Where on the screen the middle of the element is once it can take a tap
// (the tree reader's "ready"): the first whose object name starts with
// `object` and whose name holds the text. Nothing after 30 s of silence.
inline std::optional<QPoint> readyMiddle(QProcess& app, QString& seen, const QString& object,
                                         const QString& text = {}) {
  const qsizetype from = seen.size();
  readerCommand(app, QStringList{QStringLiteral("ready"), object, text}.join(QLatin1Char(' ')).trimmed());
  const QString at = awaitCapture(app, seen, from, QStringLiteral("tree reader: ready \\S+ at (\\d+,\\d+)"));
  if (at.isEmpty()) return std::nullopt;
  return QPoint(at.section(QLatin1Char(','), 0, 0).toInt(), at.section(QLatin1Char(','), 1, 1).toInt());
}

// The first element of the tree whose object name starts with `object` and
// whose name holds the text, or an empty object.
inline QJsonObject nodeOf(const QJsonArray& tree, const QString& object, const QString& text = {}) {
  for (const QJsonValue& node : tree) {
    if (node[QStringLiteral("object")].toString().startsWith(object) &&
        node[QStringLiteral("name")].toString().contains(text)) {
      return node.toObject();
    }
  }
  return {};
}

// Clicks the point of the screen as a finger would tap it, the program's
// window raised first; the error text, or "".
inline QString tapAt(const QProcess& app, QPoint point) {
  if (const QString failure = raiseWindowOf(app); !failure.isEmpty()) return failure;
  return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                  QStringLiteral("click"), QStringLiteral("1")});
}

// The test build's window shows the home: the element named homeObject
// (the desktop's rail, or the mobile home's messages tab).
inline bool homeShown(QProcess& app, QString& seen, const QString& homeObject = QStringLiteral("rail-settings")) {
  return !windowTree(app, seen, QStringLiteral("tree"), homeObject).isEmpty();
}

// What the X clipboard's owner serves now as the MIME type (as text when
// none is named); empty when none serves it.
inline QByteArray clipboardBytes(const QString& type = {}) {
  QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")};
  if (!type.isEmpty()) arguments << QStringLiteral("-t") << type;
  QProcess tool;
  tool.start(QStringLiteral("xclip"), arguments);
  if (!tool.waitForFinished(10000)) return {};
  return tool.readAllStandardOutput();
}

// Puts the bytes on the X clipboard, as the MIME type when one is named
// (else as text), where xclip serves them until another program takes the
// clipboard; the error text, or "" once they are served.
inline QString putOnClipboard(const QByteArray& bytes, const QString& type = {}) {
  QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")};
  if (!type.isEmpty()) arguments << QStringLiteral("-t") << type;
  QProcess tool;
  tool.start(QStringLiteral("xclip"), arguments);
  tool.write(bytes);
  tool.closeWriteChannel();
  // It forks to serve the clipboard and the first process ends.
  if (!tool.waitForFinished(10000)) return QStringLiteral("xclip did not finish");
  if (tool.exitCode() != 0) return QString::fromUtf8(tool.readAllStandardError());
  // The fork takes the clipboard only once it runs: until then the owner
  // before it serves its own bytes, which a paste under load would get.
  const QDeadlineTimer giveUp(60'000);
  while (clipboardBytes(type) != bytes) {
    if (giveUp.hasExpired()) return QStringLiteral("the clipboard never served the bytes");
  }
  return {};
}
inline QString putOnClipboard(const QString& text) { return putOnClipboard(text.toUtf8()); }

// Pastes the text into the focused field with Ctrl+V: names with emoji,
// which xdotool cannot type reliably; the error text, or "".
inline QString pasteText(const QString& text) {
  if (const QString failure = putOnClipboard(text); !failure.isEmpty()) return failure;
  return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
}

// From the welcome step to the home of the test build, read from its
// accessibility tree: agrees, then creates an identity quickly with the
// user name, the nickname (pasted; none when empty) and the note, all by
// the keyboard, on the desktop's welcome and the phone's alike. The
// failure, or "" once the home is shown; the program's output collects in
// seen.
inline QString createIdentityThroughWindow(QProcess& app, const QString& username, const QString& note,
                                           QString& seen,
                                           const QString& homeObject = QStringLiteral("rail-settings"),
                                           const QString& nickname = {}) {
  // Keys go to the page once it has come to rest.
  if (!readyMiddle(app, seen, QStringLiteral("welcome-create"))) return QStringLiteral("no welcome");
  if (const QString failure = focusWindowOf(app); !failure.isEmpty()) return failure;
  // The agreement is third in the tab order; then back to "创建身份".
  const QStringList keys = {QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                            QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("shift+Tab"),
                            QStringLiteral("shift+Tab"), QStringLiteral("space")};
  if (const QString failure = xdotool(keys); !failure.isEmpty()) return failure;
  // The step gives the user name the focus once it has slid in.
  if (windowTree(app, seen, QStringLiteral("focused"), QStringLiteral("account-username")).isEmpty()) {
    return QStringLiteral("no quick creation");
  }
  if (const QString failure = xdotool({QStringLiteral("type"), username}); !failure.isEmpty()) return failure;
  // The nickname is the next field, the note three further, and Enter there submits.
  if (const QString failure = xdotool({QStringLiteral("key"), QStringLiteral("Tab")}); !failure.isEmpty()) {
    return failure;
  }
  if (!nickname.isEmpty()) {
    if (const QString failure = pasteText(nickname); !failure.isEmpty()) return failure;
  }
  const QList<QStringList> typing = {
      {QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")},
      {QStringLiteral("type"), note},
      {QStringLiteral("key"), QStringLiteral("Return")}};
  for (const QStringList& step : typing) {
    if (const QString failure = xdotool(step); !failure.isEmpty()) return failure;
  }
  if (!homeShown(app, seen, homeObject)) return QStringLiteral("no home");
  return {};
}

}  // namespace velaro::testing
