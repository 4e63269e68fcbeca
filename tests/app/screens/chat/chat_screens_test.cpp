// Renders the home with the chat list and an open conversation offscreen,
// light and dark, and saves the pictures as PNGs in the build folder
// (screens/).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include "chat_builders.h"
#include "home_screen.h"
#include "root/application_root.h"
#include "screens/kit/window_ui_host.h"
#include "support/colourful_pixels.h"
#include "support/glyph_fonts.h"
#include "support/spin_until.h"
#include "ui/app_theme.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// What a screen reader is told of one element.
struct AccessibleNode {
  QAccessible::Role role;
  QString name;
};

// Goes depth first, a node before its children, so the list follows the tree's own order. Role and
// name are copied out, so later checks don't need the interfaces. A null interface ends its branch
// without an entry.
void collectAccessibleNodes(QAccessibleInterface* node, QList<AccessibleNode>& into) {
  if (!node) return;
  into.append({node->role(), node->text(QAccessible::Name)});
  for (int i = 0; i < node->childCount(); ++i) collectAccessibleNodes(node->child(i), into);
}

// Accessibility on for one test, as when a screen reader is running.
struct ScreenReaderOn {
  ScreenReaderOn() { QAccessible::setActive(true); }
  // Runs on an early return too, so a failed ASSERT doesn't leave accessibility on for the tests
  // after it. It switches off outright rather than restoring an earlier setting.
  ~ScreenReaderOn() { QAccessible::setActive(false); }
};

// Shared steps for the tests below, which keep one order: put the messages and account data in
// place, attach the root to the state, set the clock, then show the home. Models are reached
// through properties and named calls, so the home's model types aren't needed here.
class ChatScreens : public DesktopChatTest, protected HomeScreen {
 protected:
  // Texts under the item that hold a tag and would render it as markup.
  int markupShown(QQuickItem* from) {
    int shown = 0;
    // Format 0 is plain text in Qt Quick, where a tag shows as typed; with AutoText (2) the same
    // text counts as one. An item without a text property yields an empty string and adds nothing.
    if (from->property("text").toString().contains('<') && from->property("textFormat").toInt() != 0) ++shown;
    for (QQuickItem* child : from->childItems()) shown += markupShown(child);
    return shown;
  }

  QList<AccessibleNode> accessibilityTree() {
    QCoreApplication::processEvents();
    QList<AccessibleNode> nodes;
    collectAccessibleNodes(QAccessible::queryAccessibleInterface(&view), nodes);
    return nodes;
  }

  // The active home shown and focused, with one message from the friend.
  QObject* activeHome() {
    state().enterMaster(identity_);
    state().switchTo(account_);
    // Received before the root is attached, so the home is built with the friend's row already in
    // its list. Number 1 is taken here; tests that add their own messages start at 2.
    receive(peer_, 1, "hello");
    root.attach(state(), ui);
    root.setClock(clock_);
    QObject* item = showHome(false);
    // Without an active window no item gets active focus, and the key presses and focus checks of
    // the tests would fail. A home that could not be shown goes back as null for the caller to
    // assert on.
    if (item) view.requestActivate();
    return item;
  }

  // The active home with the friend's conversation open; the home's model.
  QObject* homeWithAConversation() {
    QObject* item = activeHome();
    if (!item) return nullptr;
    QObject* home = item->property("model").value<QObject*>();
    // The key's parts are the kind, the friend's sid and a thread, empty for the main
    // conversation. The call's result isn't checked here, so a test has to look for what the
    // opened pane shows.
    QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""})));
    QCoreApplication::processEvents();
    return home;
  }
};

TEST_F(ChatScreens, CtrlFFocusesTheSearchAndEscapeClosesTheSidePanelBeforeThePane) {
  QObject* item = activeHome();
  ASSERT_NE(item, nullptr);
  QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(find("search-field")->hasActiveFocus());

  QObject* home = item->property("model").value<QObject*>();
  ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""}))));
  QCoreApplication::processEvents();
  QQuickItem* frame = find("chat-screen");
  ASSERT_NE(frame, nullptr);
  QTest::mouseClick(&view, Qt::LeftButton, {}, find("chat-title")->mapToScene({4, 4}).toPoint());
  EXPECT_TRUE(frame->property("panelShown").toBool()) << "the header's title opens the side panel";
  QTest::mouseClick(&view, Qt::LeftButton, {}, find("chat-avatar")->mapToScene({4, 4}).toPoint());
  EXPECT_TRUE(frame->property("panelShown").toBool()) << "the friend's avatar opens the panel, never closes it";
  // Escape goes to the item with active focus and then up its parents. Ctrl+F put the focus in the
  // search field earlier, so the frame takes it first to make sure the key reaches the
  // conversation.
  frame->forceActiveFocus();
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_FALSE(frame->property("panelShown").toBool());
  EXPECT_EQ(home->property("paneKey").toStringList(), (QStringList{"chat", peer_->sid, ""}))
      << "the conversation stays open";
  // The panel is shut at this point, which makes the tap telling: were the header to toggle on the
  // same tap, the panel would open and shut again.
  QTest::mouseClick(&view, Qt::LeftButton, {}, find("chat-avatar")->mapToScene({4, 4}).toPoint());
  EXPECT_TRUE(frame->property("panelShown").toBool()) << "the avatar takes its tap before the header does";
  // An error left from earlier steps would satisfy the wait below at once; after this, only one
  // raised from here on counts.
  state().clearLastError();
  QTest::mouseDClick(&view, Qt::LeftButton, {}, find("chat-avatar")->mapToScene({4, 4}).toPoint());
  EXPECT_TRUE(ChatTest::until([&] { return state().lastError().has_value(); }))
      << "a double click still nudges (here it fails: the fixture has no relay)";
  receive(peer_, 2, "while the panel is open");
  // Compared by pointer: a page rebuilt for the new message would be another item, even under the
  // same object name.
  EXPECT_EQ(find("chat-screen"), frame) << "a change of the state keeps the page and its pane";
  EXPECT_TRUE(frame->property("panelShown").toBool());
  frame->forceActiveFocus();
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_FALSE(frame->property("panelShown").toBool());
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_TRUE(home->property("paneKey").toStringList().isEmpty()) << "without a panel Escape closes the pane";
}

// Three Escapes from three states: the emoji panel open, then text in the search, then neither.
// The pane key is compared after each, since a press that also went through to the home would
// close the conversation too early.
TEST_F(ChatScreens, EscapeClosesTheEmojiPanelAndTheSearchBeforeThePane) {
  QObject* home = homeWithAConversation();
  ASSERT_NE(home, nullptr);
  const QStringList pane{"chat", peer_->sid, ""};
  ASSERT_EQ(home->property("paneKey").toStringList(), pane);
  QObject* composer = find("composer")->property("model").value<QObject*>();
  ASSERT_NE(composer, nullptr);

  QTest::mouseClick(&view, Qt::LeftButton, {}, find("composer-emoji")->mapToScene({10, 10}).toPoint());
  ASSERT_TRUE(composer->property("emojiOpen").toBool());
  EXPECT_TRUE(find("composer-field")->hasActiveFocus()) << "the field keeps the focus while the panel is open";
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_FALSE(composer->property("emojiOpen").toBool()) << "Escape closes the emoji panel first";
  EXPECT_EQ(home->property("paneKey").toStringList(), pane) << "and leaves the conversation open";

  QQuickItem* search = find("search-field");
  search->forceActiveFocus();
  QTest::keyClick(&view, 'z');
  QTest::keyClick(&view, 'z');
  ASSERT_EQ(search->property("text").toString(), "zz");
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_EQ(search->property("text").toString(), "") << "Escape clears the search";
  EXPECT_EQ(home->property("paneKey").toStringList(), pane);
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_TRUE(home->property("paneKey").toStringList().isEmpty()) << "with nothing inside left, Escape closes the pane";
}

TEST_F(ChatScreens, AScreenReaderReadsTheRowsTheMessagesAndTheButtons) {
  // Stands before the home is built, so its items come into being with accessibility on, and lasts
  // to the end of the test.
  const ScreenReaderOn reader;
  models::Message::Fields mine = fromFriend(2, "hi Bob", clock_.nowMs()).fields();
  // The builder makes a received message; flipping the flag on a copy of its fields turns it into
  // one of my own, still under the id of number 2.
  mine.out = true;
  chat()->messages().append(models::Message(mine));
  QObject* home = homeWithAConversation();
  ASSERT_NE(home, nullptr);
  QQuickItem* bubble = find("bubble-" + idOf(1));
  ASSERT_NE(bubble, nullptr);
  QQuickItem* sent = find("bubble-" + idOf(2));
  ASSERT_NE(sent, nullptr);

  const QList<AccessibleNode> nodes = accessibilityTree();
  const struct {
    QAccessible::Role role;
    QString name;
    const char* what;
  } cases[] = {
      {QAccessible::ListItem, QStringLiteral("Bob"), "the friend's chat row"},
      {QAccessible::ListItem, QStringLiteral("hello"), "the message bubble"},
      {QAccessible::Button, QStringLiteral("消息"), "a rail button by its label"},
      {QAccessible::Button, QStringLiteral("设置"), "the settings button by its label, not its glyph"},
      {QAccessible::Button, QStringLiteral("录音"), "a composer button by its tooltip"},
      {QAccessible::Button, QStringLiteral("表情"), "the emoji button"},
      {QAccessible::Button, QStringLiteral("新增对话"), "the list's new-conversation button"},
  };
  for (const auto& one : cases) {
    // The role must be equal but the name need only contain the text, as an element's name can
    // carry more: the bubble reads "Bob, hello, " and a time, and still matches "hello".
    EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(),
                            [&](const AccessibleNode& node) { return node.role == one.role && node.name.contains(one.name); }))
        << one.what << ": " << one.name.toStdString();
  }
  EXPECT_FALSE(std::any_of(nodes.begin(), nodes.end(), [](const AccessibleNode& node) { return node.name == "⚙"; }))
      << "a glyph is no name";

  const auto timeOf = [](QQuickItem* of) {
    return of->property("model").value<QObject*>()->property("timeLine").toMap().value("time").toString();
  };
  ASSERT_FALSE(timeOf(bubble).isEmpty());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(bubble)->text(QAccessible::Name), "Bob, hello, " + timeOf(bubble))
      << "a received bubble says who, what and when, though a 1:1 chat shows no sender";
  EXPECT_EQ(QAccessible::queryAccessibleInterface(sent)->text(QAccessible::Name), "我, hi Bob, " + timeOf(sent))
      << "my own bubble says it is mine";
}

TEST_F(ChatScreens, AScreenReaderReadsTheEmojiCellsStickersAndAlbumTiles) {
  const ScreenReaderOn reader;
  account_->stickers = {{.id = "st1", .mime = "image/png", .hash = "st1"}};
  const ConversationPtr conversation = chat();
  // Four pictures in a row make an album.
  for (const auto& [n, kind] : {std::pair{2, "image"}, std::pair{3, "image"}, std::pair{4, "image"}, std::pair{5, "video"}}) {
    // Empty text and the same clock reading for all four, numbers 2 to 5. The kinds are three
    // images and one video, which gives the tile counts 3 and 1 at the end.
    models::Message::Fields fields = fromFriend(n, {}, clock_.nowMs()).fields();
    fields.media = MediaInfo{.kind = kind, .url = QString("blob-%1").arg(n), .name = "album.bin"};
    conversation->messages().append(models::Message(fields));
  }
  QObject* home = homeWithAConversation();
  ASSERT_NE(home, nullptr);
  QTest::mouseClick(&view, Qt::LeftButton, {}, find("composer-emoji")->mapToScene({10, 10}).toPoint());
  // The pager makes the page once it has been laid out.
  velaro::testing::spinUntil([&] { return find("emoji-1") != nullptr; });
  QQuickItem* grid = find("emoji-1");
  ASSERT_NE(grid, nullptr) << "the first emoji page is shown";

  const QList<AccessibleNode> nodes = accessibilityTree();
  const auto buttonsNamed = [&](const QString& name) {
    return std::count_if(nodes.begin(), nodes.end(),
                         [&](const AccessibleNode& node) { return node.role == QAccessible::Button && node.name == name; });
  };
  EXPECT_EQ(buttonsNamed(QStringLiteral("😀")), 1) << "an emoji cell is named by its emoji";
  EXPECT_EQ(buttonsNamed(QStringLiteral("添加表情")), 1) << "the sticker page's add cell";
  EXPECT_EQ(buttonsNamed(QStringLiteral("[表情]")), 1) << "a sticker tile";
  EXPECT_EQ(buttonsNamed(QStringLiteral("[图片]")), 3) << "an album's picture tiles";
  EXPECT_EQ(buttonsNamed(QStringLiteral("[视频]")), 1) << "an album's video tile";
}

TEST_F(ChatScreens, AJumpScrollsTheRowIntoTheMiddleOfTheList) {
  state().enterMaster(identity_);
  state().switchTo(account_);
  // Forty rows are meant to overfill the list, so that number 15 starts out of view and the jump
  // has a way to go.
  for (int n = 1; n <= 40; ++n) receive(peer_, n, QString("message %1").arg(n));
  root.attach(state(), ui);
  root.setClock(clock_);
  QObject* item = showHome(false);
  ASSERT_NE(item, nullptr);
  QObject* home = item->property("model").value<QObject*>();
  ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""}))));
  QCoreApplication::processEvents();
  QQuickItem* list = find("message-list");
  ASSERT_NE(list, nullptr);
  const auto centred = [&](const QString& id) {
    // A list may not have made an item for a row far outside the view, so a missing row counts as
    // not centred rather than as an error.
    QQuickItem* row = find("message-" + id);
    if (!row || !row->isVisible()) return false;
    const QPointF middle = row->mapToItem(list, QPointF(0, row->height() / 2));
    // Off by less than one row height is enough. With a list 600 high and a row 40 high, a middle
    // at 330 passes (30 off) and one at 345 doesn't (45 off).
    return std::abs(middle.y() - list->height() / 2) < row->height();
  };
  EXPECT_FALSE(centred(idOf(15))) << "off screen above the newest";
  QObject* pane = find("chat-screen")->property("pane").value<QObject*>();
  ASSERT_TRUE(QMetaObject::invokeMethod(pane, "jumpTo", Q_ARG(QString, idOf(15))));
  EXPECT_TRUE(ChatTest::until([&] { return centred(idOf(15)); })) << "the row ends in the middle of the list";
}

TEST_F(ChatScreens, TheHomeWithTheChatListAndAnOpenConversation) {
  state().enterMaster(identity_);
  state().switchTo(account_);
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->muted = true;
  peer_->markChanged();
  receive(peer_, 1, "你好！明天下午三点见 😊");
  receive(peer_, 2, "<b>not bold</b> stays as typed");
  receive(amy_, 3, "通知的回复", "B1");
  // Sent without a thread, unlike the reply under B1 above, so Amy gets two rows: chat-S-amy-B1
  // and chat-S-amy-. The emoji checks read the preview of the second.
  receive(amy_, 4, "Amy 的消息 ❤️ 😂 👍 ❤️‍🔥");
  account_->groupInvites.append({.id = "I1", .from = amy_->sid, .name = "周末徒步"});
  account_->groupDrafts.append({.id = "D1", .name = "读书会", .invitees = {amy_->sid, peer_->sid}});
  account_->broadcasts.append(models::Broadcast{.id = "B-mine", .at = models::timeFromMilliseconds(clock_.nowMs()),
                                                .sids = {amy_->sid, peer_->sid}});
  chat()->applyPin(idOf(1), models::PinMark{.on = true, .ts = clock_.nowMs(), .op = idOf(9), .by = peer_->sid});

  root.attach(state(), ui);
  root.setClock(clock_);
  root.setOutbox(outbox_);
  media::OutboxItem failed{.id = "up1", .name = "季度报告.pdf", .mime = "application/pdf", .size = 1'536'000,
                           .state = media::OutboxState::failed, .error = "网络不可用"};
  media::OutboxItem uploading{.id = "up2", .name = "photo.jpg", .mime = "image/jpeg", .size = 2'000'000, .aspect = 1.5,
                              .state = media::OutboxState::uploading, .progress = 0.42};
  // Account uid, "/f:" and the friend's sid form the conversation key. The fake outbox answers an
  // unknown key with an empty list, so a wrong key shows no upload rows. The map is filled without
  // a call to changed(), hence before the home is shown.
  outbox_.items[account_->keys.uid + "/f:" + peer_->sid] = {failed, uploading};
  // The data is set up once for both passes, so a thread marked read in the light pass is already
  // read in the dark one. Each pass saves the list first and the conversation after, four pictures
  // in all.
  for (const bool dark : {false, true}) {
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(find("chat-row-chat-S-amy-B1"), nullptr) << "the notice thread has a row of its own";
    ASSERT_NE(find("chat-row-broadcast-B-mine"), nullptr);
    ASSERT_NE(find("chat-row-draft-D1"), nullptr);
    EXPECT_TRUE(find("chat-row-broadcast-avatar", find("chat-row-broadcast-B-mine"))->isVisible());
    EXPECT_TRUE(find("chat-row-icon-avatar", find("chat-row-draft-D1"))->isVisible());
    EXPECT_FALSE(find("chat-row-icon-avatar", find("chat-row-chat-S-peer-"))->isVisible());
    for (const auto& [name, shown] : {std::pair{"chat-row-invite-buttons-0", true}, std::pair{"chat-row-invite-buttons-1", false}}) {
      QObject* buttons = find(name);
      ASSERT_NE(buttons, nullptr);
      EXPECT_EQ(buttons->property("visible").toBool(), shown) << name << ": only a pending invitation has buttons";
    }
    QQuickItem* invitePreview = find("row-subtitle", find("chat-row-"));  // an invitation opens no pane
    ASSERT_NE(invitePreview, nullptr);
    EXPECT_EQ(invitePreview->property("text"), invitePreview->property("fullText"))
        << "the invitation's buttons stand below its text, which keeps the row's width";
    EXPECT_EQ(markupShown(find("chat-row-chat-S-peer-")), 0) << "peer text is never read as markup";
    for (const auto& [row, tagged, muted] : {std::tuple{"chat-row-chat-S-amy-B1", true, false},
                                             std::tuple{"chat-row-broadcast-B-mine", true, false},
                                             std::tuple{"chat-row-chat-S-peer-", false, true}}) {
      QQuickItem* shown = find(row);
      EXPECT_EQ(find("chat-row-tag", shown)->isVisible(), tagged) << row << ": the tag follows the name";
      EXPECT_EQ(find("chat-row-muted", shown)->isVisible(), muted) << row << ": the bell marks a muted friend";
      EXPECT_FALSE(shown->property("title").toString().contains(u'·')) << row;
    }
    save(QStringLiteral("home-chat-list"), dark);
    // The preview's emoji are colour pictures, the joined one whole.
    QQuickItem* preview = find("row-subtitle", find("chat-row-chat-S-amy-"));
    ASSERT_NE(preview, nullptr);
    const QString line = preview->property("text").toString();
    // One font with a count of 1 for the whole run. The joined heart on fire is 5 UTF-16 units: a
    // heart with its selector, a joiner and a flame. Drawn as separate pictures it would not
    // match.
    const QList<QPair<QString, qsizetype>> whole = {{QStringLiteral("Noto Color Emoji"), 1}};
    const QImage window = view.grabWindow();
    for (const QString& one : {QStringLiteral("❤️"), QStringLiteral("😂"), QStringLiteral("❤️‍🔥")}) {
      // The plain heart's units also begin the joined emoji, so this search finds the plain one
      // only because it comes first: at 8 in the message text, the joined one at 17. The check
      // below catches an emoji missing from the preview.
      const auto at = static_cast<int>(line.indexOf(one));
      ASSERT_GE(at, 0) << one.toStdString();
      EXPECT_EQ(velaro::testing::fontsOf(*preview, at, static_cast<int>(one.size())), whole) << one.toStdString();
      // More than 15 percent of the pixels in the emoji's area must be colourful, which tells a
      // colour picture from a glyph drawn in the text colour.
      EXPECT_GT(velaro::testing::colourfulShare(window, velaro::testing::sceneAreaOf(*preview, at, static_cast<int>(one.size()))), 0.15)
          << one.toStdString();
    }

    // The home's model is the module's own; reached by its meta-object.
    QObject* home = item->property("model").value<QObject*>();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""}))));
    clock_.advance(0);  // the frame after opening marks the thread read
    ASSERT_NE(find("chat-screen"), nullptr);
    ASSERT_NE(find("bubble-" + idOf(2)), nullptr);
    EXPECT_TRUE(find("pinned-bar")->isVisible());
    ASSERT_NE(find("outbox-up1"), nullptr) << "the upload rows are keyed by their first item";
    // Both uploads share the row named after up1, so the second is looked up by its own percent
    // label.
    ASSERT_NE(find("outbox-percent-up2"), nullptr);
    save(QStringLiteral("home-chat-pane"), dark);
  }
}

}  // namespace
}  // namespace velaro::app::testing
