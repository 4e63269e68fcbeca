/*
 * Answers the receive operations by writing one log line that names the kind of item and then
 * finishing, with the arguments ignored. They finish normally, so an awaiting caller sees success
 * although no state was changed. The two burn upkeep coroutines finish without logging.
 */
#include "runtime/log.h"
#include "state/app_state.h"

// Bodies that hold the place of receive operations until
// their command families are built; each logs and does the least.
namespace velaro::app {
namespace {

// QLatin1String reads the bytes as Latin-1, so the names passed in should stay plain ASCII.
void notYet(const char* what) { relayLog(QStringLiteral("  not handled yet: ") + QLatin1String(what)); }

}  // namespace

QCoro::Task<void> AppState::receiveMessage(AccountPtr, FriendPtr, models::Message, bool) {
  notYet("message");
  co_return;
}

QCoro::Task<void> AppState::receiveRecall(AccountPtr, FriendPtr, QString, std::int64_t) {
  notYet("recall");
  co_return;
}

QCoro::Task<void> AppState::receiveEdit(AccountPtr, FriendPtr, QString, models::EditMark) {
  notYet("edit");
  co_return;
}

QCoro::Task<void> AppState::receiveBurned(AccountPtr, FriendPtr, QList<QString>) {
  notYet("burn receipt");
  co_return;
}

QCoro::Task<void> AppState::receivePin(AccountPtr, FriendPtr, QString, models::PinMark) {
  notYet("pin");
  co_return;
}

QCoro::Task<void> AppState::receiveReaction(AccountPtr, FriendPtr, QString, QString, models::ReactionMark) {
  notYet("reaction");
  co_return;
}

QCoro::Task<void> AppState::receiveNudge(AccountPtr, FriendPtr, QString) {
  notYet("nudge");
  co_return;
}

QCoro::Task<void> AppState::_burnSweep() { co_return; }

QCoro::Task<void> AppState::retryBurnReceipts() { co_return; }

}  // namespace velaro::app
