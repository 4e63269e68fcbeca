#pragma once

// Two real SorvaniChat programs (the test build of the host) side by side on
// the test run's X server: each with its own data folder, read through its
// window's accessibility tree and tapped with xdotool.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>
#include <tuple>

#include "onboarding_driver.h"
#include "qml_complaints.h"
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
  QString name;      // the name friends see: its nickname, else its user name
  QString username;  // the name other members of a group see

  // With the environment's variables added to the program's.
  void start(const velaro::relay_client::RelayProcess& relay, const QStringList& options = {},
             const QProcessEnvironment& environment = {}) {
    mobile = options.contains(QStringLiteral("--mobile"));
    velaro::testing::startAgainstRelay(app, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(), data.path(),
                                       relay.port(), QString::fromStdString(relay.ca_file().string()), options,
                                       environment);
  }
  // Kills the program as a crash or a power cut would: it says nothing to anyone.
  void kill() {
    app.kill();
    app.waitForFinished(30000);
    seen += QString::fromUtf8(app.readAll());
  }
  // Gives the tree reader the command; the first capture of the pattern in
  // what the program writes after it, waiting for it (awaitCapture) through
  // silences as long as the bound.
  QString ask(const QString& command, const QString& pattern, int silenceMs = 30000) {
    lookAt();
    const qsizetype from = seen.size();
    velaro::testing::readerCommand(app, command);
    return velaro::testing::awaitCapture(app, seen, from, pattern, silenceMs);
  }
  // The window's accessibility tree once it shows an element whose object
  // name starts with `object` and whose name holds the text; empty after 30 s
  // of silence.
  QJsonArray treeOnceShown(const QString& object, const QString& text = {}) {
    lookAt();
    return velaro::testing::windowTree(app, seen, QStringLiteral("tree"), object, text);
  }
  // What the window shows now, an element a line ("<object>: <name>"), to
  // say in a failure what was there instead.
  QString shown() {
    QString lines;
    for (const QJsonValue& node : treeOnceShown({})) {
      lines += node[QStringLiteral("object")].toString() + QStringLiteral(": ") +
               node[QStringLiteral("name")].toString() + QLatin1Char('\n');
    }
    return lines;
  }
  // Raises the window to read it, as a person looks at the window they
  // read: the windows lie on one another, and Qt Quick lays out what
  // changed only in a window that shows, so a covered one may never show
  // a new row to its reader.
  void lookAt() { EXPECT_EQ(velaro::testing::raiseWindowOf(app), ""); }
  // Types the text into the focused composer and sends it with Enter; the
  // bubble it makes in the window.
  QJsonObject send(const QString& text) {
    EXPECT_EQ(velaro::testing::focusWindowOf(app), "");
    EXPECT_TRUE(composerFocused()) << seen.toStdString();
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("type"), text}), "");
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("key"), QStringLiteral("Return")}), "");
    return bubbleOnceShown(text);
  }
  // Keys go to the composer once its field has the focus of the focused window.
  bool composerFocused() {
    return !velaro::testing::windowTree(app, seen, QStringLiteral("focused"),
                                        QStringLiteral("composer-field"))
                .isEmpty();
  }
  // The same with the text pasted into the composer: text with emoji,
  // which xdotool cannot type reliably.
  QJsonObject sendPasted(const QString& text) {
    EXPECT_EQ(velaro::testing::focusWindowOf(app), "");
    EXPECT_TRUE(composerFocused()) << seen.toStdString();
    EXPECT_EQ(velaro::testing::pasteText(text), "");
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("key"), QStringLiteral("Return")}), "");
    return bubbleOnceShown(text);
  }
  // Until no element of the object name shows; false after 30 s of silence.
  bool gone(const QString& object) {
    return !ask(QStringLiteral("gone ") + object, QStringLiteral("tree reader: (gone) ") + object).isEmpty();
  }
  // Asks the program to quit as the desktop does at log-out; whether it
  // ended by itself with status 0 (under the sanitizers: nothing reported).
  bool quits() {
    app.terminate();
    return app.waitForFinished(120000) && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
  }
  QJsonObject bubbleOnceShown(const QString& text) {
    return nodeOf(treeOnceShown(kBubble, text), kBubble, text);
  }
  // Clicks the middle of the element as a finger would tap it, once it can
  // take the tap: the first whose object name starts with `object` and whose
  // name holds the text. The window is raised first, as the two may overlap.
  void tap(const QString& object, const QString& text = {}) {
    const std::optional<QPoint> middle = velaro::testing::readyMiddle(app, seen, object, text);
    ASSERT_TRUE(middle) << object.toStdString() << " " << text.toStdString() << "\n" << seen.toStdString();
    EXPECT_EQ(velaro::testing::tapAt(app, *middle), "");
  }
  // Taps the element; the window's tree once it shows the answer (an element
  // as for treeOnceShown). Asked for before the tap, so that an answer shown
  // only for a moment, a snack, is seen too.
  QJsonArray tapForAnswer(const QString& object, const QString& answer, const QString& answerText = {}) {
    const qsizetype from =
        velaro::testing::askWindowTree(app, seen, QStringLiteral("tree"), answer, answerText);
    tap(object);
    return velaro::testing::awaitWindowTree(app, seen, from);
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
    EXPECT_TRUE(composerFocused()) << seen.toStdString();
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("type"), text}), "");
    tap(QStringLiteral("composer-send"));
    return bubbleOnceShown(text);
  }
  // A QML warning or error the program wrote while it ran fails the test.
  ~Person() {
    if (app.state() != QProcess::NotRunning) {
      app.terminate();
      app.waitForFinished(30000);
    }
    seen += QString::fromUtf8(app.readAll());
    for (const QString& line : velaro::testing::qmlComplaints(seen)) {
      ADD_FAILURE() << (name.isEmpty() ? "the program" : name.toStdString())
                    << " wrote: " << line.toStdString();
    }
  }
};

// Creates the identity through the window until the home (its element
// homeObject) shows; the failure, or "". With a nickname, friends see that
// name rather than the user name.
inline QString onboard(Person& person, const QString& name, const QString& homeObject = QStringLiteral("rail-settings"),
                       const QString& nickname = {}) {
  person.username = name;
  person.name = nickname.isEmpty() ? name : nickname;
  return velaro::testing::createIdentityThroughWindow(person.app, name, QStringLiteral("laptop"), person.seen,
                                                      homeObject, nickname);
}

// Through the windows: the inviter copies the link under its own QR code (its
// add-friend pane's), the invitee pastes it into its add-friend page and
// sends the request, which the inviter's window says as it arrives, and the
// inviter accepts it on its requests page (a desktop inviter, then in the
// new conversation). The names each then sees
// of the other among its contacts (the invitee's at the inviter first);
// empty ones when that failed.
inline std::pair<QString, QString> befriend(Person& inviter, Person& invitee) {
  inviter.openContacts();
  inviter.tap(QStringLiteral("contacts-add-friend"));
  if (inviter
          .tapForAnswer(QStringLiteral("my-qr-copy"), QStringLiteral("snack-text"), QStringLiteral("已复制"))
          .isEmpty()) {
    return {};
  }
  invitee.openContacts();
  invitee.tap(invitee.mobile ? QStringLiteral("mobile-add-friend") : QStringLiteral("contacts-add-friend"));
  invitee.tap(QStringLiteral("add-friend-paste"));
  // The request is said at the inviter as it arrives, in a snack bar (by
  // the invitee's user name, which a nickname may differ from).
  const qsizetype notice = velaro::testing::askWindowTree(inviter.app, inviter.seen, QStringLiteral("tree"),
                                                          QStringLiteral("snack-text"),
                                                          QStringLiteral(" 请求添加你为好友"));
  invitee.tap(QStringLiteral("add-friend-send"));
  inviter.lookAt();
  if (velaro::testing::awaitWindowTree(inviter.app, inviter.seen, notice).isEmpty()) return {};
  inviter.openContacts();
  inviter.tap(kContactRow, QStringLiteral("新的联系人请求"));
  inviter.tap(QStringLiteral("request-accept"));
  // Accepting opens the conversation with the new friend, in the chats.
  if (nodeOf(inviter.treeOnceShown(kTitle, invitee.name), kTitle).isEmpty()) return {};
  inviter.openContacts();
  return {nameOf(inviter.contactOnceShown(invitee.name)), nameOf(invitee.contactOnceShown(inviter.name))};
}

// befriend, checked: "" when each sees the other by name, else what each saw
// with what both programs wrote.
inline QString befriended(Person& inviter, Person& invitee) {
  const auto [inviteeThere, inviterThere] = befriend(inviter, invitee);
  if (inviteeThere == invitee.name && inviterThere == inviter.name) return {};
  return QStringLiteral("%1 sees \"%2\", %3 sees \"%4\"\n%5\n---\n%6")
      .arg(inviter.name, inviteeThere, invitee.name, inviterThere, inviter.seen, invitee.seen);
}

// Two desktop programs, alice and bob (started with bob's options), made
// through their windows and befriended; the failure, or "".
inline QString startTwoFriends(const velaro::relay_client::RelayProcess& relay, Person& alice, Person& bob,
                               const QStringList& bobOptions = {}) {
  for (auto [person, name] : {std::pair{&alice, "alice"}, std::pair{&bob, "bob"}}) {
    person->start(relay, person == &bob ? bobOptions : QStringList());
    if (const QString failure = onboard(*person, QString::fromLatin1(name)); !failure.isEmpty()) {
      return failure + QStringLiteral("\n") + person->seen;
    }
  }
  return befriended(alice, bob);
}

}  // namespace velaro::testing
