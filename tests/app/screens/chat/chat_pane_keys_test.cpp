// The 1:1 conversation in an offscreen window with the window's dialogs
// over it, driven by clicks and keys: where typing goes as the pane's
// dialogs open and close, what Enter does in them, a text sent while the
// disk is full, and rows that change kind or go, which leave the log clean
// of QML errors.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "chat_builders.h"
#include "home_screen.h"
#include "host/qml_complaints.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class ChatPaneKeys : public DesktopChatTest, protected HomeScreen {
 protected:
  // The active home with the friend's conversation open; whether its composer shows.
  bool openConversation() {
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
    root.setOutbox(outbox_);
    QObject* item = showHome(false, /*withDialogs=*/true);
    if (!item) return false;
    view.requestActivate();
    QObject* home = item->property("model").value<QObject*>();
    QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""})));
    QCoreApplication::processEvents();
    return find("composer-field") != nullptr;
  }

  void clickMiddle(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(&view, button, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    QCoreApplication::processEvents();
  }

  // The entry of the open menu (the kit's or the message menu) with the label.
  QQuickItem* menuEntry(const QString& label) {
    for (const QString& prefix : {QStringLiteral("menu-entry-"), QStringLiteral("message-menu-entry-")}) {
      for (int index = 0; QQuickItem* entry = find(prefix + QString::number(index)); ++index) {
        if (entry->property("modelData").toMap().value("label").toString() == label) return entry;
      }
    }
    return nullptr;
  }

  // Types the letters into whatever has the keys.
  void type(const char* letters) {
    for (const char* letter = letters; *letter; ++letter) QTest::keyClick(&view, *letter);
  }

  // Lays out and draws what changed, as the next frame does.
  void frame() { (void)view.grabWindow(); }

  QString fieldText() { return find("composer-field")->property("text").toString(); }

  // A message in the conversation, mine when out, sent now.
  void add(int n, bool out, const std::function<void(models::Message::Fields&)>& shape = {}) {
    models::Message::Fields fields = fromFriend(n, QString("message %1").arg(n), clock_.nowMs()).fields();
    fields.out = out;
    if (shape) shape(fields);
    chat()->messages().append(models::Message(fields));
  }

  // The QML errors and warnings the log holds, a line each.
  static std::string qmlComplaints(const velaro::testing::LogCapture& log) {
    return velaro::testing::qmlComplaints(log.lines().join('\n')).join('\n').toStdString();
  }
};

// The dialog took the keys from the field; once it closes, however it
// closes, what is typed goes on in the field. The menu that opened it and
// the dialog go without a word in the log.
TEST_F(ChatPaneKeys, TypingGoesOnInTheComposerOnceTheBurnDialogCloses) {
  ASSERT_TRUE(openConversation());
  const velaro::testing::LogCapture log;
  const struct {
    const char* how;
    std::function<void()> close;
  } closings[] = {
      {"a time chosen", [&] {
         clickMiddle(find("burn-choice-30"));
         clickMiddle(find("burn-done"));
       }},
      {"cancelled", [&] { clickMiddle(find("burn-cancel")); }},
      {"Escape", [&] { QTest::keyClick(&view, Qt::Key_Escape); }},
  };
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.how);
    clickMiddle(find("composer-field"));
    type("ab");
    clickMiddle(find("composer-add"));
    QQuickItem* burn = menuEntry(QStringLiteral("阅后即焚"));
    ASSERT_NE(burn, nullptr);
    clickMiddle(burn);
    ASSERT_NE(find("burn-dialog"), nullptr);
    EXPECT_TRUE(find("burn-dialog")->hasActiveFocus()) << "the closing menu leaves the keys to the dialog";
    closing.close();
    QCoreApplication::processEvents();
    ASSERT_EQ(find("burn-dialog"), nullptr);
    type("c");
    EXPECT_EQ(fieldText(), "abc");
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Backspace);
    ASSERT_EQ(fieldText(), "");
  }
  EXPECT_EQ(chat()->burnTtl, 30) << "the time chosen holds";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(qmlComplaints(log), "");
}

// The PIN typed into its dialog from the first key on; Enter tries it.
TEST_F(ChatPaneKeys, TheSealedMessagesPinDialogTakesTheKeysAtOnce) {
  add(1, false, [](models::Message::Fields& fields) {
    fields.text.clear();
    fields.sealed = QByteArray("sealed");
    fields.pinHint = QStringLiteral("the year");
  });
  ASSERT_TRUE(openConversation());
  clickMiddle(find("composer-field"));
  clickMiddle(find("bubble-box", find("bubble-" + idOf(1))));
  QQuickItem* field = find("pin-entry-field");
  ASSERT_NE(field, nullptr) << "a tap on the sealed message asks for its PIN";
  EXPECT_TRUE(field->hasActiveFocus());
  type("1234");
  EXPECT_EQ(field->property("text").toString(), "1234");
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_TRUE(until([&] { return find("pin-entry-dialog") == nullptr; })) << "Enter tries the PIN";
}

// The recall asks first; Enter answers yes, as the dialog's button does.
TEST_F(ChatPaneKeys, EnterConfirmsTheRecallOfMyMessage) {
  peer_->demo = true;  // commands apply without a relay
  peer_->markChanged();
  add(1, true);
  ASSERT_TRUE(openConversation());
  clickMiddle(find("bubble-box", find("bubble-" + idOf(1))), Qt::RightButton);
  QQuickItem* recall = menuEntry(QStringLiteral("撤回"));
  ASSERT_NE(recall, nullptr);
  clickMiddle(recall);
  ASSERT_NE(find("confirm-dialog"), nullptr);
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_TRUE(until([&] { return chat()->messages().last().recalled(); }));
  EXPECT_EQ(find("confirm-dialog"), nullptr);
}

// A friend whose keys have arrived, so the text goes to the relay and its
// copy to the store, whose disk is full: the relay takes the text, which
// shows as sent, and its copy reaches the log once the disk has room.
TEST_F(ChatPaneKeys, ATextSentOnAFullDiskShowsAndReachesTheLogLater) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->myFk = FkKeys{.pub = QByteArray(32, 'p')};
  peer_->keybookRequestedAt = clock_.nowSeconds();
  peer_->markChanged();
  add(1, false);
  ASSERT_TRUE(openConversation());
  const qsizetype logged = loggedLines();
  const velaro::testing::LogCapture log;
  clickMiddle(find("composer-field"));
  type("sent");
  files_.fill();
  QTest::keyClick(&view, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return !http_.requests.empty(); }));
  http_.answerNext(200);
  ASSERT_TRUE(until([&] { return chat()->messages().last().text() == "sent"; }));
  frame();
  EXPECT_NE(find("bubble-" + chat()->messages().last().id()), nullptr);
  clock_.advance(60'000);  // the log's repair fails while the disk is full
  frame();
  files_.heal();
  clock_.advance(60'000);
  EXPECT_TRUE(until([&] { return loggedLines() > logged; })) << "the thread's log is written again, the copy with it";
  EXPECT_EQ(fieldText(), "");
  EXPECT_EQ(qmlComplaints(log), "");
}

// Pasted pictures wait as upload rows at the bottom, each then becoming
// its message, while the list scrolls away from them and back: rows are
// reused, an upload's for a message's and the reverse. Then the pictures
// are deleted, their rows and bubbles going.
TEST_F(ChatPaneKeys, UploadRowsAndMessagesReusedForEachOtherLeaveNoQmlErrors) {
  for (int n = 1; n <= 40; ++n) add(n, n % 2 == 0);
  ASSERT_TRUE(openConversation());
  QQuickItem* list = find("message-list");
  ASSERT_NE(list, nullptr);
  const velaro::testing::LogCapture log;
  for (int n = 41; n <= 43; ++n) {
    const QString upload = QString("up%1").arg(n);
    uploadPicture(upload);
    frame();
    ASSERT_NE(find("outbox-" + upload), nullptr);
    scrollToAnEnd(list, -1, [&] { frame(); });
    scrollToAnEnd(list, 1, [&] { frame(); });
    pictureSent(n);
    frame();
    ASSERT_NE(find("message-" + idOf(n)), nullptr);
  }
  // A shown row goes with its message, and its bubble with it.
  for (int n = 43; n >= 41; --n) {
    ASSERT_EQ(chat()->messages().last().id(), idOf(n));
    await(state().deleteMessageLocal(account_, chat(), chat()->messages().last()));
    frame();
  }
  EXPECT_EQ(qmlComplaints(log), "");
}

}  // namespace
}  // namespace velaro::app::testing
