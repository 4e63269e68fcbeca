// The broadcast pane over a real application state: its header, the time
// line of records and answers, the members, private replies, the menus and
// deleting the broadcast.
#include <gtest/gtest.h>

#include "broadcast_builders.h"
#include "places/location_links.h"
#include "screens/chat/chat_page_hooks.h"
#include "support/run_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::MultiSendStatus;

// What the rows of the time line show, newest first: key, then sender,
// header, text and footer as far as given.
QStringList rowLines(const BubbleRowListModel& rows) {
  // Keys come first in each line, so an expected list pins the order of the rows as well as their
  // content.
  QStringList lines;
  for (const BubbleRow& row : rows.rows()) {
    // A row without input has no bubble content, as with an upload still in the outbox, so its key
    // stands alone, for example "outbox-up2".
    if (!row.input) {
      lines << row.key;
      continue;
    }
    QStringList parts{row.key};
    // Empty parts are dropped rather than kept as gaps, so a part's place does not tell its kind.
    // After the key, "R1 | 大家好" goes on with the text, while a friend's answer goes on with the
    // sender.
    for (const QString& part : {row.input->sender, row.input->header, row.input->message.text(), row.input->footer}) {
      if (!part.isEmpty()) parts << part;
    }
    // The alert flag is written out as a word, so a footer that counts failures but is not marked
    // as an alert fails the comparison.
    if (row.input->footerAlert) parts << "alert";
    lines << parts.join(" | ");
  }
  return lines;
}

TEST_F(BroadcastPaneTest, TheHeaderNamesTheRecipientsAndOffersDeletingOnlyWhatTheAccountHolds) {
  // This SID matches no friend. It still counts as a recipient, giving 3 人, and its name falls
  // back to 未知用户. It is added before the pane is opened, because the pane is built from
  // broadcast_.
  broadcast_.sids.append("S-gone");
  const auto pane = openBroadcast();
  EXPECT_EQ(pane->title(), "Bob、Amy、未知用户");
  EXPECT_EQ(pane->subtitle(), "3 人 · 通知");
  EXPECT_EQ(pane->tag(), "通知");
  EXPECT_FALSE(pane->canDelete()) << "a new broadcast is held only from its first send";
  // These are the two steps of hold(), taken after the pane exists to show that an open pane picks
  // the change up.
  account_->broadcasts.append(broadcast_);
  state().notifyListeners();
  EXPECT_TRUE(pane->canDelete());
  EXPECT_TRUE(pane->deleteEnabled());
  // addRecord notifies before it returns, so the running flag set on the returned reference needs
  // the second notification below to reach the pane.
  addRecord("R1", "hello", {{peer_->sid, MultiSendStatus::pending}}).running = true;
  state().notifyListeners();
  EXPECT_TRUE(pane->canDelete());
  EXPECT_FALSE(pane->deleteEnabled()) << "not while a send of it runs";
}

TEST_F(BroadcastPaneTest, TheStoreBannerShowsWhileTheStoreCannotWrite) {
  const auto pane = openBroadcast();
  EXPECT_EQ(pane->storeBanner(), "");
  // The flag is followed by a notification, as with the other direct changes to the state in these
  // tests. The pane was opened with an empty banner and has to pick the text up while open.
  state().setStoreUnwritable(true);
  state().notifyListeners();
  EXPECT_EQ(pane->storeBanner(), "本机存储空间不足或无法写入：新消息会先留在中继上，腾出空间后就能收到");
}

TEST_F(BroadcastPaneTest, TheTimeLineHoldsRecordsAnswersAndPrivateRepliesNewestFirst) {
  hold();
  const auto pane = openBroadcast();
  EXPECT_FALSE(pane->hasItems());
  EXPECT_EQ(pane->explanation(), "每人单独加密发送，对方在单独的通知会话里收到，看不到还发给了谁");
  // The builders advance the clock by a second for each item, so the five items have distinct,
  // rising times and their order is settled. One target sent and one failed gives the footer "共 2
  // 人 · 已发送 1 · 失败 1" with the alert.
  addRecord("R1", "大家好", {{peer_->sid, MultiSendStatus::sent}, {amy_->sid, MultiSendStatus::failed}});
  addThreadMessage(amy_, 1, "收到");
  // An outgoing thread message gets a header naming its recipient instead of a sender, which tells
  // a private reply from a record sent to everyone.
  addThreadMessage(amy_, 2, "谢谢 Amy", true);
  // The burn time of 10 makes the row show a placeholder, so the word "burning" must not turn up
  // in the expected lines.
  addThreadMessage(peer_, 3, "burning", false, 10);
  // While the record runs, its footer says that it is sending instead of giving counts.
  addRecord("R2", "第二条", {{peer_->sid, MultiSendStatus::pending}, {amy_->sid, MultiSendStatus::pending}})
      .running = true;
  state().notifyListeners();
  EXPECT_TRUE(pane->hasItems());
  EXPECT_EQ(rowLines(pane->messages()), (QStringList{
                                            "R2 | 第二条 | 发送中…",
                                            idOf(3) + " | Bob | 这条消息请到单聊里查看",
                                            idOf(2) + " | 回复 Amy | 谢谢 Amy",
                                            idOf(1) + " | Amy | 收到",
                                            "R1 | 大家好 | 共 2 人 · 已发送 1 · 失败 1 | alert",
                                        }));
  // Row 0 is the record R2, so row 1 is Bob's burning answer. His SID is kept although the text is
  // replaced.
  EXPECT_EQ(pane->messages().rows()[1].input->senderSid, peer_->sid);
}

TEST_F(BroadcastPaneTest, AnOwnRecordShowsWhatItsRecipientsReactedWithInTheirChats) {
  hold();
  const auto pane = openBroadcast();
  // The reference points into the account's list, so it is used before another record could be put
  // in front of this one.
  models::MultiSend& job =
      addRecord("R1", "周六见", {{peer_->sid, MultiSendStatus::sent}, {amy_->sid, MultiSendStatus::sent}});
  // Each target names the message that its recipient got in their own chat. The record's reactions
  // are gathered through these ids, one chat per recipient.
  job.targets[0].msg = "m-bob";
  job.targets[1].msg = "m-amy";
  // Applies a reaction straight to one friend's conversation without notifying. The four calls are
  // followed by a single notification, after which the pane gathers them together.
  const auto react = [&](const FriendPtr& chat, const QString& message, const QString& value,
                         const QString& sid) {
    state()
        .conversationWith(account_, chat)
        ->applyReaction(message, value, sid, {.on = true, .ts = 1, .op = "a"});
  };
  react(peer_, "m-bob", "😊", peer_->sid);
  react(peer_, "m-bob", "👍", peer_->sid);
  react(amy_, "m-amy", "👍", amy_->sid);
  react(amy_, "m-amy", "OK", account_->sid());
  state().notifyListeners();
  // The rows are read anew on each call, since a notification may rebuild them. The record is the
  // only item here, so the last row is the record.
  const auto recordReactions = [&] { return pane->messages().rows().back().input->reactions; };
  using List = models::Thread::ReactionList;
  // Bob's 😊 was applied first, yet 👍 leads, so the order does not come from the time of reacting.
  // The two 👍 from separate chats merge into one entry with both SIDs, and "OK", set by the
  // account itself, is missing.
  EXPECT_EQ(recordReactions(), (List{{"👍", {peer_->sid, amy_->sid}}, {"😊", {peer_->sid}}}))
      << "the quick reactions' order; mine left out";

  // With Bob blocked, 👍 keeps Amy alone. 😊 had no one but Bob, so the whole entry goes instead of
  // staying with an empty list.
  account_->blocked.insertOrAssign(peer_->sid, "Bob");
  state().notifyListeners();
  EXPECT_EQ(recordReactions(), (List{{"👍", {amy_->sid}}})) << "a blocked recipient's are left out";
}

TEST_F(BroadcastPaneTest, ANewBroadcastOpensThroughTheHookAndIsHeldFromItsFirstSend) {
  HomeModel home(state());
  // The pages exist before the hook is called. The call's effect is then read from home, whose
  // pane key becomes "broadcast" and "B1".
  const auto pages = std::make_unique<HomeChatPages>(home);
  chatPageHooks().showBroadcastPage(account_, broadcast_, false);
  EXPECT_EQ(home.paneKeyParts(), (QStringList{"broadcast", "B1"}));
  // The account does not hold the broadcast yet, so looking it up by id there would find nothing.
  // The recipients have to travel through this slot.
  ASSERT_TRUE(lastOpenedBroadcast().has_value()) << "the pane finds the new one there";
  EXPECT_EQ(lastOpenedBroadcast()->sids, broadcast_.sids);
  // The slot is emptied so that this broadcast does not stay behind after the check.
  lastOpenedBroadcast().reset();

  // This pane is built from broadcast_ directly and not through the hook. The account still lacks
  // the broadcast, so deleting is not offered.
  const auto pane = openBroadcast();
  EXPECT_FALSE(pane->hasItems());
  EXPECT_FALSE(pane->canDelete());
  pane->composer().textEdited("第一条");
  await(pane->composer().sendText());
  EXPECT_TRUE(pane->hasItems()) << "the first message's record replaces the explanation";
  EXPECT_TRUE(pane->canDelete());
  // The send goes on after sendText returns. finishSends checks that no record is running, not
  // that the sends succeeded, so failed targets pass here too.
  EXPECT_TRUE(finishSends());
}

TEST_F(BroadcastPaneTest, PendingUploadsOfTheBroadcastAndItsThreadsShowBelowTheItemsInsteadOfTheExplanation) {
  hold();
  const QString uid = account_->keys.uid;
  // The outbox files items under the account's uid and a scope. "/b:B1" is the broadcast itself,
  // and "/n:", a SID and ":B1" is the notice thread with that one member. The pane has to gather
  // both kinds.
  outbox_.items[uid + "/b:B1"] = {
      media::OutboxItem{.id = "up1", .name = "a.jpg", .mime = "image/jpeg", .state = media::OutboxState::uploading}};
  outbox_.items[uid + "/n:" + amy_->sid + ":B1"] = {
      media::OutboxItem{.id = "up2", .name = "b.pdf", .mime = "application/pdf", .state = media::OutboxState::failed}};
  const auto pane = openBroadcast();
  EXPECT_TRUE(pane->hasItems());
  // The rows run newest first, so uploads at the head of the list are the ones shown below the
  // messages. Upload rows have no input and appear as bare keys.
  EXPECT_EQ(rowLines(pane->messages()), (QStringList{"outbox-up2", "outbox-up1"}));
  addThreadMessage(amy_, 1, "收到");
  // The new answer lands behind both uploads, although it arrived after they were put in the
  // outbox.
  EXPECT_EQ(rowLines(pane->messages()), (QStringList{"outbox-up2", "outbox-up1", idOf(1) + " | Amy | 收到"}));
  // Row 0 is up2, the failed upload. Removing it leaves up1, which is still uploading, and the
  // answer untouched.
  pane->messages().chooseOutboxMenu(0, 1);
  EXPECT_EQ(rowLines(pane->messages()), (QStringList{"outbox-up1", idOf(1) + " | Amy | 收到"}))
      << "a failed upload's menu removes it";
}

TEST_F(BroadcastPaneTest, TheMembersAreTheRecipientsInOrderAndOnlyFriendsOpenAChat) {
  broadcast_.sids.append("S-gone");
  const auto pane = openBroadcast();
  QList<QString> opened;
  // The hooks are shared beyond this test, so they are saved here and put back at the end. The
  // replacement captures the local list by reference and would dangle if it stayed installed.
  const ChatPageHooks saved = chatPageHooks();
  chatPageHooks().showChatPage = [&](AccountPtr, FriendPtr contact, QString notice) {
    opened << contact->sid + "/" + notice;
  };
  BroadcastMemberListModel& members = pane->members();
  EXPECT_EQ(members.heading(), "成员（3）");
  QStringList lines;
  // The contact is set for friends and null for a SID that is no friend, so the suffix shows which
  // rows can open a chat.
  for (const RecipientRow& row : members.rows()) lines << row.key + " " + row.name + (row.contact ? " friend" : "");
  EXPECT_EQ(lines, (QStringList{peer_->sid + " Bob friend", amy_->sid + " Amy friend", "S-gone 未知用户"}));
  EXPECT_EQ(members.rows()[2].avatar.seed, "S-gone") << "a stranger gets the avatar of the SID";
  // Row 1 is Amy and opens her chat with an empty notice, giving her SID and a bare slash. Row 2
  // is the stranger and must add nothing.
  members.open(1);
  members.open(2);
  EXPECT_EQ(opened, (QList<QString>{amy_->sid + "/"}));
  chatPageHooks() = saved;
}

TEST_F(BroadcastPaneTest, AReplyFromAMembersMenuGoesToThemAloneAndEndsOnceSent) {
  hold();
  // With this flag the reply to Amy goes out. The next test sends the same kind of reply to Bob,
  // who has no keys, and sees it fail.
  amy_->demo = true;
  amy_->markChanged();
  addThreadMessage(amy_, 1, "收到");
  const auto pane = openBroadcast();
  EXPECT_EQ(pane->composer().hint(), "消息会发给所有人");
  // The call names the message, not the member. The pane finds Amy from the thread that the answer
  // belongs to.
  pane->runMenuKey(idOf(1), "reply");
  EXPECT_TRUE(pane->replying());
  EXPECT_EQ(pane->replyText(), "回复 Amy（只有 TA 能看到）");
  EXPECT_EQ(pane->composer().hint(), "回复 Amy");
  pane->cancelReply();
  EXPECT_FALSE(pane->replying());
  EXPECT_EQ(pane->composer().hint(), "消息会发给所有人");

  // The reply is started again because cancelling dropped the target. Without this step the text
  // would go to everyone.
  pane->runMenuKey(idOf(1), "reply");
  pane->composer().textEdited("只给你");
  await(pane->composer().sendText());
  EXPECT_FALSE(pane->replying()) << "a private reply that went out ends the reply";
  QList<models::Message> thread;
  // The friend's notice messages are read by broadcast id. The thread must hold Amy's answer and
  // the private reply, two in all.
  for (const models::Message& message : state().conversationWith(account_, amy_)->noticeMessages("B1")) thread << message;
  ASSERT_EQ(thread.size(), 2);
  EXPECT_EQ(thread.last().text(), "只给你");
  EXPECT_TRUE(account_->multiSends.isEmpty()) << "nothing went to everyone";
  // The reply is the newest item, so it is the first row. Its id is made on sending and is
  // therefore read back from the thread.
  EXPECT_EQ(rowLines(pane->messages()).first(), thread.last().id() + " | 回复 Amy | 只给你");
}

TEST_F(BroadcastPaneTest, AFailedPrivateReplyKeepsTheTargetAndATextToAllIsARecordAtOnce) {
  hold();
  addThreadMessage(peer_, 1, "收到");
  const auto pane = openBroadcast();
  pane->runMenuKey(idOf(1), "reply");
  pane->composer().textEdited("只给 Bob");
  await(pane->composer().sendText());
  // Keeping the target matters because the restored text was meant for Bob alone. If the reply
  // ended here, sending again would hand it to everyone.
  EXPECT_TRUE(pane->replying()) << "the fixture's friend has no keys: the send fails";
  EXPECT_EQ(pane->composer().text(), "只给 Bob") << "the composer restores what failed";

  // The failed reply is still aimed at Bob, so it has to be cancelled before the next text can go
  // to all recipients.
  pane->cancelReply();
  pane->composer().textEdited("给大家");
  await(pane->composer().sendText());
  ASSERT_EQ(account_->multiSends.size(), 1);
  EXPECT_EQ(account_->multiSends.front().text, "给大家");
  EXPECT_EQ(account_->multiSends.front().targets.size(), 2);
  // This is checked before finishSends, when the record exists but its sends have not been waited
  // for. A text to all leaves the composer at once, while a private reply waits for its result.
  EXPECT_EQ(pane->composer().text(), "") << "handed to the multi-send without waiting";
  EXPECT_TRUE(finishSends());
  const QList<BubbleRow>& rows = pane->messages().rows();
  // The record's id is made by the application, so its row is found by that id and not by a fixed
  // key or position.
  const auto record = std::ranges::find(rows, account_->multiSends.front().id, &BubbleRow::key);
  ASSERT_NE(record, rows.end());
  EXPECT_EQ(record->input->footer, "共 2 人 · 已发送 0 · 失败 2")
      << "the fixture has no relay: each recipient failed, shown on the record";
  EXPECT_TRUE(record->input->footerAlert);
}

TEST_F(BroadcastPaneTest, APickedPlaceGoesToEveryoneAsOneRecordWithItsWebLink) {
  hold();
  // The pane gets a pointer to the picker. Declared before the pane, the picker is destroyed after
  // it.
  HeldPlace picker;
  picker.place = LocationInfo{.lat = 39.9087, .lng = 116.3975, .accuracy = 0, .name = "天安门", .addr = {}};
  const auto pane = openBroadcast(&picker);
  pane->composer().runAttachEntry("location");
  // Choosing the entry returns before the place has been picked and handed on, so the test waits
  // for the record to appear.
  ASSERT_TRUE(velaro::testing::runUntil([&] { return !account_->multiSends.isEmpty(); }));
  const models::MultiSend& record = account_->multiSends.front();
  ASSERT_TRUE(record.loc);
  EXPECT_EQ(record.loc->name, "天安门");
  // The expected link is computed from the stored place and the settings in force, so the text and
  // the place of the record must agree.
  EXPECT_EQ(record.text, locationFallbackUrl(*record.loc, state().periphery().locationSettings()));
  EXPECT_EQ(record.targets.size(), 2);
  EXPECT_TRUE(finishSends()) << "a run left in its pause would outlive the test";
}

TEST_F(BroadcastPaneTest, ABatchTakesTenFilesAndGoesToTheBroadcastOrAtOnceToTheMemberReplied) {
  hold();
  addThreadMessage(amy_, 1, "收到");
  const auto pane = openBroadcast();
  // Builds picked files whose content is read later through a coroutine. The size of 3 matches the
  // three bytes of "jpg".
  const auto picked = [](int count) {
    QList<media::PickedMedia> files;
    for (int i = 0; i < count; ++i) {
      files.append({.name = QString("p%1.jpg").arg(i), .size = 3, .read = []() -> QCoro::Task<QByteArray> {
                      co_return QByteArray("jpg");
                    }});
    }
    return files;
  };
  const QString uid = account_->keys.uid;
  // Of the 12 files the first limit check keeps 10. The other two are dropped with a message, and
  // the batch is not refused as a whole.
  await(pane->composer().sendMedia(picked(12)));
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"最多选择 10 项"});
  EXPECT_EQ(state().outbox().itemsFor(uid + "/b:B1").size(), 10);

  pane->runMenuKey(idOf(1), "reply");
  await(pane->composer().sendMedia(picked(2)));
  // A text reply ends once it is sent, but a batch does not wait for its uploads. The two files
  // are already filed under Amy's thread, so ending the reply cannot redirect them.
  EXPECT_FALSE(pane->replying()) << "a private batch ends the reply at once";
  EXPECT_EQ(state().outbox().itemsFor(uid + "/n:" + amy_->sid + ":B1").size(), 2);
  // The broadcast's own count stays at 10, which shows that the private files were not sent to
  // everyone as well.
  EXPECT_EQ(state().outbox().itemsFor(uid + "/b:B1").size(), 10);
}

TEST_F(BroadcastPaneTest, TheViewerShowsTheTimeLinesPicturesAndDeletesNothing) {
  hold();
  MediaInfo picture;
  picture.kind = "image";
  // The picture is set after addRecord has notified. No further notification is needed, as the
  // pane is opened later.
  addRecord("R1", "", {{peer_->sid, MultiSendStatus::sent}}).media = picture;
  // Adds an answer with a picture, which addThreadMessage has no parameter for. It does not
  // notify, and the pane is opened after the items are in place.
  const auto answer = [&](const FriendPtr& contact, int n, std::int64_t burnTtl) {
    clock_.advance(1000);
    state().conversationWith(account_, contact)->messages().append(models::Message(models::Message::Fields{
        .id = idOf(n), .at = now(), .media = picture, .burnTtl = burnTtl, .notice = "B1"}));
  };
  answer(amy_, 1, 0);
  answer(peer_, 2, 10);
  addThreadMessage(amy_, 3, "no picture");
  const auto pane = openBroadcast();
  await(pane->actions().openMedia(idOf(1)));
  ASSERT_TRUE(viewer_.shown.has_value());
  // Four items exist, but one burns and one has no picture, which leaves two. They run oldest
  // first, the reverse of the pane's rows, so entry 0 is the record and entry 1 is Amy's answer.
  EXPECT_EQ(viewer_.shownIds(), (QList<QString>{"R1", idOf(1)})) << "a burning answer stays out";
  EXPECT_EQ(viewer_.shown->entries[1].sender, "Amy");
  const ViewerActions& actions = viewer_.shown->actions;
  // The remove action is an empty function, and a viewer must test it before calling.
  EXPECT_FALSE(actions.remove) << "nothing of the time line is deleted one by one";
  await(actions.reply(viewer_.shown->entries[0].message));
  EXPECT_FALSE(pane->replying()) << "a record has no one to reply to";
  await(actions.reply(viewer_.shown->entries[1].message));
  EXPECT_EQ(pane->replyText(), "回复 Amy（只有 TA 能看到）");
  // The record gives no value at all, while the answer gives false, meaning that it is not a
  // favourite yet. The two results must not be treated alike.
  EXPECT_EQ(actions.isFavorited(viewer_.shown->entries[0].message), std::nullopt);
  EXPECT_EQ(actions.isFavorited(viewer_.shown->entries[1].message), false);
}

TEST_F(BroadcastPaneTest, MenusOfferWhatEachKindOfItemAllows) {
  hold();
  addRecord("R1", "大家好", {{peer_->sid, MultiSendStatus::sent}});
  addThreadMessage(amy_, 1, "收到");
  addThreadMessage(amy_, 2, "谢谢", true);
  addThreadMessage(peer_, 3, "burning", false, 10);
  const auto pane = openBroadcast();
  struct Case {
    QString key;
    QStringList ids;
    bool reactions;
  };
  const Case cases[] = {
      {"R1", {"copy", "forward", "favorite", "detail"}, false},
      {idOf(1), {"reply", "chat", "copy", "forward", "favorite"}, true},
      {idOf(2), {"copy", "forward", "favorite"}, true},
      // Read in the chat only: its placeholder is copied and kept, the message never forwarded.
      {idOf(3), {"reply", "chat", "copy", "favorite"}, true},
  };
  for (const Case& test : cases) {
    const MessageOptions options = pane->menuOf(test.key);
    EXPECT_EQ(options.ids(), test.ids) << test.key.toStdString();
    // The record has no single message to react to, so its reactions are empty. The three thread
    // messages have them, the burning one included.
    EXPECT_EQ(!options.reactions.isEmpty(), test.reactions) << test.key.toStdString();
  }
  // A tap on a reaction chip toggles it on the member's message; records take none.
  amy_->demo = true;
  amy_->markChanged();
  // Amy's own reaction puts the chip on the bubble, so the tap below adds the account's reaction
  // to an existing one.
  state().conversationWith(account_, amy_)->applyReaction(idOf(1), "👍", amy_->sid, {.on = true, .ts = 1, .op = "x"});
  state().notifyListeners();
  // The rows are messages 3, 2 and 1 and then R1, newest first, so index 2 is Amy's first answer.
  // The id is checked as well, in case the order changes.
  MessageBubbleModel* answer = pane->messages().bubbleAt(2);
  ASSERT_NE(answer, nullptr);
  ASSERT_EQ(answer->messageId(), idOf(1));
  answer->tapReaction("👍");
  // The tap takes effect later, so the menu is asked again until the reaction counts as the
  // account's own.
  EXPECT_TRUE(ChatTest::until([&] { return pane->menuOf(idOf(1)).mine.contains("👍"); }));
  // A right click shows the reactions with the entries, the hover bar's "more" the entries alone.
  menus_.answers = {QString("reply"), std::nullopt};
  answer->menuAt(5, 5);
  answer->more(5, 5, 36, 32);
  ASSERT_TRUE(ChatTest::until([&] { return menus_.calls.size() == 2; }));
  EXPECT_EQ(menus_.calls[0].kind, "message");
  EXPECT_EQ(menus_.calls[0].ids, pane->menuOf(idOf(1)).ids());
  EXPECT_FALSE(menus_.calls[0].reactions.isEmpty());
  EXPECT_EQ(menus_.calls[1].kind, "actions");
  EXPECT_TRUE(pane->replying()) << "the menu's answer runs on the answer's item";
  pane->runMenuKey("R1", "copy");
  EXPECT_EQ(clipboard_.text(), "大家好");
  pane->runMenuKey(idOf(3), "copy");
  EXPECT_TRUE(ChatTest::until([&] { return clipboard_.text() == "这条消息请到单聊里查看"; })) << "never what burns";
  // A record is a favourite of the broadcast, and taken out again.
  pane->runMenuKey("R1", "favorite");
  ASSERT_TRUE(ChatTest::until([&] { return account_->favorites.size() == 1; }));
  EXPECT_EQ(account_->favorites[0].source->chatKind, models::FavChatKind::broadcast);
  // The menu is worked out from the current favourites on each call, so the same record now offers
  // the opposite entry.
  EXPECT_TRUE(pane->menuOf("R1").has("unfavorite"));
  pane->runMenuKey("R1", "unfavorite");
  EXPECT_TRUE(ChatTest::until([&] { return account_->favorites.isEmpty(); }));
  QList<QString> opened;
  const ChatPageHooks saved = chatPageHooks();
  chatPageHooks().showChatPage = [&](AccountPtr, FriendPtr contact, QString) { opened << contact->sid; };
  pane->runMenuKey(idOf(1), "chat");
  EXPECT_EQ(opened, (QList<QString>{amy_->sid}));
  chatPageHooks() = saved;
  // "detail" is offered for records and not for thread messages. It opens the same panel as a tap
  // on the record's footer.
  pane->runMenuKey("R1", "detail");
  EXPECT_EQ(pane->panel(), "detail");
}

TEST_F(BroadcastPaneTest, TheInfoButtonShowsTheMembersAndClosesAnyPanel) {
  hold();
  addRecord("R1", "大家好", {{peer_->sid, MultiSendStatus::sent}});
  const auto pane = openBroadcast();
  struct Step {
    const char* what;
    std::function<void()> act;
    QString panel;
  };
  // The steps share one pane and build on each other, so their order matters. The second "info"
  // closes because the first one opened, and the last step needs the details left open by the one
  // before it.
  const Step steps[] = {
      {"info opens the members", [&] { pane->toggleInfo(); }, "members"},
      {"info closes them", [&] { pane->toggleInfo(); }, ""},
      {"a footer tap shows the details", [&] { pane->openRecord("R1"); }, "detail"},
      {"info closes the details, not switching to the members", [&] { pane->toggleInfo(); }, ""},
      {"details replace the members", [&] { pane->toggleInfo(); pane->openRecord("R1"); }, "detail"},
      {"the details' close button empties the panel", [&] { pane->detail()->close(); }, ""},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(pane->panel(), step.panel) << step.what;
    // The detail model exists exactly while its panel is shown, so it is null with the members
    // open too.
    EXPECT_EQ(pane->detail() != nullptr, step.panel == "detail") << step.what;
  }
}

TEST_F(BroadcastPaneTest, DeletingTheBroadcastAsksThenClosesThePaneAndADeletionElsewhereLeavesItOpen) {
  hold();
  addRecord("R1", "大家好", {{peer_->sid, MultiSendStatus::sent}});
  addThreadMessage(amy_, 1, "收到");
  {
    const auto pane = openBroadcast();
    // The answers are taken in turn: the first question is declined and changes nothing, the
    // second is accepted.
    ui_.confirmAnswers = {false, true};
    await(pane->actions().deleteBroadcast());
    EXPECT_EQ(account_->broadcasts.size(), 1) << "declined";
    await(pane->actions().deleteBroadcast());
    ASSERT_EQ(ui_.confirms.size(), 2);
    EXPECT_EQ(ui_.confirms[0].title, "删除通知");
    EXPECT_EQ(ui_.confirms[0].content, "只删除本机的通知会话和发送记录，已经发出的消息不受影响");
    EXPECT_EQ(ui_.confirms[0].confirmLabel, "删除");
    EXPECT_TRUE(ui_.confirms[0].destructive);
    EXPECT_TRUE(account_->broadcasts.isEmpty());
    // The send records go with the broadcast and do not stay behind in the account.
    EXPECT_TRUE(account_->multiSends.isEmpty());
    EXPECT_EQ(closed_, 1);
  }
  // The first pane is gone with its block. The broadcast is put back so that a second pane can
  // watch it being deleted.
  hold();
  const auto pane = openBroadcast();
  EXPECT_TRUE(pane->canDelete());
  state().deleteBroadcast(account_, "B1");
  EXPECT_FALSE(pane->canDelete()) << "deleted from the chat list: the pane stays without the action";
  // The count is still 1 from the first pane. The close callback belongs to the pane's own delete
  // action, not to the broadcast's disappearance.
  EXPECT_EQ(closed_, 1);
}

TEST_F(BroadcastPaneTest, AShownBroadcastIsMarkedReadAfterTheFrame) {
  hold();
  addThreadMessage(amy_, 1, "收到");
  const ConversationPtr conversation = state().conversationWith(account_, amy_);
  // The unread count is set by hand on the friend's conversation. The broadcast's count is derived
  // from there, by broadcast id.
  conversation->noticeUnread.insertOrAssign("B1", 2);
  const auto pane = openBroadcast();
  EXPECT_EQ(AppState::broadcastUnread(*account_, "B1"), 2) << "not inside the opening itself";
  // Advancing by zero moves no time but runs what is already due, which includes the deferred
  // marking as read.
  clock_.advance(0);
  EXPECT_EQ(AppState::broadcastUnread(*account_, "B1"), 0);
}

}  // namespace
}  // namespace velaro::app::testing
