#include "models/accounts_json.h"
#include "models/message_json.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "state/app_state.h"

// The save cycle: a debounced save request, one save queued behind the one
// running, and the appending of messages to thread logs.
namespace velaro::app {

void AppState::markDirty() {
  _saveTimer = clock_.startTimer(
      saveDelayMs, [this] { logTypeOnFailure(flush(), QStringLiteral("save state failed: ")); });
}

QCoro::Task<void> AppState::flush() {
  const Pending<> save = flushPending();
  co_await save.result();
}

Pending<> AppState::flushPending() {
  _saveTimer.cancel();
  if (_pendingSave) return *_pendingSave;
  pendingSaveId_ = ++nextSaveId_;
  Pending<> save = Pending<>::of(runQueuedSave(_saveChain, pendingSaveId_));
  _pendingSave = save;
  // The chain only orders: the next step runs whether this save failed or not.
  _saveChain = save;
  return save;
}

QCoro::Task<void> AppState::runQueuedSave(Pending<> previous, std::uint64_t saveId) {
  co_await previous.settled();
  // A log deletion may have queued a newer save behind this one; that stays queued.
  if (pendingSaveId_ == saveId) _pendingSave.reset();
  co_await _saveAll();
}

QCoro::Task<void> AppState::_saveAll() {
  const ThreadSet covered = _unsavedThreads;
  // Identities may come and go while a write waits; the pass covers those it started with.
  const QList<MasterPtr> identities = masters;
  std::exception_ptr firstFailure;
  for (qsizetype position = 0; position < identities.size(); ++position) {
    // An identity whose stored state did not load is never written over.
    if (unloaded_.contains(identities[position].get())) continue;
    const SaveOutcome outcome = co_await saveIdentity(identities[position], position);
    if (outcome.failure && !firstFailure) firstFailure = outcome.failure;
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
  _unsavedThreads.removeAll(covered);
}

QCoro::Task<AppState::SaveOutcome> AppState::saveIdentity(MasterPtr identity, qsizetype position) {
  models::Json json = models::masterToJson(*identity);
  json["order"] = position;
  json["active"] = identity == master;
  json["current"] = current && &current->master() == identity.get()
                        ? models::Json(current->keys.uid.toStdString())
                        : models::Json(nullptr);
  SavedFriends& saved = _savedFriends.try_emplace(identity.get()).first->second;
  FriendSave friendSave = saved.diff(*identity, _underTest);
  std::exception_ptr failure;
  try {
    QCoro::Task<void> saving = store.saveState(identity->id, std::move(json), friendSave.changes);
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  _noteStoreWrite(failure);
  if (failure) {
    friendSave.rollback();
    relayLog(QStringLiteral("save state ") + logSid(identity->id) + QStringLiteral(" failed: ") +
             logType(failure));
  } else {
    friendSave.commit();
  }
  co_return SaveOutcome{failure};
}

QCoro::Task<void> AppState::_persist(AccountPtr account, ThreadPtr thread, models::Message message) {
  if (!thread->hk) co_return;
  if (_logRepairs.needs(*thread)) {
    // An earlier line is missing: the whole log, which holds this message too.
    co_await _rewrite(account, thread);
    _logRepairs.done(*thread);
    co_return;
  }
  // The state that lists the thread and its key goes first: no log without its key.
  if (_unsavedThreads.contains(thread.get())) co_await flush();
  // Dropped while the state was being saved.
  if (!thread->hk) co_return;
  const models::Json record = models::messageToJson(message);
  QCoro::Task<void> appending = _watchedWrite(
      store.appendMessage(account->master().id, account->keys.uid, thread->storeKey(), *thread->hk, record));
  co_await std::move(appending);
}

QCoro::Task<void> AppState::_persistQuietly(AccountPtr account, ThreadPtr thread, models::Message message) {
  QCoro::Task<void> persisting = _persist(account, thread, std::move(message));
  if (co_await logTypeOnFailure(std::move(persisting), QStringLiteral("save message failed: "))) co_return;
  // The message stays shown; its log is written whole later.
  _logRepairs.mark(account, thread);
  _armLogRepair();
}

void AppState::_dropConversation(const models::SubAccount& account, models::Thread& thread) {
  // SecretBytes zero-fills itself as it goes.
  thread.hk.reset();
  _unsavedThreads.remove(&thread);
  _pendingSave.reset();
  _saveChain =
      Pending<>::of(deleteLogAfter(_saveChain, account.master().id, account.keys.uid, thread.storeKey()));
}

QCoro::Task<void> AppState::deleteLogAfter(Pending<> previous, QString identity, QString uid,
                                           QString storeKey) {
  co_await previous.settled();
  QCoro::Task<void> deleting =
      store.deleteConversation(std::move(identity), std::move(uid), std::move(storeKey));
  co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete conversation failed: "));
}

}  // namespace velaro::app
