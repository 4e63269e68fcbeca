/*
 * Runs chat backups from one account to another and checks what both ends hold afterwards. The
 * fixture gives one identity a source and a target account. Tests log messages in a chat of the
 * source, call backupChats, which returns how many messages it took, and read the backup record on
 * the target. Messages that were taken leave the source chat, so their texts are read back from
 * the backup's own log. The last two tests follow cached blobs through deletions, where a blob has
 * to outlive whatever still refers to it.
 */
#include <gtest/gtest.h>

#include "app_state_fixture.h"
#include "runtime/errors.h"

// The rules of chat backups over the real store: what is taken, how chats
// are named, runs that follow each other, and what a deletion leaves.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class BackupsTest : public AppStateTest {
 protected:
  BackupsTest() {
    identity = addIdentity(QStringLiteral("id-backups"));
    // The order matters: after a restart the source is found as subs[0] and the target as subs[1].
    source = addAccount(*identity, QStringLiteral("src"));
    target = addAccount(*identity, QStringLiteral("dst"));
  }

  models::Message add(const AccountPtr& account, const ThreadPtr& thread, models::Message::Fields fields) {
    return addLoggedMessage(account, thread, std::move(fields));
  }

  ConversationPtr chatWith(const QString& sid) {
    return state().conversationWith(source, addFriend(*source, sid));
  }

  static QStringList textsOf(const QList<models::Message>& messages) {
    QStringList texts;
    for (const models::Message& message : messages) texts.append(message.text());
    return texts;
  }

  static MediaInfo media(const QString& url) {
    MediaInfo info;
    info.url = url;
    // Matches the four bytes of "blob" that the tests save under these URLs.
    info.ct_size = 4;
    return info;
  }

  // Gives the text of the refusal, or "none" if the backup was accepted, so an unexpected success
  // shows up as a wrong text. The chat list is empty because the choice of accounts alone must
  // decide.
  QString refusal(const AccountPtr& from, const AccountPtr& to) {
    try {
      await(state().backupChats(from, to, {}));
    } catch (const StateError& error) {
      return error.message();
    }
    return QStringLiteral("none");
  }

  MasterPtr identity;
  AccountPtr source;
  AccountPtr target;
};

TEST_F(BackupsTest, GoesOnlyToAnotherAccountOfTheSameIdentity) {
  const MasterPtr other = addIdentity(QStringLiteral("id-other"));
  const AccountPtr stranger = addAccount(*other, QStringLiteral("far"));
  EXPECT_EQ(refusal(source, stranger), "只能备份到同一身份下的另一个账号");
  EXPECT_EQ(refusal(source, source), "只能备份到同一身份下的另一个账号");
  EXPECT_TRUE(stranger->backups.empty());

  // A closed account remains a valid target. The source is never offered to itself, and the
  // stranger, alone in its identity, has no target.
  target->closed = true;
  EXPECT_EQ(state().backupTargets(source), (QList<AccountPtr>{target}));
  EXPECT_TRUE(state().backupTargets(stranger).isEmpty());
}

TEST_F(BackupsTest, AChatWithNothingToTakeIsLeftAsItIs) {
  const ConversationPtr chat = chatWith(QStringLiteral("S-f1"));
  // Each message has one property that keeps it out of a backup: a system note, recalled, on a
  // burn timer, already burned, or sealed.
  add(source, chat, {.text = "note", .system = true});
  add(source, chat, {.text = "recalled", .recalled = true});
  add(source, chat, {.text = "burning", .burnTtl = 10});
  add(source, chat, {.text = "burned", .burned = models::BurnEnd{}});
  add(source, chat, {.text = "sealed", .sealed = QByteArray("pin")});
  // Rewriting the log would change the chat's key, so an equal key afterwards shows that the log
  // was left alone.
  const QByteArray keyBefore = chat->hk->view().toByteArray();

  EXPECT_EQ(await(state().backupChats(source, target, {chat})), 0);
  EXPECT_EQ(chat->messages().size(), 5);
  EXPECT_EQ(chat->hk->view().toByteArray(), keyBefore) << "the chat's log was not rewritten";
  // The run still leaves a backup record, though one without threads.
  ASSERT_EQ(target->backups.size(), 1u);
  EXPECT_TRUE(target->backups.front().threads.isEmpty());
}

TEST_F(BackupsTest, ALaterRunAddsOnlyWhatArrivedAndRefreshesTheNames) {
  const ConversationPtr chat = chatWith(QStringLiteral("S-f1"));
  chat->peer->username = QStringLiteral("fi");
  add(source, chat, {.text = "a"});
  add(source, chat, {.text = "b"});
  // The pin belongs to a message that is about to be taken, so it has to go along with it.
  chat->pins.insertOrAssign(chat->messages().first().id(),
                            models::PinMark{.on = true, .ts = 1, .op = "x", .by = "S-f1"});
  EXPECT_EQ(await(state().backupChats(source, target, {chat})), 2);
  EXPECT_TRUE(chat->messages().isEmpty());
  EXPECT_TRUE(chat->pins.isEmpty());
  // Copied, to show that the second run adds to this backup instead of starting another.
  const QString backupId = target->backups.front().id;
  EXPECT_EQ(target->backups.front().threads.first().name, "fi");

  // Both names change between the runs. The friend's note then takes the place of the username
  // "fi" as the thread's name.
  state().setFriendNote(chat->peer, QStringLiteral("Fiona"));
  source->note = QStringLiteral("work");
  add(source, chat, {.text = "c"});
  EXPECT_EQ(await(state().backupChats(source, target, {chat})), 1);
  ASSERT_EQ(target->backups.size(), 1u);
  const models::ChatBackup& backup = target->backups.front();
  EXPECT_EQ(backup.id, backupId);
  EXPECT_EQ(backup.sourceNote, "work");
  ASSERT_EQ(backup.threads.size(), 1);
  EXPECT_EQ(backup.threads.first().name, "Fiona");
  EXPECT_EQ(backup.threads.first().peerNote, "Fiona");
  // Two messages from the first run and one from the second.
  EXPECT_EQ(backup.threads.first().count, 3);

  restart();
  // The accounts are looked up again, because the restarted state loads its own objects from disk.
  const AccountPtr loaded = state().masters().first()->subs[1];
  EXPECT_EQ(textsOf(await(state().backupMessages(loaded, backupId, "S-f1"))), (QStringList{"a", "b", "c"}));
  // The emptied chat must be empty on disk too, or its messages would return with the next start.
  EXPECT_TRUE(state().masters().first()->subs[0]->conversations.first()->messages().isEmpty());
}

TEST_F(BackupsTest, ChatsAreNamedByFriendOrGroup) {
  // A friend with neither username nor note, for whom the fallback name is used.
  const ConversationPtr unnamed = chatWith(QStringLiteral(""));
  add(source, unnamed, {.text = "who"});
  auto group = std::make_shared<models::Group>(QStringLiteral("gid1"), 1, QByteArray("mls"));
  group->name = QStringLiteral("Team");
  group->hk = SecretBytes::copyOf(QByteArray(32, 5));
  source->groups.append(group);
  add(source, group, {.text = "all", .from = "S-f2"});

  EXPECT_EQ(await(state().backupChats(source, target, {unnamed, group})), 2);
  const QList<models::BackupThread>& threads = target->backups.front().threads;
  ASSERT_EQ(threads.size(), 2);
  EXPECT_EQ(threads[0].name, "未知用户");
  // A group is keyed by its id behind "g:", which keeps it apart from the SIDs that key friend
  // chats.
  EXPECT_EQ(threads[1].peer, "g:gid1");
  EXPECT_EQ(threads[1].name, "Team");
  EXPECT_EQ(threads[1].peerNote, "");
}

TEST_F(BackupsTest, DeletingTheLastThreadDeletesTheBackupAndTheBlobsNothingElseUses) {
  const ConversationPtr chat = chatWith(QStringLiteral("S-f1"));
  const ConversationPtr kept = chatWith(QStringLiteral("S-f2"));
  for (const char* url : {"https://relay.invalid/o/only", "https://relay.invalid/o/shared"}) {
    // Blobs are stored per identity, so both accounts and the backup share one copy of each.
    await(store_->saveBlob(identity->id, QString::fromUtf8(url), QByteArray("blob")));
  }
  add(source, chat, {.text = "one", .media = media("https://relay.invalid/o/only")});
  add(source, chat, {.text = "two", .media = media("https://relay.invalid/o/shared")});
  // This chat is not backed up; its reference is what must keep the shared blob alive at the end.
  add(source, kept, {.text = "also", .media = media("https://relay.invalid/o/shared")});

  EXPECT_EQ(await(state().backupChats(source, target, {chat})), 2);
  EXPECT_TRUE(blobs_.requests.empty()) << "cached blobs are not fetched again";
  const models::ChatBackup& backup = target->backups.front();
  EXPECT_EQ(backup.threads.first().blobs.size(), 2);
  // The source chat is empty by now, so the backup is the last user of this blob.
  EXPECT_TRUE(await(store_->hasBlob(identity->id, "https://relay.invalid/o/only")))
      << "the backup still uses it";

  // The variable backup refers into target->backups, which this call empties, so it must not be
  // used afterwards.
  await(state().deleteBackupThread(target, backup.id, "S-f1"));
  EXPECT_TRUE(target->backups.empty());
  EXPECT_FALSE(await(store_->hasBlob(identity->id, "https://relay.invalid/o/only")));
  EXPECT_TRUE(await(store_->hasBlob(identity->id, "https://relay.invalid/o/shared")));
}

TEST_F(BackupsTest, DeletingTheTargetAccountDeletesItsBackups) {
  const ConversationPtr chat = chatWith(QStringLiteral("S-f1"));
  await(store_->saveBlob(identity->id, "https://relay.invalid/o/only", QByteArray("blob")));
  add(source, chat, {.text = "one", .media = media("https://relay.invalid/o/only")});
  EXPECT_EQ(await(state().backupChats(source, target, {chat})), 1);
  const models::ChatBackup& backup = target->backups.front();
  // The log's name and key are taken now, because the backup that yields them goes away with the
  // account.
  const QString logAccount = AppState::backupUid(*target, backup);
  const SecretBytes key = SecretBytes::copyOf(backup.key.view());
  // The log must be readable first, or finding it empty after the deletion would prove nothing.
  ASSERT_EQ(await(store_->loadMessages(identity->id, logAccount, "S-f1", key)).size(), 1);

  state().deleteAccount(target);
  // deleteAccount returns no task to await, so its remaining work is given time to finish here.
  settle();
  EXPECT_TRUE(await(store_->loadMessages(identity->id, logAccount, "S-f1", key)).isEmpty());
  EXPECT_FALSE(await(store_->hasBlob(identity->id, "https://relay.invalid/o/only")));
}

}  // namespace
}  // namespace velaro::app::testing
