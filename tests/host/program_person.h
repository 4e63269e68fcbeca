#pragma once

// Two real SorvaniChat programs (the test build of the host) side by side on
// the test run's X server: each with its own data folder, read through its
// window's accessibility tree and tapped with xdotool.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <tuple>

#include "onboarding_driver.h"
#include "relay_process.h"

namespace velaro::testing {

// A message bubble's element is named "bubble-<message id>".
inline const QString kBubble = QStringLiteral("bubble-");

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

// What a screen reader says of the element; a bubble's starts with who wrote it.
inline QString nameOf(const QJsonObject& node) { return node[QStringLiteral("name")].toString(); }

// One running program with the output it wrote so far.
struct Person {
  QTemporaryDir runtime;
  QTemporaryDir data;
  QProcess app;
  QString seen;

  // With the environment's variables added to the program's.
  void start(const velaro::relay_client::RelayProcess& relay, const QStringList& options = {},
             const QProcessEnvironment& environment = {}) {
    velaro::testing::startAgainstRelay(app, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(), data.path(),
                                       relay.port(), QString::fromStdString(relay.ca_file().string()), options,
                                       environment);
  }
  void command(const QString& line) { velaro::testing::routeCommand(app, line); }
  // The first capture of the pattern in a line of the output, waiting for it.
  QString awaitCapture(const QString& pattern) {
    const QRegularExpression expression(pattern);
    for (;;) {
      const QRegularExpressionMatch match = expression.match(seen);
      if (match.hasMatch()) return match.captured(1);
      if (!app.waitForReadyRead(30000)) return {};
      seen += QString::fromUtf8(app.readAll());
    }
  }
  // The window's accessibility tree once it shows an element whose object
  // name starts with `object` and whose name holds the text; empty after 30 s
  // of silence.
  QJsonArray treeOnceShown(const QString& object, const QString& text = {}) {
    return velaro::testing::routeTree(app, seen, QStringLiteral("tree"), object, text);
  }
  // Types the text into the focused composer and sends it with Enter; the
  // bubble it makes in the window.
  QJsonObject send(const QString& text) {
    EXPECT_EQ(velaro::testing::focusWindowOf(app), "");
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("type"), text}), "");
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("key"), QStringLiteral("Return")}), "");
    return bubbleOnceShown(text);
  }
  QJsonObject bubbleOnceShown(const QString& text) {
    return nodeOf(treeOnceShown(kBubble, text), kBubble, text);
  }
  // Clicks the middle of the element as a finger would tap it.
  void tap(const QString& object) {
    const QJsonObject node = nodeOf(treeOnceShown(object), object);
    ASSERT_FALSE(node.isEmpty()) << object.toStdString() << "\n" << seen.toStdString();
    EXPECT_EQ(velaro::testing::raiseWindowOf(app), "");
    const int x = node[QStringLiteral("x")].toInt() + node[QStringLiteral("width")].toInt() / 2;
    const int y = node[QStringLiteral("y")].toInt() + node[QStringLiteral("height")].toInt() / 2;
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                        QStringLiteral("click"), QStringLiteral("1")}),
              "");
  }
  // Types the text into the mobile composer and taps its send button; the
  // bubble it makes in the window.
  QJsonObject sendFromMobileComposer(const QString& text) {
    EXPECT_EQ(velaro::testing::focusWindowOf(app), "");
    tap(QStringLiteral("composer-field"));
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("type"), text}), "");
    tap(QStringLiteral("composer-send"));
    return bubbleOnceShown(text);
  }
  ~Person() {
    if (app.state() == QProcess::NotRunning) return;
    app.terminate();
    app.waitForFinished(30000);
  }
};

// Creates the identity through the window until the home (its element
// homeObject) shows and the test route is ready; the failure, or "".
inline QString onboard(Person& person, const QString& name, const QString& homeObject = QStringLiteral("rail-settings")) {
  const QString failure =
      velaro::testing::createIdentityThroughWindow(person.app, name, QStringLiteral("laptop"), person.seen, homeObject);
  if (!failure.isEmpty()) return failure;
  return waitForLine(person.app, QStringLiteral("test route: ready"), person.seen) ? QString()
                                                                                   : QStringLiteral("no test route");
}

// The inviter's invite link, read by the invitee: the SIDs each then sees of
// the other (the invitee's at the inviter first); empty ones when that failed.
inline std::pair<QString, QString> befriend(Person& inviter, Person& invitee) {
  inviter.command(QStringLiteral("invite"));
  const QString link = inviter.awaitCapture(QStringLiteral("test route: invite (\\S+)"));
  if (link.isEmpty()) return {};
  invitee.command(QStringLiteral("befriend ") + link);
  const QString inviteeSid = inviter.awaitCapture(QStringLiteral("test route: friend (\\S+)"));
  const QString inviterSid = invitee.awaitCapture(QStringLiteral("test route: friend (\\S+)"));
  return {inviteeSid, inviterSid};
}

}  // namespace velaro::testing
