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

// What a screen reader says of the element; a bubble's starts with who wrote it.
inline QString nameOf(const QJsonObject& node) { return node[QStringLiteral("name")].toString(); }

// The open conversation's header names the friend.
inline const QString kTitle = QStringLiteral("chat-header-title-area");
// Where the contacts are: the rail's section, the phone's first tab.
inline const QString kRailContacts = QStringLiteral("rail-contacts");
inline const QString kMobileContacts = QStringLiteral("mobile-tab-0");
// A row of the contacts, named by its title.
inline const QString kContactRow = QStringLiteral("contact-row-body");
inline const QString kMobileContactRow = QStringLiteral("mobile-contact-row");

// Generated sources in place of the machine's microphone and camera.
inline QProcessEnvironment generatedDevices() {
  QProcessEnvironment devices;
  devices.insert(QStringLiteral("SORVANI_AUDIO_SOURCE"), QStringLiteral("audiotestsrc"));
  devices.insert(QStringLiteral("SORVANI_VIDEO_SOURCE"), QStringLiteral("videotestsrc"));
  return devices;
}

// One running program with the output it wrote so far.
struct Person {
  QTemporaryDir runtime;
  QTemporaryDir data;
  QProcess app;
  QString seen;
  bool mobile = false;
  QString name;  // the user name it was made with

  // With the environment's variables added to the program's.
  void start(const velaro::relay_client::RelayProcess& relay, const QStringList& options = {},
             const QProcessEnvironment& environment = {}) {
    mobile = options.contains(QStringLiteral("--mobile"));
    velaro::testing::startAgainstRelay(app, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(), data.path(),
                                       relay.port(), QString::fromStdString(relay.ca_file().string()), options,
                                       environment);
  }
  void command(const QString& line) { velaro::testing::readerCommand(app, line); }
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
    return velaro::testing::windowTree(app, seen, QStringLiteral("tree"), object, text);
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
  // Clicks the middle of the element, once shown, as a finger would tap it:
  // the first whose object name starts with `object` and whose name holds
  // the text. The window is raised first, as the two may overlap.
  void tap(const QString& object, const QString& text = {}) {
    const QJsonObject node = nodeOf(treeOnceShown(object, text), object, text);
    ASSERT_FALSE(node.isEmpty()) << object.toStdString() << " " << text.toStdString() << "\n" << seen.toStdString();
    EXPECT_EQ(velaro::testing::tapNode(app, node), "");
  }
  // Taps the element once it has come to rest: a call page slides in.
  void tapOnceStill(const QString& object) {
    command(QStringLiteral("still ") + object);
    ASSERT_FALSE(awaitCapture(QStringLiteral("tree reader: (still) ") + object).isEmpty())
        << object.toStdString() << "\n"
        << seen.toStdString();
    tap(object);
  }
  // Taps the element until the answer (an element as for treeOnceShown)
  // shows, twice at most: on a loaded machine a first tap can land while its
  // page still slides in, or a short snack go before the reader sees it.
  bool tapUntilShown(const QString& object, const QString& answer, const QString& text = {}) {
    for (int tries = 0; tries < 2; ++tries) {
      tap(object);
      if (!treeOnceShown(answer, text).isEmpty()) return true;
    }
    return false;
  }
  void openContacts() { tap(mobile ? kMobileContacts : kRailContacts); }
  // The contacts' row of the friend once it shows.
  QJsonObject contactOnceShown(const QString& friendName) {
    const QString row = mobile ? kMobileContactRow : kContactRow;
    return nodeOf(treeOnceShown(row, friendName), row, friendName);
  }
  // From the contacts' row of the friend to the conversation: the friend's
  // page, then its chat action.
  void openConversationWith(const QString& friendName) {
    openContacts();
    tap(mobile ? kMobileContactRow : kContactRow, friendName);
    tap(mobile ? QStringLiteral("friend-page-action-chat") : QStringLiteral("friend-info-action-chat"));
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
// homeObject) shows; the failure, or "".
inline QString onboard(Person& person, const QString& name, const QString& homeObject = QStringLiteral("rail-settings")) {
  person.name = name;
  return velaro::testing::createIdentityThroughWindow(person.app, name, QStringLiteral("laptop"), person.seen,
                                                      homeObject);
}

// Through the windows: the inviter copies the link under its own QR code (its
// add-friend pane's), the invitee pastes it into its add-friend page and
// sends the request, the inviter accepts it on its requests page (a
// desktop inviter, then in the new conversation). The names each then sees
// of the other among its contacts (the invitee's at the inviter first);
// empty ones when that failed.
inline std::pair<QString, QString> befriend(Person& inviter, Person& invitee) {
  inviter.openContacts();
  inviter.tap(QStringLiteral("contacts-add-friend"));
  if (!inviter.tapUntilShown(QStringLiteral("my-qr-copy"), QStringLiteral("snack-text"), QStringLiteral("已复制"))) {
    return {};
  }
  invitee.openContacts();
  invitee.tap(invitee.mobile ? QStringLiteral("mobile-add-friend") : QStringLiteral("contacts-add-friend"));
  if (!invitee.tapUntilShown(QStringLiteral("add-friend-paste"), QStringLiteral("add-friend-send"))) return {};
  invitee.tap(QStringLiteral("add-friend-send"));
  inviter.openContacts();
  inviter.tap(kContactRow, QStringLiteral("新的联系人请求"));
  inviter.tap(QStringLiteral("request-accept"));
  // Accepting opens the conversation with the new friend, in the chats.
  if (nodeOf(inviter.treeOnceShown(kTitle, invitee.name), kTitle).isEmpty()) return {};
  inviter.openContacts();
  return {nameOf(inviter.contactOnceShown(invitee.name)), nameOf(invitee.contactOnceShown(inviter.name))};
}

}  // namespace velaro::testing
