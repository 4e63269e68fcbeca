#include "models/accounts_json.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "state/app_state.h"

// The save cycle: a debounced save request, one save queued behind the one
// running, and the appending of messages to thread logs.
namespace velaro::app {

void AppState::markDirty() {
  saveTimer_ = clock_.startTimer(
      saveDelayMs, [this] { logTypeOnFailure(flush(), QStringLiteral("save state failed: ")); });
}

QCoro::Task<void> AppState::flush() {
  const Pending<> save = flushPending();
  co_await save.result();
}

Pending<> AppState::flushPending() {
  saveTimer_.cancel();
  if (pendingSave_) return *pendingSave_;
  pendingSaveId_ = ++nextSaveId_;
  Pending<> save = Pending<>::of(runQueuedSave(saveChain_, pendingSaveId_));
  pendingSave_ = save;
  // The chain only orders: the next step runs whether this save failed or not.
  saveChain_ = save;
  return save;
}

QCoro::Task<void> AppState::runQueuedSave(Pending<> previous, std::uint64_t saveId) {
  co_await previous.settled();
  // A log deletion may have queued a newer save behind this one; that stays queued.
  if (pendingSaveId_ == saveId) pendingSave_.reset();
  co_await saveAll();
}

QCoro::Task<void> AppState::saveAll() {
  const ThreadSet covered = unsavedThreads_;
  // Identities may come and go while a write waits; the pass covers those it started with.
  const QList<MasterPtr> identities = masters_;
  // The lines of received messages reach the device before the state that
  // follows them, and before the relay is told to let them go.
  std::exception_ptr lostLines;
  try {
    co_await flushLogs();
  } catch (...) {
    lostLines = std::current_exception();
  }
  std::exception_ptr firstFailure;
  for (qsizetype position = 0; position < identities.size(); ++position) {
    // An identity whose stored state did not load is never written over.
    if (unloaded_.contains(identities[position].get())) continue;
    const SaveOutcome outcome = co_await saveIdentity(identities[position], position);
    if (outcome.failure && !firstFailure) firstFailure = outcome.failure;
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
  unsavedThreads_.removeAll(covered);
  if (lostLines) std::rethrow_exception(lostLines);
}

QCoro::Task<AppState::SaveOutcome> AppState::saveIdentity(MasterPtr identity, qsizetype position) {
  models::Json json = models::masterToJson(*identity);
  json["order"] = position;
  json["active"] = identity == master_;
  json["current"] = current_ && &current_->master() == identity.get()
                        ? models::Json(current_->keys.uid.toStdString())
                        : models::Json(nullptr);
  SavedFriends& saved = savedFriends_.try_emplace(identity.get()).first->second;
  FriendSave friendSave = saved.diff(*identity, underTest_);
  std::exception_ptr failure;
  try {
    QCoro::Task<void> saving = store_.saveState(identity->id, std::move(json), friendSave.changes);
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  noteStoreWrite(failure);
  co_await saveLogSummaries(identity);
  if (failure) {
    friendSave.rollback();
    relayLog(QStringLiteral("save state ") + logSid(identity->id) + QStringLiteral(" failed: ") +
             logType(failure));
  } else {
    friendSave.commit();
  }
  co_return SaveOutcome{failure};
}

QCoro::Task<void> AppState::saveLogSummaries(MasterPtr identity) {
  for (const AccountPtr& account : identity->subs) {
    QList<ThreadPtr> threads;
    for (const ConversationPtr& conversation : account->conversations) threads.append(conversation);
    for (const GroupPtr& group : account->groups) threads.append(group);
    for (const ThreadPtr& thread : threads) {
      // A log that may still be sealed under the previous key keeps its
      // summary unwritten: sealed under the new one, it would vouch for lines
      // that key does not open. One not written is caught up at the next load.
      if (!thread->hk || thread->prevHk) continue;
      QCoro::Task<void> saving =
          store_.saveLogSummary(identity->id, account->keys.uid, thread->storeKey(), *thread->hk);
      co_await logTypeOnFailure(std::move(saving), QStringLiteral("save log summary failed: "));
    }
  }
}

QCoro::Task<void> AppState::persist(AccountPtr account, ThreadPtr thread, models::Message message,
                                    LogFlush lineFlush) {
  if (!thread->hk) co_return;
  if (logRepairs_.needs(*thread)) {
    // An earlier line is missing: the whole log, which holds this message too.
    co_await rewriteLog(account, thread);
    logRepairs_.done(*thread);
    co_return;
  }
  // The state that lists the thread and its key goes first: no log without its key.
  if (unsavedThreads_.contains(thread.get())) co_await flush();
  // Dropped while the state was being saved.
  if (!thread->hk) co_return;
  QCoro::Task<void> appending = watchedWrite(
      store_.appendMessage(account->master().id, account->keys.uid, thread->storeKey(), *thread->hk, message, lineFlush));
  co_await std::move(appending);
}

QCoro::Task<void> AppState::persistQuietly(AccountPtr account, ThreadPtr thread, models::Message message) {
  QCoro::Task<void> persisting = persist(account, thread, std::move(message));
  if (co_await logTypeOnFailure(std::move(persisting), QStringLiteral("save message failed: "))) co_return;
  // The message stays shown; its log is written whole later.
  logRepairs_.mark(account, thread);
  armLogRepair();
}

void AppState::dropConversation(const models::SubAccount& account, models::Thread& thread) {
  // SecretBytes zero-fills itself as it goes.
  thread.hk.reset();
  unsavedThreads_.remove(&thread);
  pendingSave_.reset();
  saveChain_ =
      Pending<>::of(deleteLogAfter(saveChain_, account.master().id, account.keys.uid, thread.storeKey()));
}

QCoro::Task<void> AppState::deleteLogAfter(Pending<> previous, QString identity, QString uid,
                                           QString storeKey) {
  co_await previous.settled();
  QCoro::Task<void> deleting =
      store_.deleteConversation(std::move(identity), std::move(uid), std::move(storeKey));
  co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete conversation failed: "));
}

}  // namespace velaro::app
