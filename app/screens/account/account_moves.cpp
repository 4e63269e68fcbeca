/*
 * Passes each step of a device move straight to the application state, adding no checks, retries
 * or error handling, so a failure there reaches the awaiting page unchanged. Arguments are taken
 * by value and moved on, so the caller's own copies may end while a step is suspended.
 */
#include "screens/account/account_moves.h"

namespace velaro::app {

QCoro::Task<MoveTicket> StateAccountMoves::startMove(MasterPtr identity) {
  co_return co_await state_.startMove(std::move(identity));
}

QCoro::Task<bool> StateAccountMoves::checkMoved(MoveTicket ticket) {
  co_return co_await state_.checkMoved(std::move(ticket));
}

QCoro::Task<void> StateAccountMoves::endMove(MoveTicket ticket) { co_await state_.endMove(std::move(ticket)); }

QCoro::Task<models::Json> StateAccountMoves::openMoveCode(MasterPtr identity, QString code) {
  co_return co_await state_.openMoveCode(std::move(identity), std::move(code));
}

QCoro::Task<AccountImportResult> StateAccountMoves::importAccounts(MasterPtr identity, models::Json document) {
  co_return co_await state_.importAccounts(std::move(identity), std::move(document));
}

QCoro::Task<void> StateAccountMoves::clearMoveFile(MasterPtr identity, QString code, models::Json document) {
  co_await state_.clearMoveFile(std::move(identity), std::move(code), std::move(document));
}

}  // namespace velaro::app
