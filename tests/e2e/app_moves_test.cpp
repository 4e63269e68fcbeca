/*
 * Moves accounts from one data folder to another and chats from one sub-account to another, then
 * checks what each side holds in memory and after a restart. A move starts with startMove, whose
 * ticket carries the code; the receiving side opens it, imports the document and clears the file,
 * after which checkMoved returns true on the old side and its accounts count as in use elsewhere.
 * In these tests the identities on both sides come from the same words. The chat tests write their
 * messages locally through localChat and add, and find them with chatOf.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "app/support/scripted_files.h"
#include "app_state_e2e.h"
#include "bindings/account.h"
#include "moves/account_export.h"
#include "runtime/errors.h"
#include "runtime/uuid_v7.h"
#include "screens/account/account_moves.h"
#include "screens/account/move_in_model.h"
#include "screens/account/move_out_flow.h"
#include "screens/home/home_model.h"
#include "screens/scripted_ui_host.h"
#include "services/messaging/messenger.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

// Moving accounts between two data folders through the real relay, and chat
// backups between sub-accounts of one identity on the real store.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

class AppMovesE2E : public AppStateE2E {
 protected:
  AccountPtr registered(Side& side, const QList<QString>& words, const QString& username) {
    // A side that already has an identity keeps it and the words are ignored, so a second call
    // adds another sub-account to the same identity; the backup tests rely on this.
    const MasterPtr identity = side->master() ? side->master() : await(side->addMaster(words, side.name));
    const AppState::AddSubResult added = await(side->addSubAccount(identity, {}, username, {}));
    EXPECT_TRUE(waitFor([&] { return side->messenger()->isConnected(identity->id); }))
        << side.name.toStdString();
    return added.account;
  }

  // A chat with a friend that never answers, its messages written to the log.
  ConversationPtr localChat(Side& side, const AccountPtr& account, const QString& sid,
                            const QStringList& texts) {
    // Put straight into the friends list, with no request through the relay. The username is the
    // SID in lower case, so SFRIEND2 becomes sfriend2, the name its backup thread shows later.
    auto contact = std::make_shared<models::Friend>(sid);
    contact->username = sid.toLower();
    account->friends.append(contact);
    const ConversationPtr conversation = side->conversationWith(account, contact);
    for (const QString& text : texts) add(side, account, conversation, {.text = text});
    await(side->flush());
    return conversation;
  }

  void add(Side& side, const AccountPtr& account, const ThreadPtr& thread, models::Message::Fields fields) {
    // The clock is stepped first, so each message gets a later millisecond than the one before,
    // both in its id, which begins with that time, and in at.
    clock_.advance(1);
    fields.id = app::uuidV7(clock_.nowMs());
    fields.at = models::timeFromMilliseconds(clock_.nowMs());
    models::Message message(std::move(fields));
    thread->messages().append(message);
    await(side->persist(account, thread, message));
  }

  static QStringList textsOf(const QList<models::Message>& messages) {
    QStringList texts;
    for (const models::Message& message : messages) texts.append(message.text());
    return texts;
  }

  static ConversationPtr chatOf(const AccountPtr& account, const QString& sid) {
    for (const ConversationPtr& conversation : account->conversations) {
      if (conversation->peer->sid == sid) return conversation;
    }
    return nullptr;
  }

  // The whole move from one side's identity to the other's, file cleared.
  AccountImportResult move(Side& from, const MasterPtr& source, Side& to, const MasterPtr& target) {
    const MoveTicket ticket = await(from->startMove(source));
    const models::Json document = await(to->openMoveCode(target, ticket.code));
    const AccountImportResult result = await(to->importAccounts(target, document));
    await(to->clearMoveFile(target, ticket.code, document));
    // Holds only after the other side has taken the accounts over; asked right after startMove, it
    // answers false.
    EXPECT_TRUE(await(from->checkMoved(ticket)));
    await(from->endMove(ticket));
    return result;
  }

  static QString failureOf(QCoro::Task<models::Json> task) {
    try {
      await(std::move(task));
    } catch (const BindingsFailure& failure) {
      return failure.message();
    }
    // Returned when nothing was thrown, so a code that opens against expectation shows up in the
    // comparison. Other exception types pass through.
    return QStringLiteral("opened");
  }

  QStringList logFiles(const Side& side, const QString& identity) const {
    // entryList sorts by name unless told otherwise, so two calls over the same files give equal
    // lists.
    return QDir(side.store->identityDir(identity)).entryList({QStringLiteral("msg_*.log")}, QDir::Files);
  }
};

TEST_F(AppMovesE2E, AMoveTakesTheAccountsToTheNewDeviceAndTheOldOneSeesThemMoved) {
  Side& old = newSide("old");
  Side& fresh = newSide("new");
  const QList<QString> words = generateMnemonic();
  const AccountPtr moving = registered(old, words, "dora");
  // The same name with a secret gives a second account under the same SID, so the move has two
  // accounts to carry and one SID to take over.
  const AccountPtr secondOfSid =
      await(old->addSubAccount(old->master(), {}, "dora", "correct horse 1")).account;
  ASSERT_EQ(secondOfSid->sid(), moving->sid());
  const MasterPtr arrival = await(fresh->addMaster(words, "new"));

  const MoveTicket ticket = await(old->startMove(old->master()));
  EXPECT_TRUE(ticket.code.startsWith(QStringLiteral("ZVQ-MOVE-2:https://"))) << ticket.code.toStdString();
  EXPECT_EQ(ticket.mover, moving);
  EXPECT_EQ(ticket.accounts, (QList<AccountPtr>{moving, secondOfSid}));
  // expiresAt counts seconds and the clock milliseconds, hence the division.
  EXPECT_GT(ticket.expiresAt, clock_.nowMs() / 1000);
  EXPECT_FALSE(await(old->checkMoved(ticket)));

  const models::Json document = await(fresh->openMoveCode(arrival, ticket.code));
  const AccountExportCounts counts = accountExportCounts(document);
  EXPECT_EQ(counts.accounts, 2);
  EXPECT_EQ(document["mover"], moving->sid().toStdString());

  const AccountImportResult result = await(fresh->importAccounts(arrival, document));
  EXPECT_EQ(result.imported, 2);
  EXPECT_EQ(result.skipped, 0);
  EXPECT_EQ(result.failed, 0);
  ASSERT_EQ(arrival->subs.size(), 2);
  const AccountPtr arrived = arrival->subs.first();
  EXPECT_EQ(arrived->keys.uid, moving->keys.uid);
  ASSERT_TRUE(arrived->device());
  // The device key moves along with the account: the new device goes on with the old key and
  // brings none of its own.
  EXPECT_EQ(arrived->device()->dk_pub, moving->device()->dk_pub);
  EXPECT_FALSE(arrived->inUseElsewhere());
  EXPECT_EQ(fresh->current(), arrived);
  EXPECT_TRUE(waitFor([&] { return fresh->messenger()->isConnected(arrival->id); }));

  await(fresh->clearMoveFile(arrival, ticket.code, document));
  EXPECT_TRUE(await(old->checkMoved(ticket)));
  EXPECT_TRUE(moving->inUseElsewhere());
  EXPECT_TRUE(secondOfSid->inUseElsewhere());
  // Clearing used the code up. The text tells the user that the QR code is no longer valid and
  // should be refreshed on the old device.
  EXPECT_EQ(failureOf(fresh->openMoveCode(arrival, ticket.code)), "二维码已失效，请在旧设备上刷新");
  await(old->endMove(ticket));

  restart(fresh);
  ASSERT_EQ(fresh->masters().size(), 1);
  ASSERT_EQ(fresh->masters().first()->subs.size(), 2);
  EXPECT_TRUE(fresh->masters().first()->subs.first()->device());
}

TEST_F(AppMovesE2E, TheMovePagesCarryTheAccountsAndTheOldPageSeesThemTakenOver) {
  Side& old = newSide("old");
  Side& fresh = newSide("new");
  const QList<QString> words = generateMnemonic();
  const AccountPtr moving = registered(old, words, "ivy");
  const MasterPtr arrival = await(fresh->addMaster(words, "new"));
  StateAccountMoves oldMoves(*old);
  StateAccountMoves freshMoves(*fresh);
  ScriptedUiHost oldUi;
  ScriptedUiHost freshUi;
  // Shared by both flows: copyCode puts the code in and paste takes it out.
  MemoryClipboard clipboard;
  HomeModel freshHome(*fresh);
  freshHome.open({QStringLiteral("settings"), QStringLiteral("move")});

  MoveOutFlow out(oldMoves, clock_, oldUi, clipboard, old->master());
  // Preparing runs on after the constructor returns. Waiting for any other phase first lets a
  // failed start be reported with its text instead of a bare timeout.
  ASSERT_TRUE(waitFor([&] { return out.phase() != MoveOutFlow::Phase::preparing; }));
  ASSERT_EQ(out.phase(), MoveOutFlow::Phase::waiting) << out.failureText().toStdString();
  out.copyCode();

  MoveInModel in(freshMoves, freshUi, clipboard, closingPane(freshHome), arrival);
  // Set before paste, which asks for a confirmation on its way to the import.
  freshUi.confirmAnswers = {true};
  in.paste();
  ASSERT_TRUE(waitFor([&] { return !in.busy(); }));
  EXPECT_EQ(freshUi.snackTexts(), QStringList{QStringLiteral("已导入 1 个账号")});
  ASSERT_EQ(arrival->subs.size(), 1);
  EXPECT_EQ(arrival->subs.first()->keys.uid, moving->keys.uid);
  EXPECT_TRUE(freshHome.paneKey().isEmpty()) << "the pane returns to its placeholder";

  // The flow takes its time from the test's clock, so one step of kCheckMs brings the next check
  // without a real wait of that length.
  clock_.advance(MoveOutFlow::kCheckMs);
  EXPECT_TRUE(waitFor([&] { return out.phase() == MoveOutFlow::Phase::done; }));
  EXPECT_TRUE(moving->inUseElsewhere());
}

TEST_F(AppMovesE2E, ImportingBackOntoTheOldDeviceReplacesTheAccountsAndKeepsTheirChats) {
  Side& old = newSide("old");
  Side& fresh = newSide("new");
  const QList<QString> words = generateMnemonic();
  const AccountPtr account = registered(old, words, "erin");
  localChat(old, account, QStringLiteral("SFRIEND1"), {"one", "two"});
  const MasterPtr arrival = await(fresh->addMaster(words, "new"));
  EXPECT_EQ(move(old, old->master(), fresh, arrival).imported, 1);
  EXPECT_TRUE(account->inUseElsewhere());
  const AccountPtr arrived = arrival->subs.first();
  // Friends travel with the account, chats do not. The new device never holds a conversation, so
  // the chat found after the way back can only come from the old device's own store.
  ASSERT_EQ(arrived->friends.size(), 1);
  EXPECT_TRUE(arrived->conversations.isEmpty()) << "chats stay on the old device";

  const AccountImportResult back = move(fresh, arrival, old, old->master());
  EXPECT_EQ(back.imported, 1);
  EXPECT_EQ(back.friends, 1);
  ASSERT_EQ(old->master()->subs.size(), 1);
  const AccountPtr returned = old->master()->subs.first();
  // The import puts a new object in place of the old account, so account is stale from here on,
  // while returned carries the chats.
  EXPECT_NE(returned, account);
  EXPECT_FALSE(returned->inUseElsewhere());
  EXPECT_EQ(old->current(), returned);
  ASSERT_TRUE(chatOf(returned, "SFRIEND1"));
  EXPECT_EQ(textsOf(chatOf(returned, "SFRIEND1")->messages()), (QStringList{"one", "two"}));

  restart(old);
  const AccountPtr loaded = old->masters().first()->subs.first();
  ASSERT_TRUE(chatOf(loaded, "SFRIEND1"));
  EXPECT_EQ(textsOf(chatOf(loaded, "SFRIEND1")->messages()), (QStringList{"one", "two"}));
  EXPECT_FALSE(loaded->inUseElsewhere());
}

TEST_F(AppMovesE2E, ATakeoverRefusedForAnotherDeviceKeyCountsAsFailedAndLeavesNoState) {
  Side& old = newSide("old");
  Side& fresh = newSide("new");
  Side& third = newSide("third");
  const QList<QString> words = generateMnemonic();
  const AccountPtr moving = registered(old, words, "hal");
  const MasterPtr arrival = await(fresh->addMaster(words, "new"));
  const MoveTicket ticket = await(old->startMove(old->master()));
  // Opened before the third device registers, so the document still carries the key that held the
  // SID until then.
  const models::Json document = await(fresh->openMoveCode(arrival, ticket.code));
  // Meanwhile another device registers keys of its own for the SID.
  const AccountPtr rival = registered(third, words, "hal");
  ASSERT_EQ(rival->sid(), moving->sid());
  ASSERT_NE(rival->device()->dk_pub, moving->device()->dk_pub);

  const AccountImportResult result = await(fresh->importAccounts(arrival, document));
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(result.imported, 0);
  // A failed account leaves neither a sub-account nor an entry in sids, so the identity looks as
  // it did before the import.
  EXPECT_TRUE(arrival->subs.isEmpty());
  EXPECT_FALSE(arrival->sids.contains(moving->sid()));
  await(old->endMove(ticket));
}

TEST_F(AppMovesE2E, ABackupMovesTheChatAndItsDeletionRemovesTheLog) {
  Side& side = newSide("solo");
  const QList<QString> words = generateMnemonic();
  const AccountPtr source = registered(side, words, "fay");
  const AccountPtr target = registered(side, words, "fay-archive");
  const ConversationPtr chat = localChat(side, source, QStringLiteral("SFRIEND2"), {"a", "b", "c"});
  // This system line and the next message with its burnTtl are left out of the backup, so 3 of the
  // 5 messages move and these two stay in the source chat.
  add(side, source, chat, {.text = "joined", .system = true});
  add(side, source, chat, {.text = "gone soon", .burnTtl = 30});
  const QStringList logsBefore = logFiles(side, side->master()->id);

  EXPECT_EQ(await(side->backupChats(source, target, {chat})), 3);
  EXPECT_EQ(textsOf(chat->messages()), (QStringList{"joined", "gone soon"}));
  ASSERT_EQ(target->backups.size(), 1u);
  const QString backupId = target->backups.front().id;
  EXPECT_EQ(target->backups.front().threads.first().count, 3);
  EXPECT_EQ(target->backups.front().threads.first().name, "sfriend2");
  // The backup adds one log of its own, while the source keeps its log under the same name.
  EXPECT_EQ(logFiles(side, side->master()->id).size(), logsBefore.size() + 1);

  restart(side);
  const MasterPtr identity = side->masters().first();
  const AccountPtr loadedSource = identity->subs[0];
  const AccountPtr loadedTarget = identity->subs[1];
  EXPECT_EQ(textsOf(chatOf(loadedSource, "SFRIEND2")->messages()), (QStringList{"joined", "gone soon"}));
  EXPECT_EQ(textsOf(await(side->backupMessages(loadedTarget, backupId, "SFRIEND2"))),
            (QStringList{"a", "b", "c"}));

  await(side->deleteBackupThread(loadedTarget, backupId, "SFRIEND2"));
  EXPECT_TRUE(loadedTarget->backups.empty()) << "the last thread takes its backup along";
  // Same names as before the backup: only the backup's log is gone.
  EXPECT_EQ(logFiles(side, identity->id), logsBefore);
  restart(side);
  EXPECT_TRUE(side->masters().first()->subs[1]->backups.empty());
}

TEST_F(AppMovesE2E, ABackupCutShortByAFailedRewriteIsFinishedAtTheNextStart) {
  Side& side = newSide("solo");
  const QList<QString> words = generateMnemonic();
  const AccountPtr source = registered(side, words, "gus");
  const AccountPtr target = registered(side, words, "gus-archive");
  const ConversationPtr chat = localChat(side, source, QStringLiteral("SFRIEND3"), {"a", "b"});
  const QStringList sourceLogs = logFiles(side, side->master()->id);
  ASSERT_EQ(sourceLogs.size(), 1);
  // The source's log cannot be replaced: the run stops after the messages reached the backup.
  const QString blocker = side.store->identityDir(side->master()->id) + QLatin1Char('/') + sourceLogs.first() +
                          QStringLiteral(".tmp");
  // A folder with the .tmp name keeps the rewrite from creating its file there, so the run throws.
  ASSERT_TRUE(QDir().mkdir(blocker));
  EXPECT_ANY_THROW(await(side->backupChats(source, target, {chat})));
  // Has to be gone before the restart, where the rewrite is tried again.
  ASSERT_TRUE(QDir().rmdir(blocker));

  restart(side);
  MasterPtr identity = side->masters().first();
  const QString backupId = identity->subs[1]->backups.front().id;
  // The source is empty and the backup has both messages: the next start finished the removal,
  // with neither lost nor kept twice.
  EXPECT_TRUE(textsOf(chatOf(identity->subs[0], "SFRIEND3")->messages()).isEmpty());
  EXPECT_EQ(textsOf(await(side->backupMessages(identity->subs[1], backupId, "SFRIEND3"))),
            (QStringList{"a", "b"}));

  // Resumed: a later run goes on in the same backup.
  add(side, identity->subs[0], chatOf(identity->subs[0], "SFRIEND3"), {.text = "c"});
  // Counts this run only: one message joins the two already there, so the backup, still under the
  // same id, ends with 3.
  EXPECT_EQ(
      await(side->backupChats(identity->subs[0], identity->subs[1], {chatOf(identity->subs[0], "SFRIEND3")})),
      1);
  restart(side);
  identity = side->masters().first();
  EXPECT_TRUE(textsOf(chatOf(identity->subs[0], "SFRIEND3")->messages()).isEmpty());
  ASSERT_EQ(identity->subs[1]->backups.size(), 1u);
  EXPECT_EQ(identity->subs[1]->backups.front().id, backupId);
  EXPECT_EQ(textsOf(await(side->backupMessages(identity->subs[1], backupId, "SFRIEND3"))),
            (QStringList{"a", "b", "c"}));
  EXPECT_EQ(identity->subs[1]->backups.front().threads.first().count, 3);
}

}  // namespace
}  // namespace velaro::app::testing
