/*
 * Rebuilds the identities from their master keys, then starts the work that needs them. For each
 * key, load has loadIdentity derive the local key, open the database, parse the state and fill in
 * the accounts; only then are the identities put in order and added to masters_. Most failures are
 * caught close to where they arise, so one unreadable identity, group or thread does not keep the
 * others from loading. Network work comes last, and resumed_ holds the running resumption so that
 * shutdown can wait for it.
 */
#include <algorithm>
#include <numeric>

#include "bindings/group.h"
#include "bindings/storage.h"
#include "models/accounts_json.h"
#include "models/base64url.h"
#include "models/groups_json.h"
#include "models/message_json.h"
#include "models/wipe_key.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "secret_store/secret_entries.h"
#include "services/messaging/messenger.h"
#include "state/app_state.h"
#include "state/seed_text.h"

// Bringing every identity in from the secret store and the local store at
// start-up.
namespace velaro::app {
namespace {

// The entry name for an empty id is just the part before the id. load uses it both to pick out
// master keys and to cut the id off the entry's name.
const QString masterPrefix = masterKeyEntry({});

SecretBytes copied(const SecretBytes& secret) { return SecretBytes::copyOf(secret.view()); }

// A missing or non-integer order counts as 0, which sorts ahead of positive positions.
std::int64_t savedPosition(const models::Json& json) {
  const auto found = json.find("order");
  return found != json.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

}  // namespace

// unloaded_ goes by the object's address, not its id: another object with the same id would count
// as loaded.
bool AppState::isLoaded(const models::MasterAccount& identity) const {
  return !unloaded_.contains(&identity);
}

QCoro::Task<void> AppState::load() {
  // Once per process: a second load would add every identity again.
  if (loaded_) co_return;
  // Set before the first wait, so a second call made while the secret store is still being read
  // also returns.
  loaded_ = true;
  std::map<QString, SecretBytes> entries = co_await secrets_.readAll();
  QList<MasterPtr> loaded;
  QList<std::int64_t> positions;
  for (auto& [key, value] : entries) {
    if (!key.startsWith(masterPrefix)) continue;
    const QString id = key.mid(masterPrefix.size());
    const auto known = [&](const MasterPtr& identity) { return identity->id == id; };
    // Checked on every pass, because masters_ may have gained the identity while an earlier one
    // was loading.
    if (std::ranges::any_of(masters_, known) || std::ranges::any_of(loaded, known)) continue;
    // Adds to loaded and positions together or, if the key does not read, to neither; the sort
    // below relies on equal indexes belonging together.
    co_await loadIdentity(id, std::move(value), loaded, positions);
  }

  // Stable: equal positions keep the secret store's order.
  QList<qsizetype> order(loaded.size());
  // Indexes are sorted, not the identities, since the positions are in a list of their own.
  // Positions 2, 0, 1 for A, B, C give the order 1, 2, 0, so masters_ gets B, C, A.
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, {}, [&](qsizetype index) { return positions[index]; });
  for (qsizetype index : order) masters_.append(loaded[index]);

  // Before the listeners run, so that the screens first see the accounts with their outbox
  // restored.
  for (const MasterPtr& identity : masters_) {
    for (const AccountPtr& account : identity->subs) co_await outbox().restore(account);
  }

  // The screens learn of the loaded state; it needs no save.
  for (const auto& [id, listener] : std::map(listeners_)) listener();
  emit changed();

  startDetached(burnSweep(), QStringLiteral("burn sweep"));
  if (!underTest_ && !burnSweepTimer_.isActive()) {
    burnSweepTimer_ = clock_.startRepeating(
        burnSweepIntervalMs, [this] { startDetached(burnSweep(), QStringLiteral("burn sweep")); });
  }
  // Plaintext an earlier version left below the data folder.
  logTypeOnFailure(store_.clearMediaTemp(), QStringLiteral("clear media temp failed: "));
  // With no active identity, master_ is null and this covers them all.
  for (const MasterPtr& identity : masters_) {
    if (identity != master_)
      startDetached(messenger_->offlineIdentity(identity->id), QStringLiteral("offline identity"));
  }
  QList<AccountPtr> resuming;
  QList<AccountPtr> open;
  // Only the active identity's open accounts go online. One without device keys is not resumed,
  // but its moments are still refreshed.
  if (master_) {
    for (const AccountPtr& account : master_->subs) {
      if (account->closed) continue;
      open.append(account);
      if (account->device()) resuming.append(account);
    }
  }
  resumed_ = Pending<>::of(resumeAll(resuming));
  for (const AccountPtr& account : open)
    startDetached(moments().refresh(account), QStringLiteral("refresh moments"));
}

// Resumes the accounts side by side. The receipts and unsent texts wait until each resumption has
// settled, whether or not it succeeded, and then run detached, so resumed_ does not cover them.
QCoro::Task<void> AppState::resumeAll(QList<AccountPtr> accounts) {
  QList<Pending<>> running;
  for (const AccountPtr& account : accounts) running.append(Pending<>::of(resumeLogged(account)));
  for (const Pending<>& resume : running) co_await resume.settled();
  startDetached(retryBurnReceipts(), QStringLiteral("retry burn receipts"));
  startDetached(resendUnsent(), QStringLiteral("resend unsent texts"));
}

// loaded and positions are references to the caller's lists, so the caller has to await this task
// while they live.
QCoro::Task<void> AppState::loadIdentity(QString id, SecretBytes entry, QList<MasterPtr>& loaded,
                                         QList<std::int64_t>& positions) {
  SecretBytes seed;
  SecretBytes localKey;
  try {
    seed = seedFromText(entry);
    localKey = localDbKey({.seed = copied(seed)});
  } catch (...) {
    relayLog(QStringLiteral("load master key ") + logSid(id) + QStringLiteral(" failed: ") +
             logType(std::current_exception()));
    // Without a key there is nothing to open, so the identity is left out of masters_ and appears
    // only among the failures. A later failure still adds an identity.
    loadFailures_.append({id, QStringLiteral("master key unreadable")});
    co_return;
  }
  StoredIdentity stored = co_await readStoredIdentity(id, std::move(seed), copied(localKey));
  const MasterPtr identity = stored.identity;
  // Without its database or its state the identity is shown empty, and never
  // saved, so that what is stored stays as it was.
  if (stored.failure) {
    // Marked before anything else is brought in, so isLoaded already answers false during the
    // waits that follow.
    unloaded_.insert(identity.get());
    loadFailures_.append({id, *stored.failure});
  }
  const std::optional<LoadedState>& state = stored.state;
  co_await bringInStored(identity, state);

  // No wait lies between this and loaded.append below, which keeps the two lists in step.
  positions.append(state ? savedPosition(state->json) : 0);
  if (state) {
    const auto active = state->json.find("active");
    if (active != state->json.end() && active->is_boolean() && active->get<bool>()) {
      master_ = identity;
      // Cleared first, so that no account of another identity stays current. It remains null if
      // the saved uid is missing or belongs to a closed account.
      current_ = nullptr;
      const auto uid = state->json.find("current");
      if (uid != state->json.end() && uid->is_string()) {
        const QString currentUid = QString::fromStdString(uid->get<std::string>());
        for (const AccountPtr& account : identity->subs) {
          if (!account->closed && account->keys.uid == currentUid) {
            current_ = account;
            break;
          }
        }
      }
    }
  }
  loaded.append(identity);
}

// Opening the database and reading the state are tried separately, so a database that does not
// open does not stop the state from being read. Either failure is reported in stored.failure, and
// an identity object is returned in both cases.
QCoro::Task<AppState::StoredIdentity> AppState::readStoredIdentity(QString id, SecretBytes seed,
                                                                   SecretBytes localKey) {
  bool dbOpen = false;
  try {
    QCoro::Task<void> opening = store_.openDb(id, std::move(seed));
    co_await std::move(opening);
    dbOpen = true;
  } catch (...) {
    relayLog(QStringLiteral("open db ") + logSid(id) + QStringLiteral(" failed: ") +
             logType(std::current_exception()));
  }

  StoredIdentity stored;
  std::exception_ptr stateFailure;
  try {
    QCoro::Task<std::optional<LoadedState>> reading = store_.loadState(id, copied(localKey));
    stored.state = co_await std::move(reading);
  } catch (...) {
    stateFailure = std::current_exception();
    relayLog(QStringLiteral("load state ") + logSid(id) + QStringLiteral(" failed: ") +
             logType(stateFailure));
  }

  // A state that was read but cannot be turned into an identity counts as a failed state too.
  if (stored.state && !stateFailure) {
    try {
      stored.identity = std::shared_ptr<models::MasterAccount>(models::masterFromJson(
          stored.state->json, id, copied(localKey), models::timeFromSeconds(nowSeconds())));
    } catch (...) {
      stateFailure = std::current_exception();
      relayLog(QStringLiteral("load state ") + logSid(id) + QStringLiteral(" failed: ") +
               logType(stateFailure));
    }
  }
  // Also reached when nothing is stored: loadState then gives no value and no failure, and with
  // the database open this new identity counts as loaded.
  if (!stored.identity) stored.identity = std::make_shared<models::MasterAccount>(id, copied(localKey));
  if (stateFailure || !dbOpen) {
    // The state's failure comes first when both went wrong. Dropping the state gives the identity
    // position 0 in loadIdentity and keeps it from becoming the active one.
    stored.failure = stateFailure ? errorText(stateFailure) : QStringLiteral("database did not open");
    stored.state.reset();
  }
  co_return stored;
}

QCoro::Task<void> AppState::bringInStored(MasterPtr identity, std::optional<LoadedState> state) {
  const QString id = identity->id;
  // Starts from an empty entry. The reference is used up before the first wait, after which the
  // map may have changed.
  SavedFriends& saved = savedFriends_.insert_or_assign(identity.get(), SavedFriends()).first->second;
  if (state && state->inDb) saved.loaded(*identity, underTest_);

  // Without a state the list of groups could be empty or incomplete, and dropUntrackedGroups would
  // work from it.
  if (state) {
    QList<TrackedGroup> tracked;
    for (const AccountPtr& account : identity->subs) {
      for (const GroupPtr& group : account->groups) tracked.append({account->keys.uid, group->gid});
    }
    try {
      // Both steps share one try: if the import throws, nothing is dropped in this run.
      QCoro::Task<void> importing = store_.importLegacyGroups(id, copied(identity->localKey), tracked);
      co_await std::move(importing);
      QCoro::Task<void> dropping = store_.dropUntrackedGroups(id, tracked);
      co_await std::move(dropping);
    } catch (...) {
      relayLog(QStringLiteral("drop untracked groups failed: ") + logType(std::current_exception()));
    }
  }

  for (const AccountPtr& account : identity->subs) co_await loadAccountData(account);
  if (state) co_await finishInterruptedBackups(identity);
}

// One step after another, messages first: the threads have their readable records before unsent
// texts and drafts are loaded.
QCoro::Task<void> AppState::loadAccountData(AccountPtr account) {
  co_await loadMessages(account);
  co_await loadUnsent(account);
  co_await loadComposerDrafts(account);
  co_await moments().load(account);
  co_await feeds().load(account);
  co_await favorites().load(account);
  co_await stickers().load(account);
  co_await loadAvatars(account);
  if (groupCalls_) co_await groupCalls_->load(account);
}

QCoro::Task<void> AppState::loadMessages(AccountPtr account) {
  const QString identity = account->master().id;
  const QString uid = account->keys.uid;
  std::map<QString, StoredGroup> rows;
  try {
    QCoro::Task<std::map<QString, StoredGroup>> reading = store_.loadGroups(identity, uid);
    rows = co_await std::move(reading);
  } catch (...) {
    // rows stays empty here, so loadGroup finds no row for any group and marks each one abnormal.
    // The 1:1 conversations still load.
    relayLog(QStringLiteral("load groups failed: ") + logType(std::current_exception()));
  }
  for (const GroupPtr& group : account->groups) co_await loadGroup(group, rows);

  QList<ThreadPtr> threads;
  for (const ConversationPtr& conversation : account->conversations) threads.append(conversation);
  for (const GroupPtr& group : account->groups) threads.append(group);
  for (const ThreadPtr& thread : threads) {
    // Kept for after the handler, because C++ allows no co_await inside a catch block and the
    // second attempt needs one.
    std::exception_ptr failure;
    try {
      // Thrown inside the try so that a missing key also leads to the attempt with the previous
      // one.
      if (!thread->hk) throw StateError(QStringLiteral("thread has no history key"));
      QCoro::Task<models::MessageRecords> reading =
          store_.loadMessageRecords(identity, uid, thread->storeKey(), *thread->hk);
      holdRecords(*thread, co_await std::move(reading));
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) continue;
    const bool recovered = co_await loadWithPrevHk(account, thread);
    if (!recovered) relayLog(QStringLiteral("load messages failed: ") + logType(failure));
  }
}

// A record that fails goes to the callback, not to the caller's catch, so by itself it does not
// set off the attempt with the previous key.
void AppState::holdRecords(models::Thread& thread, models::MessageRecords records) {
  // Start-up reads only what the lists show; the rest when the thread is first used.
  thread.holdRecords(std::move(records), [](const std::exception_ptr& failure) {
    // One record that does not read must not cost the thread its history.
    relayLog(QStringLiteral("load message failed: ") + logType(failure));
  });
}

QCoro::Task<void> AppState::loadGroup(GroupPtr group, const std::map<QString, StoredGroup>& rows) {
  std::exception_ptr failure;
  try {
    const auto row = rows.find(group->gid);
    if (row == rows.end()) throw StateError(QStringLiteral("group state missing"));
    const models::GroupMeta meta = models::groupMetaFromJson(row->second.meta, *group, nowSeconds());
    QCoro::Task<GroupInfo> reading = groupInfo({.state = row->second.mls});
    const GroupInfo info = co_await std::move(reading);
    // Set only once both the metadata and the group info have been read, so a failure in either
    // leaves these fields as they were.
    group->mls = row->second.mls;
    group->seq = meta.seq;
    // The group state overrules the metadata in one case: active in the metadata but not in info
    // becomes removed. Any other saved status stands.
    group->status = meta.status == models::GroupStatus::active && !info.active ? models::GroupStatus::removed
                                                                               : meta.status;
    group->prevAdmins = meta.prevAdmins;
    group->applyInfo(info);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  relayLog(QStringLiteral("load group ") + logSid(group->gid) + QStringLiteral(" failed: ") +
           logType(failure));
  // The group stays in the account's list, marked as not usable, instead of vanishing from it.
  group->status = models::GroupStatus::abnormal;
}

QCoro::Task<bool> AppState::loadWithPrevHk(AccountPtr account, ThreadPtr thread) {
  if (!thread->prevHk) co_return false;
  std::exception_ptr failure;
  try {
    QCoro::Task<models::MessageRecords> reading =
        store_.loadMessageRecords(account->master().id, account->keys.uid, thread->storeKey(), *thread->prevHk);
    holdRecords(*thread, co_await std::move(reading));
    // prevHk is given up only after the rewrite has finished. If that throws, the key stays on the
    // thread and the result is false, so a later start can try again.
    co_await rewriteLog(account, thread);
    thread->prevHk.reset();
    markDirty();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return true;
  relayLog(QStringLiteral("load messages with previous hk failed: ") + logType(failure));
  co_return false;
}

QCoro::Task<void> AppState::loadAvatars(AccountPtr account) {
  models::MasterAccount& identity = account->master();
  try {
    QCoro::Task<std::optional<models::Json>> reading =
        store_.loadSideFile(SideFile::avatars, identity.id, account->keys.uid, identity.localKey);
    const std::optional<models::Json> json = co_await std::move(reading);
    // No stored avatars is not a failure; the account simply keeps what it has.
    if (json) models::avatarsFromJson(*account, *json);
  } catch (...) {
    // Remembered by uid, so that avatars that could not be read can be told from avatars that were
    // never stored.
    avatarLoadFailed_.insert(account->keys.uid);
    relayLog(QStringLiteral("load avatars failed: ") + logType(std::current_exception()));
  }
}

}  // namespace velaro::app
