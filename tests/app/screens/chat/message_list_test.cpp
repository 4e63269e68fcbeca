// The pane's message list: virtual (the newest screen first, older pages as
// the view scrolls up) and keyed (state changes touch single rows).
#include <gtest/gtest.h>

#include "chat_builders.h"
#include "model_signals.h"
#include "screens/chat/message_list_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Each test fills the stored conversation first, builds a MessageListModel over it, and only then
// attaches ModelSignals, so the recorded lines hold just what happened after the initial fill.
// take() hands over the lines since the previous take(), which is why the same "change 6" can be
// expected twice in a row.
class MessageList : public DesktopChatTest {
 protected:
  // A history of n messages of the friend, oldest first, already stored.
  void history(int n, const QString& notice = {}) {
    // Numbers start at 1001, clear of the small ones the tests give to single messages and
    // operations. They restart with each call, so a second call repeats ids. Times rise by one
    // millisecond per message, keeping the order oldest first.
    const ConversationPtr conversation = chat();
    for (int i = 1; i <= n; ++i) {
      conversation->messages().append(fromFriend(1000 + i, QString("m%1").arg(i), clock_.nowMs() + i, notice));
    }
  }
  // Gives a message id only for a plain message row: an album's key is its oldest message's id,
  // and an upload's key has the "outbox-" prefix.
  static QString idAt(const MessageListModel& model, int row) { return model.rows()[row].key; }
};

TEST_F(MessageList, TheNewestScreenComesFirstAndOlderPagesOnDemand) {
  history(150);
  MessageListModel model(state(), clock_, outbox_, nullptr, account_, chat(), {});
  EXPECT_EQ(model.rowCount(), MessageListModel::kFirstScreen);
  EXPECT_EQ(model.total(), 150);
  EXPECT_EQ(model.rows().first().message.text(), "m150") << "row 0 is the newest, at the bottom";
  ModelSignals signalLines(model);
  ASSERT_TRUE(model.canFetchMore({}));
  // The first screen holds rows 0 to 39 and this page adds 60, hence 40-99; the next call finds
  // only the remaining 50 and ends at 150.
  model.fetchMore({});
  EXPECT_EQ(signalLines.take(), (QStringList{"insert 40-99"}));
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 150);
  EXPECT_FALSE(model.canFetchMore({}));
}

TEST_F(MessageList, StateChangesTouchSingleRows) {
  history(100);
  MessageListModel model(state(), clock_, outbox_, nullptr, account_, chat(), {});
  model.fetchMore({});
  // Taken as an id because row numbers shift: row 5 of 100 is m95, and it becomes row 6 once a new
  // message enters at row 0.
  const QString target = idAt(model, 5);
  ModelSignals signalLines(model);

  receive(peer_, 1, "new one");
  EXPECT_EQ(signalLines.take(), (QStringList{"insert 0-0"})) << "the loaded older rows stay loaded";
  EXPECT_EQ(model.rowCount(), 101);

  await(state().receiveReaction(account_, peer_, target, "👍",
                                models::ReactionMark{.on = true, .ts = clock_.nowMs(), .op = idOf(2)}));
  EXPECT_EQ(signalLines.take(), (QStringList{"change 6"}));
  ASSERT_EQ(model.rows()[6].reactions.size(), 1);

  await(state().receiveEdit(account_, peer_, target, models::EditMark{.text = "edited", .ts = clock_.nowMs(), .op = idOf(3)}));
  EXPECT_EQ(signalLines.take(), (QStringList{"change 6"}));
  EXPECT_EQ(model.rows()[6].message.text(), "edited");

  await(state().deleteMessageLocal(account_, chat(), model.rows()[6].message));
  // 100 stored, one received and one deleted leave 100 rows.
  EXPECT_EQ(signalLines.take(), (QStringList{"remove 6-6"}));
  EXPECT_EQ(model.rowCount(), 100);

  state().markRead(*chat());
  EXPECT_EQ(signalLines.take(), QStringList()) << "a read mark changes no row";
}

TEST_F(MessageList, ANoticeThreadShowsOnlyItsOwnMessages) {
  history(3);
  // The notice is the only thing that tells these two from the first three, since both calls
  // number from 1001.
  history(2, "B1");
  MessageListModel notice(state(), clock_, outbox_, nullptr, account_, chat(), "B1");
  MessageListModel privateChat(state(), clock_, outbox_, nullptr, account_, chat(), {});
  EXPECT_EQ(notice.rowCount(), 2);
  EXPECT_EQ(privateChat.rowCount(), 3);
}

TEST_F(MessageList, AJumpLoadsTheRowsUpToItsTargetAndTintsItForAWhile) {
  history(300);
  MessageListModel model(state(), clock_, outbox_, nullptr, account_, chat(), {});
  const QString oldest = chat()->messages().first().id();
  // Asking for a row has a side effect: the rows down to the target are loaded, here all 300, so
  // the answer is usable as an index at once.
  EXPECT_EQ(model.rowOf(oldest), 299);
  EXPECT_EQ(model.rowCount(), 300);
  EXPECT_EQ(model.rowOf("no-such-id"), -1);

  ModelSignals signalLines(model);
  model.highlight(oldest);
  EXPECT_EQ(signalLines.take(), (QStringList{"change 299"}));
  EXPECT_TRUE(model.rows()[299].highlighted);
  // Stops one millisecond short of the limit, so the next step of 1 pins the exact moment the tint
  // goes. That end is reported as a second change of the same row.
  clock_.advance(MessageListModel::kHighlightMs - 1);
  EXPECT_TRUE(model.rows()[299].highlighted);
  clock_.advance(1);
  EXPECT_FALSE(model.rows()[299].highlighted);
  EXPECT_EQ(signalLines.take(), (QStringList{"change 299"}));
}

TEST_F(MessageList, RunsOfFourPicturesFoldIntoOneAlbumRowThatGrowsInPlace) {
  const ConversationPtr conversation = chat();
  // A message with no text and only the media kind set, which is enough for it to count as a
  // picture in a run.
  const auto picture = [&](int n, qint64 atMs) {
    models::Message::Fields fields = fromFriend(n, {}, atMs).fields();
    MediaInfo media;
    media.kind = "image";
    fields.media = media;
    return models::Message(fields);
  };
  const qint64 start = clock_.nowMs();
  conversation->messages().append(fromFriend(1, "before", start));
  for (int n = 2; n <= 4; ++n) conversation->messages().append(picture(n, start + n * 10'000));  // three: no album
  // The text breaks the run, so pictures 2 to 4 stay three single rows instead of joining 6 to 10.
  conversation->messages().append(fromFriend(5, "between", start + 50'000));
  for (int n = 6; n <= 10; ++n) conversation->messages().append(picture(n, start + n * 10'000));
  MessageListModel model(state(), clock_, outbox_, nullptr, account_, conversation, {});
  // Message 8 lies in the middle of the album of 6 to 10, so the divider has to be matched against
  // all its members, not only the row's key.
  model.setDividerAnchor(idOf(8));

  QStringList keys;
  for (const MessageRow& row : model.rows()) keys << row.key + (row.album.isEmpty() ? "" : QString(" x%1").arg(row.album.size()));
  EXPECT_EQ(keys, (QStringList{idOf(6) + " x5", idOf(5), idOf(4), idOf(3), idOf(2), idOf(1)}))
      << "an album is keyed by its oldest message";
  EXPECT_EQ(model.total(), 10);
  EXPECT_FALSE(model.canFetchMore({})) << "all ten messages are in the six rows";
  EXPECT_TRUE(model.rows()[0].divider) << "the divider stands above the album holding the first unread";
  EXPECT_EQ(model.rowOf(idOf(9)), 0) << "a jump to a message of an album lands on the album";
  ASSERT_NE(model.bubbleAt(0), nullptr);
  EXPECT_EQ(model.bubbleAt(0)->input().album.size(), 5);

  ModelSignals signalLines(model);
  clock_.advance(1000);
  // Ten seconds after picture 10, the same spacing as before. The oldest member is still message
  // 6, so the row keeps its key and is changed in place, not removed and inserted again.
  await(state().receiveMessage(account_, peer_, picture(11, start + 110'000), false));
  EXPECT_EQ(signalLines.take(), (QStringList{"change 0"})) << "a picture joining the album changes its row";
  EXPECT_EQ(model.rows()[0].album.size(), 6);
  EXPECT_EQ(model.bubbleAt(0)->input().album.size(), 6) << "the shown bubble gets the new picture";
}

TEST_F(MessageList, UploadRowsSitBelowTheNewestMessageTheLatestQueuedLowest) {
  history(30);
  MessageListModel model(state(), clock_, outbox_, nullptr, account_, chat(), {});
  ModelSignals signalLines(model);
  // The uploads are queued under the account's uid and the conversation's key. Filling the items
  // alone tells the model nothing; changed() makes it read them.
  outbox_.items[account_->keys.uid + "/f:S-peer"] = {{.id = "up1", .name = "a.pdf", .mime = "application/pdf"},
                                                      {.id = "up2", .name = "b.pdf", .mime = "application/pdf"}};
  outbox_.changed();
  EXPECT_EQ(signalLines.take(), (QStringList{"insert 0-1"}));
  EXPECT_EQ(model.rowCount(), 32);
  EXPECT_EQ(model.rows()[0].key, "outbox-up2");
  EXPECT_EQ(model.rows()[1].key, "outbox-up1");
  EXPECT_EQ(model.total(), 30) << "uploads are not messages";
  // The two uploads take rows 0 and 1, so the newest message moves from row 0 to row 2.
  EXPECT_EQ(model.rowOf(chat()->messages().last().id()), 2) << "a jump lands on the message's row past the uploads";

  // The first item is up1, the earlier queued, which stands at row 1; only this failed row offers
  // a menu.
  outbox_.items.begin()->first().state = media::OutboxState::failed;
  outbox_.changed();
  EXPECT_EQ(signalLines.take(), (QStringList{"change 1"}));
  ASSERT_EQ(model.outboxMenu(1).size(), 2);
  EXPECT_TRUE(model.outboxMenu(0).isEmpty());
  model.chooseOutboxMenu(1, 0);
  EXPECT_EQ(outbox_.retried, (QStringList{"up1"}));
  model.cancelUpload("up2");
  // The order matters: the retry changes up1 while it is still row 1, then cancelling up2 removes
  // row 0 and moves up1 there.
  EXPECT_EQ(signalLines.take(), (QStringList{"change 1", "remove 0-0"}));
  EXPECT_EQ(model.rows()[0].key, "outbox-up1");
}

}  // namespace
}  // namespace velaro::app::testing
