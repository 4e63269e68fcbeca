// The conversation's message list in an offscreen window: which row the
// pointer reaches, which side each bubble keeps as rows are reused, and
// that the list stays at the bottom while its rows or its height change.
#include <gtest/gtest.h>

#include <QTest>

#include "chat_builders.h"
#include "home_screen.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MessageListView : public DesktopChatTest, protected HomeScreen {
 protected:
  MessageListView() {
    peer_->demo = true;  // reactions apply without a relay
    peer_->markChanged();
  }

  // Message n, sent by me when out, at the clock's present.
  void store(int n, const QString& text, bool out) {
    clock_.advance(1000);
    models::Message::Fields fields = fromFriend(n, text, clock_.nowMs()).fields();
    fields.out = out;
    chat()->messages().append(models::Message(fields));
  }

  // The home with the friend's conversation open; its message list.
  QQuickItem* openConversation() {
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
    QObject* item = showHome(false);
    if (!item) return nullptr;
    QObject* home = item->property("model").value<QObject*>();
    QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""})));
    QCoreApplication::processEvents();
    return find("message-list");
  }

  QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

  // Lays out and draws what changed, as the next frame does.
  void frame() { (void)view.grabWindow(); }

  // Moves the pointer from one point to another in steps, a frame each, as a hand does.
  void glide(QPointF from, QPointF to) {
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i) {
      QTest::mouseMove(&view, (from + (to - from) * i / steps).toPoint());
      frame();
    }
  }

  // The bubbles the list shows now, each with the side it is drawn on.
  struct Shown {
    QString id;
    bool out;
    QRectF box;
  };
  QList<Shown> shownBubbles(QQuickItem* list) {
    QList<Shown> shown;
    const QRectF inView = sceneRect(list);
    const auto contents = list->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* row : contents->childItems()) {
      QQuickItem* box = row->isVisible() ? find("bubble-box", row) : nullptr;
      if (!box || !box->isVisible() || !inView.intersects(sceneRect(box))) continue;
      QObject* bubble = find("bubble-" + row->property("messageId").toString(), row)->property("model").value<QObject*>();
      shown.append({row->property("messageId").toString(), bubble->property("out").toBool(), sceneRect(box)});
    }
    return shown;
  }

  // The newest row whole inside the list, above its bottom margin.
  ::testing::AssertionResult newestRowWhole(QQuickItem* list, const QString& id) {
    QQuickItem* row = find("message-" + id);
    if (!row) return ::testing::AssertionFailure() << "no row";
    const QRectF shown = sceneRect(row);
    const QRectF area = sceneRect(list);
    if (shown.bottom() > area.bottom() + 0.5 || shown.top() < area.top() - 0.5)
      return ::testing::AssertionFailure() << "the row spans " << shown.top() << "-" << shown.bottom()
                                           << " in a list of " << area.top() << "-" << area.bottom();
    if (area.bottom() - shown.bottom() > list->property("bottomMargin").toReal() + 1)
      return ::testing::AssertionFailure() << "the row ends " << area.bottom() - shown.bottom() << " px above the bottom";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(MessageListView, TheUnfoldedReactionRowStaysAboveTheMessageOverItAndReactsToItsOwn) {
  store(1, "the message above", false);
  store(2, "the message hovered", false);
  ASSERT_NE(openConversation(), nullptr);
  QQuickItem* above = find("message-" + idOf(1));
  QQuickItem* hovered = find("bubble-" + idOf(2));
  ASSERT_NE(above, nullptr);
  ASSERT_NE(hovered, nullptr);

  const QPointF start = sceneRect(find("bubble-box", hovered)).center();
  QTest::mouseMove(&view, start.toPoint());
  frame();
  QQuickItem* thumbsUp = find("bar-thumbs-up", hovered);
  ASSERT_NE(thumbsUp, nullptr) << "the hover bar stands beside the hovered bubble";
  const QPointF onThumbsUp = sceneRect(thumbsUp).center();
  glide(start, onThumbsUp);
  QQuickItem* cell = find("bar-react-🤝", hovered);
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->isVisible()) << "the 👍 unfolds the quick reactions";
  const QPointF onCell = sceneRect(cell).center();
  ASSERT_TRUE(sceneRect(above).contains(onCell)) << "the reaction row reaches into the row above";

  const QPointF upFromThumbsUp(onThumbsUp.x(), onCell.y());  // up into the row first, then along it
  glide(onThumbsUp, upFromThumbsUp);
  glide(upFromThumbsUp, onCell);
  clock_.advance(1000);  // longer than a hover lasts after the pointer left
  ASSERT_TRUE(cell->isVisible()) << "the row stays while the pointer is on it";
  QTest::mouseClick(&view, Qt::LeftButton, {}, onCell.toPoint());
  EXPECT_EQ(chat()->reactionsOf(idOf(2)).size(), 1) << "the hovered message gets the reaction";
  EXPECT_TRUE(chat()->reactionsOf(idOf(1)).isEmpty()) << "the message under the row gets none";
}

TEST_F(MessageListView, EachBubbleKeepsItsSideAsRowsAreReused) {
  for (int n = 1; n <= 40; ++n) {
    if (n == 20) {
      // Dimensions no picture has and a thumbnail that does not decode.
      clock_.advance(1000);
      MediaInfo absurd;
      absurd.kind = QStringLiteral("image");
      absurd.name = QStringLiteral("huge.jpg");
      absurd.url = QStringLiteral("blob-huge");
      absurd.width = 1'000'000'000;
      absurd.height = 1'000'000'000;
      absurd.thumb = QByteArray("not a picture");
      models::Message::Fields fields = fromFriend(n, {}, clock_.nowMs()).fields();
      fields.media = absurd;
      chat()->messages().append(models::Message(fields));
      continue;
    }
    store(n, n % 3 == 0 ? QString("mine %1").arg(n) : QString("theirs %1").arg(n), n % 3 == 0);
  }
  QQuickItem* list = openConversation();
  ASSERT_NE(list, nullptr);
  const auto sidesHold = [&](const char* when) {
    const qreal middle = sceneRect(list).center().x();
    for (const Shown& one : shownBubbles(list)) {
      if (one.out) {
        EXPECT_GT(one.box.left(), middle) << when << ": my message " << one.id.toStdString() << " on the right";
      } else {
        EXPECT_LT(one.box.right(), middle) << when << ": the friend's " << one.id.toStdString() << " on the left";
      }
      EXPECT_TRUE(sceneRect(list).contains(QRectF(one.box.left(), sceneRect(list).top() + 1, one.box.width(), 1)))
          << when << ": " << one.id.toStdString() << " inside the pane's width";
    }
  };
  sidesHold("first shown");
  // Up to the oldest and back down, a screen at a time: rows leave the view and come back reused.
  for (const int direction : {-1, 1}) {
    for (int step = 0; step < 30; ++step) {
      list->setProperty("contentY", list->property("contentY").toReal() + direction * list->height() / 2);
      QCoreApplication::processEvents();
      sidesHold(direction < 0 ? "scrolling up" : "scrolling down");
      if (list->property(direction < 0 ? "atYBeginning" : "atYEnd").toBool()) break;
    }
    save(direction < 0 ? QStringLiteral("message-list-oldest") : QStringLiteral("message-list-newest"), false);
  }
}

// A place's map is laid out after its row was placed: the conversation
// still opens on its newest rows, whole.
TEST_F(MessageListView, AConversationEndingInAPlaceOpensOnItsNewestRowWhole) {
  for (int n = 1; n <= 30; ++n) store(n, QString("message %1").arg(n), n % 2 == 0);
  clock_.advance(1000);
  models::Message::Fields place = fromFriend(31, {}, clock_.nowMs()).fields();
  place.location = LocationInfo{31.23, 121.47, 10, "外滩", "上海市黄浦区中山东一路"};
  state().enterMaster(identity_);
  state().switchTo(account_);
  await(state().receiveMessage(account_, peer_, models::Message(place), false));
  QQuickItem* list = openConversation();
  ASSERT_NE(list, nullptr);
  clock_.advance(0);  // the first unread row is revealed after the opening
  frame();
  EXPECT_TRUE(newestRowWhole(list, idOf(31)));
  save(QStringLiteral("message-list-place-newest"), false);
}

TEST_F(MessageListView, TheListStaysAtTheBottomAsTheNewestRowGrowsAndThePanelCloses) {
  for (int n = 1; n <= 30; ++n) store(n, QString("message %1").arg(n), n % 2 == 0);
  QQuickItem* list = openConversation();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(newestRowWhole(list, idOf(30)));

  receive(peer_, 31, "short");
  frame();
  ASSERT_TRUE(newestRowWhole(list, idOf(31))) << "a new row is followed";
  QStringList lines;
  for (int i = 0; i < 12; ++i) lines << QString("line %1 of a message that grew once it was shown").arg(i);
  await(state().receiveEdit(account_, peer_, idOf(31), models::EditMark{.text = lines.join('\n'), .ts = clock_.nowMs(), .op = idOf(32)}));
  frame();
  EXPECT_TRUE(newestRowWhole(list, idOf(31))) << "the row grew after it was laid out";

  QObject* composer = find("composer")->property("model").value<QObject*>();
  QTest::mouseClick(&view, Qt::LeftButton, {}, find("composer-emoji")->mapToScene({10, 10}).toPoint());
  ASSERT_TRUE(composer->property("emojiOpen").toBool());
  frame();
  EXPECT_TRUE(newestRowWhole(list, idOf(31))) << "the panel opened";
  QTest::keyClick(&view, Qt::Key_Escape);
  ASSERT_FALSE(composer->property("emojiOpen").toBool());
  frame();
  EXPECT_TRUE(newestRowWhole(list, idOf(31))) << "the panel closed";

  // Once the view went up to an older row, new rows leave it where it is.
  const int rowOf12 = 31 - 12;  // row 0 is the newest
  QMetaObject::invokeMethod(list, "scrollToRow", Q_ARG(QVariant, rowOf12), Q_ARG(QVariant, true));
  frame();
  QQuickItem* read = find("message-" + idOf(12));
  ASSERT_TRUE(read && read->isVisible() && sceneRect(list).contains(sceneRect(read))) << "the row revealed";
  ASSERT_FALSE(newestRowWhole(list, idOf(31)));
  const qreal readAt = sceneRect(read).top();
  receive(peer_, 33, "while reading older ones");
  frame();
  EXPECT_NEAR(sceneRect(read).top(), readAt, 1) << "the row read stays where it was";
}

}  // namespace
}  // namespace velaro::app::testing
